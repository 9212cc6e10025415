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

namespace {

// 2u - 1 of one draw, u as rngFloat makes it, in fewer dependent steps (the
// tries are on the generator's critical path): the 24 bits less 2^23, scaled
// by 2^-23. Every step is exact, so the value is the same to the last bit.
inline float signedUnit(uint64_t x) { return float(int32_t((x >> 16) & 0xFFFFFFu) - 0x800000) * 0x1p-23f; }

}  // namespace

glm::vec3 randomUnitVector(uint64_t& state) {
    glm::vec3 p;
    float lengthSquared = 0.0f;
    do {
        p.x = signedUnit(rngStep(state));
        p.y = signedUnit(rngStep(state));
        p.z = signedUnit(rngStep(state));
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
