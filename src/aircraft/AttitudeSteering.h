// Attitude steering of the seaplane: the pilot's aim, throttle and rudder
// turned into the hull's angular velocity for one physics sub-step.
//
// The plane is not flown through control surfaces. The steering trims the
// angle of attack that holds height, refuses to pull past the stall, limits
// the bank by the lift available and the height above the surface, keeps the
// nose out of the ground, raises the nose for take-off on the water and lets
// the aircraft weathervane into its flight path while the controls are weak.
// Pure arithmetic on a `FlightModel` and what the caller read off the body;
// the caller sets the result on the body.
//
// Conventions: the heading of a direction is atan2(x, z); bank is positive
// with the +x wing up; a positive pitch command raises the nose, a positive yaw
// command turns right, a positive roll command raises the +x wing.
#pragma once

#include <glm/vec3.hpp>

struct FlightModel;

// What the body and the pilot give the steering this sub-step (world frame).
struct AttitudeInput {
    glm::vec3 right{1.0f, 0.0f, 0.0f};  // the hull's local x, y and z axes
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 nose{0.0f, 0.0f, 1.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f};    // as the water left it this sub-step
    glm::vec3 aim{0.0f};                // the wanted direction; short means "the nose"
    bool mouseSteering = false;
    float throttle = 0.0f;
    float rudder = 0.0f;                // -1..1
    float floatSum = 0.0f;              // the float samples' immersion sum, 0..1
    float airTime = 0.0f;               // s since the floats last touched
    float height = 0.0f;                // above the surface, m
    float gravity = 9.81f;
    float dt = 1.0f / 60.0f;
};

struct AttitudeResult {
    glm::vec3 angularVelocity{0.0f};
    float shake = 0.0f;  // the least camera shake the flown plane should feel (planing, stall buffet)
};

// The angle of attack whose lift carries the weight at this speed, height and bank.
float trimAngleOfAttack(const FlightModel& model, float speed, float height, float bank, float gravity);
// The steepest bank the steering allows at this speed and height.
float steeringBankLimit(const FlightModel& model, float speed, float height);

AttitudeResult steerAttitude(const FlightModel& model, const AttitudeInput& in);
