// Scenario tests of the four-legged animals (registered in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool animalsTest(ScenarioContext& ctx);
bool deerTest(ScenarioContext& ctx);
