// Two searches that run right after voxels were removed: the loose pieces a cut
// has separated from the ground, and the box of load-bearing structure around a
// damaged spot that the support analysis should look at.
//
// Both share one mark byte per voxel. Each search takes fresh mark values above
// the last ones used, so no search has to clear memory first and the marks of
// earlier searches never match; only when the byte runs out is it zeroed.
#include "terrain/Terrain.h"

#include <algorithm>
#include <cstdint>

#include "voxel/Materials.h"

namespace {

// Neighbour order of both searches: +x, -x, +y, -y, +z, -z.
const glm::ivec3 kSteps[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

} // namespace

bool isStructuralMaterial(uint8_t material) {
    switch (material) {
    case MatMetal:
    case MatConcrete:
    case MatBrick:
    case MatPlaster:
    case MatTile:
    case MatGlass:
        return true;
    default:
        return false;
    }
}

void Terrain::prepareMarks() {
    if (marks.size() != voxels.size()) {
        marks.assign(voxels.size(), 0);
        markGeneration = 0;
    }
}

void Terrain::findLoosePieces(const VoxelList& damaged, int maxPieceSize, std::vector<VoxelList>& out) {
    prepareMarks();
    if (markGeneration >= 253) {
        std::fill(marks.begin(), marks.end(), uint8_t(0));
        markGeneration = 0;
    }
    markGeneration = uint8_t(markGeneration + 2);
    const uint8_t visited = uint8_t(markGeneration - 1), anchored = markGeneration;
    // On a fixed grid a cell's index is plain arithmetic; streamed grids ask
    // the ring. The flood's order is the same either way.
    const bool fixedGrid = !streamed;
    const int64_t strideZ = nx, strideY = int64_t(nx) * int64_t(nz);
    auto indexOf = [&](const glm::ivec3& v) -> size_t {
        return fixedGrid ? size_t(int64_t(v.x) + strideZ * int64_t(v.z) + strideY * int64_t(v.y))
                         : size_t(cellIndex(v.x, v.y, v.z));
    };
    auto markOf = [&](const glm::ivec3& v) -> uint8_t& { return marks[indexOf(v)]; };
    auto solidAt = [&](const glm::ivec3& v) {
        const bool valid = fixedGrid ? insideGrid(v.x, v.y, v.z) : isCellValid(v.x, v.y, v.z);
        return valid && voxels[indexOf(v)] != 0;
    };

    VoxelList members;
    for (const glm::ivec3& d : damaged) {
        for (const glm::ivec3& step : kSteps) {
            const glm::ivec3 start = d + step;
            if (!solidAt(start)) continue;
            const uint8_t m = markOf(start);
            if (m == visited || m == anchored) continue;

            members.clear();
            stack_.clear();
            markOf(start) = visited;
            stack_.push_back(start);
            bool isAnchored = false;
            while (!stack_.empty() && !isAnchored) {
                const glm::ivec3 v = stack_.back();
                stack_.pop_back();
                members.push_back(v);
                // Reaching the two bottom layers, or growing too big to be a piece, anchors the group.
                if (v.y <= 1 || int(members.size()) > maxPieceSize) {
                    isAnchored = true;
                    break;
                }
                for (const glm::ivec3& s : kSteps) {
                    const glm::ivec3 n = v + s;
                    if (!solidAt(n)) continue;
                    uint8_t& nm = markOf(n);
                    if (nm == anchored) {
                        isAnchored = true;
                        break;
                    }
                    if (nm != visited) {
                        nm = visited;
                        stack_.push_back(n);
                    }
                }
            }
            if (!isAnchored) {
                out.push_back(members);
                continue;
            }
            // Later floods that touch this group stop at once.
            for (const glm::ivec3& v : members) markOf(v) = anchored;
            for (const glm::ivec3& v : stack_) markOf(v) = anchored;
        }
    }
}

bool Terrain::structureBox(const VoxelList& given, int margin, glm::ivec3& min, glm::ivec3& max) {
    if (given.empty()) return false;
    glm::ivec3 lo = given.front(), hi = given.front();
    for (const glm::ivec3& v : given) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    const glm::ivec3 windowLo = lo - margin, windowHi = hi + margin;

    prepareMarks();
    markGeneration = uint8_t(markGeneration + 1);
    if (markGeneration == 0) {
        std::fill(marks.begin(), marks.end(), uint8_t(0));
        markGeneration = 1;
    }
    const uint8_t mark = markGeneration;
    auto structuralAt = [&](const glm::ivec3& v) {
        if (!isCellValid(v.x, v.y, v.z)) return false;
        const uint8_t m = voxels[size_t(cellIndex(v.x, v.y, v.z))];
        return isStructuralMaterial(m) && (m != MatGlass || glassIsStructural);
    };
    auto markOf = [&](const glm::ivec3& v) -> uint8_t& { return marks[size_t(cellIndex(v.x, v.y, v.z))]; };

    stack_.clear();
    for (const glm::ivec3& v : given) {
        for (int s = -1; s < 6; ++s) {
            const glm::ivec3 seed = s < 0 ? v : v + kSteps[s];
            if (!structuralAt(seed) || markOf(seed) == mark) continue;
            markOf(seed) = mark;
            stack_.push_back(seed);
        }
    }
    if (stack_.empty()) return false;

    glm::ivec3 boxLo(INT32_MAX), boxHi(INT32_MIN);
    if (streamed) {
        // Columns come and go: every step asks whether its cell is resident.
        while (!stack_.empty()) {
            const glm::ivec3 v = stack_.back();
            stack_.pop_back();
            boxLo = glm::min(boxLo, v);
            boxHi = glm::max(boxHi, v);
            for (const glm::ivec3& step : kSteps) {
                const glm::ivec3 n = v + step;
                if (glm::any(glm::lessThan(n, windowLo)) || glm::any(glm::greaterThan(n, windowHi))) continue;
                if (!structuralAt(n) || markOf(n) == mark) continue;
                markOf(n) = mark;
                stack_.push_back(n);
            }
        }
    } else {
        // A fixed grid: the window clipped to the grid bounds every step, and
        // the flood goes by runs along x (each popped cell grows into the run
        // of open cells through it; the four rows beside the run give one new
        // cell per stretch of open cells). It reaches the same cells as the
        // step-by-step flood above, so the box is the same; a concrete ground
        // under a building makes it cover the whole window, so it is kept lean.
        bool bears[256];
        for (int m = 0; m < 256; ++m)
            bears[m] = isStructuralMaterial(uint8_t(m)) && (m != MatGlass || glassIsStructural);
        const glm::ivec3 a = glm::max(windowLo, glm::ivec3(0));
        const glm::ivec3 b = glm::min(windowHi, glm::ivec3(nx - 1, ny - 1, nz - 1));
        const int64_t strideZ = nx, strideY = int64_t(nx) * int64_t(nz);
        const uint8_t* cells = voxels.data();
        uint8_t* marked = marks.data();
        auto open = [&](int64_t index) { return bears[cells[index]] && marked[index] != mark; };
        const int rowSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        while (!stack_.empty()) {
            const glm::ivec3 v = stack_.back();
            stack_.pop_back();
            // Every cell on the stack is marked already.
            const int64_t i = int64_t(v.x) + strideZ * int64_t(v.z) + strideY * int64_t(v.y);
            int x0 = v.x, x1 = v.x;
            const bool rowInside = v.y >= a.y && v.y <= b.y && v.z >= a.z && v.z <= b.z;
            if (rowInside) {
                while (x0 - 1 >= a.x && x0 - 1 <= b.x && open(i - (v.x - x0 + 1))) {
                    --x0;
                    marked[i - (v.x - x0)] = mark;
                }
                while (x1 + 1 <= b.x && x1 + 1 >= a.x && open(i + (x1 + 1 - v.x))) {
                    ++x1;
                    marked[i + (x1 - v.x)] = mark;
                }
            }
            boxLo = glm::min(boxLo, glm::ivec3(x0, v.y, v.z));
            boxHi = glm::max(boxHi, glm::ivec3(x1, v.y, v.z));
            const int xa = std::max(x0, a.x), xb = std::min(x1, b.x);
            for (const auto& step : rowSteps) {
                const int y = v.y + step[0], z = v.z + step[1];
                if (y < a.y || y > b.y || z < a.z || z > b.z) continue;
                const int64_t row = strideZ * int64_t(z) + strideY * int64_t(y);
                bool inStretch = false;
                for (int x = xa; x <= xb; ++x) {
                    const int64_t j = row + x;
                    if (!open(j)) {
                        inStretch = false;
                        continue;
                    }
                    if (inStretch) continue;
                    inStretch = true;
                    marked[j] = mark;
                    stack_.push_back(glm::ivec3(x, y, z));
                }
            }
        }
    }
    min = glm::min(boxLo, lo);
    max = glm::max(boxHi, hi);
    return true;
}
