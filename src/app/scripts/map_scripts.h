#pragma once

#include "app/scripts/scenario_frame.h"

// "--mapbig": the sample town loaded as a custom map of 160, 240 and 320 m, one
// after the other; each load's element count and seconds, and about 3 s later
// the frame rate of playing it.
bool mapBigScript(ScenarioFrameContext& frame);
