/*
 * Stateless driving rules: the caller passes in the last grip, drive direction or velocity and
 * keeps what comes back. `driverPose` builds on `steeringWheelFrame`, so the hands move with the
 * wheel. For crashes, `crashRule` picks the numbers and `crashDeltaV` measures the change of
 * velocity by that rule.
 */
#include "vehicles/DrivingRules.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace vehicles {

glm::mat4 steeringWheelFrame(const CarType& row, float steer) {
    const glm::mat4 t = glm::translate(glm::mat4(1.0f), row.steeringWheelCentre);
    const float a = row.steeringWheelTilt;
    // The tilt is a slope, not an angle, and n makes the columns unit length: a slope of 0.75
    // gives n = 0.8 and the axes (0, 0.8, 0.6) and (0, -0.6, 0.8).
    const float n = 1.0f / std::sqrt(1.0f + a * a);
    glm::mat4 tilt(1.0f);
    tilt[1] = glm::vec4(0.0f, n, a * n, 0.0f);
    tilt[2] = glm::vec4(0.0f, -a * n, n, 0.0f);
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), 1.4f * steer, glm::vec3(0.0f, 0.0f, 1.0f));
    return t * tilt * turn;
}

DriverPose driverPose(int type, float steer) {
    const CarType& row = carType(type);
    const glm::mat4 s = steeringWheelFrame(row, std::clamp(steer, -0.75f, 0.75f));
    DriverPose pose;
    pose.hip = row.seatPoint;
    pose.leftFoot = row.leftFootPoint;
    pose.rightFoot = row.rightFootPoint;
    pose.eyeHeight = row.eyeHeight;
    const glm::vec3 x(s[0]), y(s[1]), z(s[2]), p(s[3]);
    // Both hands sit about 0.17 m from the wheel's centre, above its middle, and 2 cm back along
    // its axis.
    pose.leftHand = p + 0.1394f * x + 0.0969f * y - 0.02f * z;
    pose.rightHand = p - 0.1394f * x + 0.0969f * y - 0.02f * z;
    return pose;
}

glm::mat4 motorbikeForkFrame(float steer) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.122f, 0.629f));
    m = glm::rotate(m, -0.4712f, glm::vec3(1.0f, 0.0f, 0.0f));
    // Steering comes after the rake, so the wheel turns about the raked fork and not about the
    // vertical.
    return glm::rotate(m, steer, glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::vec3 seatedEyeOf(const SeatFrame& f, float eyeLean) {
    if (f.isCar) return f.seat + f.eyeHeight * f.up + (0.3f * eyeLean + 0.02f) * f.forward;
    // Mixing in world up keeps the rider's head more upright than the bike: at a 45 degree lean
    // the eye direction leans about 32 degrees.
    const glm::vec3 d = glm::normalize(0.7f * f.up + glm::vec3(0.0f, 0.3f, 0.0f));
    return f.seat + 0.57f * d + (0.45f * eyeLean - 0.04f) * f.forward;
}

DriverControls driverControls(float moveZ, float moveX, bool jumpHeld, const ScriptedDrive& scripted) {
    if (scripted.active > 0.5f) return {scripted.throttle, scripted.steer, scripted.handBrake};
    return {moveZ, moveX, jumpHeld ? 1.0f : 0.0f};
}

Pedals pedalsFor(float throttle, float driveDirection, float forwardSpeed) {
    Pedals p{throttle, 0.0f, driveDirection};
    // A negative product means the key opposes the current direction. At 5 m/s forward with
    // throttle -1 this brakes and keeps direction 1; below 0.5 m/s the direction becomes -1 and
    // the throttle passes. A released key changes nothing.
    if (throttle * driveDirection < 0.0f) {
        const bool stillRolling = (throttle > 0.0f && forwardSpeed < -0.5f) || (throttle < 0.0f && forwardSpeed > 0.5f);
        if (stillRolling) {
            p.throttle = 0.0f;
            p.brake = 1.0f;
        } else {
            p.driveDirection = throttle;
        }
    }
    return p;
}

float motorbikeReverseCut(float throttle, float forwardSpeed) {
    return throttle < 0.0f && forwardSpeed < -2.5f ? 0.0f : throttle;
}

float steeringShare(bool isCar, float rearGrip, float speed) {
    if (!isCar || rearGrip <= 0.9f) return 1.0f;
    // At 29 m/s this gives 1 - 17 / 34 = 0.5. A car whose rear has lost grip skips the limit above
    // and keeps full steering.
    return std::clamp(1.0f - (speed - 12.0f) / 34.0f, 0.25f, 1.0f);
}

float rearGripStep(float grip, float target, float dt) {
    const float rate = grip > target ? 10.0f : 1.6f;
    // The cap of 1 stops a long frame from overshooting: at 10 per second and 0.2 s the step would
    // be twice the gap.
    return grip + std::min(rate * dt, 1.0f) * (target - grip);
}

CrashRule crashRule(bool isMotorbike, bool isTank, int type) {
    if (isMotorbike) return CrashRule{5.5f, 0.5f, 0.5f, false, 2.2f, true};
    if (isTank) return CrashRule{5.5f, 2.4f, 1.0f, true, 2.2f, true};
    if (clampCarType(type) == kJeep) return CrashRule{7.5f, carType(kJeep).halfLength, 1.0f, true, 1.2f, false};
    return CrashRule{6.5f, carType(type).halfLength, 1.0f, true, 1.6f, false};
}

float crashDeltaV(const CrashRule& rule, const glm::vec3& velocity, const glm::vec3& lastVelocity) {
    glm::vec3 d = velocity - lastVelocity;
    // Without the vertical part, a car's landing is not measured by the speed of its fall.
    if (!rule.vertical) d.y = 0.0f;
    return glm::length(d);
}

bool twoHandedWhileDriving(int weaponId, bool melee) {
    if (melee) return false;
    switch (weaponId) {
    case 0: case 13: case 15: case 16: case 25: case 26: case 27: case 28: return false;
    default: return true;
    }
}

}  // namespace vehicles
