// The driving update's rules: pedals, steering at speed, the hand-brake drift
// and its score, the horn, righting a car, and the driven car out of the way of
// the player's own shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/Audio.h"

#include "vehicles/DrivingRules.h"
#include "vehicles/VehicleTypes.h"
#include "world/VehiclePhysics.h"
#include "world/world_test_support.h"

using namespace vehicles;

namespace {
// Checks the driving update at two levels. The first two tests feed numbers straight into the rule
// functions, with no world involved; the others put vehicles into the fixture's headless World and
// drive them. Those tests spawn at one shared spot, enter the vehicle and then mostly overwrite
// its velocity, pose or drift fields, so that the next update starts from a known state. What the
// update did is read back from the vehicle's fields, the driver input held by the physics, the HUD
// messages or the sounds played.
const glm::vec3 kSpot(-14.0f, 0.0f, -14.0f);
}

TEST(DrivingRules, ReverseKeyBrakesUntilTheVehicleAlmostStops) {
    // The rows at 0.4 and 0.6 m/s bracket the speed at which braking gives way to driving the
    // other way. The last row rolls backwards with no pedal pressed: that neither brakes nor
    // changes the direction.
    const struct {
        float throttle, direction, forwardSpeed;
        float wantThrottle, wantBrake, wantDirection;
    } cases[] = {
        {-1.0f, 1.0f, 0.6f, 0.0f, 1.0f, 1.0f},    // rolling forward: brake
        {-1.0f, 1.0f, 0.4f, -1.0f, 0.0f, -1.0f},  // almost still: reverse
        {1.0f, -1.0f, -0.6f, 0.0f, 1.0f, -1.0f},  // rolling back: brake
        {1.0f, -1.0f, -0.4f, 1.0f, 0.0f, 1.0f},
        {1.0f, 1.0f, 20.0f, 1.0f, 0.0f, 1.0f},    // same way: untouched
        {0.0f, 1.0f, -3.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const Pedals p = pedalsFor(c.throttle, c.direction, c.forwardSpeed);
        EXPECT_EQ(p.throttle, c.wantThrottle) << c.throttle << " at " << c.forwardSpeed;
        EXPECT_EQ(p.brake, c.wantBrake) << c.throttle << " at " << c.forwardSpeed;
        // The direction flips only in the rows where the brake is off; while braking, the old one
        // is kept.
        EXPECT_EQ(p.driveDirection, c.wantDirection) << c.throttle << " at " << c.forwardSpeed;
    }
    EXPECT_EQ(motorbikeReverseCut(-1.0f, -2.4f), -1.0f);
    EXPECT_EQ(motorbikeReverseCut(-1.0f, -2.6f), 0.0f) << "no faster than 2.5 m/s backwards";
    // Forward throttle passes at the same backward speed, so the rider can still pull out of the
    // roll.
    EXPECT_EQ(motorbikeReverseCut(1.0f, -2.6f), 1.0f);
}

TEST(DrivingRules, SteeringShareAndRearGrip) {
    // For a car with full grip the share is still whole at 12 m/s, half at 29 and a quarter at 40.
    // Grip down at 0.5, or a vehicle that is no car, gives the whole share even at 40 m/s.
    const struct {
        bool car;
        float grip, speed, share;
    } steer[] = {{true, 1.0f, 0.0f, 1.0f},   {true, 1.0f, 12.0f, 1.0f}, {true, 1.0f, 29.0f, 0.5f},
                 {true, 1.0f, 40.0f, 0.25f}, {true, 0.5f, 40.0f, 1.0f}, {false, 1.0f, 40.0f, 1.0f}};
    for (const auto& c : steer) EXPECT_NEAR(steeringShare(c.car, c.grip, c.speed), c.share, 1e-5f) << c.speed;

    // Each step closes rate * dt of the gap to the target. From 1.0 to 0.35 the gap is 0.65: 10 *
    // 0.05 closes half of it and leaves 0.675, while 10 * 0.5 would overshoot and is capped at the
    // whole gap.
    const struct {
        float grip, target, dt, want;
    } grip[] = {{1.0f, 0.35f, 0.05f, 1.0f - 0.5f * 0.65f},  // falls at 10 per second
                {1.0f, 0.35f, 0.5f, 0.35f},                 // at most the whole way
                {0.35f, 1.0f, 0.1f, 0.35f + 0.16f * 0.65f}}; // comes back at 1.6
    for (const auto& c : grip) EXPECT_NEAR(rearGripStep(c.grip, c.target, c.dt), c.want, 1e-5f);

    EXPECT_FALSE(twoHandedWhileDriving(0, false)) << "pistol";
    EXPECT_FALSE(twoHandedWhileDriving(27, false)) << "lasso";
    // The same weapon gives both answers here and in the next line, so the melee flag overrides
    // the index.
    EXPECT_FALSE(twoHandedWhileDriving(2, true)) << "melee";
    EXPECT_TRUE(twoHandedWhileDriving(2, false)) << "rifle";
}

using Driving = HeadlessWorld;

TEST_F(Driving, HandBrakeAtSpeedDropsTheGripAndKicksTheYawOnce) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    run(30);
    w.enterVehicle(*car);
    // With a yaw of 0 the car faces +z, so this is pure forward speed. The spin is zeroed as well,
    // so that the yaw read after the update can be put down to the kick.
    w.physics.setLinearVelocity(car->bodyId, glm::vec3(0.0f, 0.0f, 20.0f));
    w.physics.setAngularVelocity(car->bodyId, glm::vec3(0.0f));
    PlayerInput in;
    in.jumpHeld = true;
    in.moveX = 1.0f;  // right
    in.moveZ = 1.0f;
    w.update(kFrame, in);
    // With 60 frames a second one frame closes a sixth of the 0.65 gap: about 0.892 is left.
    EXPECT_NEAR(car->rearGrip, 1.0f - 10.0f * kFrame * 0.65f, 1e-4f) << "falls at 10 per second";
    EXPECT_TRUE(car->drifting);
    // The held key does not reach the physics as a full 1.
    EXPECT_FLOAT_EQ(w.physics.driverInput(car->simulation.id()).handBrake, 0.12f);
    const float kick = w.physics.angularVelocity(car->bodyId).y;
    EXPECT_LT(kick, -0.2f) << "turned right: clockwise seen from above";
    w.update(kFrame, in);
    const float next = w.physics.angularVelocity(car->bodyId).y;
    // A second kick would roughly double the spin. With a first kick of -0.3 the limit is -0.45,
    // which a repeat near -0.6 would break.
    EXPECT_GT(next, kick - 0.5f * std::fabs(kick)) << "one kick per drift";
    // Released, the grip comes back slowly.
    const float low = car->rearGrip;
    w.update(kFrame, PlayerInput{});
    // The gap is now measured from the grip at release up to 1, so the value must be saved before
    // the update.
    EXPECT_NEAR(car->rearGrip, low + 1.6f * kFrame * (1.0f - low), 1e-4f);
    EXPECT_FALSE(car->drifting);
}

// The follow order's key honks in a car and on a motorbike alike and is taken
// from the squad; the hold order passes through to it.
TEST_F(Driving, TheHornTakesOnlyTheFollowOrdersKey) {
    World& w = *world;
    Audio audio;  // counts what is started
    std::vector<Sfx> played;
    audio.hook = [&played](Sfx id, std::optional<glm::vec3>, float, bool) { played.push_back(id); };
    w.setAudio(&audio);
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    World::Vehicle* bike = w.spawnScriptMotorbike(kSpot + glm::vec3(6.0f, 0.0f, 0.0f), 0.0f);
    Person* mate = w.spawnPersonAs(kSpot + glm::vec3(-6.0f, 0.0f, 0.0f), 0);
    ASSERT_TRUE(car && bike && mate);
    mate->isSquad = true;
    run(30);
    const struct {
        const char* name;
        World::Vehicle* vehicle;
        int order;
        bool honks;
    } rows[] = {
        {"car, follow", car, 0, true},
        {"car, hold", car, 1, false},
        {"motorbike, follow", bike, 0, true},
        {"motorbike, hold", bike, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows that share a vehicle stay in it; only a change of vehicle gets out and in again.
        if (w.drivenCar.get() != row.vehicle) {
            w.leaveVehicle(false, glm::vec3(0.0f));
            w.enterVehicle(*row.vehicle);
            ASSERT_EQ(w.drivenCar.get(), row.vehicle);
        }
        played.clear();
        mate->squadOrder = 2;  // clearing a room: an order that reaches him changes it
        PlayerInput in;
        in.squadOrder = row.order;
        w.update(kFrame, in);
        // Only the horn is counted, since the same frame may start other sounds.
        EXPECT_EQ(std::count(played.begin(), played.end(), Sfx::car_horn), row.honks ? 1 : 0);
        EXPECT_EQ(mate->squadOrder, row.honks ? 2 : row.order) << "the squad hears only what the horn left";
    }
    w.leaveVehicle(false, glm::vec3(0.0f));
    // The audio and the list its hook fills are locals of this test, while the world belongs to
    // the fixture and outlives them.
    w.setAudio(nullptr);
}

TEST_F(Driving, SteeringAtSpeedAndTheReverseKey) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    run(30);
    w.enterVehicle(*car);
    // 40 m/s with full grip: the steering settles at a quarter.
    PlayerInput right;
    right.moveX = 1.0f;
    // The speed is set again before every frame, because the physics would change it between
    // updates and the share depends on it.
    for (int i = 0; i < 12; ++i) {
        w.physics.setLinearVelocity(car->bodyId, glm::vec3(0.0f, 0.0f, 40.0f));
        w.update(kFrame, right);
    }
    EXPECT_NEAR(car->steering, 0.25f, 1e-3f);
    // Rolling forward at 0.6 m/s, S brakes; at 0.4 m/s it reverses.
    PlayerInput back;
    back.moveZ = -1.0f;
    w.physics.setLinearVelocity(car->bodyId, glm::vec3(0.0f, 0.0f, 0.6f));
    w.physics.setAngularVelocity(car->bodyId, glm::vec3(0.0f));
    w.update(kFrame, back);
    DriverInput d = w.physics.driverInput(car->simulation.id());
    EXPECT_EQ(d.brake, 1.0f);
    EXPECT_EQ(d.forward, 0.0f);
    EXPECT_EQ(car->driveDirection, 1.0f);
    // The direction is still 1 from the braking frame, so the checks below see it flip.
    w.physics.setLinearVelocity(car->bodyId, glm::vec3(0.0f, 0.0f, 0.4f));
    w.update(kFrame, back);
    d = w.physics.driverInput(car->simulation.id());
    EXPECT_EQ(d.brake, 0.0f);
    EXPECT_EQ(d.forward, -1.0f);
    EXPECT_EQ(car->driveDirection, -1.0f);
}

TEST_F(Driving, DriftScoreShowsAfterTheDriftEnds) {
    const struct {
        float metres;
        bool shown;
    } cases[] = {{15.0f, true}, {10.0f, false}};
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    w.enterVehicle(*car);
    for (const auto& c : cases) {
        // The state a drift leaves behind: metres gathered and no pause counted yet.
        car->driftDistance = c.metres;
        car->driftPause = 0.0f;
        w.feedback.hudMessages.clear();
        const glm::vec3 straight(0.0f, 0.0f, 10.0f);
        w.updateDriftScore(*car, 0.2f, straight);
        EXPECT_TRUE(w.feedback.hudMessages.empty()) << "0.2 s after";
        // The two calls add up to 0.4 s without sliding, so the pause that ends a drift lies
        // between 0.2 and 0.4 s.
        w.updateDriftScore(*car, 0.2f, straight);
        if (c.shown) {
            ASSERT_EQ(w.feedback.hudMessages.size(), 1u);
            EXPECT_EQ(w.feedback.hudMessages.back().text, "DERRAPE: 15 m");
        } else {
            EXPECT_TRUE(w.feedback.hudMessages.empty());
        }
        // The distance is cleared even when it was too short to show, so it cannot add to the next
        // drift.
        EXPECT_EQ(car->driftDistance, 0.0f);
    }
    // Sliding sideways counts the distance travelled.
    w.updateDriftScore(*car, 0.5f, glm::vec3(4.0f, 0.0f, 4.0f));
    // The whole speed counts, not just its sideways part: sqrt(32) is about 5.66 m/s, which makes
    // 2.83 m in half a second.
    EXPECT_NEAR(car->driftDistance, 0.5f * std::sqrt(32.0f), 1e-4f);
}

TEST_F(Driving, ACarOnItsRoofIsRightedAfterOneAndAHalfSeconds) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    w.enterVehicle(*car);
    // Lifted a little before the half roll, to give the roof room above the ground.
    const glm::vec3 p = w.physics.bodyPosition(car->bodyId) + glm::vec3(0.0f, 0.3f, 0.0f);
    w.physics.setPositionAndRotation(car->bodyId, p, glm::angleAxis(3.14159f, glm::vec3(0.0f, 0.0f, 1.0f)));
    float t = 0.0f;
    // The y of the car's own up axis is -1 on its roof and 1 upright; 0.9 is a tilt of about 26
    // degrees. The limit of 3 s ends the loop if the car never turns over.
    while ((w.physics.bodyRotation(car->bodyId) * glm::vec3(0, 1, 0)).y < 0.9f && t < 3.0f) {
        w.update(kFrame, PlayerInput{});
        t += kFrame;
    }
    EXPECT_GT(t, 1.49f) << "not before 1.5 s on its roof";
    EXPECT_LT(t, 2.2f) << "1.5 s once it lies still after the drop onto its roof";
    EXPECT_TRUE(w.drivenCar) << "still driving";
}

TEST_F(Driving, TheDrivenCarIsOutOfThePlayersShots) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    World::Vehicle* other = w.spawnScriptCar(kVan, kSpot + glm::vec3(8, 0, 0), 0.0f, 1);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(other, nullptr);
    IgnoreBodiesFilter before;
    w.ignorePlayerVehicles(before);
    EXPECT_TRUE(before.shouldCollide(car->bodyId)) << "on foot nothing is ignored";
    w.enterVehicle(*car);
    // A fresh filter, so that nothing left from the check on foot can decide the result.
    IgnoreBodiesFilter filter;
    w.ignorePlayerVehicles(filter);
    EXPECT_FALSE(filter.shouldCollide(car->bodyId));
    EXPECT_TRUE(filter.shouldCollide(other->bodyId));
}
