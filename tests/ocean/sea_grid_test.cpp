// The open sea's surface grid: three rings of cells around a centre snapped to
// 4 m, rebuilt only once the eye has moved 3 m.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "ocean/SeaSurface.h"

namespace {

TEST(SeaGrid, FirstBuildFillsThreeRingsAroundTheSnappedCentre) {
    SeaSurface sea;
    std::vector<glm::vec2> points;
    ASSERT_TRUE(rebuildSeaGrid(sea, glm::vec3(1.9f, 421.0f, -2.1f), points));
    EXPECT_EQ(sea.gridCentre, glm::vec2(0.0f, -4.0f));
    ASSERT_EQ(points.size(), 199680u);
    EXPECT_GE(points.capacity(), kSeaGridReserve);

    // Count cells by size (the first two points of a cell span one diagonal) and
    // check each ring stays inside its square.
    int fine = 0, medium = 0, coarse = 0;
    for (size_t i = 0; i < points.size(); i += 6) {
        const float cell = points[i + 1].x - points[i].x;
        const float reach = std::max(std::abs(points[i].x - 0.0f), std::abs(points[i].y + 4.0f));
        if (std::abs(cell - 0.25f) < 1e-4f) {
            ++fine;
            EXPECT_LE(reach, 16.0f);
        } else if (std::abs(cell - 1.0f) < 1e-4f) {
            ++medium;
            EXPECT_LE(reach, 64.0f);
            EXPECT_GE(reach + 1.0f, 16.0f);
        } else if (std::abs(cell - 16.0f) < 1e-4f) {
            ++coarse;
            EXPECT_LE(reach, 320.0f);
            EXPECT_GE(reach + 16.0f, 64.0f);
        }
        EXPECT_EQ(points[i], points[i + 3]);  // both triangles start at the cell's corner
    }
    EXPECT_EQ(fine, 16384);
    EXPECT_EQ(medium, 15360);
    EXPECT_EQ(coarse, 1536);
}

TEST(SeaGrid, KeepsItsCentreAfter2Point9MetresAndRebuildsAt3) {
    SeaSurface sea;
    std::vector<glm::vec2> points;
    ASSERT_TRUE(rebuildSeaGrid(sea, glm::vec3(0.0f, 421.0f, 0.0f), points));
    const glm::vec2 first = points.front();
    EXPECT_FALSE(rebuildSeaGrid(sea, glm::vec3(2.9f, 421.0f, -2.9f), points));
    EXPECT_EQ(sea.gridCentre, glm::vec2(0.0f));
    EXPECT_EQ(points.front(), first);
    ASSERT_TRUE(rebuildSeaGrid(sea, glm::vec3(0.0f, 421.0f, 3.0f), points));
    EXPECT_EQ(sea.gridCentre, glm::vec2(0.0f, 4.0f));
    EXPECT_EQ(points.size(), 199680u);
    // A fresh set-up of the water (centre 1e9) always rebuilds.
    sea.gridCentre = glm::vec2(1e9f);
    EXPECT_TRUE(rebuildSeaGrid(sea, glm::vec3(0.0f, 421.0f, 3.0f), points));
}

}  // namespace
