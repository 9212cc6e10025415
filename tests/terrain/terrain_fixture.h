// Small hand-built terrains for the terrain tests: a grid of a chosen size with
// no GPU meshes, and a few helpers to read results back.
#pragma once
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "terrain/Terrain.h"
#include "voxel/Materials.h"

namespace terraintest {

// A headless terrain of the given size at origin (0, 0, 0), chunks laid out.
inline void makeGrid(Terrain& t, int nx, int ny, int nz, glm::vec3 origin = glm::vec3(0.0f)) {
    t.uploadMeshes = false;
    t.origin = origin;
    t.resize(nx, ny, nz);
    t.resetChunks();
}

inline void set(Terrain& t, int x, int y, int z, uint8_t m) { t.voxels[size_t(t.cellIndex(x, y, z))] = m; }

inline void clearFlags(Terrain& t) {
    for (TerrainChunk& c : t.chunks) c.meshDirty = c.collisionDirty = false;
}

using Cell = std::tuple<int, int, int>;
inline std::set<Cell> cellSet(const VoxelList& list) {
    std::set<Cell> out;
    for (const glm::ivec3& v : list) out.insert({v.x, v.y, v.z});
    return out;
}

// Rolling stone, `side` voxels each way and 32 high, with an overhanging ledge
// (x 20..40 at y 20..22, z 28..34): every face direction shows somewhere.
// Meshed for drawing when the terrain uploads meshes.
inline void buildRollingStone(Terrain& t, Physics& physics, int side, glm::vec3 origin) {
    t.origin = origin;
    t.resize(side, 32, side);
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            const int top = 4 + int(6.0f + 5.0f * std::sin(0.21f * float(x)) * std::cos(0.17f * float(z)));
            t.fillBox(x, x, 0, top, z, z, MatStone);
        }
    }
    t.fillBox(20, 40, 20, 22, 28, 34, MatStone);
    t.resetChunks();
    t.rebuildAllChunks(physics);
}

} // namespace terraintest
