// The per-frame vehicle update: first the driven tank (tank_driving.cpp), then
// every vehicle in list order, after the driving update of the driven car. A
// vehicle that fell out of the world comes back home; a sudden change of
// velocity is a crash; people and animals in front of a moving vehicle are run
// over; a parked car's alarm wails; a damaged vehicle
// smokes, burns and explodes, and its wreck burns on for a while. The driven
// car's glass is hidden while the player sits inside.
//
// Draws that only change the looks (sparks, smoke, embers) come from the
// looks-only source; the game's generator decides only who dies.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "animals/AnimalKinds.h"
#include "animals/Quadruped.h"
#include "audio/Audio.h"
#include "people/Person.h"
#include "vehicles/DrivingRules.h"
#include "vehicles/VehicleTurnTimer.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/VehiclePhysics.h"
#include "world/World.h"

using namespace vehicles;

// The vehicles' turn's table of where each person's body stood (below).
struct BodySpots {
    bool filled = false;
    std::vector<std::pair<const Person*, glm::vec3>> spots;
};

namespace {
constexpr int kVehicleDamageSource = 103;
constexpr float kRecentHitSeconds = 0.8f;
constexpr uint32_t kKamikazeMutator = 1u << 10;

template <typename List>
void ageRecentHits(List& list, float dt) {
    for (size_t i = 0; i < list.size();) {
        list[i].second -= dt;
        if (list[i].second <= 0.0f) {
            list[i] = std::move(list.back());
            list.pop_back();
        } else {
            ++i;
        }
    }
}

template <typename List, typename T>
bool recentlyHit(const List& list, const T* who) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first.get() == who; });
}

// A car runs over only what lies ahead of its motion: someone who walks into a
// parked car and shoves it is not run over by the car rolling away from him.
bool aheadOfMotion(const glm::vec3& velocity, const glm::vec3& carCentre, const glm::vec3& point) {
    return glm::dot(velocity, point - carCentre) > 0.0f;
}

// Where each person's body stood at the frame's last physics step, taken once
// on the first run-over check and shared by every vehicle after it: bodies
// move only in the physics sub-steps, so a car needs the physics read only for
// the few people near it. A body can still change which part stands for it
// (a part torn off by an exploding car), hence the margin; a body set down
// more than the margin away since that step (laid in a cargo box, carried off
// by a god tool) is checked from the next frame on. A
// person not in the table (spawned, or the list reordered) is read directly.
// A vehicle updated outside the turn has no table and every check reads.
constexpr float kSpotMargin = 1.0f;

// The tank's run-over box, before the speed's reach: its hull and tracks
// (2.85 m and 1.38 m half extents with a 0.05 m rounded edge) and the reach of a
// standing person's arms and held weapon ahead of the body point. A standing
// person is a puppet the physics cannot push, so the hull must meet the box
// before it meets the person, or it stops against him.
constexpr float kTankRunOverHalfLength = 2.9f + 0.45f;
constexpr float kTankRunOverHalfWidth = 1.43f + 0.3f;

// Where the person's body stood at the last physics step: the part that
// `Person::bodyPart` names, through the transform the sub-step copied from
// the physics (no physics read). A static part is read from the physics.
glm::vec3 lastStepSpot(const Person& person, const World& world) {
    const VoxelObject* o = person.bodyPart();
    if (o == nullptr) return person.position;
    return o->isStatic ? world.physics.bodyPosition(o->body) : glm::vec3(o->transform[3]);
}

// The turn's table, filled on its first use; null without one.
const BodySpots* filledSpots(BodySpots* table, const World& world) {
    if (table == nullptr) return nullptr;
    if (!table->filled) {
        table->filled = true;
        table->spots.reserve(world.people.list.size());
        for (const auto& each : world.people.list) table->spots.emplace_back(each.get(), lastStepSpot(*each, world));
    }
    return table;
}

// Where list entry `index` stood when the turn began, or null when the table
// cannot tell (outside the turn, or not the same person).
inline const glm::vec3* spotOf(const BodySpots* table, size_t index, const Person* person) {
    if (table == nullptr || index >= table->spots.size() || table->spots[index].first != person) return nullptr;
    return &table->spots[index].second;
}
}  // namespace

namespace vehicles {
double vehicleTurnMs = 0.0;
}  // namespace vehicles

void World::updateVehicles(float dt, PlayerInput& input) {
    const vehicles::VehicleTurnTimer timer;
    updateDrivenTank(dt, input);
    BodySpots spots;
    for (size_t i = 0; i < vehicles.size(); ++i) {
        Vehicle& v = *vehicles[i];
        if (v.body == nullptr || v.body->destroyed || !physics.isValid(v.bodyId)) continue;
        updateOneVehicle(v, dt, &spots);
    }
}

void World::updateOneVehicle(Vehicle& v, float dt, BodySpots* spots) {
    const BodyId body = v.bodyId;
    const glm::mat4 transform = physics.bodyTransform(body);
    const glm::vec3 p(transform[3]);
    const glm::vec3 vel = physics.linearVelocity(body);
    const float speed = glm::length(vel);
    const bool driven = drivenCar.get() == &v || drivenTank.get() == &v;
    const bool isCar = !v.isMotorbike && !v.isTank;

    // Fall-out: back home, still, without a crash.
    if (p.y < terrain.origin.y - 12.0f) {
        physics.setPositionAndRotation(body, v.homePosition,
                                       glm::quat(std::cos(0.5f * v.homeYaw), 0.0f, std::sin(0.5f * v.homeYaw), 0.0f));
        physics.setLinearVelocity(body, glm::vec3(0.0f));
        physics.setAngularVelocity(body, glm::vec3(0.0f));
        v.lastVelocity = glm::vec3(0.0f);
        return;
    }

    // Crashes.
    v.crashCooldown -= dt;
    const CrashRule rule = crashRule(v.isMotorbike, v.isTank, v.typeIndex);
    const float dv = crashDeltaV(rule, vel, v.lastVelocity);
    if (dv > rule.threshold && glm::length(v.lastVelocity) > 5.0f && v.crashCooldown <= 0.0f) {
        v.crashCooldown = 0.35f;
        const glm::vec3 dir = glm::normalize(v.lastVelocity);
        const glm::vec3 impact = p + dir * rule.reach + glm::vec3(0.0f, -0.1f, 0.0f);
        breakVehicleVoxels(v, impact, std::clamp(0.07f * dv, 0.25f, 0.8f) * rule.voxelScale, rule.blastAbove9 && dv > 9.0f);
        damageVehicle(v, dv * rule.damagePerMetre);
        if (isCar && v.typeIndex == kVan && !v.rearDoorsOpen && dv > 8.5f) {
            setVanDoorsOpen(v, true);
            if (driven && !v.cargo.empty())
                showMessage("SE ABRIERON LAS PUERTAS DE ATRAS", glm::vec3(1.0f, 0.4f, 0.3f), 0.8f);
        }
        if ((mutators() & kKamikazeMutator) != 0 && dv > 7.0f) explodeVehicle(v);
        if (audio) audio->play(Sfx::car_crash, p, std::min(1.0f, std::max(0.3f, dv / 14.0f)), 0.1f, 1.0f);
        FxRng& fx = fxRng();
        for (int k = 0; k < 18; ++k) {
            const glm::vec3 at = p + dir * 2.2f + 0.3f * randomUnitVector(fx);
            const glm::vec3 sv = 3.0f * randomUnitVector(fx) - 2.0f * dir + glm::vec3(0.0f, 1.0f, 0.0f);
            particles.spawnParticle(at, sv, glm::vec3(1.0f, 0.8f, 0.4f), 0.01f + 0.01f * rngFloat(fx), false, 1.0f, true,
                                    0.3f);
        }
        if (driven) view.cameraShake = std::max(view.cameraShake, std::min(1.2f, std::max(0.3f, dv / 12.0f)));
        if (drivenCar.get() == &v) {
            // A motorbike throws its rider; only a car's crash hurts the driver.
            if (v.isMotorbike) {
                if (dv > 7.0f) leaveVehicle(true, v.lastVelocity);
            } else if (dv > 9.0f) {
                damagePlayer((dv - 9.0f) * 3.0f, dir, p, false);
            }
        }
    }
    v.lastVelocity = vel;

    // The VAN's and pickup's cargo, the garbage truck's press (wrecks too).
    if (isCar && (v.typeIndex == kVan || v.typeIndex == kPickup)) updateCargo(v, dt);
    if (isCar && v.typeIndex == kGarbageTruck) updateGarbageTruck(v, dt);

    // The driven car's glass is out of the driver's view.
    if (isCar) {
        const bool want = drivenCar.get() == &v && view.thirdPersonBlend <= 0.0f && !v.destroyed;
        if (want != v.glassHidden) setCarGlassHidden(v, !v.glassHidden);
    }

    ageRecentHits(v.recentPeopleHits, dt);
    ageRecentHits(v.recentAnimalHits, dt);
    if (speed > 0.8f && !v.destroyed) runOverAnimals(v, p, vel, speed, driven);
    if (speed > 2.2f && !v.destroyed) runOverPeople(v, p, vel, speed, driven, spots);

    // The alarm of a parked car.
    if (v.alarmTime > 0.0f) {
        v.alarmTime -= dt;
        if (v.destroyed || driven) {
            v.alarmTime = 0.0f;
        } else {
            v.alarmSoundTimer -= dt;
            if (v.alarmSoundTimer <= 0.0f) {
                v.alarmSoundTimer = 1.9f;
                if (audio) audio->play(Sfx::car_alarm, p, 1.0f, 0.0f, 1.0f);
            }
            v.alarmNoise -= dt;
            if (v.alarmNoise <= 0.0f) {
                v.alarmNoise = 2.0f;
                emitNoise(p, 30.0f);
            }
            if (std::fmod(v.alarmTime, 0.6f) < 0.3f) {
                const glm::vec3 left(transform[0]), up(transform[1]), forward(transform[2]);
                for (float x : {-0.7f, 0.7f}) {
                    addFrameLight(p + left * x + up * 0.1f + forward * 2.1f, glm::vec3(3.0f, 2.25f, 0.9f), 5.0f);
                    addFrameLight(p + left * x + up * 0.1f - forward * 2.1f, glm::vec3(2.5f, 0.875f, 0.25f), 4.0f);
                }
            }
        }
    }

    if (!v.destroyed && v.health <= 0.0f) explodeVehicle(v);

    // Smoke, then fire, then the explosion.
    FxRng& fx = fxRng();
    if (!v.destroyed && v.health < 40.0f) {
        const glm::vec3 up(transform[1]), forward(transform[2]);
        const glm::vec3 s = v.isMotorbike ? p + forward * 0.15f : p + up * 0.2f + forward * 1.6f;
        const bool burning = v.health < 15.0f;
        v.smokeAccumulator += dt * (burning ? 30.0f : 12.0f);
        while (v.smokeAccumulator >= 1.0f) {
            v.smokeAccumulator -= 1.0f;
            const float g = burning ? 0.12f : 0.35f;
            const glm::vec3 at = s + 0.2f * randomUnitVector(fx);
            const glm::vec3 sv = 0.3f * randomUnitVector(fx) + glm::vec3(0.0f, 0.8f + 0.8f * rngFloat(fx), 0.0f);
            const float size = 0.07f + 0.08f * rngFloat(fx);
            particles.spawnParticle(at, sv, glm::vec3(g), size, false, -0.2f, false, 1.5f + 1.5f * rngFloat(fx));
        }
        if (burning) {
            v.fireTime = v.fireTime < 0.0f ? 0.0f : v.fireTime + dt;
            const glm::vec3 at = s + 0.3f * randomUnitVector(fx);
            const float rise = 1.0f + rngFloat(fx);
            const float size = 0.06f + 0.05f * rngFloat(fx);
            particles.spawnEmber(at, glm::vec3(0.0f, rise, 0.0f), size, 0.4f + 0.4f * rngFloat(fx));
            addFrameLight(s + glm::vec3(0.0f, 0.4f, 0.0f), glm::vec3(2.5f, 1.0f, 0.25f), 6.0f);
            v.health -= 1.2f * dt * (v.isTank ? 0.15f : 1.0f);
            if (isCar && !driven && v.alarmTime <= 0.0f) {
                v.alarmTime = 18.0f;
                v.alarmSoundTimer = 0.0f;
            }
            if (v.fireTime > 6.0f) explodeVehicle(v);
        }
    }

    // The burning wreck.
    if (v.destroyed && v.fireTime >= 0.0f && v.fireTime < 25.0f) {
        v.fireTime += dt;
        if (rngFloat(fx) < 30.0f * dt) {
            const glm::vec3 e = randomUnitVector(fx);
            const float rise = 1.0f + 1.5f * rngFloat(fx);
            const float size = 0.07f + 0.06f * rngFloat(fx);
            particles.spawnEmber(p + glm::vec3(0.7f * e.x, 0.3f * e.y, 1.6f * e.z), glm::vec3(0.0f, rise, 0.0f), size,
                                 0.5f + 0.5f * rngFloat(fx));
        }
        if (rngFloat(fx) < 10.0f * dt) {
            const glm::vec3 at = p + glm::vec3(0.0f, 0.8f, 0.0f) + 0.8f * randomUnitVector(fx);
            const float rise = 1.0f + rngFloat(fx);
            const float size = 0.1f + 0.1f * rngFloat(fx);
            particles.spawnParticle(at, glm::vec3(0.0f, rise, 0.0f), glm::vec3(0.08f), size, false, -0.25f, false,
                                    2.0f + 2.0f * rngFloat(fx));
        }
        addFrameLight(p + glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(3.0f, 1.2f, 0.3f), 8.0f);
    }
}

// ---------------------------------------------------------------------------
// Run-overs
// ---------------------------------------------------------------------------
void World::runOverAnimals(Vehicle& v, const glm::vec3& p, const glm::vec3& vel, float speed, bool driven) {
    const int savedSource = weapons.damageSource;
    weapons.damageSource = driven ? kVehicleDamageSource : -1;
    const glm::quat toCar = glm::inverse(physics.bodyRotation(v.bodyId));
    for (size_t i = 0; i < animals.list.size(); ++i) {
        Quadruped* animal = animals.list[i].get();
        if (animal == nullptr || animal->dead || animal->limp || animal == animals.ridden.get()) continue;
        const QuadSpecies& sp = *animal->species;
        const glm::vec3 c = animal->position + glm::vec3(0.0f, 0.6f * sp.bodyHeight, 0.0f);
        if (glm::distance(p, c) > 6.0f) continue;
        const glm::vec3 local = toCar * (c - p);
        const float r = 0.5f * sp.bodyLength + sp.rearOverhang + 0.15f;
        const float halfWidth = (v.isMotorbike ? 0.45f : 1.0f) + r;
        const float halfLength = (v.isMotorbike ? 1.1f : 2.3f) + r + 0.06f * speed;
        if (std::fabs(local.x) > halfWidth || std::fabs(local.z) > halfLength || local.y < -1.6f || local.y > 1.4f)
            continue;
        if (!aheadOfMotion(vel, p, c)) continue;
        if (recentlyHit(v.recentAnimalHits, animal)) continue;
        v.recentAnimalHits.emplace_back(Ref<Quadruped>(animal), kRecentHitSeconds);
        const float m = std::clamp(sp.mass / 70.0f, 0.15f, 4.0f);
        const bool kill = speed > 2.0f * std::min(m, 2.0f) + 7.0f || (speed > 5.5f && rngFloat(rng()) < 0.4f);
        const bool cut = !v.isMotorbike && speed > 2.5f * std::min(m, 2.5f) + 15.0f;
        animal->hitByVehicle(*this, vel, kill, cut);
        physics.addImpulse(v.bodyId, -vel * sp.mass * 0.6f);
        const glm::vec3 base = glm::normalize(vel + glm::vec3(0.0f, 1.0f, 0.0f));
        const int drops = speed > 8.0f ? 60 : speed > 4.0f ? 20 : 0;
        if (drops > 0) particles.spawnBlood(c, base, drops, 0.9f, 2.0f, 6.0f);
        if (audio) {
            audio->play(Sfx::car_hit_body, c, std::min(1.0f, std::max(0.4f, speed / 12.0f)), 0.1f, 1.0f);
            if (speed > 7.0f) audio->play(Sfx::bone_crack, c, 0.9f, 0.1f, 1.0f);
        }
        if (speed > 4.0f) breakVehicleVoxels(v, c, std::min(0.45f, std::max(0.2f, 0.2f * m)), false);
        if (speed > 9.0f && m > 1.5f) damageVehicle(v, (speed - 9.0f) * m * 1.5f);
        if (driven) view.cameraShake = std::max(view.cameraShake, std::min(0.7f, std::max(0.2f, 0.2f * m)));
    }
    weapons.damageSource = savedSource;
}

void World::runOverPeople(Vehicle& v, const glm::vec3& p, const glm::vec3& vel, float speed, bool driven,
                          BodySpots* spotTable) {
    const int savedSource = weapons.damageSource;
    weapons.damageSource = driven ? kVehicleDamageSource : -1;
    const glm::quat toCar = glm::inverse(physics.bodyRotation(v.bodyId));
    const bool isCar = !v.isMotorbike && !v.isTank;
    const CarType& row = carType(v.typeIndex);
    const bool hasCargoBox = isCar && row.cargoBoxMin.z < row.cargoBoxMax.z;
    float halfWidth = 1.2f;
    float halfLength = std::max(2.55f, row.halfLength + 0.1f);
    if (v.isMotorbike) {
        halfWidth = 0.6f;
        halfLength = 1.3f;
    } else if (v.isTank) {
        // A box shorter than the hull let the hull meet people before the
        // box did: a crowd stopped the tank dead.
        halfWidth = kTankRunOverHalfWidth;
        halfLength = kTankRunOverHalfLength;
    } else if (v.typeIndex == kGarbageTruck) {
        halfWidth = 1.4f;
    }
    halfLength += 0.06f * speed;
    static constexpr float kThrow[kPersonParts] = {0.65f, 0.45f, 0.3f, 0.2f, 0.3f, 0.3f, 0.3f,
                                                   0.3f,  0.8f,  0.8f, 0.8f, 0.8f, 0.8f, 0.8f};
    const BodySpots* spots = filledSpots(spotTable, *this);
    constexpr float kNear = 4.0f + kSpotMargin;
    for (size_t i = 0; i < people.list.size(); ++i) {
        // Far from the car or its box when the turn began: no need to read the body.
        if (const glm::vec3* spot = spotOf(spots, i, people.list[i].get())) {
            const glm::vec3 d = *spot - p;
            if (glm::dot(d, d) > kNear * kNear) continue;
            const glm::vec3 local = toCar * d;
            if (std::fabs(local.x) > halfWidth + kSpotMargin || std::fabs(local.z) > halfLength + kSpotMargin ||
                local.y < -1.4f - kSpotMargin || local.y > 1.2f + kSpotMargin)
                continue;
        }
        Person& person = *people.list[i];
        if (person.removed || !person.hasAnyPart() || person.inCargo) continue;
        // The body the player tows on the lasso from this car rides against it
        // on a short rope: it is dragged, not run over (a run-over at speed
        // would cut it in two and leave the rope holding half of it).
        if (drivenCar.get() == &v && lassoVictim() == &person) continue;
        const glm::vec3 b = person.bodyPosition(*this);
        if (glm::distance(p, b) > 4.0f) continue;
        const glm::vec3 local = toCar * (b - p);
        if (hasCargoBox && glm::all(glm::greaterThan(local, row.cargoBoxMin - 0.3f)) &&
            glm::all(glm::lessThan(local, row.cargoBoxMax + glm::vec3(0.3f, 0.8f, 0.3f))))
            continue;
        if (std::fabs(local.x) > halfWidth || std::fabs(local.z) > halfLength || local.y < -1.4f || local.y > 1.2f)
            continue;
        if (!aheadOfMotion(vel, p, b)) continue;
        if (recentlyHit(v.recentPeopleHits, &person)) continue;
        v.recentPeopleHits.emplace_back(Ref<Person>(&person), kRecentHitSeconds);
        notePlayerHit(&person);
        const bool wasDead = person.dead;
        uint64_t& g = rng();
        person.addStun(*this, 4.0f);
        person.bluntHit(*this, 0, std::clamp(0.125f * speed, 0.5f, 2.0f));
        if (speed > 6.5f) person.bluntHit(*this, rngFloat(g) < 0.5f ? 8 : 11, 2.0f);
        if (speed > 9.0f || (speed > 6.0f && rngFloat(g) < 0.5f)) person.die(*this);
        if (!v.isMotorbike && speed > 16.0f && person.partJointed[1]) person.dismember(*this, 1);
        // Where the body flies decides what it meets next: the throw's scatter is
        // drawn on the game's generator, never the looks-only one.
        const float k = std::clamp(0.1f * speed, 0.4f, 1.6f);
        for (int part = 0; part < kPersonParts; ++part) {
            VoxelObject* o = person.parts[size_t(part)];
            if (o == nullptr || o->destroyed || !physics.isValid(o->body) || !physics.isDynamic(o->body)) continue;
            const float up = part < 8 ? k : 0.0f;
            physics.setLinearVelocity(o->body, vel * kThrow[part] + glm::vec3(0.0f, up, 0.0f) + 0.35f * randomUnitVector(g));
        }
        physics.addImpulse(v.bodyId, -55.0f * vel);
        const glm::vec3 base = glm::normalize(vel + glm::vec3(0.0f, 1.0f, 0.0f));
        const int drops = speed > 8.0f ? 60 : 25;
        if (person.isZombie && person.zombieType == 2)
            particles.spawnBlood(b, base, drops, 0.9f, 2.0f, 6.0f, glm::vec3(0.62f, 0.72f, 0.16f));
        else
            particles.spawnBlood(b, base, drops, 0.9f, 2.0f, 6.0f);
        if (audio) {
            audio->play(Sfx::car_hit_body, b, std::min(1.0f, std::max(0.4f, speed / 12.0f)), 0.1f, 1.0f);
            if (speed > 7.0f) audio->play(Sfx::bone_crack, b, 0.9f, 0.1f, 1.0f);
        }
        breakVehicleVoxels(v, b, 0.25f, false);
        if (driven && !wasDead) view.cameraShake = std::max(view.cameraShake, 0.35f);
    }
    weapons.damageSource = savedSource;
}
