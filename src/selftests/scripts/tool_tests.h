// Scenario tests of the player's tools (registered in scenario_list.cpp): the
// physics gun, the spray can and the human shield.
#pragma once

#include "selftests/scenario_registry.h"

bool physgunTest(ScenarioContext& ctx);
bool graffitiTest(ScenarioContext& ctx);
bool shieldGrabTest(ScenarioContext& ctx);
