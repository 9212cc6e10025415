#pragma once

#include "selftests/scenario_registry.h"

// God mode's physics tools: four tethers stretch a civilian, the chainsaw cuts him at the hips.
bool godTieTest(ScenarioContext& ctx);
// Small animals flee a noise; god mode sets a bear among civilians and lifts a deer.
bool smallTest(ScenarioContext& ctx);
