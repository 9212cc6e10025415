// Inline scripts of the play HUD: the match report of a wave game and of the
// night (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool reportScript(ScenarioFrameContext& frame);
