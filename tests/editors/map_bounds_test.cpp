// What a hostile map file can cost: every element is held to the map (the
// cells it paints stay the same), a document is cut at the element that would
// take its painting past four times the map's grid or its surface past the face
// bound, and the faces a built map shows never exceed what the bound counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "editors/maps/MapDoc.h"
#include "terrain/Terrain.h"

namespace fs = std::filesystem;

namespace {

constexpr float kHuge = 1e30f;

MapElement element(int32_t kind, glm::vec3 a, glm::vec3 b, float height, float thickness, int32_t key = 0) {
    MapElement e;
    e.kind = kind;
    e.a = a;
    e.b = b;
    e.height = height;
    e.thickness = thickness;
    e.material = kind == MapElementKind::Hole ? 0 : MatBrick;
    e.key = key;
    return e;
}

void paint(Terrain& t, float size, const std::vector<MapElement>& elements) {
    t.uploadMeshes = false;
    MapDoc doc;
    doc.size = size;
    doc.elements = elements;
    t.buildFromMapDoc(doc);
}

std::vector<uint8_t> painted(float size, const std::vector<MapElement>& elements) {
    Terrain t;
    paint(t, size, elements);
    return t.voxels;
}

// The faces between two cells at or above `open`, or toward the grid's sides
// and top: what the bound counts (the ground's own top and sides aside).
uint64_t openFaces(const Terrain& t, int32_t open) {
    uint64_t faces = 0;
    const int d[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int y = open; y < t.ny; ++y)
        for (int z = 0; z < t.nz; ++z)
            for (int x = 0; x < t.nx; ++x) {
                if (t.cellAt(x, y, z) == 0) continue;
                for (const auto& n : d) {
                    const int qx = x + n[0], qy = y + n[1], qz = z + n[2];
                    if (qy < open) continue;
                    const bool beyond = qx < 0 || qz < 0 || qx >= t.nx || qz >= t.nz || qy >= t.ny;
                    if (beyond || t.cellAt(qx, qy, qz) == 0) ++faces;
                }
            }
    return faces;
}

class MapFolder {
public:
    MapFolder() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() / (std::string("ts_mapbounds_") + info->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~MapFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    MapDoc load(const std::string& text) const {
        const std::string path = (path_ / "map.txt").string();
        std::ofstream(path, std::ios::binary) << text;
        MapDoc doc;
        EXPECT_TRUE(doc.load(path));
        return doc;
    }

private:
    fs::path path_;
};

}  // namespace

TEST(MapBounds, HostileNumbersAreHeldToTheMapAndPaintTheSameCells) {
    // A 40 m map: 160 columns from -20 m, so held numbers stay within 36 m.
    const std::vector<MapElement> cases = {
        element(MapElementKind::Slab, {-kHuge, kHuge, -kHuge}, {kHuge, 0, kHuge}, kHuge, 0),
        element(MapElementKind::Slab, {-kHuge, 3, -kHuge}, {kHuge, 0, 2}, kHuge, 0),
        element(MapElementKind::Wall, {-kHuge, -kHuge, 0}, {kHuge, 0, 0}, kHuge, 1.0f),
        element(MapElementKind::Wall, {0, 0, 0}, {1e7f, 0, 5e6f}, 2.75f, 0.25f),
        element(MapElementKind::Wall, {-3e6f, 0, 1e6f}, {3e6f, 0, -1e6f}, 2.75f, 3.0f),
        // (a narrow road: a wide one's dashes count from its first point, which moves)
        element(MapElementKind::Road, {-kHuge, 0, 8}, {kHuge, 0, 8}, 0, 3.5f),
        element(MapElementKind::Road, {-30, 0, -2}, {30, 0, -2}, 0, 14.0f),
        element(MapElementKind::Stairs, {-30, 0, 4}, {10, 0, 4}, 3.0f, 1.0f),
        element(MapElementKind::Hole, {-kHuge, -kHuge, 10}, {kHuge, kHuge, kHuge}, 0, 0),
        element(MapElementKind::Prop, {kHuge, 0, kHuge}, {}, 0, 0, PropKind::Palm),
        element(MapElementKind::Prop, {-21, kHuge, 3}, {}, 0, 0, PropKind::Tree),
        element(MapElementKind::Spawn, {-kHuge, kHuge, kHuge}, {}, 0, 0, SpawnKey::Player),
    };
    const MapGrid grid = mapGridFor(40.0f);
    ASSERT_EQ(grid.nx, 160);
    for (size_t i = 0; i < cases.size(); ++i) {
        MapElement held = cases[i];
        ASSERT_TRUE(clampMapElement(grid, held)) << i;
        for (const glm::vec3& p : {held.a, held.b}) {
            EXPECT_LE(std::fabs(p.x), 36.0f) << i;
            EXPECT_LE(std::fabs(p.z), 36.0f) << i;
            EXPECT_GE(p.y, -2.0f - 16.0f) << i;
            EXPECT_LE(p.y, 22.0f + 16.0f) << i;
        }
        EXPECT_LE(held.height, 40.0f) << i;
        EXPECT_LE(held.thickness, 16.0f) << i;
        EXPECT_EQ(painted(40.0f, {held}), painted(40.0f, {cases[i]})) << "element " << i;
    }
    // Wider than anything the editor draws (a 14 m road): held to 16 m.
    MapElement wide = element(MapElementKind::Wall, {0, 0, 0}, {4, 0, 0}, 3, kHuge);
    ASSERT_TRUE(clampMapElement(grid, wide));
    EXPECT_EQ(wide.thickness, 16.0f);
    // Wholly outside: dropped, and it painted nothing.
    MapElement far = element(MapElementKind::Wall, {-kHuge, 0, 1e6f}, {kHuge, 0, 1e6f}, 3, 1);
    EXPECT_FALSE(clampMapElement(grid, far));
    EXPECT_EQ(painted(40.0f, {far}), painted(40.0f, {}));
}

TEST(MapBounds, AHostileMapIsCutWhereItsPaintingPassesFourGrids) {
    // The reported map: 160 slabs over the whole of a 320 m map. Each fills
    // rows 1 to 7 (the ground's, so it shows no face of its own): 7 of the
    // grid's 96 rows, and four grids hold 384 / 7 of them.
    MapFolder folder;
    std::string text = "name = Pesado\nsize = 320\n";
    for (int i = 0; i < 160; ++i) text += "slab -1e30 -1e30 1e30 1e30 0 1e30 concrete\n";
    const MapDoc doc = folder.load(text);
    EXPECT_EQ(doc.elements.size(), size_t(384 / 7));
    const MapGrid grid = mapGridFor(doc.size);
    ASSERT_EQ(grid.cells(), 1280ull * 1280ull * 96ull);
    for (const MapElement& e : doc.elements) {
        EXPECT_LE(std::fabs(e.a.x), 176.0f);
        EXPECT_LE(std::fabs(e.b.z), 176.0f);
    }
}

TEST(MapBounds, AMapIsCutWhereItsSurfacePassesTheFaceBound) {
    struct Case {
        const char* what;
        std::string line;
        size_t kept;
    };
    // A 100 m floor in the air shows its top and bottom, 400 x 400 faces each,
    // and its four 400-column sides.
    const uint64_t floorFaces = 2 * 400 * 400 + 4 * 400;
    // A wall 0.25 m thick (one column) across a 320 m map, standing on the
    // ground and reaching the grid's top: its top, and its two long sides and
    // two ends over the open rows 8 to 95.
    const uint64_t wallFaces = 1280 + 88 * (2 * 1280 + 2);
    const Case cases[] = {
        {"floors", "slab -50 -50 50 50 10 0.25 concrete\n", size_t(kMaxMapFaces / floorFaces)},
        {"walls", "wall -160 0 0 160 0 30 0.25 brick\n", size_t(kMaxMapFaces / wallFaces)},
    };
    MapFolder folder;
    for (const Case& c : cases) {
        std::string text = "size = 320\n";
        for (int i = 0; i < 200; ++i) text += c.line;
        EXPECT_EQ(folder.load(text).elements.size(), c.kept) << c.what;
    }
    // Elements held within the bound are all kept.
    std::string text = "size = 320\n";
    for (int i = 0; i < 3000; ++i) text += "wall 0 0 0 9 0 2.75 0.25 brick\n";
    EXPECT_EQ(folder.load(text).elements.size(), 3000u);
}

TEST(MapBounds, ABuiltMapShowsNoMoreFacesThanItsElementsWereCounted) {
    // Random mixes of every kind on a 40 m map, holes into the ground among them:
    // the faces the painted grid shows, over the rows the bound counts, never
    // pass the sum of the elements' counts.
    std::mt19937 random(115);
    std::uniform_real_distribution<float> across(-24.0f, 24.0f), up(-3.0f, 25.0f), size(0.0f, 6.0f);
    std::uniform_int_distribution<int> kind(0, 5), key(0, 5);
    const MapGrid grid = mapGridFor(40.0f);
    for (int round = 0; round < 6; ++round) {
        std::vector<MapElement> elements;
        for (int i = 0; i < 60; ++i) {
            elements.push_back(element(kind(random), {across(random), up(random), across(random)},
                                       {across(random), up(random), across(random)}, size(random), size(random),
                                       key(random)));
            if (elements.back().kind == MapElementKind::Hole && round % 2 == 0) elements.back().a.y = 8.0f;
        }
        const int32_t open = mapOpenRow(grid, elements);
        uint64_t counted = 0;
        for (const MapElement& e : elements) counted += mapElementCost(grid, e, open).faces;
        Terrain terrain;
        paint(terrain, 40.0f, elements);
        const uint64_t shown = openFaces(terrain, open);
        EXPECT_LE(shown, counted) << "round " << round;
        EXPECT_GT(shown, 0u) << "round " << round;
    }
}

TEST(MapBounds, TheEditorAddsNothingThatWouldReadBackCut) {
    // 100 m floors in the air on a 320 m map (top, bottom and sides of 400 columns).
    const size_t fit = size_t(kMaxMapFaces / (2 * 400 * 400 + 4 * 400));
    MapElement floor = element(MapElementKind::Slab, {-50, 10, -50}, {50, 10, 50}, 0.25f, 0);
    MapDoc doc;
    doc.size = 320.0f;
    doc.elements.assign(fit - 1, floor);
    EXPECT_TRUE(mapWithinBounds(doc, floor));
    doc.elements.push_back(floor);
    EXPECT_FALSE(mapWithinBounds(doc, floor));
    // What the editor could make reads back whole.
    const fs::path path = fs::temp_directory_path() / "ts_mapbounds_twelve_floors.txt";
    ASSERT_TRUE(doc.save(path.string()));
    MapDoc back;
    ASSERT_TRUE(back.load(path.string()));
    EXPECT_EQ(back.elements.size(), fit);
    fs::remove(path);
}
