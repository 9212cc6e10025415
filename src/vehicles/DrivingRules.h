// The driver's seat and the small rules of driving, as pure functions: where a
// seated driver's hips, feet and hands go, how the pedals turn into throttle
// and brake, how much a car may steer at speed, how the rear grip follows the
// hand brake, and what a crash of each kind of vehicle costs.
//
// Car space: +x left, +y up, +z forward (see VehicleTypes.h).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "vehicles/DrivingState.h"
#include "vehicles/VehicleTypes.h"

namespace vehicles {

// Where a car's driver sits, in car space.
struct DriverPose {
    glm::vec3 hip{0.0f};
    glm::vec3 leftFoot{0.0f};
    glm::vec3 rightFoot{0.0f};
    glm::vec3 leftHand{0.0f};
    glm::vec3 rightHand{0.0f};
    float eyeHeight = 0.68f;
};

// The steering wheel of a car type turned by `steer`: its centre, tilted toward
// the front, the rim turned 1.4 rad per unit of steering.
glm::mat4 steeringWheelFrame(const CarType& row, float steer);
// The driver of a car type (clamped) with the hands on the rim; the hands follow
// the steering only to ±0.75.
DriverPose driverPose(int type, float steer);
// The motorbike's front wheel attachment: the fork raked 27°, turned by `steer`.
glm::mat4 motorbikeForkFrame(float steer);

// The seated driver in world space (World::driverSeatFrame fills it).
struct SeatFrame {
    glm::vec3 seat{0.0f};
    glm::vec3 leftFoot{0.0f}, rightFoot{0.0f};
    glm::vec3 leftHand{0.0f}, rightHand{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f}, left{1.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat tilt{1.0f, 0.0f, 0.0f, 0.0f};  // the rotation without its heading
    float yaw = 0.0f;
    float ground = 0.0f;
    float speed = 0.0f;
    bool isCar = true;
    float eyeHeight = 0.68f;  // the caller's preset; a car takes its type's
    float weaponOffsetA = 0.0f, weaponOffsetB = 0.0f;
};

// The eye of the seated driver of a frame; `eyeLean` is the forward sway spring.
glm::vec3 seatedEyeOf(const SeatFrame& frame, float eyeLean);

// The driver's controls of the frame: forward and side keys and the jump key as
// the hand brake, or the scripted drive while it is on.
struct DriverControls {
    float throttle = 0.0f;
    float steer = 0.0f;
    float handBrake = 0.0f;
};
DriverControls driverControls(float moveZ, float moveX, bool jumpHeld, const ScriptedDrive& scripted);

// The pedals. A key that asks for the other direction while the vehicle still
// rolls the old way faster than 0.5 m/s brakes instead; otherwise the drive
// direction follows the key.
struct Pedals {
    float throttle = 0.0f;
    float brake = 0.0f;
    float driveDirection = 1.0f;
};
Pedals pedalsFor(float throttle, float driveDirection, float forwardSpeed);
// A motorbike already backing faster than 2.5 m/s gets no more reverse throttle.
float motorbikeReverseCut(float throttle, float forwardSpeed);
// The share of the steering input a vehicle may use: a car with its rear grip
// above 0.9 steers fully to 12 m/s, down to a quarter from 37.5 m/s.
float steeringShare(bool isCar, float rearGrip, float speed);
// The rear grip moving toward its target: fast (10/s) when it drops, slowly
// (1.6/s) when it comes back.
float rearGripStep(float grip, float target, float dt);

// What a crash of a vehicle kind does, per m/s of change of velocity.
struct CrashRule {
    float threshold = 6.5f;      // m/s of change before it counts
    float reach = 2.4f;          // m ahead of the body to the point of impact
    float voxelScale = 1.0f;     // scale of the dent's radius
    bool blastAbove9 = true;     // the dent tears holes above 9 m/s of change
    float damagePerMetre = 1.6f; // hit points per m/s of change (before a tank's factor)
    bool vertical = false;       // the change is measured on all three axes
};
CrashRule crashRule(bool isMotorbike, bool isTank, int type);
// The change of velocity a crash is measured on.
float crashDeltaV(const CrashRule& rule, const glm::vec3& velocity, const glm::vec3& lastVelocity);

// Whether a weapon id is held with both hands while driving.
bool twoHandedWhileDriving(int weaponId, bool melee);

}  // namespace vehicles
