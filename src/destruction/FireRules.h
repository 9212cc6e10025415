// The numbers of fire and the area hazards as small pure rules: how likely a
// burning terrain cell spreads to a neighbour, how rain refuses a new fire, what
// light a burning object gives, how a fire pool shrinks and fades, who it
// reaches, and how a gas cloud grows.
//
// The World's fire step (destruction/world_fire.cpp), the fire pools
// (destruction/world_fire_pools.cpp) and the gas and acid steps
// (world/world_gas_acid.cpp) draw their random numbers and apply these; the
// tests check the rules here without a World.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>

#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "voxel/VoxelModel.h"

// ---------------------------------------------------------------------------
// Fire
// ---------------------------------------------------------------------------
constexpr int kMaxBurningCells = 4000;         // burning terrain cells at once
constexpr int kMaxBurningObjectVoxels = 2500;  // counted burning object voxels
constexpr int kFireEmberBudget = 110;          // embers a fire step may throw
constexpr float kFireStepLength = 0.1f;        // s of simulated time between fire steps

// The ten neighbours a burning terrain cell spreads to, in the order they are tried.
constexpr glm::ivec3 kTerrainSpreadOffsets[10] = {
    {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0},
    {0, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 1, 1}, {0, 1, -1},
};

// Flames climb: up 2.5 times, down 0.4 times as likely as sideways.
inline float climbFactor(const glm::ivec3& offset) {
    if (offset.y > 0) return 2.5f;
    if (offset.y < 0) return 0.4f;
    return 1.0f;
}

// The wind bends the spread: a neighbour downwind gets up to 2.35 times the
// chance and one upwind at least 0.1 times. `wind` is the wind vector of the frame.
inline float windFactor(const glm::ivec3& offset, const glm::vec3& wind) {
    const float w = glm::length(wind);
    if (w <= 0.01f) return 1.0f;
    const glm::vec3 along = glm::normalize(glm::vec3(offset)) * (1.0f / w);
    return std::max(0.1f, 1.0f + 0.9f * std::min(1.5f, w) * glm::dot(along, wind));
}

// Chance that a burning terrain cell puts a neighbour of flammability f on the
// candidate list in a step of T seconds. The (1 - rain)^2 factor applies under a
// roof too.
inline float terrainSpreadChance(const glm::ivec3& offset, float flammability, float T, const glm::vec3& wind,
                                 float rain) {
    const float dry = (1.0f - rain) * (1.0f - rain);
    return flammability * 1.2f * T * climbFactor(offset) * windFactor(offset, wind) * dry;
}

// Chance that rain refuses a new fire in a cell open to the sky (none at light rain).
inline float rainRefusalChance(float rain) { return rain > 0.1f ? std::min(rain * 1.3f, 0.95f) : 0.0f; }

// A cell lies in the open when its centre is no lower than 0.3 m below the ground
// height of its column; else something roofs it over.
inline bool cellOpenToSky(float centreY, float groundHeight) { return centreY >= groundHeight - 0.3f; }

// The light of an object with n burning voxels: intensity and radius.
struct FireGlow {
    float intensity = 0.0f;
    float radius = 0.0f;
};
inline FireGlow objectFireGlow(int n) {
    return FireGlow{std::min(0.6f + 0.04f * float(n), 3.0f), std::min(3.0f + 0.05f * float(n), 9.0f)};
}

// The grey byte of a burnt-out voxel for a uniform draw u.
inline uint8_t burntGrey(float u) { return uint8_t((0.04f + 0.05f * u) * 255.0f); }

// A voxel's colour channel scorched as it catches (k: 0.15 red, 0.04 green, 0.01 blue).
inline uint8_t scorchChannel(uint8_t c, float k) { return uint8_t((float(c) / 255.0f * 0.5f + k) * 255.0f); }

// Up to `picks` draws of a random voxel index of the model (the next generator
// value shifted right by 16 bits, its low 32 bits modulo the voxel count); the
// first that is solid (and, with `flammableOnly`, burns) or -1.
inline int pickVoxel(const VoxelModel& m, uint64_t& state, int picks, bool flammableOnly) {
    const uint32_t count = uint32_t(m.cellCount());
    if (count == 0) return -1;
    for (int k = 0; k < picks; ++k) {
        const uint32_t i = uint32_t(rngStep(state) >> 16) % count;
        const Voxel& v = m.voxels[i];
        if (!v.solid()) continue;
        if (flammableOnly && !(materialInfo(v.material).flammability > 0.0f)) continue;
        return int(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Fire pools
// ---------------------------------------------------------------------------
constexpr float kFirePoolRadius = 2.3f;
constexpr float kFirePoolLife = 9.0f;      // s, dry
constexpr float kFirePoolTick = 0.25f;     // s between damage ticks
constexpr float kFirePoolPlayerDamage = 6.0f;

// The pool fades over its last 3 s: 1 while fresh, timeLeft / 3 after.
inline float firePoolFade(float timeLeft) { return std::min(timeLeft / 3.0f, 1.0f); }
// The radius it burns at: shrinking toward 0.6 of the full radius as it fades.
inline float firePoolReach(float radius, float fade) { return radius * (0.6f + 0.4f * fade); }
// Flame tries of a frame of h seconds: 30 per square metre per second, at least one.
inline int firePoolFlameTries(float reach, float h, float fade) {
    return 1 + int(std::floor(30.0f * reach * reach * h * fade));
}
// The pool's light colour.
inline glm::vec3 firePoolLightColour(float fade) {
    const float c = 0.5f + 2.5f * fade;
    return glm::vec3(c, 0.45f * c, 0.12f * c);
}
// How fast the pool burns away in rain 0..1 (it lives 9 / (1 + 3 rain) s).
inline float firePoolBurnRate(float rain) { return 1.0f + 3.0f * rain; }
// A person is within reach of the pool's flames at horizontal distance d and
// height difference dy; the player only closer in and at less than 1 m.
inline bool firePoolReachesPerson(float reach, float d, float dy) { return d <= reach + 0.3f && std::abs(dy) <= 1.8f; }
inline bool firePoolReachesPlayer(float reach, float d, float dy) { return d < reach && std::abs(dy) < 1.0f; }

// ---------------------------------------------------------------------------
// Gas clouds and acid pools
// ---------------------------------------------------------------------------
constexpr float kGasLeakStartRadius = 0.8f;
constexpr float kGasLeakLife = 16.0f;
constexpr float kGasCloudMaxRadius = 3.6f;
constexpr float kGasCloudGrowth = 0.9f;     // m/s
constexpr float kGasTick = 0.5f;            // s between the cloud's blows
constexpr float kGasExposureMax = 1.5f;
constexpr float kGasExposureRise = 2.0f;    // per second inside a cloud
constexpr float kGasExposureDrain = 0.6f;   // per second
constexpr float kGasPlayerDamage = 5.0f;    // per tick, times the fade
constexpr float kAcidPoolLife = 4.5f;      // s
constexpr float kAcidPoolRadius = 1.1f;    // m
constexpr float kAcidSplashDrop = 1.5f;    // m: a glob higher above the ground than this keeps its pool where it hit
constexpr float kAcidTick = 0.25f;
constexpr float kAcidPlayerDamage = 3.0f;
constexpr float kAcidSizzleGap = 1.2f;
constexpr float kAcidDepth = 0.6f;          // height difference that still counts as standing in it

// The cloud thins out over its last 4 s.
inline float gasCloudFade(float timeLeft) { return std::min(0.25f * timeLeft, 1.0f); }
inline float grownGasRadius(float radius, float h) { return std::min(radius + kGasCloudGrowth * h, kGasCloudMaxRadius); }

// The player stands in an acid pool: horizontal distance below its radius, heights
// less than 0.6 m apart.
inline bool standsInAcid(const glm::vec3& player, const glm::vec3& pool, float radius) {
    const glm::vec2 d(player.x - pool.x, player.z - pool.z);
    return glm::length(d) < radius && std::abs(player.y - pool.y) < kAcidDepth;
}
