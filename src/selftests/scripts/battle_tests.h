// Scenario tests of the two battles and the war's frame budget (registered in
// scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool warTest(ScenarioContext& ctx);
bool warRpgTest(ScenarioContext& ctx);
bool trenchTest(ScenarioContext& ctx);
bool trenchNightTest(ScenarioContext& ctx);
bool perfTest(ScenarioContext& ctx);
