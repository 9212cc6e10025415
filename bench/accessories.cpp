// Loading the accessories: every file of the accessories folder read and every
// weapon's mount points and default fittings worked out over the 94 weapon ids
// (a World without a GL context, so no mesh is uploaded), beside the baseline of
// building the same 94 weapon models alone. The loading should stay within 1.3x
// the baseline.
#include <benchmark/benchmark.h>

#include "voxel/VoxelModel.h"
#include "voxel/WeaponModels.h"
#include "weapons/WeaponDefs.h"
#include "world/World.h"

namespace {

void BM_BuildWeaponModelsBaseline(benchmark::State& state) {
    loadWeaponDefs(false);
    for (auto _ : state) {
        for (int id = 0; id < kWeaponCount; ++id) {
            VoxelModel model;
            buildWeaponTypeModel(model, id);
            benchmark::DoNotOptimize(model.voxels.data());
        }
    }
}
BENCHMARK(BM_BuildWeaponModelsBaseline)->Unit(benchmark::kMillisecond);

void BM_LoadAccessories(benchmark::State& state) {
    loadWeaponDefs(false);
    World world;
    for (auto _ : state) {
        world.loadAccessories();
        benchmark::DoNotOptimize(world.fittings);
    }
    state.counters["accesorios"] = double(world.accessories.size());
}
BENCHMARK(BM_LoadAccessories)->Unit(benchmark::kMillisecond);

}  // namespace
