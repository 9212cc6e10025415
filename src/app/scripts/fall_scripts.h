// Inline scripts of falls, balance and agony (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool ragdollScript(ScenarioFrameContext& frame);
bool balanceScript(ScenarioFrameContext& frame);
bool staggerScript(ScenarioFrameContext& frame);
bool crawlScript(ScenarioFrameContext& frame);
bool agonyScript(ScenarioFrameContext& frame);
