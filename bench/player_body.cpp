// The player's body: one pose with the weapon and both pairs of arms, and the
// 94 weapon models painted with a finish and full blood and meshed (what a
// finish change in the options does at once, less the GPU upload).
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include "player/body/BodyPose.h"
#include "player/body/WeaponLooks.h"
#include "voxel/VoxelModel.h"
#include "voxel/WeaponModels.h"
#include "voxel/MeshVertex.h"
#include "world/WorldRules.h"

namespace {

void BM_PosePlayerBody(benchmark::State& state) {
    BodyPoseInput in;
    in.eye = glm::vec3(1.0f, 1.62f, 2.0f);
    in.playerPosition = glm::vec3(1.0f, 0.0f, 2.0f);
    in.yaw = 0.4f;
    in.bodyYaw = 0.2f;
    in.pitch = -0.2f;
    in.viewDirection = glm::normalize(glm::vec3(std::sin(0.4f), -0.2f, std::cos(0.4f)));
    in.view = glm::lookAt(in.eye, in.eye + in.viewDirection, glm::vec3(0.0f, 1.0f, 0.0f));
    in.moveSpeed = 4.0f;
    in.walkPhase = 0.3f;
    in.thirdPersonBlend = 1.0f;
    in.swayVector = glm::vec3(0.05f, 0.0f, 0.02f);
    in.weaponId = 2;
    in.rightGrip = glm::vec3(0.0f, -0.04f, 0.1f);
    in.leftGrip = glm::vec3(0.0f, -0.02f, -0.15f);
    in.reloading = true;
    in.reloadTimer = 0.7f;
    in.reloadDuration = 2.0f;
    in.reload.progress = 0.35f;
    BodyPoseResult out;
    for (auto _ : state) {
        in.walkPhase += 0.001f;
        poseBody(in, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PosePlayerBody);

void BM_PaintAllWeaponModels(benchmark::State& state) {
    MeshData mesh;
    for (auto _ : state) {
        for (int id = 0; id < kLoadoutWeapons; ++id) {
            VoxelModel model;
            buildWeaponTypeModel(model, id);
            paintWeaponModel(model, id, 7, 10);
            model.buildMesh(mesh);
        }
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(BM_PaintAllWeaponModels)->Unit(benchmark::kMillisecond);

}  // namespace
