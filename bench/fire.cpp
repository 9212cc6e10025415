// The fire step on a headless forest (map kind 3), in one run so the ratio holds
// on one machine:
//
//   BM_FireStep   one fire step of T = 0.1 s with 4,000 burning terrain cells
//                 (the cap) and 2,500 burning voxels spread over 50 wooden crates
//                 (50 each). Target: under 1.5 ms. Counters: "terrain_us" the same
//                 step with the crates put out (the terrain's share), "plain_us" a
//                 bare pass that reads the ten neighbour materials of the same
//                 4,000 cells, and "ratio" terrain / plain (aim: within 5).
//
// Nothing burns out (the burn times are long), so every iteration sees the same
// fire; the embers of a step are cleared untimed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "destruction/FireRules.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct ForestFire {
    Renderer renderer;  // no GL: nothing is uploaded
    World world;
    std::vector<VoxelObject*> crates;

    ForestFire() {
        world.scenario.mapKind = 3;
        world.init(renderer);
        world.scenario.environment.rain = 0.0f;
        rng() = 0xF12Eu;
        lightTheGround();
        buildCrates();
    }
    ~ForestFire() { world.shutdown(); }

    // The top voxel of every column outward from the centre that burns, until 4,000 do.
    void lightTheGround() {
        Terrain& t = world.terrain;
        for (int ring = 0; ring < 200 && world.burningCellCount() < kMaxBurningCells; ++ring) {
            for (int dz = -ring; dz <= ring && world.burningCellCount() < kMaxBurningCells; ++dz)
                for (int dx = -ring; dx <= ring && world.burningCellCount() < kMaxBurningCells; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dz)) != ring) continue;
                    const float x = float(dx) * t.voxelSize, z = float(dz) * t.voxelSize;
                    world.igniteTerrainCell(t.worldToCell(glm::vec3(x, t.heightAt(x, z) - 0.1f, z)));
                }
        }
        for (BurningCell& cell : world.fire.burningCells) cell.burnTime = 1.0e6f;
    }

    void buildCrates() {
        for (int k = 0; k < 50; ++k) {
            VoxelObjectPtr object = makeVoxelObject();
            VoxelModel& m = object->model;
            m.voxelSize = 0.05f;
            m.init(5, 5, 2);  // 50 voxels of wood, all burning: nothing left to spread to
            for (int i = 0; i < m.cellCount(); ++i) m.voxels[size_t(i)] = Voxel{MatWood, 140, 100, 60};
            BodySpec spec;
            spec.halfExtents = glm::vec3(0.125f, 0.125f, 0.05f);
            spec.position = glm::vec3(float(k % 10) * 1.0f - 5.0f, 30.0f, float(k / 10) * 1.0f + 20.0f);
            spec.motionType = Motion::Static;
            spec.layer = Layers::NON_MOVING;
            VoxelObject* crate = world.addObject(std::move(object), spec);
            for (int i = 0; i < 50; ++i) world.igniteObjectVoxel(*crate, i);
            for (BurningVoxel& b : crate->burningVoxels) b.burnTime = 1.0e6f;
            crates.push_back(crate);
        }
    }

    // One fire step of 0.1 s; returns its seconds.
    double step() {
        world.fire.fireTimer = 0.0f;
        const Clock::time_point a = Clock::now();
        world.updateFire(kFireStepLength);
        const Clock::time_point b = Clock::now();
        world.particles.clear();
        return seconds(a, b);
    }

    // Reads the ten neighbour materials of every burning cell; returns its seconds.
    double plainPass() {
        const Terrain& t = world.terrain;
        int sum = 0;
        const Clock::time_point a = Clock::now();
        for (const BurningCell& burning : world.fire.burningCells)
            for (const glm::ivec3& offset : kTerrainSpreadOffsets) {
                const glm::ivec3 q = burning.cell + offset;
                sum += t.cellAt(q.x, q.y, q.z);
            }
        const Clock::time_point b = Clock::now();
        benchmark::DoNotOptimize(sum);
        return seconds(a, b);
    }
};

void BM_FireStep(benchmark::State& state) {
    ForestFire scene;
    if (scene.world.burningCellCount() < kMaxBurningCells) {
        state.SkipWithError("the forest has fewer than 4,000 cells that burn near its centre");
        return;
    }
    double total = 0.0, terrain = 0.0, plain = 0.0;
    int n = 0;
    std::vector<std::vector<BurningVoxel>> kept;
    for (auto _ : state) {
        const double t = scene.step();
        state.SetIterationTime(t);
        total += t;

        // The terrain's share: the crates put out for one step, then lit again.
        kept.clear();
        for (VoxelObject* crate : scene.crates) kept.push_back(std::move(crate->burningVoxels));
        for (VoxelObject* crate : scene.crates) crate->burningVoxels.clear();
        terrain += scene.step();
        for (size_t k = 0; k < scene.crates.size(); ++k) scene.crates[k]->burningVoxels = std::move(kept[k]);
        plain += scene.plainPass();
        ++n;
    }
    state.counters["cells"] = double(scene.world.burningCellCount());
    state.counters["object_voxels"] = double(scene.world.burningObjectVoxelCount());
    state.counters["step_us"] = total / n * 1e6;
    state.counters["terrain_us"] = terrain / n * 1e6;
    state.counters["plain_us"] = plain / n * 1e6;
    state.counters["ratio"] = plain > 0.0 ? terrain / plain : 0.0;
}
BENCHMARK(BM_FireStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
