// What the robot's inputs do while its hands hold something: the swing and
// its throw, the second grab, the foot and arm grabs, the slam and the crush
// with one person held; the stretch, the throw of the halves and the head
// clash with two hands full; the throw of a carried object.
#include <cmath>

#include "audio/Audio.h"
#include "robot/RobotMoves.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

void startMove(RobotState& r, RobotAction action) {
    r.action = action;
    r.actionTime = 0.0f;
    r.actionFired = false;
}

// Both hands let go at `velocity` with the throw's swing sound.
void throwBoth(World& w, const glm::vec3& velocity) {
    robot::releaseHand(w, 0, velocity);
    robot::releaseHand(w, 1, velocity);
    w.robot.throwCount += 1;
    if (w.audio) w.audio->play(Sfx::blunt_swing, std::nullopt, 1.0f, 0.05f, 1.0f);
}

bool headGone(const Person* person) {
    return person == nullptr || robot::livePart(*person, PartHead) == nullptr;
}

}  // namespace

void robot::heldControls(World& w, const PlayerInput& in, float dt, int grab) {
    RobotState& r = w.robot;
    const glm::vec3 look = w.viewDirection();

    if (grab == 1 && r.action == RobotAction::None) {
        // The swing: charges while fire is held, throws when it is let go.
        if (in.fireHeld) {
            if (r.swingSpeed < 0.5f) r.swingAngle = r.heading - kTwoPi / 4.0f;
            const float rate = r.swingSpeed < 6.0f ? 16.0f : 7.0f;
            r.swingSpeed = std::min(r.swingSpeed + rate * dt, 15.0f);
            r.servoTimer -= dt;
            const float before = r.swingAngle;
            r.swingAngle += r.swingSpeed * dt;
            if (std::floor(before / kTwoPi) != std::floor(r.swingAngle / kTwoPi) && r.swingSpeed > 5.0f) {
                const glm::vec3 palm = gripPoint(w, 0);
                w.playSound(Sfx::blunt_swing, palm, std::clamp(r.swingSpeed / 14.0f, 0.4f, 1.0f), 0.08f);
                Person* held = r.hands[0].active ? r.hands[0].person.get() : nullptr;
                if (held != nullptr && !held->dead && randomChance(rng(), 0.5f))
                    w.playPersonCry(held, 0, palm, 5, held->isZombie);
            }
        } else if (r.swingSpeed > 0.0f) {
            const int hand = r.hands[0].active ? 0 : 1;
            releaseHand(w, hand, glm::normalize(look + glm::vec3(0.0f, 0.18f, 0.0f)) * (9.0f + 1.6f * r.swingSpeed));
            r.throwCount += 1;
            r.swingSpeed = 0.0f;
            r.action = RobotAction::Throw;
            r.actionTime = 0.2f;
            r.actionFired = true;
            if (w.audio) w.audio->play(Sfx::blunt_swing, std::nullopt, 1.0f, 0.05f, 1.0f);
            w.view.cameraShake = std::max(w.view.cameraShake, 0.25f);
            w.view.kickPitchVelocity -= 0.5f;
            w.addStat("robot_tiros", nullptr);
        }
        // The right hand's other moves.
        if (r.hands[0].active) {
            if (in.aimPressed) {
                if (!grabSecondPerson(w)) grabLimb(w, false);
            } else if (in.interactPressed) {
                grabLimb(w, true);
            } else if (in.crouchPressed && r.swingSpeed <= 0.5f) {
                startMove(r, RobotAction::FloorSlam);
                if (w.audio) w.audio->play(Sfx::robot_servo, std::nullopt, 0.6f, 0.1f, 1.0f);
            } else if (in.reloadPressed) {
                startMove(r, RobotAction::CrushHead);
                w.playSound(Sfx::robot_squeeze, gripPoint(w, 0), 1.0f, 0.05f);
            }
        }
        return;
    }

    if (grab == 2 && !w.robotHoldsTwo()) {
        // One person (or its two halves) in both hands.
        if (r.holdingHalves) {
            r.stretch = std::max(r.stretch - 0.8f * dt, 0.0f);
            if (in.firePressed) {
                const glm::vec3 v = 15.0f * glm::normalize(look + glm::vec3(0.0f, 0.2f, 0.0f));
                const glm::vec3 d(look.x + 0.0001f, 0.0f, look.z + 0.0001f);
                const glm::vec3 side = 3.0f * glm::vec3(d.z, 0.0f, -d.x) / glm::length(d);
                releaseHand(w, 0, v - side);
                releaseHand(w, 1, v + side);
                r.throwCount += 1;
                if (w.audio) w.audio->play(Sfx::blunt_swing, std::nullopt, 1.0f, 0.05f, 1.0f);
            }
        } else {
            r.stretch = in.fireHeld ? std::min(r.stretch + 0.75f * dt, 1.0f) : std::max(r.stretch - 1.5f * dt, 0.0f);
            if (in.aimPressed) releaseHand(w, 1, glm::vec3(0.0f));
        }
        return;
    }

    if (grab == 2) {
        // Two people.
        if (r.action != RobotAction::None) return;
        if (in.firePressed) {
            if (headGone(r.hands[0].person.get()) || headGone(r.hands[1].person.get())) {
                throwBoth(w, 15.0f * glm::normalize(look + glm::vec3(0.0f, 0.2f, 0.0f)));
            } else {
                startMove(r, RobotAction::HeadClash);
                if (w.audio) w.audio->play(Sfx::robot_servo, std::nullopt, 0.7f, 0.1f, 1.0f);
            }
        } else if (in.aimPressed) {
            releaseHand(w, 1, glm::vec3(0.0f));
        }
        return;
    }

    if (grab == 3 && r.action == RobotAction::None && in.firePressed) startMove(r, RobotAction::Throw);
}

void robot::throwCarried(World& w) {
    RobotState& r = w.robot;
    VoxelObject* object = r.heldObject.get();
    r.heldObject.reset();
    if (object == nullptr || object->destroyed || !w.physics.isValid(object->body)) return;
    FxRng& fx = fxRng();
    const BodyId body = object->body;
    w.physics.setLinearVelocity(body, 23.0f * glm::normalize(w.viewDirection() + glm::vec3(0.0f, 0.12f, 0.0f)));
    w.physics.setAngularVelocity(body, randomUnitVector(fx) * 3.0f);
    object->age = 0.0f;
    // A thrown piece of terrain crushes what it lands on, and the harm is the
    // player's, whoever broke it loose.
    if (object->loosePiece) {
        object->crushes = true;
        object->playerCaused = true;
    }
    World::Vehicle* vehicle = w.vehicleOfObject(object);
    // A thrown car counts its landing as a crash at once.
    if (vehicle != nullptr) vehicle->crashCooldown = 0.0f;
    const float damage =
        vehicle != nullptr ? 450.0f : std::clamp(4.0f * float(object->model.countSolid()), 120.0f, 350.0f);
    r.thrownBodies.push_back({body, 0.0f, damage});
    r.throwCount += 1;
    w.playSound(Sfx::blunt_swing, w.physics.bodyPosition(body), 1.0f, 0.05f);
    w.view.cameraShake = std::max(w.view.cameraShake, 0.3f);
    w.view.kickPitchVelocity -= 0.6f;
    w.addStat("robot_tiros", nullptr);
}
