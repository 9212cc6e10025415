// STUB (replaced by the menus work): the main menu as the shell sees it. Until
// the front-end is built it lists the entries whose maps already exist.
#pragma once

class MenuState;
struct Settings;

namespace MainMenu {
// Draws the menu for this frame and returns the player's choice (0 none; the
// values the main-menu screen acts on). Sets settingsChanged when an option changed.
int draw(MenuState& state, float dt, Settings& settings, bool& settingsChanged);
}  // namespace MainMenu
