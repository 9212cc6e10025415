// Scenario tests of the player's guns (registered in scenario_list.cpp): every
// usable gun against a person (also aimed, with the laser, far away and in the
// night trench), aiming through a reload, the double-barrel shotgun, the optics of
// the custom weapons and the red-dot and holographic sights.
#pragma once

#include "selftests/scenario_registry.h"

bool gunHitTest(ScenarioContext& ctx);
bool gunHitAdsTest(ScenarioContext& ctx);
bool gunHitFarTest(ScenarioContext& ctx);
bool gunHitLaserTest(ScenarioContext& ctx);
bool adsReloadTest(ScenarioContext& ctx);
bool doubleBarrelTest(ScenarioContext& ctx);
bool holoMagTest(ScenarioContext& ctx);
bool redDotTest(ScenarioContext& ctx);
bool headHoleTest(ScenarioContext& ctx);
bool gunWallTest(ScenarioContext& ctx);
bool impactMaterialTest(ScenarioContext& ctx);
