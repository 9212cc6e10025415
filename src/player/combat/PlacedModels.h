// The models of what the player puts down: a wooden barricade and a tripod
// turret, built voxel by voxel on the spot.
#pragma once

#include "voxel/VoxelModel.h"

// Planks, posts, a diagonal brace and nails on a 32 x 24 x 3 grid of 5 cm.
void buildBarricadeModel(VoxelModel& model);
// Tripod, column and checkered gun plate on an 11 x 12 x 11 grid of 6 cm, all metal.
void buildTurretModel(VoxelModel& model);
