// Scenario tests of the player on foot: the shoulder charge into a civilian and
// the player's own injury model, and the weapon's weight in the hands and the
// suppression of near misses (rows in selftests/scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool bumpTest(ScenarioContext& ctx);
bool vitalsTest(ScenarioContext& ctx);
bool weightTest(ScenarioContext& ctx);
