// Inline scripts of the undead, the heavy enemies and close combat (rows in
// inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool riseScript(ScenarioFrameContext& frame);
bool abominationScript(ScenarioFrameContext& frame);
bool zombieSpecialScript(ScenarioFrameContext& frame);
bool stompScript(ScenarioFrameContext& frame);
bool juggernautScript(ScenarioFrameContext& frame);
bool meleeScript(ScenarioFrameContext& frame);
bool zombieScript(ScenarioFrameContext& frame);
