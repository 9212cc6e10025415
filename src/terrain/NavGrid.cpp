// Building the navigation grid's walkable flags from the terrain's voxels.
#include "terrain/NavGrid.h"

#include <cmath>

#include "terrain/Terrain.h"

namespace {

constexpr float kCell = 0.5f;
constexpr int32_t kStreamedCells = 192;  // a 96 m window on streamed maps
constexpr float kProbe = 0.18f;          // corner probes: a person's shoulders
constexpr float kHeadroom = 1.8f;        // probes stop below this height

bool solidAt(const Terrain& t, float x, float y, float z) {
    const glm::ivec3 v = t.worldToCell(glm::vec3(x, y, z));
    return t.cellAt(v.x, v.y, v.z) != 0;
}

}  // namespace

// Swapping with an empty temporary frees the arrays' memory, which clear() would keep as capacity.
// The layout stamp, timer and window centre stay as they were.
void NavGrid::reset() {
    cellsX = cellsZ = 0;
    cellSize = kCell;
    originX = originZ = 0.0f;
    std::vector<uint8_t>().swap(walkable);
    std::vector<uint16_t>().swap(distance);
}

void NavGrid::build(const Terrain& t, float floorY, const glm::vec2& centre) {
    cellSize = kCell;
    if (t.streamed) {
        center = centre;
        cellsX = cellsZ = kStreamedCells;
        // Half the 96 m window lies on each side. Flooring keeps the cell edges on whole and half
        // metres wherever the centre falls: a centre x of 10.7 gives cells from -38 to 58.
        originX = std::floor(centre.x) - 48.0f;
        originZ = std::floor(centre.y) - 48.0f;
    } else {
        // Two cells a metre, to match kCell; the cast drops a last partial cell.
        cellsX = int32_t(float(t.nx) * t.voxelSize * 2.0f);
        cellsZ = int32_t(float(t.nz) * t.voxelSize * 2.0f);
        originX = t.origin.x;
        originZ = t.origin.z;
    }
    const size_t cells = size_t(cellsX) * size_t(cellsZ);
    walkable.assign(cells, 0);
    // Kept the same size as the flags, since stepsAt answers -1 when the sizes differ.
    distance.assign(cells, kNavUnreached);

    // At 0.18 m from the centre, the corner probes stay inside their own cell, whose edge is 0.25
    // m away.
    const float probes[5][2] = {{0.0f, 0.0f}, {-kProbe, -kProbe}, {kProbe, -kProbe}, {-kProbe, kProbe}, {kProbe, kProbe}};
    for (int32_t k = 0; k < cellsZ; ++k) {
        for (int32_t i = 0; i < cellsX; ++i) {
            const glm::vec2 c = cellCentre(i, k);
            // One voxel on the floor is a step a person walks onto.
            const bool step = solidAt(t, c.x, floorY + 0.12f, c.y) && !solidAt(t, c.x, floorY + 0.4f, c.y);
            const bool ground = step || solidAt(t, c.x, floorY - 0.1f, c.y);
            if (!ground) continue;
            // On a step the probes start above it, or the step itself would block its cell. They
            // run from 0.4 to 1.65 m there, and from 0.15 to 1.65 m on plain floor.
            const float base = step ? 0.4f : 0.15f;
            bool blocked = false;
            for (int p = 0; p < 5 && !blocked; ++p) {
                for (float h = base; h < kHeadroom && !blocked; h += 0.25f) {
                    blocked = solidAt(t, c.x + probes[p][0], floorY + h, c.y + probes[p][1]);
                }
            }
            walkable[size_t(i) + size_t(cellsX) * size_t(k)] = blocked ? 0 : 1;
        }
    }
    builtForLayout = t.layoutVersion;
}
