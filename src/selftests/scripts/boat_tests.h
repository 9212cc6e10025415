// Scenario tests of the boats, the moving deck, the scooter, the flying dive and
// the water's foam (registered in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool oceanDeckTest(ScenarioContext& ctx);
bool boatLakeTest(ScenarioContext& ctx);
bool boatTourTest(ScenarioContext& ctx);
bool boatWalkTest(ScenarioContext& ctx);
bool diveRunTest(ScenarioContext& ctx);
bool foamTest(ScenarioContext& ctx);
