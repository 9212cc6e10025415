// One person for one fixed sub-step: the body's slow processes (bleeding,
// pain, stun, the heart timer, death), delayed speech, perception, the
// bloater's fuse and the death twitches; then either the down branch (a
// ragdoll held by its joint motors that may crawl or get up) or the upright
// branch (walked by its brain, posed, its kinematic parts moved to the pose and
// its weapon placed and fired). Every rate is per second of dt: far fighters
// are stepped every third sub-step with three times the step.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "people/BloodLoss.h"
#include "people/CorpseRest.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

constexpr float kGetUpBlendTime = 0.55f;
constexpr float kDyingMotorTime = 1.6f;

// The spherical blend along the shorter arc; a linear one when the two are
// (almost) the same.
glm::quat blendRotation(const glm::quat& from, glm::quat to, float h) {
    float d = glm::dot(from, to);
    if (d < 0.0f) {
        to = -to;
        d = -d;
    }
    glm::quat q;
    if (d > 0.9999999f) {
        q = from * (1.0f - h) + to * h;
    } else {
        const float angle = std::acos(std::min(d, 1.0f));
        const float s = std::sin(angle);
        q = from * (std::sin((1.0f - h) * angle) / s) + to * (std::sin(h * angle) / s);
    }
    const float length = glm::length(q);
    return length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

void Person::update(World& world, float dt) {
    if (!hasAnyPart()) return;
    uint64_t& random = rng();
    age += dt;
    updateGroan(world, dt);

    // The body's slow processes, while alive.
    if (!dead) {
        float bleeding = 0.0f;
        for (int k = 0; k < kPersonParts; ++k) {
            bleeding += bleedRate[size_t(k)];
            bleedRate[size_t(k)] *= 1.0f - dt * (arteryCut[size_t(k)] ? 0.004f : 0.035f);
        }
        // The loss slows as the blood runs low, never below a fifth of the rate.
        const float loss = std::clamp(blood / 5.0f, 0.2f, 1.0f) * (bleeding + (gutWound ? 0.01f : 0.0f)) * dt;
        blood = bloodAfterLoss(blood, loss);
        pain = std::max(pain - 4.0f * dt, 0.0f);
        bloodFraction = std::max(blood / 5.0f, 0.0f);
        if (heartWound) {
            heartTimer -= dt;
            if (heartCollapseTime <= 0.0f) stun = std::max(stun, 1.3f);
            if (heartTimer <= 0.0f) die(world);
        }
        concussion = std::max(concussion - dt, 0.0f);
        if (!dead && (bloodFraction < 0.15f || !isPartConnected(PartHead))) die(world);
    }
    speechCooldown -= dt;
    stun = std::max(stun - 0.5f * dt, 0.0f);
    burnTimer = std::max(burnTimer - dt, 0.0f);

    // Delayed speech: dropped unheard when the person cannot speak by then.
    if (!pendingCue.empty()) {
        pendingCueDelay -= dt;
        if (pendingCueDelay <= 0.0f) {
            if (!dead && !unconscious) world.speak(*this, pendingCue, 6);
            pendingCue.clear();
        }
    }
    postureTime += dt;
    updateWounds(world, dt);

    // Perception eight times a second at most, with a random phase after a long pause.
    perceptionTimer -= dt;
    if (perceptionTimer <= 0.0f) {
        perceptionTimer += 0.125f;
        if (perceptionTimer < 0.0f) perceptionTimer = 0.125f * rngFloat(random);
        perceive(world);
    }

    // The bloater's fuse: a swelling yellow pulse and shaking, then the burst.
    if (fuseTime >= 0.0f) {
        fuseTime -= dt;
        const float s = 0.5f + 0.5f * std::sin(28.0f * age);
        const glm::vec4 pulse(1.0f + 0.35f * s, 1.0f + 0.25f * s, 1.0f - 0.45f * s, 1.0f);
        for (VoxelObject* part : parts)
            if (part != nullptr) part->tint = pulse;
        const float ax = 2.0f * rngFloat(random) - 1.0f;
        const float az = 2.0f * rngFloat(random) - 1.0f;
        flinchAxis = glm::vec3(ax, 0.0f, az);
        flinch = 0.25f;
        if (fuseTime < 0.0f) burstBody(world);
    }
    if (deathBurstTime >= 0.0f) {
        deathBurstTime -= dt;
        if (deathBurstTime < 0.0f) burstBody(world);
    }

    // Death twitches, fading with the time left. Only simulated limbs twitch: a
    // frozen statue's kinematic parts stay where they are.
    if (dead && twitchTime > 0.0f) {
        twitchTime -= dt;
        twitchDelay -= dt;
        if (twitchDelay <= 0.0f) {
            twitchDelay = 0.08f + 0.17f * rngFloat(random);
            const int limb = PartLeftUpperArm + std::min(int(rngFloat(random) * 10.0f), 9);
            VoxelObject* part = parts[size_t(limb)];
            if (isPartConnected(limb) && world.physics.isDynamic(part->body)) {
                const glm::vec3 kick = randomUnitVector(random) * (1.5f * std::max(twitchTime, 0.0f));
                world.physics.setLinearVelocity(part->body, world.physics.linearVelocity(part->body) + kick);
            }
        }
    }

    if (posture == PostureDown) {
        if (balancer && driveBorrowedBalancer(world, dt)) return;
        const bool speared = !dead && world.isSpeared(*this);
        const Person* helper = rescuer.get();
        const bool dragged = helper != nullptr && helper->dragging;
        const bool leftArm = isPartConnected(PartLeftForearm) && !boneBroken[PartLeftUpperArm] && !boneBroken[PartLeftForearm];
        const bool rightArm =
            isPartConnected(PartRightForearm) && !boneBroken[PartRightUpperArm] && !boneBroken[PartRightForearm];
        const bool crawling = !dead && !unconscious && !canStand() && parts[PartChest] != nullptr &&
                              postureTime > (isZombie ? 0.8f : 1.5f) && !crawlBlocked && !dragged && !speared &&
                              (leftArm || rightArm);

        // Which pose the motors hold, and how hard.
        int mode = DownPoseNone;
        float wanted = 0.0f;
        if (frozen) {
        } else if (dead) {
            const float t = world.time.clock - deathTime;
            if (t < kDyingMotorTime) {
                mode = DownPoseDying;
                wanted = 0.55f * (1.0f - t / kDyingMotorTime);
            } else {
                settleCorpse(world, dt);
            }
        } else if (unconscious) {
        } else if (crawling) {
            mode = DownPoseCrawling;
            wanted = 0.4f;
        } else if (postureTime < 1.1f) {
            mode = DownPoseFalling;
            wanted = 0.75f;
        } else {
            mode = DownPoseLying;
            wanted = (0.35f + 0.25f * std::min(pain / 80.0f, 1.0f)) * (isZombie ? 0.4f : 1.0f);
        }
        if (bloodFraction < 0.4f) wanted *= std::clamp(bloodFraction / 0.4f, 0.0f, 1.0f);
        const float rate = wanted > downStrength ? std::min(dt * 10.0f, 1.0f) : std::min(dt * 4.0f, 1.0f);
        downStrength += (wanted - downStrength) * rate;
        if (mode != DownPoseNone) downPose = mode;
        downPoseTime += dt;
        driveDownPose(world, downStrength, downPose, downPoseTime);

        if (crawling) crawl(world, dt);

        const VoxelObject* pelvis = parts[PartPelvis];
        if (!dead && !speared && canStand() && stun <= 0.05f && pain < 50.0f && postureTime > 2.0f && pelvis != nullptr &&
            glm::length(world.physics.linearVelocity(pelvis->body)) < 1.0f)
            startGetUp(world);
        return;
    }

    // Upright or getting up: the brain walks the root, the pose solver places
    // every part, and the kinematic parts are moved there.
    moveUpright(world, dt);
    std::array<glm::vec3, kPersonParts> targets{};
    std::array<glm::quat, kPersonParts> turns{};
    solvePose(world, targets, turns);
    float h = 1.0f;
    if (posture == PostureGettingUp) {
        const float w = std::min(postureTime / kGetUpBlendTime, 1.0f);
        h = w * w * (3.0f - 2.0f * w);
        if (w >= 1.0f) {
            posture = PostureUpright;
            postureTime = 0.0f;
        }
    }
    for (int i = 0; i < kPersonParts; ++i) {
        VoxelObject* part = parts[size_t(i)];
        if (part == nullptr || !partKinematic[size_t(i)]) continue;
        glm::vec3 p = targets[size_t(i)];
        glm::quat q = turns[size_t(i)];
        if (h < 1.0f) {
            p = savedPartPositions[size_t(i)] + (p - savedPartPositions[size_t(i)]) * h;
            q = blendRotation(savedPartRotations[size_t(i)], q, h);
        } else {
            const float length = glm::length(q);
            q = length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        }
        world.physics.moveKinematic(part->body, p, q, dt);
    }

    if (weaponBody != nullptr && !dead) {
        const bool held = (weaponHand == 0 || weaponHand == 1) ? armWorks(weaponHand) : (armWorks(0) && armWorks(1));
        if (held) {
            const float length = glm::length(weaponRotation);
            const glm::quat q = length > 0.0f ? weaponRotation / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
            world.physics.moveKinematic(weaponBody->body, weaponPosition, q, dt);
            if (posture == PostureUpright) {
                if (isSquad) {
                    squadFire(world, dt);
                } else {
                    fireWeapon(world, dt);
                }
            }
        }
    }
}

void Person::settleCorpse(World& world, float dt) {
    // From here the parts rest by drift and sleep as a whole (people/CorpseRest.h).
    if (!corpseSleepSpeeds) setCorpseSleepSpeeds(world, true);
    settleCorpseParts(world.physics, parts, corpseRestTime, dt);
}

void Person::setCorpseSleepSpeeds(World& world, bool corpse) {
    corpseSleepSpeeds = corpse;
    corpseRestTime = 0.0f;
    setCorpseRest(world.physics, parts, corpse);
}
