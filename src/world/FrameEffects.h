// Lights and smoke of the frame (world/world_update.cpp).
#pragma once

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "render/RenderTypes.h"

// A short-lived point light that fades over its life; the World keeps the newest 25.
constexpr size_t kMaxTransientLights = 25;
struct TransientLight {
    PointLight light;
    float life = 0.0f;     // seconds left
    float maxLife = 0.0f;
};

// A smoke grenade's cloud: it keeps breathing smoke for 14 s.
struct SmokePuff {
    glm::vec3 position{0.0f};
    float age = 0.0f;
};

// Lights and smoke of the frame.
struct FrameEffects {
    std::vector<PointLight> frameLights;  // emptied by every frame update; features append
    std::vector<TransientLight> transientLights;
    std::vector<SmokePuff> smokePuffs;
};
