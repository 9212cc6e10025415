// Wheeled vehicles on the physics wrapper: suspended wheels cast against the
// world's boxes, an engine with an automatic gearbox and differentials, tyres,
// anti-roll bars, a pitch/roll limit and the motorcycle's lean.
//
// A vehicle lives on one dynamic body. `Physics::addVehicle(body, spec, tester)`
// answers a `VehicleId` (slot index and sequence bits, so a stale id reads as
// gone); removing the body removes its vehicle. Every `Physics::step` runs the
// vehicles just before the solver step: per vehicle one broad-phase query, then
// per wheel a cylinder (axle along the car's x) swept down the suspension
// against the boxes found, a soft suspension row at the contact in
// frequency-and-damping form with a hard bump stop, then the tyre impulses of
// all wheels solved together over a few iterations on the velocity the body
// will have after gravity, so a braked car holds on a slope.
//
// Car space: +x left, +y up, +z forward. A positive `right` input steers right,
// which turns the front wheels by a negative angle about the steering axis.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "world/Physics.h"

struct WheelSpec {
    glm::vec3 position{0.0f};  // attachment point in car space
    glm::vec3 suspensionDirection{0.0f, -1.0f, 0.0f};
    glm::vec3 steeringAxis{0.0f, 1.0f, 0.0f};
    float radius = 0.3f;
    float width = 0.1f;
    float suspensionMinLength = 0.3f;
    float suspensionMaxLength = 0.5f;
    float suspensionFrequency = 1.5f;  // Hz
    float suspensionDamping = 0.5f;    // damping ratio
    float maxSteerAngle = 0.0f;        // rad
    float maxBrakeTorque = 1500.0f;    // N m
    float maxHandBrakeTorque = 0.0f;   // N m
    float inertia = 0.9f;              // kg m²
};

struct AntiRollBar {
    int leftWheel = 0;
    int rightWheel = 1;
    float stiffness = 1000.0f;  // N/m
};

struct DifferentialSpec {
    int leftWheel = -1;   // -1: none
    int rightWheel = -1;
    float ratio = 3.42f;
    float leftRightSplit = 0.5f;  // share of the left wheel
    float engineTorqueRatio = 1.0f;
    // Above 1: limited slip. Most a wheel may spin faster than the other; the
    // wheels here roll with the ground, so a wheel the drive would spin past
    // that (off the ground, or pushed beyond its grip) hands what it cannot
    // take to the other. 0: an open differential.
    float limitedSlipRatio = 0.0f;
};

// A limited-slip differential's pushes: each wheel keeps what its grip takes
// (`capLeft`, `capRight`; 0 off the ground) and the rest of one side goes to
// the other side as far as its grip allows.
void limitSlip(float& left, float& right, float capLeft, float capRight);

// The engine loses to its own spin (friction, pumping) a torque of inertia ×
// damping × its angular speed, so a part throttle settles below the rev limit.
struct EngineSpec {
    float maxTorque = 500.0f;  // N m
    float minRpm = 1000.0f;
    float maxRpm = 6000.0f;
    float inertia = 0.5f;         // kg m²
    float angularDamping = 0.2f;  // 1/s
};

struct GearboxSpec {
    std::vector<float> gearRatios{2.66f, 1.78f, 1.3f, 1.0f, 0.74f};
    float reverseRatio = -2.9f;
    float switchTime = 0.5f;         // s without drive while a gear changes
    float clutchReleaseTime = 0.3f;  // s
    float switchLatency = 0.5f;      // s after a change before the next
    float shiftUpRpm = 4000.0f;
    float shiftDownRpm = 2000.0f;
    float clutchStrength = 10.0f;
};

// The motorcycle's balance: a spring about the forward axis toward the lean a
// turn at this speed asks for.
struct LeanSpec {
    bool enabled = false;
    float maxLeanAngle = 0.7854f;  // rad
    float springConstant = 5000.0f;
    float springDamping = 450.0f;
    float integrationCoefficient = 0.0f;
    float integrationDecay = 4.0f;
    float smoothingFactor = 0.8f;
};

struct VehicleSpec {
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    float maxPitchRollAngle = 3.14159265f;  // π: no limit
    std::vector<WheelSpec> wheels;
    std::vector<AntiRollBar> antiRollBars;
    EngineSpec engine;
    GearboxSpec gearbox;
    std::vector<DifferentialSpec> differentials;
    LeanSpec lean;  // set: the motorcycle controller
};

// What one wheel's cast found.
struct WheelHit {
    bool hit = false;
    float length = 0.0f;  // suspension length at first contact
    // The length at which the cast really met the ground, before a tester's
    // step rules held `length` back (below 0: no such cast). The suspension
    // reads it so a wheel held over a step still bottoms out against the step.
    float castLength = -1.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    BodyId body = kInvalidBodyId;
};

// One wheel's cast as the tester sees it (world space).
struct WheelCast {
    BodyId carBody = kInvalidBodyId;
    int wheel = 0;
    glm::vec3 origin{0.0f};      // attachment point
    glm::vec3 direction{0.0f};   // suspension direction
    glm::mat3 rotation{1.0f};    // wheel axes: x the axle
    float radius = 0.0f;
    float halfWidth = 0.0f;
    float maxLength = 0.0f;
    float minLength = 0.0f;
    float mountHeight = 0.0f;    // attachment y in car space
    glm::mat4 worldToCar{1.0f};
    glm::vec3 originVelocity{0.0f};  // the car body's velocity at the origin
};

// The candidate bodies of one vehicle's broad-phase query.
struct WheelCandidates;

// The wheel's collision test. The base sweeps a rounded cylinder: edges rounded
// by `fraction` × min(radius, half width).
class WheelTester {
public:
    virtual ~WheelTester() = default;
    virtual bool collide(const Physics& physics, const WheelCandidates& candidates, const WheelCast& cast,
                         WheelHit& hit) = 0;
};

class CylinderWheelTester : public WheelTester {
public:
    explicit CylinderWheelTester(float fraction) : fraction_(fraction) {}
    bool collide(const Physics& physics, const WheelCandidates& candidates, const WheelCast& cast,
                 WheelHit& hit) override;
    // Which bodies the wheel may touch: never its car. The default takes all.
    virtual bool acceptsBody(const Physics& physics, const WheelCast& cast, BodyId body) const;
    float fraction() const { return fraction_; }

private:
    float fraction_;
};

// The voxel world's tester: loose bodies whose centre lies above the axle are
// not seen, and the suspension is kept from snapping up over each voxel step.
struct VoxelWheelMemory {
    std::array<float, 8> lastLength{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<bool, 8> stepLatch{};
};
// The rules on a base hit (pure): landing, the step latch, the steep-normal tilt
// and the bump guard. `hit` is changed in place.
void applyVoxelWheelRules(VoxelWheelMemory& memory, int wheel, const glm::vec3& originVelocity,
                          const glm::vec3& direction, float minLength, float maxLength, bool hasHit, WheelHit& hit);

class VoxelWheelTester : public CylinderWheelTester {
public:
    explicit VoxelWheelTester(float fraction) : CylinderWheelTester(fraction) {}
    bool collide(const Physics& physics, const WheelCandidates& candidates, const WheelCast& cast,
                 WheelHit& hit) override;
    bool acceptsBody(const Physics& physics, const WheelCast& cast, BodyId body) const override;
    VoxelWheelMemory memory;
};

struct WheelState {
    bool contact = false;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    BodyId contactBody = kInvalidBodyId;
    float suspensionLength = 0.0f;
    float angularVelocity = 0.0f;  // rad/s about the axle, positive rolling forward
    float rotationAngle = 0.0f;    // rad, integrated
    float steerAngle = 0.0f;       // rad about the steering axis (negative: right)
    float suspensionImpulse = 0.0f;  // N s of the last step
    glm::mat4 transform{1.0f};     // world transform of the wheel (x the axle)
};

struct EngineState {
    float rpm = 1000.0f;
    int gear = 1;  // 1.. forward, -1 reverse
    float clutch = 1.0f;
};

struct DriverInput {
    float forward = 0.0f;
    float right = 0.0f;
    float brake = 0.0f;
    float handBrake = 1.0f;
};

// Exposed for the tests and the benchmark: the cast of one wheel against the
// boxes near it, through the tester's filter.
WheelCandidates* newWheelCandidates();
void deleteWheelCandidates(WheelCandidates* candidates);
// Fills the candidates with the bodies whose bounds meet the box (one query).
void gatherWheelCandidates(const Physics& physics, const glm::vec3& min, const glm::vec3& max, BodyId exclude,
                           WheelCandidates& candidates);
bool castWheelCylinder(const Physics& physics, const WheelCandidates& candidates, const WheelCast& cast,
                       float fraction, const CylinderWheelTester& filter, WheelHit& hit);
// The library's own sweep of the same rounded cylinder (the tests' reference).
bool referenceWheelSweep(const Physics& physics, const WheelCast& cast, float fraction, WheelHit& hit);

// Called by the wrapper: every vehicle's step, and the vehicles of a body
// that goes.
void stepVehicles(Physics& physics, float dt);
void removeVehiclesOfBody(Physics& physics, BodyId body);
