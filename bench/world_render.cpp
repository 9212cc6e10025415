// First-person frame benchmarks: the World's update while the player walks
// (the frame profiler's "update" section per frame), and one whole displayed
// game frame on the GL driver (update, render walk, post-processing, finish)
// at 800 x 450 and 1600 x 900. On a software driver run under Xvfb.
#include <benchmark/benchmark.h>

#include <GLFW/glfw3.h>

#include <memory>

#include "render/PostFX.h"
#include "render/Renderer.h"
#include "render/gl.h"
#include "world/FrameProfiler.h"
#include "world/World.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Not in the game's entry-point table: the benchmark waits for the driver itself.
using FinishProc = void (*)();
FinishProc finish = nullptr;

PlayerInput walking() {
    PlayerInput input;
    input.moveZ = 1.0f;
    input.lookDx = 2.0f;  // a slow turn, so the walk circles on the ground
    return input;
}

void BM_WorldUpdateWalking(benchmark::State& state) {
    Renderer renderer;  // no GL: nothing is uploaded
    World world;
    world.init(renderer);
    const PlayerInput input = walking();
    resetProfile();
    int frames = 0;
    for (auto _ : state) {
        world.update(kFrame, input);
        ++frames;
    }
    state.counters["update_ms"] = profileTotals[kProfileUpdate] / std::max(frames, 1);
    state.counters["physics_ms"] = profileTotals[kProfilePhysics] / std::max(frames, 1);
    world.shutdown();
}
BENCHMARK(BM_WorldUpdateWalking)->Unit(benchmark::kMicrosecond);

// One hidden window for the GL benchmarks, kept for the process.
GLFWwindow* benchWindow(int width, int height) {
    static GLFWwindow* window = nullptr;
    if (!window) {
        if (!glfwInit()) return nullptr;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(width, height, "bench", nullptr, nullptr);
        if (!window) return nullptr;
        glfwMakeContextCurrent(window);
        glfwSwapInterval(0);
        if (!loadGlFunctions(reinterpret_cast<GlProcLookup>(glfwGetProcAddress))) return nullptr;
        finish = reinterpret_cast<FinishProc>(glfwGetProcAddress("glFinish"));
    }
    glfwSetWindowSize(window, width, height);
    return window;
}

void BM_GameFrame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    if (!benchWindow(width, height)) {
        state.SkipWithError("no GL window");
        return;
    }
    Renderer renderer;
    renderer.init();
    PostFX postfx;
    postfx.init();
    auto world = std::make_unique<World>();
    world->init(renderer);
    const PlayerInput input = walking();
    PostFxSettings options;
    resetProfile();
    int frames = 0;
    for (auto _ : state) {
        world->update(kFrame, input);
        postfx.begin(renderer, width, height);
        world->render(renderer, width, height);
        postfx.end(renderer, world->frameView(), options, width, height);
        if (finish) finish();
        ++frames;
    }
    state.counters["update_ms"] = profileTotals[kProfileUpdate] / std::max(frames, 1);
    state.counters["render_walk_ms"] = profileTotals[kProfileRender] / std::max(frames, 1);
    world->shutdown();
    world.reset();
    postfx.destroy();
    renderer.destroy();
}
BENCHMARK(BM_GameFrame)->Args({800, 450})->Args({1600, 900})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
