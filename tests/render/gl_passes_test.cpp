// The renderer's special passes on the real driver: the water surface with blood
// and foam, the sight glass and its reticles, and the 2-D overlay.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_context.h"
#include "render/Renderer.h"

namespace {

constexpr int kSize = 64;

using testgl::Rgba;

class GlPasses : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
        ASSERT_TRUE(renderer.init());
        ASSERT_TRUE(createRenderTarget(renderer, target, kSize, kSize));
        renderer.sceneFbo = target.fbo;
        renderer.env.fogDensity = 0.0f;
        renderer.env.fogColor = glm::vec3(0.5f);
    }

    void TearDown() override {
        water.release();
        target.release();
        renderer.destroy();
    }

    // Shadow pass with nothing in it (all lit), then the scene pass.
    void beginScene(const CameraView& camera) {
        renderer.beginShadowPass(glm::vec3(0.0f), 15.0f);
        renderer.endShadowPass();
        renderer.beginScene(camera, kSize, kSize);
    }

    std::vector<uint8_t> pixels() const { return testgl::readPixels(target.fbo, kSize, kSize); }

    Renderer renderer;
    RenderTarget target;
    WaterMesh water;
};

// ---------------------------------------------------------------------------
// Water
// ---------------------------------------------------------------------------

class GlWater : public GlPasses {
protected:
    void SetUp() override {
        GlPasses::SetUp();
        // A 4 x 4 m pond centred on the origin, seen from straight above.
        const std::vector<glm::vec2> xz = {{-2, -2}, {2, -2}, {2, 2}, {-2, -2}, {2, 2}, {-2, 2}};
        renderer.uploadWaterMesh(water, xz);
        camera.eye = glm::vec3(0.0f, 8.0f, 0.0f);
        camera.view = glm::lookAt(camera.eye, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
        camera.proj = glm::perspective(glm::radians(40.0f), 1.0f, 0.1f, 50.0f);
    }

    Rgba at(const std::vector<uint8_t>& image, const glm::vec3& world) const {
        const glm::vec4 clip = camera.proj * camera.view * glm::vec4(world, 1.0f);
        const int x = int((clip.x / clip.w * 0.5f + 0.5f) * kSize);
        const int y = int((clip.y / clip.w * 0.5f + 0.5f) * kSize);
        return testgl::pixelAt(image, kSize, x, y);
    }

    std::vector<uint8_t> drawPond(const std::array<glm::vec4, kWaterRipples>& ripples, float time = 1.0f) {
        beginScene(camera);
        renderer.drawWater(water, camera, 0.0f, bloodXform, time, ripples);
        return pixels();
    }

    // How opaque the surface is at a world point: the same draw over a black and
    // a white clear colour (fog density 0, so the fog colour only clears).
    float surfaceAlpha(const WaterMesh& mesh, const CameraView& view, const glm::vec3& at) {
        float seen[2] = {0.0f, 0.0f};
        for (int k = 0; k < 2; ++k) {
            renderer.env.fogColor = glm::vec3(float(k));
            beginScene(view);
            renderer.drawWater(mesh, view, 0.0f, bloodXform, 1.0f, noRipples);
            const glm::vec4 clip = view.proj * view.view * glm::vec4(at, 1.0f);
            const int x = int((clip.x / clip.w * 0.5f + 0.5f) * kSize);
            const int y = int((clip.y / clip.w * 0.5f + 0.5f) * kSize);
            const Rgba p = testgl::pixelAt(pixels(), kSize, x, y);
            seen[k] = float(p.r + p.g + p.b) / 3.0f;
        }
        return 1.0f - (seen[1] - seen[0]) / 255.0f;
    }

    CameraView camera;
    // Blood grid of the pond: origin (-2, -2), 4 m across both ways.
    const glm::vec4 bloodXform{-2.0f, -2.0f, 0.25f, 0.25f};
    const std::array<glm::vec4, kWaterRipples> noRipples{};
};

TEST_F(GlWater, BloodTintShowsWhereBloodWasSet) {
    // Two cells along x: blood in the west half only.
    const std::vector<float> amounts = {1.0f, 0.0f};
    renderer.uploadWaterBlood(water, amounts, 2, 1);
    const std::vector<uint8_t> image = drawPond(noRipples);

    const Rgba bloody = at(image, glm::vec3(-1.5f, 0.0f, 0.0f));
    const Rgba clear = at(image, glm::vec3(1.5f, 0.0f, 0.0f));
    EXPECT_GT(bloody.r, bloody.g + 20);
    EXPECT_GT(bloody.r, bloody.b + 20);
    EXPECT_GT(clear.g, clear.r);
    EXPECT_GT(clear.b, clear.r);
    // Outside the pond the fog-coloured clear shows.
    EXPECT_NEAR(at(image, glm::vec3(0.0f, 0.0f, 2.8f)).r, 128, 1);
}

TEST_F(GlWater, SurfaceShowsFromBelowToo) {
    // The camera 2 m under the surface, looking up at it.
    camera.eye = glm::vec3(0.0f, -2.0f, 0.0f);
    camera.view = glm::lookAt(camera.eye, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    const Rgba below = at(drawPond(noRipples), glm::vec3(0.5f, 0.0f, 0.5f));
    // Mostly opaque water over the grey clear.
    EXPECT_GT(std::abs(below.g - 128) + std::abs(below.r - 128), 40);
    EXPECT_GT(below.g, below.r);
}

TEST_F(GlWater, FreshRippleRaisesFoamAtItsPointOnly) {
    const std::vector<uint8_t> calm = drawPond(noRipples);
    std::array<glm::vec4, kWaterRipples> ripples{};
    ripples[3] = glm::vec4(0.5f, 0.5f, 0.0f, 1.0f);  // age 0, strength 1
    const std::vector<uint8_t> splash = drawPond(ripples);
    ripples[3].z = 2.5f;  // older than 2.4 s: no foam left
    const std::vector<uint8_t> old = drawPond(ripples);

    const glm::vec3 hit(0.5f, 0.0f, 0.5f);
    const glm::vec3 far(-1.5f, 0.0f, -1.5f);
    EXPECT_GT(at(splash, hit).luminance(), at(calm, hit).luminance() + 500) << "white foam where it fell";
    EXPECT_NEAR(at(splash, far).luminance(), at(calm, far).luminance(), 40) << "no foam 2.8 m away";
    EXPECT_LT(at(old, hit).luminance(), at(calm, hit).luminance() + 150) << "old ripples make no foam";
}

TEST_F(GlWater, OpacityFromBelowNearAndTowardTheOpenSeaHorizon) {
    // A lake seen from under its surface lets 12 % of what lies above through.
    camera.eye = glm::vec3(0.0f, -2.0f, 0.0f);
    camera.view = glm::lookAt(camera.eye, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_NEAR(surfaceAlpha(water, camera, glm::vec3(0.5f, 0.0f, 0.5f)), 0.88f, 0.012f);

    // A wide surface seen from 6 m up, one point 8.5 m away, one 150 m away.
    WaterMesh wide;
    const std::vector<glm::vec2> xz = {{-400, -400}, {400, -400}, {400, 400}, {-400, -400}, {400, 400}, {-400, 400}};
    renderer.uploadWaterMesh(wide, xz);
    CameraView view;
    view.eye = glm::vec3(0.0f, 6.0f, 0.0f);
    view.view = glm::lookAt(view.eye, glm::vec3(0.0f, 0.0f, -12.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    view.proj = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 500.0f);
    const glm::vec3 near(0.0f, 0.0f, -6.0f), far(0.0f, 0.0f, -150.0f);
    struct Case {
        const char* what;
        float seaFlag;
        glm::vec3 point;
        float lo, hi;
    };
    const Case cases[] = {
        {"lake, near", 0.0f, near, 0.83f, 0.9f},
        {"open sea, near: clear water", 1.0f, near, 0.3f, 0.45f},
        {"open sea beyond 120 m: opaque", 1.0f, far, 0.978f, 1.0f},
    };
    for (const Case& c : cases) {
        renderer.sea = glm::vec4(0.0f, c.seaFlag, 0.075f, 0.0f);
        const float alpha = surfaceAlpha(wide, view, c.point);
        EXPECT_GE(alpha, c.lo) << c.what;
        EXPECT_LE(alpha, c.hi) << c.what;
    }
    renderer.sea = glm::vec4(0.0f);
    wide.release();
}

TEST_F(GlWater, DrawsOnlyInTheScenePassAndIsRecorded) {
    // Outside the scene pass nothing is drawn.
    beginScene(camera);
    const std::vector<uint8_t> before = pixels();
    renderer.pass = 0;
    renderer.drawWater(water, camera, 0.0f, bloodXform, 1.0f, noRipples);
    EXPECT_EQ(pixels(), before);

    // While a frame is recorded every water draw is booked with its arguments,
    // and drawn even when the capture is record-only.
    RenderCapture capture;
    capture.recordOnly = true;
    renderer.capture = &capture;
    beginScene(camera);
    std::array<glm::vec4, kWaterRipples> ripples{};
    ripples[23] = glm::vec4(1.0f, 2.0f, 0.5f, 0.7f);
    renderer.drawWater(water, camera, -0.25f, bloodXform, 12.5f, ripples);
    renderer.capture = nullptr;
    ASSERT_EQ(capture.waterDraws.size(), 1u);
    const WaterDrawRecord& r = capture.waterDraws[0];
    EXPECT_EQ(r.vao, water.vao);
    EXPECT_EQ(r.vertexCount, 6);
    EXPECT_FLOAT_EQ(r.level, -0.25f);
    EXPECT_FLOAT_EQ(r.time, 12.5f);
    EXPECT_EQ(r.bloodXform, bloodXform);
    EXPECT_EQ(r.ripples[23], ripples[23]);
    EXPECT_NE(pixels(), before);
}

TEST_F(GlWater, BloodUploadConvertsAndClampsEveryAmount) {
    ASSERT_NE(testgl::getTexImage, nullptr);
    auto texels = [&]() {
        std::vector<uint8_t> out(static_cast<size_t>(water.bloodWidth * water.bloodHeight));
        glBindTexture(GL_TEXTURE_2D, water.bloodTex);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        testgl::getTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, out.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Five cells a row (unpadded rows), two rows.
    const std::vector<float> amounts = {0.0f, 0.5f, 1.0f, 2.0f, -1.0f, nan, inf, -inf, 0.999f, 0.25f};
    renderer.uploadWaterBlood(water, amounts, 5, 2);
    EXPECT_EQ(water.bloodWidth, 5);
    EXPECT_EQ(water.bloodHeight, 2);
    EXPECT_EQ(texels(), (std::vector<uint8_t>{0, 127, 255, 255, 0, 0, 255, 0, 254, 63}));

    // Same size: the texels are replaced in the same texture.
    const uint32_t tex = water.bloodTex;
    renderer.uploadWaterBlood(water, std::vector<float>(10, 1.0f), 5, 2);
    EXPECT_EQ(water.bloodTex, tex);
    EXPECT_EQ(texels(), std::vector<uint8_t>(10, 255));

    // Too few amounts for the size, or no size: nothing changes.
    renderer.uploadWaterBlood(water, std::vector<float>(3, 0.0f), 5, 2);
    renderer.uploadWaterBlood(water, amounts, 0, 2);
    EXPECT_EQ(texels(), std::vector<uint8_t>(10, 255));

    // A new size re-specifies the texture.
    renderer.uploadWaterBlood(water, std::vector<float>(3, 0.5f), 3, 1);
    EXPECT_EQ(water.bloodWidth, 3);
    EXPECT_EQ(texels(), std::vector<uint8_t>(3, 127));
}

// ---------------------------------------------------------------------------
// Sight glass
// ---------------------------------------------------------------------------

class GlSightGlass : public GlPasses {
protected:
    void SetUp() override {
        GlPasses::SetUp();
        // One pixel is one milliradian at the centre of the picture.
        camera.proj = glm::perspective(2.0f * std::atan(0.032f), 1.0f, 0.05f, 50.0f);
    }

    // The glass 1 m ahead, pointing along the view (or back at the shooter).
    std::vector<uint8_t> drawGlass(int reticle, bool fromFront = false) {
        beginScene(camera);
        glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -1.0f));
        if (fromFront) model = glm::rotate(model, glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
        renderer.drawSightGlass(camera, model, glm::vec3(-0.2f, -0.2f, 0.0f), glm::vec3(0.2f, 0.2f, 0.0f), reticle,
                                2.6f);
        return pixels();
    }

    // Pixel at (dx, dy) milliradians from the line of fire.
    static bool isRed(const std::vector<uint8_t>& image, int dx, int dy) {
        const Rgba p = testgl::pixelAt(image, kSize, kSize / 2 + dx, kSize / 2 + dy);
        return p.r > 200 && p.r > p.g + 100;
    }

    CameraView camera;
};

TEST_F(GlSightGlass, RedDotSitsOnTheLineOfFire) {
    const std::vector<uint8_t> image = drawGlass(1);
    EXPECT_TRUE(isRed(image, 0, 0));
    EXPECT_TRUE(isRed(image, -1, -1));
    EXPECT_FALSE(isRed(image, 6, 0));
    EXPECT_FALSE(isRed(image, 0, -20));
    // Away from the dot the scene shows through the glass.
    const Rgba through = testgl::pixelAt(image, kSize, 5, 5);
    EXPECT_NEAR(through.g, 128, 25);
}

TEST_F(GlSightGlass, HolographicReticleHasDotRingAndTicks) {
    const std::vector<uint8_t> image = drawGlass(2);
    struct Probe {
        const char* what;
        int dx, dy;
        bool red;
    };
    const Probe probes[] = {
        {"dot", 0, 0, true},          {"inside the ring", 12, 0, false}, {"ring, right", 19, 0, true},
        {"ring, top", 0, 19, true},   {"ring, diagonal", 13, 13, true},  {"tick, left", -23, 0, true},
        {"tick, bottom", 0, -23, true}, {"no tick on the diagonal", 16, 16, false},
        {"beyond the ticks", 28, 0, false},
    };
    for (const Probe& p : probes) EXPECT_EQ(isRed(image, p.dx, p.dy), p.red) << p.what;
}

TEST_F(GlSightGlass, NoReticleFromTheFrontWithoutOneOrInThermalView) {
    EXPECT_FALSE(isRed(drawGlass(1, true), 0, 0)) << "seen from the front";
    EXPECT_FALSE(isRed(drawGlass(0), 0, 0)) << "reticle 0";

    renderer.thermal = 1;
    beginScene(camera);
    const std::vector<uint8_t> plain = pixels();
    renderer.drawSightGlass(camera, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -1.0f)),
                            glm::vec3(-0.2f, -0.2f, 0.0f), glm::vec3(0.2f, 0.2f, 0.0f), 1, 2.6f);
    EXPECT_EQ(pixels(), plain) << "thermal view draws no glass";
}

// ---------------------------------------------------------------------------
// 2-D overlay
// ---------------------------------------------------------------------------

TEST_F(GlPasses, RectangleAtTheOriginCoversTheTopLeftPixels) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 16, 16);  // whatever the last pass left
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.begin2D(kSize, kSize);
    renderer.addRect2D(0.0f, 0.0f, 10.0f, 4.0f, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    renderer.flush2D();
    const std::vector<uint8_t> image = testgl::readPixels(0, kSize, kSize);
    // Read back bottom row first: the top four rows are 63..60.
    EXPECT_EQ(testgl::pixelAt(image, kSize, 0, 63).r, 255);
    EXPECT_EQ(testgl::pixelAt(image, kSize, 9, 60).r, 255);
    EXPECT_EQ(testgl::pixelAt(image, kSize, 10, 60).r, 0);
    EXPECT_EQ(testgl::pixelAt(image, kSize, 0, 59).r, 0);
}

TEST_F(GlPasses, FlushWithoutBeginDrawsTheSameRectanglesAgain) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.begin2D(kSize, kSize);
    renderer.addRect2D(8.0f, 8.0f, 16.0f, 16.0f, glm::vec4(1.0f, 1.0f, 1.0f, 0.5f));
    renderer.flush2D();
    const int once = testgl::pixelAt(testgl::readPixels(0, kSize, kSize), kSize, 16, 48).g;
    renderer.flush2D();
    const int twice = testgl::pixelAt(testgl::readPixels(0, kSize, kSize), kSize, 16, 48).g;
    EXPECT_NEAR(once, 128, 2);
    EXPECT_NEAR(twice, 191, 2);

    // A new list starts empty.
    renderer.begin2D(kSize, kSize);
    renderer.flush2D();
    EXPECT_EQ(testgl::pixelAt(testgl::readPixels(0, kSize, kSize), kSize, 16, 48).g, twice);
}

} // namespace
