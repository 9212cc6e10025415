// Replays recorded through the real renderer in a hidden GL window: a run played
// back from the free and the recorded camera, kept meshes, instance lists of
// dropped captures, and water surfaces kept for the replay.
#include <gtest/gtest.h>

#include <cstdlib>

#include "render/ImageFiles.h"
#include "render/gl_context.h"
#include "replay/ReplayWater.h"
#include "replay_test_support.h"

using namespace replaytest;

namespace {

constexpr int kW = 96;
constexpr int kH = 64;
constexpr float kStep = 1.0f / 30.0f;

class GlReplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
        ASSERT_TRUE(renderer.init());
        ASSERT_TRUE(createRenderTarget(renderer, target, kW, kH));
        renderer.sceneFbo = target.fbo;
        env.fogColor = glm::vec3(0.05f);
        env.fogDensity = 0.0f;
        testgl::uploadGround(ground, 20.0f, 60, 160, 60);
        testgl::uploadBox(box, 1.5f, 1.5f, 1.5f, 230, 30, 30);
        testgl::uploadBox(gun, 0.2f, 0.2f, 0.6f, 240, 240, 240);
        cubes.create(renderer.cubeVbo, renderer.cubeIbo);
        live = replaytest::cameraAt(glm::vec3(0.0f, 3.0f, 9.0f));
        live.view = glm::lookAt(live.eye, glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0, 1, 0));
        live.proj = glm::perspective(glm::radians(60.0f), float(kW) / float(kH), 0.05f, 200.0f);
    }

    void TearDown() override {
        replay.reset();
        replayWaterDraw = nullptr;
        ground.release();
        box.release();
        gun.release();
        cubes.release();
        target.release();
        renderer.destroy();
    }

    // 40 boxes in a row on the ground; the first `lifted` raised by `height`.
    std::vector<ModelInstance> cubeList(int lifted, float height) const {
        std::vector<ModelInstance> list(40);
        for (int k = 0; k < 40; ++k) {
            const float x = -6.0f + 0.3f * float(k);
            const float y = 0.15f + (k < lifted ? height : 0.0f);
            list[static_cast<size_t>(k)].model =
                glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(x, y, 2.5f)), glm::vec3(0.25f));
            list[static_cast<size_t>(k)].color = glm::vec4(0.9f, 0.8f, 0.1f, 1.0f);
        }
        return list;
    }

    // The render walk of one frame, as the World does it: the shadow pass, the
    // lit scene, then the view model over a cleared depth buffer.
    void drawWorld(const glm::mat4& boxModel) {
        renderer.env = env;
        renderer.sunDir = env.sunDir;
        renderer.setLights({}, SpotLight{});
        const glm::vec3 focus(live.eye.x - 12.0f * live.view[0][2], live.eye.y, live.eye.z - 12.0f * live.view[2][2]);
        renderer.beginShadowPass(focus, 28.0f);
        renderer.drawMesh(ground, glm::mat4(1.0f));
        renderer.drawMesh(box, boxModel);
        renderer.drawInstanced(cubes);
        renderer.endShadowPass();
        renderer.beginScene(live, kW, kH);
        renderer.drawMesh(ground, glm::mat4(1.0f));
        renderer.drawMesh(box, boxModel);
        renderer.drawInstanced(cubes);
        // The water pass appends its surfaces here.
        if (renderer.capture) {
            std::vector<WaterDrawRecord>& draws = renderer.capture->waterDraws;
            draws.insert(draws.end(), water.begin(), water.end());
        }
        renderer.clearDepth();
        renderer.drawMesh(gun, glm::translate(glm::inverse(live.view), glm::vec3(0.3f, -0.25f, -0.8f)));
    }

    // Records `frames` frames of a box sliding right and cubes rising.
    void recordRun(int frames, const std::function<void(int)>& before = nullptr) {
        replay.start(nullptr);
        for (int k = 0; k < frames; ++k) {
            if (before) before(k);
            const std::vector<ModelInstance> list = cubeList(k % 10, 0.3f * float(k));
            cubes.setInstances(list.data(), static_cast<int32_t>(list.size()));
            replay.beginFrame(renderer, kStep);
            drawWorld(glm::translate(glm::mat4(1.0f), glm::vec3(-1.0f + 0.1f * float(k), 0.75f, 0.0f)));
            replay.storeFrame(renderer, FrameView{});
            livePictures.push_back(testgl::readPixels(target.fbo, kW, kH));
        }
        replay.stopRecording();
    }

    std::vector<uint8_t> play(float t, bool freeCamera) {
        replay.seek(t);
        replay.freeCamera = freeCamera;
        replay.render(renderer, kW, kH);
        return testgl::readPixels(target.fbo, kW, kH);
    }

    // Pixels that differ from the clear colour.
    static int drawnPixels(const std::vector<uint8_t>& pixels) {
        int n = 0;
        for (size_t p = 0; p < pixels.size(); p += 4)
            if (std::abs(pixels[p] - 13) + std::abs(pixels[p + 1] - 13) + std::abs(pixels[p + 2] - 13) > 12) ++n;
        return n;
    }

    // Pixels of two pictures that differ clearly in some channel.
    static int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        for (size_t p = 0; p < a.size(); p += 4)
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(int(a[p + c]) - int(b[p + c])) > 24) {
                    ++n;
                    break;
                }
        return n;
    }

    static double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        double sum = 0.0;
        for (size_t p = 0; p < a.size(); ++p) sum += std::abs(int(a[p]) - int(b[p]));
        return sum / double(a.size());
    }

    Replay& replay = Replay::instance();
    Renderer renderer;
    RenderTarget target;
    RenderEnv env;
    Mesh ground;
    Mesh box;
    Mesh gun;
    InstancedMesh cubes;
    CameraView live;
    std::vector<WaterDrawRecord> water;
    std::vector<std::vector<uint8_t>> livePictures;  // what each recorded frame showed
};

// The first frame through the recorded camera is the frame the player saw.
TEST_F(GlReplay, RecordedRunPlaysBackFromTwoCameras) {
    recordRun(12);
    ASSERT_EQ(replay.frames.size(), 12u);
    ASSERT_TRUE(replay.hasRecording());
    replay.openViewer();
    ASSERT_TRUE(replay.viewerOpen);

    const std::vector<uint8_t> free = play(0.0f, true);
    const std::vector<uint8_t> recorded = play(replay.frames[0].time, false);
    const int total = kW * kH;
    EXPECT_GT(drawnPixels(free), total / 3) << "free camera picture is blank";
    EXPECT_GT(drawnPixels(recorded), total / 3) << "recorded camera picture is blank";
    EXPECT_GT(meanDifference(free, recorded), 3.0) << "two cameras, one picture";
    EXPECT_LT(meanDifference(recorded, livePictures[0]), 1.5) << "the replayed frame differs from the live one";
    // TS_REPLAY_DUMP=folder writes the three pictures for a look.
    if (const char* dump = std::getenv("TS_REPLAY_DUMP")) {
        std::vector<uint8_t> copies[3] = {free, recorded, livePictures[0]};
        savePng(std::string(dump) + "/free.png", kW, kH, copies[0]);
        savePng(std::string(dump) + "/recorded.png", kW, kH, copies[1]);
        savePng(std::string(dump) + "/live.png", kW, kH, copies[2]);
    }

    // Half-way between two stored frames, and after playing on.
    EXPECT_GT(drawnPixels(play((replay.frames[5].time + replay.frames[6].time) / 2, false)), total / 3);
    for (int k = 0; k < 20; ++k) replay.advance(1.0f / 60.0f);
    EXPECT_GT(drawnPixels(play(replay.time, true)), total / 3);
}

// The view model shows only through the player's eyes: the gun sits low right.
TEST_F(GlReplay, ViewModelOnlyThroughThePlayersEyes) {
    recordRun(3);
    replay.openViewer();
    replay.camPos = glm::vec3(0.0f, 40.0f, 0.0f);  // far above: the gun cannot be near
    replay.camPitch = -1.5f;
    const std::vector<uint8_t> recorded = play(replay.frames[1].time, false);
    const testgl::Rgba gunPixel = testgl::pixelAt(recorded, kW, kW * 3 / 4, kH / 5);
    EXPECT_GT(gunPixel.r, 150);
    EXPECT_GT(gunPixel.b, 150) << "the white gun over the scene";
    const testgl::Rgba below = testgl::pixelAt(play(replay.frames[1].time, true), kW, kW * 3 / 4, kH / 5);
    EXPECT_LT(below.b, 120) << "no view model from the free camera";
}

// Every stored frame seen through the recorded camera is the frame the player saw,
// in any order of seeking (decoded chains, cached uploads, matched draws).
TEST_F(GlReplay, EveryStoredFrameLooksAsItWasSeen) {
    recordRun(12);
    replay.openViewer();
    for (size_t k : {0u, 1u, 7u, 11u, 11u, 3u, 10u, 2u}) {
        const std::vector<uint8_t> seen = play(replay.frames[k].time, false);
        EXPECT_LE(differingPixels(seen, livePictures[k]), 4) << "frame " << k;
        if (k > 0) {
            EXPECT_GT(differingPixels(livePictures[k], livePictures[k - 1]), 10) << "frames too alike to tell";
        }
    }
}

// Half-way between two frames a box that moved less than 0.6 m glides, one that
// jumped farther stays where it was (a cut), and rotation and colour are not blended.
TEST_F(GlReplay, InstancesGlideOrCutHalfWay) {
    std::vector<ModelInstance> a = cubeList(0, 0.0f);
    std::vector<ModelInstance> b = a;
    b[0].model[3].x += 0.5f;
    b[1].model[3].x += 0.7f;
    b[2].color = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    replay.start(nullptr);
    for (const std::vector<ModelInstance>* list : {&a, &b}) {
        cubes.setInstances(list->data(), 40);
        replay.beginFrame(renderer, kStep);
        drawWorld(glm::mat4(1.0f));
        replay.storeFrame(renderer, FrameView{});
    }
    replay.stopRecording();
    replay.openViewer();
    play((replay.frames[0].time + replay.frames[1].time) / 2, true);
    ASSERT_EQ(replay.playMeshes.size(), 1u);

    const InstancedMesh& shown = replay.playMeshes[0];
    ASSERT_EQ(shown.count, 40);
    glBindBuffer(GL_ARRAY_BUFFER, shown.instanceVbo);
    const auto* boxes = static_cast<const ModelInstance*>(
        glMapBufferRange(GL_ARRAY_BUFFER, 0, 40 * sizeof(ModelInstance), GL_MAP_READ_BIT));
    ASSERT_NE(boxes, nullptr);
    const float glided = boxes[0].model[3].x;
    const float cut = boxes[1].model[3].x;
    const glm::vec4 colour = boxes[2].color;
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_NEAR(glided, a[0].model[3].x + 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(cut, a[1].model[3].x);
    EXPECT_NEAR(colour.r, a[2].color.r, 1e-3f);
}

// A mesh remeshed during the recording: early frames still draw the old geometry
// (kept alive by retention), later ones the new.
TEST_F(GlReplay, RemeshedMeshShowsAsRecorded) {
    uint32_t oldVao = 0;
    recordRun(8, [&](int k) {
        if (k == 4) {
            oldVao = box.vao;
            testgl::uploadBox(box, 1.5f, 1.5f, 1.5f, 30, 30, 230);  // now blue
        }
    });
    ASSERT_NE(box.vao, oldVao) << "the recorded vertex array was handed to retention";
    EXPECT_GT(retainedMeshBytes(), 0u);
    replay.openViewer();

    auto boxColour = [&](float t) {
        replay.seek(t);
        replay.freeCamera = false;
        replay.render(renderer, kW, kH);
        // The box's projected centre.
        const ReplayFrame& f = replay.frames[static_cast<size_t>(replay.frameIndexAt(t))];
        const float boxX = -1.0f + 0.1f * float(replay.frameIndexAt(t));
        const glm::vec4 clip = f.camera.proj * f.camera.view * glm::vec4(boxX, 0.75f, 0.0f, 1.0f);
        const int x = int((clip.x / clip.w * 0.5f + 0.5f) * kW);
        const int y = int((clip.y / clip.w * 0.5f + 0.5f) * kH);
        return testgl::pixelAt(testgl::readPixels(target.fbo, kW, kH), kW, x, y);
    };
    const testgl::Rgba early = boxColour(replay.frames[1].time);
    const testgl::Rgba late = boxColour(replay.frames[6].time);
    EXPECT_GT(early.r, early.b + 40) << "red box before the remesh";
    EXPECT_GT(late.b, late.r + 40) << "blue box after it";

    replay.reset();
    EXPECT_FALSE(testgl::isVertexArray(oldVao)) << "reset frees the kept meshes";
    EXPECT_TRUE(testgl::isVertexArray(box.vao));
}

// A capture armed but never stored must not leave its instance list booked as
// held: the next stored frame carries the list, not an older one.
TEST_F(GlReplay, InstancesOfADroppedCaptureAreSavedAgain) {
    replay.start(nullptr);
    std::vector<ModelInstance> first = cubeList(0, 0.0f);
    cubes.setInstances(first.data(), 40);
    replay.beginFrame(renderer, kStep);
    drawWorld(glm::mat4(1.0f));
    replay.storeFrame(renderer, FrameView{});

    std::vector<ModelInstance> second = cubeList(40, 2.0f);  // every box lifted
    cubes.setInstances(second.data(), 40);
    replay.beginFrame(renderer, kStep);
    drawWorld(glm::mat4(1.0f));  // booked by the renderer, then the frame is skipped

    replay.beginFrame(renderer, kStep);
    drawWorld(glm::mat4(1.0f));
    replay.storeFrame(renderer, FrameView{});
    replay.stopRecording();

    ASSERT_EQ(replay.frames.size(), 2u);
    ASSERT_EQ(replay.frames[1].instancedDraws.size(), 1u);
    const auto& decoded = replay.decodeInstances(cubes.vao, replay.frames[1].instancedDraws[0].blob.get());
    ASSERT_EQ(decoded.size(), 40u);
    EXPECT_FLOAT_EQ(decoded[0].translation[1], second[0].model[3].y);
}

// A recording started after another copies every list again on its first frame.
TEST_F(GlReplay, NewRecordingCopiesEveryListAgain) {
    recordRun(2);
    replay.start(nullptr);
    replay.beginFrame(renderer, kStep);
    drawWorld(glm::mat4(1.0f));  // the cubes were not set again since the last recording
    replay.storeFrame(renderer, FrameView{});
    ASSERT_EQ(replay.frames.size(), 1u);
    ASSERT_EQ(replay.frames[0].instancedDraws.size(), 1u);
    EXPECT_EQ(replay.frames[0].instancedDraws[0].blob->count, 40u);
}

// Water: the stored surface is drawn through the water pass's hook with its wave
// clock running on, and its objects handed to the replay stay alive until reset.
TEST_F(GlReplay, WaterSurfacesAreKeptAndRedrawn) {
    uint32_t vao = 0, vbo = 0, tex = 0, other = 0;
    glGenVertexArrays(1, &vao);
    glGenVertexArrays(1, &other);
    glGenBuffers(1, &vbo);
    glGenTextures(1, &tex);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindTexture(GL_TEXTURE_2D, 0);

    WaterDrawRecord surface;
    surface.vao = vao;
    surface.bloodTex = tex;
    surface.vertexCount = 6;
    surface.level = 0.5f;
    surface.time = 100.0f;
    water.push_back(surface);
    recordRun(4);
    ASSERT_EQ(replay.frames[2].waterDraws.size(), 1u);

    // The water pass refills its surface: the recorded objects go to the replay once.
    EXPECT_TRUE(retainRecordedWaterMesh(vao, vbo, 4096));
    EXPECT_FALSE(retainRecordedWaterMesh(vao, vbo, 4096)) << "handed over twice";
    EXPECT_FALSE(retainRecordedWaterMesh(other, 0, 4096)) << "never recorded";
    EXPECT_TRUE(retainRecordedWaterBlood(tex, 1024));
    EXPECT_EQ(retainedWaterBytes(), 5120u);

    struct Call {
        uint32_t vao;
        float time;
        float level;
        glm::vec3 eye;
    };
    static std::vector<Call> calls;
    calls.clear();
    replay.openViewer();
    const float t = replay.frames[2].time + 0.01f;
    play(t, true);  // no hook yet: water is left out
    EXPECT_TRUE(calls.empty());
    replayWaterDraw = [](Renderer&, const WaterDrawRecord& w, const CameraView& c, float time) {
        calls.push_back({w.vao, time, w.level, c.eye});
    };
    play(t, true);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].vao, vao);
    EXPECT_NEAR(calls[0].time, 100.0f + (t - replay.frames[2].time), 1e-4f);
    EXPECT_FLOAT_EQ(calls[0].level, 0.5f);
    EXPECT_EQ(calls[0].eye, replay.camPos);

    EXPECT_TRUE(testgl::isVertexArray(vao));
    replay.reset();
    EXPECT_FALSE(testgl::isVertexArray(vao));
    EXPECT_FALSE(testgl::isBuffer(vbo));
    EXPECT_FALSE(testgl::isTexture(tex));
    EXPECT_EQ(retainedWaterBytes(), 0u);
    EXPECT_FALSE(retainRecordedWaterMesh(other, 0, 1)) << "forgotten after reset";
    glDeleteVertexArrays(1, &other);
}

} // namespace
