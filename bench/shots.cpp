// Bullets, in one run so the ratio holds on one machine:
//
//   BM_RifleBulletsIntoWall     1,000 rifle bullets (`traceShot`) into a concrete
//                               terrain wall 10 m ahead, spread over a 32 x 32
//                               grid of aim lines; time per 1,000 bullets.
//   BM_BareCastsIntoWall        the same 1,000 lines as bare `Physics::rayCast`
//                               calls against the chunk bodies.
//   BM_ShotgunIntoFivePeople    one 9-pellet shotgun shot (`fireWeaponAs`) into
//                               five people standing side by side 4 m ahead,
//                               with the remesh of the hit parts that the end of
//                               the frame does; time per shot.
//
// Targets: the bullets at most 5 x the bare casts; the shotgun shot at most 1.5 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Materials.h"
#include "world/World.h"

namespace {

constexpr int kLines = 1000;

// A headless World on the flat test map with a concrete wall 10 m ahead of the
// player (the player faces -z), 6 m wide and 4 m high.
struct WallScene {
    Renderer renderer;
    World world;
    glm::vec3 eye{0.0f};
    std::vector<glm::vec3> lines;

    WallScene() {
        world.scenario.mapKind = 2;
        world.init(renderer);
        for (int i = 0; i < 30; ++i) world.tick(kStep, PlayerInput{});
        eye = world.eyePosition();
        Terrain& t = world.terrain;
        const glm::ivec3 a = t.worldToCell(glm::vec3(eye.x - 3.0f, 0.05f, eye.z - 10.0f));
        const glm::ivec3 b = t.worldToCell(glm::vec3(eye.x + 3.0f, 4.0f, eye.z - 10.0f));
        for (int z = a.z - 3; z <= a.z; ++z)
            for (int y = a.y; y <= b.y; ++y)
                for (int x = a.x; x <= b.x; ++x) t.voxels[size_t(t.cellIndex(x, y, z))] = MatConcrete;
        t.rebuildAllChunks(world.physics, 1);
        for (int i = 0; i < kLines; ++i) {
            const float u = float(i % 32) / 31.0f - 0.5f, v = float(i / 32) / 31.0f - 0.5f;
            lines.push_back(glm::normalize(glm::vec3(u * 0.5f, v * 0.3f, -1.0f)));
        }
    }
    ~WallScene() { world.shutdown(); }
};

void BM_RifleBulletsIntoWall(benchmark::State& state) {
    WallScene scene;
    WeaponStats row = weaponTable[2];
    row.crater = 0.0f;  // the wall stays as it is from run to run
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const glm::vec3& d : scene.lines) scene.world.traceShot(scene.eye, d, scene.eye, row, nullptr, nullptr, 0.0f, 200.0f);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        scene.world.particles.clear();
    }
}
BENCHMARK(BM_RifleBulletsIntoWall)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BareCastsIntoWall(benchmark::State& state) {
    WallScene scene;
    IgnoreBodiesFilter filter;
    int hits = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const glm::vec3& d : scene.lines) {
            RayHit hit;
            hits += scene.world.physics.rayCast(scene.eye, d, 200.0f, hit, filter, 7u) ? 1 : 0;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_BareCastsIntoWall)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The end-of-frame remesh: every object whose voxels changed gets its mesh again.
void remeshDirty(World& world, MeshData& scratch) {
    for (const VoxelObjectPtr& object : world.objects) {
        if (!object || !object->meshDirty) continue;
        object->model.buildMesh(scratch);
        object->meshDirty = false;
    }
}

void BM_ShotgunIntoFivePeople(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    MeshData scratch;
    for (auto _ : state) {
        state.PauseTiming();
        world.resetLevel();
        for (int i = 0; i < 30; ++i) world.tick(kStep, PlayerInput{});
        const glm::vec3 feet = world.playerPosition();
        for (int i = 0; i < 5; ++i)
            world.spawnPerson(false, feet + glm::vec3(-0.9f + 0.45f * float(i), 0.0f, -4.0f), false, 0, -1);
        for (int i = 0; i < 10; ++i) world.tick(kStep, PlayerInput{});
        world.player.pitch = -0.12f;
        world.weapons.fireCooldown = 0.0f;
        // `tick` is the fixed sub-step alone: the meshes of the people just
        // spawned are still pending, where a frame's end would have built them.
        remeshDirty(world, scratch);
        state.ResumeTiming();
        world.fireWeaponAs(1);
        remeshDirty(world, scratch);
    }
    world.shutdown();
}
BENCHMARK(BM_ShotgunIntoFivePeople)->Unit(benchmark::kMicrosecond);

}  // namespace
