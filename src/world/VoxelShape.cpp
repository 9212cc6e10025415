// Greedy box cover of voxel grids and the collision shapes built from it.
#include "world/VoxelShape.h"

#include <algorithm>

#include "voxel/SolidBytes.h"
#include "world/PhysicsInternal.h"

VoxelGridView VoxelGridView::ofModel(int nx, int ny, int nz, float voxelSize, const uint8_t* voxels) {
    VoxelGridView view;
    view.nx = nx;
    view.ny = ny;
    view.nz = nz;
    view.voxelSize = voxelSize;
    view.material = voxels;
    view.strideX = 4;
    view.strideY = 4 * static_cast<ptrdiff_t>(nx);
    view.strideZ = 4 * static_cast<ptrdiff_t>(nx) * ny;
    return view;
}

VoxelGridView VoxelGridView::ofTerrainBlock(const uint8_t* grid, int gx, int gz, int x0, int y0, int z0, int nx, int ny,
                                            int nz, float voxelSize) {
    VoxelGridView view;
    view.nx = nx;
    view.ny = ny;
    view.nz = nz;
    view.voxelSize = voxelSize;
    view.strideX = 1;
    view.strideZ = gx;
    view.strideY = static_cast<ptrdiff_t>(gx) * gz;
    view.material = grid + x0 + view.strideZ * z0 + view.strideY * y0;
    return view;
}

void coverVoxels(const VoxelGridView& grid, int boxLimit, VoxelCover& out) {
    out.boxes.clear();
    out.overflow = false;
    out.bounds = VoxelBox{};
    if (grid.nx <= 0 || grid.ny <= 0 || grid.nz <= 0 || grid.material == nullptr) return;

    const int nx = grid.nx, ny = grid.ny, nz = grid.nz;
    const size_t rowY = static_cast<size_t>(nx), rowZ = rowY * static_cast<size_t>(ny);
    // One byte a voxel, x fastest: 1 while solid and not yet in a box. Reused
    // between calls: chunk rebuilds happen every frame of a fight.
    [[gnu::tls_model("initial-exec")]] thread_local std::vector<uint8_t> open;
    open.resize(rowZ * static_cast<size_t>(nz));
    int lo[3] = {1 << 30, 1 << 30, 1 << 30};
    int hi[3] = {-(1 << 30), -(1 << 30), -(1 << 30)};
    for (int z = 0; z < nz; ++z) {
        for (int y = 0; y < ny; ++y) {
            uint8_t* row = &open[rowY * static_cast<size_t>(y) + rowZ * static_cast<size_t>(z)];
            const uint8_t* m = grid.material + y * grid.strideY + z * grid.strideZ;
            int solid = 0;
            if (grid.strideX == 1) {
                solid = solidFlags(m, row, nx);
            } else {
                for (int x = 0; x < nx; ++x, m += grid.strideX) {
                    row[x] = *m != 0;
                    solid += row[x];
                }
            }
            if (solid == 0) continue;
            // The fallback box spans every solid voxel.
            lo[0] = std::min(lo[0], firstFlagSet(row, nx));
            hi[0] = std::max(hi[0], lastFlagSet(row, nx));
            lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
            lo[2] = std::min(lo[2], z), hi[2] = std::max(hi[2], z);
        }
    }
    if (hi[0] < lo[0]) return;
    out.bounds = VoxelBox{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};

    // Greedy: from each open voxel in x, y, z order, grow along x, then y, then z.
    // Runs and rows are read eight flags at a time.
    auto at = [&](int x, int y, int z) -> uint8_t& {
        return open[static_cast<size_t>(x) + rowY * static_cast<size_t>(y) + rowZ * static_cast<size_t>(z)];
    };
    for (int z = 0; z < nz; ++z) {
        for (int y = 0; y < ny; ++y) {
            const uint8_t* openRow = &at(0, y, z);
            for (int x = 0; x < nx; ++x) {
                // Past the empty or covered stretches.
                x = skipZeroWords(openRow, x, nx);
                if (x >= nx) break;
                if (!openRow[x]) continue;
                const int x1 = flagRunEnd(openRow, x, nx) - 1;
                const int span = x1 - x + 1;
                int y1 = y;
                while (y1 + 1 < ny && allFlagsSet(&at(x, y1 + 1, z), span)) ++y1;
                int z1 = z;
                for (bool grow = true; grow && z1 + 1 < nz;) {
                    for (int j = y; j <= y1 && grow; ++j) grow = allFlagsSet(&at(x, j, z1 + 1), span);
                    if (grow) ++z1;
                }
                for (int k = z; k <= z1; ++k)
                    for (int j = y; j <= y1; ++j) std::fill_n(&at(x, j, k), x1 - x + 1, uint8_t(0));
                out.boxes.push_back(VoxelBox{x, y, z, x1, y1, z1});
                // Past the limit the caller takes the bounds alone.
                if (static_cast<int>(out.boxes.size()) > boxLimit) {
                    out.overflow = true;
                    return;
                }
            }
        }
    }
}

namespace {

ShapeBox boxInGridFrame(const VoxelBox& b, const VoxelGridView& grid) {
    const float s = grid.voxelSize;
    const glm::vec3 half = glm::vec3(grid.nx, grid.ny, grid.nz) * (s * 0.5f);
    ShapeBox box;
    box.halfExtents = glm::vec3(b.x1 - b.x0 + 1, b.y1 - b.y0 + 1, b.z1 - b.z0 + 1) * (s * 0.5f);
    box.position = glm::vec3(b.x0 + b.x1 + 1, b.y0 + b.y1 + 1, b.z0 + b.z1 + 1) * (s * 0.5f) - half;
    return box;
}

}  // namespace

ShapeRef buildVoxelShape(const VoxelGridView& grid, bool centreMass, int boxLimit) {
    [[gnu::tls_model("initial-exec")]] thread_local VoxelCover cover;
    coverVoxels(grid, boxLimit, cover);
    if (cover.boxes.empty() || !(grid.voxelSize > 0.0f)) return nullptr;

    auto shape = std::make_shared<PhysicsShape>();
    if (cover.overflow) {
        shape->boxes.push_back(boxInGridFrame(cover.bounds, grid));
    } else {
        shape->boxes.reserve(cover.boxes.size());
        for (const VoxelBox& box : cover.boxes) shape->boxes.push_back(boxInGridFrame(box, grid));
    }
    if (!centreMass) {
        shape->finish();
        return shape;
    }
    // The mass properties first, so the library geometry is built once: about
    // the grid centre (the inertia kept) unless the centre of mass is already there.
    shape->computeMass();
    if (glm::dot(shape->centreOfMass, shape->centreOfMass) <= 1e-10f) {
        shape->finishAfterMass();
        return shape;
    }
    const glm::vec3 gridCentre(0.0f);
    shape->finishAfterMass(&gridCentre);
    return shape;
}
