// Animal benchmarks, in one run so the ratios hold on one machine:
//
//   BM_PlainKinematicBoxes/1700  the baseline: a headless World (map kind 2) with
//                                1,700 kinematic boxes of a deer's part sizes,
//                                each moved every sub-step (Physics::moveKinematic)
//                                before the World's sub-step; the mean sub-step.
//   BM_DeerWalking/100           100 standing deer wandering at a walk: the
//                                World's sub-step with the animals' update (brain,
//                                gait, pose, 17 kinematic moves each) and the
//                                physics step; the mean sub-step over 2 s after 0.5 s.
//   BM_DeerFalling/20            20 deer killed at once: the same sub-step over
//                                the first second of their fall as ragdolls.
//   BM_DeerDeadAsleep/20         the same 20 dead deer 3 s after their death (at
//                                rest and asleep): the sub-step over 1 s; the
//                                counter "awake_parts" is the bodies still moving.
//
// Target: the walking deer within twice the plain loop of as many boxes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "animals/Quadruped.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// Deer i of a herd in rows of ten, 2.6 m apart, facing +x.
glm::vec3 herdPoint(int i) { return glm::vec3(-20.0f + 2.6f * float(i / 10), 0.0f, -13.0f + 2.6f * float(i % 10)); }

// One fixed sub-step of the World: on the empty map little runs but the
// animals' update and the physics step.
void subStep(World& world) { world.tick(kStep, PlayerInput{}); }

void BM_PlainKinematicBoxes(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::vector<BodyId> boxes;
        std::vector<glm::vec3> homes;
        for (int i = 0; i < n; ++i) {
            BodySpec spec;
            spec.halfExtents = glm::vec3(0.06f, 0.12f + 0.02f * float(i % 5), 0.08f);
            spec.position = herdPoint(i / 17) + glm::vec3(0.0f, 0.3f + 0.05f * float(i % 17), 0.0f);
            spec.motionType = Motion::Kinematic;
            boxes.push_back(world.physics.createBody(spec));
            homes.push_back(spec.position);
        }
        constexpr int kMeasured = 120;
        const auto start = Clock::now();
        for (int t = 0; t < kMeasured; ++t) {
            const float s = float(t) * kStep;
            for (size_t i = 0; i < boxes.size(); ++i) {
                const glm::vec3 at = homes[i] + glm::vec3(1.1f * s, 0.02f * std::sin(9.0f * s + float(i)), 0.0f);
                world.physics.moveKinematic(boxes[i], at, glm::angleAxis(0.1f * std::sin(5.0f * s), glm::vec3(1, 0, 0)), kStep);
            }
            subStep(world);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kMeasured);
        for (const BodyId id : boxes) world.physics.removeBody(id);
    }
    world.shutdown();
}

void BM_DeerWalking(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    world.god.godMode = true;  // the herd ignores the player
    for (auto _ : state) {
        world.resetLevel();
        world.god.godMode = true;
        for (int i = 0; i < int(state.range(0)); ++i) {
            Quadruped* deer = world.spawnQuadruped(*deerSpecies(), herdPoint(i), 1.5708f);
            deer->state = QuadWander;
            deer->stateTimer = 1e6f;
            deer->goal = herdPoint(i) + glm::vec3(30.0f, 0.0f, 0.0f);
        }
        for (int t = 0; t < 30; ++t) subStep(world);
        constexpr int kMeasured = 120;
        const auto start = Clock::now();
        for (int t = 0; t < kMeasured; ++t) subStep(world);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kMeasured);
        float speed = 0.0f;
        for (const auto& deer : world.animals.list) speed += deer->speed;
        state.counters["mean_speed"] = speed / float(world.animals.list.size());
    }
    world.shutdown();
}

// 20 deer killed; measured over 1 s from `after` sub-steps past their death.
void runDeadDeer(benchmark::State& state, int after) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    world.god.godMode = true;
    for (auto _ : state) {
        world.resetLevel();
        world.god.godMode = true;
        for (int i = 0; i < int(state.range(0)); ++i) world.spawnQuadruped(*deerSpecies(), herdPoint(i), 1.5708f);
        for (const auto& deer : world.animals.list) deer->kill(world);
        for (int t = 0; t < after; ++t) subStep(world);
        constexpr int kMeasured = 60;
        const auto start = Clock::now();
        for (int t = 0; t < kMeasured; ++t) subStep(world);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kMeasured);
        int awake = 0;
        for (const auto& deer : world.animals.list)
            for (const VoxelObject* part : deer->parts)
                if (part != nullptr && world.physics.isActive(part->body)) ++awake;
        state.counters["awake_parts"] = awake;
    }
    world.shutdown();
}
void BM_DeerFalling(benchmark::State& state) { runDeadDeer(state, 0); }
void BM_DeerDeadAsleep(benchmark::State& state) { runDeadDeer(state, 180); }

}  // namespace

BENCHMARK(BM_PlainKinematicBoxes)->Arg(1700)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeerWalking)->Arg(100)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeerFalling)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeerDeadAsleep)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
