// Thrown weapons going off or leaving an enemy's hand: an enemy's grenade lobbed
// on a ballistic arc at its target (`throwGrenadeAt`), a stun grenade's flash
// that blinds and staggers whoever sees it and washes out the player's view by
// how squarely it was looking (`flashbang`), and a molotov bursting into glass,
// flames, light and a burning patch on the ground (`breakMolotov`).
//
// The flash is seen unless the static world stands between: vehicles and loose
// objects never shade it.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "player/combat/BlastRules.h"
#include "voxel/Random.h"
#include "world/GrenadeBody.h"
#include "world/World.h"

namespace {

constexpr float kGravity = 9.81f;
constexpr float kPersonFlashReach = 9.0f;   // m
constexpr float kPlayerFlashReach = 16.0f;  // m
constexpr float kAlwaysSeen = 0.4f;         // m: this close the flash needs no line of sight

}  // namespace

void World::throwGrenadeAt(const glm::vec3& from, const glm::vec3& target) {
    uint64_t& state = rng();
    const float tx = target.x + 3.0f * rngFloat(state) - 1.5f;
    const float tz = target.z + 3.0f * rngFloat(state) - 1.5f;
    const float ty = terrain.groundBelow(glm::vec3(tx, target.y + 1.5f, tz)) + 0.1f;
    const float T = blast::throwTime(glm::length(glm::vec2(tx - from.x, tz - from.z)));
    const glm::vec3 v((tx - from.x) / T, (ty - from.y) / T + 0.5f * kGravity * T, (tz - from.z) / T);

    auto grenade = std::make_unique<Grenade>();
    grenade->enemy = true;
    grenade->tag.owner = grenade.get();
    const BodySpec spec = grenadeBody(*grenade, from);
    grenade->bodyId = physics.createBody(spec);
    if (grenade->bodyId != kInvalidBodyId) {
        physics.setLinearVelocity(grenade->bodyId, v);
        physics.setAngularVelocity(grenade->bodyId, 12.0f * randomUnitVector(state));
        grenade->transform = physics.bodyTransform(grenade->bodyId);
    } else {
        grenade->transform = glm::translate(glm::mat4(1.0f), from);
    }
    grenade->fuse = T + 0.9f + 0.5f * rngFloat(state);
    weaponSide.liveGrenades.push_back(std::move(grenade));
    playSound(Sfx::grenade_pin, from, 0.8f, 0.08f);
    blastCounters.enemyGrenades += 1;
}

void World::flashbang(const glm::vec3& P) {
    uint64_t& state = rng();
    playSound(Sfx::flashbang, P, 1.0f, 0.05f);
    addLight(P + glm::vec3(0.0f, 0.3f, 0.0f), glm::vec3(60.0f, 60.0f, 57.0f), 14.0f, 0.3f);
    particles.spawnBlastFlash(P, 1.2f);
    for (int i = 0; i < 30; ++i) {
        const float g = 0.55f + 0.2f * rngFloat(state);
        const glm::vec3 w = randomUnitVector(state);
        const glm::vec3 velocity = (0.5f + 2.0f * rngFloat(state)) * w + glm::vec3(0.0f, 0.3f + 0.9f * rngFloat(state), 0.0f);
        const glm::vec3 at = P + 0.2f * randomUnitVector(state);
        particles.spawnParticle(at, velocity, glm::vec3(g), 0.05f + 0.07f * rngFloat(state), false, -0.12f, false,
                                1.5f + 1.5f * rngFloat(state));
    }
    view.cameraShake = std::max(view.cameraShake, 0.3f);
    emitNoise(P, 30.0f);

    // In sight unless the static world stands between the flash and the point.
    const glm::vec3 from = P + glm::vec3(0.0f, 0.2f, 0.0f);
    auto inSight = [&](const glm::vec3& to) {
        const glm::vec3 d = to - from;
        const float length = glm::length(d);
        if (length - 0.3f <= 0.0f) return true;
        RayHit hit;
        return !physics.rayCast(from, d / length, length - 0.3f, hit, BodyFilter{}, RayMask::StaticOnly);
    };

    for (size_t i = 0; i < people.list.size(); ++i) {
        Person& person = *people.list[i];
        if (person.removed || person.dead || !person.hasAnyPart()) continue;
        const glm::vec3 body = person.bodyPosition(*this);
        const float d = glm::length(body - P);
        if (d > kPersonFlashReach) continue;
        if (d > kAlwaysSeen && !inSight(body)) continue;
        person.dazzle(*this, 2.0f + 5.0f * (1.0f - d / kPersonFlashReach));
        if (d < 3.0f) person.addStun(*this, 1.2f);
    }

    const glm::vec3 E = eyePosition();
    const float D = glm::length(P - E);
    if (!(D < kPlayerFlashReach)) return;
    if (D > kAlwaysSeen && !inSight(E)) return;
    const glm::vec3 t = D > 1e-4f ? (P - E) / D : viewDirection();
    const float intensity = blast::flashIntensity(glm::dot(viewDirection(), t), D);
    player.flashBlind = std::max(player.flashBlind, 5.0f * intensity);
    if (intensity > 0.25f && audio != nullptr) audio->play(Sfx::ear_ringing, std::nullopt, 0.3f + 0.6f * intensity, 0.0f, 1.0f);
}

void World::breakMolotov(const glm::vec3& P) {
    uint64_t& state = rng();
    playSound(Sfx::molotov_break, P, 1.0f, 0.1f);
    emitNoise(P, 25.0f);
    for (int i = 0; i < 25; ++i) {
        const glm::vec3 velocity = (1.0f + 3.0f * rngFloat(state)) * randomUnitVector(state) + glm::vec3(0.0f, 1.5f, 0.0f);
        particles.spawnParticle(P + glm::vec3(0.0f, 0.05f, 0.0f), velocity, glm::vec3(0.35f, 0.45f, 0.3f),
                                0.01f + 0.015f * rngFloat(state), false, 1.0f, false, -1.0f);
    }
    for (int i = 0; i < 70; ++i) {
        const glm::vec3 w2 = randomUnitVector(state);
        const glm::vec3 at = P + glm::vec3(1.2f * w2.x, 0.2f * w2.y, 1.2f * w2.z);
        const glm::vec3 velocity = 1.2f * randomUnitVector(state) + glm::vec3(0.0f, 1.0f + 2.5f * rngFloat(state), 0.0f);
        particles.spawnEmber(at, velocity, 0.08f + 0.08f * rngFloat(state), 0.6f + 0.8f * rngFloat(state));
    }
    particles.spawnBlastFlash(P, 0.45f);
    addLight(P + glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(14.0f, 7.0f, 2.1f), 10.0f, 0.4f);
    addFirePool(P);
}
