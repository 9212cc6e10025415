// Scenario tests that exist only in the test programs. They register themselves
// from static initialisers, like a feature's test would, and are driven by the
// fake frame loop (harness_test.cpp and the scenario runner's fake game).
#include "selftests/scenario_registry.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"

#include <cstdio>

namespace {

// Two staged pictures, a start line and a closing line with the frame count.
bool harnessTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static StageTimeline stages;
    static int shots = 0;
    static int frames = 0;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    ++frames;
    if (crossed(0.0)) std::printf("harness: inicio menu=%d\n", ctx.menu != nullptr ? 1 : 0);

    static const double kShotTimes[] = {0.5, 1.0};
    if (stages.take(elapsed, kShotTimes) >= 0) ShotNamer(*ctx.capturePath, *ctx.outDir, "/harness", shots)("etapa");

    if (!crossed(1.5)) return false;
    std::printf("harness: cuadros=%d reloj=%.3f\n", frames, elapsed);
    return true;
}

// Runs over the main menu: proves it gets the menu and closes after 0.25 s.
bool harnessMenu(ScenarioContext& ctx) {
    static ScriptClock clock;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    if (crossed(0.0)) std::printf("harness menu: menu=%d\n", ctx.menu != nullptr ? 1 : 0);
    if (crossed(0.1)) *ctx.capturePath = *ctx.outDir + "/menu.bmp";
    return crossed(0.25);
}

// Asks for a picture in a folder that does not exist, then closes.
bool harnessLostShot(ScenarioContext& ctx) {
    static ScriptClock clock;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    if (crossed(0.0)) *ctx.capturePath = *ctx.outDir + "/no/existe/perdida.bmp";
    return crossed(0.1);
}

// Asks for one flat-coloured picture, then closes.
bool harnessBlankShot(ScenarioContext& ctx) {
    static ScriptClock clock;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    if (crossed(0.0)) *ctx.capturePath = *ctx.outDir + "/vacia.bmp";
    return crossed(0.1);
}

// Never ends: the runner's timeout has to stop it.
bool harnessHang(ScenarioContext&) { return false; }

const bool kRegistered[] = {
    registerScenarioTest("--harnesstest", 2, harnessTest),
    registerScenarioTest("--harnessmenu", -1, harnessMenu),
    registerScenarioTest("--harnesslostshot", 2, harnessLostShot),
    registerScenarioTest("--harnessblank", 2, harnessBlankShot),
    registerScenarioTest("--harnesshang", 2, harnessHang),
};

}  // namespace

bool harnessScenariosRegistered() {
    for (const bool ok : kRegistered) {
        if (!ok) return false;
    }
    return true;
}
