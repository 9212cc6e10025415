// Gas clouds and acid pools: two lingering hazards that hurt whoever stands in
// them.
//
// A gas leak (started when a shot opens a gas tank) grows into a yellow-green
// cloud of up to 3.6 m that thins out over its last 4 s; twice a second it stuns
// and chokes the people inside and drains their blood until they die, and the
// player breathing it fills `gasExposure` (the screen grade reads it) and takes
// damage. The gas step runs once per frame. An acid pool bubbles for a while and
// burns the player's feet four times a second, with a sizzle at most every
// 1.2 s; it runs in every fixed sub-step. Main thread only.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "destruction/FireRules.h"
#include "people/BloodLoss.h"
#include "voxel/Random.h"
#include "world/World.h"

// ---------------------------------------------------------------------------
// Gas clouds
// ---------------------------------------------------------------------------
void World::clearGasClouds() { hazards.gasLeaks.clear(); }

float World::gasExposure() const { return hazards.gasExposure; }

void World::updateGasLeaks(float h) {
    uint64_t& state = rng();
    const glm::vec3 eye = eyePosition();
    bool breathing = false;
    std::vector<HazardArea>& leaks = hazards.gasLeaks;
    for (size_t i = 0; i < leaks.size();) {
        HazardArea& cloud = leaks[i];
        cloud.timeLeft -= h;
        if (cloud.timeLeft <= 0.0f) {
            leaks[i] = leaks.back();
            leaks.pop_back();
            continue;
        }
        const float fade = gasCloudFade(cloud.timeLeft);
        cloud.radius = grownGasRadius(cloud.radius, h);
        const glm::vec3 p = cloud.position;

        const int puffs = 1 + int(14.0f * cloud.radius * cloud.radius * h * fade);
        for (int k = 0; k < puffs; ++k) {
            const float a = rngFloat(state) * 6.2831853f;
            const float d = cloud.radius * std::sqrt(rngFloat(state));
            const float up = 1.5f * rngFloat(state);
            const glm::vec3 at(p.x + std::cos(a) * d, p.y + 0.1f + up, p.z + std::sin(a) * d);
            const glm::vec3 velocity = randomUnitVector(state) * 0.25f + glm::vec3(0.0f, 0.05f, 0.0f);
            const float c = rngRange(state, 0.35f, 0.55f);
            const float size = rngRange(state, 0.018f, 0.04f);
            const float life = rngRange(state, 1.2f, 2.4f);
            particles.spawnParticle(at, velocity, glm::vec3(0.7f * c, c, 0.35f * c), size, false, 0.015f, false, life);
        }

        cloud.tickTimer += h;
        if (cloud.tickTimer >= kGasTick) {
            cloud.tickTimer = 0.0f;
            gasCloudTick(cloud, fade);
        }

        const glm::vec3 centre = p + glm::vec3(0.0f, 0.8f, 0.0f);
        if (!player.dead && glm::length(eye - centre) <= cloud.radius) {
            breathing = true;
            hazards.gasExposure = std::min(hazards.gasExposure + kGasExposureRise * h, kGasExposureMax);
            hazards.gasDamageTimer += h;
            if (hazards.gasDamageTimer >= kGasTick) {
                hazards.gasDamageTimer = 0.0f;
                damagePlayer(kGasPlayerDamage * fade, glm::vec3(0.0f, 1.0f, 0.0f), p, 0);
                hazards.gasDamageDealt += kGasPlayerDamage * fade;
            }
        }
        ++i;
    }
    // Outside every cloud the lungs clear. They do not clear while the player
    // breathes gas: the cloud fills the exposure at its full 2 a second, so that
    // it reaches its top of 1.5 in 0.75 s as it should.
    if (!breathing) hazards.gasExposure = std::max(hazards.gasExposure - kGasExposureDrain * h, 0.0f);
}

// The cloud's blow to the people inside it: stunned, choking, losing blood.
void World::gasCloudTick(const HazardArea& cloud, float fade) {
    const glm::vec3 centre = cloud.position + glm::vec3(0.0f, 0.8f, 0.0f);
    for (const PersonPtr& person : people.list) {
        if (person->removed || person->dead || !person->hasAnyPart()) continue;
        if (glm::length(person->bodyPosition(*this) - centre) > cloud.radius) continue;
        person->addStun(*this, 0.6f);
        person->bluntHit(*this, 2, 0.15f);
        takeBlood(*person, 0.3f * fade);
        if (person->blood < 1.8f && !person->dead) {
            notePlayerHit(person.get());
            person->die(*this);
        }
    }
}

// ---------------------------------------------------------------------------
// Acid pools
// ---------------------------------------------------------------------------
void World::updateAcidPools(float dt) {
    hazards.acidDamageTimer -= dt;
    hazards.acidSoundTimer -= dt;
    uint64_t& state = rng();
    const glm::vec3 feet = playerPosition();
    bool inAcid = false;
    std::vector<AcidPool>& pools = hazards.acidPools;
    for (size_t i = 0; i < pools.size();) {
        AcidPool& pool = pools[i];
        pool.timeLeft -= dt;
        if (pool.timeLeft <= 0.0f) {
            pools[i] = pools.back();
            pools.pop_back();
            continue;
        }
        const float r = pool.radius;
        if (rngFloat(state) < 10.0f * dt) {
            const float w = rngRange(state, 0.0f, 2.0f * r);
            const float w2 = rngRange(state, 0.0f, 2.0f * r);
            const glm::vec3 at(pool.position.x + 0.7f * (w - r), pool.position.y + 0.03f,
                               pool.position.z + 0.7f * (w2 - r));
            const float rise = rngRange(state, 0.3f, 0.8f);
            const float size = rngRange(state, 0.008f, 0.02f);
            particles.spawnParticle(at, glm::vec3(0.0f, rise, 0.0f), glm::vec3(0.55f, 0.9f, 0.2f), size, false, -0.3f,
                                    true, 0.4f);
        }
        if (standsInAcid(feet, pool.position, r)) inAcid = true;
        ++i;
    }

    if (!inAcid || hazards.acidDamageTimer > 0.0f || player.dead) return;
    hazards.acidDamageTimer = kAcidTick;
    damagePlayer(kAcidPlayerDamage, glm::vec3(0.0f, 1.0f, 0.0f), feet, 0);
    hazards.acidDamageDealt += kAcidPlayerDamage;
    if (hazards.acidSoundTimer <= 0.0f) {
        hazards.acidSoundTimer = kAcidSizzleGap;
        hazards.acidSizzles += 1;
        if (audio) audio->play(Sfx::acid_sizzle, std::nullopt, 0.7f, 0.1f, 1.0f);
    }
}

// Where a spitter's glob lands: green stains and droplets, and a pool that
// hisses for 4.5 s and burns the player's feet (updateAcidPools). A glob that
// struck a wall or a body well above the ground leaves its pool where it hit.
void World::acidSplash(const glm::vec3& point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return;
    const glm::vec3 acid(0.45f, 0.8f, 0.1f);
    const float ground = terrain.groundBelow(point + glm::vec3(0.0f, 0.3f, 0.0f));
    const glm::vec3 at = std::abs(point.y - ground) <= kAcidSplashDrop ? glm::vec3(point.x, ground, point.z) : point;
    uint64_t& state = rng();
    for (int i = 0; i < 7; ++i) {
        const float x = rngRange(state, -0.5f, 0.5f);
        const float z = rngRange(state, -0.5f, 0.5f);
        particles.addSplat(at + glm::vec3(x, 0.0f, z), glm::vec3(0.0f, 1.0f, 0.0f), rngRange(state, 0.12f, 0.28f), acid);
    }
    for (int i = 0; i < 16; ++i) {
        const glm::vec3 velocity = randomUnitVector(state) * 2.0f + glm::vec3(0.0f, 1.5f, 0.0f);
        particles.spawnParticle(at + glm::vec3(0.0f, 0.05f, 0.0f), velocity, acid, rngRange(state, 0.01f, 0.03f), false,
                                1.0f, false, -1.0f);
    }
    hazards.acidPools.push_back(AcidPool{at, kAcidPoolLife, kAcidPoolRadius});
    playSound(Sfx::acid_sizzle, point, 0.8f, 0.1f);
}
