// Build costs of the seeded fixed maps: each generator alone (forest, urban
// block, village, trench, war), and the war desert's whole build with the
// meshes and bodies of its 2,700 chunks on every core, as the war mode runs it.
// Peak memory of a run is read with `/usr/bin/time -v` around the binary.
#include <benchmark/benchmark.h>

#include <vector>

#include "terrain/MapBuild.h"
#include "terrain/Terrain.h"
#include "world/Physics.h"

namespace {

void BM_GenerateForest(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    for (auto _ : state) {
        t.generateForest(4711);
        benchmark::DoNotOptimize(t.voxels.data());
    }
}
BENCHMARK(BM_GenerateForest)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenerateUrbanBlock(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    std::vector<glm::vec3> lamps;
    std::vector<ParkingSpot> parking;
    glm::vec3 fountain(0.0f);
    for (auto _ : state) {
        t.generateUrbanBlock(321, lamps, parking, fountain);
        benchmark::DoNotOptimize(t.voxels.data());
    }
}
BENCHMARK(BM_GenerateUrbanBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

// The urban block's voxels as the World builds them: generator, pillar pass and
// posts. Seed 296246 (the city scenarios' square) is carried by its pillars; seed 4
// needs posts under a five-storey building; seed 94 needed the most posts of the
// first 150 seeds.
void BM_UrbanBlockWithSupport(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    std::vector<glm::vec3> lamps;
    std::vector<ParkingSpot> parking;
    glm::vec3 fountain(0.0f);
    int32_t posts = 0;
    for (auto _ : state) {
        t.generateUrbanBlock(int32_t(state.range(0)), lamps, parking, fountain);
        t.addSupportPillars(nullptr, {glm::vec3(0.0f, 0.0f, 13.0f)});
        posts = propUrbanBlock(t);
        benchmark::DoNotOptimize(t.voxels.data());
    }
    state.counters["posts"] = double(posts);
}
BENCHMARK(BM_UrbanBlockWithSupport)->Arg(296246)->Arg(4)->Arg(94)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenerateVillage(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    std::vector<ParkingSpot> parking;
    for (auto _ : state) {
        t.generateVillage(99, parking);
        benchmark::DoNotOptimize(t.voxels.data());
    }
}
BENCHMARK(BM_GenerateVillage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenerateTrenches(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    TrenchLayout layout;
    for (auto _ : state) {
        t.generateTrenches(2024, layout);
        benchmark::DoNotOptimize(t.voxels.data());
    }
}
BENCHMARK(BM_GenerateTrenches)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenerateWarMap(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    WarLayout layout;
    for (auto _ : state) {
        t.generateWarMap(777, layout);
        benchmark::DoNotOptimize(t.voxels.data());
    }
}
BENCHMARK(BM_GenerateWarMap)->Unit(benchmark::kMillisecond)->UseRealTime();

// Generation, then meshes and bodies of every chunk on every core (headless:
// the meshes are made but not sent to a GPU). Arg 0 war, 1 forest, 2 trench,
// 3 urban block, 4 village.
void BM_BuildAndMeshSeededMap(benchmark::State& state) {
    Physics physics;
    physics.init();
    Terrain t;
    t.uploadMeshes = false;
    WarLayout layout;
    TrenchLayout trench;
    std::vector<glm::vec3> lamps;
    std::vector<ParkingSpot> parking;
    glm::vec3 fountain(0.0f);
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0: t.generateWarMap(777, layout); break;
            case 1: t.generateForest(4711); break;
            case 2: t.generateTrenches(2024, trench); break;
            case 3: t.generateUrbanBlock(321, lamps, parking, fountain); break;
            default: t.generateVillage(99, parking); break;
        }
        t.rebuildAllChunks(physics);
        state.PauseTiming();
        t.clearChunks(physics);
        state.ResumeTiming();
    }
    physics.shutdown();
}
BENCHMARK(BM_BuildAndMeshSeededMap)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
