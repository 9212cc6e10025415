// The inline sine and cosine of the box-instance builders against the library's.
#include <gtest/gtest.h>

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
