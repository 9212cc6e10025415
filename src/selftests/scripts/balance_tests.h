// Scenario tests of keeping and losing balance (rows in selftests/scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool balancerTest(ScenarioContext& ctx);
bool physFallTest(ScenarioContext& ctx);
