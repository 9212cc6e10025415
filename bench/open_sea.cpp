// The open sea's per-frame and per-sub-step costs.
//
//   BM_SeaGridRebuild  `rebuildSeaGrid` (33,280 cells, 199,680 points into the
//                      reused list) against a plain loop writing 199,680 points
//                      into the same list in the same run: "ratio" = grid / loop.
//   BM_LeviathanBody   one rebuild of the monster's body (`updateLeviathanBody`)
//                      plus the spine trail of a swimming head.
//   BM_LeviathanBoxes  the monster's box list (`appendLeviathanBoxes`, about 290
//                      boxes) refilled into a reused list.
//
// Targets: the grid at most 1.5 times the plain loop; the body well under 15 µs;
// the box list under 40 µs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "ocean/Leviathan.h"
#include "ocean/SeaSurface.h"
#include "render/Mesh.h"

namespace {

void BM_SeaGridRebuild(benchmark::State& state) {
    SeaSurface sea;
    std::vector<glm::vec2> points;
    points.reserve(kSeaGridReserve);
    double gridSeconds = 0.0, loopSeconds = 0.0;
    float x = 0.0f;
    for (auto _ : state) {
        x += 4.0f;
        const auto t0 = std::chrono::steady_clock::now();
        rebuildSeaGrid(sea, glm::vec3(x, 421.0f, 0.0f), points);
        benchmark::DoNotOptimize(points.data());
        const auto t1 = std::chrono::steady_clock::now();
        points.clear();
        for (int i = 0; i < 199680; ++i) points.push_back(glm::vec2(float(i & 1023), float(i >> 10)));
        benchmark::DoNotOptimize(points.data());
        const auto t2 = std::chrono::steady_clock::now();
        gridSeconds += std::chrono::duration<double>(t1 - t0).count();
        loopSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = loopSeconds > 0.0 ? gridSeconds / loopSeconds : 0.0;
    state.counters["grid_us"] = 1e6 * gridSeconds / double(state.iterations());
}
BENCHMARK(BM_SeaGridRebuild)->Unit(benchmark::kMicrosecond);

Leviathan swimmingMonster() {
    Leviathan m;
    m.active = true;
    m.state = LeviathanState::Circle;
    m.head = glm::vec3(0.0f, 400.0f, 0.0f);
    m.dir = glm::normalize(glm::vec3(0.3f, 0.1f, 1.0f));
    buildStraightSpine(m.spine, m.head, m.dir);
    updateLeviathanBody(m);
    return m;
}

void BM_LeviathanBody(benchmark::State& state) {
    Leviathan m = swimmingMonster();
    for (auto _ : state) {
        m.head += 0.1f * m.dir;
        m.swimPhase += 0.05f;
        m.spine[0] = m.head;
        for (size_t i = 1; i < m.spine.size(); ++i) {
            const glm::vec3 v = m.spine[i] - m.spine[i - 1];
            m.spine[i] = m.spine[i - 1] + kLeviathanSpineStep * v / glm::length(v);
        }
        updateLeviathanBody(m);
        benchmark::DoNotOptimize(m.segments.data());
    }
}
BENCHMARK(BM_LeviathanBody)->Unit(benchmark::kMicrosecond);

void BM_LeviathanBoxes(benchmark::State& state) {
    const Leviathan m = swimmingMonster();
    std::vector<ModelInstance> boxes;
    boxes.reserve(512);
    float clock = 0.0f;
    for (auto _ : state) {
        boxes.clear();
        appendLeviathanBoxes(m, glm::vec3(0.0f, 421.0f, 30.0f), clock += 0.016f, boxes);
        benchmark::DoNotOptimize(boxes.data());
    }
    state.counters["boxes"] = double(boxes.size());
}
BENCHMARK(BM_LeviathanBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace
