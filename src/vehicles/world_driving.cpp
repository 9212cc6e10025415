// The driving update: the player's keys turned into the driven car's or
// motorbike's controls once per frame, with the feel of driving around them:
// braking before reversing, less steering at speed, the hand-brake drift and
// its score, righting a car on its roof, engine and tyre sounds, the horn, the
// driver's weapon arm, a camera that follows and rolls with the vehicle, the
// seat's sway springs, wheel dust and the bump of a bottoming suspension.
#include <algorithm>
#include <cmath>

#include "app/key_names.h"
#include "app/localization.h"
#include "audio/Audio.h"
#include "player/PlayerRules.h"
#include "player/ViewEase.h"
#include "vehicles/DrivingRules.h"
#include "vehicles/VehicleTurnTimer.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "weapons/WeaponTable.h"
#include "world/VehiclePhysics.h"
#include "world/World.h"

using namespace vehicles;

namespace {

// Terrain materials that raise light grey dust: concrete, white floor, asphalt,
// road paint.
bool greyDustMaterial(uint8_t m) { return m == 18 || m == 22 || m == 29 || m == 30; }

// The shortest suspension of a wheel: the bump stop.
float wheelMinLength(const VehicleRecord& v, int wheel) {
    // On a motorbike wheel 0 is the front one and has the shorter stop.
    if (v.isMotorbike) return wheel == 0 ? 0.06f : 0.1f;
    if (v.isTank) return 0.2f;
    return carType(v.typeIndex).suspensionMinLength;
}
}  // namespace

// Runs one frame of the ride in drivenCar and does nothing without one. The order matters: the
// keys become pedals, the drift alters hand brake and grip, steering is reduced with that grip,
// and only then do the controls go to the physics. The on-foot keys are cleared last, once they
// have been read.
void World::updateDriving(float dt, PlayerInput& input) {
    const vehicles::VehicleTurnTimer timer;
    // 1. Leave when the vehicle or the player can no longer drive.
    Vehicle* v = drivenCar.get();
    if (v == nullptr) return;
    // Any of these ends the ride with the player set down beside the vehicle, or simply released
    // when no seat frame can be had.
    if (v->destroyed || v->body == nullptr || v->body->destroyed || !physics.isValid(v->bodyId) || player.dead ||
        god.godMode || robotMode) {
        leaveVehicle(false, glm::vec3(0.0f));
        return;
    }
    if (input.interactPressed) {
        // Using up the press keeps vehiclePrompt from boarding the same vehicle again with it.
        input.interactPressed = false;
        leaveVehicle(false, glm::vec3(0.0f));
        return;
    }

    // 2. The seat frame and the local velocity.
    cancelFootMoves(dt);
    SeatFrame s;
    if (!driverSeatFrame(s)) {
        leaveVehicle(false, glm::vec3(0.0f));
        return;
    }
    const BodyId body = v->bodyId;
    const VehicleId sim = v->simulation.id();
    const glm::vec3 u = physics.linearVelocity(body);
    // In the vehicle's own axes, x is the slip to the left and z the speed forward. Nearly every
    // test below uses these two.
    const glm::vec3 l = glm::inverse(s.rotation) * u;
    const float speed = glm::length(u);

    // 3. The keys, or the scripted drive.
    const DriverControls controls = driverControls(input.moveZ, input.moveX, input.jumpHeld, driving.scriptedDrive);
    float throttle = controls.throttle;
    float steer = controls.steer;
    float handBrake = controls.handBrake;

    // 4. Brake before reversing.
    const Pedals pedals = pedalsFor(throttle, v->driveDirection, l.z);
    throttle = pedals.throttle;
    float brake = pedals.brake;
    // The direction is kept on the vehicle, because the next frame's choice between braking and
    // reversing starts from it.
    v->driveDirection = pedals.driveDirection;

    // 5. A car on its roof or side is righted; a motorbike backs only slowly.
    if (s.isCar) {
        // An up axis below 0.35 means a tilt of roughly 70 degrees or more. The car must lie like
        // that, nearly still, for 1.5 s without a break; one frame outside the limits starts the
        // count again.
        if (s.up.y < 0.35f && speed < 2.5f) v->flipTime += dt;
        else v->flipTime = 0.0f;
        if (v->flipTime > 1.5f) {
            v->flipTime = 0.0f;
            const glm::vec3 p = physics.bodyPosition(body);
            const float g = terrain.groundBelow(p + glm::vec3(0.0f, 2.0f, 0.0f));
            // The car is set down 1.3 m above the ground with only its heading kept, and both
            // velocities are zeroed below so that it doesn't go on tumbling.
            const glm::vec3 at(p.x, g + 1.3f, p.z);
            physics.setPositionAndRotation(body, at, glm::angleAxis(s.yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
            physics.setLinearVelocity(body, glm::vec3(0.0f));
            physics.setAngularVelocity(body, glm::vec3(0.0f));
            if (audio) audio->play(Sfx::car_crash, at, 0.4f, 0.1f, 1.0f);
        }
    } else {
        throttle = motorbikeReverseCut(throttle, l.z);
    }

    // 6. The hand-brake drift.
    if (s.isCar) {
        // A drift needs real forward motion as well as the hand brake, so pulling it when slow or
        // when rolling backwards brakes as usual.
        const bool drift = handBrake > 0.0f && speed > 5.0f && l.z > 2.0f;
        v->rearGrip = rearGripStep(v->rearGrip, drift ? 0.35f : 1.0f, dt);
        if (drift) {
            handBrake = 0.12f;
            // The kick into the slide comes once, on the first frame of a drift, because drifting
            // still holds last frame's answer until it is updated below. It grows with the car's
            // mass, so a heavy car is turned too.
            if (!v->drifting && std::fabs(steer) > 0.2f)
                physics.addAngularImpulse(body, -steer * carType(v->typeIndex).mass * s.up);
        }
        // This is the angle between the car's nose and its path. The floor of 0.5 m/s keeps tiny
        // forward speeds from reading as a full sideways slide.
        const float slide = std::atan2(std::fabs(l.x), std::max(std::fabs(l.z), 0.5f));
        if (v->rearGrip < 0.95f && slide > 0.7f && l.z > 0.0f) {
            // Beyond 0.7 rad, about 40 degrees, the spin is damped so that the slide doesn't
            // become a full turn. At 6 m/s both sideways and forward the angle is 0.785, and a
            // sixtieth of a second takes off about 2 percent. The cap at 1 keeps the spin from
            // reversing.
            const float k = std::min(16.0f * dt * (slide - 0.7f), 1.0f);
            glm::vec3 w = physics.angularVelocity(body);
            w.y *= 1.0f - k;
            physics.setAngularVelocity(body, w);
        }
        v->drifting = drift;
        updateDriftScore(*v, dt, l);
    }

    // 7. Steering, less of it at speed.
    steer *= steeringShare(s.isCar, v->rearGrip, speed);
    // A car's steering moves by at most 4 units a second, so going from straight to full lock at 1
    // takes a quarter of a second. driverSeatFrame poses the driver's hands from the same value.
    const float rate = (s.isCar ? 4.0f : 3.5f) * dt;
    v->steering += std::clamp(steer - v->steering, -rate, rate);

    // 8. The controls.
    physics.setDriverInput(sim, DriverInput{throttle, v->steering, brake, handBrake});
    // The body is woken only when a control is in use, so a vehicle left alone with its driver
    // inside may go to sleep.
    if (throttle != 0.0f || std::fabs(v->steering) > 0.01f || handBrake > 0.0f || brake > 0.0f) physics.activate(body);

    // 9. The horn takes the follow order's key.
    const glm::vec3 origin = physics.bodyPosition(body);
    if (input.squadOrder == 0) {
        if (audio) audio->play(Sfx::car_horn, origin, 0.8f, 0.02f, 1.0f);
        emitNoise(origin, 30.0f);
        // The order is used up, so the same key press isn't also taken as a squad order later.
        input.squadOrder = -1;
    }

    // 10. Engine and tyres.
    const float rpm = physics.engineState(sim).rpm;
    // Pitch rises in a straight line with engine speed: a car at 3000 rpm plays at 1.1, a
    // motorbike at 5000 rpm at 1.6.
    const float enginePitch = s.isCar ? rpm / 6000.0f * 1.1f + 0.55f : rpm / 10000.0f * 1.5f + 0.85f;
    driving.engineLoopOn = true;
    // The screech starts above 3 m/s of side slip, where its volume is already 0.075, and reaches
    // its limit of 0.5 near 5.8 m/s.
    driving.tyreLoopOn = std::fabs(l.x) > 3.0f && speed > 5.0f;
    if (audio) {
        audio->setLoop(Sfx::car_engine, true, std::fabs(throttle) * 0.25f + 0.3f, enginePitch);
        audio->setLoop(Sfx::tire_screech, driving.tyreLoopOn,
                       std::clamp((std::fabs(l.x) - 2.5f) * 0.15f, 0.0f, 0.5f), 1.15f);
    }

    // The view glides from where it was on foot to the seat.
    scaleViewOffset(player.viewOffset, std::exp(-7.0f * dt));

    // 11. The view turns with the vehicle.
    player.yaw += wrapAngle(s.yaw - driving.lastSeatYaw);
    // Only the turn since the last frame is added to the view, so wherever the player has looked
    // with the mouse is kept relative to the vehicle.
    driving.lastSeatYaw = s.yaw;

    // 12. The driver's weapon arm.
    const int weaponId = weapons.weaponId;
    // The range test comes first, since the id is used as an index into the table.
    const bool melee = weaponId >= 0 && weaponId < kWeaponCount && weaponTable[size_t(weaponId)].melee;
    const bool reloading = isReloading();
    // Firing, reloading or aiming holds the arm up for another 1.3 s, so it doesn't drop between
    // single shots.
    if (input.fireHeld || reloading || (input.aimHeld && canAimDownSights())) driving.weaponHoldTimer = 1.3f;
    else driving.weaponHoldTimer = std::max(0.0f, driving.weaponHoldTimer - dt);
    const bool held = driving.weaponHoldTimer > 0.0f;
    const float raiseTarget = held ? 1.0f : 0.0f;
    const float gripTarget =
        held && (twoHandedWhileDriving(weaponId, melee) || reloading || weaponId == 22) ? 1.0f : 0.0f;
    auto follow = [dt](float& value, float target) {
        // The arm rises faster than it falls: at 60 frames a second it covers 30 percent of the
        // gap per frame going up and about 12 percent coming down. Capping the share at 1 prevents
        // an overshoot on long frames.
        const float r = target > value ? 18.0f : 7.0f;
        value += std::min(r * dt, 1.0f) * (target - value);
    };
    follow(driving.weaponRaise, raiseTarget);
    follow(driving.twoHandGrip, gripTarget);

    // 13. The view recentres after a pause of the mouse.
    if (std::fabs(input.lookDx) + std::fabs(input.lookDy) < 0.5f && driving.weaponHoldTimer <= 0.0f)
        driving.idleLookTimer += dt;
    else
        driving.idleLookTimer = 0.0f;
    // After 1.2 s without mouse movement, and with the weapon down, the view eases back to the
    // road ahead and slightly downwards. At a near standstill it stays where the player left it.
    if (driving.idleLookTimer > 1.2f && speed > 3.0f) {
        const float k = std::min(2.5f * dt, 1.0f);
        player.yaw += wrapAngle(s.yaw - player.yaw) * k;
        player.pitch += (-0.16f - player.pitch) * k;
    }

    // 14. Sway springs of the seat and the eye.
    glm::vec3 a(0.0f);
    // On a frame this short the division would blow up. The old velocity is then kept, so the next
    // usable frame measures the whole change.
    if (dt > 0.0001f) {
        a = (u - driving.lastCarVelocity) / dt;
        const float al = glm::length(a);
        // A crash can give a huge acceleration for one frame; it is cut to 30 m/s² with its
        // direction kept.
        if (al > 30.0f) a *= 30.0f / al;
        // The springs are stepped explicitly and would become unstable with a long step, so a slow
        // frame moves them by at most 33 ms.
        const float h = std::min(dt, 0.033f);
        const float bobTarget = std::clamp(-0.005f * a.y, -0.07f, 0.07f);
        // Braking pushes the target up and accelerating pulls it down: slowing at 10 m/s² aims for
        // 0.2. The limits allow more under braking.
        const float leanTarget = std::clamp(-0.02f * glm::dot(s.forward, a), -0.2f, 0.3f);
        auto spring = [h](float& position, float& velocity, float target) {
            // Velocity is updated before position, which keeps this simple step stable. The
            // damping is about half of critical, so the sway overshoots a little before it
            // settles.
            velocity += ((target - position) * 140.0f - velocity * 12.0f) * h;
            position += h * velocity;
        };
        spring(driving.seatBob, driving.seatBobSpeed, bobTarget);
        spring(driving.eyeLean, driving.eyeLeanSpeed, leanTarget);
        driving.lastCarVelocity = u;
    }

    // 15. The camera rolls with the vehicle.
    const float roll = std::asin(std::clamp(s.left.y, -1.0f, 1.0f));
    const float b = std::clamp(view.thirdPersonBlend, 0.0f, 1.0f);
    const float f = s.isCar ? 0.85f : 0.55f;
    // In first person the camera takes 0.85 of a car's roll or 0.55 of a motorbike's, in third
    // person 0.25 of either. Halfway between, a car gives 0.425 + 0.125 = 0.55.
    driving.cameraRoll += (((1.0f - b) * f + 0.25f * b) * roll - driving.cameraRoll) * std::min(10.0f * dt, 1.0f);

    // 16. Dust from the driven wheels.
    const int wheels = physics.vehicleWheelCount(sim);
    const float radius = s.isCar ? carType(v->typeIndex).wheelRadius : 0.32f;
    float spin = 0.0f;
    // Dust comes from the rear: wheels 2 and 3 of a car, wheel 1 of a motorbike.
    const int firstDriven = s.isCar ? 2 : 1;
    const int lastDriven = s.isCar ? 3 : 1;
    for (int w = firstDriven; w <= lastDriven; ++w) {
        if (w >= wheels) continue;
        const WheelState ws = physics.wheelState(sim, w);
        if (!ws.contact) continue;
        // The speed of the tread is compared with the speed over the ground. The first 2 m/s of
        // difference raise nothing and 8 m/s gives the full amount: a tread at 15 m/s on a car
        // doing 10 gives 0.5.
        spin = std::max(spin, std::clamp((std::fabs(std::fabs(ws.angularVelocity) * radius - std::fabs(l.z)) - 2.0f) / 6.0f,
                                         0.0f, 1.0f));
    }
    const float dustRate = spin + std::clamp((std::fabs(l.x) - 1.5f) * 0.25f, 0.0f, 1.0f);
    // Fractions of a particle are carried between frames so that the rate doesn't depend on the
    // frame rate. At 0.5 and 60 frames a second each frame adds 0.375, and the first puff comes on
    // the third.
    if (dustRate > 0.0f) v->wheelDust += 45.0f * dt * dustRate;
    else v->wheelDust = 0.0f;
    FxRng& fx = fxRng();
    while (v->wheelDust >= 1.0f) {
        // The particle is paid for before the wheel is checked, so the loop ends even when the
        // chosen wheel is off the ground.
        v->wheelDust -= 1.0f;
        const int w = s.isCar ? (rngFloat(fx) < 0.5f ? 3 : 2) : 1;
        if (w >= wheels) continue;
        const WheelState ws = physics.wheelState(sim, w);
        if (!ws.contact) continue;
        // The lookup goes 5 cm below the contact point, to land in the ground cell rather than in
        // the air above it.
        const glm::ivec3 cell = terrain.worldToCell(ws.point - glm::vec3(0.0f, 0.05f, 0.0f));
        const uint8_t m = terrain.cellAt(cell.x, cell.y, cell.z);
        glm::vec3 colour = m == 0 ? glm::vec3(0.5f) : greyDustMaterial(m) ? glm::vec3(0.62f) : terrain.voxelColor(cell, m);
        colour = glm::min(colour * 1.15f, glm::vec3(1.0f));
        const glm::vec3 at = ws.point + glm::vec3(rngRange(fx, -0.08f, 0.08f), 0.03f, rngRange(fx, -0.08f, 0.08f));
        const glm::vec3 vel = -s.forward * (1.0f + 2.5f * rngFloat(fx)) + glm::vec3(0.0f, 0.4f + 1.4f * rngFloat(fx), 0.0f) +
                              0.6f * randomUnitVector(fx);
        const float size = (0.035f + 0.05f * rngFloat(fx)) * (s.isCar ? 1.4f : 1.0f);
        particles.spawnParticle(at, vel, colour, size, false, -0.03f, false, 0.5f + 0.7f * rngFloat(fx));
    }

    // 17. The bump of a bottoming suspension.
    bool bottomed = false;
    // Two thresholds keep the bump from repeating: it fires with a wheel within 12 mm of its stop,
    // and can fire again only once no touching wheel is within 5 cm.
    bool nearStop = false;
    for (int w = 0; w < wheels; ++w) {
        const WheelState ws = physics.wheelState(sim, w);
        if (!ws.contact) continue;
        const float d = ws.suspensionLength - wheelMinLength(*v, w);
        bottomed = bottomed || d <= 0.012f;
        nearStop = nearStop || d < 0.05f;
    }
    if (bottomed) {
        if (!v->bottomedOut) {
            view.cameraShake = std::min(view.cameraShake + 0.22f, 1.0f);
            view.landingDipVelocity -= 1.6f;
            if (audio) audio->play(Sfx::body_fall, origin, 0.5f, 0.15f, 1.0f);
        }
        v->bottomedOut = true;
    } else {
        v->bottomedOut = v->bottomedOut && nearStop;
    }

    // 18. The on-foot keys do nothing while driving.
    input.moveX = input.moveZ = 0.0f;
    input.jumpHeld = input.sprintHeld = input.sprintPressed = false;
    input.crouchHeld = input.crouchPressed = false;
    input.leanLeftHeld = input.leanRightHeld = false;
    input.divePressed = input.kickPressed = false;
}

// Adds up the length of a slide and smokes the rear tyres while it lasts. It expects the velocity
// in the car's own axes and one call per frame, since the pause that ends a drift is timed here as
// well.
void World::updateDriftScore(Vehicle& v, float dt, const glm::vec3& l) {
    const float side = std::fabs(l.x);
    const float speed = glm::length(l);
    if (side > 2.5f && speed > 5.0f) {
        v.driftDistance += speed * dt;
        v.driftPause = 0.0f;
        // Smoke grows with the side slip: 4 m/s gives 40 puffs a second, and the limit of 70 is
        // reached just under 6 m/s.
        v.driftSmoke += std::clamp((side - 1.5f) * 16.0f, 0.0f, 70.0f) * dt;
        FxRng& fx = fxRng();
        const VehicleId sim = v.simulation.id();
        while (v.driftSmoke >= 1.0f) {
            v.driftSmoke -= 1.0f;
            const int w = (rngStep(fx) & 1u) != 0 ? 3 : 2;
            if (w >= physics.vehicleWheelCount(sim)) continue;
            const WheelState ws = physics.wheelState(sim, w);
            if (!ws.contact) continue;
            const glm::vec3 at = ws.point + 0.1f * randomUnitVector(fx) + glm::vec3(0.0f, 0.1f, 0.0f);
            const glm::vec3 vel = 0.6f * randomUnitVector(fx) + glm::vec3(0.0f, 0.4f + 0.8f * rngFloat(fx), 0.0f);
            const float grey = 0.78f + 0.12f * rngFloat(fx);
            const float size = 1.2f + 1.2f * rngFloat(fx);
            particles.spawnParticle(at, vel, glm::vec3(grey), size, false, -0.2f, false, 0.2f + 0.18f * rngFloat(fx));
        }
        // Taking the larger value holds a light tremble through the slide, where adding would
        // build it up frame by frame.
        if (drivenCar.get() == &v) view.cameraShake = std::max(view.cameraShake, 0.06f);
        return;
    }
    v.driftSmoke = 0.0f;
    v.driftPause += dt;
    // Slides less than 0.4 s apart count as one drift, so swinging from one side to the other
    // keeps the distance. Drifts of 12 m or less are dropped without a message.
    if (v.driftPause >= 0.4f && v.driftDistance > 0.0f) {
        if (v.driftDistance > 12.0f && drivenCar.get() == &v) {
            // A translated line is data, never a format string.
            showMessage(withNumber(trString("DERRAPE: %d m"), int(v.driftDistance)), glm::vec3(1.0f, 0.7f, 0.2f), 0.7f);
        }
        v.driftDistance = 0.0f;
    }
}

void World::vehicleTelemetry(float out[4]) const {
    // All four values stay zero when there is no seated driver.
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    SeatFrame s;
    if (!driverSeatFrame(s)) return;
    const VehicleId sim = drivenCar->simulation.id();
    out[0] = std::asin(std::clamp(s.left.y, -1.0f, 1.0f)) * 57.29578f;
    out[1] = physics.wheelState(sim, 0).suspensionLength;
    // The rear suspension is read from wheel 2 on a car and wheel 1 on a motorbike.
    out[2] = physics.wheelState(sim, s.isCar ? 2 : 1).suspensionLength;
    out[3] = driving.weaponRaise;
}
