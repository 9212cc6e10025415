// The weather step on a headless World: the clock, rain and snow around the eye,
// the ground's wetness, lightning and its thunder, blood rain, the wind handed
// to the particles, the ambient loops and echo, and the rain mask's rebuilds;
// then the street lamps a shot breaks and the stormy hospital's flicker.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/Audio.h"
#include "world/world_test_support.h"

namespace {

// Steps the weather on a quiet World and checks the state it leaves: clock, drops, ground cover,
// bolts, sounds and lamps. Each test sets the environment, runs whole frames or calls the particle
// step directly, then compares with values worked out by hand. Sounds reach the recorded list once
// a test hands the audio to the World, and that link is cut before teardown. Loop volumes and
// thunder timing come from plain functions of their inputs, so those are checked without running
// frames.
struct HeardSound {
    Sfx id;
    float volume;
};

}  // namespace

class WeatherWorld : public HeadlessWorld {
protected:
    // Starts from the default environment with a still clock, no storm and the next strike 100 s
    // off, so a test sees just the weather it asks for.
    void SetUp() override {
        HeadlessWorld::SetUp();
        Environment& e = env();
        e = Environment{};
        e.daySpeed = 0.0f;
        e.storm = 0.0f;
        world->scenario.nextLightning = 100.0f;
        // The hook notes each sound's id and volume and drops its position. It writes into this
        // fixture, so it must not be called once the fixture is gone.
        audio.hook = [this](Sfx id, std::optional<glm::vec3>, float volume, bool) { heard.push_back({id, volume}); };
    }
    void TearDown() override {
        // The audio is a member of this class and is destroyed before the base part of the
        // fixture, so the World has to let go of it first.
        world->setAudio(nullptr);
        HeadlessWorld::TearDown();
    }
    Environment& env() { return world->scenario.environment; }
    // The weather runs once in each frame of the World.
    void frames(int n) { run(n); }
    int heardCount(Sfx id) const {
        int n = 0;
        for (const HeardSound& s : heard) n += s.id == id ? 1 : 0;
        return n;
    }

    Audio audio;
    std::vector<HeardSound> heard;
};

// ---------------------------------------------------------------------------
// The clock, the ground and the drops
// ---------------------------------------------------------------------------
TEST_F(WeatherWorld, TheHourTurnsByTheDaySpeedAndWrapsAtMidnight) {
    struct Case {
        float hour, daySpeed;
        bool menu;
        float expected;  // after one second
    };
    // At 6 game minutes a second the hour gains 0.1: 23.95 becomes 24.05 and wraps to 0.05.
    // Backwards, 0.05 becomes -0.05 and wraps to 23.95.
    const Case cases[] = {
        {10.0f, 6.0f, false, 10.1f},    // 6 game minutes a second
        {23.95f, 6.0f, false, 0.05f},   // past midnight
        {14.0f, 0.0f, false, 14.0f},    // a still clock
        {0.05f, -6.0f, false, 23.95f},  // backwards through midnight stays in 0..24
        {10.0f, 6.0f, true, 10.0f},     // the menu's background scene holds the clock
    };
    for (const Case& c : cases) {
        env().hour = c.hour;
        env().daySpeed = c.daySpeed;
        world->scenario.menuScene = c.menu;
        // Sixty frames make the one second the expected hours are given for.
        frames(60);
        EXPECT_NEAR(env().hour, c.expected, 1e-3f) << c.hour << " at " << c.daySpeed << (c.menu ? " in the menu" : "");
    }
    world->scenario.menuScene = false;
}

TEST_F(WeatherWorld, SnowFallsOnlyWhenItExceedsTheRainAndTheDensityGivesTheDropCount) {
    struct Case {
        float rain, snow, storm;
        bool menu, snowMode;
        size_t drops;
    };
    // The counts work out at 2600 drops for a density of 1: snow 0.6 gives 1560, rain 0.5 gives
    // 1300, and full rain in a full storm reaches 1.2 times 2600, or 3120.
    const Case cases[] = {
        {0.5f, 0.6f, 0.0f, false, true, 1560},   // snow mode at snow 0.6
        {0.5f, 0.5f, 0.0f, false, false, 1300},  // a tie is rain
        {1.0f, 0.0f, 1.0f, false, false, 3120},  // the most drops there are
        {0.0f, 0.0f, 0.0f, false, false, 0},
        {1.0f, 0.0f, 0.0f, true, false, 0},      // none behind the menu
    };
    const glm::vec3 eye = world->eyePosition();
    // The drops are kept from case to case, so the count has to shrink as well as grow: from 1560
    // to 1300, up to 3120, then down to none.
    for (const Case& c : cases) {
        env().rain = c.rain;
        env().snow = c.snow;
        env().storm = c.storm;
        world->scenario.menuScene = c.menu;
        world->updateWeatherParticles(kFrame, eye);
        EXPECT_EQ(world->weatherSnowMode(), c.snowMode) << c.rain << "/" << c.snow;
        EXPECT_EQ(world->weather.drops.size(), c.drops) << c.rain << "/" << c.snow;
        // A step of zero time moves no drop, and still has to leave one instance for each.
        world->updateWeatherParticles(0.0f, eye);
        EXPECT_EQ(world->weather.dropInstances.size(), c.drops) << "one instance a drop";
    }
}

TEST_F(WeatherWorld, DropsStayAroundTheEyeAndAboveTheGroundAsTheyFall) {
    env().rain = 1.0f;
    world->scenario.wind = glm::vec3(5.0f, 0.0f, 2.0f);
    const glm::vec3 eye = world->eyePosition();
    // Four seconds around a fixed eye. With drops taking 0.55 of the wind, 5 m/s carries one up to
    // 11 m along x, enough to leave the box if nothing brought it back.
    for (int i = 0; i < 240; ++i) world->updateWeatherParticles(kFrame, eye);
    for (const WeatherDrop& d : world->weather.drops) {
        ASSERT_LE(std::abs(d.x - eye.x), 16.5f);
        ASSERT_LE(std::abs(d.z - eye.z), 16.5f);
        // A drop may be up to half a metre below its ground height at the end of a step.
        ASSERT_GT(d.y, d.ground - 0.5f);
    }
}

// Each drop's streak: centred on the drop, 0.32 m along the way it falls (the
// wind's push and its own speed, well under a quarter of a degree off), 0.01 m
// thick across it. Flakes left falling slowly when snow turns to rain lean by
// their own speed too.
TEST_F(WeatherWorld, EachRainStreakLeansAlongItsOwnDropsFall) {
    struct Case {
        glm::vec3 wind;
        bool fromSnow;
    };
    const Case cases[] = {
        {glm::vec3(0.0f), false},
        {glm::vec3(5.0f, 0.0f, 2.0f), false},
        {glm::vec3(-12.0f, 0.0f, 3.0f), false},  // streaks lean far enough to take the other side axis
        {glm::vec3(5.0f, 0.0f, 2.0f), true},
    };
    const glm::vec3 eye = world->eyePosition();
    for (const Case& c : cases) {
        // Emptied so that each case fills its drops anew, with the fall speeds of its own mode.
        world->weather.drops.clear();
        world->scenario.wind = c.wind;
        env().rain = 1.0f;
        // Snow of 1.2 exceeds the rain of 1, so this first step fills the air with slow flakes.
        env().snow = c.fromSnow ? 1.2f : 0.0f;
        world->updateWeatherParticles(kFrame, eye);
        env().snow = 0.0f;
        // With the snow gone this step is in rain mode, and its zero time leaves the flakes in
        // place at their old speeds while the streaks are laid out again.
        world->updateWeatherParticles(0.0f, eye);
        const std::vector<WeatherDrop>& drops = world->weather.drops;
        const std::vector<ModelInstance>& out = world->weather.dropInstances;
        ASSERT_EQ(out.size(), drops.size());
        // Drops are pushed at 0.55 of the wind's speed.
        const glm::vec3 w = 0.55f * c.wind;
        float worst = 0.0f;
        for (size_t i = 0; i < drops.size(); ++i) {
            const WeatherDrop& d = drops[i];
            // The first two columns are the streak's thin sides, the third its length along the
            // fall, and the fourth its centre.
            const glm::mat4& m = out[i].model;
            ASSERT_NEAR(glm::distance(glm::vec3(m[3]), glm::vec3(d.x, d.y, d.z)), 0.0f, 1e-5f);
            const glm::vec3 along(m[2]);
            ASSERT_NEAR(glm::length(along), 0.32f, 1e-4f);
            const glm::vec3 fall = glm::normalize(glm::vec3(w.x, w.y - d.speed, w.z));
            // Rounding can lift the dot product a hair above 1, where acos gives NaN, so it is
            // capped first.
            worst = std::max(worst, std::acos(std::min(1.0f, glm::dot(along / 0.32f, fall))));
            for (int k = 0; k < 2; ++k) {
                const glm::vec3 side(m[k]);
                ASSERT_NEAR(glm::length(side), 0.01f, 1e-5f);
                // Sides square to the length, and to each other below, keep the streak a plain box
                // and not a sheared one.
                ASSERT_NEAR(glm::dot(side, along), 0.0f, 1e-6f);
            }
            ASSERT_NEAR(glm::dot(glm::vec3(m[0]), glm::vec3(m[1])), 0.0f, 1e-7f);
        }
        // The limit is in radians, about 0.23 of a degree.
        EXPECT_LT(worst, 0.004f) << "wind " << c.wind.x << "," << c.wind.z << (c.fromSnow ? " after snow" : "");
        if (c.fromSnow) {
            // Shows that this case really tested slow flakes and not drops refilled at rain speed.
            EXPECT_LT(drops.front().speed, 2.0f) << "the flakes still fall at their own pace";
        }
    }
}

TEST_F(WeatherWorld, SurfacesWetFastAndDrySlowly) {
    struct Case {
        float wetness, rain;
        int frames;
        float low, high;
    };
    // Each step covers a share of the distance left: wetting for a second gives 1 - e^-0.25, about
    // 0.22, and drying gives e^-0.04, about 0.961. The last case runs a full minute so that it
    // comes to rest at 1.1 x 0.5 = 0.55.
    const Case cases[] = {
        {0.0f, 1.0f, 60, 0.2f, 0.25f},       // wetting toward 1 at about 0.25 a second
        {1.0f, 0.0f, 60, 0.955f, 0.965f},    // drying at about 0.04 a second
        {0.0f, 0.5f, 3600, 0.549f, 0.551f},  // settles on 1.1 x rain, no farther
    };
    for (const Case& c : cases) {
        world->setWetness(c.wetness);
        env().rain = c.rain;
        frames(c.frames);
        EXPECT_GE(world->scenario.groundWetness, c.low) << c.wetness << " in rain " << c.rain;
        EXPECT_LE(world->scenario.groundWetness, c.high) << c.wetness << " in rain " << c.rain;
    }
}

TEST_F(WeatherWorld, SnowSettlesAndMeltsOverMinutes) {
    env().snow = 1.0f;
    world->setSnowCover(0.0f);
    frames(60);
    // One second toward full cover gives 1 - e^-0.03, about 0.0296.
    EXPECT_NEAR(world->scenario.groundSnow, 0.0296f, 5e-4f);  // toward 1 at 0.03 a second
    env().snow = 0.04f;                                         // too light to lie
    world->setSnowCover(1.0f);
    frames(60);
    // Melting takes about a hundredth of the cover in the first second, a third of the pace at
    // which it settles.
    EXPECT_NEAR(world->scenario.groundSnow, 0.99f, 5e-4f);
}

// ---------------------------------------------------------------------------
// Lightning and thunder
// ---------------------------------------------------------------------------
TEST_F(WeatherWorld, AFullStormStrikesEveryOneAndThreeQuartersToFiveAndAQuarterSeconds) {
    env().storm = 1.0f;
    const glm::vec3 eye = world->eyePosition();
    // Strikes are drawn at random, so forty of them are held against the bounds instead of one
    // against exact values.
    for (int strike = 0; strike < 40; ++strike) {
        // A timer at zero makes the coming frame the one that strikes, which leaves the flash's
        // age at exactly zero.
        world->scenario.nextLightning = 0.0f;
        frames(1);
        ASSERT_EQ(world->scenario.sinceLightning, 0.0f) << strike;
        EXPECT_GE(world->scenario.nextLightning, 1.75f);
        EXPECT_LT(world->scenario.nextLightning, 5.25f);
        // 17 points from 75 m up to the ground 25 to 90 m away.
        const std::vector<glm::vec3>& bolt = world->scenario.lightningBolt;
        ASSERT_EQ(bolt.size(), 17u);
        // The bolt runs from the sky to the ground, so its last point gives the level distance
        // from the eye that sets the thunder's delay and volume.
        const float w = glm::length(glm::vec2(bolt.back().x - eye.x, bolt.back().z - eye.z));
        EXPECT_GE(w, 25.0f - 1e-3f);
        EXPECT_LE(w, 90.0f + 1e-3f);
        EXPECT_NEAR(bolt.front().y - bolt.back().y, 75.0f, 1e-3f);
        // The thunder follows the distance.
        EXPECT_GE(world->weather.thunderDelay, 0.1f + w / 110.0f - kFrame - 1e-3f);
        // The delay is 0.1 to 0.4 s plus the distance over 110. The lower bound above also allows
        // one frame, in case the countdown has already begun.
        EXPECT_LE(world->weather.thunderDelay, 0.4f + w / 110.0f + 1e-3f);
        // Volume is full up to 33 m and falls to about 0.48 at 90 m, so the floor of 0.35 isn't
        // reached at these distances.
        EXPECT_NEAR(world->weather.thunderVolume, std::clamp(1.3f - w / 110.0f, 0.35f, 1.0f), 1e-4f);
    }
}

TEST_F(WeatherWorld, ThunderComesLaterAndSofterTheFartherTheStrike) {
    struct Case {
        float distance, earliest, latest, volume;
    };
    // The second argument of thunderDelay, 0 or 1 here, picks the ends of a 0.3 s spread: 25 m
    // gives 25 / 110 + 0.1 = 0.327 s at the earliest and 0.627 s at the latest.
    const Case cases[] = {
        {25.0f, 0.327f, 0.628f, 1.0f},
        {90.0f, 0.918f, 1.219f, 0.482f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(thunderDelay(c.distance, 0.0f), c.earliest, 2e-3f) << c.distance;
        EXPECT_NEAR(thunderDelay(c.distance, 1.0f), c.latest, 2e-3f) << c.distance;
        EXPECT_NEAR(thunderVolume(c.distance), c.volume, 2e-3f) << c.distance;
    }
}

TEST_F(WeatherWorld, ACalmSkyNeverStrikesButAForcedStrikeComesExactlyOnce) {
    world->setAudio(&audio);
    env().storm = 0.01f;
    // The timer has run out, so it is the weak storm alone that holds the strikes back for these
    // ten seconds.
    world->scenario.nextLightning = 0.0f;
    frames(600);
    // An age of -1 means that no flash is under way.
    EXPECT_EQ(world->scenario.sinceLightning, -1.0f);
    EXPECT_TRUE(world->scenario.lightningBolt.empty());

    world->triggerLightning();
    frames(1);
    EXPECT_EQ(world->scenario.sinceLightning, 0.0f);
    // The strike uses up the request, so later frames don't repeat it.
    EXPECT_FALSE(world->scenario.lightningForced);
    int strikes = 1;
    float last = 0.0f;
    for (int i = 0; i < 60 * 20; ++i) {
        frames(1);
        const float t = world->scenario.sinceLightning;
        // The age grows while a flash lasts, so a smaller one means a new strike. The fall to -1
        // at the flash's end is left out by the test for zero or more.
        if (t >= 0.0f && t < last) ++strikes;
        last = t;
    }
    EXPECT_EQ(strikes, 1);
    EXPECT_EQ(world->scenario.sinceLightning, -1.0f) << "the flash is over";
    EXPECT_EQ(heardCount(Sfx::thunder), 1);
}

// ---------------------------------------------------------------------------
// Blood rain and wind
// ---------------------------------------------------------------------------
TEST_F(WeatherWorld, BloodRainPoursOutdoorsButNotOnTheIndoorMaps) {
    world->options.mutators |= Mutator::BloodRain;
    // The outdoor kinds come first, then the indoor ones. They share one World, so rain and snow
    // are set again for each.
    for (const int kind : {0, 3, 7, 10, 1, 4, 8, 9, 12}) {
        const bool indoor = kind == 1 || kind == 4 || kind == 8 || kind == 9 || kind == 12;
        world->scenario.mapKind = kind;
        env().rain = 0.2f;
        env().snow = 0.5f;
        frames(1);
        // Outdoors the rain is lifted from 0.2 to 0.65 and the snow is cleared; indoors both stay
        // as set.
        EXPECT_FLOAT_EQ(env().rain, indoor ? 0.2f : 0.65f) << kind;
        EXPECT_FLOAT_EQ(env().snow, indoor ? 0.5f : 0.0f) << kind;
    }
}

TEST_F(WeatherWorld, AWindChangeReachesTheParticles) {
    env().wind = 0.5f;
    env().windDir = 90.0f;
    frames(1);
    EXPECT_NEAR(world->particles.wind.x, 0.0f, 1e-4f);
    // A wind of 0.5 comes out as 3.5, seven times the setting, and 90 degrees points along +z. The
    // particles and the scenario hold separate copies, so both are checked.
    EXPECT_NEAR(world->particles.wind.z, 3.5f, 1e-4f);
    EXPECT_NEAR(world->scenario.wind.z, 3.5f, 1e-4f);
}

// ---------------------------------------------------------------------------
// Ambience
// ---------------------------------------------------------------------------
TEST(Ambience, LoopVolumesAndEchoFollowShelterHourAndMap) {
    struct Case {
        const char* name;
        AmbienceInputs in;
        AmbienceMix out;
    };
    // Inputs that a case doesn't set keep their defaults. The menu case has no daylight, yet its
    // night loop must stay silent.
    AmbienceInputs menu;
    menu.wind = 1.0f;
    menu.rain = 1.0f;
    menu.daylight = 0.0f;
    menu.menuScene = true;
    AmbienceInputs rainyNight;
    rainyNight.wind = 0.5f;
    rainyNight.rain = 0.5f;
    rainyNight.storm = 0.5f;
    rainyNight.daylight = 0.0f;
    AmbienceInputs indoorDay;
    indoorDay.rain = 1.0f;
    indoorDay.daylight = 1.0f;
    // Fully under a roof, rain of 1 leaves the open rain loop silent and plays at 0.7 on the roof
    // loop instead.
    indoorDay.indoorBlend = 1.0f;
    indoorDay.mapKind = 3;
    AmbienceInputs clearDay;
    clearDay.clouds = 0.5f;
    clearDay.daylight = 1.0f;
    clearDay.mapKind = 12;  // the day loop is silent on the indoor maps
    AmbienceInputs sea;
    sea.daylight = 0.0f;
    sea.mapKind = 21;
    // Differs from the open sea in one input, so being underwater is what takes the sea loop from
    // 0.6 to nothing.
    AmbienceInputs underSea = sea;
    underSea.underwater = true;
    const Case cases[] = {
        {"menu", menu, {0.25f, 0.85f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"rainy night", rainyNight, {0.48f, 0.425f, 0.0f, 0.275f, 0.0f, 0.0f, 0.0f, 0.0f, 0.14f}},
        {"under a roof", indoorDay, {0.0f, 0.0f, 0.7f, 0.0f, 0.0f, 0.0f, 0.3f, 0.3f, 0.0f}},
        {"clear day indoors map", clearDay, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"open sea", sea, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f}},
        {"under the sea", underSea, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const AmbienceMix m = ambienceMix(c.in);
        EXPECT_NEAR(m.wind, c.out.wind, 1e-4f) << c.name;
        EXPECT_NEAR(m.rain, c.out.rain, 1e-4f) << c.name;
        EXPECT_NEAR(m.rainRoof, c.out.rainRoof, 1e-4f) << c.name;
        EXPECT_NEAR(m.night, c.out.night, 1e-4f) << c.name;
        EXPECT_NEAR(m.day, c.out.day, 1e-4f) << c.name;
        EXPECT_NEAR(m.sea, c.out.sea, 1e-4f) << c.name;
        EXPECT_NEAR(m.indoor, c.out.indoor, 1e-4f) << c.name;
        EXPECT_NEAR(m.echoShort, c.out.echoShort, 1e-4f) << c.name;
        EXPECT_NEAR(m.echoLong, c.out.echoLong, 1e-4f) << c.name;
    }
    // A clear day in the open on a map with a day loop.
    clearDay.mapKind = 0;
    // Clouds at 0.5 take a quarter off the day loop, from 0.4 to 0.3.
    EXPECT_NEAR(ambienceMix(clearDay).day, 0.4f * 0.75f, 1e-4f);
}

TEST_F(WeatherWorld, TheRoofOverTheListenerBlendsIndoorsOverAFewFrames) {
    const glm::vec3 eye = world->eyePosition();
    Terrain& t = world->terrain;
    // One layer of voxels a metre above the eye, reaching a metre to each side, is roof enough.
    const glm::ivec3 a = t.worldToCell(eye + glm::vec3(-1.0f, 1.0f, -1.0f));
    const glm::ivec3 b = t.worldToCell(eye + glm::vec3(1.0f, 1.0f, 1.0f));
    for (int x = a.x; x <= b.x; ++x)
        for (int z = a.z; z <= b.z; ++z) t.voxels[size_t(t.cellIndex(x, a.y, z))] = 1;
    frames(1);
    // One frame under the roof moves the blend by just 0.05, so the listener doesn't count as
    // indoors until more frames have passed.
    EXPECT_NEAR(world->weather.indoorBlend, 0.05f, 1e-4f);
    EXPECT_FALSE(world->isIndoors());
    frames(60);
    EXPECT_TRUE(world->isIndoors());
}

// ---------------------------------------------------------------------------
// Street lamps
// ---------------------------------------------------------------------------
TEST_F(WeatherWorld, AShotBreaksTheFirstLampWithinHalfAMetreOfItsPath) {
    world->feedback.recordStats = true;
    struct Case {
        const char* name;
        std::vector<glm::vec3> lamps;
        int breaks;  // index of the lamp that breaks, -1 none
    };
    const glm::vec3 from(0.0f, 4.0f, 0.0f), to(0.0f, 4.0f, 30.0f);
    // The distance is taken to the segment, with 0.5 m itself included: the lamp behind the muzzle
    // lies on the shot's line but 0.6 m from its start. In the row all three are within reach, and
    // the one at 20 m breaks because it is first in the list, though another stands at 5 m.
    const Case cases[] = {
        {"0.5 m off the path", {{0.5f, 4.0f, 10.0f}}, 0},
        {"0.6 m off the path", {{0.6f, 4.0f, 10.0f}}, -1},
        {"behind the muzzle", {{0.0f, 4.0f, -0.6f}}, -1},
        {"a row: the first in list order", {{0.0f, 4.3f, 20.0f}, {0.2f, 4.0f, 5.0f}, {0.0f, 4.0f, 12.0f}}, 0},
    };
    double faroles = 0.0;
    for (const Case& c : cases) {
        world->scenario.streetLamps = c.lamps;
        // The World's count runs on through the cases, so each is compared with its value just
        // before the shot.
        const int before = world->scenario.brokenStreetLamps;
        world->shootStreetLamps(from, to);
        const std::vector<glm::vec3>& left = world->scenario.streetLamps;
        if (c.breaks < 0) {
            EXPECT_EQ(left.size(), c.lamps.size()) << c.name;
            EXPECT_EQ(world->scenario.brokenStreetLamps, before) << c.name;
            continue;
        }
        faroles += 1.0;
        ASSERT_EQ(left.size(), c.lamps.size() - 1) << c.name;
        EXPECT_EQ(world->scenario.brokenStreetLamps, before + 1) << c.name;
        // Walks the original list past the broken lamp while j walks the lamps left, so a removal
        // that swapped in the last lamp would fail.
        for (size_t i = 0, j = 0; i < c.lamps.size(); ++i) {
            if (int(i) == c.breaks) continue;
            EXPECT_EQ(left[j++], c.lamps[i]) << c.name << ": the others keep their order";
        }
    }
    // The statistic counts broken lamps, not shots: four shots here, two breaks.
    EXPECT_EQ(world->feedback.stats.get("faroles"), faroles);
}

TEST_F(WeatherWorld, PeoplesAnonymousShotsBreakNoLamp) {
    const glm::vec3 from = world->eyePosition() + glm::vec3(0.0f, 2.0f, 0.0f);
    const glm::vec3 lamp = from + glm::vec3(0.0f, 0.0f, -8.0f);
    // The lamp hangs 8 m along the shot's path both times, so the source alone decides: -1 leaves
    // it whole and 0 breaks it.
    for (const int source : {-1, 0}) {
        world->scenario.streetLamps = {lamp};
        world->weapons.damageSource = source;
        world->traceShot(from, glm::vec3(0.0f, 0.0f, -1.0f), from, weaponTable[2], nullptr, nullptr, 0.0f, 20.0f);
        EXPECT_EQ(world->scenario.streetLamps.size(), source < 0 ? 1u : 0u) << source;
    }
}

TEST_F(WeatherWorld, OnTheStormyNightMapEveryThirdLampFlickersAndTheRestOnlyAfterThunder) {
    world->setAudio(&audio);
    world->scenario.mapKind = 12;
    std::vector<std::unique_ptr<RoomLight>>& lamps = world->indoor.roomLights;
    lamps.clear();
    for (int i = 0; i < 9; ++i) {
        lamps.push_back(std::make_unique<RoomLight>());
        lamps.back()->on = true;
        // Of the broken lamps, 4 is one of those that would flicker all the time and 5 is not, so
        // both kinds are shown to stay still.
        lamps.back()->broken = i == 4 || i == 5;
    }
    // Counts each lamp's changes between on and off by comparing its state before and after every
    // frame.
    const auto flips = [&](int count) {
        std::vector<int> flipped(lamps.size(), 0);
        std::vector<bool> was(lamps.size());
        for (int f = 0; f < count; ++f) {
            for (size_t i = 0; i < lamps.size(); ++i) was[i] = lamps[i]->on;
            frames(1);
            for (size_t i = 0; i < lamps.size(); ++i) flipped[i] += was[i] != lamps[i]->on ? 1 : 0;
        }
        return flipped;
    };

    // The calm stretch lasts 300 frames, or 5 s, far less than this timer.
    world->weather.thunderTimer = 100.0f;  // no thunder for a while
    world->weather.flickerWindow = 0.0f;
    std::vector<int> calm = flips(300);
    for (size_t i = 0; i < lamps.size(); ++i) {
        // Lamps 1 and 7 are left: every third from 1, less the broken 4.
        const bool always = i % 3 == 1 && !lamps[i]->broken;
        if (always) {
            EXPECT_GT(calm[i], 10) << i;
        } else {
            EXPECT_EQ(calm[i], 0) << i;
        }
    }

    world->weather.thunderTimer = 0.0f;  // the thunder claps now
    std::vector<int> storm = flips(60);
    // Counts from the start of the test, so it also shows that the calm stretch had no thunder.
    EXPECT_EQ(heardCount(Sfx::thunder), 1);
    // The clap set the timer anew, and a second later at least 14 s still remain, so no other clap
    // falls within these frames.
    EXPECT_GE(world->weather.thunderTimer, 14.0f);
    for (size_t i = 0; i < lamps.size(); ++i) {
        if (lamps[i]->broken) {
            EXPECT_EQ(storm[i], 0) << i;
        } else {
            EXPECT_GT(storm[i], 0) << i;
        }
    }

    world->scenario.mapKind = 0;  // elsewhere nothing flickers
    // The lamps are the same and thunder came a second ago, so the map alone has to keep them
    // still.
    std::vector<int> elsewhere = flips(300);
    for (size_t i = 0; i < lamps.size(); ++i) EXPECT_EQ(elsewhere[i], 0) << i;
    lamps.clear();  // records without bodies
}
