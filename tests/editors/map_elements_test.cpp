// Map elements painted into a 40 m terrain (160 columns, origin at -20 m, row 8
// the first above the ground): the shapes of walls, roads, holes, stairs and
// palms, and elements reaching far outside the grid clipped to it.
#include <gtest/gtest.h>

#include <vector>

#include "editors/maps/MapDoc.h"
#include "terrain/Terrain.h"

namespace {

MapElement element(int32_t kind, glm::vec3 a, glm::vec3 b, float height, float thickness, int32_t material,
                   int32_t key = 0) {
    MapElement e;
    e.kind = kind;
    e.a = a;
    e.b = b;
    e.height = height;
    e.thickness = thickness;
    e.material = material;
    e.key = key;
    return e;
}

struct SmallMap {
    Terrain t;
    explicit SmallMap(std::vector<MapElement> elements) {
        t.uploadMeshes = false;
        MapDoc doc;
        doc.size = 40.0f;
        doc.elements = std::move(elements);
        t.buildFromMapDoc(doc);
    }
    uint8_t at(int x, int y, int z) const { return t.cellAt(x, y, z); }
    int count(uint8_t material, int y) const {
        int n = 0;
        for (int z = 0; z < t.nz; ++z)
            for (int x = 0; x < t.nx; ++x) n += at(x, y, z) == material;
        return n;
    }
};

}  // namespace

TEST(MapElements, AWallFillsElevenRowsWithSquareEnds) {
    const SmallMap map({element(MapElementKind::Wall, {0, 0, 0}, {4, 0, 0}, 2.75f, 0.25f, MatBrick)});
    ASSERT_EQ(map.t.nx, 160);
    for (int x = 80; x <= 96; ++x) {
        for (int y = 8; y <= 18; ++y) EXPECT_EQ(map.at(x, y, 80), MatBrick) << x << " " << y;
        EXPECT_EQ(map.at(x, 19, 80), 0) << x;
        EXPECT_EQ(map.at(x, 8, 79), 0) << x;
        EXPECT_EQ(map.at(x, 8, 81), 0) << x;
    }
    EXPECT_EQ(map.at(79, 8, 80), 0);
    EXPECT_EQ(map.at(97, 8, 80), 0);
    EXPECT_EQ(map.count(MatBrick, 8), 17);
}

TEST(MapElements, AZeroLengthWallIsASquareAroundItsPoint) {
    const SmallMap map({element(MapElementKind::Wall, {0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, MatStone)});
    EXPECT_EQ(map.count(MatStone, 8), 16);
    for (int z = 78; z <= 81; ++z)
        for (int x = 78; x <= 81; ++x) EXPECT_EQ(map.at(x, 11, z), MatStone) << x << " " << z;
    EXPECT_EQ(map.at(80, 12, 80), 0);
}

TEST(MapElements, RoadsLieInTheGroundRowAndOnlyWideOnesHaveDashes) {
    const SmallMap narrow({element(MapElementKind::Road, {-10, 5, 0}, {10, 5, 0}, 0, 3.0f, MatAsphalt)});
    EXPECT_EQ(narrow.count(MatPaint, 7), 0);
    EXPECT_EQ(narrow.at(80, 7, 80), MatAsphalt);
    EXPECT_EQ(narrow.at(80, 8, 80), 0);  // the y values are not used

    const SmallMap wide({element(MapElementKind::Road, {-10, 0, 0}, {10, 0, 0}, 0, 4.0f, MatAsphalt)});
    // Dashes of 2 m (8 columns) and gaps of 2 m from the first point at column 40.
    for (int x = 40; x <= 47; ++x) EXPECT_EQ(wide.at(x, 7, 80), MatPaint) << x;
    for (int x = 48; x <= 55; ++x) EXPECT_EQ(wide.at(x, 7, 80), MatAsphalt) << x;
    EXPECT_EQ(wide.at(56, 7, 80), MatPaint);
    EXPECT_EQ(wide.at(44, 7, 84), MatAsphalt);
    EXPECT_EQ(wide.at(44, 7, 80 + 9), MatGrass);
}

TEST(MapElements, HolesEmptyAtLeastOneVoxelAndOnlyWhatCameBefore) {
    const MapElement wall = element(MapElementKind::Wall, {0, 0, 0}, {4, 0, 0}, 2.75f, 0.25f, MatBrick);
    const MapElement hole = element(MapElementKind::Hole, {0.05f, 0.05f, 0.05f}, {0.1f, 0.1f, 0.1f}, 0, 0, 0);
    const SmallMap after({wall, hole});
    EXPECT_EQ(after.at(80, 8, 80), 0);
    EXPECT_EQ(after.at(80, 9, 80), MatBrick);
    EXPECT_EQ(after.at(81, 8, 80), MatBrick);
    EXPECT_EQ(after.count(MatBrick, 8), 16);

    const SmallMap before({hole, wall});
    EXPECT_EQ(before.count(MatBrick, 8), 17);
}

TEST(MapElements, StairsRiseFromTheFootToTheTop) {
    const SmallMap map({element(MapElementKind::Stairs, {0, 0, 0}, {3, 0, 0}, 3.0f, 1.0f, MatWood)});
    EXPECT_EQ(map.at(80, 8, 80), MatWood);
    EXPECT_EQ(map.at(80, 9, 80), 0);
    for (int y = 8; y <= 19; ++y) EXPECT_EQ(map.at(92, y, 80), MatWood) << y;
    EXPECT_EQ(map.at(92, 20, 80), 0);
}

TEST(MapElements, FarOutsideElementsAreClippedAndRowZeroNeverChanges) {
    const float huge = 1e30f;
    // Clipped to the map, the build walks the map's cells, not the elements' 1e30 m:
    // a build that did not clip would never end (CTest's time-out catches that).
    const SmallMap map({
        element(MapElementKind::Wall, {-huge, -huge, 0}, {huge, 0, 0}, huge, 0.25f, MatBrick),
        element(MapElementKind::Stairs, {-huge, 0, 4}, {huge, 0, 4}, huge, 0.5f, MatStone),
        element(MapElementKind::Slab, {-huge, 6, -huge}, {huge, 6, -15}, huge, 0, MatTile),
        element(MapElementKind::Road, {-huge, 0, 8}, {huge, 0, 8}, 0, 6.0f, MatAsphalt),
        element(MapElementKind::Prop, {huge, 0, huge}, {}, 0, 0, 0, PropKind::Palm),
        element(MapElementKind::Prop, {-huge, 0, 0}, {}, 0, 0, 0, PropKind::Tree),
        element(MapElementKind::Hole, {-huge, -huge, 10}, {huge, huge, huge}, 0, 0, 0),
    });
    EXPECT_EQ(map.count(MatBedrock, 0), 160 * 160);
    // The wall crosses the whole map at z = 0, from row 1 to the top.
    for (int x : {0, 80, 159}) {
        EXPECT_EQ(map.at(x, 1, 80), MatBrick) << x;
        EXPECT_EQ(map.at(x, 95, 80), MatBrick) << x;
    }
    EXPECT_EQ(map.at(80, 20, 10), MatTile);    // the slab's part inside
    EXPECT_EQ(map.at(80, 7, 110), MatAsphalt);  // a road over the whole width
    EXPECT_EQ(map.at(80, 8, 121), 0);          // the hole emptied the far side
    EXPECT_EQ(map.at(80, 5, 121), 0);
    EXPECT_EQ(map.count(MatLeaves, 40) + map.count(MatLeaves, 95), 0);  // no palm or tree from outside
}

TEST(MapElements, PalmsAndTreesAreTheSameOnEveryBuild) {
    const std::vector<MapElement> plants = {
        element(MapElementKind::Prop, {3, 0, 3}, {}, 0, 0, 0, PropKind::Palm),
        element(MapElementKind::Prop, {-5, 0, -5}, {}, 0, 0, 0, PropKind::Tree),
        element(MapElementKind::Prop, {8, 0, -8}, {}, 0, 0, 0, PropKind::Lamp),
    };
    const SmallMap first(plants), second(plants);
    int leaves = 0;
    for (int y = 8; y < 96; ++y) {
        leaves += first.count(MatLeaves, y);
        for (int z = 0; z < 160; ++z)
            for (int x = 0; x < 160; ++x) ASSERT_EQ(first.at(x, y, z), second.at(x, y, z));
    }
    EXPECT_GT(leaves, 50);
    for (int y = 8; y <= 28; ++y) EXPECT_EQ(first.at(92, y, 92), MatWood) << y;  // the palm's trunk
    for (int y = 8; y <= 25; ++y) EXPECT_EQ(first.at(112, y, 48), MatMetal) << y;  // a 4.5 m lamp pole
    EXPECT_EQ(first.at(112, 26, 48), 0);
}
