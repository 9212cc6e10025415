// Inline scripts of the special and thrown weapons (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool stickScript(ScenarioFrameContext& frame);
bool freezeScript(ScenarioFrameContext& frame);
bool sawScript(ScenarioFrameContext& frame);
bool railScript(ScenarioFrameContext& frame);
bool bloodGunScript(ScenarioFrameContext& frame);
bool splatScript(ScenarioFrameContext& frame);
bool knifeScript(ScenarioFrameContext& frame);
bool harpoonScript(ScenarioFrameContext& frame);
bool weaponTourScript(ScenarioFrameContext& frame);
