// Inline scripts of the player on foot and of the people he meets (rows in
// inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool moveScript(ScenarioFrameContext& frame);
bool soldierScript(ScenarioFrameContext& frame);
bool walkScript(ScenarioFrameContext& frame);
