// Collision shapes of voxel things: a greedy cover of the solid voxels by
// axis-aligned boxes, joined into one static compound in the grid's own frame
// (origin at the grid centre, the same frame as the render mesh).
//
// The grid is read through `VoxelGridView`, a strided view of material bytes,
// so a voxel model (4 bytes a voxel, x fastest, then y, then z) and a block of
// the terrain grid (1 byte a voxel, x fastest, then z, then y) are both read in
// place. A voxel is solid when its material byte is not 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/Physics.h"

struct VoxelGridView {
    int nx = 0, ny = 0, nz = 0;
    float voxelSize = 0.0f;
    const uint8_t* material = nullptr;  // material byte of voxel (0, 0, 0)
    ptrdiff_t strideX = 0, strideY = 0, strideZ = 0;  // bytes between neighbours

    bool solid(int x, int y, int z) const {
        return material[x * strideX + y * strideY + z * strideZ] != 0;
    }

    // A voxel model's array: 4 bytes a voxel (material first), index x + nx·(y + ny·z).
    static VoxelGridView ofModel(int nx, int ny, int nz, float voxelSize, const uint8_t* voxels);
    // A block of a dense 1-byte grid of size gx × gy × gz with index x + gx·(z + gz·y),
    // starting at voxel (x0, y0, z0) and spanning nx × ny × nz voxels.
    static VoxelGridView ofTerrainBlock(const uint8_t* grid, int gx, int gz, int x0, int y0, int z0, int nx, int ny, int nz,
                                        float voxelSize);
};

// One box of the cover, inclusive voxel corners.
struct VoxelBox {
    int x0 = 0, y0 = 0, z0 = 0;
    int x1 = 0, y1 = 0, z1 = 0;
};

// Box limits of the callers.
constexpr int kObjectBoxLimit = 160;
constexpr int kNoBoxLimit = 1 << 30;

struct VoxelCover {
    std::vector<VoxelBox> boxes;
    bool overflow = false;  // more boxes than the limit: collide as one box
    VoxelBox bounds;        // the one box used on overflow
};

// The greedy cover (scan z, then y, then x; each box grows along x, then y,
// then z). On overflow `bounds` spans every solid voxel of the grid.
void coverVoxels(const VoxelGridView& grid, int boxLimit, VoxelCover& out);

// The collision shape of the grid; empty when it has no solid voxel. With
// `centreMass` the centre of mass is moved to the grid centre.
ShapeRef buildVoxelShape(const VoxelGridView& grid, bool centreMass, int boxLimit);
