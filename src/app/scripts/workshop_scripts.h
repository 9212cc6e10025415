#pragma once

#include "app/scripts/scenario_frame.h"

struct App;

// "--workshoptest": the Workshop browser on the sample maps (the community
// notice, the grid, an installed map's page and a new one's), then the map
// editor's Workshop box with its fresh photo; pictures ws_aviso, ws_grilla,
// ws_ficha_instalado, ws_ficha_nuevo and ws_publicar.
//
// The main-menu part, run by the menu screen before the menu's result is acted
// on: the result it asks for (23, the map editor on a new map), else 0.
int workshopTestMenuFrame(App& app, double now, float dt);
// The game-screen part (a row of inline_scripts.cpp), timed from the first frame
// the map editor is open.
bool workshopTestScript(ScenarioFrameContext& frame);
