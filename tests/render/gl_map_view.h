// Fixture of the map pictures: a small off-screen target, a physics world and a
// terrain, lit by the noon sun; `render` draws the terrain from an eye toward a
// point (shadow pass, then scene), writes "map_<name>.png" for a look (kept in
// the folder TS_TEST_PICTURES names) and returns the pixels.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_context.h"
#include "render/ImageFiles.h"
#include "render/Renderer.h"
#include "terrain/Environment.h"
#include "terrain/Terrain.h"
#include "support/scratch_folder.h"

class GlMapView : public ::testing::Test {
protected:
    static constexpr int kW = 160;
    static constexpr int kH = 90;

    void SetUp() override {
        ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
        ASSERT_TRUE(renderer.init());
        ASSERT_TRUE(createRenderTarget(renderer, target, kW, kH));
        renderer.sceneFbo = target.fbo;
        ASSERT_TRUE(physics.init());
        Environment noon;
        noon.hour = 12.0f;
        noon.renderEnv(renderer.env, 0.0f);
        renderer.sunDir = renderer.env.sunDir;
    }
    void TearDown() override {
        terrain.clearChunks(physics);
        physics.shutdown();
        target.release();
        renderer.destroy();
    }

    std::vector<uint8_t> render(const glm::vec3& eye, const glm::vec3& at, const char* name, float nearPlane = 0.1f) {
        terrain.rebuildAllChunks(physics);
        CameraView c;
        c.eye = eye;
        c.view = glm::lookAt(eye, at, glm::vec3(0.0f, 1.0f, 0.0f));
        c.proj = glm::perspective(glm::radians(75.0f), float(kW) / float(kH), nearPlane, 200.0f);
        renderer.beginShadowPass(eye, 45.0f);
        terrain.draw(renderer, glm::mat4(1.0f), true, eye);
        renderer.endShadowPass();
        renderer.beginScene(c, kW, kH);
        terrain.draw(renderer, c.proj * c.view, false, eye);
        std::vector<uint8_t> pixels = testgl::readPixels(target.fbo, kW, kH);
        static const ScratchFolder scratch;  // the test program's own, gone at its end
        savePng(picturePath(scratch, std::string("map_") + name + ".png"), kW, kH, pixels);
        return pixels;
    }

    Renderer renderer;
    RenderTarget target;
    Physics physics;
    Terrain terrain;
};
