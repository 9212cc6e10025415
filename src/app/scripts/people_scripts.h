// Inline scripts of armed people and the squad (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool squadScript(ScenarioFrameContext& frame);
bool voiceScript(ScenarioFrameContext& frame);
bool factionScript(ScenarioFrameContext& frame);
bool stealthScript(ScenarioFrameContext& frame);
