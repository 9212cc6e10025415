// Scenario tests of the weapons swung and thrown by hand (registered in
// scenario_list.cpp): the sling and the spear; the lasso from horseback and
// behind a jeep wait for the animals and the vehicles.
#pragma once

#include "selftests/scenario_registry.h"

bool slingTest(ScenarioContext& ctx);
bool spearTest(ScenarioContext& ctx);
bool lassoTest(ScenarioContext& ctx);
bool lassoCarTest(ScenarioContext& ctx);
