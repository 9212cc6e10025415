// Inline scripts of blood (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool bloodRainScript(ScenarioFrameContext& frame);
bool fliesScript(ScenarioFrameContext& frame);
bool printsScript(ScenarioFrameContext& frame);
bool grindScript(ScenarioFrameContext& frame);
