// Builders of props, furniture and projectiles. Each sets the model's size and voxel
// size itself and is deterministic: the same arguments always give the same cells.
// Axes: x across, y up, z along (a projectile's tip at z = 0).
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>

#include "voxel/VoxelModel.h"

void buildExplosiveBarrelModel(VoxelModel& m, int seed);                      // 12 x 18 x 12, 0.05 m
void buildWoodenCrateModel(VoxelModel& m, int n, float voxelSize, int seed);   // n^3
void buildStonePillarModel(VoxelModel& m, int n, int height, float voxelSize, int seed); // n x height x n
void buildAmmoBoxModel(VoxelModel& m);                                        // 10 x 7 x 6, 0.04 m
void buildChemicalDrumModel(VoxelModel& m, int seed);                         // 11 x 16 x 11, 0.05 m
void buildSofaModel(VoxelModel& m, int seed);                                 // 36 x 16 x 17, 0.05 m
void buildDeskModel(VoxelModel& m, int seed);                                 // 24 x 17 x 14, 0.05 m
void buildMattressModel(VoxelModel& m, int seed);                             // 38 x 4 x 18, 0.05 m
void buildGoldBarsModel(VoxelModel& m, int seed);                             // 12 x 6 x 8, 0.04 m
void buildFuelPumpModel(VoxelModel& m);                                       // 10 x 30 x 7, 0.05 m
void buildHelicopterModel(VoxelModel& m, const glm::vec3& bodyColour, bool armed); // 16 (22) x 13 x 56, 0.12 m
void buildCrossbowBoltModel(VoxelModel& m);                                   // 2 x 2 x 30, 0.015 m
void buildMagazineModel(VoxelModel& m);                                       // 3 x 9 x 4, 0.012 m
void buildSawBladeModel(VoxelModel& m);                                       // 1 x 15 x 15, 0.02 m
void buildRpgRocketModel(VoxelModel& m);                                      // 14 x 14 x 52, 0.012 m
void buildRpgWarheadModel(VoxelModel& m);                                     // 10 x 10 x 20, 0.012 m
void buildJavelinMissileModel(VoxelModel& m);                                 // 16 x 16 x 56, 0.02 m
