// The numbers of a blast and of the thrown weapons that stand alone from the
// World, so tests can pin them: the shell shock of the people around, the
// camera's shake and the bang's delay, the jitter of an object's carved rim, the
// chance of a piece of building to break loose, an enemy throw's flight time and
// the white-out of a flashbang.
#pragma once

#include <algorithm>
#include <cstdint>

namespace blast {

constexpr float kSoundSpeed = 343.0f;      // m/s
constexpr float kHeardAtOnce = 20.0f;      // m; farther bangs arrive late
constexpr float kShockReach = 14.0f;       // m; the shell shock's falloff

// Blast radius: the reach of the knock-down, the impulses and the vehicle damage.
inline float blastReach(float radius, float strength) { return 5.5f * radius * strength; }

// Seconds of shell shock for a living non-zombie at distance d from a blast of
// radius r; 0 outside 14 max(r, 1).
inline float shellShock(float d, float r) {
    if (!(d < kShockReach * std::max(r, 1.0f))) return 0.0f;
    return 0.8f + 0.6f * (1.0f - d / kShockReach);
}

// The camera shake an explosion at distance D from the eye asks for.
inline float cameraShake(float D) { return std::clamp(1.4f - D / 20.0f, 0.0f, 1.3f); }

// Seconds before the bang is heard; 0 when it plays at once.
inline float bangDelay(float D, bool menuScene) { return D > kHeardAtOnce && !menuScene ? D / kSoundSpeed : 0.0f; }

// The ragged rim of an object's carve: a value in [0, 1] for cell (x, y, z) and
// the object's seed.
inline float carveJitter(uint32_t x, uint32_t y, uint32_t z, uint32_t seed) {
    uint32_t h = (x * 73856093u) ^ (seed * 2654435761u) ^ (y * 19349663u) ^ (z * 83492791u);
    h ^= h >> 13;
    h *= 1540483477u;
    h ^= h >> 15;
    return float(h & 0xFFFFu) / 65535.0f;
}

// The chance that a structural terrain cell of that hardness, whose centre lies
// d from a blast whose terrain carve reaches `carveRadius`, breaks off as part
// of a fragment: 0.85 within 0.8 rm, falling to 0 at 1.55 rm, rm being the
// carve radius shrunk by the hardness.
inline float fractureChance(float hardness, float carveRadius, float d) {
    const float rm = carveRadius / ((hardness - 1.0f) * 0.25f + 1.0f);
    const float outer = 1.55f * rm;
    if (!(d < outer)) return 0.0f;
    return std::min(0.85f, std::max(0.0f, (outer - d) / (outer - 0.8f * rm)));
}

// An enemy grenade's flight time over a horizontal distance.
inline float throwTime(float horizontal) { return std::clamp(horizontal / 11.0f, 0.6f, 1.7f); }

// The player's flashbang white-out (0..1): `facing` is the view direction's dot
// with the unit vector toward the flash, D the eye's distance; 0 at 16 m.
inline float flashIntensity(float facing, float D) {
    if (!(D < 16.0f)) return 0.0f;
    return (0.3f + 0.7f * std::max(0.0f, facing)) * (1.0f - D / 16.0f);
}

}  // namespace blast
