// The player's body between frames (player/body/): its motion (heading, step
// cycle, sway, landing dip, stop jolt), the ragdoll it is thrown into and gets
// up from, and the third-person camera that looks at it.
#include <algorithm>
#include <cmath>

#include "animals/Quadruped.h"
#include "animals/Riding.h"
#include "audio/Audio.h"
#include "player/LimbTools.h"
#include "player/ViewEase.h"
#include "player/body/BodyPose.h"
#include "vehicles/SeatPose.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

// Carries the player's body from one frame to the next, on foot, thrown as a ragdoll, and seen
// from behind. updateBodyMotion turns velocity and ground contact into heading, walk phase, sway
// and jolts, kept in `body`. ragdollPlayer puts a thrown Person in the player's place,
// updatePlayerRagdoll follows it, and standUpFromRagdoll returns the character to where it lies.
// The camera reads the smoothed acceleration from the same record. Many values close a share of
// their remaining gap each frame, capped at one so that a long frame lands on the target instead
// of passing it.
float easeRate(float rate, float dt) { return std::min(rate * dt, 1.0f); }
float fract(float x) { return x - std::floor(x); }

// A ray that reports static and moving bodies (the player's character is none of them).
bool castCamera(const Physics& physics, const glm::vec3& from, const glm::vec3& direction, float length, float& distance) {
    // Written as a negation so that a NaN length is refused too. On a miss `distance` keeps its
    // old value.
    if (!(length > 0.0f)) return false;
    RayHit hit;
    IgnoreBodiesFilter filter;
    if (!physics.rayCast(from, direction, length, hit, filter, RayMask::StaticAndMoving)) return false;
    distance = hit.distance;
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------
// Body motion
// ---------------------------------------------------------------------------
void World::spawnFootDust(const glm::vec3& centre, int count, float spread, const glm::vec3& push) {
    uint64_t& state = rng();
    for (int i = 0; i < count; ++i) {
        // All seven numbers are drawn before use. Drawn inside the call, their order would depend
        // on how the compiler evaluates arguments, and the same seed could give different dust.
        float r[7];
        for (float& value : r) value = rngFloat(state);
        particles.spawnParticle(centre + glm::vec3(spread * (2.0f * r[6] - 1.0f), 0.0f, spread * (2.0f * r[5] - 1.0f)),
                                glm::vec3(r[4] - 0.5f + push.x, 0.7f * r[3] + 0.3f + push.y, r[2] - 0.5f + push.z),
                                glm::vec3(0.52f, 0.47f, 0.4f), 0.04f + 0.05f * r[1], false, -0.03f, false, 0.5f + 0.6f * r[0]);
    }
}

void World::updateBodyMotion(float dt, bool onGround) {
    PlayerBodyState& b = body;
    const glm::vec3 velocity = player.velocity;
    const glm::vec3 flat(velocity.x, 0.0f, velocity.z);
    const float v = glm::length(flat);
    // Exponential decay, so the result does not depend on the frame rate: about half of the offset
    // is left after 0.1 s.
    scaleViewOffset(b.viewOffset, std::exp(-7.0f * dt));

    // In the saddle or the driver's seat the body faces where the mount or the
    // vehicle goes and takes none of the feet's sway, jolts or landings.
    const Quadruped* horse = animals.ridden.get();
    vehicles::SeatFrame seat;
    const bool inSeat = driverSeatFrame(seat);
    if (horse != nullptr || inSeat) {
        b.bodyYaw = wrapAngleRemainder(inSeat ? seat.yaw : horse->heading);
        b.airborneBlend = 0.0f;
        b.moveSpeed += (v - b.moveSpeed) * easeRate(10.0f, dt);
        // Everything the feet drive is zeroed, so that nothing left over plays when the player
        // gets off.
        b.swayVector = b.swayVelocity = b.smoothedAcceleration = glm::vec3(0.0f);
        b.stopJolt = b.landingDip = b.turnStepTime = 0.0f;
        b.wasAirborne = false;
        b.lastVerticalSpeed = 0.0f;
        // Kept current while riding; otherwise the first frame on foot would see the whole speed
        // change since mounting as one burst of acceleration.
        b.previousVelocity = flat;
        // Counted only while seated. The seat poses read it, and the return below leaves the walk
        // phase where it stood.
        b.mountTime += dt;
        return;
    }
    // On foot the eye glides from where a saddle, a driver's seat or a fall left
    // it to the standing eye, as the body's own offset does; the boat's helm, the
    // cockpit and the submarine's seat ease theirs.
    RideSeat helm;
    // `helm` only receives the seat functions' output and is not read here; what matters is
    // whether one of them answers.
    if (!boatSeat(helm) && !planeSeat(helm) && !submarineSeat(helm))
        scaleViewOffset(player.viewOffset, std::exp(-7.0f * dt));

    // Heading.
    const float A = wrapAngleRemainder(player.yaw - b.bodyYaw);
    // A moving body follows the view steadily. A standing one lets the head turn up to 0.8 rad
    // (about 46 degrees) ahead with only a slow creep, and below 0.05 rad it rests.
    if (v > 0.6f) {
        b.bodyYaw += A * easeRate(9.0f, dt);
    } else if (std::fabs(A) > 0.8f || b.turnStepTime > 0.0f) {
        // Started only once the last turn has run out. While it runs the body keeps turning
        // quickly, even after the angle has dropped below the limit that set it off.
        if (b.turnStepTime <= 0.0f) b.turnStepTime = 0.34f;
        b.bodyYaw += A * easeRate(10.0f, dt);
    } else if (std::fabs(A) > 0.05f) {
        b.bodyYaw += A * easeRate(1.5f, dt);
    }
    b.bodyYaw = wrapAngleRemainder(b.bodyYaw);
    // Read before the timer is lowered, so the frame in which the turn runs out still moves the
    // feet.
    const bool turnStep = b.turnStepTime > 0.0f;
    b.turnStepTime = std::max(0.0f, b.turnStepTime - dt);

    // Step cycle.
    const float phaseBefore = b.walkPhase;
    if (onGround) {
        // One cycle is two strides. At speed 2 the stride is 0.9 and the phase gains 2 / 1.8,
        // about 1.11 cycles a second; from speed 3 on the stride stays 1.2 and only the cadence
        // grows.
        const float stride = std::clamp(0.3f * v + 0.3f, 0.3f, 1.2f);
        const float extra = (turnStep && v < 0.6f) ? 2.8f : 0.0f;
        // The feet keep step with the slowed game: the sub-steps' own time scale.
        const float k = subStepScale();
        b.walkPhase = fract(b.walkPhase + (v / (2.0f * stride) + extra) * dt * k);
    }
    const float speedBefore = b.moveSpeed;
    b.moveSpeed += (v - b.moveSpeed) * easeRate(10.0f, dt);
    // Left alone when nearly still, so the stop jolt and its dust still know which way the player
    // was going.
    if (v > 0.2f) b.lastMoveDirection = flat / v;

    // Landing.
    if (!onGround) {
        // Refreshed in each airborne frame, so the landing below works from the last speed in the
        // air and not from that of the landing frame.
        b.lastVerticalSpeed = velocity.y;
        b.wasAirborne = true;
    } else if (b.wasAirborne) {
        // A fall at speed 4.5 gives a dip of 0.5, one at 9 or more the full 1, and the smallest
        // hop still 0.2. The decay below removes a full dip in about 0.31 s.
        b.landingDip = std::clamp(-b.lastVerticalSpeed / 9.0f, 0.2f, 1.0f);
        b.wasAirborne = false;
    }
    b.landingDip = std::max(0.0f, b.landingDip - 3.2f * dt);
    b.airborneBlend += ((onGround ? 0.0f : 1.0f) - b.airborneBlend) * easeRate(8.0f, dt);

    // Acceleration.
    if (dt > 0.0001f) {
        glm::vec3 a = (flat - b.previousVelocity) / dt;
        const float length = glm::length(a);
        // Caps a sudden change of velocity, such as an impact, so that a single frame cannot throw
        // the sway and the camera.
        if (length > 40.0f) a *= 40.0f / length;
        b.smoothedAcceleration += (a - b.smoothedAcceleration) * easeRate(9.0f, dt);
        b.previousVelocity = flat;
    }

    // Sway spring.
    glm::vec3 target(0.0f);
    if (onGround) {
        const glm::vec3 direction = v > 1e-4f ? flat / v : glm::vec3(0.0f);
        // Leans the way the player moves, by up to 0.07 from speed 8 on and 0.12 more in a sprint.
        // The acceleration term alone could reach 1.04, hence the cap of 0.5 below.
        target = direction * (std::clamp(v * 0.125f, 0.0f, 1.0f) * 0.07f + (moves.sprinting ? 0.12f : 0.0f)) +
                 b.smoothedAcceleration * 0.026f;
        const float length = glm::length(target);
        if (length > 0.5f) target *= 0.5f / length;
    }
    springStep3(b.swayVector, b.swayVelocity, target, 95.0f, 14.0f, dt);
    b.swayVector += b.swayVelocity * dt;

    b.stopJolt = std::max(0.0f, b.stopJolt - 2.6f * dt);
    if (!onGround) return;

    const glm::vec3 feet = playerPosition() + glm::vec3(0.0f, 0.05f, 0.0f);
    // Fires on hard braking out of a run. The jolt must first fade from 1 to below 0.3, which
    // takes about 0.27 s, so one stop does not set it off in successive frames.
    if (speedBefore > 5.0f && b.stopJolt < 0.3f && -glm::dot(b.smoothedAcceleration, b.lastMoveDirection) > 14.0f) {
        b.stopJolt = 1.0f;
        spawnFootDust(feet, 8, 0.25f, b.lastMoveDirection * 2.0f);
        if (audio) audio->play(Sfx::step_dirt, std::nullopt, 0.7f, 0.2f, 1.0f);
    }
    // The doubled phase changes its whole part at 0.5 and again at the wrap, once per footfall:
    // 0.48 to 0.52 goes from 0 to 1, and 0.98 to 0.02 from 1 to 0.
    if (v > 6.5f && std::floor(2.0f * b.walkPhase) != std::floor(2.0f * phaseBefore))
        spawnFootDust(feet, 2, 0.12f, -0.8f * b.lastMoveDirection);
}

// ---------------------------------------------------------------------------
// Ragdoll
// ---------------------------------------------------------------------------
void World::ragdollPlayer(const glm::vec3& position, const glm::vec3& velocity) {
    if (player.playerRagdoll || player.dead) return;
    auto person = std::make_unique<Person>();
    person->build(*this, position, player.yaw, body.playerLook, people.personSerial++);
    Person* stand = person.get();
    people.list.push_back(std::move(person));
    stand->throwAsCorpse(*this, velocity);
    player.playerRagdoll = Ref<Person>(stand);
    player.ragdollParkingPoint = playerPosition();
    body.ragdollTime = 0.0f;
    // Starts at the present eye and eases toward the falling head, so the view does not jump when
    // the throw begins.
    body.ragdollCameraPoint = eyePosition();
    body.ragdollLookPoint = position;
    body.ragdollFalls += 1;
    moves.prone = false;
}

glm::vec3 World::ragdollEye() const { return body.ragdollCameraPoint; }

void World::updatePlayerRagdoll(float dt, PlayerInput& input) {
    if (!player.playerRagdoll) {
        // A stand-in removed by the corpse limit or a level reset ends the fall.
        if (body.ragdollTime > 0.0f) body.ragdollTime = 0.0f;
        return;
    }
    Person* person = player.playerRagdoll.get();
    const bool whole = !person->removed && person->parts[PartPelvis] != nullptr && person->parts[PartHead] != nullptr;
    if (whole && !player.dead) {
        body.ragdollTime += dt;
        const glm::vec3 head = bodyPartPosition(person, PartHead);
        const glm::vec3 pelvis = bodyPartPosition(person, PartPelvis);
        body.ragdollCameraPoint += (head + glm::vec3(0.0f, 0.1f, 0.0f) - body.ragdollCameraPoint) * easeRate(18.0f, dt);
        body.ragdollLookPoint = pelvis - glm::vec3(0.0f, 0.3f, 0.0f);
        // A reference, so the clearing below reaches the caller's input and the player cannot
        // move, shoot or interact while down.
        PlayerInput& held = input;
        held.moveX = held.moveZ = 0.0f;
        held.jumpHeld = held.sprintHeld = held.sprintPressed = false;
        held.fireHeld = held.firePressed = held.aimHeld = held.aimPressed = false;
        held.crouchHeld = held.crouchPressed = held.divePressed = false;
        held.interactPressed = held.reloadPressed = false;
        // Fades from 0.3 to nothing over 1.5 s. The maximum leaves a stronger shake from elsewhere
        // in place.
        view.cameraShake = std::max(view.cameraShake, 0.3f * (1.0f - std::min(body.ragdollTime / 1.5f, 1.0f)));
        const float pelvisSpeed = glm::length(physics.linearVelocity(person->parts[PartPelvis]->body));
        // Up again once 1.3 s have passed and the pelvis has slowed below 1.2. A body that keeps
        // rolling is ended after 3.5 s regardless.
        const bool settled = body.ragdollTime > 1.3f && pelvisSpeed < 1.2f;
        if (!settled && body.ragdollTime <= 3.5f) return;
    }
    standUpFromRagdoll();
}

void World::standUpFromRagdoll() {
    Person* person = player.playerRagdoll.get();
    // The raw pointer is fetched first, because the reset empties the reference.
    player.playerRagdoll.reset();
    if (person != nullptr && !person->removed) {
        glm::vec3 pelvis = person->parts[PartPelvis] != nullptr ? bodyPartPosition(person, PartPelvis) : player.ragdollParkingPoint;
        // The search starts 0.8 above the pelvis, so a body lying on or slightly in the floor
        // still looks down at it from above.
        const float floor = groundBelow(pelvis + glm::vec3(0.0f, 0.8f, 0.0f));
        if (player.character) player.character->setPosition(glm::vec3(pelvis.x, floor + 0.05f, pelvis.z));
        // Must come before the removal, while the pointer still names a living object.
        forgetTurretTarget(person);
        removePerson(*person);
    }
    player.velocity = glm::vec3(0.0f);
    player.eyeHeight = 0.5f;
    // Measured after the character and the eye height are set: it is the gap from the new eye back
    // to where the fall left the camera. updateBodyMotion then shrinks both offsets, so the view
    // rises smoothly.
    body.viewOffset = body.ragdollCameraPoint - eyePosition();
    player.viewOffset = body.viewOffset;
}

// ---------------------------------------------------------------------------
// Third-person camera
// ---------------------------------------------------------------------------
void World::updateThirdPersonCamera(float dt, float) {
    PlayerBodyState& c = body;
    const bool wanted = player.thirdPerson && !drivenTank && !view.bulletCam.active && !player.dead && !flyingPlane();
    view.thirdPersonBlend += ((wanted ? 1.0f : 0.0f) - view.thirdPersonBlend) * easeRate(7.0f, dt);
    if (view.thirdPersonBlend < 0.001f) {
        // A negative distance marks the camera as not placed; the next use snaps to its position
        // instead of easing from a stale one.
        c.cameraDistance = -1.0f;
        return;
    }
    const glm::vec3 f = viewDirection();
    const glm::vec3 E = eyePosition();
    // Level vector to the right of the view. The small constants keep it from being zero when
    // looking straight up or down, where normalising would give NaN.
    const glm::vec3 r = glm::normalize(glm::vec3(-f.z + 0.0001f, 0.0001f, f.x + 0.0001f));
    const float a = std::clamp(view.aimAmount, 0.0f, 1.0f);
    const float b = 1.0f - a;
    const float v = glm::length(glm::vec2(player.velocity.x, player.velocity.z));

    const Quadruped* horse = animals.ridden.get();
    SaddleSeat saddle;
    DriverSeat driver;
    if (vehicles::SeatFrame frame; driverSeatFrame(frame))
        driver = vehicles::driverSeatOf(frame, driving, drivenCar->typeIndex, c.mountTime);
    if (horse != nullptr) {
        saddle = saddleSeat(*horse, c.mountTime);
        // The saddle shakes the view a little with the mount's speed.
        view.cameraShake = std::max(view.cameraShake, 0.05f * std::clamp(v / std::max(saddle.runSpeed, 0.1f), 0.0f, 1.0f));
    }
    const CameraFraming framing = thirdPersonFraming(a, v, saddle, driver);
    float side = framing.side;
    float height = framing.height;
    float m = framing.distance;
    if (robotMode) {
        // The robot is framed from farther back, farther still when running
        // or when it carries something big over its head.
        float target = moves.sprinting ? 4.9f : 4.2f;
        // A carried object with a half extent of 2 adds 2.6 to the distance; the addition stops at
        // 3.
        if (const VoxelObject* held = robot.heldObject.get()) {
            const float extent = 0.5f * held->model.voxelSize * float(std::max({held->model.nx, held->model.ny, held->model.nz}));
            target += std::min(1.3f * extent, 3.0f);
        }
        c.robotCameraDistance += (target - c.robotCameraDistance) * std::min(3.0f * dt, 1.0f);
        m = c.robotCameraDistance;
        side = 1.05f;
        height = (m - 4.2f) * 0.35f + 0.3f;
    }

    // Pivot beside the eye, kept out of walls.
    glm::vec3 S = E + r * side + glm::vec3(0.0f, height, 0.0f);
    float hit = 0.0f;
    const float pivotReach = glm::length(S - E);
    // The ray runs 0.2 past the pivot so that a wall just behind it counts as well. With a reach
    // of 1 and a hit at 0.7 the pivot moves in to 0.5.
    if (pivotReach > 1e-4f && castCamera(physics, E, (S - E) / pivotReach, pivotReach + 0.2f, hit))
        S = E + (S - E) / pivotReach * std::min(pivotReach, std::max(hit - 0.2f, 0.0f));
    // Keeps 0.25 clear of what lies behind, but stays at least 0.3 from the pivot.
    if (castCamera(physics, S, -f, m + 0.25f, hit)) m = std::max(hit - 0.25f, 0.3f);

    // Distance: in at once, out slowly.
    if (c.cameraDistance < 0.0f) {
        c.lagYaw = player.yaw;
        c.cameraLift = 0.0f;
        view.thirdPersonRoll = 0.0f;
        c.cameraDip = c.cameraDipVelocity = 0.0f;
    } else if (m > c.cameraDistance) {
        m = c.cameraDistance + (m - c.cameraDistance) * easeRate(5.0f, dt);
    }
    c.cameraDistance = m;

    // Yaw lag.
    c.lagYaw += wrapAngleRemainder(player.yaw - c.lagYaw) * easeRate(40.0f * a + 14.0f * b, dt);
    const float lag = std::clamp(wrapAngleRemainder(player.yaw - c.lagYaw), -0.1f, 0.1f);
    // Rebuilt from the limited lag, so the trailing yaw stays within 0.1 rad: with the view at 1.0
    // and the lag yaw at 0.7, it becomes 0.9.
    c.lagYaw = player.yaw - lag;
    // From here on Q is the camera's offset from the eye, swung about the vertical by the lag.
    glm::vec3 Q = glm::angleAxis(-lag, glm::vec3(0.0f, 1.0f, 0.0f)) * (S - E - m * f);

    // Bob, lift, dip, acceleration lag.
    const float K = (1.0f - 0.75f * a) * view.bobAmount;
    const float phi = view.bobPhase;
    const float yb = 0.08f * view.landingDip - 0.028f * view.bobAmount * std::fabs(std::cos(phi));
    if (!robotMode && horse == nullptr) Q += r * (0.02f * std::sin(phi) * K) + glm::vec3(0.0f, (1.0f - 0.5f * a) * 0.6f * yb - 0.022f * std::fabs(std::cos(phi)) * K, 0.0f);
    const float liftTarget =
        std::clamp(-player.velocity.y * 0.035f, -0.35f, 0.3f) * (robotMode ? 0.5f : 1.0f) * (1.0f - 0.75f * a);
    c.cameraLift += (liftTarget - c.cameraLift) * easeRate(5.0f, dt);
    Q.y += c.cameraLift;
    springStep(c.cameraDip, c.cameraDipVelocity, 0.0f, 170.0f, 17.0f, dt);
    Q += glm::vec3(-f.x, 0.25f - f.y, -f.z) * (c.cameraDip * options.shakeScale);
    // Trails opposite to the acceleration. The smoothed value can reach 40, which would ask for
    // 0.8, so the length is held to 0.6.
    glm::vec3 w = -0.02f * c.smoothedAcceleration;
    if (glm::length(w) > 0.6f) w *= 0.6f / glm::length(w);
    c.accelerationLag += (w - c.accelerationLag) * easeRate(4.0f, dt);
    Q += c.accelerationLag;

    // Final clearance from the pivot to the camera.
    glm::vec3 camera = E + Q;
    // The bob, lift and lag were added after the first wall test and may push the camera into
    // something, so the path from the pivot is tested once more.
    const float reach = glm::length(camera - S);
    if (reach >= 0.01f && castCamera(physics, S, (camera - S) / reach, reach + 0.2f, hit))
        camera = S + (camera - S) / reach * std::min(reach, std::max(hit - 0.2f, 0.0f));
    view.thirdPersonOffset = camera - E;

    const float rollTarget = 0.004f * std::sin(phi) * K +
                             std::clamp(glm::dot(r, player.velocity) * 0.0045f, -0.035f, 0.035f) * (1.0f - 0.6f * a) - 0.25f * lag;
    view.thirdPersonRoll += (rollTarget - view.thirdPersonRoll) * easeRate(6.0f, dt);
    c.cameraBobHeight = 0.25f * yb * (1.0f - 0.8f * a);
}
