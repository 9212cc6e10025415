// The builders' painting primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "voxel/Random.h"
#include "voxel/VoxelModel.h"

TEST(FillBox, InclusiveClippedAndJittered) {
    VoxelModel m;
    m.init(4, 4, 4);
    // Both corners are inclusive and clipped to the grid: x -2..1 becomes 0..1 and z 1..9 becomes
    // 1..3, while y 1..2 stays whole.
    m.fillBox(-2, 1, 1, 1, 2, 9, 11, {0.5f, 0.5f, 0.5f}, 7);
    EXPECT_EQ(m.countSolid(), 2 * 2 * 3); // x 0..1, y 1..2, z 1..3
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool in = x <= 1 && y >= 1 && y <= 2 && z >= 1;
                EXPECT_EQ(m.solidAt(x, y, z), in);
                if (!in) continue;
                // The shade depends only on the base colour, cell, seed and amplitude, so it can
                // be recomputed here. The channel byte is truncated, not rounded.
                const glm::vec3 c = jitterColor({0.5f, 0.5f, 0.5f}, x, y, z, 7, 0.05f);
                EXPECT_EQ(m.voxels[size_t(m.index(x, y, z))].r, uint8_t(c.x * 255.0f));
            }
    // Material 0 erases, and this box covers the whole grid.
    m.fillBox(0, 0, 0, 3, 3, 3, 0, {1, 1, 1}, 1);
    EXPECT_EQ(m.countSolid(), 0);
}

TEST(FillTube, DiscsRingsAndCones) {
    VoxelModel m;
    m.init(9, 9, 6);
    m.fillTube(4.5f, 4.5f, 3, 2, 3.0f, 3.0f, 12, {1, 1, 1}, 1, 0.0f);
    EXPECT_EQ(m.countSolid(), 0) << "z1 < z0 paints nothing";

    // Solid disc: every cell whose centre is within the radius.
    m.fillTube(4.5f, 4.5f, 0, 0, 3.0f, 3.0f, 12, {1, 1, 1}, 1, 0.0f);
    int expected = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // Distance is taken from the cell centre, so cell 4 lies on the axis at 4.5 and the
            // middle row spans x 1..7.
            const float d = std::hypot(x + 0.5f - 4.5f, y + 0.5f - 4.5f);
            expected += d <= 3.0f;
            EXPECT_EQ(m.solidAt(x, y, 0), d <= 3.0f);
        }
    EXPECT_EQ(m.countSolid(), expected);
    EXPECT_TRUE(m.solidAt(4, 4, 0));

    // Ring: the centre stays empty.
    m.fillTube(4.5f, 4.5f, 1, 1, 3.0f, 3.0f, 12, {1, 1, 1}, 1, 2.0f);
    EXPECT_FALSE(m.solidAt(4, 4, 1));
    // The centre of cell (4, 2) is exactly 2 from the axis, so the inner radius itself still
    // belongs to the ring.
    EXPECT_TRUE(m.solidAt(4, 2, 1));

    // Cone: the radius runs from r0 at z0 to r1 at z1.
    m.init(9, 9, 6);
    m.fillTube(4.5f, 4.5f, 0, 5, 0.8f, 4.0f, 12, {1, 1, 1}, 1, 0.0f);
    int prev = 0;
    for (int z = 0; z < 6; ++z) {
        int n = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) n += m.solidAt(x, y, z);
        EXPECT_GE(n, prev);
        prev = n;
    }
    // Without this an empty grid would pass, since 0 >= 0 holds in each layer.
    EXPECT_GT(prev, 0);
}

TEST(PaintWarhead, FitsItsGridAndIsSolidAlongTheAxis) {
    VoxelModel m;
    m.init(10, 10, 20);
    m.paintWarhead(5.0f, 5.0f, 0);
    // The axis at 5.0 runs between cells 4 and 5, so this column is one of the four that touch it.
    for (int z = 0; z < 20; ++z) EXPECT_TRUE(m.solidAt(4, 4, z)) << z;
    // The widest ring (4.7 at z 13) stays inside a 10-wide grid.
    for (const Voxel& v : m.voxels) {
        if (v.solid()) { EXPECT_EQ(v.material, 12); }
    }
}

TEST(InitBounds, CountsAreNearestAndAtLeastOne) {
    // The extents divided by 0.1 are 20.4, 0.1 and 2.6 cells, which round to 20, 0 and 3; the 0 is
    // then raised to 1.
    const PlacedModel p = VoxelModel::initBounds({-1, 0, 2}, {1.04f, 0.01f, 2.26f}, 0.1f);
    EXPECT_EQ(p.origin, glm::vec3(-1, 0, 2));
    EXPECT_FLOAT_EQ(p.model.voxelSize, 0.1f);
    EXPECT_EQ(p.model.nx, 20);
    EXPECT_EQ(p.model.ny, 1); // narrower than half a cell
    EXPECT_EQ(p.model.nz, 3);
    EXPECT_EQ(p.model.countSolid(), 0);
}

TEST(PaintBox, CellsAndClipping) {
    PlacedModel p = VoxelModel::initBounds({0, 0, 0}, {1, 1, 1}, 0.1f);
    VoxelModel::paintBox(p, {0.33f, 0.33f, 0.33f}, {0.33f, 0.33f, 0.33f}, {1, 1, 1}, 12);
    EXPECT_EQ(p.model.countSolid(), 1) << "a = b paints one cell";
    EXPECT_TRUE(p.model.solidAt(3, 3, 3));

    p = VoxelModel::initBounds({0, 0, 0}, {1, 1, 1}, 0.1f);
    // The far corner is exclusive when it falls on a cell border: y up to 0.2 paints rows 0 and 1
    // but not 2. x is clipped at the grid's end.
    VoxelModel::paintBox(p, {0.8f, -0.5f, 0.0f}, {1.6f, 0.2f, 0.1f}, {1, 1, 1}, 12);
    EXPECT_EQ(p.model.countSolid(), 2 * 2 * 1); // x 8..9, y 0..1, z 0

    p = VoxelModel::initBounds({0, 0, 0}, {1, 1, 1}, 0.1f);
    VoxelModel::paintBox(p, {0.5f, 0.5f, 0.5f}, {0.2f, 0.7f, 0.7f}, {1, 1, 1}, 12);
    EXPECT_EQ(p.model.countSolid(), 1 * 2 * 2) << "reversed corner gives one cell on that axis";
}

TEST(PaintBox, ShadesAreRepeatableAndWithinSevenPercent) {
    PlacedModel p = VoxelModel::initBounds({0, 0, 0}, {1, 1, 1}, 0.1f);
    VoxelModel::paintBox(p, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, 12);
    const std::vector<Voxel> first = p.model.voxels;
    VoxelModel::paintBox(p, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, 12);
    EXPECT_EQ(p.model.voxels, first);
    int distinct = 0;
    for (const Voxel& v : first) {
        // A 7% darkening of white gives 0.93 * 255 = 237.15, stored as 237.
        EXPECT_GE(v.r, 237);
        EXPECT_LE(v.r, 255);
        EXPECT_EQ(v.r, v.g);
        distinct += v.r != first[0].r;
    }
    EXPECT_GT(distinct, 0);
}

TEST(PaintCapsule, ZeroLengthPaintsABall) {
    const float s = 0.1f;
    PlacedModel p = VoxelModel::initBounds({-1, -1, -1}, {1, 1, 1}, s);
    // In units of 0.05 the x offsets to cell centres are even and the y and z offsets odd, so a
    // squared distance can't equal 7 * 7 = 49. Rounding therefore never decides whether a cell is
    // in.
    const glm::vec3 centre(0.05f, 0.0f, -0.1f);
    VoxelModel::paintCapsule(p, centre, centre, 0.35f, {0.5f, 0.5f, 0.5f}, 13);
    int expected = 0;
    for (int z = 0; z < p.model.nz; ++z)
        for (int y = 0; y < p.model.ny; ++y)
            for (int x = 0; x < p.model.nx; ++x) {
                const glm::vec3 c = p.origin + (glm::vec3(x, y, z) + 0.5f) * s;
                const bool in = glm::length(c - centre) <= 0.35f;
                expected += in;
                EXPECT_EQ(p.model.solidAt(x, y, z), in);
            }
    EXPECT_GT(expected, 50);
}

TEST(PaintCapsule, ThinBarIsNeverThinnerThanACell) {
    PlacedModel p = VoxelModel::initBounds({0, 0, 0}, {1, 0.1f, 0.1f}, 0.1f);
    // With radius 0 the bar still fills its row: the ends are the centres of the first and last of
    // 10 cells.
    VoxelModel::paintCapsule(p, {0.05f, 0.05f, 0.05f}, {0.95f, 0.05f, 0.05f}, 0.0f, {1, 1, 1}, 12);
    EXPECT_EQ(p.model.countSolid(), 10);
}

TEST(PaintCapsule, SegmentFarOutsideTheGridPaintsNothing) {
    PlacedModel p = VoxelModel::initBounds({0, 0, 0}, {1, 1, 1}, 0.1f);
    // Clipping must leave an empty range here, beyond the upper end and then the lower, instead of
    // pulling the segment onto the border cells.
    VoxelModel::paintCapsule(p, {1e6f, 5, 5}, {2e6f, 5, 5}, 0.2f, {1, 1, 1}, 12);
    VoxelModel::paintCapsule(p, {-1e6f, -5, -5}, {-2e6f, -5, -5}, 0.2f, {1, 1, 1}, 12);
    EXPECT_EQ(p.model.countSolid(), 0);
}
