// Scenario tests of the game's panels (registered in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool envPanelTest(ScenarioContext& ctx);
