// The checkpoint race (circuit, order, finish wording, records, the countdown
// hold and the silent endings) and the city evacuation (the helipad's choice
// with its widening and fallbacks, the boarding reach, the helicopter's
// timeline and the failures).
#include <cmath>
#include <memory>
#include <vector>

#include "modes/EvacMode.h"
#include "modes/Race.h"
#include "people/Person.h"
#include "voxel/Random.h"
#include "world/world_test_support.h"

namespace {

// ---------------------------------------------------------------------------
// Race rules
// ---------------------------------------------------------------------------
TEST(RaceRules, CheckpointsStartAfterTheNearestCircuitPointAndEndHalfALapPast) {
    struct Case {
        int kind;
        glm::vec3 player;
        glm::vec2 centre;  // the circuit's middle
        int start;         // the nearest point (ties keep the earlier)
    };
    // The third case by numbers: -30 / 26 floors to -2, so the block runs from -52 to -26 with its
    // middle at -39. From there the player is at (9, -10), closest to the corner (13, -13), which
    // is point 2.
    const Case cases[] = {
        {10, {1.0f, 0.0f, 1.0f}, {0.0f, 0.0f}, 1},       // (13, 0) and (0, 13) tie: the earlier
        {10, {-12.0f, 0.0f, -12.0f}, {0.0f, 0.0f}, 4},
        {19, {-30.0f, 0.0f, 55.0f}, {-39.0f, 65.0f}, 2}, // negative blocks floor downward
        {19, {40.0f, 0.0f, 40.0f}, {39.0f, 39.0f}, 1},  // a tie again
        {19, {51.9f, 0.0f, 0.5f}, {39.0f, 13.0f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.player.x << ", " << c.player.z);
        const std::array<glm::vec2, 8> circuit = raceCircuit(c.kind, c.player);
        // Points 0 and 4 are opposite corners of a square reaching 13 m to each side of the
        // centre.
        EXPECT_FLOAT_EQ(circuit[0].x, c.centre.x + 13.0f);
        EXPECT_FLOAT_EQ(circuit[0].y, c.centre.y + 13.0f);
        EXPECT_FLOAT_EQ(circuit[4].x, c.centre.x - 13.0f);
        const int start = nearestCircuitPoint(circuit, c.player);
        EXPECT_EQ(start, c.start);
        const std::array<int, kRaceCheckpoints> order = raceCheckpointOrder(start);
        // The race begins one point further on, so the player never starts on the first
        // checkpoint.
        EXPECT_EQ(order[0], (start + 1) % 8);
        // Twelve checkpoints over eight points: from start 1 the order is 2 to 7, 0, 1, 2, 3, 4,
        // 5, and the last one is 1 + 4.
        EXPECT_EQ(order[11], (start + 4) % 8);  // a lap and a half: opposite the start
        for (size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i], (order[i - 1] + 1) % 8);
    }
}

TEST(RaceRules, FinishWordingRecordsAndTheStoredBestTime) {
    EXPECT_EQ(raceFinishText(75.5f, true), "¡RECORD! 1:15.50");
    EXPECT_EQ(raceFinishText(75.5f, false), "LLEGADA 1:15.50");
    // Seconds keep two digits before the point, so 9.25 becomes 09.25 and the columns do not
    // shift.
    EXPECT_EQ(raceClockText(9.25f), "0:09.25");
    EXPECT_EQ(raceClockText(125.0f), "2:05.00");
    // A time a hair under a whole minute rounds up into the next minute.
    EXPECT_EQ(raceClockText(59.996f), "1:00.00");
    // Rounding has to happen before the split into minutes and seconds; done after it, this would
    // read 1:60.00.
    EXPECT_EQ(raceClockText(119.999f), "2:00.00");
    struct Record {
        float best, time;
        bool record;
    };
    // A best of zero or below means there is none yet, so any time is a record. Otherwise the new
    // time must be strictly lower: equalling 75.5 is not enough.
    for (const Record& r : {Record{0.0f, 90.0f, true}, Record{-4.0f, 90.0f, true}, Record{80.0f, 75.5f, true},
                            Record{70.0f, 75.5f, false}, Record{75.5f, 75.5f, false}}) {
        SCOPED_TRACE(testing::Message() << r.best << " against " << r.time);
        EXPECT_EQ(raceIsRecord(r.best, r.time), r.record);
    }
    // Values that cannot be a race time all become 0, the mark for no best. NaN needs this most,
    // since every ordering comparison with it is false.
    for (double stored : {std::nan(""), double(INFINITY), -double(INFINITY), -3.0, 0.0}) EXPECT_EQ(storedBestRaceTime(stored), 0.0f);
    EXPECT_FLOAT_EQ(storedBestRaceTime(71.25), 71.25f);
}

// ---------------------------------------------------------------------------
// The World's race, with its record put in place directly
// ---------------------------------------------------------------------------
class RaceWorld : public HeadlessWorld {
protected:
    // Only the map kind is set, without building that map; the race logic reads the kind.
    // Recording is switched on so that finishes reach the statistics.
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->scenario.mapKind = 10;
        world->feedback.recordStats = true;
    }
    // A race one checkpoint from its end, that checkpoint under the player.
    void lastCheckpointAfter(float time) {
        // Builds the race by hand and puts it in the world's state, which skips the start, the car
        // and the countdown.
        Race race;
        race.active = true;
        const glm::vec3 p = world->playerPosition();
        // The other checkpoints lie 40 m and more away and have been passed already, so they
        // cannot affect the finish.
        for (int i = 0; i < kRaceCheckpoints; ++i) race.checkpoints.push_back(p + glm::vec3(40.0f + float(i), 0.0f, 0.0f));
        // About 4.2 m from the player, which is close enough to count as reached.
        race.checkpoints.back() = p + glm::vec3(3.0f, 0.0f, 3.0f);
        race.next = kRaceCheckpoints - 1;
        // One update of 0.1 s brings the clock to exactly the wanted time as the checkpoint is
        // reached.
        race.time = time - 0.1f;
        raceState(*world).race = race;
    }
    // An empty text when nothing was shown, so a missing message fails the comparison rather than
    // reading an empty list.
    std::string lastMessage() const {
        return world->feedback.hudMessages.empty() ? std::string() : world->feedback.hudMessages.back().text;
    }
};

// Finishes three races in a row on one world, so each result is judged against the best left by
// those before it.
TEST_F(RaceWorld, FinishesWriteTheTimeAndTheBestOnlyEverDecreases) {
    struct Finish {
        float time;
        const char* message;
        double best;
    };
    // The first time is a record for want of any other, 80.0 is slower and leaves 75.5 in place,
    // and 70.25 replaces it.
    const Finish finishes[] = {
        {75.5f, "¡RECORD! 1:15.50", 75.5},
        {80.0f, "LLEGADA 1:20.00", 75.5},
        {70.25f, "¡RECORD! 1:10.25", 70.25},
    };
    int count = 0;
    for (const Finish& f : finishes) {
        SCOPED_TRACE(f.message);
        lastCheckpointAfter(f.time);
        world->update(0.1f, PlayerInput{});
        count += 1;
        EXPECT_FALSE(isRaceActive(*world));
        EXPECT_NEAR(lastRaceTime(*world), f.time, 1e-3);
        EXPECT_EQ(lastMessage(), f.message);
        EXPECT_NEAR(world->feedback.stats.get("carrera_mejor"), f.best, 1e-3);
        // Every finish counts as a race run, record or not.
        EXPECT_EQ(world->feedback.stats.get("carreras"), count);
    }
}

TEST_F(RaceWorld, AStoredBestIsBeatenOnlyByAFasterRaceAndABadOneMeansNone) {
    // The best is kept twice, in the statistics and in the race state. Both are set, because
    // nothing reloads one from the other during the test.
    world->feedback.stats.set("carrera_mejor", 60.0);
    raceState(*world).bestTime = 60.0f;
    lastCheckpointAfter(75.5f);
    world->update(0.1f, PlayerInput{});
    EXPECT_EQ(lastMessage(), "LLEGADA 1:15.50");
    EXPECT_DOUBLE_EQ(world->feedback.stats.get("carrera_mejor"), 60.0);

    world->feedback.stats.set("carrera_mejor", -5.0);  // nonsense on disk: no best time
    // Zero is what storedBestRaceTime makes of a negative value, so this is the state a load would
    // leave.
    raceState(*world).bestTime = 0.0f;
    lastCheckpointAfter(75.5f);
    world->update(0.1f, PlayerInput{});
    EXPECT_EQ(lastMessage(), "¡RECORD! 1:15.50");
    EXPECT_NEAR(world->feedback.stats.get("carrera_mejor"), 75.5, 1e-3);
}

// Each round sets up one ending and runs a single step. A race that ends this way leaves no
// message and does not add to the count of races.
TEST_F(RaceWorld, RacesEndSilentlyAfterTenMinutesOnAnotherMapOrWithThePlayerDead) {
    for (int ending = 0; ending < 3; ++ending) {
        SCOPED_TRACE(ending);
        // The clock starts at 599.95 and one step takes it to 600.05, just past the ten minutes.
        // The other two endings use a short time, so the limit plays no part in them.
        lastCheckpointAfter(ending == 0 ? 600.05f : 10.0f);
        // Moves the last checkpoint out of reach, or the step would finish the race in the normal
        // way and hide the ending under test.
        raceState(*world).race.checkpoints.back() = world->playerPosition() + glm::vec3(50.0f, 0.0f, 0.0f);
        world->feedback.hudMessages.clear();
        if (ending == 1) world->scenario.mapKind = 2;
        if (ending == 2) {
            world->player.dead = true;
            // Time left on the respawn keeps the player dead for the whole step.
            world->player.respawnTimer = 5.0f;
        }
        world->update(0.1f, PlayerInput{});
        EXPECT_FALSE(isRaceActive(*world));
        EXPECT_TRUE(world->feedback.hudMessages.empty());
        EXPECT_EQ(world->feedback.stats.get("carreras"), 0.0);
        // Restores the map and the player, so the next ending is tested alone.
        world->scenario.mapKind = 10;
        world->player.dead = false;
    }
    lastCheckpointAfter(599.0f);  // still short of ten minutes, far from its checkpoint: runs on
    raceState(*world).race.checkpoints.back() = world->playerPosition() + glm::vec3(50.0f, 0.0f, 0.0f);
    world->update(0.1f, PlayerInput{});
    EXPECT_TRUE(isRaceActive(*world));
    // The zero vector stands for no checkpoint, so a running race must return something else.
    EXPECT_NE(nextCheckpointPosition(*world), glm::vec3(0.0f));
    // Only the flag is dropped while the checkpoints stay listed: the flag has to decide, not the
    // list.
    raceState(*world).race.active = false;  // stopped with its circuit still listed
    EXPECT_EQ(nextCheckpointPosition(*world), glm::vec3(0.0f)) << "no checkpoint once the race is over";
}

TEST_F(RaceWorld, StartSeatsThePlayerBesideTheCircuitAndTheCountdownHoldsTheCar) {
    // Another map and the menu scene each refuse the start. They are tried one at a time, with the
    // other condition in order.
    world->scenario.mapKind = 2;
    EXPECT_FALSE(startRace(*world));
    world->scenario.mapKind = 10;
    world->scenario.menuScene = true;
    EXPECT_FALSE(startRace(*world));
    world->scenario.menuScene = false;

    const size_t before = world->vehicles.size();
    ASSERT_TRUE(startRace(*world));
    EXPECT_FALSE(startRace(*world));  // one runs already
    // Exactly one car more: the refused second start has not left another behind.
    EXPECT_EQ(world->vehicles.size(), before + 1);
    EXPECT_EQ(raceCheckpointCount(*world), kRaceCheckpoints);
    EXPECT_EQ(raceCheckpointIndex(*world), 0);
    EXPECT_EQ(lastMessage(), "CARRERA: 12 PUNTOS DE CONTROL");
    World::Vehicle* car = world->drivenCar.get();
    ASSERT_NE(car, nullptr);
    std::vector<RadarPoint> points;
    world->radarLatePoints(points);
    // The race adds its checkpoint after the other late points, so it is looked for at the end.
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.back().kind, RadarCheckpoint);

    // Forty steps of 0.1 s are a 4 s limit; the loop normally leaves earlier, when the countdown
    // reaches zero.
    for (int frame = 0; frame < 40; ++frame) {
        // Pushes the car anew before each update. Without the hold it would keep most of this
        // speed, so a velocity near zero shows that the race stops it.
        world->physics.setLinearVelocity(car->bodyId, glm::vec3(6.0f, -1.0f, 4.0f));
        world->update(0.1f, PlayerInput{});
        // In the step that ends the countdown the car may already be free, so the standstill is no
        // longer checked.
        if (raceState(*world).race.countdown <= 0.0f) break;
        const glm::vec3 v = world->physics.linearVelocity(car->bodyId);
        EXPECT_NEAR(v.x, 0.0f, 0.05f);  // the rest of the frame may nudge it, never drive it
        EXPECT_NEAR(v.z, 0.0f, 0.05f);
        // The race clock must not run while the car is held.
        EXPECT_EQ(raceElapsed(*world), 0.0f);
    }
    // Tells a finished countdown from a loop that merely ran out of steps.
    EXPECT_LE(raceState(*world).race.countdown, 0.0f);
    world->update(0.1f, PlayerInput{});
    EXPECT_NEAR(raceElapsed(*world), 0.1f, 1e-5);
}

// The car is held through the countdown, so the seat's view would keep whatever
// way the player looked on foot; the start turns it down the road instead.
TEST_F(RaceWorld, TheDriverStartsLookingTowardTheFirstCheckpoint) {
    world->player.yaw = 3.0f;  // looking back over the shoulder
    ASSERT_TRUE(startRace(*world));
    // Measured after the start, from the seat, since starting the race moves the player into the
    // car.
    const glm::vec3 toward = nextCheckpointPosition(*world) - world->playerPosition();
    glm::vec3 view(0.0f);
    world->copyViewDirection(view);
    // Compares headings only and folds the difference into half a turn either way, so 3.1 against
    // -3.1 counts as nearly equal. The limit of 0.15 is about 8.6 degrees.
    const float error = std::remainder(std::atan2(toward.x, toward.z) - std::atan2(view.x, view.z), 6.2831853f);
    EXPECT_LT(std::fabs(error), 0.15f);
    EXPECT_LT(view.y, 0.0f);  // a little down, at the road
}

// ---------------------------------------------------------------------------
// Evacuation rules
// ---------------------------------------------------------------------------
struct PlacedRoof {
    // The block the roof belongs to; ring distances are counted in these indices, not in metres.
    int32_t bx, bz;
    glm::vec3 point;
    int32_t floors;
};

// Turns a fixed list into the lookup chooseHelipad expects. The list is captured by value, so the
// returned function does not depend on the argument staying alive.
RoofSpotsOf roofsFrom(const std::vector<PlacedRoof>& roofs) {
    return [roofs](int32_t bx, int32_t bz, std::vector<CityWorldRoofSpot>& out) {
        // Clears first, so that a vector reused from block to block never carries over another
        // block's roofs.
        out.clear();
        for (const PlacedRoof& r : roofs)
            if (r.bx == bx && r.bz == bz) out.push_back(CityWorldRoofSpot{r.point, r.floors});
    };
}

TEST(EvacRules, TheHelipadLiesThreeOrFourBlocksOutWidensAndFallsBack) {
    const glm::vec3 spawn(1.5f, 0.05f, 1.5f);
    struct Case {
        const char* name;
        int32_t bx, bz;
        std::vector<PlacedRoof> roofs;
        glm::vec3 expected;
        // The outer edge of the ring that supplied the roof: 4 for the usual three to four blocks,
        // 6 once widened, 0 for a fallback.
        int ring;
        bool fallback;
    };
    // Distance is the larger of the two block differences. In the first case (23, 18) is 3 away
    // from (20, 20) and wins with two floors, while the taller roofs at 2 and 5 blocks are outside
    // the ring.
    const Case cases[] = {
        {"ring 3 beats a taller roof nearer and one farther", 20, 20,
         {{22, 20, {1, 30, 1}, 8}, {23, 18, {2, 9, 2}, 2}, {25, 20, {3, 40, 3}, 9}}, {2, 9, 2}, 4, false},
        {"the higher floor count wins in the ring", 20, 20,
         {{24, 24, {4, 9, 4}, 2}, {16, 17, {5, 18, 5}, 4}}, {5, 18, 5}, 4, false},
        {"one-floor roofs only in the ring: widened to ring 6", 20, 20,
         {{23, 20, {6, 5, 6}, 1}, {14, 20, {7, 12, 7}, 3}}, {7, 12, 7}, 6, false},
        {"near the city's corner the ring stays inside", 1, 1,
         {{4, 0, {8, 9, 8}, 2}}, {8, 9, 8}, 4, false},
        {"no roof of two floors anywhere: the highest roof", 20, 20,
         {{23, 20, {9, 5, 9}, 1}, {30, 30, {10, 7, 10}, 1}, {21, 20, {11, 6, 11}, 1}}, {10, 7, 10}, 0, true},
        {"no roof at all: the start", 20, 20, {}, spawn, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed seed keeps runs repeatable. Each case has a single right answer, so the draw
        // does not decide it.
        uint64_t random = 12345;
        const HelipadChoice pad = chooseHelipad(c.bx, c.bz, 40, 40, roofsFrom(c.roofs), spawn, random);
        EXPECT_EQ(pad.point, c.expected);
        EXPECT_EQ(pad.ring, c.ring);
        EXPECT_EQ(pad.fallback, c.fallback);
    }
}

TEST(EvacRules, ZombieCurvesAndTheBoardingReach) {
    // Progress is taken from the time left: a full wait gives 0 and the low cap, no time left
    // gives 1 and the high one. Negative time is clamped, so the cap cannot grow beyond 28.
    EXPECT_EQ(evacZombieCap(evacProgress(kEvacWait)), 10);
    EXPECT_EQ(evacZombieCap(evacProgress(0.0f)), 28);
    EXPECT_EQ(evacProgress(-5.0f), 1.0f);
    // The pause between spawns shrinks from 2.6 to 0.8 as progress goes from 0 to 1.
    EXPECT_FLOAT_EQ(evacSpawnInterval(0.0f), 2.6f);
    EXPECT_FLOAT_EQ(evacSpawnInterval(1.0f), 0.8f);
    EXPECT_EQ(evacZombieType(0.3f, 0.1f, 0.1f), 0);
    EXPECT_EQ(evacZombieType(0.5f, 0.1f, 0.1f), 1);
    EXPECT_EQ(evacZombieType(0.7f, 0.5f, 0.1f), 2);

    const glm::vec3 pad(10.0f, 14.0f, -3.0f);
    struct Reach {
        glm::vec3 offset;
        bool boards;
    };
    // Height and flat distance are judged apart. (0, 1.9, 3.9) boards although its straight length
    // is 4.3; (2.9, 0, 2.9) is 4.1 on the flat and does not. Too far below or above the pad
    // refuses as well, even right over its middle.
    for (const Reach& r : {Reach{{3.0f, 0.0f, 0.0f}, true}, Reach{{3.0f, -2.5f, 0.0f}, false},
                           Reach{{2.0f, 0.05f, 2.0f}, true}, Reach{{0.0f, 1.9f, 3.9f}, true},
                           Reach{{4.1f, 0.0f, 0.0f}, false}, Reach{{2.9f, 0.0f, 2.9f}, false},
                           Reach{{0.0f, 2.1f, 0.0f}, false}}) {
        SCOPED_TRACE(testing::Message() << r.offset.x << " " << r.offset.y << " " << r.offset.z);
        EXPECT_EQ(evacCanBoard(pad + r.offset, pad), r.boards);
    }
    // The path starts far out and high, is 9 m straight above the pad after 9 s, and ends 1.4 m
    // above it at 13 s.
    EXPECT_EQ(evacApproachPosition(pad, 0.0f), pad + glm::vec3(80.0f, 40.0f, 80.0f));
    EXPECT_NEAR(glm::distance(evacApproachPosition(pad, 9.0f), pad + glm::vec3(0.0f, 9.0f, 0.0f)), 0.0f, 1e-4);
    EXPECT_NEAR(glm::distance(evacApproachPosition(pad, 13.0f), pad + glm::vec3(0.0f, 1.4f, 0.0f)), 0.0f, 1e-4);
}

// ---------------------------------------------------------------------------
// The evacuation on a World
// ---------------------------------------------------------------------------
class EvacWorld : public HeadlessWorld {
protected:
    // Belongs to the test and is not installed in the world, so it advances only through the calls
    // made here.
    EvacMode mode;
    // Runs the helicopter's side only, `seconds` in steps of 0.1 s, until the state changes.
    float runUntilStateChanges(float seconds) {
        const int from = mode.status.state;
        float t = 0.0f;
        while (t < seconds && mode.status.state == from) {
            // The world itself is not updated, so physics and people stand still while the
            // helicopter's clock runs.
            mode.runEvacuation(*world, 0.1f);
            t += 0.1f;
        }
        // The time used, in whole steps. If the state never changed it is about the full limit,
        // which the callers' tolerance then rejects.
        return t;
    }
};

TEST_F(EvacWorld, TheFactoryHandsOutTheModeAndItsBlock) {
    EXPECT_FALSE(world->evacuationRunning());
    world->modeRun.mode = makeGameMode(11, false);
    // The world owns the mode through its base type; the cast shows which one the factory built.
    ASSERT_NE(dynamic_cast<EvacMode*>(world->modeRun.mode.get()), nullptr);
    EXPECT_TRUE(world->evacuationRunning());
    EXPECT_TRUE(world->isZombieMode());
    EXPECT_TRUE(world->gameModeAllowsSupport());
    // The wait is set through the world but must arrive in the mode's own status, and the time on
    // the roof must stay as it was.
    world->setEvacWait(3.0f);
    EXPECT_EQ(world->evacStatus().countdown, 3.0f);
    EXPECT_EQ(world->evacStatus().roofTimer, kEvacRoofWait);
}

TEST_F(EvacWorld, WithoutACityTheHelipadIsTheStartAndTheLineStillPrints) {
    // Captures only what setup prints, and the capture ends before any check can fail and write to
    // the same stream.
    testing::internal::CaptureStdout();
    mode.setup(*world);
    const std::string out = testing::internal::GetCapturedStdout();
    // Only the beginning is compared, since the coordinates that follow depend on the start point.
    EXPECT_NE(out.find("Evacuacion: helipuerto en ("), std::string::npos);
    EXPECT_EQ(mode.status.helipad, world->scenario.spawnPoint);
    // The same offset that the approach path has at time zero, so the helicopter does not jump
    // when it sets off.
    EXPECT_EQ(mode.status.helicopter, mode.status.helipad + glm::vec3(80.0f, 40.0f, 80.0f));
}

TEST_F(EvacWorld, TheHelicopterLandsThirteenSecondsAfterTheWaitAndLeavesFortyFiveLater) {
    // 20 m away is well outside the boarding reach, so the player cannot end the wait by getting
    // on.
    mode.status.helipad = world->playerPosition() + glm::vec3(20.0f, 0.0f, 0.0f);
    // Less than one step remains, so the first call already moves to the approach.
    mode.status.countdown = 0.05f;
    mode.runEvacuation(*world, 0.1f);
    ASSERT_EQ(mode.status.state, 1);
    // Steps of 0.1 s can overshoot the exact moment by up to one step, hence the margin of 0.15.
    EXPECT_NEAR(runUntilStateChanges(20.0f), kEvacApproach, 0.15f);
    ASSERT_EQ(mode.status.state, 2);
    EXPECT_TRUE(world->evacHelicopter.visible);
    // With nobody on board the state goes from 2 straight to 4, the failed ending, and never
    // through 3.
    EXPECT_NEAR(runUntilStateChanges(60.0f), kEvacRoofWait, 0.15f);
    EXPECT_EQ(mode.status.state, 4);
    EXPECT_EQ(mode.status.reason, "El helicoptero se fue sin vos");
    const glm::vec3 leaving = mode.status.helicopter;
    // The state is final by now, so this runs the full second and gives the helicopter time to
    // climb.
    runUntilStateChanges(1.0f);
    EXPECT_GT(mode.status.helicopter.y, leaving.y);
    EXPECT_TRUE(mode.isOver());
}

// Starts with the helicopter already landed and moves the player: first below the roof, then onto
// it. A second mode then checks death at the pad.
TEST_F(EvacWorld, BoardingNeedsTheRoofItselfAndDyingThereIsBeingEaten) {
    const glm::vec3 pad = world->playerPosition() + glm::vec3(20.0f, 0.0f, 0.0f);
    mode.status.helipad = pad;
    mode.status.state = 2;
    // The approach time is set along with the state, so that the helicopter's position matches
    // having arrived.
    mode.status.approachTime = kEvacApproach;
    // 3 m aside would be close enough, but 2.5 m below is not.
    world->teleportPlayer(pad + glm::vec3(3.0f, -2.5f, 0.0f));  // the floor under the roof
    mode.runEvacuation(*world, 0.1f);
    EXPECT_EQ(mode.status.state, 2);

    world->teleportPlayer(pad + glm::vec3(2.0f, 0.05f, 2.0f));
    mode.runEvacuation(*world, 0.1f);
    EXPECT_EQ(mode.status.state, 3);
    // State 3 does not change again, so this runs 2 s of the flight out.
    runUntilStateChanges(2.0f);
    // The player is carried along 1.2 m below the helicopter's position, not left behind on the
    // roof.
    EXPECT_NEAR(glm::distance(world->playerPosition(), mode.status.helicopter - glm::vec3(0.0f, 1.2f, 0.0f)), 0.0f, 0.3f);
    Results results;
    mode.results(*world, results);
    EXPECT_TRUE(results.won);

    // A fresh mode, because the first one has already ended in a win.
    EvacMode eaten;
    eaten.status.helipad = pad;
    eaten.status.state = 2;
    eaten.status.roofTimer = 0.05f;  // would leave this very frame: death comes first
    // Death and the expired roof time fall in the same step, and the reason shows which is
    // examined first.
    world->player.dead = true;
    eaten.runEvacuation(*world, 0.1f);
    EXPECT_EQ(eaten.status.state, 4);
    EXPECT_EQ(eaten.status.reason, "Te comieron");
}

}  // namespace
