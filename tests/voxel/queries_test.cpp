// Ray march, connected parts and cell bounds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "voxel/VoxelModel.h"

namespace {
// Tests the ray march, the split into connected parts and the cell bounds of VoxelModel on small
// grids. The helper marks the listed cells solid, all with one material and colour, because these
// queries are checked only on solid against empty; an empty list gives an empty grid. Rays are in
// cell units with the grid's corner at the origin, so cell (2, 0, 0) spans x from 2 to 3.
// Hand-worked cases come first, followed by pseudo-random ones that repeat on each run, and the
// parts are also compared with a separate flood written in the test.
VoxelModel grid(int nx, int ny, int nz, const std::vector<std::array<int, 3>>& solid) {
    VoxelModel m;
    m.init(nx, ny, nz);
    for (const auto& c : solid) m.setVoxel(c[0], c[1], c[2], 13, {1, 1, 1});
    return m;
}
} // namespace

TEST(Raycast, HitsAndMisses) {
    // The expected cell and t are read only when hit is true; the rows that miss fill them with
    // placeholders.
    struct Case {
        const char* name;
        VoxelModel model;
        glm::vec3 origin, dir;
        float maxT;
        bool hit;
        glm::ivec3 cell;
        float t;
    };
    // The far-corner ray runs from x = -1 to the face at x = 3, so t is 4 and the same ray misses
    // with maxT 3.5. The diagonal has t = 1, not the square root of 3, because its direction is
    // not normalised. A ray lying exactly on the top face, y = 2 in a grid two cells high, still
    // counts as inside and belongs to the row y = 1.
    const Case cases[] = {
        {"starts inside a solid cell", grid(3, 3, 3, {{1, 1, 1}}), {1.5f, 1.5f, 1.5f}, {0, 0, 1}, 10, true, {1, 1, 1}, 0.0f},
        {"enters along +x to the far corner cell", grid(4, 4, 4, {{3, 3, 3}}), {-1, 3.5f, 3.5f}, {1, 0, 0}, 10, true, {3, 3, 3}, 4.0f},
        {"enters along -x from beyond the box", grid(4, 1, 1, {{0, 0, 0}}), {5, 0.5f, 0.5f}, {-1, 0, 0}, 10, true, {0, 0, 0}, 4.0f},
        {"diagonal into the corner cell", grid(2, 2, 2, {{0, 0, 0}}), {-1, -1, -1}, {1, 1, 1}, 10, true, {0, 0, 0}, 1.0f},
        {"grazes the top edge of the box", grid(2, 2, 2, {{0, 1, 0}}), {-1, 2.0f, 0.5f}, {1, 0, 0}, 10, true, {0, 1, 0}, 1.0f},
        {"hit lies beyond maxT", grid(4, 4, 4, {{3, 3, 3}}), {-1, 3.5f, 3.5f}, {1, 0, 0}, 3.5f, false, {}, 0},
        {"box lies beyond maxT", grid(4, 4, 4, {{0, 0, 0}}), {-5, 0.5f, 0.5f}, {1, 0, 0}, 4.0f, false, {}, 0},
        {"parallel and outside on y", grid(3, 3, 3, {{1, 1, 1}}), {-1, 3.5f, 1.5f}, {1, 0, 0}, 10, false, {}, 0},
        {"parallel and below on z", grid(3, 3, 3, {{1, 1, 1}}), {1.5f, 1.5f, -0.5f}, {0, 1, 0}, 10, false, {}, 0},
        {"points away from the box", grid(3, 3, 3, {{1, 1, 1}}), {-1, 1.5f, 1.5f}, {-1, 0, 0}, 10, false, {}, 0},
        {"passes through empty cells and leaves", grid(3, 3, 3, {{0, 0, 0}}), {-1, 2.5f, 2.5f}, {1, 0, 0}, 100, false, {}, 0},
        {"empty model", VoxelModel(), {0, 0, 0}, {1, 0, 0}, 10, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -7 is neither a cell of these grids nor a possible distance, so a write to the outputs
        // on a miss would show.
        glm::ivec3 cell(-7);
        float t = -7.0f;
        EXPECT_EQ(c.model.raycast(c.origin, c.dir, c.maxT, cell, t), c.hit);
        if (c.hit) {
            EXPECT_EQ(cell, c.cell);
            EXPECT_NEAR(t, c.t, 1e-3f);
        } else {
            EXPECT_EQ(cell, glm::ivec3(-7)); // untouched on a miss
            EXPECT_EQ(t, -7.0f);
        }
    }
}

TEST(Raycast, FindsTheFirstSolidCellAlongTheRay) {
    const VoxelModel m = grid(8, 1, 1, {{2, 0, 0}, {5, 0, 0}});
    glm::ivec3 cell;
    float t;
    // The start cell is empty, and the face of cell 2 is at x = 2, so t = 2 - 0.5 = 1.5. Coming
    // back from 7.5, the first face met is the far side of cell 5 at x = 6, again 1.5 away.
    ASSERT_TRUE(m.raycast({0.5f, 0.5f, 0.5f}, {1, 0, 0}, 20, cell, t));
    EXPECT_EQ(cell.x, 2);
    EXPECT_NEAR(t, 1.5f, 1e-3f);
    ASSERT_TRUE(m.raycast({7.5f, 0.5f, 0.5f}, {-1, 0, 0}, 20, cell, t));
    EXPECT_EQ(cell.x, 5);
    EXPECT_NEAR(t, 1.5f, 1e-3f);
}

TEST(Raycast, DistanceFollowsTheDirectionLength) {
    // hitT is in units of the direction's length: a direction of length 2 halves it.
    const VoxelModel m = grid(4, 1, 1, {{3, 0, 0}});
    glm::ivec3 cell;
    float t;
    ASSERT_TRUE(m.raycast({0.5f, 0.5f, 0.5f}, {2, 0, 0}, 20, cell, t));
    // The face at x = 3 is 2.5 cells from the start, and 2.5 / 2 = 1.25.
    EXPECT_NEAR(t, 1.25f, 1e-3f);
}

TEST(Raycast, NonFiniteRayMisses) {
    // Cell (0, 0, 0) is solid and the last two rays start inside it, so with finite values they
    // would hit at once with t = 0. Only the infinite direction and the NaN limit make them miss.
    const VoxelModel m = grid(2, 2, 2, {{0, 0, 0}, {1, 1, 1}});
    glm::ivec3 cell;
    float t;
    const float nan = std::nanf(""), inf = INFINITY;
    EXPECT_FALSE(m.raycast({nan, 0.5f, 0.5f}, {1, 0, 0}, 10, cell, t));
    EXPECT_FALSE(m.raycast({0.5f, 0.5f, 0.5f}, {inf, 0, 0}, 10, cell, t));
    EXPECT_FALSE(m.raycast({0.5f, 0.5f, 0.5f}, {1, 0, 0}, nan, cell, t));
}

TEST(Raycast, StaysInsideTheGridForManyRandomRays) {
    VoxelModel m = grid(7, 5, 9, {});
    uint32_t h = 1;
    // A fixed start value makes each run draw the same numbers. Dropping the low 8 bits leaves 24,
    // which a float holds exactly, so the result lies in 0..1 and never reaches 1.
    auto next = [&h] { h = h * 1664525u + 1013904223u; return float(h >> 8) / 16777216.0f; };
    // About one cell in twenty becomes solid, roughly 16 of the 315, so that many rays must cross
    // empty cells before they hit or leave.
    for (Voxel& v : m.voxels) v.material = next() < 0.05f ? 13 : 0;
    for (int i = 0; i < 5000; ++i) {
        // The origins reach several cells beyond the grid on every side, so rays start both inside
        // and outside it.
        const glm::vec3 o(next() * 20 - 6, next() * 20 - 7, next() * 20 - 5);
        const glm::vec3 d(next() * 2 - 1, next() * 2 - 1, next() * 2 - 1);
        glm::ivec3 cell;
        float t;
        if (m.raycast(o, d, 100, cell, t)) {
            ASSERT_TRUE(m.solidAt(cell.x, cell.y, cell.z));
            ASSERT_GE(t, 0.0f);
        }
    }
}

TEST(Components, SplitShapes) {
    // The sizes are listed in the order in which components() must return the groups.
    struct Case { const char* name; VoxelModel model; std::vector<size_t> sizes; };
    const Case cases[] = {
        {"empty model has no groups", grid(3, 3, 3, {}), {}},
        {"one bar is one group", grid(4, 1, 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), {4}},
        {"edge contact splits", grid(2, 2, 1, {{0, 0, 0}, {1, 1, 0}}), {1, 1}},
        {"corner contact splits", grid(2, 2, 2, {{0, 0, 0}, {1, 1, 1}}), {1, 1}},
        {"gap splits a bar", grid(5, 1, 1, {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}}), {2, 2}},
        {"U shape stays whole", grid(3, 2, 1, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}), {5}},
        {"groups ordered by lowest cell", grid(3, 1, 3, {{2, 0, 0}, {0, 0, 2}, {1, 0, 2}}), {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto groups = c.model.components();
        ASSERT_EQ(groups.size(), c.sizes.size());
        size_t total = 0;
        // Starts below every index, so that a first group beginning at cell 0 passes the strict
        // comparison.
        int lastFirst = -1;
        for (size_t g = 0; g < groups.size(); ++g) {
            EXPECT_EQ(groups[g].size(), c.sizes[g]);
            total += groups[g].size();
            // Indices run along x first, then y, then z. In the last case cell (2, 0, 0) has index
            // 2 and the pair at z = 2 has 6 and 7, so the single cell comes before the larger
            // group.
            const int lowest = *std::min_element(groups[g].begin(), groups[g].end());
            EXPECT_GT(lowest, lastFirst);
            EXPECT_EQ(groups[g].front(), lowest); // a group starts at its lowest cell
            lastFirst = lowest;
        }
        // Every solid cell must be in some group; a dropped cell would make the sum too small.
        EXPECT_EQ(int(total), c.model.countSolid());
    }
}

TEST(Components, DepthFirstOrderWithinAGroup) {
    // 2 x 2 x 1 all solid: from cell 0 push +x (1) then +y (2); pop 2, push its +x (3);
    // pop 3; pop 1.
    const VoxelModel m = grid(2, 2, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const auto groups = m.components();
    ASSERT_EQ(groups.size(), 1u);
    // Cell 3 also touches cell 1, but it was already taken through cell 2, so it appears once.
    EXPECT_EQ(groups[0], (std::vector<int>{0, 2, 3, 1}));
}

// The groups and their cell order against a plain flood that works out each
// popped cell's coordinates and tests the grid's bounds, on random porous blobs
// touching every face of grids of odd sizes.
TEST(Components, SameGroupsInTheSameOrderAsAPlainFlood) {
    const auto plainFlood = [](const VoxelModel& m) {
        std::vector<std::vector<int>> groups;
        std::vector<uint8_t> seen(m.voxels.size(), 0);
        // Scanning upwards makes each start the lowest cell of its group, which also puts the
        // groups in rising order.
        for (int start = 0; start < int(m.voxels.size()); ++start) {
            if (seen[size_t(start)] || m.voxels[size_t(start)].material == 0) continue;
            std::vector<int>& group = groups.emplace_back();
            std::vector<int> stack{start};
            seen[size_t(start)] = 1;
            while (!stack.empty()) {
                const int i = stack.back();
                stack.pop_back();
                group.push_back(i);
                // Undoes the index formula. In a 7 x 5 x 3 grid, cell 59 gives x = 59 % 7 = 3, y =
                // 8 % 5 = 3 and z = 59 / 35 = 1, and back again 3 + 7 * (3 + 5 * 1) = 59.
                const int x = i % m.nx, y = (i / m.nx) % m.ny, z = i / (m.nx * m.ny);
                // The order of these six decides the expected cell order, since the last one
                // pushed is popped first. -1 stands for a neighbour off the grid; without the
                // bounds tests, i + 1 at the end of a row would step into the next row.
                const std::array<int, 6> next = {x + 1 < m.nx ? i + 1 : -1, x > 0 ? i - 1 : -1,
                                                 y + 1 < m.ny ? i + m.nx : -1, y > 0 ? i - m.nx : -1,
                                                 z + 1 < m.nz ? i + m.nx * m.ny : -1, z > 0 ? i - m.nx * m.ny : -1};
                for (const int j : next) {
                    if (j < 0 || seen[size_t(j)] || m.voxels[size_t(j)].material == 0) continue;
                    // Marked when pushed, not when popped, so a cell reached from two sides enters
                    // the stack only once.
                    seen[size_t(j)] = 1;
                    stack.push_back(j);
                }
            }
        }
        return groups;
    };
    uint32_t seed = 12345u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / 16777216.0f;
    };
    // With a width of 1, the steps to the next x and the next y are both 1, so only the bounds
    // tests keep the two directions apart. The single cell lies on all six faces at once.
    const std::array<std::array<int, 3>, 4> sizes = {{{1, 1, 1}, {7, 5, 3}, {1, 9, 4}, {11, 6, 8}}};
    for (const auto& size : sizes) {
        // The lowest fill tends to leave many small groups and the highest a few large ones.
        for (const float fill : {0.35f, 0.6f, 0.9f}) {
            std::vector<std::array<int, 3>> solid;
            for (int z = 0; z < size[2]; ++z)
                for (int y = 0; y < size[1]; ++y)
                    for (int x = 0; x < size[0]; ++x)
                        if (next() < fill) solid.push_back({x, y, z});
            const VoxelModel m = grid(size[0], size[1], size[2], solid);
            // Comparing the nested vectors checks the order of the groups and of the cells in
            // each, not just which cells belong together.
            EXPECT_EQ(m.components(), plainFlood(m)) << size[0] << " x " << size[1] << " x " << size[2] << ", fill " << fill;
        }
    }
}

TEST(IndexBounds, CoversTheListedCells) {
    const VoxelModel m = grid(5, 4, 3, {});
    glm::ivec3 lo, hi;
    // Each axis is taken separately and both ends are inclusive: the low corner (1, 0, 0) mixes
    // values from different cells and is not itself in the list.
    m.indexBounds({m.index(1, 3, 0), m.index(4, 0, 2), m.index(2, 2, 1)}, lo, hi);
    EXPECT_EQ(lo, glm::ivec3(1, 0, 0));
    EXPECT_EQ(hi, glm::ivec3(4, 3, 2));
    // An empty list still overwrites both outputs. It leaves lo above hi on every axis, which lets
    // a caller recognise empty bounds.
    m.indexBounds({}, lo, hi);
    EXPECT_EQ(lo, glm::ivec3(1073741824));
    EXPECT_EQ(hi, glm::ivec3(-1073741824));
}
