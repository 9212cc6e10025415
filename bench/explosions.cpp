// Blasts and the railgun, each from a fresh scene of the flat test map with a
// brick wall (6 m wide, 3 m high, 0.5 m thick) 3 m ahead of the player:
//
//   BM_FullBlastBesideWall    one grenade-size `explode` (radius 1, strength 1,
//                             full) 1 m before the wall, with eight standing
//                             people within 5 m and 40 loose crates around;
//                             fragments and object carving included, the chunk
//                             remeshes it queues not.
//   BM_PureBlastBesideWall    the same scene and point, a pure blast.
//   BM_RailgunThroughWall     one railgun ray through a 3 m brick wall.
//
// Targets: the full blast at most 8 ms on one core; the pure blast at most 1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "render/Renderer.h"
#include "voxel/Materials.h"
#include "world/World.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 1.0f / 60.0f;

void brickBlock(Terrain& t, const glm::vec3& lo, const glm::vec3& hi) {
    const glm::ivec3 a = t.worldToCell(lo), b = t.worldToCell(hi);
    for (int y = a.y; y <= b.y; ++y)
        for (int z = a.z; z <= b.z; ++z)
            for (int x = a.x; x <= b.x; ++x)
                if (t.isCellValid(x, y, z)) t.voxels[size_t(t.cellIndex(x, y, z))] = MatBrick;
}

// The scene of one measurement: the wall, and for the blasts the people and crates.
glm::vec3 buildScene(World& world, float wallDepth, bool crowd) {
    world.resetLevel();
    for (int i = 0; i < 30; ++i) world.tick(kStep, PlayerInput{});
    const glm::vec3 feet = world.playerPosition();
    brickBlock(world.terrain, feet + glm::vec3(-3.0f, 0.05f, -3.0f - wallDepth), feet + glm::vec3(3.0f, 3.0f, -3.0f));
    world.terrain.rebuildAllChunks(world.physics, 1);
    const glm::vec3 point = feet + glm::vec3(0.0f, 0.5f, -2.0f);
    if (!crowd) return point;
    for (int i = 0; i < 8; ++i) {
        const float a = 6.2831f * float(i) / 8.0f;
        world.spawnPerson(false, point + glm::vec3(2.0f + 2.5f * std::cos(a), -0.48f, 2.0f * std::abs(std::sin(a))), false, 0, -1);
    }
    for (int i = 0; i < 40; ++i) {
        VoxelObjectPtr crate = makeVoxelObject();
        crate->model.voxelSize = 0.1f;
        crate->model.init(4, 4, 4);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                for (int z = 0; z < 4; ++z) crate->model.setVoxel(x, y, z, MatWood, glm::vec3(0.5f, 0.35f, 0.2f));
        BodySpec spec;
        spec.position = point + glm::vec3(-5.0f + 0.5f * float(i % 20), -0.3f, 1.0f + 1.5f * float(i / 20));
        world.addObject(std::move(crate), spec);
    }
    for (int i = 0; i < 5; ++i) world.tick(kStep, PlayerInput{});
    return point;
}

void runBlast(benchmark::State& state, bool full) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    for (auto _ : state) {
        const glm::vec3 point = buildScene(world, 0.5f, true);
        const auto start = Clock::now();
        world.explode(point, 1.0f, full, 1.0f);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    world.shutdown();
}

void BM_FullBlastBesideWall(benchmark::State& state) { runBlast(state, true); }
BENCHMARK(BM_FullBlastBesideWall)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_PureBlastBesideWall(benchmark::State& state) { runBlast(state, false); }
BENCHMARK(BM_PureBlastBesideWall)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_RailgunThroughWall(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    for (auto _ : state) {
        buildScene(world, 3.0f, false);
        const glm::vec3 eye = world.eyePosition() - glm::vec3(0.0f, 0.3f, 0.0f);
        const auto start = Clock::now();
        world.fireRailgun(eye, glm::vec3(0.0f, 0.0f, -1.0f), eye);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    world.shutdown();
}
BENCHMARK(BM_RailgunThroughWall)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
