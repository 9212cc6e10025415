// What the seaplane's sub-step throws about, on the open sea over the flat test
// map: the touchdown's jolt felt by the pilot, the exhaust's puffs and smoke,
// and the floats' spray and ripples.
#include <algorithm>
#include <cmath>

#include "aircraft/Seaplane.h"
#include "world/world_test_support.h"

namespace {

constexpr float kSea = 420.0f;

class SeaplaneEffects : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->water.setupOpenSea(kSea, 430.0f, 0.0f, 0.0f);
    }
    Seaplane& spawn(float x = 0.0f) {
        Seaplane* plane = spawnPlane(*world, 0, glm::vec3(x, 0.0f, 30.0f), 0.0f);
        EXPECT_NE(plane, nullptr);
        return *plane;
    }
    glm::mat4 frame(const Seaplane& plane) const { return world->physics.bodyTransform(plane.body->body); }
    glm::vec3 exhaust(const Seaplane& plane) const { return glm::vec3(frame(plane) * glm::vec4(-0.5f, -0.4f, 2.5f, 1.0f)); }
    std::vector<Particle>& particles() { return world->particles.particles; }
    int countMessages(const char* text) const {
        int n = 0;
        for (const HudMessage& m : world->feedback.hudMessages) n += m.text == text ? 1 : 0;
        return n;
    }
};

TEST_F(SeaplaneEffects, ATouchdownKicksAndShakesThePilotBySinkRateAndAHardOneSaysSo) {
    struct Row {
        float sink;
        float kick;   // gained on the view kick's pitch velocity, rad/s
        float shake;  // camera shake after, from 0
        bool hard;
    };
    const Row rows[] = {
        {0.3f, 0.6f, 0.144f, false},  // the least kick
        {2.0f, 2.4f, 0.28f, false},
        {2.8f, 3.36f, 0.344f, false},
        {4.0f, 4.8f, 1.0f, true},     // 0.44 + 0.6, capped
        {8.0f, 6.0f, 1.0f, true},
    };
    Seaplane& flown = spawn();
    Seaplane& parked = spawn(40.0f);
    ASSERT_TRUE(enterPlane(*world, 0));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sink);
        world->view.kickPitchVelocity = 0.0f;
        world->view.cameraShake = 0.0f;
        const int before = countMessages("ATERRIZAJE DURO");
        planeTouchdown(*world, flown, frame(flown), row.sink);
        EXPECT_NEAR(world->view.kickPitchVelocity, row.kick, 1e-4f);
        EXPECT_NEAR(world->view.cameraShake, row.shake, 1e-4f);
        EXPECT_EQ(countMessages("ATERRIZAJE DURO"), before + (row.hard ? 1 : 0));

        // Nobody sits in the other plane: a splash, nothing felt or read.
        world->view.kickPitchVelocity = 0.0f;
        world->view.cameraShake = 0.0f;
        planeTouchdown(*world, parked, frame(parked), row.sink);
        EXPECT_EQ(world->view.kickPitchVelocity, 0.0f);
        EXPECT_EQ(world->view.cameraShake, 0.0f);
        EXPECT_EQ(countMessages("ATERRIZAJE DURO"), before + (row.hard ? 1 : 0));
    }

    // Through the sub-step: a flown plane set down at 4 m/s lands hard once.
    const int before = countMessages("ATERRIZAJE DURO");
    placePlane(*world, 0, glm::vec3(0.0f, kSea + 2.1f, 30.0f), glm::vec3(0.0f, -4.0f, 20.0f), 0.0f);
    flown.graceTime = 0.0f;
    run(40);
    EXPECT_FALSE(flown.wrecked);
    EXPECT_FLOAT_EQ(flown.model.engineHealth, 0.75f);
    EXPECT_EQ(countMessages("ATERRIZAJE DURO"), before + 1);
}

// The hardest touchdown kicks the pilot's view through its spring: a few degrees
// that settle, never the view tipped over for a frame.
TEST_F(SeaplaneEffects, AHardTouchdownKicksThePilotsViewAFewDegreesAtMost) {
    Seaplane& plane = spawn();
    ASSERT_TRUE(enterPlane(*world, 0));
    run(5);
    world->recoilKickPeak() = 0.0f;
    planeTouchdown(*world, plane, frame(plane), 10.0f);
    EXPECT_LT(std::fabs(world->view.kickPitch), 0.3f);
    run(40);
    EXPECT_GT(world->recoilKickPeak(), 0.05f) << "a jolt";
    EXPECT_LT(world->recoilKickPeak(), 0.3f) << "rad";
    EXPECT_LT(std::fabs(world->view.kickPitch), 0.02f) << "settled";
}


// The floats chatter in the cockpit while the plane taxis, and only there.
TEST_F(SeaplaneEffects, TaxiingShakesThePilotsViewAndNobodyElses) {
    for (const bool flown : {true, false}) {
        SCOPED_TRACE(flown ? "flown" : "parked");
        TearDown();
        SetUp();
        Seaplane& plane = spawn();
        if (flown) {
            ASSERT_TRUE(enterPlane(*world, 0));
        }
        world->view.cameraShake = 0.0f;
        float least = 1.0f;
        for (int i = 0; i < 30; ++i) {
            world->physics.setLinearVelocity(plane.body->body, glm::vec3(0.0f, 0.0f, 8.0f));
            run(1);
            least = std::min(least, world->view.cameraShake);
        }
        if (flown) {
            EXPECT_GT(least, 0.08f);  // 0.13 at the planing speed, less a frame's fading
        } else {
            EXPECT_EQ(least, 0.0f);
        }
    }
}

TEST_F(SeaplaneEffects, TheExhaustPuffsWhenTheEngineCatchesCoughsOrFloods) {
    struct Row {
        const char* name;
        FlightEvents events;
        int count;
        float darkest, lightest;
    };
    FlightEvents started;
    started.engineStarted = 1;
    FlightEvents failed;
    failed.startFailed = 1;
    FlightEvents flooded;
    flooded.flooded = 1;
    const Row rows[] = {
        {"nothing", FlightEvents{}, 0, 0.0f, 0.0f},
        {"caught", started, 26, 0.5f, 0.75f},
        {"coughed", failed, 12, 0.2f, 0.4f},
        {"flooded", flooded, 30, 0.03f, 0.1f},
    };
    Seaplane& plane = spawn();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        particles().clear();
        announcePlaneEvents(*world, plane, row.events);  // a parked plane smokes too
        ASSERT_EQ(int(particles().size()), row.count);
        for (const Particle& p : particles()) {
            EXPECT_LT(glm::length(p.position - exhaust(plane)), 0.13f);
            EXPECT_GE(p.color.r, row.darkest);
            EXPECT_LE(p.color.r, row.lightest);
            EXPECT_LT(p.gravityFactor, 0.0f);  // smoke rises
        }
    }
}

TEST_F(SeaplaneEffects, TheEngineSmokesBlackWhileCrankingFloodedAndGreyWhileRunningSlow) {
    struct Row {
        const char* name;
        FlightModel::EngineState state;
        bool starter;
        float rpm;
        float speed;
        int puffs;  // with a whole second in one call, each chance is certain
    };
    using E = FlightModel::EngineState;
    const Row rows[] = {
        {"flooded, cranking", E::Flooded, true, 120.0f, 0.0f, 1},
        {"flooded, starter let go", E::Flooded, false, 120.0f, 0.0f, 0},
        {"flooded, the battery too flat to turn it", E::Flooded, true, 10.0f, 0.0f, 0},
        {"running on the water", E::Running, false, 900.0f, 10.0f, 1},
        {"running, flying fast", E::Running, false, 2200.0f, 35.0f, 0},
        {"off", E::Off, false, 0.0f, 0.0f, 0},
    };
    Seaplane& plane = spawn();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        particles().clear();
        plane.model.engineState = row.state;
        plane.model.rpm = row.rpm;
        plane.starterHeld = row.starter ? 1 : 0;
        plane.speed = row.speed;
        planeEngineSmoke(*world, plane, frame(plane), glm::vec3(0.0f, 0.0f, row.speed), 1.0f);
        ASSERT_EQ(int(particles().size()), row.puffs);
        if (row.puffs == 0) continue;
        const Particle& p = particles().front();
        EXPECT_LT(glm::length(p.position - exhaust(plane)), 0.09f);
        EXPECT_LE(p.color.r, row.state == E::Flooded ? 0.07f : 0.6f);
        EXPECT_GE(p.color.r, row.state == E::Flooded ? 0.02f : 0.45f);
    }
}

TEST_F(SeaplaneEffects, TheFloatsThrowSprayBySpeedAndLoadAndLeaveARippleEvery1Point6Metres) {
    struct Row {
        float speed, load;
        int count;
    };
    const Row rows[] = {
        {1.4f, 0.47f, 0},    // too slow
        {10.0f, 0.03f, 0},   // floats barely wet
        {10.0f, 0.04f, 1},   // the load counts at least 0.2
        {10.0f, 0.47f, 4},
        {30.0f, 0.47f, 6},   // never more than six
    };
    Seaplane& plane = spawn();
    const glm::vec3 centre(frame(plane)[3]);
    const float reach = plane.model.floatOffsetX + 0.4f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed);
        SCOPED_TRACE(row.load);
        particles().clear();
        plane.floatLoad = row.load;
        plane.sprayDistance = 0.0f;
        planeSpray(*world, plane, frame(plane), glm::vec3(0.0f, 0.0f, row.speed), 0.01f);
        ASSERT_EQ(int(particles().size()), row.count);
        for (const Particle& p : particles()) {
            EXPECT_FLOAT_EQ(p.position.y, kSea + 0.05f);
            EXPECT_LE(std::abs(p.position.x - centre.x), reach + 1e-4f);
            EXPECT_GT(p.velocity.y, 0.0f);
            EXPECT_FLOAT_EQ(p.gravityFactor, 1.0f);
        }
    }

    // Ten metres a second for a tenth: 1 m run, no ripple; the next tenth passes 1.6 m.
    plane.floatLoad = 0.47f;
    plane.sprayDistance = 0.0f;
    const int next = world->waterEffects.nextRipple;
    planeSpray(*world, plane, frame(plane), glm::vec3(0.0f, 0.0f, 10.0f), 0.1f);
    EXPECT_EQ(world->waterEffects.nextRipple, next);
    EXPECT_NEAR(plane.sprayDistance, 1.0f, 1e-5f);
    planeSpray(*world, plane, frame(plane), glm::vec3(0.0f, 0.0f, 10.0f), 0.1f);
    EXPECT_NE(world->waterEffects.nextRipple, next);
    EXPECT_EQ(plane.sprayDistance, 0.0f);
    const WaterRipple& ripple = world->waterEffects.ripples[size_t(next)];
    EXPECT_NEAR(ripple.x, centre.x, 1e-3f);
    EXPECT_NEAR(ripple.z, centre.z - 2.0f, 1e-3f);  // behind a plane heading +z

    // Through the sub-step: a plane running on the water leaves ripples.
    placePlane(*world, 0, glm::vec3(0.0f, kSea + 1.6f, 30.0f), glm::vec3(0.0f, 0.0f, 12.0f), 0.0f);
    const int before = world->waterEffects.nextRipple;
    run(30);
    EXPECT_NE(world->waterEffects.nextRipple, before);
}

}  // namespace
