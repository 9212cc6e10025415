// How the controller's decisions reach the body: the wanted pelvis orientation,
// the spine and the head; the legs (the swing leg follows the planned foot
// path, the stance leg is solved to where its ankle already is); the arms
// (swinging, spread for balance, clutching a wound or braced for the ground);
// and four helping forces: support through the feet, a torque that keeps the
// pelvis upright, a pull of the swing foot onto its path and a pull of the
// clutching hand onto the wound.
//
// s below is `strength`, t the balancer's clock. Left parts have side sign
// E = +1, right parts E = -1.
#include <algorithm>
#include <cmath>

#include "people/balancer/Balancer.h"
#include "player/LimbTools.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
const glm::vec3 kXAxis(1.0f, 0.0f, 0.0f);
const glm::vec3 kYAxis(0.0f, 1.0f, 0.0f);
const glm::vec3 kZAxis(0.0f, 0.0f, 1.0f);

constexpr float kThigh = 0.336f;

// Gains changed for this physics library.
// The standing knee: damping 10 instead of 80. A figure is built on straight
// legs, where the support through the feet is faded out; with damping 80 the
// knee spring (stiffness 40) bends toward its 0.6 rad at half a radian a second
// per radian of error, so the body stands a second on bare straight legs, free
// at the ankles, and tips over before the support comes in.
constexpr float kStanceKneeStiffness = 40.0f;
constexpr float kStanceKneeDamping = 10.0f;
// The share of the support's reaction put into the foot it presses: none, the
// ground takes it straight. Pressed with the body's weight and more, the light
// foot (2.5 kg) is lost by the solver: under a 700 to 900 N press it sank 2 cm
// into the floor, and the reaction's sideways part slid the stance foot out at
// up to 1.8 m/s while the other leg swung, so the body came down between the
// feet ("se hundio" after two steps of a shove). Pressing it straight down only
// was no better (the sunk foot tipped a figure left alone).
constexpr float kSupportReactionOnFoot = 0.0f;

constexpr float kUpperArm = 0.252f;
constexpr float kForearm = 0.356f;

glm::quat xRot(float a) { return glm::angleAxis(a, kXAxis); }
glm::quat yRot(float a) { return glm::angleAxis(a, kYAxis); }
glm::quat zRot(float a) { return glm::angleAxis(a, kZAxis); }

float smoothstep01(float x) { return x * x * (3.0f - 2.0f * x); }
float lengthXz(const glm::vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
glm::vec3 xz(const glm::vec3& v) { return glm::vec3(v.x, 0.0f, v.z); }

// The pole made perpendicular to d and unit, or the fallback.
glm::vec3 perpendicularPole(const glm::vec3& pole, const glm::vec3& d, const glm::vec3& fallback) {
    return normalizeOr(pole - glm::dot(pole, d) * d, fallback);
}

// A lying or falling figure in pain tenses up.
float painTension(float pain, float s) { return (0.4f + 0.6f * std::clamp(pain / 60.0f, 0.0f, 1.0f)) * s; }

}  // namespace

// ---------------------------------------------------------------------------
// The two-bone solvers
// ---------------------------------------------------------------------------
LimbSolution legIk(const glm::vec3& hip, const glm::vec3& target, const glm::vec3& pole) {
    const glm::vec3 span = target - hip;
    const float length = glm::length(span);
    const glm::vec3 d = normalizeOr(span, glm::vec3(0.0f, -1.0f, 0.0f));
    const float reach = std::clamp(length, 0.25f, 2.0f * kThigh - 0.004f);
    const float a = std::acos(std::clamp(reach / (2.0f * kThigh), -1.0f, 1.0f));
    const glm::vec3 p = perpendicularPole(pole, d, kZAxis);
    const glm::vec3 u = std::sin(a) * p + std::cos(a) * d;
    const glm::vec3 knee = hip + kThigh * u;
    const glm::vec3 w = normalizeOr(hip + reach * d - knee, d);
    LimbSolution out;
    out.rotation = lookRotation(u, 0.05f * p - w);
    out.angle = 2.0f * a;
    return out;
}

LimbSolution armIk(const glm::vec3& shoulder, const glm::vec3& target, const glm::vec3& pole, float minBend) {
    const glm::vec3 span = target - shoulder;
    const glm::vec3 d = normalizeOr(span, glm::vec3(0.0f, -1.0f, 0.0f));
    const glm::vec3 p = perpendicularPole(pole, d, glm::vec3(0.0f, -1.0f, 0.0f));
    const float r = std::clamp(glm::length(span), 0.1f, kUpperArm + kForearm - 0.004f);
    const float u = std::clamp((r * r + kUpperArm * kUpperArm - kForearm * kForearm) / (2.0f * kUpperArm * r), -1.0f, 1.0f);
    const glm::vec3 elbow = shoulder + kUpperArm * u * d + kUpperArm * std::sqrt(std::max(0.0f, 1.0f - u * u)) * p;
    LimbSolution out;
    out.rotation = lookRotation(elbow - shoulder, shoulder + r * d - elbow - 0.05f * p);
    // The law of cosines at the elbow: 0.19024 = a^2 + b^2, 0.179424 = 2ab.
    const float inner = std::acos(std::clamp((0.19024f - r * r) / 0.179424f, -1.0f, 1.0f));
    out.angle = std::min(-minBend, std::max(-2.4f, -(kPi - inner)));
    return out;
}

bool Balancer::clutchActive() const {
    return hitPart >= 0 && hitPart < kBalancerParts && reactionTime > 0.0f && flinchDelay <= 0.0f &&
           partConnected[size_t(hitPart)] && state != BalancerDead;
}

glm::vec3 Balancer::woundPoint() const {
    if (hitPart < 0 || hitPart >= kBalancerParts) return com;
    return partPos[size_t(hitPart)] + partRot[size_t(hitPart)] * hitPoint;
}

// ---------------------------------------------------------------------------
// Spine, head and the order of the limbs
// ---------------------------------------------------------------------------
void Balancer::drivePosture(World& world, float dt) {
    const float s = strength;
    const float t = counters.t;
    const glm::vec3 v = comVelSmooth;
    const float roll = std::clamp(-0.1f * glm::dot(v, lateral), -0.1f, 0.1f);
    const float pitch = std::clamp(0.12f * glm::dot(v, forward), -0.1f, 0.2f) + 0.15f * hunch;
    const glm::quat wanted = yRot(yaw) * xRot(pitch) * zRot(roll);

    driveLegs(world, wanted);
    driveArms(world, dt);

    // The upper body recoils from the last blow.
    const glm::quat chestInverse = glm::conjugate(partRot[PartChest]);
    const glm::vec3 d = chestInverse * hitDir;
    const float side = d.x * 0.3f * recoil;
    float bend = 0.015f * std::sin(1.6f * t) + 0.3f * hunch + 0.05f - d.z * 0.5f * recoil;
    float headYaw = 0.0f;
    float headPitch = 0.1f;

    // Spine and head strengths by state.
    float spineK = 1000.0f, spineC = 100.0f, spineT = 220.0f;
    float headK = 150.0f, headC = 15.0f, headT = 40.0f;
    float factor = s;
    if (state == BalancerFalling) {
        spineK = 500.0f, spineC = 60.0f, spineT = 150.0f;
        headK = 250.0f, headC = 20.0f, headT = 50.0f;
    } else if (state == BalancerDown) {
        const float e = painTension(pain, s);
        spineK = 200.0f * e, spineC = 30.0f * e + 2.0f, spineT = 80.0f * e + 0.5f;
        headK = 60.0f * e, headC = 8.0f * e + 1.0f, headT = 20.0f * e + 0.5f;
        factor = 1.0f;
    } else if (state == BalancerDead) {
        spineK = 0.0f, spineC = 2.0f, spineT = 0.5f;
        headK = 0.0f, headC = 1.0f, headT = 0.5f;
        factor = 1.0f;
    }

    if (state == BalancerStepping) {
        bend += 0.1f + (rescueMode ? 0.03f * float(counters.steps) : 0.0f);
        const glm::vec3 k = chestInverse * stepDir;
        headYaw = std::clamp(std::atan2(k.x, k.z), -0.7f, 0.7f) * std::clamp(4.0f * captureOut, 0.0f, 1.0f);
        headPitch = 0.3f;
    } else if (state == BalancerFalling) {
        const glm::vec3 c = normalizeOr(xz(partRot[PartChest] * kZAxis), forward);
        const float n = glm::dot(c, fallDir);
        if (n > 0.35f) {
            bend = -0.1f, headYaw = 0.4f, headPitch = -0.4f;
        } else if (n < -0.35f) {
            bend = 0.6f, headPitch = 0.6f;
        } else {
            headYaw = 0.0f, headPitch = 0.2f;
        }
    } else if (state == BalancerDown || state == BalancerDead) {
        bend = 0.35f + 0.1f * std::sin(1.3f * t);
    }

    const glm::quat spine = normalizeQuat(xRot(bend * 0.5f) * zRot(side * 0.5f));
    setJointTarget(PartAbdomen, spine);
    setJointTarget(PartChest, spine);
    setJointTarget(PartHead, normalizeQuat(yRot(headYaw) * xRot(headPitch)));
    setStrengths(PartAbdomen, factor * spineK, factor * spineC, factor * spineT);
    setStrengths(PartChest, factor * spineK, factor * spineC, factor * spineT);
    setStrengths(PartHead, factor * headK, factor * headC, factor * headT);

    applyAssist(world, dt, wanted);
}

// ---------------------------------------------------------------------------
// Legs
// ---------------------------------------------------------------------------
void Balancer::driveLegs(World&, const glm::quat& pelvisWanted) {
    const float s = strength;
    const float t = counters.t;
    const glm::quat pelvis = partRot[PartPelvis];
    for (int k = 0; k < 2; ++k) {
        const int hip = k == 0 ? PartLeftThigh : PartRightThigh;
        const int knee = hip + 1;
        const int ankle = hip + 2;
        const float b = legStrength[size_t(k)] * s;
        const glm::vec3 h = partPos[PartPelvis] + pelvis * jointOffsetFromParent(hip);
        if (!partConnected[size_t(ankle)]) {
            setStrengths(hip, 1.0f, 1.0f, 0.5f);
            setStrengths(knee, 1.0f, 1.0f, 0.5f);
            setStrengths(ankle, 1.0f, 1.0f, 0.5f);
            continue;
        }
        if (state <= BalancerStepping) {
            const glm::quat shinInverse = glm::conjugate(partRot[size_t(knee)]);
            if (state == BalancerStepping && stepping && k == swingFoot) {
                const LimbSolution leg = legIk(h, swingPos, forward);
                setJointTarget(hip, glm::conjugate(pelvis) * leg.rotation);
                setHingeTarget(knee, leg.angle);
                const float toe = stepTime / stepDuration < 0.8f ? -0.12f : 0.0f;
                setJointTarget(ankle, normalizeQuat(shinInverse * yRot(yaw) * xRot(toe)));
                setStrengths(hip, 900.0f * b, 70.0f * b, 220.0f * b);
                setStrengths(knee, 400.0f * b, 25.0f * b, 150.0f * b);
                setStrengths(ankle, 60.0f * b, 5.0f * b, 30.0f * b);
            } else {
                const LimbSolution leg = legIk(h, feet[size_t(k)].ankle, forward);
                setJointTarget(hip, normalizeQuat(glm::conjugate(pelvisWanted) * leg.rotation));
                setHingeTarget(knee, 0.6f + 0.5f * legBuckle[size_t(k)]);
                setJointTarget(ankle, normalizeQuat(shinInverse * yRot(feet[size_t(k)].yaw)));
                setStrengths(hip, 900.0f * b, 110.0f * b, 250.0f * b);
                setStrengths(knee, kStanceKneeStiffness * b, kStanceKneeDamping * b, 160.0f * b);
                setStrengths(ankle, 120.0f * b, 12.0f * b, 25.0f * b);
            }
        } else if (state == BalancerFalling) {
            const float m = fallTimer < 0.3f ? 1.0f : 0.5f;
            const bool backwards = glm::dot(fallDir, forward) < -0.3f;
            setJointTarget(hip, xRot(backwards ? -1.0f : -0.6f));
            setHingeTarget(knee, backwards ? 1.2f : 0.9f);
            setJointTarget(ankle, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            setStrengths(hip, 300.0f * m * b, 40.0f * m * b, 90.0f * m * b);
            setStrengths(knee, 250.0f * m * b, 40.0f * m * b, 80.0f * m * b);
            setStrengths(ankle, 60.0f * b, 8.0f * b, 15.0f * b);
        } else {
            // Lying: a figure in pain slowly draws its legs up and down.
            const float l = dead ? 0.0f : painTension(pain, s);
            const float u = std::sin(2.1f * t + 2.0f * float(k));
            setJointTarget(hip, xRot(-0.7f - 0.35f * u));
            setHingeTarget(knee, 1.1f + 0.4f * u);
            setJointTarget(ankle, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            setStrengths(hip, 120.0f * l, 20.0f * l + 2.0f, 60.0f * l + 0.5f);
            setStrengths(knee, 100.0f * l, 15.0f * l + 2.0f, 40.0f * l + 0.5f);
            setStrengths(ankle, 30.0f * l, 5.0f * l + 1.0f, 8.0f * l + 0.5f);
        }
    }
}

// ---------------------------------------------------------------------------
// Arms
// ---------------------------------------------------------------------------
void Balancer::driveArms(World& world, float dt) {
    const float s = strength;
    const float t = counters.t;
    const Terrain& terrain = world.terrain;
    float r = std::clamp(4.0f * captureOut, 0.0f, 1.0f);
    if (state == BalancerStepping) r = std::max(r, 0.45f);
    armPhase += 2.0f * dt * kPi * (1.6f + 1.6f * r);

    // Which hand clutches the wound.
    const bool clutch = clutchActive();
    if (clutch) {
        const int mine = hitSide == 1 ? PartRightForearm : PartLeftForearm;
        const int other = hitSide == 1 ? PartLeftForearm : PartRightForearm;
        if (!partConnected[size_t(mine)] && partConnected[size_t(other)]) hitSide = 1 - hitSide;
    }

    const glm::quat chest = partRot[PartChest];
    const glm::vec3 chestLateral = chest * kXAxis;
    const glm::vec3 chestForward = normalizeOr(xz(chest * kZAxis), forward);

    // The time until the shoulders meet the ground, and the kind of fall.
    float impact = 1.0f;
    int fallKind = 0;  // 1 forwards, -1 backwards, 0 sideways
    if (state == BalancerFalling) {
        if (lengthXz(comVelSmooth) > 0.4f) {
            const float g = std::min(6.0f * dt, 1.0f);
            fallDir = normalizeOr(g * normalizeOr(xz(comVelSmooth), fallDir) + (1.0f - g) * fallDir, fallDir);
        }
        const glm::vec3 c = partPos[PartChest];
        const float drop = std::max(c.y - terrain.groundBelow(c + glm::vec3(0.0f, 0.3f, 0.0f)) - 0.14f, 0.0f);
        const float v = std::max(0.0f, -partVel[PartChest].y);
        const float sinLean = std::sin(lean);
        const float g = gravity * (airTime > 0.1f ? 1.0f : std::clamp(sinLean * sinLean + 0.2f, 0.2f, 1.0f));
        impact = std::clamp((std::sqrt(2.0f * g * drop + v * v) - v) / g, 0.03f, 0.9f);
        const float n = glm::dot(chestForward, fallDir);
        fallKind = n > 0.35f ? 1 : (n < -0.35f ? -1 : 0);
    }

    for (int k = 0; k < 2; ++k) {
        const int shoulder = k == 0 ? PartLeftUpperArm : PartRightUpperArm;
        const int elbow = shoulder + 1;
        const float e = k == 0 ? 1.0f : -1.0f;
        const glm::vec3 S = partPos[PartChest] + chest * jointOffsetFromParent(shoulder);
        const glm::vec3 hand = partPos[size_t(elbow)] + partRot[size_t(elbow)] * glm::vec3(0.0f, -0.16f, 0.0f);
        const bool clutching = clutch && (hitSide == 1 ? elbow == PartRightForearm : elbow == PartLeftForearm);

        if (!partConnected[size_t(elbow)] || state == BalancerDead) {
            setStrengths(shoulder, 1.0f, 1.0f, 0.5f);
            setStrengths(elbow, 1.0f, 0.5f, 0.5f);
            continue;
        }

        const bool bracing = state == BalancerFalling && fallTimer > 0.06f &&
                             !(clutching && (state != BalancerFalling || reactionSeverity >= 60.0f || impact > 0.45f));
        if (bracing) {
            // Reach for where the shoulder will meet the ground.
            const glm::vec3 shoulderVel = world.physics.pointVelocity(bodies[PartChest], S);
            const glm::vec3 s1 = S + impact * xz(shoulderVel);
            glm::vec3 reach;
            bool farArm = false;
            if (fallKind == 1) {
                reach = s1 + 0.14f * fallDir + 0.06f * e * chestLateral;
            } else if (fallKind == -1) {
                reach = s1 + 0.12f * fallDir + 0.2f * e * chestLateral;
            } else if (e * glm::dot(chestLateral, fallDir) > 0.0f) {
                reach = s1 + 0.16f * fallDir;
            } else {
                reach = partPos[PartHead] + 0.18f * chestForward + 0.1f * fallDir;
                farArm = true;
            }
            reach.y = terrain.groundBelow(glm::vec3(reach.x, partPos[PartChest].y + 0.3f, reach.z)) + 0.04f;
            if (farArm && impact > 0.2f) reach.y = partPos[PartHead].y - 0.05f;
            const glm::vec3 pole = e * chestLateral - glm::vec3(0.0f, 0.2f, 0.0f) - 0.2f * fallDir;
            const LimbSolution arm = armIk(S, reach, pole, 0.3f);
            setJointTarget(shoulder, glm::conjugate(chest) * arm.rotation);

            const float handHeight = hand.y - terrain.groundBelow(hand + glm::vec3(0.0f, 0.3f, 0.0f));
            if (handHeight < 0.06f) handDown[size_t(k)] = true;
            if (handDown[size_t(k)]) handDownTime[size_t(k)] += dt;
            if (handDown[size_t(k)] || impact <= 0.05f) {
                // The arm yields as it takes the weight.
                const float yield = 1.0f - 0.5f * std::clamp(handDownTime[size_t(k)] / 0.35f, 0.0f, 1.0f);
                setHingeTarget(elbow, std::max(arm.angle, -1.3f));
                setStrengths(shoulder, 200.0f * s, 35.0f * s, 110.0f * yield * s);
                setStrengths(elbow, 60.0f * s, 26.0f * s, 60.0f * yield * s);
            } else {
                setHingeTarget(elbow, arm.angle);
                setStrengths(shoulder, 300.0f * s, 25.0f * s, 110.0f * s);
                setStrengths(elbow, 160.0f * s, 10.0f * s, 55.0f * s);
            }
        } else if (clutching) {
            glm::vec3 w = woundPoint();
            if (state <= BalancerStepping) w.y = std::max(w.y, partPos[PartPelvis].y - 0.3f);
            const glm::vec3 pole = 0.6f * e * chestLateral - glm::vec3(0.0f, 1.0f, 0.0f) - 0.2f * chestForward;
            const LimbSolution arm = armIk(S, w, pole, 0.05f);
            setJointTarget(shoulder, glm::conjugate(chest) * arm.rotation);
            setHingeTarget(elbow, arm.angle);
            setStrengths(shoulder, 220.0f * s, 20.0f * s, 80.0f * s);
            setStrengths(elbow, 110.0f * s, 9.0f * s, 40.0f * s);
        } else if (state == BalancerFalling || state == BalancerDown) {
            const float z = std::sin(1.3f * float(k) + 1.7f * t);
            setJointTarget(shoulder, lookRotation(normalizeOr(glm::vec3(0.5f * e, -0.7f, 0.3f * z + 0.4f), -kUp), kZAxis));
            setHingeTarget(elbow, -1.2f - 0.4f * z);
            const float tension = painTension(pain, s);
            setStrengths(shoulder, 80.0f * tension, 10.0f * tension + 1.0f, 30.0f * tension + 0.5f);
            setStrengths(elbow, 40.0f * tension, 5.0f * tension + 0.5f, 18.0f * tension + 0.5f);
        } else {
            // Standing: the walking swing, spread out for balance as the capture point leaves the feet.
            const float g = k == 1 ? armPhase + 1.0995574f : armPhase;
            const float o = std::clamp(2.0f * r, 0.0f, 1.0f);
            const float p = std::clamp(1.2f * r - 0.2f, 0.0f, 1.0f);
            const float f = glm::dot(stepDir, forward) >= 0.0f ? -1.0f : 1.0f;
            glm::vec3 a(e * (0.55f * (1.0f - p) + 0.6f * p) * o + 0.12f * e * (1.0f - o),
                        (-std::cos(g) * p - 0.75f * (1.0f - p)) * o - (1.0f - o),
                        (f * std::sin(g) * p + 0.25f * (1.0f - p)) * o + 0.05f * (1.0f - o));
            if (state == BalancerStepping && std::fabs(glm::dot(stepDir, lateral)) > 0.7f) {
                a = e * glm::dot(stepDir, lateral) > 0.0f ? glm::vec3(0.8f * e, -0.6f, 0.1f) : glm::vec3(0.9f * e, 0.45f, 0.0f);
            }
            setJointTarget(shoulder, lookRotation(normalizeOr(a, -kUp), kZAxis));
            setHingeTarget(elbow, (-0.4f - 0.3f * std::sin(g)) * o - 0.25f * (1.0f - o));
            setStrengths(shoulder, 150.0f * s, 15.0f * s, 60.0f * s);
            setStrengths(elbow, 70.0f * s, 6.0f * s, 30.0f * s);
        }
    }
}

// ---------------------------------------------------------------------------
// Helping forces
// ---------------------------------------------------------------------------
float balancerSupportForce(float wantedHeight, float comHeight, float comVelY, float mass, float gravity) {
    const float lift =
        std::max(0.0f, (wantedHeight - comHeight) * 5000.0f + mass * 0.95f * gravity - comVelY * 900.0f);
    return std::min(mass * 1.3f * gravity, lift);
}

float footSupport(float supportForce, float weight, float lineUp, float legLength, float legStrength) {
    return smoothstep01(std::clamp((lineUp - 0.6f) / 0.12f, 0.0f, 1.0f)) * supportForce * weight / std::max(0.6f, lineUp) *
           (1.0f - smoothstep01(std::clamp((legLength - 0.648f) / 0.02f, 0.0f, 1.0f))) * legStrength;
}

glm::vec3 uprightAssistTorque(const glm::quat& wanted, const glm::quat& pelvis, const glm::vec3& spin, float lean,
                              bool balanced, float strength) {
    glm::quat error = wanted * glm::conjugate(pelvis);
    if (error.w < 0.0f) error = -error;
    const glm::vec3 axis(error.x, error.y, error.z);
    const float sine = glm::length(axis);
    const glm::vec3 e = sine > 1e-5f ? axis / sine * (2.0f * std::atan2(sine, error.w)) : glm::vec3(0.0f);
    const float cap = (1.0f - smoothstep01(std::clamp((lean - 0.35f) / 0.3f, 0.0f, 1.0f))) *
                      (balanced ? kAssistTorqueBalanced : kAssistTorqueStepping) * strength;
    return clampLength(glm::vec3(500.0f * e.x - 50.0f * spin.x, 0.0f, 500.0f * e.z - 50.0f * spin.z), cap);
}

void Balancer::applyAssist(World& world, float dt, const glm::quat& pelvisWanted) {
    Physics& physics = world.physics;
    const float s = strength;
    const bool standing = state <= BalancerStepping;
    if (state == BalancerStepping && stepping) feet[size_t(swingFoot)].contact = false;

    // Where the feet press and how the support is shared.
    const float w = state == BalancerStepping && !settled ? 0.35f : 1.0f;
    const glm::vec3 out = supportProjection(2.0f * capturePoint - supportPoint, w, true);
    leanPivot += clampLength(out - leanPivot, 2.5f * dt);

    const float upright = 1.0f - smoothstep01(std::clamp((lean - 0.5f) / 0.35f, 0.0f, 1.0f));
    float wanted = 0.0f;
    if (standing) {
        wanted = upright * s;
    } else if (state == BalancerFalling) {
        wanted = (1.0f - std::clamp(4.0f * fallTimer, 0.0f, 1.0f)) * 0.5f * s * upright;
    }
    supportScale += std::clamp(wanted - supportScale, -8.0f * dt, 4.0f * dt);

    // Vertical support through the feet.
    float allowance = 0.03f;
    if (state == BalancerStepping) allowance = 0.045f + (rescueMode ? 0.01f * float(counters.steps) : 0.0f);
    supportForce = balancerSupportForce(standHeight - allowance - (1.0f - s) * 0.06f, comHeight, comVel.y, mass, gravity) *
                   supportScale;
    if (supportForce > 1.0f && partConnected[PartPelvis] && partConnected[PartChest]) {
        for (int k = 0; k < 2; ++k) {
            const BalancerFoot& foot = feet[size_t(k)];
            if (!foot.contact || foot.weight <= 0.001f) continue;
            const int hip = k == 0 ? PartLeftThigh : PartRightThigh;
            const int part = k == 0 ? PartLeftFoot : PartRightFoot;
            const glm::vec3 p(foot.pressPoint.x, foot.groundHeight, foot.pressPoint.z);
            const glm::vec3 u = normalizeOr(com - p, kUp);
            const glm::vec3 hipPoint = partPos[PartPelvis] + partRot[PartPelvis] * jointOffsetFromParent(hip);
            const float legLength = glm::length(hipPoint - foot.ankle);
            const float push = footSupport(supportForce, foot.weight, u.y, legLength, legStrength[size_t(k)]);
            if (push <= 0.0f) continue;
            physics.addForceAt(bodies[PartPelvis], 0.6f * push * u, com);
            physics.addForceAt(bodies[PartChest], 0.4f * push * u, com);
            // Whatever share of the reaction the foot takes goes in at the
            // height of its centre of mass: put in at the sole, its sideways
            // part rocks the foot, and a rocking foot creeps along the ground.
            if (kSupportReactionOnFoot > 0.0f)
                physics.addForceAt(bodies[size_t(part)], -kSupportReactionOnFoot * push * u,
                                   glm::vec3(p.x, partPos[size_t(part)].y, p.z));
        }
    }

    // A torque that keeps the pelvis upright, fading out as the body clearly falls.
    if (standing && airTime < 0.05f) {
        const glm::vec3 torque = uprightAssistTorque(pelvisWanted, partRot[PartPelvis],
                                                     physics.angularVelocity(bodies[PartPelvis]), lean,
                                                     state == BalancerBalanced, s);
        physics.addTorque(bodies[PartPelvis], torque);
        assistSum += glm::length(torque);
        assistCount += 1.0f;
    }

    // The swing foot pulled onto its path.
    const int swingPart = swingFoot == 0 ? PartLeftFoot : PartRightFoot;
    if (state == BalancerStepping && stepping && partConnected[size_t(swingPart)]) {
        const int shin = swingPart - 1;
        const int hip = swingPart - 2;
        const glm::vec3 a = feet[size_t(swingFoot)].ankle;
        const glm::vec3 va = physics.pointVelocity(bodies[size_t(shin)], a);
        const glm::vec3 pull =
            clampLength((swingPos - a) * 5000.0f + (swingVel - va) * 150.0f, 520.0f) * legStrength[size_t(swingFoot)] * s;
        physics.addForceAt(bodies[size_t(shin)], pull, a);
        const glm::vec3 hipPoint = partPos[PartPelvis] + partRot[PartPelvis] * jointOffsetFromParent(hip);
        physics.addForceAt(bodies[PartPelvis], -pull, hipPoint);
    }

    // The clutching hand pulled onto the wound.
    const bool clutch = clutchActive();
    const int forearm = hitSide == 1 ? PartRightForearm : PartLeftForearm;
    if (clutch && partConnected[size_t(forearm)]) {
        const glm::vec3 hand = partPos[size_t(forearm)] + partRot[size_t(forearm)] * glm::vec3(0.0f, -0.16f, 0.0f);
        glm::vec3 wound = woundPoint();
        if (standing) wound.y = std::max(wound.y, partPos[PartPelvis].y - 0.3f);
        const glm::vec3 d = wound - hand;
        const float distance = glm::length(d);
        if (state != BalancerFalling || reactionSeverity >= 60.0f) {
            counters.minHandToWound = std::min(counters.minHandToWound, distance);
            if (distance < 0.1f) counters.pressTime += dt;
        }
        const bool ownArm = hitPart == forearm || hitPart == forearm - 1;
        if (distance < 0.3f && !ownArm) {
            const glm::vec3 relative =
                physics.pointVelocity(bodies[size_t(forearm)], hand) - physics.pointVelocity(bodies[size_t(hitPart)], hand);
            const glm::vec3 pull = clampLength(350.0f * d - 30.0f * relative, 90.0f) * s;
            physics.addForceAt(bodies[size_t(forearm)], pull, hand);
            physics.addForceAt(bodies[size_t(hitPart)], -pull, hand);
        }
    }
}
