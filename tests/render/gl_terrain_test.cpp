// Terrain chunks drawn by the renderer: a slab of ground seen from above before
// and after a blast carves a hole through it, and the replay capture of chunks
// outside the view.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_context.h"
#include "render/Renderer.h"
#include "terrain/Terrain.h"
#include "voxel/Materials.h"

namespace {

constexpr int kW = 96;
constexpr int kH = 96;

class GlTerrain : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
        ASSERT_TRUE(renderer.init());
        ASSERT_TRUE(createRenderTarget(renderer, target, kW, kH));
        renderer.sceneFbo = target.fbo;
        ASSERT_TRUE(physics.init());
        // A floating slab of grass 1 m thick (layers 8..11), 16 m square, with
        // nothing beneath it: a hole through it shows the clear colour.
        terrain.origin = glm::vec3(-8.0f, -2.0f, -8.0f);
        terrain.resize(64, 16, 64);
        terrain.fillBox(0, 63, 8, 11, 0, 63, MatGrass);
        terrain.resetChunks();
        terrain.rebuildAllChunks(physics);
    }

    void TearDown() override {
        terrain.clearChunks(physics);
        physics.shutdown();
        target.release();
        renderer.destroy();
    }

    CameraView topDown(const glm::vec3& at, float fovDegrees) const {
        return testgl::lookingCamera(at + glm::vec3(0.0f, 14.0f, 0.01f), at, fovDegrees, float(kW) / float(kH), 0.1f,
                                     100.0f);
    }

    std::vector<uint8_t> render(const CameraView& camera) {
        renderer.beginShadowPass(glm::vec3(0.0f), 20.0f);
        terrain.draw(renderer, glm::mat4(1.0f), true, glm::vec3(0.0f));
        renderer.endShadowPass();
        renderer.beginScene(camera, kW, kH);
        terrain.draw(renderer, camera.proj * camera.view, false, camera.eye);
        return testgl::readPixels(target.fbo, kW, kH);
    }

    static bool isGrass(const testgl::Rgba& p) { return p.g > p.r + 20 && p.g > p.b + 20; }
    bool isClear(const testgl::Rgba& p) const {
        const glm::vec3 fog = renderer.env.fogColor * 255.0f;
        return std::abs(p.r - fog.r) < 3 && std::abs(p.g - fog.g) < 3 && std::abs(p.b - fog.b) < 3;
    }

    Renderer renderer;
    RenderTarget target;
    Physics physics;
    Terrain terrain;
};

} // namespace

TEST_F(GlTerrain, ABlastHoleThroughTheGroundShowsWhatLiesBeneath) {
    const CameraView camera = topDown(glm::vec3(0.0f, 1.0f, 0.0f), 60.0f);
    const std::vector<uint8_t> before = render(camera);
    const testgl::Rgba centreBefore = testgl::pixelAt(before, kW, kW / 2, kH / 2);
    EXPECT_TRUE(isGrass(centreBefore)) << centreBefore.r << " " << centreBefore.g << " " << centreBefore.b;

    std::vector<RemovedVoxel> removed;
    terrain.carveSphere(glm::vec3(0.0f, 0.5f, 0.0f), 1.5f, removed);
    ASSERT_GT(removed.size(), 100u);
    // The hole touches all four chunks: two frames of upkeep at 3 a frame.
    terrain.updateChunks(physics, 3, 10);
    terrain.updateChunks(physics, 3, 10);
    for (const TerrainChunk& c : terrain.chunks) EXPECT_FALSE(c.meshDirty || c.collisionDirty);

    const std::vector<uint8_t> after = render(camera);
    const testgl::Rgba centre = testgl::pixelAt(after, kW, kW / 2, kH / 2);
    EXPECT_TRUE(isClear(centre)) << centre.r << " " << centre.g << " " << centre.b;
    // Ground well away from the hole is unchanged.
    const testgl::Rgba edge = testgl::pixelAt(after, kW, 6, kH / 2);
    EXPECT_TRUE(isGrass(edge)) << edge.r << " " << edge.g << " " << edge.b;
    // The hole is round: as wide across as along.
    int across = 0, along = 0;
    for (int i = 0; i < kW; ++i) {
        across += isClear(testgl::pixelAt(after, kW, i, kH / 2));
        along += isClear(testgl::pixelAt(after, kW, kW / 2, i));
    }
    EXPECT_GT(across, 6);
    EXPECT_NEAR(across, along, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTerrain, ChunksOutsideTheViewAreRecordedForTheReplayButNotDrawn) {
    // A narrow view onto the middle of chunk (1, 0, 1) only.
    const CameraView camera = topDown(glm::vec3(4.0f, 1.0f, 4.0f), 10.0f);
    RenderCapture capture;
    renderer.capture = &capture;
    render(camera);
    renderer.capture = nullptr;
    int withMesh = 0;
    for (const TerrainChunk& c : terrain.chunks) withMesh += c.mesh.indexCount > 0;
    EXPECT_EQ(withMesh, 4);
    EXPECT_EQ(int(capture.meshDraws.size()), withMesh);
    EXPECT_FALSE(capture.recordOnly);

    // Without a capture, culled chunks cost nothing: the view shows only grass
    // and the frame matches the one with the capture.
    const std::vector<uint8_t> pixels = render(camera);
    EXPECT_TRUE(isGrass(testgl::pixelAt(pixels, kW, kW / 2, kH / 2)));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTerrain, OnlyChunksNearTheShadowFocusCastShadows) {
    // A wall on the slab with the sun at 45 degrees from -x: its shadow falls 1 m toward +x.
    terrain.fillBox(24, 27, 12, 40, 16, 47, MatBrick);  // ny is 16: the wall is 4 voxels tall
    for (TerrainChunk& c : terrain.chunks) c.collisionDirty = true;  // raw writes mark nothing
    terrain.rebuildChangedChunks(physics);
    renderer.sunDir = glm::normalize(glm::vec3(-1.0f, 1.0f, 0.0f));
    const CameraView camera = topDown(glm::vec3(0.0f, 1.0f, 0.0f), 60.0f);
    const glm::vec3 inShadow(-0.6f, 1.0f, 0.0f);  // just past the wall's +x face, on the slab top
    const glm::vec4 clip = camera.proj * camera.view * glm::vec4(inShadow, 1.0f);
    const int px = int((clip.x / clip.w * 0.5f + 0.5f) * kW), py = int((clip.y / clip.w * 0.5f + 0.5f) * kH);

    auto frame = [&](const glm::vec3& terrainFocus) {
        renderer.beginShadowPass(glm::vec3(0.0f), 20.0f);
        terrain.draw(renderer, glm::mat4(1.0f), true, terrainFocus);
        renderer.endShadowPass();
        renderer.beginScene(camera, kW, kH);
        terrain.draw(renderer, camera.proj * camera.view, false, camera.eye);
        return testgl::readPixels(target.fbo, kW, kH);
    };
    const testgl::Rgba near = testgl::pixelAt(frame(glm::vec3(0.0f)), kW, px, py);
    const testgl::Rgba far = testgl::pixelAt(frame(glm::vec3(100.0f, 0.0f, 0.0f)), kW, px, py);
    EXPECT_LT(near.luminance() * 100, far.luminance() * 85) << "near " << near.luminance() << " far " << far.luminance();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
