// The models of what the player puts down: a wooden barricade and a tripod
// turret, built voxel by voxel on the spot.
#pragma once

#include "voxel/VoxelModel.h"
#include "world/Physics.h"

// Planks, posts, a diagonal brace and nails on a 32 x 24 x 3 grid of 5 cm.
void buildBarricadeModel(VoxelModel& model);
// Tripod, column and checkered gun plate on an 11 x 12 x 11 grid of 6 cm, all metal.
void buildTurretModel(VoxelModel& model);
// A mode's emplacement: a tripod of three legs and a post, 13 x 18 x 13 voxels of 6 cm.
void buildTripodModel(VoxelModel& model);
// The shredder's open box on four legs with its outlet slot, 20 x 14 x 20 voxels of 10 cm.
void buildShredderModel(VoxelModel& model);
// A static body for a placed object at that centre with the usual surface
// (friction 0.6, restitution 0.1); its shape comes from the voxel grid.
BodySpec staticObjectBody(const glm::vec3& centre, const glm::vec3& halfExtents);
