// Scenario tests of the launchers against vehicles and of the support gadgets
// (registered in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool antiTankTest(ScenarioContext& ctx);
bool gadgetTest(ScenarioContext& ctx);
bool kamikazeTest(ScenarioContext& ctx);
bool gadgetEffectsTest(ScenarioContext& ctx);
