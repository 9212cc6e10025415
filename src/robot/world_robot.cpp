// Robot form: switching on and off, the skin, the queries the HUD and the
// scripts ask, the per-frame controls and the car transformation.
#include <algorithm>
#include <cmath>

#include "app/localization.h"
#include "audio/Audio.h"
#include "robot/RobotMoves.h"
#include "robot/RobotRules.h"
#include "voxel/FxRandom.h"
#include "world/CharacterController.h"
#include "world/World.h"

namespace {

// Switches the player into robot form and back, runs that form each frame and folds it into a
// drivable jeep. The per-frame controls advance the fold first, then drop grips that have become
// invalid, start or continue a timed move, and update the pose last on every path taken in robot
// form. A move lives in three shared values, the action, its time and whether it has fired, and
// its effect is handed on once when the fire time is reached. Switching mode replaces the
// character controller and clears everything carried, so nothing from one form leaks into the
// other.
constexpr float kPi = 3.14159265358979f;

// Fire and end times of the timed moves, by action value.
struct MoveTiming {
    float fire;
    float end;
};
// Indexed by the action's integer value, with row 0 unused because the controls reject values
// below 1. A new action needs a row here and a higher limit in that test.
constexpr MoveTiming kMoveTimings[9] = {
    {0.0f, 0.0f}, {0.17f, 0.42f}, {0.34f, 0.75f}, {0.30f, 0.60f}, {0.20f, 0.45f},
    {0.15f, 1.3f}, {0.32f, 0.55f}, {0.30f, 0.60f}, {0.28f, 0.60f},
};

CharacterSettings robotCharacterSettings() {
    CharacterSettings s;
    s.mass = 900.0f;
    s.maxStrength = 6000.0f;
    s.maxSlopeAngle = 0.9599311f;  // 55 degrees
    s.radius = 0.42f;
    s.halfHeight = 0.73f;
    // The offset is the radius plus the half height, 0.42 + 0.73 = 1.15, so the bottom of a
    // capsule of that size sits at the character's position. Change the three together or the
    // robot sinks or floats.
    s.shapeOffsetY = 1.15f;
    s.supportingHeight = 0.42f;
    return s;
}

// Only forgets the grip by restoring the defaults. Nothing is given a velocity here, unlike
// robot::releaseHand, which takes one.
void emptyHand(RobotHand& hand) { hand = RobotHand{}; }

}  // namespace

// ---------------------------------------------------------------------------
// Switching
// ---------------------------------------------------------------------------
void World::setRobotMode(bool on) {
    // Asking for the current mode changes nothing. Without this, a second switch on would save the
    // robot's own controller over the player's.
    if (on == robotMode) return;
    for (RobotHand& hand : robot.hands) emptyHand(hand);
    robot.heldObject.reset();
    robot.holdingHalves = false;
    robot.tearProgress = 0.0f;
    robot.stretch = 0.0f;
    robot.chokeTime = 0.0f;
    robot.tearCracked = false;
    robot.swingSpeed = 0.0f;
    robot.action = RobotAction::None;
    robot.transformProgress = 0.0f;
    robot.transformDirection = 0;
    robotLaserOff();
    robot.thrownBodies.clear();
    robot.flailCooldowns.clear();
    // The seat is left before the car reference is dropped, since the comparison needs that
    // reference.
    if (robot.carForm && drivenTank.refersTo(robot.carForm.get())) leaveTank();
    robot.carForm.reset();
    // Read after leaving the car and before the controllers are exchanged, so the new form starts
    // where the old one stood.
    const glm::vec3 p = playerPosition();

    if (!on) {
        robotMode = false;
        if (robot.savedCharacter) {
            // After the swap the saved slot holds the robot's controller, and the reset lets go of
            // that one while the player's own is back in use.
            std::swap(player.character, robot.savedCharacter);
            robot.savedCharacter.reset();
        }
        if (player.character) {
            // The restored controller was set aside when robot form began, so it has to be brought
            // to the present position. It starts 0.05 above it and at rest.
            player.character->setPosition(p + glm::vec3(0.0f, 0.05f, 0.0f));
            player.character->setLinearVelocity(glm::vec3(0.0f));
        }
        player.velocity = glm::vec3(0.0f);
        player.eyeHeight = robot::kPlayerEyeHeight;
        player.thirdPerson = false;
        return;
    }

    buildRobotModel();
    // Must come before the next assignment, which would otherwise drop the reference to the
    // player's own controller.
    robot.savedCharacter = player.character;
    player.character = std::make_shared<CharacterController>(physics, robotCharacterSettings(),
                                                              p + glm::vec3(0.0f, 0.05f, 0.0f));
    robotMode = true;
    player.eyeHeight = robot::kEyeHeight;
    player.thirdPerson = true;
    view.thirdPersonBlend = 1.0f;
    // The body starts out facing where the player looks; without this it would keep the heading of
    // an earlier spell in robot form.
    robot.heading = player.yaw;
    player.hudHealth = 100.0f;
    moves.sprinting = false;
    moves.dashing = false;
    moves.slideTime = -1.0f;
    robot.clankCount = 0;
    robot.landingImpactCount = 0;
    showMessage(tr("MODO ROBOT"), glm::vec3(1.0f, 0.2f, 0.12f), 1.2f);
    if (audio) audio->play(Sfx::abom_slam, std::nullopt, 0.5f, 0.05f, 1.0f);
}

// The clamped value goes into the options even when the skin is unchanged, so a setting out of
// range is corrected there. A new skin rebuilds the model at once only in robot form; otherwise
// the build waits for the next switch on.
void World::setRobotSkin(int skin) {
    skin = robot::clampSkin(skin);
    options.robotSkin = skin;
    if (skin == robot.skin) return;
    robot.skin = skin;
    robot.modelBuilt = false;
    if (robotMode) buildRobotModel();
}

void World::robotLaserOff() {
    // Makes repeated calls harmless: the sound loop is stopped only when the laser was on.
    if (!robot.laserOn) return;
    if (audio) audio->setLoop(Sfx::robot_laser, false, 1.0f, 1.0f);
    robot.laserOn = false;
}

// Clears the grips and all progress tied to them, but not the current action. The callers in this
// file set the action to None themselves, so that no move goes on with empty hands.
void World::clearRobotHands() {
    for (RobotHand& hand : robot.hands) emptyHand(hand);
    robot.thrownBodies.clear();
    robot.heldObject.reset();
    robot.holdingHalves = false;
    robot.tearCracked = false;
    robot.stretch = 0.0f;
    robot.chokeTime = 0.0f;
    robot.tearProgress = 0.0f;
    robot.swingSpeed = 0.0f;
}

// Drops a held object that has been destroyed and stops watching thrown bodies that have left the
// physics, so later code does not work with dead ids.
void World::pruneRobotHeld() {
    if (robot.heldObject && robot.heldObject->destroyed) robot.heldObject.reset();
    std::erase_if(robot.thrownBodies, [&](const RobotThrownBody& b) { return !physics.isValid(b.bodyId); });
}

int World::robotGrabState() const { return robot::grabState(robot); }
bool World::robotHoldsTwo() const { return robot::holdsTwo(robot); }
std::string World::robotHelpText() const { return robotMode ? robot::helpText(robot) : std::string(); }

void World::faceRobotToward(const glm::vec3& point) {
    const glm::vec3 d = point - eyePosition();
    // Yaw is measured from +z toward +x. For an offset of (3, 5, 4) the yaw is atan2(3, 4), about
    // 0.64, and the flat distance is 5, so the pitch is 45 degrees. The heading is set along with
    // the yaw to turn the body at once.
    player.yaw = std::atan2(d.x, d.z);
    robot.heading = player.yaw;
    player.pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
}

// ---------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------
void World::updateRobotControls(float dt, const PlayerInput& in) {
    if (!robotMode) return;
    player.thirdPerson = true;
    updateRobotTransform(dt);
    // Read after the fold has advanced, so a fold begun now first moves on the next frame. The
    // flags below already see it, and no other control acts in this frame.
    if (in.kickPressed) startRobotTransform();
    const bool carShape = robot.carForm.get() != nullptr;
    const bool transforming = robot.transformDirection != 0;
    // These cases return before the usual laser update further down, so the laser is told here
    // that it is not being held.
    if (carShape || transforming || player.dead) robot::updateLaser(*this, dt, false);
    if (carShape || transforming) {
        updateRobotPose(dt);
        return;
    }

    // Hands whose body or person is gone let go.
    for (RobotHand& hand : robot.hands) {
        if (!hand.active) continue;
        // A part of zero or more marks a grip on a person. A grip with a negative part is valid
        // without one and depends only on its body.
        const bool personGone = hand.part >= 0 && !hand.person;
        if (!physics.isValid(hand.bodyId) || personGone) emptyHand(hand);
    }
    pruneRobotHeld();

    if (player.dead) {
        clearRobotHands();
        robot.action = RobotAction::None;
        updateRobotPose(dt);
        return;
    }

    // Zero means empty hands. Only then can a new move start from the keys below; any other value
    // sends the input to the held controls.
    const int g = robotGrabState();
    if (in.grenadePressed && g != 0) {
        // The hands open with the robot's own speed, so what it carried at a
        // run goes on with it; bodies thrown a moment ago stay watched.
        const glm::vec3 v = player.character ? player.character->linearVelocity() : glm::vec3(0.0f);
        for (int hand = 0; hand < 2; ++hand) robot::releaseHand(*this, hand, v);
        robot.heldObject.reset();
        if (audio) audio->play(Sfx::grab, std::nullopt, 0.5f, 0.1f, 1.0f);
    } else if (g == 0 && robot.action == RobotAction::None) {
        // A punch starts from a fresh press or from one stored during the previous punch. The
        // chain below takes the first match, so at most one of these moves begins in a frame and
        // firing wins over the others.
        if (in.firePressed || robot.punchQueued) {
            robot.punchQueued = false;
            robot.action = RobotAction::Punch;
            robot.actionTime = 0.0f;
            robot.actionFired = false;
            robot.punchSide = !robot.punchSide;
            // Punches less than 0.8 s apart build a combo. The first two count 1 and 2, the third
            // is the hook and sets the count back to 0, so a fourth quick punch counts 1 again. A
            // longer pause restarts at 1.
            if (time.clock - robot.lastPunchTime >= 0.8f) {
                robot.punchCombo = 1;
                robot.hookPunch = false;
            } else {
                robot.punchCombo += 1;
                robot.hookPunch = robot.punchCombo > 2;
                if (robot.hookPunch) {
                    robot.punchCombo = 0;
                    robot.punchSide = false;
                }
            }
            robot.lastPunchTime = time.clock;
            if (audio) {
                audio->play(Sfx::blunt_swing, std::nullopt, 0.8f, 0.1f, 1.0f);
                audio->play(Sfx::robot_servo, std::nullopt, 0.45f, 0.15f, 1.0f);
            }
            // A short lunge toward the nearest person ahead.
            const glm::vec3 look = viewDirection();
            // The small offsets keep the vector from being zero when the player looks straight up
            // or down, which could not be normalized.
            const glm::vec3 d = glm::normalize(glm::vec3(look.x + 0.0001f, 0.0f, look.z + 0.0001f));
            const glm::vec3 feet = playerPosition();
            // Starts as the range limit and shrinks with each match, so the loop ends with the
            // nearest person.
            float best = 3.2f;
            for (const auto& person : people.list) {
                if (!person || !person->hasAnyPart()) continue;
                const glm::vec3 b = person->bodyPosition(*this);
                glm::vec3 to(b.x - feet.x, 0.0f, b.z - feet.z);
                const float dist = glm::length(to);
                // People within 1.25 are already in reach and need no lunge. The body is expected
                // about 1 above the feet, with less than 1.6 of leeway either way.
                if (dist > best || dist <= 1.25f || std::fabs(b.y - feet.y - 1.0f) >= 1.6f) continue;
                to /= dist;
                // A cosine of 0.75 keeps targets within about 41 degrees of the view direction.
                if (glm::dot(d, to) <= 0.75f) continue;
                best = dist;
                robot.lungeDirection = to;
                // The lunge stops short of the target and is capped: at distance 2.5 it is 1.4 / 7
                // = 0.2, and from 2.64 on it stays at 0.22.
                robot.lungeAmount = std::min((dist - 1.1f) / 7.0f, 0.22f);
            }
        } else if (in.aimPressed) {
            robot::grabNeck(*this);
        } else if (in.interactPressed) {
            robot.action = RobotAction::RipEarth;
            robot.actionTime = 0.0f;
            robot.actionFired = false;
        } else if (in.crouchPressed) {
            robot.action = RobotAction::GroundPound;
            robot.actionTime = 0.0f;
            robot.actionFired = false;
            if (audio) audio->play(Sfx::blunt_swing, std::nullopt, 0.7f, 0.05f, 1.0f);
        } else if (in.reloadPressed) {
            robot.action = RobotAction::Roar;
            robot.actionTime = 0.0f;
            robot.actionFired = false;
        }
    } else if (g == 0 && robot.action == RobotAction::Punch) {
        // Presses in the first 0.12 s are ignored; after that one more punch is stored. Further
        // presses do not pile up, as this is a flag and not a count.
        if (in.firePressed && robot.actionTime > 0.12f) robot.punchQueued = true;
    } else if (g != 0) {
        robot::heldControls(*this, in, dt, g);
    }

    // The timed move: its effect once at the fire time, its end at the end time.
    if (robot.action != RobotAction::None) {
        // A move begun above in this same frame already receives this frame's time.
        robot.actionTime += dt;
        const int a = int(robot.action);
        if (a <= 0 || a > 8) {
            robot.action = RobotAction::None;
        } else {
            const MoveTiming timing = kMoveTimings[a];
            // The fire test comes before the end test, so a long frame cannot skip the effect: a
            // 0.5 s step on a move timed 0.17 and 0.42 fires and then ends. The flag keeps later
            // frames from firing again.
            if (!robot.actionFired && robot.actionTime >= timing.fire) {
                robot.actionFired = true;
                fireRobotMove(robot.action);
            }
            // A stored punch cuts the current one off at 0.30 s. The action becomes None here, and
            // the idle branch above starts the next punch on the following frame.
            const float end = (robot.action == RobotAction::Punch && robot.punchQueued) ? 0.30f : timing.end;
            if (robot.actionTime >= end) robot.action = RobotAction::None;
        }
    }
    // The laser stays off while earth is being ripped up, even with its key held.
    robot::updateLaser(*this, dt, in.grabHeld && robot.action != RobotAction::RipEarth);

    // A damaged robot smokes and sparks from the chest.
    if (player.hudHealth < 45.0f) {
        FxRng& r = fxRng();
        // Rises from 0 at health 45 to 1 at health 0, so damage shows more and more.
        const float f = 1.0f - player.hudHealth / 45.0f;
        const glm::vec3 local(0.5f * rngFloat(r) - 0.25f, 0.4f * rngFloat(r) + 0.1f, 0.26f * rngFloat(r) - 0.1f);
        const glm::vec3 point = robot.partPositions[RobotChest] + robot.partRotations[RobotChest] * local;
        // The rate is per second and is scaled by the frame time, so the smoke does not depend on
        // the frame rate. At health 9, f is 0.8: about 11 puffs a second here and 5.8 bursts of
        // sparks below.
        if (randomChance(r, (10.0f * f + 3.0f) * dt)) {
            const float grey = 0.08f + 0.08f * rngFloat(r);
            particles.spawnParticle(point,
                                    glm::vec3(0.4f * rngFloat(r) - 0.2f, 0.6f + 0.8f * rngFloat(r), 0.4f * rngFloat(r) - 0.2f),
                                    glm::vec3(grey), 0.08f + 0.08f * rngFloat(r), false, -0.06f, false,
                                    1.5f + 1.5f * rngFloat(r));
        }
        if (randomChance(r, (6.0f * f + 1.0f) * dt)) {
            for (int i = 0; i < 6; ++i) {
                particles.spawnParticle(point, randomUnitVector(r) * (1.5f + 2.5f * rngFloat(r)) + glm::vec3(0.0f, 1.0f, 0.0f),
                                        glm::vec3(1.0f, 0.75f, 0.35f), 0.008f + 0.007f * rngFloat(r), false, 1.0f, true,
                                        0.2f + 0.3f * rngFloat(r));
            }
            if (audio) audio->play(Sfx::electric_zap, point, 0.25f, 0.2f, 1.0f);
        }
    }

    // Fear: every 1.5 s the unarmed near the robot freeze or flee. Who freezes
    // is fixed per person (about 35 %, by spawn serial).
    robot.fearTimer -= dt;
    if (robot.fearTimer <= 0.0f) {
        robot.fearTimer = 1.5f;
        const glm::vec3 p = playerPosition();
        for (const auto& person : people.list) {
            if (!person || person->dead || !person->hasAnyPart() || person->posture == PostureDown ||
                person->isZombie || person->canUseWeapon())
                continue;
            const float d = glm::distance(person->bodyPosition(*this), p);
            // The remainder picks 35 values of 100, so a group of 234 freezes and 235 does not.
            // The same person reacts the same way each time.
            const bool freezes = uint32_t(person->collisionGroup) % 100u <= 34u;
            // Freezing needs the robot within 7. Someone who would freeze but stands between 7 and
            // 14 falls through to the next branch and flees.
            if (freezes && d <= 7.0f) {
                // Taking the larger value means a fright never shortens a cower already running.
                person->cowerTime = std::max(person->cowerTime, 2.0f);
            } else if (d <= 14.0f) {
                person->panicFrom(p, 4.0f);
            }
            if (d <= 14.0f && randomChance(fxRng(), 0.12f)) speak(*person, "robot", 2);
        }
    }

    updateRobotPose(dt);
}

// Starts folding into the car or unfolding out of it, depending on whether a car form exists, and
// returns false when refused. A change already under way cannot be reversed, so the key does
// nothing until it ends.
bool World::startRobotTransform() {
    if (!robotMode || robot.transformDirection != 0 || player.dead) return false;
    if (robot.carForm) {
        robot.transformDirection = -1;
    } else {
        const CharacterController* c = player.character.get();
        // Folding is refused in a fast fall, but only without ground support. Unfolding has no
        // such condition.
        if (c && !c->isSupported() && -c->linearVelocity().y >= robot::kFoldRefusedFallSpeed) return false;
        // The car has no hands, so whatever is carried is let go and the current move is dropped
        // before the fold starts.
        clearRobotHands();
        robot.action = RobotAction::None;
        robot.transformDirection = 1;
    }
    if (audio) audio->play(Sfx::robot_transform, std::nullopt, 1.0f, 0.03f, 1.0f);
    return true;
}

// The roar frightens and cows the people around; the other moves' effects
// are the robot's moves (robot_hands.cpp, robot_moves.cpp, robot_ground.cpp).
void World::fireRobotMove(RobotAction action) {
    switch (action) {
    case RobotAction::Punch: robot::punch(*this); return;
    case RobotAction::GroundPound: robot::groundPound(*this); return;
    case RobotAction::RipEarth: robot::ripEarth(*this); return;
    case RobotAction::CrushHead: robot::crushHead(*this); return;
    case RobotAction::FloorSlam: robot::floorSlam(*this); return;
    case RobotAction::HeadClash: robot::headClash(*this); return;
    case RobotAction::Throw: robot::throwCarried(*this); return;
    // The roar is the only action handled below; the others return straight from the switch.
    case RobotAction::Roar: break;
    default: return;
    }
    if (audio) audio->play(Sfx::robot_roar, eyePosition(), 1.0f, 0.03f, 1.0f);
    view.cameraShake = std::max(view.cameraShake, 0.35f);
    const glm::vec3 p = playerPosition();
    for (const auto& person : people.list) {
        if (!person || person->dead || !person->hasAnyPart()) continue;
        if (glm::distance(person->bodyPosition(*this), p) > 30.0f) continue;
        // People who cannot use a weapon run. Those who can stay and cower for at least 2 seconds,
        // unless they are zombies, which are left as they were.
        if (!person->canUseWeapon()) {
            person->panicFrom(p, 9.0f);
        } else if (!person->isZombie) {
            person->cowerTime = std::max(person->cowerTime, 2.0f);
        }
    }
    addStat("robot_rugidos", nullptr);
}


// ---------------------------------------------------------------------------
// The car transformation
// ---------------------------------------------------------------------------
void World::updateRobotTransform(float dt) {
    if (robot.transformDirection != 0) {
        const float old = robot.transformProgress;
        const float now = std::clamp(old + float(robot.transformDirection) * dt / robot::kFoldSeconds, 0.0f, 1.0f);
        robot.transformProgress = now;
        // A clank sounds whenever the progress crosses one of the kFoldClanks steps, in either
        // direction. A long frame that crosses several steps gives just one.
        if (std::floor(old * robot::kFoldClanks) != std::floor(now * robot::kFoldClanks)) {
            robot.clankCount += 1;
            const Sfx clank = rngFloat(fxRng()) < 0.5f ? Sfx::metal_hit : Sfx::gun_cock;
            if (audio) audio->play(clank, playerPosition() + glm::vec3(0.0f, 1.0f, 0.0f), 0.8f, 0.2f, 1.0f);
            view.cameraShake = std::max(view.cameraShake, 0.1f);
        }
        if (robot.transformDirection > 0 && now >= 1.0f) {
            robot.transformDirection = 0;
            const glm::vec3 p = playerPosition();
            robotTransformBurst(p + glm::vec3(0.0f, 0.7f, 0.0f));
            const float ground = groundBelow(p + glm::vec3(0.0f, 1.0f, 0.0f));
            // The car takes the robot's place on the ground, its heading and the paint of its
            // skin. The progress stays at 1 while it exists, which the unfolding branch relies on.
            Vehicle* car = spawnJeep(glm::vec3(p.x, ground, p.z), robot.heading, robot::robotSkin(robot.skin).paint);
            if (car) {
                robot.carForm = Ref<Vehicle>(car);
                enterVehicle(*car);
                if (audio) {
                    audio->play(Sfx::car_start, std::nullopt, 1.0f, 0.05f, 1.0f);
                    audio->play(Sfx::abom_slam, std::nullopt, 0.4f, 0.05f, 1.0f);
                }
                addStat("robot_transformaciones", nullptr);
            } else {
                // If no car could be made the robot stands again at once, with the direction
                // already back at 0.
                robot.transformProgress = 0.0f;
            }
        } else if (robot.transformDirection < 0 && old >= 1.0f && robot.carForm) {
            Vehicle& car = *robot.carForm.get();
            // A car without a body unfolds where the player is, facing his way:
            // the robot would otherwise stand up at the world's origin, maybe
            // a kilometre from where the player was driving.
            glm::vec3 f(std::sin(robot.heading), 0.0f, std::cos(robot.heading));
            glm::vec3 c = playerPosition();
            if (physics.isValid(car.bodyId)) {
                f = physics.bodyRotation(car.bodyId) * glm::vec3(0.0f, 0.0f, 1.0f);
                c = physics.bodyPosition(car.bodyId);
            }
            if (drivenTank.refersTo(&car)) {
                // The seat is emptied before the car is removed, so the player is not left driving
                // a vehicle that is gone.
                drivenTank = Ref<Vehicle>();
                silenceDrivingLoops();
            }
            // The car goes before the ground is read under it, and its body
            // leaves the physics at once rather than at the frame's purge: the
            // robot stands on the ground, not pushed onto the roof of the car
            // it was.
            const BodyId carBody = car.bodyId;
            robot.carForm.reset();  // no longer the robot: the car may go
            removeVehicle(car);
            physics.removeBody(carBody);
            const float g = groundBelow(c + glm::vec3(0.0f, 1.0f, 0.0f));
            if (player.character) {
                player.character->setPosition(glm::vec3(c.x, g + 0.05f, c.z));
                player.character->setLinearVelocity(glm::vec3(0.0f));
            }
            player.velocity = glm::vec3(0.0f);
            const glm::vec3 flat(f.x, 0.0f, f.z);
            // A car standing on its nose has almost no flat direction, so the old heading is kept.
            if (glm::length(flat) > 1e-4f) {
                const glm::vec3 n = glm::normalize(flat);
                robot.heading = std::atan2(n.x, n.z);
            }
            player.yaw = robot.heading;
            player.pitch = -0.15f;
            robotTransformBurst(glm::vec3(c.x, g + 0.75f, c.z));
        } else if (robot.transformDirection < 0 && now <= 0.0f && old < 1.0f) {
            robot.transformDirection = 0;
        }
    }
    // A wrecked car shape unfolds at once, without waiting for the kick key:
    // the wreck cannot be driven, and a player left sitting in it would have
    // no control but the key the help line does not mention for a wreck.
    if (robot.carForm && robot.carForm->destroyed && robot.transformDirection == 0) robot.transformDirection = -1;
}

// Marks both ends of the change with sparks, a ring of smoke, a short light and a step sound. The
// point is meant to be at about body height, since the ring starts 0.5 below it: given 0.7 above
// the ground, the smoke begins at 0.2.
void World::robotTransformBurst(const glm::vec3& point) {
    FxRng& r = fxRng();
    for (int i = 0; i < 40; ++i) {
        const glm::vec3 velocity = randomUnitVector(r) * (2.0f + 4.0f * rngFloat(r)) + glm::vec3(0.0f, 2.0f, 0.0f);
        const glm::vec3 at = point + randomUnitVector(r) * 0.8f;
        particles.spawnParticle(at, velocity, glm::vec3(1.0f, 0.8f, 0.45f), 0.008f + 0.01f * rngFloat(r), false, 1.0f,
                                true, 0.25f + 0.35f * rngFloat(r));
    }
    for (int k = 0; k < 24; ++k) {
        // The angle sets both the place on the ring and the outward direction, so the smoke
        // spreads evenly. At k = 6 it is a quarter turn and the puff moves along +z.
        const float a = 2.0f * kPi * float(k) / 24.0f;
        const float grey = 0.5f + 0.15f * rngFloat(r);
        const float v = 2.0f + 2.0f * rngFloat(r);
        particles.spawnParticle(point + glm::vec3(0.9f * std::cos(a), -0.5f, 0.9f * std::sin(a)),
                                glm::vec3(v * std::cos(a), 0.2f + 0.6f * rngFloat(r), v * std::sin(a)),
                                glm::vec3(grey, 0.95f * grey, 0.88f * grey), 0.06f + 0.06f * rngFloat(r), false, -0.02f,
                                false, 0.5f + 0.5f * rngFloat(r));
    }
    addLight(point, glm::vec3(1.0f, 0.85f, 0.6f), 6.0f, 0.18f);
    view.cameraShake = std::max(view.cameraShake, 0.3f);
    if (audio) audio->play(Sfx::robot_step, point, 1.0f, 0.05f, 1.0f);
}
