// Scenario tests of the wildlife, riding and cavalry (registered in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool wildTest(ScenarioContext& ctx);
bool deerForestTest(ScenarioContext& ctx);
bool horseTest(ScenarioContext& ctx);
bool cavalryTest(ScenarioContext& ctx);
bool huntTest(ScenarioContext& ctx);
