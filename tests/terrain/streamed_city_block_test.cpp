// The city block builder: split plots, storey heights and parapets, shops, park
// trees, car parks, the copy into library columns, support, and determinism.
#include <gtest/gtest.h>

#include <string>

#include "terrain_fixture.h"

namespace {

// A scratch terrain as the city library builds in: glass carries nothing.
struct BuiltBlock {
    Terrain scratch;
    CityLibraryBlock block;
    BuiltBlock(uint64_t seed, int kind) {
        scratch.glassIsStructural = false;
        buildCityBlock(scratch, seed, kind, block);
    }
    uint8_t at(int x, int y, int z) const { return scratch.cellAt(x, y, z); }
};

// The plots a building block was split into, read back from its palette or walls.
bool isSplit(const BuiltBlock& b) { return b.at(45, 5, 30) != 0 && b.at(49, 5, 30) != 0 && b.at(47, 5, 30) == 0; }

} // namespace

TEST(CityBlock, TheSameSeedGivesTheSameBlock) {
    for (int kind = 0; kind < 3; ++kind) {
        const BuiltBlock a(4711u * 131u + 3u, kind), b(4711u * 131u + 3u, kind);
        EXPECT_EQ(a.scratch.voxels, b.scratch.voxels) << kind;
        EXPECT_EQ(a.block.columns, b.block.columns) << kind;
        EXPECT_EQ(a.block.palette, b.block.palette) << kind;
        EXPECT_EQ(a.block.paths.size(), b.block.paths.size()) << kind;
    }
    const BuiltBlock a(11, 0), b(12, 0);
    EXPECT_NE(a.scratch.voxels, b.scratch.voxels);
}

TEST(CityBlock, GroundPavementLampsAndTheLibraryCopy) {
    const BuiltBlock b(5, 1);
    EXPECT_EQ(b.at(0, 0, 0), MatBedrock);
    EXPECT_EQ(b.at(5, 1, 90), MatAsphalt);
    EXPECT_EQ(b.at(12, 2, 12), MatConcrete);
    EXPECT_EQ(b.at(11, 2, 12), 0);
    for (const auto& p : {glm::ivec2(14, 14), glm::ivec2(81, 14), glm::ivec2(14, 81), glm::ivec2(81, 81)}) {
        EXPECT_EQ(b.at(p.x, 3, p.y), MatMetal);
        EXPECT_EQ(b.at(p.x, 20, p.y), MatMetal);
        EXPECT_EQ(b.at(p.x + 1, 20, p.y - 1), MatMetal);
        EXPECT_EQ(b.at(p.x, 21, p.y), 0);
    }
    // Library (x, z, l) is scratch (x + 12, l + 2, z + 12); the height reaches the top voxel.
    const CityLibraryBlock& lib = b.block;
    ASSERT_GT(lib.height, 0);
    ASSERT_EQ(lib.columns.size(), size_t(72 * 72 * lib.height));
    int top = 0;
    for (int y = 95; y >= 0 && top == 0; --y)
        for (int z = 12; z <= 83 && top == 0; ++z)
            for (int x = 12; x <= 83; ++x)
                if (b.at(x, y, z) != 0) {
                    top = y;
                    break;
                }
    EXPECT_EQ(lib.height, top - 1);
    for (int z = 0; z < 72; z += 3)
        for (int x = 0; x < 72; x += 3)
            for (int l = 0; l < lib.height; ++l)
                ASSERT_EQ(lib.columns[size_t(z * 72 + x) * size_t(lib.height) + size_t(l)], b.at(x + 12, l + 2, z + 12));
}

TEST(CityBlock, BuildingsHaveStoreysParapetsAndSplitPlots) {
    bool sawSplit = false, sawOneFloor = false, sawSixFloors = false;
    for (uint64_t seed = 1; seed < 80 && !(sawSplit && sawOneFloor && sawSixFloors); ++seed) {
        const BuiltBlock b(seed, 0);
        ASSERT_FALSE(b.block.roofSpots.empty());
        if (isSplit(b)) {
            sawSplit = true;
            // Three voxels of pavement between the two plots' walls.
            for (int x = 46; x <= 48; ++x) EXPECT_EQ(b.at(x, 3, 30), 0) << x;
            EXPECT_EQ(b.at(46, 2, 30), MatConcrete);
        }
        for (const CityRoofSpot& spot : b.block.roofSpots) {
            EXPECT_EQ(spot.y, 14 * spot.floors + 1);
            const int x = spot.x + 12, z = spot.z + 12;
            // The roof slab's top is 14 F + 2, the parapet 14 F + 3 .. 14 F + 5.
            EXPECT_EQ(b.at(x, 14 * spot.floors + 2, z), MatConcrete) << seed;
            EXPECT_EQ(b.at(x, 14 * spot.floors + 3, z), 0) << seed;
            if (spot.floors == 1 && spot.x + 12 - 4 >= 16) {
                sawOneFloor = true;
                EXPECT_EQ(b.at(x, 16, z), MatConcrete);
                EXPECT_EQ(b.at(x, 17, z), 0);
            }
            if (spot.floors == 6) {
                sawSixFloors = true;
                EXPECT_EQ(b.at(x, 86, z), MatConcrete);
            }
        }
    }
    EXPECT_TRUE(sawSplit);
    EXPECT_TRUE(sawOneFloor);
    EXPECT_TRUE(sawSixFloors);
}

TEST(CityBlock, ShopsHaveDisplaysAnAwningAndACounter) {
    bool sawShop = false;
    for (uint64_t seed = 1; seed < 200 && !sawShop; ++seed) {
        const BuiltBlock b(seed, 0);
        // A shop is the only building with a kind-0 post path inside a building block.
        for (const CityPath& p : b.block.paths) {
            if (p.kind != 0) continue;
            sawShop = true;
            const int d = p.startX + 12, z1 = p.startZ + 12 + 14;
            EXPECT_EQ(p.endZ - p.startZ, 18);
            // Awning over the pavement in front, display openings in the z1 face.
            EXPECT_EQ(b.at(d, 12, z1 + 2), MatPaint);
            EXPECT_EQ(b.at(d, 7, z1), 0) << "a display opening or the entrance";
            // No glass in the shop's z1 face on the ground floor.
            const int x0 = !isSplit(b) || d < 47 ? 16 : 49, x1 = !isSplit(b) || d > 47 ? 79 : 45;
            for (int x = x0; x <= x1; ++x)
                for (int y = 3; y <= 13; ++y) EXPECT_NE(b.at(x, y, z1), MatGlass) << x << "," << y;
            // The counter: wood with a tile top at y = 7.
            EXPECT_EQ(b.at(d, 7, z1 - 11), MatTile);
            EXPECT_EQ(b.at(d, 4, z1 - 11), MatWood);
            break;
        }
    }
    EXPECT_TRUE(sawShop);
}

TEST(CityBlock, ParkTreesStayInsideAndNeverReplaceVoxels) {
    Terrain scratch;
    CityLibraryBlock lib;
    buildCityBlock(scratch, 3, 1, lib);
    // Plant a tree next to the block's edge over a filled region: only empty voxels gain leaves.
    scratch.fillBox(10, 30, 14, 22, 10, 30, MatBrick);
    const std::vector<uint8_t> before = scratch.voxels;
    plantCityTree(scratch, 15, 15);
    for (int y = 0; y < 96; ++y)
        for (int z = 0; z < 96; ++z)
            for (int x = 0; x < 96; ++x) {
                const size_t i = size_t(scratch.cellIndex(x, y, z));
                if (scratch.voxels[i] == before[i]) continue;
                const bool trunk = x >= 15 && x <= 16 && z >= 15 && z <= 16 && y >= 3 && y <= 16;
                if (trunk) continue;
                EXPECT_EQ(scratch.voxels[i], MatLeaves);
                EXPECT_EQ(before[i], 0) << "replaced a voxel";
                EXPECT_GE(x, 13);
                EXPECT_LE(x, 82);
                EXPECT_GE(z, 13);
                EXPECT_LE(z, 82);
            }
    // The park itself: grass, the monument, two benches' wood, kiosks' paths.
    const BuiltBlock park(3, 1);
    EXPECT_EQ(park.at(20, 2, 20), MatGrass);
    EXPECT_EQ(park.at(47, 14, 47), MatStone);
    EXPECT_EQ(park.at(47, 4, 33), MatWood);
    EXPECT_EQ(park.block.paths.size(), 8u) << "two kiosks of three and two benches";
}

TEST(CityBlock, CarParkHasBaysAWallWithGatewaysAndABooth) {
    const BuiltBlock b(9, 2);
    EXPECT_EQ(b.at(20, 2, 20), MatPaint);
    EXPECT_EQ(b.at(21, 2, 20), MatAsphalt);
    EXPECT_EQ(b.at(13, 4, 30), MatBrick);
    EXPECT_EQ(b.at(13, 4, 45), 0) << "gateway";
    EXPECT_EQ(b.at(82, 4, 45), 0) << "gateway";
    EXPECT_EQ(b.at(16, 12, 20), MatBrick);
    EXPECT_EQ(b.at(20, 13, 20), MatConcrete);
    EXPECT_EQ(b.at(25, 5, 19), 0) << "booth door";
    EXPECT_EQ(b.at(20, 7, 24), MatGlass);
    EXPECT_EQ(b.block.paths.size(), 3u);
}

// Every block of an ordinary library carries itself, so a builder change that
// weakens buildings shows here.
TEST(CityBlock, TheBlocksOfALibraryStandOnTheirOwn) {
    for (int i = 0; i < 17; ++i) {
        const int kind = i <= 13 ? 0 : i <= 15 ? 1 : 2;
        BuiltBlock b(uint64_t(2024) * 131u + uint64_t(i), kind);
        glm::ivec3 lo(0), hi(95);
        VoxelList unsupported;
        b.scratch.findUnsupported(lo, hi, unsupported, nullptr);
        EXPECT_TRUE(unsupported.empty()) << "block " << i << ": " << unsupported.size();
    }
}

// ---------------------------------------------------------------------------
// Support of the library blocks
// ---------------------------------------------------------------------------
namespace {

// A brick wall two voxels thick and 43 high on the pavement, with an opening
// three voxels wide (x 17..19, y 5..11) over a two-voxel sill: the lintel next to
// each pier carries its own column and half the middle one, more than brick spans.
constexpr int kGapX0 = 17, kGapX1 = 19, kOpenY0 = 5, kOpenY1 = 11, kWallZ0 = 20, kWallZ1 = 21;

void buildWallOverNarrowGap(Terrain& t) {
    terraintest::makeGrid(t, 40, 48, 40);
    t.fillBox(0, 39, 0, 0, 0, 39, MatBedrock);
    t.fillBox(0, 39, 1, 1, 0, 39, MatAsphalt);
    t.fillBox(0, 39, 2, 2, 0, 39, MatConcrete);
    t.fillBox(10, 29, 3, 45, kWallZ0, kWallZ1, MatBrick);
    t.fillBox(kGapX0, kGapX1, kOpenY0, kOpenY1, kWallZ0, kWallZ1, MatEmpty);
}

VoxelList unsupportedIn(Terrain& t) {
    glm::ivec3 lo(0), hi(t.nx - 1, t.ny - 1, t.nz - 1);
    VoxelList out;
    t.findUnsupported(lo, hi, out, nullptr);
    return out;
}

bool insideOpening(int x, int y, int z) {
    return x >= kGapX0 && x <= kGapX1 && y >= kOpenY0 && y <= kOpenY1 && z >= kWallZ0 && z <= kWallZ1;
}

} // namespace

// The pillar pass needs room for a 2 x 2 pillar with a free voxel around it and
// aims at the middle of its tile of failing voxels: it cannot fit into a gap of
// three, and what it sets up beside the wall carries nothing. That is how shop
// fronts in the library stayed overloaded; the props close what it leaves.
TEST(CityBlock, PropsCarryTheLintelThePillarPassCannotReach) {
    Terrain t;
    buildWallOverNarrowGap(t);
    ASSERT_EQ(terraintest::cellSet(unsupportedIn(t)).count({kGapX0, kOpenY1 + 1, kWallZ0}), 1u) << "the fixture must fail";

    t.addSupportPillars(nullptr, {});
    for (int y = kOpenY0; y <= kOpenY1; ++y)
        for (int x = kGapX0; x <= kGapX1; ++x) ASSERT_EQ(t.cellAt(x, y, kWallZ0), 0) << "a pillar fitted the gap";
    const auto stillFailing = terraintest::cellSet(unsupportedIn(t));
    EXPECT_EQ(stillFailing.count({kGapX0, kOpenY1 + 1, kWallZ0}), 1u);

    const std::vector<uint8_t> before = t.voxels;
    const int32_t posts = t.propUnsupportedSpans();
    EXPECT_GE(posts, 1);
    EXPECT_TRUE(unsupportedIn(t).empty());
    // Only posts inside the opening, each standing on the sill and reaching the lintel.
    int changed = 0;
    for (int y = 0; y < t.ny; ++y)
        for (int z = 0; z < t.nz; ++z)
            for (int x = 0; x < t.nx; ++x) {
                const size_t i = size_t(t.cellIndex(x, y, z));
                if (t.voxels[i] == before[i]) continue;
                ++changed;
                ASSERT_TRUE(insideOpening(x, y, z)) << x << "," << y << "," << z;
                EXPECT_EQ(t.voxels[i], MatConcrete);
                EXPECT_EQ(before[i], 0);
            }
    EXPECT_EQ(changed, posts * (kOpenY1 - kOpenY0 + 1)) << "whole posts, sill to lintel";
    EXPECT_LT(posts, (kGapX1 - kGapX0 + 1) * (kWallZ1 - kWallZ0 + 1)) << "the opening is not simply filled";

    // A sound structure is left alone.
    const std::vector<uint8_t> sound = t.voxels;
    EXPECT_EQ(t.propUnsupportedSpans(), 0);
    EXPECT_EQ(t.voxels, sound);
}

// A post is as tall as a pillar may be (21 voxels) and stands on something.
TEST(CityBlock, PropsStandOnTheFloorAndKeepThePillarHeightLimit) {
    struct Case {
        int gap;    // empty voxels between the floor and a floating slab
        int posts;  // expected posts
    };
    for (const Case c : {Case{10, 1}, Case{21, 1}, Case{22, 0}}) {
        Terrain t;
        terraintest::makeGrid(t, 32, 40, 32);
        t.fillBox(0, 31, 0, 0, 0, 31, MatBedrock);
        t.fillBox(0, 31, 1, 2, 0, 31, MatDirt);
        const int slabY = 3 + c.gap;
        t.fillBox(12, 16, slabY, slabY, 12, 16, MatConcrete);
        ASSERT_EQ(unsupportedIn(t).size(), 25u) << c.gap;
        EXPECT_EQ(t.propUnsupportedSpans(), c.posts) << c.gap;
        EXPECT_EQ(unsupportedIn(t).size(), c.posts ? 0u : 25u) << c.gap;
        if (c.posts) {
            for (int y = 3; y < slabY; ++y) EXPECT_EQ(t.cellAt(12, y, 12), MatConcrete) << c.gap << " y " << y;
        } else {
            EXPECT_EQ(t.cellAt(12, slabY - 1, 12), 0);
        }
    }
    // Nothing under the slab at all: nothing to stand on.
    Terrain t;
    terraintest::makeGrid(t, 32, 40, 32);
    t.fillBox(12, 16, 10, 10, 12, 16, MatConcrete);
    EXPECT_EQ(t.propUnsupportedSpans(), 0);
}

// Libraries whose shop fronts the pillar pass left overloaded (five or six
// floors over a narrow plot's display opening): every block must carry itself as
// the city judges it. Ordinary libraries are checked above.
// One case per city seed, so the seeds can share the machine's cores.
class CityBlockSeeds : public testing::TestWithParam<uint32_t> {};

TEST_P(CityBlockSeeds, EveryLibraryBlockCarriesItself) {
    const uint32_t seed = GetParam();
    for (int i = 0; i < kCityLibrarySize; ++i) {
        const int kind = i <= 13 ? 0 : i <= 15 ? 1 : 2;
        BuiltBlock b(uint64_t(seed) * 131u + uint64_t(i), kind);
        glm::ivec3 lo(0), hi(95);
        VoxelList unsupported;
        b.scratch.findUnsupported(lo, hi, unsupported, nullptr);
        EXPECT_TRUE(unsupported.empty()) << "seed " << seed << " block " << i << ": " << unsupported.size();
    }
}

// 823273 is the city the city scenarios start in (blocks 5 and 10 were left
// overloaded); the others had it in block 0, in blocks 6 and 11, and in 5 and 8.
INSTANTIATE_TEST_SUITE_P(Seeds, CityBlockSeeds, testing::Values(823273u, 7920u, 31677u, 55434u));

// The city's own check prints nothing for the seed a new game's city gets.
TEST(CityBlock, TheCityReportsNoWeakBlock) {
    Terrain t;
    t.uploadMeshes = false;
    testing::internal::CaptureStdout();
    t.generateMetro(823273, 4);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("sin apoyo"), std::string::npos) << out;
}
