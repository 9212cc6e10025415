// The run-over scenario test: the player's jeep down a straight road into a
// civilian, a cow, a deer and a second civilian (row in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

bool runoverTest(ScenarioContext& ctx);
