// The forest's wildlife, in one run so the ratios hold on one machine. A
// headless World on the forest map (kind 3); the measured window is 4 s of
// sub-steps: the herds graze and walk for 2 s, then a loud noise 12 m from the
// player sends them fleeing for the other 2 s.
//
//   BM_ForestWildlife  the mean cost of the wildlife in a sub-step: the World's
//                      sub-step with the map's own animals (about 21 and the
//                      wolf pack) less the same World's sub-step before they
//                      are placed ("quiet_ms"). The animals' and dogs' updates
//                      are inside the sub-step, so the difference is their
//                      brains, gaits, poses and kinematic moves (and their
//                      bodies' share of the physics step).
//                      "bare_ms" is the same run's bare work for as many parts:
//                      every part of every animal moved kinematically by hand,
//                      then one physics step; "ratio" = wildlife / bare.
//
// Target: under 0.5 ms a sub-step and within twice the bare moves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "animals/Quadruped.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr int kWarm = 30;       // sub-steps before a measured window
constexpr int kMeasured = 240;  // 4 s; the noise at the half

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The mean sub-step over the window, the noise fired at its half.
double meanSubStep(World& world) {
    for (int t = 0; t < kWarm; ++t) world.tick(kStep, PlayerInput{});
    double total = 0.0;
    for (int t = 0; t < kMeasured; ++t) {
        if (t == kMeasured / 2) world.emitNoise(world.playerPosition() + glm::vec3(12.0f, 1.0f, 0.0f), 80.0f);
        const auto start = Clock::now();
        world.tick(kStep, PlayerInput{});
        total += millisecondsSince(start);
    }
    return total / kMeasured;
}

// Every living part of every animal moved by hand along a small sway, then one
// physics step: the floor any animal update has to pay for its bodies.
double meanBareMoves(World& world, int& parts) {
    std::vector<BodyId> bodies;
    std::vector<glm::mat4> homes;
    for (const auto& animal : world.animals.list) {
        if (!animal) continue;
        for (const VoxelObject* part : animal->parts) {
            if (part == nullptr || part->body == kNoBody) continue;
            bodies.push_back(part->body);
            homes.push_back(world.physics.bodyTransform(part->body));
        }
    }
    parts = int(bodies.size());
    double total = 0.0;
    for (int t = 0; t < kMeasured; ++t) {
        const float s = float(t) * kStep;
        const auto start = Clock::now();
        for (size_t i = 0; i < bodies.size(); ++i) {
            const glm::vec3 at = glm::vec3(homes[i][3]) + glm::vec3(1.1f * s, 0.02f * std::sin(9.0f * s + float(i)), 0.0f);
            const glm::quat turn = glm::quat_cast(glm::mat3(homes[i])) * glm::angleAxis(0.1f * std::sin(5.0f * s), glm::vec3(1, 0, 0));
            world.physics.moveKinematic(bodies[i], at, turn, kStep);
        }
        world.physics.step(kStep);
        total += millisecondsSince(start);
    }
    return total / kMeasured;
}

void BM_ForestWildlife(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 3;
    world.init(renderer);
    for (auto _ : state) {
        // The same forest first without its animals, then with them.
        world.animals.wildlifePlaced = true;
        const double quiet = meanSubStep(world);
        world.placeWildlife();
        const int animals = world.countQuadrupeds(true);
        const int dogs = world.countDogs(true);
        const double full = meanSubStep(world);
        int parts = 0;
        const double bare = meanBareMoves(world, parts);
        const double wildlife = std::max(full - quiet, 0.0);
        state.SetIterationTime(wildlife / 1000.0);
        state.counters["animals"] = animals;
        state.counters["dogs"] = dogs;
        state.counters["parts"] = parts;
        state.counters["quiet_ms"] = quiet;
        state.counters["bare_ms"] = bare;
        state.counters["ratio"] = bare > 0.0 ? wildlife / bare : 0.0;
    }
    world.shutdown();
}

}  // namespace

BENCHMARK(BM_ForestWildlife)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
