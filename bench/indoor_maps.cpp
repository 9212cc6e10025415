// Close-quarters map build costs: the CQB generator (plain and bank), the arena
// generator, the door and gurney models the set-ups build dozens of, and the
// whole map build of each kind on a headless World (generator, support pillars,
// chunk meshes and bodies, props, doors, panes, furnishing).
#include <benchmark/benchmark.h>

#include <vector>

#include "render/Renderer.h"
#include "terrain/IndoorMaps.h"
#include "terrain/Terrain.h"
#include "voxel/VoxelModel.h"
#include "world/World.h"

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

// Map kinds 1 (CQB), 8 (bank), 12 (hospital) and 7 (arena), built from scratch.
void BM_WorldMapBuild(benchmark::State& state) {
    Renderer renderer;  // no GL: meshes are built, never uploaded
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    const int kind = int(state.range(0));
    for (auto _ : state) world.newGame(kind, false);  // each build prints its own timing lines too
    world.shutdown();
}
BENCHMARK(BM_WorldMapBuild)->Arg(1)->Arg(8)->Arg(12)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
