// Pure frame computations: which point lights shade a frame, how the sun's
// shadow box follows the camera and how the water's corners are shared.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "render/FrameMath.h"

namespace {

PointLight lightAt(float x, float radius) { return {glm::vec3(x, 0.0f, 0.0f), glm::vec3(1.0f), radius}; }

} // namespace

TEST(ShadingLights, SixteenOrFewerKeepTheOrderTheyWereSetIn) {
    std::vector<PointLight> lights;
    for (int i = 0; i < 16; ++i) lights.push_back(lightAt(100.0f - i * 5.0f, 1.0f));  // far ones first
    std::vector<PointLight> out;
    EXPECT_EQ(selectShadingLights(lights, glm::vec3(0.0f), out), 16);
    ASSERT_EQ(out.size(), 16u);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].pos.x, lights[i].pos.x);

    EXPECT_EQ(selectShadingLights({}, glm::vec3(0.0f), out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(ShadingLights, TwentyKeepTheSixteenNearestSpheresInAscendingOrder) {
    // Distance to the sphere, not to the centre, decides: a big far light can
    // beat a small near one.
    std::vector<PointLight> lights;
    for (int i = 0; i < 20; ++i) lights.push_back(lightAt(10.0f + i, 1.0f));  // keys 9..28
    lights[19].radius = 25.0f;                                                 // key 29 - 25 = 4: nearest
    lights[0].pos.x = 60.0f;                                                   // key 59: dropped
    std::vector<PointLight> out;
    ASSERT_EQ(selectShadingLights(lights, glm::vec3(0.0f), out), 16);
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(out[0].radius, 25.0f);
    for (size_t i = 1; i < out.size(); ++i) {
        const float previous = out[i - 1].pos.x - out[i - 1].radius;
        EXPECT_LE(previous, out[i].pos.x - out[i].radius);
    }
    for (const PointLight& l : out) EXPECT_NE(l.pos.x, 60.0f);
    EXPECT_EQ(lights.size(), 20u) << "the caller's list is untouched";
}

TEST(ShadowBox, CentreIsAWholeNumberOfTexels) {
    const glm::vec3 sun = glm::normalize(glm::vec3(0.45f, 0.8f, 0.3f));
    for (const glm::vec3& focus : {glm::vec3(0.0f), glm::vec3(13.37f, 2.0f, -7.1f), glm::vec3(-250.3f, 40.0f, 911.9f)}) {
        const ShadowBox box = computeShadowBox(sun, focus, 40.0f, 2048);
        EXPECT_FLOAT_EQ(box.texel, 80.0f / 2048.0f);
        for (float c : {box.centre.x, box.centre.y}) {
            const float cells = c / box.texel;
            EXPECT_NEAR(cells, std::round(cells), 1e-3f) << c;
        }
        // The focus lies inside the box, within one texel of its centre.
        const glm::vec4 f = box.view * glm::vec4(focus, 1.0f);
        EXPECT_GE(f.x, box.centre.x - 1e-4f);
        EXPECT_LT(f.x, box.centre.x + box.texel + 1e-4f);
        EXPECT_GE(f.y, box.centre.y - 1e-4f);
        EXPECT_LT(f.y, box.centre.y + box.texel + 1e-4f);
    }
}

TEST(ShadowBox, MovingWithinOneTexelAcrossTheLightLeavesTheMatrixUnchanged) {
    const glm::vec3 sun = glm::normalize(glm::vec3(0.45f, 0.8f, 0.3f));
    const float half = 28.0f;
    const ShadowBox base = computeShadowBox(sun, glm::vec3(0.0f), half, 2048);
    // Start in the middle of a texel cell so small moves stay inside it.
    const glm::mat4 toWorld = glm::inverse(base.view);
    const glm::vec3 right = glm::vec3(toWorld[0]);
    const glm::vec3 up = glm::vec3(toWorld[1]);
    const glm::vec3 start = (base.centre.x + 0.5f * base.texel) * right + (base.centre.y + 0.5f * base.texel) * up;
    const ShadowBox reference = computeShadowBox(sun, start, half, 2048);
    for (float dx : {-0.3f, 0.0f, 0.3f}) {
        for (float dy : {-0.3f, 0.3f}) {
            const glm::vec3 focus = start + (dx * right + dy * up) * reference.texel;
            const ShadowBox moved = computeShadowBox(sun, focus, half, 2048);
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) EXPECT_EQ(moved.viewProj[c][r], reference.viewProj[c][r]);
        }
    }
    // One whole texel further the box moves by exactly one texel.
    const ShadowBox next = computeShadowBox(sun, start + right * reference.texel, half, 2048);
    EXPECT_NEAR(next.centre.x - reference.centre.x, reference.texel, 1e-4f);
}

TEST(ShadowBox, SunStraightOverheadStillGivesAUsableMatrix) {
    const ShadowBox box = computeShadowBox(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(3.0f, 0.0f, 4.0f), 20.0f, 2048);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(box.viewProj[c][r]));
    // A point under the focus lands inside the clip box.
    const glm::vec4 p = box.viewProj * glm::vec4(3.0f, 0.0f, 4.0f, 1.0f);
    EXPECT_LE(std::abs(p.x), 1.0f);
    EXPECT_LE(std::abs(p.y), 1.0f);
    EXPECT_LE(std::abs(p.z), 1.0f);
}

TEST(BoxCulling, AMovedBoxIsTheBoxAroundItsMovedCorners) {
    struct Case {
        const char* name;
        glm::mat4 model;
    };
    const glm::mat4 I(1.0f);
    const Case cases[] = {
        {"identity", I},
        {"moved", glm::translate(I, glm::vec3(3.0f, -2.0f, 7.5f))},
        {"turned a quarter about y", glm::rotate(I, glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f))},
        {"turned and tilted", glm::rotate(glm::rotate(I, 0.7f, glm::vec3(0, 1, 0)), 0.4f, glm::vec3(1, 0, 0))},
        {"scaled unevenly and moved", glm::scale(glm::translate(I, glm::vec3(1, 2, 3)), glm::vec3(2.0f, 0.5f, 3.0f))},
    };
    const glm::vec3 lo(-1.0f, 0.0f, -0.5f), hi(2.0f, 1.5f, 0.5f);
    for (const Case& c : cases) {
        glm::vec3 gotMin, gotMax;
        transformBox(c.model, lo, hi, gotMin, gotMax);
        glm::vec3 wantMin(1e9f), wantMax(-1e9f);
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
            const glm::vec3 p = glm::vec3(c.model * glm::vec4(corner, 1.0f));
            wantMin = glm::min(wantMin, p);
            wantMax = glm::max(wantMax, p);
        }
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(gotMin[a], wantMin[a], 1e-4f) << c.name;
            EXPECT_NEAR(gotMax[a], wantMax[a], 1e-4f) << c.name;
        }
    }
}

TEST(BoxCulling, FacesThatCanFaceTheEyeOrTheSun) {
    // Bits: 0 -x, 1 +x, 2 -y, 3 +y, 4 -z, 5 +z.
    const glm::vec3 lo(0.0f), hi(8.0f);
    struct Case {
        const char* name;
        glm::vec3 eye;
        unsigned dirs;
    };
    const Case cases[] = {
        {"above, beside the box on +x and +z", {20.0f, 30.0f, 20.0f}, 0b101010},
        {"below, on -x and -z", {-5.0f, -1.0f, -5.0f}, 0b010101},
        {"inside: every direction", {4.0f, 4.0f, 4.0f}, 0b111111},
        {"level with it on +x", {12.0f, 4.0f, 4.0f}, 0b111110},
    };
    for (const Case& c : cases) EXPECT_EQ(facingDirections(lo, hi, c.eye), c.dirs) << c.name;

    EXPECT_EQ(sunFacingDirections(glm::vec3(0.45f, 0.8f, 0.3f)), 0b101010u);
    EXPECT_EQ(sunFacingDirections(glm::vec3(0.0f, 1.0f, 0.0f)), 0b111011u) << "edge-on sides are kept";
    EXPECT_EQ(sunFacingDirections(glm::vec3(-0.6f, 0.5f, -0.62f)), 0b011001u);
}

// Every corner comes back exactly through its index, and corners share a point
// only when they are the same bits.
TEST(SharedCorners, EachCornerComesBackThroughItsIndexAndOnlyEqualBitsShare) {
    // The sea's layout: two cells of two triangles each, six corners a cell.
    const auto cells = [](int n, float size) {
        std::vector<glm::vec2> corners;
        for (int j = 0; j < n; ++j) {
            const float x0 = float(j) * size, x1 = x0 + size;
            corners.insert(corners.end(), {{x0, 0.0f}, {x1, size}, {x1, 0.0f}, {x0, 0.0f}, {x0, size}, {x1, size}});
        }
        return corners;
    };
    struct Case {
        const char* name;
        std::vector<glm::vec2> corners;
        size_t points;
    };
    const Case cases[] = {
        {"nothing", {}, 0},
        {"one triangle", {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}}, 3},
        {"one cell", cells(1, 1.0f), 4},
        {"a row of 3 cells shares its inner edges", cells(3, 0.25f), 8},
        {"200 cells: the table grows past its first size", cells(200, 1.0f), 402},
        {"-0 and +0 are other bits", {{0.0f, 0.0f}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {0.0f, 0.0f}}, 3},
        {"a point one float step off stays apart",
         {{1.0f, 2.0f}, {std::nextafter(1.0f, 2.0f), 2.0f}, {1.0f, 2.0f}}, 2},
    };
    const auto bits = [](const glm::vec2& p) {
        return uint64_t(std::bit_cast<uint32_t>(p.x)) << 32 | std::bit_cast<uint32_t>(p.y);
    };
    std::vector<glm::vec2> points = {{9.0f, 9.0f}};  // left from an earlier call
    std::vector<uint32_t> indices;
    for (const Case& c : cases) {
        shareCorners(c.corners, points, indices);
        EXPECT_EQ(points.size(), c.points) << c.name;
        ASSERT_EQ(indices.size(), c.corners.size()) << c.name;
        for (size_t i = 0; i < c.corners.size(); ++i) {
            ASSERT_LT(indices[i], points.size()) << c.name;
            EXPECT_EQ(bits(points[indices[i]]), bits(c.corners[i])) << c.name << " corner " << i;
        }
        // Points are kept in the order first met: a corner's index is never past
        // the count of points met before it.
        uint32_t met = 0;
        for (const uint32_t index : indices) {
            EXPECT_LE(index, met) << c.name;
            if (index == met) ++met;
        }
    }
}
