// Water ripples, splashes and the blood-and-water step in the headless World on
// the flat test map (its floor at y = 0), with an open sea laid over it where a
// test needs water: landings into the water or the pools, splashes, ripples,
// breath and drowning, blood rain and wading.
#include <optional>
#include <vector>

#include "audio/Audio.h"
#include "world/world_test_support.h"

namespace {

struct Played {
    Sfx id;
    float volume;
    float clock;
};

// A World with a silent sound engine whose hook writes down every one-shot.
class WaterStep : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        audio.hook = [this](Sfx id, std::optional<glm::vec3>, float volume, bool) {
            played.push_back({id, volume, world->time.clock});
        };
        world->setAudio(&audio);
    }
    void TearDown() override {
        world->setAudio(nullptr);
        HeadlessWorld::TearDown();
    }
    // Water everywhere up to `level` over the flat floor.
    void flood(float level) { world->water.setupOpenSea(level, 20.0f, 0.0f, 0.0f); }
    int count(Sfx id) const {
        int n = 0;
        for (const Played& p : played) n += p.id == id ? 1 : 0;
        return n;
    }
    int ripplesMade(int before) const { return (world->waterEffects.nextRipple - before + kWaterRipples) % kWaterRipples; }

    Audio audio;  // never initialised: silent, only the hook sees the sounds
    std::vector<Played> played;
};

}  // namespace

TEST_F(WaterStep, LandingsGoIntoTheWaterOrIntoThePools) {
    ParticleSystem& ps = world->particles;
    run(1);
    ps.bloodLandings.push_back(BloodLanding{glm::vec3(1.1f, 0.0f, 1.1f), glm::vec3(0.6f, 0.0f, 0.0f), 0.5f, false});
    run(1);
    EXPECT_TRUE(ps.bloodLandings.empty());
    EXPECT_EQ(world->bloodPoolCount(), 1);
    EXPECT_NEAR(world->bloodLitres(), 0.5f, 1e-5f);

    flood(0.5f);
    const glm::vec3 inWater(3.0f, 0.2f, 3.0f);
    ps.bloodLandings.push_back(BloodLanding{inWater, glm::vec3(0.6f, 0.0f, 0.0f), 0.5f, true});
    run(1);
    EXPECT_TRUE(ps.bloodLandings.empty());
    EXPECT_GT(world->water.bloodAt(inWater), 0.0f);
    run(6);  // the pool under the new water is washed away at its next step
    EXPECT_EQ(world->bloodPoolCount(), 0);
}

TEST_F(WaterStep, ASplashThrowsDropletsAddsARippleAndSounds) {
    struct Case {
        float strength;
        int droplets;
        float ripple;
        Sfx sound;
        float volume;
    };
    const Case cases[] = {
        {0.0f, 10, 0.5f, Sfx::splash_small, 0.25f},
        {0.3f, 26, 0.8f, Sfx::splash_small, 0.385f},
        {1.0f, 65, 1.5f, Sfx::splash, 0.7f},
        {3.0f, 160, 1.6f, Sfx::splash, 1.0f},  // 175 capped
    };
    for (const Case& c : cases) {
        world->particles.particles.clear();
        played.clear();
        const int slot = world->waterEffects.nextRipple;
        world->waterSplash({2.0f, 0.5f, 2.0f}, c.strength);
        EXPECT_EQ(world->particleCount(), c.droplets) << c.strength;
        const WaterRipple& r = world->waterEffects.ripples[size_t(slot)];
        EXPECT_FLOAT_EQ(r.size, c.ripple) << c.strength;
        EXPECT_EQ(r.x, 2.0f);
        EXPECT_EQ(r.z, 2.0f);
        ASSERT_EQ(played.size(), 1u) << c.strength;
        EXPECT_EQ(played[0].id, c.sound) << c.strength;
        EXPECT_NEAR(played[0].volume, c.volume, 1e-5f) << c.strength;
    }
    // Every droplet leaves upward.
    for (const Particle& p : world->particles.particles) EXPECT_GT(p.velocity.y, 0.0f);
}

TEST(WaterRules, SplashDropletsAndRippleSizesAreClamped) {
    EXPECT_EQ(splashDropletCount(0.0f), 10);
    EXPECT_EQ(splashDropletCount(3.0f), 160);
    EXPECT_EQ(splashDropletCount(-0.2f), 0);
    EXPECT_EQ(splashDropletCount(std::nanf("")), 0);
    EXPECT_FLOAT_EQ(rippleSize(5.0f), 1.6f);
    EXPECT_FLOAT_EQ(rippleSize(0.01f), 0.15f);
    EXPECT_FLOAT_EQ(rippleSize(0.7f), 0.7f);
    EXPECT_FLOAT_EQ(rippleSize(std::nanf("")), 0.15f);
}

TEST_F(WaterStep, RipplesFillTheRingInTurnWithClampedSizes) {
    world->addRipple({1.0f, 0.0f, 2.0f}, 5.0f);
    world->addRipple({1.0f, 0.0f, 2.0f}, 0.01f);
    EXPECT_FLOAT_EQ(world->waterEffects.ripples[0].size, 1.6f);
    EXPECT_FLOAT_EQ(world->waterEffects.ripples[1].size, 0.15f);
    for (int i = 0; i < kWaterRipples - 1; ++i) world->addRipple({float(i), 0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(world->waterEffects.nextRipple, 1);
    EXPECT_FLOAT_EQ(world->waterEffects.ripples[0].x, float(kWaterRipples - 2));  // overwritten
}

TEST(WaterRules, BreathLasts16SecondsOr75WithTheScooterThenDrowningHitsOnceASecond) {
    struct Case {
        bool scooter;
        float hold;
    };
    for (const Case c : {Case{false, 16.0f}, Case{true, 75.0f}}) {
        BreathState s;
        const float dt = 1.0f / 60.0f;
        float t = 0.0f;
        int hits = 0;
        float firstHit = -1.0f;
        while (t < c.hold + 5.5f) {
            t += dt;
            if (stepBreath(s, dt, true, false, false, c.scooter)) {
                if (hits == 0) firstHit = t;
                ++hits;
            }
            if (t < c.hold - 0.05f) {
                ASSERT_GT(s.breath, 0.0f) << t;
            }
        }
        EXPECT_EQ(s.breath, 0.0f);
        EXPECT_EQ(hits, 5) << c.hold;
        EXPECT_NEAR(firstHit, c.hold + 1.0f, 0.05f) << c.hold;
    }
}

TEST(WaterRules, AirComesBackInThreeSecondsOutOfTheWaterDeadOrInASubmarine) {
    struct Case {
        const char* what;
        bool under, dead, supplied;
    };
    for (const Case c : {Case{"out of the water", false, false, false}, Case{"dead", true, true, false},
                         Case{"in a submarine with air", true, false, true}}) {
        BreathState s{0.0f, 0.5f};
        for (int i = 0; i < 90; ++i) EXPECT_FALSE(stepBreath(s, 1.0f / 60.0f, c.under, c.dead, c.supplied, false)) << c.what;
        EXPECT_NEAR(s.breath, 0.5f, 1e-3f) << c.what;
        for (int i = 0; i < 120; ++i) stepBreath(s, 1.0f / 60.0f, c.under, c.dead, c.supplied, false);
        EXPECT_EQ(s.breath, 1.0f) << c.what;
    }
}

TEST_F(WaterStep, UnderTheWaterTheEyeIsWetAndTheAirRunsOut) {
    EXPECT_FALSE(world->isUnderwater());
    EXPECT_EQ(world->airLeft(), 1.0f);
    flood(4.0f);
    run(60);
    EXPECT_TRUE(world->isUnderwater());
    EXPECT_NEAR(world->airLeft(), 1.0f - 1.0f / 16.0f, 0.01f);

    // A map without water gives the air back.
    world->water.clear();
    run(6);
    EXPECT_FALSE(world->isUnderwater());
    EXPECT_NEAR(world->airLeft(), 1.0f - 1.0f / 16.0f + 0.1f / 3.0f, 0.01f);
}

TEST_F(WaterStep, UnderBloodRainRainDoesNotSpeedUpDryingAndStainsStay) {
    for (const bool bloodRain : {false, true}) {
        world->setMutators(bloodRain ? Mutator::BloodRain : 0u);
        world->scenario.environment.rain = 1.0f;
        world->bloodPools.clear();
        world->particles.stains.clear();
        world->bloodPools.deposit(world->terrain, {1.1f, 0.0f, 1.1f}, 0.1f, glm::vec3(0.6f, 0.0f, 0.0f));
        world->bloodPools.pools[0].age = 100.0f;
        run(30);  // half a second
        const float rate = bloodRain ? 0.0035f : 26.0f * 0.0035f;
        if (bloodRain) {
            // Blood rain leaves pools of its own and may feed this one: it never dries faster.
            ASSERT_GE(world->bloodPoolCount(), 1);
            EXPECT_GE(world->bloodPools.pools[0].amount, 0.1f - rate * 0.5f - 0.003f);
        } else if (world->bloodPoolCount() == 1) {
            EXPECT_NEAR(world->bloodPools.pools[0].amount, 0.1f - rate * 0.5f, 0.003f) << bloodRain;
        } else {
            // Washed away in water rain: gone within half a second and no stain left.
            EXPECT_FALSE(bloodRain);
            EXPECT_TRUE(world->particles.stains.empty());
        }
    }
}

TEST(WaterRules, WadingRipplesOnEnteringAndThenEveryFiftyFiveCentimetres) {
    bool inWater = false;
    glm::vec2 last(0.0f);
    EXPECT_EQ(wadingRipple(inWater, last, false, {0.0f, 0.0f}), 0.0f);
    EXPECT_EQ(wadingRipple(inWater, last, true, {1.0f, 0.0f}), 1.0f);
    EXPECT_EQ(last, glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(wadingRipple(inWater, last, true, {1.0f, 0.0f}), 0.0f);   // standing still
    EXPECT_EQ(wadingRipple(inWater, last, true, {1.5f, 0.0f}), 0.0f);   // 0.5 m
    EXPECT_EQ(wadingRipple(inWater, last, true, {1.56f, 0.0f}), 0.4f);  // 0.56 m
    EXPECT_EQ(last, glm::vec2(1.56f, 0.0f));
    EXPECT_EQ(wadingRipple(inWater, last, false, {5.0f, 0.0f}), 0.0f);  // out
    EXPECT_FALSE(inWater);
    EXPECT_EQ(wadingRipple(inWater, last, true, {5.0f, 0.0f}), 1.0f);   // in again
}

TEST_F(WaterStep, ThePlayerWadingRipplesOnEnteringThenEveryFewStepsButNotStandingStill) {
    // Only the player's ripples count here: the flat map's jeep, which would
    // ripple as it sinks into the flood, is left out of the floating.
    for (const VoxelObjectPtr& object : world->objects)
        if (object && object->vehicleBody) object->ownFloat = true;
    flood(0.6f);
    run(1);
    EXPECT_EQ(world->waterEffects.nextRipple, 1);  // entering
    EXPECT_FLOAT_EQ(world->waterEffects.ripples[0].size, 1.0f);
    run(60);
    EXPECT_EQ(world->waterEffects.nextRipple, 1);  // standing still

    PlayerInput walk;
    walk.moveZ = 1.0f;
    const glm::vec3 start = world->playerPosition();
    run(90, kFrame, walk);
    const float walked = glm::length(glm::vec2(world->playerPosition().x - start.x, world->playerPosition().z - start.z));
    ASSERT_GT(walked, 2.0f);
    const int ripples = ripplesMade(1);
    EXPECT_GE(ripples, int(walked / 0.6f) - 1);
    EXPECT_LE(ripples, int(walked / 0.55f));
    EXPECT_FLOAT_EQ(world->waterEffects.ripples[1].size, 0.4f);
}

TEST_F(WaterStep, APersonStandingInWaterAboveHisKneesRipplesOnEntering) {
    // Wading is judged at the body, not at the feet on the floor: in water 1.2 m
    // deep the feet lie 1.2 m under the surface, the chest above it.
    for (const VoxelObjectPtr& object : world->objects)
        if (object && object->vehicleBody) object->ownFloat = true;
    Person* person = world->spawnPerson(false, glm::vec3(6.0f, 0.0f, 6.0f), false, 0, -1);
    ASSERT_NE(person, nullptr);
    run(30);
    const int before = world->waterEffects.nextRipple;
    flood(1.2f);
    run(2);
    const glm::vec3 body = person->bodyPosition(*world);
    int atPerson = 0;
    for (int i = before; i != world->waterEffects.nextRipple; i = (i + 1) % kWaterRipples) {
        const WaterRipple& r = world->waterEffects.ripples[size_t(i)];
        if (glm::length(glm::vec2(r.x - body.x, r.z - body.z)) < 0.3f && r.size == 1.0f) ++atPerson;
    }
    EXPECT_EQ(atPerson, 1);
    EXPECT_TRUE(person->inWater);
}
