// Inline scripts of wounds and damage (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool damageScript(ScenarioFrameContext& frame);
bool woundScript(ScenarioFrameContext& frame);
bool headScript(ScenarioFrameContext& frame);
bool faceScript(ScenarioFrameContext& frame);
bool boomScript(ScenarioFrameContext& frame);
bool playerDamageScript(ScenarioFrameContext& frame);
bool groundScript(ScenarioFrameContext& frame);
bool wallScript(ScenarioFrameContext& frame);
