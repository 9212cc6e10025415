// Benchmarks of buildings that fall, on headless Worlds, in one run:
//
//   BM_UpdateWhileSolving   the support analysis of the demolition yard's car park
//                           (the region a blast at its first column queues) runs on
//                           its worker thread while the main thread keeps calling
//                           World::updateStructures. Manual time: the mean of those
//                           calls; "max_update_ms" the slowest. Target: every call
//                           under 0.2 ms ("p99_update_ms": 99 in 100 calls; on a busy
//                           machine the slowest may have lost its core). "copy_ms" is
//                           the call that starts the job
//                           (the one-off copy of the box), "solve_ms" the analysis.
//   BM_FractureSlab         World::fractureCells of a 3,000-cell brick slab at 45
//                           cells per fragment, its one chunk rebuild included.
//                           "rebuild_ms" times Terrain::rebuildChangedChunks of the
//                           same chunks alone and "ratio" is fracture / rebuild
//                           (target: at most 5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <vector>

#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

double millis(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Scene {
    Renderer renderer;  // no GL: nothing is uploaded
    World world;
    explicit Scene(int mapKind) {
        world.scenario.mapKind = mapKind;
        world.init(renderer);
        rng() = 0x57A7u;
    }
    ~Scene() { world.shutdown(); }
    void clearObjects() {
        for (const VoxelObjectPtr& object : world.objects) world.destroyObject(*object);
        world.purgeRemovedObjects();
        world.particles.clear();
    }
};

void BM_UpdateWhileSolving(benchmark::State& state) {
    Scene scene(5);
    World& world = scene.world;
    // The region a blast at the car park's first column queues.
    const glm::ivec3 column = world.terrain.worldToCell(glm::vec3(4.0f, 1.3f, -22.0f));
    glm::ivec3 lo, hi;
    if (!world.terrain.structureBox(VoxelList{column}, kStructureSearchMargin, lo, hi)) {
        state.SkipWithError("no structure at the column");
        return;
    }
    lo -= 1;
    hi += 1;
    double copyMs = 0.0, solveMs = 0.0, worst = 0.0;
    std::vector<double> all;
    // The real analysis, timed on its own thread.
    std::atomic<double> lastSolveMs{0.0};
    world.structures.solver = [&lastSolveMs](const std::vector<uint8_t>& bytes, const glm::ivec3& min,
                                             const glm::ivec3& max, bool glass, float capacity, VoxelList& out,
                                             float* maxRatio, glm::ivec3* peak) {
        const auto start = Clock::now();
        solveSupportInCopy(bytes, min, max, glass, capacity, out, maxRatio, peak);
        lastSolveMs = millis(start, Clock::now());
    };
    int64_t calls = 0, runs = 0;
    for (auto _ : state) {
        world.structures.structureQueue.push_back(StructureRegion{lo, hi, 0.0f, false, 0.0f});
        auto t0 = Clock::now();
        world.updateStructures(1.0f / 60.0f);
        copyMs += millis(t0, Clock::now());
        // Every call until the job is collected (the yard stands: nothing falls).
        double spent = 0.0;
        int64_t n = 0;
        while (!world.structures.structureJobs.empty()) {
            t0 = Clock::now();
            world.updateStructures(1.0f / 60.0f);
            const double ms = millis(t0, Clock::now());
            spent += ms;
            worst = std::max(worst, ms);
            all.push_back(ms);
            ++n;
        }
        solveMs += lastSolveMs.load();
        state.SetIterationTime(n > 0 ? spent / double(n) / 1000.0 : 0.0);
        calls += n;
        ++runs;
    }
    const double r = double(std::max<int64_t>(runs, 1));
    state.counters["copy_ms"] = copyMs / r;
    state.counters["solve_ms"] = solveMs / r;
    state.counters["max_update_ms"] = worst;
    if (!all.empty()) {
        std::sort(all.begin(), all.end());
        state.counters["p99_update_ms"] = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    state.counters["calls_per_job"] = double(calls) / r;
}
BENCHMARK(BM_UpdateWhileSolving)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FractureSlab(benchmark::State& state) {
    Scene scene(2);
    World& world = scene.world;
    Terrain& terrain = world.terrain;
    // 60 × 50 cells of brick, one layer, 2 m above the floor.
    const glm::ivec3 lo = terrain.worldToCell(glm::vec3(-7.0f, 2.0f, -6.0f));
    VoxelList cells;
    for (int z = 0; z < 50; ++z)
        for (int x = 0; x < 60; ++x) cells.push_back(lo + glm::ivec3(x, 0, z));
    const auto lay = [&] {
        for (const glm::ivec3& c : cells) {
            terrain.voxels[size_t(terrain.cellIndex(c.x, c.y, c.z))] = MatBrick;
            terrain.markDirty(c, true);
        }
    };
    double fracture = 0.0, rebuild = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        lay();
        terrain.rebuildChangedChunks(world.physics);
        auto t0 = Clock::now();
        world.fractureCells(cells, 45, std::nullopt, 0.0f, false, kFragmentCap);
        const double f = millis(t0, Clock::now());

        scene.clearObjects();
        lay();
        t0 = Clock::now();
        terrain.rebuildChangedChunks(world.physics);
        const double b = millis(t0, Clock::now());
        for (const glm::ivec3& c : cells) terrain.removeVoxel(c);
        terrain.rebuildChangedChunks(world.physics);

        state.SetIterationTime(f / 1000.0);
        fracture += f;
        rebuild += b;
        ++runs;
    }
    const double r = double(std::max<int64_t>(runs, 1));
    state.counters["rebuild_ms"] = rebuild / r;
    state.counters["ratio"] = rebuild > 0.0 ? fracture / rebuild : 0.0;
}
BENCHMARK(BM_FractureSlab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
