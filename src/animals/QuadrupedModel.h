// The voxel model of one animal part, built in code at spawn.
//
// Each of the 17 parts is a flesh body of the part's size and shape with a bone
// core, organs in the body parts and the head (brain, heart, lungs, guts), a
// one-voxel skin coloured by the species and the species' head decoration.
// Wounds are read from the voxels an animal loses, so the inside matters:
// brain and heart voxels decide sudden death.
//
// Model axes: x across, y up, z along the part (tail to nose for the body
// parts, neck and head; root to tip for the tail); along a leg part y runs
// from its lower end (y = 0) to its upper end.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class VoxelModel;
struct QuadSpecies;

// Fills `model` (initialised here) for one part of the species.
void buildQuadrupedPartModel(VoxelModel& model, const QuadSpecies& species, int part, uint32_t seed);

// Turns the flesh voxels inside a box, given as fractions of the grid (y as a
// fraction of the first `baseRows` rows), into an organ.
void paintOrganBox(VoxelModel& model, int baseRows, const glm::vec2& x, const glm::vec2& y, const glm::vec2& z,
                   uint8_t material, const glm::vec3& colour);

// Voxels of one material in a model.
int countMaterial(const VoxelModel& model, uint8_t material);
