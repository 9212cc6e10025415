// Scenario tests of wounded and dressed bodies (rows in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool liveWoundTest(ScenarioContext& ctx);
bool killersPosterTest(ScenarioContext& ctx);
