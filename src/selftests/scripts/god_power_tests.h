/*
 * Declares one scenario test, run with the shared ScenarioContext.
 */
#pragma once

#include "selftests/scenario_registry.h"

bool animalPowerTest(ScenarioContext& ctx);
