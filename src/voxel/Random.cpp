// The global generator state and the draws on it (see Random.h), and the
// looks-only source's unit vectors (see FxRandom.h).
#include "voxel/Random.h"
#include "voxel/FxRandom.h"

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

glm::vec3 randomUnitVector(FxRng& source) {
    // Both tries' draws hang on the counter only: the six mixes overlap, and the
    // choice between the tries is a select, not a branch.
    for (;;) {
        const uint64_t c = source.counter;
        source.counter = c + 6 * kFxGamma;
        const glm::vec3 a(signedUnit(fxMix(c + kFxGamma)), signedUnit(fxMix(c + 2 * kFxGamma)),
                          signedUnit(fxMix(c + 3 * kFxGamma)));
        const glm::vec3 b(signedUnit(fxMix(c + 4 * kFxGamma)), signedUnit(fxMix(c + 5 * kFxGamma)),
                          signedUnit(fxMix(c + 6 * kFxGamma)));
        const float la = glm::dot(a, a);
        const float lb = glm::dot(b, b);
        const bool aFits = la > 1e-4f && la <= 1.0f;
        const bool bFits = lb > 1e-4f && lb <= 1.0f;
        if (aFits | bFits) {
            const glm::vec3 p = aFits ? a : b;
            const float l = aFits ? la : lb;
            return p / std::sqrt(l);
        }
    }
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
