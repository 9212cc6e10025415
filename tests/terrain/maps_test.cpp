// Map builders: the hills, the flat test map, the demolition yard, custom-map
// terrain and the sample town, each pure in its inputs; and the World's map
// build by kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>
#include <limits>
#include <string>
#include <vector>

#include <sched.h>

#include "editors/maps/MapDoc.h"
#include "terrain/MapBuild.h"
#include "terrain_fixture.h"
#include "voxel/Random.h"
#include "world/world_test_support.h"

namespace {

// Folds the voxels into one number in storage order, so two grids that hold the same materials in
// different places also get different hashes. Only the voxels go in; size and origin need their
// own checks. The unsigned arithmetic wraps on overflow by definition.
uint64_t gridHash(const Terrain& t) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t v : t.voxels) h = (h ^ v) * 1099511628211ull;
    return h;
}

uint8_t at(const Terrain& t, int x, int y, int z) { return t.cellAt(x, y, z); }

// Height in layers of a column: one past its highest solid voxel.
int columnTop(const Terrain& t, int x, int z) {
    // Scans down from the top layer, so hollows below the surface don't lower the result. With the
    // topmost solid voxel in layer 31 it returns 32; a column with nothing solid gives 0.
    for (int y = t.ny - 1; y >= 0; --y)
        if (at(t, x, y, z) != 0) return y + 1;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Hills
// ---------------------------------------------------------------------------
class HillsMap : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because a grid of almost 19 million voxels is
    // costly to build for each test. The tests share it, so they read it through a const reference
    // and build their own Terrain when they need another seed.
    static void SetUpTestSuite() {
        hills = new Terrain();
        hills->uploadMeshes = false;
        hills->generateHills(1337);
    }
    // Clearing the pointer after the delete keeps a repeated run of the suite from finding a
    // dangling one before it is set up again.
    static void TearDownTestSuite() {
        delete hills;
        hills = nullptr;
    }
    static Terrain* hills;
};
Terrain* HillsMap::hills = nullptr;

TEST_F(HillsMap, SameSeedSameGridAnotherSeedAnotherGrid) {
    const Terrain& t = *hills;
    EXPECT_EQ(t.nx, 384);
    EXPECT_EQ(t.ny, 128);
    EXPECT_EQ(t.nz, 384);
    // One byte per voxel: 384 * 128 * 384 = 18874368.
    EXPECT_EQ(t.voxels.size(), 18874368u);
    // With 0.25 m voxels, 384 of them span 96 m, so -48 centres the map on x and z. The plain is
    // 32 layers high, 8 m, so starting at -8 puts its surface at 0 m.
    EXPECT_EQ(t.origin, glm::vec3(-48.0f, -8.0f, -48.0f));
    EXPECT_EQ(t.seed, 1337);
    EXPECT_FALSE(t.hasLakes);
    EXPECT_EQ(t.chunks.size(), 576u);

    Terrain again;
    again.uploadMeshes = false;
    again.generateHills(1337);
    EXPECT_EQ(gridHash(again), gridHash(t));
    // Generates into the object that already holds the map of seed 1337, so a rebuild in place is
    // covered as well.
    again.generateHills(1338);
    EXPECT_NE(gridHash(again), gridHash(t));
}

TEST_F(HillsMap, ThePlainIsGrassOverDirtOverStoneAtZeroMetres) {
    const Terrain& t = *hills;
    int checked = 0;
    for (int z = 0; z < t.nz; z += 7) {
        for (int x = 0; x < t.nx; x += 7) {
            const glm::vec3 c = t.voxelCenter(x, 0, z);
            // Only columns within 22 m of the centre count as plain here; the terrain further out
            // may rise.
            if (std::hypot(c.x, c.z) >= 22.0f) continue;
            ++checked;
            // Fatal on purpose: the probes below use the fixed layers 31 and 30, which mean grass
            // and first dirt only if the column is exactly 32 high.
            ASSERT_EQ(columnTop(t, x, z), 32) << x << "," << z;
            EXPECT_EQ(at(t, x, 31, z), MatGrass);
            EXPECT_EQ(at(t, x, 0, z), MatBedrock);
            // Counts dirt downwards from layer 30, just under the grass. Six to eleven layers are
            // 1.5 to 2.75 m. With six, layers 30 to 25 are dirt and the layer tested afterwards is
            // 24.
            int dirt = 0;
            while (at(t, x, 30 - dirt, z) == MatDirt) ++dirt;
            EXPECT_GE(dirt, 6) << x << "," << z;
            EXPECT_LE(dirt, 11) << x << "," << z;
            const uint8_t below = at(t, x, 30 - dirt, z);
            EXPECT_TRUE(below == MatStone || below == MatOre) << int(below);
        }
    }
    // Guards against a loop that skipped everything and so passed. Samples lie 1.75 m apart, and a
    // circle of 22 m radius holds about 1520 / 3.06, or some 496 of them.
    EXPECT_GT(checked, 400);  // every 7th column of the plain
    EXPECT_FLOAT_EQ(t.heightAt(0.0f, 0.0f), 0.0f);
}

TEST_F(HillsMap, ColumnsStayInsideTheGridAndHighTopsAreStone) {
    const Terrain& t = *hills;
    int high = 0, ore = 0;
    for (int z = 0; z < t.nz; ++z) {
        for (int x = 0; x < t.nx; ++x) {
            EXPECT_EQ(at(t, x, 0, z), MatBedrock);
            // The top layer must stay empty in every column, which shows that no hill is cut off
            // by the grid's ceiling.
            EXPECT_EQ(at(t, x, 127, z), 0);
            const int top = columnTop(t, x, z);
            // top is one past the surface voxel, so top - 1 is its layer. Layer 94 starts at -8 +
            // 94 * 0.25 = 15.5 m.
            if (top - 1 >= 94) {  // surface above 15.5 m: over 15 m high
                ++high;
                EXPECT_EQ(at(t, x, top - 1, z), MatStone) << x << "," << z;
            }
            // Looks for ore in only 24 of the 384 x positions to keep the scan short. It starts at
            // layer 1, since layer 0 is bedrock.
            if (x % 16 == 0) {
                for (int y = 1; y < top; ++y) ore += at(t, x, y, z) == MatOre;
            }
        }
    }
    EXPECT_GT(high, 0);  // the hills do rise that far
    EXPECT_GT(ore, 0);
}

// ---------------------------------------------------------------------------
// Rows shared out over the usable processors
// ---------------------------------------------------------------------------
// A run held to one processor (taskset, a container's share) builds its map rows
// on the calling thread alone; with the whole machine every row still runs once.
TEST(MapRows, ShareRowsOnlyOverTheProcessorsTheRunMayUse) {
    // Keeps the processor mask the test started with; it is needed later to undo the restriction
    // and to know how many processors to expect.
    cpu_set_t whole;
    ASSERT_EQ(sched_getaffinity(0, sizeof whole, &whole), 0);
    // Runs one row per element of visits and notes how often each row ran and on which threads.
    // Callers must reset both containers between runs, since it only adds to them.
    const auto countRows = [](std::vector<int>& visits, std::set<std::thread::id>& threads) {
        std::mutex mutex;
        // Rows may run on several threads at once, so one lock covers both the counters and the
        // set. The mutex lives on this stack frame and the results are read right after, so
        // forEachMapRow must not return before its last row is done.
        forEachMapRow(int32_t(visits.size()), [&](int32_t k) {
            std::lock_guard<std::mutex> lock(mutex);
            ++visits[size_t(k)];
            threads.insert(std::this_thread::get_id());
        });
    };

    // Picks the first processor the run may use, not simply number 0, which a container may have
    // withheld; asking for a withheld one alone would make the call below fail.
    int first = 0;
    while (!CPU_ISSET(first, &whole)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // Process id 0 means the calling thread, so the limit applies to this thread and to threads it
    // starts from now on.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // Not fatal, so that a failure here still reaches the line that restores the mask.
    EXPECT_EQ(usableCores(), 1u);
    std::vector<int> visits(96, 0);
    std::set<std::thread::id> threads;
    countRows(visits, threads);
    // Restored before the results are judged, so that a failed check can't leave the following
    // tests held to one processor.
    ASSERT_EQ(sched_setaffinity(0, sizeof whole, &whole), 0);
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    // Counts the rows visited exactly once. A row that was skipped or run twice drops out, and the
    // total falls below 96.
    EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), 96);

    // The same process got 1 a moment ago, so usableCores has to look at the current mask each
    // time; a value remembered from the first call would fail here.
    EXPECT_EQ(usableCores(), unsigned(CPU_COUNT(&whole)));
    std::fill(visits.begin(), visits.end(), 0);
    threads.clear();
    countRows(visits, threads);
    EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), 96);
    // An upper limit only: a fast thread can take all the rows before another gets one, so fewer
    // threads than processors is a valid outcome.
    EXPECT_LE(threads.size(), size_t(CPU_COUNT(&whole)));
}

// ---------------------------------------------------------------------------
// Flat test map and custom-map terrain
// ---------------------------------------------------------------------------
TEST(FlatMap, WhiteFloorAtZeroOverConcreteAndBedrock) {
    Terrain t;
    t.uploadMeshes = false;
    // Set beforehand so that the check further down proves the generator clears it, which the
    // default value might hide.
    t.hasLakes = true;
    t.generateFlat();
    EXPECT_EQ(t.nx, 256);
    EXPECT_EQ(t.ny, 32);
    EXPECT_EQ(t.nz, 256);
    EXPECT_EQ(t.voxels.size(), 2097152u);
    // The map is 256 * 0.25 = 64 m wide and centred, hence -32. Layers 0 to 7 make 2 m, so a base
    // at -2 puts the floor's top at 0 m.
    EXPECT_EQ(t.origin, glm::vec3(-32.0f, -2.0f, -32.0f));
    EXPECT_FALSE(t.hasLakes);
    // Two opposite corners and one inner column; the second component of each pair is z.
    for (const glm::ivec2 c : {glm::ivec2(0, 0), glm::ivec2(128, 77), glm::ivec2(255, 255)}) {
        EXPECT_EQ(at(t, c.x, 0, c.y), MatBedrock);
        for (int y = 1; y <= 6; ++y) EXPECT_EQ(at(t, c.x, y, c.y), MatConcrete);
        EXPECT_EQ(at(t, c.x, 7, c.y), MatWhiteFloor);
        EXPECT_EQ(at(t, c.x, 8, c.y), 0);
    }
    EXPECT_FLOAT_EQ(t.heightAt(12.0f, 10.0f), 0.0f);
}

TEST(CustomMapTerrain, DocumentSizeGivesTheGridBetween160And1280Voxels) {
    struct Case {
        float size;
        int voxels;
    };
    // Metres times four, rounded to the nearest multiple of 32, then kept within 160 to 1280: 83 m
    // is 332 voxels and goes down to 320, 85 m is 340 and goes up to 352. A size that isn't finite
    // gives the smallest map, so infinity does not end up at 1280 as 500 m does.
    const Case cases[] = {{80.0f, 320}, {30.0f, 160}, {500.0f, 1280}, {83.0f, 320}, {85.0f, 352},
                          {-10.0f, 160}, {std::numeric_limits<float>::quiet_NaN(), 160},
                          {std::numeric_limits<float>::infinity(), 160}};
    for (const Case& c : cases) {
        Terrain t;
        t.uploadMeshes = false;
        t.hasLakes = true;
        MapDoc doc;
        doc.size = c.size;
        // Sand differs from the dirt beneath it, so the probes can tell the document's ground
        // layer from the fill.
        doc.ground = MatSand;
        t.buildFromMapDoc(doc);
        EXPECT_EQ(t.nx, c.voxels) << c.size;
        EXPECT_EQ(t.nz, c.voxels) << c.size;
        EXPECT_EQ(t.ny, 96);
        // Half the width in metres: 320 voxels give 40, so the origin is at -40 and the map stays
        // centred whatever its size.
        const float half = float(c.voxels) * 0.25f / 2.0f;
        EXPECT_EQ(t.origin, glm::vec3(-half, -2.0f, -half)) << c.size;
        EXPECT_FALSE(t.hasLakes);
        EXPECT_EQ(at(t, 5, 0, 5), MatBedrock);
        EXPECT_EQ(at(t, 5, 5, 5), MatDirt);
        EXPECT_EQ(at(t, 5, 7, 5), MatSand);
        EXPECT_EQ(at(t, 5, 8, 5), 0);
        EXPECT_FLOAT_EQ(t.heightAt(0.0f, 0.0f), 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Demolition yard
// ---------------------------------------------------------------------------
class DemolitionMap : public ::testing::Test {
protected:
    // Builds a fresh yard before each test, so a test may change the terrain or the list without
    // affecting the others.
    void SetUp() override {
        t.uploadMeshes = false;
        places.push_back(glm::vec3(99.0f));  // the generator starts the list afresh
        t.generateDemolition(places);
    }
    Terrain t;
    std::vector<glm::vec3> places;
};

TEST_F(DemolitionMap, FixedGridWithoutRandomDraws) {
    EXPECT_EQ(t.nx, 256);
    EXPECT_EQ(t.ny, 64);
    EXPECT_EQ(t.voxels.size(), 4194304u);
    EXPECT_EQ(t.origin, glm::vec3(-32.0f, -2.0f, -32.0f));
    EXPECT_EQ(t.seed, 4242);
    // The shared random state is copied before the second build and compared after it. Any draw by
    // the generator would change it, and with it whatever is rolled next in the game.
    const uint64_t stateBefore = rng();
    Terrain again;
    again.uploadMeshes = false;
    std::vector<glm::vec3> morePlaces;
    again.generateDemolition(morePlaces);
    EXPECT_EQ(rng(), stateBefore);
    EXPECT_EQ(gridHash(again), gridHash(t));
    // The fixture's list began with a stray entry and this one began empty, so equality also shows
    // that the stray entry is gone.
    EXPECT_EQ(morePlaces, places);
}

TEST_F(DemolitionMap, ElevenPlacesInOrderRoomsDecksAndTop) {
    // Order matters, as the zombies are chosen by index: four house rooms, ground floor first,
    // then three car park places below the deck, three on it and one on the top deck. Heights
    // follow from the layers: the first free layer above the storey slab is 22, and 22 * 0.25 - 2
    // = 3.5 m; layer 36 gives 7 m.
    const glm::vec3 want[11] = {{-17.875f, 0.0f, -9.875f}, {-13.875f, 0.0f, -9.875f}, {-17.875f, 3.5f, -9.875f},
                                {-13.875f, 3.5f, -9.875f}, {1.125f, 0.0f, -24.875f},  {6.875f, 0.0f, -19.125f},
                                {12.625f, 0.0f, -24.875f}, {1.125f, 3.5f, -24.875f},  {6.875f, 3.5f, -19.125f},
                                {12.625f, 3.5f, -24.875f}, {5.625f, 7.0f, -22.875f}};
    ASSERT_EQ(places.size(), 11u);
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(places[i], want[i]) << i;

    // Places 1, 4, 7 and 10 hold zombies, and no other.
    int zombies = 0;
    for (size_t j = 0; j < 11; ++j) zombies += demolitionPlaceHoldsZombie(j);
    EXPECT_EQ(zombies, 4);
    for (size_t j : {1u, 4u, 7u, 10u}) EXPECT_TRUE(demolitionPlaceHoldsZombie(j));
}

TEST_F(DemolitionMap, HouseWallsFloorsPartitionDoorsAndWindows) {
    struct Probe {
        int x, y, z;
        uint8_t material;
        const char* what;
    };
    // Coordinates are voxel indices, with height = layer * 0.25 - 2 m. Rooms start at layer 8 (0
    // m) and layer 22 (3.5 m). Many probes come in pairs on both sides of an edge: the front door
    // is open at layer 16 and brick at 17, so the opening is nine layers, 2.25 m, high.
    const Probe probes[] = {
        {30, 7, 30, MatGrass, "lawn"},            {30, 3, 30, MatDirt, "soil"},
        {30, 0, 30, MatBedrock, "bedrock"},       {60, 7, 80, MatTile, "ground floor"},
        {48, 8, 80, MatBrick, "west wall"},       {79, 19, 90, MatBrick, "east wall top"},
        {60, 20, 80, MatTile, "storey slab"},     {60, 21, 80, MatTile, "storey slab"},
        {60, 34, 80, MatConcrete, "roof"},        {60, 35, 80, MatConcrete, "roof"},
        {60, 36, 80, 0, "above the roof"},        {56, 10, 80, 0, "room"},
        {64, 10, 80, MatPlaster, "partition"},    {64, 10, 87, 0, "partition doorway"},
        {64, 17, 87, MatPlaster, "over the doorway"}, {64, 24, 80, MatPlaster, "upper partition"},
        {64, 24, 87, 0, "upper doorway"},         {56, 13, 72, 0, "window"},
        {56, 11, 72, MatBrick, "sill"},           {56, 17, 72, MatBrick, "lintel"},
        {48, 14, 95, 0, "west window"},           {56, 27, 102, 0, "upper window"},
        {63, 8, 103, 0, "front door"},            {63, 16, 102, 0, "front door top"},
        {63, 17, 102, MatBrick, "over the door"}, {63, 10, 72, MatBrick, "no back door"},
    };
    for (const Probe& p : probes) EXPECT_EQ(at(t, p.x, p.y, p.z), p.material) << p.what;
}

TEST_F(DemolitionMap, CarParkChimneyAndWall) {
    struct Probe {
        int x, y, z;
        uint8_t material;
        const char* what;
    };
    // Pairs of probes fix the extents here too. The parapet fills layers 36 to 39, 1 m; the
    // chimney ends with layer 51, 11 m above the lawn; the free-standing wall ends with layer 17,
    // 2.5 m up, and with x 144.
    const Probe probes[] = {
        {120, 8, 16, MatConcrete, "column"},     {143, 19, 39, MatConcrete, "column top"},
        {191, 10, 63, MatConcrete, "far column"}, {130, 10, 30, 0, "under the deck"},
        {150, 20, 40, MatConcrete, "lower deck"}, {150, 22, 40, 0, "on the lower deck"},
        {120, 25, 16, MatConcrete, "upper column"}, {150, 34, 40, MatConcrete, "top deck"},
        {150, 36, 16, MatBrick, "parapet"},      {191, 39, 40, MatBrick, "parapet"},
        {150, 40, 16, 0, "over the parapet"},    {150, 36, 40, 0, "on the top deck"},
        {160, 8, 104, MatBrick, "chimney"},      {165, 51, 109, MatBrick, "chimney top"},
        {160, 52, 104, 0, "over the chimney"},   {96, 8, 124, MatBrick, "wall"},
        {144, 17, 125, MatBrick, "wall end"},    {145, 8, 124, 0, "past the wall"},
        {120, 18, 124, 0, "over the wall"},      {120, 8, 126, 0, "behind the wall"},
    };
    for (const Probe& p : probes) EXPECT_EQ(at(t, p.x, p.y, p.z), p.material) << p.what;
    // Follows two columns in the middle of the shaft from the lawn layer to one layer above the
    // last brick, so a plug at any height would show.
    for (int y = 7; y <= 52; ++y) {
        const uint8_t want = y == 7 ? MatGrass : 0;  // the flue reaches the lawn and is open at the top
        EXPECT_EQ(at(t, 162, y, 106), want) << y;
        EXPECT_EQ(at(t, 163, y, 107), want) << y;
    }
}

// ---------------------------------------------------------------------------
// Sample town document
// ---------------------------------------------------------------------------
TEST(SampleTown, HousesAndSpawnPointsBySize) {
    struct Case {
        float size;
        size_t houses, elements;
    };
    // Plots lie 20 m apart with one row fewer than fits: 160 / 20 - 1 = 7, and 7 * 7 = 49 houses.
    // Each house has five elements and all plots but two add a spawn point, so 49 * 5 + 47 = 292.
    // At 20 m and below no plot is left and the document stays empty.
    const Case cases[] = {{160.0f, 49, 292}, {240.0f, 121, 724}, {320.0f, 225, 1348}, {20.0f, 0, 0}, {10.0f, 0, 0}};
    for (const Case& c : cases) {
        MapDoc doc;
        doc.hour = 3.0f;
        // Leftover elements and an odd hour stand for a document already in use; the builder must
        // discard them, not append to them.
        doc.elements.resize(4);
        makeLargeSampleMap(doc, c.size);
        EXPECT_EQ(doc.name, "Grande");
        EXPECT_FLOAT_EQ(doc.size, c.size);
        EXPECT_FLOAT_EQ(doc.hour, 15.5f);  // a new document's defaults
        EXPECT_EQ(doc.elements.size(), c.elements) << c.size;
        size_t roofs = 0, spawns = 0;
        for (const MapElement& e : doc.elements) {
            roofs += e.kind == MapElementKind::Slab;
            spawns += e.kind == MapElementKind::Spawn;
        }
        EXPECT_EQ(roofs, c.houses) << c.size;
        // Whatever is not one of a house's five elements must be a spawn point, so an element of
        // an unexpected kind would break this sum.
        EXPECT_EQ(spawns, c.elements - 5 * c.houses) << c.size;
    }
}

TEST(SampleTown, ElementsOfTheFirstPlots) {
    MapDoc doc;
    makeLargeSampleMap(doc, 160.0f);
    const MapElement& wall = doc.elements[0];
    EXPECT_EQ(wall.kind, MapElementKind::Wall);
    // The first plot starts 10 m inside the map's edge at -80. The house measures 9 m along x and,
    // as its roof shows, 7 m along z.
    EXPECT_EQ(wall.a, glm::vec3(-70.0f, 0.0f, -70.0f));
    EXPECT_EQ(wall.b, glm::vec3(-61.0f, 0.0f, -70.0f));
    EXPECT_FLOAT_EQ(wall.height, 2.75f);
    EXPECT_FLOAT_EQ(wall.thickness, 0.25f);
    EXPECT_EQ(wall.material, MatBrick);
    const MapElement& roof = doc.elements[4];
    EXPECT_EQ(roof.kind, MapElementKind::Slab);
    EXPECT_EQ(roof.a, glm::vec3(-70.0f, 3.0f, -70.0f));
    EXPECT_EQ(roof.b, glm::vec3(-61.0f, 3.0f, -63.0f));
    EXPECT_FLOAT_EQ(roof.height, 0.25f);
    EXPECT_EQ(roof.material, MatConcrete);
    // The first two plots have no spawn point; the third does, 3 m past its east wall.
    EXPECT_EQ(doc.elements[9].kind, MapElementKind::Slab);
    // Roofs at 4, 9 and 14 are exactly five apart, which leaves no room for a spawn point between
    // the first three houses.
    EXPECT_EQ(doc.elements[14].kind, MapElementKind::Slab);
    const MapElement& spawn = doc.elements[15];
    EXPECT_EQ(spawn.kind, MapElementKind::Spawn);
    // Plots advance along z first, so the third one starts at z = -70 + 2 * 20 = -30 while x is
    // still -70.
    EXPECT_EQ(spawn.a, glm::vec3(-70.0f + 12.0f, 0.0f, -30.0f + 3.0f));
    EXPECT_EQ(spawn.key, SpawnKey::Civilian);
}

// ---------------------------------------------------------------------------
// The World's map build
// ---------------------------------------------------------------------------
using WorldMaps = HeadlessWorld;

TEST_F(WorldMaps, KindsBuildTheirMapAndTurnThePlayer) {
    struct Case {
        int kind;
        bool wave;
        int32_t seed;  // 1337 hills, 4242 demolition, 0 flat, -1 a new one each build
        int nx;
        float yaw;
    };
    // The war and trench kinds build their battlefields for their own modes;
    // with the wave flag no battle runs and they fall back to the hills.
    const Case cases[] = {{2, false, 0, 256, 3.14159f},     {5, false, 4242, 256, 3.14159f},
                          {22, false, 1337, 384, 3.14159f}, {-1, false, 1337, 384, 3.14159f},
                          {15, true, 1337, 384, 3.14159f},  {16, true, 1337, 384, 3.14159f},
                          {15, false, -1, 960, 3.14159f},   {16, false, -1, 640, 3.14159f}};
    for (const Case& c : cases) {
        // Adds the wave flag to each failure message, since kinds 15 and 16 appear twice and the
        // kind alone would not tell the cases apart.
        SCOPED_TRACE(c.wave);
        // Turns, tilts and moves the player first, so that the checks below see a real reset and
        // not the values left by the previous case.
        world->player.yaw = 1.0f;
        world->player.pitch = 0.7f;
        world->player.velocity = glm::vec3(4.0f);
        world->newGame(c.kind, c.wave);
        if (c.seed >= 0) {
            EXPECT_EQ(world->terrain.seed, c.seed) << c.kind;
        }
        EXPECT_EQ(world->terrain.nx, c.nx) << c.kind;
        EXPECT_FLOAT_EQ(world->player.yaw, c.yaw) << c.kind;
        EXPECT_FLOAT_EQ(world->player.pitch, -0.1f) << c.kind;
        EXPECT_EQ(world->player.velocity, glm::vec3(0.0f));
        EXPECT_NEAR(glm::length(world->player.character->position() - world->scenario.spawnPoint), 0.0f, 1e-4f);
        // A new game leaves no navigation grid behind; it has to be built separately for the new
        // terrain.
        EXPECT_FALSE(world->scenario.navGrid.exists()) << c.kind;
        // Both flags must be down on every chunk: newGame finishes its collision and mesh work
        // before it returns, so nobody starts on ground that isn't solid yet.
        for (const TerrainChunk& chunk : world->terrain.chunks) {
            EXPECT_FALSE(chunk.collisionDirty);
            EXPECT_FALSE(chunk.meshDirty);
        }
    }
}

TEST_F(WorldMaps, HillsPlaceWallsPropsAndPrintTheirTimes) {
    world->options.zombieCrowds = false;
    // GoogleTest allows one capture of stdout at a time, so each capture must be closed by its
    // matching call before the next one starts.
    testing::internal::CaptureStdout();
    world->newGame(0, false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Terreno: generar "), std::string::npos) << out;
    EXPECT_NE(out.find(" ms, mallas+colision "), std::string::npos) << out;

    EXPECT_EQ(world->scenario.spawnPoint, glm::vec3(0.0f, 0.05f, 14.0f));
    EXPECT_FLOAT_EQ(world->scenario.halfMapSize, 30.0f);
    EXPECT_FALSE(world->player.flashlightOn);
    EXPECT_EQ(world->scenario.obstacleBoxes.size(), 13u);  // 3 walls, 5 pillars, 5 stacked crates
    // The boxes are stored in building order, walls first, so indices 3 to 7 are the five pillars.
    for (size_t i = 3; i < 8; ++i) {
        EXPECT_NEAR(world->scenario.obstacleBoxes[i].min.y, 0.0f, 1e-5f);
        EXPECT_NEAR(world->scenario.obstacleBoxes[i].max.y, 3.0f, 1e-5f);
    }
    ASSERT_EQ(world->scenario.staticInstances.size(), 3u);
    EXPECT_EQ(world->scenario.staticInstances[0].color, glm::vec4(0.62f, 0.6f, 0.56f, 1.0f));
    // Element [0][0] of the matrix is the x scale, which is the wall's length because the wall is
    // not turned.
    EXPECT_FLOAT_EQ(world->scenario.staticInstances[2].model[0][0], 12.0f);  // the long wall, 12 m
    EXPECT_EQ(world->scenario.extraBodies.size(), 3u);

    int pillars = 0, stacked = 0, loose = 0, barrels = 0;
    for (const VoxelObjectPtr& o : world->objects) {
        if (o->ownerPerson != nullptr || o->holder != nullptr) continue;  // the map's people
        EXPECT_EQ(o->tag.kind, BodyKind::VoxelObject);
        EXPECT_EQ(o->tag.owner, o.get());
        EXPECT_TRUE(world->physics.isValid(o->body));
        EXPECT_GT(o->registeredSolid, 0);
        // Barrels are recognised by their flag before any size is compared; the rest are told
        // apart by their voxel counts, such as 60 layers for a pillar.
        if (o->explosive) {
            ++barrels;
            EXPECT_TRUE(world->isDynamicBody(o->body));
        } else if (o->model.ny == 60) {
            ++pillars;
            EXPECT_TRUE(o->isStatic);
        } else if (o->model.nx == 16) {
            ++stacked;
            EXPECT_TRUE(o->isStatic);
        } else if (o->model.nx == 12) {
            ++loose;
            EXPECT_TRUE(world->isDynamicBody(o->body));
        }
    }
    EXPECT_EQ(pillars, 5);
    EXPECT_EQ(stacked, 5);
    EXPECT_EQ(loose, 8);
    EXPECT_EQ(barrels, 7);
    // Six civilians, two zombies (or civilians) and two soldiers.
    EXPECT_EQ(world->people.list.size(), 10u);
    EXPECT_FALSE(world->water.active);
    // Resets both counters itself, so it can be used again after the second new game.
    auto countPeople = [&](int& zombies, int& soldiers) {
        zombies = soldiers = 0;
        for (const PersonPtr& p : world->people.list) {
            zombies += p->isZombie ? 1 : 0;
            soldiers += p->role == 1 ? 1 : 0;
        }
    };
    int zombies = 0, soldiers = 0;
    countPeople(zombies, soldiers);
    EXPECT_EQ(zombies, 0);
    EXPECT_EQ(soldiers, 2);

    // With the zombies setting on, two of the eight civilians rise as zombies.
    world->options.zombieCrowds = true;
    testing::internal::CaptureStdout();
    world->newGame(0, false);
    testing::internal::GetCapturedStdout();
    // Still ten: the zombies replace civilians and don't come on top of them.
    EXPECT_EQ(world->people.list.size(), 10u);
    countPeople(zombies, soldiers);
    EXPECT_EQ(zombies, 2);
    EXPECT_EQ(soldiers, 2);
}

TEST_F(WorldMaps, FlatTestMapAndAMapWithoutLakesLeaveNoWater) {
    // Puts water, spawn points, lamps and wind into the world first, so that the empty values
    // below prove they were cleared.
    world->water.setupOpenSea(5.0f, 5.0f, 0.0f, 0.0f);
    world->scenario.mapSpawnPoints.assign(3, glm::vec3(1.0f));
    world->scenario.streetLamps.assign(2, glm::vec3(1.0f));
    world->scenario.wind = glm::vec3(3.0f, 0.0f, 0.0f);
    world->newGame(2, false);
    EXPECT_FALSE(world->water.active);
    EXPECT_TRUE(world->scenario.mapSpawnPoints.empty());
    EXPECT_TRUE(world->scenario.streetLamps.empty());
    EXPECT_EQ(world->scenario.wind, glm::vec3(0.0f));
    EXPECT_EQ(world->scenario.spawnPoint, glm::vec3(0.0f, 0.05f, 6.0f));
    EXPECT_FLOAT_EQ(world->scenario.halfMapSize, 28.0f);
    EXPECT_FLOAT_EQ(world->terrain.heightAt(0.0f, 0.0f), 0.0f);
    // Its one object is the body of its jeep, 12 m east and 10 m south, facing north.
    ASSERT_EQ(world->vehicles.size(), 1u);
    ASSERT_EQ(world->objects.size(), 1u);
    EXPECT_TRUE(world->objects[0]->vehicleBody);
    EXPECT_EQ(world->vehicles[0]->body, world->objects[0].get());
    // Column 3 of the transform is the body's position. The tolerance of 5 cm allows for small
    // differences in where the body rests.
    const glm::vec3 jeep = glm::vec3(world->physics.bodyTransform(world->vehicles[0]->bodyId)[3]);
    EXPECT_NEAR(jeep.x, 12.0f, 0.05f);
    EXPECT_NEAR(jeep.z, 10.0f, 0.05f);
    EXPECT_FLOAT_EQ(world->scenario.environment.hour, 12.0f);
}

TEST_F(WorldMaps, BarricadesBoughtOnOneMapDoNotCarryOverToTheNext) {
    world->weapons.barricadeStock = 3;
    // Placing moves one barricade from the stock to the list, 3 to 2. The checks are fatal because
    // the rest means nothing unless one is standing and some are left over.
    ASSERT_TRUE(world->placeBarricade());
    ASSERT_EQ(world->objectDamage.barricades.size(), 1u);
    ASSERT_EQ(world->weapons.barricadeStock, 2);

    world->newGame(2, false);
    EXPECT_TRUE(world->objectDamage.barricades.empty());
    EXPECT_EQ(world->weapons.barricadeStock, 0);
    EXPECT_FALSE(world->placeBarricade());  // nothing left to place on the new map
    EXPECT_TRUE(world->objectDamage.barricades.empty());
}

TEST_F(WorldMaps, DemolitionYardHasItsBarrelsAndPlaces) {
    // The yard's zombies are its own: the sandbox zombies setting leaves them be.
    world->options.zombieCrowds = false;
    world->newGame(5, false);
    EXPECT_EQ(world->scenario.mapSpawnPoints.size(), 11u);
    EXPECT_EQ(world->scenario.spawnPoint, glm::vec3(0.0f, 0.05f, 12.0f));
    int barrels = 0;
    for (const VoxelObjectPtr& o : world->objects) {
        // The yard's eleven people and its two parked vehicles.
        if (o->ownerPerson != nullptr || o->holder != nullptr || o->vehicleBody) continue;
        // With people, held things and vehicles skipped, every object left has to be a barrel; any
        // other prop on this map fails here.
        EXPECT_TRUE(o->explosive);
        EXPECT_FLOAT_EQ(o->explosionPower, 1.3f);
        EXPECT_TRUE(world->isDynamicBody(o->body));
        ++barrels;
    }
    EXPECT_EQ(barrels, 5);
    ASSERT_EQ(world->people.list.size(), 11u);
    // People are listed in the order of their places, so the remainder test picks 1, 4, 7 and 10,
    // the same places that demolitionPlaceHoldsZombie names.
    for (size_t j = 0; j < 11; ++j) EXPECT_EQ(world->people.list[j]->isZombie, j % 3 == 1) << "place " << j;
    EXPECT_TRUE(world->scenario.obstacleBoxes.empty());
    EXPECT_FLOAT_EQ(world->scenario.environment.hour, 17.2f);
}

TEST_F(WorldMaps, NavigationGridFollowsTerrainEdits) {
    world->buildNavGrid();
    // A reference, not a copy, so the later checks see the refreshed grid and then the removed
    // one.
    const NavGrid& grid = world->scenario.navGrid;
    ASSERT_TRUE(grid.exists());
    EXPECT_EQ(grid.cellsX, 128);  // the 64 m flat map
    EXPECT_FLOAT_EQ(grid.originX, -32.0f);
    // Cell 64 starts at -32 + 64 * 0.5 = 0 m, so its centre is at 0.25 m, exactly where the sphere
    // is carved below.
    EXPECT_TRUE(grid.isWalkable(64, 64));
    EXPECT_EQ(grid.builtForLayout, world->terrain.layoutVersion);

    std::vector<RemovedVoxel> removed;
    world->terrain.carveSphere(glm::vec3(0.25f, 0.0f, 0.25f), 1.0f, removed);
    ASSERT_FALSE(removed.empty());
    // The grid must be out of date at this point; otherwise the equality after the run would hold
    // without any refresh.
    ASSERT_NE(grid.builtForLayout, world->terrain.layoutVersion);
    run(20);  // a third of a second: one refresh
    EXPECT_EQ(grid.builtForLayout, world->terrain.layoutVersion);
    EXPECT_FALSE(grid.isWalkable(64, 64));  // the crater has no floor at 0 m

    world->newGame(2, false);
    EXPECT_FALSE(grid.exists());
}
