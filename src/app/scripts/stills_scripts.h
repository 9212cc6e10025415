// Inline scripts of stills, photo mode, demolition and the soak run (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool keyArtScript(ScenarioFrameContext& frame);
bool photoScript(ScenarioFrameContext& frame);
bool demolitionScript(ScenarioFrameContext& frame);
bool autoScript(ScenarioFrameContext& frame);
