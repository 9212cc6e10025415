// Harm that removes no voxels (stun, blunt blows, a flashbang's dazzle, fire,
// a charging player's shove) and the three ends every kind of damage comes to:
// letting go of the weapon, going down into the ragdoll, and dying. Also the
// tests whether a person can still stand or lend its fall to a balancer, the
// bloater's burst and a body thrown out as an already dead ragdoll.
#include <algorithm>
#include <cmath>

#include "people/BloodLoss.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// Each touch of fire keeps a person counted as burning this long.
constexpr float kBurningFor = 3.0f;

// Uniform whole number in a..b, both included.
int drawBetween(int a, int b) { return a + int(rngMod(rng(), uint32_t(b - a + 1))); }

// Ammunition a loose weapon carries for whoever picks it up.
int droppedAmmunition(int weaponId) {
    switch (weaponId) {
        case 23: return drawBetween(1, 3);   // "RPG-7"
        case 1: return drawBetween(3, 6);    // "Escopeta"
        case 0: return drawBetween(4, 12);   // "Pistola"
        default: return drawBetween(10, 30);
    }
}

}  // namespace

void Person::addStun(World& world, float level) {
    stun = std::min(3.0f, std::max(stun, level));
    if (stun >= 1.0f) fall(world);
}

void Person::dazzle(World& world, float seconds) {
    if (dead || isZombie) return;
    flinch = 0.6f;
    dazzleTime = std::max(dazzleTime, seconds);
    pain = std::min(100.0f, pain + 10.0f);
    if (!unconscious) cry(world, CryScream, 3);
}

void Person::bluntHit(World& world, int part, float force) {
    if (!hasAnyPart() || part < 0 || part >= kPersonParts) return;
    uint64_t& random = rng();
    pain = std::min(100.0f, pain + 22.0f * force);
    if (part == PartHead) {
        concussion = std::max(concussion, 7.0f * force);
        if (!dead && !unconscious && rngFloat(random) < 0.3f * force) {
            unconscious = true;
            fall(world);
        }
        if (unconscious) return;
    }
    if (part >= PartLeftUpperArm && !boneBroken[size_t(part)] && rngFloat(random) < 0.45f * force) breakBone(world, part);
    if ((part == PartAbdomen || part == PartChest) && rngFloat(random) < 0.35f * force) {
        // The wind knocked out.
        pain = std::min(100.0f, pain + 15.0f);
        cry(world, CryCough, 2);
    }
    if (!unconscious) cry(world, CryScream, 3);
}

void Person::burn(World& world, int, int burningVoxels, float dt) {
    if (dead) return;
    burnTimer = kBurningFor;
    panicRunTime = 3.0f;
    surrendered = false;
    const float e = float(std::min(burningVoxels, 10)) * dt;
    if (isZombie) {
        takeBlood(*this, 0.001f * e);
        pain = std::min(100.0f, pain + 0.15f * e);
        return;
    }
    takeBlood(*this, 0.005f * e);
    pain = std::min(100.0f, pain + 0.4f * e);
    if (burningVoxels > 6) dropWeapon(world);
}

bool Person::shove(World& world, const glm::vec3& velocityChange) {
    if (dead || unconscious || frozen || tied || cuffed || surrendered || mount || shieldBody != nullptr ||
        groundFighting || vaultTime > 0.0f || !canStand())
        return false;
    if (posture == PostureUpright) {
        if (canUseWeapon() || redrawTime >= 0.0f || neckClutchTime >= 0.0f || heartCollapseTime > 0.0f ||
            !canBorrowBalancer(world))
            return false;
        handBodyToBalancer(world);
    }
    if (!balancer) return false;
    pushBalancer(world, velocityChange);
    return true;
}

void Person::dropWeapon(World& world) {
    if (weaponBody != nullptr && !dead && !isZombie && !isSquad && !surrendered &&
        (role == KindTerrorist || role == KindGangMember) &&
        glm::length(position - world.playerPosition()) < 7.0f && rngFloat(rng()) < 0.65f)
        brawlsUnarmed = true;
    if (weaponBody == nullptr) return;
    VoxelObject& gun = *weaponBody;
    gun.holder = nullptr;
    gun.weaponId = weaponId;
    gun.ammo = droppedAmmunition(weaponId);
    if (!world.physics.isDynamic(gun.body)) world.physics.setMotionType(gun.body, Motion::Dynamic);
    weaponBody = nullptr;
}

void Person::fall(World& world) {
    mount.reset();
    if (!groundFighting) dropWeapon(world);
    if (posture == PostureDown) return;
    for (int i = 0; i < kPersonParts; ++i) {
        VoxelObject* part = parts[size_t(i)];
        if (part == nullptr || !partKinematic[size_t(i)]) continue;
        world.physics.setMotionType(part->body, Motion::Dynamic);
        partKinematic[size_t(i)] = false;
    }
    groanCount = 0;
    posture = PostureDown;
    postureTime = 0.0f;
    if (groanHandle == 0) startGroan(world);
    const int lastHit = hitFall;
    hitFall = 2;
    if (canBorrowBalancer(world)) borrowBalancer(world, lastHit == 1 && canStand() ? 1 : 2);
}

bool Person::canStand() const {
    if (dead || !(bloodFraction > 0.5f) || spineWound || unconscious) return false;
    if (heartWound && heartCollapseTime <= 0.0f) return false;
    for (int leg = PartLeftThigh; leg <= PartRightFoot; ++leg)
        if (!isPartConnected(leg)) return false;
    for (int bone : {PartLeftThigh, PartLeftShin, PartRightThigh, PartRightShin})
        if (boneBroken[size_t(bone)]) return false;
    return isPartConnected(PartHead);
}

// A tied hostage never stumbles about to catch itself (no blow or shove hands
// it a balancer either): it drops where it kneels, a plain ragdoll.
bool Person::canBorrowBalancer(const World& world) const {
    return !tied && isPartConnected(PartHead) && isPartConnected(PartLeftFoot) && isPartConnected(PartRightFoot) && !dead &&
           !unconscious && !frozen && zombieType != ZombieBloater && !swimming && !rescuer && !groundFighting &&
           !world.isSpeared(*this);
}

void Person::die(World& world) {
    if (dead) return;
    if (groanHandle != 0) {
        world.silencePerson(*this, groanHandle, 0.06f);
        groanHandle = 0;
    }
    if (isPartConnected(PartHead) && !unconscious) cry(world, isZombie ? CryScream : CryDeath, 5);
    if (zombieType == ZombieBloater && !burst && deathBurstTime < 0.0f) deathBurstTime = 0.25f;
    dead = true;
    deathTime = world.time.clock;
    twitchTime = 1.2f + 1.3f * rngFloat(rng());
    if (hasAnyPart()) world.playSound(Sfx::body_fall, bodyPosition(world), 0.8f, 0.08f);
    fall(world);
    for (VoxelObject* part : parts)
        if (part != nullptr) world.physics.activate(part->body);
}

void Person::burstBody(World& world) {
    if (burst || !hasAnyPart()) return;
    burst = true;
    fuseTime = -1.0f;
    const VoxelObject* abdomen = parts[PartAbdomen];
    world.goreBurst(abdomen != nullptr ? world.physics.bodyPosition(abdomen->body) : bodyPosition(world));
    if (!dead) die(world);
}

void Person::throwAsCorpse(World& world, const glm::vec3& velocity) {
    dead = true;
    deathTime = world.time.clock;
    killCounted = true;
    dropsDone = true;
    deathNoted = true;
    for (int i = 0; i < kPersonParts; ++i) setPartKinematic(world, i, false);
    posture = PostureDown;
    uint64_t& random = rng();
    for (VoxelObject* part : parts) {
        if (part == nullptr) continue;
        world.physics.setLinearVelocity(part->body, velocity + 0.6f * randomUnitVector(random));
        world.physics.setAngularVelocity(part->body, 3.0f * randomUnitVector(random));
    }
}
