// Inline scripts of the dogs and the birds (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool dogScript(ScenarioFrameContext& frame);
bool birdScript(ScenarioFrameContext& frame);
