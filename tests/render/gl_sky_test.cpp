// The hills under the sky at noon, at dusk, at night and in snow, drawn through
// the renderer with the atmosphere the environment gives: read back, the noon sky
// is the brightest and the night the darkest, and snow greys the sky. The four
// pictures are written as "sky_hills_*.png" for a look (kept in the folder
// TS_TEST_PICTURES names).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_context.h"
#include "render/ImageFiles.h"
#include "render/Renderer.h"
#include "terrain/Environment.h"
#include "terrain/Terrain.h"
#include "support/scratch_folder.h"

namespace {

constexpr int kW = 192;
constexpr int kH = 108;

struct Picture {
    float skyLuminance = 0.0f;     // mean of the top rows, 0..255
    float groundLuminance = 0.0f;  // mean of the bottom rows
    float skyBlueness = 0.0f;      // mean of b - r over the top rows
};

class GlSky : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
        renderer = new Renderer();
        ASSERT_TRUE(renderer->init());
        target = new RenderTarget();
        ASSERT_TRUE(createRenderTarget(*renderer, *target, kW, kH));
        renderer->sceneFbo = target->fbo;
        physics = new Physics();
        ASSERT_TRUE(physics->init());
        terrain = new Terrain();
        terrain->generateHills(1337);
        terrain->rebuildAllChunks(*physics);
    }
    static void TearDownTestSuite() {
        terrain->clearChunks(*physics);
        delete terrain;
        physics->shutdown();
        delete physics;
        target->release();
        delete target;
        renderer->destroy();
        delete renderer;
    }

    // From the hills' start point, looking north across the plain to the hills.
    static CameraView camera() {
        const glm::vec3 eye(0.0f, 1.7f, 14.0f);
        return testgl::lookingCamera(eye, eye + glm::vec3(0.0f, 0.12f, -1.0f), 75.0f, float(kW) / float(kH), 0.1f,
                                     300.0f);
    }

    static Picture render(const Environment& environment, const char* name) {
        environment.renderEnv(renderer->env, 0.0f);
        renderer->sunDir = renderer->env.sunDir;
        renderer->snow = environment.snow > 0.0f ? 0.9f : 0.0f;
        const CameraView cam = camera();
        renderer->beginShadowPass(cam.eye, 45.0f);
        terrain->draw(*renderer, glm::mat4(1.0f), true, cam.eye);
        renderer->endShadowPass();
        renderer->beginScene(cam, kW, kH);
        terrain->draw(*renderer, cam.proj * cam.view, false, cam.eye);
        std::vector<uint8_t> pixels = testgl::readPixels(target->fbo, kW, kH);

        Picture p;
        int sky = 0, ground = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const testgl::Rgba c = testgl::pixelAt(pixels, kW, x, y);
                const float l = float(c.luminance()) / 10.0f;
                if (y >= kH - kH / 6) {  // top rows (bottom row first)
                    p.skyLuminance += l;
                    p.skyBlueness += float(c.b - c.r);
                    ++sky;
                } else if (y < kH / 6) {
                    p.groundLuminance += l;
                    ++ground;
                }
            }
        }
        p.skyLuminance /= float(sky);
        p.skyBlueness /= float(sky);
        p.groundLuminance /= float(ground);
        static const ScratchFolder scratch;  // the test program's own, gone at its end
        savePng(picturePath(scratch, std::string("sky_hills_") + name + ".png"), kW, kH, pixels);
        std::printf("cielo %s: cielo %.1f, suelo %.1f\n", name, p.skyLuminance, p.groundLuminance);
        return p;
    }

    static Renderer* renderer;
    static RenderTarget* target;
    static Physics* physics;
    static Terrain* terrain;
};

Renderer* GlSky::renderer = nullptr;
RenderTarget* GlSky::target = nullptr;
Physics* GlSky::physics = nullptr;
Terrain* GlSky::terrain = nullptr;

Environment at(float hour) {
    Environment e;
    e.hour = hour;
    return e;
}

}  // namespace

TEST_F(GlSky, NoonIsBrighterThanDuskAndDuskThanNight) {
    const Picture noon = render(at(12.0f), "noon");
    const Picture dusk = render(at(18.0f), "dusk");
    const Picture night = render(at(0.5f), "night");
    EXPECT_GT(noon.skyLuminance, dusk.skyLuminance);
    EXPECT_GT(dusk.skyLuminance, night.skyLuminance);
    EXPECT_GT(noon.skyLuminance, 120.0f);
    EXPECT_LT(night.skyLuminance, 40.0f);
    EXPECT_GT(noon.groundLuminance, night.groundLuminance + 30.0f);
    EXPECT_GT(noon.skyBlueness, 20.0f);  // a blue day sky
}

TEST_F(GlSky, SnowfallGreysTheSky) {
    const Picture noon = render(at(12.0f), "noon_clear");
    Environment snowy = at(13.0f);
    snowy.applyPreset(7);
    const Picture snow = render(snowy, "snow");
    EXPECT_LT(snow.skyBlueness, noon.skyBlueness - 10.0f);
    EXPECT_GT(snow.skyLuminance, 60.0f);  // still daylight
}
