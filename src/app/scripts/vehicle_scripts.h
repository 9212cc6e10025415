// Inline scripts of the vehicles (rows in inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

bool bikeScript(ScenarioFrameContext& frame);
bool carScript(ScenarioFrameContext& frame);
bool tankScript(ScenarioFrameContext& frame);
bool heliScript(ScenarioFrameContext& frame);
bool raceScript(ScenarioFrameContext& frame);
bool alarmScript(ScenarioFrameContext& frame);
