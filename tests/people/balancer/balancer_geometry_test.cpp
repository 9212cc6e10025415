// The balancer's geometry and motor layer, without a World where none is
// needed: the support area and how it shares the weight, the two-bone solvers,
// hinge targets from rotations, solid voxels near a pivot, the strength a
// wounded body has left, the strict reading of the debug switch and the limits
// of the helping forces.
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "people/balancer/Balancer.h"
#include "voxel/Skeleton.h"
#include "voxel/VoxelModel.h"

namespace {

// A figure facing +z with its feet at the given ground points (foot 0 the left).
Balancer feetAt(bool leftDown, bool rightDown, glm::vec3 left = glm::vec3(0.12f, 0.0f, 0.0f),
                glm::vec3 right = glm::vec3(-0.12f, 0.0f, 0.0f)) {
    Balancer b;
    b.feet[0].groundPos = left;
    b.feet[1].groundPos = right;
    b.feet[0].contact = leftDown;
    b.feet[1].contact = rightDown;
    for (BalancerFoot& f : b.feet) {
        f.pressPoint = glm::vec3(9.0f);
        f.weight = 9.0f;
    }
    return b;
}

}  // namespace

TEST(BalancerGeometry, SupportProjectionClampsAroundTheFeetAndSharesTheWeight) {
    struct Case {
        const char* name;
        bool left, right;
        glm::vec3 point;
        float scale;
        glm::vec3 expected;
        float leftWeight, rightWeight;
    };
    const Case cases[] = {
        {"inside, between the feet", true, true, {0.0f, 0.0f, 0.05f}, 1.0f, {0.0f, 0.0f, 0.05f}, 0.5f, 0.5f},
        {"far ahead: 0.14 m", true, true, {0.0f, 0.0f, 1.0f}, 1.0f, {0.0f, 0.0f, 0.14f}, 0.5f, 0.5f},
        {"far behind, scaled 0.35", true, true, {0.0f, 0.0f, -1.0f}, 0.35f, {0.0f, 0.0f, -0.049f}, 0.5f, 0.5f},
        {"beyond the left foot: 0.085 m out", true, true, {1.0f, 0.0f, 0.0f}, 1.0f, {0.205f, 0.0f, 0.0f}, 1.0f, 0.0f},
        {"a quarter from the right foot", true, true, {-0.06f, 0.0f, 0.0f}, 1.0f, {-0.06f, 0.0f, 0.0f}, 0.25f, 0.75f},
        {"left foot alone", true, false, {0.5f, 0.0f, 0.5f}, 1.0f, {0.205f, 0.0f, 0.14f}, 1.0f, 0.0f},
        {"right foot alone", false, true, {-0.12f, 0.0f, -0.05f}, 1.0f, {-0.12f, 0.0f, -0.05f}, 0.0f, 1.0f},
        {"no foot: the point itself", false, false, {0.7f, 0.0f, -0.3f}, 1.0f, {0.7f, 0.0f, -0.3f}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Balancer b = feetAt(c.left, c.right);
        const glm::vec3 untouched = b.supportProjection(c.point, c.scale, false);
        EXPECT_FLOAT_EQ(b.feet[0].weight, 9.0f) << c.name << ": nothing stored unless asked";
        const glm::vec3 out = b.supportProjection(c.point, c.scale, true);
        EXPECT_NEAR(glm::length(out - c.expected), 0.0f, 1e-5f) << c.name;
        EXPECT_NEAR(glm::length(untouched - out), 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(b.feet[0].weight, c.leftWeight, 1e-5f) << c.name;
        EXPECT_NEAR(b.feet[1].weight, c.rightWeight, 1e-5f) << c.name;
        for (int k = 0; k < 2; ++k) {
            const BalancerFoot& f = b.feet[size_t(k)];
            if (f.weight > 0.0f) {
                // A loaded foot presses inside its own 0.14 x 0.085 box.
                const glm::vec3 d = f.pressPoint - f.groundPos;
                EXPECT_LE(std::fabs(d.z), 0.14f * c.scale + 1e-5f) << c.name;
                EXPECT_LE(std::fabs(d.x), 0.085f * c.scale + 1e-5f) << c.name;
            } else if (!(c.left && c.right)) {
                EXPECT_EQ(f.pressPoint, glm::vec3(0.0f)) << c.name << ": an unloaded foot presses nowhere";
            }
        }
    }
}

TEST(BalancerGeometry, FeetOnOnePointStillProject) {
    // Both feet on the same spot: the segment has no length and may not divide by zero.
    Balancer b = feetAt(true, true, glm::vec3(0.0f), glm::vec3(0.0f));
    const glm::vec3 out = b.supportProjection(glm::vec3(0.3f, 0.0f, 0.3f), 1.0f, true);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.z));
    EXPECT_NEAR(out.x, 0.085f, 1e-5f);
    EXPECT_NEAR(out.z, 0.14f, 1e-5f);
}

TEST(BalancerGeometry, LegSolverReachesClampsAndFallsBackOnABadPole) {
    struct Case {
        const char* name;
        glm::vec3 target;
        glm::vec3 pole;
        float knee;  // expected hinge angle
    };
    const glm::vec3 hip(0.0f, 1.0f, 0.0f);
    const Case cases[] = {
        {"nearly straight", {0.0f, 1.0f - 0.668f, 0.0f}, {0.0f, 0.0f, 1.0f}, 2.0f * std::acos(0.668f / 0.672f)},
        {"out of reach: clamped to 0.668", {0.0f, -2.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 2.0f * std::acos(0.668f / 0.672f)},
        {"too close: clamped to 0.25", {0.0f, 0.95f, 0.0f}, {0.0f, 0.0f, 1.0f}, 2.0f * std::acos(0.25f / 0.672f)},
        {"half bent", {0.0f, 1.0f - 0.672f * std::cos(0.5f), 0.0f}, {0.0f, 0.0f, 1.0f}, 1.0f},
        {"pole along the leg", {0.0f, 0.5f, 0.0f}, {0.0f, -1.0f, 0.0f}, 2.0f * std::acos(0.5f / 0.672f)},
        {"target on the hip", hip, {0.0f, 0.0f, 1.0f}, 2.0f * std::acos(0.25f / 0.672f)},
    };
    for (const Case& c : cases) {
        const LimbSolution s = legIk(hip, c.target, c.pole);
        EXPECT_NEAR(s.angle, c.knee, 1e-4f) << c.name;
        EXPECT_NEAR(glm::length(s.rotation), 1.0f, 1e-4f) << c.name;
        // The thigh hangs along its -y: the knee lies 0.336 m from the hip, in
        // front of it (toward the pole, or +z when the pole fails).
        const glm::vec3 thigh = s.rotation * glm::vec3(0.0f, -1.0f, 0.0f);
        EXPECT_GT(thigh.z, 0.0f) << c.name << ": the knee bends forward";
    }
}

TEST(BalancerGeometry, ArmSolverKeepsTheElbowWithinItsLimits) {
    struct Case {
        const char* name;
        glm::vec3 target;
        float minBend;
        float low, high;  // expected elbow angle range
    };
    const glm::vec3 shoulder(0.0f, 1.4f, 0.0f);
    const Case cases[] = {
        {"straight out: bent by the minimum", {0.0f, 1.4f, 1.0f}, 0.3f, -0.3f, -0.3f},
        {"straight out, small minimum", {0.0f, 1.4f, 1.0f}, 0.05f, -0.25f, -0.2f},
        {"at the shoulder: the elbow limit", shoulder, 0.05f, -2.4f, -2.4f},
        {"half reach", {0.0f, 1.4f, 0.35f}, 0.05f, -2.0f, -1.0f},
    };
    for (const Case& c : cases) {
        const LimbSolution s = armIk(shoulder, c.target, glm::vec3(0.0f, -1.0f, 0.0f), c.minBend);
        EXPECT_GE(s.angle, c.low - 1e-4f) << c.name;
        EXPECT_LE(s.angle, c.high + 1e-4f) << c.name;
        EXPECT_LE(s.angle, -c.minBend + 1e-6f) << c.name;
        EXPECT_NEAR(glm::length(s.rotation), 1.0f, 1e-4f) << c.name;
    }
    // A pole along the arm falls back to straight down, still a unit rotation.
    const LimbSolution s = armIk(shoulder, glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 0.05f);
    EXPECT_TRUE(std::isfinite(s.rotation.w));
    EXPECT_NEAR(glm::length(s.rotation), 1.0f, 1e-4f);
}

TEST(BalancerGeometry, HingeTargetsComeFromTheSideTurnClampedThenLimited) {
    struct Case {
        const char* name;
        glm::quat q;
        float expected;
    };
    const Case cases[] = {
        {"small bend", glm::angleAxis(0.3f, glm::vec3(1.0f, 0.0f, 0.0f)), 0.3f},
        {"large bend: 0.5", glm::angleAxis(1.2f, glm::vec3(1.0f, 0.0f, 0.0f)), 0.5f},
        {"back: -0.5", glm::angleAxis(-1.2f, glm::vec3(1.0f, 0.0f, 0.0f)), -0.5f},
        {"negated quaternion", -glm::angleAxis(0.2f, glm::vec3(1.0f, 0.0f, 0.0f)), 0.2f},
        {"a turn about another axis", glm::angleAxis(0.8f, glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(hingeAngleOf(c.q), c.expected, 1e-5f) << c.name;

    // Through a joint, the hinge's own limits come after the 0.5 clamp: a knee
    // never bends backward, an elbow never forward.
    Balancer b;
    b.joints.fill(ConstraintId(1));
    b.setJointTarget(PartLeftShin, glm::angleAxis(-0.4f, glm::vec3(1.0f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(b.hingeTarget[PartLeftShin], 0.0f);
    b.setJointTarget(PartRightForearm, glm::angleAxis(0.4f, glm::vec3(1.0f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(b.hingeTarget[PartRightForearm], 0.0f);
    b.setHingeTarget(PartRightShin, 3.0f);
    EXPECT_FLOAT_EQ(b.hingeTarget[PartRightShin], 2.5f);
    // A stand-alone figure's ankle is a swing-twist joint; a borrowed one's a hinge.
    b.setJointTarget(PartLeftFoot, glm::angleAxis(0.9f, glm::vec3(1.0f, 0.0f, 0.0f)));
    EXPECT_NEAR(b.jointTarget[PartLeftFoot].x, std::sin(0.45f), 1e-5f);
    b.borrowed = true;
    b.setJointTarget(PartLeftFoot, glm::angleAxis(0.9f, glm::vec3(1.0f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(b.hingeTarget[PartLeftFoot], 0.5f);
    // No joint: nothing changes.
    b.joints[PartRightFoot] = kInvalidConstraintId;
    b.setHingeTarget(PartRightFoot, 0.3f);
    EXPECT_FLOAT_EQ(b.hingeTarget[PartRightFoot], 0.0f);
}

TEST(BalancerGeometry, SolidVoxelsNearAPointCountToTheRadiusEdge) {
    VoxelModel m;
    m.init(8, 8, 8);
    m.voxelSize = 0.25f;                      // exact in binary: the edge is exact too
    m.setVoxel(6, 4, 4, 1, glm::vec3(1.0f));  // centre at (0.625, 0.125, 0.125) m
    struct Case {
        const char* name;
        glm::vec3 point;
        float radius;
        bool expected;
    };
    const Case cases[] = {
        {"on the voxel", {0.625f, 0.125f, 0.125f}, 0.5f, true},
        {"exactly the radius away", {0.125f, 0.125f, 0.125f}, 2.0f, true},
        {"just beyond the radius", {0.125f, 0.125f, 0.125f}, 1.99f, false},
        {"a diagonal within", {0.375f, 0.375f, 0.375f}, 1.75f, true},
        {"a diagonal without", {0.375f, 0.375f, 0.375f}, 1.7f, false},
        {"outside the grid, in reach", {1.125f, 0.125f, 0.125f}, 2.0f, true},
        {"far outside the grid", {40.0f, 0.0f, 0.0f}, 3.0f, false},
        {"a broken point", {NAN, 0.0f, 0.0f}, 3.0f, false},
        {"a negative radius", {0.625f, 0.125f, 0.125f}, -1.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(m.hasSolidNear(c.point, c.radius), c.expected) << c.name;
}

TEST(BalancerGeometry, StrengthFallsWithPainAndBlood) {
    struct Case {
        float pain, blood, expected;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f},   {0.0f, 0.7f, 1.0f},   {0.0f, 0.5f, 0.5f},  {0.0f, 0.3f, 0.0f},
        {0.0f, 0.1f, 0.0f},   {85.0f, 1.0f, 0.7f},  {100.0f, 1.0f, 0.7f}, {42.5f, 1.0f, 0.85f},
        {85.0f, 0.5f, 0.35f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(balancerStrength(c.pain, c.blood), c.expected, 1e-5f) << "pain " << c.pain << " blood " << c.blood;
}

TEST(BalancerGeometry, TheDebugSwitchReadsOnlyWholeDecimalNumbers) {
    struct Case {
        const char* value;
        bool flag;
        int level;
    };
    const Case cases[] = {
        {nullptr, false, -1}, {"", true, -1},      {"0", true, 0},       {"1000", true, 1000},
        {"-3", true, -3},     {"abc", true, -1},   {"12abc", true, -1},  {" 5", true, -1},
        {"0x10", true, -1},   {"99999999999", true, -1}, {"+7", true, -1}, {"7 ", true, -1},
    };
    for (const Case& c : cases) {
        const BalancerDebugSwitch s = parseBalancerLogLevel(c.value);
        const std::string name = c.value ? c.value : "(unset)";
        EXPECT_EQ(s.flag, c.flag) << name;
        EXPECT_EQ(s.level, c.level) << name;
    }
}

TEST(BalancerGeometry, AStaggerGivesWayAfterFiveToSevenStepsTheSameForTheSameSerial) {
    // The build seeds the generator with serial x 7919 + 40503.
    std::array<int, 3> seen{};
    for (uint64_t serial = 0; serial < 40; ++serial) {
        Balancer a, b;
        a.rng = b.rng = serial * 7919u + 40503u;
        a.rescuePending = b.rescuePending = true;
        a.comVel = b.comVel = glm::vec3(0.0f, 0.0f, 0.9f);
        a.stumble();
        b.stumble();
        EXPECT_EQ(a.maxRescueSteps, b.maxRescueSteps) << serial;
        ASSERT_GE(a.maxRescueSteps, 5) << serial;
        ASSERT_LE(a.maxRescueSteps, 7) << serial;
        seen[size_t(a.maxRescueSteps - 5)] += 1;
        // A wounded stagger lengthens its steps by 3 to 16 %; a push shortens them.
        EXPECT_TRUE(a.rescueMode);
        EXPECT_GE(a.stepRatio, 1.03f);
        EXPECT_LE(a.stepRatio, 1.16f);
        EXPECT_EQ(a.state, BalancerStepping);
    }
    for (int n : seen) EXPECT_GT(n, 0) << "every count from 5 to 7 comes up";
    Balancer pushed;
    pushed.comVel = glm::vec3(0.8f, 0.0f, 0.0f);
    pushed.stumble();
    EXPECT_FALSE(pushed.rescueMode);
    EXPECT_GE(pushed.stepRatio, 0.45f);
    EXPECT_LE(pushed.stepRatio, 0.82f);
    EXPECT_NEAR(pushed.stepDir.x, 1.0f, 1e-5f);
}

// The forces besides the joint motors that hold a figure up, and their limits:
// a pelvis torque of at most 60 N m balanced and 110 N m stepping that fades out
// as the body leans into a fall, a support through the feet of at most 1.3 times
// the body's weight, and each foot's share of it while the leg stands under the
// body and is bent.
TEST(BalancerGeometry, TheHelpingForcesStayWithinTheirLimits) {
    const glm::quat upright(1.0f, 0.0f, 0.0f, 0.0f);
    const auto tilt = [](float angle, const glm::vec3& axis) { return glm::angleAxis(angle, axis); };
    const glm::vec3 side(1.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f), still(0.0f);
    struct TorqueCase {
        const char* name;
        glm::quat pelvis;
        glm::vec3 spin;
        float lean;
        bool balanced;
        float strength;
        float expected;  // N m
    };
    const TorqueCase torques[] = {
        {"a slight tilt, within the cap", tilt(0.05f, side), still, 0.1f, true, 1.0f, 25.0f},
        {"a tilt held back by its spin", tilt(0.05f, side), glm::vec3(-0.2f, 0.0f, 0.0f), 0.1f, true, 1.0f, 15.0f},
        {"a large tilt while balanced", tilt(0.5f, side), still, 0.2f, true, 1.0f, 60.0f},
        {"a large tilt while stepping", tilt(0.5f, side), still, 0.2f, false, 1.0f, 110.0f},
        {"a weakened body", tilt(0.5f, side), still, 0.2f, true, 0.5f, 30.0f},
        {"halfway through the fade", tilt(0.5f, side), still, 0.5f, true, 1.0f, 30.0f},
        {"leaning past 0.65 rad", tilt(0.5f, side), still, 0.65f, false, 1.0f, 0.0f},
        {"falling", tilt(0.5f, side), still, 1.2f, false, 1.0f, 0.0f},
        {"a turn about the vertical is left alone", tilt(0.5f, up), still, 0.1f, true, 1.0f, 0.0f},
    };
    for (const TorqueCase& c : torques) {
        const glm::vec3 t = uprightAssistTorque(upright, c.pelvis, c.spin, c.lean, c.balanced, c.strength);
        EXPECT_NEAR(glm::length(t), c.expected, 0.05f) << c.name;
        EXPECT_FLOAT_EQ(t.y, 0.0f) << c.name;
        if (c.expected > 0.0f) {
            EXPECT_LT(glm::dot(t, glm::axis(c.pelvis)), 0.0f) << c.name << ": it turns back upright";
        }
    }

    const float mass = 70.0f, g = 9.81f, weight = mass * g;
    struct SupportCase {
        const char* name;
        float below;   // m the centre of mass stands below the wanted height
        float vy;      // its vertical speed
        float lo, hi;  // times the weight
    };
    const SupportCase supports[] = {
        {"at the wanted height", 0.0f, 0.0f, 0.95f, 0.95f},
        {"sunk well below it", 0.3f, 0.0f, 1.3f, 1.3f},
        {"sinking fast", 0.0f, -2.0f, 1.3f, 1.3f},
        {"a little low and rising", 0.02f, 0.3f, 0.6f, 0.8f},
        {"well above it", -0.3f, 0.0f, 0.0f, 0.0f},
        {"rising fast", 0.0f, 2.0f, 0.0f, 0.0f},
    };
    for (const SupportCase& c : supports) {
        const float f = balancerSupportForce(1.0f, 1.0f - c.below, c.vy, mass, g);
        EXPECT_GE(f, c.lo * weight - 0.5f) << c.name;
        EXPECT_LE(f, c.hi * weight + 0.5f) << c.name;
    }

    struct FootCase {
        const char* name;
        float lineUp, leg, legStrength;
        float vertical;  // the push's vertical part, as a share of the foot's weight of the support
    };
    const FootCase feet[] = {
        {"straight under the body, knee bent", 1.0f, 0.6f, 1.0f, 1.0f},
        {"the line 40 degrees off vertical", std::cos(0.698f), 0.6f, 1.0f, 1.0f},
        {"the line 54 degrees off vertical", std::cos(0.942f), 0.6f, 1.0f, 0.0f},
        {"the leg just bent enough", 1.0f, 0.648f, 1.0f, 1.0f},
        {"the leg straight", 1.0f, 0.668f, 1.0f, 0.0f},
        {"a buckling leg", 1.0f, 0.6f, 0.3f, 0.3f},
    };
    for (const FootCase& c : feet) {
        const float push = footSupport(800.0f, 0.5f, c.lineUp, c.leg, c.legStrength);
        EXPECT_NEAR(push * c.lineUp, c.vertical * 400.0f, 1.0f) << c.name;
    }
}
