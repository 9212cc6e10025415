// The tanks' turrets and guns, drawn on their hulls from the turret's turn, the
// gun's elevation and the reload (the gun slides back after a shot). The hull
// is a voxel object and is drawn with the others; a wrecked tank's parts are
// dark grey. The meshes are built by the first frame that draws a tank, when
// the renderer has a GL context, and released with the render walk's shared
// meshes.
#include "render/Renderer.h"
#include "vehicles/TankRules.h"
#include "vehicles/VehicleModels.h"
#include "world/World.h"

using namespace vehicles;

namespace {
constexpr float kVehicleHeat = 0.7f;  // in the thermal picture
const glm::vec3 kWreckTint(0.3f);

void uploadModel(Mesh& mesh, void (*build)(VoxelModel&)) {
    VoxelModel model;
    build(model);
    MeshData data;
    model.buildMesh(data);
    mesh.upload(data.vertices, data.indices);
}
}  // namespace

void World::buildTankMeshes() {
    TankMeshes& meshes = renderWalk.tank;
    if (!gpuMeshes_ || meshes.turret.vao != 0) return;
    uploadModel(meshes.turret, buildTankTurretModel);
    uploadModel(meshes.barrel, buildTankBarrelModel);
}

void World::drawTanks(Renderer& renderer, bool thermal) {
    bool any = false;
    for (const std::unique_ptr<Vehicle>& v : vehicles) {
        const Vehicle& tank = *v;
        if (!tank.isTank || tank.body == nullptr || tank.body->destroyed || !tank.simulation.attached()) continue;
        if (!any) {
            buildTankMeshes();
            if (renderWalk.tank.turret.vao == 0) return;
            if (thermal) renderer.setHeat(kVehicleHeat);
            any = true;
        }
        const glm::vec3 tint = tank.destroyed ? kWreckTint : glm::vec3(1.0f);
        const glm::mat4& hull = tank.body->transform;
        renderer.drawMesh(renderWalk.tank.turret, tankTurretFrame(hull, tank.turretYaw), tint);
        renderer.drawMesh(renderWalk.tank.barrel, tankGunDrawFrame(hull, tank.turretYaw, tank.barrelPitch, tank.cannonTimer),
                          tint);
    }
    if (any) renderer.setHeat(0.0f);
}
