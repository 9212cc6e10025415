/*
 * Lets the scenario runner call the scripted test of the drone mission.
 */
#pragma once

#include "selftests/scenario_registry.h"

bool droneStrikeTest(ScenarioContext& ctx);
