// Scenario tests of the option files (registered in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool legacyKeysTest(ScenarioContext& ctx);
