// What the renderer books into the replay's capture block, and the mesh retention
// that keeps recorded geometry alive.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_context.h"
#include "render/Renderer.h"

namespace {

constexpr int kW = 64;
constexpr int kH = 48;

// Gives each test its own renderer, a 64 by 48 render target, a box mesh, an instanced mesh
// holding one cube, and a capture block. SetUp leaves the capture detached, so a test books
// nothing until newRecordedFrame points the renderer at it. Tests can therefore draw a frame first
// and attach the block later.
class GlCapture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
        ASSERT_TRUE(renderer.init());
        ASSERT_TRUE(createRenderTarget(renderer, target, kW, kH));
        renderer.sceneFbo = target.fbo;
        // With no fog the box keeps its own bright colour, far from the 0.1 background, so the
        // centre pixel tells whether it was drawn.
        renderer.env.fogDensity = 0.0f;
        renderer.env.fogColor = glm::vec3(0.1f);
        testgl::uploadBox(box, 2.0f, 2.0f, 2.0f, 250, 250, 250);
        // The cubes borrow the renderer's vertex and index buffers, so this has to follow
        // renderer.init().
        cubes.create(renderer.cubeVbo, renderer.cubeIbo);
        ModelInstance one;
        // The fourth component lies above 1, so the exact comparison in the booking test also
        // shows that values come back unclamped.
        one.color = glm::vec4(1.0f, 0.0f, 0.0f, 3.0f);
        cubes.setInstances(&one, 1);
        camera.eye = glm::vec3(0.0f, 0.0f, 6.0f);
        camera.view = glm::lookAt(camera.eye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        camera.proj = glm::perspective(glm::radians(50.0f), float(kW) / float(kH), 0.1f, 50.0f);
    }

    // Retention and instance copies are global switches that outlive the fixture; they are put
    // back here so that one test cannot change the next. The meshes and the target go before the
    // renderer whose buffers and context they were made with.
    void TearDown() override {
        renderer.capture = nullptr;
        setMeshRetention(false);
        keepInstanceCopies = false;
        box.release();
        cubes.release();
        target.release();
        renderer.destroy();
    }

    // The recorder's per-frame reset: everything but savedInstances.
    void newRecordedFrame() {
        // The list is moved out before the assignment below wipes the block. It remembers which
        // instance uploads were already booked, so losing it would make the next frame carry the
        // same data again.
        auto saved = std::move(capture.savedInstances);
        capture = RenderCapture{};
        capture.savedInstances = std::move(saved);
        renderer.capture = &capture;
    }

    testgl::Rgba centre() {
        const std::vector<uint8_t> pixels = testgl::readPixels(target.fbo, kW, kH);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);  // keep drawing into the scene target
        return testgl::pixelAt(pixels, kW, kW / 2, kH / 2);
    }

    Renderer renderer;
    RenderTarget target;
    RenderCapture capture;
    Mesh box;
    InstancedMesh cubes;
    CameraView camera;
};

} // namespace

TEST_F(GlCapture, BeginSceneCopiesTheFrameStateAndAllLights) {
    std::vector<PointLight> lights(20);
    for (int i = 0; i < 20; ++i) lights[static_cast<size_t>(i)].pos = glm::vec3(float(i), 0.0f, 0.0f);
    SpotLight spot;
    spot.on = true;
    renderer.setLights(lights, spot);
    renderer.wet = 0.25f;
    renderer.snow = 0.5f;
    renderer.sea = glm::vec4(1, 2, 3, 4);
    // The block is attached after the lights, wetness, snow and sea were set, so the values
    // checked below can only have been copied by beginScene.
    newRecordedFrame();
    // A leftover layer, so that the 0 expected below has to come from beginScene.
    capture.layer = 7;
    renderer.beginScene(camera, kW, kH);
    EXPECT_TRUE(capture.sceneBegun);
    EXPECT_EQ(capture.layer, 0);
    EXPECT_EQ(capture.lights.size(), 20u) << "the whole list, not the 16 that shade";
    EXPECT_TRUE(capture.spot.on);
    EXPECT_EQ(capture.wet, 0.25f);
    EXPECT_EQ(capture.snow, 0.5f);
    EXPECT_EQ(capture.sea, glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(capture.camera.eye, camera.eye);
}

TEST_F(GlCapture, RecordOnlySceneDrawsAreBookedButNotDrawnWhileShadowDrawsAreDrawnNotBooked) {
    newRecordedFrame();
    // Must follow newRecordedFrame, which replaces the whole block and would reset this flag.
    capture.recordOnly = true;
    renderer.beginShadowPass(glm::vec3(0.0f), 10.0f);
    renderer.drawMesh(box, glm::mat4(1.0f));
    renderer.drawInstanced(cubes);
    renderer.endShadowPass();
    EXPECT_TRUE(capture.meshDraws.empty()) << "shadow draws are not recorded";
    // Exactly one entry: the instanced draw leaves its vertex array here, while the plain mesh
    // drawn in the same pass leaves none.
    EXPECT_EQ(capture.shadowCasters, std::vector<uint32_t>{cubes.vao});

    renderer.beginScene(camera, kW, kH);
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.5f));
    renderer.drawMesh(box, model, glm::vec3(0.5f, 1.0f, 1.0f));
    ASSERT_EQ(capture.meshDraws.size(), 1u);
    EXPECT_EQ(capture.meshDraws[0].vao, box.vao);
    // Six faces of two triangles, three indices each: 6 * 2 * 3 = 36.
    EXPECT_EQ(capture.meshDraws[0].indexCount, 36u);
    EXPECT_EQ(capture.meshDraws[0].model, model);
    EXPECT_EQ(capture.meshDraws[0].tint, glm::vec3(0.5f, 1.0f, 1.0f));
    // The background is 0.1 * 255 = 25.5, so red must read between 24 and 27; the drawn box is
    // later expected above 120.
    const testgl::Rgba notDrawn = centre();
    EXPECT_NEAR(notDrawn.r, renderer.env.fogColor.r * 255.0f, 1.5f) << "the box is not drawn";

    // The flag is switched in the middle of the frame: the same call now both books and draws,
    // hence a second entry.
    capture.recordOnly = false;
    renderer.drawMesh(box, model);
    EXPECT_EQ(capture.meshDraws.size(), 2u);
    EXPECT_GT(centre().r, 120) << "now it is";
}

TEST_F(GlCapture, InstanceDataIsBookedOncePerUpload) {
    newRecordedFrame();
    renderer.beginScene(camera, kW, kH);
    renderer.drawInstanced(cubes);
    // Same upload, second draw: it is booked with the version alone, which is enough to find the
    // data stored with the first.
    renderer.drawInstanced(cubes);
    ASSERT_EQ(capture.instancedDraws.size(), 2u);
    EXPECT_TRUE(capture.instancedDraws[0].hasData);
    ASSERT_EQ(capture.instancedDraws[0].data.size(), 1u);
    EXPECT_EQ(capture.instancedDraws[0].data[0].color, glm::vec4(1.0f, 0.0f, 0.0f, 3.0f)) << "read back from the GPU";
    EXPECT_FALSE(capture.instancedDraws[1].hasData);
    EXPECT_TRUE(capture.instancedDraws[1].data.empty());
    EXPECT_EQ(capture.instancedDraws[1].version, cubes.version);

    // A later frame with the same upload needs no data either.
    newRecordedFrame();
    renderer.beginScene(camera, kW, kH);
    renderer.drawInstanced(cubes);
    EXPECT_FALSE(capture.instancedDraws[0].hasData);

    // After a new upload the next draw carries data again, and the booking is replaced.
    ModelInstance two[2];
    // A new upload changes cubes.version, so it no longer matches the booked one.
    cubes.setInstances(two, 2);
    renderer.drawInstanced(cubes);
    EXPECT_TRUE(capture.instancedDraws[1].hasData);
    EXPECT_EQ(capture.instancedDraws[1].data.size(), 2u);
    // Still one entry after two uploads: the newer version overwrites the older instead of being
    // appended.
    ASSERT_EQ(capture.savedInstances.size(), 1u);
    EXPECT_EQ(capture.savedInstances[0].second, cubes.version);
}

TEST_F(GlCapture, DrawsOfAFrameWhoseSceneNeverBeganAreNotBooked) {
    // pass stays 2 from the last frame; a frame without beginScene is dropped by
    // the recorder, so booking its instances would mark data saved that is lost.
    renderer.beginScene(camera, kW, kH);
    // Attached only after beginScene, so sceneBegun stays false in this block although the
    // renderer is still in its scene pass.
    newRecordedFrame();
    renderer.drawInstanced(cubes);
    renderer.drawMesh(box, glm::mat4(1.0f));
    EXPECT_TRUE(capture.instancedDraws.empty());
    EXPECT_TRUE(capture.meshDraws.empty());
    EXPECT_TRUE(capture.savedInstances.empty());

    newRecordedFrame();
    renderer.beginScene(camera, kW, kH);
    renderer.drawInstanced(cubes);
    ASSERT_EQ(capture.instancedDraws.size(), 1u);
    EXPECT_TRUE(capture.instancedDraws[0].hasData) << "the first stored frame still gets the data";
}

TEST_F(GlCapture, ClearDepthMarksTheViewModelLayerOnlyInTheScenePass) {
    newRecordedFrame();
    // An arbitrary marker that would be overwritten if clearDepth touched the layer during the
    // shadow pass.
    capture.layer = 5;
    renderer.beginShadowPass(glm::vec3(0.0f), 10.0f);
    renderer.clearDepth();
    EXPECT_EQ(capture.layer, 5);
    renderer.endShadowPass();
    renderer.beginScene(camera, kW, kH);
    renderer.drawMesh(box, glm::mat4(1.0f));
    renderer.clearDepth();
    EXPECT_EQ(capture.layer, 3);
    // The same box again: each draw keeps the layer that was current when it was booked, so the
    // earlier entry stays at 0.
    renderer.drawMesh(box, glm::mat4(1.0f));
    ASSERT_EQ(capture.meshDraws.size(), 2u);
    EXPECT_EQ(capture.meshDraws[0].layer, 0);
    EXPECT_EQ(capture.meshDraws[1].layer, 3);
}

TEST_F(GlCapture, RetentionKeepsRecordedMeshesAliveUntilSwitchedOff) {
    // Retention off: re-uploading reuses the same objects.
    const uint32_t firstVao = box.vao;
    testgl::uploadBox(box, 1.0f, 1.0f, 1.0f, 10, 10, 10);
    EXPECT_EQ(box.vao, firstVao);

    setMeshRetention(true);
    Mesh meshes[3];
    // The names are noted before re-upload and release, because afterwards the Mesh no longer
    // holds them.
    uint32_t oldObjects[3][3];
    uint64_t expectedBytes = 0;
    newRecordedFrame();
    renderer.beginScene(camera, kW, kH);
    for (int i = 0; i < 3; ++i) {
        testgl::uploadBox(meshes[i], 1.0f, 1.0f, 1.0f, 10, 10, 10);
        renderer.drawMesh(meshes[i], glm::mat4(1.0f));
        oldObjects[i][0] = meshes[i].vao;
        oldObjects[i][1] = meshes[i].vbo;
        oldObjects[i][2] = meshes[i].ibo;
        expectedBytes += meshes[i].byteSize;
    }
    // A mesh that no recorded frame drew is reused in place.
    testgl::uploadBox(box, 2.0f, 1.0f, 1.0f, 10, 10, 10);
    // The box was not drawn in this test, so its buffers are rewritten in place and add nothing to
    // the retained bytes below.
    EXPECT_EQ(box.vao, firstVao);

    testgl::uploadBox(meshes[0], 3.0f, 3.0f, 3.0f, 10, 10, 10);  // re-upload hands the old ones over
    meshes[1].release();                                          // release hands them over too
    EXPECT_NE(meshes[0].vao, oldObjects[0][0]);
    EXPECT_EQ(meshes[1].vao, 0u);
    EXPECT_TRUE(testgl::isVertexArray(oldObjects[0][0]));
    EXPECT_TRUE(testgl::isVertexArray(oldObjects[1][0]));
    // 24 vertices of 20 bytes and 36 indices of 4 bytes: 480 + 144 = 624. Two meshes handed over
    // make 1248 bytes, and the third brings it to 1872.
    const uint64_t boxBytes = 24 * 20 + 36 * 4;
    // meshes[2] was recorded too but still owns its buffers, so it is not counted until it is
    // released.
    EXPECT_EQ(retainedMeshBytes(), 2 * boxBytes);
    meshes[2].release();
    EXPECT_EQ(retainedMeshBytes(), expectedBytes);
    EXPECT_EQ(expectedBytes, 3 * boxBytes);

    // Switching off deletes what was handed over, so the vertex arrays and buffers noted above
    // must all be gone.
    setMeshRetention(false);
    EXPECT_EQ(retainedMeshBytes(), 0u);
    for (auto& objects : oldObjects) {
        EXPECT_FALSE(testgl::isVertexArray(objects[0]));
        EXPECT_FALSE(testgl::isBuffer(objects[1]));
        EXPECT_FALSE(testgl::isBuffer(objects[2]));
    }
    setMeshRetention(false);  // again: nothing left to do
    EXPECT_TRUE(testgl::isVertexArray(meshes[0].vao)) << "the live mesh is untouched";
    meshes[0].release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
