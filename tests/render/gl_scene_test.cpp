// The frame passes on the real driver, rendered off-screen and read back: sun
// shadows, the sky and fog colour, instanced cubes, point lights and the rain mask.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_context.h"
#include "render/Renderer.h"

namespace {

// Runs the shadow and scene passes into a 128x96 off-screen target and checks the pixels where
// chosen world points land. Most tests set lights, environment or thermal mode on the renderer,
// call renderScene, and look up points through the fixture's camera; the instancing and sky tests
// call beginScene directly. The camera member serves both the drawing and the lookup, so it must
// not change between a render and the checks on its pixels. Expectations are mostly comparisons or
// wide thresholds rather than exact colours.
constexpr int kW = 128;
constexpr int kH = 96;

struct Pixel {
    int x = 0, y = 0;  // y counted from the bottom, as read back
};

class GlScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
        ASSERT_TRUE(renderer.init());
        ASSERT_TRUE(createRenderTarget(renderer, target, kW, kH));
        // beginScene draws into this framebuffer, which is the one read back after each render.
        renderer.sceneFbo = target.fbo;
        testgl::uploadGround(ground, 20.0f, 180, 180, 180);
        testgl::uploadBox(box, 2.0f, 2.0f, 2.0f, 200, 60, 60);
        // The instanced mesh is built on the renderer's own cube buffers, so this has to follow
        // init().
        cubes.create(renderer.cubeVbo, renderer.cubeIbo);
        // The direction points toward the sun, 45 degrees up on the -x side, so an object casts a
        // shadow as long as it is high.
        renderer.sunDir = glm::normalize(glm::vec3(-0.7f, 0.7f, 0.0f));  // shadows fall toward +x
        camera = perspectiveCamera(glm::vec3(0.0f, 6.0f, 12.0f), glm::vec3(0.0f));
    }

    void TearDown() override {
        ground.release();
        box.release();
        cubes.release();
        target.release();
        renderer.destroy();
    }

    static CameraView perspectiveCamera(const glm::vec3& eye, const glm::vec3& at) {
        return testgl::lookingCamera(eye, at, 60.0f, float(kW) / float(kH), 0.1f, 200.0f);
    }

    // Maps a world point to the pixel it covers, with no test for visibility: the point must be in
    // front of the camera, inside the view and not hidden by something nearer. The origin, at the
    // centre of the default view, gives pixel (64, 48).
    Pixel project(const glm::vec3& world) const {
        const glm::vec4 clip = camera.proj * camera.view * glm::vec4(world, 1.0f);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        return {int((ndc.x * 0.5f + 0.5f) * kW), int((ndc.y * 0.5f + 0.5f) * kH)};
    }

    testgl::Rgba at(const std::vector<uint8_t>& pixels, const glm::vec3& world) const {
        const Pixel p = project(world);
        return testgl::pixelAt(pixels, kW, p.x, p.y);
    }

    // The shadow pass (box as caster unless told otherwise) and the scene.
    std::vector<uint8_t> renderScene(bool boxCastsShadow, bool drawBox = true) {
        // The shadow map has to be complete before the ground is shaded with it. The pass runs
        // even without a caster, so that no shadow from an earlier render remains.
        renderer.beginShadowPass(glm::vec3(0.0f), 15.0f);
        if (boxCastsShadow) renderer.drawMesh(box, boxModel);
        renderer.endShadowPass();
        renderer.beginScene(camera, kW, kH);
        renderer.drawMesh(ground, glm::mat4(1.0f));
        if (drawBox) renderer.drawMesh(box, boxModel);
        // Cubes are drawn in the scene pass only, so they cast no shadow here. Tests that upload
        // no instances draw none.
        renderer.drawInstanced(cubes);
        return testgl::readPixels(target.fbo, kW, kH);
    }

    Renderer renderer;
    RenderTarget target;
    Mesh ground;
    Mesh box;
    InstancedMesh cubes;
    CameraView camera;
    // Lifts the 2 m box by half its height so that it stands on the ground, from y = 0 to y = 2.
    glm::mat4 boxModel = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
};

ModelInstance glowingCube(const glm::vec3& at, const glm::vec3& color) {
    ModelInstance m;
    m.model = glm::translate(glm::mat4(1.0f), at);
    // The fourth component selects the kind of surface: 3 makes the cube glow regardless of light,
    // while the thermal test uses 1 for an ordinary one.
    m.color = glm::vec4(color, 3.0f);
    return m;
}

} // namespace

TEST_F(GlScene, ShadowedGroundIsDarkerThanLitGroundAndSkyShowsTheFogColour) {
    const std::vector<uint8_t> shadowed = renderScene(true);
    // The box ends at x = 1 and is 2 high, so with the sun at 45 degrees its shadow reaches x = 3.
    // This point lies in the middle of that strip, and the other is on the sunny side.
    const glm::vec3 inShadow(2.0f, 0.0f, 0.3f);
    const glm::vec3 inSun(-3.0f, 0.0f, 0.3f);
    const testgl::Rgba dark = at(shadowed, inShadow);
    const testgl::Rgba lit = at(shadowed, inSun);
    // Integer form of a ratio: the shadowed spot must be below 80 % of the sunlit one. Without a
    // caster the same spot must exceed 90 %.
    EXPECT_LT(dark.luminance() * 10, lit.luminance() * 8) << "shadow " << dark.luminance() << " sun " << lit.luminance();

    // The same spot without a caster is lit like any other ground: the darkening
    // comes from the shadow map, not from the geometry.
    const std::vector<uint8_t> open = renderScene(false);
    const testgl::Rgba noCaster = at(open, inShadow);
    EXPECT_GT(noCaster.luminance() * 10, lit.luminance() * 9);

    // The box itself: its sunlit top shows its red.
    const testgl::Rgba boxTop = at(shadowed, glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_GT(boxTop.r, boxTop.g + 60);

    // Above the horizon nothing is drawn: the clear colour is the fog colour as given.
    const testgl::Rgba top = testgl::pixelAt(shadowed, kW, kW / 2, kH - 1);
    // The camera looks about 27 degrees down and half its field of view is 30, so the top row
    // looks some 3 degrees above the horizon, past the ground.
    const glm::vec3 fog = renderer.env.fogColor;
    EXPECT_NEAR(top.r, fog.r * 255.0f, 1.5f);
    EXPECT_NEAR(top.g, fog.g * 255.0f, 1.5f);
    EXPECT_NEAR(top.b, fog.b * 255.0f, 1.5f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlScene, InstancedCubesDrawExactlyTheUploadedCount) {
    // Top-down orthographic view of eight cube slots in a row.
    camera.eye = glm::vec3(0.0f, 50.0f, 0.0f);
    // The view direction is straight down, so the usual +y up vector would be parallel to it and
    // lookAt could not build a basis; -z serves as up instead.
    camera.view = glm::lookAt(camera.eye, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    // 16 units across 128 pixels make 8 pixels per unit, so the slots at x = -7, -5 ... 7 land on
    // columns 8, 24 ... 120.
    camera.proj = glm::ortho(-8.0f, 8.0f, -6.0f, 6.0f, 1.0f, 100.0f);
    renderer.env.fogDensity = 0.0f;
    std::vector<ModelInstance> slots;
    for (int i = 0; i < 8; ++i) slots.push_back(glowingCube(glm::vec3(-7.0f + 2.0f * i, 0.0f, 0.0f), {1, 0, 0}));

    // Counts the red slots and also requires each other slot to show the bluish background, so a
    // cube in a wrong colour fails instead of just lowering the count.
    auto redSlots = [&](const std::vector<uint8_t>& pixels) {
        int red = 0;
        for (int i = 0; i < 8; ++i) {
            // Column 3 of a glm matrix holds the translation, which is the cube's centre.
            const testgl::Rgba p = at(pixels, glm::vec3(slots[static_cast<size_t>(i)].model[3]));
            if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
            else EXPECT_GT(p.b, 150) << "slot " << i << " shows the background";
        }
        return red;
    };
    struct Case {
        int n, expected;
    };
    // The order covers growth, a larger count that still fits, a smaller one and none. Three after
    // eight would expose a draw that keeps the previous count.
    for (const Case c : {Case{5, 5}, Case{8, 8}, Case{3, 3}, Case{0, 0}}) {
        cubes.setInstances(slots.data(), c.n);
        renderer.beginScene(camera, kW, kH);
        renderer.drawInstanced(cubes);
        EXPECT_EQ(redSlots(testgl::readPixels(target.fbo, kW, kH)), c.expected) << "count " << c.n;
    }
    // Checked after the last case, so it also shows that the smaller counts do not shrink the
    // buffer from 71.
    EXPECT_EQ(cubes.capacity, 5 + 2 + 64) << "grew once, for five; eight fit";
}

TEST_F(GlScene, GlowingInstancesIgnoreLightAndReadHotInThermalView) {
    renderer.env.sunColor = glm::vec3(0.0f);
    renderer.env.ambient = 0.0f;
    renderer.env.fogDensity = 0.0f;
    const ModelInstance hot = glowingCube(glm::vec3(0.0f, 1.0f, 0.0f), {0.4f, 0.4f, 0.4f});
    // Same colour and height as the hot cube; apart from its place only the fourth colour
    // component differs, so any contrast comes from that.
    ModelInstance cold = hot;
    cold.model = glm::translate(glm::mat4(1.0f), glm::vec3(-3.0f, 1.0f, 0.0f));
    cold.color.a = 1.0f;
    const ModelInstance both[2] = {hot, cold};
    cubes.setInstances(both, 2);

    // The box is left out because it stands around the origin and would enclose the hot cube.
    const std::vector<uint8_t> normal = renderScene(false, false);
    // albedo x 2.5 in linear space: 0.4^2.2 x 2.5 back to display space.
    const float expected = std::pow(std::pow(0.4f, 2.2f) * 2.5f, 1.0f / 2.2f) * 255.0f;
    // 0.4^2.2 is about 0.133, times 2.5 gives 0.333, and back in display space that is 0.607, or
    // about 155 of 255.
    EXPECT_NEAR(at(normal, glm::vec3(0.0f, 1.5f, 0.0f)).r, expected, 3.0f) << "unlit in the dark";
    EXPECT_LT(at(normal, glm::vec3(-3.0f, 1.5f, 0.0f)).r, 10) << "an ordinary cube is black without light";

    renderer.thermal = 1;
    const std::vector<uint8_t> whiteHot = renderScene(false, false);
    // Mode 1 shows heat as bright and mode 2 as dark, so the same glowing cube must swing from
    // near white to near black.
    EXPECT_GT(at(whiteHot, glm::vec3(0.0f, 1.5f, 0.0f)).r, 235);
    EXPECT_LT(at(whiteHot, glm::vec3(-3.0f, 1.5f, 0.0f)).r, 150);
    renderer.thermal = 2;
    const std::vector<uint8_t> blackHot = renderScene(false, false);
    EXPECT_LT(at(blackHot, glm::vec3(0.0f, 1.5f, 0.0f)).r, 60);
}

TEST_F(GlScene, OnlyTheSixteenLightsNearestTheEyeShade) {
    renderer.env.sunColor = glm::vec3(0.0f);
    renderer.env.ambient = 0.05f;
    renderer.env.fogDensity = 0.0f;
    // Sixteen tiny lights hugging the eye, and one red light on the ground.
    std::vector<PointLight> lights;
    // These lights are black: they take up the sixteen places without adding any light, so what is
    // seen on the ground is down to the red one.
    for (int i = 0; i < 16; ++i) lights.push_back({camera.eye + glm::vec3(0.01f * i, 0.0f, 0.0f), glm::vec3(0.0f), 0.5f});
    PointLight red{glm::vec3(-4.0f, 0.3f, 2.0f), glm::vec3(3.0f, 0.0f, 0.0f), 3.0f};
    lights.push_back(red);
    const glm::vec3 underRed(-4.0f, 0.0f, 2.0f);

    renderer.setLights(lights, SpotLight{});
    const std::vector<uint8_t> dropped = renderScene(false, false);
    GLint count = 0;
    // Reads the value the lit program still holds after the render, so it shows the count that
    // reached the shader rather than the length of the list.
    testgl::getUniformiv(renderer.lit.id, renderer.lit.uniform("uLightCount"), &count);
    EXPECT_EQ(count, 16);
    EXPECT_LT(at(dropped, underRed).r, 60) << "the red light is the 17th nearest and is cut";

    // A larger radius brings its sphere nearest of all.
    lights.back().radius = 14.0f;
    renderer.setLights(lights, SpotLight{});
    const std::vector<uint8_t> kept = renderScene(false, false);
    EXPECT_GT(at(kept, underRed).r, 120);
    EXPECT_LT(at(kept, underRed).g, 40);
}

TEST_F(GlScene, TheSpotLightBrightensOnlyInsideItsCone) {
    renderer.env.sunColor = glm::vec3(0.0f);
    renderer.env.ambient = 0.0f;
    renderer.env.fogDensity = 0.0f;
    SpotLight spot;
    spot.on = true;
    spot.pos = glm::vec3(0.0f, 4.0f, 0.0f);
    // With length 2, a raw dot product would double the cosine: the far point below, 59 degrees
    // off the axis, would score 1.02 instead of 0.51 and count as inside the cone.
    spot.dir = glm::vec3(0.0f, -2.0f, 0.0f);  // not normalised on purpose
    spot.color = glm::vec3(2.0f);
    renderer.setLights({}, spot);
    const std::vector<uint8_t> pixels = renderScene(false, false);
    // This point is only 7 degrees off the axis, well within the cone. The sun and ambient are
    // off, so the spot is the sole light on the ground.
    EXPECT_GT(at(pixels, glm::vec3(0.0f, 0.0f, 0.5f)).luminance(), 1000);
    EXPECT_LT(at(pixels, glm::vec3(-6.0f, 0.0f, 3.0f)).luminance(), 100);
}

TEST_F(GlScene, RainWetsOnlyOpenGroundAndNothingWithoutAMask) {
    renderer.wet = 1.0f;
    const std::vector<uint8_t> noMask = renderScene(false, false);
    // Starts at a value the test rejects, so a query that writes nothing cannot pass for zero.
    GLfloat wetUniform = -1.0f;
    testgl::getUniformfv(renderer.lit.id, renderer.lit.uniform("uWet"), &wetUniform);
    EXPECT_EQ(wetUniform, 0.0f) << "without a rain mask nothing is wet";
    renderer.wet = 0.0f;
    const std::vector<uint8_t> dry = renderScene(false, false);
    // Whole images are compared, so wetness without a mask may not alter a single byte.
    EXPECT_EQ(noMask, dry);

    // The mask covers x from -20 to 10 m: under a roof at 10 m for x < 0, open
    // sky from 0 to 10 m; beyond 10 m lies outside the mask.
    std::vector<float> tops(30 * 40);
    for (int z = 0; z < 40; ++z)
        for (int x = 0; x < 30; ++x) tops[static_cast<size_t>(z * 30 + x)] = x < 20 ? 10.0f : -10.0f;
    renderer.uploadRainMask(tops.data(), 30, 40, glm::vec3(-20.0f, 0.0f, -20.0f), 1.0f);
    // Holds the mask's x and z origin and the inverse of the cell size; the 0.5 m upload further
    // down therefore gives 2.
    EXPECT_EQ(renderer.rainMaskXform, glm::vec4(-20.0f, -20.0f, 1.0f, 0.0f));
    renderer.wet = 1.0f;
    const std::vector<uint8_t> rain = renderScene(false, false);
    const glm::vec3 roofed(-4.0f, 0.0f, 2.0f);
    const glm::vec3 open(4.0f, 0.0f, 2.0f);
    // x = 12 would be cell 32 of 30, while z = -6 is cell 14 of 40, so the point is outside in x
    // alone.
    const glm::vec3 offMask(12.0f, 0.0f, -6.0f);
    EXPECT_EQ(at(rain, roofed).luminance(), at(dry, roofed).luminance()) << "under the roof stays dry";
    EXPECT_EQ(at(rain, offMask).luminance(), at(dry, offMask).luminance()) << "outside the mask counts as covered";
    // Only a difference is required, since wetness may darken or brighten the ground.
    EXPECT_NE(at(rain, open).luminance(), at(dry, open).luminance()) << "open ground gets wet";

    // Same size again replaces the texels in place.
    const uint32_t texture = renderer.rainMaskTex;
    renderer.uploadRainMask(tops.data(), 30, 40, glm::vec3(0.0f), 0.5f);
    EXPECT_EQ(renderer.rainMaskTex, texture);
    EXPECT_EQ(renderer.rainMaskXform, glm::vec4(0.0f, 0.0f, 2.0f, 0.0f));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlScene, SkyDrawsSunAboveTheHorizonButNotBelowNorInThermalView) {
    renderer.env.fogColor = glm::vec3(0.02f, 0.02f, 0.06f);
    renderer.env.stars = 1.0f;
    renderer.env.skySunDir = glm::normalize(glm::vec3(0.0f, 0.15f, -1.0f));
    renderer.env.sunDisc = glm::vec4(1.0f, 0.9f, 0.8f, 1.0f);
    camera = perspectiveCamera(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.0f, 2.0f, -10.0f));
    // The sky has no position, so the sun is looked up along a ray from the eye; any distance
    // projects to the same pixel, here about (64, 60). The disc follows env.skySunDir, not the
    // sunDir set in SetUp.
    const glm::vec3 sunPoint = camera.eye + renderer.env.skySunDir * 50.0f;

    auto sky = [&]() {
        renderer.beginScene(camera, kW, kH);  // nothing but the sky
        return testgl::readPixels(target.fbo, kW, kH);
    };
    // The fog colour as bytes: 0.02 x 255 is 5.1 and 0.06 x 255 is 15.3. The checks allow one step
    // for rounding.
    const testgl::Rgba fog{5, 5, 15, 255};
    const std::vector<uint8_t> normal = sky();
    EXPECT_GT(at(normal, sunPoint).r, 240) << "the sun disc";
    // The bottom row looks 30 degrees down: discarded, the fog colour shows.
    const testgl::Rgba below = testgl::pixelAt(normal, kW, kW / 2, 0);
    EXPECT_NEAR(below.r, fog.r, 1);
    EXPECT_NEAR(below.b, fog.b, 1);

    // Stars and sun disc stay switched on, so the fog colour at the sun's pixel shows that the
    // thermal mode itself leaves the sky out.
    renderer.thermal = 1;
    const std::vector<uint8_t> thermal = sky();
    EXPECT_NEAR(at(thermal, sunPoint).r, fog.r, 1) << "no sky in thermal view";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
