// Voxel object benchmarks on a headless World (map kind 2), in one run so the
// ratio holds on one machine:
//
//   BM_SplitBlockInTwo       a 32³ block cut in two at one column: World::splitObject
//                            (groups, the new loose object, the new shape on the old
//                            body). Target: under 2 ms. "components_us" times a bare
//                            VoxelModel::components of the same grid and "ratio" is
//                            split / components (aim: within 5).
//   BM_RifleThroughCrate     a rifle shot (crater 2 voxels, penetration 8) through a
//                            24³ wooden crate: shootThroughObject,
//                            scatterRemovedVoxels (chunk budget 40) and splitObject.
//                            Target: under 0.5 ms.
//   BM_SweepWithDestroyed    one purgeRemovedObjects over 1,000 objects with 100 of
//                            them destroyed. Target: under 0.2 ms.
//
// Each iteration builds its scene untimed and times only the operation (manual time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Materials.h"
#include "voxel/PropModels.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Scene {
    Renderer renderer;  // no GL: nothing is uploaded
    World world;
    Scene() {
        world.scenario.mapKind = 2;
        world.init(renderer);
        rng() = 0xB10Cu;
    }
    ~Scene() { world.shutdown(); }

    VoxelObject* add(const VoxelModel& model, const glm::vec3& position) {
        VoxelObjectPtr object = makeVoxelObject();
        object->model = model;
        BodySpec spec;
        spec.halfExtents = glm::vec3(model.nx, model.ny, model.nz) * model.voxelSize * 0.5f;
        spec.position = position;
        spec.motionType = Motion::Dynamic;
        spec.layer = Layers::MOVING;
        return world.addObject(std::move(object), spec);
    }
    void clearAll() {
        for (const VoxelObjectPtr& object : world.objects) world.destroyObject(*object);
        world.purgeRemovedObjects();
        world.particles.clear();
    }
};

VoxelModel solidBlock(int n, uint8_t material) {
    VoxelModel m;
    m.voxelSize = 0.05f;
    m.init(n, n, n);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) m.setVoxel(x, y, z, material, glm::vec3(0.5f, 0.4f, 0.3f));
    return m;
}

void BM_SplitBlockInTwo(benchmark::State& state) {
    Scene scene;
    VoxelModel cut = solidBlock(32, MatStone);
    for (int z = 0; z < 32; ++z)
        for (int y = 0; y < 32; ++y) cut.voxels[size_t(cut.index(15, y, z))].material = 0;
    double split = 0.0, components = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        VoxelObject* block = scene.add(cut, glm::vec3(0.0f, 3.0f, 0.0f));
        const Clock::time_point a = Clock::now();
        scene.world.splitObject(*block);
        const Clock::time_point b = Clock::now();
        benchmark::DoNotOptimize(cut.components());
        const Clock::time_point c = Clock::now();
        state.SetIterationTime(seconds(a, b));
        split += seconds(a, b);
        components += seconds(b, c);
        ++runs;
        scene.clearAll();
    }
    state.counters["components_us"] = 1e6 * components / double(runs);
    state.counters["ratio"] = split / components;
}

void BM_RifleThroughCrate(benchmark::State& state) {
    Scene scene;
    VoxelModel crate;
    buildWoodenCrateModel(crate, 24, 0.05f, 7);
    WeaponStats rifle;
    rifle.crater = 2.0f;
    rifle.gore = 0.5f;
    size_t knockedOut = 0;
    for (auto _ : state) {
        VoxelObject* box = scene.add(crate, glm::vec3(0.0f, 3.0f, 0.0f));
        std::vector<RemovedVoxel> removed;
        int budget = 40;
        const Clock::time_point a = Clock::now();
        const ShotThroughResult r = scene.world.shootThroughObject(*box, glm::vec3(0.1f, 3.1f, 2.0f),
                                                                   glm::vec3(0.0f, 0.0f, -1.0f), rifle, 8.0f, removed);
        scene.world.scatterRemovedVoxels(*box, removed, glm::vec3(0.0f, 0.0f, -1.0f), r, rifle, budget);
        scene.world.splitObject(*box);
        state.SetIterationTime(seconds(a, Clock::now()));
        knockedOut = removed.size();
        scene.clearAll();
    }
    state.counters["voxels"] = double(knockedOut);  // knocked out by one shot
}

void BM_SweepWithDestroyed(benchmark::State& state) {
    Scene scene;
    const VoxelModel small = solidBlock(2, MatWood);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) scene.add(small, glm::vec3(float(i % 40) * 0.3f, 2.0f + float(i / 40) * 0.3f, 0.0f));
        for (int i = 0; i < 1000; i += 10) scene.world.destroyObject(*scene.world.objects[size_t(i)]);
        const Clock::time_point a = Clock::now();
        scene.world.purgeRemovedObjects();
        state.SetIterationTime(seconds(a, Clock::now()));
        scene.clearAll();
    }
}

}  // namespace

BENCHMARK(BM_SplitBlockInTwo)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RifleThroughCrate)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepWithDestroyed)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
