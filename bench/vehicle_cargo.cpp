// What bodies as cargo and the garbage press cost a frame, on the flat test map:
//
//   BM_PressPushWindow   one turn of the garbage truck's press in its push window
//                        (every loose object tested against the hopper, the ones
//                        in it shoved, a crush tick at its time) with 2,000 loose
//                        voxel objects in the World. Counter `transforms_us`: the
//                        World's per-frame pass that copies those objects'
//                        transforms (the same loop as the frame's), in the same
//                        run; `ratio` = press / that pass.
//   BM_CargoScan         one VAN's half-second scan of its box over 300 people
//                        lying about (none of them in the box).
//
// Targets (release, one core): PressPushWindow ratio at most 1; CargoScan about
// 20 µs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "people/Person.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

struct CargoWorld {
    Renderer renderer;
    World world;
    CargoWorld() {
        rng() = kGameRandomStart;
        world.scenario.mapKind = 2;
        world.init(renderer);
    }
    ~CargoWorld() { world.shutdown(); }
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The World's per-frame pass over its objects, as the frame runs it: each moving
// object takes its body's transform.
void copyObjectTransforms(World& world) {
    for (const VoxelObjectPtr& object : world.objects) {
        if (!object || object->destroyed) continue;
        if (!object->isStatic) object->transform = world.physics.bodyTransform(object->body);
        object->age += kStep;
    }
}

void addLooseCrates(World& world, int count) {
    for (int i = 0; i < count; ++i) {
        VoxelObjectPtr crate = makeVoxelObject();
        crate->model.voxelSize = 0.1f;
        crate->model.init(2, 2, 2);
        crate->model.setVoxel(0, 0, 0, MatWood, glm::vec3(0.5f, 0.35f, 0.2f));
        BodySpec spec;
        spec.position = glm::vec3(-40.0f + 0.8f * float(i % 100), 0.3f, 10.0f + 0.8f * float(i / 100));
        world.addObject(std::move(crate), spec);
    }
}

void BM_PressPushWindow(benchmark::State& state) {
    CargoWorld scene;
    World& w = scene.world;
    World::Vehicle* truck = w.spawnScriptCar(vehicles::kGarbageTruck, glm::vec3(0.0f, 0.0f, -20.0f), 0.0f, 1);
    addLooseCrates(w, 2000);
    for (int i = 0; i < 10; ++i) w.tick(kStep, PlayerInput{});
    double press = 0.0, pass = 0.0;
    int turns = 0;
    for (auto _ : state) {
        truck->pressPhase = 0.3f;
        const Clock::time_point a = Clock::now();
        w.updateGarbageTruck(*truck, kStep);
        const Clock::time_point b = Clock::now();
        copyObjectTransforms(w);
        const Clock::time_point c = Clock::now();
        state.SetIterationTime(seconds(b - a));
        press += seconds(b - a);
        pass += seconds(c - b);
        ++turns;
    }
    if (turns > 0) {
        state.counters["transforms_us"] = 1e6 * pass / turns;
        state.counters["ratio"] = pass > 0.0 ? press / pass : 0.0;
    }
}
BENCHMARK(BM_PressPushWindow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_CargoScan(benchmark::State& state) {
    CargoWorld scene;
    World& w = scene.world;
    World::Vehicle* van = w.spawnScriptCar(vehicles::kVan, glm::vec3(0.0f, 0.0f, -20.0f), 0.0f, 0);
    for (int i = 0; i < 300; ++i) {
        Person* p = w.spawnPersonAs(glm::vec3(-30.0f + 2.0f * float(i % 30), 0.0f, 2.0f * float(i / 30)), 0);
        if (p != nullptr) p->die(w);
    }
    for (int i = 0; i < 10; ++i) w.tick(kStep, PlayerInput{});
    for (auto _ : state) {
        van->cargoTimer = 0.5f;
        const Clock::time_point a = Clock::now();
        w.updateCargo(*van, 0.0f);
        state.SetIterationTime(seconds(Clock::now() - a));
    }
}
BENCHMARK(BM_CargoScan)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
