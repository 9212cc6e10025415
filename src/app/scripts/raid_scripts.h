// Inline scripts of the police raids: the SWAT raid, the bank and the drug
// laboratory; the building's doors and windows; the city's police (rows in
// inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool raidScript(ScenarioFrameContext& frame);
bool bankScript(ScenarioFrameContext& frame);
bool labScript(ScenarioFrameContext& frame);
bool doorScript(ScenarioFrameContext& frame);
bool wantedScript(ScenarioFrameContext& frame);
