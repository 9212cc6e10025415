// Sea life and the sonar.
//
//   BM_FishInstances     filling the fish instance list for ten full schools in
//                        view (912 boxes), against filling as many instances
//                        from ready matrices in the same run ("baseline_us",
//                        "ratio"; "best_ratio" of the fastest round of each,
//                        steadier on a shared machine, with those rounds'
//                        times "best_us" and "best_baseline_us"). Targets: at
//                        most 4x the baseline, under 60 µs.
//   BM_UpdateFish        one `updateFish` frame with ten schools around the
//                        viewer on an open sea. Target: under 10 µs.
//   BM_SonarSweep        one sonar sub-step of the manned submarine on the ocean
//                        map (the fleet, the other hulls, ten schools and the
//                        monster as contacts). Target: under 5 µs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "ocean/Leviathan.h"
#include "ocean/SeaLife.h"
#include "ocean/Sonar.h"
#include "ocean/Submarines.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "world/World.h"

namespace {

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Six shoals of 44 silver fish and four of 24 lanternfish, 10 to 40 m ahead.
std::vector<FishSchool> tenFullSchools(const glm::vec3& around) {
    std::vector<FishSchool> schools;
    for (int i = 0; i < 10; ++i) {
        FishSchool s;
        s.species = i < 6 ? 0 : 4;
        s.count = i < 6 ? 44 : 24;
        s.seed = 1000 + 37 * i;
        s.age = 3.0f + float(i);
        s.position = around + glm::vec3(float(i % 5) * 6.0f - 12.0f, float(i / 5) * 4.0f - 2.0f, 10.0f + 3.0f * float(i));
        s.heading = s.target = glm::vec3(0.0f, 0.0f, 1.0f);
        s.turnTimer = 1000.0f;
        schools.push_back(s);
    }
    return schools;
}

void BM_FishInstances(benchmark::State& state) {
    const std::vector<FishSchool> schools = tenFullSchools(glm::vec3(0.0f));
    std::vector<ModelInstance> out, ready, copy;
    appendFishInstances(schools, glm::vec3(0.0f), ready);
    out.reserve(ready.size());
    copy.reserve(ready.size());
    constexpr int kRounds = 2000;
    for (auto _ : state) {
        double fish = 0.0, baseline = 0.0, bestFish = 1e9, bestBaseline = 1e9;
        for (int r = 0; r < kRounds; ++r) {
            Clock::time_point start = Clock::now();
            out.clear();
            appendFishInstances(schools, glm::vec3(0.0f), out);
            benchmark::DoNotOptimize(out.data());
            const double f = microsecondsSince(start);
            start = Clock::now();
            copy.clear();
            for (const ModelInstance& m : ready) copy.push_back({m.model, m.color});
            benchmark::DoNotOptimize(copy.data());
            const double b = microsecondsSince(start);
            fish += f;
            baseline += b;
            bestFish = std::min(bestFish, f);
            bestBaseline = std::min(bestBaseline, b);
        }
        state.SetIterationTime(fish / kRounds / 1e6);
        state.counters["instances"] = double(out.size());
        state.counters["baseline_us"] = baseline / kRounds;
        state.counters["ratio"] = fish / baseline;
        // On a shared machine the mean carries every preemption; the best round of each does not.
        state.counters["best_ratio"] = bestFish / bestBaseline;
        state.counters["best_us"] = bestFish;
        state.counters["best_baseline_us"] = bestBaseline;
    }
}

void BM_UpdateFish(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    world.water.setupOpenSea(60.0f, 200.0f, 0.0f, 0.0f);
    world.god.godMode = true;
    world.god.cameraEye = glm::vec3(0.0f, 30.0f, 0.0f);
    constexpr int kFrames = 300;
    for (auto _ : state) {
        double total = 0.0;
        for (int f = 0; f < kFrames; ++f) {
            SeaLife& life = seaLifeState(world);
            if (life.schools.size() < 10) life.schools = tenFullSchools(world.god.cameraEye);
            life.spawnTimer = 1.0f;  // the schools' own work, not a spawn attempt
            const Clock::time_point start = Clock::now();
            updateFish(world, 1.0f / 60.0f);
            total += microsecondsSince(start);
        }
        state.SetIterationTime(total / kFrames / 1e6);
        state.counters["schools"] = double(seaLifeState(world).schools.size());
    }
    world.shutdown();
}

void BM_SonarSweep(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    world.scenario.mapKind = 21;
    world.generateMap();
    Submarine* sub = submarineState(world).list.empty() ? nullptr : submarineState(world).list.front().get();
    if (sub == nullptr) {
        state.SkipWithError("the ocean map has no submarine");
        return;
    }
    const glm::vec3 at(world.physics.bodyTransform(sub->hullObject->body)[3]);
    seaLifeState(world).schools = tenFullSchools(at - glm::vec3(0.0f, 20.0f, 0.0f));
    Leviathan& monster = leviathanState(world);
    monster.state = LeviathanState::Circle;  // on the screen
    buildStraightSpine(monster.spine, at + glm::vec3(0.0f, -30.0f, 60.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    std::vector<SonarContact> scratch;
    constexpr int kSteps = 600;
    for (auto _ : state) {
        double total = 0.0;
        for (int i = 0; i < kSteps; ++i) {
            sub->lastSonarPhase = sub->systems.sonarPhase;
            sub->systems.sonarPhase = std::fmod(sub->systems.sonarPhase + 6.2831853f / 192.0f, 6.2831853f);
            const Clock::time_point start = Clock::now();
            sweepSonar(world, *sub, at, glm::vec3(0.0f, 0.0f, 1.0f), 1.0f / 60.0f, true, false, scratch);
            total += microsecondsSince(start);
        }
        state.SetIterationTime(total / kSteps / 1e6);
        state.counters["contacts"] = double(scratch.size());
        state.counters["blips"] = double(sub->blips.size());
    }
    world.shutdown();
}

}  // namespace

BENCHMARK(BM_FishInstances)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateFish)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SonarSweep)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
