// Close-quarters map build costs: the CQB generator (plain and bank), the arena
// generator, and the door and gurney models the set-ups build dozens of.
#include <benchmark/benchmark.h>

#include <vector>

#include "terrain/IndoorMaps.h"
#include "terrain/Terrain.h"
#include "voxel/VoxelModel.h"

namespace {

void BM_GenerateCqb(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    RoomLayout layout;
    const bool bank = state.range(0) != 0;
    int32_t seed = 1;
    for (auto _ : state) {
        t.generateCqb(seed++, layout, bank);
        benchmark::DoNotOptimize(t.voxels.data());
    }
}
BENCHMARK(BM_GenerateCqb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GenerateArena(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    std::vector<glm::vec3> gates, lamps;
    std::vector<ArenaSeat> seats;
    for (auto _ : state) {
        t.generateArena(gates, lamps, seats);
        benchmark::DoNotOptimize(t.voxels.data());
    }
}
BENCHMARK(BM_GenerateArena)->Unit(benchmark::kMillisecond);

void BM_CqbChunkRebuild(benchmark::State& state) {
    Physics physics;
    physics.init();
    Terrain t;
    t.uploadMeshes = false;
    RoomLayout layout;
    t.generateCqb(4711, layout, false);
    for (auto _ : state) {
        t.clearChunks(physics);
        t.resetChunks();
        t.rebuildAllChunks(physics);
    }
    t.clearChunks(physics);
}
BENCHMARK(BM_CqbChunkRebuild)->Unit(benchmark::kMillisecond);

void BM_FittingModels(benchmark::State& state) {
    VoxelModel door, pane, gurney;
    for (auto _ : state) {
        buildDoorModel(door, 1.25f, 2.25f);
        buildPaneModel(pane, 1.25f, 1.25f);
        buildGurneyModel(gurney, 42);
        benchmark::DoNotOptimize(gurney.voxels.data());
    }
}
BENCHMARK(BM_FittingModels)->Unit(benchmark::kMicrosecond);

}  // namespace
