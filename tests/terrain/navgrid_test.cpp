// The navigation grid: which 0.5 m cells a standing person fits in.
#include <gtest/gtest.h>

#include "terrain/NavGrid.h"
#include "terrain_fixture.h"

namespace {

// A 12 m square with a floor whose top is at 0 m, origin (-6, -2, -6).
void makeFloor(Terrain& t) {
    terraintest::makeGrid(t, 48, 24, 48, glm::vec3(-6.0f, -2.0f, -6.0f));
    t.fillBox(0, 47, 0, 7, 0, 47, MatConcrete);
}

// Voxel index of a world coordinate along x or z (origin -6) and of a height (origin -2).
int vx(float c) { return int((c + 6.0f) / 0.25f); }
int vy(float y) { return int((y + 2.0f) / 0.25f); }

// The cell whose centre lies nearest to a point.
bool walkableAt(const NavGrid& g, float x, float z) {
    return g.isWalkable(int((x - g.originX) / g.cellSize), int((z - g.originZ) / g.cellSize));
}

}  // namespace

TEST(NavGridBuild, CoversTheTerrainWithHalfMetreCells) {
    Terrain t;
    makeFloor(t);
    NavGrid g;
    g.build(t, 0.0f, glm::vec2(0.0f));
    EXPECT_EQ(g.cellsX, 24);
    EXPECT_EQ(g.cellsZ, 24);
    EXPECT_FLOAT_EQ(g.cellSize, 0.5f);
    EXPECT_FLOAT_EQ(g.originX, -6.0f);
    EXPECT_EQ(g.walkable.size(), 576u);
    EXPECT_EQ(g.distance.size(), 576u);
    for (uint16_t d : g.distance) EXPECT_EQ(d, kNavUnreached);
    for (uint8_t w : g.walkable) EXPECT_EQ(w, 1);
    EXPECT_EQ(g.builtForLayout, t.layoutVersion);
    EXPECT_FALSE(g.isWalkable(-1, 0));
    EXPECT_FALSE(g.isWalkable(0, 24));

    g.reset();
    EXPECT_FALSE(g.exists());
    EXPECT_TRUE(g.walkable.empty());
}

TEST(NavGridBuild, WallsDoorwaysStepsCratesAndOverhangs) {
    Terrain t;
    makeFloor(t);
    // A 3 m wall along x at z 0..0.25 with a 1.25 m doorway at x 0..1.25.
    t.fillBox(0, 47, vy(0.0f), vy(2.99f), vx(0.0f), vx(0.0f), MatBrick);
    t.fillBox(vx(0.0f), vx(1.0f), vy(0.0f), vy(2.99f), vx(0.0f), vx(0.0f), MatEmpty);
    // One voxel on the floor at (-3.25, -3.25): a step.
    t.fillBox(vx(-3.25f), vx(-3.25f), vy(0.0f), vy(0.0f), vx(-3.25f), vx(-3.25f), MatWood);
    // A 1 m crate filling the cell x 3..3.5, z 3..3.5.
    t.fillBox(vx(3.0f), vx(3.25f), vy(0.0f), vy(0.75f), vx(3.0f), vx(3.25f), MatWood);
    // A slab 1.75 m up over the cell x -3..-2.5, z 3..3.5.
    t.fillBox(vx(-3.0f), vx(-2.75f), vy(1.75f), vy(1.75f), vx(3.0f), vx(3.25f), MatConcrete);
    // A one-voxel post in the corner of the cell x -3..-2.5, z -3..-2.5.
    t.fillBox(vx(-3.0f), vx(-3.0f), vy(0.0f), vy(1.0f), vx(-3.0f), vx(-3.0f), MatWood);
    // A hole in the floor at x 4..4.5, z -4..-3.5.
    t.fillBox(vx(4.0f), vx(4.25f), 0, 7, vx(-4.0f), vx(-3.75f), MatEmpty);

    NavGrid g;
    g.build(t, 0.0f, glm::vec2(0.0f));
    // The doorway row: two cells across the 1.25 m opening, walls either side.
    int across = 0;
    for (int i = 0; i < g.cellsX; ++i) across += g.isWalkable(i, 12);
    EXPECT_EQ(across, 2);
    EXPECT_TRUE(walkableAt(g, 0.25f, 0.25f));
    EXPECT_TRUE(walkableAt(g, 0.75f, 0.25f));
    EXPECT_FALSE(walkableAt(g, 1.25f, 0.25f));
    // The wall blocks the cells it stands in; its neighbours on either side stay open.
    EXPECT_FALSE(walkableAt(g, -2.25f, 0.25f));
    EXPECT_TRUE(walkableAt(g, -2.25f, -0.25f));
    EXPECT_TRUE(walkableAt(g, -2.25f, 0.75f));
    // A thin post off the cell's centre is met by a corner probe.
    EXPECT_FALSE(walkableAt(g, -2.75f, -2.75f));

    EXPECT_TRUE(walkableAt(g, -3.25f, -3.25f));  // the step is stepped onto
    EXPECT_FALSE(walkableAt(g, 3.25f, 3.25f));   // the crate
    EXPECT_TRUE(walkableAt(g, -2.75f, 3.25f));   // room under the slab
    EXPECT_FALSE(walkableAt(g, 4.25f, -3.75f));  // no floor
}
