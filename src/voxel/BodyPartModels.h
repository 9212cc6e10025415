// The voxel models of the fourteen body parts of a human figure.
//
// buildBodyPartModel sizes the grid from the skeleton table (two 0.028 m voxels per
// skeleton unit; the bloater zombie's torso parts are larger), paints the covering
// (skin, clothes, shoes, hair, gear, masks) on the outer shell and fills the inside
// with the tissues that wounds are counted in: flesh, bone, brain, organs, heart,
// guts. Grid axes: x from the figure's right to its left, y up, z from the back
// (z = 0) to the front. Pure in its inputs: colour noise is keyed by the look's seed.
#pragma once
#include "voxel/PersonLook.h"
#include "voxel/VoxelModel.h"

// Fills `model` (resized and cleared) with part `part` (0..13) of `look`.
void buildBodyPartModel(VoxelModel& model, int part, const PersonLook& look);

// The base colour of a head mask (headwear 6..13); any other value gives the
// welding mask's grey. The ears of a masked head take this colour.
glm::vec3 maskColor(int headwear);
