// The driving tests on the empty test map (rows in scenario_list.cpp): a sedan
// and then a van thrown into hand-brake drifts ("--drifttest"), the jeep over a
// bump and up steps, shot from and braked ("--jeeptest"), the motorbike
// ridden, shot from and braked ("--motortest") and over a bump, a slab and
// steps ("--motorsteptest"). They print their readings
// with the expected value beside them for a reader to judge.
#pragma once

#include "selftests/scenario_registry.h"

bool driftTest(ScenarioContext& ctx);
bool jeepTest(ScenarioContext& ctx);
bool motorTest(ScenarioContext& ctx);
bool motorStepTest(ScenarioContext& ctx);
