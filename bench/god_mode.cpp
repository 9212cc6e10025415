// God mode benchmarks:
//
//   BM_StepGodTools/60      a headless World on the hills in god mode with 60
//                           civilians, 20 of them furious and 10 convulsing after
//                           lightning: the mean World::tick over 2 s after 1 s;
//                           the counters "god_us" and "people_us" are one
//                           pass of the god tools' sub-step (fury, shocked people) and one people step of the same
//                           crowd in the same run, "ratio" the first over the second;
//                           "fury_us" and "shock_us" split "god_us" into its two steps.
//   BM_LightningStrike/500  one strikeLightning among 500 loose crates within 4 m
//                           of the point and 20 people.
//
// Targets: the god tools' sub-step at most 5 % of the people step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Materials.h"
#include "world/World.h"

namespace {

void BM_StepGodTools(benchmark::State& state) {
    const int count = int(state.range(0));
    Renderer renderer;
    World world;
    world.scenario.mapKind = 0;  // the hills
    world.init(renderer);
    const PlayerInput input;
    for (auto _ : state) {
        world.resetLevel();
        world.removeAllPeople();
        world.god.godMode = true;
        for (int i = 0; i < count; ++i) world.spawnPerson(false, std::nullopt, false, 0, 0);
        for (int i = 0; i < 20 && i < count; ++i) world.people.list[size_t(i)]->furious = true;
        for (int i = 20; i < 30 && i < count; ++i)
            world.god.shockedPeople.push_back(ShockedPerson{Ref<Person>(world.people.list[size_t(i)].get()), 0.0f, 60.0f, false});
        for (int i = 0; i < 60; ++i) world.tick(kStep, input);
        world.selfTest.peopleUpdateMs = 0.0;
        world.selfTest.peopleUpdateSteps = 0;
        double furySeconds = 0.0;
        double shockSeconds = 0.0;
        constexpr int kMeasured = 120;
        const auto start = Clock::now();
        for (int i = 0; i < kMeasured; ++i) {
            world.tick(kStep, input);
            // The two steps of the god tools' sub-step that this crowd keeps busy:
            // the fury and the shocked people.
            const auto before = Clock::now();
            world.updateFuriousPeople(kStep);
            const auto between = Clock::now();
            world.stepShockedPeople(kStep);
            furySeconds += std::chrono::duration<double>(between - before).count();
            shockSeconds += std::chrono::duration<double>(Clock::now() - between).count();
        }
        const double godSeconds = furySeconds + shockSeconds;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kMeasured);
        const double peopleUs = 1000.0 * world.selfTest.peopleUpdateMs / std::max(world.selfTest.peopleUpdateSteps, 1);
        const double godUs = 1e6 * godSeconds / kMeasured;
        state.counters["god_us"] = godUs;
        state.counters["fury_us"] = 1e6 * furySeconds / kMeasured;
        state.counters["shock_us"] = 1e6 * shockSeconds / kMeasured;
        state.counters["people_us"] = peopleUs;
        state.counters["ratio"] = peopleUs > 0.0 ? godUs / peopleUs : 0.0;
    }
    world.shutdown();
}

void BM_LightningStrike(benchmark::State& state) {
    const int count = int(state.range(0));
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;  // the empty test map
    world.init(renderer);
    world.god.godMode = true;
    const glm::vec3 point = world.playerPosition() + glm::vec3(0.0f, 0.0f, 8.0f);
    for (int i = 0; i < count; ++i) {
        VoxelObjectPtr crate = makeVoxelObject();
        crate->model.voxelSize = 0.1f;
        crate->model.init(2, 2, 2);
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < 2; ++y)
                for (int z = 0; z < 2; ++z) crate->model.setVoxel(x, y, z, MatWood, glm::vec3(0.5f, 0.35f, 0.2f));
        BodySpec spec;
        const float a = float(i) * 2.399f;
        const float r = 0.5f + 3.4f * float(i) / float(count);
        spec.position = point + glm::vec3(std::cos(a) * r, 0.3f + 0.25f * float(i % 4), std::sin(a) * r);
        world.addObject(std::move(crate), spec);
    }
    for (int i = 0; i < 20; ++i) world.spawnPerson(false, point + glm::vec3(float(i % 5) - 2.0f, 0.0f, float(i / 5) - 2.0f), false, 0, 0);
    world.tick(kStep, PlayerInput{});
    for (auto _ : state) {
        world.god.shockedPeople.clear();
        const auto start = Clock::now();
        world.strikeLightning(point);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    world.shutdown();
}

}  // namespace

BENCHMARK(BM_StepGodTools)->Arg(60)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightningStrike)->Arg(500)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
