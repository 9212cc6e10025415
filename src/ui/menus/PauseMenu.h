// The pause menu over the frozen game: the voxel title "PAUSA", a column of
// seven buttons, and from there the options and the character editor. It
// shares the one MenuState with the main menu (no entrance animation). Its
// result codes are the shell's to act on:
//   15 resume (also Escape on the button column), 16 back to the main menu,
//   17 quit, 18 the environment panel, 19 photo mode.
// 16 and 17 fade to black for 0.45 s first; 15, 18 and 19 end it at once.
#pragma once

class MenuState;
struct Settings;

namespace PauseMenu {

constexpr int kResume = 15, kMainMenu = 16, kQuit = 17, kEnvironment = 18, kPhotoMode = 19;

// One frame; the result code (0 while none). settingsChanged is set when the
// options or the character editor changed a value in this frame.
int draw(MenuState& state, float dt, Settings& settings, bool& settingsChanged);

}  // namespace PauseMenu
