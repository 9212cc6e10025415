// Blood pool benchmarks on the demolition house:
//   - one pool step at the cap of 7,000 pools lying on the house's floors, roof
//     and window sills and on the lawn nearest to it (amounts 0.2..0.6, so most
//     of them spread), with a plain pass that only looks up each pool's four
//     neighbours in the index, timed in the same run ("plain_us", and "ratio" =
//     step / plain pass);
//   - rebuilding the instances of the 7,000 pools (headless: the records are
//     built, nothing goes to a GPU).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "destruction/BloodPools.h"
#include "support/timing.h"
#include "terrain/Terrain.h"
#include "voxel/Random.h"

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The house spans voxels x 48..79, z 72..103.
constexpr int kHouseX = 64, kHouseZ = 88;

struct Scene {
    Terrain terrain;
    BloodPools pools;

    Scene() {
        terrain.uploadMeshes = false;
        std::vector<glm::vec3> places;
        terrain.generateDemolition(places);
        // Every voxel that could hold a pool, nearest to the house's middle first.
        std::vector<glm::ivec3> sites;
        for (int y = 8; y < terrain.ny; ++y)
            for (int z = kHouseZ - 50; z <= kHouseZ + 50; ++z)
                for (int x = kHouseX - 50; x <= kHouseX + 50; ++x) {
                    if (terrain.cellAt(x, y, z) == 0 && terrain.cellAt(x, y - 1, z) != 0) sites.push_back({x, y, z});
                }
        std::stable_sort(sites.begin(), sites.end(), [](const glm::ivec3& a, const glm::ivec3& b) {
            const int da = (a.x - kHouseX) * (a.x - kHouseX) + (a.z - kHouseZ) * (a.z - kHouseZ);
            const int db = (b.x - kHouseX) * (b.x - kHouseX) + (b.z - kHouseZ) * (b.z - kHouseZ);
            return da < db;
        });
        uint64_t state = 0xB100Du;
        for (const glm::ivec3& s : sites) {
            if (pools.count() >= pools.cap) break;
            pools.add(s.x, s.y, s.z, rngRange(state, 0.2f, 0.6f), glm::vec3(0.6f, 0.02f, 0.02f));
        }
    }
};

// The least a pool step must do: each pool's four neighbours looked up.
int neighbourLookups(const BloodPools& pools) {
    int found = 0;
    for (const BloodPool& p : pools.pools) {
        found += pools.find(p.x + 1, p.y, p.z) >= 0 ? 1 : 0;
        found += pools.find(p.x - 1, p.y, p.z) >= 0 ? 1 : 0;
        found += pools.find(p.x, p.y, p.z + 1) >= 0 ? 1 : 0;
        found += pools.find(p.x, p.y, p.z - 1) >= 0 ? 1 : 0;
    }
    return found;
}

void BM_BloodPoolStepAtTheCap(benchmark::State& state) {
    const Scene scene;
    BloodPools pools;
    DriedStainList dried;
    double stepTime = 0.0, plainTime = 0.0;
    for (auto _ : state) {
        pools = scene.pools;  // the same 7,000 pools every time
        dried.clear();
        const Clock::time_point t0 = Clock::now();
        pools.update(BloodPools::kStepInterval, scene.terrain, nullptr, 0.0f, dried);
        const Clock::time_point t1 = Clock::now();
        benchmark::ClobberMemory();

        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(neighbourLookups(scene.pools));
        const Clock::time_point t3 = Clock::now();

        stepTime += seconds(t0, t1);
        plainTime += seconds(t2, t3);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["pools"] = double(scene.pools.count());
    state.counters["plain_us"] = plainTime / double(state.iterations()) * 1e6;
    state.counters["ratio"] = plainTime > 0.0 ? stepTime / plainTime : 0.0;
}
BENCHMARK(BM_BloodPoolStepAtTheCap)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BloodPoolInstances(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.pools.dirty = true;
        scene.pools.rebuildInstances(scene.terrain);
        benchmark::DoNotOptimize(scene.pools.instances.data());
    }
    state.counters["pools"] = double(scene.pools.count());
}
BENCHMARK(BM_BloodPoolInstances)->Unit(benchmark::kMicrosecond);

}  // namespace
