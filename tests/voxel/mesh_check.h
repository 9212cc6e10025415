// Test helpers: reading a mesher's output back in cell coordinates, and checking
// that a mesh is a closed surface.
#pragma once
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "voxel/VoxelModel.h"

namespace meshcheck {

using Key = std::tuple<int, int, int>;

// A vertex position back in grid-corner units (the mesher centres the box).
inline Key cornerOf(const VoxelModel& m, const MeshVertex& v) {
    const float s = m.voxelSize;
    return {int(std::lround((v.pos[0] + m.nx * s * 0.5f) / s)), int(std::lround((v.pos[1] + m.ny * s * 0.5f) / s)),
            int(std::lround((v.pos[2] + m.nz * s * 0.5f) / s))};
}

// Every directed triangle edge must be matched by the same edge the other way round
// (voxel faces all have the same size, so there are no T-junctions): then the mesh
// has no holes and consistent winding.
inline bool isClosed(const VoxelModel& m, const std::vector<MeshVertex>& verts, const std::vector<uint32_t>& idx) {
    std::map<std::pair<Key, Key>, int> balance;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const Key a = cornerOf(m, verts[idx[t + size_t(e)]]);
            const Key b = cornerOf(m, verts[idx[t + size_t((e + 1) % 3)]]);
            ++balance[{a, b}];
            --balance[{b, a}];
        }
    }
    for (const auto& [edge, n] : balance)
        if (n != 0) return false;
    return true;
}

// Exposed faces counted straight from the grid, independently of the mesher.
inline size_t exposedFaces(const VoxelModel& m) {
    size_t n = 0;
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x) {
                if (!m.solidAt(x, y, z)) continue;
                n += !m.solidAt(x - 1, y, z) + !m.solidAt(x + 1, y, z) + !m.solidAt(x, y - 1, z) +
                     !m.solidAt(x, y + 1, z) + !m.solidAt(x, y, z - 1) + !m.solidAt(x, y, z + 1);
            }
    return n;
}

} // namespace meshcheck
