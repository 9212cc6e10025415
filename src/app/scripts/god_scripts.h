#pragma once

#include "app/scripts/scenario_frame.h"

struct App;

// "--godtest": from the main menu (the credits, the play cards) into god mode on
// the city, where the hands hang, grab and stretch people, lightning and ice fall,
// spikes, a saw, a crowd, fury and a war are set down around the player, and the
// cinema path plays; pictures god0_colgado … and a closing count.
//
// The main-menu part, run by the menu screen before the menu's result is acted on:
// the result it asks for (20, god mode on the selected map), else 0.
int godTestMenuFrame(App& app, double now, float dt);
// The game-screen part (a row of inline_scripts.cpp); it drives the god camera's
// input record (App::scriptGodInput).
bool godTestScript(ScenarioFrameContext& frame);
