// Scenario tests of the police raids' buildings (rows in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool raidDoorsTest(ScenarioContext& ctx);
bool raidShootTest(ScenarioContext& ctx);
