// Scenario tests of the streamed maps and the sky (registered in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool desertTest(ScenarioContext& ctx);
bool streamExitTest(ScenarioContext& ctx);
bool metroStructureTest(ScenarioContext& ctx);
bool metroTest(ScenarioContext& ctx);
bool starsTest(ScenarioContext& ctx);
