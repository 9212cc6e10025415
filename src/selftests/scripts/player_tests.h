// Scenario tests of the player on foot: the shoulder charge into a civilian and
// the player's own injury model (rows in selftests/scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool bumpTest(ScenarioContext& ctx);
bool vitalsTest(ScenarioContext& ctx);
