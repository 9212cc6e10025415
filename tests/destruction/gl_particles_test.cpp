// The particle system drawn on the real driver at a small size: a burst of each
// surface kind, blood, a chunk stuck to a wall, a shock ring and a shot streak.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "particle_fixture.h"
#include "render/gl_context.h"

using namespace particletest;

namespace {

constexpr int kW = 160;
constexpr int kH = 90;

}  // namespace

TEST(GlParticles, EveryKindOfEffectIsDrawnAndNoInstanceIsBroken) {
    ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
    rng() = 0x5EEDu;
    Renderer renderer;
    ASSERT_TRUE(renderer.init());
    RenderTarget target;
    ASSERT_TRUE(createRenderTarget(renderer, target, kW, kH));
    renderer.sceneFbo = target.fbo;
    renderer.sunDir = glm::normalize(glm::vec3(-0.4f, 0.8f, 0.3f));

    Physics physics;
    ASSERT_TRUE(physics.init());
    Terrain terrain;
    buildRoom(terrain);
    terrain.rebuildAllChunks(physics, 1);
    ParticleSystem ps;
    ps.init(renderer, physics);
    ps.terrain = &terrain;
    ASSERT_NE(ps.particleMesh.vao, 0u);

    // A chunk thrown at the wall until it sticks, then the bursts around it.
    ps.spawnDebris({2.0f, 2.2f, 2.0f}, {8.0f, 0.0f, 0.0f}, kRed, 0.06f, true);
    for (int i = 0; i < 60 && ps.debris[0]->stuckTimer < 0.0f; ++i) {
        physics.step(kStep);
        ps.update(kStep, {});
    }
    EXPECT_GE(ps.debris[0]->stuckTimer, 0.0f);
    for (uint32_t kind = 0; kind <= 5; ++kind) {
        ps.spawnImpactEffect({0.5f + 0.4f * float(kind), kFloorTop, 1.5f}, {0.0f, 1.0f, 0.0f}, glm::vec3(0.6f, 0.5f, 0.4f),
                             kind, 1.0f);
    }
    ps.spawnBlood({1.5f, 1.8f, 2.0f}, {0.0f, 1.0f, 0.0f}, 40, 2.0f, 1.0f, 4.0f);
    ps.spawnShockRing({1.5f, 1.05f, 2.5f}, 1.0f, 0.3f, glm::vec4(1.0f, 0.7f, 0.4f, 3.0f));
    ps.addShotStreak({0.2f, 1.6f, 3.5f}, {2.9f, 1.9f, 1.0f});
    ps.addSplat({2.0f, kFloorTop, 2.5f}, {0.0f, 1.0f, 0.0f}, 0.4f);
    for (int i = 0; i < 3; ++i) ps.update(kStep, {});  // the effects on their way, the ring still there

    std::string text;
    EXPECT_EQ(ps.debugDump(text), 0) << text;

    const CameraView camera =
        testgl::lookingCamera({1.5f, 2.4f, -0.6f}, {1.8f, 1.3f, 2.0f}, 60.0f, float(kW) / float(kH), 0.05f, 50.0f);
    ps.uploadInstances();
    EXPECT_FALSE(ps.stainsDirty);
    renderer.beginShadowPass({1.5f, 1.0f, 2.0f}, 6.0f);
    ps.draw(renderer, true);
    renderer.endShadowPass();
    renderer.beginScene(camera, kW, kH);
    ps.draw(renderer, false);
    const std::vector<uint8_t> pixels = testgl::readPixels(target.fbo, kW, kH);

    // The clear colour everywhere but where something was drawn.
    const testgl::Rgba background = testgl::pixelAt(pixels, kW, 0, kH - 1);
    int drawn = 0;
    std::set<int> colours;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const testgl::Rgba p = testgl::pixelAt(pixels, kW, x, y);
            if (std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > 12) drawn += 1;
            colours.insert((p.r / 16) * 256 + (p.g / 16) * 16 + p.b / 16);
        }
    }
    EXPECT_GT(drawn, 200);
    EXPECT_GT(colours.size(), 8u);

    ps.reset();
    EXPECT_EQ(ps.particleMesh.vao, 0u);
    terrain.clearChunks(physics);
    physics.shutdown();
    target.release();
    renderer.destroy();
}
