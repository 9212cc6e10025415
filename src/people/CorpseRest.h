// How a dead body of several parts comes to rest: slack joints keep the
// library's default rest speeds awake, so a corpse (a person's or an animal's)
// uses lower thresholds and, once every awake part has been below them for
// kCorpseRestTime, all its parts go to sleep together.
#pragma once

#include <glm/glm.hpp>

#include "voxel/VoxelObject.h"
#include "world/Physics.h"

constexpr float kCorpseRestSpeed = 0.2f;  // m/s
constexpr float kCorpseRestSpin = 1.5f;   // rad/s
constexpr float kCorpseRestTime = 0.5f;   // s below those speeds before it sleeps

// One step of the count; `restTime` is the body's own timer. Null parts and
// parts whose body is gone are skipped.
template <class Parts>
void settleCorpseParts(Physics& physics, const Parts& parts, float& restTime, float dt) {
    bool awake = false;
    bool still = true;
    for (const VoxelObject* part : parts) {
        if (part == nullptr || !physics.isValid(part->body) || !physics.isActive(part->body)) continue;
        awake = true;
        if (glm::length(physics.linearVelocity(part->body)) >= kCorpseRestSpeed ||
            glm::length(physics.angularVelocity(part->body)) >= kCorpseRestSpin)
            still = false;
    }
    restTime = awake && still ? restTime + dt : 0.0f;
    if (restTime < kCorpseRestTime) return;
    restTime = 0.0f;
    for (const VoxelObject* part : parts) {
        if (part == nullptr || !physics.isValid(part->body)) continue;
        physics.setLinearVelocity(part->body, glm::vec3(0.0f));
        physics.setAngularVelocity(part->body, glm::vec3(0.0f));
        physics.deactivate(part->body);
    }
}
