// The post-processing chain on the real driver: scenes are drawn into its scene
// target (flat rectangles, or lit geometry where depth matters), the chain runs
// into the test window and the window is read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_context.h"
#include "render/PostFX.h"
#include "render/Renderer.h"
#include "render/shaders.h"

namespace {

// The readback helpers below fetch a kSize x kSize square of framebuffer 0 whatever the scene
// size, and the probe coordinates in the tests (32 for the centre, 53 for the blue band) are
// written for 64. Rectangles count rows from the top, but readback rows start at the bottom, so a
// rectangle at row y is read at row 63 - y.
constexpr int kSize = 64;  // the test window, and the scene unless a test says otherwise

using testgl::Rgba;

// A frame view that changes nothing: no vignette, no grain.
FrameView neutralView() {
    // Just these two fields are overridden; exposure, contrast, saturation, tint and filter keep
    // their FrameView defaults. The grading test checks that those defaults pass colours through,
    // and the other tests lean on that.
    FrameView v;
    v.vignette = 0.0f;
    v.grain = 0.0f;
    return v;
}

// Tests switch on the one effect they examine on top of this. The bloom strength is fixed at 1 so
// that a test enabling bloom does not depend on the default strength.
PostFxSettings allOff() {
    PostFxSettings s;
    s.bloom = s.ssao = s.fxaa = false;
    s.bloomStrength = 1.0f;
    return s;
}

// The byte expected in the window for a linear channel value: 0.6 gives 153, and anything above 1
// gives 255. Comparisons usually allow 2 levels for rounding along the chain.
int byteOf(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Paints the window a marker colour, so a later readback tells pixels the chain wrote from pixels
// it left alone. It leaves framebuffer 0 bound, so call it before beginFlatFrame, not between that
// and finish.
void clearWindow(const glm::vec4& c) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kSize, kSize);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

class GlPostFx : public ::testing::Test {
protected:
    // The context must exist before either init, since both need a current OpenGL context. A fatal
    // failure here makes GoogleTest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
        ASSERT_TRUE(renderer.init());
        ASSERT_TRUE(post.init());
        ASSERT_TRUE(post.isEnabled());
    }

    // GoogleTest runs this even when SetUp stopped early, so both destroy calls must cope with an
    // object whose init never ran.
    void TearDown() override {
        post.destroy();
        renderer.destroy();
    }

    // Starts a frame of w x h: the scene target cleared to a colour, ready for
    // rectangles in scene pixels (origin top-left). Colours may exceed 1.
    void beginFlatFrame(const glm::vec4& background, int w = kSize, int h = kSize) {
        // begin() builds or keeps the targets for this size and points renderer.sceneFbo at the
        // scene target, so it has to run before that handle is bound below.
        post.begin(renderer, w, h);
        // A fatal assertion leaves just this helper, not the calling test; the test is still
        // marked as failed.
        ASSERT_NE(renderer.sceneFbo, 0u);
        glBindFramebuffer(GL_FRAMEBUFFER, renderer.sceneFbo);
        glViewport(0, 0, w, h);
        glClearColor(background.r, background.g, background.b, background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Starts an empty rectangle list measured in scene pixels. Later rect() calls add to it,
        // and nothing is drawn until finish() flushes it.
        renderer.begin2D(w, h);
    }

    void rect(float x, float y, float w, float h, const glm::vec4& color) { renderer.addRect2D(x, y, w, h, color); }

    // Draws the rectangles, runs the chain into the window and reads it back.
    std::vector<uint8_t> finish(const FrameView& view, const PostFxSettings& settings, int windowW = kSize,
                                int windowH = kSize) {
        // The rectangles must reach the scene target before end() reads it. Flushing later would
        // leave the chain with the bare background.
        renderer.flush2D();
        post.end(renderer, view, settings, windowW, windowH);
        // After end() the renderer has to point at the window again, or later scene passes would
        // keep drawing into the chain's target.
        EXPECT_EQ(renderer.sceneFbo, 0u);
        return testgl::readPixels(0, kSize, kSize);
    }

    // A flat picture through the chain.
    std::vector<uint8_t> flatFrame(const glm::vec4& color, const FrameView& view, const PostFxSettings& settings) {
        // With no rectangles added, the clear colour itself is the whole scene, which makes each
        // window pixel predictable.
        beginFlatFrame(color);
        return finish(view, settings);
    }

    Renderer renderer;
    PostFX post;
};

// ---------------------------------------------------------------------------
// Targets
// ---------------------------------------------------------------------------

TEST_F(GlPostFx, TargetsFollowTheSceneSizeAndReportIt) {
    // The size line is printed while the targets are built, so capturing has to start before
    // begin(). The same line serves as the sign of a rebuild in the next test.
    testing::internal::CaptureStdout();
    post.begin(renderer, 1600, 900);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PostFX: 1600x900 HDR (RGBA16F)\n");
    EXPECT_TRUE(post.isHdr());
    EXPECT_NE(post.sceneFbo, 0u);
    EXPECT_EQ(renderer.sceneFbo, post.sceneFbo);

    // Each level is half the one before, rounded down: the heights run 450, 225, 112, 56, 28. The
    // table needs one row per bloom level, so it must grow with kBloomLevels.
    const int expected[5][2] = {{800, 450}, {400, 225}, {200, 112}, {100, 56}, {50, 28}};
    for (int i = 0; i < PostFX::kBloomLevels; ++i) {
        EXPECT_EQ(post.bloomLevels[i].width, expected[i][0]) << "level " << i;
        EXPECT_EQ(post.bloomLevels[i].height, expected[i][1]) << "level " << i;
    }
    // Occlusion is worked out at half the scene size, while the output that readback() returns has
    // the full size.
    EXPECT_EQ(post.aoRaw.width, 800);
    EXPECT_EQ(post.aoBlurred.height, 450);
    EXPECT_EQ(post.ldrTarget.width, 1600);
    EXPECT_EQ(post.ldrTarget.height, 900);

    // A tiny scene still gets a whole pyramid, one texel deep.
    post.begin(renderer, 3, 3);
    // Halving 3 gives 1 and halving again would give 0, so each dimension is held at 1; a
    // zero-sized texture could not back a usable framebuffer.
    for (const PostTarget& level : post.bloomLevels) {
        EXPECT_EQ(level.width, 1);
        EXPECT_EQ(level.height, 1);
        EXPECT_NE(level.fbo, 0u);
    }
    EXPECT_EQ(post.aoRaw.width, 1);

    // No size, no targets: the scene goes to the window and end draws nothing.
    post.begin(renderer, 0, 5);
    // A zero width drops the targets left from the 3 x 3 frame, and a framebuffer handle of 0
    // means the window.
    EXPECT_EQ(post.sceneFbo, 0u);
    EXPECT_EQ(renderer.sceneFbo, 0u);
    EXPECT_EQ(post.ldrTarget.fbo, 0u);
    for (const PostTarget& level : post.bloomLevels) EXPECT_EQ(level.fbo, 0u);
    // Blue marks the window, so the pixel check afterwards shows that end() neither drew nor
    // cleared anything when there are no targets.
    clearWindow(glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    post.end(renderer, neutralView(), allOff(), kSize, kSize);
    const Rgba untouched = testgl::pixelAt(testgl::readPixels(0, kSize, kSize), kSize, 10, 10);
    EXPECT_EQ(untouched.b, 255);
    EXPECT_EQ(untouched.r, 0);
}

TEST_F(GlPostFx, SameSizeKeepsTheTargetsAndTheirPictures) {
    PostFxSettings settings = allOff();
    // With FXAA on, the frame passes through the output target, which is the picture readback()
    // returns. Without it the target would stay black and the check at the end could not tell a
    // rebuild from a kept target.
    settings.fxaa = true;
    flatFrame(glm::vec4(0.2f, 0.4f, 0.6f, 1.0f), neutralView(), settings);
    const uint32_t sceneFbo = post.sceneFbo;

    testing::internal::CaptureStdout();
    // Nothing is drawn after this begin(), so whatever readback() finds below was left by the
    // frame before it.
    post.begin(renderer, kSize, kSize);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a second begin at the same size rebuilt the targets";
    EXPECT_EQ(post.sceneFbo, sceneFbo);

    // A rebuild would have cleared the output; it still holds the last composite.
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(post.readback(pixels, w, h));
    const Rgba kept = testgl::pixelAt(pixels, w, 5, 5);
    EXPECT_NEAR(kept.b, byteOf(0.6f), 2);
    EXPECT_NEAR(kept.r, byteOf(0.2f), 2);
}

TEST_F(GlPostFx, ReadbackHoldsTheLastFxaaFrameAtSceneSize) {
    // At 37 x 21 the buffer must hold 37 * 21 * 4 = 3108 bytes, with no padding between rows.
    constexpr int kW = 37;  // odd sizes: rows must come back tightly packed
    constexpr int kH = 21;
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;

    // Before any FXAA frame the output is black, never stale memory.
    beginFlatFrame(glm::vec4(0.8f, 0.1f, 0.1f, 1.0f), kW, kH);
    // With FXAA off the composite goes straight to the window, so the output target keeps the
    // black it was created with, alpha included.
    finish(neutralView(), allOff());
    ASSERT_TRUE(post.readback(pixels, w, h));
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kW * kH * 4));
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0; }));

    // An FXAA frame lands in the output; a later frame without FXAA leaves it.
    PostFxSettings withFxaa = allOff();
    // The two frames use opposite colours: if the later one, drawn without FXAA, had reached the
    // output, the readback would be green instead of red.
    withFxaa.fxaa = true;
    beginFlatFrame(glm::vec4(0.8f, 0.1f, 0.1f, 1.0f), kW, kH);
    finish(neutralView(), withFxaa);
    beginFlatFrame(glm::vec4(0.1f, 0.8f, 0.1f, 1.0f), kW, kH);
    finish(neutralView(), allOff());
    ASSERT_TRUE(post.readback(pixels, w, h));
    // The last pixel of the last row is the most telling one, because any error in row length adds
    // up over the rows and shifts it furthest.
    const Rgba last = testgl::pixelAt(pixels, w, kW - 1, kH - 1);
    EXPECT_NEAR(last.r, byteOf(0.8f), 2);
    EXPECT_NEAR(last.g, byteOf(0.1f), 2);
}

TEST_F(GlPostFx, SmallerSceneIsScaledUpToTheWindow) {
    // Left half white at a 32 x 32 scene.
    beginFlatFrame(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), 32, 32);
    // Scene columns 0 to 15 become window columns 0 to 31 at twice the size. Window x 20 therefore
    // falls in scene column 10, which is lit, and x 44 in column 22, which is dark.
    rect(0, 0, 16, 32, glm::vec4(0.7f, 0.7f, 0.7f, 1.0f));
    std::vector<uint8_t> pixels = finish(neutralView(), allOff());
    EXPECT_NEAR(testgl::pixelAt(pixels, kSize, 20, 40).r, byteOf(0.7f), 2);
    EXPECT_EQ(testgl::pixelAt(pixels, kSize, 44, 40).r, 0);

    // A window size below 1 means the scene size: the rest of the window is untouched.
    clearWindow(glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    // The marker clear comes first because this call binds the scene target; the rectangle would
    // otherwise land in the window.
    beginFlatFrame(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), 32, 32);
    rect(0, 0, 16, 32, glm::vec4(0.7f, 0.7f, 0.7f, 1.0f));
    // Passing 0 x 0 makes the output 32 x 32 in the lower-left corner of the window, so (50, 50)
    // still shows the blue marker.
    pixels = finish(neutralView(), allOff(), 0, 0);
    EXPECT_NEAR(testgl::pixelAt(pixels, kSize, 5, 5).r, byteOf(0.7f), 2);
    EXPECT_EQ(testgl::pixelAt(pixels, kSize, 50, 50).b, 255);
}

// ---------------------------------------------------------------------------
// Failure: a broken stage switches the chain off
// ---------------------------------------------------------------------------

TEST(GlPostFxFailure, BrokenShaderSwitchesTheStageOffAndTheFrameStillDraws) {
    // This test does without the fixture, whose SetUp insists on a chain that initialises
    // properly. One renderer serves every stage, and each pass of the loop gets its own PostFX.
    ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
    Renderer renderer;
    ASSERT_TRUE(renderer.init());

    const char* broken = "this is not a shader";
    // Pointers to members let one loop break each source string in turn. A new stage in
    // PostFxSources needs its own row here to be covered.
    const std::pair<const char*, const char* PostFxSources::*> stages[] = {
        {"vertex", &PostFxSources::vertex},
        {"bright", &PostFxSources::bright},
        {"upsample", &PostFxSources::upsample},
        {"ambient occlusion", &PostFxSources::ambientOcclusion},
        {"occlusion blur", &PostFxSources::occlusionBlur},
        {"composite", &PostFxSources::composite},
        {"fxaa", &PostFxSources::fxaa},
    };
    for (const auto& [name, slot] : stages) {
        SCOPED_TRACE(name);
        // A fresh copy of the working sources on each pass keeps the earlier stages intact, so a
        // failure can come from the named stage alone.
        PostFxSources sources = defaultPostFxSources();
        sources.*slot = broken;
        PostFX post;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(post.init(sources));
        const std::string log = testing::internal::GetCapturedStderr();
        // The message is matched word for word, newline included, so changing its wording in
        // PostFX means changing it here. Other output, such as the driver's compile log, may
        // surround it.
        EXPECT_NE(log.find("PostFX: fallo un shader, se desactiva el post-procesado\n"), std::string::npos);
        EXPECT_FALSE(post.isEnabled());

        // The frame goes straight to the window.
        post.begin(renderer, kSize, kSize);
        EXPECT_EQ(renderer.sceneFbo, 0u);
        // beginScene() clears with the fog colour, so green replacing the red marker proves that
        // the scene pass drew into the window itself.
        renderer.env.fogColor = glm::vec3(0.0f, 1.0f, 0.0f);
        CameraView camera;
        camera.proj = glm::perspective(1.0f, 1.0f, 0.1f, 10.0f);
        clearWindow(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
        renderer.beginScene(camera, kSize, kSize);
        // Default settings are passed here rather than allOff(): a disabled chain must leave the
        // picture alone whatever effects are asked for.
        post.end(renderer, neutralView(), PostFxSettings{}, kSize, kSize);
        const Rgba drawn = testgl::pixelAt(testgl::readPixels(0, kSize, kSize), kSize, 32, 32);
        EXPECT_EQ(drawn.g, 255);
        EXPECT_EQ(drawn.r, 0);

        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        EXPECT_FALSE(post.readback(pixels, w, h));
        // Called after a failed init, so destroy() must also handle a chain that was only partly
        // built.
        post.destroy();
    }
    renderer.destroy();
}

// ---------------------------------------------------------------------------
// Bloom
// ---------------------------------------------------------------------------

TEST_F(GlPostFx, BloomSpreadsLightAroundABrightPatchOnly) {
    struct Case {
        const char* name;
        float patch;       // scene value of the 4 x 4 patch in the centre
        bool bloom;
        bool expectGlow;   // light 6 pixels beside the patch
    };
    // The order matters: the second case needs the first to have left a filled bloom texture
    // behind.
    const Case cases[] = {
        {"bright patch, bloom on", 4.0f, true, true},
        // Runs after a bloom frame: the old bloom texture stays bound but adds nothing.
        {"bright patch, bloom off", 4.0f, false, false},
        {"patch below the threshold", 0.6f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beginFlatFrame(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        // The patch covers pixels 30 to 33 both ways, which is symmetric when the rows are
        // flipped. The probes at (40, 32) and (32, 40) are therefore equally far from it, and a
        // round glow must light both alike.
        rect(30, 30, 4, 4, glm::vec4(c.patch, c.patch, c.patch, 1.0f));
        PostFxSettings settings = allOff();
        settings.bloom = c.bloom;
        const std::vector<uint8_t> pixels = finish(neutralView(), settings);
        const Rgba beside = testgl::pixelAt(pixels, kSize, 40, 32);
        const Rgba above = testgl::pixelAt(pixels, kSize, 32, 40);
        if (c.expectGlow) {
            EXPECT_GT(beside.g, 3);
            EXPECT_GT(above.g, 3);
            EXPECT_NEAR(beside.g, above.g, 4) << "the glow is round";
        } else {
            // One level of slack absorbs rounding; a real glow has to exceed 3.
            EXPECT_LE(beside.g, 1);
            EXPECT_LE(above.g, 1);
        }
    }
}

// ---------------------------------------------------------------------------
// Ambient occlusion
// ---------------------------------------------------------------------------

TEST_F(GlPostFx, AmbientOcclusionDarkensAConcaveCornerOnly) {
    Mesh ground;
    Mesh wall;
    testgl::uploadGround(ground, 20.0f, 200, 200, 200);
    testgl::uploadBox(wall, 12.0f, 4.0f, 1.0f, 200, 200, 200);
    // The box is 4 m high and centred at y = 2, so it stands on the floor at y = 0 and the two
    // surfaces meet in a concave corner.
    const glm::mat4 wallModel = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 2.0f, -1.0f));  // face at z = -0.5
    CameraView camera;
    camera.eye = glm::vec3(0.0f, 1.0f, 1.5f);
    camera.view = glm::lookAt(camera.eye, glm::vec3(0.0f, 0.3f, -0.5f), glm::vec3(0.0f, 1.0f, 0.0f));
    camera.proj = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
    // Without fog, brightness does not change with distance, which keeps the comparison of the two
    // pictures about occlusion.
    renderer.env.fogDensity = 0.0f;

    auto render = [&](bool ssao) {
        // begin() comes first so that beginScene() draws into the chain's target, whose depth the
        // occlusion stage needs. The empty shadow pass leaves the scene fully lit.
        post.begin(renderer, kSize, kSize);
        renderer.beginShadowPass(glm::vec3(0.0f), 15.0f);
        renderer.endShadowPass();
        renderer.beginScene(camera, kSize, kSize);
        renderer.drawMesh(ground, glm::mat4(1.0f));
        renderer.drawMesh(wall, wallModel);
        FrameView view = neutralView();
        // The occlusion stage has to work with the projection the scene was drawn with; another
        // one would misjudge the distances behind the depth values.
        view.proj = camera.proj;
        PostFxSettings settings = allOff();
        settings.ssao = ssao;
        post.end(renderer, view, settings, kSize, kSize);
        return testgl::readPixels(0, kSize, kSize);
    };
    // Mean brightness of one picture row, which smooths the sample rotation.
    auto rowMean = [](const std::vector<uint8_t>& pixels, int y) {
        int sum = 0;
        for (int x = 0; x < kSize; ++x) sum += testgl::pixelAt(pixels, kSize, x, y).g;
        return static_cast<float>(sum) / kSize;
    };
    const std::vector<uint8_t> plain = render(false);
    const std::vector<uint8_t> occluded = render(true);
    // Dividing the row with occlusion by the same row without it cancels lighting and surface
    // colour: 1 means unchanged, 0.9 means a tenth darker.
    auto ratio = [&](int y) { return rowMean(occluded, y) / rowMean(plain, y); };

    // The corner line where floor meets wall, and the rows around it.
    const glm::vec4 clip = camera.proj * camera.view * glm::vec4(0.0f, 0.0f, -0.5f, 1.0f);
    const int cornerRow = int((clip.y / clip.w * 0.5f + 0.5f) * kSize);
    // Keeps the searched band of 4 rows either side clear of the outermost rows, which serve as
    // the unoccluded reference.
    ASSERT_GT(cornerRow, 8);
    ASSERT_LT(cornerRow, kSize - 8);
    float darkest = 1.0f;
    for (int y = cornerRow - 4; y <= cornerRow + 4; ++y) darkest = std::min(darkest, ratio(y));
    EXPECT_LT(darkest, 0.9f) << "the corner darkens";
    // The bottom rows show floor more than a metre from the wall, the top rows
    // wall more than a metre above the floor: nothing hides their sky.
    for (int y : {1, 2, kSize - 3, kSize - 2}) EXPECT_GT(ratio(y), 0.95f) << "row " << y;
    // The meshes are locals that the fixture does not know about, so they are released here while
    // the context is still in use.
    ground.release();
    wall.release();
}

// ---------------------------------------------------------------------------
// Composite: grading, photo filters, vignette, damage, night vision, grain
// ---------------------------------------------------------------------------

// Three bands of colour: orange, strong red and blue.
struct Bands {
    Rgba orange, red, blue;
};

class GlPostFxComposite : public GlPostFx {
protected:
    // Renders the bands side by side in a single frame and samples each near its middle: columns 0
    // to 20, 21 to 42 and 43 to 63, read at 10, 32 and 53. Every channel stays below 0.8, where
    // the shoulder begins, so a neutral view returns the input values.
    Bands bandsFrame(const FrameView& view) {
        beginFlatFrame(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        rect(0, 0, 21, 64, glm::vec4(0.6f, 0.35f, 0.2f, 1.0f));
        rect(21, 0, 22, 64, glm::vec4(0.7f, 0.05f, 0.05f, 1.0f));
        rect(43, 0, 21, 64, glm::vec4(0.2f, 0.3f, 0.6f, 1.0f));
        const std::vector<uint8_t> pixels = finish(view, allOff());
        return {testgl::pixelAt(pixels, kSize, 10, 32), testgl::pixelAt(pixels, kSize, 32, 32),
                testgl::pixelAt(pixels, kSize, 53, 32)};
    }
};

// One level of difference between neighbouring channels is allowed for rounding.
bool isGrey(const Rgba& p) { return std::abs(p.r - p.g) <= 1 && std::abs(p.g - p.b) <= 1; }
// A simple measure of how colourful a pixel is: the blue band (0.2, 0.3, 0.6) gives 153 - 51 =
// 102, and a grey gives 0.
int spread(const Rgba& p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}); }
// The divisor is held at 1 or more, so a black channel cannot cause a division by zero.
float ratio(int a, int b) { return static_cast<float>(a) / static_cast<float>(std::max(b, 1)); }

TEST_F(GlPostFxComposite, GradingAndPhotoFiltersChangeThePictureAsSpecified) {
    // The ungraded picture is the reference for the filters that are judged by direction rather
    // than by exact values; their checks capture it by reference.
    const Bands ref = bandsFrame(neutralView());
    // A neutral view passes values below the shoulder through unchanged.
    EXPECT_NEAR(ref.blue.r, byteOf(0.2f), 2);
    EXPECT_NEAR(ref.blue.g, byteOf(0.3f), 2);
    EXPECT_NEAR(ref.blue.b, byteOf(0.6f), 2);

    // set changes one thing on a fresh neutral view, and check judges the bands rendered with it,
    // so the cases do not depend on each other or on their order.
    struct Case {
        const char* name;
        std::function<void(FrameView&)> set;
        std::function<void(const Bands&)> check;
    };
    const Case cases[] = {
        {"exposure doubles", [](FrameView& v) { v.exposure = 2.0f; },
         [](const Bands& b) {
             EXPECT_NEAR(b.blue.r, byteOf(0.4f), 2);
             EXPECT_NEAR(b.blue.g, byteOf(0.6f), 2);
             // 1.2 goes through the shoulder: 0.8 + 0.2 (1 - e^-2).
             EXPECT_NEAR(b.blue.b, byteOf(0.8f + 0.2f * (1.0f - std::exp(-2.0f))), 2);
         }},
        {"contrast pivots on 0.45", [](FrameView& v) { v.contrast = 2.0f; },
         [](const Bands& b) {
             // Above the pivot the curve is a straight line: 0.45 + (0.6 - 0.45) * 2 = 0.75.
             EXPECT_NEAR(b.blue.b, byteOf(0.75f), 2);
             // Below the pivot the curve bends toward black without reaching it:
             // 0.45 (0.2 / 0.45)^2.
             EXPECT_NEAR(b.blue.r, byteOf(0.45f * (0.2f / 0.45f) * (0.2f / 0.45f)), 2);
             // A straight line would give 0.45 - 0.25 * 2 = -0.05 here and clip to black; the bent
             // curve gives about 0.089, or byte 23.
             EXPECT_GT(b.blue.r, 0);
         }},
        {"saturation 0 is grey", [](FrameView& v) { v.saturation = 0.0f; },
         [](const Bands& b) {
             EXPECT_TRUE(isGrey(b.orange));
             EXPECT_TRUE(isGrey(b.blue));
         }},
        {"tint multiplies", [](FrameView& v) { v.tint = glm::vec3(1.0f, 0.0f, 0.5f); },
         [](const Bands& b) {
             EXPECT_EQ(b.blue.g, 0);
             EXPECT_NEAR(b.blue.b, byteOf(0.3f), 2);
         }},
        {"grey", [](FrameView& v) { v.filter = FilterGrey; },
         [](const Bands& b) {
             EXPECT_TRUE(isGrey(b.orange));
             EXPECT_TRUE(isGrey(b.red));
             EXPECT_TRUE(isGrey(b.blue));
         }},
        {"sepia", [](FrameView& v) { v.filter = FilterSepia; },
         [](const Bands& b) {
             // Ratios between channels are compared because they hold whatever the brightness of
             // the band, so orange and blue must end up in the same brown tone.
             for (const Rgba& p : {b.orange, b.blue}) {
                 EXPECT_GT(p.r, p.g);
                 EXPECT_GT(p.g, p.b);
                 EXPECT_NEAR(ratio(p.g, p.r), 0.88f / 1.07f, 0.03f);
                 EXPECT_NEAR(ratio(p.b, p.r), 0.66f / 1.07f, 0.03f);
             }
         }},
        {"red accent keeps only red", [](FrameView& v) { v.filter = FilterRedAccent; },
         [](const Bands& b) {
             EXPECT_GT(b.red.r, 3 * b.red.g);
             EXPECT_TRUE(isGrey(b.orange));
             EXPECT_TRUE(isGrey(b.blue));
         }},
        {"warm: red rises against blue", [](FrameView& v) { v.filter = FilterWarm; },
         [&ref](const Bands& b) {
             // In the blue band red minus blue is negative, about -102, so warming shows as a less
             // negative difference; in the orange band it grows from about 102.
             EXPECT_GT(b.orange.r - b.orange.b, ref.orange.r - ref.orange.b + 10);
             EXPECT_GT(b.blue.r - b.blue.b, ref.blue.r - ref.blue.b + 3);
         }},
        {"faded green", [](FrameView& v) { v.filter = FilterFadedGreen; },
         [&ref](const Bands& b) {
             // Green is measured against red, so the check holds even if the filter changes
             // overall brightness. The smaller spread in the blue band is the fading.
             EXPECT_GT(ratio(b.orange.g, b.orange.r), ratio(ref.orange.g, ref.orange.r));
             EXPECT_GT(ratio(b.red.g, b.red.r), ratio(ref.red.g, ref.red.r));
             EXPECT_GT(ratio(b.blue.g, b.blue.r), ratio(ref.blue.g, ref.blue.r));
             EXPECT_LT(spread(b.blue), spread(ref.blue));
         }},
        {"vivid", [](FrameView& v) { v.filter = FilterVivid; },
         [&ref](const Bands& b) {
             EXPECT_GT(spread(b.orange), spread(ref.orange) + 40);
             EXPECT_GT(spread(b.blue), spread(ref.blue) + 40);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameView view = neutralView();
        c.set(view);
        c.check(bandsFrame(view));
    }
}

// The clear night's sky (about 0.035, 0.045, 0.085) and horizon fog (about
// 0.018, 0.024, 0.045) through the night's grade (contrast 1.11, the cool tint)
// keep a faint navy instead of going black.
TEST_F(GlPostFxComposite, TheNightSkyStaysNavyThroughTheNightGrade) {
    // A straight contrast line would sink these colours: for the fog's red, 0.45 + (0.018 - 0.45)
    // * 1.11 is about -0.03, which clips to black. This guards the bend below the pivot at the
    // values where it matters most.
    FrameView view = neutralView();
    view.contrast = 1.11f;
    view.tint = glm::vec3(0.94f, 0.976f, 1.072f);
    view.saturation = 0.88f;
    beginFlatFrame(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    rect(0, 0, 32, 64, glm::vec4(0.035f, 0.045f, 0.085f, 1.0f));
    rect(32, 0, 32, 64, glm::vec4(0.018f, 0.024f, 0.045f, 1.0f));
    const std::vector<uint8_t> pixels = finish(view, allOff());
    for (const int x : {16, 48}) {
        const Rgba p = testgl::pixelAt(pixels, kSize, x, 32);
        EXPECT_GE(p.b, 6) << x;
        EXPECT_GT(p.b, p.r) << x << ": still blue";
        EXPECT_GT(p.r + p.g, 0) << x;
    }
}

TEST_F(GlPostFxComposite, EdgesDarkenAndRedden) {
    struct Case {
        const char* name;
        std::function<void(FrameView&)> set;
        bool cornerDarker;
        bool cornerRed;
    };
    // The first case shows that the corners stay as they are when no edge effect is on, so the
    // differences in the others come from the field they set.
    const Case cases[] = {
        {"nothing", [](FrameView&) {}, false, false},
        {"vignette", [](FrameView& v) { v.vignette = 1.0f; }, true, false},
        {"fresh damage", [](FrameView& v) { v.hurt = 1.0f; }, false, true},
        {"low health", [](FrameView& v) { v.lowHealth = 1.0f; }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameView view = neutralView();
        c.set(view);
        const std::vector<uint8_t> pixels = flatFrame(glm::vec4(0.5f, 0.5f, 0.5f, 1.0f), view, allOff());
        const Rgba centre = testgl::pixelAt(pixels, kSize, 32, 32);
        const Rgba corner = testgl::pixelAt(pixels, kSize, 0, 0);
        EXPECT_TRUE(isGrey(centre)) << "the centre keeps its colour";
        // Red cases stop after this check: their corner is not grey, so the grey and brightness
        // comparisons below do not apply. A row with both flags set would not have its darkening
        // checked.
        if (c.cornerRed) {
            EXPECT_GT(corner.r, corner.g + 30);
            continue;
        }
        EXPECT_NEAR(centre.g, 128, 2);
        EXPECT_TRUE(isGrey(corner));
        if (c.cornerDarker) {
            EXPECT_LT(corner.g, centre.g * 0.6f);
        } else {
            EXPECT_NEAR(corner.g, centre.g, 2);
        }
    }
}

TEST_F(GlPostFxComposite, NightVisionShowsTwoTubesOnceSwitchedOn) {
    FrameView view = neutralView();
    view.nightVision = 1.0f;
    // Grain is on as well, so the exact zeros outside the circles also show that no noise is added
    // to the black surround.
    view.grain = 0.5f;
    const std::vector<uint8_t> pixels = flatFrame(glm::vec4(0.3f, 0.3f, 0.3f, 1.0f), view, allOff());
    // Outside both circles: black.
    for (const glm::ivec2 p : {glm::ivec2(0, 0), glm::ivec2(63, 63), glm::ivec2(32, 0), glm::ivec2(32, 63)}) {
        const Rgba outside = testgl::pixelAt(pixels, kSize, p.x, p.y);
        EXPECT_EQ(outside.r + outside.g + outside.b, 0) << p.x << "," << p.y;
    }
    // Inside: the pale blue of white phosphor.
    const Rgba inside = testgl::pixelAt(pixels, kSize, 32, 32);
    EXPECT_GT(inside.b, 60);
    EXPECT_GT(inside.b, inside.r);
    EXPECT_GT(inside.g, inside.r);

    // Below the switch-on strength the goggles are off: the scene shows, grainy.
    view.nightVision = 0.0005f;
    // Row 0 is read because its ends and middle were black through the goggles; seeing the scene
    // there shows that the mask is gone too.
    const std::vector<uint8_t> off = flatFrame(glm::vec4(0.3f, 0.3f, 0.3f, 1.0f), view, allOff());
    int grainy = 0;
    for (int x = 0; x < kSize; ++x) {
        const Rgba p = testgl::pixelAt(off, kSize, x, 0);
        EXPECT_TRUE(isGrey(p));
        // Counts pixels more than 3 levels from the flat grey, beyond what rounding explains. Each
        // must still be grey, so the noise has to be equal in the three channels.
        grainy += std::abs(p.g - byteOf(0.3f)) > 3;
    }
    EXPECT_GT(grainy, 10);
}

TEST_F(GlPostFxComposite, GrainVariesAFlatPicture) {
    auto distinctGreens = [&](float grain) {
        FrameView view = neutralView();
        view.grain = grain;
        // A fixed time keeps the noise pattern the same from run to run.
        view.time = 0.37f;
        const std::vector<uint8_t> pixels = flatFrame(glm::vec4(0.5f, 0.5f, 0.5f, 1.0f), view, allOff());
        std::vector<int> seen;
        for (int x = 0; x < kSize; ++x) seen.push_back(testgl::pixelAt(pixels, kSize, x, 20).g);
        // std::unique drops only equal neighbours, so the values must be sorted before the
        // distinct ones can be counted.
        std::sort(seen.begin(), seen.end());
        return std::unique(seen.begin(), seen.end()) - seen.begin();
    };
    EXPECT_EQ(distinctGreens(0.0f), 1);
    EXPECT_GT(distinctGreens(0.2f), 10);
}

// ---------------------------------------------------------------------------
// FXAA
// ---------------------------------------------------------------------------

TEST_F(GlPostFx, FxaaSoftensAHardDiagonalEdge) {
    auto staircase = [&](bool fxaa) {
        beginFlatFrame(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        // Row y gets a bar y pixels wide, giving one-pixel steps along the diagonal; row 0 has no
        // width and stays black.
        for (int y = 0; y < kSize; ++y)
            rect(0, static_cast<float>(y), static_cast<float>(y), 1, glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
        PostFxSettings settings = allOff();
        settings.fxaa = fxaa;
        return finish(neutralView(), settings);
    };
    auto inBetween = [](const std::vector<uint8_t>& pixels) {
        int n = 0;
        // Looks at the green byte of each RGBA pixel. The bars are 204 and the background 0, so a
        // value between 30 and 170 can only come from blending across the edge.
        for (size_t i = 0; i < pixels.size(); i += 4) n += pixels[i + 1] > 30 && pixels[i + 1] < 170;
        return n;
    };
    const std::vector<uint8_t> hard = staircase(false);
    const std::vector<uint8_t> soft = staircase(true);
    EXPECT_EQ(inBetween(hard), 0);
    // The edge crosses nearly every row, so this asks for blended pixels in about half of them at
    // least, without fixing the exact FXAA pattern.
    EXPECT_GT(inBetween(soft), kSize / 2);
    // Flat areas away from the edge are left alone.
    EXPECT_EQ(testgl::pixelAt(soft, kSize, 60, 58).g, 0);
    // Readback row 5 is scene row 58, whose bar covers columns 0 to 57, so column 2 lies deep
    // inside the lit area. The dark probe above is in scene row 5, far beyond its 5-pixel bar.
    EXPECT_NEAR(testgl::pixelAt(soft, kSize, 2, 5).g, byteOf(0.8f), 2);
}

} // namespace
