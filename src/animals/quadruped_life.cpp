// An animal's tick: a pending knock-back, its life (wounds read from the voxels
// its parts lost, bleeding, brain and heart, pain, calls, broken legs,
// convulsions, struggling), getting up, the brain or the driving order, the
// gait and the pose, and the kinematic moves that carry the parts to the pose.
#include <algorithm>
#include <cmath>

#include "animals/Quadruped.h"
#include "animals/QuadrupedModel.h"
#include "voxel/FxRandom.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

float smoothstep01(float x) { return x * x * (3.0f - 2.0f * x); }

// The share of a toss each part takes as speed. Legs get more than the trunk, and head and neck
// less, so the parts pull against each other and the body tumbles.
float tossShare(int part) {
    if (part == QuadRear || part == QuadChest || part == QuadTail) return 0.5f;
    if (part == QuadNeck || part == QuadHead) return 0.3f;
    return 0.8f;
}

// A zero-length quaternion has no direction to normalize, so it becomes no rotation.
glm::quat normalizedOrIdentity(const glm::quat& q) {
    return glm::length(q) > 0.0f ? glm::normalize(q) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

void Quadruped::update(World& world, float dt) {
    // 1-2. Nothing without parts; the clocks.
    if (isGone()) return;
    uint64_t& random = rng();
    Physics& physics = world.physics;
    age += dt;
    stepSoundCooldown -= dt;
    threatHoldTimer -= dt;

    // 3. A queued knock-back reaches the dynamic parts.
    if (impulsePending) {
        // Cleared whether or not a part was dynamic, so a knock-back that finds only kinematic
        // parts is dropped instead of striking later. The velocities are set, not added, and
        // replace the motion a part had.
        impulsePending = false;
        const float size = glm::length(impulse);
        for (int i = 0; i < kQuadParts; ++i) {
            const VoxelObject* part = parts[size_t(i)];
            if (part == nullptr || !world.isDynamicBody(part->body)) continue;
            if (impulseToss) {
                // Extra lift for the trunk, neck and head only: a toss of size 10 adds 0.9
                // upwards, and the amount stays between 0.3 and 1.5.
                const float u = i <= QuadHead ? std::clamp(0.09f * size, 0.3f, 1.5f) : 0.0f;
                physics.setLinearVelocity(part->body, tossShare(i) * impulse + glm::vec3(0.0f, u, 0.0f) +
                                                          randomUnitVector(random) * 0.3f);
                physics.setAngularVelocity(part->body, randomUnitVector(random));
            } else {
                physics.setLinearVelocity(part->body, impulse + randomUnitVector(random) * (0.12f * size));
                physics.setAngularVelocity(part->body, randomUnitVector(random) * 2.0f);
            }
        }
        impulseToss = false;
    }

    // 4-5. A statue stops here; the life step.
    if (frozen) return;
    // Runs before the limp test, because this step can kill the animal or throw it down, and it
    // must then not be posed as if standing.
    updateLife(world, dt);

    // 6. Limp: the position follows the body; the living try to get up.
    if (limp) {
        for (const VoxelObject* part : parts)
            if (part != nullptr) {
                // The first part still present stands in for the whole animal, so sounds and
                // distance checks stay with the fallen body.
                position = physics.bodyPosition(part->body);
                break;
            }
        if (!dead) tryGetUp(world, dt);
        else settleCorpse(world, dt);
        return;
    }

    // 7. The driving order, or the brain.
    if (driven) {
        driveTimer -= dt;
        if (driveTimer <= 0.0f) {
            // An expired order stops the animal and hands control back in the same tick, so no
            // tick passes without either a rider or the brain.
            driven = false;
            wantedSpeed = 0.0f;
            think(world, dt);
        } else {
            const float e = std::clamp(speed / std::max(species->runSpeed, 0.1f), 0.0f, 1.0f);
            // The neck sinks with speed, from 0.62 standing to 0.32 at full run. The tail does the
            // opposite, rising from -1.2 to -0.3.
            headPitch += (0.62f - 0.3f * e - headPitch) * std::min(4.0f * dt, 1.0f);
            const float k = std::min(5.0f * dt, 1.0f);
            tailLift += (0.9f * e - 1.2f - tailLift) * k;
            headYaw += (std::clamp(0.5f * turnRate, -0.6f, 0.6f) - headYaw) * k;
            blockedTimer -= dt;
        }
    } else {
        think(world, dt);
    }

    // 8-9. Gait, pose, and the parts carried there.
    updateGait(world, dt);
    QuadPose pose;
    solvePose(world, dt, pose);
    moveParts(world, dt, pose);
}

// Carries the parts to the pose. After getting up it blends for 0.55 s from the lying positions
// saved by `tryGetUp`, so the body rises instead of jumping to its feet.
void Quadruped::moveParts(World& world, float dt, const QuadPose& pose) {
    float b = 1.0f;
    if (getUpBlend < 1.0f) {
        getUpBlend = std::min(getUpBlend + dt / 0.55f, 1.0f);
        b = smoothstep01(getUpBlend);
    }
    for (int i = 0; i < kQuadParts; ++i) {
        const VoxelObject* part = parts[size_t(i)];
        if (part == nullptr) continue;
        glm::vec3 at = pose.centre[size_t(i)];
        glm::quat q = normalizedOrIdentity(pose.rotation[size_t(i)]);
        if (b < 1.0f) {
            at = glm::mix(ragdollPos[size_t(i)], at, b);
            glm::quat from = ragdollRot[size_t(i)];
            // A quaternion and its negative are the same rotation; flipping the sign makes the
            // blend take the shorter way.
            if (glm::dot(from, q) < 0.0f) from = -from;
            // Nearly equal rotations are mixed linearly, since the slerp formula divides by the
            // sine of an angle that is then almost zero.
            q = glm::dot(from, q) > 0.9999999f ? glm::normalize(glm::mix(from, q, b))
                                               : glm::normalize(glm::slerp(from, q, b));
        }
        world.physics.moveKinematic(part->body, at, q, dt);
    }
}

// Damage is not reported here by the hits themselves; it is found by comparing each part's voxel
// count with the last one seen. This also runs for the dead, up to step 3.
void Quadruped::updateLife(World& world, float dt) {
    uint64_t& random = rng();
    // 1. Losses since the last check.
    int total = 0, current = 0;
    bool hit = false;
    for (int i = 0; i < kQuadParts; ++i) {
        // Counted before the missing-part test, so a part that is gone counts as wholly lost in
        // the comparison with `current`.
        total += initialVoxels[size_t(i)];
        VoxelObject* part = parts[size_t(i)];
        if (part == nullptr) continue;
        const int now = part->solidCount;
        current += now;
        if (now >= lastVoxels[size_t(i)]) continue;
        const int lost = lastVoxels[size_t(i)] - now;
        // Lowering the stored count makes each loss count once. Losing 100 voxels adds 0.11 to the
        // bleeding and 60 to the pain.
        lastVoxels[size_t(i)] = now;
        bleeding += 0.0011f * float(lost);
        pain = std::min(pain + 0.6f * float(lost), 100.0f);
        const int leg = quadLegOf(i);
        // A leg breaks when one of its parts falls below 55% of its first count: a part of 200
        // voxels breaks at 109.
        if (leg >= 0 && now * 100 < initialVoxels[size_t(i)] * 55) brokenLeg[size_t(leg)] = true;
        hit = true;
        if (dead) continue;
        if (i == QuadHead && countMaterial(part->model, MatBrain) < brainVoxels / 2) {
            kill(world);
        } else if (i == QuadChest && deathCountdown < 0.0f && countMaterial(part->model, MatHeart) < (heartVoxels + 1) / 2) {
            // A heart below half, rounded up, gives 1.5 to 3.5 s to live. Negative means no
            // countdown is running, so further chest hits cannot restart it.
            deathCountdown = 1.5f + 2.0f * rngFloat(random);
        }
    }

    // 2. Flinch and pain fade.
    flinch = std::max(flinch - 2.0f * dt, 0.0f);
    pain = std::max(pain - 3.0f * dt, 0.0f);

    // 3. The dead stop here.
    if (dead) return;
    callTimer -= dt;

    // 4. The hurt reaction, or an idle call.
    if (hit) {
        if (firstHitTime < 0.0f) firstHitTime = age;
        // The flinch is tested before it is set to 1. As it fades by 2 per second, hits that
        // follow within about 0.35 s make no new cry.
        if (species->hurtSound >= 0 && flinch < 0.3f) world.playSound(Sfx(species->hurtSound), position, 1.0f, 0.12f);
        flinch = 1.0f;
        if (!driven && !limp) {
            if (threatHoldTimer <= 0.0f) threat = world.playerPosition();
            alarmed = true;
            fleeTime = 0.0f;
            state = species->aggressive ? QuadHunt : QuadFlee;
        }
    } else if (!limp && species->callSound >= 0 && callTimer <= 0.0f) {
        // The next call is 9 to 20 s away. The timer restarts even when the player is too far off
        // to hear this one.
        callTimer = 9.0f + 11.0f * rngFloat(random);
        if (glm::distance(world.playerPosition(), position) < 25.0f)
            world.playSound(Sfx(species->callSound), position, 0.6f, 0.15f);
    }

    // 5. Bleeding.
    health -= bleeding * dt;
    // Bleeding fades by about 2% per second. Left alone, a rate of 0.01 costs about 0.5 health in
    // total.
    bleeding *= 1.0f - std::min(0.02f * dt, 1.0f);

    // 6. Death by the heart, by blood or by general destruction.
    if (deathCountdown >= 0.0f) {
        // While the heart countdown runs, the blood and destruction tests are skipped, so the
        // animal lives until it ends unless the brain is destroyed.
        deathCountdown -= dt;
        if (deathCountdown < 0.0f) {
            kill(world);
            return;
        }
    } else if (health < 0.35f || int64_t(current) * 100 < int64_t(total) * 55) {
        kill(world);
        return;
    }

    // 7. A broken leg throws a standing animal down.
    if (!limp && anyLegBroken()) goLimp(world);
    if (!limp) return;

    // 8. Lying.
    limpTime += dt;
    // A floor under the fading: with a broken leg the animal keeps losing at least 0.035 health
    // per second for as long as it lies.
    if (anyLegBroken()) bleeding = std::max(bleeding, 0.035f);

    // 9. Convulsions.
    if (agonyTime > 0.0f) {
        agonyTime -= dt;
        for (int i = 0; i < kQuadParts; ++i) {
            const VoxelObject* part = parts[size_t(i)];
            if (part == nullptr || !randomChance(random, 0.5f)) continue;
            // Scaling by the part's mass gives heavy and light parts the same jerk, a speed change
            // of 1.6.
            world.physics.addImpulse(part->body, randomUnitVector(random) * (species->partMass(i) * 1.6f));
        }
        if (parts[QuadChest] != nullptr && randomChance(random, 8.0f * dt)) {
            FxRng& fx = fxRng();
            const glm::vec3 at = world.physics.bodyPosition(parts[QuadChest]->body);
            world.particles.spawnParticle(at, randomUnitVector(fx) * (1.0f + 2.0f * rngFloat(fx)), glm::vec3(0.7f, 0.85f, 1.0f),
                                          rngRange(fx, 0.01f, 0.02f), false, 0.6f, true, 0.2f);
        }
        // Convulsions end in death only if `agonyKinds` is set; otherwise the animal merely lies
        // still again and may later get up.
        if (agonyTime <= 0.0f && agonyKinds != 0) {
            kill(world);
            return;
        }
    }

    // 10. Struggling, fading over 20 s of lying.
    if (randomChance(random, 9.0f * dt)) {
        // About nine twitches per second: one in five moves the neck, the rest an upper or lower
        // bone of a random leg.
        int part = QuadNeck;
        if (!randomChance(random, 0.2f)) part = quadLegPart(int(rngMod(random, 4)), int(rngMod(random, 2)));
        const VoxelObject* object = parts[size_t(part)];
        if (object != nullptr) {
            // Strength follows the health above the death limit of 0.35, so the struggling weakens
            // as the animal bleeds out.
            const float s = std::clamp(health - 0.35f, 0.0f, 0.6f);
            const float fade = std::max(1.0f - limpTime / 20.0f, 0.0f);
            world.physics.addImpulse(object->body, randomUnitVector(random) * (species->partMass(part) * 2.2f * s * fade));
        }
    }
}

namespace {

// A part held by the World's grab, one of god mode's two hands, its dragged
// tether or a hang or nail tie: an animal that stood up would tear free of it.
bool heldByHandOrTie(const World& world, BodyId body) {
    // Without this, a hand or tie slot that holds the invalid id could match a part with no body.
    if (body == kInvalidBodyId) return false;
    if (world.weapons.grab.bodyId == body) return true;
    const GodModeState& god = world.god;
    for (const GodHand& hand : god.hands)
        if (hand.active && hand.body == body) return true;
    if (god.tether.active && god.tether.body == body) return true;
    for (const RopeTie& tie : god.ropeTies)
        if (tie.body == body) return true;
    return false;
}

}  // namespace

// All the tests come before any change, so a refused attempt leaves the body lying and is tried
// again next tick. A lost head, neck or tail does not prevent it here, but a lost leg part does.
void Quadruped::tryGetUp(World& world, float dt) {
    downTimer -= dt;
    if (downTimer > 0.0f || agonyTime > 0.0f) return;
    if (health < 0.4f || anyLegBroken()) return;
    if (parts[QuadRear] == nullptr || parts[QuadChest] == nullptr) return;
    for (int i = QuadFirstLeg; i < kQuadParts; ++i)
        if (parts[size_t(i)] == nullptr) return;
    Physics& physics = world.physics;
    const BodyId rear = parts[QuadRear]->body, chest = parts[QuadChest]->body;
    if (glm::length(physics.linearVelocity(rear)) > 1.0f) return;
    for (const VoxelObject* part : parts)
        if (part != nullptr && heldByHandOrTie(world, part->body)) return;
    const glm::vec3 r = physics.bodyPosition(rear), c = physics.bodyPosition(chest);
    const glm::vec3 mid = 0.5f * (r + c);
    const float ground = world.terrain.groundBelow(mid + glm::vec3(0.0f, 1.0f, 0.0f));
    if (std::abs(ground - std::min(r.y, c.y)) > 1.5f) return;
    if (world.water.depthAt(mid.x, mid.z) > 0.6f) return;

    // Up: the root under the body, facing from the rear body to the chest.
    position = glm::vec3(mid.x, ground, mid.z);
    // Rear and chest almost on top of each other give no usable direction, so the old heading is
    // kept.
    if (glm::length(glm::vec2(c.x - r.x, c.z - r.z)) > 0.05f) heading = std::atan2(c.x - r.x, c.z - r.z);
    wantedHeading = heading;
    for (int i = 0; i < kQuadParts; ++i) {
        const VoxelObject* part = parts[size_t(i)];
        if (part == nullptr) continue;
        // The lying pose must be saved while the parts are still where physics left them;
        // `moveParts` starts its blend from it.
        ragdollPos[size_t(i)] = physics.bodyPosition(part->body);
        ragdollRot[size_t(i)] = physics.bodyRotation(part->body);
        physics.setMotionType(part->body, Motion::Kinematic, true);
    }
    quadRestoreSleepSpeeds(world, *this);
    for (int leg = 0; leg < kQuadLegs; ++leg) {
        const size_t L = size_t(leg);
        const glm::vec3 hip = hipPoint(leg);
        const glm::vec3 foot(hip.x, world.terrain.groundBelow(hip + glm::vec3(0.0f, 1.0f, 0.0f)), hip.z);
        // Done after position and heading are set, because `hipPoint` depends on both. Old steps
        // are dropped, or a foot would swing from where it was before the fall.
        footPlanted[L] = footLift[L] = footTarget[L] = footPos[L] = foot;
        swinging[L] = forcedStep[L] = false;
        swingProgress[L] = -1.0f;
    }
    // Set directly so that `solvePose` does not ease up from heights that belong to the place
    // where the animal fell.
    rearHipY = ground + species->rearHeight;
    frontHipY = ground + species->frontHeight;
    limp = false;
    getUpBlend = 0.0f;
    speed = wantedSpeed = 0.0f;
    jumping = false;
    jumpHeight = 0.0f;
    limpTime = 0.0f;
    driven = false;
    state = species->aggressive ? QuadHunt : (species->timid || alarmed) ? QuadFlee : QuadAlert;
    stateTimer = 3.0f;
    fleeTime = 0.0f;
}

void Quadruped::kill(World& world) {
    // Several causes can call this in one tick; the guard keeps the death time and the notice to
    // the world to a single occurrence.
    if (dead) return;
    deathTime = age;
    // Set before `goLimp`, so the fall is already that of a dead animal.
    dead = true;
    goLimp(world);
    for (VoxelObject* part : parts) {
        if (part == nullptr) continue;
        part->deadBodyPart = true;
        part->disposable = true;  // swept with the old loose things once old enough
    }
    world.onQuadrupedDeath(*this);
}
