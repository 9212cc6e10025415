// Close combat, in one run so the ratio holds on one machine:
//
//   BM_KatanaThroughThreePeople   one katana cut (`katanaCut`, the flat swing) through
//                                 three civilians standing side by side 1.1 m ahead and
//                                 a plank wall 1.7 m ahead (argument 3); time per cut.
//                                 Arguments 1 (the people alone) and 2 (the wall alone)
//                                 show where the time goes.
//   BM_BatStrike                  one bat strike (`meleeStrike`): its fan of 21 rays,
//                                 which meets a concrete wall on the left only with its
//                                 last rays, and the short trace into the wall.
//   BM_BatFanBareCasts            the same 21 fan directions as bare `Physics::rayCast`
//                                 calls over the same reach.
//
// Targets: the katana's cut at most 1 ms on one core; the bat strike at most
// 2.5 x the 21 bare casts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "player/combat/MeleeRules.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Materials.h"
#include "world/World.h"

namespace {

constexpr int kBat = 8;

void fillTerrain(World& world, const glm::vec3& lo, const glm::vec3& hi, uint8_t material) {
    Terrain& t = world.terrain;
    const glm::ivec3 a = t.worldToCell(lo), b = t.worldToCell(hi);
    for (int z = a.z; z <= b.z; ++z)
        for (int y = a.y; y <= b.y; ++y)
            for (int x = a.x; x <= b.x; ++x)
                if (t.isCellValid(x, y, z)) t.voxels[size_t(t.cellIndex(x, y, z))] = material;
    t.rebuildAllChunks(world.physics, 1);
}

void BM_KatanaThroughThreePeople(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    for (auto _ : state) {
        state.PauseTiming();
        world.resetLevel();
        for (int i = 0; i < 30; ++i) world.tick(kStep, PlayerInput{});
        const glm::vec3 feet = world.playerPosition();
        if ((state.range(0) & 1) != 0)
            for (int i = 0; i < 3; ++i)
                world.spawnPerson(false, feet + glm::vec3(-0.5f + 0.5f * float(i), 0.0f, -1.1f), false, 0, -1);
        if ((state.range(0) & 2) != 0)
            fillTerrain(world, feet + glm::vec3(-1.5f, 0.1f, -1.9f), feet + glm::vec3(1.5f, 2.2f, -1.7f), MatWood);
        for (int i = 0; i < 5; ++i) world.tick(kStep, PlayerInput{});
        const glm::vec3 eye = world.eyePosition();
        world.lookAtPoint(eye + glm::vec3(0.0f, -0.35f, -1.1f));  // the blade at chest height
        world.setMeleeMode(2);
        state.ResumeTiming();
        const auto start = Clock::now();
        world.katanaCut();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    world.shutdown();
}
BENCHMARK(BM_KatanaThroughThreePeople)->Arg(3)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The player faces -z with a concrete wall 1.3 m to the left along the reach.
struct FanScene {
    Renderer renderer;
    World world;
    glm::vec3 eye{0.0f};

    FanScene() {
        world.scenario.mapKind = 2;
        world.init(renderer);
        for (int i = 0; i < 30; ++i) world.tick(kStep, PlayerInput{});
        eye = world.eyePosition();
        fillTerrain(world, glm::vec3(eye.x - 1.6f, 0.05f, eye.z - 2.5f), glm::vec3(eye.x - 1.3f, 3.0f, eye.z + 0.5f),
                    MatConcrete);
        world.lookAtPoint(eye + glm::vec3(0.0f, 0.0f, -1.0f));
        world.setWeaponId(kBat);
        world.setMeleeMode(2);  // the flat swing: from the right round to the left
    }
    ~FanScene() { world.shutdown(); }
};

void BM_BatStrike(benchmark::State& state) {
    FanScene scene;
    for (auto _ : state) {
        const auto start = Clock::now();
        scene.world.meleeStrike();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        scene.world.particles.clear();
    }
}
BENCHMARK(BM_BatStrike)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BatFanBareCasts(benchmark::State& state) {
    FanScene scene;
    const glm::vec3 f = scene.world.viewDirection();
    const glm::vec3 R = glm::normalize(glm::vec3(-f.z, 0.0f, f.x));
    const glm::vec3 S = melee::strikeAxis(kBat, 2, R, glm::cross(R, f));
    const BodyFilter everything;
    int hits = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int k = 0; k <= 20; ++k) {
            const float theta = melee::sweepAngle(k);
            RayHit hit;
            hits += scene.world.physics.rayCast(scene.eye, glm::normalize(std::cos(theta) * S + std::sin(theta) * f), 2.2f,
                                                hit, everything, 7u)
                        ? 1
                        : 0;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_BatFanBareCasts)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
