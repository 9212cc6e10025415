// The driver's body in the seat: the seated pose over the seat frame, the hands
// on the wheel or the bars, the third-person camera's driving distances and the
// held item's dip while the view settles into the seat.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "people/Person.h"
#include "player/LimbTools.h"
#include "player/body/BodyPose.h"
#include "vehicles/DrivingRules.h"
#include "vehicles/SeatPose.h"
#include "vehicles/VehicleTypes.h"
#include "world/world_test_support.h"

using namespace vehicles;

namespace {
const glm::vec3 kSpot(-14.0f, 0.0f, -14.0f);

// The far end of a posed forearm: its joint plus the bone's length along its -Y.
glm::vec3 handOf(const BodyPoseArrays& pose, int forearm, float stretch) {
    glm::vec3 joint = jointOffsetInPart(forearm);
    joint.y *= stretch;
    const glm::quat r = pose.rotation[size_t(forearm)];
    return pose.position[size_t(forearm)] + r * joint + r * glm::vec3(0.0f, -0.336f * stretch, 0.0f);
}

// The ankle of a posed foot (its joint with the shin).
glm::vec3 ankleOf(const BodyPoseArrays& pose, int foot) {
    return pose.position[size_t(foot)] + pose.rotation[size_t(foot)] * jointOffsetInPart(foot);
}

// The seat of a level car or motorbike at `origin` facing +z, settled in.
SeatFrame levelFrame(bool car, const glm::vec3& origin) {
    SeatFrame f;
    f.isCar = car;
    if (car) {
        const DriverPose p = driverPose(kAuto, 0.0f);
        f.seat = origin + p.hip;
        f.leftFoot = origin + p.leftFoot;
        f.rightFoot = origin + p.rightFoot;
        f.leftHand = origin + p.leftHand;
        f.rightHand = origin + p.rightHand;
        f.eyeHeight = p.eyeHeight;
        f.ground = origin.y - 1.0f;
    } else {
        f.seat = origin + glm::vec3(0.0f, 0.29f, -0.3f);
        f.leftFoot = origin + glm::vec3(0.17f, -0.22f, -0.06f);
        f.rightFoot = origin + glm::vec3(-0.17f, -0.22f, -0.06f);
        glm::mat4 fork = motorbikeForkFrame(0.0f);
        fork[3] -= 0.02f * fork[2];
        const glm::vec3 grip = glm::vec3(fork[3]) + 0.73f * glm::vec3(fork[1]);
        f.leftHand = origin + grip + 0.36f * glm::vec3(fork[0]);
        f.rightHand = origin + grip - 0.36f * glm::vec3(fork[0]);
        f.ground = origin.y - 0.7f;
    }
    return f;
}

// A first-person driver of that seat, looking ahead from the seated eye.
BodyPoseInput seatedInput(const SeatFrame& frame, const DrivingState& driving, float mountTime) {
    BodyPoseInput in;
    in.driver = driverSeatOf(frame, driving, kAuto, mountTime);
    in.eye = seatedEyeOf(frame, 0.0f);
    in.playerPosition = frame.seat - glm::vec3(0.0f, 0.87f, 0.0f);
    in.viewDirection = glm::vec3(0.0f, 0.0f, 1.0f);
    in.view = glm::lookAt(in.eye, in.eye + in.viewDirection, glm::vec3(0.0f, 1.0f, 0.0f));
    in.weaponId = 2;  // a rifle: both hands leave the controls for it
    in.rightGrip = glm::vec3(0.0f, -0.03f, 0.05f);
    in.leftGrip = glm::vec3(0.0f, -0.02f, -0.2f);
    return in;
}
}  // namespace

// ---------------------------------------------------------------------------
// The seated pose
// ---------------------------------------------------------------------------
TEST(SeatedPose, PelvisSitsOnTheSeatBehindTheEyeAndRisesWhileGettingIn) {
    // Rows: car, seconds since getting in, third-person blend; the pelvis's
    // expected offset from the seat point.
    struct Row {
        bool car;
        float mountTime, tp;
        glm::vec3 offset;
    };
    const Row rows[] = {
        {true, 2.0f, 0.0f, {0.0f, 0.0f, -kCarSeatBack}},              // first person: back from the eye
        {true, 2.0f, 1.0f, {0.0f, 0.0f, 0.0f}},                       // seen from outside: on the seat
        {true, 0.225f, 1.0f, {0.0f, 0.12f, 0.0f}},                    // half-way in: lifted over the seat
        {true, 0.0f, 1.0f, {0.0f, 0.0f, 0.0f}},                       // the first frame
        {false, 2.0f, 0.0f, {0.0f, 0.0f, -kMotorbikeSeatBack}},       // riding on at speed
    };
    for (const Row& row : rows) {
        const SeatFrame frame = levelFrame(row.car, glm::vec3(0.0f, 1.0f, 0.0f));
        BodyPoseInput in = seatedInput(frame, DrivingState{}, row.mountTime);
        in.driver.speed = 5.0f;
        in.thirdPersonBlend = row.tp;
        BodyPoseResult r;
        poseBody(in, r);
        EXPECT_NEAR(glm::distance(r.body.position[PartPelvis], frame.seat + row.offset), 0.0f, 1e-4f)
            << row.car << " " << row.mountTime << " " << row.tp;
    }
}

// At the wheel in first person, the torso (pelvis, belly, chest) stays at
// least 8 cm behind the eye, whichever way the driver looks with
// his hands on the wheel: nearer, the chest's top filled the lower view as a
// dark slab whenever he looked to the side.
TEST(SeatedPose, AtTheWheelTheTorsoStaysBehindTheEye) {
    {
        const SeatFrame frame = levelFrame(true, glm::vec3(0.0f, 1.0f, 0.0f));
        for (const float yaw : {0.0f, 1.5f, -1.5f}) {
            BodyPoseInput in = seatedInput(frame, DrivingState{}, 2.0f);
            in.driver.speed = 5.0f;
            in.thirdPersonBlend = 0.0f;
            in.yaw = yaw;
            in.viewDirection = glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw));
            in.view = glm::lookAt(in.eye, in.eye + in.viewDirection, glm::vec3(0.0f, 1.0f, 0.0f));
            BodyPoseResult r;
            poseBody(in, r);
            const float eyeAhead = glm::dot(in.eye, frame.forward);
            for (const int part : {PartPelvis, PartAbdomen, PartChest}) {
                const glm::vec3 half = 0.5f * kSkeletonUnit * glm::vec3(skeletonPart(part).size);
                float front = -1e9f;
                for (int corner = 0; corner < 8; ++corner) {
                    const glm::vec3 c((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                                      (corner & 4) ? half.z : -half.z);
                    const glm::vec3 p = r.body.position[size_t(part)] + r.body.rotation[size_t(part)] * c;
                    front = std::max(front, glm::dot(p, frame.forward));
                }
                EXPECT_LT(front, eyeAhead - 0.08f) << "yaw " << yaw << " part " << part;
            }
        }
    }
}

TEST(SeatedPose, HandsHoldTheControlsUntilTheWeaponTakesThem) {
    // Rows: car, right and left off-wheel blends; whether each hand is on its grip.
    struct Row {
        bool car;
        float right, left;
        bool rightOnGrip, leftOnGrip;
    };
    const Row rows[] = {
        {true, 0.0f, 0.0f, true, true},    // both hands on the wheel
        {true, 1.0f, 0.0f, false, true},   // the weapon raised one-handed
        {true, 1.0f, 1.0f, false, false},  // a rifle in both hands
        {false, 0.0f, 0.0f, true, true},   // on the handlebar grips
    };
    for (const Row& row : rows) {
        const SeatFrame frame = levelFrame(row.car, glm::vec3(0.0f, 1.0f, 0.0f));
        DrivingState driving;
        driving.weaponRaise = row.right;
        driving.twoHandGrip = row.left;
        BodyPoseInput in = seatedInput(frame, driving, 2.0f);
        in.thirdPersonBlend = 1.0f;
        BodyPoseResult r;
        poseBody(in, r);
        const float rightGap = glm::distance(handOf(r.body, PartRightForearm, r.armStretch[1]), frame.rightHand);
        const float leftGap = glm::distance(handOf(r.body, PartLeftForearm, r.armStretch[0]), frame.leftHand);
        EXPECT_EQ(rightGap < 0.01f, row.rightOnGrip) << row.car << " " << row.right << " gap " << rightGap;
        EXPECT_EQ(leftGap < 0.01f, row.leftOnGrip) << row.car << " " << row.left << " gap " << leftGap;
    }
}

TEST(SeatedPose, TheTorsoTurnsWithTheViewOnlyAsFarAsTheHandsAreFree) {
    // Rows: view yaw (the seat faces 0), both off-wheel blends; expected chest
    // yaw (a rifle turns it a further 0.32 rad right once the hands are free).
    struct Row {
        float yaw, handsOff, chestYaw;
    };
    const Row rows[] = {
        {1.0f, 0.0f, 0.2f},            // hands on the wheel: a fifth of the look
        {1.0f, 1.0f, 1.0f - 0.32f},    // weapon up: the whole look
        {2.0f, 1.0f, 1.3f - 0.32f},    // never past 1.3 rad
        {-2.0f, 0.0f, -0.26f},         // nor to the other side
    };
    for (const Row& row : rows) {
        const SeatFrame frame = levelFrame(true, glm::vec3(0.0f, 1.0f, 0.0f));
        DrivingState driving;
        driving.weaponRaise = driving.twoHandGrip = row.handsOff;
        BodyPoseInput in = seatedInput(frame, driving, 2.0f);
        in.yaw = row.yaw;
        BodyPoseResult r;
        poseBody(in, r);
        const glm::vec3 chestForward = r.body.rotation[PartChest] * glm::vec3(0.0f, 0.0f, 1.0f);
        EXPECT_NEAR(std::atan2(chestForward.x, chestForward.z), row.chestYaw, 1e-3f) << row.yaw << " " << row.handsOff;
    }
}

TEST(SeatedPose, FeetStayOnThePedalsAndTheSlowRiderPutsHisLeftFootDown) {
    // Rows: car, speed; where the left foot goes.
    enum Left { OnPedal, Down, Between };
    struct Row {
        bool car;
        float speed;
        Left left;
    };
    const Row rows[] = {
        {true, 0.0f, OnPedal},   // a car's driver never leaves the pedal
        {false, 0.0f, Down},     // a standing motorbike: the foot on the ground
        {false, 0.6f, Between},  // half-way between peg and ground
        {false, 3.0f, OnPedal},  // riding: both feet on the pegs
    };
    for (const Row& row : rows) {
        const SeatFrame frame = levelFrame(row.car, glm::vec3(0.0f, 1.0f, 0.0f));
        BodyPoseInput in = seatedInput(frame, DrivingState{}, 2.0f);
        in.driver.speed = row.speed;
        in.thirdPersonBlend = 1.0f;
        BodyPoseResult r;
        poseBody(in, r);
        // A foot reaches for its target, the ankle 0.112 m over the pedal or
        // peg, as far as the leg (0.671 m from the hip) allows.
        const auto reachGap = [&](int thigh, const glm::vec3& target) {
            const glm::vec3 hip = r.body.position[PartPelvis] + r.body.rotation[PartPelvis] * jointOffsetFromParent(thigh);
            const float shortfall = std::max(glm::distance(hip, target) - 0.671f, 0.0f);
            return glm::distance(ankleOf(r.body, thigh + 2), target) - shortfall;
        };
        const glm::vec3 up(0.0f, 0.112f, 0.0f);
        EXPECT_NEAR(reachGap(PartRightThigh, frame.rightFoot + up), 0.0f, 0.01f) << row.car << " " << row.speed;
        const float onPeg = reachGap(PartLeftThigh, frame.leftFoot + up);
        EXPECT_EQ(std::fabs(onPeg) < 0.01f, row.left == OnPedal) << row.car << " " << row.speed;
        if (row.left == Down) {
            glm::vec3 down = frame.seat + glm::vec3(0.27f, 0.0f, 0.12f);
            down.y = frame.ground + 0.162f;
            EXPECT_NEAR(reachGap(PartLeftThigh, down), 0.0f, 0.01f) << "the foot goes down on the left, +x";
        }
    }
}

TEST(SeatedPose, NeitherProneNorTheMenuIdleMovesASeatedBody) {
    const SeatFrame frame = levelFrame(true, glm::vec3(0.0f, 1.0f, 0.0f));
    BodyPoseInput in = seatedInput(frame, DrivingState{}, 2.0f);
    in.thirdPersonBlend = 1.0f;
    BodyPoseResult plain, prone, menu;
    poseBody(in, plain);
    BodyPoseInput lying = in;
    lying.proneBlend = 1.0f;
    poseBody(lying, prone);
    BodyPoseInput overMenu = in;
    overMenu.menuOverWorld = true;
    poseBody(overMenu, menu);
    for (int i = 0; i < kSkeletonPartCount; ++i) {
        EXPECT_NEAR(glm::distance(prone.body.position[size_t(i)], plain.body.position[size_t(i)]), 0.0f, 1e-4f) << i;
        EXPECT_NEAR(glm::distance(menu.body.position[size_t(i)], plain.body.position[size_t(i)]), 0.0f, 1e-4f) << i;
    }
}

TEST(SeatedPose, FirstPersonArmsReachTheWheelFromTheBodysShoulders) {
    const SeatFrame frame = levelFrame(true, glm::vec3(0.0f, 1.0f, 0.0f));
    BodyPoseInput in = seatedInput(frame, DrivingState{}, 2.0f);
    in.viewMagazine = true;
    BodyPoseResult r;
    poseBody(in, r);
    EXPECT_FALSE(r.viewMagazineShown) << "no magazine while the left hand holds the wheel";
    EXPECT_NEAR(glm::distance(r.viewLeftHandPoint, frame.leftHand), 0.0f, 1e-4f);
    // The first-person right forearm ends on the right grip (its arm is 1.15 long).
    BodyPoseArrays arms;
    for (int k = 0; k < 4; ++k) {
        arms.position[size_t(4 + k)] = r.viewArmPositions[size_t(k)];
        arms.rotation[size_t(4 + k)] = r.viewArmRotations[size_t(k)];
    }
    EXPECT_NEAR(glm::distance(handOf(arms, PartRightForearm, 1.15f * r.viewArmStretch[1]), frame.rightHand), 0.0f, 0.01f);
}

// ---------------------------------------------------------------------------
// Camera and view model
// ---------------------------------------------------------------------------
TEST(SeatedCamera, DrivingDistancesByKindSpeedAndAim) {
    // Rows: car (else motorbike), car type, aim, speed; expected side, height, distance.
    struct Row {
        bool car;
        int type;
        float aim, speed;
        float side, height, distance;
    };
    const Row rows[] = {
        {false, 0, 0.0f, 0.0f, 0.5f, 0.3f, 3.3f},            // motorbike at rest
        {false, 0, 0.0f, 28.0f, 0.5f, 0.3f, 4.6f},           // at full speed
        {false, 0, 1.0f, 28.0f, 0.75f, 0.3f, 2.0f},          // aiming
        {true, kAuto, 0.0f, 0.0f, 0.2f, 1.0f, 5.4f},         // a car
        {true, kAuto, 0.0f, 56.0f, 0.2f, 1.0f, 7.0f},        // no farther past 28 m/s
        {true, kAuto, 1.0f, 0.0f, 0.9f, 0.5f, 3.2f},         // aiming from the car
        {true, kVan, 0.0f, 14.0f, 0.2f, 1.6f, 7.8f},         // the VAN: higher, farther
        {true, kPickup, 0.0f, 0.0f, 0.2f, 1.3f, 6.2f},       // the pickup: half of that
    };
    for (const Row& row : rows) {
        DriverSeat seat;
        seat.active = true;
        seat.isCar = row.car;
        seat.carType = row.type;
        SaddleSeat saddle;
        saddle.active = true;  // the driver's seat wins over a saddle
        const CameraFraming f = thirdPersonFraming(row.aim, row.speed, saddle, seat);
        EXPECT_NEAR(f.side, row.side, 1e-5f) << row.car << " " << row.type << " " << row.aim << " " << row.speed;
        EXPECT_NEAR(f.height, row.height, 1e-5f) << row.car << " " << row.type << " " << row.aim << " " << row.speed;
        EXPECT_NEAR(f.distance, row.distance, 1e-5f) << row.car << " " << row.type << " " << row.aim << " " << row.speed;
    }
}

TEST(SeatedCamera, TheHeldItemRisesAsTheViewSettlesIntoTheSeat) {
    // Rows: seconds since getting in; the expected dip (m).
    const std::pair<float, float> rows[] = {
        {0.0f, 0.55f},
        {0.1f, 0.55f * std::exp(-0.7f)},
        {1.0f, 0.55f * std::exp(-7.0f)},
        {-1.0f, 0.55f},  // a clock not started yet
    };
    for (const auto& [seconds, dip] : rows) EXPECT_NEAR(seatDipAt(seatBlendAfter(seconds)), dip, 1e-5f) << seconds;
}

// ---------------------------------------------------------------------------
// In the World
// ---------------------------------------------------------------------------
using SeatedWorld = HeadlessWorld;

TEST_F(SeatedWorld, TheBodySitsInTheDrivenCarAndFacesItsHeading) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.7f, 1);
    ASSERT_NE(car, nullptr);
    run(10);
    w.body.mountTime = 5.0f;
    w.enterVehicle(*car);
    ASSERT_EQ(w.drivenCar.get(), car);
    EXPECT_FLOAT_EQ(w.body.mountTime, 0.0f) << "getting in starts the climb";
    run(30);
    SeatFrame frame;
    ASSERT_TRUE(w.driverSeatFrame(frame));
    EXPECT_NEAR(w.body.mountTime, 30.0f * kFrame, 1e-3f);
    EXPECT_NEAR(wrapAngleRemainder(w.body.bodyYaw - frame.yaw), 0.0f, 1e-3f);
    w.view.thirdPersonBlend = 1.0f;
    w.posePlayerBody(w.cameraTransform());
    const PlayerBodyPose& pose = w.renderWalk.bodyPose;
    EXPECT_NEAR(glm::distance(pose.bodyPartPositions[PartPelvis], frame.seat + w.body.viewOffset), 0.0f, 0.02f);
    EXPECT_NEAR(glm::distance(handOf(BodyPoseArrays{pose.bodyPartPositions, pose.bodyPartRotations}, PartLeftForearm,
                                     pose.armStretch[0]),
                              frame.leftHand),
                0.0f, 0.01f);
    // The held item sinks at once and is back up after a second in the seat.
    const glm::mat4 settled = w.heldItemTransform(w.cameraTransform());
    w.body.mountTime = 0.0f;
    const glm::mat4 dipped = w.heldItemTransform(w.cameraTransform());
    const glm::vec3 drop = glm::vec3(settled[3]) - glm::vec3(dipped[3]);
    EXPECT_NEAR(glm::length(drop), 0.55f * (1.0f - std::exp(-7.0f * 0.5f)), 0.01f) << "0.5 s settled against none";
}

namespace {

// The highest the first-person arms show in the view: the angle (rad) over the
// eye's level of any point of their drawn boxes (corners, edge and face
// middles) that lies in the view; of the upper arms alone, or of all four parts.
float highestArmInView(const World& w, const glm::mat4& view, bool upperArmsOnly) {
    const PlayerBodyPose& pose = w.renderWalk.bodyPose;
    const glm::vec3 eye = w.eyePosition();
    float highest = -1.6f;
    for (int k = 0; k < 4; k += upperArmsOnly ? 2 : 1) {
        const float width = 0.62f, length = 1.15f * pose.viewArmStretch[k < 2 ? 0 : 1];
        const glm::vec3 half = 0.5f * kSkeletonUnit * glm::vec3(skeletonPart(PartLeftUpperArm + k).size) * glm::vec3(width, length, width);
        const glm::quat r = pose.viewArmRotations[size_t(k)];
        for (int i = 0; i < 27; ++i) {
            const glm::vec3 corner(float(i % 3 - 1), float(i / 3 % 3 - 1), float(i / 9 - 1));
            const glm::vec3 point = pose.viewArmPositions[size_t(k)] + r * (corner * half);
            const glm::vec3 p = glm::vec3(view * glm::vec4(point, 1.0f));
            if (p.z > -0.05f || std::fabs(p.x) > 1.2f * -p.z || std::fabs(p.y) > 0.7f * -p.z) continue;
            const glm::vec3 d = point - eye;
            highest = std::max(highest, std::atan2(d.y, glm::length(glm::vec2(d.x, d.z))));
        }
    }
    return highest;
}

}  // namespace

TEST_F(SeatedWorld, FirstPersonArmsStayBelowTheEyeFromTheFirstFrameInTheSeat) {
    // Rows: the motorbike or the AUTO, got into from beside the driver's side
    // with a look this far (rad) from the vehicle's heading and this pitch.
    // The view glides from there into the seat and the look stays; on every
    // frame from the first the arms hold the controls below the eye, whether
    // the look is along the road or across the seat to the far door.
    struct Row {
        bool motorbike;
        float look, pitch;
    };
    const Row rows[] = {
        {false, 0.0f, 0.0f}, {false, 0.7f, 0.0f}, {false, -0.7f, -0.2f}, {false, -1.57f, 0.0f}, {false, -1.57f, -0.3f},
        {true, 0.0f, 0.0f},  {true, 0.7f, 0.0f},  {true, -0.7f, -0.2f},  {true, -1.57f, 0.0f},  {true, -1.57f, -0.3f},
    };
    World& w = *world;
    for (const Row& row : rows) {
        World::Vehicle* vehicle = row.motorbike ? w.spawnScriptMotorbike(kSpot, 0.7f) : w.spawnScriptCar(kAuto, kSpot, 0.7f, 1);
        ASSERT_NE(vehicle, nullptr);
        run(10);
        const glm::vec3 centre = w.physics.bodyPosition(vehicle->bodyId);
        const glm::quat turn = w.physics.bodyRotation(vehicle->bodyId);
        const glm::vec3 forward = turn * glm::vec3(0.0f, 0.0f, 1.0f);
        glm::vec3 stand = centre + 1.8f * (turn * glm::vec3(1.0f, 0.0f, 0.0f));
        stand.y = w.terrain.groundBelow(stand + glm::vec3(0.0f, 2.0f, 0.0f)) + 0.05f;
        w.player.character->setPosition(stand);
        w.player.yaw = std::atan2(forward.x, forward.z) + row.look;
        w.player.pitch = row.pitch;
        run(2);
        w.enterVehicle(*vehicle);
        ASSERT_EQ(w.drivenCar.get(), vehicle);
        ASSERT_GT(glm::length(w.player.viewOffset), 1.0f) << "the view glides in from beside the vehicle";
        for (int frame = 0; frame < 40; ++frame) {
            const glm::mat4 view = w.cameraTransform();
            w.posePlayerBody(view);
            // The hands may come up to the wheel a little under the eye; the
            // upper arms stay well under it, off the middle of the view.
            const float arms = highestArmInView(w, view, false);
            const float upperArms = highestArmInView(w, view, true);
            EXPECT_LT(arms, -0.05f) << (row.motorbike ? "motorbike" : "AUTO") << " look " << row.look << " pitch " << row.pitch
                                    << " frame " << frame;
            EXPECT_LT(upperArms, -0.2f) << (row.motorbike ? "motorbike" : "AUTO") << " look " << row.look << " pitch "
                                        << row.pitch << " frame " << frame;
            if (arms >= -0.05f || upperArms >= -0.2f) break;
            run(1);
        }
        w.leaveVehicle(false, glm::vec3(0.0f));
        w.removeVehicle(*vehicle);
        run(2);
    }
}
