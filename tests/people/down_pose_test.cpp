// The down pose's motor targets per mode and by the last wound, the motors
// switched off at low strength, and getting up: the root on the ground (or at
// 0 over a void), broken arms that dangle, and the 0.55 s blend.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "people_test_support.h"

namespace {

// Exercises the down pose at two levels: pure functions that turn a joint, mode, time and wound
// into a motor target, and a person in a world whose joints and kinematic flags are read back from
// physics. Rows of this struct feed the first level. The world tests that drive motors or call
// startGetUp first put the person down, by a fall or a stun, because both act on a ragdoll.
// Getting up then hands the parts back from physics to the posed skeleton, except for limbs that
// must hang.
struct MotorCase {
    const char* name;
    int joint, mode;
    float t;
    int wound;
    bool shellShocked;
    bool on;
    float h, l;  // hinge angle in h
    float torque;
};

}  // namespace

TEST(DownPose, TargetsPerModeAndWound) {
    // As written this holds only for t = 0 and joint 4, the left upper arm: sin(3.6) is about
    // -0.443, so the unwounded lying shoulder expects -0.8 + 0.2 * -0.443, about -0.889.
    const float f2 = std::sin(0.9f * 4 + 1.7f * 0.0f);  // the writhing term of the left shoulder at t = 0
    // The sign of l follows the side of the body: the falling shoulders expect 0.4 on the left and
    // -0.4 on the right. For the kicking leg at t = 0.3 the phase is 6.9 * 0.3 + 3.14 = 5.21,
    // whose sine is about -0.879; the knee clips that to 0 and so expects a plain 0.3, while the
    // unclipped hip swings to about -0.32.
    const MotorCase cases[] = {
        // Falling: braced arms, bent knees.
        {"falling knee", PartLeftShin, 1, 0.0f, -1, false, true, 0.7f, 0.0f, 70.0f},
        {"falling elbow", PartRightForearm, 1, 0.0f, -1, false, true, -0.5f, 0.0f, 22.0f},
        {"falling elbow, shell shock", PartRightForearm, 1, 0.0f, -1, true, true, -2.2f, 0.0f, 22.0f},
        {"falling left shoulder", PartLeftUpperArm, 1, 0.0f, -1, false, true, -1.3f, 0.4f, 40.0f},
        {"falling right shoulder", PartRightUpperArm, 1, 0.0f, -1, false, true, -1.3f, -0.4f, 40.0f},
        {"falling shoulder, shell shock", PartLeftUpperArm, 1, 0.0f, -1, true, true, -2.5f, 0.2f, 40.0f},
        {"falling hip", PartRightThigh, 1, 0.0f, -1, false, true, -0.5f, -0.05f, 110.0f},
        {"falling spine", PartChest, 1, 0.0f, -1, false, true, 0.12f, 0.0f, 140.0f},
        // Lying, by the last wound.
        {"lying shoulder, no wound", PartLeftUpperArm, 2, 0.0f, -1, false, true, -0.8f + 0.2f * f2, -0.15f, 40.0f},
        {"lying: own forearm wounded, shoulder hangs", PartLeftUpperArm, 2, 0.0f, PartLeftForearm, false, false, 0, 0, 0},
        {"lying: own forearm wounded, elbow hangs", PartLeftForearm, 2, 0.0f, PartLeftForearm, false, false, 0, 0, 0},
        {"lying: other arm wounded, reach across", PartRightUpperArm, 2, 0.0f, PartLeftForearm, false, true, -0.9f, 0.7f, 40.0f},
        {"lying: other arm's elbow", PartRightForearm, 2, 0.0f, PartLeftForearm, false, true, -2.0f, 0.0f, 22.0f},
        {"lying: belly wound", PartLeftUpperArm, 2, 0.0f, PartAbdomen, false, true, -0.35f, -0.25f, 40.0f},
        {"lying: belly wound elbow", PartLeftForearm, 2, 0.0f, PartPelvis, false, true, -1.3f, 0.0f, 22.0f},
        {"lying: head wound", PartRightUpperArm, 2, 0.0f, PartHead, false, true, -1.6f, 0.15f, 40.0f},
        {"lying: own-side leg wound", PartLeftUpperArm, 2, 0.0f, PartLeftShin, false, true, -0.25f, 0.05f, 40.0f},
        {"lying: other leg wound", PartLeftUpperArm, 2, 0.0f, PartRightFoot, false, true, -0.5f, -0.35f, 40.0f},
        {"lying: leg wound elbow", PartLeftForearm, 2, 0.0f, PartRightFoot, false, true, -0.35f, 0.0f, 22.0f},
        {"lying: wounded thigh draws the knee up", PartLeftThigh, 2, 0.0f, PartLeftThigh, false, true, -1.7f, 0.05f, 110.0f},
        {"lying: wounded shin too", PartRightThigh, 2, 0.0f, PartRightShin, false, true, -1.7f, -0.05f, 110.0f},
        {"lying knee", PartLeftShin, 2, 0.0f, -1, false, true, 1.8f + 0.25f * std::sin(9.0f), 0.0f, 70.0f},
        {"lying ankle", PartRightFoot, 2, 0.0f, -1, false, true, 0.0f, 0.0f, 10.0f},
        // Dying.
        {"dying shoulder", PartRightUpperArm, 3, 0.0f, -1, false, true, -0.4f, 0.15f, 40.0f},
        {"dying head", PartHead, 3, 0.0f, -1, false, true, 0.2f, 0.0f, 25.0f},
        {"dying knee", PartRightShin, 3, 0.0f, -1, false, true, 0.5f, 0.0f, 70.0f},
        // Crawling with a hurt left leg: that knee and hip hold, the right leg kicks.
        {"crawl hurt knee", PartLeftShin, 4, 0.3f, PartLeftFoot, false, true, 1.4f, 0.0f, 60.0f},
        {"crawl hurt hip", PartLeftThigh, 4, 0.3f, PartLeftFoot, false, true, -0.9f, 0.0f, 80.0f},
        {"crawl kicking knee", PartRightShin, 4, 0.3f, PartLeftFoot, false, true,
         0.3f + 0.4f * std::max(std::sin(6.9f * 0.3f + 3.14f), 0.0f), 0.0f, 60.0f},
        {"crawl kicking hip", PartRightThigh, 4, 0.3f, PartLeftFoot, false, true, -0.1f + 0.25f * std::sin(6.9f * 0.3f + 3.14f),
         0.0f, 80.0f},
        {"crawl head", PartHead, 4, 0.3f, -1, false, true, -0.45f, 0.0f, 25.0f},
        {"crawl elbow slack", PartLeftForearm, 4, 0.3f, -1, false, false, 0, 0, 0},
        {"crawl shoulder slack", PartRightUpperArm, 4, 0.3f, -1, false, false, 0, 0, 0},
        {"crawl spine slack", PartAbdomen, 4, 0.3f, -1, false, false, 0, 0, 0},
        {"no pose", PartHead, 0, 0.0f, -1, false, false, 0, 0, 0},
    };
    for (const MotorCase& c : cases) {
        const DownPoseMotor m = downPoseMotor(c.joint, c.mode, c.t, c.wound, c.shellShocked);
        EXPECT_EQ(m.on, c.on) << c.name;
        // The zeros in the rows with on false are only fillers: a slack joint is judged by its
        // switch alone, not by a target.
        if (!c.on) continue;
        EXPECT_NEAR(m.h, c.h, 1e-5f) << c.name;
        EXPECT_NEAR(m.l, c.l, 1e-5f) << c.name;
        EXPECT_FLOAT_EQ(m.torque, c.torque) << c.name;
        // The frequency depends on the mode, not on the joint or the wound: 6 while falling, 4 in
        // the other modes of the table.
        EXPECT_FLOAT_EQ(m.frequency, c.mode == 1 ? 6.0f : 4.0f) << c.name;
    }
}

// The target turns the child's twist axis by h about the side axis (measured
// from the standing pose) and by l away from the body.
TEST(DownPose, SwingTwistTargetIsCentredOnTheRestAngle) {
    const glm::quat standing = swingTwistTarget(PartLeftThigh, 0.0f, 0.0f);
    // The twist axis is the joint's local x, so turning (1, 0, 0) and reading atan2(y, x) recovers
    // the hinge angle. With h = 0 it yields the offset of the standing pose instead of 0.
    const glm::vec3 twist = standing * glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(std::atan2(twist.y, twist.x), 0.575f, 1e-5f) << "standing lies 0.575 back of the cone's centre";
    const glm::quat outward = swingTwistTarget(PartLeftUpperArm, -1.0f, 0.4f);
    const glm::vec3 arm = outward * glm::vec3(1.0f, 0.0f, 0.0f);
    // A full tilt of 0.4 rad toward z would give sin(0.4), about 0.389; the bound of 0.3 pins the
    // direction and rough size, not the exact angle.
    EXPECT_GT(arm.z, 0.3f) << "positive l carries the limb toward the side axis";
}

using DownPoseWorld = PeopleWorld;

TEST_F(DownPoseWorld, WeakStrengthTurnsEveryMotorOff) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    p.fall(*world);
    // Motors must be seen running first, or the check after the weak call would also pass for
    // motors that had never been switched on.
    p.driveDownPose(*world, 0.5f, DownPoseLying, 0.0f);
    EXPECT_TRUE(world->physics.jointMotorOn(p.joints[PartLeftShin]));
    EXPECT_TRUE(world->physics.jointMotorOn(p.joints[PartChest]));
    p.driveDownPose(*world, 0.02f, DownPoseLying, 0.0f);
    // The loop starts at 1 because part 0 has no joint to a parent: 14 parts hang together by 13
    // joints.
    for (int i = 1; i < kPersonParts; ++i) EXPECT_FALSE(world->physics.jointMotorOn(p.joints[size_t(i)])) << i;
}

TEST_F(DownPoseWorld, KnockedDownPersonFallsLiesAndGetsUpInTheBlend) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    p.balancerBlocked = true;  // a plain ragdoll: the fall is not lent to a balancer
    p.addStun(*world, 1.0f);
    run(60);
    EXPECT_FALSE(p.balancer);
    EXPECT_EQ(p.downPose, DownPoseFalling);
    run(60);
    EXPECT_EQ(p.downPose, DownPoseLying);
    EXPECT_LT(partPosition(p, PartPelvis).y, 0.4f);
    // Up after 2 s once the stun has faded: the blend runs 0.55 s.
    int frames = 0;
    // The cap of 600 frames, 10 s at 60 frames a second, makes a person who never rises fail the
    // assertion below instead of hanging the test.
    while (p.posture == PostureDown && frames < 600) {
        run(1);
        ++frames;
    }
    // The loop stops in the very frame the posture changes, so stoop and recoverTime can be read
    // at their starting value of 1, before the blend lowers them.
    ASSERT_EQ(p.posture, PostureGettingUp);
    EXPECT_EQ(p.downPose, DownPoseNone);
    EXPECT_FLOAT_EQ(p.stoop, 1.0f);
    EXPECT_FLOAT_EQ(p.recoverTime, 1.0f);
    // Every part has to leave physics here: one left dynamic would fall away from the pose that
    // the others follow.
    for (int i = 0; i < kPersonParts; ++i) EXPECT_TRUE(p.partKinematic[size_t(i)]) << i;
    // The two runs bracket the 0.55 s blend: 32 frames are 0.533 s, still getting up, and 34
    // frames are 0.567 s, already upright.
    run(32);  // 0.533 s
    EXPECT_EQ(p.posture, PostureGettingUp);
    run(2);
    EXPECT_EQ(p.posture, PostureUpright);
    run(1);
    // From then on the parts stand where the pose puts them.
    std::array<glm::vec3, kPersonParts> targets{};
    std::array<glm::quat, kPersonParts> turns{};
    // The pose is solved afresh from the person's present state and compared with where the bodies
    // really are, to within a millimetre.
    p.solvePose(*world, targets, turns);
    for (int i = 0; i < kPersonParts; ++i) EXPECT_LT(glm::length(partPosition(p, i) - targets[size_t(i)]), 1e-3f) << i;
}

TEST_F(DownPoseWorld, GettingUpOverAVoidPutsTheRootAtZero) {
    Person& p = spawnAt(glm::vec3(0.0f, 12.0f, 4.0f));  // a given point in the air stays in the air
    p.fall(*world);
    // No frame runs between the fall and this call, so the body is still 12 m up and the root's
    // height cannot come from a floor that it landed on.
    p.startGetUp(*world);
    EXPECT_FLOAT_EQ(p.position.y, 0.0f);
    Person& q = spawnAt(glm::vec3(3.0f, 0.0f, 4.0f));
    q.fall(*world);
    tick(60);
    q.startGetUp(*world);
    EXPECT_NEAR(q.position.y, 0.0f, 0.05f) << "the flat map's floor";
    // Rising starts where the body came to lie, not where the person stood before the fall, so the
    // root takes over the pelvis's x.
    EXPECT_NEAR(q.position.x, partPosition(q, PartPelvis).x, 1e-5f);
}

TEST_F(DownPoseWorld, BrokenOrDisabledArmsAndLooseLimbsDangleWhileGettingUp) {
    struct Case {
        const char* name;
        void (*hurt)(Person&);
        std::array<bool, kPersonParts> kinematic;
    };
    // Each array is indexed by part, and false marks a part left to physics. A broken upper arm
    // takes the forearm below it along (4 and 5), a broken forearm hangs alone (7), and
    // armDisabled[1] frees the whole right arm (6 and 7).
    const Case cases[] = {
        {"broken right forearm", [](Person& p) { p.boneBroken[PartRightForearm] = true; },
         {true, true, true, true, true, true, true, false, true, true, true, true, true, true}},
        {"broken left upper arm", [](Person& p) { p.boneBroken[PartLeftUpperArm] = true; },
         {true, true, true, true, false, false, true, true, true, true, true, true, true, true}},
        {"disabled right arm", [](Person& p) { p.armDisabled[1] = true; },
         {true, true, true, true, true, true, false, false, true, true, true, true, true, true}},
        {"loose left forearm", [](Person& p) { p.partJointed[PartLeftForearm] = false; },
         {true, true, true, true, true, false, true, true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
        p.fall(*world);
        tick(30);
        // The harm is written straight into the flags after the fall and before startGetUp, so
        // each row tests one cause without the pain or bleeding of a real wound.
        c.hurt(p);
        p.startGetUp(*world);
        for (int i = 0; i < kPersonParts; ++i) {
            EXPECT_EQ(p.partKinematic[size_t(i)], c.kinematic[size_t(i)]) << c.name << " part " << i;
            // The flag on the person and the motion type of the body in physics have to agree;
            // checking just one would miss a flag changed without its body.
            EXPECT_EQ(!partDynamic(p, i), c.kinematic[size_t(i)]) << c.name << " part " << i;
        }
        world->removePerson(p);
        // Removal alone leaves the record in the list; purging it here lets the next row use the
        // same spot with nobody left over.
        world->purgeRemovedPeople();
    }
}

TEST_F(DownPoseWorld, LooseAndLostPartsTurnDynamic) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    p.partJointed[PartRightForearm] = false;
    p.releaseLooseParts(*world);
    // Clearing partJointed does not move the part to physics by itself; releaseLooseParts acts on
    // it, and leaves the upper arm above, which is still jointed, kinematic.
    EXPECT_FALSE(p.partKinematic[PartRightForearm]);
    EXPECT_TRUE(partDynamic(p, PartRightForearm));
    EXPECT_TRUE(p.partKinematic[PartRightUpperArm]);
    p.setPartKinematic(*world, PartLeftForearm, false);
    EXPECT_TRUE(partDynamic(p, PartLeftForearm));
    p.setPartKinematic(*world, PartLeftForearm, true);
    EXPECT_FALSE(partDynamic(p, PartLeftForearm));
    p.setPartKinematic(*world, 99, false);  // out of range: nothing
}
