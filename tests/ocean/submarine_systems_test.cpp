// The submarine's on-board systems stepped on their own: pressure, ballast,
// battery and air, flooding, the wreck, and the two record operations.
#include <cmath>

#include <gtest/gtest.h>

#include "ocean/SubmarineSystems.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Depth is the only thing a case varies. Submersion stays at 1, fully under, and the floor stays
// 30 m away, so neither differs between depths.
SubmarineEnv underwater(float depth) {
    SubmarineEnv env;
    env.depth = depth;
    env.submersion = 1.0f;
    env.floorClearance = 30.0f;
    return env;
}

// Runs `seconds` of sub-steps and counts the events raised.
struct EventCounts {
    int pings = 0, creaks = 0, alarms = 0, ballastBursts = 0, floodStarts = 0, gaveWay = 0;
};
// Steps the boat with controls, surroundings and manned flag held fixed, and adds up the flags
// after each sub-step. One event record is reused for the whole run, so a flag that outlived its
// own step would be counted again. The boat keeps its state afterwards, which lets a test chain
// several runs.
EventCounts run(SubmarineSystems& s, float seconds, const SubmarineControls& c, const SubmarineEnv& env, bool manned) {
    EventCounts counts;
    SubmarineEvents e;
    // Adding 0.5 rounds to the nearest whole step: 1/60 is inexact, and plain truncation could
    // turn 5 s into 299 steps instead of 300.
    for (int i = 0; i < int(seconds / kStep + 0.5f); ++i) {
        s.step(e, kStep, c, env, manned);
        counts.pings += e.ping;
        counts.creaks += e.creak;
        counts.alarms += e.alarm;
        counts.ballastBursts += e.ballastMoving;
        counts.floodStarts += e.floodingStarted;
        counts.gaveWay += e.hullGaveWay;
    }
    return counts;
}

}  // namespace

TEST(SubmarineSystems, AFreshRecordIsFullyChargedWithEmptyTanksAndItsLightsOn) {
    const SubmarineSystems s;
    EXPECT_STREQ(s.spec.name, "DSV");
    EXPECT_EQ(s.harpoonsLeft, 6);
    EXPECT_EQ(s.battery, 1.0f);
    EXPECT_EQ(s.air, 1.0f);
    EXPECT_EQ(s.hull, 1.0f);
    // Empty tanks are the full-climb end of the ballast range, not the neutral point. Tests that
    // want a boat already in trim set 0.5 themselves.
    EXPECT_EQ(s.ballast, 0.0f);
    EXPECT_EQ(s.flooding, 0.0f);
    EXPECT_TRUE(s.lightsOn);
    EXPECT_FALSE(s.wrecked);
    EXPECT_EQ(s.creakTimer, 8.0f);
    EXPECT_EQ(s.creakSeed, 12345u);
}

// The loss per second by depth; an unmanned hull is crushed just the same.
TEST(SubmarineSystems, PressureDamagesTheHullOnlyPastTheTestDepthGrowingWithTheSquare) {
    struct Case { float depth; float lossPerSecond; };
    // Up to 250 m nothing is lost. Beyond it the rates fit 0.008 + 0.03125 * (excess / 40)^2: at
    // 330 m the excess is 80, so 0.008 + 0.125 = 0.133.
    const Case cases[] = {{100.0f, 0.0f}, {250.0f, 0.0f}, {290.0f, 0.03925f}, {330.0f, 0.133f}, {370.0f, 0.28925f}};
    for (const Case& c : cases) {
        for (bool manned : {true, false}) {
            SubmarineSystems s;
            s.ballast = 0.5f;
            SubmarineEvents e;
            // A single step of 0.1 s, so dividing the loss by 0.1 below gives the rate per second
            // directly.
            s.step(e, 0.1f, {}, underwater(c.depth), manned);
            EXPECT_NEAR((1.0f - s.hull) / 0.1f, c.lossPerSecond, 1e-4f) << "depth " << c.depth << " manned " << manned;
        }
    }
}

TEST(SubmarineSystems, AnUnmannedBoatSpendsNothingAndSoundsNoAlarmButIsStillCrushed) {
    SubmarineSystems s;
    // The third value is the dive command, where -1 floods the tanks and +1 blows them. The 240 m
    // used below lies past 0.92 * 250 = 230 m but short of 250 m, so the depth warning is on while
    // pressure does no damage yet.
    const SubmarineControls full{1.0f, 1.0f, -1.0f};
    // Past 92 % of the test depth the manned boat beeps; the unmanned one stays silent.
    const EventCounts quiet = run(s, 5.0f, full, underwater(240.0f), false);
    EXPECT_EQ(s.battery, 1.0f);
    EXPECT_EQ(s.air, 1.0f);
    EXPECT_EQ(quiet.alarms, 0);
    EXPECT_EQ(quiet.pings, 0);
    EXPECT_EQ(s.throttle, 0.0f);
    EXPECT_TRUE(s.warnings & kSubWarnDepth);
    EXPECT_NEAR(s.ballast, 0.5f, 1e-5f);  // the dive command needs a pilot

    SubmarineSystems manned;
    const EventCounts loud = run(manned, 5.0f, full, underwater(240.0f), true);
    EXPECT_LT(manned.battery, 1.0f);
    EXPECT_LT(manned.air, 1.0f);
    EXPECT_GE(loud.alarms, 3);
    EXPECT_EQ(loud.pings, 1);  // one sweep in 3.2 s

    SubmarineSystems crushed;
    run(crushed, 1.0f, {}, underwater(330.0f), false);
    EXPECT_NEAR(crushed.hull, 1.0f - 0.133f, 1e-3f);
}

TEST(SubmarineSystems, AnEmptyBatteryStopsTheScrewRudderAndSonarAndCanOnlyBlowTheTanks) {
    SubmarineSystems s;
    // Throttle and rudder start away from zero so that the run has to bring them back; starting at
    // 0 would not show that a dead battery releases them.
    s.throttle = 0.8f;
    s.rudder = -0.6f;
    s.battery = 0.0f;
    s.ballast = 0.5f;
    run(s, 4.0f, {1.0f, 1.0f, -1.0f}, underwater(40.0f), true);
    EXPECT_NEAR(s.throttle, 0.0f, 1e-3f);
    EXPECT_NEAR(s.rudder, 0.0f, 1e-3f);
    EXPECT_EQ(s.sonarPhase, 0.0f);
    EXPECT_NEAR(s.ballast, 0.5f, 1e-5f);  // flooding refused: held neutral
    EXPECT_TRUE(s.warnings & kSubWarnBattery);

    // Two seconds are enough to empty the half-full tanks, and empty tanks command the full 2.3
    // m/s climb.
    run(s, 2.0f, {0.0f, 0.0f, 1.0f}, underwater(40.0f), true);
    EXPECT_EQ(s.ballast, 0.0f);  // blowing still works
    EXPECT_NEAR(s.targetVerticalSpeed, 2.3f, 1e-5f);
}

TEST(SubmarineSystems, TheBallastCommandsAVerticalSpeedAndAFloodedCabinSinksTheBoat) {
    struct Case { float ballast; float flooding; float dive; float target; float buoyancy; };
    // The targets fit 2.3 * (1 - 2 * ballast) - 2.07 * flooding. Buoyancy is 1.24 at both empty
    // and half tanks, loses 0.5 at full ones and 0.3 in a flooded cabin.
    const Case cases[] = {
        {0.5f, 0.0f, 0.0f, 0.0f, 1.24f},      // neutral and dry: holds its depth
        {0.5f, 1.0f, 0.0f, -2.07f, 0.94f},    // neutral but flooded
        {1.0f, 0.0f, -1.0f, -2.3f, 0.74f},    // tanks flooded: full dive
        {0.0f, 0.0f, 1.0f, 2.3f, 1.24f},      // tanks blown: full climb
    };
    for (const Case& c : cases) {
        SubmarineSystems s;
        s.ballast = c.ballast;
        s.flooding = c.flooding;
        SubmarineEvents e;
        // The dive command matches the ballast of each case. With a zero command the step would
        // start trimming full or empty tanks towards 0.5, and the results would miss the 1e-4
        // tolerance.
        s.step(e, kStep, {0.0f, 0.0f, c.dive}, underwater(20.0f), true);
        EXPECT_NEAR(s.targetVerticalSpeed, c.target, 1e-4f) << "ballast " << c.ballast << " flooding " << c.flooding;
        EXPECT_NEAR(s.surfaceBuoyancy, c.buoyancy, 1e-4f) << "ballast " << c.ballast << " flooding " << c.flooding;
    }
}

TEST(SubmarineSystems, ASpawnedBoatTrimsItsTanksToHalfInItsFirstSecondWithOneBurst) {
    SubmarineSystems s;
    SubmarineEnv surface;
    surface.depth = 1.0467742f;
    surface.submersion = 0.8f;
    const EventCounts first = run(s, 1.0f, {}, surface, false);
    // Exact equality holds because the trim stops on the target instead of swinging around it. The
    // burst marks the start of the movement, so the many steps spent trimming still count as one.
    EXPECT_EQ(s.ballast, 0.5f);
    EXPECT_EQ(first.ballastBursts, 1);
    EXPECT_EQ(run(s, 5.0f, {}, surface, false).ballastBursts, 0);
}

TEST(SubmarineSystems, TheVerticalSpeedFollowsTheMeasuredDepthFromTheSecondStep) {
    SubmarineSystems s;
    SubmarineEvents e;
    s.step(e, kStep, {}, underwater(50.0f), false);
    EXPECT_EQ(s.verticalSpeed, 0.0f);  // no earlier measurement
    float depth = 50.0f;
    // Depth grows downwards while vertical speed is positive upwards, so sinking at 1.5 m/s must
    // read -1.5.
    for (int i = 0; i < 180; ++i) {
        depth += 1.5f * kStep;  // sinking at 1.5 m/s
        s.step(e, kStep, {}, underwater(depth), false);
    }
    EXPECT_NEAR(s.verticalSpeed, -1.5f, 0.01f);
    EXPECT_NEAR(s.depth, depth, 1e-4f);
    // Off the water the depth reads 0, never negative.
    s.step(e, kStep, {}, SubmarineEnv{}, false);
    EXPECT_EQ(s.depth, 0.0f);
    // Depth is never negative, so -1 can mark that no earlier measurement is held. Keeping the old
    // 54.5 m instead would make the next depth reading look like a huge jump in speed.
    EXPECT_EQ(s.previousDepth, -1.0f);
}

TEST(SubmarineSystems, FloodingIsReportedOncePerEpisode) {
    SubmarineSystems s;
    s.hull = 0.3f;
    s.ballast = 0.5f;
    const EventCounts first = run(s, 2.0f, {}, underwater(30.0f), true);
    EXPECT_EQ(first.floodStarts, 1);
    // The leak has a part that grows with depth and a constant part: 0.2 * (0.018 + 0.02) = 0.0076
    // per second, or 0.0152 after 2 s. At 30 m pressure does not touch the hull, so the rate stays
    // steady.
    EXPECT_NEAR(s.flooding, 0.2f * 2.0f * (0.0006f * 30.0f + 0.02f), 1e-3f);
    EXPECT_TRUE(s.warnings & kSubWarnFlooding);
    EXPECT_GE(first.alarms, 1);
    // Out of the water it stops; back under it starts again and says so.
    SubmarineEnv surfaced;
    // Depth 0 counts as out of the water even though part of the hull is still submerged.
    surfaced.depth = 0.0f;
    surfaced.submersion = 0.3f;
    const EventCounts out = run(s, 1.0f, {}, surfaced, true);
    EXPECT_EQ(out.floodStarts, 0);
    EXPECT_FALSE(s.warnings & kSubWarnFlooding);
    // The hull is as damaged as before; it is the pause in flooding that ends the episode and lets
    // the event be raised again.
    EXPECT_EQ(run(s, 1.0f, {}, underwater(30.0f), true).floodStarts, 1);
}

TEST(SubmarineSystems, ADeepHullCreaksAndAnEmptyOneGivesWayIntoAWreck) {
    SubmarineSystems s;
    s.ballast = 0.5f;
    const EventCounts shallow = run(s, 10.0f, {}, underwater(50.0f), true);
    EXPECT_EQ(shallow.creaks, 0);  // no creaks above 55 m
    EXPECT_GE(run(s, 10.0f, {}, underwater(200.0f), true).creaks, 1);

    // Leaves 0.02 of the hull, since 200 m did no damage. At 330 m the loss of 0.133 per second
    // uses that up in about 0.15 s, well inside the 2 s run, and the remaining steps show that
    // giving way is reported once. Damage also cuts the wait for the next creak to at most 0.4 s.
    s.damageHull(0.98f);
    EXPECT_LE(s.creakTimer, 0.4f);
    const EventCounts crush = run(s, 2.0f, {1.0f, 1.0f, 1.0f}, underwater(330.0f), true);
    EXPECT_EQ(crush.gaveWay, 1);
    EXPECT_TRUE(s.wrecked);
    EXPECT_EQ(s.hull, 0.0f);
    // The wreck sinks nose down with its controls and warnings dead.
    EXPECT_EQ(s.throttle, 0.0f);
    // The run commanded a full climb, so a sinking target shows that the wreck no longer listens
    // to the dive command.
    EXPECT_EQ(s.targetVerticalSpeed, -1.2f);
    EXPECT_EQ(s.surfaceBuoyancy, 0.55f);
    EXPECT_EQ(s.warnings, 0);
}

TEST(SubmarineSystems, AWreckRefusesHarpoonsAndFurtherDamage) {
    SubmarineSystems s;
    s.damageHull(0.38f);
    EXPECT_NEAR(s.hull, 0.62f, 1e-6f);
    s.damageHull(5.0f);
    EXPECT_EQ(s.hull, 0.0f);  // never below 0
    // The hull is at 0 here, yet harpoons are still handed out: damage alone does not set the
    // wrecked flag, which comes with a later step. Only the count of six ends the supply.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(s.takeHarpoon());
    EXPECT_FALSE(s.takeHarpoon());
    EXPECT_EQ(s.harpoonsLeft, 0);

    SubmarineSystems wreck;
    // Hull and creak timer get values that damage would visibly change, so equality below proves
    // the call did nothing.
    wreck.hull = 0.5f;
    wreck.wrecked = true;
    wreck.creakTimer = 5.0f;
    wreck.damageHull(0.38f);
    EXPECT_EQ(wreck.hull, 0.5f);
    EXPECT_EQ(wreck.creakTimer, 5.0f);
    EXPECT_FALSE(wreck.takeHarpoon());
    EXPECT_EQ(wreck.harpoonsLeft, 6);
}

TEST(SubmarineSystems, TheWaterCoolsWithDepthFromItsSurfaceTemperature) {
    EXPECT_FLOAT_EQ(submarineSurfaceTemperature(0.0f, 0.0f), 17.0f);
    EXPECT_FLOAT_EQ(submarineSurfaceTemperature(1.0f, 0.0f), 23.0f);
    EXPECT_FLOAT_EQ(submarineSurfaceTemperature(1.0f, 1.0f), 9.0f);
    SubmarineSystems s;
    SubmarineEnv env = underwater(55.0f);
    env.surfaceTemperature = 23.0f;
    SubmarineEvents e;
    s.step(e, kStep, {}, env, false);
    // At 55 m the 19 degrees by which the surface exceeds 4 have shrunk by a factor of e, leaving
    // about 10.99.
    EXPECT_NEAR(s.waterTemperature, 4.0f + 19.0f / std::exp(1.0f), 1e-4f);
    // The ratio is taken against the 250 m test depth: 55 / 250 = 0.22.
    EXPECT_NEAR(s.depthRatio, 0.22f, 1e-6f);
}
