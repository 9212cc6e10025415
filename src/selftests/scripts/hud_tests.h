// Scenario tests of the play HUD (registered in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool tipsTest(ScenarioContext& ctx);
