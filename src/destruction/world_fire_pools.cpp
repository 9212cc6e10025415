// Fire pools and the start of gas leaks: two lasting area hazards in one record.
//
// A fire pool is the burning spill a molotov leaves (meteor impacts and the
// gunship's crash leave one too). For 9 s (less in rain) it throws flames, lights
// its surroundings and four times a second sets alight the feet and legs of the
// people standing in it, nearby objects and the ground under it, and burns the
// player; over its last 3 s it shrinks and fades. A gas leak starts when a shot or
// a blast opens an object's gas tank: it hisses, alerts people nearby and grows
// into the cloud of the gas step (world/world_gas_acid.cpp). Pools run once per
// frame from the frame update. Main thread only.
#include <cmath>

#include "audio/Audio.h"
#include "destruction/FireRules.h"
#include "voxel/Random.h"
#include "world/World.h"

// ---------------------------------------------------------------------------
// Fire pools
// ---------------------------------------------------------------------------
void World::addFirePool(const glm::vec3& point) {
    const float ground = terrain.groundBelow(point + glm::vec3(0.0f, 0.5f, 0.0f));
    hazards.firePools.push_back(HazardArea{glm::vec3(point.x, ground, point.z), kFirePoolRadius, kFirePoolLife, 0.0f});
}

void World::clearFirePools() { hazards.firePools.clear(); }

void World::updateFirePools(float h) {
    const float rain = scenario.environment.rain;
    uint64_t& state = rng();
    std::vector<HazardArea>& pools = hazards.firePools;
    for (size_t i = 0; i < pools.size();) {
        HazardArea& pool = pools[i];
        pool.timeLeft -= firePoolBurnRate(rain) * h;
        if (pool.timeLeft <= 0.0f) {
            pools[i] = pools.back();
            pools.pop_back();
            continue;
        }
        const float fade = firePoolFade(pool.timeLeft);
        const float reach = firePoolReach(pool.radius, fade);
        const glm::vec3 p = pool.position;

        // Flames where the ground lies within 1.2 m of the pool.
        const int tries = firePoolFlameTries(reach, h, fade);
        for (int k = 0; k < tries; ++k) {
            const float a = rngFloat(state) * 6.2831f;
            const float d = std::sqrt(rngFloat(state)) * reach;
            const float x = p.x + std::cos(a) * d, z = p.z + std::sin(a) * d;
            const float ground = terrain.groundBelow(glm::vec3(x, p.y + 1.0f, z));
            if (std::abs(ground - p.y) > 1.2f) continue;
            const float life = 0.4f + 0.5f * rngFloat(state);
            const float size = 0.06f + 0.07f * rngFloat(state);
            const glm::vec3 direction = randomUnitVector(state);
            const float rise = 0.8f + 1.4f * rngFloat(state);
            particles.spawnEmber(glm::vec3(x, ground + 0.05f, z), direction * 0.3f + glm::vec3(0.0f, rise, 0.0f), size,
                                 life);
        }
        effects.frameLights.push_back(PointLight{p + glm::vec3(0.0f, 0.6f, 0.0f), firePoolLightColour(fade), 7.0f});

        pool.tickTimer += h;
        if (pool.tickTimer >= kFirePoolTick) {
            pool.tickTimer = 0.0f;
            firePoolTick(pool, reach);
        }
        ++i;
    }
}

// One damage tick: feet and legs of the people in it, objects near it, the
// ground under it and the player.
void World::firePoolTick(const HazardArea& pool, float reach) {
    static constexpr int kLegParts[] = {10, 13, 9, 12, 0};  // feet, shins, pelvis
    uint64_t& state = rng();
    const glm::vec3 p = pool.position;

    for (const PersonPtr& person : people.list) {
        if (person->removed || !person->hasAnyPart()) continue;
        const glm::vec3 at = person->bodyPosition(*this);
        if (!firePoolReachesPerson(reach, glm::length(glm::vec2(at.x - p.x, at.z - p.z)), at.y - p.y)) continue;
        for (const int part : kLegParts) {
            VoxelObject* object = person->parts[size_t(part)];
            if (object == nullptr || object->destroyed || object->model.cellCount() == 0) continue;
            if (rngFloat(state) >= 0.5f) continue;
            const int voxel = pickVoxel(object->model, state, 8, false);
            if (voxel < 0) continue;
            notePlayerHit(person.get());
            igniteObjectVoxel(*object, voxel);
        }
    }

    const float objectReach = reach + 0.5f;
    for (size_t k = 0; k < objects.size(); ++k) {
        VoxelObject& object = *objects[k];
        if (object.destroyed || object.ownerPerson != nullptr || object.model.cellCount() == 0) continue;
        if (glm::length(glm::vec3(object.transform[3]) - p) > objectReach) continue;
        const int voxel = pickVoxel(object.model, state, 6, true);
        if (voxel >= 0) igniteObjectVoxel(object, voxel);
    }

    const float gx = p.x + (2.0f * rngFloat(state) - 1.0f) * reach;
    const float gz = p.z + (2.0f * rngFloat(state) - 1.0f) * reach;
    igniteTerrainNear(glm::vec3(gx, p.y, gz));

    if (player.dead || drivenTank) return;
    const glm::vec3 feet = playerPosition();
    if (!firePoolReachesPlayer(reach, glm::length(glm::vec2(feet.x - p.x, feet.z - p.z)), feet.y - p.y)) return;
    damagePlayer(kFirePoolPlayerDamage, glm::vec3(0.0f, 1.0f, 0.0f), p, 0);
    hazards.poolDamageDealt += kFirePoolPlayerDamage;
}

// ---------------------------------------------------------------------------
// Gas leaks
// ---------------------------------------------------------------------------
void World::startGasLeak(VoxelObject* object, const glm::vec3& hitPoint) {
    if (object == nullptr || !object->gasLeak) return;
    object->gasLeak = false;  // a tank leaks once
    if (audio) audio->play(Sfx::gas_leak, hitPoint, 1.0f, 0.08f, 1.0f);
    emitNoise(hitPoint, 15.0f);
    const glm::vec3 position(physics.bodyTransform(object->body)[3]);
    hazards.gasLeaks.push_back(HazardArea{position, kGasLeakStartRadius, kGasLeakLife, 0.0f});
}
