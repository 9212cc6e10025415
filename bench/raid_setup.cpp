// Starting a raid headless: the building's own generation and chunk build
// against the raid mode's set-up on it (lights, furniture bodies, suspects,
// hostages, the squad), both timed in the same run. The counters give each
// part's mean milliseconds and the set-up's share of the building's time, which
// should stay under one half. Arguments: map kind 4 (raid), 8 (bank), 9 (laboratory).
#include <benchmark/benchmark.h>

#include <chrono>

#include "modes/RaidMode.h"
#include "render/Renderer.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

double msSince(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_RaidStart(benchmark::State& state) {
    Renderer renderer;  // no GL: meshes are built, never uploaded
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    const int kind = int(state.range(0));
    const int variant = kind == 4 ? 0 : kind == 8 ? 1 : 2;
    double building = 0.0, setup = 0.0;
    uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        rng() = seed++;
        world.newGame(2, false);  // a bare map: nobody, nothing, no mode
        world.terrain.clearChunks(world.physics);
        world.scenario.mapKind = kind;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        world.setupCqb();
        building += msSince(start);
        const auto middle = std::chrono::steady_clock::now();
        RaidMode raid(variant);
        raid.setup(world);
        setup += msSince(middle);
        benchmark::DoNotOptimize(raid.status.suspects);
    }
    const double n = double(state.iterations());
    state.counters["edificio_ms"] = building / n;
    state.counters["preparacion_ms"] = setup / n;
    state.counters["fraccion"] = building > 0.0 ? setup / building : 0.0;
    world.shutdown();
}
BENCHMARK(BM_RaidStart)->Arg(4)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
