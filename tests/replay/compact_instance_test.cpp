// The 40-byte replay form of an instanced box: half-float rounding and the
// packing round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "replay/CompactInstance.h"

namespace {

struct HalfCase {
    const char* name;
    float value;
    uint16_t half;
};

// Rounding is to nearest with ties away from zero (not to even).
const HalfCase kHalfCases[] = {
    {"zero", 0.0f, 0x0000},
    {"negative zero", -0.0f, 0x8000},
    {"one", 1.0f, 0x3C00},
    {"minus two", -2.0f, 0xC000},
    {"largest half", 65504.0f, 0x7BFF},
    {"just below the overflow tie", 65519.996f, 0x7BFF},
    {"overflow tie goes to infinity", 65520.0f, 0x7C00},
    {"huge negative", -1.0e9f, 0xFC00},
    {"infinity", std::numeric_limits<float>::infinity(), 0x7C00},
    {"tie above one rounds away", 1.0f + 1.0f / 2048.0f, 0x3C01},
    {"tie below minus one rounds away", -(1.0f + 1.0f / 2048.0f), 0xBC01},
    {"tie of an odd mantissa rounds away", 1.0f + 3.0f / 2048.0f, 0x3C02},
    {"smallest normal", 6.1035156e-5f, 0x0400},
    {"smallest subnormal", 5.9604645e-8f, 0x0001},
    {"half the smallest subnormal ties away", 2.9802322e-8f, 0x0001},
    {"below half the smallest subnormal", 2.9e-8f, 0x0000},
    {"subnormal rounding carries into the normal range", 6.1033e-5f, 0x0400},
    {"a third", 1.0f / 3.0f, 0x3555},
};

} // namespace

TEST(HalfFloat, ConvertsWithTiesAwayFromZero) {
    for (const HalfCase& c : kHalfCases) EXPECT_EQ(floatToHalf(c.value), c.half) << c.name;
}

TEST(HalfFloat, NanStaysNan) {
    const uint16_t h = floatToHalf(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(h & 0x7C00, 0x7C00);
    EXPECT_NE(h & 0x03FF, 0);
    EXPECT_TRUE(std::isnan(halfToFloat(h)));
    // A NaN whose payload lives only in the low bits must not become infinity.
    uint32_t bits = 0x7F800001u;
    float lowPayload = 0.0f;
    std::memcpy(&lowPayload, &bits, sizeof lowPayload);
    EXPECT_TRUE(std::isnan(halfToFloat(floatToHalf(lowPayload))));
}

TEST(HalfFloat, EveryHalfRoundTripsExactly) {
    for (uint32_t h = 0; h <= 0xFFFF; ++h) {
        const float f = halfToFloat(static_cast<uint16_t>(h));
        if (std::isnan(f)) continue;
        ASSERT_EQ(floatToHalf(f), h) << "half 0x" << std::hex << h;
    }
}

TEST(CompactInstance, PacksIntoFortyDefinedBytes) {
    ModelInstance box;
    box.model = glm::translate(glm::mat4(1.0f), glm::vec3(12.345678f, -3.5f, 250.125f)) *
                glm::rotate(glm::mat4(1.0f), 0.7f, glm::normalize(glm::vec3(1.0f, 2.0f, 0.5f))) *
                glm::scale(glm::mat4(1.0f), glm::vec3(0.25f, 1.5f, 0.05f));
    box.color = glm::vec4(0.8f, 0.1f, 0.3f, 3.0f);
    const CompactInstance packed = packInstance(box);
    EXPECT_EQ(packed.pad, 0);

    const ModelInstance back = unpackInstance(packed);
    // The translation is kept exactly, so far-off boxes do not jitter.
    EXPECT_EQ(back.model[3], box.model[3]);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(back.model[c][r], box.model[c][r], 1e-3f) << c << "," << r;
        EXPECT_EQ(back.model[c][3], 0.0f);
    }
    EXPECT_EQ(back.color.a, 3.0f);  // the shading flag survives exactly
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.color[k], box.color[k], 1e-3f);
    // Packing the unpacked box again gives the same bytes.
    EXPECT_TRUE(packInstance(back) == packed);
}

TEST(CompactInstance, EqualityIsByteEquality) {
    ModelInstance a;
    ModelInstance b;
    EXPECT_TRUE(packInstance(a) == packInstance(b));
    b.model[3][0] = -0.0f;  // the same value, another byte pattern: counts as a change
    EXPECT_FALSE(packInstance(a) == packInstance(b));
    b = a;
    b.color.r = 0.50001f;   // rounds to the same half
    a.color.r = 0.5f;
    EXPECT_TRUE(packInstance(a) == packInstance(b));
}
