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
// `randomChance`, `rngMod`), overloaded on the source; its unit vectors take
// one draw each instead of the game's tries.
#pragma once
#include <cmath>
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

// Uniform on the sphere from one draw: the height z = 2u - 1 from bits 16..39
// and the angle around the axis from bits 40..63 (their top two bits pick the
// quarter turn, the other 22 the angle within it). Equal bands of z hold equal
// areas of the sphere, so uniform z and angle make a uniform direction, with no
// rejection and no second draw. The sine and cosine are short series on
// [-pi/4, pi/4] (errors under 1e-7); the length is 1 within 2e-7.
inline glm::vec3 randomUnitVector(FxRng& source) {
    const uint64_t x = rngStep(source);
    const float z = float(int32_t((x >> 16) & 0xFFFFFFu) - 0x800000) * 0x1p-23f;
    const float r = std::sqrt((1.0f - z) * (1.0f + z));
    // The middle of one of 2^22 equal steps across the quarter turn.
    const float a = (float(int32_t((x >> 40) & 0x3FFFFFu) - 0x200000) + 0.5f) * (0x1p-22f * 1.57079637f);
    const float a2 = a * a;
    const float s = a * (1.0f + a2 * (-1.0f / 6.0f + a2 * (1.0f / 120.0f + a2 * (-1.0f / 5040.0f + a2 * (1.0f / 362880.0f)))));
    const float c = 1.0f + a2 * (-0.5f + a2 * (1.0f / 24.0f + a2 * (-1.0f / 720.0f + a2 * (1.0f / 40320.0f))));
    // Quarter turns: (c, s) -> (-s, c) -> (-c, -s) -> (s, -c).
    const uint32_t quarter = uint32_t(x >> 62);
    const float sign = (quarter & 2u) != 0 ? -r : r;
    const bool odd = (quarter & 1u) != 0;
    return glm::vec3(sign * (odd ? -s : c), sign * (odd ? c : s), z);
}
