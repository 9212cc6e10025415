// Inline scripts of the player's own body (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool thirdPersonScript(ScenarioFrameContext& frame);
bool bluntScript(ScenarioFrameContext& frame);
