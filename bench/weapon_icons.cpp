// The arsenal's weapon icons on the GL driver (a software one under Xvfb):
// rendering every built-in weapon's 256 × 160 icon again, as a settings apply
// does inside its frame, and one 640 × 400 preview render as each open arsenal
// frame does; each beside a bare clear of the same targets in the same run.
#include <benchmark/benchmark.h>

#include <GLFW/glfw3.h>

#include <memory>

#include "render/Renderer.h"
#include "render/gl.h"
#include "ui/menus/ArsenalScreen.h"
#include "world/World.h"

namespace {

using FinishProc = void (*)();
// Looked up at run time once a context is current. It is the last thing benchContext sets, so a
// non-null value means the whole set-up succeeded.
FinishProc finish = nullptr;

// Makes the hidden window and its GL 3.3 context on the first call. Once the window exists, later
// calls go straight to the return, where a null finish still reports that loading the GL functions
// failed.
bool benchContext() {
    static GLFWwindow* window = nullptr;
    if (!window) {
        if (!glfwInit()) return false;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(64, 64, "bench", nullptr, nullptr);
        if (!window) return false;
        // The context has to be current before the two look-ups below, as glfwGetProcAddress needs
        // one.
        glfwMakeContextCurrent(window);
        if (!loadGlFunctions(reinterpret_cast<GlProcLookup>(glfwGetProcAddress))) return false;
        finish = reinterpret_cast<FinishProc>(glfwGetProcAddress("glFinish"));
    }
    return finish != nullptr;
}

// One World and its arsenal for the process (start-up is not what is measured).
struct IconSetup {
    Renderer renderer;
    // Held by pointer so that it can be built after the GL context and the renderer are up.
    std::unique_ptr<World> world;
    ArsenalScreen arsenal;
    bool ready = false;
};
// Shared by the four benchmarks, so only the first to run pays for the set-up. Without a context
// ready stays false, and each caller skips with an error.
IconSetup& setup() {
    static IconSetup s;
    if (!s.ready && benchContext()) {
        s.renderer.init();
        s.world = std::make_unique<World>();
        s.world->init(s.renderer);
        createWeaponIcons(s.arsenal, s.renderer, *s.world);
        s.ready = true;
    }
    return s;
}

// Leaves the target's framebuffer bound; callers bind 0 again when their loop ends.
void clearTarget(const RenderTarget& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, t.width, t.height);
    glClearColor(0.07f, 0.045f, 0.045f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BM_BuiltInIcons(benchmark::State& state) {
    IconSetup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        for (int id = 0; id < kBuiltInWeaponCount; ++id)
            renderWeaponIcon(s.arsenal, s.renderer, s.arsenal.icons[size_t(id)], *s.world, id, 0.35f, 0.3f);
        // GL calls may only queue work. Waiting here puts the drawing itself inside the measured
        // iteration.
        finish();
    }
}
BENCHMARK(BM_BuiltInIcons)->Unit(benchmark::kMillisecond);

void BM_BuiltInIconsBareClear(benchmark::State& state) {
    IconSetup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        for (int id = 0; id < kBuiltInWeaponCount; ++id) clearTarget(s.arsenal.icons[size_t(id)]);
        // One wait for the whole set of icons, as in BM_BuiltInIcons, so the two times compare.
        finish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
BENCHMARK(BM_BuiltInIconsBareClear)->Unit(benchmark::kMillisecond);

void BM_Preview(benchmark::State& state) {
    IconSetup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no GL context");
        return;
    }
    float t = 0.0f;
    for (auto _ : state) {
        // Moves the two view values a little each iteration: the first stays within 0.45 of zero,
        // the second between 0.17 and 0.33.
        t += 0.016f;
        renderWeaponIcon(s.arsenal, s.renderer, s.arsenal.preview, *s.world, 2, 0.45f * std::sin(0.9f * t),
                         0.25f + 0.08f * std::sin(0.6f * t));
        finish();
    }
}
BENCHMARK(BM_Preview)->Unit(benchmark::kMillisecond);

void BM_PreviewBareClear(benchmark::State& state) {
    IconSetup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        clearTarget(s.arsenal.preview);
        finish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
BENCHMARK(BM_PreviewBareClear)->Unit(benchmark::kMillisecond);

}  // namespace
