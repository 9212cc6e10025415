// The lasso's rope: one step of its 48-point chain (24 passes) lying across the
// default hills, against the 46 ground queries that step makes, measured alone
// in the same run. Targets: the step at most 25 µs and at most 3x the queries.
//
// However they are scheduled, the passes hold a chain of 47 + 2·23 = 93
// segment updates that each wait for the one before, every one a square root
// followed by a division: that chain, not the arithmetic, sets the step's floor.
// A link is a subtraction, the squared length (a multiply and two adds), the
// root, the division, 1 − that, the mask, the share, its product with the
// delta, the add and the lift: at some 46 cycles a link on the machine we
// measure (add and max 2, multiply 3, root 14, division 10) that is about
// 1.3 µs at 3.3 GHz, and the passes reach about 85 cycles a link ("time_step"
// of the passes alone, times the clock of the dependent-add loop). With the
// queries (~0.6 µs) all made before the passes start and the Verlet move, the
// step cannot come under about 3.2x the queries while the passes keep their
// order and their arithmetic.
#include <benchmark/benchmark.h>

#include <array>

#include "terrain/Terrain.h"
#include "weapons/ThrownWeapons.h"

namespace {

struct RopeOnHills {
    Terrain terrain;
    thrown::RopePoints rope{}, previous{};
    std::array<float, thrown::kRopePoints> ground{};
    bool ready = false;
    glm::vec3 hand{0.0f}, end{0.0f};
    static constexpr float kStep = 1.0f / 120.0f;

    RopeOnHills() {
        terrain.uploadMeshes = false;
        terrain.generateHills(1337);
        // From a hand 1 m above a hillside to an end 18 m away on the ground, with slack.
        const glm::vec3 a(40.0f, 0.0f, 30.0f), b(55.0f, 0.0f, 40.0f);
        hand = a + glm::vec3(0.0f, terrain.groundBelow(a + glm::vec3(0.0f, 80.0f, 0.0f)) + 1.0f, 0.0f);
        end = b + glm::vec3(0.0f, terrain.groundBelow(b + glm::vec3(0.0f, 80.0f, 0.0f)) + 0.05f, 0.0f);
        for (int i = 0; i < 240; ++i) step();  // let it settle on the ground
    }
    float length() const { return 1.15f * glm::length(end - hand); }
    void step() {
        thrown::stepRope(rope, previous, ground, ready, kStep, hand, end, length(), 9.8f,
                         [this](const glm::vec3& p) { return terrain.groundBelow(p); });
    }
    void move(thrown::RopePoints& points, thrown::RopePoints& before, std::array<float, thrown::kRopePoints>& heights) {
        thrown::moveRope(points, before, heights, ready, kStep, hand, end, 9.8f,
                         [this](const glm::vec3& p) { return terrain.groundBelow(p); });
    }
};

RopeOnHills& scene() {
    static RopeOnHills s;
    return s;
}

void BM_LassoRopeStep(benchmark::State& state) {
    RopeOnHills& s = scene();
    for (auto _ : state) {
        s.step();
        benchmark::DoNotOptimize(s.rope.data());
    }
}
BENCHMARK(BM_LassoRopeStep)->Unit(benchmark::kMicrosecond);

// The same 46 queries the step makes, at the rope's own points.
void BM_LassoRopeGroundQueries(benchmark::State& state) {
    RopeOnHills& s = scene();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 1; i < thrown::kRopePoints - 1; ++i)
            sum += s.terrain.groundBelow(s.rope[size_t(i)] + glm::vec3(0.0f, 0.35f, 0.0f));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LassoRopeGroundQueries)->Unit(benchmark::kMicrosecond);

// The step's two halves, each from the settled rope as the step finds it (the
// copy in of the starting points, some 0.01 µs, is timed with them).
void BM_LassoRopeMove(benchmark::State& state) {
    RopeOnHills& s = scene();
    thrown::RopePoints rope, previous;
    std::array<float, thrown::kRopePoints> heights{};
    for (auto _ : state) {
        rope = s.rope;
        previous = s.previous;
        s.move(rope, previous, heights);
        benchmark::DoNotOptimize(rope.data());
        benchmark::DoNotOptimize(previous.data());
    }
}
BENCHMARK(BM_LassoRopeMove)->Unit(benchmark::kMicrosecond);

// The 24 passes alone: 93 wavefront times that each wait for the one before,
// so "time_step" is the latency reached per time (× clock = cycles a link).
void BM_LassoRopeRelax(benchmark::State& state) {
    RopeOnHills& s = scene();
    thrown::RopePoints start = s.rope, previous = s.previous, rope;
    std::array<float, thrown::kRopePoints> heights{};
    s.move(start, previous, heights);
    constexpr int kTimes = (thrown::kRopePoints - 2) + 2 * (thrown::kRopePasses - 1);
    for (auto _ : state) {
        rope = start;
        thrown::relaxRope(rope, heights, s.length());
        benchmark::DoNotOptimize(rope.data());
    }
    state.counters["time_step"] =
        benchmark::Counter(double(kTimes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LassoRopeRelax)->Unit(benchmark::kMicrosecond);

// The clock, from a chain of dependent integer additions (one a cycle): its
// "adds" rate is the cycles a second the other figures ran at.
void BM_ClockDependentAdds(benchmark::State& state) {
    constexpr int kAdds = 4096;
    uint64_t x = 1;
    for (auto _ : state) {
        for (int i = 0; i < kAdds; i += 8) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
            asm volatile("add %0, %0\n\tadd %0, %0\n\tadd %0, %0\n\tadd %0, %0\n\t"
                         "add %0, %0\n\tadd %0, %0\n\tadd %0, %0\n\tadd %0, %0"
                         : "+r"(x));
#else
            for (int k = 0; k < 8; ++k) benchmark::DoNotOptimize(x += x);
#endif
        }
    }
    benchmark::DoNotOptimize(x);
    state.counters["adds"] = benchmark::Counter(double(kAdds), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ClockDependentAdds)->Unit(benchmark::kMicrosecond);

}  // namespace
