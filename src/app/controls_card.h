// The first-play controls card: a full-screen card over the first game of an
// installation listing the main keys as they are bound now. The overlay pass
// opens and closes it (game_overlays.cpp); this draws it.
#pragma once
#include <array>
#include <string>

struct ControlsCardRow {
    std::string keys;         // the key text, shown as it is
    const char* description;  // a Spanish text, translated when drawn
};

inline constexpr int kControlsCardRows = 17;

// The card's rows from the live bindings: the first key bound to each action,
// else its second, else "-"; the movement row joins the four move keys.
std::array<ControlsCardRow, kControlsCardRows> controlsCardRows();

// Draws the card `t` seconds after it opened over a display of W x H pixels, on
// the interface's foreground.
void drawControlsCard(float t, float W, float H);
