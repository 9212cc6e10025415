// God mode's tool table and the cinema path's arithmetic, without a World.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "god/GodTools.h"

// Plain function calls check the tool table and then the arithmetic behind a camera path, with no
// state carried from one test to the next. The table is read by category index, including indexes
// outside its range. The path tests cover the easing of time, the choice of the nearest equivalent
// yaw and the blending of keyframes into one pose.
TEST(GodToolTable, CategoriesHoldTheirCountsAndTheirRowsInOrder) {
    struct Case {
        int category;
        int count;
        const char* name;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {0, 6, "MANOS", "AGARRAR", "MOTOSIERRA"},  {1, 6, "GENTE", "CIVIL", "GUERRA"},
        {2, 8, "PODERES", "RAYO", "LLUVIA DE SANGRE"}, {3, 5, "TRAMPAS", "TRITURADORA", "BARRIL"},
        {4, 3, "MENTE", "MIEDO", "CALMA"},         {5, 7, "ANIMALES", "CIERVO", "OSO"},
    };
    int total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(godToolCount(c.category), c.count);
        EXPECT_STREQ(godCategoryName(c.category), c.name);
        const auto rows = godTools(c.category);
        ASSERT_EQ(int(rows.size()), c.count);
        EXPECT_STREQ(rows.front().name, c.first);
        EXPECT_STREQ(rows.back().name, c.last);
        for (const GodTool& row : rows) EXPECT_GT(std::string(row.description).size(), 10u);
        total += c.count;
    }
    // The sum is 6 + 6 + 8 + 5 + 3 + 7.
    EXPECT_EQ(total, 35);
    // An index outside 0 to 5 gives a count of zero, no rows and an empty name. The name must not
    // be null, since comparing null with an empty string would fail here.
    for (int outside : {-1, 6, 100}) {
        EXPECT_EQ(godToolCount(outside), 0);
        EXPECT_TRUE(godTools(outside).empty());
        EXPECT_STREQ(godCategoryName(outside), "");
    }
}

// Playback keeps u in 0..1 (the time stops at the end of the path).
TEST(CinemaPath, EasingStartsAndEndsSlowAndStepsWhereItsPiecesMeet) {
    struct Case {
        float u, s;
    };
    // Three formulas are sampled: u² / 0.3 below 0.15, (u - 0.075) / 0.85 from 0.15 to 0.85
    // inclusive, and 1 - (1 - u)² / 0.3 above. At 0.15 the middle one gives about 0.0882, while
    // just below it the first gives about 0.0749.
    const Case cases[] = {
        {0.0f, 0.0f},          {0.1f, 0.01f / 0.3f},   {0.1499f, 0.1499f * 0.1499f / 0.3f},
        {0.15f, 0.075f / 0.85f}, {0.5f, 0.5f},          {0.85f, 0.775f / 0.85f}, {0.8501f, 1.0f - 0.1499f * 0.1499f / 0.3f},
        {0.95f, 1.0f - 0.0025f / 0.3f}, {1.0f, 1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(cinemaEase(c.u), c.s, 1e-4f) << "u=" << c.u;
    // The pieces do not meet: steps of about 1.3 % at each end of the middle piece.
    EXPECT_GT(cinemaEase(0.15f) - cinemaEase(0.1499f), 0.01f);
    EXPECT_GT(cinemaEase(0.8501f) - cinemaEase(0.85f), 0.01f);
}

TEST(CinemaPath, YawTakesTheShortWayRound) {
    // The first angle is moved by whole turns until it is within half a turn of the second: -3 +
    // 6.28318 = 3.28318, only 0.28 from 3.
    EXPECT_NEAR(unwrapYawToward(-3.0f, 3.0f), 3.28318f, 1e-5f);
    EXPECT_NEAR(unwrapYawToward(3.0f, -3.0f), -3.28318f, 1e-5f);
    EXPECT_NEAR(unwrapYawToward(1.0f, 0.5f), 1.0f, 1e-6f);
    // More than one turn may have to come off: 20 less three turns is about 1.15.
    EXPECT_NEAR(unwrapYawToward(20.0f, 0.0f), 20.0f - 3.0f * 6.28318f, 1e-4f);
}

TEST(CinemaPath, PoseRunsFromTheFirstKeyToTheLastThroughTheMiddleOnes) {
    const std::vector<CinemaKeyframe> keys = {
        {{0.0f, 2.0f, 0.0f}, 0.0f, 0.0f, 60.0f},
        {{10.0f, 4.0f, 0.0f}, 1.0f, -0.5f, 80.0f},
        {{20.0f, 2.0f, 10.0f}, 2.0f, 0.5f, 40.0f},
    };
    const CinemaKeyframe start = cinemaPose(keys, 0.0f);
    // With three keys, half-way along the path falls exactly on the middle key, so its position
    // and yaw must come back unchanged.
    const CinemaKeyframe middle = cinemaPose(keys, 0.5f);
    const CinemaKeyframe end = cinemaPose(keys, 1.0f);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(start.position[c], keys[0].position[c], 1e-5f);
        EXPECT_NEAR(middle.position[c], keys[1].position[c], 1e-5f);
        EXPECT_NEAR(end.position[c], keys[2].position[c], 1e-5f);
    }
    EXPECT_NEAR(middle.yaw, 1.0f, 1e-5f);
    EXPECT_NEAR(end.fov, 40.0f, 1e-4f);
    // Between two keys the spline passes through, not along a straight line.
    const CinemaKeyframe quarter = cinemaPose(keys, 0.25f);
    // Half-way between the heights 2 and 4 is 3, so a value above 3 shows the curve.
    EXPECT_GT(quarter.position.y, 3.0f);
}

TEST(CinemaPath, PitchAndFieldOfViewStayInTheirRanges) {
    // Overshooting keys: the spline would leave the ranges between them.
    const std::vector<CinemaKeyframe> keys = {
        {{0.0f, 0.0f, 0.0f}, 0.0f, -1.5f, 15.0f},
        {{1.0f, 0.0f, 0.0f}, 0.0f, 1.5f, 110.0f},
        {{2.0f, 0.0f, 0.0f}, 0.0f, 1.5f, 110.0f},
        {{3.0f, 0.0f, 0.0f}, 0.0f, -1.5f, 15.0f},
    };
    // The 101 samples include both ends, where the keys sit exactly on the limits.
    for (int i = 0; i <= 100; ++i) {
        const CinemaKeyframe pose = cinemaPose(keys, float(i) / 100.0f);
        EXPECT_GE(pose.pitch, -1.5f);
        EXPECT_LE(pose.pitch, 1.5f);
        EXPECT_GE(pose.fov, 15.0f);
        EXPECT_LE(pose.fov, 110.0f);
    }
}
