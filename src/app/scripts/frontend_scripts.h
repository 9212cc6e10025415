// Inline scripts of the front end (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool keysScript(ScenarioFrameContext& frame);
