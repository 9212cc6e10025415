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

// The loose-piece search over either layout. `Grid` gives each cell's index in
// `voxels` and `marks`, or -1 for a cell that is off the grid or not resident.
//
// A flood from a damaged cell's neighbour is anchored when its group of
// touching solid cells reaches the two bottom layers or has more than
// maxPieceSize cells; only a group that is neither comes back, its cells in
// the order the flood met them. Whether a group is anchored does not depend on
// the order it is searched in, so each new group is first probed down first
// (ground reaches the bottom layers in a few dozen steps where the flood would
// wander through thousands of cells), and only a group the probe finds loose
// is flooded in the search's own order for its list. Cells of an anchored
// group take the anchored mark, so later floods that touch it stop at once; a
// loose group's cells take the visited mark, as its flood leaves them.
template <class Grid>
void loosePieces(const Terrain& t, const Grid& grid, std::vector<uint8_t>& marks, std::vector<glm::ivec3>& stack,
                 const VoxelList& damaged, int maxPieceSize, uint8_t probed, uint8_t visited, uint8_t anchored,
                 std::vector<VoxelList>& out) {
    const uint8_t* const cells = t.voxels.data();
    uint8_t* const marked = marks.data();
    // The probe steps down first, then sideways, then up: the last pushed is popped first.
    const int kProbeOrder[6] = {2, 0, 1, 4, 5, 3};

    VoxelList members, reached;
    for (const glm::ivec3& d : damaged) {
        for (const glm::ivec3& step : kSteps) {
            const glm::ivec3 start = d + step;
            const int64_t startIndex = grid.index(start);
            if (startIndex < 0 || cells[startIndex] == 0) continue;
            const uint8_t m = marked[startIndex];
            if (m == visited || m == anchored) continue;

            // The probe: every cell it reaches is kept, so its marks can be
            // turned into the group's mark afterwards.
            reached.clear();
            stack.clear();
            marked[startIndex] = probed;
            reached.push_back(start);
            stack.push_back(start);
            bool isAnchored = false;
            int popped = 0;
            while (!stack.empty() && !isAnchored) {
                const glm::ivec3 v = stack.back();
                stack.pop_back();
                if (v.y <= 1 || ++popped > maxPieceSize) {
                    isAnchored = true;
                    break;
                }
                for (const int s : kProbeOrder) {
                    const glm::ivec3 n = v + kSteps[s];
                    const int64_t at = grid.index(n);
                    if (at < 0 || cells[at] == 0) continue;
                    const uint8_t nm = marked[at];
                    if (nm == anchored) {
                        isAnchored = true;
                        break;
                    }
                    if (nm != probed) {
                        marked[at] = probed;
                        reached.push_back(n);
                        stack.push_back(n);
                    }
                }
            }
            if (isAnchored) {
                for (const glm::ivec3& v : reached) marked[grid.index(v)] = anchored;
                continue;
            }

            // A loose group, all of it probed: the flood lists it in its order.
            members.clear();
            stack.clear();
            marked[startIndex] = visited;
            stack.push_back(start);
            while (!stack.empty()) {
                const glm::ivec3 v = stack.back();
                stack.pop_back();
                members.push_back(v);
                for (const glm::ivec3& s : kSteps) {
                    const glm::ivec3 n = v + s;
                    const int64_t at = grid.index(n);
                    if (at < 0 || cells[at] == 0 || marked[at] == visited) continue;
                    marked[at] = visited;
                    stack.push_back(n);
                }
            }
            out.push_back(members);
        }
    }
}

// A fixed map's grid: plain index arithmetic.
struct FixedCells {
    int32_t nx, ny, nz;
    int64_t strideZ, strideY;
    int64_t index(const glm::ivec3& v) const {
        if (v.x < 0 || v.y < 0 || v.z < 0 || v.x >= nx || v.y >= ny || v.z >= nz) return -1;
        return int64_t(v.x) + strideZ * int64_t(v.z) + strideY * int64_t(v.y);
    }
};

// A streamed ring: columns come and go, so every cell asks whether it is resident.
struct RingCells {
    const Terrain& t;
    int64_t index(const glm::ivec3& v) const {
        return t.isCellValid(v.x, v.y, v.z) ? int64_t(t.cellIndex(v.x, v.y, v.z)) : -1;
    }
};

} // namespace

void Terrain::findLoosePieces(const VoxelList& damaged, int maxPieceSize, std::vector<VoxelList>& out) {
    prepareMarks();
    if (markGeneration >= 252) {
        std::fill(marks.begin(), marks.end(), uint8_t(0));
        markGeneration = 0;
    }
    markGeneration = uint8_t(markGeneration + 3);
    const uint8_t probed = uint8_t(markGeneration - 2), visited = uint8_t(markGeneration - 1), anchored = markGeneration;
    if (!streamed) {
        const FixedCells grid{nx, ny, nz, int64_t(nx), int64_t(nx) * int64_t(nz)};
        loosePieces(*this, grid, marks, stack_, damaged, maxPieceSize, probed, visited, anchored, out);
    } else {
        loosePieces(*this, RingCells{*this}, marks, stack_, damaged, maxPieceSize, probed, visited, anchored, out);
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

