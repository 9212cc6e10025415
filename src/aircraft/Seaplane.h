// The seaplane in the world: the record, the per-World plane list and the
// services the rest of the game calls.
//
// A seaplane is one voxel object with a dynamic body (owned by the World's
// object list) plus a `Seaplane` record owned by the World's `PlaneState`;
// everything else holds it by `Ref`. Each physics sub-step `World::stepPlanes`
// floats the hull on ten samples, runs its `FlightModel`, and hands the
// aerodynamic force, the water's drag and lift and the steered angular
// velocity to the physics before the one step (aircraft/world_planes.cpp).
//
// The World reaches its planes through `planeState(world)`: one record per
// World, made on first use and dropped when the World shuts down. (The record
// joins the World's own members, and these services become members, with the
// next batched change of world/World.h.) Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "aircraft/FlightModel.h"
#include "audio/Sfx.h"
#include "render/Mesh.h"
#include "world/RecordRef.h"

class Renderer;
class World;
struct PlayerInput;
struct SpotLight;
struct VoxelObject;

// What a plane's steady drawn parts were built from: the switches and dials,
// the flaps, the water rudders, the lamps, the gauge faces and warning lamps.
// The parts' shapes come from the aircraft type.
struct PlanePartsKey {
    int32_t type = -1;
    float flapPosition = 0.0f;
    int32_t controls[kCockpitControlCount] = {};
    int32_t highlighted = -1;   // the control the checklist asks for
    uint8_t rudders = 0;        // 0 none drawn, 1 up, 2 down
    uint8_t lamps = 0;
    uint8_t cockpit = 0;        // the eye is near enough for the cockpit
    uint8_t powered = 0;
    uint8_t starterHeld = 0;
    uint8_t primerOut = 0;      // an odd primer stroke leaves the plunger out
    uint8_t warnings = 0;       // the lit warning lamps, one bit each
    bool operator==(const PlanePartsKey&) const = default;
};

// A plane's drawn parts that hold still on the hull between frames, in the
// hull's frame; the world's parts are these moved by the hull's matrix each frame.
struct PlanePartCache {
    PlanePartsKey key;
    bool valid = false;
    std::vector<ModelInstance> steady;  // the boxes square to the hull's axes first
    size_t square = 0;                  // how many boxes of `steady` are square to the hull's axes
    std::vector<uint16_t> blinking;  // the boxes of `steady` in the checklist's blinking colour
};

struct Seaplane {
    int32_t type = 0;               // aircraft type index (see aircraftType)
    Ref<VoxelObject> body;          // the hull; none after a crash or once the object is destroyed
    FlightModel model;
    float throttle = 0.0f;          // 0..1
    uint8_t starterHeld = 0;
    glm::vec3 aim{0.0f, 0.0f, 1.0f};  // unit direction the pilot steers toward
    float rudder = 0.0f;            // -1..1
    uint8_t mouseSteering = 0;
    float floatLoad = 0.0f;         // float immersion sum of the last sub-step, 0..1
    float speed = 0.0f;             // m/s
    float propellerAngle = 0.0f;    // 0..2π
    float flapPosition = 0.0f;      // drawn flap setting, eased toward the lever
    float sprayDistance = 0.0f;
    float graceTime = 0.0f;         // s during which touchdowns and crashes are not judged
    float capsizeTime = 0.0f;
    float airTime = 0.0f;           // s since the floats last touched
    glm::vec3 prevVelocity{0.0f};
    uint8_t testDriven = 0;         // a script drives the inputs
    uint8_t externalCamera = 0;
    uint8_t wrecked = 0;            // crashed or capsized; never flies again
    PlanePartCache drawnParts;      // aircraft/world_plane_drawing.cpp
    RecordLife life;
};

// The heading and elevation of the flown plane's aim as the pilot's last step
// worked them out, so neither the next step nor the view works them out of the
// aim again; they count only while `aim` is still the plane's aim.
struct PlaneAimAngles {
    glm::vec3 aim{0.0f};
    float heading = 0.0f;
    float elevation = 0.0f;
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // the direction of `heading` and `elevation`, before the cone
    bool known = false;
};

struct PlaneState {
    std::vector<std::unique_ptr<Seaplane>> list;  // spawn order
    Ref<Seaplane> flown;                          // the plane the player flies, or none

    // The cockpit of the flown plane.
    int aimedControl = -1;        // CockpitControl looked at, -1 none
    int lastFailureShown = 0;     // StartFailure last put on screen
    int magnetoSweep = 1;         // the way repeated presses turn the magneto dial
    int flapSweep = 1;            // and the flap lever (+1 up the scale, -1 down)
    bool clickPressed = false;    // the frame's click, for the cockpit's controls
    bool operateHeld = false;     // the click or E held this frame (the starter)
    bool flapKeyPrev = false;     // the flap-down key's state last frame
    bool leaveHold = false;       // E held to climb out
    float leaveHoldTime = 0.0f;   // s
    // The view.
    bool steeringView = false;    // the view follows the mouse-steered aim
    float steerYawOffset = 0.0f;  // the view's lag behind the aim, eased away
    float steerPitchOffset = 0.0f;
    glm::vec3 chaseDirection{0.0f, 0.0f, 1.0f};  // smoothed look direction of the chase camera
    bool chaseCameraOn = false;   // the chase camera holds the World's camera override
    float viewRoll = 0.0f;        // the cockpit view's roll with the bank, rad
    PlaneAimAngles aimAngles;     // the flown plane's aim's angles
    // The moving parts, rebuilt every frame.
    std::vector<ModelInstance> parts;
    InstancedMesh partSet;
};

PlaneState& planeState(World& world);
const PlaneState& planeState(const World& world);
// Drops the World's plane record (World shut-down).
void dropPlaneState(const World& world);

// A new plane resting on the water at its float depth, or 5 cm above the ground.
Seaplane* spawnPlane(World& world, int type, const glm::vec3& point, float heading);
// The plane at an index of the list, or null.
Seaplane* planeAt(World& world, int index);

// Height of the aircraft's lowest point above the water or the ground, never below 0.
float planeHeightAboveSurface(const World& world, const Seaplane& plane);
// The same with the hull's origin at `position`, for a caller that has read it already.
float planeHeightAboveSurface(const World& world, const Seaplane& plane, const glm::vec3& position);
// The flown plane as its instruments read it; 0 when no plane with a hull is flown.
float planeAltitude(const World& world);       // planeHeightAboveSurface, m
float planeBankAngle(const World& world);      // rad, positive with the +x wing up
float planePitchAngle(const World& world);     // rad, positive nose up
float planeHeading(const World& world);        // compass degrees: 0 toward -z, 90 toward +x
float planeVerticalSpeed(const World& world);  // m/s
// A plane of the list by index; (0, 0, 0), (0, 1, 0) and (0, 0, 0) for a bad
// index or a plane without a hull.
glm::vec3 planePosition(const World& world, int index);
glm::vec3 planeUp(const World& world, int index);
glm::vec3 planeVelocity(const World& world, int index);
// Hands a plane's inputs to a script: from then on the player's keys leave them alone.
void setPlaneTestControls(World& world, int index, float throttle, float rudder, const glm::vec3& aim,
                          bool mouseSteering, bool starterHeld);
// Puts the player in a plane's cockpit (leaving a boat, or another plane); false
// when the plane cannot be flown (no hull, wrecked) or the player is in god mode
// or robot form.
bool enterPlane(World& world, int index);
// Takes the player out of the flown plane onto its float, 0.9 m higher and with
// the given velocity when thrown, else with the hull's velocity.
void leavePlane(World& world, bool thrown, const glm::vec3& velocity);

// Works a cockpit control of a plane for a script (a dial wraps 3 -> 0 here, the
// pilot's sweep never does); nothing for a bad index, a plane without a hull or a
// control outside 0..9.
void operatePlaneControl(World& world, int index, int control, int direction);
// Moves a plane with a velocity and a heading; it is not judged for 0.3 s.
void placePlane(World& world, int index, const glm::vec3& position, const glm::vec3& velocity, float heading);

// The two ends of a plane, both final and done at most once: turned over on the
// water (the hull floats on as a wreck), or crashed (the hull is destroyed in an
// explosion and debris; `body` becomes none).
void capsizePlane(World& world, Seaplane& plane);
void crashPlane(World& world, Seaplane& plane, float impactSpeed);

// The planes' physics sub-step (the `stepPlanes` hook).
void stepPlaneForces(World& world, float dt);

// The flying controls (aircraft/world_plane_controls.cpp).
// The frame's pilot step (the `updatePlaneControls` hook): loops, lamps, the
// pilot's keys and mouse, the view and the chase camera.
void flyPlane(World& world, float dt, const PlayerInput& input);
// After the pilot's step: empties the input fields the pilot used, so nothing
// else in the World acts on them this frame; nothing when no plane is flown.
void consumePlaneInput(World& world, PlayerInput& input);
// The five plane loops: the flown plane, or the nearest running one within 140 m.
void updatePlaneSounds(World& world);
// What a flight step reported, as the pilot hears, feels and reads it (the
// messages and the shake only for the flown plane).
void announcePlaneEvents(World& world, Seaplane& plane, const FlightEvents& events);
// Turns the chase camera off when it holds the camera, and stops the five loops.
void releasePlaneCameraAndSounds(World& world);
// The cockpit eye of the flown plane (no lean, no blend); false when none is flown.
bool planeCockpitPoint(const World& world, glm::vec3& eye);

// What the sub-step throws about (aircraft/world_plane_effects.cpp).
constexpr float kHardLandingSink = 2.8f;  // m/s: a touchdown sinking faster is a hard one
// A plane's sound: in the pilot's ears for the flown plane, else at its hull.
void playPlaneSound(World& world, const Seaplane& plane, Sfx id, float volume, float jitter);
// The same for a plane the pilot has just been thrown from, or whose hull is
// gone: in the ears when `inCockpit`, else at `at`.
void playPlaneSound(World& world, bool inCockpit, const glm::vec3& at, Sfx id, float volume, float jitter);
// A touchdown the floats took at a sink rate (m/s): the splash ahead of the
// centre and its sound; for the pilot the view's kick and the shake, and a hard
// one also shakes harder and says so.
void planeTouchdown(World& world, const Seaplane& plane, const glm::mat4& hull, float sink);
// The exhaust's puffs when the engine catches, coughs or floods.
void planeStartPuffs(World& world, const Seaplane& plane, const FlightEvents& events);
// One sub-step's smoke: black while a flooded engine cranks, grey while it runs slow.
void planeEngineSmoke(World& world, const Seaplane& plane, const glm::mat4& hull, const glm::vec3& v, float dt);
// The floats' spray on the water and a ripple every 1.6 m run.
void planeSpray(World& world, Seaplane& plane, const glm::mat4& hull, const glm::vec3& v, float dt);

// The moving parts (aircraft/world_plane_drawing.cpp).
// Fills `planeState(world).parts` for every plane seen from `eye`.
void buildPlaneParts(World& world, const glm::vec3& eye);
// Where a cockpit control's handle is drawn now, in the hull's frame: a switch's
// toggle, a lever's knob where it has swung to; the table point for the dials
// and buttons drawn on it. The pilot aims at this point to work the control.
glm::vec3 cockpitHandlePoint(const Seaplane& plane, CockpitControl control);
void drawPlanes(World& world, Renderer& renderer);
// The flown plane's landing light; the record is left alone without one.
void planeLandingLight(const World& world, SpotLight& spot);
