// Scenario tests of the custom maps' screens: the map editor's panels one by
// one on the two-storey sample house ("--mapuitest"), and a map file built as a
// playable map and looked at from six fixed views ("--mapview", the file named
// by TS_MAPVIEW or the sample house).
#pragma once

#include "selftests/scenario_registry.h"

bool mapUiTest(ScenarioContext& ctx);
bool mapViewTest(ScenarioContext& ctx);
