// Scenario tests of the open sea: a swimmer and the sea monster, staged and left
// alone (registered in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool oceanTest(ScenarioContext& ctx);
bool oceanLiveTest(ScenarioContext& ctx);
