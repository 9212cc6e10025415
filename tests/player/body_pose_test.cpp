// The player's body: limb tools, the pose, the pass table, the reload's left
// hand, the inspection keys, weapon finishes and blood, the loadout reader,
// the melee swing plane and the look from the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "people/Person.h"
#include "player/LimbTools.h"
#include "player/body/BodyLook.h"
#include "player/body/BodyPose.h"
#include "player/body/WeaponTurnPose.h"
#include "player/body/WeaponLooks.h"
#include "voxel/VoxelModel.h"

namespace {

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const glm::quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
bool finitePose(const BodyPoseResult& r) {
    for (int i = 0; i < kSkeletonPartCount; ++i)
        if (!finite(r.body.position[size_t(i)]) || !finite(r.body.rotation[size_t(i)])) return false;
    return true;
}

// Standing still facing +z, eye 1.62 m over the origin, a pistol in hand.
BodyPoseInput standing() {
    BodyPoseInput in;
    in.yaw = 0.0f;
    in.bodyYaw = 0.0f;
    in.pitch = 0.0f;
    in.eye = glm::vec3(0.0f, 1.62f, 0.0f);
    in.playerPosition = glm::vec3(0.0f);
    in.viewDirection = glm::vec3(0.0f, 0.0f, 1.0f);
    in.view = glm::lookAt(in.eye, in.eye + in.viewDirection, glm::vec3(0.0f, 1.0f, 0.0f));
    in.thirdPersonBlend = 1.0f;
    in.weaponId = 0;
    in.rightGrip = glm::vec3(0.0f, -0.03f, 0.05f);
    in.leftGrip = glm::vec3(0.0f, -0.02f, -0.05f);
    return in;
}

// The ankle point of a leg: the foot's joint with the shin.
glm::vec3 ankle(const BodyPoseResult& r, int foot) {
    return r.body.position[size_t(foot)] + r.body.rotation[size_t(foot)] * jointOffsetInPart(foot);
}

}  // namespace

// ---------------------------------------------------------------------------
// Limb tools
// ---------------------------------------------------------------------------
TEST(LimbTools, SpringStepClampsLongFramesAndIgnoresZero) {
    // A spring with no stiffness and no damping moves at its velocity: the
    // distance shows the time integrated.
    glm::vec3 x(0.0f), v(1.0f, 0.0f, 0.0f);
    springStep3(x, v, glm::vec3(0.0f), 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(x.x, 0.1f, 1e-5f);
    springStep3(x, v, glm::vec3(5.0f), 260.0f, 20.0f, 0.0f);
    EXPECT_NEAR(x.x, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    // A stiff spring settles on its target.
    glm::vec3 y(0.0f), w(0.0f);
    for (int i = 0; i < 100; ++i) springStep3(y, w, glm::vec3(1.0f, 2.0f, 3.0f), 260.0f, 20.0f, 1.0f / 60.0f);
    EXPECT_NEAR(glm::length(y - glm::vec3(1.0f, 2.0f, 3.0f)), 0.0f, 1e-3f);
}

TEST(LimbTools, ArmSolverCapsStretchAndKeepsAMinimumReach) {
    const glm::vec3 shoulder(0.2f, 1.4f, 0.0f);
    struct Case {
        glm::vec3 target;
        float stretch;
        float handDistance;
    } cases[] = {
        {shoulder + glm::vec3(0.0f, 0.0f, 2.0f), 1.35f, (0.252f + 0.336f) * 1.35f - 0.001f},  // far: capped, stops short
        {shoulder, 1.0f, 0.05f},                                                               // on the shoulder
        {shoulder + glm::vec3(0.0f, -0.3f, 0.0f), 1.0f, 0.3f},                                 // within reach
    };
    for (const Case& c : cases) {
        BodyPoseArrays pose;
        glm::vec3 pole(0.0f, -1.0f, -0.2f);
        const float stretch = solveArmIK(glm::vec3(0.0f, 1.0f, 0.0f), pose, PartRightUpperArm, shoulder, c.target, pole, 1.0f,
                                         glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        EXPECT_NEAR(stretch, c.stretch, 1e-4f);
        for (int part : {PartRightUpperArm, PartRightForearm}) {
            EXPECT_TRUE(finite(pose.position[size_t(part)]));
            EXPECT_TRUE(finite(pose.rotation[size_t(part)]));
        }
        // The hand: the forearm's far end, 0.336 m x stretch down its local -Y from the elbow.
        const glm::vec3 upperJoint = pose.position[PartRightUpperArm] + pose.rotation[PartRightUpperArm] * (jointOffsetInPart(PartRightUpperArm) * glm::vec3(1.0f, stretch, 1.0f));
        EXPECT_NEAR(glm::length(upperJoint - shoulder), 0.0f, 1e-4f);
        const glm::vec3 elbow = pose.position[PartRightForearm] + pose.rotation[PartRightForearm] * (jointOffsetInPart(PartRightForearm) * glm::vec3(1.0f, stretch, 1.0f));
        // The hand point (target direction x reach) lies on the forearm's axis.
        const glm::vec3 toTarget = c.target - shoulder;
        const glm::vec3 d = glm::length(toTarget) > 1e-6f ? glm::normalize(toTarget) : glm::vec3(0.0f, -1.0f, 0.0f);
        const glm::vec3 hand = shoulder + d * c.handDistance;
        const glm::vec3 axis = pose.rotation[PartRightForearm] * glm::vec3(0.0f, -1.0f, 0.0f);
        EXPECT_NEAR(glm::length(glm::cross(hand - elbow, axis)), 0.0f, 2e-3f);
        EXPECT_GT(glm::dot(hand - elbow, axis), 0.0f);
        EXPECT_TRUE(finite(pole));
    }
}

TEST(LimbTools, LegSolverClampsTheReachAndHandlesATargetOnTheHip) {
    const glm::vec3 hip(0.0f, 0.8f, 0.0f);
    const glm::vec3 fwd(0.0f, 0.0f, 1.0f);
    glm::vec3 far = hip + glm::vec3(0.0f, -2.0f, 0.0f);
    glm::vec3 knee = solveLeg(hip, far, fwd, fwd);
    EXPECT_NEAR(glm::length(far - hip), 0.671f, 1e-4f);
    EXPECT_NEAR(glm::length(knee - hip), 0.336f, 1e-4f);
    EXPECT_GT(knee.z, 0.0f);  // bent toward the hint, barely
    EXPECT_LT(knee.z, 0.03f);
    glm::vec3 onHip = hip;
    knee = solveLeg(hip, onHip, fwd, fwd);
    EXPECT_TRUE(finite(knee));
    EXPECT_NEAR(glm::length(onHip - hip), 0.05f, 1e-5f);
    EXPECT_LT(onHip.y, hip.y);  // straight down
    // A knee hint along the leg falls back to the given direction.
    glm::vec3 down = hip + glm::vec3(0.0f, -0.5f, 0.0f);
    knee = solveLeg(hip, down, glm::vec3(0.0f, -1.0f, 0.0f), fwd);
    EXPECT_TRUE(finite(knee));
    EXPECT_GT(knee.z, 0.0f);
}

TEST(LimbTools, LookRotationOfZeroDirectionHangsDown) {
    const glm::quat q = lookRotation(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(finite(q));
    EXPECT_NEAR(glm::length(q * glm::vec3(0.0f, -1.0f, 0.0f) - glm::vec3(0.0f, -1.0f, 0.0f)), 0.0f, 1e-5f);
}

// ---------------------------------------------------------------------------
// Pose
// ---------------------------------------------------------------------------
TEST(BodyPose, StandingStillPlantsBothFeetBesideTheRoot) {
    BodyPoseResult r;
    poseBody(standing(), r);
    ASSERT_TRUE(finitePose(r));
    EXPECT_NEAR(glm::length(r.root), 0.0f, 1e-5f);
    EXPECT_NEAR(r.body.position[PartPelvis].y - r.root.y, 0.848f, 1e-4f);
    const glm::vec3 left = ankle(r, PartLeftFoot), right = ankle(r, PartRightFoot);
    // Facing +z the body's left is +x.
    EXPECT_NEAR(left.x, 0.112f, 1e-3f);
    EXPECT_NEAR(right.x, -0.112f, 1e-3f);
    EXPECT_NEAR(left.y, 0.112f, 1e-3f);
    EXPECT_NEAR(right.y, 0.112f, 1e-3f);
}

TEST(BodyPose, FirstPersonRootSitsUnderTheEye) {
    BodyPoseInput in = standing();
    in.thirdPersonBlend = 0.0f;
    in.playerPosition = glm::vec3(5.0f, 0.0f, 5.0f);  // ignored in first person
    BodyPoseResult r;
    poseBody(in, r);
    EXPECT_NEAR(r.root.y, 0.0f, 1e-5f);
    EXPECT_NEAR(r.root.z, -0.12f, 1e-5f);  // the eye at the front of the head, the body behind it
    EXPECT_NEAR(r.root.x, 0.0f, 1e-5f);
}

// Looking ahead, half down or at the feet in first person, the line of sight
// meets none of the own body's parts the first-person pass draws: the chest and
// belly stay behind the eye, so what stands or bites at the legs is seen.
TEST(BodyPose, ALoweredFirstPersonViewClearsTheOwnBody) {
    const auto hitsPart = [](const BodyPoseResult& r, int part, const glm::vec3& from, const glm::vec3& dir) {
        const glm::vec3 half = 0.5f * kSkeletonUnit * glm::vec3(skeletonPart(part).size);
        const glm::quat inv = glm::inverse(r.body.rotation[size_t(part)]);
        const glm::vec3 o = inv * (from - r.body.position[size_t(part)]);
        const glm::vec3 d = inv * dir;
        float near = 0.0f, far = 3.0f;
        for (int k = 0; k < 3; ++k) {
            if (std::fabs(d[k]) < 1e-6f) {
                if (std::fabs(o[k]) > half[k]) return false;
                continue;
            }
            float a = (-half[k] - o[k]) / d[k], b = (half[k] - o[k]) / d[k];
            if (a > b) std::swap(a, b);
            near = std::max(near, a);
            far = std::min(far, b);
        }
        return near <= far;
    };
    for (const float pitch : {0.0f, -0.6f, -1.0f, -1.3f}) {
        BodyPoseInput in = standing();
        in.thirdPersonBlend = 0.0f;
        in.pitch = pitch;
        in.viewDirection = glm::vec3(0.0f, std::sin(pitch), std::cos(pitch));
        in.view = glm::lookAt(in.eye, in.eye + in.viewDirection, glm::vec3(0.0f, 1.0f, 0.0f));
        BodyPoseResult r;
        poseBody(in, r);
        for (int part = 0; part < kSkeletonPartCount; ++part) {
            if (part == PartHead || (part >= PartLeftUpperArm && part <= PartRightForearm)) continue;  // not drawn
            EXPECT_FALSE(hitsPart(r, part, in.eye, in.viewDirection)) << "pitch " << pitch << " part " << part;
        }
    }
}

TEST(BodyPose, FullyProneLiesTurnedBackWithTheHeadAhead) {
    BodyPoseInput in = standing();
    BodyPoseResult upright;
    poseBody(in, upright);
    in.proneBlend = 1.0f;
    BodyPoseResult prone;
    poseBody(in, prone);
    ASSERT_TRUE(finitePose(prone));
    // Pelvis: turned 1.5 rad about +x (the body's left) around the root, 1.4 m back and 0.14 m up.
    const glm::quat T = glm::angleAxis(1.5f, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::vec3 expected = T * upright.body.position[PartPelvis] + glm::vec3(0.0f, 0.14f, -1.4f);
    EXPECT_NEAR(glm::length(prone.body.position[PartPelvis] - expected), 0.0f, 1e-4f);
    // The chest lies forward of the pelvis (along +z) and low.
    EXPECT_GT(prone.body.position[PartChest].z, prone.body.position[PartPelvis].z + 0.2f);
    EXPECT_LT(prone.body.position[PartChest].y, 0.6f);
    // The head keeps its upright rotation: it looks ahead.
    const glm::vec3 face = prone.body.rotation[PartHead] * glm::vec3(0.0f, 0.0f, 1.0f);
    EXPECT_GT(face.z, 0.99f);
}

TEST(BodyPose, TwoHandedWeaponsTurnTheChestFurtherRight) {
    struct Case {
        int id;
        float turn;
    } cases[] = {{0, -0.08f}, {2, -0.32f}, {8, -0.08f}};
    for (const Case& c : cases) {
        BodyPoseInput in = standing();
        in.weaponId = c.id;
        in.melee = c.id == 8;
        BodyPoseResult r;
        poseBody(in, r);
        const glm::vec3 chestFwd = r.body.rotation[PartChest] * glm::vec3(0.0f, 0.0f, 1.0f);
        EXPECT_NEAR(std::atan2(chestFwd.x, chestFwd.z), c.turn, 1e-3f) << c.id;
    }
}

TEST(BodyPose, WeaponSitsAheadOfTheAnchorAndSurvivesLookingStraightUp) {
    struct Case {
        int id;
        float reach;
    } cases[] = {{0, 0.42f}, {13, 0.42f}, {2, 0.2f}, {4, 0.2f}};
    for (const Case& c : cases) {
        BodyPoseInput in = standing();
        in.weaponId = c.id;
        BodyPoseResult r;
        poseBody(in, r);
        const glm::vec3 shoulderR = r.body.position[PartChest] + r.body.rotation[PartChest] * jointOffsetFromParent(PartRightUpperArm);
        const glm::vec3 chestFwd = r.body.rotation[PartChest] * glm::vec3(0.0f, 0.0f, 1.0f);
        const glm::vec3 chestX = r.body.rotation[PartChest] * glm::vec3(1.0f, 0.0f, 0.0f);
        const glm::vec3 anchor = shoulderR + chestFwd * 0.06f + chestX * 0.07f + glm::vec3(0.0f, 0.03f, 0.0f);
        const glm::vec3 grip(r.weaponMatrix * glm::vec4(in.rightGrip, 1.0f));
        EXPECT_NEAR(grip.z - anchor.z, c.reach, 1e-4f) << c.id;
        EXPECT_NEAR(grip.y - anchor.y, -0.03f, 1e-4f) << c.id;
    }
    BodyPoseInput up = standing();
    up.viewDirection = glm::vec3(0.0f, 1.0f, 0.0f);
    up.pitch = 1.5f;
    BodyPoseResult r;
    poseBody(up, r);
    ASSERT_TRUE(finitePose(r));
    // The world X axis takes over the vanished right axis.
    EXPECT_NEAR(glm::length(glm::vec3(r.weaponMatrix[0]) - glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(glm::vec3(r.weaponMatrix[2]) - glm::vec3(0.0f, -1.0f, 0.0f)), 0.0f, 1e-5f);
}

TEST(BodyPose, TheStrikingFistReachesAlongTheViewAndTheOtherStays) {
    // Rows: which hand strikes; the body's forearm of that hand moves forward
    // (+z, the view) with the punch's extension, the other does not move.
    for (const bool right : {true, false}) {
        BodyPoseInput in = standing();
        in.weaponId = 22;
        in.punchRightHand = right;
        BodyPoseResult rest, out;
        poseBody(in, rest);
        in.punchExtension = 1.0f;
        poseBody(in, out);
        ASSERT_TRUE(finitePose(out));
        const int striking = right ? PartRightForearm : PartLeftForearm;
        const int other = right ? PartLeftForearm : PartRightForearm;
        EXPECT_GT(out.body.position[size_t(striking)].z, rest.body.position[size_t(striking)].z + 0.1f) << right;
        EXPECT_NEAR(glm::length(out.body.position[size_t(other)] - rest.body.position[size_t(other)]), 0.0f, 1e-5f) << right;
    }
}

// In the saddle of a standing horse facing +z, seated long enough for the
// climb to be over.
BodyPoseInput mounted() {
    BodyPoseInput in = standing();
    in.saddle.active = true;
    in.saddle.point = glm::vec3(0.0f, 1.4f, 0.0f);
    in.saddle.bodyWidth = 0.5f;
    in.saddle.mountTime = 2.0f;
    in.eye = in.saddle.point + glm::vec3(0.0f, 0.9f, 0.0f);
    in.playerPosition = in.saddle.point - glm::vec3(0.0f, 0.72f, 0.0f);
    return in;
}

TEST(BodyPose, RiderSitsAstrideWithFeetEitherSideOfTheMount) {
    BodyPoseResult r;
    poseBody(mounted(), r);
    ASSERT_TRUE(finitePose(r));
    const glm::vec3 pelvis = r.body.position[PartPelvis];
    EXPECT_NEAR(glm::length(pelvis - glm::vec3(0.0f, 1.5f, 0.0f)), 0.0f, 1e-4f);
    // Each foot hangs 0.6 m under the pelvis, 0.32 m out on its own side
    // (the body's left is +x) and 0.1 m forward.
    for (const auto& [foot, side] : {std::pair{int(PartLeftFoot), 1.0f}, std::pair{int(PartRightFoot), -1.0f}}) {
        const glm::vec3 expected = pelvis + glm::vec3(0.32f * side, -0.6f, 0.1f);
        EXPECT_NEAR(glm::length(ankle(r, foot) - expected), 0.0f, 1e-3f) << foot;
    }
    // Halfway through the climb the body is still lifted over the saddle.
    BodyPoseInput climbing = mounted();
    climbing.saddle.mountTime = 0.275f;
    poseBody(climbing, r);
    EXPECT_NEAR(r.body.position[PartPelvis].y, 1.8f, 1e-3f);
    // Lying prone is a thing of the feet only.
    BodyPoseInput prone = mounted();
    prone.proneBlend = 1.0f;
    poseBody(prone, r);
    EXPECT_NEAR(glm::length(r.body.position[PartPelvis] - pelvis), 0.0f, 1e-4f);
}

TEST(BodyPose, ReinsAreHeldOnlyInTheSaddle) {
    // Rows: weapon, punch extension, reloading, the reins' expected offset
    // from their centre 0.5 m ahead of and 0.16 m over the pelvis.
    struct Row {
        int weapon;
        float punch;
        bool reloading;
        glm::vec3 offset;
    };
    const Row rows[] = {
        {22, 0.0f, false, glm::vec3(0.0f)},            // bare fists: both hands, 0.14 m apart
        {22, 0.5f, false, glm::vec3(0.0f)},            // a punch under way lets the right hand go
        {0, 0.0f, false, glm::vec3(0.04f, 0.0f, 0.0f)},  // a pistol: the left hand holds them
        {0, 0.0f, true, glm::vec3(0.0f)},              // reloading the pistol
        {2, 0.0f, false, glm::vec3(0.0f)},             // a rifle takes both hands
    };
    for (const Row& row : rows) {
        BodyPoseInput in = mounted();
        in.weaponId = row.weapon;
        in.punchExtension = row.punch;
        in.reloading = row.reloading;
        in.reloadDuration = 2.0f;
        in.reloadTimer = 1.0f;
        BodyPoseResult r;
        poseBody(in, r);
        ASSERT_TRUE(finitePose(r)) << row.weapon;
        EXPECT_TRUE(r.reinsHeld) << row.weapon;
        const glm::vec3 centre = r.body.position[PartPelvis] + glm::vec3(0.0f, 0.16f, 0.5f);
        EXPECT_NEAR(glm::length(r.reinsPoint - (centre + row.offset)), 0.0f, 1e-4f) << row.weapon;
    }
    BodyPoseResult onFoot;
    poseBody(standing(), onFoot);
    EXPECT_FALSE(onFoot.reinsHeld);
}

TEST(ThirdPersonCamera, TheSaddleFramesHigherAndFartherBack) {
    // Rows: in the saddle, aim blend, speed, the mount's top speed; expected
    // side, height and distance.
    struct Row {
        bool riding;
        float aim, speed, runSpeed;
        float side, height, distance;
    };
    const Row rows[] = {
        {false, 0.0f, 0.0f, 8.0f, 0.85f, 0.12f, 2.3f},   // on foot, at rest
        {false, 1.0f, 0.0f, 8.0f, 0.72f, 0.12f, 1.15f},  // aiming
        {false, 0.0f, 8.0f, 8.0f, 0.85f, 0.12f, 2.85f},  // running pulls back
        {true, 0.0f, 0.0f, 8.0f, 1.0f, 0.45f, 4.0f},     // a standing horse
        {true, 0.0f, 4.0f, 8.0f, 1.0f, 0.45f, 4.7f},     // at half its top speed
        {true, 0.0f, 12.0f, 8.0f, 1.0f, 0.45f, 5.4f},    // no farther past the top speed
        {true, 1.0f, 8.0f, 8.0f, 0.8f, 0.45f, 2.1f},     // aiming from the saddle
        {true, 0.0f, 1.0f, 0.0f, 1.0f, 0.45f, 5.4f},     // a mount without a top speed
    };
    for (const Row& row : rows) {
        SaddleSeat saddle;
        saddle.active = row.riding;
        saddle.runSpeed = row.runSpeed;
        const CameraFraming f = thirdPersonFraming(row.aim, row.speed, saddle);
        EXPECT_NEAR(f.side, row.side, 1e-5f) << row.riding << " " << row.aim << " " << row.speed;
        EXPECT_NEAR(f.height, row.height, 1e-5f) << row.riding << " " << row.aim << " " << row.speed;
        EXPECT_NEAR(f.distance, row.distance, 1e-5f) << row.riding << " " << row.aim << " " << row.speed;
    }
}

TEST(BodyPose, MenuStandsAtRestWithArmsHanging) {
    BodyPoseInput in = standing();
    in.menuOverWorld = true;
    in.thirdPersonBlend = 0.0f;
    in.moveSpeed = 6.0f;  // ignored over the menu
    in.walkPhase = 0.3f;
    in.playerPosition = glm::vec3(2.0f, 0.0f, 3.0f);
    BodyPoseResult r;
    poseBody(in, r);
    ASSERT_TRUE(finitePose(r));
    EXPECT_NEAR(glm::length(r.root - in.playerPosition), 0.0f, 1e-4f);
    EXPECT_NEAR(ankle(r, PartLeftFoot).y, 0.112f, 1e-3f);
    // Both hands hang below the shoulders and outside them.
    for (int arm : {PartLeftUpperArm, PartRightUpperArm}) {
        EXPECT_LT(r.body.position[size_t(arm + 1)].y, r.body.position[size_t(arm)].y);
        EXPECT_NEAR(r.armStretch[arm == PartLeftUpperArm ? 0 : 1], 1.0f, 1e-5f);
    }
}

TEST(BodyPose, AimingLowersAndWidensTheFirstPersonShoulders) {
    BodyPoseInput hip = standing();
    hip.thirdPersonBlend = 0.0f;
    BodyPoseInput aim = hip;
    aim.aimBlend = 1.0f;
    BodyPoseResult a, b;
    poseBody(hip, a);
    poseBody(aim, b);
    // In camera space (the view looks along +z, so camera x is world -x).
    const glm::vec3 ra = glm::vec3(hip.view * glm::vec4(a.viewArmPositions[2], 1.0f));
    const glm::vec3 rb = glm::vec3(hip.view * glm::vec4(b.viewArmPositions[2], 1.0f));
    EXPECT_LT(rb.y, ra.y);
    EXPECT_GT(rb.x, ra.x);
    for (const glm::vec3& p : b.viewArmPositions) EXPECT_TRUE(finite(p));
}

TEST(BodyPasses, FirstPersonHidesHeadArmsLowEyesAndTheKickingLeg) {
    struct Case {
        int pass, part;
        float eye, prone;
        bool kick, shown;
    } cases[] = {
        {1, PartChest, 1.62f, 0.0f, false, true},   {1, PartHead, 1.62f, 0.0f, false, false},
        {1, PartLeftForearm, 1.62f, 0.0f, false, false}, {1, PartPelvis, 1.2f, 0.0f, false, false},
        {0, PartPelvis, 1.2f, 0.2f, false, false},  {0, PartPelvis, 0.5f, 0.6f, false, true},
        {0, PartHead, 1.62f, 0.0f, false, true},    {1, PartRightShin, 1.62f, 0.0f, true, false},
        {1, PartLeftShin, 1.62f, 0.0f, true, true}, {2, PartHead, 0.5f, 0.0f, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bodyPartShown(c.pass, c.part, c.eye, c.prone, c.kick), c.shown) << c.pass << " " << c.part << " " << c.eye;
}

TEST(LaserSight, EightyMetreBeamEndsInADotOfElevenCentimetres) {
    for (const glm::vec3& d : {glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 0.0f, 1.0f), glm::normalize(glm::vec3(1.0f, -0.2f, 0.3f))}) {
        ModelInstance boxes[2];
        playerLaserBoxes(glm::vec3(1.0f, 2.0f, 3.0f), d, 80.0f, boxes);
        // Beam: 0.004 across, 80 m along the barrel, centred 40 m out.
        EXPECT_NEAR(glm::length(glm::vec3(boxes[0].model[2])), 80.0f, 1e-3f);
        EXPECT_NEAR(glm::length(glm::vec3(boxes[0].model[0])), 0.004f, 1e-6f);
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(boxes[0].model[2])), d), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::length(glm::vec3(boxes[0].model[3]) - (glm::vec3(1.0f, 2.0f, 3.0f) + 40.0f * d)), 0.0f, 1e-3f);
        // Dot: axis-aligned, 0.02 + 0.0012 x 80 = 0.116 m, 0.01 m short of the end.
        EXPECT_NEAR(boxes[1].model[0][0], 0.116f, 1e-5f);
        EXPECT_NEAR(boxes[1].model[1][1], 0.116f, 1e-5f);
        EXPECT_NEAR(boxes[1].model[0][1], 0.0f, 1e-6f);
        EXPECT_NEAR(glm::length(glm::vec3(boxes[1].model[3]) - (glm::vec3(1.0f, 2.0f, 3.0f) + 79.99f * d)), 0.0f, 1e-3f);
        EXPECT_FLOAT_EQ(boxes[0].color.a, 3.0f);
    }
}

// ---------------------------------------------------------------------------
// Reload hand and inspection
// ---------------------------------------------------------------------------
TEST(ReloadHand, MagazineShowsExactlyInItsWindows) {
    ReloadHandInfo info;
    info.magazinePoint = glm::vec3(0.0f, -0.05f, 0.0f);
    info.chargingHandle = glm::vec3(0.0f, 0.04f, 0.02f);
    const glm::mat4 M(1.0f);
    const glm::vec3 rest(-0.1f, -0.1f, -0.2f);
    struct Case {
        float f;
        bool shown;
    } cases[] = {{0.0f, false}, {0.13f, false}, {0.14f, true}, {0.27f, true}, {0.28f, false}, {0.47f, false},
                 {0.48f, true}, {0.65f, true},  {0.66f, false}, {1.0f, false}, {5.0f, false}};
    for (const Case& c : cases) {
        info.progress = c.f;
        glm::vec3 out;
        EXPECT_EQ(reloadHandPose(info, M, rest, out), c.shown) << c.f;
        EXPECT_TRUE(finite(out));
    }
    // Past the end the hand is back at rest; from empty it works the handle first.
    glm::vec3 out;
    info.progress = 1.5f;
    reloadHandPose(info, M, rest, out);
    EXPECT_NEAR(glm::length(out - rest), 0.0f, 1e-5f);
    info.fromEmpty = true;
    info.progress = 0.84f;
    reloadHandPose(info, M, rest, out);
    EXPECT_NEAR(glm::length(out - info.chargingHandle), 0.0f, 1e-5f);
    info.fromEmpty = false;
    reloadHandPose(info, M, rest, out);
    EXPECT_GT(glm::length(out - info.chargingHandle), 0.01f);
    // The rocket launcher shows its rocket between 0.3 and 0.7; the Javelin never.
    ReloadHandInfo rocket = info;
    rocket.rocketStyle = true;
    rocket.showsRocket = true;
    rocket.progress = 0.5f;
    EXPECT_TRUE(reloadHandPose(rocket, M, rest, out));
    rocket.progress = 0.75f;
    EXPECT_FALSE(reloadHandPose(rocket, M, rest, out));
    rocket.showsRocket = false;
    rocket.progress = 0.5f;
    EXPECT_FALSE(reloadHandPose(rocket, M, rest, out));
}

TEST(Inspection, KeysEaseBetweenPosesAndEndAtRest) {
    EXPECT_NEAR(inspectKeyAt(0.0f).yaw, 0.0f, 1e-6f);
    EXPECT_NEAR(inspectKeyAt(0.18f * kInspectLength + 1e-4f).yaw, 0.6f, 1e-3f);
    EXPECT_NEAR(inspectKeyAt(0.62f * kInspectLength + 1e-4f).roll, -1.05f, 1e-3f);
    EXPECT_NEAR(inspectKeyAt(kInspectLength).yaw, 0.0f, 1e-5f);
    // The weapon turns about the right-hand grip: the grip stays put but for the offset.
    const glm::mat4 weapon = glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, -0.2f, -0.5f));
    const glm::vec3 grip(0.0f, -0.03f, 0.05f);
    const float t = 0.3f * kInspectLength;
    const glm::mat4 turned = inspectedWeapon(weapon, grip, t);
    const glm::vec3 before(weapon * glm::vec4(grip, 1.0f)), after(turned * glm::vec4(grip, 1.0f));
    EXPECT_NEAR(glm::length(after - before - inspectKeyAt(t).offset), 0.0f, 1e-5f);
}

// ---------------------------------------------------------------------------
// Weapon looks
// ---------------------------------------------------------------------------
namespace {
VoxelModel plainModel() {
    VoxelModel m;
    m.voxelSize = 0.012f;
    m.init(6, 6, 40);
    for (int z = 0; z < 40; ++z)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                if ((x + y + z) % 5 != 0) m.setVoxel(x, y, z, 3, glm::vec3(0.3f, 0.3f, 0.32f));
    return m;
}
int bloodied(const VoxelModel& m, int z0, int z1) {
    int n = 0;
    for (int z = z0; z < z1; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x) {
                const Voxel& v = m.voxels[size_t(m.index(x, y, z))];
                if (v.solid() && v.r > 2 * v.g + 40) ++n;
            }
    return n;
}
}  // namespace

TEST(WeaponLooks, PlainFinishWithoutBloodKeepsTheModelAndFinishesKeepMaterials) {
    const VoxelModel plain = plainModel();
    VoxelModel m = plain;
    paintWeaponModel(m, 3, 0, 0);
    EXPECT_TRUE(m.voxels == plain.voxels);
    paintWeaponModel(m, 3, 99, 0);  // out of range: plain
    EXPECT_TRUE(m.voxels == plain.voxels);
    for (int finish = 1; finish < kWeaponFinishCount; ++finish) {
        VoxelModel f = plain;
        paintWeaponModel(f, 3, finish, 0);
        bool changed = false;
        for (size_t i = 0; i < f.voxels.size(); ++i) {
            EXPECT_EQ(f.voxels[i].material, plain.voxels[i].material);
            changed = changed || !(f.voxels[i] == plain.voxels[i]);
        }
        EXPECT_TRUE(changed) << kWeaponFinishNames[size_t(finish)];
    }
}

TEST(WeaponLooks, BloodGathersAtTheMuzzle) {
    VoxelModel m = plainModel();
    paintWeaponModel(m, 7, 0, 10);
    const int front = bloodied(m, 0, 10), back = bloodied(m, 30, 40);
    EXPECT_GT(front, back + 20);
    EXPECT_GT(back, 0);
    VoxelModel light = plainModel();
    paintWeaponModel(light, 7, 0, 2);
    EXPECT_LT(bloodied(light, 0, 40), bloodied(m, 0, 40));
}

TEST(Loadout, ReaderTable) {
    const auto usable = [](int id) { return id < 30; };
    const std::array<int, 9> before{9, 9, 9, 9, 9, 9, 9, 9, 9};
    const std::string longKey(70, 'a');
    struct Case {
        std::string text;
        bool ok;
        std::array<int, 9> slots;
    } cases[] = {
        {"v3\npistol\nshotgun\n-\npistol\npistol\npistol\npistol\npistol\npistol\n", true, {0, 1, -1, 0, 0, 0, 0, 0, 0}},
        {"v3\npistol\npistol\npistol\npistol\npistol\npistol\npistol\npistol\n", false, before},  // eight keys
        {"v3\n" + longKey + "\npistol\npistol\npistol\npistol\npistol\npistol\npistol\npistol\n", true, {-1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"v3 nothing pistol pistol pistol pistol pistol pistol pistol pistol", true, {-1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"20 21 93 0 1 2 3 4 -1", true, {20, 22, 93, 0, 1, 2, 3, 4, -1}},
        {"v2 20 21 93 0 1 2 3 4 -1", true, {20, 21, 93, 0, 1, 2, 3, 4, -1}},
        {"v2 20 21 94 0 1 2 3 4 -1", false, before},
        {"v2 20 21 -2 0 1 2 3 4 -1", false, before},
        {"v2 20 2x 3 0 1 2 3 4 -1", false, before},
        {"v3xxxxxx 1 2 3 4 5 6 7 8 9", false, before},  // a long header is no header, and no number
        {"", false, before},
        {"v2 1 2 3 4 5 6 7 8 9 10 junk", true, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        std::array<int, 9> slots = before;
        EXPECT_EQ(parseLoadout(c.text, slots, usable), c.ok) << c.text;
        EXPECT_EQ(slots, c.slots) << c.text;
    }
}

TEST(MeleeSwing, StrikeAndReturnFollowTheCombo) {
    // At rest the blade is tilted 0.3 rad back; at 0.45 of the swing it is at 2.75 rad.
    EXPECT_NEAR(meleeSwingPlane(6, 0, -1.0f).angle, -0.3f, 1e-6f);
    EXPECT_NEAR(meleeSwingPlane(6, 0, 0.45f * 0.3f).angle, 2.75f, 1e-4f);
    EXPECT_NEAR(meleeSwingPlane(9, 0, 0.45f * 0.55f).angle, 2.75f, 1e-4f);
    // The bat shows a step of 1 as the level swing; the hammer always its first.
    const glm::vec3 level(1.0f, 0.02f, 0.0f);
    EXPECT_NEAR(glm::length(meleeSwingPlane(8, 1, 0.0f).axis - level), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(meleeSwingPlane(9, 2, 0.0f).axis - meleeSwingPlane(9, 0, 0.0f).axis), 0.0f, 1e-6f);
    // At the end of the return the axis has turned to the next step's.
    const glm::vec3 stepOne = glm::normalize(glm::vec3(-0.75f, 1.0f, 0.0f));
    EXPECT_NEAR(glm::length(meleeSwingPlane(6, 0, 0.3f).axis - stepOne), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(meleeSwingPlane(8, 2, 0.4f).axis - glm::normalize(glm::vec3(0.75f, 1.0f, 0.0f))), 0.0f, 1e-5f);
    // Blade and normal stay perpendicular.
    const MeleeSwingPlane p = meleeSwingPlane(29, 1, 0.1f);
    EXPECT_NEAR(glm::dot(p.blade, p.normal), 0.0f, 1e-5f);
}

TEST(PlayerLook, HashFollowsEveryValueAndValuesAreClamped) {
    LookValues values{1, 1, 6, 9, 12, 10, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    const uint32_t h = lookValuesHash(values);
    EXPECT_EQ(h, lookValuesHash(values));
    for (size_t i = 0; i < values.size(); ++i) {
        LookValues changed = values;
        changed[i] += 1;
        EXPECT_NE(lookValuesHash(changed), h) << i;
    }
    LookValues high;
    high.fill(99);
    LookValues low;
    low.fill(-5);
    const PersonLook a = lookFromValues(high), b = lookFromValues(low);
    EXPECT_EQ(a.skin, glm::vec3(0.26f, 0.18f, 0.13f));
    EXPECT_EQ(b.skin, glm::vec3(0.96f, 0.8f, 0.66f));
    EXPECT_EQ(a.headwear, 13);
    EXPECT_EQ(a.footwear, 1);
    EXPECT_EQ(b.headwear, 0);
    EXPECT_EQ(a.seed, 4242u);
}
