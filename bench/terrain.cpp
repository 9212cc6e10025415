// Terrain costs: meshing one 32^3 chunk (a typical ground chunk with a rolling
// surface, and the checkerboard worst case where every solid voxel shows six
// faces), the collision shape of a ground chunk, a full rebuild of the default
// 384 x 128 x 384 map (meshes and bodies; all cores, and one for comparison), and
// the support analysis over a house-sized region.
#include <benchmark/benchmark.h>

#include <cmath>

#include "terrain/SupportAnalysis.h"
#include "terrain/Terrain.h"
#include "voxel/Materials.h"

namespace {

// Rolling hills like the default map's: a plain at 32 layers, hills up to ~60,
// bedrock, dirt and a grass skin.
void fillHills(Terrain& t) {
    t.uploadMeshes = false;
    for (int z = 0; z < t.nz; ++z)
        for (int x = 0; x < t.nx; ++x) {
            const float n = fbmNoise2D(x * 0.02f, z * 0.02f, 1337, 4);
            const int h = std::min(t.ny - 1, 32 + int(28.0f * std::max(0.0f, n - 0.35f) * 2.0f));
            for (int y = 0; y < h; ++y) {
                const uint8_t m = y == 0 ? MatBedrock : (y + 1 == h ? MatGrass : (y < h - 4 ? MatStone : MatDirt));
                t.voxels[size_t(t.cellIndex(x, y, z))] = m;
            }
        }
    t.resetChunks();
}

// The chunk holding the surface at the middle of a small hilly terrain.
struct GroundChunk {
    Terrain terrain;
    int index = 0;
    GroundChunk() {
        terrain.origin = glm::vec3(0.0f);
        terrain.resize(96, 64, 96);
        fillHills(terrain);
        index = terrain.chunkIndexOf(1, 1, 1);  // layers 32..63: the surface
    }
};

void BM_MeshTypicalChunk(benchmark::State& state) {
    GroundChunk g;
    MeshData mesh;
    for (auto _ : state) {
        g.terrain.buildChunkMesh(g.index, mesh.vertices, mesh.indices);
        benchmark::DoNotOptimize(mesh.indices.data());
    }
    state.counters["quads"] = double(mesh.indices.size() / 6);
}
BENCHMARK(BM_MeshTypicalChunk)->Unit(benchmark::kMicrosecond);

void BM_MeshWorstCaseChunk(benchmark::State& state) {
    Terrain t;
    t.origin = glm::vec3(0.0f);
    t.resize(96, 96, 96);
    t.uploadMeshes = false;
    for (int y = 0; y < 96; ++y)
        for (int z = 0; z < 96; ++z)
            for (int x = 0; x < 96; ++x)
                if ((x + y + z) % 2 == 0) t.voxels[size_t(t.cellIndex(x, y, z))] = MatBrick;
    t.resetChunks();
    const int index = t.chunkIndexOf(1, 1, 1);
    MeshData mesh;
    for (auto _ : state) {
        t.buildChunkMesh(index, mesh.vertices, mesh.indices);
        benchmark::DoNotOptimize(mesh.indices.data());
    }
    state.counters["quads"] = double(mesh.indices.size() / 6);
}
BENCHMARK(BM_MeshWorstCaseChunk)->Unit(benchmark::kMicrosecond);

void BM_GroundChunkShape(benchmark::State& state) {
    GroundChunk g;
    for (auto _ : state) {
        ShapeRef shape = g.terrain.buildChunkShape(g.index);
        benchmark::DoNotOptimize(shape.get());
    }
}
BENCHMARK(BM_GroundChunkShape)->Unit(benchmark::kMicrosecond);

// The default map, built once; every iteration clears and rebuilds all chunks.
void BM_RebuildDefaultMap(benchmark::State& state) {
    static Terrain* t = [] {
        auto* terrain = new Terrain();
        fillHills(*terrain);
        return terrain;
    }();
    Physics physics;
    physics.init();
    const int threads = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        t->clearChunks(physics);
        t->resetChunks();
        state.ResumeTiming();
        t->rebuildAllChunks(physics, threads);
    }
    int bodies = 0;
    for (const TerrainChunk& c : t->chunks) bodies += c.bodyId != kInvalidBodyId;
    state.counters["chunks"] = double(t->chunks.size());
    state.counters["bodies"] = double(bodies);
    t->clearChunks(physics);
    physics.shutdown();
}
BENCHMARK(BM_RebuildDefaultMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A two-storey brick house with concrete floors, windows and a doorway, on dirt,
// analysed in the box the structure check would hand over.
void BM_SupportHouse(benchmark::State& state) {
    Terrain t;
    t.origin = glm::vec3(0.0f);
    t.resize(128, 64, 128);
    t.uploadMeshes = false;
    t.fillBox(0, 127, 0, 7, 0, 127, MatDirt);
    const int x0 = 44, x1 = 83, z0 = 44, z1 = 83;
    for (int floor = 0; floor < 2; ++floor) {
        const int y0 = 8 + floor * 13;
        t.fillBox(x0, x1, y0, y0 + 11, z0, z0, MatBrick);
        t.fillBox(x0, x1, y0, y0 + 11, z1, z1, MatBrick);
        t.fillBox(x0, x0, y0, y0 + 11, z0, z1, MatBrick);
        t.fillBox(x1, x1, y0, y0 + 11, z0, z1, MatBrick);
        t.fillBox(x0, x1, y0 + 12, y0 + 12, z0, z1, MatConcrete);
        t.fillBox(50, 56, y0 + 4, y0 + 8, z0, z0, MatGlass);
        t.fillBox(70, 76, y0 + 4, y0 + 8, z1, z1, MatGlass);
    }
    t.fillBox(60, 64, 8, 16, z0, z0, 0);  // the doorway
    t.resetChunks();
    VoxelList list;
    float ratio = 0.0f;
    for (auto _ : state) {
        list.clear();
        glm::ivec3 lo(x0 - 20, 0, z0 - 20), hi(x1 + 20, 50, z1 + 20);
        t.findUnsupported(lo, hi, list, &ratio);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["cells"] = double((x1 - x0 + 41) * 51 * (z1 - z0 + 41));
    state.counters["maxRatio"] = double(ratio);
}
BENCHMARK(BM_SupportHouse)->Unit(benchmark::kMillisecond);

} // namespace
