// Battle benchmarks, in one run so the ratio holds on one machine:
//
//   BM_RawBulletRagdolls90  the baseline straight on the library: 90 ragdolls of
//                           the skeleton's fourteen boxes and masses, 13
//                           cone-twist joints each, no motors, on a ground box;
//                           the mean step(1/60) over 10 s of falling and settling.
//   BM_WarFrame             a headless World in the war (map kind 15): after 10 s
//                           of battle (both armies kept at forty with their
//                           riders), the mean World::update of one sub-step over
//                           2 s. Counters: the people step, the physics step and
//                           the rest of the frame outside the sub-step (the
//                           structure re-checks, blood, kills and the mode) in
//                           ms per frame, the sub-steps per frame, people and objects.
//   BM_TrenchFrame          the same on the trench battle by day (map kind 16).
//
// Target: the war's frame within three times the baseline.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/FrameProfiler.h"
#include "world/World.h"

#include "support/raw_ragdolls.h"

namespace {

constexpr int kRagdolls = 90;
constexpr int kBattleWarmUp = 600;  // 10 s
constexpr int kMeasured = 120;      // 2 s

// ---------------------------------------------------------------------------
// The baseline on the library alone
// ---------------------------------------------------------------------------

void BM_RawBulletRagdolls90(benchmark::State& state) {
    constexpr int kSteps = 600;
    for (auto _ : state) {
        bench::RawScene scene(kRagdolls);
        const auto start = Clock::now();
        for (int i = 0; i < kSteps; ++i) scene.world.stepSimulation(kStep, 0, kStep);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kSteps);
    }
}

// ---------------------------------------------------------------------------
// The battles on a headless World
// ---------------------------------------------------------------------------
void runBattle(benchmark::State& state, int kind) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    const PlayerInput input;
    for (auto _ : state) {
        rng() = kGameRandomStart;
        world.newGame(kind, false);
        world.selfTest.playerInvulnerable = true;
        for (int i = 0; i < kBattleWarmUp; ++i) world.update(kStep, input);
        resetProfile();
        world.selfTest.peopleUpdateMs = 0.0;
        world.selfTest.peopleUpdateSteps = 0;
        const auto start = Clock::now();
        for (int i = 0; i < kMeasured; ++i) world.update(kStep, input);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds / kMeasured);
        const double n = kMeasured;
        state.counters["people_ms"] = world.selfTest.peopleUpdateMs / n;
        state.counters["physics_ms"] = profileTotals[kProfilePhysics] / n;
        state.counters["substep_ms"] = profileTotals[kProfileFixedStep] / n;
        state.counters["outside_substep_ms"] =
            (profileTotals[kProfileUpdate] - profileTotals[kProfileFixedStep] - profileTotals[kProfileTerrain]) / n;
        state.counters["substeps"] = double(fixedStepCount) / n;
        state.counters["alive"] = world.livingPeopleCount();
        state.counters["people"] = double(world.people.list.size());
        state.counters["objects"] = double(world.objects.size());
    }
    world.shutdown();
}

void BM_WarFrame(benchmark::State& state) { runBattle(state, 15); }
void BM_TrenchFrame(benchmark::State& state) { runBattle(state, 16); }

}  // namespace

BENCHMARK(BM_RawBulletRagdolls90)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WarFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TrenchFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
