#pragma once

#include "app/scripts/scenario_frame.h"

// The drone mission by night ("--dronenight") and by day ("--dronetest"), flown
// through the drone's free-camera input record.
bool droneNightScript(ScenarioFrameContext& frame);
bool droneDayScript(ScenarioFrameContext& frame);
