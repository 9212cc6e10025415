// Boarding, the seat frame and getting out, on a headless World.
#include <gtest/gtest.h>

#include <cmath>

#include "animals/AnimalKinds.h"
#include "animals/Quadruped.h"
#include "vehicles/DrivingRules.h"
#include "vehicles/VehicleTypes.h"
#include "world/CharacterController.h"
#include "world/VehiclePhysics.h"
#include "world/world_test_support.h"

using namespace vehicles;

namespace {
// Away from the player's start and the empty map's parked jeep.
const glm::vec3 kSpot(-14.0f, 0.0f, -14.0f);

// Terrain voxels from `from` to `to` (a box thinner than a voxel fills its one layer).
void fillCells(World& w, const glm::vec3& from, const glm::vec3& to, uint8_t material) {
    const glm::ivec3 a = w.terrain.worldToCell(from + 0.01f);
    const glm::ivec3 b = w.terrain.worldToCell(to - 0.01f);
    w.terrain.fillBox(a.x, b.x, a.y, b.y, a.z, b.z, material);
}
}  // namespace

using Boarding = HeadlessWorld;

TEST_F(Boarding, SeatFrameOfACarAndAMotorbike) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    w.enterVehicle(*car);
    ASSERT_EQ(w.drivenCar.get(), car);
    SeatFrame s;
    ASSERT_TRUE(w.driverSeatFrame(s));
    EXPECT_TRUE(s.isCar);
    EXPECT_FLOAT_EQ(s.eyeHeight, 0.62f) << "the AUTO's own eye height";
    EXPECT_FLOAT_EQ(s.weaponOffsetA, -0.05f);
    const glm::vec3 origin = w.physics.bodyPosition(car->bodyId);
    EXPECT_NEAR(s.ground, origin.y - 1.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(s.seat, origin + carType(kAuto).seatPoint), 0.0f, 1e-4f) << "heading 0: car space is world";
    // The eye sits above the seat, a little forward.
    const glm::vec3 eye = w.seatedEyePosition();
    EXPECT_NEAR(eye.y - s.seat.y, 0.62f, 1e-4f);
    EXPECT_NEAR(eye.z - s.seat.z, 0.02f, 1e-4f);
    // The character hangs under the seat.
    EXPECT_NEAR(w.playerPosition().y, s.seat.y - 0.87f, 0.05f);
    w.leaveVehicle(false, glm::vec3(0.0f));

    World::Vehicle* bike = w.spawnScriptMotorbike(kSpot + glm::vec3(8.0f, 0.0f, 0.0f), 0.0f);
    ASSERT_NE(bike, nullptr);
    w.enterVehicle(*bike);
    ASSERT_EQ(w.drivenCar.get(), bike);
    SeatFrame b;
    b.eyeHeight = 0.68f;
    ASSERT_TRUE(w.driverSeatFrame(b));
    EXPECT_FALSE(b.isCar);
    EXPECT_FLOAT_EQ(b.eyeHeight, 0.68f) << "a motorbike keeps the caller's preset";
    EXPECT_FLOAT_EQ(b.weaponOffsetA, 0.34f);
    // The grips: 0.72 m apart across the fork, level with each other.
    EXPECT_NEAR(glm::distance(b.leftHand, b.rightHand), 0.72f, 1e-4f);
    EXPECT_NEAR(b.leftHand.y, b.rightHand.y, 1e-4f);
    EXPECT_GT(b.leftHand.x, b.rightHand.x) << "+x is the left";
    EXPECT_GT(b.leftHand.z, b.seat.z) << "the bars are ahead of the seat";
}

TEST_F(Boarding, DriverPoseHandsFollowTheWheelOnlyToThreeQuarters) {
    const struct {
        float steer;
        float poseSteer;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1.0f, 0.75f}, {-3.0f, -0.75f}};
    for (const auto& c : cases) {
        const DriverPose a = driverPose(kAuto, c.steer);
        const DriverPose b = driverPose(kAuto, c.poseSteer);
        EXPECT_NEAR(glm::distance(a.leftHand, b.leftHand), 0.0f, 1e-6f) << c.steer;
        EXPECT_NEAR(glm::distance(a.rightHand, b.rightHand), 0.0f, 1e-6f) << c.steer;
    }
    // Straight ahead the hands sit level, either side of the wheel's centre.
    const DriverPose p = driverPose(kAuto, 0.0f);
    const glm::vec3 centre = carType(kAuto).steeringWheelCentre;
    EXPECT_NEAR(p.leftHand.x - centre.x, 0.1394f, 1e-5f);
    EXPECT_NEAR(centre.x - p.rightHand.x, 0.1394f, 1e-5f);
    EXPECT_NEAR(p.leftHand.y, p.rightHand.y, 1e-6f);
    // Turned right, the left hand rises.
    EXPECT_GT(driverPose(kAuto, 0.5f).leftHand.y, driverPose(kAuto, 0.5f).rightHand.y);
    EXPECT_FLOAT_EQ(driverPose(-1, 0.0f).eyeHeight, carType(kJeep).eyeHeight) << "type clamped";
}

TEST_F(Boarding, ExitsBesideTheDriverOrTheOtherSideOfAWall) {
    const struct {
        bool motorbike;
        float distance;
        bool wall;
    } cases[] = {{false, 1.7f, false}, {true, 0.9f, false}, {false, 1.7f, true}, {true, 0.9f, true}};
    for (const auto& c : cases) {
        if (&c != cases) {  // a fresh World for every case
            TearDown();
            SetUp();
        }
        World& w = *world;
        World::Vehicle* v = c.motorbike ? w.spawnScriptMotorbike(kSpot, 0.0f) : w.spawnScriptJeep(kSpot, 0.0f, 1);
        ASSERT_NE(v, nullptr);
        const glm::vec3 origin = w.physics.bodyPosition(v->bodyId);
        if (c.wall) fillCells(w, origin + glm::vec3(c.distance - 0.3f, -0.5f, -1.0f), origin + glm::vec3(c.distance + 0.3f, 1.5f, 1.0f), 19);
        w.enterVehicle(*v);
        ASSERT_EQ(w.drivenCar.get(), v);
        w.leaveVehicle(false, glm::vec3(0.0f));
        EXPECT_FALSE(w.drivenCar);
        const glm::vec3 at = w.playerPosition();
        // Heading 0 faces +z, so the driver's side (the left) is +x.
        const float expected = origin.x + (c.wall ? -c.distance : c.distance);
        EXPECT_NEAR(at.x, expected, 0.02f) << "motorbike " << c.motorbike << " wall " << c.wall;
        EXPECT_NEAR(at.z, origin.z, 0.02f);
        EXPECT_NEAR(at.y, 0.05f, 0.15f) << "on the ground";
        EXPECT_EQ(w.player.velocity, glm::vec3(0.0f));
        // Parked: hand brake on, loops silent.
        const DriverInput in = w.physics.driverInput(v->simulation.id());
        EXPECT_EQ(in.handBrake, 1.0f);
        EXPECT_EQ(in.forward, 0.0f);
        EXPECT_FALSE(w.driving.engineLoopOn);
        EXPECT_FALSE(w.driving.tyreLoopOn);
    }
}

// Out of the seat the view glides from the driver's eye down to the standing
// eye beside the car and settles there.
TEST_F(Boarding, GettingOutTheViewGlidesFromTheSeatToTheStandingEye) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    w.enterVehicle(*car);
    run(60);
    ASSERT_EQ(w.drivenCar.get(), car);
    const glm::vec3 seatEye = w.eyePosition();
    w.leaveVehicle(false, glm::vec3(0.0f));
    EXPECT_LT(glm::distance(w.eyePosition(), seatEye), 0.05f);
    run(60);
    const glm::vec3 standing = w.playerPosition() + glm::vec3(0.0f, w.player.eyeHeight - w.player.limpDip, 0.0f);
    EXPECT_LT(glm::distance(w.eyePosition(), standing), 0.02f);
}

// E at 40 km/h is a plain exit, at the fixed step and at a slow PC's ten
// frames a second: the rider stands still on the ground beside the place he
// left, unhurt; the view glides down to his standing eye and stays there; the
// bike rolls on upright on its wheels with the hand brake on until it stops,
// and no engine or tyre sound comes back while it rolls.
TEST_F(Boarding, AMotorbikeLeftAtSpeedRollsOnUprightAndTheRiderStandsBesideWhereHeLeft) {
    for (const float dt : {kFrame, 0.1f}) {
        SCOPED_TRACE(dt);
        if (dt != kFrame) {  // a fresh World for the second frame length
            TearDown();
            SetUp();
        }
        World& w = *world;
        // Heading +x along the empty map's long side, with room to stop.
        World::Vehicle* bike = w.spawnScriptMotorbike(glm::vec3(-24.0f, 0.0f, -20.0f), 1.5708f);
        ASSERT_NE(bike, nullptr);
        run(10, dt);
        const float restHeight = w.physics.bodyPosition(bike->bodyId).y;
        w.enterVehicle(*bike);
        ASSERT_EQ(w.drivenCar.get(), bike);
        PlayerInput throttle;
        throttle.moveZ = 1.0f;
        for (int i = 0; i < 400 && w.drivenSpeedKmh() < 40.0f; ++i) run(1, dt, throttle);
        const float exitSpeed = glm::length(w.physics.linearVelocity(bike->bodyId));
        ASSERT_GT(exitSpeed * 3.6f, 40.0f);
        const float health = w.player.hudHealth;
        const size_t messages = w.feedback.hudMessages.size();
        const glm::vec3 seatEye = w.eyePosition();
        const glm::vec3 left = w.physics.bodyPosition(bike->bodyId);

        PlayerInput use;
        use.interactPressed = true;
        run(1, dt, use);
        ASSERT_FALSE(w.drivenCar);
        EXPECT_FALSE(w.player.playerRagdoll) << "E is no crash: nobody is thrown";
        const glm::vec3 standAt = w.playerPosition();
        // Heading +x: the driver's side, the bike's left, is -z.
        EXPECT_NEAR(standAt.x, left.x, 0.05f);
        EXPECT_NEAR(standAt.z, left.z - 0.9f, 0.05f);
        EXPECT_NEAR(standAt.y, 0.05f, 0.1f) << "on the ground";
        const DriverInput parked = w.physics.driverInput(bike->simulation.id());
        EXPECT_EQ(parked.handBrake, 1.0f);
        EXPECT_EQ(parked.forward, 0.0f);
        const auto standingEye = [&] {
            return w.playerPosition() + glm::vec3(0.0f, w.player.eyeHeight - w.player.limpDip, 0.0f);
        };
        const float drop = glm::distance(seatEye, standingEye());
        ASSERT_GT(drop, 0.5f) << "the seat's eye is not the standing one";
        if (dt == kFrame) {
            EXPECT_LT(glm::distance(w.eyePosition(), seatEye), 0.25f * drop) << "the first frame starts the glide";
        }

        float t = 0.0f;
        float stoppedAt = -1.0f;
        for (int i = 0; t < 6.0f; ++i) {
            run(1, dt);
            t += dt;
            const glm::vec3 p = w.physics.bodyPosition(bike->bodyId);
            const glm::vec3 up = w.physics.bodyRotation(bike->bodyId) * glm::vec3(0.0f, 1.0f, 0.0f);
            const float speed = glm::length(w.physics.linearVelocity(bike->bodyId));
            ASSERT_GT(up.y, 0.95f) << "upright at " << t << " s";
            ASSERT_NEAR(p.y, restHeight, 0.1f) << "on its wheels at " << t << " s";
            ASSERT_LT(speed, exitSpeed + 0.2f) << "nothing pushes it on, at " << t << " s";
            ASSERT_GT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(w.playerPosition().x, w.playerPosition().z)), 0.6f)
                << "the bike never runs into the rider, at " << t << " s";
            ASSERT_FALSE(w.driving.engineLoopOn || w.driving.tyreLoopOn) << "a loop back on at " << t << " s";
            ASSERT_LT(glm::distance(w.playerPosition(), standAt), 0.05f) << "the rider stands still, at " << t << " s";
            if (t >= 0.6f) {
                ASSERT_LT(glm::distance(w.eyePosition(), standingEye()), 0.05f) << "the view settled, at " << t << " s";
            }
            if (stoppedAt < 0.0f && speed < 0.3f) stoppedAt = t;
        }
        EXPECT_GT(stoppedAt, 0.0f) << "the hand brake stops the bike within 6 s";
        EXPECT_EQ(w.player.hudHealth, health) << "unhurt";
        for (size_t i = messages; i < w.feedback.hudMessages.size(); ++i)
            EXPECT_NE(w.feedback.hudMessages[i].text, "TE CAISTE DE LA MOTO");
    }
}

TEST_F(Boarding, RefusalsLeaveEverythingAsItWas) {
    World& w = *world;
    World::Vehicle* a = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    World::Vehicle* b = w.spawnScriptCar(kVan, kSpot + glm::vec3(8.0f, 0.0f, 0.0f), 0.0f, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const size_t messages = w.feedback.hudMessages.size();

    b->destroyed = true;
    w.enterVehicle(*b);
    EXPECT_FALSE(w.drivenCar) << "a wreck";
    b->destroyed = false;

    w.player.dead = true;
    w.enterVehicle(*a);
    EXPECT_FALSE(w.drivenCar) << "dead";
    w.player.dead = false;
    EXPECT_EQ(w.feedback.hudMessages.size(), messages) << "refused silently";

    w.enterVehicle(*a);
    ASSERT_EQ(w.drivenCar.get(), a);
    w.enterVehicle(*b);
    EXPECT_EQ(w.drivenCar.get(), a) << "already driving";
}

TEST_F(Boarding, InRobotFormACarGoesToTheTankSlotWithoutHelp) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    w.robotMode = true;
    const size_t messages = w.feedback.hudMessages.size();
    w.enterVehicle(*car);
    EXPECT_EQ(w.drivenTank.get(), car);
    EXPECT_FALSE(w.drivenCar);
    EXPECT_EQ(w.feedback.hudMessages.size(), messages);
    EXPECT_FLOAT_EQ(w.driving.tankCameraPitch, 0.22f);
    w.robotMode = false;
    w.leaveAllVehicles();
    EXPECT_FALSE(w.drivenTank);
}

TEST_F(Boarding, ThrownOffAMotorbike) {
    World& w = *world;
    World::Vehicle* bike = w.spawnScriptMotorbike(kSpot, 0.0f);
    ASSERT_NE(bike, nullptr);
    w.enterVehicle(*bike);
    ASSERT_EQ(w.drivenCar.get(), bike);
    w.player.armour = 0.0f;
    w.options.realisticDamage = false;  // the plain health bar: the hit counts whole
    w.view.cameraShake = 0.0f;
    const float health = w.player.hudHealth;
    w.leaveVehicle(true, glm::vec3(10.0f, 0.0f, 0.0f));
    EXPECT_FALSE(w.drivenCar);
    EXPECT_NEAR(health - w.player.hudHealth, 17.0f, 1e-3f) << "1.1 |v| + 6";
    EXPECT_GE(w.view.cameraShake, 0.6f) << "the fall's own 0.6 on top of the hit's";
    ASSERT_FALSE(w.feedback.hudMessages.empty());
    EXPECT_EQ(w.feedback.hudMessages.back().text, "TE CAISTE DE LA MOTO");
    EXPECT_TRUE(w.player.playerRagdoll);

    // With the health model on the fall lands on the whole body, so the overall
    // health drops too (a hit read as one leg's would leave it).
    w.standUpFromRagdoll();
    w.options.realisticDamage = true;
    w.injuries.health.reset(kSandboxStock);
    w.player.hudHealth = 100.0f;
    World::Vehicle* second = w.spawnScriptMotorbike(kSpot + glm::vec3(6.0f, 0.0f, 0.0f), 0.0f);
    ASSERT_NE(second, nullptr);
    w.enterVehicle(*second);
    ASSERT_EQ(w.drivenCar.get(), second);
    w.leaveVehicle(true, glm::vec3(10.0f, 0.0f, 0.0f));
    EXPECT_LT(w.player.hudHealth, 100.0f);
    const PlayerHealth& zones = w.injuries.health;
    for (const BodyZone zone : {ZoneHead, ZoneTorso, ZoneLeftLeg, ZoneRightLeg})
        EXPECT_LT(zones.zones[size_t(zone)].health, zones.zones[size_t(zone)].maxHealth) << "zone " << zone;
}

TEST_F(Boarding, PromptOffersTheNearestIntactVehicleAndBoardsOnInteract) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    // Beside the driver's door: 1 m from the box, inside the 2.9 m reach.
    w.teleportPlayer(kSpot + glm::vec3(1.9f, 0.1f, 0.0f));
    EXPECT_EQ(w.nearestVehicle(2.9f), car);
    car->destroyed = true;
    EXPECT_EQ(w.nearestVehicle(2.9f), nullptr) << "a wreck is not offered";
    car->destroyed = false;
    w.teleportPlayer(kSpot + glm::vec3(5.0f, 0.1f, 0.0f));
    EXPECT_EQ(w.nearestVehicle(2.9f), nullptr) << "too far from the box";
    w.teleportPlayer(kSpot + glm::vec3(1.9f, 0.1f, 0.0f));
    PlayerInput in;
    in.interactPressed = true;
    w.update(kFrame, in);
    EXPECT_EQ(w.drivenCar.get(), car) << "boarded on the interact key";
    EXPECT_GE(w.drivenSpeedKmh(), 0.0f);
}

TEST_F(Boarding, TheLevelResetLeavesFirstAndSilencesTheLoops) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    w.enterVehicle(*car);
    w.driving.engineLoopOn = true;
    w.resetLevel();  // every vehicle removed, then the map's own built again
    EXPECT_FALSE(w.drivenCar);
    EXPECT_EQ(w.physics.vehicleCount(), int(w.vehicles.size())) << "no simulation left behind";
    EXPECT_FALSE(w.driving.engineLoopOn);
    EXPECT_FALSE(w.driving.tyreLoopOn);
    EXPECT_EQ(w.drivenSpeedKmh(), 0.0f);
}

// The HUD's tank panel asks whether the seat holds a tank, in either form.
TEST_F(Boarding, OnlyATankInTheTankSeatCountsAsDrivingATank) {
    World& w = *world;
    World::Vehicle* tank = w.spawnTank(kSpot, 0.0f);
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot + glm::vec3(0.0f, 0.0f, 9.0f), 0.0f, 1);
    ASSERT_TRUE(tank && car);
    EXPECT_FALSE(w.drivingTank());
    const struct {
        World::Vehicle* vehicle;
        bool robot;
        bool tank;
    } cases[] = {{tank, false, true}, {tank, true, true}, {car, true, false}, {car, false, false}};
    for (const auto& c : cases) {
        w.robotMode = c.robot;
        w.enterVehicle(*c.vehicle);
        EXPECT_EQ(w.drivingTank(), c.tank) << (c.vehicle == tank ? "tank" : "car") << " robot " << c.robot;
        w.robotMode = false;
        w.leaveAllVehicles();
        EXPECT_FALSE(w.drivingTank());
    }
}

TEST_F(Boarding, ATankIsOfferedFromBesideItsHull) {
    World& w = *world;
    World::Vehicle* tank = w.spawnTank(kSpot, 0.0f);
    ASSERT_NE(tank, nullptr);
    run(120);
    const glm::vec3 centre = w.physics.bodyPosition(tank->bodyId);
    // Standing against the middle of the hull's side.
    w.teleportPlayer(glm::vec3(centre.x + 1.85f, kSpot.y + 0.1f, centre.z));
    run(2);
    const glm::vec3 eye = w.playerPosition() + glm::vec3(0.0f, 0.9f, 0.0f);
    EXPECT_EQ(w.nearestVehicle(2.9f), tank) << "centre " << centre.x << "," << centre.y << "," << centre.z << " eye " << eye.x
                                            << "," << eye.y << "," << eye.z;
}

// With two offers in reach, the prompt shown is the one the key takes: the
// horse beside a car (the saddle offers first), a weapon on the ground looked at
// beside a car (the car offers first). A frame without the key shows the prompt;
// the next frame's key does what it said.
TEST_F(Boarding, ThePromptShownIsWhatTheKeyDoesWhenTwoThingsAreInReach) {
    const struct Case {
        const char* what;
        bool horse;
        bool pickup;
        const char* prompt;
    } cases[] = {{"horse beside a car", true, false, "[E] Montar"}, {"weapon beside a car", false, true, "[E] Manejar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        World& w = *world;
        World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
        ASSERT_NE(car, nullptr);
        run(30);
        const glm::vec3 stand = kSpot + glm::vec3(1.9f, 0.1f, 0.0f);  // beside the driver's door
        w.teleportPlayer(stand);
        Quadruped* horse = c.horse ? w.spawnQuadruped(*horseSpecies(), stand + glm::vec3(1.6f, -0.1f, 0.0f), 0.0f) : nullptr;
        if (c.pickup) {
            w.dropWeaponPickup(2, stand + glm::vec3(1.2f, -0.05f, 0.0f));
            run(30);
            w.lookAtPoint(stand + glm::vec3(1.2f, -0.05f, 0.0f));
        }
        run(1);
        EXPECT_EQ(w.player.prompt, c.prompt);
        PlayerInput use;
        use.interactPressed = true;
        run(1, kFrame, use);
        if (c.horse) {
            EXPECT_TRUE(w.ridingAnimal());
            EXPECT_EQ(w.animals.ridden.get(), horse);
            EXPECT_FALSE(w.drivenCar);
        } else {
            EXPECT_EQ(w.drivenCar.get(), car);
        }
    }
}

// The controls line shown on boarding leaves with the ride, whatever the ride;
// the player's other notices stay.
TEST_F(Boarding, GettingOutTakesTheRidesControlsLineOffTheScreen) {
    World& w = *world;
    const struct {
        const char* what;
        World::Vehicle* (*spawn)(World&);
    } rides[] = {
        {"car", [](World& v) { return v.spawnScriptCar(kAuto, kSpot, 0.0f, 1); }},
        {"motorbike", [](World& v) { return v.spawnScriptMotorbike(kSpot, 0.0f); }},
        {"tank", [](World& v) { return v.spawnTank(kSpot, 0.0f); }},
    };
    for (const auto& ride : rides) {
        SCOPED_TRACE(ride.what);
        w.resetLevel();
        World::Vehicle* vehicle = ride.spawn(w);
        ASSERT_NE(vehicle, nullptr);
        w.feedback.hudMessages.clear();
        w.showMessage("OTRA COSA", glm::vec3(1.0f), 1.0f);
        w.enterVehicle(*vehicle);
        ASSERT_TRUE(w.drivenCar || w.drivenTank);
        ASSERT_EQ(w.feedback.hudMessages.size(), 2u) << "the controls line shows on boarding";
        run(10);
        if (w.drivenTank) w.leaveTank();
        else w.leaveVehicle(false, glm::vec3(0.0f));
        ASSERT_EQ(w.feedback.hudMessages.size(), 1u);
        EXPECT_EQ(w.feedback.hudMessages[0].text, "OTRA COSA");
    }
}
