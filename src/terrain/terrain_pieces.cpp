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

// The same search on a fixed map's grid, a row at a time: each popped cell
// fills its whole run along x, and the rows above, below, in front and behind
// that run are scanned once for the starts of their own runs. The flood meets
// the same cells as the cell-by-cell one (a floor slab is tens of thousands of
// them), with plain index steps instead of a bounds test and an index per
// neighbour.
bool rowFloodBox(const Terrain& t, std::vector<uint8_t>& marks, std::vector<glm::ivec3>& stack, const VoxelList& given,
                 const glm::ivec3& windowLo, const glm::ivec3& windowHi, uint8_t mark, glm::ivec3& boxLo,
                 glm::ivec3& boxHi) {
    const int nx = t.nx, ny = t.ny, nz = t.nz;
    const glm::ivec3 wLo = glm::max(windowLo, glm::ivec3(0));
    const glm::ivec3 wHi = glm::min(windowHi, glm::ivec3(nx - 1, ny - 1, nz - 1));
    const size_t strideZ = size_t(nx), strideY = size_t(nx) * size_t(nz);
    const uint8_t* cells = t.voxels.data();
    uint8_t* marked = marks.data();
    // Which materials bear load, looked up by byte.
    bool bears[256];
    for (int m = 0; m < 256; ++m)
        bears[m] = isStructuralMaterial(uint8_t(m)) && (m != MatGlass || t.glassIsStructural);
    auto structural = [&](size_t i) { return bears[cells[i]]; };
    auto indexOf = [&](int x, int y, int z) { return size_t(x) + strideZ * size_t(z) + strideY * size_t(y); };

    stack.clear();
    for (const glm::ivec3& v : given) {
        for (int s = -1; s < 6; ++s) {
            const glm::ivec3 seed = s < 0 ? v : v + kSteps[s];
            const bool inside = seed.x >= 0 && seed.y >= 0 && seed.z >= 0 && seed.x < nx && seed.y < ny && seed.z < nz;
            if (!inside || !structural(indexOf(seed.x, seed.y, seed.z))) continue;
            stack.push_back(seed);
        }
    }
    if (stack.empty()) return false;

    boxLo = glm::ivec3(INT32_MAX);
    boxHi = glm::ivec3(INT32_MIN);
    while (!stack.empty()) {
        const glm::ivec3 v = stack.back();
        stack.pop_back();
        const size_t row = indexOf(0, v.y, v.z);
        if (marked[row + size_t(v.x)] == mark) continue;
        int x0 = v.x, x1 = v.x;
        while (x0 > wLo.x && marked[row + size_t(x0 - 1)] != mark && structural(row + size_t(x0 - 1))) --x0;
        while (x1 < wHi.x && marked[row + size_t(x1 + 1)] != mark && structural(row + size_t(x1 + 1))) ++x1;
        std::fill(marked + row + size_t(x0), marked + row + size_t(x1) + 1, mark);
        boxLo = glm::min(boxLo, glm::ivec3(x0, v.y, v.z));
        boxHi = glm::max(boxHi, glm::ivec3(x1, v.y, v.z));
        // The four rows beside the run: the start of each unvisited structural run.
        const glm::ivec2 sides[4] = {{v.y + 1, v.z}, {v.y - 1, v.z}, {v.y, v.z + 1}, {v.y, v.z - 1}};
        for (const glm::ivec2& side : sides) {
            if (side.x < wLo.y || side.x > wHi.y || side.y < wLo.z || side.y > wHi.z) continue;
            const size_t next = indexOf(0, side.x, side.y);
            bool inRun = false;
            for (int x = x0; x <= x1; ++x) {
                const size_t i = next + size_t(x);
                const bool open = marked[i] != mark && structural(i);
                if (open && !inRun) stack.push_back(glm::ivec3(x, side.x, side.y));
                inRun = open;
            }
        }
    }
    return true;
}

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

namespace {

// The loose-piece search on a fixed map's grid: the same flood, order and marks
// as the general one in Terrain::findLoosePieces, with each popped cell's index
// worked out once and its neighbours stepped to by strides, each bounds test on
// the one coordinate that moved.
void fixedGridLoosePieces(const Terrain& t, std::vector<uint8_t>& marks, std::vector<glm::ivec3>& stack,
                          const VoxelList& damaged, int maxPieceSize, uint8_t visited, uint8_t anchored,
                          std::vector<VoxelList>& out) {
    const int32_t nx = t.nx, ny = t.ny, nz = t.nz;
    const int64_t strideZ = nx, strideY = int64_t(nx) * int64_t(nz);
    const uint8_t* const cells = t.voxels.data();
    uint8_t* const marked = marks.data();
    auto inside = [&](const glm::ivec3& v) { return v.x >= 0 && v.y >= 0 && v.z >= 0 && v.x < nx && v.y < ny && v.z < nz; };
    auto indexOf = [&](const glm::ivec3& v) { return int64_t(v.x) + strideZ * int64_t(v.z) + strideY * int64_t(v.y); };
    const int64_t offsets[6] = {1, -1, strideY, -strideY, strideZ, -strideZ};

    VoxelList members;
    for (const glm::ivec3& d : damaged) {
        for (const glm::ivec3& step : kSteps) {
            const glm::ivec3 start = d + step;
            if (!inside(start)) continue;
            const int64_t startIndex = indexOf(start);
            if (cells[startIndex] == 0) continue;
            const uint8_t m = marked[startIndex];
            if (m == visited || m == anchored) continue;

            members.clear();
            stack.clear();
            marked[startIndex] = visited;
            stack.push_back(start);
            bool isAnchored = false;
            while (!stack.empty() && !isAnchored) {
                const glm::ivec3 v = stack.back();
                stack.pop_back();
                members.push_back(v);
                // Reaching the two bottom layers, or growing too big to be a piece, anchors the group.
                if (v.y <= 1 || int(members.size()) > maxPieceSize) {
                    isAnchored = true;
                    break;
                }
                const int64_t at = indexOf(v);
                // The neighbours in the order of kSteps: +x, -x, +y, -y, +z, -z.
                const bool open[6] = {v.x + 1 < nx, v.x > 0, v.y + 1 < ny, v.y > 0, v.z + 1 < nz, v.z > 0};
                for (int s = 0; s < 6; ++s) {
                    if (!open[s]) continue;
                    const int64_t n = at + offsets[s];
                    if (cells[n] == 0) continue;
                    uint8_t& nm = marked[n];
                    if (nm == anchored) {
                        isAnchored = true;
                        break;
                    }
                    if (nm != visited) {
                        nm = visited;
                        stack.push_back(v + kSteps[s]);
                    }
                }
            }
            if (!isAnchored) {
                out.push_back(members);
                continue;
            }
            // Later floods that touch this group stop at once.
            for (const glm::ivec3& v : members) marked[indexOf(v)] = anchored;
            for (const glm::ivec3& v : stack) marked[indexOf(v)] = anchored;
        }
    }
}

} // namespace

void Terrain::findLoosePieces(const VoxelList& damaged, int maxPieceSize, std::vector<VoxelList>& out) {
    prepareMarks();
    if (markGeneration >= 253) {
        std::fill(marks.begin(), marks.end(), uint8_t(0));
        markGeneration = 0;
    }
    markGeneration = uint8_t(markGeneration + 2);
    const uint8_t visited = uint8_t(markGeneration - 1), anchored = markGeneration;
    if (!streamed) {
        fixedGridLoosePieces(*this, marks, stack_, damaged, maxPieceSize, visited, anchored, out);
        return;
    }
    // A streamed grid: columns come and go, so every step asks whether its
    // cell is resident.
    auto markOf = [&](const glm::ivec3& v) -> uint8_t& { return marks[size_t(cellIndex(v.x, v.y, v.z))]; };
    auto solidAt = [&](const glm::ivec3& v) {
        return isCellValid(v.x, v.y, v.z) && voxels[size_t(cellIndex(v.x, v.y, v.z))] != 0;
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

    if (!streamed) {
        glm::ivec3 boxLo, boxHi;
        if (!rowFloodBox(*this, marks, stack_, given, windowLo, windowHi, mark, boxLo, boxHi)) return false;
        min = glm::min(boxLo, lo);
        max = glm::max(boxHi, hi);
        return true;
    }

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

    // A streamed grid: columns come and go, so every step asks whether its
    // cell is resident.
    glm::ivec3 boxLo(INT32_MAX), boxHi(INT32_MIN);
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
    min = glm::min(boxLo, lo);
    max = glm::max(boxHi, hi);
    return true;
}

