// Inline scripts of blows, cover, shots at night and digging (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool impactScript(ScenarioFrameContext& frame);
bool diveScript(ScenarioFrameContext& frame);
bool smokeScript(ScenarioFrameContext& frame);
bool digScript(ScenarioFrameContext& frame);
bool polishScript(ScenarioFrameContext& frame);
