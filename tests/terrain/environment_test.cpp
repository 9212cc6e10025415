// Time of day and weather: the sun model, the frame atmosphere and the presets.
#include <gtest/gtest.h>

#include <string>

#include "terrain/Environment.h"

namespace {

void expectVec(const glm::vec3& got, const glm::vec3& want, float tolerance, const char* what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// Sets all the weather to zero, so the expected colours depend on the hour and not on an
// Environment's defaults. Tests then add back only the weather they study.
Environment clearAt(float hour) {
    Environment e;
    e.hour = hour;
    e.clouds = e.rain = e.storm = e.fog = e.snow = 0.0f;
    return e;
}

}  // namespace

TEST(SunModel, DirectionAtNoonDuskAndHalfPastMidnight) {
    struct Case {
        float hour;
        glm::vec3 sun;
    };
    // The values fit the vector (0.9 cos a, sin a, 0.35) scaled to length 1, with a = 15 degrees
    // for each hour after 6. At noon this is (0, 1, 0.35) / 1.0595, which gives 0.94386 and
    // 0.33035.
    const Case cases[] = {
        {12.0f, {0.0f, 0.94386f, 0.33035f}},     // highest, leaning toward +z
        {18.0f, {-0.932f, 0.0f, 0.36245f}},      // setting in -x
        {0.5f, {0.11104f, -0.93714f, 0.33083f}}, // below the horizon
        {6.0f, {0.932f, 0.0f, 0.36245f}},        // rising in +x
    };
    for (const Case& c : cases) {
        Environment e;
        e.hour = c.hour;
        expectVec(e.sunDirection(), c.sun, 1e-4f, std::to_string(c.hour).c_str());
        EXPECT_NEAR(glm::length(e.sunDirection()), 1.0f, 1e-5f);
    }
}

TEST(SunModel, DaylightRisesFromNightToFullDay) {
    // Daylight follows the sun's height, so 6 and 18, both with the sun on the horizon, share one
    // value. It is already full at 8 and stays so through 16.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {3.0f, 0.0f}, {6.0f, 0.28577f}, {18.0f, 0.28577f},
                                             {8.0f, 1.0f}, {12.0f, 1.0f}, {16.0f, 1.0f}, {23.0f, 0.0f}};
    for (auto [hour, daylight] : cases) {
        Environment e;
        e.hour = hour;
        EXPECT_NEAR(e.daylight(), daylight, 1e-3f) << hour;
    }
    Environment morning, evening;
    morning.hour = 6.5f;
    evening.hour = 5.5f;
    // The two hours lie half an hour to each side of 6.0, which checks that daylight is climbing
    // there and not merely different.
    EXPECT_GT(morning.daylight(), evening.daylight());
}

TEST(RenderAtmosphere, ClearNoonLightsFromTheSunWithoutStarsOrMoon) {
    RenderEnv env;
    // The second argument is the strength of the lightning flash; 0 leaves the light unchanged.
    clearAt(12.0f).renderEnv(env, 0.0f);
    expectVec(env.sunDir, {0.0f, 0.94386f, 0.33035f}, 1e-4f, "sunDir");
    expectVec(env.skySunDir, {0.0f, 0.94386f, 0.33035f}, 1e-4f, "skySunDir");
    EXPECT_FLOAT_EQ(env.stars, 0.0f);
    EXPECT_FLOAT_EQ(env.moonDisc.a, 0.0f);
    EXPECT_NEAR(env.sunDisc.a, 1.0f, 1e-5f);
    EXPECT_NEAR(env.ambient, 1.0f, 1e-5f);
    EXPECT_NEAR(env.fogDensity, 0.012f, 1e-6f);
    // Full day, no glow at noon: the plain daytime colours.
    expectVec(env.sunColor, {1.35f, 1.25f, 1.1f}, 1e-3f, "sunColor");
    expectVec(env.skyColor, {0.55f, 0.62f, 0.75f}, 1e-3f, "skyColor");
    // Half a turn at hour 12, in radians.
    EXPECT_NEAR(env.skyTurn, 3.14159f, 1e-4f);
}

TEST(RenderAtmosphere, ClearMidnightLightsFromTheMoonUnderFullStars) {
    RenderEnv env;
    clearAt(0.0f).renderEnv(env, 0.0f);
    // At night the light comes from the moon, exactly opposite the sun: the sun at hour 0 points
    // to (0, -0.94386, 0.33035), and each sign is reversed here.
    expectVec(env.sunDir, {0.0f, 0.94386f, -0.33035f}, 1e-4f, "sunDir");
    expectVec(env.moonDir, {0.0f, 0.94386f, -0.33035f}, 1e-4f, "moonDir");
    EXPECT_NEAR(env.stars, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(env.sunDisc.a, 0.0f);
    EXPECT_NEAR(env.moonDisc.a, 1.0f, 1e-5f);  // V = 1 with a clear sky
    EXPECT_NEAR(env.ambient, 0.55f, 1e-5f);
    EXPECT_LT(env.skyColor.b, 0.1f);
}

TEST(RenderAtmosphere, DuskGlowTintsTheSunWarm) {
    RenderEnv dusk, noon;
    clearAt(18.0f).renderEnv(dusk, 0.0f);
    clearAt(12.0f).renderEnv(noon, 0.0f);
    // The sun disc reddens and the light turns orange at sunset.
    EXPECT_LT(dusk.sunDisc.z, 0.2f);
    // The ratio of red to blue measures the tint whatever the brightness. Noon gives 1.35 / 1.1 =
    // 1.23, just under its limit of 1.3.
    EXPECT_GT(dusk.sunColor.r / dusk.sunColor.b, 3.0f);
    EXPECT_LT(noon.sunColor.r / noon.sunColor.b, 1.3f);
    EXPECT_GT(dusk.skyColor.r, dusk.skyColor.b);
}

TEST(RenderAtmosphere, HeavyStormHidesSunStarsAndDarkensTheLight) {
    Environment storm = clearAt(12.0f);
    storm.clouds = storm.rain = storm.storm = 1.0f;
    RenderEnv dark, clear;
    storm.renderEnv(dark, 0.0f);
    clearAt(12.0f).renderEnv(clear, 0.0f);
    // Clouds of 1 count as 0.95, so 1 - 0.82 * 0.95 = 0.221 of the clear sunlight is left.
    // Dividing by the clear value cancels the base colour.
    EXPECT_NEAR(dark.sunColor.r / clear.sunColor.r, 1.0f - 0.82f * 0.95f, 1e-4f);  // overcast clamped at 0.95
    EXPECT_FLOAT_EQ(dark.sunDisc.a, 0.0f);
    // The same storm at midnight, when a clear sky would show full stars and a full moon disc.
    storm.hour = 0.0f;
    storm.renderEnv(dark, 0.0f);
    EXPECT_FLOAT_EQ(dark.stars, 0.0f);
    EXPECT_FLOAT_EQ(dark.moonDisc.a, 0.0f);
}

TEST(RenderAtmosphere, SnowWhitensFogAndLightningBrightensEverything) {
    Environment e = clearAt(13.0f);
    RenderEnv plain, snowy, flash;
    e.renderEnv(plain, 0.0f);
    e.snow = 1.0f;
    e.renderEnv(snowy, 0.0f);
    EXPECT_NEAR(snowy.ambient, plain.ambient * 1.25f, 1e-5f);
    EXPECT_NEAR(snowy.fogDensity, plain.fogDensity + 0.02f, 1e-6f);
    EXPECT_FLOAT_EQ(snowy.stars, 0.0f);
    // Full snow mixes 60 % of a fixed 0.82 with 40 % of the fog colour the same hour has without
    // snow.
    EXPECT_NEAR(snowy.fogColor.r, 0.82f * 0.6f + 0.4f * plain.fogColor.r, 1e-4f);

    // Snow goes back to 0 so that the flash is compared with the plain frame. The flash adds fixed
    // amounts, while snow multiplies the ambient light.
    e.snow = 0.0f;
    e.renderEnv(flash, 1.0f);
    EXPECT_NEAR(flash.ambient, plain.ambient + 0.6f, 1e-5f);
    expectVec(flash.skyColor, plain.skyColor + glm::vec3(0.525f, 0.56f, 0.7f), 1e-5f, "sky");
    expectVec(flash.sunColor, plain.sunColor + glm::vec3(0.8f, 0.85f, 1.1f), 1e-5f, "sun");
}

TEST(WeatherPresets, EachRowSetsItsWeatherAndKeepsClockWindDirectionAndSwitches) {
    struct Row {
        const char* name;
        float clouds, rain, storm, wind, fog, snow;
    };
    // The row order is the preset number, which is also the index given to applyPreset and
    // weatherPresetName.
    const Row rows[kWeatherPresetCount] = {
        {"Soleado", 0.1f, 0, 0, 0.2f, 0, 0},          {"Nublado", 0.75f, 0, 0, 0.4f, 0.1f, 0},
        {"Lluvia", 0.9f, 0.6f, 0, 0.35f, 0.2f, 0},    {"Tormenta", 1, 1, 0.8f, 0.85f, 0.25f, 0},
        {"Niebla", 0.6f, 0, 0, 0.05f, 0.85f, 0},      {"Noche despejada", 0.05f, 0, 0, 0.1f, 0, 0},
        {"Atardecer", 0.25f, 0, 0, 0.2f, 0.05f, 0},   {"Nevada", 0.75f, 0, 0, 0.3f, 0.12f, 0.8f},
    };
    for (int p = 0; p < kWeatherPresetCount; ++p) {
        Environment e;
        // A daytime hour, because the sunny preset moves the clock at night. The other values
        // differ from what a preset would plausibly write, so an overwrite shows.
        e.hour = 10.0f;
        e.daySpeed = 3.0f;
        e.windDir = 123.0f;
        e.echo = false;
        e.keepOnMapChange = true;
        e.applyPreset(p);
        const Row& r = rows[p];
        EXPECT_STREQ(weatherPresetName(p), r.name);
        EXPECT_FLOAT_EQ(e.clouds, r.clouds) << p;
        EXPECT_FLOAT_EQ(e.rain, r.rain) << p;
        EXPECT_FLOAT_EQ(e.storm, r.storm) << p;
        EXPECT_FLOAT_EQ(e.wind, r.wind) << p;
        EXPECT_FLOAT_EQ(e.fog, r.fog) << p;
        EXPECT_FLOAT_EQ(e.snow, r.snow) << p;
        EXPECT_FLOAT_EQ(e.daySpeed, 3.0f) << p;
        EXPECT_FLOAT_EQ(e.windDir, 123.0f) << p;
        EXPECT_FALSE(e.echo);
        EXPECT_TRUE(e.keepOnMapChange);
        // Only presets 5 and 6 set a time of their own; the others leave 10.0 alone.
        const float hour = p == 5 ? 0.5f : p == 6 ? 17.5f : 10.0f;
        EXPECT_FLOAT_EQ(e.hour, hour) << p;
    }
}

TEST(WeatherPresets, SunnyMovesOnlyANightHourAndUnknownPresetsDoNothing) {
    // An hour outside the day is moved to 13. 18.0 still counts as day while 18.5 does not, and
    // 6.5 is moved although the sun is already up.
    const std::pair<float, float> sunny[] = {{20.0f, 13.0f}, {10.0f, 10.0f}, {6.5f, 13.0f}, {18.0f, 18.0f}, {18.5f, 13.0f}};
    for (auto [before, after] : sunny) {
        Environment e;
        e.hour = before;
        e.applyPreset(0);
        EXPECT_FLOAT_EQ(e.hour, after) << before;
    }
    // 8 is the first number past the eight presets; negative and very large ones must be ignored
    // as well, with an empty name.
    for (int bad : {8, -1, 1000}) {
        Environment e;
        e.clouds = 0.42f;
        e.hour = 3.0f;
        e.applyPreset(bad);
        EXPECT_FLOAT_EQ(e.clouds, 0.42f);
        EXPECT_FLOAT_EQ(e.hour, 3.0f);
        EXPECT_STREQ(weatherPresetName(bad), "");
    }
}

TEST(WindVector, StrengthTimesSevenAlongTheDirection) {
    Environment e;
    e.wind = 0.5f;
    e.windDir = 90.0f;
    // 0.5 * 7 = 3.5. Direction 0 points along +x and 90 along +z; the tolerance absorbs the
    // rounding of the cosine at 90 degrees.
    expectVec(e.windVector(), {0.0f, 0.0f, 3.5f}, 1e-5f, "90");
    e.windDir = 0.0f;
    e.wind = 1.0f;
    expectVec(e.windVector(), {7.0f, 0.0f, 0.0f}, 1e-5f, "0");
}
