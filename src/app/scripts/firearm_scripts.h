// Inline scripts of the player's firearms: reloading, accessories, aiming, the
// scope, the ammunition of the wave game and the gun preview tool (rows in
// inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool reloadScript(ScenarioFrameContext& frame);
bool attachmentScript(ScenarioFrameContext& frame);
bool playerLaserScript(ScenarioFrameContext& frame);
bool adsScript(ScenarioFrameContext& frame);
bool scopeScript(ScenarioFrameContext& frame);
bool gunPreviewScript(ScenarioFrameContext& frame);
bool recoilScript(ScenarioFrameContext& frame);
bool feelScript(ScenarioFrameContext& frame);
bool casingScript(ScenarioFrameContext& frame);
bool bulletCamScript(ScenarioFrameContext& frame);
bool ammoScript(ScenarioFrameContext& frame);
