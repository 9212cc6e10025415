// Inline scripts of fire and the gas station (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool forestScript(ScenarioFrameContext& frame);
bool fireScript(ScenarioFrameContext& frame);
bool gasScript(ScenarioFrameContext& frame);
