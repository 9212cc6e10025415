// Benchmarks of the disasters, on headless Worlds:
//
//   BM_DisasterSubStep   one fixed sub-step's disaster work over the demolition
//                        yard with a full-strength tornado and four black holes
//                        among 300 loose objects and 900 debris chunks: the
//                        tornado and black hole updates are timed (manual time),
//                        and Physics::step of the same sub-step in the same run.
//                        "ratio" = disasters / physics step (target: under 0.2).
//   BM_QuakeStage*       the main thread's cost of an earthquake stage: the
//                        frame call of World::updateStructures that takes up the
//                        whole-map region a stage queues. On the default map the
//                        support analysis runs on a worker over a copy of the
//                        map (the copy is what the main thread pays); in the
//                        streamed city the region is the 4 x 4 columns around
//                        the player and it is solved inline. "worst_ms" is the
//                        slowest call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "destruction/QuakeRegion.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

double millis(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Scene {
    Renderer renderer;  // no GL: nothing is uploaded
    World world;
    explicit Scene(int mapKind) {
        world.scenario.mapKind = mapKind;
        world.init(renderer);
        rng() = 0xD15A57E5u;
    }
    ~Scene() { world.shutdown(); }
};

void addLooseBox(World& world, const glm::vec3& at) {
    VoxelObjectPtr object = makeVoxelObject();
    object->model.voxelSize = 0.1f;
    object->model.init(3, 3, 3);
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) object->model.setVoxel(x, y, z, 11, glm::vec3(0.5f, 0.35f, 0.2f));
    object->loosePiece = true;
    BodySpec spec;
    spec.position = at;
    world.addObject(std::move(object), spec);
}

void BM_DisasterSubStep(benchmark::State& state) {
    Scene scene(5);
    World& world = scene.world;
    const glm::vec3 p = world.playerPosition();
    const glm::vec3 base(p.x + 6.0f, world.terrain.heightAt(p.x + 6.0f, p.z), p.z);
    for (int i = 0; i < 300; ++i) {
        const float a = float(i) * 0.61f, r = 1.0f + float(i % 20) * 0.5f;
        const glm::vec3 at(base.x + std::cos(a) * r, 0.0f, base.z + std::sin(a) * r);
        addLooseBox(world, glm::vec3(at.x, world.terrain.heightAt(at.x, at.z) + 0.3f + float(i % 3) * 0.35f, at.z));
    }
    for (int i = 0; i < 900; ++i) {
        const glm::vec3 at = base + glm::vec3(float(i % 30) * 0.3f - 4.5f, 0.5f + float(i / 300), float(i / 30 % 10) * 0.3f);
        world.particles.spawnDebris(at, glm::vec3(0.0f), glm::vec3(0.5f), 0.05f, false);
    }
    Tornado& t = world.disasters.tornado;
    t.active = true;
    t.position = base;
    t.age = 10.0f;
    t.timeLeft = 1e6f;
    const float dt = 1.0f / 60.0f;
    double disasterMs = 0.0, physicsMs = 0.0;
    int64_t steps = 0;
    for (auto _ : state) {
        if (world.disasters.blackHoles.size() < 4) {
            world.disasters.blackHoles.clear();
            for (int i = 0; i < 4; ++i) world.spawnBlackHole(base + glm::vec3(-3.0f + 2.0f * float(i), 0.0f, 4.0f));
            for (BlackHole& h : world.disasters.blackHoles) h.age = 1.0f;
        }
        for (BlackHole& h : world.disasters.blackHoles) h.age = std::min(h.age, 4.0f);
        t.position = base;
        auto t0 = Clock::now();
        world.scenario.disasterWind = glm::vec3(0.0f);
        world.updateTornado(dt);
        world.updateBlackHoles(dt);
        world.updateEarthquake(dt);
        const double d = millis(t0, Clock::now());
        t0 = Clock::now();
        world.physics.step(dt);
        const double s = millis(t0, Clock::now());
        world.effects.frameLights.clear();
        disasterMs += d;
        physicsMs += s;
        ++steps;
        state.SetIterationTime(d / 1000.0);
    }
    const double n = double(std::max<int64_t>(steps, 1));
    state.counters["disasters_ms"] = disasterMs / n;
    state.counters["physics_ms"] = physicsMs / n;
    state.counters["ratio"] = physicsMs > 0.0 ? disasterMs / physicsMs : 0.0;
    state.counters["objects"] = double(world.objectCount());
    state.counters["chunks"] = double(world.debrisCubeCount());
}
BENCHMARK(BM_DisasterSubStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

void quakeStage(benchmark::State& state, int mapKind) {
    Scene scene(mapKind);
    World& world = scene.world;
    // Two seconds of frames: the streamed city loads its columns around the player.
    for (int i = 0; i < 120; ++i) world.update(1.0f / 60.0f, PlayerInput{});
    double total = 0.0, worst = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        StructureRegion region = quakeStageRegion(world.terrain);
        region.delay = 0.0f;
        world.structures.structureQueue.push_back(region);
        double first = 0.0;
        for (int i = 0; i < 600 && world.pendingStructureWork() > 0; ++i) {
            const auto t0 = Clock::now();
            world.updateStructures(1.0f / 60.0f);
            const double ms = millis(t0, Clock::now());
            first = std::max(first, ms);
        }
        worst = std::max(worst, first);
        total += first;
        ++runs;
        state.SetIterationTime(first / 1000.0);
    }
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = total / double(std::max<int64_t>(runs, 1));
    int solid = 0;
    for (const uint8_t v : world.terrain.voxels) solid += v != 0;
    state.counters["solid_cells"] = double(solid);
}

void BM_QuakeStageDefaultMap(benchmark::State& state) { quakeStage(state, 0); }
BENCHMARK(BM_QuakeStageDefaultMap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuakeStageStreamedCity(benchmark::State& state) { quakeStage(state, 11); }
BENCHMARK(BM_QuakeStageStreamedCity)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
