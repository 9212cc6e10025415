// The water code of the boats and the floating objects, in one run so the
// ratio holds on one machine. A headless World on the flat map with an open sea
// at 420 m: the four boat kinds, each under way at full throttle with a little
// helm, and 200 wooden crates afloat around them.
//
//   BM_BoatsAndFloating  the mean cost of one sub-step's water forces:
//                        `floatObjects` (the crates) plus `stepBoatForces`
//                        (the hulls), timed apart from the physics step of the same
//                        scene ("physics_ms", `Physics::step(1/60)`).
//                        "ratio" = water / physics; "allocations" counts the
//                        heap allocations made inside the water code over the
//                        measured window.
//
// Target: the water code costs at most a quarter of the physics step and
// allocates nothing per sub-step.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "aircraft/Boats.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Materials.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

std::atomic<long> gAllocations{0};
std::atomic<bool> gCounting{false};

}  // namespace

// Counting the water code's heap allocations replaces the global allocator,
// which the address sanitizer owns: the sanitizer build reports -1 instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsAllocations = false;
#else
constexpr bool kCountsAllocations = true;
void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

constexpr float kSea = 420.0f;
constexpr int kWarm = 120;      // 2 s for the crates to settle and the boats to get under way
constexpr int kMeasured = 300;  // 5 s

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void addCrate(World& world, const glm::vec3& at) {
    VoxelObjectPtr object = makeVoxelObject();
    object->model.voxelSize = 0.1f;
    object->model.init(6, 5, 6);
    for (int z = 0; z < 6; ++z)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) object->model.setVoxel(x, y, z, MatWood, glm::vec3(0.5f, 0.38f, 0.22f));
    BodySpec spec;
    spec.position = at;
    world.addObject(std::move(object), spec);
}

void BM_BoatsAndFloating(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    world.water.setupOpenSea(kSea, 430.0f, 0.0f, 0.0f);
    for (int kind = 0; kind < 4; ++kind) {
        spawnBoat(world, kind, glm::vec3(-45.0f + 30.0f * float(kind), 0.0f, 0.0f), 0.0f);
        driveBoat(world, kind, 1.0f, 0.2f);
    }
    for (int i = 0; i < 200; ++i)
        addCrate(world, glm::vec3(-30.0f + 3.0f * float(i % 20), kSea + 0.2f, 20.0f + 3.0f * float(i / 20)));

    for (auto _ : state) {
        for (int t = 0; t < kWarm; ++t) world.tick(kStep, PlayerInput{});
        double water = 0.0, physics = 0.0;
        gAllocations = 0;
        for (int t = 0; t < kMeasured; ++t) {
            const Clock::time_point start = Clock::now();
            gCounting = true;
            floatObjects(world, kStep);
            stepBoatForces(world, kStep);
            gCounting = false;
            water += millisecondsSince(start);
            const Clock::time_point stepStart = Clock::now();
            world.physics.step(kStep);
            physics += millisecondsSince(stepStart);
            world.time.clock += kStep;
        }
        water /= kMeasured;
        physics /= kMeasured;
        state.SetIterationTime(water / 1000.0);
        state.counters["physics_ms"] = physics;
        state.counters["ratio"] = physics > 0.0 ? water / physics : 0.0;
        state.counters["allocations"] = kCountsAllocations ? double(gAllocations.load()) : -1.0;
    }
    world.shutdown();
}

}  // namespace

BENCHMARK(BM_BoatsAndFloating)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
