// Physics wrapper benchmarks: building chunk collision shapes from 32³ voxel
// blocks, ray casts against a terrain of chunk bodies, stepping a scene of many
// voxel-box bodies, and one character update on voxel ground.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "world/CharacterController.h"
#include "world/Physics.h"
#include "world/VoxelShape.h"

namespace {

constexpr int kChunk = 32;
constexpr float kVoxel = 0.25f;

// Rolling ground: a height per column, solid below it, plus a few walls.
std::vector<uint8_t> typicalChunk(int seed) {
    std::vector<uint8_t> bytes(kChunk * kChunk * kChunk, 0);
    for (int z = 0; z < kChunk; ++z) {
        for (int x = 0; x < kChunk; ++x) {
            const int height = 8 + ((x * 3 + z * 5 + seed * 7) / 6) % 5 + ((x + seed) % 11 == 0 ? 10 : 0);
            for (int y = 0; y < height; ++y) bytes[x + kChunk * (z + kChunk * y)] = 13;
        }
    }
    return bytes;
}

// Every other voxel solid in all three directions: no two boxes can merge.
std::vector<uint8_t> worstChunk() {
    std::vector<uint8_t> bytes(kChunk * kChunk * kChunk, 0);
    for (int y = 0; y < kChunk; ++y)
        for (int z = 0; z < kChunk; ++z)
            for (int x = 0; x < kChunk; ++x)
                if ((x + y + z) % 2 == 0) bytes[x + kChunk * (z + kChunk * y)] = 13;
    return bytes;
}

VoxelGridView chunkView(const std::vector<uint8_t>& bytes) {
    return VoxelGridView::ofTerrainBlock(bytes.data(), kChunk, kChunk, 0, 0, 0, kChunk, kChunk, kChunk, kVoxel);
}

void BM_ChunkShapeTypical(benchmark::State& state) {
    const std::vector<uint8_t> bytes = typicalChunk(1);
    int boxes = 0;
    for (auto _ : state) {
        ShapeRef shape = buildVoxelShape(chunkView(bytes), false, kNoBoxLimit);
        boxes = shapeBoxCount(shape);
        benchmark::DoNotOptimize(shape);
    }
    state.counters["boxes"] = boxes;
}
BENCHMARK(BM_ChunkShapeTypical)->Unit(benchmark::kMicrosecond);

// The greedy cover alone, to tell it from building the library geometry.
void BM_ChunkCoverTypical(benchmark::State& state) {
    const std::vector<uint8_t> bytes = typicalChunk(1);
    VoxelCover cover;
    for (auto _ : state) {
        coverVoxels(chunkView(bytes), kNoBoxLimit, cover);
        benchmark::DoNotOptimize(cover.boxes.data());
    }
    state.counters["boxes"] = static_cast<double>(cover.boxes.size());
}
BENCHMARK(BM_ChunkCoverTypical)->Unit(benchmark::kMicrosecond);

void BM_ChunkShapeWorst(benchmark::State& state) {
    const std::vector<uint8_t> bytes = worstChunk();
    int boxes = 0;
    for (auto _ : state) {
        ShapeRef shape = buildVoxelShape(chunkView(bytes), false, kNoBoxLimit);
        boxes = shapeBoxCount(shape);
        benchmark::DoNotOptimize(shape);
    }
    state.counters["boxes"] = boxes;
}
BENCHMARK(BM_ChunkShapeWorst)->Unit(benchmark::kMillisecond);

void BM_ObjectShapeOverLimit(benchmark::State& state) {
    // A 40³ model of 0.028 m voxels, sparse enough to pass the 160-box limit.
    const int n = 40;
    std::vector<uint8_t> voxels(static_cast<size_t>(n) * n * n * 4, 0);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if ((x * 7 + y * 13 + z * 3) % 5 == 0) voxels[4 * (x + n * (y + n * z))] = 8;
    for (auto _ : state) {
        ShapeRef shape = buildVoxelShape(VoxelGridView::ofModel(n, n, n, 0.028f, voxels.data()), true, kObjectBoxLimit);
        benchmark::DoNotOptimize(shape);
    }
}
BENCHMARK(BM_ObjectShapeOverLimit)->Unit(benchmark::kMicrosecond);

// A terrain of 8 × 8 chunk bodies (64 m square), as the terrain places them.
struct Terrain {
    Physics physics;
    std::vector<ShapeRef> shapes;
    Terrain() {
        physics.init();
        for (int seed = 0; seed < 4; ++seed) shapes.push_back(buildVoxelShape(chunkView(typicalChunk(seed)), false, kNoBoxLimit));
        const float size = kChunk * kVoxel;
        for (int cz = 0; cz < 8; ++cz) {
            for (int cx = 0; cx < 8; ++cx) {
                BodySpec spec;
                spec.shape = shapes[(cx + cz) % 4];
                spec.position = glm::vec3((cx - 4 + 0.5f) * size, size * 0.5f - 4.0f, (cz - 4 + 0.5f) * size);
                spec.motionType = Motion::Static;
                spec.layer = Layers::NON_MOVING;
                physics.createBody(spec);
            }
        }
    }
    ~Terrain() { physics.shutdown(); }
};

uint64_t nextRandom(uint64_t& s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}
float random01(uint64_t& s) { return static_cast<float>((nextRandom(s) >> 40) & 0xFFFFFF) / 16777216.0f; }

void BM_RayCasts1000(benchmark::State& state) {
    Terrain terrain;
    // Half straight down, half shallow shots across the ground, as weapons fire them.
    struct Ray {
        glm::vec3 origin, direction;
    };
    std::vector<Ray> rays;
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 1000; ++i) {
        const glm::vec3 origin((random01(seed) - 0.5f) * 60.0f, 4.0f + random01(seed) * 3.0f, (random01(seed) - 0.5f) * 60.0f);
        glm::vec3 direction = i % 2 ? glm::vec3(0, -1, 0)
                                    : glm::vec3(random01(seed) - 0.5f, -0.1f - 0.2f * random01(seed), random01(seed) - 0.5f);
        rays.push_back({origin, glm::normalize(direction)});
    }
    const BodyFilter acceptAll;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray& ray : rays) {
            RayHit hit;
            hits += terrain.physics.rayCast(ray.origin, ray.direction, 200.0f, hit, acceptAll, RayMask::Gameplay);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_RayCasts1000)->Unit(benchmark::kMicrosecond);

void BM_StepVoxelBoxBodies(benchmark::State& state) {
    Terrain terrain;
    // Voxel objects: small compounds of boxes (an L of three 0.2 m cubes),
    // dropped in a grid; every 4 s of game time the scene is dropped again, so
    // the figure averages falling, landing, piling and settling.
    const ShapeRef cube = makeBoxShape(glm::vec3(0.1f));
    const ShapeRef piece = makeStaticCompoundShape({{cube, {0, 0, 0}}, {cube, {0.2f, 0, 0}}, {cube, {0, 0.2f, 0}}});
    const int count = static_cast<int>(state.range(0));
    std::vector<BodyId> bodies;
    auto drop = [&] {
        for (BodyId id : bodies) terrain.physics.removeBody(id);
        bodies.clear();
        for (int i = 0; i < count; ++i) {
            BodySpec spec;
            spec.shape = piece;
            spec.position = glm::vec3((i % 20 - 10) * 1.1f, 6.0f + (i / 400) * 1.0f, ((i / 20) % 20 - 10) * 1.1f);
            bodies.push_back(terrain.physics.createBody(spec));
        }
    };
    drop();
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 240 == 0) {
            state.PauseTiming();
            drop();
            state.ResumeTiming();
        }
        terrain.physics.step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_StepVoxelBoxBodies)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CharacterWalkOnChunks(benchmark::State& state) {
    Terrain terrain;
    CharacterController character(terrain.physics, CharacterSettings{}, {0.0f, 6.0f, 0.0f});
    const CharacterUpdateSettings settings;
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.01f;
        glm::vec3 v(std::sin(angle) * 5.0f, character.linearVelocity().y - 9.81f / 60.0f, std::cos(angle) * 5.0f);
        if (character.groundState() == GroundState::OnGround && v.y < 0.0f) v.y = -9.81f / 60.0f;
        character.setLinearVelocity(v);
        character.extendedUpdate(1.0f / 60.0f, {0, -9.81f, 0}, settings);
    }
}
BENCHMARK(BM_CharacterWalkOnChunks)->Unit(benchmark::kMicrosecond);

}  // namespace
