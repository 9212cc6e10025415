// Water ripples, splashes and the blood-and-water step.
//
// Lakes and the sea show rings where something touches them: a ring of 24
// ripples (`waterEffects.ripples`) that the water pass animates. `waterSplash`
// throws up droplets tinted by the blood in the water, adds a ripple and plays a
// splash. Once per frame (frame update step 13) `updateBloodAndWater` settles the
// blood the particles saw land (into the water or the blood pools), steps the
// pools and turns dried ones into stains, steps the lakes, tracks whether the eye
// is under water, runs the player's breath and drowning, lets bleeding people
// tint the water and makes wading people and the player leave ripples.
//
// Also the water's answers to the movement step, the screen grade and the
// scripts: level, submersion, blood tint, the eye under water and the air left.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kBreathRefill = 3.0f;        // s to get the air back
constexpr float kBreathHold = 16.0f;         // s of air under water
constexpr float kScooterBreathHold = 75.0f;  // s with the underwater scooter
constexpr float kDrownInterval = 1.0f;       // s between drowning hits
constexpr float kDrownDamage = 12.0f;
constexpr float kEyeUnderWater = 0.02f;      // m of water over the eye
constexpr float kFloorTestInterval = 0.5f;
constexpr float kWadeRippleSpacing = 0.55f;  // m walked between wading ripples

const glm::vec3 kWaterColor(0.72f, 0.84f, 0.9f);
const glm::vec3 kBloodyWaterColor(0.55f, 0.05f, 0.04f);

}  // namespace

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------
int splashDropletCount(float strength) {
    if (!std::isfinite(strength)) return 0;
    const float n = 55.0f * strength + 10.0f;
    if (n < 1.0f) return 0;
    return n >= float(kMaxSplashDroplets) ? kMaxSplashDroplets : int(n);
}

float rippleSize(float size) {
    if (!(size >= kMinRipple)) return kMinRipple;
    return std::min(size, kMaxRipple);
}

bool stepBreath(BreathState& state, float dt, bool eyeUnderWater, bool dead, bool airSupplied, bool scooter) {
    if (!eyeUnderWater || dead) {
        state.drownTimer = 0.0f;
        state.breath = std::min(1.0f, state.breath + dt / kBreathRefill);
        return false;
    }
    if (airSupplied) {
        state.breath = std::min(1.0f, state.breath + dt / kBreathRefill);
        return false;
    }
    state.breath = std::max(0.0f, state.breath - dt / (scooter ? kScooterBreathHold : kBreathHold));
    if (state.breath > 0.0f) return false;
    state.drownTimer += dt;
    if (state.drownTimer < kDrownInterval) return false;
    state.drownTimer = 0.0f;
    return true;
}

float wadingRipple(bool& wasInWater, glm::vec2& lastRipple, bool inWater, const glm::vec2& at) {
    float size = 0.0f;
    if (inWater) {
        if (!wasInWater) {
            size = 1.0f;
        } else if (glm::length(at - lastRipple) > kWadeRippleSpacing) {
            size = 0.4f;
        }
        if (size > 0.0f) lastRipple = at;
    }
    wasInWater = inWater;
    return size;
}

// ---------------------------------------------------------------------------
// Ripples and splashes
// ---------------------------------------------------------------------------
void World::addRipple(const glm::vec3& point, float size) {
    WaterEffects& fx = waterEffects;
    const int slot = std::clamp(fx.nextRipple, 0, kWaterRipples - 1);
    fx.ripples[size_t(slot)] = WaterRipple{point.x, point.z, time.clock, rippleSize(size)};
    fx.nextRipple = (slot + 1) % kWaterRipples;
}

void World::clearWaterRipples() {
    waterEffects.ripples = {};
    waterEffects.nextRipple = 0;
}

void World::waterSplash(const glm::vec3& point, float strength) {
    const float s = strength;
    const float b = std::clamp(water.bloodAt(point), 0.0f, 0.8f);
    const glm::vec3 tint = (1.0f - b) * kWaterColor + b * kBloodyWaterColor;
    const int n = splashDropletCount(s);
    const float lift = std::sqrt(std::max(s, 0.0f));
    uint64_t& state = rng();
    for (int i = 0; i < n; ++i) {
        const glm::vec3 u = randomUnitVector(state);
        const glm::vec3 direction = glm::normalize(glm::vec3(u.x, 2.0f * std::fabs(u.y) + 0.6f, u.z));
        const float speed = 1.2f + 3.0f * rngFloat(state);
        const glm::vec3 position =
            point + glm::vec3((rngFloat(state) * 2.0f - 1.0f) * 0.15f * s, 0.003f * s, (rngFloat(state) * 2.0f - 1.0f) * 0.15f * s);
        const glm::vec3 colour = tint * (0.85f + 0.25f * rngFloat(state));
        const float size = (0.012f + 0.018f * rngFloat(state)) * (0.7f + 0.3f * std::min(s, 2.0f));
        const float life = 0.5f + 0.6f * rngFloat(state);
        particles.spawnParticle(position, direction * speed * lift, colour, size, false, 1.0f, false, life);
    }
    addRipple(point, s + 0.5f);
    if (audio) {
        const float volume = std::clamp(0.45f * s + 0.25f, 0.2f, 1.0f);
        audio->play(s > 0.35f ? Sfx::splash : Sfx::splash_small, point, volume, 0.15f, 1.0f);
    }
}

// ---------------------------------------------------------------------------
// The blood-and-water step
// ---------------------------------------------------------------------------
void World::updateBloodAndWater(float h) {
    WaterEffects& fx = waterEffects;

    // Blood the particles saw land: into the water, or into the pools.
    for (const BloodLanding& landing : particles.bloodLandings) {
        if (landing.inWater) {
            water.addBlood(landing.position, landing.amount);
        } else {
            bloodPools.deposit(terrain, landing.position, landing.amount, landing.color);
        }
    }
    particles.bloodLandings.clear();

    // "Lluvia de sangre" rains blood, not water: it neither dries nor washes.
    const float rain = (options.mutators & Mutator::BloodRain) != 0 ? 0.0f : scenario.environment.rain;
    fx.dried.clear();
    bloodPools.update(h, terrain, water.active ? &water : nullptr, rain, fx.dried);
    for (const DriedStain& stain : fx.dried) {
        particles.addSplat(stain.position, glm::vec3(0.0f, 1.0f, 0.0f), 0.12f + 0.08f * rngFloat(fxRng()), stain.color);
    }

    if (!water.active) {
        fx.eyeUnderWater = false;
        fx.breath = std::min(1.0f, fx.breath + h / kBreathRefill);
        return;
    }

    // The lakes, and their floors once the terrain changed (at most every 0.5 s).
    water.update(h);
    fx.floorTestTimer -= h;
    if (fx.floorTestTimer <= 0.0f && terrain.layoutVersion != scenario.waterLayoutVersion) {
        fx.floorTestTimer = kFloorTestInterval;
        scenario.waterLayoutVersion = terrain.layoutVersion;
        water.recheckLakes(terrain);
    }

    fx.eyeUnderWater = water.submersion(eyePosition()) > kEyeUnderWater;

    BreathState breath{fx.breath, fx.drownTimer};
    const bool drowning = stepBreath(breath, h, fx.eyeUnderWater, player.dead, submarineSuppliesAir(), player.onScooter);
    fx.breath = breath.breath;
    fx.drownTimer = breath.drownTimer;
    if (drowning) {
        damagePlayer(kDrownDamage, glm::vec3(0.0f, 1.0f, 0.0f), playerPosition() + glm::vec3(0.0f, 1.2f, 0.0f), 0);
    }

    // People: the bleeding tint the water (the dead faster), the waders ripple.
    fx.people.clear();
    peopleBodies(fx.people);
    uint64_t& state = rng();
    for (const PersonBodyState& person : fx.people) {
        if (person.bloodLevel <= 0.05f) continue;
        if (water.submersion(person.body - glm::vec3(0.0f, 0.2f, 0.0f)) <= 0.0f) continue;
        if (rngFloat(state) < (person.dead ? 2.0f : 0.5f) * h) water.addBlood(person.body, 0.05f);
    }
    const float level = water.level;
    for (PersonBodyState& person : fx.people) {
        const glm::vec3& b = person.body;
        const bool inWater = water.depthAt(b.x, b.z) > 0.05f && level - 0.6f < b.y && b.y < level + 1.0f;
        const float size = wadingRipple(person.inWater, person.lastRipple, inWater, glm::vec2(b.x, b.z));
        if (size > 0.0f) addRipple(b, size);
        setPersonWading(person.index, person.inWater, person.lastRipple);
    }

    // The player wades while the feet are wet and the eye is dry.
    const glm::vec3 p = playerPosition();
    const bool inWater = water.submersion(p) > 0.0f && !fx.eyeUnderWater;
    const float size = wadingRipple(fx.playerInWater, fx.lastPlayerRipple, inWater, glm::vec2(p.x, p.z));
    if (size > 0.0f) addRipple(p, size);
}

// ---------------------------------------------------------------------------
// What other steps ask of the water
// ---------------------------------------------------------------------------
float World::waterLevel() const { return water.level; }
float World::submersionAt(const glm::vec3& point) const { return water.submersion(point); }
float World::playerSubmersion() const { return water.submersion(playerPosition()); }
bool World::eyeUnderwater() const { return waterEffects.eyeUnderWater; }
float World::waterBloodAt(const glm::vec3& point) const { return water.bloodAt(point); }
float World::airLeft() const { return waterEffects.breath; }
