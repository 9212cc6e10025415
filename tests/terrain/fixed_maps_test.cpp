// The seeded fixed maps: procedural forest, urban block, desert village, trench
// and war battlefields. Each is pure in its seed; the tests pin the layout facts
// the game modes and the World rely on (lakes and clearing, roofs under roof
// spots, compounds off the roads, trench lines, bases and town).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "terrain/MapBuild.h"
#include "terrain_fixture.h"
#include "voxel/Materials.h"
#include "world/world_test_support.h"

namespace {

uint64_t gridHash(const Terrain& t) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t v : t.voxels) h = (h ^ v) * 1099511628211ull;
    return h;
}

bool isGroundMaterial(uint8_t m) {
    return m == MatDirt || m == MatGrass || m == MatStone || m == MatOre || m == MatAsh || m == MatBedrock;
}

// One past the highest natural ground voxel of a column (trees, sandbags and
// buildings do not count).
int groundTop(const Terrain& t, int x, int z) {
    for (int y = t.ny - 1; y >= 0; --y)
        if (isGroundMaterial(t.cellAt(x, y, z))) return y + 1;
    return 0;
}

glm::ivec3 cellOf(const Terrain& t, const glm::vec3& p) {
    return glm::ivec3(int(std::floor((p.x - t.origin.x) / t.voxelSize)), int(std::floor((p.y - t.origin.y) / t.voxelSize)),
                      int(std::floor((p.z - t.origin.z) / t.voxelSize)));
}

// The roof under a roof spot: the voxel just below the spot's point is solid and
// the one holding it is not inside a wall's slab.
bool standsOnRoof(const Terrain& t, const RoofSpot& spot) {
    const glm::ivec3 c = cellOf(t, spot.point + glm::vec3(0.0f, 0.01f, 0.0f));
    return t.cellAt(c.x, c.y - 1, c.z) != MatEmpty && t.cellAt(c.x, c.y, c.z) == MatEmpty;
}

template <class Build>
std::string captured(const Build& build) {
    testing::internal::CaptureStdout();
    build();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// ---------------------------------------------------------------------------
// Procedural forest
// ---------------------------------------------------------------------------
class ForestMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        forest = new Terrain();
        forest->uploadMeshes = false;
        printed = new std::string(captured([] { forest->generateForest(4711); }));
    }
    static void TearDownTestSuite() {
        delete forest;
        delete printed;
    }
    static Terrain* forest;
    static std::string* printed;
};
Terrain* ForestMap::forest = nullptr;
std::string* ForestMap::printed = nullptr;

TEST_F(ForestMap, SameSeedSameForestAnotherSeedAnother) {
    Terrain again;
    again.uploadMeshes = false;
    const std::string line = captured([&] { again.generateForest(4711); });
    EXPECT_EQ(gridHash(again), gridHash(*forest));
    EXPECT_EQ(line, *printed);
    ASSERT_EQ(again.lakes.size(), forest->lakes.size());
    EXPECT_FLOAT_EQ(again.lakeLevel, forest->lakeLevel);

    Terrain other;
    other.uploadMeshes = false;
    captured([&] { other.generateForest(4712); });
    EXPECT_NE(gridHash(other), gridHash(*forest));
}

TEST_F(ForestMap, SummaryLineCountsTreesWithinTheLattice) {
    int seed = 0, size = 0, trees = -1, lakes = 0;
    float hills = 0.0f, mountains = -1.0f, level = 0.0f;
    ASSERT_EQ(std::sscanf(printed->c_str(), "Bosque: semilla %d, %d m, %d arboles, colinas %f, montañas %f, %d lagos (nivel %f)",
                          &seed, &size, &trees, &hills, &mountains, &lakes, &level),
              7)
        << *printed;
    EXPECT_EQ(seed, 4711);
    EXPECT_EQ(size, 200);
    EXPECT_GT(trees, 100);     // a forest, not a lawn
    EXPECT_LE(trees, 79 * 79);  // one tree per lattice site at most
    EXPECT_GE(hills, 1.5f);
    EXPECT_LE(hills, 6.0f);
    EXPECT_TRUE(mountains == 0.0f || (mountains >= 8.0f && mountains <= 24.0f)) << mountains;
    EXPECT_EQ(lakes, int(forest->lakes.size()));
    EXPECT_NEAR(level, forest->lakeLevel, 0.006f);
    EXPECT_EQ(forest->nx, 800);
    EXPECT_EQ(forest->ny, 128);
    EXPECT_EQ(forest->origin, glm::vec3(-100.0f, -8.0f, -100.0f));
}

TEST_F(ForestMap, LakesLieOutsideTheClearingAtOneLevel) {
    ASSERT_TRUE(forest->hasLakes);
    ASSERT_GE(forest->lakes.size(), 1u);
    ASSERT_LE(forest->lakes.size(), 6u);
    for (size_t i = 0; i < forest->lakes.size(); ++i) {
        const LakeSite& l = forest->lakes[i];
        const float d = std::sqrt(l.x * l.x + l.z * l.z);
        if (i == 0) {
            EXPECT_GE(d, 14.0f - 1e-3f);
            EXPECT_LE(d, 20.0f + 1e-3f);
            EXPECT_GE(l.radius, 6.0f);
            EXPECT_LE(l.radius, 8.5f);
        } else {
            EXPECT_GE(d, 26.0f - 1e-3f);
            EXPECT_LE(d, 70.0f + 1e-3f);
            EXPECT_GE(l.radius, 6.0f);
            EXPECT_LE(l.radius, 13.0f);
        }
        // The bed at the centre lies below the common level.
        const glm::ivec3 c = cellOf(*forest, glm::vec3(l.x, 0.0f, l.z));
        EXPECT_LT(float(groundTop(*forest, c.x, c.z)) * 0.25f - 8.0f, forest->lakeLevel) << i;
    }
}

TEST_F(ForestMap, ClearingIsFlatAndTreeless) {
    const Terrain& t = *forest;
    for (int z = 0; z < t.nz; z += 1) {
        for (int x = 0; x < t.nx; x += 1) {
            const float px = (float(x) + 0.5f) * 0.25f - 100.0f, pz = (float(z) + 0.5f) * 0.25f - 100.0f;
            const float d = std::sqrt(px * px + pz * pz);
            if (d > 8.4f) continue;
            for (int y = 0; y < t.ny; ++y) ASSERT_NE(t.cellAt(x, y, z), MatWood) << x << " " << z;
            if (d >= 5.0f) continue;
            // Columns no lake bank reaches (wavy shores reach at most 1.24 R, banks 1.5 times that).
            bool nearLake = false;
            for (const LakeSite& l : t.lakes)
                nearLake = nearLake || std::hypot(px - l.x, pz - l.z) < 1.5f * 1.24f * l.radius + 0.1f;
            if (!nearLake) {
                EXPECT_EQ(groundTop(t, x, z), 32) << x << " " << z;
            }
        }
    }
}

TEST_F(ForestMap, SurfaceStaysInItsBandAndOreLiesDeep) {
    const Terrain& t = *forest;
    for (int z = 0; z < t.nz; z += 3) {
        for (int x = 0; x < t.nx; x += 3) {
            const int top = groundTop(t, x, z);
            ASSERT_GE(top, 2);
            ASSERT_LE(top, 88);
            EXPECT_EQ(t.cellAt(x, 0, z), MatBedrock);
            for (int y = top - 5; y < top; ++y) ASSERT_NE(t.cellAt(x, y, z), MatOre) << x << " " << y << " " << z;
        }
    }
}

// ---------------------------------------------------------------------------
// Urban block
// ---------------------------------------------------------------------------
struct UrbanBuild {
    Terrain t;
    std::vector<glm::vec3> lamps;
    std::vector<ParkingSpot> parking;
    glm::vec3 fountain{0.0f};
    explicit UrbanBuild(int32_t seed) {
        t.uploadMeshes = false;
        t.generateUrbanBlock(seed, lamps, parking, fountain);
    }
};

TEST(UrbanBlockMap, SameSeedSameTownAnotherSeedAnother) {
    const UrbanBuild a(321), b(321), c(322);
    EXPECT_EQ(gridHash(a.t), gridHash(b.t));
    ASSERT_EQ(a.t.windowPanes.size(), b.t.windowPanes.size());
    ASSERT_EQ(a.t.roofSpots.size(), b.t.roofSpots.size());
    ASSERT_EQ(a.parking.size(), b.parking.size());
    for (size_t i = 0; i < a.parking.size(); ++i) EXPECT_EQ(a.parking[i].point, b.parking[i].point);
    EXPECT_EQ(a.t.stationPos, b.t.stationPos);
    EXPECT_NE(gridHash(a.t), gridHash(c.t));
}

TEST(UrbanBlockMap, FixedPartsOfTheSquare) {
    const UrbanBuild u(321);
    EXPECT_EQ(u.t.voxels.size(), 7782400u);
    EXPECT_EQ(u.t.seed, 321);
    EXPECT_FALSE(u.t.hasLakes);
    EXPECT_EQ(u.lamps.size(), 108u);
    for (const glm::vec3& lamp : u.lamps) EXPECT_FLOAT_EQ(lamp.y, 4.7f);
    // The fountain: water point, basin floor of tile at -0.75 m, stone rim and column.
    EXPECT_EQ(u.fountain, glm::vec3(0.0f, 0.25f * 8.6f - 2.0f, 0.0f));
    EXPECT_EQ(u.t.cellAt(160 + 8, 4, 160), MatTile);
    EXPECT_EQ(u.t.cellAt(160 + 8, 5, 160), MatEmpty);
    EXPECT_EQ(u.t.cellAt(160 + 8, 8, 160), MatEmpty);
    EXPECT_EQ(u.t.cellAt(160, 15, 160), MatStone);
    EXPECT_EQ(u.t.cellAt(160 + 13, 10, 160), MatStone);
    // Street surface asphalt at layer 7 between blocks, pavement a layer higher.
    EXPECT_EQ(u.t.cellAt(100, 7, 101), MatAsphalt);
    EXPECT_EQ(u.t.cellAt(30, 8, 30), MatConcrete);
}

TEST(UrbanBlockMap, StationHasFourPumpsAndTheParkNeverHoldsIt) {
    for (int32_t seed = 1; seed <= 24; ++seed) {
        const UrbanBuild u(seed);
        ASSERT_EQ(u.t.fuelPumps.size(), 4u) << seed;
        const glm::vec3 s = u.t.stationPos;
        EXPECT_FLOAT_EQ(s.y, 0.25f);
        EXPECT_FALSE(std::fabs(s.x) < 9.0f && std::fabs(s.z) < 9.0f) << seed;
        for (const glm::vec3& p : u.t.fuelPumps) {
            EXPECT_NEAR(std::fabs(p.x - s.x), 2.5f, 1e-4f);
            EXPECT_NEAR(std::fabs(p.z - s.z), 0.7f, 1e-4f);
        }
    }
}

// A building too tall for the grid has its roof spot on the highest slab that
// exists; every other spot lies on its roof. Panes stay on the two lower floors.
TEST(UrbanBlockMap, RoofSpotsStandOnRoofsAndPanesOnLowFloors) {
    int fiveFloors = 0;
    for (int32_t seed = 1; seed <= 40; ++seed) {
        const UrbanBuild u(seed);
        for (const RoofSpot& spot : u.t.roofSpots) {
            EXPECT_TRUE(standsOnRoof(u.t, spot))
                << seed << " at " << spot.point.x << " " << spot.point.y << " " << spot.point.z;
            EXPECT_GE(spot.floors, 1.0f);
            EXPECT_LE(spot.floors, 4.0f);
            EXPECT_LE(spot.point.y, 76.0f * 0.25f - 2.0f);
        }
        // A five-floor building's walls reach the top layer.
        for (const RoofSpot& spot : u.t.roofSpots) {
            const glm::ivec3 c = cellOf(u.t, spot.point);
            if (spot.floors == 4.0f && u.t.cellAt(c.x, 75, c.z) == MatEmpty) {
                bool walls = false;
                for (int dx = -40; dx <= 40 && !walls; ++dx) walls = u.t.cellAt(c.x + dx, 75, c.z) != MatEmpty;
                fiveFloors += walls ? 1 : 0;
            }
        }
        for (const WindowPane& pane : u.t.windowPanes) {
            EXPECT_LT(pane.min.y, (9.0f + 28.0f) * 0.25f - 2.0f) << seed;
            const glm::vec3 size = pane.max - pane.min;
            EXPECT_NEAR(pane.spansX ? size.z : size.x, 0.5f, 1e-4f);
        }
        EXPECT_FALSE(u.t.windowPanes.empty());
    }
    EXPECT_GT(fiveFloors, 0) << "no seed built a building through the grid's top";
}

TEST(UrbanBlockMap, ParkedCarsStandBesideTheirBlocks) {
    for (int32_t seed = 1; seed <= 12; ++seed) {
        const UrbanBuild u(seed);
        EXPECT_LE(u.parking.size(), 8u);
        for (const ParkingSpot& p : u.parking) {
            EXPECT_FLOAT_EQ(p.heading, 1.5708f);
            const float offset = std::fmod(std::fabs(p.point.z), 26.0f);
            EXPECT_NEAR(std::min(offset, 26.0f - offset), 10.3f, 1e-3f) << seed;
        }
    }
}

namespace {

VoxelList unsupportedIn(Terrain& t) {
    glm::ivec3 lo(0), hi(t.nx - 1, t.ny - 1, t.nz - 1);
    VoxelList out;
    t.findUnsupported(lo, hi, out, nullptr);
    return out;
}

// The panes whose openings hold no voxel.
int openPanes(const Terrain& t) {
    int open = 0;
    for (const WindowPane& pane : t.windowPanes) {
        const glm::ivec3 lo = glm::ivec3(glm::round((pane.min - t.origin) / t.voxelSize));
        const glm::ivec3 hi = glm::ivec3(glm::round((pane.max - t.origin) / t.voxelSize));
        bool empty = true;
        for (int y = lo.y; y < hi.y; ++y)
            for (int z = lo.z; z < hi.z; ++z)
                for (int x = lo.x; x < hi.x; ++x) empty = empty && t.cellAt(x, y, z) == 0;
        open += empty ? 1 : 0;
    }
    return open;
}

} // namespace

// A two-storey hall 52 voxels square: the middle of each slab lies beyond the
// reach of its walls. Inside, on the ground floor, a metal press stands on a glass
// foot that it overloads. No pillar can relieve the foot (it stands on the floor),
// yet it is the tile's lowest failing voxel, so the pillar pass tops every pillar
// of that tile there: stubs on the floor, and the slabs above get nothing. That is
// how the urban block's tall buildings stayed unsupported (there the foot is the
// pier beside the street door). The posts reach the slabs.
TEST(UrbanBlockMap, PostsReachTheSlabsAboveAFailureNoPillarCanRelieve) {
    auto buildHall = [](Terrain& t, bool press) {
        terraintest::makeGrid(t, 56, 40, 56);
        t.fillBox(0, 55, 0, 0, 0, 55, MatBedrock);
        t.fillBox(0, 55, 1, 2, 0, 55, MatDirt);
        for (int storey = 0; storey < 2; ++storey) {
            const int b = 3 + 14 * storey;
            t.fillBox(2, 53, b, b + 11, 2, 3, MatBrick);
            t.fillBox(2, 53, b, b + 11, 52, 53, MatBrick);
            t.fillBox(2, 3, b, b + 11, 2, 53, MatBrick);
            t.fillBox(52, 53, b, b + 11, 2, 53, MatBrick);
            t.fillBox(2, 53, b + 12, b + 13, 2, 53, MatConcrete);
        }
        if (!press) return;
        t.fillBox(30, 30, 3, 3, 30, 30, MatConcrete);  // the plinth
        t.fillBox(30, 30, 4, 4, 30, 30, MatGlass);     // the foot
        t.fillBox(29, 31, 5, 9, 29, 31, MatMetal);     // the press
    };
    // The empty hall: the pillar pass alone props both slabs.
    Terrain empty;
    buildHall(empty, false);
    ASSERT_FALSE(unsupportedIn(empty).empty());
    empty.addSupportPillars(nullptr, {});
    ASSERT_TRUE(unsupportedIn(empty).empty());

    Terrain t;
    buildHall(t, true);
    ASSERT_TRUE(t.glassIsStructural);
    t.addSupportPillars(nullptr, {});
    const auto left = terraintest::cellSet(unsupportedIn(t));
    ASSERT_EQ(left.count({30, 4, 30}), 1u) << "the foot must still fail";
    ASSERT_EQ(left.count({27, 15, 27}), 1u) << "the lower slab must still hang";
    ASSERT_EQ(left.count({28, 30, 28}), 1u) << "the upper slab must still hang";

    const std::vector<uint8_t> before = t.voxels;
    ASSERT_GT(propUrbanBlock(t), 0);
    EXPECT_TRUE(unsupportedIn(t).empty());
    for (size_t i = 0; i < before.size(); ++i) {
        if (t.voxels[i] == before[i]) continue;
        ASSERT_EQ(before[i], 0) << i;
        ASSERT_EQ(t.voxels[i], MatConcrete) << i;
    }
}

// The square as the World builds it: generator, pillar pass, then the posts. It
// must carry itself as the game judges it afterwards, and a square the pillars
// already carry must come out exactly as the pillar pass left it. A pane whose
// opening a post filled is dropped, and only such a pane.
TEST(UrbanBlockMap, EverySquareCarriesItselfOnceBuilt) {
    struct Case {
        int32_t seed;
        bool soundAfterPillars;
    };
    // 296246 is the square the city scenarios start in. Seed 4 has a five-storey
    // brick building whose door pier no pillar relieves; in 18 a first-floor pillar
    // stood on an unpropped slab.
    for (const Case c : {Case{296246, true}, Case{4, false}, Case{18, false}}) {
        UrbanBuild u(c.seed);
        u.t.addSupportPillars(nullptr, {glm::vec3(0.0f, 0.0f, 13.0f)});
        ASSERT_EQ(unsupportedIn(u.t).empty(), c.soundAfterPillars) << c.seed;
        const std::vector<uint8_t> pillared = u.t.voxels;
        const size_t panes = u.t.windowPanes.size();
        const int open = openPanes(u.t);

        const int32_t posts = propUrbanBlock(u.t);
        EXPECT_TRUE(unsupportedIn(u.t).empty()) << c.seed;
        if (c.soundAfterPillars) {
            EXPECT_EQ(posts, 0);
            EXPECT_EQ(u.t.voxels, pillared);
            EXPECT_EQ(u.t.windowPanes.size(), panes);
            continue;
        }
        EXPECT_GT(posts, 0) << c.seed;
        // Exactly the panes a post filled are gone.
        EXPECT_EQ(panes - u.t.windowPanes.size(), size_t(open - openPanes(u.t))) << c.seed;
        for (size_t i = 0; i < pillared.size(); ++i) {
            if (u.t.voxels[i] == pillared[i]) continue;
            ASSERT_TRUE(pillared[i] == 0 && u.t.voxels[i] == MatConcrete) << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Desert village
// ---------------------------------------------------------------------------
struct VillageBuild {
    Terrain t;
    std::vector<ParkingSpot> parking;
    float b = 0.0f, c = 0.0f;  // the x road's z and the z road's x, read back from the paint
    explicit VillageBuild(int32_t seed) {
        t.uploadMeshes = false;
        t.generateVillage(seed, parking);
        for (int k = 0; k < t.nz; ++k)
            if (t.cellAt(0, 7, k) == MatPaint) b = float(k) * 0.25f - 60.0f;
        for (int i = 0; i < t.nx; ++i)
            if (t.cellAt(i, 7, 0) == MatPaint) c = float(i) * 0.25f - 60.0f;
    }
};

TEST(VillageMap, SameSeedSameVillage) {
    const VillageBuild a(99), b(99), c(100);
    EXPECT_EQ(gridHash(a.t), gridHash(b.t));
    EXPECT_EQ(a.t.compounds.size(), b.t.compounds.size());
    EXPECT_EQ(a.t.villageHouses.size(), b.t.villageHouses.size());
    EXPECT_EQ(a.parking.size(), b.parking.size());
    EXPECT_NE(gridHash(a.t), gridHash(c.t));
    EXPECT_EQ(a.t.voxels.size(), 12902400u);
    EXPECT_EQ(a.t.streetPoints.size(), 28u);
}

TEST(VillageMap, CompoundsKeepOffTheRoadsWithTheirHousesAndCourtyards) {
    int compounds = 0, twoHouses = 0;
    for (int32_t seed = 1; seed <= 16; ++seed) {
        const VillageBuild v(seed);
        ASSERT_LE(v.t.compounds.size(), 6u);
        ASSERT_LE(v.t.villageHouses.size(), 12u);
        for (const VillageCompound& k : v.t.compounds) {
            ++compounds;
            const float A = k.halfSize.x, B = k.halfSize.y;
            EXPECT_GE(std::fabs(k.center.y - v.b), B + 4.5f - 0.13f) << seed;
            EXPECT_GE(std::fabs(k.center.x - v.c), A + 4.5f - 0.13f) << seed;
            EXPECT_LE(std::fabs(k.center.x) + A, 56.0f);
            ASSERT_EQ(k.houses.size(), A * B > 105.0f ? 2u : 1u) << seed;
            twoHouses += k.houses.size() == 2 ? 1 : 0;
            for (const RoofSpot& h : k.houses) EXPECT_TRUE(standsOnRoof(v.t, h)) << seed;
            EXPECT_LE(k.courtyardSpots.size(), 10u);
            for (const glm::vec3& p : k.courtyardSpots) {
                EXPECT_LE(std::fabs(p.x - k.center.x), A - 1.5f + 1e-4f);
                EXPECT_LE(std::fabs(p.z - k.center.y), B - 1.5f + 1e-4f);
                const glm::ivec3 c = cellOf(v.t, p);
                EXPECT_EQ(v.t.cellAt(c.x, 8, c.z), MatEmpty) << seed;
            }
            // The gate is an opening in the wall 2 m inside from the gate point.
            EXPECT_TRUE(std::fabs(std::fabs(k.gate.x - k.center.x) - (A + 2.0f)) < 1e-3f ||
                        std::fabs(std::fabs(k.gate.z - k.center.y) - (B + 2.0f)) < 1e-3f);
        }
        for (const RoofSpot& h : v.t.villageHouses) EXPECT_TRUE(standsOnRoof(v.t, h)) << seed;
        for (const ParkingSpot& p : v.parking) {
            const bool onXRoad = p.heading != 0.0f;
            EXPECT_GT(onXRoad ? std::fabs(p.point.x - v.c) : std::fabs(p.point.z - v.b), 7.0f) << seed;
        }
    }
    EXPECT_GT(compounds, 16);
    EXPECT_GT(twoHouses, 0);
}

TEST(VillageMap, HouseBuilderWallsDoorRimAndRecord) {
    Terrain t;
    terraintest::makeGrid(t, 64, 56, 64, glm::vec3(-60.0f, -2.0f, -60.0f));
    const RoofSpot spot = buildVillageHouse(t, 10, 40, 10, 30, 2, MatPlaster, 1);
    EXPECT_EQ(spot.floors, 2.0f);
    EXPECT_FLOAT_EQ(spot.point.x, 25.5f * 0.25f - 60.0f);
    EXPECT_FLOAT_EQ(spot.point.y, 34.0f * 0.25f - 2.0f);
    EXPECT_FLOAT_EQ(spot.point.z, 20.5f * 0.25f - 60.0f);
    EXPECT_EQ(t.cellAt(10, 8, 20), MatPlaster);      // x-min wall
    EXPECT_EQ(t.cellAt(25, 20, 20), MatConcrete);    // ground storey's slab
    EXPECT_EQ(t.cellAt(25, 33, 20), MatConcrete);    // roof slab
    EXPECT_EQ(t.cellAt(25, 34, 10), MatPlaster);     // rim
    EXPECT_EQ(t.cellAt(25, 34, 20), MatEmpty);       // open roof inside the rim
    EXPECT_EQ(t.cellAt(25, 12, 30), MatEmpty);       // door in the z-max wall
    EXPECT_EQ(t.cellAt(25, 12, 10), MatPlaster);     // no door in the z-min wall
    EXPECT_EQ(t.cellAt(16, 13, 10), MatEmpty);       // window x 15..18
    EXPECT_EQ(t.cellAt(16, 26, 10), MatEmpty);       // and on the upper storey
    EXPECT_TRUE(standsOnRoof(t, spot));
}

// ---------------------------------------------------------------------------
// Trench battlefield
// ---------------------------------------------------------------------------
class TrenchMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        field = new Terrain();
        field->uploadMeshes = false;
        layout = new TrenchLayout();
        field->generateTrenches(2024, *layout);
    }
    static void TearDownTestSuite() {
        delete field;
        delete layout;
    }
    static int col(float c) { return int(std::lround((c + 80.0f) / 0.25f)); }
    static Terrain* field;
    static TrenchLayout* layout;
};
Terrain* TrenchMap::field = nullptr;
TrenchLayout* TrenchMap::layout = nullptr;

TEST_F(TrenchMap, SameSeedSameFieldAndLayout) {
    Terrain again;
    again.uploadMeshes = false;
    TrenchLayout second;
    second.firingPositions[0].push_back(glm::vec2(1.0f));  // a stale layout is replaced
    again.generateTrenches(2024, second);
    EXPECT_EQ(gridHash(again), gridHash(*field));
    for (int j = 0; j < 5; ++j) EXPECT_EQ(second.firingPositions[j], layout->firingPositions[j]);
    TrenchLayout third;
    again.generateTrenches(2025, third);
    EXPECT_NE(gridHash(again), gridHash(*field));
}

TEST_F(TrenchMap, LayoutListsLinesPositionsAndPoints) {
    EXPECT_EQ(layout->halfSize, 80.0f);
    EXPECT_EQ(layout->lineCenters[0], glm::vec2(0.0f, 55.0f));
    EXPECT_EQ(layout->playerSpawn, glm::vec3(0.0f, 0.0f, 66.0f));
    EXPECT_EQ(layout->enemySpawn, glm::vec3(0.0f, 0.0f, -66.0f));
    EXPECT_EQ(layout->headquarters, glm::vec3(0.0f, 0.0f, -56.5f));
    // Sixteen step segments a line, fewer where a dugout roofs the line.
    const size_t expected[5] = {16, 14, 14, 14, 12};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(layout->firingPositions[j].size(), expected[j]) << j;
        for (const glm::vec2& p : layout->firingPositions[j]) {
            EXPECT_NEAR(p.y, layout->lineZ[j] + (j == 0 ? -1.35f : 1.35f), 1.25f + 1e-4f);
            EXPECT_GE(p.x, -35.75f);
            EXPECT_LE(p.x, 39.25f);
        }
        EXPECT_EQ(layout->emplacements[j].size(), j == 0 ? 0u : 1u);
    }
    EXPECT_EQ(layout->emplacements[1][0], glm::vec3(-13.0f, 0.0f, 26.0f - 3.6f));
    // Each line's respawn point stands on its floor, two metres down; the rears
    // lie behind the first and the last line.
    for (int j = 0; j < 5; ++j) {
        const glm::vec2 s = layout->lineSpawns[j];
        EXPECT_NEAR(s.y, layout->lineZ[j], 1.25f + 1e-4f) << j;
        EXPECT_NEAR(field->heightAt(s.x, s.y), -2.0f, 0.3f) << j;
    }
    EXPECT_GT(layout->alliedRearZ, layout->lineZ[0]);
    EXPECT_LT(layout->enemyRearZ, layout->lineZ[4]);
}

TEST_F(TrenchMap, TrenchesAreDugOnlyAlongTheLinesAndTheirLinks) {
    const Terrain& t = *field;
    for (int j = 0; j < 5; ++j) {
        const int k = col(layout->lineZ[j] + 0.01f);
        // Beyond |x| = 42 the ground lies where the untouched field is.
        for (float x : {-46.0f, -44.0f, 44.0f, 46.0f}) {
            const int reference = groundTop(t, col(x > 0 ? 47.5f : -47.5f), k);
            EXPECT_NEAR(groundTop(t, col(x), k), reference, 2) << j << " " << x;
        }
        // In the trench the ground is 2 m below the parapet-free side.
        const float x = 10.25f;
        const float zigzag = 4.0f * std::fabs(std::fmod((x + 5.0f * float(j)) / 16.0f, 1.0f) - 0.5f) - 1.0f;
        const int inside = col(x), row = col(layout->lineZ[j] + 1.25f * zigzag);
        const int outside = groundTop(t, inside, row + (j == 0 ? 12 : -12));
        EXPECT_GE(outside - groundTop(t, inside, row), 7) << j;
    }
    // The straight communication trench joins lines 0 and 1 across no-man's land.
    const int link = groundTop(t, col(0.0f), col(40.0f));
    EXPECT_GE(groundTop(t, col(3.0f), col(40.0f)) - link, 7);
    // Bedrock everywhere at the bottom.
    for (int z = 0; z < t.nz; z += 7)
        for (int x = 0; x < t.nx; x += 7) ASSERT_EQ(t.cellAt(x, 0, z), MatBedrock);
}

TEST_F(TrenchMap, HeadquartersDoorAndSlitFaceThePlayer) {
    const Terrain& t = *field;
    const int x0 = 304, z0 = 84, z1 = 104;
    EXPECT_EQ(t.cellAt(x0 + 6, 28, z1), MatEmpty);      // door in the +z wall
    EXPECT_EQ(t.cellAt(x0 + 6, 28, z0), MatConcrete);   // the -z wall is whole
    EXPECT_EQ(t.cellAt(x0 + 20, 29, z1), MatEmpty);     // firing slit
    EXPECT_EQ(t.cellAt(x0 + 20, 34, z1), MatConcrete);
    EXPECT_EQ(t.cellAt(x0 + 16, 30, 94), MatEmpty);     // hollow inside
    EXPECT_EQ(t.cellAt(x0 + 16, 35, 94), MatConcrete);  // roof
}

// ---------------------------------------------------------------------------
// War desert
// ---------------------------------------------------------------------------
class WarMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        desert = new Terrain();
        desert->uploadMeshes = false;
        layout = new WarLayout();
        desert->generateWarMap(777, *layout);
    }
    static void TearDownTestSuite() {
        delete desert;
        delete layout;
    }
    static int col(float c) { return int(std::lround((c + 120.0f) / 0.25f)); }
    static Terrain* desert;
    static WarLayout* layout;
};
Terrain* WarMap::desert = nullptr;
WarLayout* WarMap::layout = nullptr;

TEST_F(WarMap, SameSeedSameDesert) {
    Terrain again;
    again.uploadMeshes = false;
    WarLayout second;
    again.generateWarMap(777, second);
    EXPECT_EQ(gridHash(again), gridHash(*desert));
    ASSERT_EQ(second.roofSpots.size(), layout->roofSpots.size());
    for (size_t i = 0; i < second.roofSpots.size(); ++i) EXPECT_EQ(second.roofSpots[i].point, layout->roofSpots[i].point);
}

TEST_F(WarMap, TownCentreAndBasesAreFlatAtGroundLevel) {
    const Terrain& t = *desert;
    EXPECT_EQ(t.voxels.size(), size_t(960) * 96 * 960);
    EXPECT_EQ(layout->bases[0], glm::vec3(0.0f, 0.0f, 96.0f));
    EXPECT_EQ(layout->bases[1], glm::vec3(0.0f, 0.0f, -96.0f));
    for (const glm::vec2& p : {glm::vec2(0.0f, 0.0f), glm::vec2(0.0f, 96.0f), glm::vec2(0.0f, -96.0f)}) {
        EXPECT_NE(t.cellAt(col(p.x), 31, col(p.y)), MatEmpty) << p.y;
        EXPECT_NE(t.cellAt(col(p.x), 30, col(p.y)), MatEmpty) << p.y;
    }
    EXPECT_EQ(t.cellAt(col(0.0f), 32, col(96.0f)), MatEmpty);
    EXPECT_EQ(t.cellAt(col(0.0f), 32, col(-96.0f)), MatEmpty);
    // The bunkers open toward the centre.
    EXPECT_EQ(t.cellAt(480, 35, 900), MatEmpty);
    EXPECT_EQ(t.cellAt(480, 35, 920), MatConcrete);
    EXPECT_EQ(t.cellAt(480, 35, 60), MatEmpty);
    EXPECT_EQ(t.cellAt(480, 35, 40), MatConcrete);
    // No column rises past the clamp of 15 m plus the ground level.
    for (int z = 0; z < t.nz; z += 5)
        for (int x = 0; x < t.nx; x += 5) ASSERT_LE(groundTop(t, x, z), 32 + 60 + 1);
}

TEST_F(WarMap, TownHousesStandOffTheRoadWithRoofsUnderTheirSpots) {
    const Terrain& t = *desert;
    ASSERT_GE(layout->roofSpots.size(), 1u);
    ASSERT_LE(layout->roofSpots.size(), 16u);
    const float phase = float(777 % 7);
    for (const RoofSpot& s : layout->roofSpots) {
        EXPECT_TRUE(standsOnRoof(t, s));
        EXPECT_GE(s.floors, 1.0f);
        EXPECT_LE(s.floors, 3.0f);
        EXPECT_FLOAT_EQ(s.point.y, (13.0f * s.floors + 32.0f) * 0.25f - 8.0f);
        EXPECT_GE(std::fabs(s.point.x - 7.0f * std::sin(0.035f * s.point.z + phase)), 8.0f - 0.2f);
        EXPECT_LE(std::sqrt(s.point.x * s.point.x + s.point.z * s.point.z), 31.0f);
    }
}

TEST(WarHouse, OneFloorWallsSlabParapetAndRoofSpot) {
    Terrain t;
    terraintest::makeGrid(t, 64, 96, 64, glm::vec3(-120.0f, -8.0f, -120.0f));
    const RoofSpot spot = buildWarHouse(t, 10, 40, 10, 35, 1, MatBrick, 0);
    EXPECT_EQ(t.cellAt(25, 31, 20), MatConcrete);   // ground slab
    EXPECT_EQ(t.cellAt(10, 42, 20), MatBrick);      // walls to 42
    EXPECT_EQ(t.cellAt(25, 43, 20), MatConcrete);   // roof slab 43..44
    EXPECT_EQ(t.cellAt(25, 44, 20), MatConcrete);
    EXPECT_EQ(t.cellAt(10, 46, 20), MatBrick);      // parapet 45..46
    EXPECT_EQ(t.cellAt(10, 47, 20), MatEmpty);
    EXPECT_EQ(t.cellAt(25, 35, 10), MatEmpty);      // door on the z0 face
    EXPECT_EQ(t.cellAt(25, 35, 35), MatBrick);
    EXPECT_FLOAT_EQ(spot.point.y, 45.0f * 0.25f - 8.0f);
    EXPECT_FLOAT_EQ(spot.point.x, 25.5f * 0.25f - 120.0f);
    EXPECT_EQ(spot.floors, 1.0f);
    EXPECT_EQ(t.cellAt(0, 0, 0), MatEmpty);         // the builder leaves bedrock alone
}

// ---------------------------------------------------------------------------
// The World's set-ups of the seeded maps
// ---------------------------------------------------------------------------
using SeededWorldMaps = HeadlessWorld;

TEST_F(SeededWorldMaps, ForestKindsBuildTimeThemselvesAndSetTheNight) {
    // The night forest is lit by the flashlight alone and has nobody in it.
    struct Case {
        int kind;
        bool flashlight;
        size_t people;
    };
    for (const Case c : {Case{3, false, 5}, Case{6, true, 0}}) {
        const std::string out = captured([&] { world->newGame(c.kind, false); });
        EXPECT_NE(out.find("Bosque: semilla "), std::string::npos) << out;
        EXPECT_NE(out.find("Bosque generado en "), std::string::npos) << out;
        EXPECT_EQ(world->terrain.nx, 800);
        EXPECT_EQ(world->player.flashlightOn, c.flashlight) << c.kind;
        EXPECT_FLOAT_EQ(world->scenario.halfMapSize, 94.0f);
        EXPECT_NEAR(world->scenario.spawnPoint.y, world->terrain.heightAt(0.0f, 0.0f) + 0.05f, 1e-4f);
        const float wind = glm::length(world->scenario.wind);
        EXPECT_GE(wind, 0.4f - 1e-4f);
        EXPECT_LE(wind, 1.5f + 1e-4f);
        EXPECT_TRUE(world->water.active) << c.kind;  // the lakes became water
        EXPECT_EQ(world->people.list.size(), c.people) << c.kind;
        for (const TerrainChunk& chunk : world->terrain.chunks) ASSERT_FALSE(chunk.collisionDirty);
    }
}

TEST_F(SeededWorldMaps, UrbanBlockPlacesPumpsFountainAndLamps) {
    world->newGame(10, false);
    EXPECT_EQ(world->terrain.nx, 320);
    EXPECT_EQ(world->scenario.fuelPumpsPlaced, 4);
    EXPECT_EQ(world->scenario.stationPosition, world->terrain.stationPos);
    EXPECT_EQ(world->scenario.streetLamps.size(), 108u);
    EXPECT_EQ(world->scenario.spawnPoint, glm::vec3(0.0f, 0.05f, 13.0f));
    EXPECT_FLOAT_EQ(world->scenario.halfMapSize, 38.0f);
    EXPECT_TRUE(world->water.active);
    int pumps = 0;
    for (const VoxelObjectPtr& o : world->objects) {
        if (!o || !o->fuelFire) continue;
        ++pumps;
        EXPECT_TRUE(o->explosive);
        EXPECT_FLOAT_EQ(o->explosionPower, 1.5f);
    }
    EXPECT_EQ(pumps, 4);

    // The fountain holds 0.9 m of water over its basin floor, up to its stone rim.
    EXPECT_NEAR(world->water.level, 0.15f, 1e-4f);
    EXPECT_NEAR(world->water.depthAt(1.5f, 0.0f), 0.9f, 1e-3f);
    EXPECT_TRUE(world->water.hasWaterAt(0.0f, 2.6f));
    EXPECT_FALSE(world->water.hasWaterAt(0.0f, 3.2f));
    EXPECT_FALSE(world->water.hasWaterAt(5.0f, 0.0f));

    // Seventeen pedestrians; with the zombies setting on the last three are zombies.
    ASSERT_TRUE(world->options.zombieCrowds);
    ASSERT_EQ(world->people.list.size(), 17u);
    for (size_t n = 0; n < world->people.list.size(); ++n)
        EXPECT_EQ(world->people.list[n]->isZombie, n >= 14) << "pedestrian " << n;

    // The next map forgets the block's lists.
    world->newGame(2, false);
    EXPECT_TRUE(world->terrain.roofSpots.empty());
    EXPECT_TRUE(world->terrain.fuelPumps.empty());
    EXPECT_EQ(world->scenario.fuelPumpsPlaced, 0);
}

TEST_F(SeededWorldMaps, VillageStartsOnItsFirstStreetPointOverAFarDesertFloor) {
    world->newGame(13, false);
    EXPECT_EQ(world->terrain.nx, 480);
    ASSERT_FALSE(world->terrain.streetPoints.empty());
    EXPECT_EQ(world->scenario.spawnPoint, world->terrain.streetPoints.front() + glm::vec3(0.0f, 0.05f, 0.0f));
    EXPECT_FLOAT_EQ(world->scenario.halfMapSize, 59.0f);
    // Four lit boxes ring the grid out to 450 m, tops just under the sand; none
    // reaches under the grid, and together they cover the rest of the square.
    ASSERT_EQ(world->scenario.staticInstances.size(), 4u);
    float area = 0.0f;
    for (const ModelInstance& floor : world->scenario.staticInstances) {
        const glm::vec3 centre(floor.model[3]), size(floor.model[0][0], floor.model[1][1], floor.model[2][2]);
        EXPECT_NEAR(centre.y + 0.5f * size.y, -0.04f, 1e-5f);
        const bool beyondX = std::abs(centre.x) - 0.5f * size.x >= 60.0f - 1e-3f;
        const bool beyondZ = std::abs(centre.z) - 0.5f * size.z >= 60.0f - 1e-3f;
        EXPECT_TRUE(beyondX || beyondZ) << centre.x << " " << centre.z;
        EXPECT_LE(std::abs(centre.x) + 0.5f * size.x, 450.0f + 1e-3f);
        EXPECT_LE(std::abs(centre.z) + 0.5f * size.z, 450.0f + 1e-3f);
        EXPECT_FLOAT_EQ(floor.color.a, 1.0f);
        area += size.x * size.z;
    }
    EXPECT_NEAR(area, 900.0f * 900.0f - 120.0f * 120.0f, 1.0f);
}

TEST_F(SeededWorldMaps, BattlefieldsBuildThroughTheWorldWithEveryChunkMeshed) {
    TrenchLayout trench;
    world->buildTrenchMap(trench);
    EXPECT_EQ(world->terrain.nx, 640);
    EXPECT_GE(world->terrain.seed, 1);
    EXPECT_LE(world->terrain.seed, 1000000);
    EXPECT_EQ(trench.firingPositions[0].size(), 16u);
    for (const TerrainChunk& chunk : world->terrain.chunks) ASSERT_FALSE(chunk.meshDirty);

    WarLayout war;
    world->buildWarMap(war);
    EXPECT_EQ(world->terrain.nx, 960);
    EXPECT_FALSE(war.roofSpots.empty());
    for (const TerrainChunk& chunk : world->terrain.chunks) ASSERT_FALSE(chunk.meshDirty);
}
