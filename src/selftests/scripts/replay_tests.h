// Scenario test of the replay recorder and viewer (registered in scenario_list.cpp
// under five flags, one per map).
#pragma once

#include "selftests/scenario_registry.h"

bool replayTest(ScenarioContext& ctx);
