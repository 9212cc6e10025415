// Map build costs: each generator that writes a whole grid (the hills, the flat
// test map, the demolition yard), the chunk rebuild that follows it, and the
// water's per-step work (a sinking lake's cell recomputation, blood diffusion
// over the open-sea grid).
#include <benchmark/benchmark.h>

#include <vector>

#include "terrain/Terrain.h"
#include "terrain/Water.h"
#include "voxel/Materials.h"
#include "world/Physics.h"

namespace {

void BM_GenerateHills(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    for (auto _ : state) {
        t.generateHills(1337);
        benchmark::DoNotOptimize(t.voxels.data());
    }
}
BENCHMARK(BM_GenerateHills)->Unit(benchmark::kMillisecond);

void BM_GenerateFlat(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    for (auto _ : state) {
        t.generateFlat();
        benchmark::DoNotOptimize(t.voxels.data());
    }
}
BENCHMARK(BM_GenerateFlat)->Unit(benchmark::kMillisecond);

void BM_GenerateDemolition(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    std::vector<glm::vec3> places;
    for (auto _ : state) {
        t.generateDemolition(places);
        benchmark::DoNotOptimize(t.voxels.data());
    }
}
BENCHMARK(BM_GenerateDemolition)->Unit(benchmark::kMillisecond);

// Generation plus meshes and bodies of every chunk, as a map build runs them
// (headless: the meshes are made but not sent to a GPU). Arg: map kind.
void BM_BuildMapChunks(benchmark::State& state) {
    Physics physics;
    physics.init();
    Terrain t;
    t.uploadMeshes = false;
    std::vector<glm::vec3> places;
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0: t.generateHills(1337); break;
            case 2: t.generateFlat(); break;
            default: t.generateDemolition(places); break;
        }
        t.rebuildAllChunks(physics);
        state.PauseTiming();
        t.clearChunks(physics);
        state.ResumeTiming();
    }
    physics.shutdown();
}
BENCHMARK(BM_BuildMapChunks)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A lake sinking one step: every cell of a 12 m lake's grid asks the ground below it.
void BM_LakeCells(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    t.origin = glm::vec3(-16.0f, -2.0f, -16.0f);
    t.resize(128, 16, 128);
    t.fillBox(0, 127, 0, 7, 0, 127, MatDirt);
    for (int z = 0; z < 128; ++z)
        for (int x = 0; x < 128; ++x) {
            const glm::vec3 c = t.voxelCenter(x, 0, z);
            if (c.x * c.x + c.z * c.z < 16.0f) t.fillBox(x, x, 4, 15, z, z, MatEmpty);
        }
    t.resetChunks();
    Lake lake;
    lake.radius = 4.0f;
    Water w;
    w.setupLakes(t, {lake}, 0.0f);
    for (auto _ : state) {
        w.computeCells(t);
        benchmark::DoNotOptimize(w.waterCells.data());
    }
    state.counters["cells"] = double(w.cellsX * w.cellsZ);
}
BENCHMARK(BM_LakeCells)->Unit(benchmark::kMicrosecond);

// One 0.1 s water step with blood spread over the whole open-sea grid.
void BM_SeaBloodStep(benchmark::State& state) {
    Water w;
    w.setupOpenSea(420.0f, 412.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        w.addBlood(glm::vec3(0.0f, 420.0f, 0.0f), 0.5f);
        w.update(0.1f);
        benchmark::DoNotOptimize(w.blood.data());
    }
}
BENCHMARK(BM_SeaBloodStep)->Unit(benchmark::kMicrosecond);

}  // namespace
