// Inline script of the robot form (row in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool robotScript(ScenarioFrameContext& frame);
