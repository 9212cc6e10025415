// Painting by a shape rule, the shared shade and the cylinder carve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>

#include "voxel/ShapedPainters.h"
#include "voxel/VoxelModel.h"

namespace {
// The shade written out step by step, in 32-bit wrap-around arithmetic.
float jitterByHand(int i, int j, int k) {
    // The casts come before the multiplications because unsigned overflow wraps by definition,
    // while signed overflow is undefined. A negative coordinate such as -5 becomes 4294967291 and
    // still gives one fixed result. At (0, 0, 0) the products vanish and the constant alone seeds
    // the mixing.
    uint32_t h = (uint32_t(i) * 73856093u) ^ (uint32_t(j) * 19349663u) ^ (uint32_t(k) * 83492791u) ^ 0x96AF9A3Du;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // The low 16 bits divided by 65535 span 0 to 1 with both ends included, so the shade spans
    // 0.93 to 1.0 and the range checks below must be inclusive.
    return float(h & 0xFFFFu) / 65535.0f * 0.07f + 0.93f;
}

// A rule does two jobs: it writes the base colour and its return value decides whether the cell is
// painted. This one ignores the position and accepts.
bool keepAll(const glm::vec3&, glm::vec3& colour) {
    colour = glm::vec3(0.5f);
    return true;
}

// A 10 × 10 × 10 grid of 0.1 m cells over 0..1 m.
PlacedModel unitGrid() { return VoxelModel::initBounds(glm::vec3(0.0f), glm::vec3(1.0f), 0.1f); }
}  // namespace

TEST(VoxelJitter, IsThePinnedHashWithinSevenPercent) {
    for (const glm::ivec3 c : {glm::ivec3(0, 0, 0), glm::ivec3(1, 2, 3), glm::ivec3(-5, 7, -9), glm::ivec3(1000, -1, 64)}) {
        const float f = voxelJitter(c.x, c.y, c.z);
        EXPECT_FLOAT_EQ(f, jitterByHand(c.x, c.y, c.z));
        EXPECT_GE(f, 0.93f);
        EXPECT_LE(f, 1.0f);
        EXPECT_EQ(f, voxelJitter(c.x, c.y, c.z));
    }
}

TEST(PaintShaped, BoxesClipToTheGrid) {
    struct Case {
        const char* what;
        glm::vec3 lo, hi;
        int solid;
    };
    // The expected count is the product of the cells touched on each axis. For "partly outside", x
    // up to 0.15 reaches cells 0 and 1, y from 0.85 reaches cells 8 and 9, and z covers cell 0,
    // giving 4.
    const Case cases[] = {
        {"inside", {0.2f, 0.2f, 0.2f}, {0.4f, 0.5f, 0.6f}, 2 * 3 * 4},
        {"partly outside", {-1.0f, 0.85f, 0.0f}, {0.15f, 2.0f, 0.1f}, 2 * 2 * 1},
        {"wholly outside", {1.5f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f}, 0},
        {"lo above hi", {0.5f, 0.6f, 0.5f}, {0.6f, 0.5f, 0.6f}, 0},
        {"a sliver still covers its cell", {0.31f, 0.31f, 0.31f}, {0.32f, 0.32f, 0.32f}, 1},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh grid, or cells painted by the previous box would be counted
        // again.
        PlacedModel grid = unitGrid();
        paintShaped(grid, c.lo, c.hi, 12, keepAll);
        EXPECT_EQ(grid.model.countSolid(), c.solid) << c.what;
    }
}

TEST(PaintShaped, RuleSeesCellCentresAndShadesLikePaintBox) {
    PlacedModel shaped = unitGrid();
    // Keep the lower half of x only, in the rule's colour.
    paintShaped(shaped, glm::vec3(0.0f), glm::vec3(1.0f), 12, [](const glm::vec3& p, glm::vec3& colour) {
        colour = glm::vec3(0.8f, 0.4f, 0.2f);
        // Centres lie at 0.05, 0.15 and so on, so columns 0 to 4 (last centre 0.45) pass and
        // column 5 (0.55) fails: 5 × 10 × 10 = 500 cells.
        return p.x < 0.5f;
    });
    EXPECT_EQ(shaped.model.countSolid(), 500);
    EXPECT_TRUE(shaped.model.solidAt(4, 9, 0));
    EXPECT_FALSE(shaped.model.solidAt(5, 0, 0));
    PlacedModel boxed = unitGrid();
    VoxelModel::paintBox(boxed, glm::vec3(0.0f), glm::vec3(0.5f, 1.0f, 1.0f), glm::vec3(0.8f, 0.4f, 0.2f), 12);
    // Whole cells are compared, so material, colour bytes and the untouched half must agree as
    // well as the solid count.
    EXPECT_EQ(shaped.model.voxels, boxed.model.voxels) << "one base colour, one shade, whichever painter";
}

TEST(PaintShaped, SecondPaintWinsAndCarveKeepsColours) {
    PlacedModel grid = unitGrid();
    paintShaped(grid, glm::vec3(0.0f), glm::vec3(1.0f), 12, keepAll);
    paintShaped(grid, glm::vec3(0.0f), glm::vec3(0.1f), 27, [](const glm::vec3&, glm::vec3& c) {
        c = glm::vec3(1.0f);
        return true;
    });
    const Voxel corner = grid.model.voxels[size_t(grid.model.index(0, 0, 0))];
    EXPECT_EQ(corner.material, 27);
    // The base colour is white, so the stored byte is the shade itself, scaled by 255 and
    // truncated; a shade of 0.93 would give 237.
    EXPECT_EQ(corner.r, uint8_t(voxelJitter(0, 0, 0) * 255.0f));

    const std::vector<Voxel> painted = grid.model.voxels;
    // A cylinder of 0.25 m across x about (y, z) = (0.5, 0.5), over the left half only.
    carveCylinderX(grid, glm::vec3(0.0f), glm::vec3(0.5f, 1.0f, 1.0f), glm::vec3(9.0f, 0.5f, 0.5f), 0.25f);
    int carved = 0;
    for (int z = 0; z < 10; ++z)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const size_t i = size_t(grid.model.index(x, y, z));
                // Distance is measured from the cell's centre in y and z only; the 9.0 passed as
                // the axis point's x lies outside the grid and must have no effect.
                const float d = std::hypot(y * 0.1f + 0.05f - 0.5f, z * 0.1f + 0.05f - 0.5f);
                // Centres are off the axis by 0.05, 0.15, 0.25 and so on. (0.15, 0.15) is 0.212
                // away and goes, (0.25, 0.05) is 0.255 away and stays, so 16 cells go in each of 5
                // slices.
                const bool empty = x < 5 && d < 0.25f;
                EXPECT_EQ(grid.model.voxels[i].solid(), !empty) << x << " " << y << " " << z;
                carved += empty;
                EXPECT_EQ(grid.model.voxels[i].r, painted[i].r) << "colour bytes stay";
            }
    EXPECT_GT(carved, 0);
    paintShaped(grid, glm::vec3(0.0f), glm::vec3(1.0f), 12, keepAll);
    EXPECT_EQ(grid.model.voxels[size_t(grid.model.index(0, 0, 0))].material, 12);
    EXPECT_EQ(grid.model.countSolid(), 1000) << "painting again restores the carved cells";
}

TEST(PartCentre, IsTheGridsMiddleInTheBuildersSpace) {
    const PlacedModel symmetric = VoxelModel::initBounds(glm::vec3(-0.14f, -0.42f, -0.42f), glm::vec3(0.14f, 0.42f, 0.42f), 0.035f);
    EXPECT_NEAR(glm::length(partCentre(symmetric)), 0.0f, 1e-5f);
    // The box is not a whole number of cells: 0.88 / 0.06 is 14.67 and 1.70 / 0.06 is 28.33. The
    // expected centre uses 15 and 28 cells measured from the low corner, so x is -0.43 and not the
    // box's own middle, -0.44.
    const PlacedModel door = VoxelModel::initBounds(glm::vec3(-0.88f, -0.52f, -0.06f), glm::vec3(0.0f, 1.18f, 0.0f), 0.06f);
    const glm::vec3 c = partCentre(door);
    EXPECT_NEAR(c.x, -0.88f + 15 * 0.03f, 1e-5f);
    EXPECT_NEAR(c.y, -0.52f + 28 * 0.03f, 1e-5f);
    EXPECT_NEAR(c.z, -0.06f + 0.03f, 1e-5f);
}
