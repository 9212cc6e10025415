// Scenario tests of the game's panels: the environment panel opened over a
// rainy evening on the city map.
#include "selftests/scripts/panel_tests.h"

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

#include <cstdio>

// Opens the environment panel, rains on the evening and pictures both.
bool envPanelTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    World& world = *ctx.world;
    Environment& env = world.scenario.environment;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);

    if (crossed(0.5)) {
        if (ctx.environmentPanelOpen != nullptr) *ctx.environmentPanelOpen = true;
        env.applyPreset(2);  // "Lluvia"
        env.hour = 17.6f;
    }
    if (crossed(2.0)) captureFrame(ctx, "/envpanel.bmp");
    if (crossed(2.5)) {
        const bool open = ctx.environmentPanelOpen != nullptr && *ctx.environmentPanelOpen;
        std::printf("panel de ambiente: abierto=%d lluvia=%.2f hora=%.1f\n", open ? 1 : 0, env.rain, env.hour);
    }
    return elapsed > 2.8;
}
