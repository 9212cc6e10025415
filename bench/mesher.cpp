// Mesher throughput on 32^3 models: a prop (a barrel-like solid of revolution with a
// hollow core), terrain-like ground (noisy height field filling about half the grid)
// and the checkerboard worst case (every solid cell shows all six faces).
// Reports time per model and, as the counter ns_per_voxel, nanoseconds per grid cell
// (Google Benchmark prints that inverted rate with an "s" suffix; read it as ns).
#include <benchmark/benchmark.h>

#include <cmath>

#include "voxel/Random.h"
#include "voxel/VoxelModel.h"

namespace {

constexpr int kN = 32;

VoxelModel makeProp() {
    VoxelModel m;
    m.init(kN, kN, kN);
    for (int z = 0; z < kN; ++z)
        for (int y = 0; y < kN; ++y)
            for (int x = 0; x < kN; ++x) {
                const float d = std::hypot(x - 15.5f, z - 15.5f);
                const float radius = 14.0f - 2.0f * std::fabs(y - 15.5f) / 15.5f;
                if (d <= radius && (d > radius - 2.5f || y < 2 || y > kN - 3))
                    m.setVoxel(x, y, z, 12, jitterColor({0.7f, 0.1f, 0.1f}, x, y, z, 3, 0.08f));
            }
    return m;
}

VoxelModel makeTerrain() {
    VoxelModel m;
    m.init(kN, kN, kN);
    for (int z = 0; z < kN; ++z)
        for (int x = 0; x < kN; ++x) {
            const int h = 12 + int(4.0f * std::sin(x * 0.3f) + 3.0f * std::cos(z * 0.25f) + 4.0f * voxelHash(x / 4, 0, z / 4, 77));
            for (int y = 0; y < h && y < kN; ++y) m.setVoxel(x, y, z, y + 1 == h ? 14 : 15, {0.4f, 0.3f, 0.2f});
        }
    return m;
}

VoxelModel makeCheckerboard() {
    VoxelModel m;
    m.init(kN, kN, kN);
    for (int z = 0; z < kN; ++z)
        for (int y = 0; y < kN; ++y)
            for (int x = 0; x < kN; ++x)
                if ((x + y + z) % 2 == 0) m.setVoxel(x, y, z, 13, {0.5f, 0.5f, 0.5f});
    return m;
}

void runMesher(benchmark::State& state, const VoxelModel& m) {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    m.buildMesh(vertices, indices); // warm the arrays' capacity, as the game's scratch arrays are
    for (auto _ : state) {
        m.buildMesh(vertices, indices);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    const double cells = double(m.cellCount());
    state.counters["faces"] = double(indices.size() / 6);
    state.counters["ns_per_voxel"] = benchmark::Counter(cells * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(cells));
}

void BM_MeshProp32(benchmark::State& state) { runMesher(state, makeProp()); }
void BM_MeshTerrain32(benchmark::State& state) { runMesher(state, makeTerrain()); }
void BM_MeshCheckerboard32(benchmark::State& state) { runMesher(state, makeCheckerboard()); }

} // namespace

BENCHMARK(BM_MeshProp32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshTerrain32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshCheckerboard32)->Unit(benchmark::kMicrosecond);
