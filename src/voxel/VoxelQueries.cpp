// Questions asked of a model: where a ray first meets a solid cell, which solid
// cells hang together (so a damaged object can split), and the box of a cell list.
#include "voxel/VoxelModel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

// ---------------------------------------------------------------------------
// Ray march: clip the ray to the grid box, then walk cell by cell.
// ---------------------------------------------------------------------------
bool VoxelModel::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxT,
                         glm::ivec3& hitCell, float& hitT) const {
    if (nx < 1 || ny < 1 || nz < 1 || voxels.size() != size_t(nx) * size_t(ny) * size_t(nz)) return false;
    // A non-finite ray would turn into an undefined cell index below.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(origin[i]) || !std::isfinite(direction[i])) return false;
    if (std::isnan(maxT)) return false;

    const int n[3] = {nx, ny, nz};
    float tNear = 0.0f, tFar = maxT;
    for (int i = 0; i < 3; ++i) {
        const float o = origin[i], d = direction[i];
        if (std::fabs(d) < 1e-8f) {
            if (o < 0.0f || o > float(n[i])) return false;
            continue;
        }
        float t1 = (0.0f - o) / d, t2 = (float(n[i]) - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }

    constexpr float kNudge = 0.0001f;
    const glm::vec3 p = origin + direction * (tNear + kNudge);
    int c[3], step[3];
    float tDelta[3], tNext[3];
    for (int i = 0; i < 3; ++i) {
        const float d = direction[i];
        // Clamp in float first: the entry point may lie a nudge past the box.
        c[i] = int(std::clamp(std::floor(p[i]), 0.0f, float(n[i] - 1)));
        if (d > 0.0f) {
            step[i] = 1;
            tDelta[i] = 1.0f / d;
            tNext[i] = (float(c[i]) + 1.0f - p[i]) / d + tNear + kNudge;
        } else if (d < 0.0f) {
            step[i] = -1;
            tDelta[i] = -1.0f / d;
            tNext[i] = (float(c[i]) - p[i]) / d + tNear + kNudge;
        } else {
            step[i] = 0;
            tDelta[i] = 1e30f;
            tNext[i] = 1e30f;
        }
    }

    float t = tNear;
    while (t <= tFar) {
        if (voxels[size_t(index(c[0], c[1], c[2]))].material != 0) {
            hitCell = glm::ivec3(c[0], c[1], c[2]);
            hitT = t;
            return true;
        }
        int axis;
        if (tNext[1] <= tNext[0]) axis = (tNext[2] <= tNext[1]) ? 2 : 1;
        else axis = (tNext[0] < tNext[2]) ? 0 : 2;
        t = tNext[axis];
        c[axis] += step[axis];
        tNext[axis] += tDelta[axis];
        if (c[axis] < 0 || c[axis] >= n[axis]) return false;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Connected parts: depth-first flood over face neighbours (6-connectivity).
// The flood reads a copy of the occupancy with a one-cell empty border, so a
// neighbour is an index step with no bounds test and no division; a cell is
// cleared in it when first reached.
// ---------------------------------------------------------------------------
std::vector<std::vector<int>> VoxelModel::components() const {
    std::vector<std::vector<int>> groups;
    const int total = cellCount();
    if (total <= 0 || voxels.size() != size_t(total)) return groups;

    const int px = nx + 2, py = ny + 2;
    const ptrdiff_t padY = px, padZ = ptrdiff_t(px) * py;
    [[gnu::tls_model("initial-exec")]] thread_local std::vector<uint8_t> open;
    open.assign(size_t(padZ) * size_t(nz + 2), 0);
    static_assert(sizeof(Voxel) == 4 && offsetof(Voxel, material) == 0, "the material leads each 4-byte voxel");
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(voxels.data());
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y, bytes += size_t(4) * size_t(nx)) {
            uint8_t* row = &open[size_t(1 + padY * (y + 1) + padZ * (z + 1))];
            for (int x = 0; x < nx; ++x) row[x] = bytes[4 * x] != 0;
        }

    // Each entry: the cell's index in the model and in the bordered copy.
    // Every cell goes on the stack at most once, so it never outgrows the grid;
    // raw pointers keep the byte writes from forcing reloads of the vectors.
    [[gnu::tls_model("initial-exec")]] thread_local std::vector<std::pair<int, ptrdiff_t>> stack;
    if (stack.size() < size_t(total)) stack.resize(size_t(total));
    std::pair<int, ptrdiff_t>* const pending = stack.data();
    uint8_t* const cells = open.data();
    const int strideY = nx, strideZ = nx * ny;
    // Neighbour order +x, -x, +y, -y, +z, -z decides the order cells are popped.
    for (int z = 0, start = 0; z < nz; ++z) {
        for (int y = 0; y < ny; ++y) {
            const ptrdiff_t row = 1 + padY * (y + 1) + padZ * (z + 1);
            for (int x = 0; x < nx; ++x, ++start) {
                // Eight closed cells at a time where the row allows it.
                uint64_t eight;
                while (x + 8 <= nx && (std::memcpy(&eight, cells + row + x, 8), eight == 0)) x += 8, start += 8;
                if (x >= nx) break;
                if (!cells[row + x]) continue;
                std::vector<int>& group = groups.emplace_back();
                cells[row + x] = 0;
                size_t top = 0;
                pending[top++] = {start, row + x};
                while (top > 0) {
                    const auto [i, p] = pending[--top];
                    group.push_back(i);
                    auto reach = [&](int step, ptrdiff_t padStep) {
                        uint8_t& o = cells[p + padStep];
                        if (!o) return;
                        o = 0;
                        pending[top++] = {i + step, p + padStep};
                    };
                    reach(1, 1);
                    reach(-1, -1);
                    reach(strideY, padY);
                    reach(-strideY, -padY);
                    reach(strideZ, padZ);
                    reach(-strideZ, -padZ);
                }
            }
        }
    }
    return groups;
}

void VoxelModel::indexBounds(const std::vector<int>& cells, glm::ivec3& min, glm::ivec3& max) const {
    min = glm::ivec3(1073741824);
    max = glm::ivec3(-1073741824);
    if (nx < 1 || ny < 1) return;
    for (const int i : cells) {
        const glm::ivec3 c(i % nx, (i / nx) % ny, i / (nx * ny));
        min = glm::min(min, c);
        max = glm::max(max, c);
    }
}

// ---------------------------------------------------------------------------
// Solid cells near a point: every cell of the box of `radius` cells around it
// whose centre is close enough.
// ---------------------------------------------------------------------------
bool VoxelModel::hasSolidNear(const glm::vec3& point, float radius) const {
    if (!(voxelSize > 0.0f) || !std::isfinite(radius) || radius < 0.0f) return false;
    const glm::vec3 f = (point + glm::vec3(float(nx), float(ny), float(nz)) * voxelSize * 0.5f) / voxelSize;
    if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.z)) return false;
    // Far outside the grid nothing can be near; this also keeps the casts below in range.
    const float reach = radius + 1.0f;
    if (f.x < -reach || f.y < -reach || f.z < -reach || f.x > float(nx) + reach || f.y > float(ny) + reach ||
        f.z > float(nz) + reach)
        return false;
    const int r = int(std::ceil(radius));
    const glm::ivec3 c(int(std::floor(f.x)), int(std::floor(f.y)), int(std::floor(f.z)));
    const float limit = radius * radius;
    for (int z = c.z - r; z <= c.z + r; ++z)
        for (int y = c.y - r; y <= c.y + r; ++y)
            for (int x = c.x - r; x <= c.x + r; ++x) {
                if (!solidAt(x, y, z)) continue;
                const glm::vec3 d = glm::vec3(float(x), float(y), float(z)) + 0.5f - f;
                if (glm::dot(d, d) <= limit) return true;
            }
    return false;
}
