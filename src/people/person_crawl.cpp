// People on the ground: a conscious person who cannot stand drags itself along
// on a working arm (away from the player; a zombie toward the player, biting
// when its head gets close), and a corpse raised again as a zombie.
#include <cmath>

#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Whether the forearm can reach: present, joined down to the pelvis and with
// no broken bone in its arm.
bool forearmReaches(const Person& person, int forearm) {
    const int upper = forearm - 1;
    return person.parts[size_t(forearm)] != nullptr && person.isPartConnected(forearm) &&
           !person.boneBroken[size_t(upper)] && !person.boneBroken[size_t(forearm)];
}

}  // namespace

glm::vec3 crawlDirection(const glm::vec3& chest, const glm::vec3& player, bool towardPlayer) {
    glm::vec3 d = towardPlayer ? player - chest : chest - player;
    d.y = 0.0f;
    const float length = glm::length(d);
    return length > 0.1f ? d / length : glm::vec3(0.0f, 0.0f, 1.0f);
}

int crawlReachingForearm(const Person& person, int sideBeforeFlip) {
    const int first = sideBeforeFlip == 1 ? PartRightForearm : PartLeftForearm;
    const int other = first == PartRightForearm ? PartLeftForearm : PartRightForearm;
    return forearmReaches(person, first) ? first : other;
}

void Person::crawl(World& world, float dt) {
    VoxelObject* chest = parts[PartChest];
    if (chest == nullptr) return;
    Physics& physics = world.physics;
    uint64_t& random = rng();
    const glm::vec3 chestPoint = physics.bodyPosition(chest->body);
    const glm::quat turn = physics.bodyRotation(chest->body);
    const glm::vec3 omega = physics.angularVelocity(chest->body);

    const glm::vec3 d = crawlDirection(chestPoint, world.playerPosition(), isZombie);
    const float strength = isZombie ? 1.25f : 1.0f;

    // Face down, head toward d.
    const glm::vec3 up = turn * glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 forward = turn * glm::vec3(0.0f, 0.0f, 1.0f);
    physics.addTorque(chest->body,
                      35.0f * glm::cross(up, d) + 50.0f * glm::cross(forward, glm::vec3(0.0f, -1.0f, 0.0f)) - 6.0f * omega);

    // The stroke: pulses of pull while the body is slower than its crawl.
    const float before = crawlPhase;
    crawlPhase += dt * (isZombie ? 1.6f : 1.1f);
    const float sine = std::sin(kTwoPi * crawlPhase);
    const float pulse = sine > 0.0f ? sine * sine : 0.0f;
    const float limit = isZombie ? 1.1f : 0.6f;
    if (glm::dot(physics.linearVelocity(chest->body), d) < limit) {
        physics.addForce(chest->body, (750.0f * d + glm::vec3(0.0f, 220.0f, 0.0f)) * pulse * strength);
        if (VoxelObject* pelvis = parts[PartPelvis])
            physics.addForce(pelvis->body, (320.0f * d + glm::vec3(0.0f, 80.0f, 0.0f)) * pulse * strength);
    }

    // A new stroke: the other arm reaches forward.
    if (std::floor(crawlPhase) != std::floor(before)) {
        const int side = crawlSide;
        crawlSide = side == 1 ? 0 : 1;
        const int forearm = crawlReachingForearm(*this, side);
        if (parts[size_t(forearm)] != nullptr && isPartConnected(forearm)) {
            const BodyId arm = parts[size_t(forearm)]->body;
            physics.setLinearVelocity(arm, physics.linearVelocity(arm) + 7.0f * d + glm::vec3(0.0f, 3.0f, 0.0f));
        }
        if (isZombie && rngFloat(random) < 0.35f) cry(world, CryMoan, 1);
    }

    // A zombie bites when its head reaches the player.
    if (!isZombie || !isPartConnected(PartHead) || parts[PartPelvis] == nullptr) return;
    if (world.player.dead || world.god.godMode) return;
    attackCooldown -= dt;
    if (attackCooldown > 0.0f) return;
    const BodyId head = parts[PartHead]->body;
    const glm::vec3 headPoint = physics.bodyPosition(head);
    if (glm::distance(headPoint, world.playerPosition() + glm::vec3(0.0f, 0.3f, 0.0f)) > 1.15f) return;
    attackCooldown = 0.9f + 0.5f * rngFloat(random);
    world.damagePlayer(7.0f + 5.0f * rngFloat(random), d, headPoint, true);
    cry(world, CryScream, 2);
    physics.setLinearVelocity(head, physics.linearVelocity(head) + 4.0f * d + glm::vec3(0.0f, 2.0f, 0.0f));
}

void Person::reanimate(World& world) {
    if (!dead || !hasAnyPart()) return;
    if (weaponBody != nullptr) dropWeapon(world);
    if (shieldBody != nullptr) {
        world.destroyObject(shieldBody);
        shieldBody = nullptr;
    }

    dead = false;
    reanimated = true;
    isZombie = true;
    isArmed = false;
    zombieType = 0;
    isSquad = false;
    isGuard = false;
    cuffed = false;
    tied = false;
    surrendered = false;
    huntsPlayer = true;
    bloodMax = 5.0f;
    blood = 5.0f;
    bloodFraction = 1.0f;
    bleedRate.fill(0.0f);
    arteryCut.fill(false);
    heartWound = false;
    lungWound = false;
    gutWound = false;
    spineWound = false;
    unconscious = false;
    stun = 0.3f;
    pain = 0.0f;
    engaged = false;
    targetSeen = false;
    brainKill = false;
    deathTime = -1.0f;
    postureTime = 0.0f;
    setCorpseSleepSpeeds(world, false);

    // The corpse jerks up off the ground.
    uint64_t& random = rng();
    for (VoxelObject* part : parts) {
        if (part == nullptr) continue;
        const glm::vec3 kick = randomUnitVector(random) * 3.0f + glm::vec3(0.0f, 8.0f, 0.0f);
        world.physics.setLinearVelocity(part->body, world.physics.linearVelocity(part->body) + kick);
    }
    if (isPartConnected(PartHead)) cry(world, CryScream, 5);
}
