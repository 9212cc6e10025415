// The open desert: columns are pure in seed and coordinates, the border is bare
// rock hills, the roads are dashed down the centre lines, sites follow their
// rules and their pads are flat, and the desert streams around a walking player.
#include <gtest/gtest.h>

#include <cmath>

#include "terrain/DesertMap.h"
#include "terrain_fixture.h"

namespace {

constexpr int32_t kWorld = 512 * 32;
constexpr int32_t kNy = 96;

std::vector<uint8_t> desertColumn(uint32_t seed, int32_t cx, int32_t cz) {
    std::vector<uint8_t> column(size_t(kNy) * 1024, 0);
    fillDesertColumn(seed, kWorld, kNy, cx, cz, column.data());
    return column;
}

uint8_t at(const std::vector<uint8_t>& column, int lx, int y, int lz) {
    return column[size_t(y) * 1024 + size_t(lz) * 32 + size_t(lx)];
}

// Highest solid y of a voxel column of a generated column.
int topOf(const std::vector<uint8_t>& column, int lx, int lz) {
    for (int y = kNy - 1; y >= 0; --y)
        if (at(column, lx, y, lz) != 0) return y;
    return -1;
}

} // namespace

TEST(StreamedDesert, AColumnGeneratedTwiceIsIdentical) {
    const int32_t columns[][2] = {{256, 256}, {3, 200}, {100, 100}, {511, 0}, {300, 77}};
    for (const auto& c : columns) {
        EXPECT_EQ(desertColumn(42, c[0], c[1]), desertColumn(42, c[0], c[1])) << c[0] << "," << c[1];
    }
    EXPECT_NE(desertColumn(42, 100, 100), desertColumn(43, 100, 100));
}

TEST(StreamedDesert, BorderBandIsBareRockAndGroundStaysInRange) {
    // Columns along a line from the border inwards.
    for (int32_t cx = 0; cx < 256; cx += 3) {
        const std::vector<uint8_t> column = desertColumn(7, cx, 180);
        for (int lx = 0; lx < 32; lx += 5) {
            const int x = cx * 32 + lx;
            const int top = topOf(column, lx, 9);
            EXPECT_GE(top, 2);
            EXPECT_LE(top, 90);
            EXPECT_EQ(at(column, lx, 0, 9), MatBedrock);
            if (x >= 320) continue;
            for (int y = 1; y <= top; ++y) ASSERT_EQ(at(column, lx, y, 9), MatStone) << "x " << x << " y " << y;
        }
    }
    // The last voxels before the border rise far above the plain.
    bool rock = false;
    EXPECT_GT(desertHeight(2, 8000, 7, kWorld, rock), 24.0f + 55.0f);
    EXPECT_TRUE(rock);
}

TEST(StreamedDesert, RoadsAreDashedDownTheCentreLines) {
    const int32_t half = kWorld / 2;  // 8192: the centre line x = 8192 runs along z
    for (int32_t z = 4000; z < 4064; ++z) {
        const std::vector<uint8_t> column = desertColumn(9, half / 32, z / 32);
        const int lz = z % 32;
        const int top = topOf(column, 0, lz);
        EXPECT_EQ(top, 24) << "the corridor is levelled";
        EXPECT_EQ(at(column, 0, top, lz), (z / 8) % 2 == 0 ? MatPaint : MatAsphalt) << z;
    }
    // Across the road at z = 4000: asphalt to 15 voxels either side, then sand or stone.
    for (int32_t offset : {-16, -15, -1, 1, 15, 16}) {
        const int32_t x = half + offset;
        const std::vector<uint8_t> column = desertColumn(9, x / 32, 4000 / 32);
        const int lx = x % 32, lz = 4000 % 32;
        const uint8_t surface = at(column, lx, topOf(column, lx, lz), lz);
        if (std::abs(offset) <= 15) EXPECT_EQ(surface, MatAsphalt) << offset;
        else EXPECT_TRUE(surface == MatSand || surface == MatStone) << offset;
    }
}

TEST(StreamedDesert, SitesFollowTheirRulesAndStandOnFlatPads) {
    const uint32_t seed = 1234;
    int found = 0;
    for (int32_t cz = 0; cz < 16; ++cz) {
        for (int32_t cx = 0; cx < 16; ++cx) {
            DesertSite site;
            const bool has = findDesertSite(seed, kWorld, cx, cz, site);
            if (cx == 0 || cz == 0 || cx == 15 || cz == 15) {
                EXPECT_FALSE(has) << "outer ring " << cx << "," << cz;
                continue;
            }
            if (!has) {
                EXPECT_EQ(site.kind, 0);
                continue;
            }
            ++found;
            EXPECT_GE(site.kind, 1);
            EXPECT_LE(site.kind, 3);
            EXPECT_GE(std::abs(site.sx - kWorld / 2), 160);
            EXPECT_GE(std::abs(site.sz - kWorld / 2), 160);
            EXPECT_GE(site.sx, 1024 * cx + 256);
            EXPECT_LT(site.sx, 1024 * cx + 768);
            bool rock = false;
            desertHeight(site.sx, site.sz, seed, kWorld, rock);
            EXPECT_FALSE(rock);
            if (found > 3) continue;
            // The ground under every voxel column within 96 voxels is the site height
            // (a structure may stand on it): the layer sy is solid and sy - 1 is too.
            for (int32_t dz = -90; dz <= 90; dz += 15)
                for (int32_t dx = -90; dx <= 90; dx += 15) {
                    if (dx * dx + dz * dz >= 96 * 96) continue;
                    const int32_t x = site.sx + dx, z = site.sz + dz;
                    const std::vector<uint8_t> column = desertColumn(seed, x / 32, z / 32);
                    const int top = std::max(site.sy, 2);
                    EXPECT_NE(at(column, x % 32, top - 1, z % 32), 0);
                    const uint8_t m = at(column, x % 32, top, z % 32);
                    EXPECT_TRUE(m == MatSand || m == MatGrass || m == MatTile || m == MatStone) << int(m);
                }
        }
    }
    EXPECT_GT(found, 10) << "most inner cells have a site";

    Terrain terrain;
    terrain.generateDesert(seed, 512);
    int32_t kind = -1;
    DesertSite site;
    for (int32_t cz = 1; cz < 15; ++cz)
        for (int32_t cx = 1; cx < 15; ++cx) {
            const bool has = terrain.desertSite(cx, cz, site, kind);
            const glm::vec3 p = terrain.desertSitePoint(cx, cz, kind);
            if (!has) {
                EXPECT_EQ(kind, 0);
                EXPECT_EQ(p, glm::vec3(0.0f));
                continue;
            }
            EXPECT_FLOAT_EQ(p.x, (float(site.sx) + 0.5f) * 0.25f - 2048.0f);
            EXPECT_FLOAT_EQ(p.y, float(site.sy + 1) * 0.25f - 6.0f);
        }
    DesertSite none;
    EXPECT_FALSE(terrain.desertSite(0, 5, none, kind));
    EXPECT_EQ(kind, 0);
}

TEST(StreamedDesert, StreamsAroundAWalkingPlayer) {
    Physics physics;
    ASSERT_TRUE(physics.init());
    Terrain terrain;
    terrain.uploadMeshes = false;
    terrain.generateDesert(77, 512);
    EXPECT_EQ(terrain.origin, glm::vec3(-2048.0f, -6.0f, -2048.0f));
    EXPECT_TRUE(terrain.glassIsStructural);
    const glm::vec3 start(2.0f, 0.3f, 2.0f);
    terrain.streamAround(physics, start, 1048576);
    terrain.updateChunks(physics, 1048576, 1048576);
    EXPECT_EQ(terrain.pendingColumns, 0);
    EXPECT_EQ(terrain.columnLoads, 28 * 28);
    // The start stands on the road crossing, level with the street.
    EXPECT_FLOAT_EQ(terrain.groundBelow(start + glm::vec3(0.0f, 3.0f, 0.0f)), 0.25f);

    // A crater by the start survives walking 30 columns away and back, byte for byte.
    std::vector<RemovedVoxel> removed;
    terrain.carveSphere(start, 1.5f, removed);
    ASSERT_FALSE(removed.empty());
    const glm::ivec3 c = terrain.worldToCell(start);
    auto snapshot = [&] {
        std::vector<uint8_t> bytes;
        for (int y = 0; y < terrain.ny; ++y)
            for (int z = c.z - 8; z <= c.z + 8; ++z)
                for (int x = c.x - 8; x <= c.x + 8; ++x) bytes.push_back(terrain.cellAt(x, y, z));
        return bytes;
    };
    const std::vector<uint8_t> carved = snapshot();
    for (int k = 1; k <= 30; ++k) terrain.streamAround(physics, start + glm::vec3(8.0f * k, 0.0f, 0.0f), 1048576);
    EXPECT_EQ(terrain.cellAt(c.x, c.y, c.z), 0) << "not resident: reads as air";
    for (int k = 29; k >= 0; --k) terrain.streamAround(physics, start + glm::vec3(8.0f * k, 0.0f, 0.0f), 1048576);
    EXPECT_EQ(snapshot(), carved);
    terrain.updateChunks(physics, 1048576, 1048576);

    // Walk 60 m east at 5 m/s, one frame at a time, streaming 8 columns a frame.
    glm::vec3 p = start;
    for (int frame = 0; frame < 720; ++frame) {
        p.x += 5.0f / 60.0f;
        terrain.streamAround(physics, p, 8);
        terrain.updateChunks(physics, 3, 10);
    }
    EXPECT_EQ(terrain.pendingColumns, 0);
    EXPECT_GT(terrain.columnLoads, 28 * 28);
    EXPECT_GT(terrain.heightAt(p.x, p.z), -6.0f) << "ground under the player";
    const TerrainChunk& under = terrain.chunks[size_t(terrain.chunkIndexOf(
        terrain.worldToCell(p).x / 32, 0, terrain.worldToCell(p).z / 32))];
    EXPECT_NE(under.bodyId, kInvalidBodyId);
    terrain.clearChunks(physics);
    EXPECT_EQ(physics.bodyCount(), 0);
    physics.shutdown();
}
