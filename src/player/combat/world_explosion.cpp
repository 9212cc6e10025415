// The one routine behind every explosion: grenades, rockets, barrels, gas tanks,
// meteors, bursting bodies. In one call and a fixed order it shell-shocks,
// chars, shatters the frozen, hurts the boss and the gunship, splashes water,
// plays the bang (late when far), alerts and shakes, draws the fireball and
// digs the crater (world_explosion_effects.cpp), carves objects, damages
// vehicles, knocks down, kills and tears apart people, pushes every dynamic
// body and chunk, hurries nearby grenades and pushes the player.
//
// A full explosion has fire, crater, scorch and char; a pure blast only its
// shock. The caller sets `weapons.damageSource` around the call when the blast
// is to be credited.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "player/combat/BlastRules.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

constexpr uint32_t kGiantExplosions = 1u << 5;  // the mutator bit
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

}  // namespace

void World::explode(const glm::vec3& P, float radius, bool full, float strength) {
    if (!std::isfinite(P.x) || !std::isfinite(P.y) || !std::isfinite(P.z) || !std::isfinite(radius) ||
        !std::isfinite(strength))
        return;
    uint64_t& state = rng();
    float r = radius;
    const float s = strength;
    const bool menu = scenario.menuScene;

    addGunfireNoise(0.45f);

    // Shell shock, char and the frozen: with the radius passed in.
    for (const auto& owned : people.list) {
        Person& person = *owned;
        if (person.removed || !person.hasAnyPart()) continue;
        if (!person.dead && !person.isZombie)
            person.shellShock = std::max(person.shellShock, blast::shellShock(glm::length(person.position - P), r));
    }
    if (full) {
        for (const auto& owned : people.list) {
            Person& person = *owned;
            if (person.removed || !person.hasAnyPart()) continue;
            const float h = glm::length(person.position + glm::vec3(0.0f, 0.9f, 0.0f) - P);
            person.scorch = std::min(1.0f, person.scorch + 1.2f * std::clamp(1.0f - h / (3.5f * r), 0.0f, 1.0f));
        }
    }
    for (size_t i = 0; i < people.list.size(); ++i) {
        Person& person = *people.list[i];
        if (person.removed || !person.frozen || !person.hasAnyPart()) continue;
        const glm::vec3 d = person.position - P;
        const float distance = glm::length(d);
        if (distance >= 2.0f * r + 3.0f) continue;
        shatterFrozenPerson(person, distance > 0.01f ? d / distance : kUp);
    }
    blastBoss(P, r);
    blastGunship(P, r);
    if (water.active && water.hasWaterAt(P.x, P.z) && std::abs(P.y - water.level) < 1.8f) {
        const glm::vec3 splash(P.x, water.level, P.z);
        waterSplash(splash, 2.5f * r);
        for (int i = 0; i < 90; ++i) {
            const float m = 0.85f + 0.25f * rngFloat(state);
            const glm::vec3 velocity((2.4f * rngFloat(state) - 1.2f) * r, (6.0f + 7.0f * rngFloat(state)) * r,
                                     (2.4f * rngFloat(state) - 1.2f) * r);
            const glm::vec3 u = randomUnitVector(state);
            particles.spawnParticle(splash + glm::vec3(0.6f * u.x, 0.1f * u.y, 0.6f * u.z), velocity,
                                    m * glm::vec3(0.75f, 0.85f, 0.9f), 0.03f + 0.04f * rngFloat(state), false, 1.0f,
                                    false, 1.0f + rngFloat(state));
        }
    }

    // From here on a giant blast counts with its enlarged radius.
    if ((options.mutators & kGiantExplosions) != 0u && full && !menu) r *= 1.8f;
    const float I = blast::blastReach(r, s);
    const float H = r * s;
    blastQuadrupeds(P, I, H, full);
    blastBalancers(P, I, H);

    // The bang, the alert and the camera.
    const glm::vec3 eye = eyePosition();
    const float D = glm::length(eye - P);
    const float volume = full ? 1.0f : 0.5f;
    const float delay = blast::bangDelay(D, menu);
    if (delay > 0.0f) feedback.delayedSounds.push_back(DelayedSound{int(Sfx::explosion), P, volume, delay});
    else playSound(Sfx::explosion, P, volume, 0.1f);
    emitNoise(P, 35.0f);
    view.cameraShake = std::max(view.cameraShake, blast::cameraShake(D));
    if (D < 25.0f && !menu) {
        const float u = std::clamp(1.0f - D / 25.0f, 0.0f, 1.0f) * r;
        const glm::vec3 f = viewDirection();
        const glm::vec3 right = glm::normalize(glm::vec3(-f.z + 0.0001f, 0.0001f, f.x + 0.0001f));
        const glm::vec3 toEye = D > 1e-4f ? (eye - P) / D : kUp;
        view.kickPitchVelocity += 2.0f * u - 6.0f * u * glm::dot(f, toEye);
        view.kickYawVelocity += 6.0f * u * glm::dot(right, toEye);
    }

    if (full) {
        explosionFireball(P, r);
        explosionCrater(P, r, s);
        explosionScorch(P, r);
    }
    explosionObjects(P, r, s, I);
    blastVehicles(P, r, I);

    // People: knocked down, killed, torn apart.
    for (size_t i = 0; i < people.list.size(); ++i) {
        Person& person = *people.list[i];
        if (person.removed || !person.hasAnyPart()) continue;
        const float d = glm::length(person.bodyPosition(*this) - P);
        if (d > I) continue;
        person.addStun(*this, 2.5f);
        notePlayerHit(&person);
        if (d < 2.2f * r && !person.dead) person.die(*this);
        if (d < 1.5f * r) {
            for (int part = 0; part < kPersonParts; ++part) {
                if (skeletonPart(part).parent < 0 || !person.partJointed[size_t(part)]) continue;
                if (rngFloat(state) < 0.45f) person.dismember(*this, part);
            }
        }
    }

    // Every dynamic body gets the same velocity change, whatever its mass.
    for (size_t i = 0; i < objects.size(); ++i) {
        VoxelObject* object = objects[i].get();
        if (object == nullptr || object->destroyed || object->isStatic) continue;
        const glm::vec3 p = physics.bodyPosition(object->body);
        const float d = glm::length(p - P);
        if (d > I || !physics.isDynamic(object->body)) continue;
        const glm::vec3 direction = d > 0.001f ? (p - P) / d : kUp;
        const float k = (1.0f - d / I) * 17.0f * r * s;
        const float m = physics.mass(object->body);
        physics.addImpulseAt(object->body, m * k * (direction + 0.35f * kUp), p + 0.1f * randomUnitVector(state));
    }
    particles.pushDebris(P, I, 14.0f * r * s);

    // Grenades nearby go off in a chain.
    for (const auto& grenade : weaponSide.liveGrenades) {
        if (grenade->exploded) continue;
        const glm::vec3 g(grenade->transform[3]);
        if (glm::length(g - P) < 0.6f * I) grenade->fuse = std::min(grenade->fuse, 0.05f + 0.15f * rngFloat(state));
    }

    // The player is thrown, not hurt.
    const glm::vec3 q = playerPosition() + kUp;
    const float d = glm::length(q - P);
    if (d < I && d > 0.001f) player.velocity += 7.0f * s * (1.0f - d / I) * ((q - P) / d + 0.5f * kUp);
}
