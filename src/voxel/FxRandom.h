// The looks-only random source, beside the game's generator (voxel/Random.h).
//
// `fxRng()` feeds what only changes how things look or sound: sparks, dust,
// smoke and trail puffs, blood spray, flashes, decal jitter. Every gameplay
// choice stays on `rng()`, so how many sparks a particle budget or a quality
// setting lets through never moves a gameplay draw.
//
// A counter stepped by the golden-ratio constant, each value finalised by the
// splitmix64 mixer: a draw depends on the counter only, never on the previous
// draw's result, so a burst of particles works its draws out side by side. The
// helpers take the same bits as the game's (`rngFloat`, `rngRange`,
// `randomChance`, `randomUnitVector`, `rngMod`), overloaded on the source.
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>

struct FxRng {
    uint64_t counter = 0;
};

// The program-wide looks-only source (counter 0 at start-up, like the game's
// generator at its fixed seed). Inline and constant-initialised: a draw costs no call.
inline FxRng& fxRng() {
    static FxRng source;
    return source;
}
// Puts the looks-only source back at its start (counter 0).
inline void resetFxRng() { fxRng() = FxRng{}; }

// The splitmix64 finaliser: a bijection of 64-bit values with full avalanche.
inline uint64_t fxMix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint64_t kFxGamma = 0x9E3779B97F4A7C15ull;

// Advances the counter once; the mixed new counter.
inline uint64_t rngStep(FxRng& source) {
    source.counter += kFxGamma;
    return fxMix(source.counter);
}

// Bits 16..39 of one draw scaled by 2^-24: in [0, 1).
inline float rngFloat(FxRng& source) {
    const uint64_t x = rngStep(source);
    return float((x >> 16) & 0xFFFFFFu) * (1.0f / 16777216.0f);
}
// lo + (hi - lo) u.
inline float rngRange(FxRng& source, float lo, float hi) { return lo + (hi - lo) * rngFloat(source); }
// True when p is above the draw (p <= 0 never, p > 1 always).
inline bool randomChance(FxRng& source, float p) { return p > rngFloat(source); }
// Low 32 bits of (draw >> 16) mod n; 0 for n = 0.
inline uint32_t rngMod(FxRng& source, uint32_t n) {
    const uint64_t x = rngStep(source);
    return n == 0 ? 0 : uint32_t(x >> 16) % n;
}

// Uniform on the sphere like the game's: the first try of three draws mapped to
// [-1, 1) with 1e-4 < |p|^2 <= 1, normalised. Tries are made two at a time (six
// draws a round) so the rejection is rarely a mispredicted branch. In Random.cpp.
glm::vec3 randomUnitVector(FxRng& source);
