// The global generator state and the draws on it (see Random.h).
#include "voxel/Random.h"

#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

uint64_t& rng() {
    static uint64_t state = 0xC0FFEEull;
    return state;
}

bool randomChance(uint64_t& state, float p) {
    return p > rngFloat(state);
}

glm::vec3 randomUnitVector(uint64_t& state) {
    glm::vec3 p;
    float lengthSquared = 0.0f;
    do {
        p.x = 2.0f * rngFloat(state) - 1.0f;
        p.y = 2.0f * rngFloat(state) - 1.0f;
        p.z = 2.0f * rngFloat(state) - 1.0f;
        lengthSquared = glm::dot(p, p);
    } while (!(lengthSquared > 1e-4f && lengthSquared <= 1.0f));
    return p / std::sqrt(lengthSquared);
}

uint32_t rngMod(uint64_t& state, uint32_t n) {
    const uint64_t x = rngStep(state);
    if (n == 0) return 0;
    return uint32_t(x >> 16) % n;
}

glm::vec3 shadeColor(const glm::vec3& base, int x, int y, int z, uint32_t key, float amplitude) {
    const float u = voxelHash(x, y, z, key);
    const float f = 1.0f + amplitude * (2.0f * u - 1.0f);
    return glm::clamp(base * f, glm::vec3(0.0f), glm::vec3(1.0f));
}
