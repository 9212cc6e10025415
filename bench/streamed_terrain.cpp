// Streamed terrain costs: generating one desert column and one city column, the
// city's block library, a whole-ring fill (columns only, and with every chunk
// meshed and given its body as the set-ups do), and the per-frame streaming work
// (recentring plus chunk upkeep) of a point moving across column borders at
// walking speed and at driving speed. The frame benchmarks report the mean frame
// and, as counters, the worst frame and the frames that crossed a border.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "terrain/DesertMap.h"
#include "terrain/Terrain.h"

namespace {

constexpr uint32_t kSeed = 424242;

void BM_DesertColumn(benchmark::State& state) {
    std::vector<uint8_t> column(96 * 1024);
    // A column of dunes near the start, one on a site pad, one in the border hills.
    const int32_t columns[3][2] = {{250, 262}, {0, 0}, {3, 300}};
    DesertSite site;
    for (int32_t c = 1; c < 15 && site.kind == 0; ++c) findDesertSite(kSeed, 16384, c, 5, site);
    const int32_t which = int32_t(state.range(0));
    const int32_t cx = which == 1 ? site.sx / 32 : columns[which][0];
    const int32_t cz = which == 1 ? site.sz / 32 : columns[which][1];
    for (auto _ : state) {
        std::fill(column.begin(), column.end(), 0);
        fillDesertColumn(kSeed, 16384, 96, cx, cz, column.data());
        benchmark::DoNotOptimize(column.data());
    }
}
BENCHMARK(BM_DesertColumn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

struct City {
    Terrain terrain;
    City() {
        terrain.uploadMeshes = false;
        terrain.generateMetro(kSeed, 40);
    }
};

City& sharedCity() {
    static City* city = new City();
    return *city;
}

void BM_CityColumn(benchmark::State& state) {
    Terrain& t = sharedCity().terrain;
    std::vector<uint8_t> column(96 * 1024);
    for (auto _ : state) {
        std::fill(column.begin(), column.end(), 0);
        t.generator(66, 63, column.data());  // a block interior next to the start
        benchmark::DoNotOptimize(column.data());
    }
}
BENCHMARK(BM_CityColumn)->Unit(benchmark::kMicrosecond);

void BM_CityLibrary(benchmark::State& state) {
    for (auto _ : state) {
        Terrain t;
        t.generateMetro(kSeed + uint32_t(state.iterations()), 40);
        benchmark::DoNotOptimize(t.cityLibrary.get());
    }
}
BENCHMARK(BM_CityLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arg 0: desert, 1: city. Arg 1 of the second range: 0 columns only, 1 with chunks.
void BM_RingFill(benchmark::State& state) {
    const bool desert = state.range(0) == 0;
    const bool withChunks = state.range(1) != 0;
    Physics physics;
    physics.init();
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<Terrain>();
        t->uploadMeshes = false;
        if (desert) t->generateDesert(kSeed, 512);
        state.ResumeTiming();
        if (!desert) t->generateMetro(kSeed, 40);  // the city's fill includes its library
        t->streamAround(physics, glm::vec3(2.0f, 0.3f, 2.0f), 1048576);
        if (withChunks) t->updateChunks(physics, 1048576, 1048576);
        state.PauseTiming();
        state.counters["chunks_left"] = double(t->pendingChunks());
        t->clearChunks(physics);
        t.reset();
        state.ResumeTiming();
    }
    physics.shutdown();
}
BENCHMARK(BM_RingFill)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(2);

// One frame of streaming work while a point moves east at `speed` m/s at 60 frames
// a second: recentring with the map's column budget, then the chunk upkeep.
void walkFrames(benchmark::State& state, bool desert, float speed) {
    Physics physics;
    physics.init();
    auto t = std::make_unique<Terrain>();
    t->uploadMeshes = false;
    if (desert) t->generateDesert(kSeed, 512);
    else t->generateMetro(kSeed, 40);
    glm::vec3 p(2.0f, 0.3f, 2.0f);
    t->streamAround(physics, p, 1048576);
    t->updateChunks(physics, 1048576, 1048576);
    // Let the far chunks of the set-up finish before measuring.
    while (t->pendingChunks() > 0) t->updateChunks(physics, 3, 10);
    const int budget = desert ? 8 : 4;

    float direction = 1.0f;
    double worst = 0.0;
    int64_t crossings = 0;
    for (auto _ : state) {
        const int32_t before = t->columnLoads;
        const auto start = std::chrono::steady_clock::now();
        p.x += direction * speed / 60.0f;
        if (std::abs(p.x) > 400.0f) direction = -direction;  // turn back before the city's walls
        t->streamAround(physics, p, budget);
        t->updateChunks(physics, 3, 10);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ms);
        crossings += t->columnLoads != before;
    }
    state.counters["worst_ms"] = worst;
    state.counters["loading_frames"] = double(crossings);
    t->clearChunks(physics);
    physics.shutdown();
}

void BM_WalkDesert(benchmark::State& state) { walkFrames(state, true, float(state.range(0))); }
void BM_WalkCity(benchmark::State& state) { walkFrames(state, false, float(state.range(0))); }
// 5 m/s walking, 30 m/s driving; 2,000 frames cross about 21 (walking) or 125 borders.
BENCHMARK(BM_WalkDesert)->Arg(5)->Arg(30)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkCity)->Arg(5)->Arg(30)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
