// Lost parts: a part torn or cut off at its joint (`dismember`), a part whose
// body the World destroyed (`losePart`), and the removal of everything
// physical of a person (`removeBodies`). Both ways of losing a part leave
// bleeding stumps, pain and, for vital parts, death.
#include <algorithm>
#include <cmath>

#include "people/BloodLoss.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

const glm::vec3 kFatZombieBlood(0.62f, 0.72f, 0.16f);

// The body goes at once; the object is marked for the end-of-frame sweep.
void freeObject(World& world, VoxelObject& object) {
    world.physics.removeBody(object.body);
    object.body = kNoBody;
    world.destroyObject(object);
}

// A stump: a spurting bleed point at a point of the object's frame, pointing
// out of it, and the raw flesh painted around it.
void addStump(World& world, VoxelObject& object, const glm::vec3& point, float pressure, float seconds) {
    BleedPoint bleed;
    bleed.localPoint = point;
    bleed.localNormal = glm::normalize(point + glm::vec3(0.0f, 0.0001f, 0.0f));
    bleed.strength = pressure;
    bleed.seconds = seconds;
    object.bleedPoints.push_back(bleed);
    world.paintStump(object, point);
}

}  // namespace

void Person::dismember(World& world, int part) {
    if (part <= PartPelvis || part >= kPersonParts || !partJointed[size_t(part)]) return;

    if (world.time.clock - playerHitTime < 3.0f && !isSquad)
        world.addStat(part == PartHead ? "cabezas_arrancadas" : "miembros_arrancados", nullptr);

    partJointed[size_t(part)] = false;
    world.physics.removeConstraint(joints[size_t(part)]);
    joints[size_t(part)] = kInvalidConstraintId;

    // Stumps on both sides of the cut.
    const int parent = skeletonPart(part).parent;
    VoxelObject* parentObject = parts[size_t(parent)];
    VoxelObject* partObject = parts[size_t(part)];
    glm::vec3 wound = bodyPosition(world);
    if (parentObject != nullptr) {
        glm::vec3 c;
        jointPointOnParent(part, c);
        addStump(world, *parentObject, c, 3.5f, 10.0f);
        wound = glm::vec3(world.physics.bodyTransform(parentObject->body) * glm::vec4(c, 1.0f));
    } else if (partObject != nullptr) {
        wound = world.physics.bodyPosition(partObject->body);
    }
    if (partObject != nullptr) {
        glm::vec3 c;
        jointPivot(part, c);
        addStump(world, *partObject, c, 2.5f, 8.0f);
    }

    const bool fatZombie = isZombie && zombieType == ZombieBloater;
    world.spawnBlood(wound, glm::vec3(0.0f, 1.0f, 0.0f), 40, 0.9f, 1.5f, 5.0f,
                     fatZombie ? std::optional<glm::vec3>(kFatZombieBlood) : std::nullopt);
    world.playSound(Sfx::blood_squirt, wound, 0.8f, 0.08f);
    world.playSound(Sfx::bone_crack, wound, 0.7f, 0.08f);

    if (isZombie) {
        takeBlood(*this, 0.1f);
    } else {
        takeBlood(*this, 0.4f);
        if (parentObject != nullptr) {
            bleedRate[size_t(parent)] += 0.08f;
            arteryCut[size_t(parent)] = true;
        }
    }
    pain = std::min(100.0f, pain + 40.0f);

    if (part <= PartRightForearm) {
        // Trunk, head and arms: dazed; an arm lets go of the weapon; the trunk and head kill.
        stun = std::max(stun, 0.4f);
        releaseLooseParts(world);
        if (part >= PartLeftUpperArm) dropWeapon(world);
        if (part <= PartHead) die(world);
    } else {
        // A leg always takes the person down.
        stun = std::max(stun, 2.5f);
        releaseLooseParts(world);
        fall(world);
    }
}

void Person::losePart(World& world, int part) {
    if (part < 0 || part >= kPersonParts) return;
    for (int child = part + 1; child < kPersonParts; ++child) {
        if (skeletonPart(child).parent == part && parts[size_t(child)] != nullptr) dismember(world, child);
    }
    if (part != PartPelvis) dismember(world, part);
    parts[size_t(part)] = nullptr;
    partJointed[size_t(part)] = false;
    partKinematic[size_t(part)] = false;
    if (balancer) balancerForgetPart(part);
    releaseLooseParts(world);
    if (part <= PartHead) die(world);
}

void Person::removeBodies(World& world) {
    releaseBalancer(world);
    if (groanHandle != 0) {
        world.silencePerson(*this, groanHandle, 0.05f);
        groanHandle = 0;
    }
    if (weaponBody != nullptr) {
        weaponBody->holder = nullptr;
        freeObject(world, *weaponBody);
        weaponBody = nullptr;
    }
    if (shieldBody != nullptr) {
        shieldBody->holder = nullptr;
        freeObject(world, *shieldBody);
        shieldBody = nullptr;
    }
    for (int i = 0; i < kPersonParts; ++i) {
        world.physics.removeConstraint(joints[size_t(i)]);
        joints[size_t(i)] = kInvalidConstraintId;
        if (VoxelObject* part = parts[size_t(i)]) {
            part->ownerPerson = nullptr;
            freeObject(world, *part);
        }
        parts[size_t(i)] = nullptr;
        partJointed[size_t(i)] = false;
        partKinematic[size_t(i)] = false;
    }
    // A living person's record stays true: the dead have a time of death.
    if (!dead) deathTime = world.time.clock;
    dead = true;
}

void Person::releaseBalancer(World& world) {
    if (!balancer) return;
    balancerReturnBody(world);
    balancer.reset();
}
