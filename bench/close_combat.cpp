// The machete's blow, in one run so the ratio holds on one machine:
//
//   BM_MacheteBlowIntoForearm   one machete frame (`sweepBlade`) whose fan of rays
//                               finds a standing person's forearm, up to the stuck
//                               blade: the rays, four carved spheres, the wound
//                               record and the split; time per blow.
//   BM_FourSpheresAndSplit      the same four `carveObjectSphere` calls on the same
//                               forearm and the split alone.
//
// Targets: the blow at most 2 ms and at most 2 x the spheres and split.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// The swing time at which the blade's angle is `angle` (the sweep's curve inverted).
float swingTimeAt(float angle) {
    const float e = (angle - kMacheteStartAngle) / (kMacheteEndAngle - kMacheteStartAngle);
    const float k = 1.0f - std::cbrt(1.0f - e);
    return k * 0.45f * kMacheteSwing;
}

// A fresh hostage standing 0.9 m ahead, the player looking at his left forearm
// with the machete in hand; returns the forearm.
VoxelObject* standForearm(World& world) {
    world.resetLevel();
    for (int i = 0; i < 30; ++i) world.tick(kStep, PlayerInput{});
    const glm::vec3 feet = world.playerPosition();
    Person* person = world.spawnPerson(false, feet + glm::vec3(0.0f, 0.0f, -0.9f), false, 0, 5);
    for (int i = 0; i < 5; ++i) world.tick(kStep, PlayerInput{});
    if (person == nullptr) return nullptr;
    VoxelObject* forearm = person->parts[PartLeftForearm];
    if (forearm == nullptr) return nullptr;
    world.setWeaponId(29);
    world.resetStuckMachete();
    world.shots.swingHit = false;
    world.lookAtPoint(world.physics.bodyPosition(forearm->body));
    return forearm;
}

void BM_MacheteBlowIntoForearm(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    const float t0 = swingTimeAt(1.5708f - 0.06f), t1 = swingTimeAt(1.5708f + 0.06f);
    int stuck = 0, blows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VoxelObject* forearm = standForearm(world);
        state.ResumeTiming();
        world.sweepBlade(t0, t1, kMacheteSwing, kMacheteStartAngle, kMacheteEndAngle);
        state.PauseTiming();
        blows += 1;
        stuck += world.closeCombat.machete.state == 1 && world.closeCombat.machete.part.refersTo(forearm) ? 1 : 0;
        world.resetStuckMachete();
        state.ResumeTiming();
    }
    state.counters["stuck_in_forearm"] = blows > 0 ? double(stuck) / blows : 0.0;
    world.shutdown();
}
BENCHMARK(BM_MacheteBlowIntoForearm)->Unit(benchmark::kMicrosecond);

void BM_FourSpheresAndSplit(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    std::vector<RemovedVoxel> removed;
    for (auto _ : state) {
        state.PauseTiming();
        VoxelObject* forearm = standForearm(world);
        removed.clear();
        state.ResumeTiming();
        if (forearm == nullptr) continue;
        const glm::mat4 transform = world.physics.bodyTransform(forearm->body);
        const glm::mat4 inverse = glm::inverse(transform);
        const VoxelModel& m = forearm->model;
        const glm::vec3 eye = world.eyePosition();
        const glm::vec3 D = glm::normalize(world.physics.bodyPosition(forearm->body) - eye);
        const glm::vec3 L = glm::vec3(inverse * glm::vec4(world.physics.bodyPosition(forearm->body), 1.0f)) / m.voxelSize +
                            0.5f * glm::vec3(m.nx, m.ny, m.nz);
        const glm::vec3 Dl = glm::normalize(glm::vec3(inverse * glm::vec4(D, 0.0f)));
        world.carveObjectSphere(*forearm, transform, L - 1.7f * Dl, 1.6f, true, removed);
        world.carveObjectSphere(*forearm, transform, L, 1.6f, true, removed);
        world.carveObjectSphere(*forearm, transform, L + 1.7f * Dl, 1.6f, true, removed);
        world.carveObjectSphere(*forearm, transform, L + glm::vec3(1.4f, 0.0f, 0.0f), 1.28f, true, removed);
        world.splitObject(*forearm);
    }
    world.shutdown();
}
BENCHMARK(BM_FourSpheresAndSplit)->Unit(benchmark::kMicrosecond);

}  // namespace
