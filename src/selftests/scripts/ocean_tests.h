// Scenario tests of the open sea: a swimmer and the sea monster, staged and left
// alone (registered in scenario_list.cpp).
#pragma once

#include "ocean/Leviathan.h"
#include "selftests/scenario_registry.h"

// The monster's state as the open-sea runs' logs and pictures name it.
const char* leviathanStateName(LeviathanState state);
// The monster's head's distance to the player.
float leviathanDistance(World& world);
// Neither dead nor in god mode.
bool playerAlive(const World& world);

bool oceanTest(ScenarioContext& ctx);
bool oceanLiveTest(ScenarioContext& ctx);
