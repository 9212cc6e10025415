// Small flocks of birds that peck on the ground of outdoor maps and burst into
// the air when the player comes near or something scares them
// (animals/world_birds.cpp). At most four flocks of six to twelve birds; a flock
// takes off once, flies for 12 s and is gone.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "render/Mesh.h"

constexpr int kMaxBirdFlocks = 4;
constexpr float kBirdFlightLife = 12.0f;  // s a flock flies before it is removed

struct Bird {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};  // zero while perched
    float phase = 0.0f;        // heading while perched, wing-beat phase in flight
    float peckTimer = 0.0f;    // s; the head dips while it is below 0.25
};

struct BirdFlock {
    std::vector<Bird> birds;
    glm::vec3 centre{0.0f};     // where the flock sits
    glm::vec3 direction{0.0f};  // unit and horizontal once scared
    bool flying = false;
    float flightTime = 0.0f;    // s since it took off
    glm::vec3 colour{0.35f, 0.36f, 0.4f};
};

struct BirdState {
    std::vector<BirdFlock> flocks;
    float spawnTimer = 0.0f;  // s until the next flock may settle
    std::vector<ModelInstance> instances;
    InstancedMesh set;
};
