// The submarine's per-sub-step cost and its model build. A headless World on
// the flat map with an open sea at 420 m and one submarine driven by script at
// full throttle with a little rudder, diving.
//
//   BM_SubmarineSubStep  the mean cost of one `stepSubmarineHulls` sub-step
//                        (systems, events, forces, attitude), timed apart from
//                        the physics step of the same scene ("physics_ms",
//                        `Physics::step(1/60)`).
//   BM_SubmarineModel    one `buildSubmarineModel` (50 x 54 x 92 cells, six
//                        shape painters), which runs inside the ocean map's build.
//
// Targets: the sub-step under 10 µs; the model under 10 ms.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ocean/SubmarineModel.h"
#include "ocean/Submarines.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/VoxelModel.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr float kSea = 420.0f;
constexpr int kWarm = 120;
constexpr int kMeasured = 300;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_SubmarineSubStep(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    world.water.setupOpenSea(kSea, 430.0f, 0.0f, 0.0f);
    spawnSubmarine(world, glm::vec3(0.0f, 0.0f, 0.0f), 0.0f);
    setSubmarineControls(world, 0, 1.0f, 0.3f, -0.5f);

    for (auto _ : state) {
        for (int t = 0; t < kWarm; ++t) world.tick(kStep, PlayerInput{});
        double submarine = 0.0, physics = 0.0;
        for (int t = 0; t < kMeasured; ++t) {
            const Clock::time_point start = Clock::now();
            stepSubmarineHulls(world, kStep);
            submarine += millisecondsSince(start);
            const Clock::time_point stepStart = Clock::now();
            world.physics.step(kStep);
            physics += millisecondsSince(stepStart);
            world.time.clock += kStep;
        }
        submarine /= kMeasured;
        physics /= kMeasured;
        state.SetIterationTime(submarine / 1000.0);
        state.counters["physics_ms"] = physics;
    }
    world.shutdown();
}

void BM_SubmarineModel(benchmark::State& state) {
    for (auto _ : state) {
        VoxelModel model;
        buildSubmarineModel(model);
        benchmark::DoNotOptimize(model.voxels.data());
    }
}

}  // namespace

BENCHMARK(BM_SubmarineSubStep)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubmarineModel)->Unit(benchmark::kMillisecond);
