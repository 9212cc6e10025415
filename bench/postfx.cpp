// Cost of the post-processing chain per frame on the machine's OpenGL driver, at
// 800 x 450 and 1600 x 900, with each stage on alone, all off (the composite
// only) and all on. The scene is drawn once (ground, walls and boxes in front of
// the camera, so ambient occlusion does real work) and only PostFX::end runs in
// the loop; each iteration waits for the driver, so the times are wall-clock.
//
// Needs a display (run under xvfb-run on a headless machine).
#include <benchmark/benchmark.h>

#include <GLFW/glfw3.h>

#include <cstdio>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "render/PostFX.h"
#include "render/Renderer.h"
#include "render/gl.h"

namespace {

constexpr int kWindowW = 1600;
constexpr int kWindowH = 900;

// Stage switches as bits of the third benchmark argument.
constexpr int Bloom = 1;
constexpr int Ssao = 2;
constexpr int Fxaa = 4;

// One hidden window, renderer and chain for the whole run. The window is never
// closed: the driver goes with the process.
struct GlSetup {
    GLFWwindow* window = nullptr;
    Renderer renderer;
    PostFX post;
    Mesh ground;
    Mesh box;
    bool ok = false;

    GlSetup() {
        if (!glfwInit()) return;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(kWindowW, kWindowH, "postfx bench", nullptr, nullptr);
        if (!window) return;
        glfwMakeContextCurrent(window);
        if (!loadGlFunctions(reinterpret_cast<GlProcLookup>(glfwGetProcAddress))) return;
        ok = renderer.init() && post.init();
        if (!ok) return;
        uploadBox(ground, 60.0f, 0.2f, 60.0f);
        uploadBox(box, 1.0f, 1.0f, 1.0f);
    }

    static void uploadBox(Mesh& mesh, float sx, float sy, float sz) {
        const UnitCube cube = buildUnitCube();
        std::vector<Vertex20> vertices(24);
        for (int i = 0; i < 24; ++i) {
            const float* v = &cube.vertices[i * 6];
            Vertex20& out = vertices[static_cast<size_t>(i)];
            out.pos[0] = v[0] * sx;
            out.pos[1] = v[1] * sy;
            out.pos[2] = v[2] * sz;
            for (int k = 0; k < 3; ++k) out.normal[k] = static_cast<int8_t>(v[3 + k] * 127.0f);
            out.color[0] = 170;
            out.color[1] = 160;
            out.color[2] = 150;
        }
        mesh.upload(vertices, std::vector<uint32_t>(cube.indices, cube.indices + 36));
    }

    // Draws the scene once into the chain's scene target at the size.
    CameraView drawScene(int w, int h) {
        CameraView camera;
        camera.eye = glm::vec3(0.0f, 1.7f, 6.0f);
        camera.view = glm::lookAt(camera.eye, glm::vec3(0.0f, 1.0f, -4.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        camera.proj = glm::perspective(glm::radians(70.0f), float(w) / float(h), 0.1f, 300.0f);
        post.begin(renderer, w, h);
        renderer.beginShadowPass(glm::vec3(0.0f), 30.0f);
        renderer.endShadowPass();
        renderer.beginScene(camera, w, h);
        renderer.drawMesh(ground, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.1f, 0.0f)));
        for (int i = 0; i < 40; ++i) {
            const float x = float(i % 8) * 2.0f - 7.0f;
            const float z = -float(i / 8) * 3.0f;
            const float s = 0.6f + float(i % 3) * 0.5f;
            renderer.drawMesh(box, glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(x, s * 0.5f, z)), glm::vec3(s)));
        }
        return camera;
    }
};

GlSetup& gl() {
    static GlSetup setup;
    return setup;
}

void finishGpu() {
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

void BM_PostFxEnd(benchmark::State& state) {
    GlSetup& g = gl();
    if (!g.ok) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const int stages = static_cast<int>(state.range(2));
    const CameraView camera = g.drawScene(w, h);

    FrameView view;
    view.proj = camera.proj;
    PostFxSettings settings;
    settings.bloom = (stages & Bloom) != 0;
    settings.ssao = (stages & Ssao) != 0;
    settings.fxaa = (stages & Fxaa) != 0;

    for (auto _ : state) {
        // end() only reads the scene target, so the same scene serves every frame.
        g.renderer.sceneFbo = g.post.sceneFbo;
        g.post.end(g.renderer, view, settings, w, h);
        finishGpu();
    }
    static const char* const names[] = {"composite only", "bloom",     "ssao",      "bloom+ssao",
                                        "fxaa",           "bloom+fxaa", "ssao+fxaa", "all on"};
    state.SetLabel(names[stages & 7]);
}

void stageArgs(benchmark::internal::Benchmark* b) {
    for (const auto& size : {std::pair{800, 450}, std::pair{1600, 900}})
        for (int stages : {0, Bloom, Ssao, Fxaa, Bloom | Ssao | Fxaa}) b->Args({size.first, size.second, stages});
}
BENCHMARK(BM_PostFxEnd)->Apply(stageArgs)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
