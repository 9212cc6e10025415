// What happens to a balancer besides balancing: wounds and their stagger,
// pushes, burns and the slow processes of its body (bleeding, pain, strength,
// death); the borrowed form, in which a person lends its ragdoll and reports
// its own state every step; the counters the self-tests read; and the debug
// log of the one balancer that "TS_BAL_LOG" selects.
//
// r below is a draw of the balancer's own generator, so the same serial always
// draws the same numbers.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "people/BloodLoss.h"
#include "people/balancer/Balancer.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// Debug ids of borrowed balancers: 1000, 1001...
int gBorrowCounter = 1000;

// Range tests like this depend on the order of the part numbers: the four arm parts must run
// without a gap from PartLeftUpperArm to PartRightForearm, and each leg from thigh to foot.
bool isArm(int part) { return part >= PartLeftUpperArm && part <= PartRightForearm; }
bool isLeftLeg(int part) { return part >= PartLeftThigh && part <= PartLeftFoot; }
bool isRightLeg(int part) { return part >= PartRightThigh && part <= PartRightFoot; }
bool isThigh(int part) { return part == PartLeftThigh || part == PartRightThigh; }

// Linear fall that stops at zero: a value of 1 at rate 2.2 is gone after about 0.45 seconds,
// whatever the step length.
float decay(float value, float rate, float dt) { return std::max(0.0f, value - rate * dt); }

// The standing height of the skeleton's centre of mass, metres.
float skeletonComHeight() {
    float mass = 0.0f, moment = 0.0f;
    for (int i = 0; i < kSkeletonPartCount; ++i) {
        mass += skeletonPart(i).mass;
        moment += skeletonPart(i).mass * skeletonPart(i).center.y;
    }
    // The mass-weighted mean height is in skeleton units until kSkeletonUnit scales it. A table
    // with no mass gives 0 instead of a division by zero.
    return mass > 0.0f ? moment / mass * kSkeletonUnit : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Debug switches
// ---------------------------------------------------------------------------
BalancerDebugSwitch parseBalancerLogLevel(const char* value) {
    // Being set and naming a balancer are separate: an unset variable leaves the defaults, while a
    // set but unreadable one raises the flag and keeps the default level.
    BalancerDebugSwitch s;
    if (value == nullptr) return s;
    s.flag = true;
    const char* end = value + std::strlen(value);
    int32_t level = 0;
    const std::from_chars_result r = std::from_chars(value, end, level, 10);
    // The number must fill the whole text. "12" is taken, but "12x" stops before the end and " 12"
    // fails at the space, so both leave the level alone.
    if (value != end && r.ec == std::errc() && r.ptr == end) s.level = level;
    return s;
}

const BalancerDebugSwitch& balancerDebugSwitch() {
    // The environment is read once, on the first call; changing the variable later in the run has
    // no effect.
    static const BalancerDebugSwitch s = parseBalancerLogLevel(std::getenv("TS_BAL_LOG"));
    return s;
}

float balancerStrength(float pain, float bloodFraction) {
    // Pain takes at most 30% of the strength, reached at 85. Blood scales it from nothing at a
    // fraction of 0.3 to full at 0.7. With pain 42.5 and blood 0.5 the result is 0.85 * 0.5 =
    // 0.425.
    return (1.0f - 0.3f * std::clamp(pain / 85.0f, 0.0f, 1.0f)) * std::clamp((bloodFraction - 0.3f) / 0.4f, 0.0f, 1.0f);
}

bool Balancer::logs() const {
    const BalancerDebugSwitch& s = balancerDebugSwitch();
    // The level is compared with debugId, so 1000 picks the first borrowed balancer of the run.
    return s.flag && s.level == debugId;
}

// Draws come in sequence from one generator, so adding, dropping or reordering a call changes the
// numbers that later calls get.
float Balancer::drawRandom() { return rngFloat(rng); }

// ---------------------------------------------------------------------------
// Wounds and blows
// ---------------------------------------------------------------------------
// The hand that clutches a wound: the other arm's for an arm, else the hand on
// the wound's side of the chest.
void Balancer::chooseHitSide(int part, const glm::vec3& localPoint) {
    if (part == PartLeftUpperArm || part == PartLeftForearm) {
        hitSide = 1;
    } else if (part == PartRightUpperArm || part == PartRightForearm) {
        hitSide = 0;
    } else {
        // The wound is taken to world space and its offset from the chest is projected on the
        // chest's own x axis. A negative result gives side 1; zero, on the midline, goes to side
        // 0.
        const glm::vec3 wound = partPos[size_t(part)] + partRot[size_t(part)] * localPoint;
        const glm::vec3 chestLeft = partRot[PartChest] * glm::vec3(1.0f, 0.0f, 0.0f);
        hitSide = glm::dot(chestLeft, wound - partPos[PartChest]) < 0.0f ? 1 : 0;
    }
}

void Balancer::applyHit(World& world, const BodyHit& hit) {
    // A body without a pelvis takes neither wounds nor stagger. A borrowed one skips the wound
    // block, since its person reports those values through input, and goes straight to stagger.
    if (parts[PartPelvis] == nullptr) return;
    if (!borrowed) {
        // Guards the per-part arrays: a hit with a part number outside the body still adds stun
        // and pain but opens no wound.
        const bool onPart = hit.part >= 0 && hit.part < kBalancerParts;
        stun = std::min(3.0f, stun + hit.force);
        // 20 tissue voxels and 2 bone voxels add 7 + 4 = 11 pain; a blast adds 45 on top. The sum
        // stops at 100.
        pain = std::min(100.0f, pain + 0.35f * float(hit.tissueVoxels) + 2.0f * float(hit.boneVoxels) +
                                    float(hit.lungVoxels + hit.gutVoxels + hit.organVoxels) + (hit.blast ? 45.0f : 0.0f));
        if (onPart && hit.tissueVoxels > 0) {
            // The rate is blood lost per second, on the scale where 5 is a full body. 20 tissue
            // voxels in a thigh with the artery hit give 0.024 + 0.12 + 0.06 = 0.204.
            float rate = 0.002f * float(hit.lungVoxels) + 0.0012f * float(hit.tissueVoxels) +
                         0.003f * float(hit.organVoxels) + 0.0015f * float(hit.gutVoxels);
            if (hit.arteryHit) {
                // An open wound closes far more slowly: updateVitals shrinks its rate by 0.004 a
                // second instead of 0.035.
                woundOpen[size_t(hit.part)] = true;
                rate += 0.12f;
            }
            if (isThigh(hit.part) && hit.tissueVoxels > 4) {
                woundOpen[size_t(hit.part)] = true;
                rate += 0.06f;
            }
            // Rates add up per part, so repeated hits on one part bleed together. The loss on the
            // next line is separate and immediate.
            bleedRate[size_t(hit.part)] += rate;
            blood = bloodAfterLoss(blood, 0.003f * float(hit.tissueVoxels));
        }
        // A dead body still collects pain and bleeding above, but it gets no reaction and no
        // stagger. A hit that kills through the head or brain also ends before the stagger.
        if (dead) return;
        if (hit.brainHit || (hit.part == PartHead && hit.tissueVoxels > 60)) {
            die(world);
            return;
        }
        // Only the first heart hit starts the countdown to death, 2 + 3r seconds. Later ones
        // neither restart it nor use up a draw.
        if (hit.heartHit && !heartWound) {
            heartWound = true;
            heartTimer = 2.0f + 3.0f * drawRandom();
        }
        if (hit.spineVoxels > 0) spineHit = true;

        // The wound the free hand goes to.
        const bool reacts = onPart && hit.tissueVoxels > 0 && hit.part != PartLeftFoot && hit.part != PartRightFoot &&
                            (hit.part != PartHead || hit.arteryHit);
        if (reacts) {
            const float severity = hit.heartHit ? 300.0f
                                                : float(hit.tissueVoxels) + (hit.arteryHit ? 60.0f : 0.0f) +
                                                      2.0f * float(hit.organVoxels + hit.gutVoxels + hit.lungVoxels);
            // A new wound takes the hand if it is at least as severe as what remains of the old
            // one, or if the old reaction has run out. Severity fades by 2 a second, so a wound of
            // 80 counts as 60 after ten seconds and yields to a new one of 65.
            if (severity >= reactionSeverity || reactionTime <= 0.0f) {
                const glm::vec3 half = partHalfExtents[size_t(hit.part)];
                hitPart = hit.part;
                // Keeps the point inside the part's box, so the hand is not sent to a spot off the
                // body.
                hitPoint = glm::clamp(hit.localPoint, -half, half);
                reactionSeverity = severity;
                reactionTime = 15.0f;
                // Set far away because updateVitals takes a distance under 0.1 as a hand pressing
                // the wound; without the reset, the new wound would inherit the press on the old
                // one.
                counters.minHandToWound = 99.0f;
                counters.pressTime = 0.0f;
                flinchDelay = 0.3f + 0.2f * drawRandom();
                chooseHitSide(hit.part, hitPoint);
            }
        }
    }
    stagger(world, hit);
}

void Balancer::stagger(World& world, const BodyHit& hit) {
    // Only the horizontal direction counts. A hit from straight above or below has none, and the
    // body's forward direction stands in.
    const glm::vec3 d = normalizeOr(glm::vec3(hit.direction.x, 0.0f, hit.direction.z), forward);
    hitDir = d;
    windedTime = 0.12f;
    recoil = std::min(0.8f, recoil + 0.25f + 0.4f * hit.force);
    if (hit.part == PartPelvis || hit.part == PartAbdomen) hunch = 1.0f;
    if (hit.part == PartChest) hunch = std::max(hunch, 0.45f);
    if (isLeftLeg(hit.part)) legBuckle[0] = 1.0f;
    if (isRightLeg(hit.part)) legBuckle[1] = 1.0f;
    if (hit.blast) {
        fall(world, "explosion");
        return;
    }
    // Relies on the order of the state values: a body in a state past BalancerStepping keeps the
    // reactions set above but gets no push.
    if (state > BalancerStepping) return;
    // The push is a speed change between 0.55 and 1.05 m/s. Force 0.5 and 20 tissue voxels give
    // 0.55 + 0.3 + 0.12 = 0.97.
    const float l = std::clamp(0.55f + 0.6f * hit.force + 0.006f * float(hit.tissueVoxels), 0.55f, 1.05f);
    // Caps the speed along the hit at 1.3, so a burst of hits cannot keep accelerating the body.
    // If it already moves at 0.6 that way, a push of 0.97 is cut to 0.7; from 1.3 on nothing is
    // added.
    const float k = std::max(0.0f, std::min(l, 1.3f - glm::dot(comVel, d)));
    applyPush(world, k * d);
    if (!isArm(hit.part) && hit.tissueVoxels > 0 && !borrowed) rescuePending = true;
}

void Balancer::push(World& world, const glm::vec3& dv, bool rescue) {
    // A request stays pending: a later push without rescue does not cancel it.
    rescuePending = rescuePending || rescue;
    applyPush(world, dv);
}

// The whole body gains about dv, the legs less and the feet nothing.
void Balancer::applyPush(World& world, const glm::vec3& dv) {
    const auto weightOf = [](int part) {
        // Depends on trunk, head and arms being numbered up to PartRightForearm, before the legs.
        if (part <= PartRightForearm) return 1.0f;
        if (part == PartLeftThigh || part == PartRightThigh) return 0.7f;
        if (part == PartLeftShin || part == PartRightShin) return 0.3f;
        return 0.0f;
    };
    float total = 0.0f;
    for (int j = 0; j < kBalancerParts; ++j)
        if (partConnected[size_t(j)]) total += weightOf(j) * partMass[size_t(j)];
    // With no connected part that takes a share there is nothing to push, and the division below
    // would fail.
    if (!(total > 0.0f)) return;
    for (int j = 0; j < kBalancerParts; ++j) {
        const float w = weightOf(j);
        if (!partConnected[size_t(j)] || w <= 0.0f) continue;
        // Dividing by the weighted total makes the impulses add up to mass * dv. With mass 75 and
        // a total of 60, a trunk part gains 1.25 dv, a thigh 0.875 dv and a shin 0.375 dv. The
        // feet's share goes to the others.
        world.physics.addImpulse(bodies[size_t(j)], w * partMass[size_t(j)] * mass / total * dv);
    }
    // Counted at once, so that another hit before the next measurement finds this speed in
    // stagger's cap.
    comVel += dv;
    pushLatched = true;
}

void Balancer::burn(int voxels, float dt) {
    if (dead) return;
    // More than 10 voxels burn no worse than 10. At that cap one call per step adds 4 pain a
    // second, just what updateVitals takes away, and costs 0.05 blood a second.
    const float x = float(std::min(voxels, 10)) * dt;
    pain = std::min(100.0f, pain + 0.4f * x);
    blood = bloodAfterLoss(blood, 0.005f * x);
}

// ---------------------------------------------------------------------------
// Vitals
// ---------------------------------------------------------------------------
void Balancer::decayReactions(float dt) {
    windedTime = decay(windedTime, 1.0f, dt);
    flinchDelay = decay(flinchDelay, 1.0f, dt);
    recoil = decay(recoil, 2.5f, dt);
    hunch = decay(hunch, 0.3f, dt);
    for (int k = 0; k < 2; ++k) {
        legBuckle[size_t(k)] = decay(legBuckle[size_t(k)], 2.2f, dt);
        // A fully buckled leg aims at 0.3 of its strength, and the aim climbs back as the buckle
        // fades. The real strength follows by 12 * dt of the gap, capped at 1 so a long step
        // cannot overshoot.
        const float wanted = 1.0f - 0.7f * std::clamp(legBuckle[size_t(k)], 0.0f, 1.0f);
        legStrength[size_t(k)] += (wanted - legStrength[size_t(k)]) * std::min(12.0f * dt, 1.0f);
    }
}

void Balancer::updateVitals(World& world, float dt) {
    if (borrowed) {
        updateBorrowedVitals(dt);
        return;
    }
    float bleeding = 0.0f;
    for (int i = 0; i < kBalancerParts; ++i) {
        // The rate is summed before it shrinks, so a fresh wound bleeds at its full rate in its
        // first step.
        bleeding += bleedRate[size_t(i)];
        bleedRate[size_t(i)] *= 1.0f - (woundOpen[size_t(i)] ? 0.004f : 0.035f) * dt;
    }
    // A hand on the wound cuts the whole body's bleeding by 40%, not just that of the part it
    // holds.
    const float pressed = hitPart >= 0 && counters.minHandToWound < 0.1f ? 0.6f : 1.0f;
    stun = std::max(0.0f, stun - 0.5f * dt);
    reactionTime -= dt;
    // Bleeding slows as the body empties, down to a fifth of its rate: at 2.5 of 5 it runs at
    // half. The fraction is refreshed right after, because the death test and the strength below
    // need this step's value.
    blood = bloodAfterLoss(blood, std::clamp(blood / 5.0f, 0.2f, 1.0f) * bleeding * pressed * dt);
    bloodFraction = blood / 5.0f;
    reactionSeverity = decay(reactionSeverity, 2.0f, dt);
    pain = decay(pain, 4.0f, dt);
    decayReactions(dt);
    // A corpse goes on bleeding and its reactions fade, but it stops here, before the death tests,
    // while its strength runs out instead of vanishing at once.
    if (dead) {
        strength += (0.0f - strength) * std::min(4.0f * dt, 1.0f);
        return;
    }
    if (heartWound) {
        heartTimer -= dt;
        if (heartTimer <= 0.0f) die(world);
    }
    // The limit is 0.75 of 5. Strength already aims at zero from a fraction of 0.3, so a bleeding
    // body goes limp before it dies. Losing the connection of the head or a trunk part also kills.
    if (bloodFraction < 0.15f || !partConnected[PartPelvis] || !partConnected[PartAbdomen] || !partConnected[PartChest] ||
        !partConnected[PartHead])
        die(world);
    // dead is read again because the tests above may have just changed it. For the 0.12 seconds
    // after a hit the target drops to 65%.
    const float wanted = dead ? 0.0f : balancerStrength(pain, bloodFraction) * (windedTime > 0.0f ? 0.65f : 1.0f);
    // Strength returns faster than it leaves: in a step of 1/60 second it closes about 17% of the
    // gap upwards but about 7% downwards.
    strength += (wanted - strength) * std::min((wanted > strength ? 10.0f : 4.0f) * dt, 1.0f);
}

// The person keeps its own wound model; the balancer only mirrors it and never
// decides the person's death.
void Balancer::updateBorrowedVitals(float dt) {
    pain = input.pain;
    bloodFraction = input.bloodFraction;
    stun = input.stun;
    spineHit = input.spineHit;
    // A new wound shows as another part or as a countdown that jumps up by over a second: 15 after
    // a mirrored 9 is a second hit on the same part. This must run before reactionTime is
    // overwritten below.
    if (input.hitPart != hitPart || input.hitTime > reactionTime + 1.0f) {
        hitPart = input.hitPart;
        flinchDelay = 0.3f;
        const int part = input.hitPart;
        // For parts other than arms chooseHitSide reads the part's measured pose, so the number
        // must be in range and the part connected. An arm is decided by its number alone, even
        // when severed.
        if (isArm(part) || (part >= 0 && part < kBalancerParts && partConnected[size_t(part)]))
            chooseHitSide(part, input.hitPoint);
    }
    hitPoint = input.hitPoint;
    reactionTime = input.hitTime;
    reactionSeverity = input.severity;
    decayReactions(dt);
    const float wanted = (windedTime > 0.0f ? 0.65f : 1.0f) * input.strength;
    strength += (wanted - strength) * std::min((wanted > strength ? 10.0f : 4.0f) * dt, 1.0f);
}

// ---------------------------------------------------------------------------
// The borrowed form
// ---------------------------------------------------------------------------
void Balancer::bindPersonBody(const World& world, const std::array<VoxelObject*, kBalancerParts>& personParts,
                              const std::array<ConstraintId, kBalancerParts>& personJoints,
                              const std::array<bool, kBalancerParts>& jointed) {
    // Runs on every borrowed step because the person can lose parts in between; a missing or
    // destroyed part, or one with an invalid body, leaves an empty slot.
    for (int i = 0; i < kBalancerParts; ++i) {
        const size_t s = size_t(i);
        VoxelObject* part = personParts[s];
        if (part == nullptr || part->destroyed || !world.physics.isValid(part->body)) {
            parts[s] = nullptr;
            bodies[s] = kInvalidBodyId;
            partJointed[s] = false;
        } else {
            parts[s] = part;
            bodies[s] = part->body;
            partJointed[s] = jointed[s];
        }
        // Joint i ties part i to its parent, so part 0 has none, and a joint counts only while
        // both ends exist.
        const bool hangs = i > 0 && parts[s] != nullptr && parts[size_t(skeletonPart(i).parent)] != nullptr && jointed[s];
        joints[s] = hangs ? personJoints[s] : kInvalidConstraintId;
    }
}

void Balancer::borrow(World& world, const std::array<VoxelObject*, kBalancerParts>& personParts,
                      const std::array<ConstraintId, kBalancerParts>& personJoints,
                      const std::array<bool, kBalancerParts>& jointed, int mode) {
    borrowed = true;
    bindPersonBody(world, personParts, personJoints, jointed);
    debugId = gBorrowCounter++;
    for (int i = 0; i < kBalancerParts; ++i) {
        const size_t s = size_t(i);
        const SkeletonPart& row = skeletonPart(i);
        partMass[s] = row.mass;
        // The table's size is a fallback for a missing part; a present one takes its half extents
        // from its actual voxel model.
        partHalfExtents[s] = glm::vec3(row.size) * 0.028f;
        if (VoxelObject* part = parts[s]) {
            const VoxelModel& m = part->model;
            partHalfExtents[s] = glm::vec3(m.nx, m.ny, m.nz) * m.voxelSize * 0.5f;
            // This flag is what isBalancerBodyPart reads for the restitution callback installed
            // below. returnBody clears it and allows sleep again.
            part->balancerPart = true;
            world.physics.setSleepAllowed(bodies[s], false);
        }
        if (joints[s] != kInvalidConstraintId) world.physics.setJointSolverIterations(joints[s], 16);
    }
    Physics::installBodyPartRestitution(&isBalancerBodyPart);
    // Must come after the binding and before the lines below, which start from the measured
    // positions, rotations and velocity.
    measure(world);
    if (parts[PartPelvis] == nullptr) return;

    groundY = world.terrain.groundBelow(com + glm::vec3(0.0f, 0.3f, 0.0f));
    startCom = com;
    standHeight = skeletonComHeight();
    pelvisHeight = skeletonPart(PartPelvis).center.y * kSkeletonUnit;
    // The pelvis's z axis, flattened, is the facing. If it points straight up or down, world z
    // stands in. Yaw is 0 along z and a quarter turn along x.
    const glm::vec3 facing = partRot[PartPelvis] * glm::vec3(0.0f, 0.0f, 1.0f);
    forward = normalizeOr(glm::vec3(facing.x, 0.0f, facing.z), glm::vec3(0.0f, 0.0f, 1.0f));
    lateral = glm::vec3(forward.z, 0.0f, -forward.x);
    yaw = std::atan2(forward.x, forward.z);
    comVelSmooth = comVel;
    leanPivot = supportPoint = capturePoint = glm::vec3(com.x, 0.0f, com.z);
    for (int k = 0; k < 2; ++k) {
        const glm::vec3 p = partPos[size_t(k == 0 ? PartLeftFoot : PartRightFoot)];
        feet[size_t(k)].pressPoint = glm::vec3(p.x, 0.0f, p.z);
    }
    // Targets and current values start equal, so the joints do not ramp up from old settings.
    stiffnessTarget.fill(300.0f);
    dampingTarget.fill(30.0f);
    torqueTarget.fill(60.0f);
    stiffness.fill(300.0f);
    damping.fill(30.0f);
    torqueLimit.fill(60.0f);
    state = BalancerBalanced;
    stateTime = 0.0f;
    if (mode == 1) {
        supportScale = 1.0f;
        return;
    }
    // Already falling: the balancer only drives the fall until the body lies.
    supportScale = 0.0f;
    sense(world, 1.0f / 60.0f);
    fall(world, "prestado: ya cayendo");
}

void Balancer::updateBorrowed(World& world, float dt, const std::array<VoxelObject*, kBalancerParts>& personParts,
                              const std::array<ConstraintId, kBalancerParts>& personJoints,
                              const std::array<bool, kBalancerParts>& jointed, const BalancerInput& in) {
    // The bodies and the input are replaced before update, so the step does not run on a part the
    // person has since lost.
    bindPersonBody(world, personParts, personJoints, jointed);
    input = in;
    update(world, dt);
}

// The body goes back as it was: no body-part flag, sleep allowed, the joints'
// iteration overrides cleared and their motors off.
void Balancer::returnBody(World& world, const std::array<VoxelObject*, kBalancerParts>& personParts,
                          const std::array<ConstraintId, kBalancerParts>& personJoints) {
    for (int i = 0; i < kBalancerParts; ++i) {
        const size_t s = size_t(i);
        if (VoxelObject* part = personParts[s]) {
            part->balancerPart = false;
            // Sleep is restored only where the person's part is still the one bound here and its
            // body is valid.
            if (part == parts[s] && world.physics.isValid(part->body)) world.physics.setSleepAllowed(part->body, true);
        }
        // Goes by the person's own joint list, since the balancer's copy drops a joint as soon as
        // one of its ends is missing.
        if (personJoints[s] != kInvalidConstraintId) {
            world.physics.setJointSolverIterations(personJoints[s], 0);
            world.physics.setJointMotorOff(personJoints[s]);
        }
        parts[s] = nullptr;
        bodies[s] = kInvalidBodyId;
        joints[s] = kInvalidConstraintId;
    }
}

void Balancer::forgetPart(int i) {
    if (i < 0 || i >= kBalancerParts) return;
    parts[size_t(i)] = nullptr;
    bodies[size_t(i)] = kInvalidBodyId;
    joints[size_t(i)] = kInvalidConstraintId;
    partJointed[size_t(i)] = false;
    // Pushes and touch tests then skip the part. In a balancer that is not borrowed, forgetting
    // the pelvis, abdomen, chest or head means death at the next updateVitals.
    partConnected[size_t(i)] = false;
}

// ---------------------------------------------------------------------------
// Counters and the debug log
// ---------------------------------------------------------------------------
void Balancer::recordStats(World& world, float dt) {
    counters.state = state;
    counters.drift = glm::length(glm::vec3(com.x - startCom.x, 0.0f, com.z - startCom.z));
    counters.height = comHeight;
    counters.lean = lean;
    counters.captureOut = captureOut;
    counters.meanAssist = assistCount > 0.0f ? assistSum / assistCount : 0.0f;

    if (state == BalancerFalling || state == BalancerDown) {
        // Seconds since the fall began. A negative mark below means no touch yet, so each mark
        // keeps its first contact, taken as under 4 cm of clearance.
        const float e = counters.t - counters.fallAt;
        const auto touches = [&](int part) {
            return partConnected[size_t(part)] && partClearance(world, part) < 0.04f;
        };
        if (counters.handsDownAt < 0.0f && (touches(PartLeftForearm) || touches(PartRightForearm))) counters.handsDownAt = e;
        if (counters.chestDownAt < 0.0f && touches(PartChest)) counters.chestDownAt = e;
        if (counters.headDownAt < 0.0f && touches(PartHead)) counters.headDownAt = e;
        if (counters.pelvisDownAt < 0.0f && bodies[PartPelvis] != kInvalidBodyId && partClearance(world, PartPelvis) < 0.04f)
            counters.pelvisDownAt = e;
    }

    if (!logs()) return;
    logTimer += dt;
    // Limits the log to about ten blocks a second, however short the step is.
    if (logTimer < 0.1f) return;
    logTimer = 0.0f;
    printDebugLines(world);
}

void Balancer::printDebugLines(World& world) {
    for (int k = 0; k < 2; ++k) {
        const BalancerFoot& foot = feet[size_t(k)];
        const int part = k == 0 ? PartLeftFoot : PartRightFoot;
        const int knee = k == 0 ? PartLeftShin : PartRightShin;
        const int hip = k == 0 ? PartLeftThigh : PartRightThigh;
        const glm::vec3 p = partPos[size_t(part)];
        const glm::vec3 up = partRot[size_t(part)] * glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec3 v = partVel[size_t(part)];
        RayHit hit;
        // The ray starts half a metre above the foot's centre, so a printed distance of 0.5 means
        // the centre is level with the ground. A miss prints 0 for both the flag and the distance.
        const bool ground = world.physics.rayCast(p + glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 2.0f, hit,
                                                  BodyFilter(), RayMask::StaticOnly);
        // The straight distance from this hip joint to the ankle is printed as the leg's length,
        // which shows how far the leg is stretched.
        const glm::vec3 hipPoint = partPos[PartPelvis] + partRot[PartPelvis] * jointOffsetFromParent(hip);
        const glm::vec3 press = foot.pressPoint - foot.groundPos;
        std::printf("bal:    pie %d y=%.3f up=(%+.2f %+.2f %+.2f) vy=%+.2f v=(%+.2f %+.2f) rayo=%d %.3f gb=%.3f rodilla=%.2f "
                    "largo=%.3f p-c f=%+.3f l=%+.3f\n",
                    k, p.y, up.x, up.y, up.z, v.y, glm::dot(v, forward), glm::dot(v, lateral), ground ? 1 : 0,
                    ground ? hit.distance : 0.0f, foot.groundHeight, world.physics.hingeAngle(joints[size_t(knee)]),
                    glm::length(hipPoint - foot.ankle), glm::dot(press, forward), glm::dot(press, lateral));
    }
    // Offsets are taken from the support point and split into forward and lateral parts, so the
    // numbers read the same whichever way the body faces.
    const glm::vec3 xi = capturePoint - supportPoint;
    const glm::vec3 c = glm::vec3(com.x, 0.0f, com.z) - supportPoint;
    // The horizontal parts of the pelvis's up axis give its tilt: 0 is upright and 0.1 is about
    // six degrees.
    const glm::vec3 pelvisUp = partRot[PartPelvis] * glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 apart = feet[0].groundPos - feet[1].groundPos;
    std::printf("bal: t=%.2f est=%d z=%.3f lean=%.2f dOut=%.3f | xi-ap f=%+.3f l=%+.3f | c-ap f=%+.3f l=%+.3f | v f=%+.2f "
                "l=%+.2f y=%+.2f | pelvis incl f=%+.3f l=%+.3f yaw=%+.2f | pies sep f=%+.3f l=%+.3f yaw %+.2f %+.2f gap "
                "%.3f %.3f cont=%d%d w=%.2f/%.2f | Fv=%.0f ayuda=%.1f pelvisY=%.3f\n",
                counters.t, state, comHeight, lean, captureOut, glm::dot(xi, forward), glm::dot(xi, lateral),
                glm::dot(c, forward), glm::dot(c, lateral), glm::dot(comVelSmooth, forward),
                glm::dot(comVelSmooth, lateral), comVelSmooth.y, glm::dot(pelvisUp, forward), glm::dot(pelvisUp, lateral),
                yaw, glm::dot(apart, forward), glm::dot(apart, lateral), feet[0].yaw, feet[1].yaw, feet[0].gap,
                feet[1].gap, feet[0].contact ? 1 : 0, feet[1].contact ? 1 : 0, feet[0].weight, feet[1].weight,
                supportForce, counters.meanAssist, partPos[PartPelvis].y - groundY);
}

bool isBalancerBodyPart(uint64_t userData) {
    // The kind is checked before the cast, because the owner pointer is a VoxelObject only under
    // that tag. Other bodies, and tags without an owner, answer false.
    const BodyTag* tag = tagOfKind(userData, BodyKind::VoxelObject);
    if (tag == nullptr || tag->owner == nullptr) return false;
    return static_cast<const VoxelObject*>(tag->owner)->balancerPart;
}
