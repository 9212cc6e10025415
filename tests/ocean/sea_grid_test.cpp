// The open sea's surface grid: three rings of cells around a centre snapped to
// 4 m, rebuilt only once the eye has moved 3 m.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "ocean/SeaSurface.h"
#include "ocean/Submarines.h"
#include "render/Renderer.h"
#include "world/world_test_support.h"

namespace {

TEST(SeaGrid, FirstBuildFillsThreeRingsAroundTheSnappedCentre) {
    SeaSurface sea;
    std::vector<glm::vec2> points;
    ASSERT_TRUE(rebuildSeaGrid(sea, glm::vec3(1.9f, 421.0f, -2.1f), points));
    EXPECT_EQ(sea.gridCentre, glm::vec2(0.0f, -4.0f));
    ASSERT_EQ(points.size(), 199680u);
    EXPECT_GE(points.capacity(), kSeaGridReserve);

    // Count cells by size (the first two points of a cell span one diagonal) and
    // check each ring stays inside its square.
    int fine = 0, medium = 0, coarse = 0;
    for (size_t i = 0; i < points.size(); i += 6) {
        const float cell = points[i + 1].x - points[i].x;
        const float reach = std::max(std::abs(points[i].x - 0.0f), std::abs(points[i].y + 4.0f));
        if (std::abs(cell - 0.25f) < 1e-4f) {
            ++fine;
            EXPECT_LE(reach, 16.0f);
        } else if (std::abs(cell - 1.0f) < 1e-4f) {
            ++medium;
            EXPECT_LE(reach, 64.0f);
            EXPECT_GE(reach + 1.0f, 16.0f);
        } else if (std::abs(cell - 16.0f) < 1e-4f) {
            ++coarse;
            EXPECT_LE(reach, 320.0f);
            EXPECT_GE(reach + 16.0f, 64.0f);
        }
        EXPECT_EQ(points[i], points[i + 3]);  // both triangles start at the cell's corner
    }
    EXPECT_EQ(fine, 16384);
    EXPECT_EQ(medium, 15360);
    EXPECT_EQ(coarse, 1536);
}

TEST(SeaGrid, KeepsItsCentreAfter2Point9MetresAndRebuildsAt3) {
    SeaSurface sea;
    std::vector<glm::vec2> points;
    ASSERT_TRUE(rebuildSeaGrid(sea, glm::vec3(0.0f, 421.0f, 0.0f), points));
    const glm::vec2 first = points.front();
    EXPECT_FALSE(rebuildSeaGrid(sea, glm::vec3(2.9f, 421.0f, -2.9f), points));
    EXPECT_EQ(sea.gridCentre, glm::vec2(0.0f));
    EXPECT_EQ(points.front(), first);
    ASSERT_TRUE(rebuildSeaGrid(sea, glm::vec3(0.0f, 421.0f, 3.0f), points));
    EXPECT_EQ(sea.gridCentre, glm::vec2(0.0f, 4.0f));
    EXPECT_EQ(points.size(), 199680u);
    // A fresh set-up of the water (centre 1e9) always rebuilds.
    sea.gridCentre = glm::vec2(1e9f);
    EXPECT_TRUE(rebuildSeaGrid(sea, glm::vec3(0.0f, 421.0f, 3.0f), points));
}

// The sea's parameters and the underwater fog, in a headless World over the flat
// test map: the player's own head lies 420 m under an open sea laid at 420 m, so
// only the camera's eye passed in decides whether the fog is the sea's.
class SeaFog : public HeadlessWorld {
protected:
    static constexpr glm::vec3 kMapFog{0.5f, 0.25f, 0.125f};  // the map's own fog, to see it left alone
    void fog(const glm::vec3& eye) {
        renderer.env.fogColor = kMapFog;
        renderer.env.fogDensity = 0.012f;
        applyUnderwaterFog(*world, renderer, eye);
    }
    // The fog's brightness above the dark water's own, once the light level has settled.
    float settledLight(const glm::vec3& eye) {
        for (int i = 0; i < 200; ++i) fog(eye);
        return renderer.env.fogColor.g;
    }
};

TEST_F(SeaFog, TheSeaParametersFollowTheCamerasEyeAndALakeMapHasNone) {
    struct Case {
        const char* name;
        bool openSea;
        float eyeY;
        glm::vec4 sea;
        bool seaFog;
    };
    const Case cases[] = {
        {"lake map", false, 410.0f, glm::vec4(0.0f), false},
        {"camera above the waves, the head far below", true, 421.0f, {420.0f, 1.0f, 0.075f, 0.0f}, false},
        {"camera under water", true, 410.0f, {420.0f, 1.0f, 0.075f, 1.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->water.openSea = false;
        if (c.openSea) world->water.setupOpenSea(420.0f, 430.0f, 0.0f, 0.0f);
        renderer.sea = glm::vec4(-1.0f);
        fog(glm::vec3(0.0f, c.eyeY, 0.0f));
        EXPECT_EQ(renderer.sea, c.sea);
        EXPECT_EQ(renderer.seaColor == glm::vec3(0.0f), !c.openSea);
        if (c.seaFog) {
            EXPECT_NE(renderer.env.fogColor, kMapFog);
            EXPECT_FLOAT_EQ(renderer.env.fogDensity, 0.04f);
        } else {
            EXPECT_EQ(renderer.env.fogColor, kMapFog) << "the map's own fog";
            EXPECT_FLOAT_EQ(renderer.env.fogDensity, 0.012f);
        }
    }
}

TEST_F(SeaFog, AFlashlightFadesInHalfTheSubmarineLampsLight) {
    world->water.setupOpenSea(420.0f, 430.0f, 0.0f, 0.0f);
    const glm::vec3 eye(0.0f, 410.0f, 0.0f);
    world->player.flashlightOn = false;
    const float dark = settledLight(eye);
    world->player.flashlightOn = true;
    fog(eye);
    const float firstFrame = renderer.env.fogColor.g - dark;
    for (int i = 1; i < 12; ++i) fog(eye);
    const float dozenFrames = renderer.env.fogColor.g - dark;
    const float flashlight = settledLight(eye) - dark;
    ASSERT_GT(flashlight, 0.0f);
    EXPECT_LT(firstFrame, 0.2f * flashlight) << "fades in";
    EXPECT_GT(dozenFrames, 0.7f * flashlight) << "over about a dozen frames";

    // At the helm the submarine's lamps light the water twice as much.
    Submarine* sub = spawnSubmarine(*world, glm::vec3(0.0f, 0.0f, 30.0f), 0.0f);
    ASSERT_NE(sub, nullptr);
    boardSubmarine(*world, 0);
    ASSERT_TRUE(world->aboardSubmarine());
    sub->systems.lightsOn = false;
    const float cabinDark = settledLight(eye);
    sub->systems.lightsOn = true;
    const float lamps = settledLight(eye) - cabinDark;
    EXPECT_NEAR(flashlight, 0.5f * lamps, 1e-3f * lamps);
}

}  // namespace
