// Inline scripts of the player's own body (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool thirdPersonScript(ScenarioFrameContext& frame);
bool bluntScript(ScenarioFrameContext& frame);
// "--bodytest": the player's own body walked and seen from the side, then dressed
// in two outfits under the character editor's garment row.
bool bodyScript(ScenarioFrameContext& frame);
