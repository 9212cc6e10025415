// Inline scripts of what stands between the player and the enemy and what he can
// call in: a shield bearer, lasers at night, a barricade, a turret, a mine, enemy
// grenades and an air strike (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool shieldScript(ScenarioFrameContext& frame);
bool laserScript(ScenarioFrameContext& frame);
bool barricadeScript(ScenarioFrameContext& frame);
bool mineScript(ScenarioFrameContext& frame);
bool nadeScript(ScenarioFrameContext& frame);
bool turretScript(ScenarioFrameContext& frame);
bool strikeScript(ScenarioFrameContext& frame);
