// Inline scripts of the dogs, the birds and the night in the forest (rows in
// inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool dogScript(ScenarioFrameContext& frame);
bool birdScript(ScenarioFrameContext& frame);
bool nightScript(ScenarioFrameContext& frame);
