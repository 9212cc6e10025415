// Scenario tests of how the world answers the player: the announcer setting and
// the city's witnesses (rows in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool announcerTest(ScenarioContext& ctx);
bool witnessTest(ScenarioContext& ctx);
