// Structural support analysis: which load-bearing voxels of a box have lost their
// support after damage.
//
// For every structural voxel the analysis finds the best path of support down to
// the ground or to a non-structural base (climbing is free, every step sideways
// costs by material), adds up the weight each voxel carries, checks each
// horizontal section of the vertical load paths against a section capacity and
// each voxel that hands its load sideways against a span capacity, and lets
// failure spread to whatever rested only on failed voxels.
//
// It runs on the live terrain (Terrain::findUnsupported, main thread) or on a
// private copy of a box (solveSupportInCopy, safe on a worker thread: it reads
// nothing but its arguments). Both give the same answer for the same voxels.
// Setting the environment variable "TS_STRUCT_DEBUG" prints every weak section.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "terrain/Terrain.h"

// A copied box of voxels: bytes in box order (y, then z, then x), its min corner
// in grid coordinates and its size.
struct VoxelBoxCopy {
    const uint8_t* bytes = nullptr;
    glm::ivec3 min{0};
    glm::ivec3 size{0};  // W, H, D
};

// The per-material table of the analysis.
int32_t lateralCost(uint8_t material);
float sectionCapacity(uint8_t material);
float spanCapacity(uint8_t material);

// The analysis of the box [min, max] (inclusive). Appends the voxels that must
// fall to `out`; maxRatio is set (0 first) and peakCell written only when some
// check found a ratio above 0. Either may be null.
void analyseSupport(const Terrain& terrain, const glm::ivec3& min, const glm::ivec3& max, bool glassIsStructural,
                    float capacityFactor, VoxelList& out, float* maxRatio, glm::ivec3* peakCell);
void analyseSupport(const VoxelBoxCopy& copy, bool glassIsStructural, float capacityFactor, VoxelList& out,
                    float* maxRatio, glm::ivec3* peakCell);

// Runs the analysis on bytes copied by Terrain::copyBox for the same corners.
void solveSupportInCopy(const std::vector<uint8_t>& bytes, const glm::ivec3& min, const glm::ivec3& max,
                        bool glassIsStructural, float capacityFactor, VoxelList& out, float* maxRatio,
                        glm::ivec3* peakCell);
