// Inline scripts of the disasters: the meteor shower, the earthquake, the
// tornado and a black hole (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool meteorScript(ScenarioFrameContext& frame);
bool quakeScript(ScenarioFrameContext& frame);
bool tornadoScript(ScenarioFrameContext& frame);
bool holeScript(ScenarioFrameContext& frame);
