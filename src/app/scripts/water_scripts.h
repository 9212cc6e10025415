// Inline scripts of the water (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool waterScript(ScenarioFrameContext& frame);
bool swimScript(ScenarioFrameContext& frame);
