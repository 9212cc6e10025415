// Voxel models of the weapons: the 30 built-in designs by weapon id, the rocket and
// guided-missile launchers, and the two separately drawn parts of the rotary gun.
//
// Axes: x across the weapon, y up, z along it with the muzzle or tip at z = 0 and the
// grip or butt toward the largest z. Voxels are 0.012 m unless a design says
// otherwise. Every builder resizes the model and is pure in its arguments.
#pragma once
#include "voxel/VoxelModel.h"

constexpr int kBuiltinWeaponModelCount = 30;

// Where custom weapon definitions come in: returns the model of a loaded definition
// for a weapon id, or null. The weapon registry installs it when it exists; until
// then (and after setWeaponModelLookup(nullptr)) only the built-in designs are used.
using WeaponModelLookup = const VoxelModel* (*)(int weaponId);
void setWeaponModelLookup(WeaponModelLookup lookup);

// The model of a weapon id: a loaded definition's model when there is one (it may
// replace a built-in look), else the built-in design of ids 0..29, else one empty
// 0.012 m cell. The designs are pure in their id, so they are built once, at the
// first ask, and kept for the whole run; a definition's model lasts as long as
// the definitions that gave it.
const VoxelModel& weaponTypeModel(int weaponId);
// The same model, copied into `model`.
void buildWeaponTypeModel(VoxelModel& model, int weaponId);

// The RPG-7 launcher, with or without a rocket in its muzzle (10 x 17 x 90).
void buildRpgLauncherModel(VoxelModel& model, bool loaded);
// The guided-missile launcher tube with its command unit (22 x 22 x 104).
void buildJavelinLauncherModel(VoxelModel& model);
// The rotary gun's spinning barrel cluster (barrels) or its housing, on the same
// 12 x 16 x 70 grid so the cluster can be drawn apart and spun about its axle.
void buildMinigunPartModel(VoxelModel& model, bool barrels);
