// Inline scripts of the weather, the picture and the goggles (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool snowScript(ScenarioFrameContext& frame);
bool environmentScript(ScenarioFrameContext& frame);
bool graphicsScript(ScenarioFrameContext& frame);
bool nightVisionScript(ScenarioFrameContext& frame);
