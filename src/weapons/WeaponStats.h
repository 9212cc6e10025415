// STUB: the row of the weapon table, as far as the voxel-object damage reads it.
//
// The weapon data work replaces this file with the full 94-row table's record
// (name, kind, fire mode, magazine, reserve, penetration, impulse...), keeping
// these two fields, which shots through voxel objects read.
#pragma once

struct WeaponStats {
    float craterRadius = 0.0f;  // voxels blasted out around the first solid voxel a bullet meets
    float goreChance = 0.0f;    // chance that a knocked-out flesh voxel flies off as a chunk
};
