// The game's one random generator and the spatial hash behind all colour noise.
//
// `rng()` is the global xorshift64 state every gameplay choice draws from; builders
// that must come out the same every time keep a local state and step it with the
// same `rngStep`. `voxelHash` gives every integer cell a repeatable value in [0, 1];
// model and terrain colours take their noise from it, never from the generator.
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>

// Where the program-wide generator starts.
constexpr uint64_t kGameRandomStart = 0xC0FFEEull;

// The program-wide generator state (starts at kGameRandomStart, never reseeded).
uint64_t& rng();

// One xorshift64 step (13, 7, 17) on a caller-held state; returns the new value.
// Inline: effects draw thousands of these a frame.
inline uint64_t rngStep(uint64_t& state) {
    uint64_t x = state;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    state = x;
    return x;
}

// Steps once; bits 16..39 of the new state scaled by 2^-24, so the result is in [0, 1).
inline float rngFloat(uint64_t& state) {
    const uint64_t x = rngStep(state);
    return float((x >> 16) & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

// Steps once; true when p is above the uniform draw (p <= 0 never, p > 1 always).
bool randomChance(uint64_t& state, float p);

// Steps once; uniform in [lo, hi).
inline float rngRange(uint64_t& state, float lo, float hi) { return lo + (hi - lo) * rngFloat(state); }

// A direction uniform on the sphere: points with coordinates drawn in [-1, 1)
// (three steps each try) are redrawn until 1e-4 < |p|^2 <= 1, then normalised, so
// the length divided by is never below 0.01. Every random direction of the game
// comes from here.
glm::vec3 randomUnitVector(uint64_t& state);
inline glm::vec3 randomUnitVector() { return randomUnitVector(rng()); }

// Integer draw used by the builders: steps once, low 32 bits of (state >> 16) mod n.
uint32_t rngMod(uint64_t& state, uint32_t n);

// A map's seed, 1 .. 1,000,000, from the next value of the game's generator.
inline uint32_t drawMapSeed() { return rngMod(rng(), 1000000u) + 1u; }

// The multiplier that turns a seed into a hash key (wrapping 32-bit product).
constexpr uint32_t kSeedKeyMul = 2654435761u;
inline uint32_t seedKey(uint32_t seed) { return seed * kSeedKeyMul; }

// The two halves of the hash, for builders that combine coordinates their own way.
inline uint32_t hashMix(uint32_t h) { return (h ^ (h >> 13)) * 1540483477u; }
inline float hashUnit(uint32_t h) { return float((h ^ (h >> 15)) & 0xFFFFu) / 65535.0f; }

// Repeatable value in [0, 1] for a cell and a key; negative coordinates hash as
// their two's-complement bit patterns.
[[gnu::always_inline]] inline float voxelHash(int x, int y, int z, uint32_t key) {
    const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^
                       (uint32_t(z) * 83492791u) ^ key;
    return hashUnit(hashMix(h));
}

// Each channel of base times 1 + amplitude * (2u - 1), clamped to 0..1, with u keyed
// by an already mixed key (the builders' fixed per-part keys).
glm::vec3 shadeColor(const glm::vec3& base, int x, int y, int z, uint32_t key, float amplitude);

// shadeColor keyed by a seed: key = seed * 2654435761.
inline glm::vec3 jitterColor(const glm::vec3& base, int x, int y, int z, uint32_t seed, float amplitude) {
    return shadeColor(base, x, y, z, seedKey(seed), amplitude);
}
