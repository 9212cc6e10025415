// Inline scripts of the front end (rows in inline_scripts.cpp): the key
// bindings and the controls card, the wave shop, and the statistics with the
// records screen.
#pragma once

#include "app/scripts/scenario_frame.h"

bool keysScript(ScenarioFrameContext& frame);
bool shopScript(ScenarioFrameContext& frame);
bool statsScript(ScenarioFrameContext& frame);

struct App;
// "--statstest"'s part on the main menu after its game: the records screen and
// its picture; true when the run is done.
bool statsTestMenuFrame(App& app, double now, float dt);
