// Ragdoll joints on a rig: a fixed parent box and a 1.2 kg child hanging from
// a pivot, over the joint kinds and motor settings the people use. Limits must
// hold under large torques, motors reach their targets under their torque cap,
// stiff springs stay bounded, friction holds below its torque and yields above
// it, and joints between two kinematic bodies are switched off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "joint_angles.h"
#include "physics_test_util.h"

namespace {

const glm::vec3 kPivot(0.0f, 1.0f, 0.0f);
const glm::vec3 kChildHalf(0.056f, 0.168f, 0.056f);  // a shin-sized box
constexpr float kChildMass = 1.2f;

enum class Kind { Cone, Hinge };

class JointRig : public ::testing::Test {
protected:
    void SetUp() override {
        physics.init();
        physics.setGravity(glm::vec3(0.0f));
    }
    void TearDown() override { physics.shutdown(); }

    // Parent fixed above the pivot, child hanging below it along -y.
    void build(Kind kind, float friction, uint8_t parentMotion = Motion::Static) {
        BodySpec p;
        p.halfExtents = glm::vec3(0.1f);
        p.position = kPivot + glm::vec3(0.0f, 0.4f, 0.0f);  // clear of the child: no contacts
        p.motionType = parentMotion;
        p.layer = parentMotion == Motion::Static ? Layers::NON_MOVING : Layers::MOVING;
        parent = physics.createBody(p);
        BodySpec c;
        c.shape = makeBoxShape(kChildHalf);
        c.position = kPivot - glm::vec3(0.0f, kChildHalf.y, 0.0f);
        c.mass = kChildMass;
        c.angularDamping = 0.0f;
        c.linearDamping = 0.0f;
        child = physics.createBody(c);
        if (kind == Kind::Cone) {
            SwingTwistSpec s;
            s.parent = parent;
            s.child = child;
            s.point = kPivot;
            s.parentTwistAxis = s.childTwistAxis = glm::vec3(0.0f, -1.0f, 0.0f);
            s.planeAxis = glm::vec3(1.0f, 0.0f, 0.0f);
            s.normalHalfCone = 0.5f;
            s.planeHalfCone = 1.03f;
            s.twistHalfRange = 0.3f;
            s.maxFrictionTorque = friction;
            joint = physics.addSwingTwist(s);
        } else {
            HingeSpec h;
            h.bodyA = parent;
            h.bodyB = child;
            h.point = kPivot;
            h.axis = glm::vec3(1.0f, 0.0f, 0.0f);
            h.hasLimits = true;
            h.minAngle = 0.0f;
            h.maxAngle = 2.5f;
            h.maxFrictionTorque = friction;
            h.ownMotor = true;
            joint = physics.addHinge(h);
        }
        ASSERT_NE(joint, kInvalidConstraintId);
    }

    // Steps with a torque on the child each step; returns the largest reach
    // past the limits (radians, 0 when inside) once the child has arrived there
    // (a limit acts once it is passed, so the step that arrives may overshoot).
    float pushAndMeasure(Kind kind, const glm::vec3& torque, float seconds) {
        float worst = 0.0f;
        const int steps = int(seconds * 60.0f);
        for (int i = 0; i < steps; ++i) {
            physics.addTorque(child, torque);
            physics.step(kStep);
            if (i < 30) continue;
            if (kind == Kind::Hinge) {
                const float a = physics.hingeAngle(joint);
                worst = std::max({worst, -a, a - 2.5f});
            } else {
                const SwingTwistAngles a = swingTwistAngles(physics.jointRotation(joint));
                const float cone = std::sqrt((a.normal / 0.5f) * (a.normal / 0.5f) + (a.plane / 1.03f) * (a.plane / 1.03f));
                worst = std::max({worst, (cone - 1.0f) * 0.5f, std::fabs(a.twist) - 0.3f});
            }
        }
        return worst;
    }

    float childAngleError(Kind kind, float target) const {
        if (kind == Kind::Hinge) return std::fabs(physics.hingeAngle(joint) - target);
        return std::fabs(swingTwistAngles(physics.jointRotation(joint)).plane - target);
    }

    void setTarget(Kind kind, float angle, const MotorDrive& drive) {
        if (kind == Kind::Hinge) {
            physics.setHingeMotorAngle(joint, angle, drive);
        } else {
            physics.setSwingTwistMotor(joint, glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f)), drive);
        }
    }

    Physics physics;
    BodyId parent = kInvalidBodyId;
    BodyId child = kInvalidBodyId;
    ConstraintId joint = kInvalidConstraintId;
};

const char* kindName(Kind kind) { return kind == Kind::Cone ? "swing-twist" : "hinge"; }

}  // namespace

// Gravity turned sideways swings the hanging child into each limit; a small
// torque twists it. (The library's limits act once passed, so the loads are
// those of a ragdoll, not of a blast: a hard push overshoots by a step's turn.)
TEST_F(JointRig, LimitsHoldUnderLoad) {
    struct Case {
        Kind kind;
        glm::vec3 gravity;
        glm::vec3 torque;
    };
    const Case cases[] = {
        {Kind::Cone, {0, 0, 9.81f}, {0, 0, 0}},  {Kind::Cone, {0, 0, -9.81f}}, {Kind::Cone, {9.81f, 0, 0}},
        {Kind::Cone, {-9.81f, 0, 0}},            {Kind::Cone, {7, 0, 7}},      {Kind::Cone, {0, 0, 0}, {0, 0.3f, 0}},
        {Kind::Cone, {0, 0, 0}, {0, -0.3f, 0}},  {Kind::Hinge, {0, 0, 9.81f}}, {Kind::Hinge, {0, 0, -9.81f}},
    };
    for (const Case& c : cases) {
        SetUp();
        build(c.kind, 0.0f);
        physics.setGravity(c.gravity);
        const float past = pushAndMeasure(c.kind, c.torque, 3.0f);
        EXPECT_LT(past, 0.05f) << kindName(c.kind) << " gravity " << c.gravity.x << "," << c.gravity.z << " torque "
                               << c.torque.y;
        // The pivot stays together.
        const glm::vec3 top = physics.bodyPosition(child) + physics.bodyRotation(child) * glm::vec3(0, kChildHalf.y, 0);
        EXPECT_LT(glm::length(top - kPivot), 0.02f) << kindName(c.kind);
        TearDown();
    }
}

TEST_F(JointRig, MotorsReachTheirTargetUnderTheirTorqueCap) {
    struct Case {
        Kind kind;
        float target;
        MotorDrive drive;
        bool reaches;  // false: a cap of 0 leaves the joint free
    };
    MotorDrive four;
    four.frequency = 4.0f;
    four.maxTorque = 22.0f;
    MotorDrive six = four;
    six.frequency = 6.0f;
    MotorDrive slow = four;
    slow.frequency = 2.0f;
    MotorDrive none = four;
    none.maxTorque = 0.0f;
    MotorDrive stiff;
    stiff.frequencyMode = false;
    stiff.stiffness = 60.0f;
    stiff.damping = 6.0f;
    stiff.maxTorque = 40.0f;
    const Case cases[] = {
        {Kind::Cone, 0.8f, four, true},   {Kind::Cone, -0.9f, six, true}, {Kind::Cone, 0.6f, slow, true},
        {Kind::Cone, 0.8f, none, false},  {Kind::Cone, -0.7f, stiff, true}, {Kind::Hinge, 1.8f, four, true},
        {Kind::Hinge, 0.7f, six, true},   {Kind::Hinge, 1.2f, none, false}, {Kind::Hinge, 2.0f, stiff, true},
    };
    for (const Case& c : cases) {
        SetUp();
        build(c.kind, 0.0f);
        setTarget(c.kind, c.target, c.drive);
        EXPECT_TRUE(physics.jointMotorOn(joint));
        stepFor(physics, 1.0f);
        const std::string what = std::string(kindName(c.kind)) + " target " + std::to_string(c.target);
        if (c.reaches) {
            EXPECT_LT(childAngleError(c.kind, c.target), 0.05f) << what;
        } else {
            EXPECT_LT(std::fabs(childAngleError(c.kind, c.target) - std::fabs(c.target)), 0.01f) << what << " moved";
        }
        TearDown();
    }
}

// A spring given as stiffness and damping is a spring under load too: a steady
// torque on the child bends it off its target by torque / stiffness, however
// light the part (a servo that held the target at any load below its cap
// would make a standing knee of 40 N·m/rad as rigid as a post).
TEST_F(JointRig, AStiffnessSpringSagsUnderASteadyLoadByLoadOverStiffness) {
    struct Case {
        Kind kind;
        float stiffness;
        float damping;
        float torque;
    };
    const Case cases[] = {
        {Kind::Hinge, 40.0f, 8.0f, 10.0f},  {Kind::Hinge, 400.0f, 40.0f, 20.0f}, {Kind::Hinge, 160.0f, 80.0f, -30.0f},
        {Kind::Cone, 40.0f, 8.0f, 10.0f},   {Kind::Cone, 400.0f, 40.0f, -20.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        build(c.kind, 0.0f);
        MotorDrive drive;
        drive.frequencyMode = false;
        drive.stiffness = c.stiffness;
        drive.damping = c.damping;
        drive.maxTorque = 200.0f;
        const float target = 0.5f;  // clear of the limits either way
        setTarget(c.kind, target, drive);
        stepFor(physics, 1.5f);
        // The load turns the child about the side axis, the way the target does.
        for (int i = 0; i < 6 * 60; ++i) {
            physics.addTorque(child, glm::vec3(-c.torque, 0.0f, 0.0f));
            physics.step(kStep);
        }
        const std::string what = std::string(kindName(c.kind)) + " k " + std::to_string(c.stiffness) + " load " +
                                 std::to_string(c.torque);
        const float sag = std::fabs(c.torque) / c.stiffness;
        EXPECT_NEAR(childAngleError(c.kind, target), sag, 0.1f * sag + 0.01f) << what;
        TearDown();
    }
}

TEST_F(JointRig, HingeTargetIsClampedIntoTheLimits) {
    build(Kind::Hinge, 0.0f);
    MotorDrive drive;
    drive.frequency = 6.0f;
    drive.maxTorque = 60.0f;
    physics.setHingeMotorAngle(joint, 4.0f, drive);
    stepFor(physics, 1.5f);
    EXPECT_NEAR(physics.hingeAngle(joint), 2.5f, 0.06f);
}

TEST_F(JointRig, StiffSpringOnALightPartStaysBounded) {
    for (Kind kind : {Kind::Cone, Kind::Hinge}) {
        SetUp();
        physics.setGravity(glm::vec3(0.0f, -9.81f, 0.0f));
        build(kind, 2.0f);
        MotorDrive drive;
        drive.frequencyMode = false;
        drive.stiffness = 1000.0f;
        drive.damping = 100.0f;
        float maxSpin = 0.0f;
        for (int i = 0; i < 600; ++i) {
            // Flip the target every second: the spring keeps working.
            setTarget(kind, (i / 60) % 2 == 0 ? 0.9f : 0.2f, drive);
            physics.step(kStep);
            maxSpin = std::max(maxSpin, glm::length(physics.angularVelocity(child)));
            ASSERT_TRUE(std::isfinite(physics.bodyPosition(child).x)) << kindName(kind);
        }
        EXPECT_LT(maxSpin, 30.0f) << kindName(kind);
        EXPECT_LT(childAngleError(kind, 0.2f), 0.05f) << kindName(kind);
        TearDown();
    }
}

TEST_F(JointRig, FrictionHoldsBelowItsTorqueAndYieldsAbove) {
    struct Case {
        Kind kind;
        float friction;
        float torque;
        bool turns;
    };
    const Case cases[] = {
        {Kind::Cone, 2.0f, 1.5f, false}, {Kind::Cone, 2.0f, 3.0f, true},
        {Kind::Hinge, 1.0f, 0.75f, false}, {Kind::Hinge, 1.0f, 1.5f, true},
    };
    for (const Case& c : cases) {
        SetUp();
        build(c.kind, c.friction);
        for (int i = 0; i < 60; ++i) {
            // The hinge's range opens toward a turn about -x.
            physics.addTorque(child, glm::vec3(c.kind == Kind::Hinge ? -c.torque : c.torque, 0.0f, 0.0f));
            physics.step(kStep);
        }
        const float moved = c.kind == Kind::Hinge ? std::fabs(physics.hingeAngle(joint))
                                                  : std::fabs(swingTwistAngles(physics.jointRotation(joint)).plane);
        if (c.turns) {
            EXPECT_GT(moved, 0.1f) << kindName(c.kind) << " torque " << c.torque;
        } else {
            EXPECT_LT(moved, 0.01f) << kindName(c.kind) << " torque " << c.torque;
        }
        TearDown();
    }
}

TEST_F(JointRig, JointBetweenKinematicBodiesIsOffUntilOneTurnsDynamic) {
    build(Kind::Cone, 2.0f, Motion::Kinematic);
    physics.setMotionType(child, Motion::Kinematic);
    EXPECT_FALSE(physics.isConstraintEnabled(joint));
    physics.setMotionType(child, Motion::Dynamic);
    EXPECT_TRUE(physics.isConstraintEnabled(joint));
    // The joint still holds after the library frame moved with the motion type.
    physics.setGravity(glm::vec3(0.0f, -9.81f, 0.0f));
    stepFor(physics, 1.0f);
    const glm::vec3 top = physics.bodyPosition(child) + physics.bodyRotation(child) * glm::vec3(0, kChildHalf.y, 0);
    EXPECT_LT(glm::length(top - kPivot), 0.02f);
}

TEST_F(JointRig, ResendingAMotorSettingLetsTheBodiesSleep) {
    physics.setGravity(glm::vec3(0.0f, -9.81f, 0.0f));
    build(Kind::Cone, 2.0f);
    MotorDrive drive;
    drive.frequency = 4.0f;
    drive.maxTorque = 40.0f;
    const glm::quat target = glm::angleAxis(0.5f, glm::vec3(0.0f, 0.0f, 1.0f));
    for (int i = 0; i < 60 * 6; ++i) {
        physics.setSwingTwistMotor(joint, target, drive);
        physics.step(kStep);
    }
    EXPECT_FALSE(physics.isActive(child));
    // A new target wakes it; turning the motor off is a change too.
    physics.setSwingTwistMotor(joint, glm::angleAxis(0.2f, glm::vec3(0.0f, 0.0f, 1.0f)), drive);
    EXPECT_TRUE(physics.isActive(child));
    stepFor(physics, 6.0f);
    EXPECT_FALSE(physics.isActive(child));
    physics.setJointMotorOff(joint);
    EXPECT_TRUE(physics.isActive(child));
    EXPECT_FALSE(physics.jointMotorOn(joint));
}

TEST_F(JointRig, RemovingABodyTakesItsJointAndMotorAlong) {
    build(Kind::Cone, 2.0f);
    EXPECT_EQ(physics.constraintCount(), 1);
    physics.removeBody(child);
    EXPECT_FALSE(physics.isConstraintValid(joint));
    EXPECT_EQ(physics.constraintCount(), 0);
    stepFor(physics, 0.1f);
}

// A door leaf hung on a world hinge loses a corner, as a kick or a shot takes
// voxels: its centre and principal axes move, and the hinge must still measure
// from the same closed position and keep its limits.
namespace {

// A 22 kg door leaf of the given half size on a world hinge about y at `pin`,
// its free edge toward +x, limited to ±1.75 rad, with a door's 16 N·m of friction.
constexpr float kLeafLimit = 1.75f;

struct HungLeaf {
    BodyId body = kInvalidBodyId;
    ConstraintId hinge = kInvalidConstraintId;
};

HungLeaf hangLeaf(Physics& physics, const glm::vec3& half, const glm::vec3& pin, float angularDamping) {
    BodySpec spec;
    spec.shape = makeBoxShape(half);
    spec.position = pin + glm::vec3(half.x, 0.0f, 0.0f);
    spec.mass = 22.0f;
    spec.angularDamping = angularDamping;
    HungLeaf leaf;
    leaf.body = physics.createBody(spec);
    HingeSpec hinge;
    hinge.bodyA = leaf.body;
    hinge.point = pin;
    hinge.axis = glm::vec3(0.0f, 1.0f, 0.0f);
    hinge.hasLimits = true;
    hinge.minAngle = -kLeafLimit;
    hinge.maxAngle = kLeafLimit;
    hinge.maxFrictionTorque = 16.0f;
    leaf.hinge = physics.addHinge(hinge);
    return leaf;
}

}  // namespace

TEST(HingedLeaf, ReshapingTheLeafKeepsTheHingeAngleAndItsLimits) {
    Physics physics;
    physics.init();
    physics.setGravity(glm::vec3(0.0f));
    const glm::vec3 half(0.45f, 1.0f, 0.05f);
    const glm::vec3 centre(0.0f, 1.04f, 0.0f);
    const glm::vec3 pin = centre - glm::vec3(half.x, 0.0f, 0.0f);
    const HungLeaf hung = hangLeaf(physics, half, pin, 0.0f);
    const BodyId leaf = hung.body;
    const ConstraintId joint = hung.hinge;
    ASSERT_NE(joint, kInvalidConstraintId);
    const float before = physics.hingeAngle(joint);

    // The leaf without its upper far quarter: the rest as two boxes in the body's frame.
    const ShapeRef lower = makeBoxShape(glm::vec3(half.x, 0.5f * half.y, half.z));
    const ShapeRef upperNear = makeBoxShape(glm::vec3(0.5f * half.x, 0.5f * half.y, half.z));
    const ShapeRef broken = makeStaticCompoundShape({{lower, glm::vec3(0.0f, -0.5f * half.y, 0.0f)},
                                                     {upperNear, glm::vec3(-0.5f * half.x, 0.5f * half.y, 0.0f)}});
    ASSERT_TRUE(broken);
    physics.setShape(leaf, broken, true);
    EXPECT_NEAR(physics.hingeAngle(joint), before, 0.01f) << "the reshaped leaf has not moved";

    // A hard kick swings it: it may overshoot a little, never round past its stop.
    physics.setAngularVelocity(leaf, glm::vec3(0.0f, 12.0f, 0.0f));
    float widest = 0.0f;
    for (int i = 0; i < 180; ++i) {
        physics.step(kStep);
        widest = std::max(widest, std::fabs(physics.hingeAngle(joint)));
    }
    EXPECT_LT(widest, kLeafLimit + 0.35f);
    const glm::vec3 edge = physics.bodyPosition(leaf) + physics.bodyRotation(leaf) * glm::vec3(-half.x, 0.0f, 0.0f);
    EXPECT_LT(glm::distance(glm::vec2(edge.x, edge.z), glm::vec2(pin.x, pin.z)), 0.05f)
        << "the hinge edge stays on its axis";
    physics.shutdown();
}

// A door's position motor pulls as a critically damped spring of 2.5 Hz, capped
// at the door's 500 N·m: it swings the leaf to its target and stops there, never
// through it and back.
TEST(HingedLeaf, ThePositionMotorReachesItsTargetWithoutSwingingThrough) {
    struct Case {
        const char* name;
        float from, to;
    };
    const Case cases[] = {{"shut from wide open", 1.45f, 0.0f}, {"opened the other way", 0.0f, -1.45f},
                          {"set ajar", 0.0f, 1.2f}};
    for (const Case& c : cases) {
        Physics physics;
        physics.init();
        physics.setGravity(glm::vec3(0.0f));
        const ConstraintId joint = hangLeaf(physics, glm::vec3(0.53f, 1.06f, 0.0625f), glm::vec3(0.0f, 1.1f, 0.0f), 0.6f).hinge;
        ASSERT_NE(joint, kInvalidConstraintId) << c.name;
        physics.setHingeMotorTarget(joint, c.from, 500.0f);
        stepFor(physics, 2.0f);
        ASSERT_NEAR(physics.hingeAngle(joint), c.from, 0.02f) << c.name << ": held at the start";

        physics.setHingeMotorTarget(joint, c.to, 500.0f);
        const float way = c.to > c.from ? 1.0f : -1.0f;
        float beyond = 0.0f;  // the farthest past the target, along the swing
        for (int i = 0; i < 78; ++i) {  // the 1.3 s a door's motor runs
            physics.step(kStep);
            beyond = std::max(beyond, way * (physics.hingeAngle(joint) - c.to));
        }
        EXPECT_LT(beyond, 0.02f) << c.name;
        EXPECT_NEAR(physics.hingeAngle(joint), c.to, 0.03f) << c.name;
        physics.shutdown();
    }
}
