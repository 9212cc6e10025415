// The inline sine and cosine of the box-instance builders against the library's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/FastTrig.h"

TEST(FastTrig, MatchesTheLibraryInEveryQuarterAndFarOut) {
    // Quarter edges, both signs, the reduction's rounding points and arguments
    // of fish that have swum for hours.
    const float angles[] = {0.0f,    -0.0f,    0.3f,      0.7853981f, 0.7853982f, 1.5707963f, 2.3561945f, 3.1415927f,
                            -1.0f,   -2.5f,    -3.1415927f, 4.712389f, 5.5f,      -6.2831855f, 10.0f,    100.5f,
                            -777.7f, 4321.1f,  12345.67f, -98765.4f, 1.0e6f, -1.4e7f};
    for (const float x : angles) {
        const SinCos v = sinCos(x);
        EXPECT_NEAR(v.s, std::sin(double(x)), 3.0e-7f) << x;
        EXPECT_NEAR(v.c, std::cos(double(x)), 3.0e-7f) << x;
    }
    float worst = 0.0f;
    for (int i = -200000; i <= 200000; ++i) {
        const float x = float(i) * 0.00371f;
        const SinCos v = sinCos(x);
        worst = std::max({worst, std::fabs(v.s - float(std::sin(double(x)))), std::fabs(v.c - float(std::cos(double(x))))});
    }
    EXPECT_LT(worst, 3.0e-7f);
}

TEST(FastTrig, SmallAnglesNeedNoReduction) {
    for (float r = -0.7854f; r <= 0.7854f; r += 0.001f) {
        const SinCos v = smallSinCos(r);
        EXPECT_NEAR(v.s, std::sin(double(r)), 2.0e-7f) << r;
        EXPECT_NEAR(v.c, std::cos(double(r)), 2.0e-7f) << r;
    }
}

TEST(FastTrig, ArgumentsWithoutAnAngleCountAsZero) {
    for (const float x : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(), 3.0e7f, -1.0e20f}) {
        const SinCos v = sinCos(x);
        EXPECT_EQ(v.s, 0.0f) << x;
        EXPECT_EQ(v.c, 1.0f) << x;
    }
}

TEST(FastTrig, FloatReductionHoldsForAnglesThatGrowWithTime) {
    // Up to 10^5 rad (a fish wiggling for well over an hour) it stays close to
    // the library; further out the error follows the spacing of floats at x.
    const struct { float from, to, step, tolerance; } ranges[] = {
        {-200.0f, 200.0f, 0.00371f, 3.0e-7f},
        {-12000.0f, 12000.0f, 0.137f, 6.0e-7f},
        {-1.0e5f, 1.0e5f, 1.31f, 4.0e-6f},
    };
    for (const auto& range : ranges) {
        float worst = 0.0f;
        for (float x = range.from; x <= range.to; x += range.step) {
            const SinCos v = floatSinCos(x);
            worst = std::max({worst, std::fabs(v.s - float(std::sin(double(x)))), std::fabs(v.c - float(std::cos(double(x))))});
        }
        EXPECT_LT(worst, range.tolerance) << range.to;
    }
    for (const float x : {2.5e5f, -1.0e6f, 4.0e6f}) {
        const SinCos v = floatSinCos(x);
        EXPECT_NEAR(v.s, std::sin(double(x)), 1.0e-7f * std::fabs(x)) << x;
        EXPECT_NEAR(v.c, std::cos(double(x)), 1.0e-7f * std::fabs(x)) << x;
    }
    for (const float x : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 5.0e6f, -1.0e9f}) {
        const SinCos v = floatSinCos(x);
        EXPECT_EQ(v.s, 0.0f) << x;
        EXPECT_EQ(v.c, 1.0f) << x;
    }
}

TEST(FastTrig, Atan2StaysCloseToTheLibraryAllRound) {
    // Every octant and its edges, at lengths from tiny to large; the result is
    // compared with the exact angle, so near ±π a float's own spacing counts.
    float worst = 0.0f;
    for (const double r : {1.0e-30, 1.0e-3, 1.0, 37.0, 1.0e30})
        for (int i = 0; i < 20000; ++i) {
            const double th = -3.141592653589793 + 6.283185307179586 * (double(i) + 0.5) / 20000.0;
            const float y = float(r * std::sin(th)), x = float(r * std::cos(th));
            double e = std::fabs(double(fastAtan2(y, x)) - std::atan2(double(y), double(x)));
            worst = std::max(worst, float(std::min(e, 6.283185307179586 - e)));
        }
    EXPECT_LT(worst, 3.0e-7f);
    // The axes, the diagonals, signed zeros and the arguments the library rules on.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][2] = {{0.0f, 1.0f},  {-0.0f, 1.0f},  {0.0f, -1.0f}, {-0.0f, -1.0f}, {1.0f, 0.0f},
                              {-1.0f, 0.0f}, {1.0f, 1.0f},   {-1.0f, -1.0f}, {1.0f, -1.0f}, {0.0f, 0.0f},
                              {-0.0f, -0.0f}, {inf, 1.0f},   {1.0f, -inf},  {inf, inf},    {2.0f, 3.0e38f}};
    for (const auto& c : cases) {
        const float got = fastAtan2(c[0], c[1]), want = std::atan2(c[0], c[1]);
        EXPECT_NEAR(got, want, 3.0e-7f) << c[0] << ", " << c[1];
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << c[0] << ", " << c[1];
    }
    EXPECT_TRUE(std::isnan(fastAtan2(nan, 1.0f)));
    EXPECT_TRUE(std::isnan(fastAtan2(1.0f, nan)));
}
