// Test helpers: reading a mesher's output back in cell coordinates, and checking
// that a mesh is a closed surface.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>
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

// A corner in one number, 21 bits a coordinate (far more than any model's grid).
inline uint64_t packedCorner(const Key& k) {
    const auto field = [](int v) { return uint64_t(uint32_t(v + (1 << 20)) & 0x1FFFFFu); };
    return field(std::get<0>(k)) << 42 | field(std::get<1>(k)) << 21 | field(std::get<2>(k));
}

// Every directed triangle edge must be matched by the same edge the other way round
// (voxel faces all have the same size, so there are no T-junctions): then the mesh
// has no holes and consistent winding. The edges, each once as drawn and once
// reversed, sorted: every edge is matched when the two lists are the same.
inline bool isClosed(const VoxelModel& m, const std::vector<MeshVertex>& verts, const std::vector<uint32_t>& idx) {
    std::vector<std::pair<uint64_t, uint64_t>> drawn, reversed;
    drawn.reserve(idx.size());
    reversed.reserve(idx.size());
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const uint64_t a = packedCorner(cornerOf(m, verts[idx[t + size_t(e)]]));
            const uint64_t b = packedCorner(cornerOf(m, verts[idx[t + size_t((e + 1) % 3)]]));
            drawn.emplace_back(a, b);
            reversed.emplace_back(b, a);
        }
    }
    std::sort(drawn.begin(), drawn.end());
    std::sort(reversed.begin(), reversed.end());
    return drawn == reversed;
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
