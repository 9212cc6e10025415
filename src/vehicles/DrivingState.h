// The player's side of driving, one record in the World: the sway springs of
// the seat and the eye, the driver's weapon arm, the camera that follows the
// vehicle, the tank's chase camera, and the scripted drive the scenario runs
// use in place of the keys. Everything is zero when nothing was driven yet.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

// Scripted controls: while `active`, throttle, steer and hand brake replace the
// player's keys.
struct ScriptedDrive {
    float throttle = 0.0f;
    float steer = 0.0f;
    float handBrake = 0.0f;
    float active = 0.0f;  // above 0.5: on
};

struct DrivingState {
    // The tank's chase camera: orbit angles about the hull, its point and view.
    float tankCameraYaw = 0.0f;
    float tankCameraPitch = 0.0f;
    float tankCameraIdleTime = 0.0f;  // s since the mouse last moved it
    glm::vec3 tankCameraPosition{0.0f};
    glm::vec3 tankCameraDirection{0.0f, 0.0f, 1.0f};
    // The tank's gun: a shot asked for by a scenario run (fires like a click,
    // cleared every frame) and the shots fired so far.
    bool scriptedTankFire = false;
    int32_t tankShotCount = 0;
    // The driver's weapon: how far it is held out, how far the second hand left
    // the controls, and the seconds it stays out after the last shot or aim.
    float weaponRaise = 0.0f;
    float twoHandGrip = 0.0f;
    float weaponHoldTimer = 0.0f;
    float lastSeatYaw = 0.0f;
    float idleLookTimer = 0.0f;  // s without mouse look
    float cameraRoll = 0.0f;     // rad, following the vehicle's roll
    glm::vec3 lastCarVelocity{0.0f};
    // Sway springs: the eye along the vehicle's forward axis, the seat's bob.
    float eyeLean = 0.0f;
    float seatBob = 0.0f;
    float eyeLeanSpeed = 0.0f;
    float seatBobSpeed = 0.0f;
    ScriptedDrive scriptedDrive;
    // The engine and tyre loops as last set (the tests read them without sound).
    bool engineLoopOn = false;
    bool tyreLoopOn = false;
};
