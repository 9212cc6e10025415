// Inline scripts of the city and the game modes' maps (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool cityScript(ScenarioFrameContext& frame);
bool evacScript(ScenarioFrameContext& frame);
// The wave games: the hospital, the arena and the night building.
bool hospitalScript(ScenarioFrameContext& frame);
bool arenaScript(ScenarioFrameContext& frame);
bool wavesScript(ScenarioFrameContext& frame);
