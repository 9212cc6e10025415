// "--menutest": the main menu's screens one after another, the SWAT loadout,
// the police raid it starts and the pause menu over it, as eight pictures
// menu0 … menu7 (menu5 ends as the pause menu over the raid).
#pragma once

#include "app/scripts/scenario_frame.h"

struct App;

// The main-menu part, run by the menu screen before the menu is drawn; the
// menu result the script asks for (13 at its end), else 0.
int menuTestMenuFrame(App& app, double now, float dt);
// The game-screen part (a row of inline_scripts.cpp).
bool menuTestScript(ScenarioFrameContext& frame);
