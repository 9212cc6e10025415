/*
 * Fills voxel grids: the tank's hull, turret and gun from index ranges fixed in the loops, and a
 * general body from its list of collision boxes. Each builder sets the voxel size, sizes the grid
 * with init and then writes metal cells, skipping those that lie outside the shape. Where shade
 * varies it comes from a hash of cell and seed, so no generator state advances.
 */
#include "vehicles/VehicleModels.h"

#include <algorithm>
#include <cmath>

#include "voxel/Materials.h"
#include "voxel/Random.h"

namespace vehicles {

namespace {
// 0.9 + 0.1 u over the cell hash with the model's own seed.
float hullShade(int x, int y, int z, uint32_t seed) { return 0.9f + 0.1f * voxelHash(x, y, z, seed); }
}  // namespace

void buildTankHullModel(VoxelModel& model) {
    model.voxelSize = 0.1f;
    model.init(28, 9, 58);
    constexpr uint32_t kSeed = 2945190740u;
    for (int z = 0; z < 58; ++z)
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 28; ++x) {
                const float f = hullShade(x, y, z, kSeed);
                // The tracks take x 0..2 and 25..27 over the full length, and the hull branch
                // starts at x 3, so the two never compete for a cell.
                if ((x <= 2 || x >= 25) && y >= 1 && y <= 5) {
                    glm::vec3 c = glm::vec3(0.12f, 0.12f, 0.11f) * f;
                    if (y == 1) c *= 0.8f;
                    if (y == 3 && z % 6 == 0) c = glm::vec3(0.072f, 0.072f, 0.066f);
                    model.setVoxel(x, y, z, MatMetal, c);
                    continue;
                }
                if (x >= 3 && x <= 24 && y >= 2 && y <= 6) {
                    // Rows 2 and 3 end at z 55, then rows 4, 5 and 6 at 53, 51 and 49: two voxels
                    // less per row make the slope.
                    const int zMax = y <= 3 ? 55 : 61 - 2 * y;
                    if (z >= 2 && z <= zMax) {
                        model.setVoxel(x, y, z, MatMetal, glm::vec3(0.3f, 0.34f, 0.2f) * f);
                        continue;
                    }
                }
                if (x >= 4 && x <= 23 && y >= 7 && y <= 8 && z >= 6 && z <= 46) {
                    glm::vec3 c = glm::vec3(0.22f, 0.25f, 0.15f) * f;
                    if (y == 8 && z <= 13 && x % 3 == 0) c = glm::vec3(0.05f);
                    model.setVoxel(x, y, z, MatMetal, c);
                }
            }
    const glm::vec3 white(0.85f);
    for (int x : {3, 24}) {
        for (int z = 26; z <= 32; ++z) model.setVoxel(x, 4, z, MatMetal, white);
        for (int y : {3, 5})
            for (int z = 28; z <= 30; ++z) model.setVoxel(x, y, z, MatMetal, white);
    }
}

void buildTankTurretModel(VoxelModel& model) {
    model.voxelSize = 0.1f;
    model.init(16, 6, 18);
    constexpr uint32_t kSeed = 1304659205u;
    for (int z = 0; z < 18; ++z)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 16; ++x) {
                if (y >= 4 && (x < 1 || x > 14 || z < 1 || z > 16)) continue;
                glm::vec3 c = glm::vec3(0.3f, 0.34f, 0.2f) * hullShade(x, y, z, kSeed);
                if (y == 5 && x >= 9 && x <= 12 && z >= 4 && z <= 7) c = glm::vec3(0.154f, 0.175f, 0.105f);
                model.setVoxel(x, y, z, MatMetal, c);
            }
}

void buildTankBarrelModel(VoxelModel& model) {
    model.voxelSize = 0.1f;
    model.init(4, 4, 34);
    const glm::vec3 c(0.15f, 0.16f, 0.14f);
    for (int z = 0; z < 34; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool core = x >= 1 && x <= 2 && y >= 1 && y <= 2;
                // Comparing the two flags swaps the filled part: z 0..29 sets only the 2 × 2 core,
                // z 30..33 only the ring around it.
                if (core == (z < 30)) model.setVoxel(x, y, z, MatMetal, c);
            }
}

void buildBoxBodyModel(VoxelModel& model, const std::vector<BodyBox>& boxes, const glm::vec3& paint, uint32_t seed) {
    // Starting at one voxel keeps the grid at least 2 × 2 × 2 for an empty list.
    glm::vec3 reach(kBodyVoxel);
    for (const BodyBox& b : boxes) reach = glm::max(reach, glm::abs(b.centre) + b.halfExtents);
    // Rounding up half the grid and doubling it keeps the count even, with the origin on a cell
    // boundary. A reach of 0.83 m gives 8.3, so 9, so 18 cells. The small subtraction stops a
    // rounding error just above a whole number from adding a layer.
    const int nx = 2 * int(std::ceil(reach.x / kBodyVoxel - 1e-4f));
    const int ny = 2 * int(std::ceil(reach.y / kBodyVoxel - 1e-4f));
    const int nz = 2 * int(std::ceil(reach.z / kBodyVoxel - 1e-4f));
    model.voxelSize = kBodyVoxel;
    model.init(nx, ny, nz);
    const glm::vec3 half = glm::vec3(nx, ny, nz) * 0.5f;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                const glm::vec3 p = (glm::vec3(x, y, z) + 0.5f - half) * kBodyVoxel;
                // A cell counts when its centre is strictly inside at least one box, so
                // overlapping boxes still fill it once.
                const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const BodyBox& b) {
                    const glm::vec3 d = glm::abs(p - b.centre);
                    return d.x < b.halfExtents.x && d.y < b.halfExtents.y && d.z < b.halfExtents.z;
                });
                if (!inside) continue;
                model.setVoxel(x, y, z, MatMetal, paint * (0.93f + 0.07f * voxelHash(x, y, z, seed)));
            }
}

}  // namespace vehicles
