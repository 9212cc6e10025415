// The submarine's scenario tests (rows in scenario_list.cpp): the dive, the
// monster's attack and the hull giving way on the open sea, and a short dive
// in the forest's deepest lake.
#pragma once

#include "selftests/scenario_registry.h"

bool subTest(ScenarioContext& ctx);
bool subLakeTest(ScenarioContext& ctx);
