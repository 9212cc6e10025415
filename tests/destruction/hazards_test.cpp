// The lasting area hazards: fire pools (flames, light, reach, rain), gas leaks
// and their clouds (growth, the player's exposure, the blows to people), acid
// pools (ticks, sizzle, depth) and the gas station's tank blast.
#include "fire_fixture.h"

using namespace objecttest;

namespace {

// Runs the lasting hazards one at a time, each through its own update, and checks reach, damage,
// timing and cleanup. The fixture's helpers place a fire pool or gas cloud and then step the fire,
// gas, acid or pump-fire update alone, so a count of frames translates directly into seconds at 60
// per second. Tests also edit the lists in world->hazards and world->objectDamage to begin late in
// a hazard's life. Damage is read from running totals there, which a test clears before measuring
// a second case.
class Hazards : public FireWorld {
protected:
    // A fresh fire pool on the floor at x, z.
    HazardArea& pool(float x, float z) {
        world->addFirePool(glm::vec3(x, 1.0f, z));
        // The reference points into the list itself, so use it before another pool is added or the
        // list is emptied.
        return world->hazards.firePools.back();
    }
    // Frames of the fire pools, the gas clouds and the station alone.
    void poolFrames(int n, float h = kFrame) {
        for (int i = 0; i < n; ++i) world->updateFirePools(h);
    }
    void gasFrames(int n, float h = kFrame) {
        for (int i = 0; i < n; ++i) world->updateGasLeaks(h);
    }
    void acidSteps(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world->updateAcidPools(dt);
    }
    void stationFrames(int n) {
        for (int i = 0; i < n; ++i) world->updatePumpFires(kFrame);
    }
    // A gas cloud whose centre is the player's eye.
    void cloudAtEye(float radius = 1.0f) {
        // The cloud's centre lies 0.8 m above its stored position, so the position goes 0.8 m
        // below the eye.
        const glm::vec3 at = world->eyePosition() - glm::vec3(0.0f, 0.8f, 0.0f);
        world->hazards.gasLeaks.push_back(HazardArea{at, radius, kGasLeakLife, 0.0f});
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Fire pools
// ---------------------------------------------------------------------------
TEST_F(Hazards, AFreshPoolMakesThreeFlameTriesAFrameOnFlatGround) {
    EXPECT_EQ(firePoolFlameTries(kFirePoolRadius, kFrame, 1.0f), 3);
    const HazardArea& fresh = pool(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(fresh.position.y, terrain().heightAt(0.0f, 0.0f)) << "on the ground below the break";
    // Counted after the pool is placed, so embers made by placing it are not mistaken for the
    // frame's three.
    const int before = embers();
    poolFrames(1);
    EXPECT_EQ(embers() - before, 3);
    ASSERT_EQ(world->effects.frameLights.size(), 1u);
    EXPECT_NEAR(world->effects.frameLights[0].color.r, 3.0f, 1e-5f);
    EXPECT_EQ(world->firePuddleCount(), 1);
}

TEST_F(Hazards, WithOneAndAHalfSecondsLeftThePoolShrinksAndDims) {
    // 1.84 m is 80% of the full 2.3 m, while the light's red falls from 3.0 to 1.75, about 58%:
    // reach and light fade at different rates.
    EXPECT_NEAR(firePoolReach(kFirePoolRadius, firePoolFade(1.5f)), 1.84f, 1e-5f);
    HazardArea& fading = pool(0.0f, 0.0f);
    // The update takes its frame off the time first, so the extra frame makes the light be worked
    // out at exactly 1.5 s.
    fading.timeLeft = 1.5f + kFrame;
    poolFrames(1);
    ASSERT_EQ(world->effects.frameLights.size(), 1u);
    const glm::vec3 colour = world->effects.frameLights[0].color;
    EXPECT_NEAR(colour.r, 1.75f, 1e-4f);
    EXPECT_NEAR(colour.g, 0.7875f, 1e-4f);
    EXPECT_NEAR(colour.b, 0.21f, 1e-4f);
}

TEST_F(Hazards, APoolReachesPeopleAtTwoPointSixMetresAndThePlayerBelowTwoPointThree) {
    struct Case {
        float distance, dy;
        bool person, player;
    };
    // The second number is the height difference. At 1 m away, a height of 1 m spares the player
    // but not a person, and 1.81 m spares a person too.
    const Case cases[] = {
        {2.5f, 0.0f, true, false}, {2.29f, 0.5f, true, true}, {2.61f, 0.0f, false, false},
        {1.0f, 1.0f, true, false}, {1.0f, 1.81f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(firePoolReachesPerson(kFirePoolRadius, c.distance, c.dy), c.person);
        EXPECT_EQ(firePoolReachesPlayer(kFirePoolRadius, c.distance, c.dy), c.player);
    }
}

TEST_F(Hazards, APersonTwoAndAHalfMetresFromAFreshPoolCatchesFireAtTheFeet) {
    Person& near = spawnAt(glm::vec3(2.5f, 0.0f, 4.0f));
    Person& far = spawnAt(glm::vec3(-3.2f, 0.0f, 4.0f));
    const glm::vec3 body = near.bodyPosition(*world);
    // The pool is placed from the body's real position, not the spawn point, so the gap is exactly
    // 2.5 m, just inside the 2.6 m reach. The other person stands more than 3 m off on the far
    // side and must not burn.
    pool(body.x - 2.5f, body.z);
    poolFrames(60);  // four ticks
    int legs = 0;
    for (int part = 0; part < kPersonParts; ++part) {
        const VoxelObject* object = near.parts[size_t(part)];
        // Parts can be missing, so null is skipped before the burning cells are looked at.
        if (object == nullptr || object->burningVoxels.empty()) continue;
        // These indices are the leg parts. Fire on any other part fails the test, and the sum
        // makes sure that at least one leg did burn.
        const bool leg = part == 0 || part == 9 || part == 10 || part == 12 || part == 13;
        EXPECT_TRUE(leg) << "part " << part;
        legs += leg;
    }
    EXPECT_GT(legs, 0);
    for (const VoxelObject* object : far.parts) {
        if (object != nullptr) {
            EXPECT_TRUE(object->burningVoxels.empty());
        }
    }
}

TEST_F(Hazards, APoolSetsNearbyCratesAndGrassAlight) {
    VoxelObject& crate = add(block(6, 6, 6, MatWood), glm::vec3(1.0f, 0.2f, 0.0f), true);
    // Grass on 17 by 17 points 0.25 m apart covers 2 m to each side of the pool, so its flames
    // have something to catch on in every direction.
    for (int z = -8; z <= 8; ++z)
        for (int x = -8; x <= 8; ++x) paint(floorCell(0.25f * float(x), 0.25f * float(z)), MatGrass);
    pool(0.0f, 0.0f);
    poolFrames(60);
    EXPECT_FALSE(crate.burningVoxels.empty());
    EXPECT_GT(world->burningCellCount(), 0);
}

TEST_F(Hazards, InFullRainAPoolLivesTwoAndAQuarterSeconds) {
    world->scenario.environment.rain = 1.0f;
    pool(0.0f, 0.0f);
    int frames = 0;
    // The frame limit ends the loop if the pool never goes out. A dry pool has 9 s, so 2.25 s
    // means that full rain runs its time four times as fast.
    while (world->firePuddleCount() > 0 && frames < 1000) {
        poolFrames(1);
        ++frames;
    }
    EXPECT_NEAR(float(frames) * kFrame, 2.25f, 2.0f * kFrame);
}

TEST_F(Hazards, AMolotovLeavesItsPool) {
    world->breakMolotov(glm::vec3(1.0f, 0.4f, 2.0f));
    ASSERT_EQ(world->firePuddleCount(), 1);
    EXPECT_FLOAT_EQ(world->hazards.firePools[0].radius, 2.3f);
    EXPECT_FLOAT_EQ(world->hazards.firePools[0].timeLeft, 9.0f);
    world->resetLevel();
    EXPECT_EQ(world->firePuddleCount(), 0) << "the level reset empties the pools";
}

// ---------------------------------------------------------------------------
// Gas
// ---------------------------------------------------------------------------
TEST_F(Hazards, AGasTankLeaksOnce) {
    VoxelObject& tank = add(block(4, 6, 4, MatMetal));
    tank.gasLeak = true;
    world->startGasLeak(&tank, glm::vec3(0.0f, 3.0f, 0.0f));
    // The second call on the same tank and the call with no object must both add nothing, leaving
    // a single leak.
    world->startGasLeak(&tank, glm::vec3(0.0f, 3.0f, 0.0f));
    world->startGasLeak(nullptr, glm::vec3(0.0f));
    ASSERT_EQ(world->gasLeakCount(), 1);
    EXPECT_FLOAT_EQ(world->hazards.gasLeaks[0].radius, 0.8f);
    EXPECT_FLOAT_EQ(world->hazards.gasLeaks[0].timeLeft, 16.0f);
    EXPECT_NEAR(world->hazards.gasLeaks[0].position.y, 3.0f, 0.01f) << "at the object, not the hit point";
}

TEST_F(Hazards, TheCloudGrowsToThreePointSixMetresInALittleOverThreeSeconds) {
    world->hazards.gasLeaks.push_back(HazardArea{glm::vec3(20.0f, 0.0f, 20.0f), kGasLeakStartRadius, kGasLeakLife, 0.0f});
    int frames = 0;
    // From 0.8 m to 3.6 m is 2.8 m of growth, about 0.9 m per second for the time to fall between
    // 3.0 and 3.2 s.
    while (world->hazards.gasLeaks[0].radius < kGasCloudMaxRadius && frames < 600) {
        gasFrames(1);
        ++frames;
    }
    const float seconds = float(frames) * kFrame;
    EXPECT_GT(seconds, 3.0f);
    EXPECT_LT(seconds, 3.2f);
    gasFrames(60);
    EXPECT_FLOAT_EQ(world->hazards.gasLeaks[0].radius, kGasCloudMaxRadius);
    // About 3.1 s of growth, 1 s at full size and these 12 s come to just over the 16 s of life.
    gasFrames(60 * 12);
    EXPECT_EQ(world->gasLeakCount(), 0) << "it lives 16 s";
}

TEST_F(Hazards, ExposureFillsInThreeQuartersOfASecondAndDrainsAtPointSixPerSecond) {
    cloudAtEye();
    gasFrames(42);  // 0.7 s
    EXPECT_LT(world->gasExposure(), kGasExposureMax);
    gasFrames(3);   // 0.75 s
    EXPECT_NEAR(world->gasExposure(), kGasExposureMax, 1e-4f);
    world->clearGasClouds();
    gasFrames(60);
    // A full exposure of 1.5 loses 0.6 in one second, leaving 0.9. The next two seconds would take
    // 1.2, more than is left, so it has to stop at exactly 0.
    EXPECT_NEAR(world->gasExposure(), 0.9f, 1e-3f);
    gasFrames(120);
    EXPECT_EQ(world->gasExposure(), 0.0f);
}

TEST_F(Hazards, GasAndAcidTickThePlayerAtTheirOwnPace) {
    // Inside the cloud: a blow of 5 x fade every 0.5 s.
    cloudAtEye();
    // Blows land at 0.5, 1.0, 1.5 and 2.0 s, none on first contact. The extra frame keeps rounding
    // from losing the fourth.
    gasFrames(121);  // just past 2 s
    EXPECT_NEAR(world->hazards.gasDamageDealt, 4 * 5.0f, 1e-3f);
    world->clearGasClouds();

    // A fading cloud hurts less.
    world->hazards.gasDamageDealt = 0.0f;
    cloudAtEye();
    world->hazards.gasLeaks[0].timeLeft = 2.0f;
    // Restarting the timer puts the next blow half a second away, so 31 frames hold exactly one.
    // It lands with about 1.5 s of cloud left and must deal less than half of the full 5.
    world->hazards.gasDamageTimer = 0.0f;
    gasFrames(31);
    EXPECT_GT(world->hazards.gasDamageDealt, 0.0f);
    EXPECT_LT(world->hazards.gasDamageDealt, 2.5f);
    world->clearGasClouds();

    // In acid: 3 every 0.25 s from the first step, a sizzle at most every 1.2 s.
    const glm::vec3 feet = world->playerPosition();
    world->hazards.acidPools.push_back(AcidPool{feet, 30.0f, 1.0f});
    // Ticks at 0, 0.25 and so on up to 2.25 s make ten, with one tick of tolerance for rounding.
    // Sizzles come at the start and after 1.2 s; a third would be due only after the last step.
    acidSteps(144);  // 2.4 s
    EXPECT_NEAR(world->hazards.acidDamageDealt, 10 * 3.0f, 3.0f + 1e-3f);
    EXPECT_EQ(world->hazards.acidSizzles, 2);
}

TEST_F(Hazards, StandingAboveOrBelowAnAcidPoolIsSafe) {
    const glm::vec3 pool(0.0f, 1.0f, 0.0f);
    struct Case {
        glm::vec3 at;
        bool burns;
    };
    // Height counts on both sides of the surface: 0.55 m still burns and 0.6 m does not. The edge
    // itself is outside, so 0.99 m burns and 1.0 m does not.
    const Case cases[] = {
        {pool, true},
        {pool + glm::vec3(0.0f, 0.6f, 0.0f), false},
        {pool - glm::vec3(0.0f, 0.6f, 0.0f), false},
        {pool + glm::vec3(0.0f, 0.55f, 0.0f), true},
        {pool + glm::vec3(0.99f, 0.0f, 0.0f), true},
        {pool + glm::vec3(1.0f, 0.0f, 0.0f), false},
    };
    for (const Case& c : cases) EXPECT_EQ(standsInAcid(c.at, pool, 1.0f), c.burns) << c.at.x << " " << c.at.y;

    const glm::vec3 feet = world->playerPosition();
    // Both pools are centred on the player, one 0.7 m above the feet and one 0.7 m below, so
    // height alone keeps them from burning him during a second that would hold several ticks.
    world->hazards.acidPools.push_back(AcidPool{feet + glm::vec3(0.0f, 0.7f, 0.0f), 30.0f, 1.0f});
    world->hazards.acidPools.push_back(AcidPool{feet - glm::vec3(0.0f, 0.7f, 0.0f), 30.0f, 1.0f});
    acidSteps(60);
    EXPECT_EQ(world->hazards.acidDamageDealt, 0.0f);
    EXPECT_EQ(world->hazards.acidSizzles, 0);
}

TEST_F(Hazards, APersonLongInTheGasIsStunnedAndDiesOfBloodLoss) {
    Person& person = spawnAt(glm::vec3(6.0f, 0.0f, 6.0f));
    const glm::vec3 body = person.bodyPosition(*world);
    world->hazards.gasLeaks.push_back(HazardArea{body - glm::vec3(0.0f, 0.8f, 0.0f), 2.0f, kGasLeakLife, 0.0f});
    // One blow falls within 31 frames and takes 0.3 of the 5.0 blood. At that rate eleven blows,
    // or 5.5 s, bring it to 1.7, so six more seconds are enough to go below 1.8.
    gasFrames(31);
    EXPECT_NEAR(person.blood, 5.0f - 0.3f, 1e-3f);
    gasFrames(60 * 6);
    EXPECT_TRUE(person.dead);
    EXPECT_LT(person.blood, 1.8f);
}

// ---------------------------------------------------------------------------
// The gas station
// ---------------------------------------------------------------------------
TEST_F(Hazards, ThreeBlownPumpsSetTheTankOffOnceWithARingOfSixFires) {
    world->scenario.fuelPumpsPlaced = 3;
    world->scenario.stationPosition = glm::vec3(5.0f, 0.0f, 5.0f);
    for (int k = 0; k < 3; ++k) {
        VoxelObject& pump = add(block(4, 8, 4, MatMetal), glm::vec3(3.0f + 2.0f * float(k), 1.0f, 3.0f), true);
        pump.explosive = true;
        pump.fuelFire = true;
        world->explodeObject(&pump, 0.0f);
    }
    EXPECT_EQ(world->fuelPumpsLeft(), 0);
    // Counted after the pumps have blown, so explosions they queued themselves are not taken for
    // the tank's. Only the pump fires are stepped from here on.
    const size_t blasts = world->objectDamage.pendingExplosions.size();
    ASSERT_EQ(world->objectDamage.pumpFires.size(), 3u);

    int frame = 0;
    while (world->objectDamage.pendingExplosions.size() == blasts && frame < 120) {
        stationFrames(1);
        ++frame;
    }
    ASSERT_EQ(world->objectDamage.pendingExplosions.size(), blasts + 3);
    const float blastTime = float(frame) * kFrame;
    // The three pump fires are used up by now; these six are the ring.
    EXPECT_EQ(world->objectDamage.pumpFires.size(), 6u);
    EXPECT_EQ(world->fuelPumpsLeft(), 0) << "never below 0";

    // The ring ignites between 1.5 s and 2.0 s later, three pools each, and never blasts again.
    const int poolsAtBlast = world->firePuddleCount();
    while (!world->objectDamage.pumpFires.empty() && frame < 600) {
        stationFrames(1);
        ++frame;
        const float since = float(frame) * kFrame - blastTime;
        if (world->firePuddleCount() > poolsAtBlast) {
            EXPECT_GE(since, 1.5f - kFrame);
        }
    }
    EXPECT_LE(float(frame) * kFrame - blastTime, 2.0f + kFrame);
    // Six ring fires leave three pools each, 18 in all.
    EXPECT_EQ(world->firePuddleCount(), poolsAtBlast + 18);
    // Five more seconds show that the ring burning out does not set the tank off a second time.
    stationFrames(300);
    EXPECT_EQ(world->objectDamage.pendingExplosions.size(), blasts + 3);
}

TEST_F(Hazards, AMapWithoutAStationNeverBlasts) {
    world->scenario.fuelPumpsPlaced = 0;
    // A fire with 0.1 s left runs out well within the 30 frames. It still leaves its three pools,
    // but with no pumps placed there is no tank to blast.
    world->objectDamage.pumpFires.push_back(PumpFire{glm::vec3(0.0f), 0.1f});
    stationFrames(30);
    EXPECT_TRUE(world->objectDamage.pendingExplosions.empty());
    EXPECT_EQ(world->firePuddleCount(), 3);
    EXPECT_EQ(world->fuelPumpsLeft(), 0);
}

TEST_F(Hazards, ALevelResetForgetsThePumpsOfThePreviousMap) {
    // Stands for a level left halfway: two pumps blown and one fire with 5 s to go. Neither may
    // carry over into the next map.
    world->objectDamage.pumpsBlown = 2;
    world->objectDamage.pumpFires.push_back(PumpFire{glm::vec3(0.0f), 5.0f});
    world->resetLevel();
    EXPECT_EQ(world->objectDamage.pumpsBlown, 0);
    EXPECT_TRUE(world->objectDamage.pumpFires.empty());
}
