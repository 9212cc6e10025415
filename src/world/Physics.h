// The physics wrapper: the one door between the game and the rigid-body library.
//
// Every body of the game is described by a plain `BodySpec`, created here and
// addressed afterwards only by its `BodyId`. Ids come from a slot table with
// sequence bits, so an id that outlived its body is recognised as stale and
// answers neutral values (zero position, identity transform) instead of touching
// a reused slot. The body's origin is the point the game placed it at; the centre
// of mass is kept apart from it, so `bodyPosition` always answers the origin.
//
// Collision shapes are shared, reference-counted `ShapeRef`s built from boxes
// (see `makeBoxShape`, `makeStaticCompoundShape`, world/VoxelShape.h); their mass
// and inertia come from a density of 1000 kg/m³ and are computed here.
//
// Nothing outside src/world/ includes the library's headers: the library lives
// behind `Physics::Impl` and world/PhysicsInternal.h.
//
// Threading: main thread only. Bodies and constraints are created and removed
// between steps, never during one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "world/BodyTag.h"

// ---------------------------------------------------------------------------
// Ids, layers and tags
// ---------------------------------------------------------------------------
using BodyId = uint32_t;
using ConstraintId = uint32_t;
constexpr BodyId kInvalidBodyId = 0xFFFFFFFFu;
constexpr ConstraintId kInvalidConstraintId = 0xFFFFFFFFu;

// The most bodies alive at once; `createBody` answers kInvalidBodyId past it.
constexpr int kMaxBodies = 20000;

using ObjectLayer = uint16_t;
namespace Layers {
constexpr ObjectLayer NON_MOVING = 0;    // terrain chunks, static props, ground slabs, lamps, switches
constexpr ObjectLayer MOVING = 1;        // voxel objects, vehicles, loose terrain pieces
constexpr ObjectLayer DEBRIS = 2;        // casings, magazines, grenades, debris chunks
constexpr ObjectLayer NO_COLLISION = 3;  // touches nothing
constexpr int NUM_LAYERS = 4;
}  // namespace Layers

namespace BroadPhaseLayers {
constexpr uint8_t NON_MOVING = 0;
constexpr uint8_t MOVING = 1;
constexpr int NUM_LAYERS = 2;
}  // namespace BroadPhaseLayers

// Ray-cast masks in use: bit n selects object layer n.
namespace RayMask {
constexpr uint32_t StaticOnly = 1;
constexpr uint32_t MovingOnly = 2;
constexpr uint32_t StaticAndMoving = 3;
constexpr uint32_t MovingAndDebris = 6;
constexpr uint32_t Gameplay = 7;
constexpr uint32_t Everything = 15;
}  // namespace RayMask

// The collision tables, as data in one place (the filters read these).
uint8_t broadPhaseLayerOf(ObjectLayer layer);
bool objectMeetsBroadPhase(ObjectLayer layer, uint8_t broadPhaseLayer);
bool objectLayersCollide(ObjectLayer a, ObjectLayer b);
// The player's character query: every layer but DEBRIS (and nothing meets NO_COLLISION).
bool characterCollidesWith(ObjectLayer layer);

// Motion types, as the body spec stores them.
namespace Motion {
constexpr uint8_t Static = 0;
constexpr uint8_t Kinematic = 1;
constexpr uint8_t Dynamic = 2;
}  // namespace Motion

// ---------------------------------------------------------------------------
// Collision groups (ragdolls): which sub-groups of one group may touch
// ---------------------------------------------------------------------------
constexpr uint32_t kInvalidGroup = 0xFFFFFFFFu;

class GroupFilterTable {
public:
    explicit GroupFilterTable(int subGroupCount = 0);

    int subGroupCount() const { return count_; }
    void enableCollision(uint32_t a, uint32_t b);
    void disableCollision(uint32_t a, uint32_t b);
    bool isCollisionEnabled(uint32_t a, uint32_t b) const;
    // Bodies in different groups (or without one) always collide; in one group,
    // the same sub-group never does and other pairs follow the table.
    bool canCollide(uint32_t groupA, uint32_t subA, uint32_t groupB, uint32_t subB) const;

    // Pair (i, j) with i < j is bit i + j (j - 1) / 2.
    static uint32_t pairBit(uint32_t a, uint32_t b);

private:
    int count_ = 0;
    std::vector<uint8_t> bits_;
};
using GroupFilterRef = std::shared_ptr<const GroupFilterTable>;

// ---------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------
class PhysicsShape;  // defined in world/PhysicsInternal.h
using ShapeRef = std::shared_ptr<const PhysicsShape>;

struct ShapePart {
    ShapeRef shape;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Mass properties of a shape at its density (1000 kg/m³ for every box).
struct ShapeMass {
    float mass = 0.0f;
    glm::vec3 centreOfMass{0.0f};  // in the shape's frame
    glm::mat3 inertia{0.0f};       // about the centre of mass, shape axes
};

constexpr float kDefaultDensity = 1000.0f;

// Convex radius of a box: min(0.2 × smallest half extent, 0.05) m.
float boxConvexRadius(const glm::vec3& halfExtents);
ShapeRef makeBoxShape(const glm::vec3& halfExtents);
// A box with a convex radius of its own (m, at most its smallest half extent),
// for a shape whose rounding is chosen instead of the general rule.
ShapeRef makeBoxShape(const glm::vec3& halfExtents, float convexRadius);
ShapeRef makeRotatedTranslatedShape(const ShapeRef& inner, const glm::vec3& position, const glm::quat& rotation);
// Empty when the list is empty or holds an empty shape.
ShapeRef makeStaticCompoundShape(const std::vector<ShapePart>& parts);
// Moves the centre of mass by `offset`; the inertia about it is kept.
ShapeRef makeOffsetCenterOfMassShape(const ShapeRef& inner, const glm::vec3& offset);

ShapeMass shapeMassProperties(const ShapeRef& shape);
glm::vec3 shapeCentreOfMass(const ShapeRef& shape);
int shapeBoxCount(const ShapeRef& shape);

// ---------------------------------------------------------------------------
// Body description and query results
// ---------------------------------------------------------------------------
struct BodySpec {
    glm::vec3 halfExtents{0.0f};  // the default box, used only when `shape` is empty
    glm::vec3 position{0.0f};     // world position of the body's origin
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // normalised on use; a zero quaternion means identity
    uint8_t motionType = Motion::Dynamic;
    ObjectLayer layer = Layers::MOVING;
    float mass = 0.0f;  // kg; 0 or less takes the mass from the shape's density
    float friction = 0.6f;
    float restitution = 0.1f;
    float linearDamping = 0.05f;
    float angularDamping = 0.1f;
    uint64_t userData = 0;  // by convention the address of a BodyTag, or 0
    GroupFilterRef groupFilter;
    uint32_t groupId = kInvalidGroup;
    uint32_t subGroupId = kInvalidGroup;
    bool continuous = false;  // swept collision for small fast bodies
    ShapeRef shape;
};

struct RayHit {
    BodyId bodyId = kInvalidBodyId;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    uint64_t userData = 0;
};

// Which bodies a query may see. The default accepts every body.
class BodyFilter {
public:
    virtual ~BodyFilter() = default;
    virtual bool shouldCollide(BodyId id) const { return true; }
};

// Skips the listed bodies (the player's own vehicle, the shooter's parts...).
class IgnoreBodiesFilter : public BodyFilter {
public:
    std::vector<BodyId> ids;
    void clear() { ids.clear(); }
    void ignore(BodyId id) { ids.push_back(id); }
    bool shouldCollide(BodyId id) const override;
};

// A hinge between a body and another body or the fixed world.
struct HingeSpec {
    BodyId bodyA = kInvalidBodyId;
    BodyId bodyB = kInvalidBodyId;  // kInvalidBodyId: hinged to the world
    glm::vec3 point{0.0f};          // world pivot
    glm::vec3 axis{0.0f, 1.0f, 0.0f};  // world hinge axis
    bool hasLimits = false;
    float minAngle = 0.0f;  // radians, measured from the pose at creation
    float maxAngle = 0.0f;
    float maxFrictionTorque = 0.0f;
    // A motor of our own (ragdoll joints): the friction and every later motor
    // setting go through it instead of the library hinge's velocity motor.
    bool ownMotor = false;
};

// A swing-twist joint (spine, neck, shoulders, hips) between a parent and a child.
// Constraint space: x the twist axis, z the plane axis, y = z × x the normal
// axis. The child's twist axis swings inside an elliptic cone around the
// parent's: by at most `planeHalfCone` about the plane axis (forward and back)
// and `normalHalfCone` about the normal axis (sideways); the child twists about
// its own axis within ±`twistHalfRange`. Both bodies keep the pivot together.
struct SwingTwistSpec {
    BodyId parent = kInvalidBodyId;
    BodyId child = kInvalidBodyId;
    glm::vec3 point{0.0f};                    // world pivot
    glm::vec3 parentTwistAxis{0.0f, 1.0f, 0.0f};  // world, at right angles to the plane axis
    glm::vec3 childTwistAxis{0.0f, 1.0f, 0.0f};
    glm::vec3 planeAxis{1.0f, 0.0f, 0.0f};    // world, shared by both bodies
    float normalHalfCone = 0.0f;
    float planeHalfCone = 0.0f;
    float twistHalfRange = 0.0f;
    float maxFrictionTorque = 0.0f;  // N·m held while the motor is off
};

// How a joint motor pulls toward its target: a spring given as a frequency (Hz)
// and damping ratio, scaled by the effective inertia the joint drives, or as a
// stiffness (N·m/rad) and damping (N·m·s/rad); torque capped at ±`maxTorque`.
struct MotorDrive {
    bool frequencyMode = true;
    float frequency = 2.0f;
    float dampingRatio = 1.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
    float maxTorque = 3.0e38f;
    bool operator==(const MotorDrive&) const = default;
};

// Small loose pieces (debris chunks, spent casings): they rest once neither
// their centre nor a corner `radius` metres out moves faster than
// kPieceRestSpeed, or while they stay within kSmallPieceDrift of where their
// rest began (world/RestByDrift.h: a crumb on a settling heap rocks and spins
// in place), and may sleep after kPieceRestTime at rest.
constexpr float kPieceRestSpeed = 0.1f;  // m/s
constexpr float kPieceRestTime = 0.5f;   // s
constexpr float kSmallPieceDrift = 0.02f;  // m
constexpr float kSmallPieceTurn = 0.5f;    // rad it may turn at least while it rests
class Physics;
void setSmallPieceRest(Physics& physics, BodyId id, float radius);

// Prints "[Jolt] %s\n" on standard error, the message cut at 1023 characters.
void physicsTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Vehicles: the records live in world/VehiclePhysics.h.
using VehicleId = uint32_t;
constexpr VehicleId kInvalidVehicleId = 0xFFFFFFFFu;
struct VehicleSpec;
class WheelTester;
struct WheelState;
struct EngineState;
struct DriverInput;
// Wheel index, the contact body's friction, the tyre's longitudinal and lateral
// friction (in/out).
using FrictionCombine = std::function<void(int wheel, float bodyFriction, float& longitudinal, float& lateral)>;

// ---------------------------------------------------------------------------
// The wrapper
// ---------------------------------------------------------------------------
class Physics {
public:
    Physics();
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Life: `init` once before anything else; `shutdown` after the last body
    // went (bodies still present are released with it, so nothing leaks).
    bool init();
    void shutdown();
    bool isInitialised() const { return impl_ != nullptr; }

    // One fixed sub-step of `dt` seconds: exactly one solver step.
    void step(float dt);
    void setGravity(const glm::vec3& gravity);
    glm::vec3 gravity() const;

    // Bodies.
    BodyId createBody(const BodySpec& spec);
    void removeBody(BodyId id);  // invalid or stale ids: nothing
    bool isValid(BodyId id) const;
    int bodyCount() const;

    glm::vec3 bodyPosition(BodyId id) const;  // the origin; (0,0,0) when stale
    glm::quat bodyRotation(BodyId id) const;  // identity when stale
    glm::mat4 bodyTransform(BodyId id) const; // rotation and origin; identity when stale
    glm::vec3 centerOfMassPosition(BodyId id) const;
    void setPosition(BodyId id, const glm::vec3& position, bool activate = true);
    void setPositionAndRotation(BodyId id, const glm::vec3& position, const glm::quat& rotation, bool activate = true);

    uint8_t motionType(BodyId id) const;  // Motion::Static for stale ids
    // Switches static/kinematic/dynamic, keeping the body's mass and shape.
    void setMotionType(BodyId id, uint8_t motionType, bool activate = true);
    bool isDynamic(BodyId id) const;
    // Swept collision was asked for (`BodySpec::continuous`); false when stale.
    bool isContinuous(BodyId id) const;
    ObjectLayer objectLayer(BodyId id) const;
    void setObjectLayer(BodyId id, ObjectLayer layer);
    uint64_t userData(BodyId id) const;
    void setUserData(BodyId id, uint64_t userData);
    float mass(BodyId id) const;  // 0 when static or stale
    // Inertia tensor about the centre of mass, in the body's own axes.
    glm::mat3 inertiaTensor(BodyId id) const;
    ShapeRef shape(BodyId id) const;
    // Swaps the collision shape; the origin stays where it is. With `updateMass`
    // mass and inertia come from the new shape's density, else they are kept.
    void setShape(BodyId id, const ShapeRef& shape, bool updateMass, bool activate = true);

    glm::vec3 linearVelocity(BodyId id) const;
    glm::vec3 angularVelocity(BodyId id) const;
    glm::vec3 pointVelocity(BodyId id, const glm::vec3& worldPoint) const;
    void setLinearVelocity(BodyId id, const glm::vec3& velocity);
    void setAngularVelocity(BodyId id, const glm::vec3& velocity);
    void addImpulse(BodyId id, const glm::vec3& impulse);
    void addImpulseAt(BodyId id, const glm::vec3& impulse, const glm::vec3& worldPoint);
    void addAngularImpulse(BodyId id, const glm::vec3& impulse);
    // Forces last for the next step only.
    void addForce(BodyId id, const glm::vec3& force);
    void addForceAt(BodyId id, const glm::vec3& force, const glm::vec3& worldPoint);
    void addTorque(BodyId id, const glm::vec3& torque);
    // A kinematic body gets the velocities that carry it to the target in `dt`.
    void moveKinematic(BodyId id, const glm::vec3& position, const glm::quat& rotation, float dt);
    void activate(BodyId id);
    // Puts the body to sleep where it is; a quick rester so stilled also counts
    // as settled there, so it does not hold its island awake while it stays near.
    void deactivate(BodyId id);
    // Speeds (m/s, rad/s) below which a body counts as resting and may fall
    // asleep; every body starts at 0.05 and 0.05.
    void setSleepingThresholds(BodyId id, float linear, float angular);
    // Seconds a body must stay below its thresholds before it may fall asleep;
    // 0 (every body's start) keeps the library's 2 s. Small loose pieces that
    // settle in a fraction of a second use a shorter time, so a floor littered
    // with them stops costing a step soon after it lands. Like the library's
    // own rule, a body sleeps only when everything touching it may sleep too.
    void setTimeBeforeSleep(BodyId id, float seconds);
    bool isActive(BodyId id) const;
    // Whether the body may fall asleep (the default). A body that may not stays
    // awake through motion-type changes until it is allowed again.
    void setSleepAllowed(BodyId id, bool allowed);
    // The body's group in its collision group filter (kInvalidGroup: none).
    uint32_t collisionGroup(BodyId id) const;
    bool sleepAllowed(BodyId id) const;
    // The restitution of contacts, process-wide (the library keeps one rule).
    // The larger-of-two rule for every contact, with whatever body-part test is
    // in force, instead of the library's product. Every physics system starts
    // under it, so a world bounces the same whether or not an earlier one in
    // the process made a balancing figure.
    static void installLargerRestitution();
    // On top of that rule, a contact with a body whose user data `isBodyPart`
    // accepts does not bounce. Installing again replaces the test; null puts
    // the library's rule back (until the next physics system starts).
    static void installBodyPartRestitution(bool (*isBodyPart)(uint64_t userData));
    // The restitution of a contact between two bodies under the rule in force.
    float combinedRestitution(BodyId a, BodyId b) const;

    // Closest hit of the segment origin + t·direction, t in [0, length], among
    // bodies on the masked layers that the filter accepts. A ray that starts
    // inside a body hits it at distance 0 with the normal of the nearest face.
    // On a miss `hit` is left untouched.
    bool rayCast(const glm::vec3& origin, const glm::vec3& direction, float length, RayHit& hit,
                 const BodyFilter& filter, uint32_t layerMask) const;

    // Constraints. Removing a body also removes the constraints on it, so a
    // constraint never holds a dead body; its id then reads as stale.
    ConstraintId addHinge(const HingeSpec& spec);
    // A pin: the two bodies keep the given world point in common and turn
    // freely about it (a bolt or spear nailing a limb to a wall).
    ConstraintId addPointConstraint(BodyId bodyA, BodyId bodyB, const glm::vec3& point);
    // One body held to fixed world points: a pin pulls the body's point (given
    // in world space, where it is now) onto the anchor; a rope keeps the two no
    // farther apart than its maximum length and is free while shorter.
    ConstraintId addWorldPin(BodyId body, const glm::vec3& bodyPoint, const glm::vec3& anchor);
    ConstraintId addWorldRope(BodyId body, const glm::vec3& bodyPoint, const glm::vec3& anchor, float maxLength);
    void setRopeMaxLength(ConstraintId id, float maxLength);
    // The rope's impulse in its last sub-step, N·s (0 while slack).
    float ropeImpulse(ConstraintId id) const;
    void removeConstraint(ConstraintId id);
    bool isConstraintValid(ConstraintId id) const;
    // The angle grows as body B turns about the hinge axis with the left-hand
    // rule (clockwise seen along the axis); 0 when stale.
    float hingeAngle(ConstraintId id) const;
    void setHingeLimits(ConstraintId id, float minAngle, float maxAngle);
    bool hingeHasLimits(ConstraintId id) const;
    // Position motor: drives toward `targetAngle` (clamped to the limits).
    void setHingeMotorTarget(ConstraintId id, float targetAngle, float maxTorque);
    void setHingeMotorVelocity(ConstraintId id, float angularVelocity, float maxTorque);
    void setHingeMotorOff(ConstraintId id);
    int constraintCount() const;

    // Ragdoll joints (world/PhysicsJoints.cpp). A joint whose two bodies are
    // both kinematic (or static) is switched off and comes back on when either
    // turns dynamic. Motors: a change of setting wakes the bodies; sending the
    // setting a motor already has does not, so a still ragdoll can fall asleep.
    ConstraintId addSwingTwist(const SwingTwistSpec& spec);
    // Target orientation of the child's frame in the parent's (constraint space),
    // pulled inside the cone and twist range first.
    void setSwingTwistMotor(ConstraintId id, const glm::quat& target, const MotorDrive& drive);
    // Target angle of a hinge made with `ownMotor`, clamped into its limits.
    void setHingeMotorAngle(ConstraintId id, float angle, const MotorDrive& drive);
    // Motor off: the joint turns freely within its limits against its friction.
    void setJointMotorOff(ConstraintId id);
    bool jointMotorOn(ConstraintId id) const;
    // Solver iterations of the joint and its motor in each step (0: the solver's
    // own count). Only the joint rows iterate more; contacts keep the global count.
    void setJointSolverIterations(ConstraintId id, int iterations);
    int jointSolverIterations(ConstraintId id) const;
    // Whether the solver currently works on the joint (false when stale).
    bool isConstraintEnabled(ConstraintId id) const;
    // The child's frame in the parent's right now (identity when stale).
    glm::quat jointRotation(ConstraintId id) const;

    // Wheeled vehicles (world/VehiclePhysics.h): one per dynamic body, run by
    // `step` just before the solver. Removing the body removes its vehicle.
    VehicleId addVehicle(BodyId body, const VehicleSpec& spec, std::unique_ptr<WheelTester> tester);
    void removeVehicle(VehicleId id);  // invalid or stale ids: nothing
    bool isVehicleValid(VehicleId id) const;
    int vehicleCount() const;
    void setDriverInput(VehicleId id, const DriverInput& input);
    DriverInput driverInput(VehicleId id) const;
    int vehicleWheelCount(VehicleId id) const;
    WheelState wheelState(VehicleId id, int wheel) const;
    EngineState engineState(VehicleId id) const;
    void setFrictionCombine(VehicleId id, FrictionCombine combine);
    WheelTester* wheelTester(VehicleId id) const;
    BodyId vehicleBody(VehicleId id) const;

    struct Impl;  // library side, see world/PhysicsInternal.h
    Impl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
};
