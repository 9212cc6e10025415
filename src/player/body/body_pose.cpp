// The player's body pose (player/body/BodyPose.h): torso, legs, prone turn,
// the held weapon, both hands, the body's arms, the menu idle and the
// first-person arms.
#include "player/body/BodyPose.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "destruction/ObjectDamage.h"
#include "people/Person.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
const glm::vec3 kX(1.0f, 0.0f, 0.0f);
const glm::vec3 kZ(0.0f, 0.0f, 1.0f);
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);
// How far under the eye the driver's first-person arms hang from (m).
constexpr float kSeatedShoulderDrop = 0.25f;

float smooth01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}
float stage(float f, float a, float b) { return smooth01((f - a) / (b - a)); }
glm::quat rot(const glm::vec3& axis, float angle) { return glm::angleAxis(angle, axis); }
float fract(float x) { return x - std::floor(x); }

struct LegSide {
    int thigh;
    float side, phaseOffset, airH, airF, slideH, slideF, joltF;
};
constexpr LegSide kLegs[2] = {
    {PartLeftThigh, 1.0f, 0.0f, 0.3f, 0.12f, 0.04f, 0.62f, 0.42f},
    {PartRightThigh, -1.0f, 0.5f, 0.12f, -0.05f, 0.12f, 0.45f, 0.22f},
};
}  // namespace

float wrapAngleRemainder(float a) {
    if (!std::isfinite(a)) return 0.0f;
    return std::remainder(a, kTwoPi);
}

glm::vec3 yawForward(float yaw) { return glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)); }

CameraFraming thirdPersonFraming(float aim, float speed, const SaddleSeat& saddle, const DriverSeat& seat) {
    const float a = std::clamp(aim, 0.0f, 1.0f);
    const float b = 1.0f - a;
    if (seat.active) {
        // Farther back with speed; the tall and the long cars farther still.
        const float u = std::clamp(speed / 28.0f, 0.0f, 1.0f);
        if (!seat.isCar) return {0.75f * a + 0.5f * b, 0.3f, 2.0f * a + 3.3f * b + 1.3f * u * b};
        const float s = seat.carType == 1 ? 1.0f : seat.carType == 3 ? 0.5f : 0.0f;
        return {0.2f * b + 0.9f * a, 0.5f * a + b + 0.6f * s, 5.4f * b + 3.2f * a + 1.6f * u * b + 1.6f * s};
    }
    if (saddle.active) {
        // Higher and farther back, farther still with the mount's speed.
        const float u = std::clamp(speed / std::max(saddle.runSpeed, 0.1f), 0.0f, 1.0f);
        return {0.8f * a + b, 0.45f, 4.0f * b + 2.1f * a + 1.4f * u * b};
    }
    const float u = std::clamp((speed - 4.0f) * 0.25f, 0.0f, 1.0f);
    return {0.72f * a + 0.85f * b, 0.12f, 1.15f * a + 2.3f * b + 0.55f * u * b};
}

bool isOneHandedWeapon(int id, bool melee) {
    return melee || id == 0 || id == 13 || id == 15 || id == 16 || id == 25 || id == 26 || id == 27 || id == 28;
}

bool reloadHandPose(const ReloadHandInfo& info, const glm::mat4& m, const glm::vec3& rest, glm::vec3& out) {
    const float f = std::isfinite(info.progress) ? info.progress : 1.0f;
    const glm::vec3 mag = transformPoint(m, info.magazinePoint);
    const glm::vec3 belt = kMagazineBeltPoint;
    if (info.rocketStyle) {
        const glm::vec3 push = transformPoint(m, info.magazinePoint + glm::vec3(0.0f, 0.0f, 0.12f));
        if (f < 0.3f) out = glm::mix(rest, belt, stage(f, 0.0f, 0.3f));
        else if (f < 0.55f) out = glm::mix(belt, mag, stage(f, 0.3f, 0.55f));
        else if (f < 0.72f) out = glm::mix(mag, push, stage(f, 0.55f, 0.72f));
        else out = glm::mix(push, rest, stage(f, 0.72f, 1.0f));
        return info.showsRocket && f > 0.3f && f < 0.7f;
    }
    const glm::vec3 pulledOut = mag + glm::vec3(0.0f, -0.13f, 0.03f);
    if (f < 0.14f) {
        out = glm::mix(rest, mag, stage(f, 0.0f, 0.14f));
        return false;
    }
    if (f < 0.28f) {
        out = glm::mix(mag, pulledOut, stage(f, 0.14f, 0.28f));
        return true;
    }
    if (f < 0.48f) {
        out = glm::mix(pulledOut, belt, stage(f, 0.28f, 0.48f));
        return false;
    }
    if (f < 0.66f) {
        out = glm::mix(belt, mag, stage(f, 0.48f, 0.66f));
        return true;
    }
    if (f < 0.72f) {
        out = mag;
    } else if (!info.fromEmpty) {
        out = glm::mix(mag, rest, stage(f, 0.72f, 1.0f));
    } else {
        const glm::vec3 handle = transformPoint(m, info.chargingHandle);
        const glm::vec3 pulled = transformPoint(m, info.chargingHandle + glm::vec3(0.0f, 0.0f, 0.065f));
        if (f < 0.84f) out = glm::mix(mag, handle, stage(f, 0.72f, 0.84f));
        else if (f < 0.9f) out = glm::mix(handle, pulled, stage(f, 0.84f, 0.9f));
        else out = glm::mix(pulled, rest, stage(f, 0.9f, 1.0f));
    }
    return false;
}

void poseBody(const BodyPoseInput& in, BodyPoseResult& out) {
    BodyPoseArrays& pose = out.body;
    auto& P = pose.position;
    auto& R = pose.rotation;

    // 1. Weights.
    const float tp = in.menuOverWorld ? 1.0f : std::clamp(in.thirdPersonBlend, 0.0f, 1.0f);
    const glm::quat qBody = rot(kUp, in.bodyYaw);
    const glm::vec3 bodyFwd = qBody * kZ;
    const glm::vec3 bodyLeft = qBody * kX;
    const glm::vec3 viewFlat = yawForward(in.yaw);
    const float down = std::clamp(-std::sin(in.pitch), 0.0f, 1.0f);

    // 2. Root under the eye, or at the feet in the third-person view. The eye
    // sits at the front of the head, so the body stands back from it, the more
    // the lower the view, as in the saddle and the seat: stood ahead of the eye,
    // the chest filled a lowered view and hid the legs and whatever bit them.
    const float fwdShift = (0.12f + 0.2f * down) * (1.0f - tp);
    glm::vec3 root = in.eye - kUp * (1.62f + 0.06f * down * (1.0f - tp)) - viewFlat * fwdShift;
    if (tp > 0.001f) root = glm::mix(root, in.playerPosition, tp);
    root += in.viewOffset * tp;
    out.root = root;

    // 3. Sway, or the seat's tilt while driving.
    const DriverSeat& seat = in.driver;
    const bool driving = seat.active;
    glm::quat q0 = kIdentity;
    const glm::vec3 sway = in.swayVector * tp;
    const glm::vec3 swayAxis = glm::cross(kUp, sway);
    if (glm::length(sway) > 0.001f && glm::length(swayAxis) > 1e-6f)
        q0 = rot(glm::normalize(swayAxis), std::min(glm::length(sway), 0.5f));
    if (driving) q0 = seat.bodyRotation;

    // 4. Movement weights.
    const float runTP = driving ? 0.0f : std::clamp(0.125f * in.moveSpeed, 0.0f, 1.0f) * tp;
    const float turnStep = (in.turnStepTime > 0.0f && in.moveSpeed < 0.8f) ? 0.4f : 0.0f;
    const float air = std::clamp(in.airborneBlend, 0.0f, 1.0f);
    const float W = (in.menuOverWorld || driving) ? 0.0f : std::clamp(in.moveSpeed / 0.8f, 0.0f, 1.0f) * (1.0f - air);
    const float stride = std::clamp(0.3f * in.moveSpeed + 0.3f, 0.3f, 1.2f);
    const float phi = in.walkPhase;
    const float cycle = std::sin(kTwoPi * phi);
    // In the saddle: the mount's forward and side (the side is the body's
    // left), how far the climb has got and how fast the mount goes.
    const SaddleSeat& saddle = in.saddle;
    const bool riding = saddle.active && !driving;
    const bool seated = riding || driving;
    const glm::vec3 rideFwd = yawForward(saddle.heading);
    const glm::vec3 rideSide(std::cos(saddle.heading), 0.0f, -std::sin(saddle.heading));
    const float climb = driving ? smooth01(seat.mountTime / 0.45f) : riding ? smooth01(saddle.mountTime / 0.55f) : 1.0f;
    // Slow on the motorbike, the left foot goes down beside it.
    const float footDown = (driving && !seat.isCar) ? (1.0f - std::clamp(seat.speed / 1.2f, 0.0f, 1.0f)) * climb : 0.0f;
    const float speedF = std::clamp(saddle.speed / std::max(saddle.runSpeed, 0.1f), 0.0f, 1.0f);
    const float bounce = std::sin(kTwoPi * saddle.gaitPhase * (saddle.gait == 2 ? 1.0f : 2.0f)) * std::min(saddle.speed, 1.0f);

    // 5. Pelvis.
    R[0] = q0 * qBody * rot(kUp, 0.12f * W * cycle) * rot(kZ, 0.04f * W * cycle);
    const float h = 0.868f -
                    (0.02f + 0.03f * W + 0.06f * air + 0.36f * in.crouchBlend + 0.55f * in.slideBlend +
                     0.22f * tp * in.landingDip + 0.1f * tp * in.stopJolt) -
                    0.03f * W * (0.5f - 0.5f * std::cos(2.0f * kTwoPi * phi));
    P[0] = root + q0 * glm::vec3(0.0f, h, 0.0f);
    float lean = 0.0f;
    if (driving) {
        // Sat on the seat (risen over it while getting in), leaning toward the
        // controls and with the vehicle's sway.
        P[0] = seat.seat + kUp * (0.12f * std::sin(kPi * climb)) + in.viewOffset - seat.forward * ((1.0f - tp) * seat.backOffset) +
               seat.side * (0.03f * footDown);
        lean = glm::mix(0.3f, 1.0f, tp) * (seat.seatLean + seat.vehicleLean);
        R[0] = seat.pelvisRotation * rot(kX, 0.3f * lean);
    } else if (riding) {
        // Sat in the saddle, bouncing with the gait, leaning into speed and turns.
        P[0] = saddle.point + kUp * (0.3f * std::sin(kPi * climb) + 0.035f * bounce * (speedF + 0.4f) + 0.1f) + in.viewOffset -
               viewFlat * fwdShift;
        lean = glm::mix(0.2f, 1.0f, tp) * (0.28f * speedF + 0.06f + 0.05f * bounce);
        R[0] = qBody * rot(kZ, -0.22f * saddle.turnRate * (speedF + 0.3f)) * rot(kX, 0.3f * lean);
    }

    // 6. Upper-body yaw, weapon hand, reload bend, look.
    float yawDiff = wrapAngleRemainder(in.yaw - in.bodyYaw);
    float upperYaw = riding ? in.bodyYaw + std::clamp(yawDiff, -1.6f, 1.6f) : in.yaw;
    float k = 1.0f;
    if (driving) {
        // The hands on the controls hold the shoulders square to the seat.
        const float handsOff = std::max(seat.rightOffWheel, seat.leftOffWheel);
        yawDiff = std::clamp(yawDiff, -1.3f, 1.3f);
        upperYaw = in.bodyYaw + yawDiff * glm::mix(0.2f, 1.0f, handsOff);
        k = handsOff;
    }
    const bool oneHanded = isOneHandedWeapon(in.weaponId, in.melee);
    const float hand = oneHanded ? -0.08f : -0.32f;
    const float bend =
        in.reloading ? std::sin(kPi * std::clamp(in.reloadTimer / std::max(in.reloadDuration, 0.05f), 0.0f, 1.0f)) * tp : 0.0f;
    const float look = std::min(0.35f, -in.pitch);

    // 7-9. Abdomen, chest (breathing), head.
    const float abdomenPitch = 0.2f * look * k + 0.04f * W + 0.5f * lean;
    const float turned = driving ? wrapAngleRemainder(upperYaw - in.bodyYaw) : yawDiff;
    const float abdomenYaw = 0.4f * hand * k + 0.4f * turned - (1.0f + runTP) * 0.1f * W * cycle;
    attachPart(pose, 1, q0 * qBody * rot(kUp, abdomenYaw) * rot(kX, abdomenPitch));
    const float chestPitch = 0.012f * std::sin(2.0f * in.clock) + 0.45f * look * k + 0.07f * W + lean + 0.1f * tp * in.landingDip;
    attachPart(pose, 2, q0 * rot(kUp, hand * k + upperYaw) * rot(kX, chestPitch));
    attachPart(pose, 3, glm::slerp(kIdentity, q0, 0.35f) * rot(kUp, in.yaw) * rot(kX, 0.32f * bend + 0.9f * look));

    // 10. Legs.
    for (const LegSide& leg : kLegs) {
        const float f = fract(phi + leg.phaseOffset);
        float fwd = 0.0f, lift = 0.0f, toe = 0.0f;
        if (f < 0.5f) {
            fwd = stride / 2.0f - 2.0f * f * stride;
        } else {
            const float g = 2.0f * (f - 0.5f);
            fwd = (0.5f - 0.5f * std::cos(kPi * g)) * stride - stride / 2.0f;
            lift = 0.14f * std::sin(kPi * g);
            toe = -0.35f * std::sin(kTwoPi * g);
        }
        float height = 0.0f, forward = 0.0f;
        if (in.menuOverWorld) {
            toe = 0.0f;
        } else {
            const float step = std::max(turnStep, W);
            toe *= step;
            const float jolt = tp * in.stopJolt;
            const float sl = in.slideBlend;
            height = (((0.7f * runTP + 1.0f) * step * lift * (1.0f - air) + air * leg.airH) * (1.0f - sl) + sl * leg.slideH) *
                     (1.0f - jolt);
            forward = ((fwd * step * (1.0f - air) + air * leg.airF) * (1.0f - sl) + sl * leg.slideF) * (1.0f - jolt) + jolt * leg.joltF;
        }
        const int thigh = leg.thigh, shin = thigh + 1, foot = thigh + 2;
        const glm::vec3 hip = P[0] + R[0] * jointOffsetFromParent(thigh);
        glm::vec3 target = root + in.lastMoveDirection * forward + bodyLeft * (0.112f * leg.side) + kUp * (height + 0.112f);
        glm::vec3 kneeHint = bodyFwd;
        if (driving) {
            // On the pedals or the foot pegs, knees up in a car, forward on the bike.
            glm::vec3 seatTarget = (leg.side > 0.0f ? seat.leftFoot : seat.rightFoot) + seat.up * 0.112f;
            toe = seat.isCar ? -0.3f : 0.12f;
            if (leg.side > 0.0f && footDown > 0.001f) {
                glm::vec3 beside = seat.seat + seat.side * 0.27f + seat.forward * 0.12f;
                beside.y = seat.floor + 0.162f;
                seatTarget = glm::mix(seatTarget, beside, footDown);
                toe = glm::mix(toe, 0.55f, footDown);
            }
            const float ahead = seat.isCar ? 0.4f : 1.0f;
            const float raised = seat.isCar ? 1.0f : 0.4f;
            kneeHint = ahead * seat.forward + raised * seat.up + seat.side * (leg.side * 0.3f * climb);
            kneeHint = glm::length(kneeHint) > 1e-6f ? glm::normalize(kneeHint) : bodyFwd;
            target = glm::mix(target, seatTarget, climb);
            toe *= climb;
        } else if (riding) {
            // Astride: the feet hang either side of the mount, knees forward.
            const float spread = 0.5f * saddle.bodyWidth + 0.07f;
            const glm::vec3 seatTarget = P[0] + rideSide * (leg.side * spread) - kUp * 0.6f + rideFwd * 0.1f;
            kneeHint = 0.8f * rideFwd + rideSide * (leg.side * 0.9f * climb);
            kneeHint = glm::length(kneeHint) > 1e-6f ? glm::normalize(kneeHint) : bodyFwd;
            toe = -0.2f * climb;
            target = glm::mix(target, seatTarget, climb);
        }
        const glm::vec3 knee = solveLeg(hip, target, kneeHint, bodyFwd);
        R[size_t(thigh)] = lookRotation(knee - hip, bodyFwd);
        P[size_t(thigh)] = hip - R[size_t(thigh)] * jointOffsetInPart(thigh);
        R[size_t(shin)] = lookRotation(target - knee, bodyFwd);
        P[size_t(shin)] = knee - R[size_t(shin)] * jointOffsetInPart(shin);
        R[size_t(foot)] = (driving ? seat.bodyRotation * qBody : qBody) * rot(kX, toe);
        P[size_t(foot)] = target - R[size_t(foot)] * jointOffsetInPart(foot);
    }

    // 11. Prone: the body turned forward about its left axis, the head ahead.
    const float G = std::clamp(in.proneBlend, 0.0f, 1.0f);
    if (G > 0.001f && !seated) {
        const glm::quat T = rot(bodyLeft, 1.5f * G);
        const glm::quat headBefore = R[3];
        for (int j = 0; j < kSkeletonPartCount; ++j) {
            if (j >= 4 && j <= 7) continue;
            P[size_t(j)] = root + T * (P[size_t(j)] - root) + kUp * (0.14f * G) - bodyFwd * (1.4f * G);
            R[size_t(j)] = T * R[size_t(j)];
        }
        attachPart(pose, 3, glm::slerp(T * headBefore, headBefore, G));
    }

    // Held weapon and hands (arms, steps 1 to 8).
    const glm::vec3 chestFwd = R[2] * kZ;
    const glm::vec3 chestX = R[2] * kX;
    const glm::vec3 shoulderR = P[2] + R[2] * jointOffsetFromParent(PartRightUpperArm);
    const glm::vec3 shoulderL = P[2] + R[2] * jointOffsetFromParent(PartLeftUpperArm);

    glm::vec3 d = in.viewDirection;
    {
        const float e = in.dashBlend * tp;
        const float s = (1.0f - in.dashBlend) * in.sprintBlend * tp;
        if (e + s > 0.001f && !seated) {
            const glm::vec3 low = glm::normalize(0.55f * bodyFwd - 0.7f * kUp + 0.5f * bodyLeft);
            const glm::vec3 raised = glm::normalize(0.35f * bodyFwd + 0.9f * kUp);
            const glm::vec3 mixed = ((1.0f - s) * d + s * low) * (1.0f - e) + e * raised;
            if (glm::length(mixed) > 1e-6f) d = glm::normalize(mixed);
        }
    }
    const glm::vec3 zw = -d;
    glm::vec3 xw(-d.z, 0.0f, d.x);
    xw = glm::length(xw) < 0.001f ? kX : glm::normalize(xw);
    const glm::vec3 yw = glm::cross(zw, xw);
    const float reach = (!oneHanded && in.weaponId != 0) ? 0.2f : 0.42f;
    const glm::vec3 anchor = shoulderR + chestFwd * 0.06f + chestX * 0.07f +
                             kUp * (0.03f + 0.035f * runTP * std::sin(2.0f * kTwoPi * phi));
    glm::vec3 offset = in.rightGrip + glm::vec3(0.0f, 0.03f, reach);
    if (!oneHanded && in.hasStock) offset = in.stockPoint;
    glm::mat4 frame(1.0f);
    frame[0] = glm::vec4(xw, 0.0f);
    frame[1] = glm::vec4(yw, 0.0f);
    frame[2] = glm::vec4(zw, 0.0f);
    glm::mat4 M = glm::translate(glm::mat4(1.0f), anchor) * frame * glm::translate(glm::mat4(1.0f), -offset);
    if (in.meleeSwingActive) M = in.meleeSwing;
    glm::vec3 RH = transformPoint(M, in.rightGrip);
    glm::vec3 LH = transformPoint(M, in.leftGrip);
    out.weaponMatrix = M;

    constexpr int kFists = 22;
    if (in.weaponId == kFists) {
        RH = P[2] + chestFwd * 0.34f - chestX * 0.16f + kUp * 0.12f;
        LH = P[2] + chestFwd * 0.38f + chestX * 0.14f + kUp * 0.14f;
        glm::vec3& striking = in.punchRightHand ? RH : LH;
        striking = glm::mix(striking, P[2] + d * 0.78f + kUp * 0.15f, std::clamp(in.punchExtension, 0.0f, 1.0f));
    }

    out.magazineShown = false;
    if (in.reloading && tp > 0.5f && in.weaponId != kFists && !in.melee) {
        const glm::vec3 g = in.rightGrip;
        const glm::mat4 bent = glm::translate(glm::mat4(1.0f), -kUp * (0.07f * bend)) * M * glm::translate(glm::mat4(1.0f), g) *
                               glm::mat4_cast(rot(kZ, 0.45f * bend) * rot(kX, 0.3f * bend)) * glm::translate(glm::mat4(1.0f), -g);
        out.weaponMatrix = bent;
        RH = transformPoint(bent, g);
        LH = transformPoint(bent, in.leftGrip);
        if (in.shellByShell) {
            const float u = std::clamp(in.reloadTimer / std::max(in.tableReloadTime, 0.05f), 0.0f, 1.0f);
            LH = glm::mix(LH, transformPoint(bent, in.reload.magazinePoint), std::sin(kPi * u));
        } else {
            const glm::vec3 headEye = P[3] + kUp * 0.05f;
            const glm::mat4 V = glm::lookAt(headEye, headEye + chestFwd, kUp);
            glm::vec3 hold(0.0f);
            out.magazineShown = reloadHandPose(in.reload, V * bent, transformPoint(V, LH), hold);
            LH = transformPoint(glm::inverse(V), hold);
        }
        out.magazinePoint = LH;
    }

    // On the wheel or the bars, each hand as far as it has not left them.
    if (driving) {
        RH = glm::mix(seat.rightHand, RH, seat.rightOffWheel);
        LH = glm::mix(seat.leftHand, LH, seat.leftOffWheel);
    }

    // Reins: both hands with bare fists (until a punch is under way), the
    // free left hand with a one-handed weapon.
    out.reinsHeld = riding;
    out.reinsPoint = glm::vec3(0.0f);
    if (riding) {
        out.reinsPoint = P[0] + rideFwd * 0.5f + kUp * 0.16f;
        if (in.weaponId == kFists && in.punchExtension < 0.05f) {
            LH = out.reinsPoint + rideSide * 0.07f;
            RH = out.reinsPoint - rideSide * 0.07f;
        } else if (in.weaponId != kFists && oneHanded && !in.reloading) {
            LH = out.reinsPoint + rideSide * 0.04f;
            out.reinsPoint = LH;
        }
    }

    glm::vec3 poleR = -kUp - chestX * 0.8f;
    out.armStretch[1] = solveArmIK(kUp, pose, PartRightUpperArm, shoulderR, RH, poleR, 1.0f, chestFwd, chestFwd);
    glm::vec3 poleL = chestX * 0.5f - kUp;
    out.armStretch[0] = solveArmIK(kUp, pose, PartLeftUpperArm, shoulderL, LH, poleL, 1.0f, chestFwd, chestFwd);

    // 12. Menu idle: standing, breathing, arms hanging.
    if (in.menuOverWorld && !seated) {
        attachPart(pose, 1, qBody);
        attachPart(pose, 2, qBody * rot(kX, 0.015f * std::sin(1.6f * in.clock)));
        attachPart(pose, 3, qBody * rot(kX, 0.02f * std::sin(1.6f * in.clock + 0.6f)));
        for (const int arm : {int(PartLeftUpperArm), int(PartRightUpperArm)}) {
            const glm::vec3 shoulder = P[2] + R[2] * jointOffsetFromParent(arm);
            const float s = glm::dot(shoulder - P[2], bodyLeft) > 0.0f ? 1.0f : -1.0f;
            const float armReach = (skeletonPart(arm).pivot.y - skeletonPart(arm + 1).pivot.y + 6.0f) * kSkeletonUnit * 0.97f;
            const glm::vec3 target = shoulder + glm::normalize(0.45f * s * bodyLeft - 0.9f * kUp) * armReach;
            glm::vec3 pole = -bodyFwd;
            out.armStretch[arm == PartLeftUpperArm ? 0 : 1] = solveArmIK(kUp, pose, arm, shoulder, target, pole, 1.0f, bodyFwd, bodyFwd);
        }
    }

    // First-person arms, solved in camera space.
    const glm::mat4 Ci = glm::inverse(in.view);
    out.viewLeftHandPoint = transformPoint(Ci, in.viewLeftHand);
    out.viewMagazineShown = in.viewMagazine;
    const float a = std::clamp(in.aimBlend, 0.0f, 1.0f);
    glm::vec3 camShoulderR = glm::mix(glm::vec3(0.3f, -0.46f, 0.06f), glm::vec3(0.36f, -0.56f, 0.1f), a);
    glm::vec3 camShoulderL = glm::mix(glm::vec3(-0.2f, -0.46f, -0.04f), glm::vec3(-0.3f, -0.56f, -0.02f), a);
    glm::vec3 viewRight = in.viewRightHand;
    glm::vec3 viewLeft = in.viewLeftHand;
    if (driving) {
        // The body's shoulders and the grips, as far as each hand is on the
        // controls, seen from the eye settled in the seat: while the view still
        // glides in from where the player stood, the body and the wheel are
        // metres from the eye and arms reaching from them would sweep across
        // the view. Taken from the settled eye they hold the wheel below it
        // from the first frame in the seat.
        const glm::mat4 settled = in.view * glm::translate(glm::mat4(1.0f), seat.eyeGlide);
        // The seated eye sits low in the body, only a hand over its shoulders
        // (less while the body climbs over the seat): arms hung from there
        // would cross the view at face height whenever the look turns from the
        // wheel. They hang from shoulders at least a standing shoulder's drop
        // under the eye instead.
        const glm::vec3 settledEye = in.eye - seat.eyeGlide;
        const auto underEye = [&](const glm::vec3& shoulder) {
            const float over = glm::dot(shoulder - settledEye, seat.up) + kSeatedShoulderDrop;
            return shoulder - seat.up * std::max(over, 0.0f);
        };
        camShoulderR = glm::mix(transformPoint(settled, underEye(shoulderR)), camShoulderR, 0.6f * seat.rightOffWheel);
        camShoulderL = glm::mix(transformPoint(settled, underEye(shoulderL)), camShoulderL, 0.6f * seat.leftOffWheel);
        viewRight = glm::mix(transformPoint(settled, seat.rightHand), viewRight, seat.rightOffWheel);
        viewLeft = glm::mix(transformPoint(settled, seat.leftHand), viewLeft, seat.leftOffWheel);
        if (seat.leftOffWheel < 0.5f) out.viewMagazineShown = false;
        out.viewLeftHandPoint = transformPoint(Ci, viewLeft);
    }
    BodyPoseArrays scratch;
    glm::vec3 fpPoleR(0.6f + 0.4f * a, -1.0f, 0.3f);
    out.viewArmStretch[1] = solveArmIK(kUp, scratch, PartRightUpperArm, camShoulderR, viewRight, fpPoleR, 1.15f,
                                       glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, -0.3f));
    glm::vec3 fpPoleL(-0.5f - 0.5f * a, -1.0f, 0.2f);
    out.viewArmStretch[0] = solveArmIK(kUp, scratch, PartLeftUpperArm, camShoulderL, viewLeft, fpPoleL, 1.15f,
                                       glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, -0.3f));
    const glm::quat ciRotation = glm::quat_cast(glm::mat3(Ci));
    for (int k4 = 0; k4 < 4; ++k4) {
        out.viewArmPositions[size_t(k4)] = transformPoint(Ci, scratch.position[size_t(4 + k4)]);
        out.viewArmRotations[size_t(k4)] = ciRotation * scratch.rotation[size_t(4 + k4)];
    }
}

bool bodyPartShown(int pass, int part, float eyeHeight, float proneBlend, bool kicking) {
    const bool lowEye = eyeHeight < 1.3f;
    if (pass == 1) {
        if (lowEye || (part >= PartHead && part <= PartRightForearm)) return false;
        if (kicking && part >= PartRightThigh) return false;
        return true;
    }
    if (pass == 0) return !(lowEye && proneBlend < 0.5f);
    return true;
}

void playerLaserBoxes(const glm::vec3& start, const glm::vec3& d, float length, ModelInstance out[2]) {
    const glm::vec4 colour(1.0f, 0.1f, 0.06f, 3.0f);
    // The shortest turn of +Z onto d; straight back is a half turn about -Y.
    const glm::quat turn = glm::dot(d, kZ) < -0.9999f ? glm::angleAxis(kPi, glm::vec3(0.0f, -1.0f, 0.0f)) : glm::quat(kZ, d);
    out[0].model = glm::scale(glm::translate(glm::mat4(1.0f), start + d * (length / 2.0f)) * glm::mat4_cast(turn),
                              glm::vec3(0.004f, 0.004f, length));
    out[0].color = colour;
    out[1].model = glm::scale(glm::translate(glm::mat4(1.0f), start + d * (length - 0.01f)), glm::vec3(0.02f + 0.0012f * length));
    out[1].color = colour;
}
