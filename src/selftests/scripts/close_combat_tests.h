// Scenario tests of the player's close combat (registered in scenario_list.cpp):
// the fists, the machete in first and third person, and the human shield
// smashed into a wall and the floor with the guard against a zombie.
#pragma once

#include "selftests/scenario_registry.h"

bool fistsTest(ScenarioContext& ctx);
bool macheteTest(ScenarioContext& ctx);
bool macheteThirdPersonTest(ScenarioContext& ctx);
bool brawlTest(ScenarioContext& ctx);
