// Weather and birds benchmarks on a headless World on the default hills (map
// kind 0), in one run so the ratios hold on one machine:
//
//   BM_RainFrame          one frame's weather work at the most rain (3,120 drops
//                         moved, the landed ones placed again over the wet
//                         ground's rain mask, the instance list rebuilt), with
//                         a plain loop that moves 3,120 points and writes 3,120
//                         instances timed in the same run ("plain_us"; "ratio"
//                         = weather / plain, "ratio_median" the same of the
//                         median iterations; target <= 3).
//   BM_FrameWithBirds     one World frame with four flocks of 12 (two perched,
//                         two flying) and, in the same run, the same frame
//                         without them: "birds_us" is the difference, and
//                         "birds_median_us" its median over the iterations
//                         (target under 20 us).
//   BM_RainMaskRebuild    one rebuild of the rain mask, the roof height over
//                         every voxel column: on the default hills (/0: 384 x
//                         384 columns) and on the largest dense map, the war
//                         front (/1: 960 x 960; target under 20 ms). It runs at
//                         most once in 120 frames while the terrain changes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

#include "render/Renderer.h"
#include "support/timing.h"
#include "terrain/MapLayouts.h"
#include "world/PlayerInput.h"
#include "world/RainMask.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The middle of the samples: on a machine shared with other work a few
// interrupted iterations pull a mean far off, the median holds.
double median(std::vector<double> samples) {
    if (samples.empty()) return 0.0;
    const auto middle = samples.begin() + std::ptrdiff_t(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

struct HillsWorld {
    Renderer renderer;
    World world;
    HillsWorld() {
        world.scenario.mapKind = 0;
        world.init(renderer);
    }
    ~HillsWorld() { world.shutdown(); }
};

struct PlainPoint {
    glm::vec3 p;
    float speed;
};

// The least a frame of rain must do: move the points and write their instances.
void plainRain(std::vector<PlainPoint>& points, std::vector<ModelInstance>& out, const glm::vec3& wind) {
    out.clear();
    for (PlainPoint& q : points) {
        q.p += (wind - glm::vec3(0.0f, q.speed, 0.0f)) * kStep;
        if (q.p.y < 0.0f) q.p.y += 16.0f;
    }
    for (const PlainPoint& q : points) out.push_back({boxAt(q.p, glm::vec3(0.01f, 0.32f, 0.01f)), glm::vec4(0.4f)});
}

void BM_RainFrame(benchmark::State& state) {
    HillsWorld hills;
    World& world = hills.world;
    Environment& env = world.scenario.environment;
    env.rain = 1.0f;
    env.storm = 1.0f;
    env.snow = 0.0f;
    world.scenario.groundWetness = 1.0f;  // pouring rain has wet the ground: the mask is there
    refreshRainMask(world);
    const glm::vec3 eye = world.eyePosition();
    world.updateWeatherParticles(kStep, eye);  // fills the drops

    std::vector<PlainPoint> points(world.weather.drops.size());
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {glm::vec3(float(i % 32), float(i % 16), float(i / 32 % 32)), 11.0f + float(i % 4)};
    std::vector<ModelInstance> plainOut;
    plainOut.reserve(points.size());

    double weatherTime = 0.0, plainTime = 0.0;
    std::vector<double> weatherSamples, plainSamples;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        world.updateWeatherParticles(kStep, eye);
        world.updateWeatherParticles(0.0f, eye);
        const Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(world.weather.dropInstances.data());
        const Clock::time_point t2 = Clock::now();
        plainRain(points, plainOut, world.scenario.wind * 0.55f);
        const Clock::time_point t3 = Clock::now();
        benchmark::DoNotOptimize(plainOut.data());
        weatherTime += seconds(t0, t1);
        plainTime += seconds(t2, t3);
        weatherSamples.push_back(seconds(t0, t1));
        plainSamples.push_back(seconds(t2, t3));
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["drops"] = double(world.weather.drops.size());
    state.counters["plain_us"] = plainTime / double(state.iterations()) * 1e6;
    state.counters["ratio"] = plainTime > 0.0 ? weatherTime / plainTime : 0.0;
    const double plainMedian = median(plainSamples);
    state.counters["ratio_median"] = plainMedian > 0.0 ? median(weatherSamples) / plainMedian : 0.0;
}
BENCHMARK(BM_RainFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void fourFlocks(World& world, const glm::vec3& far) {
    world.birds.flocks.clear();
    world.birds.spawnTimer = 1000.0f;
    for (int f = 0; f < 4; ++f) {
        BirdFlock flock;
        flock.centre = far + glm::vec3(0.0f, 0.0f, 6.0f * float(f));
        for (int i = 0; i < 12; ++i) {
            Bird bird;
            bird.position = flock.centre + glm::vec3(0.2f * float(i), 0.0f, 0.0f);
            bird.phase = float(i);
            bird.peckTimer = 1.0f;
            flock.birds.push_back(bird);
        }
        world.birds.flocks.push_back(flock);
    }
    world.scareBirds(far + glm::vec3(0.0f, 0.0f, -1.0f), 8.0f);  // the first two take off
}

void BM_FrameWithBirds(benchmark::State& state) {
    HillsWorld hills;
    World& world = hills.world;
    const glm::vec3 far = world.playerPosition() + glm::vec3(30.0f, 0.0f, 0.0f);
    for (int i = 0; i < 30; ++i) world.update(kStep, PlayerInput{});  // the player lands
    double withTime = 0.0, withoutTime = 0.0;
    std::vector<double> differences;
    for (auto _ : state) {
        fourFlocks(world, far);
        const Clock::time_point t0 = Clock::now();
        world.update(kStep, PlayerInput{});
        const Clock::time_point t1 = Clock::now();
        world.birds.flocks.clear();
        const Clock::time_point t2 = Clock::now();
        world.update(kStep, PlayerInput{});
        const Clock::time_point t3 = Clock::now();
        withTime += seconds(t0, t1);
        withoutTime += seconds(t2, t3);
        differences.push_back(seconds(t0, t1) - seconds(t2, t3));
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["birds_us"] = (withTime - withoutTime) / double(state.iterations()) * 1e6;
    state.counters["birds_median_us"] = median(differences) * 1e6;
}
BENCHMARK(BM_FrameWithBirds)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RainMaskRebuild(benchmark::State& state) {
    HillsWorld hills;
    World& world = hills.world;
    if (state.range(0) != 0) {
        WarLayout layout;
        world.buildWarMap(layout);
    }
    world.scenario.groundWetness = 0.6f;
    for (auto _ : state) {
        world.weather.rainMask.clear();  // a missing mask is always built
        const Clock::time_point t0 = Clock::now();
        const bool rebuilt = refreshRainMask(world);
        const Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(rebuilt);
        benchmark::DoNotOptimize(world.weather.rainMask.data());
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["columns"] = double(world.weather.rainMaskColumns) * double(world.weather.rainMaskRows);
}
BENCHMARK(BM_RainMaskRebuild)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
