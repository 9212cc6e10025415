// Scenario tests of the swung weapons (rows in selftests/scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool katanaThirdPersonTest(ScenarioContext& ctx);
