// Voxel models of the vehicles' bodies. The grid's centre is the body origin.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "render/Mesh.h"
#include "vehicles/VehicleKinds.h"
#include "voxel/VoxelModel.h"

namespace vehicles {

constexpr float kBodyVoxel = 0.1f;

// The tank's hull: 28 × 9 × 58 voxels of 0.1 m, tracks, the sloped front, the
// deck with its grille and a white cross on each side.
void buildTankHullModel(VoxelModel& model);
// The turret: 16 × 6 × 18 voxels, its top two rows without the outer ring and
// with a hatch. The gun: a 3.4 m tube of 2 × 2 voxels ending in a square
// muzzle brake with an open bore.
void buildTankTurretModel(VoxelModel& model);
void buildTankBarrelModel(VoxelModel& model);

// The turret and gun meshes every tank shares, drawn on its hull; built by the
// first frame that draws a tank.
struct TankMeshes {
    Mesh turret;
    Mesh barrel;
};

// A plain body of painted metal filling the collision boxes, 0.1 m voxels, on
// a grid symmetric about the origin; the shade varies by the cell hash.
void buildBoxBodyModel(VoxelModel& model, const std::vector<BodyBox>& boxes, const glm::vec3& paint, uint32_t seed);

}  // namespace vehicles
