// Rockets and the Javelin's seeker: the pure rules (turning, damage, splash,
// the lock's timers and candidate geometry), then RPG rockets and Javelin
// missiles flown on the headless empty map, the back-blast and people's rockets.
#include <cmath>
#include <string>

#include "player/player_test_support.h"
#include "vehicles/VehicleTypes.h"
#include "weapons/RocketRules.h"

namespace {

// Checks the launcher code at two levels: the pure functions in the rockets namespace are called
// with fixed numbers, then whole rockets are fired, stepped and burst in a headless world. The
// world tests share the RocketWorld fixture, whose helpers step updateRockets at 60 Hz and read
// the rockets, the lock state and the HUD messages back from the world. Several tests write the
// lock fields, the health or the clock directly, to reach one state without playing up to it.
// Where one test runs several cases in the same world, it clears its vehicles, people or rockets
// before the next case.
constexpr int kRpg = 23, kJavelin = 24;

// Both vectors must be of unit length. Rounding can push their dot product slightly past 1, where
// acos returns NaN, so it is clamped first.
float angleBetween(const glm::vec3& a, const glm::vec3& b) {
    return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
}

}  // namespace

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------
TEST(RocketRules, RotateTowardsNeverOvershootsAndTurnsAntiparallelAboutTheVertical) {
    struct Case {
        glm::vec3 from, to;
        float maxAngle;
    };
    const Case cases[] = {
        {{0, 0, -1}, {1, 0, 0}, 0.1f},                              // a quarter turn, limited
        {{0, 0, -1}, glm::normalize(glm::vec3(0.01f, 0, -1)), 0.5f},  // within reach: exactly the target
        {{0, 0, -1}, {0, 0, 1}, 0.3f},                               // antiparallel
        {glm::normalize(glm::vec3(1, 1, 0)), {0, -1, 0}, 3.0f},      // a large limit
    };
    // Each result is held to three rules: unit length, no turn beyond the limit or the whole
    // angle, and no growth of the angle left to the target.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.maxAngle);
        const glm::vec3 r = rockets::rotateTowards(c.from, c.to, c.maxAngle);
        EXPECT_NEAR(glm::length(r), 1.0f, 1e-4f);
        const float whole = angleBetween(c.from, c.to);
        EXPECT_LE(angleBetween(c.from, r), std::min(c.maxAngle, whole) + 1e-3f) << "turned too far";
        EXPECT_LE(angleBetween(r, c.to), whole + 1e-3f) << "turned away";
        // When the limit covers the whole angle the result must be the target itself. The last
        // case asks for this too: from (1,1,0) to straight down is 135 degrees, about 2.36 rad,
        // under its limit of 3.0.
        if (c.maxAngle >= whole) { EXPECT_NEAR(angleBetween(r, c.to), 0.0f, 1e-3f); }
    }
    // Opposite vectors have a zero cross product, so they give no turning axis of their own. This
    // pins the choice of the vertical one: a start on the horizon must stay on it, with y at 0.
    const glm::vec3 back = rockets::rotateTowards({0, 0, -1}, {0, 0, 1}, 0.3f);
    EXPECT_NEAR(back.y, 0.0f, 1e-5f) << "an antiparallel turn stays level (about the vertical)";
    EXPECT_NEAR(angleBetween({0, 0, -1}, back), 0.3f, 1e-3f);
}

// The vector is the rocket's velocity, and its downward share picks the Javelin's damage.
// (0,-60,40) has a length of about 72, so 0.83 of it points down and gives 140; (0,-20,70) has
// only 0.27 and gives 95.
TEST(RocketRules, DamageToVehiclesAndTheSplashOfAPersonsRocket) {
    EXPECT_EQ(rockets::rocketVehicleDamage(true, glm::vec3(0, -60, 40)), 140.0f) << "a top attack";
    EXPECT_EQ(rockets::rocketVehicleDamage(true, glm::vec3(0, -20, 70)), 95.0f);
    // This one is steeper still, about 0.99 downward, yet the RPG's damage stays at 62.
    EXPECT_EQ(rockets::rocketVehicleDamage(false, glm::vec3(0, -80, 10)), 62.0f) << "an RPG never attacks from the top";
    EXPECT_EQ(rockets::personRocketVehicleDamage(true), 26.0f);
    EXPECT_EQ(rockets::personRocketVehicleDamage(false), 60.0f);
    EXPECT_FLOAT_EQ(rockets::personRocketSplash(0.0f), 118.0f);
    // The splash does not fade to nothing: it is still about 8 just inside 6 m and drops to 0 at
    // exactly 6 m.
    EXPECT_NEAR(rockets::personRocketSplash(5.999f), 8.0f, 0.01f);
    EXPECT_EQ(rockets::personRocketSplash(6.0f), 0.0f);
    // NaN compares false with everything, so a plain "beyond 6 m" test would let it through. A NaN
    // distance must give no damage.
    EXPECT_EQ(rockets::personRocketSplash(NAN), 0.0f);
}

TEST(RocketRules, LockCandidatesOutsideFifteenToFourHundredFiftyMetresOrBehindAWallAreRefused) {
    const glm::vec3 eye(0.0f), view(0.0f, 0.0f, -1.0f);
    float angle = 0.0f;
    EXPECT_FALSE(rockets::lockCandidateAngle(eye, view, glm::vec3(0, 0, -10), 2.5f, angle)) << "a tank 10 m away";
    EXPECT_FALSE(rockets::lockCandidateAngle(eye, view, glm::vec3(0, 0, -460), 2.5f, angle)) << "a tank 460 m away";
    // The angle is an output, and a negative value means that the crosshair lies inside the
    // candidate's radius, here 1.8 m at 100 m.
    ASSERT_TRUE(rockets::lockCandidateAngle(eye, view, glm::vec3(0, 0, -100), 1.8f, angle));
    EXPECT_LT(angle, 0.0f) << "a car under the crosshair covers it";
    // A wall at 50 m hides a car at 100 m; a hit on its own flank within 1.5 radii counts as seen.
    EXPECT_FALSE(rockets::lockSightClear(true, 50.0f, false, 100.0f, 1.8f));
    // With a radius of 1.8 m the allowance is 2.7 m, so a hit at 97.31 m, one centimetre inside
    // it, still counts as seen.
    EXPECT_TRUE(rockets::lockSightClear(true, 100.0f - 1.5f * 1.8f + 0.01f, false, 100.0f, 1.8f));
    EXPECT_TRUE(rockets::lockSightClear(true, 20.0f, true, 100.0f, 1.8f)) << "its own body";
    EXPECT_TRUE(rockets::lockSightClear(false, 0.0f, false, 100.0f, 1.8f));
}

TEST(RocketRules, TheLockCompletesAfterOnePointSixSecondsAndSurvivesAShortLookAway) {
    const float dt = 1.0f / 60.0f;
    rockets::LockTimers t;
    bool locked = false;
    // stepLock only reports that a target is to be taken or dropped; its caller keeps the target.
    // This helper plays the caller, and feeds "same" as true only while something is locked,
    // because the first step has no earlier target to match.
    const auto step = [&](bool seen, bool same = true) {
        const rockets::LockStep s = rockets::stepLock(t, true, seen, same && locked, locked, dt);
        if (s.take) locked = true;
        if (s.drop) locked = false;
        return s;
    };
    std::vector<float> beepTimes;
    float clock = 0.0f;
    bool toneOnAt = false;
    // The cap of 200 steps, about 3.3 s, ends the loop if the progress never fills, so that the
    // time check below fails instead of the test hanging.
    for (int i = 0; i < 200 && t.progress < 1.0f; ++i) {
        clock += dt;
        const rockets::LockStep s = step(true);
        if (s.beep) beepTimes.push_back(clock);
        if (s.toneChanged) toneOnAt = t.toneOn;
    }
    // The first step takes the target and the 1.6 s run from there, hence the extra dt. The
    // tolerance is two and a half steps.
    EXPECT_NEAR(clock, 1.6f + dt, 2.5f * dt) << "1.6 s after the target was taken";
    EXPECT_TRUE(toneOnAt) << "the steady tone starts at completion";
    ASSERT_GE(beepTimes.size(), 4u);
    EXPECT_NEAR(beepTimes[0], dt, 1e-5f) << "the first beep in the first step";
    // The gap between beeps shrinks as the progress grows, from about 0.32 s here to the last gap
    // checked below.
    EXPECT_NEAR(beepTimes[1] - beepTimes[0], 0.32f, 0.03f);
    const float lastGap = beepTimes.back() - beepTimes[beepTimes.size() - 2];
    EXPECT_GT(lastGap, 0.11f);
    EXPECT_LT(lastGap, 0.18f) << "near 0.12 s at the end (whole sub-steps)";

    // Off target 0.3 s keeps the progress; 0.4 s loses it.
    struct Case {
        float away;
        bool kept;
    };
    // The two times lie on either side of the 0.35 s grace.
    for (const Case c : {Case{0.3f, true}, Case{0.4f, false}}) {
        SCOPED_TRACE(c.away);
        t = rockets::LockTimers{};
        locked = false;
        // Half a second on target gives a partial progress, so that keeping it and losing it can
        // be told apart.
        for (int i = 0; i < 30; ++i) step(true);
        const float before = t.progress;
        // Adding 0.5 rounds to the nearest whole step, 18 for 0.3 s and 24 for 0.4 s. Plain
        // truncation could lose a step to float error.
        for (int i = 0; i < int(c.away / dt + 0.5f); ++i) step(false);
        EXPECT_EQ(locked, c.kept);
        EXPECT_EQ(t.progress, c.kept ? before : 0.0f);
    }

    // Launch clears the lock: the tone stops at the next step.
    t = rockets::LockTimers{};
    t.progress = 1.0f;
    t.toneOn = true;
    // A full progress and a sounding tone with no target held is the state just after a launch.
    // One step must end the tone and report the change.
    const rockets::LockStep s = rockets::stepLock(t, true, false, false, false, dt);
    EXPECT_TRUE(s.toneChanged);
    EXPECT_FALSE(t.toneOn);
}

TEST(RocketRules, AnotherTargetWithinTheGraceTimeIsNotTakenAndAfterItIs) {
    const float dt = 1.0f / 60.0f;
    rockets::LockTimers t;
    t.progress = 0.5f;
    int taken = 0;
    // The arguments say that a target is held and that the one in view is another. The grace of
    // 0.35 s ends after about 21 of the 30 steps, and the 9 left are too few for a second one, so
    // exactly one take is counted.
    for (int i = 0; i < 30; ++i) taken += rockets::stepLock(t, true, true, false, true, dt).take ? 1 : 0;
    EXPECT_EQ(taken, 1) << "taken once the 0.35 s grace ran out";
    // The new target starts its own progress. About 9 steps of a 1.6 s lock come to roughly 0.1,
    // while going on from the old 0.5 would fail here.
    EXPECT_LT(t.progress, 0.2f);
}

// ---------------------------------------------------------------------------
// Rockets in flight on the empty map
// ---------------------------------------------------------------------------
class RocketWorld : public PlayerWorld {
protected:
    static constexpr float dt = 1.0f / 60.0f;
    void SetUp() override {
        PlayerWorld::SetUp();
        // Seeded after the base setup, so that whatever the setup draws does not shift the random
        // numbers a test sees.
        rng() = 0x9E3779B97F4A7C15ull;
    }
    // Call this only while a rocket is in flight: the count check does not stop the test, and
    // front() needs a non-empty list. Fetch the rocket again after each update instead of keeping
    // the reference, because an update can remove it.
    World::Rocket& only() {
        EXPECT_EQ(world->rocketSide.rockets.size(), 1u);
        return world->rocketSide.rockets.front();
    }
    // Steps until the last rocket is gone; the seconds it flew.
    float flyOut(float limit) {
        // The time is a whole number of steps. A result at the limit means that the rocket was
        // still flying, so callers pass a limit above the time they expect.
        float t = 0.0f;
        while (!world->rocketSide.rockets.empty() && t < limit) {
            world->updateRockets(dt);
            t += dt;
        }
        return t;
    }
    // Counts exact matches among the messages held at this moment, so a test that wants only new
    // ones clears the list first.
    int messages(const std::string& text) const {
        int n = 0;
        for (const HudMessage& note : world->feedback.hudMessages) n += note.text == text ? 1 : 0;
        return n;
    }
};

TEST_F(RocketWorld, AnRpgFiredLevelDropsThenFliesStraightAndReaches115MetresASecond) {
    world->weapons.weaponId = kRpg;
    // Sixty metres up, the rocket has room to fly its full time without meeting the floor.
    world->fireRocket(P + glm::vec3(0.0f, 60.0f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    float t = 0.0f;
    while (!only().ignited) {
        world->updateRockets(dt);
        t += dt;
    }
    // Ignition shows only at the end of a step, so the measured time may be up to one step late.
    EXPECT_NEAR(t, 0.07f, dt + 1e-4f);
    EXPECT_LT(only().velocity.y, -0.5f) << "it fell under gravity before the motor lit";
    float ignitedAt = t;
    // Negative means that the speed has not been reached yet, so only the first step at full speed
    // is recorded.
    float reached = -1.0f;
    while (t < ignitedAt + 0.8f) {
        world->updateRockets(dt);
        t += dt;
        if (reached < 0.0f && glm::length(only().velocity) >= 114.9f) reached = t - ignitedAt;
    }
    EXPECT_NEAR(reached, 0.5f, 0.05f);
    const glm::vec3 u = glm::normalize(only().velocity);
    // A share of 0.995 allows about 5.7 degrees off the line of fire, which leaves room for the
    // drop before ignition.
    EXPECT_GT(-u.z, 0.995f) << "almost straight";
    // Here t has run since the launch, so adding the rest of the flight gives the rocket's whole
    // age.
    const float burst = t + flyOut(6.0f);
    EXPECT_NEAR(burst, 5.0f, 2.0f * dt) << "an RPG bursts in place at 5 s";
}

TEST_F(RocketWorld, AJavelinFollowingTheAimReaches80AndBurstsAt14Seconds) {
    world->weapons.weaponId = kJavelin;
    world->lookAtPoint(world->eyePosition() + glm::vec3(0.0f, 100.0f, -20.0f));  // the crosshair on the sky
    world->fireRocket(world->eyePosition() + glm::vec3(0.0f, 40.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(only().followsAim) << "no lock: it follows the crosshair";
    float t = 0.0f;
    for (; t < 3.0f; t += dt) world->updateRockets(dt);
    EXPECT_NEAR(glm::length(only().velocity), 80.0f, 0.01f);
    world->weapons.weaponId = 0;  // put away: it keeps its heading
    EXPECT_NEAR(t + flyOut(15.0f), 14.0f, 2.0f * dt);
}

// Offsets are from the player, who fires along his view, so +z is behind him and +x beside him.
// The Javelin runs the same three cases and must leave everyone unhurt.
TEST_F(RocketWorld, TheRpgsBackBlastKnocksDownFourMetresBehindKillsAtTwoAndSparesTheSide) {
    struct Case {
        glm::vec3 offset;
        bool hurt, dies;
    };
    const Case cases[] = {{{0, 0, 4}, true, false}, {{0, 0, 2}, true, true}, {{4, 0, 0}, false, false}};
    for (const int weapon : {kRpg, kJavelin}) {
        std::vector<Person*> people;
        for (const Case& c : cases) people.push_back(&spawnAt(P + c.offset));
        world->weapons.weaponId = weapon;
        world->fireRocket(world->eyePosition(), world->viewDirection());
        for (size_t i = 0; i < people.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "weapon " << weapon << " case " << i);
            const bool blast = weapon == kRpg;
            EXPECT_EQ(people[i]->dead, blast && cases[i].dies);
            EXPECT_EQ(people[i]->concussion > 0.5f, blast && cases[i].hurt);
            EXPECT_EQ(people[i]->stun > 0.0f, blast && cases[i].hurt);
            // The people, hurt or not, are removed so that the next weapon meets fresh ones at the
            // same places.
            world->removePerson(*people[i]);
        }
        world->clearRockets();
        tick(2);
    }
}

TEST_F(RocketWorld, TheRpgWarningShowsAtMostOnceInOnePointFiveSeconds) {
    Person& shooter = spawnAt(P + glm::vec3(0.0f, 0.0f, -40.0f), -1, false, 0, true);
    const glm::vec3 muzzle = P + glm::vec3(0.0f, 1.5f, -39.0f);
    // No time passes between these three calls. The first two shots come at the player but share
    // one warning; the third goes off sideways, so it counts as fired but not as near.
    world->personFiresRocket(shooter, muzzle, glm::vec3(0.0f, 0.0f, 1.0f));
    world->personFiresRocket(shooter, muzzle, glm::vec3(0.0f, 0.0f, 1.0f));
    world->personFiresRocket(shooter, muzzle, glm::vec3(1.0f, 0.0f, 0.0f));  // far off the player
    EXPECT_EQ(messages("¡RPG!"), 1);
    EXPECT_EQ(world->rocketSide.personRocketsFired, 3);
    EXPECT_EQ(world->rocketSide.personRocketsNearPlayer, 2);
    // Only the clock is moved, past the 1.5 s pause. The rockets are not stepped, so all four stay
    // in the list and front() below is still the first one fired.
    world->time.clock += 1.6f;
    world->personFiresRocket(shooter, muzzle, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(messages("¡RPG!"), 2);
    EXPECT_TRUE(world->rocketSide.rockets.front().byPerson);
    EXPECT_FALSE(world->rocketSide.rockets.front().ignoreBodies.empty()) << "the shooter's own bodies";
}

TEST_F(RocketWorld, APersonsRocketBurstsOnThePlayersCapsuleAndHurtsHim) {
    Person& shooter = spawnAt(P + glm::vec3(0.0f, 0.0f, -30.0f), -1, false, 0, true);
    const float before = world->player.hudHealth;
    world->personFiresRocket(shooter, P + glm::vec3(0.0f, 1.2f, -28.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    const float t = flyOut(3.0f);
    EXPECT_LT(t, 1.5f) << "it met the player, not its age limit";
    run(2);
    EXPECT_LT(world->player.hudHealth, before);
}

// The Javelin is aimed through its sight: holding the aim button brings the sight
// up, and a jeep held in it 20 m off is locked after 1.6 s; from the hip there
// is neither sight nor lock.
TEST_F(RocketWorld, HoldingTheAimOnAJeepBringsUpTheSightAndLocksIt) {
    World::Vehicle* jeep = world->spawnScriptCar(vehicles::kAuto, P + glm::vec3(0.0f, 0.0f, -20.0f), 1.57f, 1);
    ASSERT_NE(jeep, nullptr);
    // The spawned jeep gets some frames to come to rest before its position is used as the aim
    // point.
    run(20);
    world->weapons.weaponId = kJavelin;
    world->weapons.magazine[kJavelin] = 1;
    world->lookAtPoint(world->physics.bodyPosition(jeep->bodyId));
    glm::vec3 point(0.0f);
    float progress = 0.0f;
    // A full second with the jeep under the crosshair but no aim button, so a lock that ignored
    // the sight would already show some progress.
    hold(60, PlayerInput{});
    EXPECT_FALSE(world->javelinSightActive()) << "from the hip";
    EXPECT_FALSE(world->javelinLockTarget(point, progress));
    PlayerInput aim;
    aim.aimHeld = true;
    hold(30, aim);
    EXPECT_TRUE(world->javelinSightActive()) << "half a second into the aim";
    hold(102, aim);  // 1.6 s of lock and a frame more
    ASSERT_TRUE(world->javelinLockTarget(point, progress));
    // The aim is held longer than the lock needs, so this also checks that the progress stops at
    // exactly 1.
    EXPECT_FLOAT_EQ(progress, 1.0f);
    EXPECT_LT(glm::distance(point, world->physics.bodyPosition(jeep->bodyId)), 1.0f);
}

TEST_F(RocketWorld, TheLevelResetClearsRocketsAndTheLock) {
    world->weapons.weaponId = kRpg;
    world->fireRocket(P + glm::vec3(0.0f, 30.0f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    // The lock is written by hand, and clearRockets is called directly, so that each field is
    // known to be set before it is cleared.
    world->rocketSide.lockGunship = true;
    world->rocketSide.lockProgress = 1.0f;
    world->rocketSide.lockToneOn = true;
    world->clearRockets();
    EXPECT_TRUE(world->rocketSide.rockets.empty());
    EXPECT_FALSE(world->rocketSide.lockGunship);
    EXPECT_EQ(world->rocketSide.lockProgress, 0.0f);
    EXPECT_FALSE(world->rocketSide.lockToneOn);
}

// A player's rocket on a tank: the announcer line only when the option is on, the
// hit or kill marker either way.
TEST_F(RocketWorld, ATankHitSpeaksOnlyWithTheAnnouncerButAlwaysMarks) {
    struct Case {
        bool announcer;
        bool lethal;
        const char* line;  // null: no line at all
        Sfx marker;
    };
    const Case cases[] = {
        {false, false, nullptr, Sfx::hit_marker},
        {false, true, nullptr, Sfx::kill_marker},
        {true, false, "¡BLINDAJE PERFORADO!", Sfx::hit_marker},
        {true, true, "¡TANQUE DESTRUIDO!", Sfx::kill_marker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "announcer " << c.announcer << " lethal " << c.lethal);
        World::Vehicle* tank = world->spawnTank(P + glm::vec3(0.0f, 0.0f, -25.0f), 0.0f);
        ASSERT_NE(tank, nullptr);
        world->options.announcerOn = c.announcer;
        // With 1 point of health left, the hit is sure to kill.
        if (c.lethal) tank->health = 1.0f;
        const float before = tank->health;
        world->feedback.hudMessages.clear();
        played.clear();
        // The rocket is built by hand and its impact called directly, with no flight. It keeps the
        // default owner, the player, and its level velocity makes it no top attack.
        World::Rocket rocket;
        rocket.velocity = glm::vec3(0.0f, 0.0f, -100.0f);
        world->rocketImpact(rocket, world->physics.bodyPosition(tank->bodyId), tank->bodyId);
        EXPECT_LT(tank->health, before);
        // Both lines are counted together, so the wrong line appearing beside the right one, or in
        // place of it, fails as well.
        EXPECT_EQ(messages("¡BLINDAJE PERFORADO!") + messages("¡TANQUE DESTRUIDO!"), c.line != nullptr ? 1 : 0);
        if (c.line != nullptr) {
            EXPECT_EQ(messages(c.line), 1);
        }
        EXPECT_TRUE(heard(c.marker));
        EXPECT_FALSE(heard(c.marker == Sfx::hit_marker ? Sfx::kill_marker : Sfx::hit_marker));
        // The next case spawns its tank on the same spot, so this one must go first.
        world->removeVehicle(*tank);
        run(2);
    }
}

// A rocket fired down at a lake bursts at its surface, not on the bed under it.
TEST_F(RocketWorld, ARocketCrossingTheWaterSurfaceBurstsThere) {
    // The surface lies 6 m over the floor and the rocket starts 14 m above it, so both runs share
    // one path and differ only in the water.
    const float surface = P.y + 6.0f;
    for (const bool sea : {true, false}) {
        SCOPED_TRACE(sea ? "over the sea" : "dry");
        if (sea) world->water.setupOpenSea(surface, 10.0f, P.x, P.z);
        else world->water.clear();
        world->weapons.weaponId = kRpg;
        world->fireRocket(P + glm::vec3(0.0f, 20.0f, -8.0f), glm::vec3(0.0f, -1.0f, 0.0f));
        float lowest = 1e9f;
        for (float t = 0.0f; !world->rocketSide.rockets.empty() && t < 3.0f; t += dt) {
            // Read before each update, since a burst rocket is gone afterwards. The lowest value
            // is therefore the height one step before the burst, not the burst itself.
            lowest = std::min(lowest, only().position.y);
            world->updateRockets(dt);
        }
        ASSERT_TRUE(world->rocketSide.rockets.empty()) << "it burst";
        if (sea) {
            EXPECT_GT(lowest, surface) << "never went under";
            // At its full 115 m/s an RPG covers about 1.9 m in a step, so the last height seen
            // must lie within 2 m of the surface.
            EXPECT_LT(lowest, surface + 2.0f) << "the last step before it ended at the surface";
        } else {
            EXPECT_LT(lowest, surface - 3.0f) << "without water it flies on down to the floor";
        }
    }
    world->water.clear();
}

// A Javelin locked on a car 50 m off climbs above it and comes down on its roof:
// a top attack, steeper than 0.4 of its speed, that wrecks the car.
TEST_F(RocketWorld, ALockedJavelinClimbsAndDivesOntoTheCar) {
    World::Vehicle* car = world->spawnScriptCar(vehicles::kAuto, P + glm::vec3(0.0f, 0.0f, -50.0f), 1.57f, 1);
    ASSERT_NE(car, nullptr);
    run(20);
    world->weapons.weaponId = kJavelin;
    // The finished lock is set by hand; firing must move the target from the world's lock into the
    // missile.
    world->rocketSide.lockVehicle = Ref<World::Vehicle>(car);
    world->rocketSide.lockProgress = 1.0f;
    world->fireRocket(world->eyePosition() + glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 0.2f, -0.98f));
    ASSERT_TRUE(only().targetVehicle.refersTo(car));
    EXPECT_FALSE(world->rocketSide.lockVehicle) << "the lock is handed over";
    // With the launcher put away, the missile can only be guided by the target it carries, not by
    // the crosshair.
    world->weapons.weaponId = 0;
    bool climbed = false;
    glm::vec3 last(0.0f);
    for (float t = 0.0f; !world->rocketSide.rockets.empty() && t < 14.0f; t += dt) {
        // The climb is only one phase of the flight, so it is remembered as soon as it is seen.
        climbed = climbed || world->hasClimbingJavelin();
        // The velocity is taken before each update because the missile is removed when it bursts.
        // What remains is its velocity going into the last step.
        last = only().velocity;
        world->updateRockets(dt);
    }
    EXPECT_TRUE(climbed);
    EXPECT_LT(last.y, -0.4f * glm::length(last)) << "it came down on the car";
    EXPECT_TRUE(car->destroyed || car->health <= 0.0f);
}

// Two cars side by side, both under the crosshair: the seeker takes the later
// one of the vehicle list, whichever side it stands on, and completes the lock
// on it in 1.6 s.
TEST_F(RocketWorld, OfTwoCarsUnderTheCrosshairTheLaterInTheListIsLocked) {
    // Swapping the sides shows that the list order decides, not left or right.
    for (const float laterSide : {1.5f, -1.5f}) {
        SCOPED_TRACE(laterSide);
        World::Vehicle* first = world->spawnScriptCar(vehicles::kAuto, P + glm::vec3(-laterSide, 0.0f, -40.0f), 0.0f, 1);
        World::Vehicle* later = world->spawnScriptCar(vehicles::kAuto, P + glm::vec3(laterSide, 0.0f, -40.0f), 0.0f, 2);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(later, nullptr);
        run(20);
        const glm::vec3 a = world->physics.bodyPosition(first->bodyId), b = world->physics.bodyPosition(later->bodyId);
        world->weapons.weaponId = kJavelin;
        world->weapons.magazine[kJavelin] = 1;
        // The sight is raised by hand, because the loop below steps the rockets alone and no aim
        // button is held.
        world->weapons.scopeBlend = 1.0f;
        // Midway between the two cars, 1.5 m from each, so neither is nearer to the crosshair by
        // design.
        world->lookAtPoint(0.5f * (a + b) + glm::vec3(0.0f, 0.6f, 0.0f));
        // 100 steps are about 1.67 s, barely more than the lock needs. A seeker that changed cars
        // on the way would not finish in time.
        for (int i = 0; i < 100; ++i) world->updateRockets(dt);
        glm::vec3 point(0.0f);
        float progress = 0.0f;
        ASSERT_TRUE(world->javelinLockTarget(point, progress));
        EXPECT_TRUE(world->rocketSide.lockVehicle.refersTo(later));
        EXPECT_FLOAT_EQ(progress, 1.0f);
        // The cars stand 3 m apart, so a point within 1 m of this one cannot belong to the other.
        EXPECT_LT(glm::distance(point, b), 1.0f);
        world->clearRockets();
        world->removeVehicle(*first);
        world->removeVehicle(*later);
        run(2);
    }
}

// A person with a rocket launcher has a shot at the car the player drives from
// 8 to 130 m, aimed at 0.7 m over the car's centre, else 1.3 m when a low wall
// hides the lower point; a wall that hides both points, one within 2.5 m of the
// car excepted, takes the shot away, and so does the player on foot or in god
// mode. A car standing still gets no lead.
TEST_F(RocketWorld, APersonHasARocketShotAtTheDrivenCarOverWhatHidesIt) {
    enum class Wall { None, Full, Low, NearTheCar };
    struct Row {
        const char* what;
        float distance;  // of the shooter's eye from the car, along -z
        Wall wall;
        bool onFoot, godMode;
        bool shot;
        // Rows without a shot leave this at 0, and it is not compared there.
        float aimHeight;  // over the car's centre
    };
    const Row rows[] = {
        {"in the open at 30 m", 30.0f, Wall::None, false, false, true, 0.7f},
        {"closer than 8 m", 6.0f, Wall::None, false, false, false, 0.0f},
        {"beyond 130 m", 135.0f, Wall::None, false, false, false, 0.0f},
        {"a wall higher than the car between", 30.0f, Wall::Full, false, false, false, 0.0f},
        {"a low wall hides only the lower point", 30.0f, Wall::Low, false, false, true, 1.3f},
        {"a wall 2 m before the car", 30.0f, Wall::NearTheCar, false, false, true, 0.7f},
        {"the player on foot", 30.0f, Wall::None, true, false, false, 0.0f},
        {"the player in god mode", 30.0f, Wall::None, false, true, false, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a fresh world, free of earlier walls and cars. SetUp comes last, so the
        // framework's own TearDown after the test still finds a world to take down.
        TearDown();
        SetUp();
        World::Vehicle* jeep = world->spawnScriptCar(vehicles::kJeep, P + glm::vec3(6.0f, 0.0f, 0.0f), 1.5708f, 1);
        ASSERT_NE(jeep, nullptr);
        run(20);
        if (!row.onFoot) world->enterVehicle(*jeep);
        world->god.godMode = row.godMode;
        world->physics.setLinearVelocity(jeep->bodyId, glm::vec3(0.0f));  // standing still: no lead
        const glm::vec3 K = world->physics.bodyPosition(jeep->bodyId);
        // The eye point is passed apart from the shooter's body, which is never placed more than
        // 30 m away. In the 135 m row only this point is out of range, so the range must be
        // measured from here.
        const glm::vec3 from = K + glm::vec3(0.0f, 0.5f, -row.distance);
        Person& shooter = spawnAt(K + glm::vec3(0.0f, -1.0f, -std::min(row.distance, 30.0f)));
        if (row.wall == Wall::Full) staticBox(K + glm::vec3(0.0f, 0.0f, -15.0f), glm::vec3(3.0f, 3.0f, 0.25f));
        // The sizes are half extents, so this wall's top is 0.75 m over the car's centre. Halfway
        // from the eye at 0.5 m, the line to 0.7 m passes at 0.6 m and is blocked; the line to 1.3
        // m passes at 0.9 m and clears it.
        if (row.wall == Wall::Low) staticBox(K + glm::vec3(0.0f, -1.25f, -15.0f), glm::vec3(3.0f, 2.0f, 0.25f));
        // The face towards the shooter is 2.25 m from the car's centre, inside the 2.5 m
        // exception, so this wall does not count although it is as high as the full one.
        if (row.wall == Wall::NearTheCar) staticBox(K + glm::vec3(0.0f, 0.0f, -2.0f), glm::vec3(3.0f, 3.0f, 0.25f));
        glm::vec3 aim(0.0f);
        EXPECT_EQ(world->hasRocketShotAtPlayerVehicle(shooter, from, aim), row.shot);
        if (row.shot) {
            // One centimetre of tolerance also rules out any lead on the standing car.
            EXPECT_LT(glm::distance(aim, K + glm::vec3(0.0f, row.aimHeight, 0.0f)), 0.01f);
        }
    }
}
