// Which of the game screen's panels and menus this build draws. A key whose
// screen is not drawn yet must leave the game playable: it opens nothing (an
// open flag nobody draws would free the mouse and swallow every click), and
// without a pause menu Escape pauses and a second Escape (or a click on the game
// view) resumes. Each panel's work sets its flag when it lands.
#pragma once

struct BuiltScreens {
    bool pauseMenu = true;
    bool spawnMenu = true;
    bool shop = true;
    bool weaponsMenu = true;
    bool healthPanel = true;
    bool environmentPanel = true;
};

// Every screen is drawn today: the pause menu, the spawn panel, the wave shop,
// the arsenal, the health panel, the environment panel.
inline constexpr BuiltScreens kBuiltScreens{true, true, true, true, true, true};
