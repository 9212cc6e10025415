// Driving the tank: the turret and gun following the aim, the chase camera's
// orbit and place, the barrel's muzzle, the keys and the cannon in the World,
// the walls the hull grinds through and the ground it leaves, and the lasso's
// hand point on the hull.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "people/Person.h"
#include "vehicles/TankRules.h"
#include "voxel/Materials.h"
#include "world/VehiclePhysics.h"
#include "world/world_test_support.h"

using namespace vehicles;

namespace {
const glm::vec3 kSpot(-14.0f, 0.0f, -14.0f);
constexpr float kDeg = 3.14159f / 180.0f;

glm::vec3 atAngle(float yaw) { return glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)); }
}  // namespace

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------
TEST(TankRules, TurretTurnsTheShortWayAndTheGunStopsAtItsLimits) {
    const float dt = 0.1f;
    const struct {
        float yaw, aimYaw, wantStep;
        const char* what;
    } turns[] = {
        {0.0f, 170.0f * kDeg, 1.3f * dt, "170 degrees left: left"},
        {0.0f, -170.0f * kDeg, -1.3f * dt, "170 degrees right: right"},
        {-1.0f, 2.5f, -1.3f * dt, "3.5 rad left is shorter to the right"},
        {2.0f, -2.0f, 1.3f * dt, "4 rad right is shorter to the left"},
        {0.5f, 0.55f, 0.05f, "a small error is closed at once"},
    };
    for (const auto& c : turns) {
        const TurretPose p = turretStep({c.yaw, 0.0f}, 10.0f * atAngle(c.aimYaw), dt);
        EXPECT_NEAR(p.yaw - c.yaw, c.wantStep, 1e-5f) << c.what;
    }
    EXPECT_NEAR(wrapTurretAngle(3.2f), 3.2f - 6.28318f, 1e-5f);
    EXPECT_NEAR(wrapTurretAngle(-7.0f), -7.0f + 6.28318f, 1e-5f);
    EXPECT_EQ(wrapTurretAngle(NAN), 0.0f);

    const struct {
        glm::vec3 aim;
        float firstStep, limit;
    } gun[] = {
        {{0.0f, 100.0f, 0.001f}, 0.8f * dt, 0.45f},   // straight up
        {{0.0f, -100.0f, 0.001f}, -0.8f * dt, -0.12f},  // straight down
        {{0.0f, 1.0f, 100.0f}, 0.01f, 0.01f},         // a little above level: reached
    };
    for (const auto& c : gun) {
        TurretPose p = turretStep({0.0f, 0.0f}, c.aim, dt);
        EXPECT_NEAR(p.pitch, c.firstStep, 1e-4f);
        for (int i = 0; i < 40; ++i) p = turretStep(p, c.aim, dt);
        EXPECT_NEAR(p.pitch, c.limit, 1e-4f);
    }
}

TEST(TankRules, ChaseCameraOrbitReturnAndPlace) {
    const struct {
        float pitch, lookDy, want;
    } pitches[] = {{0.22f, 1000.0f, 0.9f}, {0.22f, -1000.0f, -0.15f}, {0.22f, 100.0f, 0.52f}};
    for (const auto& c : pitches) {
        TankOrbit o{0.0f, c.pitch, 0.0f};
        tankOrbitStep(o, 0.0f, c.lookDy, 0.016f);
        EXPECT_NEAR(o.pitch, c.want, 1e-5f);
    }

    // The mouse turns the orbit 0.003 rad per unit; left alone for 1.5 s it swings back.
    TankOrbit o{0.0f, 0.22f, 0.0f};
    tankOrbitStep(o, 200.0f, 0.0f, 0.1f);
    EXPECT_NEAR(o.yaw, -0.6f, 1e-5f);
    EXPECT_EQ(o.idle, 0.0f);
    for (int i = 0; i < 14; ++i) tankOrbitStep(o, 0.2f, 0.0f, 0.1f);  // below half a unit: idle
    EXPECT_NEAR(o.yaw, -0.6f - 14 * 0.0006f, 1e-4f) << "no return before 1.5 s";
    tankOrbitStep(o, 0.0f, 0.0f, 0.11f);  // past 1.5 s
    const float before = o.yaw;
    tankOrbitStep(o, 0.0f, 0.0f, 0.1f);
    EXPECT_NEAR(o.yaw, before * std::exp(-0.15f), 1e-5f);
    tankOrbitStep(o, 0.0f, 3.0f, 0.1f);
    EXPECT_EQ(o.idle, 0.0f) << "a look resets the idle time";

    const struct {
        glm::vec3 forward;
        float yaw, pitch, ground;
        glm::vec3 want;
    } places[] = {
        {{0, 0, 1}, 0.0f, 0.0f, -10.0f, {0.0f, 1.6f, -6.2f}},
        {{0, 0, 1}, 1.5707963f, 0.0f, -10.0f, {-6.2f, 1.6f, 0.0f}},   // orbited a quarter turn
        {{0, 0.5f, 2}, 0.0f, 0.0f, -10.0f, {0.0f, 1.6f, -6.2f}},      // the hull's slope is ignored
        {{0, 1, 0}, 0.0f, 0.0f, -10.0f, {0.0f, 1.6f, -6.2f}},         // no level forward: +z
        {{0, 0, 1}, 0.0f, 0.9f, -10.0f, {0.0f, 1.6f + 6.2f * std::sin(0.9f), -6.2f * std::cos(0.9f)}},
        {{0, 0, 1}, 0.0f, -0.15f, 1.5f, {0.0f, 2.1f, -6.2f * std::cos(0.15f)}},  // 0.6 m over the ground
    };
    for (const auto& c : places) {
        const glm::vec3 t = tankCameraTarget(glm::vec3(0.0f), c.forward, TankOrbit{c.yaw, c.pitch, 0.0f}, c.ground);
        EXPECT_NEAR(glm::distance(t, c.want), 0.0f, 1e-4f) << c.yaw << " " << c.pitch << " " << c.ground;
    }
    EXPECT_NEAR(tankCameraFollow(glm::vec3(0.0f), glm::vec3(10.0f), 0.1f).x, 7.0f, 1e-5f);
    EXPECT_NEAR(tankCameraFollow(glm::vec3(0.0f), glm::vec3(10.0f), 0.5f).x, 10.0f, 1e-5f) << "never past it";
}

TEST(TankRules, MuzzleSitsAlongTheBarrel) {
    const glm::mat4 hull = glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 1.0f, -2.0f));
    const struct {
        float yaw, pitch;
        glm::vec3 point, direction;
    } cases[] = {
        {0.0f, 0.0f, {5.0f, 1.8f, -2.0f + 0.45f + 3.4f}, {0, 0, 1}},
        {0.0f, 0.45f, {5.0f, 1.8f + 3.4f * std::sin(0.45f), -1.55f + 3.4f * std::cos(0.45f)},
         {0, std::sin(0.45f), std::cos(0.45f)}},
        {1.5707963f, 0.0f, {5.0f + 0.75f + 3.4f, 1.8f, -2.3f}, {1, 0, 0}},  // turret to the left
    };
    for (const auto& c : cases) {
        const Muzzle m = tankMuzzle(hull, c.yaw, c.pitch);
        EXPECT_NEAR(glm::distance(m.point, c.point), 0.0f, 1e-4f) << c.yaw << " " << c.pitch;
        EXPECT_NEAR(glm::distance(m.direction, c.direction), 0.0f, 1e-5f) << c.yaw << " " << c.pitch;
    }
}

// The drawn turret turns about its pivot and the drawn gun lies along the line
// the shells leave on, 1.6 m out, slid back for the first 0.3 s of the reload.
TEST(TankRules, TheTurretAndGunAreDrawnWhereTheyAim) {
    const glm::mat4 hull = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 1.0f, -2.0f)), 0.7f,
                                       glm::vec3(0.0f, 1.0f, 0.0f));
    const struct {
        float yaw, pitch, timer, slide;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},       {1.2f, 0.3f, 1.9f, 0.0f}, {-2.5f, -0.12f, 2.2f, 0.36f},
        {3.0f, 0.45f, 2.0f, 0.12f},
    };
    const glm::vec3 pivot(hull * glm::vec4(tankTurretPivot(), 1.0f));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch << " " << c.timer);
        const glm::mat4 turret = tankTurretFrame(hull, c.yaw);
        EXPECT_NEAR(glm::distance(glm::vec3(turret[3]), pivot), 0.0f, 1e-5f);
        const glm::vec3 facing = glm::vec3(glm::inverse(hull) * glm::vec4(glm::vec3(turret[2]), 0.0f));
        EXPECT_NEAR(glm::distance(facing, atAngle(c.yaw)), 0.0f, 1e-5f) << "turned by the turret's yaw in the hull";

        const Muzzle muzzle = tankMuzzle(hull, c.yaw, c.pitch);
        const glm::mat4 gun = tankGunDrawFrame(hull, c.yaw, c.pitch, c.timer);
        EXPECT_NEAR(glm::distance(glm::normalize(glm::vec3(gun[2])), muzzle.direction), 0.0f, 1e-5f);
        const glm::vec3 centre(gun[3]);
        const glm::vec3 expected = muzzle.point - (kMuzzleDistance - 1.6f + c.slide) * muzzle.direction;
        EXPECT_NEAR(glm::distance(centre, expected), 0.0f, 1e-4f);
    }
}

TEST(TankRules, WhatTheHullGrindsAndWhere) {
    const std::set<int> ground = {MatGrass, MatDirt, MatOre, MatBedrock, MatSand, MatAsphalt};
    for (int m = 0; m < MaterialCount; ++m)
        EXPECT_EQ(tankCrushes(uint8_t(m)), m != MatEmpty && ground.count(m) == 0) << materialName(m);
    EXPECT_FALSE(tankCrushes(200)) << "an unknown id reads as empty";

    const struct {
        float throttle, speed;
        bool pushes;
    } push[] = {{0.1f, 1.0f, false}, {0.11f, 0.0f, true}, {0.0f, 1.01f, true}, {-1.0f, 0.5f, false}, {0.1f, -3.0f, false}};
    for (const auto& c : push) EXPECT_EQ(tankPushesForward(c.throttle, c.speed), c.pushes) << c.throttle << " " << c.speed;

    // Forward outermost, across, then up; 10 x 13 x 8 points of the zone.
    const std::vector<glm::vec3>& points = tankCrushPoints();
    ASSERT_EQ(points.size(), 10u * 13u * 8u);
    EXPECT_NEAR(glm::distance(points[0], glm::vec3(-1.35f, -0.25f, 1.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(points[1], glm::vec3(-1.35f, -0.03f, 1.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(points[8], glm::vec3(-1.13f, -0.25f, 1.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(points[13 * 8], glm::vec3(-1.35f, -0.25f, 1.22f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(points.back(), glm::vec3(1.29f, 1.29f, 2.98f)), 0.0f, 1e-4f);
}

// ---------------------------------------------------------------------------
// The tank in the World
// ---------------------------------------------------------------------------
class TankDriving : public HeadlessWorld {
protected:
    World::Vehicle* boardTank() {
        World& w = *world;
        World::Vehicle* tank = w.spawnTank(kSpot, 0.0f);
        if (tank == nullptr) return nullptr;
        run(40);
        w.enterVehicle(*tank);
        return w.drivenTank.get() == tank ? tank : nullptr;
    }
    // A fresh frame of the tank update with the hull held at `velocity`.
    void drive(World::Vehicle& tank, PlayerInput& in, const glm::vec3& velocity) {
        world->physics.setLinearVelocity(tank.bodyId, velocity);
        world->updateDrivenTank(kFrame, in);
    }
};

TEST_F(TankDriving, ReverseBrakesFirstSteeringRateAndTheInputLeftEmpty) {
    World& w = *world;
    World::Vehicle* tank = boardTank();
    ASSERT_NE(tank, nullptr);
    const VehicleId sim = tank->simulation.id();

    const struct {
        float forwardSpeed, wantThrottle, wantBrake, wantDirection;
    } reverse[] = {{3.0f, 0.0f, 1.0f, 1.0f}, {0.4f, -1.0f, 0.0f, -1.0f}};
    for (const auto& c : reverse) {
        tank->driveDirection = 1.0f;
        PlayerInput in;
        in.moveZ = -1.0f;
        drive(*tank, in, glm::vec3(0.0f, 0.0f, c.forwardSpeed));
        const DriverInput d = w.physics.driverInput(sim);
        EXPECT_EQ(d.forward, c.wantThrottle) << c.forwardSpeed;
        EXPECT_EQ(d.brake, c.wantBrake) << c.forwardSpeed;
        EXPECT_EQ(tank->driveDirection, c.wantDirection) << c.forwardSpeed;
    }

    tank->steering = 0.0f;
    PlayerInput in;
    in.moveX = 1.0f;
    in.moveZ = 1.0f;
    in.lookDx = 5.0f;
    in.lookDy = 5.0f;
    in.jumpHeld = true;
    in.fireHeld = true;
    in.crouchHeld = true;
    in.squadOrder = 1;
    drive(*tank, in, glm::vec3(0.0f));
    EXPECT_NEAR(tank->steering, 4.0f * kFrame, 1e-6f);
    EXPECT_EQ(w.physics.driverInput(sim).handBrake, 1.0f);
    EXPECT_EQ(in.moveX, 0.0f);
    EXPECT_EQ(in.moveZ, 0.0f);
    EXPECT_EQ(in.lookDx, 0.0f);
    EXPECT_EQ(in.lookDy, 0.0f);
    EXPECT_FALSE(in.jumpHeld);
    EXPECT_FALSE(in.fireHeld);
    EXPECT_FALSE(in.crouchHeld);
    EXPECT_EQ(in.squadOrder, 1) << "the hold order reaches the squad";

    PlayerInput horn;
    horn.squadOrder = 0;
    drive(*tank, horn, glm::vec3(0.0f));
    EXPECT_EQ(horn.squadOrder, -1) << "the follow order is the horn";
    PlayerInput clear;
    clear.squadOrder = 2;
    drive(*tank, clear, glm::vec3(0.0f));
    EXPECT_EQ(clear.squadOrder, 2);
}

TEST_F(TankDriving, FiresOncePerPressAndNotWhileReloading) {
    World& w = *world;
    World::Vehicle* tank = boardTank();
    ASSERT_NE(tank, nullptr);
    w.particles.debrisCap = 1;  // one loose chunk at a time: the shells' craters are not what is counted
    const size_t shellsBefore = w.weaponSide.projectiles.size();
    PlayerInput press;
    press.firePressed = press.fireHeld = true;
    PlayerInput hold;
    hold.fireHeld = true;

    w.update(kFrame, press);
    EXPECT_EQ(w.driving.tankShotCount, 1);
    EXPECT_EQ(w.weaponSide.projectiles.size(), shellsBefore + 1);
    EXPECT_NEAR(tank->cannonTimer, 2.2f, 1e-6f);
    for (int i = 0; i < 60; ++i) w.update(kFrame, hold);
    EXPECT_EQ(w.driving.tankShotCount, 1) << "holding fire does not repeat";
    w.update(kFrame, press);  // 1 s after the shot
    EXPECT_EQ(w.driving.tankShotCount, 1) << "a press while reloading is lost";
    run(75);
    EXPECT_EQ(w.driving.tankShotCount, 1) << "and not kept for later";
    w.update(kFrame, press);
    EXPECT_EQ(w.driving.tankShotCount, 2);
    EXPECT_GE(tank->cannonTimer, 0.0f);

    // The script's shot, cleared after use.
    run(140);
    w.driving.scriptedTankFire = true;
    w.update(kFrame, PlayerInput{});
    EXPECT_EQ(w.driving.tankShotCount, 3);
    EXPECT_FALSE(w.driving.scriptedTankFire);
    EXPECT_EQ(tank->health, 100.0f) << "no shell struck the hull that fired it";
}

// The script's shot is for the tank driven at the next update: asked for on
// foot, it is dropped, and a tank boarded later does not fire by itself.
TEST_F(TankDriving, AScriptedShotAskedOnFootIsNotKeptForALaterTank) {
    World& w = *world;
    w.driving.scriptedTankFire = true;
    w.update(kFrame, PlayerInput{});
    EXPECT_FALSE(w.driving.scriptedTankFire);
    World::Vehicle* tank = boardTank();
    ASSERT_NE(tank, nullptr);
    w.update(kFrame, PlayerInput{});
    EXPECT_EQ(w.driving.tankShotCount, 0);
}

TEST_F(TankDriving, TheShellLeavesTheMuzzleAndTheHullRocksBack) {
    World& w = *world;
    World::Vehicle* tank = boardTank();
    ASSERT_NE(tank, nullptr);
    tank->turretYaw = 0.3f;
    tank->barrelPitch = 0.2f;
    const Muzzle m = tankMuzzle(w.physics.bodyTransform(tank->bodyId), 0.3f, 0.2f);
    const glm::vec3 before = w.physics.linearVelocity(tank->bodyId);
    w.fireTankCannon(*tank);
    ASSERT_FALSE(w.weaponSide.projectiles.empty());
    const Projectile& shell = w.weaponSide.projectiles.back();
    EXPECT_EQ(shell.kind, ProjectileKind::TankShell);
    EXPECT_NEAR(glm::distance(shell.position, m.point), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(shell.velocity, 75.0f * m.direction), 0.0f, 1e-3f);
    EXPECT_EQ(shell.life, 5.0f);
    EXPECT_NEAR(tank->cannonTimer, 2.2f, 1e-6f);
    EXPECT_EQ(w.driving.tankShotCount, 1);
    const glm::vec3 push = w.physics.linearVelocity(tank->bodyId) - before;
    EXPECT_NEAR(glm::distance(push, -10800.0f / 9000.0f * m.direction), 0.0f, 1e-3f) << "rocks back along the barrel";
}

TEST_F(TankDriving, CameraTurretAndTheRobotsCar) {
    World& w = *world;
    World::Vehicle* tank = boardTank();
    ASSERT_NE(tank, nullptr);
    PlayerInput up;
    up.lookDy = 1000.0f;
    w.updateDrivenTank(kFrame, up);
    EXPECT_EQ(w.driving.tankCameraPitch, 0.9f);
    for (int i = 0; i < 200; ++i) w.update(kFrame, PlayerInput{});
    const glm::vec3 hull = w.physics.bodyPosition(tank->bodyId);
    EXPECT_GT(w.driving.tankCameraPosition.y, hull.y + 4.0f) << "settled high behind the hull";
    EXPECT_GE(w.driving.tankCameraPosition.y, w.terrain.groundBelow(w.driving.tankCameraPosition + glm::vec3(0, 2, 0)) + 0.6f);
    EXPECT_EQ(w.eyePosition(), w.driving.tankCameraPosition);
    EXPECT_EQ(w.aimDirection(), w.driving.tankCameraDirection);
    EXPECT_EQ(w.viewDirection(), w.driving.tankCameraDirection);
    EXPECT_LT(w.driving.tankCameraDirection.y, -0.3f) << "looking down at the hull";
    // Looking down the turret points forward and the gun dips to its stop.
    EXPECT_NEAR(tank->turretYaw, 0.0f, 0.05f);
    EXPECT_NEAR(tank->barrelPitch, -0.12f, 1e-4f);

    // A wrecked tank is left at the next update.
    tank->destroyed = true;
    w.update(kFrame, PlayerInput{});
    EXPECT_FALSE(w.drivenTank);

    // In robot form a car takes the tank's seat: camera and keys, no turret or gun.
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot + glm::vec3(10.0f, 0.0f, 0.0f), 0.0f, 1);
    ASSERT_NE(car, nullptr);
    w.robotMode = true;
    w.enterVehicle(*car);
    w.robotMode = false;
    ASSERT_EQ(w.drivenTank.get(), car);
    const glm::vec3 cameraBefore = w.driving.tankCameraPosition;
    PlayerInput fire;
    fire.firePressed = true;
    fire.moveZ = 1.0f;
    w.driving.scriptedTankFire = true;
    w.updateDrivenTank(kFrame, fire);
    EXPECT_NE(w.driving.tankCameraPosition, cameraBefore);
    EXPECT_EQ(w.physics.driverInput(car->simulation.id()).forward, 1.0f);
    EXPECT_EQ(w.driving.tankShotCount, 0);
    EXPECT_EQ(car->turretYaw, 0.0f);
    EXPECT_FALSE(w.driving.scriptedTankFire);

    // A dead player leaves too.
    w.player.dead = true;
    PlayerInput nothing;
    w.updateDrivenTank(kFrame, nothing);
    EXPECT_FALSE(w.drivenTank);
}

TEST_F(TankDriving, GrindsBrickNinetyCellsAFrameAndLeavesTheGround) {
    World& w = *world;
    Terrain& t = w.terrain;
    // A hull standing still at a point over the flat map, facing +z.
    const glm::vec3 at(4.0f, t.groundBelow(glm::vec3(4.0f, 20.0f, 4.0f)) + 1.0f, 4.0f);
    const glm::mat4 hull = glm::translate(glm::mat4(1.0f), at);
    // Down into the ground, so the wall stands on it.
    const glm::ivec3 lo = t.worldToCell(at + glm::vec3(-1.5f, -1.2f, 0.9f));
    const glm::ivec3 hi = t.worldToCell(at + glm::vec3(1.5f, 1.4f, 3.2f));
    const auto fill = [&](uint8_t m) { t.fillBox(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z, m); };

    for (uint8_t m : {MatGrass, MatDirt, MatOre, MatBedrock, MatSand, MatAsphalt}) {
        fill(m);
        EXPECT_EQ(w.crushAheadOfTank(hull), 0) << materialName(m);
    }

    // Brick: the first 90 cells in the scan's order go, the next one stays.
    fill(MatBrick);
    std::vector<glm::ivec3> order;
    std::set<std::tuple<int, int, int>> seen;
    for (const glm::vec3& local : tankCrushPoints()) {
        const glm::ivec3 c = t.worldToCell(glm::vec3(hull * glm::vec4(local, 1.0f)));
        if (seen.insert({c.x, c.y, c.z}).second) order.push_back(c);
    }
    ASSERT_GT(order.size(), 180u);
    w.particles.clear();
    EXPECT_EQ(w.crushAheadOfTank(hull), 90);
    // Every removed cell throws a chunk: four of them bodies, the rest flying cubes.
    EXPECT_EQ(w.particles.debris.size(), 4u);
    EXPECT_EQ(w.particles.particles.size(), 86u);
    for (size_t i = 0; i < 90; ++i) EXPECT_EQ(t.cellAt(order[i].x, order[i].y, order[i].z), MatEmpty) << i;
    EXPECT_EQ(t.cellAt(order[90].x, order[90].y, order[90].z), MatBrick);
    EXPECT_EQ(w.crushAheadOfTank(hull), 90) << "the next frame goes on";
    EXPECT_EQ(t.cellAt(order[90].x, order[90].y, order[90].z), MatEmpty);

    // A mixed wall: concrete goes, the asphalt beside it stays.
    fill(MatAsphalt);
    t.fillBox(lo.x, hi.x, lo.y, hi.y, lo.z, lo.z + 1, MatConcrete);
    const int removed = w.crushAheadOfTank(hull);
    EXPECT_GT(removed, 0);
    EXPECT_LE(removed, 90);
    for (const glm::ivec3& c : order) {
        if (c.z > lo.z + 1) {
            EXPECT_EQ(t.cellAt(c.x, c.y, c.z), MatAsphalt);
        }
    }
}

// On a streamed map a point in a column not streamed in reads as empty: the
// hull at the ring's edge grinds the wall on its own side, and the resident
// column that keeps its cells where the far column's would go loses nothing.
TEST_F(TankDriving, AColumnNotStreamedInIsSkipped) {
    World& w = *world;
    w.newGame(20, false);  // the open desert, the streamed map quickest to build
    Terrain& t = w.terrain;
    ASSERT_TRUE(t.streamed);
    const int32_t ring = t.ringColumns * kChunkSize;
    const int32_t edge = (t.ringMinColumnX + t.ringColumns) * kChunkSize;  // the first x past the ring
    const int32_t z = (t.ringMinColumnZ + t.ringColumns / 2) * kChunkSize + kChunkSize / 2;
    ASSERT_TRUE(t.isChunkColumnLoaded(edge - 1, z));
    ASSERT_FALSE(t.isChunkColumnLoaded(edge, z));
    ASSERT_TRUE(t.isChunkColumnLoaded(edge - ring, z)) << "the column sharing the far column's slot";

    // The hull faces +x with the edge halfway through its crush zone.
    const glm::vec3 at = t.voxelCenter(edge, 0, z);
    const float ground = t.groundBelow(glm::vec3(at.x - 2.0f, 300.0f, at.z));
    const glm::mat4 hull = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(at.x - 2.0f, ground + 1.0f, at.z)),
                                       1.5707964f, glm::vec3(0.0f, 1.0f, 0.0f));
    // From the ground's top cell up, so the wall stands on what lies below.
    const int32_t y0 = t.worldToCell(glm::vec3(at.x, ground - 0.1f, at.z)).y;
    const int32_t y1 = t.worldToCell(glm::vec3(at.x, ground + 2.5f, at.z)).y;
    const int32_t z0 = z - 8, z1 = z + 8;
    t.fillBox(edge - 8, edge + 8, y0, y1, z0, z1, MatBrick);  // the far side is not written
    t.fillBox(edge - ring, edge - ring + 8, y0, y1, z0, z1, MatBrick);
    const auto bricks = [&](int32_t x0, int32_t x1) {
        int count = 0;
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t c = z0; c <= z1; ++c) count += t.cellAt(x, y, c) == MatBrick ? 1 : 0;
        return count;
    };
    const int near = bricks(edge - 8, edge - 1), shared = bricks(edge - ring, edge - ring + 8);
    ASSERT_EQ(shared, 9 * (y1 - y0 + 1) * 17);

    const int removed = w.crushAheadOfTank(hull);
    EXPECT_GT(removed, 0);
    EXPECT_EQ(bricks(edge - 8, edge - 1), near - removed) << "every cell taken on the resident side";
    EXPECT_EQ(bricks(edge - ring, edge - ring + 8), shared);
    EXPECT_EQ(bricks(edge, edge + 8), 0);
}

TEST_F(TankDriving, NoGrindingWithoutAPushForward) {
    World& w = *world;
    World::Vehicle* tank = boardTank();
    ASSERT_NE(tank, nullptr);
    Terrain& t = w.terrain;
    const glm::mat4 hull = w.physics.bodyTransform(tank->bodyId);
    const glm::ivec3 c = t.worldToCell(glm::vec3(hull * glm::vec4(0.0f, 0.5f, 2.0f, 1.0f)));
    t.fillBox(c.x - 1, c.x + 1, c.y - 1, c.y + 1, c.z - 1, c.z + 1, MatBrick);
    const auto bricks = [&] {
        int n = 0;
        for (int x = c.x - 1; x <= c.x + 1; ++x)
            for (int y = c.y - 1; y <= c.y + 1; ++y)
                for (int z = c.z - 1; z <= c.z + 1; ++z) n += t.cellAt(x, y, z) == MatBrick ? 1 : 0;
        return n;
    };
    ASSERT_EQ(bricks(), 27);
    w.setDriveOverride(0.1f, 0.0f, 0.0f, true);
    PlayerInput in;
    drive(*tank, in, glm::vec3(0.0f, 0.0f, 0.9f));
    EXPECT_EQ(bricks(), 27) << "throttle 0.1 at under 1 m/s";
    w.setDriveOverride(0.2f, 0.0f, 0.0f, true);
    drive(*tank, in, glm::vec3(0.0f));
    EXPECT_LT(bricks(), 27);
}

TEST_F(TankDriving, TheLassosHandPointSitsOnTheHull) {
    World& w = *world;
    glm::vec3 point;
    EXPECT_FALSE(w.lassoOnTankHull(glm::vec3(0.0f), point)) << "on foot: by the eye";
    World::Vehicle* tank = boardTank();
    ASSERT_NE(tank, nullptr);
    const glm::mat4 t = tank->body->transform;
    const VoxelModel& model = tank->body->model;
    const glm::vec3 half = 0.5f * model.voxelSize * glm::vec3(model.nx, model.ny, model.nz);
    const glm::vec3 far(t * glm::vec4(3.0f, 4.0f, 30.0f, 1.0f));  // a roped person dragged far ahead, to the left
    ASSERT_TRUE(w.lassoOnTankHull(far, point));
    const glm::vec3 local(glm::inverse(t) * glm::vec4(point, 1.0f));
    EXPECT_NEAR(local.x, half.x, 1e-3f);
    EXPECT_NEAR(local.z, half.z, 1e-3f);
    EXPECT_NEAR(local.y, 0.1f * half.y, 1e-3f);
}

// A line of people in the tank's path at walking pace, at the fixed step and at
// the few frames a second of the software renderer: each is run over and the
// tank keeps its speed, and no body is flung out from under the tracks.
TEST_F(TankDriving, RunsOverALineOfPeopleAtWalkingPaceWithoutSlowing) {
    for (const float dt : {kFrame, 0.25f}) {
        SCOPED_TRACE(dt);
        TearDown();
        SetUp();
        World& w = *world;
        World::Vehicle* tank = boardTank();
        ASSERT_NE(tank, nullptr);
        const glm::vec3 start = w.physics.bodyPosition(tank->bodyId);
        std::vector<Ref<Person>> line;
        for (int i = 0; i < 4; ++i) {
            const glm::vec3 at(start.x + (i % 2 == 0 ? -0.3f : 0.3f), 0.05f, start.z + 8.0f + 3.0f * float(i));
            Person* p = w.spawnPerson(false, at, false, 0, -1);
            ASSERT_NE(p, nullptr);
            p->hasLookPoint = true;  // they wait there, facing the tank
            p->lookPoint = glm::vec2(start.x, start.z);
            line.emplace_back(p);
        }
        float slowest = 1e9f, fastestPart = 0.0f, game = 0.0f;
        bool cruising = false;
        PlayerInput in;
        while (game < 12.0f && w.physics.bodyPosition(tank->bodyId).z < start.z + 20.0f) {
            const float kmh = w.drivenSpeedKmh();
            in.moveZ = kmh < 9.0f ? 0.6f : 0.0f;  // about 9 km/h
            w.update(dt, in);
            game += std::min(dt, 0.1f);
            if (w.drivenSpeedKmh() > 8.0f) cruising = true;
            if (cruising) slowest = std::min(slowest, w.drivenSpeedKmh());
            for (const Ref<Person>& p : line)
                if (w.hasPerson(p))
                    for (const VoxelObject* o : p->parts)
                        if (o != nullptr && w.physics.isValid(o->body))
                            fastestPart = std::max(fastestPart, glm::length(w.physics.linearVelocity(o->body)));
        }
        EXPECT_GT(w.physics.bodyPosition(tank->bodyId).z, start.z + 20.0f) << "through the line";
        EXPECT_GT(slowest, 6.0f) << "km/h at the slowest";
        for (const Ref<Person>& p : line) EXPECT_TRUE(w.hasPerson(p) && !p->isStanding());
        EXPECT_LT(fastestPart, 15.0f) << "m/s";
    }
}
