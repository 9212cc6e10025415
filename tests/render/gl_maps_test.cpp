// The flat test map and the demolition yard drawn through the renderer from
// their start points: the white floor, the lawn and the brick buildings show.
// The pictures are written as "map_flat.png" and "map_demolition.png" for a look
// (kept in the folder TS_TEST_PICTURES names).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_map_view.h"
#include "render/ImageFiles.h"
#include "render/Renderer.h"
#include "terrain/Environment.h"
#include "terrain/MapBuild.h"
#include "terrain/Terrain.h"

namespace {

class GlMaps : public GlMapView {
protected:
    template <class Test>
    int count(const std::vector<uint8_t>& pixels, const Test& test) const {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += test(testgl::pixelAt(pixels, kW, x, y)) ? 1 : 0;
        return n;
    }

};

}  // namespace

TEST_F(GlMaps, FlatTestMapShowsItsWhiteFloor) {
    terrain.generateFlat();
    const std::vector<uint8_t> pixels = render({0.0f, 1.7f, 6.0f}, {0.0f, 0.0f, -10.0f}, "flat");
    // The lower half is the pale floor, lit by the noon sun.
    const int pale = count(pixels, [](const testgl::Rgba& p) { return p.r > 150 && p.g > 150 && p.b > 150; });
    EXPECT_GT(pale, kW * kH / 3);
}

TEST_F(GlMaps, DemolitionYardShowsLawnAndBrick) {
    std::vector<glm::vec3> places;
    terrain.generateDemolition(places);
    // From the start point toward the house (west) and the car park (north).
    const std::vector<uint8_t> pixels = render({0.0f, 1.7f, 12.0f}, {-8.0f, 1.5f, -8.0f}, "demolition");
    const int grass = count(pixels, [](const testgl::Rgba& p) { return p.g > p.r + 20 && p.g > p.b + 20; });
    const int brick = count(pixels, [](const testgl::Rgba& p) { return p.r > p.g + 30 && p.r > p.b + 30; });
    EXPECT_GT(grass, kW * kH / 10);
    EXPECT_GT(brick, 200);
}

// The seeded maps, each from a point that looks over its ground: the picture
// is not blank (it shows many shades) and carries the map's own colour. Written as "map_<name>.png".
namespace {

int distinctColours(const std::vector<uint8_t>& pixels) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        colours.insert(uint32_t(pixels[i]) | uint32_t(pixels[i + 1]) << 8 | uint32_t(pixels[i + 2]) << 16);
    return int(colours.size());
}

}  // namespace

TEST_F(GlMaps, SeededMapsDrawTheirGround) {
    struct Shot {
        const char* name;
        glm::vec3 eye, at;
        bool (*ownColour)(const testgl::Rgba&);
    };
    auto green = [](const testgl::Rgba& p) { return p.g > p.r + 10 && p.g > p.b + 10; };
    auto grey = [](const testgl::Rgba& p) {
        return std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 12 && p.r < 140;
    };
    auto sandy = [](const testgl::Rgba& p) { return p.r > p.b + 25 && p.g > p.b + 10; };
    auto earthy = [](const testgl::Rgba& p) { return p.r > p.b + 12 && p.r >= p.g; };
    const Shot shots[] = {
        {"forest", {0.0f, 3.0f, 0.0f}, {30.0f, 0.0f, -30.0f}, green},
        {"urban", {0.0f, 2.0f, 13.0f}, {-10.0f, 1.0f, -10.0f}, grey},
        {"village", {0.0f, 4.0f, 0.0f}, {20.0f, 0.0f, 25.0f}, sandy},
        {"trench", {0.0f, 4.0f, 66.0f}, {0.0f, 0.0f, 40.0f}, earthy},
        {"war", {0.0f, 8.0f, 60.0f}, {0.0f, 0.0f, 0.0f}, sandy},
    };
    for (const Shot& shot : shots) {
        const std::string name = shot.name;
        if (name == "forest") {
            testing::internal::CaptureStdout();
            terrain.generateForest(4711);
            testing::internal::GetCapturedStdout();
        } else if (name == "urban") {
            std::vector<glm::vec3> lamps;
            std::vector<ParkingSpot> parking;
            glm::vec3 fountain(0.0f);
            terrain.generateUrbanBlock(321, lamps, parking, fountain);
        } else if (name == "village") {
            std::vector<ParkingSpot> parking;
            terrain.generateVillage(99, parking);
        } else if (name == "trench") {
            TrenchLayout layout;
            terrain.generateTrenches(2024, layout);
        } else {
            WarLayout layout;
            terrain.generateWarMap(777, layout);
        }
        const std::vector<uint8_t> pixels = render(shot.eye, shot.at, shot.name);
        terrain.clearChunks(physics);
        EXPECT_GT(distinctColours(pixels), 100) << name;
        EXPECT_GT(count(pixels, shot.ownColour), kW * kH / 20) << name;
    }
}

// The village seen from the drone's range, with the game's near plane: the
// desert drawn past the grid hides nothing of the grid (a floor under the
// sand once speckled the roads, winning the depth test by rounding) and fills
// the view beyond it.
TEST_F(GlMaps, VillageOuterGroundNeverShowsThroughTheGridFromTheDrone) {
    std::vector<ParkingSpot> spots;
    terrain.generateVillage(7, spots);
    terrain.rebuildAllChunks(physics);
    InstancedMesh outer;
    outer.create(renderer.cubeVbo, renderer.cubeIbo);
    const std::array<ModelInstance, 4> ground = villageOuterGround(terrain);
    outer.setInstances(ground.data(), int32_t(ground.size()));

    CameraView c;
    const auto draw = [&](const glm::vec3& eye, bool withOuter) {
        c.eye = eye;
        c.view = glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        c.proj = glm::perspective(glm::radians(60.0f), float(kW) / float(kH), 0.03f, 300.0f);
        renderer.skipShadowPass();
        renderer.beginScene(c, kW, kH);
        terrain.draw(renderer, c.proj * c.view, false, eye);
        if (withOuter) renderer.drawInstanced(outer);
        return testgl::readPixels(target.fbo, kW, kH);
    };
    // Whether the pixel's ray meets the ground's plane over the grid, a metre in
    // from its edge (the grid's sides below the desert are rightly hidden).
    const auto overGrid = [&](int x, int y) {
        const glm::mat4 inverse = glm::inverse(c.proj * c.view);
        const glm::vec2 ndc(2.0f * (float(x) + 0.5f) / float(kW) - 1.0f, 2.0f * (float(y) + 0.5f) / float(kH) - 1.0f);
        const glm::vec4 a = inverse * glm::vec4(ndc, -1.0f, 1.0f), b = inverse * glm::vec4(ndc, 1.0f, 1.0f);
        const glm::vec3 from = glm::vec3(a) / a.w, to = glm::vec3(b) / b.w;
        if (from.y * to.y > 0.0f) return false;
        const glm::vec3 hit = from + (to - from) * (from.y / (from.y - to.y));
        return std::abs(hit.x) < 59.0f && std::abs(hit.z) < 59.0f;
    };
    const glm::vec3 clear = renderer.env.fogColor * 255.0f;
    const auto isClear = [&](const testgl::Rgba& p) {
        return std::abs(p.r - clear.r) < 1.5f && std::abs(p.g - clear.g) < 1.5f && std::abs(p.b - clear.b) < 1.5f;
    };
    // Circling at the drone's height and range, as its camera does.
    for (const float turn : {0.3f, 1.1f, 2.5f, 4.0f}) {
        SCOPED_TRACE(turn);
        const glm::vec3 eye(150.0f * std::cos(turn), 110.0f, 150.0f * std::sin(turn));
        const std::vector<uint8_t> grid = draw(eye, false);
        const std::vector<uint8_t> both = draw(eye, true);
        int changed = 0, filled = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const testgl::Rgba a = testgl::pixelAt(grid, kW, x, y), b = testgl::pixelAt(both, kW, x, y);
                if (isClear(a)) filled += isClear(b) ? 0 : 1;
                else if (overGrid(x, y)) changed += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
            }
        EXPECT_EQ(changed, 0) << "pixels of the grid covered by the outer ground";
        EXPECT_GT(filled, kW * kH / 10) << "the desert goes on past the grid";
    }
    outer.release();
}
