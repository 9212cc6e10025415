// Ripples on the water, the eye under water, the player's breath and wading
// (world/world_water_step.cpp).
#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "destruction/BloodPools.h"
#include "people/PeopleState.h"
#include "render/RenderTypes.h"

// Ripples on the water, the eye under water, the player's breath and wading
// (world/world_water_step.cpp). The ripple ring is overwritten in turn; the
// render walk shows a ripple for 4 s after its start.
struct WaterRipple {
    float x = 0.0f, z = 0.0f;
    float start = 0.0f;  // World clock
    float size = 0.0f;   // 0.15..1.6; 0 for a slot never used
};

struct WaterEffects {
    std::array<WaterRipple, kWaterRipples> ripples{};
    int nextRipple = 0;            // the slot the next ripple overwrites
    bool eyeUnderWater = false;
    float breath = 1.0f;           // the player's air, 0..1
    float drownTimer = 0.0f;       // s since the last drowning damage
    bool playerInWater = false;    // the player waded at the last step
    glm::vec2 lastPlayerRipple{0.0f};
    float floorTestTimer = 0.0f;   // s until the lakes' floors may be tested again
    DriedStainList dried;                  // scratch of the pools' step
    std::vector<PersonBodyState> people;   // scratch of the people's part of the step
};
