// The sparks a bullet strikes off metal and stone: `count` bright bits thrown
// off the surface along its normal.
#pragma once

#include "destruction/ParticleSystem.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"

inline void shotSparks(ParticleSystem& particles, const glm::vec3& point, const glm::vec3& normal, int count,
                       const glm::vec3& colour = glm::vec3(1.0f, 0.8f, 0.4f)) {
    FxRng& state = fxRng();
    for (int i = 0; i < count; ++i) {
        const glm::vec3 velocity = normal * rngRange(state, 1.0f, 3.0f) + randomUnitVector(state) * 0.8f;
        particles.spawnParticle(point, velocity, colour, rngRange(state, 0.01f, 0.02f), false, 1.0f, true, 0.25f);
    }
}
