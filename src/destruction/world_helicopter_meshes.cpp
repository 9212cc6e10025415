// The helicopter meshes shared by every helicopter the render walk draws (the
// evacuation helicopter, the enemy gunship's rotors): a body in the narrow,
// unarmed form and two rotors. Built once, by the first frame that asks, when
// the renderer has a GL context; released with the render walk's shared meshes.
#include "voxel/PropModels.h"
#include "voxel/VoxelModel.h"
#include "world/World.h"

namespace {

constexpr uint8_t kMetal = 12;
const glm::vec3 kBodyGreen(0.34f, 0.4f, 0.27f);
const glm::vec3 kRotorGrey(0.12f, 0.13f, 0.12f);

void upload(Mesh& mesh, const VoxelModel& model) {
    MeshData data;
    model.buildMesh(data);
    mesh.upload(data.vertices, data.indices);
}

}  // namespace

void World::buildHelicopterMeshes() {
    HelicopterMeshes& meshes = renderWalk.helicopter;
    if (!gpuMeshes_ || meshes.body.vao != 0) return;

    VoxelModel body;
    buildHelicopterModel(body, kBodyGreen, false);
    upload(meshes.body, body);

    // Two crossed blades 9.12 m long.
    VoxelModel rotor;
    rotor.voxelSize = 0.12f;
    rotor.init(76, 1, 76);
    for (int i = 0; i < 76; ++i) {
        for (int j = 36; j <= 38; ++j) {
            rotor.setVoxel(i, 0, j, kMetal, kRotorGrey);
            rotor.setVoxel(j, 0, i, kMetal, kRotorGrey);
        }
    }
    upload(meshes.mainRotor, rotor);

    VoxelModel tail;
    tail.voxelSize = 0.08f;
    tail.init(1, 18, 18);
    for (int i = 0; i < 18; ++i) {
        tail.setVoxel(0, i, 9, kMetal, kRotorGrey);
        tail.setVoxel(0, 9, i, kMetal, kRotorGrey);
    }
    upload(meshes.tailRotor, tail);
}
