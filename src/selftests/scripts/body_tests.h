// Scenario tests of the player's own body seen from outside: prone and
// crawling, and the third-person body running, braking, reloading and
// jumping (rows in selftests/scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool proneTest(ScenarioContext& ctx);
bool thirdPersonBodyTest(ScenarioContext& ctx);
