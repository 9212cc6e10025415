// The pose of an upright person: from the walking root and a handful of state
// values, a target position and rotation for each of the 14 parts (and the
// held weapon) every tick. A pelvis over the root bobbing with the gait, a
// three-link spine bent by wounds and mood, two legs stepping on the stride
// cycle solved by two-bone inverse kinematics, and arms that hold the weapon,
// take a reaction pose or swing. Every part is placed from its parent so that
// the joint pivots of neighbours coincide.
//
// Also the two probes the brains use: shallow water ahead and a new wander point.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "player/LimbTools.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
const glm::vec3 kSide(1.0f, 0.0f, 0.0f);  // a part's local left axis
constexpr float kLegBone = 0.336f;
constexpr float kLegReach = 0.671f;
constexpr float kForearm = 0.336f;

float frac(float x) { return x - std::floor(x); }

// Builds the 14 targets in order; every part is placed from its parent.
struct PoseBuilder {
    std::array<glm::vec3, kPersonParts>& P;
    std::array<glm::quat, kPersonParts>& R;

    // The part takes `q` and is placed so that its joint pivot lands on its
    // parent's pivot of it.
    void setPartRotation(int part, const glm::quat& q) {
        const int parent = skeletonPart(part).parent;
        R[size_t(part)] = q;
        P[size_t(part)] =
            P[size_t(parent)] + R[size_t(parent)] * jointOffsetFromParent(part) - q * jointOffsetInPart(part);
    }
    glm::vec3 pivotOnParent(int part) const {
        const int parent = skeletonPart(part).parent;
        return P[size_t(parent)] + R[size_t(parent)] * jointOffsetFromParent(part);
    }

    // Two-bone inverse kinematics of the arm whose upper arm is `arm` (4 or 6)
    // toward `target`, the elbow toward `pole`; both bones turned by `hint`.
    // The hand falls short of a target out of reach.
    void armIK(int arm, const glm::vec3& target, const glm::vec3& pole, const glm::vec3& hint) {
        const glm::vec3 shoulder = pivotOnParent(arm);
        const float l1 = (skeletonPart(arm).pivot.y - skeletonPart(arm + 1).pivot.y) * kSkeletonUnit;
        const glm::vec3 toTarget = target - shoulder;
        const float length = glm::length(toTarget);
        const glm::vec3 dir = length > 1e-6f ? toTarget / length : -kUp;
        const float d = std::clamp(length, 0.05f, l1 + kForearm - 0.001f);
        const float cosA = std::clamp((l1 * l1 + d * d - kForearm * kForearm) / (2.0f * l1 * d), -1.0f, 1.0f);
        const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        glm::vec3 p = pole - glm::dot(pole, dir) * dir;
        p = glm::length(p) < 1e-4f ? -kUp : glm::normalize(p);
        const glm::vec3 elbow = shoulder + dir * (l1 * cosA) + p * (l1 * sinA);
        setPartRotation(arm, lookRotation(elbow - shoulder, hint));
        setPartRotation(arm + 1, lookRotation(shoulder + dir * d - elbow, hint));
    }
};

glm::quat about(const glm::vec3& axis, float angle) { return glm::angleAxis(angle, axis); }

// A rotation by `angle` about the lean axis u x flinchAxis, or none.
glm::quat leanRotation(const glm::vec3& flinchAxis, float amount, float angle) {
    if (amount <= 0.001f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 axis = glm::cross(kUp, flinchAxis);
    if (glm::length(axis) <= 0.001f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(angle, glm::normalize(axis));
}

// The zombie lean of the trunk by kind.
float zombieLean(const Person& p) {
    if (!p.isZombie) return 0.0f;
    if (p.zombieType == ZombieRunner) return 0.38f;
    if (p.zombieType == ZombieBloater) return -0.08f;
    return 0.12f;
}

}  // namespace

// ---------------------------------------------------------------------------
// The pose
// ---------------------------------------------------------------------------
void Person::solvePose(World& world, std::array<glm::vec3, kPersonParts>& positions,
                       std::array<glm::quat, kPersonParts>& rotations) {
    PoseBuilder pose{positions, rotations};
    const float t = age;
    MountView ride;
    const bool riding = bool(mount) && world.mountView(*this, ride);

    // 1. Gait quantities.
    const float w = std::clamp(speed / 0.8f, 0.0f, 1.0f);
    const float stride = std::clamp(0.3f + 0.3f * speed, 0.3f, 1.2f);
    const float phi = stepPhase;
    const float lA = frac(phi) < 0.5f ? limp[0] : 0.0f;
    const float lB = frac(phi + 0.5f) < 0.5f ? limp[1] : 0.0f;
    const float bob = (0.5f - 0.5f * std::cos(4.0f * kPi * phi)) * w * 0.03f;
    const float sway = std::sin(kTwoPi * phi);
    const glm::quat lean = leanRotation(flinchAxis, flinch, 0.5f * flinch);
    const glm::quat halfLean = glm::slerp(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), lean, 0.5f);
    const float heading = riding ? ride.heading : yaw;
    const glm::quat Y = about(kUp, heading);
    const glm::vec3 F = Y * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 S = Y * kSide;

    // 2. Pelvis.
    float ridingLean = 0.0f;
    if (riding) {
        const float r = std::clamp(ride.speed / std::max(ride.topSpeed, 0.001f), 0.0f, 1.0f);
        const float g = std::sin(kTwoPi * ride.gaitPhase * (ride.gallop ? 1.0f : 2.0f)) * std::min(ride.speed, 1.0f);
        const float L = 0.06f + 0.28f * r + 0.05f * g;
        ridingLean = L;
        positions[PartPelvis] = ride.saddle + kUp * (0.1f + 0.035f * (r + 0.4f) * g);
        rotations[PartPelvis] = Y * about(kSide, 0.3f * L) *
                                about(glm::vec3(0.0f, 0.0f, 1.0f), -0.22f * (r + 0.3f) * ride.turn);
    } else {
        float drop = 0.05f * w * std::fabs(lA - lB) + 0.02f + 0.03f * w + 0.36f * crouch + 0.48f * stoop +
                     0.16f * legFlinch + 0.1f * torsoHunch;
        if (shellShock > 0.0f) drop += 0.3f;
        if (cringeTime > 0.0f) drop += 0.07f;
        if (footPainTime > 0.0f) drop += 0.07f * std::fabs(std::sin(13.0f * t));
        const float height = skeletonPart(PartPelvis).center.y * kSkeletonUnit - drop - bob;
        positions[PartPelvis] = position + kUp * height;
        rotations[PartPelvis] = Y * about(kUp, 0.12f * w * sway) *
                                about(glm::vec3(0.0f, 0.0f, 1.0f), 0.04f * w * sway - 0.12f * w * (lA - lB));
    }

    // 3. Spine.
    const float breath = 0.015f * (lungWound ? 3.0f : 1.0f) * std::sin(2.0f * t);
    const float tremble = surrendered ? 0.025f * std::sin(37.0f * t) : 0.0f;
    float hunch = 0.7f * torsoHunch;
    if (shellShock > 0.0f) hunch += 0.35f;
    if (!dead && gutWound) hunch += 0.25f;
    if (neckClutchTime >= 0.0f) hunch += 0.18f;
    if (heartCollapseTime > 0.0f) hunch += 0.3f;
    if (faceHitTime > 0.0f) hunch += 0.2f;
    const float bend = 0.25f * crouch * (1.0f - stoop) + zombieLean(*this) + hunch + ridingLean;
    pose.setPartRotation(PartAbdomen,
                         halfLean * Y * about(kUp, -0.1f * w * sway) * about(kSide, 0.5f * bend + 0.04f * w));
    pose.setPartRotation(PartChest, lean * Y * about(kUp, tremble - 0.18f * w * sway + torsoTwist) *
                                        about(kSide, bend + 0.07f * w + breath));
    const bool pressingHead = coveredWoundPart == PartHead && coverWoundTime > 0.0f;
    float nod = isZombie ? 0.25f : -0.03f;
    if (pressingHead) nod += 0.25f;
    if (surrendered) nod += 0.2f;
    if (gaspTime > 0.0f) nod += 0.55f;
    const glm::quat headFlinchTurn = leanRotation(flinchAxis, headFlinch, 0.7f * headFlinch);
    pose.setPartRotation(PartHead, headFlinchTurn * lean * Y *
                                       about(kUp, (1.0f - 0.5f * stoop) * headYaw + 0.5f * torsoTwist) *
                                       about(kSide, nod));

    // 4. Legs.
    for (int side = 0; side < 2; ++side) {
        const int thigh = side == 0 ? PartLeftThigh : PartRightThigh;
        const float sign = side == 0 ? 1.0f : -1.0f;
        const float legLimp = limp[size_t(side)];
        const float e = frac(phi + (side == 0 ? 0.0f : 0.5f));
        float lift = 0.0f, toe = 0.0f, x;
        if (e < 0.5f) {
            x = stride * 0.5f - 2.0f * e * stride;
        } else {
            const float s = 2.0f * (e - 0.5f);
            lift = 0.14f * std::sin(kPi * s);
            toe = -0.35f * std::sin(kTwoPi * s);
            x = (0.5f - 0.5f * std::cos(kPi * s)) * stride - stride * 0.5f;
        }
        glm::vec3 target, knee;
        glm::vec3 poleAxis = F;
        if (riding) {
            const glm::vec3 rideF(std::sin(ride.heading), 0.0f, std::cos(ride.heading));
            const glm::vec3 rideS(rideF.z, 0.0f, -rideF.x);
            target = ride.saddle + rideS * (sign * (0.07f + 0.5f * ride.seatWidth)) - kUp * 0.6f + rideF * 0.1f;
            poleAxis = rideS * (0.9f * sign) + rideF * 0.8f;
            toe = -0.2f;
        } else {
            target = position + F * ((1.0f - 0.4f * legLimp) * w * x * (1.0f - stoop) - 0.32f * stoop) +
                     S * (0.112f * sign) + kUp * (0.112f + (1.0f - 0.6f * legLimp) * w * lift * (1.0f - stoop));
        }
        const glm::vec3 hip = pose.pivotOnParent(thigh);
        const glm::vec3 toFoot = target - hip;
        const float length = glm::length(toFoot);
        const glm::vec3 n = length > 1e-6f ? toFoot / length : -kUp;
        const float d = std::clamp(length, 0.05f, kLegReach);
        const float cosK = std::clamp(d / (2.0f * kLegBone), -1.0f, 1.0f);
        const float sinK = std::sqrt(std::max(0.0f, 1.0f - cosK * cosK));
        glm::vec3 p = poleAxis - glm::dot(poleAxis, n) * n;
        p = glm::length(p) < 1e-4f ? F : glm::normalize(p);
        knee = hip + n * (kLegBone * cosK) + p * (kLegBone * sinK);
        const glm::vec3 foot = hip + n * d;
        pose.setPartRotation(thigh, lookRotation(knee - hip, F));
        pose.setPartRotation(thigh + 1, lookRotation(foot - knee, F));
        pose.setPartRotation(thigh + 2, Y * about(kSide, riding ? toe : toe * w));
    }

    // 5. Arms: the first case that applies fills the arms it names; an arm that
    // does not work is left to the free swing.
    const glm::quat chest = rotations[PartChest];
    const glm::vec3 Cf = chest * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 Cs = chest * kSide;
    const glm::vec3 Cu = chest * kUp;
    const glm::vec3 headPos = positions[PartHead];
    const std::array<int, 2> upper = {PartLeftUpperArm, PartRightUpperArm};
    std::array<bool, 2> set{};
    const std::array<bool, 2> works = {armWorks(0), armWorks(1)};
    auto reach = [&](int side, const glm::vec3& target, const glm::vec3& pole, const glm::vec3& hint) {
        if (!works[size_t(side)] || set[size_t(side)]) return;
        pose.armIK(upper[size_t(side)], target, pole, hint);
        set[size_t(side)] = true;
    };
    auto shoulder = [&](int side) { return pose.pivotOnParent(upper[size_t(side)]); };

    const bool holding = weaponBody != nullptr && !dead &&
                         ((weaponHand == 0 || weaponHand == 1) ? works[size_t(weaponHand)] : (works[0] && works[1]));
    if (holding) {
        // 1. Holding the weapon: -z along the aim, y up.
        const float aimLength = glm::length(forward);
        const glm::vec3 aim = aimLength > 1e-6f ? forward / aimLength : F;
        glm::vec3 up = kUp - glm::dot(kUp, aim) * aim;
        up = glm::length(up) < 1e-4f ? F : glm::normalize(up);
        weaponRotation = glm::normalize(glm::quat_cast(glm::mat3(glm::cross(up, -aim), up, -aim)));
        if (weaponHand == -1) {
            const glm::vec3 stock = shoulder(1) + Cf * 0.06f + Cs * 0.07f + kUp * 0.02f;
            weaponPosition = stock - weaponRotation * weaponStock;
            reach(1, weaponPosition + weaponRotation * weaponGrip, -kUp - 0.8f * Cs, aim);
            reach(0, weaponPosition + weaponRotation * weaponSupport, 0.5f * Cs - kUp, aim);
        } else {
            const int side = weaponHand;
            const float out = side == 0 ? 1.0f : -1.0f;
            const glm::vec3 hand = shoulder(side) + aim * 0.5f + kUp * (0.02f + 0.012f * std::sin(9.0f * t)) +
                                   Cs * (0.01f * std::sin(6.3f * t));
            weaponPosition = hand - weaponRotation * weaponGrip;
            reach(side, hand, out * 0.5f * Cs - kUp, aim);
            const int other = 1 - side;
            if (dragging) {
                reach(other, dragHandPoint, -kUp, Cf);
            } else {
                reach(other, shoulder(other) - kUp * 0.5f + Cf * 0.06f, -kUp - out * Cs - 0.3f * Cf, Cf);
            }
        }
    } else if (!isZombie && !tied && (faceHitTime > 0.0f || neckClutchTime >= 0.0f)) {
        // 2. Hands to the face or the neck; a hostage's tied hands cannot come.
        const glm::vec3 target =
            faceHitTime > 0.0f ? headPos + kUp * 0.02f + Cf * 0.13f : headPos + Cf * 0.1f - kUp * 0.13f;
        reach(0, target + Cs * 0.05f, 0.7f * Cs - kUp, Cf);
        reach(1, target - Cs * 0.05f, -0.7f * Cs - kUp, Cf);
    } else if (headDazeTime > 0.0f && !surrendered && !isZombie && works[size_t(headDazeSide == 1 ? 1 : 0)]) {
        // 3. A hand to the side of the head the blow came from.
        const int side = headDazeSide == 1 ? 1 : 0;
        const float s = side == 0 ? 1.0f : -1.0f;
        reach(side, headPos + Cs * (0.13f * s), 0.8f * s * Cs - kUp, Cf);
    } else if (cuffed || tied) {
        // 4. Hands behind the back: cuffed, or a hostage's tied there.
        const glm::vec3 back = positions[PartChest] - Cf * 0.2f - kUp * 0.32f;
        reach(0, back + Cs * 0.04f, 0.5f * Cs - Cf, -Cf);
        reach(1, back - Cs * 0.04f, -0.5f * Cs - Cf, -Cf);
    } else if (stoop > 0.3f && staggerLevel() <= 0.0f) {
        // 5. Recovering: hands on the knees.
        for (int side = 0; side < 2; ++side) {
            const float s = side == 0 ? 1.0f : -1.0f;
            reach(side, shoulder(side) + kUp * (0.42f * stoop + 2.0f * tremble) + Cs * (0.16f * s) + Cf * 0.05f,
                  s * Cs - 0.3f * kUp, Cf);
        }
    } else if (coveredWoundPart >= 0 && coveredWoundPart < kPersonParts && coverWoundTime > 0.0f &&
               gaspTime <= 0.0f && !isZombie && parts[size_t(coveredWoundPart)] != nullptr) {
        // 6. Pressing a wound: the hand of the other side, or the one that works.
        const int part = coveredWoundPart;
        const bool onRightArm = part == PartRightUpperArm || part == PartRightForearm;
        const bool onLeftArm = part == PartLeftUpperArm || part == PartLeftForearm;
        int side = (coveredWoundPoint.x > 0.0f || onRightArm) ? 1 : 0;
        if (!works[size_t(side)]) {
            const bool onOther = side == 1 ? onLeftArm : onRightArm;
            side = onOther ? -1 : 1 - side;
        }
        if (side >= 0) {
            // An arm part is posed after this: take where its body is now.
            const bool armPart = part >= PartLeftUpperArm && part <= PartRightForearm;
            const BodyId body = parts[size_t(part)]->body;
            const glm::vec3 at = armPart ? world.physics.bodyPosition(body) : positions[size_t(part)];
            const glm::quat turn = armPart ? world.physics.bodyRotation(body) : rotations[size_t(part)];
            const float s = side == 0 ? 1.0f : -1.0f;
            reach(side, at + turn * (coveredWoundPoint * 1.15f), s * 0.6f * Cs - kUp, Cf);
        }
    }

    // 7. Free swing of every arm still unset.
    for (int side = 0; side < 2; ++side) {
        if (set[size_t(side)]) continue;
        const float J = side == 0 ? 1.0f : -1.0f;
        const float flinchArm = armFlinch[size_t(side)];
        float A = -0.5f * w * std::cos(kTwoPi * (phi + (side == 0 ? 0.0f : 0.5f))) + 0.03f * std::sin(1.5f * t + J);
        if (isZombie) A = 1.35f + 0.08f * std::sin(3.0f * t + J);
        if (!isZombie && panicRunTime > 0.0f) A = 1.4f + 1.1f * std::sin(2.0f * J + 11.0f * t);
        if (cringeTime > 0.0f) A = 1.2f + 0.9f * std::sin(1.7f * J + 13.0f * t);
        if (shellShock > 0.0f) A = 2.75f;
        A -= 0.9f * flinchArm;
        float E = isZombie ? 0.1f : 0.15f + 0.5f * std::max(std::sin(A), 0.0f) + 0.1f * w;
        if (shellShock > 0.0f) E = 2.0f;
        const glm::vec3 upperDir = -Cu * std::cos(A) + Cf * std::sin(A) + Cs * (J * (0.08f + 0.7f * flinchArm));
        const glm::vec3 foreDir = -Cu * std::cos(A + E) + Cf * std::sin(A + E) + Cs * (0.08f * J);
        pose.setPartRotation(upper[size_t(side)], lookRotation(upperDir, Cf));
        pose.setPartRotation(upper[size_t(side)] + 1, lookRotation(foreDir, Cf));
    }
}

// ---------------------------------------------------------------------------
// Probes of the brains
// ---------------------------------------------------------------------------
float Person::shallowWaterAhead(const World& world, const glm::vec3& direction) const {
    for (float distance : {2.0f, 4.0f, 7.0f, 11.0f}) {
        const glm::vec3 p = position + direction * distance;
        if (world.water.depthAt(p.x, p.z) < 0.8f) return distance;
    }
    return 1e9f;
}

void Person::pickWanderPoint(const World& world, const glm::vec2& centre) {
    uint64_t& random = rng();
    if (world.terrain.streamed) {
        const float x = centre.x + rngRange(random, -35.0f, 35.0f);
        const float z = centre.y + rngRange(random, -35.0f, 35.0f);
        wanderPoint = glm::vec2(x, z);
        return;
    }
    const float half = std::max(world.scenario.halfMapSize - 4.0f, 0.0f);
    const float x = rngRange(random, -half, half);
    const float z = rngRange(random, -half, half);
    wanderPoint = glm::vec2(x, z);
}
