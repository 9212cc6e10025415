// Inline scripts of the undead, the heavy enemies and close combat (rows in
// inline_scripts.cpp).
#pragma once

#include "app/scripts/scenario_frame.h"

#include <glm/glm.hpp>

class World;

bool riseScript(ScenarioFrameContext& frame);
bool abominationScript(ScenarioFrameContext& frame);
bool zombieSpecialScript(ScenarioFrameContext& frame);
bool stompScript(ScenarioFrameContext& frame);
bool juggernautScript(ScenarioFrameContext& frame);
bool meleeScript(ScenarioFrameContext& frame);
bool zombieScript(ScenarioFrameContext& frame);

// The hospital room the rising run uses: the first of rooms 1 to 19 whose floor
// is over 20 square metres, else room 1 (a room the map lacks is skipped).
struct RiseRoom {
    glm::vec3 centre{0.0f}, a{0.0f}, b{0.0f};  // a and b the corners, lowest first
};
RiseRoom riseRoom(const World& world);
