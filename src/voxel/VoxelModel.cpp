// The grid itself: sizing, writing a cell, counting.
#include "voxel/VoxelModel.h"

#include <algorithm>

void VoxelModel::init(int x, int y, int z) {
    nx = std::max(x, 0);
    ny = std::max(y, 0);
    nz = std::max(z, 0);
    voxels.assign(size_t(nx) * size_t(ny) * size_t(nz), Voxel{});
}

namespace {
uint8_t colourByte(float c) {
    // Written as !(c > 0) so that NaN lands on 0 rather than in an undefined cast.
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return uint8_t(c * 255.0f);
}
} // namespace

void VoxelModel::setVoxel(int x, int y, int z, uint8_t material, const glm::vec3& colour) {
    if (!inside(x, y, z)) return;
    Voxel& v = voxels[size_t(index(x, y, z))];
    v.material = material;
    v.r = colourByte(colour.x);
    v.g = colourByte(colour.y);
    v.b = colourByte(colour.z);
}

int VoxelModel::countSolid() const {
    int n = 0;
    for (const Voxel& v : voxels) n += v.material != 0;
    return n;
}
