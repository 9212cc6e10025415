/*
 * Declares four plane scenario functions, all taking the shared ScenarioContext and returning
 * bool.
 */
#pragma once

#include "selftests/scenario_registry.h"

bool planeTest(ScenarioContext& ctx);
bool planeCrashTest(ScenarioContext& ctx);
bool planeExitTest(ScenarioContext& ctx);
bool planeLakeTest(ScenarioContext& ctx);
