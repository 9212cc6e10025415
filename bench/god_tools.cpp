// God mode's physics tools:
//
//   BM_GodToolsStep/60   a headless World on the flat test map in god mode with 60
//                        downed ragdolls, 12 self-tightening tethers on 3 of them
//                        and both hands holding: the counters "tools_us" (the
//                        rope-tie step and both hands; the slam check is the
//                        World's own and runs inside its tick), "physics_us" (one
//                        physics step of the same scene in the same run) and
//                        "ratio" the first over the second.
//
// Target: the tools at most 5 % of the physics step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "render/Renderer.h"
#include "support/timing.h"
#include "world/World.h"

namespace {

void BM_GodToolsStep(benchmark::State& state) {
    const int count = int(state.range(0));
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;  // flat ground
    world.init(renderer);
    world.god.godMode = true;
    world.selfTest.holdGodInput = true;
    const glm::vec3 centre = world.playerPosition() + glm::vec3(0.0f, 0.0f, -12.0f);
    for (int i = 0; i < count; ++i) {
        const glm::vec3 at = centre + glm::vec3(float(i % 10) * 1.6f - 8.0f, 0.05f, float(i / 10) * 2.0f - 6.0f);
        if (Person* person = world.spawnPerson(false, at, false, 0, 0)) person->addStun(world, 3.0f);
    }
    for (int i = 0; i < 30; ++i) world.tick(kStep, PlayerInput{});
    // Four tethers on each of three people, dragged 3 m out to the sides.
    const int limbs[4] = {5, 7, 10, 13};
    const glm::vec3 out[4] = {{3.0f, 1.0f, 0.0f}, {-3.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 3.0f}, {0.0f, 1.0f, -3.0f}};
    for (int p = 0; p < 3; ++p) {
        Person& person = *world.people.list[size_t(p)];
        for (int k = 0; k < 4; ++k) {
            VoxelObject* part = person.parts[size_t(limbs[k])];
            if (part == nullptr) continue;
            world.god.tether = GodTether{};
            world.god.tether.active = true;
            world.god.tether.object = Ref<VoxelObject>(part);
            world.god.tether.body = part->body;
            world.god.tether.target = world.physics.bodyPosition(part->body) + out[k];
            world.attachTether();
        }
    }
    for (int h = 0; h < 2; ++h) {
        Person& person = *world.people.list[size_t(3 + h)];
        GodHand& hand = world.god.hands[size_t(h)];
        hand.active = true;
        hand.body = person.parts[5]->body;
        hand.person = Ref<Person>(&person);
        hand.part = 5;
        hand.target = hand.previousTarget = world.physics.bodyPosition(hand.body) + glm::vec3(0.0f, 1.5f, 0.0f);
    }

    for (auto _ : state) {
        double toolSeconds = 0.0, physicsSeconds = 0.0;
        constexpr int kMeasured = 120;
        const auto start = Clock::now();
        for (int i = 0; i < kMeasured; ++i) {
            auto before = Clock::now();
            world.physics.step(kStep);
            physicsSeconds += std::chrono::duration<double>(Clock::now() - before).count();
            before = Clock::now();
            world.stepRopeTies(kStep);
            world.stepGodHand(0, kStep);
            world.stepGodHand(1, kStep);
            toolSeconds += std::chrono::duration<double>(Clock::now() - before).count();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kMeasured);
        const double toolsUs = 1e6 * toolSeconds / kMeasured;
        const double physicsUs = 1e6 * physicsSeconds / kMeasured;
        state.counters["tools_us"] = toolsUs;
        state.counters["physics_us"] = physicsUs;
        state.counters["ratio"] = physicsUs > 0.0 ? toolsUs / physicsUs : 0.0;
        state.counters["ropes"] = world.ropeCount();
    }
    world.shutdown();
}

}  // namespace

BENCHMARK(BM_GodToolsStep)->Arg(60)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
