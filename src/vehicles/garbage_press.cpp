// The garbage truck's press: the interact key at the hopper starts a cycle of
// 4.2 s. The plate comes down, sweeps the hopper and slides toward the truck;
// while it sweeps and slides it shoves loose objects forward and grinds every
// body part lying in the hopper, one part per person every 0.12 s; when it has
// slid all the way, everything left in the hopper is compacted in a burst of
// blood and gore, and the people it held are counted.
//
// The plate's pose is `pressPlatePose` (VehicleTypes.h), drawn from `pressPhase`.
// The cycle runs on once started, also on a wreck and with nobody near.
//
// Looks (gore, sprays, the sounds' choice) draw on the looks-only source; the
// crush shot's direction is the game's, as it decides what the blade cuts.
#include <algorithm>
#include <cmath>

#include "app/key_names.h"
#include "app/localization.h"
#include "audio/Audio.h"
#include "people/Person.h"
#include "player/combat/CombatHelpers.h"
#include "vehicles/CargoRules.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "weapons/WeaponTable.h"
#include "world/World.h"

using namespace vehicles;

namespace {
constexpr int kChainsawRow = 7;
constexpr int kCarDamageSource = 103;
constexpr int kChainsawDamageSource = 7;

// The chainsaw's row made into the press's grinding blade: deep, chunky, short.
WeaponStats crushShot() {
    const WeaponStats* chainsaw = findWeaponRow(kChainsawRow);
    WeaponStats row = chainsaw != nullptr ? *chainsaw : WeaponStats{};
    row.crater = 2.4f;
    row.penetration = 5.0f;
    row.max_meat = 3;
    return row;
}

bool pushedByThePress(const VoxelObject& o, const VoxelObject* truckBody) {
    return !o.destroyed && &o != truckBody && !o.vehicleBody && !o.gunshipBody;
}
}  // namespace

bool World::startPress(Vehicle& truck) {
    if (truck.isMotorbike || truck.isTank || truck.typeIndex != kGarbageTruck) return false;
    if (truck.pressPhase >= 0.0f || truck.destroyed || truck.body == nullptr || !physics.isValid(truck.bodyId))
        return false;
    truck.pressPhase = 0.0f;
    truck.pressTimer = 0.0f;
    const glm::vec3 point(physics.bodyTransform(truck.bodyId) * glm::vec4(kPressSoundPoint, 1.0f));
    if (audio) audio->play(Sfx::garbage_press, point, 1.0f, 0.05f, 1.0f);
    emitNoise(point, 18.0f);
    return true;
}

void World::updateGarbageTruck(Vehicle& truck, float dt) {
    if (truck.pressPhase < 0.0f || truck.body == nullptr || !physics.isValid(truck.bodyId)) return;
    const float old = truck.pressPhase;
    truck.pressPhase += dt / kPressCycleSeconds;
    const glm::mat4 transform = physics.bodyTransform(truck.bodyId);
    const glm::mat4 toTruck = glm::inverse(transform);
    const glm::vec3 left(transform[0]), up(transform[1]), forward(transform[2]);
    const glm::vec3 u = physics.linearVelocity(truck.bodyId);
    const glm::vec3 spray(transform * glm::vec4(pressSprayPoint(), 1.0f));
    const glm::vec3 sprayDirection = glm::normalize(glm::mat3(transform) * kPressSprayDirection);
    FxRng& fx = fxRng();

    // The sweep: loose things are shoved toward the truck, bodies ground.
    if (pressEffectWindow(truck.pressPhase)) {
        const glm::vec3 hopper(transform * glm::vec4(cargoBoxCentre(kGarbageTruck), 1.0f));
        const float reach = hopperReach(0.1f);
        for (size_t i = 0; i < objects.size(); ++i) {
            VoxelObject* o = objects[i].get();
            // Where the last frame left it first: almost every object lies far
            // from the hopper.
            if (o == nullptr || o->isStatic) continue;
            const glm::vec3 last(o->transform[3]);
            if (glm::dot(last - hopper, last - hopper) > reach * reach) continue;
            if (!pushedByThePress(*o, truck.body)) continue;
            if (!hopperContains(toTruck, physics.bodyPosition(o->body), 0.1f) || !isDynamicBody(o->body)) continue;
            const glm::vec3 r = physics.linearVelocity(o->body) - u;
            const float rl = glm::dot(r, left), ru = glm::dot(r, up), rf = glm::dot(r, forward);
            physics.setLinearVelocity(o->body, u + left * (0.6f * rl) + up * std::min(ru, -0.4f) + forward * std::max(rf, 1.6f));
            physics.addAngularImpulse(o->body, 1.5f * randomUnitVector(fx));
        }
        truck.pressTimer -= dt;
        if (truck.pressTimer <= 0.0f) {
            truck.pressTimer = kCrushTickSeconds;
            crushHopperTick(truck, toTruck, spray, sprayDirection, u);
        }
    } else {
        truck.pressTimer -= dt;
    }

    if (compactionDue(old, truck.pressPhase)) compactHopper(truck, toTruck, spray, sprayDirection, u);
    if (truck.pressPhase >= 1.0f) truck.pressPhase = -1.0f;
}

// One crush tick: the first part of each person that lies in the hopper meets
// the blade.
void World::crushHopperTick(Vehicle& truck, const glm::mat4& toTruck, const glm::vec3& spray,
                            const glm::vec3& sprayDirection, const glm::vec3& u) {
    const glm::mat4 transform = glm::inverse(toTruck);
    const glm::vec3 left(transform[0]), up(transform[1]), forward(transform[2]);
    const WeaponStats blade = crushShot();
    IgnoreBodiesFilter ignoreTruck;
    ignoreTruck.ignore(truck.bodyId);
    FxRng& fx = fxRng();
    for (size_t n = 0; n < people.list.size(); ++n) {
        Person& person = *people.list[n];
        if (person.removed || !person.hasAnyPart()) continue;
        int part = -1;
        glm::vec3 at(0.0f);
        for (int i = 0; i < kPersonParts && part < 0; ++i) {
            const VoxelObject* o = person.parts[size_t(i)];
            if (o == nullptr || o->destroyed || !physics.isValid(o->body)) continue;
            at = physics.bodyPosition(o->body);
            if (hopperContains(toTruck, at, 0.05f)) part = i;
        }
        if (part < 0) continue;

        DamageSourceScope source(weapons.damageSource,
                                 drivenCar.get() == &truck ? kCarDamageSource : kChainsawDamageSource);
        notePlayerHit(&person);
        const float a = 0.8f * rngFloat(rng()) - 0.4f;
        const glm::vec3 dir = glm::normalize(left * a - up * 0.6f + forward);
        int chunks = 3;
        traceShot(at - 0.3f * dir, dir, at, blade, &chunks, &ignoreTruck, 0.0f, 0.7f);
        person.addStun(*this, 3.0f);
        for (int k = 0; k < 4; ++k) {
            const float shade = 0.7f + 0.5f * rngFloat(fx);
            const glm::vec3 velocity = sprayDirection * (1.5f + 2.0f * rngFloat(fx)) + u + 0.8f * randomUnitVector(fx);
            const glm::vec3 position = spray + 0.3f * randomUnitVector(fx);
            particles.spawnParticle(position, velocity, shade * glm::vec3(0.55f, 0.06f, 0.06f),
                                    0.02f + 0.02f * rngFloat(fx), true, 1.0f, false, 0.0f);
        }
        if (person.isZombie && person.zombieType == 2)
            particles.spawnBlood(spray, sprayDirection, 6, 0.5f, 1.0f, 3.5f, glm::vec3(0.62f, 0.72f, 0.16f));
        else
            particles.spawnBlood(spray, sprayDirection, 6, 0.5f, 1.0f, 3.5f);
        smearVehicleBlood(truck, at);
        if (audio && rngFloat(fx) < 0.3f) audio->play(Sfx::bone_crack, at, 0.8f, 0.15f, 1.0f);
    }
}

// The end of the slide: everything left in the hopper is destroyed (an explosive
// goes off instead) and the people it held are counted, each with every part
// it still has.
void World::compactHopper(Vehicle& truck, const glm::mat4& toTruck, const glm::vec3& spray,
                          const glm::vec3& sprayDirection, const glm::vec3& u) {
    std::vector<VoxelObject*> gathered;
    for (const VoxelObjectPtr& o : objects) {
        if (!o || !pushedByThePress(*o, truck.body) || !physics.isValid(o->body)) continue;
        if (hopperContains(toTruck, physics.bodyPosition(o->body), 0.15f)) gathered.push_back(o.get());
    }
    // Who is counted must be read before the objects go: destroying a part
    // unlinks it from its owner.
    std::vector<const Person*> owners;
    for (const VoxelObject* o : gathered) {
        if (o->ownerPerson == nullptr || o->bodyPart < PartPelvis || o->bodyPart > PartChest) continue;
        if (std::find(owners.begin(), owners.end(), o->ownerPerson) == owners.end()) owners.push_back(o->ownerPerson);
    }
    const int crushed = int(owners.size());
    // A crushed body goes into the grinder whole: a limb the blade cut loose and
    // the plate squeezed out of the hopper (a foot under the truck's tail) goes
    // with it, instead of keeping a body in the world that the press ground up.
    for (const Person* owner : owners) {
        for (VoxelObject* part : owner->parts) {
            if (part == nullptr || part->destroyed) continue;
            if (std::find(gathered.begin(), gathered.end(), part) == gathered.end()) gathered.push_back(part);
        }
    }
    for (VoxelObject* o : gathered) {
        if (o->explosive)
            explodeObject(o, 0.05f);
        else
            destroyObject(*o);
    }
    truck.pressCount += crushed;
    if (gathered.empty()) return;

    FxRng& fx = fxRng();
    particles.spawnBlood(spray, sprayDirection, 30 + 25 * crushed, 0.8f, 2.0f, 6.0f);
    for (int k = 0; k < 20 + 15 * crushed; ++k) {
        const float shade = 0.7f + 0.5f * rngFloat(fx);
        const glm::vec3 velocity = sprayDirection * (2.0f + 3.0f * rngFloat(fx)) + u + 1.2f * randomUnitVector(fx);
        const glm::vec3 position = spray + 0.4f * randomUnitVector(fx);
        particles.spawnParticle(position, velocity, shade * glm::vec3(0.5f, 0.05f, 0.05f), 0.02f + 0.03f * rngFloat(fx),
                                true, 1.0f, false, 0.0f);
    }
    for (int k = 0; k < 4 * crushed; ++k) {
        const glm::vec3 velocity = sprayDirection * (2.0f + 2.0f * rngFloat(fx)) + u + randomUnitVector(fx);
        particles.spawnDebris(spray, velocity, glm::vec3(0.6f, 0.1f, 0.1f), 0.03f + 0.03f * rngFloat(fx), true);
    }
    glm::vec3 pool(glm::inverse(toTruck) * glm::vec4(pressPoolPoint(), 1.0f));
    pool.y = terrain.groundBelow(pool + glm::vec3(0.0f, 1.0f, 0.0f)) + 0.01f;
    depositBlood(pool, 0.25f + 0.35f * float(crushed), glm::vec3(0.5f, 0.02f, 0.02f));
    if (audio) {
        audio->play(Sfx::gore_splat, spray, 1.0f, 0.1f, 1.0f);
        audio->play(Sfx::bone_crack, spray, 1.0f, 0.1f, 1.0f);
        audio->play(Sfx::blood_squirt, spray, 0.55f, 0.1f, 1.0f);
    }
    if (glm::distance(playerPosition(), spray) < 12.0f) view.cameraShake = std::max(view.cameraShake, 0.35f);
    if (crushed > 0 && options.announcerOn) {
        // A translated line is data, never a format string.
        showMessage(withNumber(tr("TRITURADOS: %d"), truck.pressCount), glm::vec3(0.9f, 0.15f, 0.1f), 0.8f);
    }
}
