// Building one person's fourteen body-part models, as the person spawner does for
// every new person: a plain civilian, a customised look (mask, garment, prints,
// blood) and a bloater zombie, each with and without meshing the parts. Also one
// built-in weapon model for comparison. Models and mesh arrays are reused between
// iterations, as a spawner that keeps its scratch buffers would.
#include <benchmark/benchmark.h>

#include "voxel/BodyPartModels.h"
#include "voxel/PersonLook.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "voxel/WeaponModels.h"

namespace {

PersonLook lookFor(int variant) {
    rng() = 0xC0FFEE;
    if (variant == 1) {
        PersonLook look = randomPersonLook(false);
        look.headwear = 12;
        look.garment = 3;
        look.shirtPattern = look.trousersPattern = 1;
        look.bloodOnClothes = 2;
        look.gloves = 2;
        return look;
    }
    if (variant == 2) return zombieLook(ZombieBloater);
    return randomPersonLook(false);
}

void BM_BuildPersonParts(benchmark::State& state) {
    const PersonLook look = lookFor(int(state.range(0)));
    const bool mesh = state.range(1) != 0;
    VoxelModel parts[kSkeletonPartCount];
    MeshData meshes[kSkeletonPartCount];
    for (auto _ : state) {
        for (int part = 0; part < kSkeletonPartCount; ++part) {
            buildBodyPartModel(parts[part], part, look);
            if (mesh) parts[part].buildMesh(meshes[part]);
        }
        benchmark::DoNotOptimize(parts[PartHead].voxels.data());
        benchmark::DoNotOptimize(meshes[PartHead].vertices.data());
    }
    state.SetLabel(state.range(0) == 0 ? "civilian" : state.range(0) == 1 ? "customised" : "bloater");
}
BENCHMARK(BM_BuildPersonParts)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"look", "mesh"})->Unit(benchmark::kMicrosecond);

void BM_BuildHead(benchmark::State& state) {
    const PersonLook look = lookFor(0);
    VoxelModel head;
    for (auto _ : state) {
        buildBodyPartModel(head, PartHead, look);
        benchmark::DoNotOptimize(head.voxels.data());
    }
}
BENCHMARK(BM_BuildHead)->Unit(benchmark::kMicrosecond);

void BM_BuildWeaponModel(benchmark::State& state) {
    VoxelModel model;
    const int id = int(state.range(0));
    for (auto _ : state) {
        buildWeaponTypeModel(model, id);
        benchmark::DoNotOptimize(model.voxels.data());
    }
}
BENCHMARK(BM_BuildWeaponModel)->Arg(2)->Arg(24)->Unit(benchmark::kMicrosecond);

} // namespace
