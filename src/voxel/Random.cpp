// The global generator state and the draws on it (see Random.h).
#include "voxel/Random.h"

#include <cmath>

#include <glm/common.hpp>

uint64_t& rng() {
    static uint64_t state = 0xC0FFEEull;
    return state;
}

uint64_t rngStep(uint64_t& state) {
    uint64_t x = state;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    state = x;
    return x;
}

float rngFloat(uint64_t& state) {
    const uint64_t x = rngStep(state);
    return float((x >> 16) & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

bool randomChance(uint64_t& state, float p) {
    return p > rngFloat(state);
}

uint32_t rngMod(uint64_t& state, uint32_t n) {
    const uint64_t x = rngStep(state);
    if (n == 0) return 0;
    return uint32_t(x >> 16) % n;
}

glm::vec3 randomUnitVector(uint64_t& state) {
    for (;;) {
        const float x = 2.0f * rngFloat(state) - 1.0f;
        const float y = 2.0f * rngFloat(state) - 1.0f;
        const float z = 2.0f * rngFloat(state) - 1.0f;
        const float lengthSquared = x * x + y * y + z * z;
        if (lengthSquared > 1e-4f && lengthSquared <= 1.0f) return glm::vec3(x, y, z) / std::sqrt(lengthSquared);
    }
}

glm::vec3 shadeColor(const glm::vec3& base, int x, int y, int z, uint32_t key, float amplitude) {
    const float u = voxelHash(x, y, z, key);
    const float f = 1.0f + amplitude * (2.0f * u - 1.0f);
    return glm::clamp(base * f, glm::vec3(0.0f), glm::vec3(1.0f));
}
