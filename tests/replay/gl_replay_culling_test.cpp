// Playback leaves out what cannot show: meshes outside the pass's view and the
// face groups of terrain chunks turned away from the camera or the sun. The
// picture must be the one the full lists draw, byte for byte, from any camera;
// and a frame recorded without shadows plays without them, as it was drawn.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "render/gl_context.h"
#include "replay_test_support.h"
#include "terrain/terrain_fixture.h"
#include "world/Physics.h"

namespace {

constexpr int kW = 128;
constexpr int kH = 96;
constexpr float kStep = 1.0f / 30.0f;

class GlReplayCulling : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
        ASSERT_TRUE(renderer.init());
        ASSERT_TRUE(createRenderTarget(renderer, target, kW, kH));
        renderer.sceneFbo = target.fbo;
        ASSERT_TRUE(physics.init());
        // Rolling stone over three chunks each way, with an overhanging ledge, so
        // every face direction shows somewhere and many chunks lie off screen.
        terraintest::buildRollingStone(terrain, physics, 96, glm::vec3(-12.0f, 0.0f, -12.0f));
        testgl::uploadBox(box, 1.2f, 1.2f, 1.2f, 220, 40, 40);
        env.fogColor = glm::vec3(0.05f);
        env.fogDensity = 0.004f;
        env.sunDir = glm::normalize(glm::vec3(0.45f, 0.8f, 0.3f));
        live = testgl::lookingCamera({0.0f, 10.0f, 0.0f}, {12.0f, 4.0f, 12.0f}, 70.0f, float(kW) / float(kH), 0.05f, 200.0f);
    }

    void TearDown() override {
        replay.reset();
        box.release();
        terrain.clearChunks(physics);
        physics.shutdown();
        target.release();
        renderer.destroy();
    }

    glm::mat4 boxModel() const { return glm::translate(glm::mat4(1.0f), glm::vec3(2.0f, 12.0f, 3.0f)); }

    // One frame of the world as the render walk draws it, recorded.
    void recordFrames(bool shadows) {
        env.shadows = shadows;
        replay.start(nullptr);
        for (int k = 0; k < 3; ++k) {
            replay.beginFrame(renderer, kStep);
            renderer.env = env;
            renderer.sunDir = env.sunDir;
            renderer.setLights({}, SpotLight{});
            renderer.skipShadowPass();
            renderer.beginScene(live, kW, kH);
            terrain.draw(renderer, live.proj * live.view, false, live.eye);
            renderer.drawMesh(box, boxModel(), glm::vec3(1.0f));
            replay.storeFrame(renderer, FrameView{});
        }
        replay.stopRecording();
        ASSERT_TRUE(replay.hasRecording());
    }

    // What playback draws with the full lists: every chunk whole in both passes.
    std::vector<uint8_t> fullLists(const CameraView& cam, bool shadows) {
        renderer.env = env;
        renderer.sunDir = env.sunDir;
        renderer.setLights({}, SpotLight{});
        const glm::vec3 focus(cam.eye.x - 12.0f * cam.view[0][2], cam.eye.y, cam.eye.z - 12.0f * cam.view[2][2]);
        const auto drawAll = [&] {
            for (const TerrainChunk& c : terrain.chunks)
                if (c.mesh.indexCount > 0) renderer.drawMesh(c.mesh, glm::mat4(1.0f), glm::vec3(1.0f));
            renderer.drawMesh(box, boxModel(), glm::vec3(1.0f));
        };
        if (shadows) {
            renderer.beginShadowPass(focus, 28.0f);
            drawAll();
            renderer.endShadowPass();
        } else {
            renderer.skipShadowPass();
        }
        renderer.beginScene(cam, kW, kH);
        drawAll();
        renderer.clearDepth();
        return testgl::readPixels(target.fbo, kW, kH);
    }

    // The free camera as playback builds it from its angles.
    struct FreeCamera {
        CameraView view;
        float yaw = 0.0f, pitch = 0.0f;
    };
    FreeCamera freeCamera(const glm::vec3& eye, const glm::vec3& at) const {
        const glm::vec3 d = glm::normalize(at - eye);
        FreeCamera cam;
        cam.yaw = std::atan2(d.x, d.z);
        cam.pitch = std::asin(std::clamp(d.y, -1.0f, 1.0f));
        const glm::vec3 forward(std::sin(cam.yaw) * std::cos(cam.pitch), std::sin(cam.pitch),
                                std::cos(cam.yaw) * std::cos(cam.pitch));
        cam.view.eye = eye;
        cam.view.view = glm::lookAt(eye, eye + forward, glm::vec3(0.0f, 1.0f, 0.0f));
        cam.view.proj = glm::perspective(glm::radians(70.0f), float(kW) / float(kH), 0.03f, 300.0f);
        return cam;
    }

    std::vector<uint8_t> played(const FreeCamera& cam) {
        replay.freeCamera = true;
        replay.camPos = cam.view.eye;
        replay.camYaw = cam.yaw;
        replay.camPitch = cam.pitch;
        replay.camFov = 70.0f;
        replay.seek(0.0f);
        replay.render(renderer, kW, kH);
        return testgl::readPixels(target.fbo, kW, kH);
    }

    Replay& replay = Replay::instance();
    Renderer renderer;
    RenderTarget target;
    Physics physics;
    Terrain terrain;
    Mesh box;
    RenderEnv env;
    CameraView live;
};

}  // namespace

TEST_F(GlReplayCulling, PlaybackDrawsWhatTheFullListsDrawFromAnyCamera) {
    recordFrames(true);
    struct Case {
        glm::vec3 eye, at;
        const char* what;
    };
    const Case cases[] = {
        {{0.0f, 10.0f, 0.0f}, {12.0f, 4.0f, 12.0f}, "where the player stood"},
        {{-20.0f, 9.0f, -18.0f}, {8.0f, 3.0f, 8.0f}, "outside the grid"},
        {{50.0f, 5.0f, 30.0f}, {10.0f, 6.0f, 25.0f}, "level with the ledge, under it"},
        {{20.0f, 30.0f, 20.0f}, {20.0f, 0.0f, 20.01f}, "straight down"},
        {{10.0f, 14.0f, 10.0f}, {-40.0f, 14.0f, -40.0f}, "looking off the edge at nearly nothing"},
    };
    for (const Case& c : cases) {
        const FreeCamera cam = freeCamera(c.eye, c.at);
        EXPECT_EQ(played(cam), fullLists(cam.view, true)) << c.what;
    }
}

TEST_F(GlReplayCulling, AFrameRecordedWithoutShadowsPlaysWithoutThem) {
    recordFrames(false);
    const FreeCamera cam = freeCamera({-6.0f, 16.0f, -8.0f}, {12.0f, 4.0f, 12.0f});
    const std::vector<uint8_t> picture = played(cam);
    EXPECT_EQ(picture, fullLists(cam.view, false));
    EXPECT_NE(picture, fullLists(cam.view, true)) << "the scene casts shadows onto itself when they are drawn";
}

TEST_F(GlReplayCulling, AMeshKnowsTheBoxOfItsLastUpload) {
    Mesh mesh;
    testgl::uploadBox(mesh, 2.0f, 1.0f, 4.0f, 255, 255, 255);
    EXPECT_EQ(mesh.boundsMin, glm::vec3(-1.0f, -0.5f, -2.0f));
    EXPECT_EQ(mesh.boundsMax, glm::vec3(1.0f, 0.5f, 2.0f));
    mesh.upload(std::vector<Vertex20>{}, std::vector<uint32_t>{});
    EXPECT_EQ(mesh.boundsMin, glm::vec3(0.0f)) << "an empty upload has an empty box";
    EXPECT_EQ(mesh.boundsMax, glm::vec3(0.0f));
    mesh.release();
}

// A test run records the frames it does not draw with every list draw booked
// record-only and the rest discarded before rasterising. Such a frame must book
// what a drawn frame books (the terrain's culled chunks included, whose own
// record-only booking must hand the caller's setting back) and leave the target
// as it was: cleared by the scene's start, or untouched when discarded.
TEST_F(GlReplayCulling, AFrameRecordedWithoutDrawingBooksWhatADrawnFrameBooks) {
    env.shadows = false;
    const auto sceneStart = [&] {
        renderer.env = env;
        renderer.sunDir = env.sunDir;
        renderer.setLights({}, SpotLight{});
        renderer.skipShadowPass();
        renderer.beginScene(live, kW, kH);
    };
    const auto fillTarget = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return testgl::readPixels(target.fbo, kW, kH);
    };
    sceneStart();
    const std::vector<uint8_t> cleared = testgl::readPixels(target.fbo, kW, kH);

    replay.start(nullptr);
    struct Case {
        bool recordOnly, discard;
        const char* what;
    };
    const Case cases[] = {
        {false, false, "drawn"},
        {true, false, "record-only"},
        {true, true, "record-only and discarded, as a test run records"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> before = fillTarget();
        replay.beginFrame(renderer, kStep);
        ASSERT_NE(renderer.capture, nullptr) << c.what;
        renderer.capture->recordOnly = c.recordOnly;
        if (c.discard) glEnable(GL_RASTERIZER_DISCARD);
        sceneStart();
        terrain.draw(renderer, live.proj * live.view, false, live.eye);
        EXPECT_EQ(renderer.capture->recordOnly, c.recordOnly) << c.what;
        renderer.drawMesh(box, boxModel(), glm::vec3(1.0f));
        if (c.discard) glDisable(GL_RASTERIZER_DISCARD);
        replay.storeFrame(renderer, FrameView{});
        const std::vector<uint8_t> after = testgl::readPixels(target.fbo, kW, kH);
        if (!c.recordOnly) EXPECT_NE(after, cleared) << "the drawn frame shows the scene";
        else EXPECT_EQ(after, c.discard ? before : cleared) << c.what;
    }
    replay.stopRecording();

    ASSERT_EQ(replay.frames.size(), 3u);
    const ReplayFrame& drawn = replay.frames[0];
    size_t chunks = 0;
    for (const TerrainChunk& c : terrain.chunks) chunks += c.mesh.indexCount > 0 && c.mesh.vao != 0 ? 1 : 0;
    ASSERT_EQ(drawn.statics->draws.size(), chunks) << "every chunk, seen or not";
    ASSERT_EQ(drawn.meshDraws.size(), 1u);
    for (size_t k = 1; k < 3; ++k) {
        const ReplayFrame& frame = replay.frames[k];
        EXPECT_EQ(frame.statics->draws, drawn.statics->draws) << cases[k].what;
        ASSERT_EQ(frame.meshDraws.size(), 1u) << cases[k].what;
        EXPECT_EQ(frame.meshDraws[0].vao, box.vao) << cases[k].what;
    }
}
