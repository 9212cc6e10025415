// The robot's walker: every frame the 16 parts are placed around the character
// that moves: the body turns toward the view, the gait follows the ground
// speed, the feet are planted by a two-bone solve, the arms swing or strike,
// and during a transformation the parts fold into the car.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "audio/Audio.h"
#include "robot/RobotRules.h"
#include "world/CharacterController.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265358979f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

glm::quat rotX(float a) { return glm::angleAxis(a, glm::vec3(1.0f, 0.0f, 0.0f)); }
glm::quat rotY(float a) { return glm::angleAxis(a, glm::vec3(0.0f, 1.0f, 0.0f)); }
glm::quat rotZ(float a) { return glm::angleAxis(a, glm::vec3(0.0f, 0.0f, 1.0f)); }
float fract(float x) { return x - std::floor(x); }

}  // namespace

// Heading, gait, drop and airBlend are eased state kept between frames, while the part positions
// and rotations are built anew from the pelvis up. The order matters: waist, chest and head hang
// on the pelvis, the arms on the chest, and the palm points come after any fold.
void World::updateRobotPose(float dt) {
    using robot::smoothstep01;
    RobotState& r = robot;
    const glm::vec3 p = playerPosition();
    const glm::vec3 v = player.velocity;
    const float t = time.clock;
    const bool dead = player.dead;
    const bool onGround = player.character && player.character->isSupported();
    const int grab = robotGrabState();
    const float a = r.actionTime;

    // 1. Heading.
    const float s = std::sqrt(v.x * v.x + v.z * v.z);
    const bool busy = grab != 0 || r.action != RobotAction::None;
    r.heading = robot::turnHeading(r.heading, player.yaw, s, busy, dt);

    // 2. Gait.
    const float stride = std::clamp(0.55f + 0.2f * s, 0.55f, 1.9f);
    // One cycle covers two strides, so at this rate a planted foot slides back under the body as
    // fast as the robot advances and seems to stay put. At speed 2 the stride is 0.95 and the
    // phase gains 1.05 cycles a second. In the air it stands still.
    if (onGround) r.gaitPhase = fract(r.gaitPhase + s / (2.0f * stride) * dt);
    // The factor is capped at 1 so that a long frame lands on the target instead of passing it;
    // airBlend and bodyDrop are eased the same way.
    r.gaitSpeed += (s - r.gaitSpeed) * std::min(8.0f * dt, 1.0f);
    if (s > 0.2f) r.moveDirection = glm::vec3(v.x, 0.0f, v.z) / s;
    r.airBlend += ((onGround ? 0.0f : 1.0f) - r.airBlend) * std::min(6.0f * dt, 1.0f);

    // 3. Body drop.
    float drop = 0.0f;
    if (dead) {
        drop = 0.6f;
    } else {
        float moveDrop = 0.0f;
        if (r.action == RobotAction::RipEarth) moveDrop = 0.42f * std::sin(kPi * std::clamp(a / 0.6f, 0.0f, 1.0f));
        if (r.action == RobotAction::GroundPound)
            moveDrop = a < 0.25f ? 0.05f : 0.4f * std::sin(kPi * std::clamp(2.0f * (a - 0.25f), 0.0f, 1.0f));
        drop = std::max(0.5f * r.landingDip, moveDrop);
    }
    r.bodyDrop += (drop - r.bodyDrop) * std::min(14.0f * dt, 1.0f);

    // 4. Factors.
    const float w = std::clamp(r.gaitSpeed / 1.2f, 0.0f, 1.0f) * (1.0f - r.airBlend);
    const float rho = std::clamp((r.gaitSpeed - 4.8f) / 3.0f, 0.0f, 1.0f) * (1.0f - r.airBlend);
    const float ph = 2.0f * kPi * r.gaitPhase;
    const glm::quat B = rotY(r.heading);
    const glm::vec3 bodyForward = B * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 bodySide = B * glm::vec3(1.0f, 0.0f, 0.0f);

    // 5. Pelvis.
    auto& pos = r.partPositions;
    auto& rot = r.partRotations;
    rot[RobotPelvis] = B * rotY(0.1f * w * std::sin(ph)) * rotZ(0.05f * w * std::sin(ph));
    // The bob uses twice the phase, so the pelvis dips once for each foot. It stands about 1.12
    // above the character's position at rest, and bodyDrop comes off directly.
    const float h = 1.12f - 0.04f * w - 0.05f * r.airBlend - r.bodyDrop -
                    (0.5f - 0.5f * std::cos(2.0f * ph)) * (0.05f + 0.04f * std::clamp(r.gaitSpeed / 8.0f, 0.0f, 1.0f)) * w +
                    0.01f * std::sin(1.7f * t);
    pos[RobotPelvis] = p + glm::vec3(0.0f, h, 0.0f);

    // 6. Lean and twist.
    const float yawOff = robot::wrapAngle(player.yaw - r.heading);
    const float tau0 = 0.5f * yawOff;
    float tau = tau0;
    float lambda = 0.25f * std::min(-player.pitch, 0.5f) * (1.0f - rho) + 0.2f * rho + 0.1f * w + 1.1f * r.bodyDrop;
    if (r.action == RobotAction::Punch) {
        // The punch curve goes from 0 back to -1 at 0.12, through to +1 at 0.2, and home to 0 at
        // 0.42. The chest thus first turns the punching shoulder back and then drives it forward.
        float c;
        if (a < 0.12f) c = -smoothstep01(a / 0.12f);
        else if (a < 0.24f) c = 2.0f * smoothstep01((a - 0.12f) / 0.08f) - 1.0f;
        else c = 1.0f - smoothstep01((a - 0.24f) / 0.18f);
        tau += (r.punchSide ? -0.4f : 0.4f) * c;
        lambda += 0.12f * std::max(c, 0.0f);
    } else if (r.action == RobotAction::Roar) {
        lambda -= 0.35f * std::sin(kPi * std::clamp(a / 1.3f, 0.0f, 1.0f));
    }
    if (dead) lambda += 0.7f;

    // 7. Waist, chest, head.
    rot[RobotWaist] = B * rotY(0.4f * tau) * rotX(0.5f * lambda);
    pos[RobotWaist] = pos[RobotPelvis];
    rot[RobotChest] = B * rotY(tau) * rotX(lambda + 0.015f * std::sin(1.3f * t));
    pos[RobotChest] = pos[RobotWaist] + rot[RobotWaist] * glm::vec3(0.0f, 0.28f, 0.0f);
    pos[RobotHead] = pos[RobotChest] + rot[RobotChest] * glm::vec3(0.0f, 0.58f, 0.0f);
    // The head makes up what the chest twist leaves of the view offset, at most 0.9 radians. With
    // an offset of 1.0 the chest turns 0.5 and the head 0.5 more, and a punch's twist is countered
    // in the same way.
    rot[RobotHead] = B * rotY(tau + std::clamp(yawOff - tau, -0.9f, 0.9f)) *
                     rotX(std::clamp(-player.pitch, -0.6f, 0.7f) - 0.6f * lambda);

    // 8. Legs.
    for (int leg = 0; leg < 2; ++leg) {
        const float side = leg == 0 ? 1.0f : -1.0f;
        const int k = leg == 0 ? RobotLeftThigh : RobotRightThigh;
        const glm::vec3 hip = pos[RobotPelvis] + rot[RobotPelvis] * glm::vec3(0.14f * side, -0.04f, 0.0f);
        const float q = fract(r.gaitPhase + (leg == 0 ? 0.0f : 0.5f));
        float f, lift, toe;
        // Second half of the cycle: the foot swings from half a stride behind to half a stride
        // ahead, lifted by up to 0.2 in the middle.
        if (q >= 0.5f) {
            const float u = 2.0f * (q - 0.5f);
            f = (0.5f - 0.5f * std::cos(kPi * u)) * stride - stride / 2.0f;
            lift = 0.2f * std::sin(kPi * u);
            toe = -0.3f * std::sin(2.0f * kPi * u);
        } else {
            // First half: planted, moving back at a steady rate from ahead to behind. It meets the
            // swing at both ends, so the foot doesn't jump.
            f = stride / 2.0f - 2.0f * q * stride;
            lift = 0.0f;
            toe = 0.0f;
        }
        toe *= w;
        const float tuck = leg == 0 ? 0.2f : -0.1f;
        const float tuckUp = leg == 0 ? 0.4f : 0.15f;
        const float ab = r.airBlend;
        const float forward = tuck * ab + f * w * (1.0f - ab);
        const float height = tuckUp * ab + lift * w * (1.0f - ab) + 0.1f;
        // Steps go along the direction of movement rather than the heading, so a robot moving
        // sideways steps sideways.
        glm::vec3 target = p + r.moveDirection * forward + bodySide * side * (0.17f + 0.08f * r.bodyDrop) +
                           glm::vec3(0.0f, height, 0.0f);
        if (ab < 0.5f) {
            const float g = groundBelow(target + glm::vec3(0.0f, 0.6f, 0.0f));
            // Ground more than 0.5 away in height, as at a ledge, is ignored; otherwise the foot
            // follows 80% of the difference, so a 0.2 step lifts it 0.16.
            if (std::fabs(g - p.y) <= 0.5f) target.y += 0.8f * (g - p.y);
        }
        const robot::LegSolve solve = robot::solveLeg(hip, target, bodyForward);
        // Relies on thigh, shin and foot having consecutive part numbers. The foot sits at the
        // solved end, not at the target, so that it stays joined to the shin.
        rot[size_t(k)] = robot::limbRotation(solve.knee - hip, bodyForward);
        pos[size_t(k)] = hip;
        rot[size_t(k + 1)] = robot::limbRotation(solve.foot - solve.knee, bodyForward);
        pos[size_t(k + 1)] = solve.knee;
        rot[size_t(k + 2)] = B * rotX(toe);
        pos[size_t(k + 2)] = solve.foot;
    }

    // 9. Arm targets.
    const glm::quat chest = rot[RobotChest];
    const glm::vec3 F = chest * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 L = chest * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 U = chest * glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 SL = pos[RobotChest] + chest * glm::vec3(0.38f, 0.44f, 0.0f);
    const glm::vec3 SR = pos[RobotChest] + chest * glm::vec3(-0.38f, 0.44f, 0.0f);
    const float sigma = (0.28f + 0.2f * rho) * w * std::sin(ph);
    // At rest the hand hangs 0.84 below the shoulder and at full run 0.54, with the elbow bent.
    // The arms take sigma with opposite signs, and the forward one is also raised when running.
    glm::vec3 TR = SR + F * (0.1f + 0.1f * rho + sigma) - U * (0.84f - 0.3f * rho) - 0.12f * L +
                   kUp * (0.4f * rho * std::max(sigma, 0.0f));
    glm::vec3 TL = SL + F * (0.1f + 0.1f * rho - sigma) - U * (0.84f - 0.3f * rho) + 0.12f * L +
                   kUp * (0.4f * rho * std::max(-sigma, 0.0f));
    if (grab == 0) {
        if (r.action == RobotAction::Punch) {
            const bool right = !r.punchSide;
            const glm::vec3 S = right ? SR : SL;
            const glm::vec3 sd = right ? -L : L;
            const glm::vec3 G = S + 0.25f * F - 0.25f * U + 0.02f * sd;
            const glm::vec3 D = glm::normalize(viewDirection() + glm::vec3(0.0f, 0.05f, 0.0f));
            glm::vec3 R, P;
            if (r.hookPunch) {
                R = S + 0.25f * F - 0.75f * U - 0.05f * L;
                P = S + 0.55f * D + 0.75f * U;
            } else {
                R = S - 0.18f * F - 0.18f * U + 0.12f * sd;
                P = S + 1.12f * D;
            }
            glm::vec3 fist;
            // Guard to wind-up by 0.12, strike by 0.19, held to 0.26, back in guard by 0.42, in
            // step with the chest twist above.
            if (a < 0.12f) fist = glm::mix(G, R, smoothstep01(a / 0.12f));
            else if (a < 0.2f) fist = glm::mix(R, P, smoothstep01((a - 0.12f) / 0.07f));
            else if (a < 0.26f) fist = P;
            else fist = glm::mix(P, G, smoothstep01((a - 0.26f) / 0.16f));
            const glm::vec3 otherS = right ? SL : SR;
            const glm::vec3 guard = otherS + 0.3f * F - 0.3f * U + 0.04f * (right ? L : -L);
            (right ? TR : TL) = fist;
            (right ? TL : TR) = guard;
        } else if (r.action == RobotAction::GroundPound) {
            const glm::vec3 c = pos[RobotChest];
            const glm::vec3 H = c + glm::vec3(0.0f, 1.05f, 0.0f) + 0.05f * F;
            glm::vec3 Q = p + 0.95f * bodyForward;
            Q.y = groundBelow(Q + glm::vec3(0.0f, 1.0f, 0.0f)) + 0.12f;
            glm::vec3 X;
            // The fists are overhead at 0.25, the moment the deep crouch of step 3 begins, and
            // reach the ground 0.09 later.
            if (a < 0.25f) X = glm::mix(c + 0.4f * F, H, smoothstep01(4.0f * a));
            else if (a < 0.34f) X = glm::mix(H, Q, smoothstep01((a - 0.25f) / 0.09f));
            else if (a < 0.5f) X = Q;
            else X = glm::mix(Q, c + 0.3f * F - 0.5f * U, smoothstep01(4.0f * (a - 0.5f)));
            TL = X + 0.14f * L;
            TR = X - 0.14f * L;
        } else if (r.action == RobotAction::RipEarth) {
            const float k = std::sin(kPi * std::clamp(a / 0.6f, 0.0f, 1.0f));
            glm::vec3 g = p + bodyForward;
            g.y = groundBelow(g + glm::vec3(0.0f, 1.0f, 0.0f)) + 0.05f;
            TR = glm::mix(TR, g - 0.3f * L, k);
            TL = glm::mix(TL, g + 0.3f * L, k);
        } else if (r.action == RobotAction::Roar) {
            const float k = std::sin(kPi * std::clamp(a / 1.3f, 0.0f, 1.0f));
            TR = glm::mix(TR, SR - 0.85f * L + glm::vec3(0.0f, 0.25f, 0.0f) + 0.1f * F, k);
            TL = glm::mix(TL, SL + 0.85f * L + glm::vec3(0.0f, 0.25f, 0.0f) + 0.1f * F, k);
        }
    }

    // 10. Arm solves: upper arm at the shoulder, forearm at the elbow, hand at the wrist.
    const auto placeArm = [&](int k, const glm::vec3& S, const glm::vec3& T, const glm::vec3& hint) {
        const robot::ArmSolve arm = robot::solveArm(S, T, hint);
        rot[size_t(k)] = robot::limbRotation(arm.elbow - S, F);
        pos[size_t(k)] = S;
        rot[size_t(k + 1)] = robot::limbRotation(arm.wrist - arm.elbow, F);
        pos[size_t(k + 1)] = arm.elbow;
        const glm::vec3 fore = arm.end - arm.elbow;
        rot[size_t(k + 2)] = robot::limbRotation(glm::length(fore) > 1e-6f ? glm::normalize(fore) : -U, F);
        pos[size_t(k + 2)] = arm.wrist;
    };
    placeArm(RobotRightUpperArm, SR, TR, -kUp - 0.9f * L - 0.2f * F);
    placeArm(RobotLeftUpperArm, SL, TL, -kUp + 0.9f * L - 0.2f * F);

    // 11. The fold.
    if (r.transformProgress > 0.0f) robot::applyFold(pos, rot, p, r.heading, r.transformProgress);

    // 12-13. Grab reach clock and the palm points the hands pull held bodies to.
    for (int i = 0; i < 2; ++i) {
        r.grabAge[size_t(i)] += dt;
        RobotHand& hand = r.hands[size_t(i)];
        const int part = i == 0 ? RobotRightHand : RobotLeftHand;
        const glm::vec3 palm = pos[size_t(part)] + rot[size_t(part)] * glm::vec3(0.0f, -0.09f, 0.02f);
        // A near-zero previous target counts as not yet set; starting it at the palm avoids a huge
        // first velocity.
        if (glm::dot(hand.previousTarget, hand.previousTarget) < 1e-8f) hand.previousTarget = palm;
        // Blends 60% of the fresh velocity with 40% of the old to smooth jitter, and skips a tiny
        // dt, which would blow the quotient up.
        if (dt > 0.0001f) hand.targetVelocity = 0.6f * (palm - hand.previousTarget) / dt + 0.4f * hand.targetVelocity;
        hand.previousTarget = palm;
        hand.target = palm;
    }

    // 14. Servos whine in fast arm work.
    r.servoTimer -= dt;
    // The timer spaces the whines at least 0.35 seconds apart.
    if (r.servoTimer <= 0.0f &&
        (r.action == RobotAction::Punch || r.action == RobotAction::GroundPound || r.swingSpeed > 3.0f)) {
        r.servoTimer = 0.35f;
        if (audio) audio->play(Sfx::robot_servo, pos[RobotChest], 0.35f, 0.15f, 1.0f);
    }
}
