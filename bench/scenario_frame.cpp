// Cost of the scenario scripts' share of a game-screen frame: the runner walking
// its selected blocks with a script that keeps a clock and tests a few crossings.
#include "app/scripts/scenario_frame.h"
#include "selftests/script_timing.h"

#include <benchmark/benchmark.h>

namespace {

bool timedScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    const double elapsed = clock.elapsed(frame.scenario.now);
    const Crossed crossed(elapsed, frame.scenario.dt);
    static const double kTimes[] = {1.0, 2.0, 3.0};
    const int stage = stages.take(elapsed, kTimes);
    return stage > 100 || crossed(1e9);
}

const InlineScriptEntry kScripts[] = {
    {"--ragtest", timedScript},
    {"--walktest", timedScript},
    {"--movetest", timedScript},
};

void BM_RunGameScreen(benchmark::State& state) {
    const char* argv[] = {"tessaranth", "--ragtest", "--walktest", "--movetest", "out"};
    const CommandLine cl = parseCommandLine(5, argv);
    ScenarioRunner runner(cl, kScripts);
    FrameClock clock(0.0, true);
    std::string capture;
    ScenarioFrameContext frame;
    frame.scenario.capturePath = &capture;
    frame.commandLine = &cl;
    for (auto _ : state) {
        const FrameTime t = clock.tick(0.0);
        frame.scenario.now = t.now;
        frame.scenario.dt = t.dt;
        benchmark::DoNotOptimize(runner.runGameScreen(frame));
    }
}
BENCHMARK(BM_RunGameScreen);

}  // namespace
