// Preview rendering into a render target: what lands in the target, and that
// the renderer's frame state comes back untouched.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_context.h"
#include "render/Renderer.h"

namespace {

// Draws a small box through renderPreview into a 64x48 off-screen target, then judges the result
// from pixels read back and from renderer fields compared before and after. Each test gets a fresh
// fixture, so settings left on one renderer do not reach the next test. Alpha is the main probe
// for coverage: the background is half transparent and drawn pixels are opaque, so one pixel tells
// by itself whether geometry landed there.
constexpr int kW = 64;
constexpr int kH = 48;

class GlPreview : public ::testing::Test {
protected:
    // The order matters: GL calls need a current context, and the target is created through an
    // initialised renderer. A failed ASSERT here skips the test body, but gtest still runs
    // TearDown.
    void SetUp() override {
        ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
        ASSERT_TRUE(renderer.init());
        ASSERT_TRUE(createRenderTarget(renderer, target, kW, kH));
        testgl::uploadBox(box, 0.6f, 0.6f, 0.6f, 230, 200, 40);
    }

    void TearDown() override {
        box.release();
        target.release();
        renderer.destroy();
    }

    std::vector<uint8_t> read() { return testgl::readPixels(target.fbo, kW, kH); }

    Renderer renderer;
    RenderTarget target;
    Mesh box;
    // The camera sits here and looks at the origin. With a 30 degree field of view, the box's
    // front face at z = 0.3 is 2.7 away, where half the view is 0.96 wide, so it spans roughly
    // pixels 22 to 42 of 64.
    const glm::vec3 offset{0.0f, 0.0f, 3.0f};
    const glm::vec4 background{0.1f, 0.2f, 0.3f, 0.5f};
};

} // namespace

TEST_F(GlPreview, DrawsTheMeshOverTheBackgroundKeepingItsAlpha) {
    renderer.renderPreview(target, box, glm::mat4(1.0f), offset, 30.0f, background, nullptr);
    const std::vector<uint8_t> pixels = read();
    const testgl::Rgba middle = testgl::pixelAt(pixels, kW, kW / 2, kH / 2);
    EXPECT_GT(middle.r, 150);
    // The background alone has red 25 and blue 76, so this margin cannot be met by a preview that
    // drew nothing.
    EXPECT_GT(middle.r, middle.b + 60) << "lit yellow, not the background";
    EXPECT_EQ(middle.a, 255) << "drawn pixels are opaque";
    const testgl::Rgba corner = testgl::pixelAt(pixels, kW, 1, 1);
    EXPECT_NEAR(corner.r, 0.1f * 255.0f, 1.5f);
    EXPECT_NEAR(corner.g, 0.2f * 255.0f, 1.5f);
    EXPECT_NEAR(corner.b, 0.3f * 255.0f, 1.5f);
    EXPECT_NEAR(corner.a, 0.5f * 255.0f, 1.5f) << "the background keeps its alpha";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlPreview, ExtrasAreDrawnWithTheSameCamera) {
    const glm::vec3 left(-1.0f, 0.0f, 0.0f);
    const glm::vec3 right(1.0f, 0.0f, 0.0f);
    // Where the extras land on the target, seen from the preview camera.
    auto pixelOf = [&](const glm::vec3& p) {
        const glm::mat4 view = glm::lookAt(offset, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        const glm::mat4 proj = glm::perspective(glm::radians(30.0f), float(kW) / float(kH), 0.02f, 50.0f);
        const glm::vec4 clip = proj * view * glm::vec4(p, 1.0f);
        // Perspective divide, then -1..1 to pixels. At x = -1 the view's half width is 1.07,
        // giving -0.93 and pixel column 2; x = 1 gives column 61, so both extras stay just inside
        // the target.
        return glm::ivec2(int((clip.x / clip.w * 0.5f + 0.5f) * kW), int((clip.y / clip.w * 0.5f + 0.5f) * kH));
    };
    auto drawnAt = [&](const std::vector<uint8_t>& pixels, const glm::vec3& p) {
        const glm::ivec2 px = pixelOf(p);
        // The background's alpha is about 128, so 255 can only come from a drawn mesh.
        return testgl::pixelAt(pixels, kW, px.x, px.y).a == 255;
    };

    // A first run without extras proves that the side pixels are empty, otherwise the later hits
    // there would mean nothing.
    renderer.renderPreview(target, box, glm::mat4(1.0f), offset, 30.0f, background, nullptr);
    std::vector<uint8_t> pixels = read();
    EXPECT_TRUE(drawnAt(pixels, glm::vec3(0.0f)));
    EXPECT_FALSE(drawnAt(pixels, left));
    EXPECT_FALSE(drawnAt(pixels, right));

    const Renderer::PreviewExtras extras = {{&box, glm::translate(glm::mat4(1.0f), left)},
                                            {&box, glm::translate(glm::mat4(1.0f), right)}};
    renderer.renderPreview(target, box, glm::mat4(1.0f), offset, 30.0f, background, &extras);
    pixels = read();
    EXPECT_TRUE(drawnAt(pixels, glm::vec3(0.0f)));
    EXPECT_TRUE(drawnAt(pixels, left));
    EXPECT_TRUE(drawnAt(pixels, right));
}

TEST_F(GlPreview, GivesBackEveryPieceOfFrameState) {
    // The values differ from one another, so a field that is reset or swapped with another shows
    // up in the comparisons.
    RenderEnv env;
    env.sunColor = glm::vec3(0.3f, 0.2f, 0.1f);
    env.fogDensity = 0.05f;
    env.stars = 0.7f;
    renderer.env = env;
    const std::vector<PointLight> lights = {{glm::vec3(1, 2, 3), glm::vec3(4, 5, 6), 7.0f},
                                            {glm::vec3(8, 9, 10), glm::vec3(1), 2.0f}};
    SpotLight spot;
    spot.on = true;
    spot.pos = glm::vec3(1.0f, 2.0f, 3.0f);
    renderer.setLights(lights, spot);
    renderer.sunDir = glm::normalize(glm::vec3(-1.0f, 0.2f, 0.0f));
    renderer.pass = 1;
    renderer.thermal = 2;
    RenderCapture capture;
    capture.sceneBegun = true;
    renderer.capture = &capture;

    renderer.renderPreview(target, box, glm::mat4(1.0f), offset, 30.0f, background, nullptr);

    EXPECT_EQ(renderer.env.sunColor, env.sunColor);
    EXPECT_EQ(renderer.env.fogDensity, env.fogDensity);
    EXPECT_EQ(renderer.env.stars, env.stars);
    // An ASSERT, because the next line indexes the second light and would read out of bounds on a
    // shorter list.
    ASSERT_EQ(renderer.lights.size(), 2u);
    EXPECT_EQ(renderer.lights[1].pos, lights[1].pos);
    EXPECT_TRUE(renderer.spot.on);
    EXPECT_EQ(renderer.spot.pos, spot.pos);
    EXPECT_EQ(renderer.sunDir, glm::normalize(glm::vec3(-1.0f, 0.2f, 0.0f)));
    EXPECT_EQ(renderer.pass, 1);
    EXPECT_EQ(renderer.thermal, 2);
    EXPECT_EQ(renderer.capture, &capture);
    EXPECT_TRUE(capture.meshDraws.empty()) << "an icon is never part of a replay frame";
    // Drawn in normal colours despite the thermal view around it.
    const testgl::Rgba middle = testgl::pixelAt(read(), kW, kW / 2, kH / 2);
    EXPECT_GT(middle.r, middle.b + 60);
    // The capture is a local of this test while the renderer lives on into TearDown, so the
    // pointer must be dropped before the capture goes out of scope.
    renderer.capture = nullptr;
}

// Framebuffer 0 is the default framebuffer in OpenGL, so a preview drawn to an empty target would
// land there instead of off-screen.
TEST_F(GlPreview, TargetWithoutAFramebufferIsLeftAlone) {
    RenderTarget empty;
    renderer.pass = 2;
    renderer.renderPreview(empty, box, glm::mat4(1.0f), offset, 30.0f, background, nullptr);
    EXPECT_EQ(empty.fbo, 0u);
    EXPECT_EQ(empty.colorTex, 0u);
    EXPECT_EQ(renderer.pass, 2);
}

TEST_F(GlPreview, RenderTargetsReleaseTheirObjectsAndReportIncompleteness) {
    // The names are copied first because release() zeroes the fields, and the GL queries below
    // need the old values.
    const uint32_t fbo = target.fbo;
    const uint32_t color = target.colorTex;
    const uint32_t depth = target.depthTex;
    target.release();
    EXPECT_FALSE(testgl::isFramebuffer(fbo));
    EXPECT_FALSE(testgl::isTexture(color));
    EXPECT_FALSE(testgl::isTexture(depth));
    EXPECT_EQ(target.fbo, 0u);
    EXPECT_EQ(target.width, 0);

    // Re-creating a live target gives it the new size and frees the old objects.
    ASSERT_TRUE(createRenderTarget(renderer, target, 32, 16));
    const uint32_t firstColor = target.colorTex;
    ASSERT_TRUE(createRenderTarget(renderer, target, 16, 8));
    EXPECT_EQ(target.width, 16);
    EXPECT_EQ(target.height, 8);
    // The driver may hand a freed name out again. If the new texture got the same number, the old
    // name is a live texture and the check would fail for no reason.
    if (target.colorTex != firstColor) {
        EXPECT_FALSE(testgl::isTexture(firstColor));
    }

    RenderTarget broken;
    ::testing::internal::CaptureStderr();
    // A framebuffer with zero-sized attachments is incomplete. The call reports that but leaves
    // the objects in place, so the caller still has to release them.
    EXPECT_FALSE(createRenderTarget(renderer, broken, 0, 0));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "RenderTarget 0x0 incompleto\n");
    EXPECT_NE(broken.colorTex, 0u) << "keeps its objects";
    broken.release();
    // glGetError returns one recorded flag per call, hence the loop. Errors left from the
    // zero-sized attempt would otherwise surface in a later check on the same context.
    while (glGetError() != GL_NO_ERROR) {
    }
}
