// The renderer's cheaper paths draw the very picture of the full ones: terrain
// faces turned away from the camera or the sun left out of the draw, a frame
// without a shadow pass next to one with an empty shadow map, and the scene
// programs without point lights next to the full ones with a light that adds
// nothing; and programs first built when a frame needs them next to programs all
// built at start-up. Pictures are compared byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_context.h"
#include "terrain/terrain_fixture.h"
#include "render/Renderer.h"
#include "terrain/Terrain.h"
#include "voxel/Materials.h"

namespace {

constexpr int kW = 128;
constexpr int kH = 96;

class GlCheapPaths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
        ASSERT_TRUE(renderer.init());
        ASSERT_TRUE(createRenderTarget(renderer, target, kW, kH));
        renderer.sceneFbo = target.fbo;
        ASSERT_TRUE(physics.init());
        // Rolling steps of stone over two chunks each way, with a ledge that has
        // an underside, so every face direction is on show somewhere.
        terraintest::buildRollingStone(terrain, physics, 64, glm::vec3(-8.0f, 0.0f, -8.0f));

        boxes.create(renderer.cubeVbo, renderer.cubeIbo);
        std::array<ModelInstance, 3> list;
        for (int i = 0; i < 3; ++i) {
            list[size_t(i)].model = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(-3.0f + 3.0f * i, 5.5f, 2.0f)),
                                               glm::vec3(1.2f));
            list[size_t(i)].color = glm::vec4(0.8f, 0.3f + 0.2f * i, 0.2f, 1.0f);
        }
        boxes.setInstances(list.data(), int32_t(list.size()));
    }

    void TearDown() override {
        boxes.release();
        terrain.clearChunks(physics);
        physics.shutdown();
        target.release();
        renderer.destroy();
    }

    static CameraView look(const glm::vec3& eye, const glm::vec3& at) {
        return testgl::lookingCamera(eye, at, 70.0f, float(kW) / float(kH), 0.05f, 200.0f);
    }

    // Every chunk mesh whole: what the terrain drew before it left faces out.
    void drawWholeTerrain(Renderer& r, bool shadowPass, const glm::vec3& focus) {
        for (const TerrainChunk& c : terrain.chunks) {
            if (c.mesh.indexCount == 0) continue;
            const glm::vec3 mid = (c.boundsMin + c.boundsMax) * 0.5f;
            const float dx = mid.x - focus.x, dz = mid.z - focus.z;
            if (shadowPass && dx * dx + dz * dz > 28.0f * 28.0f) continue;
            r.drawMesh(c.mesh, glm::mat4(1.0f));
        }
    }

    enum class Shadows { Drawn, Empty, Skipped };

    std::vector<uint8_t> render(const CameraView& camera, bool wholeTerrain, Shadows shadows) {
        return renderWith(renderer, camera, wholeTerrain, shadows);
    }

    std::vector<uint8_t> renderWith(Renderer& r, const CameraView& camera, bool wholeTerrain, Shadows shadows) {
        r.sceneFbo = target.fbo;
        if (shadows == Shadows::Skipped) {
            r.skipShadowPass();
        } else {
            r.beginShadowPass(camera.eye, 20.0f);
            if (shadows == Shadows::Drawn) {
                if (wholeTerrain) drawWholeTerrain(r, true, camera.eye);
                else terrain.draw(r, glm::mat4(1.0f), true, camera.eye);
                r.drawInstanced(boxes);
            }
            r.endShadowPass();
        }
        r.beginScene(camera, kW, kH);
        if (wholeTerrain) drawWholeTerrain(r, false, camera.eye);
        else terrain.draw(r, camera.proj * camera.view, false, camera.eye);
        r.drawInstanced(boxes);
        return testgl::readPixels(target.fbo, kW, kH);
    }

    Renderer renderer;
    RenderTarget target;
    Physics physics;
    Terrain terrain;
    InstancedMesh boxes;
};

} // namespace

TEST_F(GlCheapPaths, TerrainLeavingOutFacesTurnedAwayDrawsTheSamePicture) {
    struct Case {
        glm::vec3 eye, at, sun;
        const char* what;
    };
    const Case cases[] = {
        {{0.0f, 12.0f, 0.0f}, {10.0f, 4.0f, 12.0f}, {0.45f, 0.8f, 0.3f}, "inside the chunks, looking across"},
        {{-20.0f, 9.0f, -18.0f}, {8.0f, 3.0f, 8.0f}, {-0.6f, 0.5f, 0.62f}, "outside the grid, low sun"},
        {{30.0f, 4.5f, 14.0f}, {-8.0f, 6.0f, 16.0f}, {0.2f, 0.9f, -0.39f}, "level with the ledge, under it"},
        {{12.0f, 30.0f, 12.0f}, {12.0f, 0.0f, 12.01f}, {0.0f, 1.0f, 0.0f}, "straight down, sun overhead"},
    };
    for (const Case& c : cases) {
        renderer.sunDir = glm::normalize(c.sun);
        const CameraView camera = look(c.eye, c.at);
        const std::vector<uint8_t> whole = render(camera, true, Shadows::Drawn);
        const std::vector<uint8_t> culled = render(camera, false, Shadows::Drawn);
        EXPECT_EQ(whole, culled) << c.what;
    }
}

TEST_F(GlCheapPaths, ASkippedShadowPassLooksLikeAnEmptyShadowMap) {
    const CameraView camera = look({-4.0f, 14.0f, -6.0f}, {10.0f, 4.0f, 10.0f});
    const std::vector<uint8_t> empty = render(camera, false, Shadows::Empty);
    const std::vector<uint8_t> skipped = render(camera, false, Shadows::Skipped);
    EXPECT_EQ(empty, skipped);

    // The map was emptied when the pass was first skipped: shadows drawn before
    // do not stay behind in it, and a later shadow pass draws them again.
    const std::vector<uint8_t> drawn = render(camera, false, Shadows::Drawn);
    EXPECT_NE(drawn, skipped) << "the scene casts shadows onto itself";
    EXPECT_EQ(render(camera, false, Shadows::Skipped), skipped);
    EXPECT_EQ(render(camera, false, Shadows::Drawn), drawn);
}

TEST_F(GlCheapPaths, WithoutPointLightsTheSceneIsWhatAnUnlitLightGives) {
    const CameraView camera = look({-4.0f, 14.0f, -6.0f}, {10.0f, 4.0f, 10.0f});
    SpotLight spot;
    spot.on = true;
    spot.pos = glm::vec3(2.0f, 14.0f, 2.0f);
    spot.dir = glm::vec3(0.3f, -1.0f, 0.4f);
    spot.color = glm::vec3(1.5f);
    for (const bool shadows : {true, false}) {
        renderer.setLights({}, spot);
        const std::vector<uint8_t> none = render(camera, false, shadows ? Shadows::Drawn : Shadows::Skipped);
        renderer.setLights({PointLight{glm::vec3(4.0f, 8.0f, 4.0f), glm::vec3(0.0f), 30.0f}}, spot);
        const std::vector<uint8_t> dark = render(camera, false, shadows ? Shadows::Drawn : Shadows::Skipped);
        EXPECT_EQ(none, dark) << (shadows ? "with shadows" : "without shadows");
    }
    // A light that does shine still shows, in either program set.
    renderer.setLights({PointLight{glm::vec3(4.0f, 8.0f, 4.0f), glm::vec3(3.0f, 0.0f, 0.0f), 30.0f}}, spot);
    const std::vector<uint8_t> red = render(camera, false, Shadows::Skipped);
    renderer.setLights({}, spot);
    EXPECT_NE(red, render(camera, false, Shadows::Skipped));
}

TEST_F(GlCheapPaths, ASkyWithoutStarsIsWhatTheFullSkyDrawsWithStarsAtNothing) {
    const CameraView camera = look({0.0f, 40.0f, 0.0f}, {10.0f, 46.0f, 10.0f});
    renderer.env.fogColor = glm::vec3(0.05f, 0.06f, 0.1f);
    renderer.env.skySunDir = glm::normalize(glm::vec3(1.0f, 0.5f, 1.0f));
    renderer.env.sunDisc = glm::vec4(1.0f, 0.8f, 0.6f, 1.0f);
    renderer.env.moonDir = glm::normalize(glm::vec3(1.0f, 0.62f, 0.8f));
    renderer.env.moonDisc = glm::vec4(0.7f, 0.75f, 0.8f, 1.0f);
    const auto skyPicture = [&](float stars) {
        renderer.env.stars = stars;
        renderer.beginScene(camera, kW, kH);
        return testgl::readPixels(target.fbo, kW, kH);
    };
    // A strength too small to change a byte still runs the program with stars.
    EXPECT_EQ(skyPicture(0.0f), skyPicture(1e-30f));
    EXPECT_NE(skyPicture(0.0f), skyPicture(1.0f)) << "stars do show when they are on";
}

TEST_F(GlCheapPaths, WithoutRainSeaOrThermalViewTheSceneIsWhatTheFullProgramsDrawWhenNoneReaches) {
    const CameraView camera = look({-4.0f, 14.0f, -6.0f}, {10.0f, 4.0f, 10.0f});
    const std::vector<uint8_t> plain = render(camera, false, Shadows::Drawn);

    // Rain over a grid whose roofs cover everything: nothing gets wet.
    std::vector<float> roofs(32 * 32, 1000.0f);
    renderer.uploadRainMask(roofs.data(), 32, 32, glm::vec3(-8.0f, 0.0f, -8.0f), 0.5f);
    renderer.wet = 0.8f;
    EXPECT_EQ(render(camera, false, Shadows::Drawn), plain) << "rain under cover";
    std::vector<float> open(32 * 32, -1000.0f);
    renderer.uploadRainMask(open.data(), 32, 32, glm::vec3(-8.0f, 0.0f, -8.0f), 0.5f);
    EXPECT_NE(render(camera, false, Shadows::Drawn), plain) << "rain in the open does show";
    renderer.wet = 0.0f;
    EXPECT_EQ(render(camera, false, Shadows::Skipped), render(camera, false, Shadows::Empty));

    // An open sea far below everything, seen from above: it tints nothing.
    renderer.sea = glm::vec4(-1000.0f, 1.0f, 0.1f, 0.0f);
    renderer.seaColor = glm::vec3(0.0f, 0.2f, 0.3f);
    EXPECT_EQ(render(camera, false, Shadows::Drawn), plain) << "sea out of sight";
    renderer.sea = glm::vec4(8.0f, 1.0f, 0.5f, 0.0f);
    EXPECT_NE(render(camera, false, Shadows::Drawn), plain) << "a sea over the low ground does show";
    renderer.sea = glm::vec4(0.0f);

    renderer.thermal = 1;
    EXPECT_NE(render(camera, false, Shadows::Drawn), plain) << "the thermal view still shows";
    renderer.thermal = 0;
    EXPECT_EQ(render(camera, false, Shadows::Drawn), plain);
}

TEST_F(GlCheapPaths, ProgramsBuiltWhenShadowsAndLightsAreSwitchedOnLaterDrawWhatProgramsBuiltAtStartDraw) {
    // A session that starts with shadows off and no lights: its frames leave the
    // shadow pass and the full scene programs unbuilt.
    const CameraView camera = look({-4.0f, 14.0f, -6.0f}, {10.0f, 4.0f, 10.0f});
    for (int frame = 0; frame < 3; ++frame) render(camera, false, Shadows::Skipped);
    EXPECT_EQ(renderer.shadow.id, 0u) << "no shadow program before the first shadow pass";

    Renderer whole;
    ASSERT_TRUE(whole.init());
    ASSERT_TRUE(whole.buildAllPrograms());
    whole.sunDir = renderer.sunDir;
    struct Step {
        Shadows shadows;
        bool light;
        bool water;
        const char* what;
    };
    const Step steps[] = {
        {Shadows::Drawn, false, false, "shadows switched on"},
        {Shadows::Drawn, true, false, "a point light added"},
        {Shadows::Skipped, true, true, "shadows off again, lake without the shadow lookup"},
        {Shadows::Drawn, true, true, "lake with the shadow lookup"},
    };
    WaterMesh lake;
    const std::vector<glm::vec2> lakeXz = {{-8.0f, -8.0f}, {24.0f, -8.0f}, {24.0f, 24.0f},
                                           {-8.0f, -8.0f}, {24.0f, 24.0f}, {-8.0f, 24.0f}};
    renderer.uploadWaterMesh(lake, lakeXz);
    const std::array<glm::vec4, kWaterRipples> ripples{};
    for (const Step& step : steps) {
        const std::vector<PointLight> lights =
            step.light ? std::vector<PointLight>{{glm::vec3(4.0f, 8.0f, 4.0f), glm::vec3(3.0f, 0.5f, 0.0f), 30.0f}}
                       : std::vector<PointLight>{};
        std::vector<uint8_t> pictures[2];
        Renderer* renderers[2] = {&renderer, &whole};
        for (int i = 0; i < 2; ++i) {
            renderers[i]->setLights(lights, SpotLight{});
            renderWith(*renderers[i], camera, false, step.shadows);
            if (step.water) renderers[i]->drawWater(lake, camera, 4.5f, glm::vec4(0.0f), 0.0f, ripples);
            pictures[i] = testgl::readPixels(target.fbo, kW, kH);
        }
        EXPECT_EQ(pictures[0], pictures[1]) << step.what;
    }
    EXPECT_NE(renderer.shadow.id, 0u);
    lake.release();
    whole.destroy();
}
