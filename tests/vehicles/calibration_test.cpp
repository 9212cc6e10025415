// The driving feel on our physics, by scripted drives over the empty map: the
// hand-brake drift slides without rolling, the jeep and the motorbike climb
// brick steps onto a plateau without a jolt that would throw the rider, and a
// wall crashes a jeep where a kerb does not; a jeep scrapes along a kerb by a
// house wall without stalling. Each case prints its readings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "selftests/script_toolkit.h"
#include "vehicles/VehicleTypes.h"
#include "world/world_test_support.h"

using namespace vehicles;

namespace {
constexpr uint8_t kConcrete = 18;
constexpr uint8_t kBrick = 19;

glm::vec3 bodyAxis(const World& w, const World::Vehicle& v, const glm::vec3& axis) {
    return w.physics.bodyRotation(v.bodyId) * axis;
}
float upY(const World& w, const World::Vehicle& v) { return bodyAxis(w, v, glm::vec3(0.0f, 1.0f, 0.0f)).y; }

// Brick steps a quarter metre high from `x0` rising to a 1 m plateau that ends at `x1`.
void brickSteps(World& w, float x0, float x1, float halfWidth) {
    for (int i = 0; i < 4; ++i)
        fillTerrainBox(w, glm::vec3(x0 + float(i), 0.0f, -halfWidth), glm::vec3(x1, 0.25f * float(i + 1), halfWidth), kBrick);
}
}  // namespace

using Calibration = HeadlessWorld;

TEST_F(Calibration, HandBrakeDriftsSlideWithoutRolling) {
    for (const int type : {kAuto, kVan}) {
        if (type != kAuto) {
            TearDown();
            SetUp();
        }
        World& w = *world;
        const glm::vec3 start(-20.0f, 0.0f, -20.0f);
        World::Vehicle* car = w.spawnScriptCar(type, start, 0.785f, 3);
        ASSERT_NE(car, nullptr);
        run(20);
        w.enterVehicle(*car);
        ASSERT_EQ(w.drivenCar.get(), car);
        // Full throttle for 26 m along the diagonal.
        int frames = 0;
        for (; frames < 600; ++frames) {
            const glm::vec3 p = w.physics.bodyPosition(car->bodyId);
            if (glm::length(glm::vec2(p.x - start.x, p.z - start.z)) > 26.0f) break;
            w.setDriveOverride(1.0f, 0.0f, 0.0f, true);
            run(1);
        }
        ASSERT_LT(frames, 600) << carType(type).name << " never got going";
        const float entry = w.drivenSpeedKmh();
        // Hand brake and full lock, counter-steer, then straight on.
        float lowestUp = 1.0f, widestAngle = 0.0f;
        for (int f = 0; f < int(2.6f / kFrame); ++f) {
            const float d = float(f) * kFrame;
            if (d < 1.4f) w.setDriveOverride(0.6f, 1.0f, 1.0f, true);
            else if (d < 2.2f) w.setDriveOverride(1.0f, -0.4f, 0.0f, true);
            else w.setDriveOverride(1.0f, 0.0f, 0.0f, true);
            run(1);
            const glm::vec3 v = w.physics.linearVelocity(car->bodyId);
            const float side = std::fabs(glm::dot(v, bodyAxis(w, *car, glm::vec3(1.0f, 0.0f, 0.0f))));
            const float ahead = std::fabs(glm::dot(v, bodyAxis(w, *car, glm::vec3(0.0f, 0.0f, 1.0f))));
            widestAngle = std::max(widestAngle, std::atan2(side, std::max(ahead, 0.1f)) * 57.29578f);
            lowestUp = std::min(lowestUp, upY(w, *car));
        }
        std::printf("calibration: drift %s: in at %.0f km/h, widest slide %.0f deg, lowest vertical %.2f\n",
                    carType(type).name, entry, widestAngle, lowestUp);
        EXPECT_GT(entry, 40.0f) << carType(type).name;
        EXPECT_GT(widestAngle, 15.0f) << carType(type).name << " slides";
        EXPECT_GT(lowestUp, 0.5f) << carType(type).name << " does not roll";
    }
}

TEST_F(Calibration, JeepClimbsTheBrickStepsOntoThePlateau) {
    World& w = *world;
    fillTerrainBox(w, glm::vec3(-17.0f, 0.0f, -4.0f), glm::vec3(-16.75f, 0.25f, 4.0f), kConcrete);  // a bump
    brickSteps(w, -8.0f, 0.0f, 4.0f);
    World::Vehicle* jeep = w.spawnScriptCar(kJeep, glm::vec3(-24.0f, 0.0f, 0.0f), 1.5708f, 5);
    ASSERT_NE(jeep, nullptr);
    run(20);
    w.enterVehicle(*jeep);
    float highest = 0.0f, lowestUp = 1.0f;
    for (int f = 0; f < 600 && w.physics.bodyPosition(jeep->bodyId).x < 1.0f; ++f) {
        w.setDriveOverride(1.0f, 0.0f, 0.0f, true);
        run(1);
        highest = std::max(highest, w.physics.bodyPosition(jeep->bodyId).y);
        lowestUp = std::min(lowestUp, upY(w, *jeep));
    }
    const glm::vec3 end = w.physics.bodyPosition(jeep->bodyId);
    std::printf("calibration: jeep steps: highest centre %.2f (plateau 2.00), lowest vertical %.2f, at x %.1f, health %.0f\n",
                highest, lowestUp, end.x, jeep->health);
    EXPECT_GE(end.x, 1.0f) << "over the plateau";
    EXPECT_GT(highest, 1.9f) << "up on the plateau";
    EXPECT_LT(highest, 2.4f) << "not thrown off the steps' edges";
    EXPECT_GT(lowestUp, 0.5f);
    EXPECT_TRUE(w.drivenCar);
}

namespace {

// What a motorbike ride reads frame by frame: whether the rider came off, the
// worst one-frame change of his velocity, the bike's highest centre.
struct BikeRide {
    glm::vec3 previous{0.0f};
    float worstJolt = 0.0f;
    float highest = 0.0f;
    bool fell = false;
    // After a frame: false once the rider is off the bike.
    bool after(World& w, const World::Vehicle& bike) {
        if (!w.drivenCar) {
            fell = true;
            return false;
        }
        worstJolt = std::max(worstJolt, glm::length(w.playerVelocity() - previous));
        previous = w.playerVelocity();
        highest = std::max(highest, w.physics.bodyPosition(bike.bodyId).y);
        return true;
    }
};

}  // namespace

TEST_F(Calibration, MotorbikeTakesBumpSlabAndStepsWithoutAThrowingJolt) {
    World& w = *world;
    fillTerrainBox(w, glm::vec3(-12.0f, 0.0f, -3.0f), glm::vec3(-11.75f, 0.25f, 3.0f), kConcrete);  // a bump
    fillTerrainBox(w, glm::vec3(-7.0f, 0.0f, -3.0f), glm::vec3(-2.0f, 0.25f, 3.0f), kConcrete);     // a slab
    brickSteps(w, 6.0f, 15.0f, 3.0f);
    World::Vehicle* bike = w.spawnScriptMotorbike(glm::vec3(-24.0f, 0.0f, 0.0f), 1.5708f);
    ASSERT_NE(bike, nullptr);
    run(20);
    w.enterVehicle(*bike);
    ASSERT_EQ(w.drivenCar.get(), bike);
    BikeRide ride{w.playerVelocity()};
    for (int f = 0; f < int(5.1f / kFrame); ++f) {
        w.setDriveOverride(f < int(4.4f / kFrame) ? 1.0f : 0.0f, 0.0f, 0.0f, true);
        run(1);
        if (!ride.after(w, *bike)) break;
    }
    std::printf("calibration: motorbike steps: fell %d, worst jolt %.1f m/s a frame (7 throws), highest centre %.2f (plateau 1.62), at x %.1f\n",
                ride.fell ? 1 : 0, ride.worstJolt, ride.highest, w.physics.bodyPosition(bike->bodyId).x);
    EXPECT_FALSE(ride.fell);
    EXPECT_LT(ride.worstJolt, 7.0f);
    EXPECT_GE(ride.highest, 1.55f);
}

// The motorbike held at an entry speed up to the first brick step, then at full
// throttle: at a crawl, at town speed and as fast as the run-up allows it rides
// up onto the plateau and on, never stopped dead by a riser, never thrown.
TEST_F(Calibration, MotorbikeRidesUpTheBrickStepsAtAnyEntrySpeed) {
    for (const float entryKmh : {15.0f, 35.0f, 60.0f}) {
        if (entryKmh != 15.0f) {
            TearDown();
            SetUp();
        }
        World& w = *world;
        brickSteps(w, 6.0f, 15.0f, 3.0f);
        World::Vehicle* bike = w.spawnScriptMotorbike(glm::vec3(-24.0f, 0.0f, 0.0f), 1.5708f);
        ASSERT_NE(bike, nullptr);
        run(20);
        w.enterVehicle(*bike);
        ASSERT_EQ(w.drivenCar.get(), bike);
        BikeRide ride{w.playerVelocity()};
        float atFirstStep = 0.0f;
        for (int f = 0; f < 600 && w.physics.bodyPosition(bike->bodyId).x < 16.0f; ++f) {
            const float x = w.physics.bodyPosition(bike->bodyId).x;
            const float kmh = w.drivenSpeedKmh();
            if (x < 5.0f) atFirstStep = kmh;
            w.setDriveOverride(x >= 5.0f || kmh < entryKmh ? 1.0f : 0.0f, 0.0f, 0.0f, true);
            run(1);
            if (!ride.after(w, *bike)) break;
        }
        const float endX = w.physics.bodyPosition(bike->bodyId).x;
        std::printf("calibration: motorbike onto the steps at %.0f km/h: fell %d, worst jolt %.1f, highest centre %.2f, at x %.1f\n",
                    atFirstStep, ride.fell ? 1 : 0, ride.worstJolt, ride.highest, endX);
        EXPECT_GT(atFirstStep, entryKmh - 5.0f);
        EXPECT_FALSE(ride.fell) << entryKmh << " km/h";
        EXPECT_LT(ride.worstJolt, 7.0f) << entryKmh << " km/h";
        EXPECT_GE(endX, 16.0f) << entryKmh << " km/h: over the plateau, not stopped at a riser";
        EXPECT_GE(ride.highest, 1.55f) << entryKmh << " km/h: up on the plateau";
    }
}

TEST_F(Calibration, AWallCrashesAJeepAtFortyAndAKerbDoesNot) {
    // Rows: a wall (else a kerb one voxel high); whether the jeep is damaged.
    for (const bool wall : {true, false}) {
        if (!wall) {
            TearDown();
            SetUp();
        }
        World& w = *world;
        if (wall) fillTerrainBox(w, glm::vec3(0.0f, 0.0f, -4.0f), glm::vec3(1.0f, 3.0f, 4.0f), kConcrete);
        else fillTerrainBox(w, glm::vec3(0.0f, 0.0f, -4.0f), glm::vec3(0.25f, 0.25f, 4.0f), kConcrete);
        World::Vehicle* jeep = w.spawnScriptCar(kJeep, glm::vec3(-20.0f, 0.0f, 0.0f), 1.5708f, 5);
        ASSERT_NE(jeep, nullptr);
        run(20);
        w.enterVehicle(*jeep);
        // Up to 40 km/h, held there until past the obstacle's line.
        float atImpact = 0.0f;
        for (int f = 0; f < 400 && w.physics.bodyPosition(jeep->bodyId).x < 4.0f; ++f) {
            const float kmh = w.drivenSpeedKmh();
            if (w.physics.bodyPosition(jeep->bodyId).x < -3.0f) atImpact = kmh;
            w.setDriveOverride(kmh < 40.0f ? 1.0f : 0.0f, 0.0f, 0.0f, true);
            run(1);
            if (jeep->health < 100.0f) break;
        }
        std::printf("calibration: jeep into a %s at %.0f km/h: health %.1f\n", wall ? "wall" : "kerb", atImpact, jeep->health);
        EXPECT_GT(atImpact, 36.0f);
        EXPECT_EQ(jeep->health < 100.0f, wall) << (wall ? "the wall crashes it" : "the kerb does not");
    }
}

TEST_F(Calibration, AJeepScrapesAlongAKerbByAWallWithoutStalling) {
    // A street's edge: a kerb one voxel high and a house wall on it. The jeep
    // steers into it at a slant at town speed, with its wheels climbing the
    // kerb and touching the wall; it scrapes along and keeps going.
    World& w = *world;
    fillTerrainBox(w, glm::vec3(-4.0f, 0.0f, 1.5f), glm::vec3(30.0f, 0.25f, 4.0f), kConcrete);
    fillTerrainBox(w, glm::vec3(-4.0f, 0.25f, 2.5f), glm::vec3(30.0f, 3.25f, 3.5f), kConcrete);
    World::Vehicle* jeep = w.spawnScriptCar(kJeep, glm::vec3(-8.0f, 0.0f, -1.0f), 1.5708f - 0.35f, 5);
    ASSERT_NE(jeep, nullptr);
    run(20);
    w.enterVehicle(*jeep);
    int frames = 0;
    for (; frames < int(8.0f / kFrame) && w.physics.bodyPosition(jeep->bodyId).x < 14.0f; ++frames) {
        w.setDriveOverride(w.drivenSpeedKmh() < 15.0f ? 0.8f : 0.0f, 0.2f, 0.0f, true);
        run(1);
    }
    const glm::vec3 end = w.physics.bodyPosition(jeep->bodyId);
    std::printf("calibration: jeep along a kerb by a wall: at x %.1f z %.1f, centre %.2f after %.1f s\n", end.x, end.z, end.y,
                double(frames) * kFrame);
    EXPECT_GE(end.x, 14.0f) << "scraped along and on";
}

// Held from rest, the reverse key backs the vehicle away under its tyres' grip:
// the reverse gear pushes backwards, never forwards, and the motorbike backs no
// faster than its reverse cut (2.5 m/s) allows.
TEST_F(Calibration, TheReverseKeyBacksAJeepAndAMotorbikeFromRest) {
    for (const bool bike : {false, true}) {
        if (bike) {
            TearDown();
            SetUp();
        }
        World& w = *world;
        const glm::vec3 start(0.0f, 0.0f, 0.0f);
        World::Vehicle* v = bike ? w.spawnScriptMotorbike(start, 1.5708f) : w.spawnScriptCar(kJeep, start, 1.5708f, 5);
        ASSERT_NE(v, nullptr);
        run(20);
        w.enterVehicle(*v);
        ASSERT_EQ(w.drivenCar.get(), v);
        const float x0 = w.physics.bodyPosition(v->bodyId).x;
        float fastestBack = 0.0f;
        for (int f = 0; f < int(2.5f / kFrame); ++f) {
            w.setDriveOverride(-1.0f, 0.0f, 0.0f, true);
            run(1);
            ASSERT_TRUE(w.drivenCar) << (bike ? "motorbike" : "jeep") << " threw its driver";
            const float along = glm::dot(w.physics.linearVelocity(v->bodyId), bodyAxis(w, *v, glm::vec3(0.0f, 0.0f, 1.0f)));
            fastestBack = std::max(fastestBack, -along);
        }
        const float moved = w.physics.bodyPosition(v->bodyId).x - x0;
        std::printf("calibration: reverse from rest, %s: moved %.1f m, fastest back %.1f m/s, up %.2f\n",
                    bike ? "motorbike" : "jeep", moved, fastestBack, upY(w, *v));
        EXPECT_LT(moved, -1.0f) << (bike ? "motorbike" : "jeep") << " must back away, not drive on";
        EXPECT_GT(upY(w, *v), 0.9f);
        if (bike) {
            EXPECT_LT(fastestBack, 3.5f);
        }
    }
}

// A parked jeep on level ground tipped by a blow: rows of the tip about its
// front axle, its rear axle and its side. Each settles back onto four wheels
// within two seconds and ends level where it was, never balanced on two.
TEST_F(Calibration, AParkedJeepTippedOnLevelGroundSettlesBackOnFourWheels) {
    struct Row {
        const char* name;
        glm::vec3 spin;  // rad/s about the body's own axes
    };
    const Row rows[] = {{"nose down", {7.0f, 0.0f, 0.0f}}, {"nose up", {-7.0f, 0.0f, 0.0f}}, {"on its side", {0.0f, 0.0f, 7.0f}}};
    bool first = true;
    for (const Row& row : rows) {
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        World& w = *world;
        World::Vehicle* jeep = w.spawnScriptCar(kJeep, glm::vec3(0.0f, 0.0f, 0.0f), 0.0f, 5);
        ASSERT_NE(jeep, nullptr);
        run(60);
        const glm::vec3 before = w.physics.bodyPosition(jeep->bodyId);
        w.physics.setAngularVelocity(jeep->bodyId, bodyAxis(w, *jeep, row.spin));
        float lowestUp = 1.0f, endUp = 0.0f;
        for (int f = 0; f < int(2.0f / kFrame); ++f) {
            run(1);
            lowestUp = std::min(lowestUp, upY(w, *jeep));
        }
        endUp = upY(w, *jeep);
        const glm::vec3 after = w.physics.bodyPosition(jeep->bodyId);
        std::printf("calibration: parked jeep tipped %s: lowest vertical %.2f, after 2 s %.3f, moved %.2f m\n", row.name,
                    lowestUp, endUp, glm::length(after - before));
        EXPECT_LT(lowestUp, 0.95f) << row.name << ": the blow tips it";
        EXPECT_GT(endUp, 0.999f) << row.name << ": back on four wheels";
        EXPECT_LT(glm::length(after - before), 1.0f) << row.name << ": it rocks back, it does not roll off";
    }
}

namespace {

// One drive over the brick steps as the player sees it: whether he stayed at
// the controls, the crashes the vehicles' update counted, the highest and the
// most tilted the body got, where it ended and its health.
struct StepsDrive {
    bool stayed = true;
    int crashes = 0;
    float highest = 0.0f;
    float lowestUp = 1.0f;
    float endX = 0.0f;
    float health = 0.0f;
};

}  // namespace

// The software renderer gives a few frames a second: each frame then runs four
// physics sub-steps and a clamped 0.1 s of frame logic. The same drives, with the
// keys held for the same game time, end the same at 60 frames a second and at
// 4: up the steps and down them, and off the plateau's 1 m drop, for the jeep and
// the motorbike.
TEST_F(Calibration, TheStepsDriveTheSameAtSixtyAndAtFourFramesASecond) {
    struct Case {
        const char* what;
        bool bike;
        float startX;    // on the plateau (1 m up) from x 9 on, else on the ground
        float heading;   // +x climbs the steps at x 6..9, -x comes down them
        float throttle;  // seconds of full throttle from the start, then coasting
        float seconds;   // of game time
    };
    const Case cases[] = {
        {"the jeep up the steps at 34 km/h", false, -8.0f, 1.5708f, 1.4f, 3.4f},
        {"the jeep down the steps", false, 13.5f, -1.5708f, 1.0f, 2.6f},
        {"the jeep off the drop", false, 10.0f, 1.5708f, 1.0f, 2.0f},
        {"the motorbike up the steps at 45 km/h", true, -14.0f, 1.5708f, 2.0f, 3.6f},
        {"the motorbike down the steps", true, 14.0f, -1.5708f, 1.0f, 2.6f},
        {"the motorbike off the drop", true, 10.0f, 1.5708f, 1.0f, 2.0f},
    };
    constexpr float kSlowFrame = 0.25f;          // 4 frames a second
    constexpr float kSlowGameStep = 4.0f / 60.0f;  // the four sub-steps such a frame runs
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepsDrive drives[2];
        for (int slow = 0; slow < 2; ++slow) {
            TearDown();
            SetUp();
            World& w = *world;
            brickSteps(w, 6.0f, 15.0f, 4.0f);
            const glm::vec3 start(c.startX, c.startX > 9.0f ? 1.0f : 0.0f, 0.0f);
            World::Vehicle* v = c.bike ? w.spawnScriptMotorbike(start, c.heading) : w.spawnScriptCar(kJeep, start, c.heading, 5);
            ASSERT_NE(v, nullptr);
            run(20);
            w.enterVehicle(*v);
            ASSERT_EQ(w.drivenCar.get(), v);
            const float frame = slow == 1 ? kSlowFrame : kFrame;
            const float gameStep = slow == 1 ? kSlowGameStep : kFrame;
            StepsDrive& d = drives[slow];
            const int frames = int(std::lround(c.seconds / gameStep));
            for (int f = 0; f < frames && d.stayed; ++f) {
                PlayerInput keys;
                keys.moveZ = float(f) * gameStep < c.throttle - 1e-4f ? 1.0f : 0.0f;
                const float cooldown = v->crashCooldown;
                run(1, frame, keys);
                if (v->crashCooldown > cooldown + 0.1f) ++d.crashes;
                d.stayed = bool(w.drivenCar);
                d.highest = std::max(d.highest, w.physics.bodyPosition(v->bodyId).y);
                d.lowestUp = std::min(d.lowestUp, upY(w, *v));
            }
            d.endX = w.physics.bodyPosition(v->bodyId).x;
            d.health = v->health;
        }
        const StepsDrive& fast = drives[0];
        const StepsDrive& slow = drives[1];
        std::printf("calibration: %s: 60 fps highest %.2f, end x %.1f | 4 fps highest %.2f, end x %.1f\n", c.what,
                    fast.highest, fast.endX, slow.highest, slow.endX);
        for (const StepsDrive* d : {&fast, &slow}) {
            EXPECT_TRUE(d->stayed) << (d == &slow ? "4 fps" : "60 fps");
            EXPECT_EQ(d->crashes, 0) << (d == &slow ? "4 fps" : "60 fps");
            EXPECT_FLOAT_EQ(d->health, 100.0f) << (d == &slow ? "4 fps" : "60 fps");
        }
        EXPECT_NEAR(slow.highest, fast.highest, 0.15f);
        EXPECT_NEAR(slow.lowestUp, fast.lowestUp, 0.05f);
        EXPECT_NEAR(slow.endX, fast.endX, 1.5f);
    }
}
