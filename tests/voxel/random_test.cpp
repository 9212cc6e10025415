// The generator and the hash are part of the game's behaviour: a changed value
// changes every map layout and every model colour. These golden values pin them.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "voxel/FxRandom.h"
#include "voxel/Random.h"

TEST(Rng, StartsAtCoffeeAndFollowsXorshift13_7_17) {
    // Copy the global so this test does not disturb other draws.
    uint64_t s = rng();
    EXPECT_EQ(s, 0xC0FFEEull);
    const uint64_t expected[5] = {0x305e1ea4214591ull, 0xd0fb1e9b3f3e435aull, 0xe15234f95c03a95cull,
                                  0xac0d33b32966790eull, 0x4a0a1324b573367cull};
    for (const uint64_t e : expected) EXPECT_EQ(rngStep(s), e);
    EXPECT_EQ(s, expected[4]);
}

TEST(Rng, FloatTakesBits16To39) {
    uint64_t s = 0xC0FFEE;
    const float expected[5] = {0.11969190835952759f, 0.6064337491989136f, 0.9740602374076843f,
                               0.6998504400253296f, 0.14339369535446167f};
    for (const float e : expected) EXPECT_FLOAT_EQ(rngFloat(s), e);

    // All ones in bits 16..39 gives the largest value, 1 - 2^-24, never 1.
    uint64_t probe = 0;
    for (int i = 0; i < 1000; ++i) {
        probe = 0x9E3779B97F4A7C15ull * uint64_t(i + 1);
        const float f = rngFloat(probe);
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
    }
}

TEST(Rng, RandomChanceEdgesAndOneStepPerCall) {
    uint64_t a = 12345, b = 12345;
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(randomChance(a, 0.0f));
        rngStep(b);
        EXPECT_EQ(a, b);
        EXPECT_TRUE(randomChance(a, 1.0f));
        rngStep(b);
        EXPECT_EQ(a, b);
        EXPECT_FALSE(randomChance(a, -3.0f));
        EXPECT_TRUE(randomChance(a, 2.0f));
        rngStep(b);
        rngStep(b);
    }
}

TEST(Rng, NonZeroStateNeverBecomesZero) {
    uint64_t s = 1;
    for (int i = 0; i < 100000; ++i) ASSERT_NE(rngStep(s), 0u);
}

TEST(Rng, ModDrawUsesLow32BitsOfStateShifted16) {
    uint64_t a = 0xC0FFEE, b = 0xC0FFEE;
    for (int i = 0; i < 50; ++i) {
        const uint32_t n = uint32_t(i + 1) * 7u;
        const uint64_t next = rngStep(b);
        EXPECT_EQ(rngMod(a, n), uint32_t(next >> 16) % n);
    }
}

// Every map draws its seed from the next value, so two maps built one after the
// other, with nothing drawn in between, still get different seeds.
TEST(Rng, MapSeedsComeFromTheNextValueAndStayInRange) {
    const uint64_t saved = rng();
    rng() = 0xC0FFEE;
    uint64_t expected = 0xC0FFEE;
    uint32_t previous = 0;
    for (int i = 0; i < 200; ++i) {
        const uint32_t seed = drawMapSeed();
        EXPECT_EQ(seed, uint32_t(rngStep(expected) >> 16) % 1000000u + 1u);
        EXPECT_EQ(rng(), expected);
        EXPECT_GE(seed, 1u);
        EXPECT_LE(seed, 1000000u);
        EXPECT_NE(seed, previous);
        previous = seed;
    }
    rng() = saved;
}

TEST(Rng, RandomUnitVectorsAreUnitAndCoverTheSphereEvenly) {
    uint64_t state = 0xD1CEu;
    glm::vec3 sum(0.0f);
    int upper = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const glm::vec3 u = randomUnitVector(state);
        ASSERT_NEAR(glm::length(u), 1.0f, 1e-6f);
        sum += u;
        upper += u.y > 0.5f ? 1 : 0;
    }
    EXPECT_LT(glm::length(sum) / kDraws, 0.02f);
    EXPECT_NEAR(float(upper) / kDraws, 0.25f, 0.02f);  // a cap of a quarter of the sphere's area

    // The shared generator by default; three draws a try.
    const uint64_t saved = rng();
    rng() = 0xC0FFEE;
    uint64_t same = 0xC0FFEE;
    EXPECT_EQ(randomUnitVector(), randomUnitVector(same));
    EXPECT_EQ(rng(), same);
    rng() = saved;
}

// The direction is the first try of three `rngFloat` draws mapped to 2u - 1
// that lands in the ball and off its centre, divided by its length: the same
// bits and the generator left at the same place, whatever arithmetic the
// function uses inside (every direction of the game's effects comes from here).
TEST(Rng, RandomUnitVectorIsTheFirstFittingTryToTheBit) {
    const uint64_t seeds[] = {1u, 0xC0FFEEu, 0xD1CEu, 0x123456789ABCDEFull, 0xFFFFFFFFFFFFFFFFull, 0x8000000000000000ull};
    for (const uint64_t seed : seeds) {
        uint64_t reference = seed;
        uint64_t state = seed;
        for (int i = 0; i < 2000; ++i) {
            glm::vec3 p;
            float l = 0.0f;
            do {
                p.x = 2.0f * rngFloat(reference) - 1.0f;
                p.y = 2.0f * rngFloat(reference) - 1.0f;
                p.z = 2.0f * rngFloat(reference) - 1.0f;
                l = glm::dot(p, p);
            } while (!(l > 1e-4f && l <= 1.0f));
            const glm::vec3 expected = p / std::sqrt(l);
            const glm::vec3 got = randomUnitVector(state);
            ASSERT_EQ(got, expected) << "seed " << seed << " draw " << i;
            ASSERT_EQ(state, reference) << "seed " << seed << " draw " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// The looks-only source
// ---------------------------------------------------------------------------

// Every helper keeps to its range and spreads its draws evenly over it: ten
// bins each within a tenth of their share, the mean within 1 % of the width.
TEST(FxRng, DrawsStayInTheirRangesAndSpreadEvenly) {
    struct Case {
        float lo, hi;
    };
    const Case cases[] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {0.012f, 0.03f}, {3.0f, 9.0f}, {0.0f, 6.28f}, {-0.06f, 0.06f}};
    constexpr int kDraws = 40000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << ")");
        FxRng source{0x1234u};
        int bins[10] = {};
        double sum = 0.0;
        for (int i = 0; i < kDraws; ++i) {
            const float x = rngRange(source, c.lo, c.hi);
            ASSERT_GE(x, c.lo);
            ASSERT_LE(x, c.hi);  // lo + width * u may round up to hi for u just under 1
            const int bin = std::min(int((x - c.lo) / (c.hi - c.lo) * 10.0f), 9);
            bins[bin] += 1;
            sum += x;
        }
        for (int b = 0; b < 10; ++b) EXPECT_NEAR(bins[b], kDraws / 10, kDraws / 100) << "bin " << b;
        EXPECT_NEAR(sum / kDraws, 0.5 * (c.lo + c.hi), 0.01 * (c.hi - c.lo));
    }
    // The float itself never reaches 1; chance edges as on the game's generator.
    FxRng source{};
    for (int i = 0; i < 100000; ++i) ASSERT_LT(rngFloat(source), 1.0f);
    const uint64_t before = source.counter;
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(randomChance(source, 0.0f));
        EXPECT_FALSE(randomChance(source, -3.0f));
        EXPECT_TRUE(randomChance(source, 1.0f));
        EXPECT_TRUE(randomChance(source, 2.0f));
    }
    EXPECT_EQ(source.counter, before + 800u * kFxGamma);  // one step a call
}

// A draw hangs on the counter alone, never on what the previous draw gave:
// the k-th value after a start at c is the mixer of c + k times the step, and
// neighbouring values are uncorrelated.
TEST(FxRng, EachDrawHangsOnTheCounterOnly) {
    const uint64_t starts[] = {0u, 1u, 0xC0FFEEu, 0xFFFFFFFFFFFFFFFFull};
    for (const uint64_t start : starts) {
        FxRng source{start};
        for (uint64_t k = 1; k <= 1000; ++k) {
            const uint64_t expected = fxMix(start + k * kFxGamma);
            ASSERT_EQ(rngStep(source), expected) << "start " << start << " draw " << k;
        }
    }
    FxRng source{77u};
    constexpr int kDraws = 100000;
    double sx = 0.0, sxx = 0.0, sxy = 0.0;
    float previous = rngFloat(source) - 0.5f;
    for (int i = 0; i < kDraws; ++i) {
        const float x = rngFloat(source) - 0.5f;
        sx += x;
        sxx += double(x) * x;
        sxy += double(x) * previous;
        previous = x;
    }
    const double variance = sxx / kDraws - (sx / kDraws) * (sx / kDraws);
    EXPECT_NEAR(variance, 1.0 / 12.0, 0.002);
    EXPECT_LT(std::fabs(sxy / kDraws / variance), 0.01) << "neighbouring draws correlate";
}

// Directions are unit, their mean is the centre, every octant gets an eighth
// and a quarter-area cap a quarter; on a uniform sphere each coordinate is
// itself uniform in [-1, 1], so ten bins per axis hold a tenth each (a wrong
// quarter turn or a wrong radius shows up here). Each direction takes one draw:
// its z is 2u - 1 of that draw as rngFloat makes u, its angle around z comes
// from the draw's top 24 bits.
TEST(FxRng, UnitVectorsAreUnitAndCoverTheSphereEvenly) {
    FxRng source{0xD1CEu};
    glm::vec3 sum(0.0f);
    int upper = 0;
    int octants[8] = {};
    int bins[3][10] = {};
    constexpr int kDraws = 40000;
    constexpr double kQuarter = 1.5707963267948966;
    for (int i = 0; i < kDraws; ++i) {
        const uint64_t c = source.counter;
        const glm::vec3 u = randomUnitVector(source);
        ASSERT_NEAR(glm::length(u), 1.0f, 1e-6f);
        sum += u;
        upper += u.y > 0.5f ? 1 : 0;
        octants[(u.x > 0.0f ? 1 : 0) + (u.y > 0.0f ? 2 : 0) + (u.z > 0.0f ? 4 : 0)] += 1;
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_GE(u[axis], -1.0f);
            ASSERT_LE(u[axis], 1.0f);
            bins[axis][std::clamp(int((u[axis] + 1.0f) * 5.0f), 0, 9)] += 1;
        }

        ASSERT_EQ(source.counter, c + kFxGamma) << "draw " << i;
        FxRng reference{c};
        const uint64_t bits = fxMix(c + kFxGamma);
        EXPECT_EQ(u.z, 2.0f * rngFloat(reference) - 1.0f) << "draw " << i;
        const double turn = double(bits >> 40) / 16777216.0;  // 0..1 of a whole turn
        const double angle = std::atan2(double(u.y), double(u.x));
        const double expected = (turn - 0.125) * 4.0 * kQuarter;  // quarters start at -pi/4
        const double off = std::remainder(angle - expected, 4.0 * kQuarter);
        if (std::hypot(u.x, u.y) > 1e-3f) { ASSERT_NEAR(off, 0.0, 1e-5) << "draw " << i; }
    }
    EXPECT_LT(glm::length(sum) / kDraws, 0.015f);
    EXPECT_NEAR(float(upper) / kDraws, 0.25f, 0.01f);
    for (int o = 0; o < 8; ++o) EXPECT_NEAR(octants[o], kDraws / 8, kDraws / 80) << "octant " << o;
    for (int axis = 0; axis < 3; ++axis)
        for (int b = 0; b < 10; ++b) EXPECT_NEAR(bins[axis][b], kDraws / 10, kDraws / 100) << "axis " << axis << " bin " << b;
}

// A reset puts the source back at its start, so the same run draws the same
// looks; neither drawing nor resetting touches the game's generator.
TEST(FxRng, ResetRepeatsTheSequenceAndLeavesTheGameGeneratorAlone) {
    const FxRng saved = fxRng();
    const uint64_t game = rng();
    const auto run = [] {
        std::vector<float> out;
        FxRng& looks = fxRng();
        for (int i = 0; i < 50; ++i) {
            out.push_back(rngFloat(looks));
            out.push_back(rngRange(looks, -2.0f, 5.0f));
            out.push_back(randomChance(looks, 0.3f) ? 1.0f : 0.0f);
            const glm::vec3 u = randomUnitVector(looks);
            out.insert(out.end(), {u.x, u.y, u.z});
        }
        return out;
    };
    resetFxRng();
    EXPECT_EQ(fxRng().counter, 0u);
    const std::vector<float> first = run();
    EXPECT_NE(fxRng().counter, 0u);
    resetFxRng();
    EXPECT_EQ(run(), first);
    EXPECT_EQ(rng(), game);
    fxRng() = saved;
}

TEST(VoxelHash, GoldenValues) {
    struct Case { int x, y, z; uint32_t key; int unit16; };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {1, 2, 3, 0, 5854},
        {-1, -5, 7, 123456789u, 5220},
        {100, 200, 300, 7u * 2654435761u, 23531},
        {5, 0, 0, 0, 18940},
        {2, 3, 4, 9u * 2654435761u, 11776},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z << " key " << c.key);
        EXPECT_FLOAT_EQ(voxelHash(c.x, c.y, c.z, c.key), float(c.unit16) / 65535.0f);
    }
}

TEST(VoxelHash, StaysInUnitRange) {
    for (int x = -20; x < 20; ++x)
        for (int z = -20; z < 20; ++z) {
            const float u = voxelHash(x, x * z, z, uint32_t(x * 31 + z));
            ASSERT_GE(u, 0.0f);
            ASSERT_LE(u, 1.0f);
        }
}

TEST(JitterColor, GoldenAndEdges) {
    // Seed 9 at cell (2, 3, 4): u = 11776 / 65535.
    const float u = 11776.0f / 65535.0f;
    const float f = 1.0f + 0.1f * (2.0f * u - 1.0f);
    const glm::vec3 c = jitterColor({0.5f, 0.4f, 0.3f}, 2, 3, 4, 9, 0.1f);
    EXPECT_FLOAT_EQ(c.x, 0.5f * f);
    EXPECT_FLOAT_EQ(c.y, 0.4f * f);
    EXPECT_FLOAT_EQ(c.z, 0.3f * f);
    EXPECT_NEAR(f, 0.93593804f, 1e-6f);

    // Amplitude 0 returns the base, clamped to 0..1.
    const glm::vec3 flat = jitterColor({1.5f, -0.2f, 0.25f}, 7, 8, 9, 3, 0.0f);
    EXPECT_EQ(flat, glm::vec3(1.0f, 0.0f, 0.25f));
}
