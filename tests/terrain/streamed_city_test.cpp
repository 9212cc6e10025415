// The streamed city: block cells and streets, the turned library blocks, street
// paint, the border wall, the city's queries and facade colours, and the city
// streaming around a walking player.
#include <gtest/gtest.h>

#include <cmath>

#include "terrain_fixture.h"

namespace {

constexpr int32_t kNy = 96;

// One city of 40 blocks shared by the tests: building the library is the slow part.
Terrain& city() {
    static Terrain* t = [] {
        auto* terrain = new Terrain();
        terrain->uploadMeshes = false;
        terrain->generateMetro(4711, 40);
        return terrain;
    }();
    return *t;
}

std::vector<uint8_t> cityColumn(int32_t cx, int32_t cz) {
    Terrain& t = city();
    std::vector<uint8_t> column(size_t(kNy) * 1024, 0);
    t.generator(cx, cz, column.data());
    return column;
}

// The byte of world voxel (x, y, z) as the generator makes it.
uint8_t cityVoxel(int32_t x, int32_t y, int32_t z) {
    const std::vector<uint8_t> column = cityColumn(x / 32, z / 32);
    return column[size_t(y) * 1024 + size_t(z % 32) * 32 + size_t(x % 32)];
}

} // namespace

TEST(StreamedCity, WorldShapeAndDeterminism) {
    Terrain& t = city();
    EXPECT_TRUE(t.streamed);
    EXPECT_EQ(t.worldColumns, 130);
    EXPECT_EQ(t.nx, 4160);
    EXPECT_EQ(t.ny, 96);
    EXPECT_EQ(t.floorDepth, 2);
    EXPECT_EQ(t.origin, glm::vec3(-520.0f, -0.5f, -520.0f));
    EXPECT_FALSE(t.glassIsStructural);
    ASSERT_TRUE(t.cityLibrary);
    ASSERT_EQ(t.cityLibrary->size(), 17u);

    // The same seed builds the same library and the same columns. Its blocks pass
    // their support check: a block may keep a weak spot (and report it), but a
    // builder or check fault shows as a report for nearly every building block.
    Terrain again;
    testing::internal::CaptureStdout();
    again.generateMetro(4711, 40);
    const std::string report = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = report.find("Ciudad: la manzana "); at != std::string::npos; at = report.find("Ciudad:", at + 1)) ++lines;
    EXPECT_LT(lines, 3u) << report;
    for (size_t i = 0; i < 17; ++i) {
        EXPECT_EQ((*again.cityLibrary)[i].columns, (*t.cityLibrary)[i].columns) << i;
        EXPECT_EQ((*again.cityLibrary)[i].palette, (*t.cityLibrary)[i].palette) << i;
    }
    for (const int32_t c : {5, 40, 64, 100}) {
        std::vector<uint8_t> a(size_t(kNy) * 1024, 0), b(size_t(kNy) * 1024, 0);
        t.generator(c, c + 3, a.data());
        again.generator(c, c + 3, b.data());
        EXPECT_EQ(a, b) << c;
        EXPECT_EQ(a, cityColumn(c, c + 3)) << "generated twice";
    }
}

TEST(StreamedCity, BlockInteriorsShowTheirTurnedLibraryBlock) {
    Terrain& t = city();
    int32_t index = 0, lx = 0, lz = 0;
    EXPECT_TRUE(t.cityBlockAt(104 * 7 + 16, 104 * 7 + 40, index, lx, lz)) << "first interior column";
    EXPECT_FALSE(t.cityBlockAt(104 * 7 + 15, 104 * 7 + 40, index, lx, lz)) << "street";
    EXPECT_FALSE(t.cityBlockAt(104 * 7 + 88, 104 * 7 + 40, index, lx, lz)) << "street";
    EXPECT_FALSE(t.cityBlockAt(-1, 40, index, lx, lz));

    // Rotation 1: library column (0, 0) shows at block-local (71, 0); a library
    // point (x, z) lands at (71 - z, x).
    int32_t x = 71, z = 0;
    cityLocalToLibrary(1, x, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 0);
    x = 10, z = 3;
    cityLibraryToLocal(1, x, z);
    EXPECT_EQ(x, 68);
    EXPECT_EQ(z, 10);
    for (int r = 0; r < 4; ++r) {
        int32_t px = 13, pz = 57;
        cityLibraryToLocal(r, px, pz);
        cityLocalToLibrary(r, px, pz);
        EXPECT_EQ(px, 13);
        EXPECT_EQ(pz, 57);
    }

    // Every interior voxel column of a few blocks equals its library column.
    for (const auto& b : {glm::ivec2(3, 4), glm::ivec2(10, 2), glm::ivec2(20, 21), glm::ivec2(33, 9)}) {
        const CityBlockChoice choice = cityBlockChoice(4711, b.x, b.y);
        const CityLibraryBlock& block = (*t.cityLibrary)[size_t(choice.index)];
        for (int32_t localZ = 0; localZ < 72; localZ += 7) {
            for (int32_t localX = 0; localX < 72; localX += 5) {
                const int32_t wx = 104 * b.x + 16 + localX, wz = 104 * b.y + 16 + localZ;
                int32_t libX = localX, libZ = localZ;
                cityLocalToLibrary(choice.rotation, libX, libZ);
                ASSERT_TRUE(t.cityBlockAt(wx, wz, index, lx, lz));
                EXPECT_EQ(index, choice.index);
                EXPECT_EQ(lx, libX);
                EXPECT_EQ(lz, libZ);
                const std::vector<uint8_t> column = cityColumn(wx / 32, wz / 32);
                EXPECT_EQ(column[size_t(1) * 1024 + size_t(wz % 32) * 32 + size_t(wx % 32)], MatAsphalt);
                for (int32_t l = 0; l < block.height; ++l) {
                    const uint8_t m = block.columns[size_t(libZ * 72 + libX) * size_t(block.height) + size_t(l)];
                    ASSERT_EQ(column[size_t(l + 2) * 1024 + size_t(wz % 32) * 32 + size_t(wx % 32)], m);
                }
            }
        }
    }
}

TEST(StreamedCity, StreetsCarryDashesAndCrossingsAndTheBorderIsAWall) {
    // A street along z at the cell border x = 104 * 5: dashes 8 voxels long.
    const int32_t x = 104 * 5, bz = 6;
    for (int32_t z = 104 * bz + 16; z < 104 * bz + 88; ++z) {
        const uint8_t m = cityVoxel(x, 1, z);
        const int32_t lz = z % 104 - 16;
        const int32_t end = std::min(lz, 71 - lz);
        if (end >= 1 && end <= 5) continue;  // the crossing
        EXPECT_EQ(m, (z / 8) % 2 == 0 ? MatPaint : MatAsphalt) << z;
    }
    // A crossing: every other 2-voxel band across the street, 5 voxels from the block end.
    const int32_t zc = 104 * bz + 16 + 3;
    for (int32_t xs = 104 * 5 + 1; xs < 104 * 5 + 16; ++xs)
        EXPECT_EQ(cityVoxel(xs, 1, zc), (xs / 2) % 2 == 0 ? MatPaint : MatAsphalt) << xs;
    EXPECT_EQ(cityVoxel(104 * 5 + 3, 1, 104 * bz + 16 + 7), MatAsphalt) << "past the crossing";
    // Intersections carry no paint.
    for (int32_t k = -10; k < 10; ++k) {
        EXPECT_EQ(cityVoxel(104 * 5 + k, 1, 104 * bz + 5), MatAsphalt);
        EXPECT_EQ(cityVoxel(104 * 5 + k, 1, 104 * bz), MatAsphalt);
    }
    // Only the street layer above the bedrock.
    EXPECT_EQ(cityVoxel(x, 0, 104 * bz + 40), MatBedrock);
    EXPECT_EQ(cityVoxel(x, 2, 104 * bz + 40), 0);

    // The border wall: 6 voxels thick, 39 high, concrete on bedrock.
    for (int32_t wx : {0, 5, 4154, 4159}) {
        EXPECT_EQ(cityVoxel(wx, 0, 500), MatBedrock);
        EXPECT_EQ(cityVoxel(wx, 1, 500), MatConcrete);
        EXPECT_EQ(cityVoxel(wx, 39, 500), MatConcrete);
        EXPECT_EQ(cityVoxel(wx, 40, 500), 0);
        EXPECT_EQ(cityVoxel(500, 39, wx), MatConcrete);
    }
    EXPECT_EQ(cityVoxel(6, 2, 500), 0);
    EXPECT_EQ(cityVoxel(4153, 2, 500), 0);
}

TEST(StreamedCity, QueriesPlacePathsRoofsAndLampsInTheWorld) {
    Terrain& t = city();
    const int32_t bx = 12, bz = 17;
    const CityBlockChoice choice = cityBlockChoice(4711, bx, bz);
    const CityLibraryBlock& block = (*t.cityLibrary)[size_t(choice.index)];
    std::vector<CityWorldPath> paths;
    t.cityBlockPaths(bx, bz, paths);
    ASSERT_EQ(paths.size(), block.paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        int32_t x = block.paths[i].startX, z = block.paths[i].startZ;
        cityLibraryToLocal(choice.rotation, x, z);
        EXPECT_FLOAT_EQ(paths[i].start.x, (float(104 * bx + 16 + x) + 0.5f) * 0.25f - 520.0f);
        EXPECT_FLOAT_EQ(paths[i].start.z, (float(104 * bz + 16 + z) + 0.5f) * 0.25f - 520.0f);
        EXPECT_FLOAT_EQ(paths[i].start.y, 0.25f);
        EXPECT_EQ(paths[i].kind, block.paths[i].kind);
    }
    std::vector<CityWorldRoofSpot> roofs;
    t.cityRoofSpots(bx, bz, roofs);
    ASSERT_EQ(roofs.size(), block.roofSpots.size());
    for (size_t i = 0; i < roofs.size(); ++i)
        EXPECT_FLOAT_EQ(roofs[i].point.y, -0.5f + float(block.roofSpots[i].y + 2) * 0.25f);

    // Outside the world: nothing.
    for (const auto& b : {glm::ivec2(-1, 3), glm::ivec2(40, 3), glm::ivec2(3, 40)}) {
        t.cityBlockPaths(b.x, b.y, paths);
        t.cityRoofSpots(b.x, b.y, roofs);
        EXPECT_TRUE(paths.empty());
        EXPECT_TRUE(roofs.empty());
    }

    // Lamps: four per block at 18.5 and 85.5 voxels, 21 voxels above the floor, within the radius.
    std::vector<glm::vec3> lamps;
    const glm::vec3 centre(1.5f, 0.05f, 1.5f);
    t.cityLampPoints(centre, 55.0f, lamps);
    ASSERT_FALSE(lamps.empty());
    for (const glm::vec3& p : lamps) {
        EXPECT_FLOAT_EQ(p.y, -0.5f + 21.0f * 0.25f);
        EXPECT_LT(std::hypot(p.x - centre.x, p.z - centre.z), 55.0f);
        const float vx = (p.x + 520.0f) / 0.25f, vz = (p.z + 520.0f) / 0.25f;
        const float ox = std::fmod(vx, 104.0f), oz = std::fmod(vz, 104.0f);
        EXPECT_TRUE(ox == 18.5f || ox == 85.5f) << ox;
        EXPECT_TRUE(oz == 18.5f || oz == 85.5f) << oz;
    }
    std::vector<glm::vec3> wide;
    t.cityLampPoints(centre, 120.0f, wide);
    EXPECT_GT(wide.size(), lamps.size());
}

TEST(StreamedCity, FacadesTakeTheirBlocksPaletteColour) {
    // A city of its own: streaming ends with clearChunks, which ends the map, and
    // the shared city must stay whole for the tests that run after this one.
    Terrain t;
    t.uploadMeshes = false;
    t.generateMetro(4711, 40);
    Physics physics;
    ASSERT_TRUE(physics.init());
    const glm::vec3 start(1.5f, 0.05f, 1.5f);
    t.streamAround(physics, start, 1048576);
    // Find a wall voxel with a palette entry near the start.
    bool checked = false;
    for (int32_t z = 2000; z < 2160 && !checked; ++z) {
        for (int32_t x = 2000; x < 2160 && !checked; ++x) {
            int32_t index = 0, lx = 0, lz = 0;
            if (!t.cityBlockAt(x, z, index, lx, lz)) continue;
            const uint8_t p = (*t.cityLibrary)[size_t(index)].palette[size_t(lz * 72 + lx)];
            if (p == 0) continue;
            for (int32_t y = 10; y < 16 && !checked; ++y) {
                const uint8_t m = t.cellAt(x, y, z);
                if (m != MatConcrete) continue;
                const glm::vec3 c = t.voxelColor(glm::ivec3(x, y, z), m);
                // Each channel is the palette colour scaled by one common factor.
                const glm::vec3 base[10] = {{0.86f, 0.8f, 0.66f}, {0.88f, 0.87f, 0.84f}, {0.87f, 0.76f, 0.45f},
                                            {0.82f, 0.58f, 0.48f}, {0.6f, 0.72f, 0.8f},   {0.62f, 0.76f, 0.66f},
                                            {0.7f, 0.7f, 0.72f},   {0.7f, 0.42f, 0.3f},   {0.78f, 0.6f, 0.62f},
                                            {0.76f, 0.68f, 0.56f}};
                const glm::vec3 ratio = c / base[(p - 1) % 10];
                EXPECT_NEAR(ratio.x, ratio.y, 1e-4f);
                EXPECT_NEAR(ratio.y, ratio.z, 1e-4f);
                EXPECT_GT(ratio.x, 0.86f * 0.94f - 1e-4f);
                checked = true;
            }
        }
    }
    EXPECT_TRUE(checked);
    t.clearChunks(physics);
    physics.shutdown();
}

TEST(StreamedCity, StreamsAroundAWalkingPlayer) {
    Physics physics;
    ASSERT_TRUE(physics.init());
    Terrain t;
    t.uploadMeshes = false;
    t.generateMetro(99, 40);
    const glm::vec3 start(1.5f, 0.05f, 1.5f);
    t.streamAround(physics, start, 1048576);
    t.updateChunks(physics, 1048576, 1048576);
    EXPECT_EQ(t.pendingColumns, 0);
    EXPECT_FLOAT_EQ(t.groundBelow(start + glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f) << "on the street at y = 0";
    glm::vec3 p = start;
    for (int frame = 0; frame < 600; ++frame) {
        p.z -= 5.0f / 60.0f;
        t.streamAround(physics, p, 4);
        t.updateChunks(physics, 3, 10);
        EXPECT_LE(t.pendingColumns, 28) << "one row behind at most";
    }
    // Standing still, the last row arrives within 7 frames.
    for (int frame = 0; frame < 7; ++frame) t.streamAround(physics, p, 4);
    EXPECT_EQ(t.pendingColumns, 0);
    EXPECT_GT(t.columnLoads, 28 * 28);
    t.clearChunks(physics);
    EXPECT_EQ(physics.bodyCount(), 0);
    physics.shutdown();
}

// The city's roof spots (where police marksmen post) are those of its resident
// columns and follow the ring as it moves; every roof within reach of the
// player is listed.
TEST(StreamedCity, RoofSpotsFollowTheResidentRing) {
    Physics physics;
    ASSERT_TRUE(physics.init());
    Terrain t;
    t.uploadMeshes = false;
    t.generateMetro(4711, 40);
    // Every library roof in a resident column, counted the long way.
    auto residentRoofs = [&t] {
        size_t n = 0;
        std::vector<CityWorldRoofSpot> spots;
        for (int32_t bz = 0; bz < 40; ++bz)
            for (int32_t bx = 0; bx < 40; ++bx) {
                t.cityRoofSpots(bx, bz, spots);
                for (const CityWorldRoofSpot& s : spots) {
                    const glm::ivec3 c = t.worldToCell(s.point);
                    n += t.isChunkColumnLoaded(c.x, c.z) ? 1 : 0;
                }
            }
        return n;
    };
    auto listedResident = [&t] {
        for (const RoofSpot& r : t.roofSpots) {
            const glm::ivec3 c = t.worldToCell(r.point);
            if (!t.isChunkColumnLoaded(c.x, c.z)) return false;
        }
        return true;
    };
    EXPECT_TRUE(t.roofSpots.empty()) << "nothing is resident before the first recentring";

    glm::vec3 p(1.5f, 0.05f, 1.5f);
    t.streamAround(physics, p, 1048576);
    ASSERT_FALSE(t.roofSpots.empty());
    EXPECT_EQ(t.roofSpots.size(), residentRoofs());
    EXPECT_TRUE(listedResident());
    const bool postWithinReach = std::any_of(t.roofSpots.begin(), t.roofSpots.end(), [&](const RoofSpot& r) {
        const float d = glm::length(glm::vec2(r.point.x - p.x, r.point.z - p.z));
        return d >= 18.0f && d <= 40.0f && r.floors >= 2.0f;
    });
    EXPECT_TRUE(postWithinReach) << "a marksman has a roof 18..40 m away";

    // 300 m east, a few columns a call: the list keeps to what is resident at every step.
    for (int frame = 0; frame < 400; ++frame) {
        p.x += 0.75f;
        t.streamAround(physics, p, 4);
        ASSERT_TRUE(listedResident()) << "frame " << frame;
    }
    for (int frame = 0; frame < 20; ++frame) t.streamAround(physics, p, 4);
    ASSERT_EQ(t.pendingColumns, 0);
    EXPECT_EQ(t.roofSpots.size(), residentRoofs());
    for (const RoofSpot& r : t.roofSpots) EXPECT_GT(r.point.x, 1.5f + 300.0f - 120.0f);

    // A map build empties the list.
    t.clearMapLists();
    EXPECT_TRUE(t.roofSpots.empty());
    t.clearChunks(physics);
    physics.shutdown();
}
