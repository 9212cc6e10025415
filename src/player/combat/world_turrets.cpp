// Stationary machine guns: the player's placed turrets and the modes' tripod
// emplacements share one record and one per-frame step. A placed turret finds
// its own targets, has 180 rounds and goes 2.5 s after running dry. An
// emplacement works only with a gunner at its seat (its side is the gunner's)
// or with the player on it, and breaks once 40 % of its voxels are shot away.
// The player's taking and leaving a gun is weapons/world_turret_use.cpp.
#include <algorithm>
#include <cmath>

#include "animals/Dog.h"
#include "animals/Quadruped.h"
#include "people/Person.h"
#include "player/combat/PlacedModels.h"
#include "voxel/Materials.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "weapons/WeaponTable.h"
#include "world/World.h"

namespace {

constexpr float kTurnRate = 4.5f;      // rad/s, yaw and pitch alike
constexpr float kOnTarget = 0.08f;     // rad: both aim errors below this to fire
constexpr float kSearchRange = 32.0f;  // a friendly gun's reach
constexpr float kHostileRange = 40.0f;
constexpr int kRifleRow = 2;
constexpr int kMinigunRow = 11;
constexpr int kEmplacementRounds = 1000000;
const glm::vec3 kSparkColour(1.0f, 0.8f, 0.3f);
const glm::vec3 kFlashLight(6.0f, 3.9f, 1.8f);

glm::vec3 gunDirection(float yaw, float pitch) {
    return glm::vec3(-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
}

bool finite(float v) { return std::isfinite(v); }

// A round of the minigun's row from the gun, credited to the player (source 11).
void minigunRound(World& world, const glm::vec3& muzzle, const glm::vec3& d, const IgnoreBodiesFilter& own, float range) {
    const WeaponStats& row = weaponTable[kMinigunRow];
    int gore = row.max_meat;
    const int source = world.weapons.damageSource;
    world.weapons.damageSource = kMinigunRow;
    world.traceShot(muzzle, glm::normalize(d + 0.012f * randomUnitVector()), muzzle, row, &gore, &own, 0.0f, range);
    world.weapons.damageSource = source;
}

// The report, the flash and its light at the muzzle.
void muzzleEffects(World& world, const glm::vec3& muzzle, const glm::vec3& d, float volume) {
    world.playSound(Sfx::rifle_shot, muzzle, volume, 0.1f);
    world.particles.spawnMuzzleFlash(muzzle, d, 0.03f);
    world.addLight(muzzle, kFlashLight, 6.0f, 0.05f);
}

// Where a gun aims at a person: upright, a point above the walking root (legs
// for a friendly gun, the chest for a hostile one); fallen or getting up, the
// body itself, since the walking root stays where the person went down while
// the body rolls or is pushed away.
glm::vec3 turretAimPoint(const World& world, const Turret& t, const Person& p) {
    if (p.posture != PostureUpright) return p.bodyPosition(world);
    return p.position + glm::vec3(0.0f, t.side == 1 ? 1.0f : 0.25f, 0.0f);
}

}  // namespace

// A static body for a placed object: centre, half extents and the usual surface.
BodySpec staticObjectBody(const glm::vec3& centre, const glm::vec3& halfExtents) {
    BodySpec spec;
    spec.halfExtents = halfExtents;
    spec.position = centre;
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    spec.friction = 0.6f;
    spec.restitution = 0.1f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.1f;
    return spec;
}

// A tripod of three legs meeting at the top and a post with an olive cap.
void buildTripodModel(VoxelModel& m) {
    m.voxelSize = 0.06f;
    m.init(13, 18, 13);
    const glm::vec3 dark(0.20f, 0.21f, 0.20f);
    const glm::vec3 olive(0.26f, 0.29f, 0.17f);
    for (int y = 0; y <= 11; ++y) {
        const float r = std::max((11.0f - float(y)) * 0.52f, 0.0f);
        for (int leg = 0; leg < 3; ++leg) {
            const float a = 2.0944f * float(leg) + 0.5f;
            const int cx = int(std::lround(6.0f + r * std::cos(a)));
            const int cz = int(std::lround(6.0f + r * std::sin(a)));
            for (int dx = 0; dx <= 1; ++dx)
                for (int dz = 0; dz <= 1; ++dz)
                    m.setVoxel(std::clamp(cx + dx, 0, 12), y, std::clamp(cz + dz, 0, 12), MatMetal, dark);
        }
    }
    for (int y = 8; y <= 17; ++y)
        for (int x = 5; x <= 7; ++x)
            for (int z = 5; z <= 7; ++z) m.setVoxel(x, y, z, MatMetal, y >= 16 ? olive : dark);
}

Turret* World::spawnTurret(const glm::vec3& p, float yaw, int side) {
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return nullptr;
    buildTripodModel(object->model);
    object->destructible = true;
    BodySpec spec = staticObjectBody(p + glm::vec3(0.0f, 0.55f, 0.0f), glm::vec3(0.39f, 0.54f, 0.39f));
    VoxelObject* placed = addObject(std::move(object), spec);
    if (placed == nullptr) return nullptr;
    auto turret = std::make_unique<Turret>();
    turret->object = placed;
    turret->position = p + glm::vec3(0.0f, 1.21f, 0.0f);
    turret->yaw = turret->baseYaw = yaw;
    turret->ammo = kEmplacementRounds;
    turret->emplacement = true;
    turret->side = uint8_t(side == 1 ? 1 : 0);
    turret->solidAtPlacement = placed->model.countSolid();
    weaponSide.turrets.push_back(std::move(turret));
    return weaponSide.turrets.back().get();
}

// The gunner is the person nearest the seat, 0.85 m behind the gun along its
// base facing: on his feet, awake, not a zombie, not given up or tied.
bool World::findTurretGunner(Turret& t) {
    const glm::vec2 seat(t.position.x + 0.85f * std::sin(t.baseYaw), t.position.z + 0.85f * std::cos(t.baseYaw));
    const Person* gunner = nullptr;
    float best = 1.4f;
    for (const auto& owned : people.list) {
        const Person& p = *owned;
        if (p.removed || p.dead || !p.hasAnyPart() || p.posture == PostureDown || p.surrendered || p.unconscious ||
            p.isZombie || p.tied || p.role == KindHostage)
            continue;
        if (std::abs(p.position.y - t.position.y) >= 2.0f) continue;
        const float d = glm::length(glm::vec2(p.position.x, p.position.z) - seat);
        if (d < best) {
            best = d;
            gunner = &p;
        }
    }
    t.manned = gunner != nullptr;
    if (gunner != nullptr) t.side = gunner->isSquad ? 0 : 1;
    return t.manned;
}

// One candidate point of a hostile gun: closer than the best so far, at least
// 1 m off, inside the half-plane ahead of its base facing and with no static
// geometry between (people and loose objects do not block).
bool World::turretTargetTest(const Turret& t, const glm::vec3& point, float& best) const {
    const glm::vec3 v = point - t.position;
    const float d = glm::length(v);
    if (!(d < best) || d < 1.0f) return false;
    const glm::vec3 u = v / d;
    const glm::vec2 flat(u.x, u.z);
    if (glm::length(flat) < 0.001f) return false;
    const glm::vec2 facing(-std::sin(t.baseYaw), -std::cos(t.baseYaw));
    if (glm::dot(glm::normalize(flat), facing) < 0.2f) return false;
    IgnoreBodiesFilter own;
    if (t.object != nullptr) own.ignore(t.object->body);
    RayHit hit;
    if (physics.rayCast(t.position + 0.6f * u, u, d - 0.9f, hit, own, 1u << Layers::NON_MOVING)) return false;
    best = d;
    return true;
}

void World::pickTurretTarget(Turret& t) {
    float best = kHostileRange;
    if (!player.dead && !god.godMode && !scenario.menuScene &&
        turretTargetTest(t, playerPosition() + glm::vec3(0.0f, 0.6f * player.eyeHeight, 0.0f), best))
        t.targetsPlayer = true;
    for (const auto& owned : people.list) {
        Person& p = *owned;
        if (p.removed || !p.isSquad || p.dead || !p.hasAnyPart()) continue;
        if (turretTargetTest(t, p.position + glm::vec3(0.0f, 1.0f, 0.0f), best)) {
            t.target = Ref<Person>(&p);
            t.targetsPlayer = false;
        }
    }
}

int World::turnTurretsBetween(float zMin, float zMax) {
    int turned = 0;
    for (const auto& t : weaponSide.turrets) {
        if (!t || !t->active || t->side != 1 || t->position.z < zMin || t->position.z > zMax) continue;
        t->side = 0;
        t->manned = false;  // its gunner is gone with the trench
        t->targetsPlayer = false;
        t->target.reset();
        t->baseYaw += 3.14159f;
        t->yaw = t->baseYaw;
        ++turned;
    }
    return turned;
}

bool World::turretNear(const glm::vec3& point) const {
    return std::any_of(weaponSide.turrets.begin(), weaponSide.turrets.end(), [&](const std::unique_ptr<Turret>& t) {
        return t && t->active && t->object != nullptr && !t->object->destroyed &&
               glm::length(glm::vec2(t->position.x - point.x, t->position.z - point.z)) <= 1.5f;
    });
}

int World::countTurretsOfSide(int side) const {
    return int(std::count_if(weaponSide.turrets.begin(), weaponSide.turrets.end(),
                             [&](const std::unique_ptr<Turret>& t) { return t && t->active && t->side == side; }));
}

int World::countMannedTurrets() const {
    return int(std::count_if(weaponSide.turrets.begin(), weaponSide.turrets.end(),
                             [](const std::unique_ptr<Turret>& t) { return t && t->active && t->manned; }));
}

int World::turretCount() const { return int(weaponSide.turrets.size()); }

void World::forgetTurretTarget(const Person* person) {
    for (const auto& t : weaponSide.turrets)
        if (t && (person == nullptr || t->target.refersTo(person))) t->target.reset();
}

// The turret goes in sparks; its object with it.
void World::removeTurretAt(size_t index) {
    auto& list = weaponSide.turrets;
    Turret& t = *list[index];
    FxRng& r = fxRng();
    for (int i = 0; i < 14; ++i)
        particles.spawnParticle(t.position, randomUnitVector(r) * 2.5f + glm::vec3(0.0f, 1.5f, 0.0f), kSparkColour,
                                0.015f, false, 1.0f, false, 0.0f);
    playSound(Sfx::metal_hit, t.position, 0.6f, 0.1f);
    if (t.object != nullptr && !t.object->destroyed) destroyObject(t.object);
    if (weapons.usedTurret.refersTo(&t)) weapons.usedTurret.reset();
    list.erase(list.begin() + std::ptrdiff_t(index));
}

// The player's round from the gun he mans: aimed where his view meets something.
void World::fireMountedTurret(Turret& t) {
    t.cooldown = 0.075f;
    IgnoreBodiesFilter own;
    if (t.object != nullptr) own.ignore(t.object->body);
    const glm::vec3 f = viewDirection();
    const glm::vec3 from = eyePosition() + 1.6f * f;
    RayHit hit;
    const glm::vec3 aim = physics.rayCast(from, f, 150.0f, hit, own, 7u) ? hit.point : from + 150.0f * f;
    glm::vec3 d = aim - t.position;
    d = glm::length(d) > 1e-4f ? glm::normalize(d) : gunDirection(t.yaw, t.pitch);
    const glm::vec3 muzzle = t.position + 0.55f * d;
    minigunRound(*this, muzzle, d, own, 90.0f);
    muzzleEffects(*this, muzzle, d, 0.7f);
    view.cameraShake = std::min(view.cameraShake + 0.035f, 1.0f);
    view.kickPitchVelocity -= 0.25f;
    view.kickYawVelocity += rngRange(rng(), -0.3f, 0.3f);
    emitNoise(muzzle, 24.0f);
}

// Whether the body is one of the dog's parts.
static bool dogOwnsBody(const Dog& dog, BodyId body) {
    const Quadruped* a = dog.animal.get();
    if (a == nullptr || body == kInvalidBodyId) return false;
    for (const VoxelObject* part : a->parts)
        if (part != nullptr && part->body == body) return true;
    return false;
}

// Every 0.25 s the gun looks again: a hostile one for the player or his allies,
// a friendly one for the nearest target in the open within 32 m.
void World::searchTurretTarget(Turret& t) {
    t.retargetTimer = 0.25f;
    t.target.reset();
    t.targetsPlayer = false;
    if (t.side == 1) {
        pickTurretTarget(t);
        return;
    }
    float best = kSearchRange;
    for (const auto& owned : people.list) {
        Person& p = *owned;
        if (p.removed || !isTurretTarget(p)) continue;
        const glm::vec3 P = turretAimPoint(*this, t, p);
        const float r = glm::length(P - t.position);
        if (r < 0.5f || !(r < best)) continue;
        const glm::vec3 u = (P - t.position) / r;
        RayHit hit;
        bool clear = !physics.rayCast(t.position + 0.6f * u, u, r - 0.6f, hit, BodyFilter{}, 7u);
        if (!clear) {
            const BodyTag* tag = tagOfKind(hit.userData, BodyKind::VoxelObject);
            const VoxelObject* o = tag != nullptr ? static_cast<const VoxelObject*>(tag->owner) : nullptr;
            clear = o != nullptr && o->ownerPerson == &p;
        }
        if (clear) {
            t.target = Ref<Person>(&p);
            best = r;
        }
    }
    // Then the dogs: a nearer one in the open (a ray that meets nothing or one of
// its own parts) takes the gun from the person.
    t.dogTarget = kInvalidBodyId;
    for (const Dog& dog : animals.dogs) {
        if (dog.dead || !dog.animal || dog.animal->dead || dog.chestBody == kInvalidBodyId) continue;
        const glm::vec3 P = physics.bodyPosition(dog.chestBody);
        const float r = glm::length(P - t.position);
        if (r < 0.5f || !(r < best)) continue;
        const glm::vec3 u = (P - t.position) / r;
        RayHit hit;
        if (physics.rayCast(t.position + 0.6f * u, u, r - 0.6f, hit, BodyFilter{}, 7u) && !dogOwnsBody(dog, hit.bodyId))
            continue;  // something else stands between
        t.target.reset();
        t.dogTarget = dog.chestBody;
        best = r;
    }
}

// A target stays while it is still one: a hostile gun's while alive, a friendly
// gun's while it is a threat or a hostile who has not given up.
void World::checkTurretTarget(Turret& t) {
    Person* p = t.target.get();
    if (p == nullptr) return;
    const bool keep = t.side == 1 ? !p->removed && !p->dead : !p->removed && isTurretTarget(*p);
    if (!keep) t.target.reset();
}

void World::updateTurrets(float h) {
    weapons.turretCooldown = std::max(weapons.turretCooldown - h, 0.0f);
    auto& list = weaponSide.turrets;
    for (size_t i = 0; i < list.size();) {
        if (!list[i]) {
            list.erase(list.begin() + std::ptrdiff_t(i));
            continue;
        }
        Turret& t = *list[i];
        t.elapsed += h;
        t.cooldown -= h;
        t.retargetTimer -= h;
        const bool gone = t.object == nullptr || t.object->destroyed;
        const bool spent = t.ammo <= 0 && t.cooldown < -2.5f;
        const bool broken = !gone && t.emplacement && t.object->model.countSolid() < t.solidAtPlacement * 6 / 10;
        if (gone || spent || broken) {
            removeTurretAt(i);
            continue;
        }
        ++i;

        if (t.playerUsing) {
            if (t.playerFiring) {
                t.barrelSpin += 30.0f * h;
                if (t.cooldown <= 0.0f) fireMountedTurret(t);
            }
            continue;
        }
        if (t.emplacement && !findTurretGunner(t)) {
            t.target.reset();
            t.targetsPlayer = false;
            continue;
        }

        if (t.retargetTimer <= 0.0f) searchTurretTarget(t);
        checkTurretTarget(t);
        const Person* target = t.target.get();
        const Dog* dogTarget = t.dogTarget != kInvalidBodyId ? livingDogByChest(t.dogTarget) : nullptr;
        if (dogTarget == nullptr) t.dogTarget = kInvalidBodyId;
        const bool hasTarget = t.targetsPlayer || target != nullptr || dogTarget != nullptr;
        float wantYaw = t.yaw + 0.02f * std::sin(0.8f * t.elapsed), wantPitch = 0.0f;
        if (hasTarget) {
            const glm::vec3 aim = t.targetsPlayer ? playerPosition() + glm::vec3(0.0f, 0.6f * player.eyeHeight, 0.0f)
                                  : target != nullptr ? turretAimPoint(*this, t, *target)
                                                      : physics.bodyPosition(dogTarget->chestBody);
            const glm::vec3 D = glm::normalize(aim - t.position);
            wantYaw = std::atan2(-D.x, -D.z);
            wantPitch = std::asin(std::clamp(D.y, -1.0f, 1.0f));
        }
        float e = std::remainder(wantYaw - t.yaw, 6.2831853f);
        if (!finite(e)) e = 0.0f;
        if (!finite(wantPitch)) wantPitch = t.pitch;
        t.yaw += std::clamp(e, -kTurnRate * h, kTurnRate * h);
        t.pitch += std::clamp(wantPitch - t.pitch, -kTurnRate * h, kTurnRate * h);

        const bool onTarget = hasTarget && std::abs(e) < kOnTarget && std::abs(wantPitch - t.pitch) < kOnTarget;
        if (!onTarget) {
            if (t.cooldown > -0.3f) t.barrelSpin += 30.0f * h;
            continue;
        }
        t.barrelSpin += 30.0f * h;
        if (t.cooldown > 0.0f || t.ammo < 1) continue;
        const bool hostile = t.side == 1;
        if (hostile && std::fmod(t.elapsed, 2.6f) > 1.5f) continue;  // bursts of 1.5 s every 2.6 s
        t.cooldown = hostile ? 0.12f : 0.1f;
        t.ammo -= 1;
        const glm::vec3 d = gunDirection(t.yaw, t.pitch);
        const glm::vec3 muzzle = t.position + 0.55f * d;
        IgnoreBodiesFilter own;
        own.ignore(t.object->body);
        Person* victim = t.target.get();
        const bool wasAlive = victim != nullptr && !victim->dead;
        if (hostile) {
            const WeaponStats& row = weaponTable[kRifleRow];
            int gore = row.max_meat;
            traceShot(muzzle, glm::normalize(d + 0.04f * randomUnitVector()), muzzle, row, &gore, &own, 5.0f, 60.0f);
        } else {
            const BodyId dogBody = t.dogTarget;
            minigunRound(*this, muzzle, d, own, 60.0f);
            if (wasAlive && t.target && t.target->dead) turretKills += 1;
            if (dogBody != kInvalidBodyId && livingDogByChest(dogBody) == nullptr) turretKills += 1;
        }
        muzzleEffects(*this, muzzle, d, 0.55f);
        if (!t.emplacement && t.ammo == 0) showMessage("TORRETA SIN BALAS", glm::vec3(0.6f, 0.8f, 1.0f), 0.6f);
    }
}

// Turrets, dogs and shredders go with the level (their objects are the object
// list's).
void World::clearTurretsDogsAndShredders() {
    weaponSide.turrets.clear();
    clearDogs();
    weapons.usedTurret.reset();
    shredders.list.clear();
}
