// The streamed column ring: residency after the set-up, recentring within the
// budget, changed columns kept across leaving and re-entering the ring (and the
// cache's bound), seams between columns, empty chunk levels, the rebuild radius
// and the height map.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>

#include "terrain_fixture.h"

using namespace terraintest;

namespace {

constexpr int kHeight = 64;

// A toy world: bedrock, stone up to a height that varies per voxel column, and a
// stone post in column (3, 3) at y = 25. Pure in the coordinates.
void toyColumn(int32_t cx, int32_t cz, uint8_t* column) {
    for (int lz = 0; lz < 32; ++lz)
        for (int lx = 0; lx < 32; ++lx) {
            const int x = cx * 32 + lx, z = cz * 32 + lz;
            const int top = 4 + (x * 7 + z * 3) % 9;
            for (int y = 0; y <= top; ++y) column[y * 1024 + lz * 32 + lx] = y == 0 ? MatBedrock : MatStone;
        }
    if (cx == 3 && cz == 3) column[25 * 1024 + 5 * 32 + 5] = MatStone;
}

class StreamedRing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(physics.init());
        terrain.uploadMeshes = false;
    }
    void TearDown() override {
        terrain.clearChunks(physics);
        EXPECT_EQ(physics.bodyCount(), 0);
        physics.shutdown();
    }
    // A world of `columns` columns and an n-column ring of the toy generator.
    void start(int columns, int ring) { terrain.initStreamed(columns, kHeight, ring, toyColumn, 2); }
    // The world point at the middle of column (x, z), ground level.
    glm::vec3 columnMiddle(int x, int z) const {
        return terrain.origin + glm::vec3((x * 32 + 16) * terrain.voxelSize, 2.5f, (z * 32 + 16) * terrain.voxelSize);
    }
    // A column as the generator makes it.
    static std::vector<uint8_t> generated(int cx, int cz) {
        std::vector<uint8_t> column(size_t(kHeight) * 1024, 0);
        toyColumn(cx, cz, column.data());
        return column;
    }
    int residentCount() const {
        int n = 0;
        for (const ColumnSlot& s : terrain.columnSlots) n += s.resident;
        return n;
    }
    Physics physics;
    Terrain terrain;
};

} // namespace

TEST_F(StreamedRing, SetUpFillsEveryInWorldColumnAndLeavesTheRestAir) {
    start(40, 8);
    // Near the world's corner: half the ring's columns would lie outside.
    terrain.streamAround(physics, columnMiddle(1, 1), 1048576);
    EXPECT_EQ(terrain.pendingColumns, 0);
    EXPECT_EQ(terrain.ringMinColumnX, -3);
    EXPECT_EQ(terrain.ringMinColumnZ, -3);
    std::set<std::pair<int, int>> resident;
    for (const ColumnSlot& s : terrain.columnSlots)
        if (s.resident) resident.insert({s.x, s.z});
    EXPECT_EQ(resident.size(), 25u) << "columns 0..4 on both axes";
    for (int z = 0; z <= 4; ++z)
        for (int x = 0; x <= 4; ++x) EXPECT_TRUE(resident.count({x, z})) << x << "," << z;
    EXPECT_EQ(terrain.columnLoads, 25);
    // Outside the world and outside the ring every read is air or the floor.
    EXPECT_EQ(terrain.cellAt(-1, 1, 10), 0);
    EXPECT_EQ(terrain.cellAt(5 * 32 + 1, 1, 10), 0) << "column 5 is beyond the ring";
    EXPECT_FLOAT_EQ(terrain.heightAt(columnMiddle(6, 1).x, columnMiddle(6, 1).z), terrain.origin.y);
    EXPECT_EQ(terrain.cellAt(10, 1, 10), MatStone);
}

TEST_F(StreamedRing, MovingOneColumnEastSwapsOneRowNearestFirstWithinTheBudget) {
    start(40, 8);
    terrain.streamAround(physics, columnMiddle(20, 20), 1048576);
    ASSERT_EQ(residentCount(), 64);
    const int loads = terrain.columnLoads;

    // One column east: the row x = 16 leaves, x = 24 enters; 3 per call.
    terrain.streamAround(physics, columnMiddle(21, 20), 3);
    EXPECT_EQ(terrain.pendingColumns, 5);
    EXPECT_EQ(terrain.columnLoads, loads + 3);
    // Nearest first: the new row's columns at z = 20, then 19 and 21 (order among equals free).
    std::set<int> loaded;
    for (const ColumnSlot& s : terrain.columnSlots)
        if (s.resident && s.x == 24) loaded.insert(s.z);
    EXPECT_EQ(loaded, (std::set<int>{19, 20, 21}));
    EXPECT_EQ(residentCount(), 64) << "each served slot swaps one column for another";

    terrain.streamAround(physics, columnMiddle(21, 20), 3);
    terrain.streamAround(physics, columnMiddle(21, 20), 3);
    EXPECT_EQ(terrain.pendingColumns, 0);
    EXPECT_EQ(terrain.columnLoads, loads + 8);
    for (const ColumnSlot& s : terrain.columnSlots) {
        EXPECT_TRUE(s.resident);
        EXPECT_GE(s.x, 17);
        EXPECT_LE(s.x, 24);
    }
}

TEST_F(StreamedRing, AChangedColumnComesBackExactlyAndUntouchedOnesAsGenerated) {
    start(60, 6);
    terrain.streamAround(physics, columnMiddle(4, 4), 1048576);
    terrain.rebuildStreamedChunks(physics, 1048576);
    const glm::ivec3 hole(3 * 32 + 10, 3, 3 * 32 + 10);
    const glm::ivec3 post(3 * 32 + 5, 25, 3 * 32 + 5);
    ASSERT_TRUE(terrain.removeVoxel(hole));
    ASSERT_TRUE(terrain.removeVoxel(post));
    terrain.fillBox(4 * 32 + 1, 4 * 32 + 2, 30, 31, 4 * 32 + 1, 4 * 32 + 1, MatBrick);  // unmarked: not kept
    EXPECT_TRUE(terrain.columnSlots[size_t(3 + 6 * 3)].modified);

    // Walk far east and back, one column a frame.
    for (int x = 5; x <= 30; ++x) terrain.streamAround(physics, columnMiddle(x, 4), 8);
    EXPECT_FALSE(terrain.isChunkColumnLoaded(hole.x, hole.z));
    EXPECT_TRUE(terrain.columnCache.contains(3, 3));
    EXPECT_FALSE(terrain.columnCache.contains(4, 4)) << "an unmarked write is not a change";
    for (int x = 29; x >= 4; --x) terrain.streamAround(physics, columnMiddle(x, 4), 8);
    ASSERT_TRUE(terrain.isChunkColumnLoaded(hole.x, hole.z));

    EXPECT_EQ(terrain.cellAt(hole.x, hole.y, hole.z), 0);
    EXPECT_EQ(terrain.cellAt(post.x, post.y, post.z), 0);
    EXPECT_TRUE(terrain.columnSlots[size_t(3 + 6 * 3)].modified) << "saved again when it leaves";
    EXPECT_FALSE(terrain.columnCache.contains(3, 3));
    const glm::vec3 p = terrain.voxelCenter(post);
    EXPECT_FLOAT_EQ(terrain.heightAt(p.x, p.z),
                    terrain.origin.y + float(4 + (post.x * 7 + post.z * 3) % 9 + 1) * terrain.voxelSize);
    // Every other voxel of the ring is as generated.
    int differ = 0;
    for (const ColumnSlot& s : terrain.columnSlots) {
        const std::vector<uint8_t> column = generated(s.x, s.z);
        for (int y = 0; y < kHeight; ++y)
            for (int lz = 0; lz < 32; ++lz)
                for (int lx = 0; lx < 32; ++lx) {
                    const int x = s.x * 32 + lx, z = s.z * 32 + lz;
                    if (glm::ivec3(x, y, z) == hole || glm::ivec3(x, y, z) == post) continue;
                    differ += terrain.cellAt(x, y, z) != column[size_t(y) * 1024 + size_t(lz) * 32 + size_t(lx)];
                }
    }
    EXPECT_EQ(differ, 0);
}

TEST_F(StreamedRing, TheRingNeverHoldsMoreThanItsSizeAndTheCacheKeepsEveryChangedColumn) {
    start(200, 5);
    int maxResident = 0;
    std::vector<glm::ivec3> holes;
    // A long walk, carving a voxel in every column the player stands in.
    for (int step = 0; step < 120; ++step) {
        const int x = 10 + step, z = 10 + (step / 3) % 7;
        terrain.streamAround(physics, columnMiddle(x, z), 4);
        maxResident = std::max(maxResident, residentCount());
        std::set<std::pair<int, int>> seen;
        for (const ColumnSlot& s : terrain.columnSlots) {
            if (s.resident) {
                EXPECT_TRUE(seen.insert({s.x, s.z}).second) << "a column held twice";
            }
        }
        holes.push_back(glm::ivec3(x * 32 + 3, 2, z * 32 + 3));
        ASSERT_TRUE(terrain.removeVoxel(holes.back()));
    }
    EXPECT_EQ(maxResident, 25);
    // Every changed column that left the ring is kept, the first one too.
    size_t away = 0;
    for (const glm::ivec3& h : holes) {
        if (terrain.isChunkColumnLoaded(h.x, h.z)) continue;
        ++away;
        EXPECT_TRUE(terrain.columnCache.contains(h.x / 32, h.z / 32)) << h.x / 32 << " " << h.z / 32;
    }
    EXPECT_GT(away, 100u);
    EXPECT_EQ(terrain.columnCache.entryCount(), away);
    // Walking all the way back finds the first hole still dug.
    for (int step = 119; step >= 0; --step) terrain.streamAround(physics, columnMiddle(10 + step, 10 + (step / 3) % 7), 25);
    ASSERT_TRUE(terrain.isChunkColumnLoaded(holes.front().x, holes.front().z));
    EXPECT_EQ(terrain.cellAt(holes.front().x, holes.front().y, holes.front().z), 0);
}

TEST(ColumnCache, StoresDifferencesAndRestoresExactly) {
    std::vector<uint8_t> generated(4096), column;
    for (size_t i = 0; i < generated.size(); ++i) generated[i] = uint8_t(i * 31 % 7);
    struct Case {
        const char* name;
        std::vector<std::pair<size_t, uint8_t>> edits;
        bool stored;
    };
    const Case cases[] = {
        {"unchanged", {}, false},
        {"one byte", {{100, 99}}, true},
        {"first and last byte", {{0, 99}, {4095, 98}}, true},
        {"scattered", {{5, 1}, {9, 2}, {40, 3}, {2000, 4}, {2001, 5}}, true},
    };
    for (const Case& c : cases) {
        ColumnCache cache;
        column = generated;
        for (const auto& [at, m] : c.edits) column[at] = m;
        cache.store(7, -2, column.data(), generated.data(), column.size());
        EXPECT_EQ(cache.contains(7, -2), c.stored) << c.name;
        std::vector<uint8_t> back = generated;
        EXPECT_EQ(cache.take(7, -2, back.data(), back.size()), c.stored) << c.name;
        EXPECT_EQ(back, column) << c.name;
        EXPECT_FALSE(cache.contains(7, -2)) << c.name;
        EXPECT_EQ(cache.bytesUsed(), 0u) << c.name;
    }

    // A column changed everywhere is kept whole and still comes back exactly.
    ColumnCache cache;
    column.assign(generated.size(), 0);
    for (size_t i = 0; i < column.size(); ++i) column[i] = uint8_t(generated[i] + 1);
    cache.store(1, 1, column.data(), generated.data(), column.size());
    EXPECT_LE(cache.bytesUsed(), column.size() + ColumnCache::kEntryOverhead);
    std::vector<uint8_t> back = generated;
    ASSERT_TRUE(cache.take(1, 1, back.data(), back.size()));
    EXPECT_EQ(back, column);
}

// However many columns were changed, none is dropped; storing one again
// replaces its entry.
TEST(ColumnCache, KeepsEveryChangedColumn) {
    std::vector<uint8_t> generated(1024, 0), column(1024, 0), back;
    column[10] = 5;
    ColumnCache cache;
    for (int x = 0; x < 3000; ++x) cache.store(x, -x, column.data(), generated.data(), column.size());
    EXPECT_EQ(cache.entryCount(), 3000u);
    column[11] = 6;
    cache.store(0, 0, column.data(), generated.data(), column.size());
    EXPECT_EQ(cache.entryCount(), 3000u);
    for (int x : {0, 1, 1500, 2999}) {
        back = generated;
        ASSERT_TRUE(cache.take(x, -x, back.data(), back.size())) << x;
        EXPECT_EQ(back[10], 5) << x;
        EXPECT_EQ(back[11], x == 0 ? 6 : 0) << x;
    }
    EXPECT_EQ(cache.entryCount(), 2996u);
}

// Loading column by column with rebuilds in between must give the faces of one
// dense grid of the same voxels: a column's arrival redoes its neighbours' border.
TEST_F(StreamedRing, SeamsBetweenColumnsMeshLikeOneGeneratedBlock) {
    start(4, 4);  // the ring covers the whole world
    const glm::vec3 centre = columnMiddle(2, 2);
    for (int k = 0; k < 16; ++k) {
        terrain.streamAround(physics, centre, 1);
        terrain.rebuildStreamedChunks(physics, 1048576);
    }
    ASSERT_EQ(terrain.pendingColumns, 0);
    ASSERT_EQ(terrain.pendingChunks(), 0);
    size_t streamedIndices = 0;
    for (const TerrainChunk& c : terrain.chunks) streamedIndices += c.mesh.indexCount;

    Terrain dense;
    makeGrid(dense, 128, kHeight, 128);
    for (int y = 0; y < kHeight; ++y)
        for (int z = 0; z < 128; ++z)
            for (int x = 0; x < 128; ++x) set(dense, x, y, z, terrain.cellAt(x, y, z));
    size_t denseIndices = 0;
    MeshData mesh;
    for (size_t i = 0; i < dense.chunks.size(); ++i) {
        dense.buildChunkMesh(int(i), mesh.vertices, mesh.indices);
        denseIndices += mesh.indices.size();
    }
    EXPECT_GT(denseIndices, 0u);
    EXPECT_EQ(streamedIndices, denseIndices);
}

TEST_F(StreamedRing, ANewColumnRemeshesItsNeighboursAndEmptyLevelsBuildNothing) {
    start(10, 10);
    terrain.streamAround(physics, columnMiddle(5, 5), 1);  // only (5, 5)
    terrain.rebuildStreamedChunks(physics, 1048576);
    ASSERT_EQ(terrain.pendingChunks(), 0);
    const TerrainChunk& ground = terrain.chunks[size_t(terrain.chunkIndexOf(5, 0, 5))];
    const TerrainChunk& air = terrain.chunks[size_t(terrain.chunkIndexOf(5, 1, 5))];
    EXPECT_GT(ground.mesh.indexCount, 0u);
    EXPECT_NE(ground.bodyId, kInvalidBodyId);
    EXPECT_EQ(air.mesh.indexCount, 0u) << "layers 32..63 are all air";
    EXPECT_EQ(air.bodyId, kInvalidBodyId);

    // The next nearest column arrives: (5, 5)'s ground chunk is remeshed, its body kept.
    terrain.streamAround(physics, columnMiddle(5, 5), 1);
    EXPECT_TRUE(ground.meshDirty);
    EXPECT_FALSE(ground.collisionDirty);
    EXPECT_FALSE(air.meshDirty || air.collisionDirty);
    EXPECT_EQ(terrain.pendingChunks(), 2) << "the new ground chunk and the old one's seam; no air levels";
}

// When a column leaves the ring its resident neighbours border air along the
// shared side and must close it with faces; after every move each resident
// chunk's mesh is the one it would get built afresh.
TEST_F(StreamedRing, AColumnLeavingTheRingClosesItsNeighboursOpenSides) {
    start(12, 4);
    terrain.streamAround(physics, columnMiddle(5, 5), 1048576);
    terrain.rebuildStreamedChunks(physics, 1048576);
    ASSERT_EQ(terrain.pendingChunks(), 0);

    // One column east: column 3 leaves, column 4 keeps its west side open to air.
    terrain.streamAround(physics, columnMiddle(6, 5), 1048576);
    const TerrainChunk& inner = terrain.chunks[size_t(terrain.chunkIndexOf(4, 0, 5))];
    EXPECT_TRUE(inner.meshDirty) << "the side that bordered the leaving column";
    EXPECT_FALSE(inner.collisionDirty) << "its solid voxels did not change";
    const TerrainChunk& air = terrain.chunks[size_t(terrain.chunkIndexOf(4, 1, 5))];
    EXPECT_FALSE(air.meshDirty) << "an all-air level has nothing to show";

    // East, south, back west, and into the world's corner (slots emptied at once).
    const int moves[][2] = {{6, 5}, {6, 6}, {5, 6}, {5, 5}, {11, 11}, {10, 11}};
    MeshData fresh;
    for (const auto& m : moves) {
        terrain.streamAround(physics, columnMiddle(m[0], m[1]), 1048576);
        terrain.rebuildStreamedChunks(physics, 1048576);
        ASSERT_EQ(terrain.pendingChunks(), 0);
        for (size_t i = 0; i < terrain.chunks.size(); ++i) {
            const TerrainChunk& c = terrain.chunks[i];
            if (!terrain.isChunkColumnLoaded(c.cx * 32, c.cz * 32)) continue;
            terrain.buildChunkMesh(int(i), fresh.vertices, fresh.indices);
            EXPECT_EQ(c.mesh.indexCount, fresh.indices.size())
                << "chunk (" << c.cx << ", " << c.cy << ", " << c.cz << ") after the move to " << m[0] << ", " << m[1];
        }
    }
}

TEST_F(StreamedRing, NearChunksAreAlwaysRebuiltInTheFrame) {
    start(40, 28);
    terrain.streamAround(physics, columnMiddle(20, 20), 1048576);
    // Budget 3: every dirty chunk within 20 m is built in this one call.
    terrain.rebuildStreamedChunks(physics, 3);
    for (const TerrainChunk& c : terrain.chunks) {
        const glm::vec3 mid = (c.boundsMin + c.boundsMax) * 0.5f;
        const glm::vec3 d = mid - terrain.streamCenter;
        const float priority = 0.5f * std::fabs(d.y) + std::sqrt(d.x * d.x + d.z * d.z);
        if (priority <= 20.0f) {
            EXPECT_FALSE(c.meshDirty || c.collisionDirty);
        }
    }
    // A set-up budget widens the radius to 70 m.
    terrain.rebuildStreamedChunks(physics, 1048576);
    for (const TerrainChunk& c : terrain.chunks) {
        const glm::vec3 mid = (c.boundsMin + c.boundsMax) * 0.5f;
        const glm::vec3 d = mid - terrain.streamCenter;
        const float priority = 0.5f * std::fabs(d.y) + std::sqrt(d.x * d.x + d.z * d.z);
        if (priority <= 70.0f) {
            EXPECT_FALSE(c.meshDirty || c.collisionDirty);
        }
    }
    // updateChunks on a streamed map does the same.
    while (terrain.pendingChunks() > 0) terrain.updateChunks(physics, 3, 10);
    EXPECT_EQ(terrain.pendingChunks(), 0);
}

TEST_F(StreamedRing, CountedFarChunksBuildTheSameFourAFrameOnAnyMachine) {
    // Fixed-step runs pace the farther chunks by a count, not by the wall clock:
    // the chunks built by a given call are the same whatever the machine's speed.
    const auto farPending = [this] {
        int n = 0;
        for (const TerrainChunk& c : terrain.chunks) {
            const glm::vec3 mid = (c.boundsMin + c.boundsMax) * 0.5f;
            const glm::vec3 d = mid - terrain.streamCenter;
            const float priority = 0.5f * std::fabs(d.y) + std::sqrt(d.x * d.x + d.z * d.z);
            if (priority > 20.0f && (c.meshDirty || c.collisionDirty)) ++n;
        }
        return n;
    };
    start(40, 28);
    terrain.countFarChunks = true;
    terrain.streamAround(physics, columnMiddle(20, 20), 1048576);
    terrain.rebuildStreamedChunks(physics, 3);
    int before = farPending();
    ASSERT_GT(before, 8);
    for (int call = 0; call < 2; ++call) {
        terrain.rebuildStreamedChunks(physics, 3);
        const int after = farPending();
        EXPECT_EQ(before - after, 4) << "call " << call;
        before = after;
    }
}

TEST_F(StreamedRing, HeightMapFollowsLoadsAndEdits) {
    start(8, 8);
    terrain.streamAround(physics, columnMiddle(4, 4), 1048576);
    const glm::ivec3 post(3 * 32 + 5, 25, 3 * 32 + 5);
    const glm::vec3 p = terrain.voxelCenter(post);
    EXPECT_FLOAT_EQ(terrain.heightAt(p.x, p.z), terrain.origin.y + 26.0f * terrain.voxelSize);
    ASSERT_TRUE(terrain.removeVoxel(post));
    const int ground = 4 + (post.x * 7 + post.z * 3) % 9;
    EXPECT_FLOAT_EQ(terrain.heightAt(p.x, p.z), terrain.origin.y + float(ground + 1) * terrain.voxelSize);
    EXPECT_EQ(terrain.origin, glm::vec3(-32.0f, -0.5f, -32.0f));
}

TEST_F(StreamedRing, NothingHappensOnAFixedMapAndClearingEndsStreaming) {
    makeGrid(terrain, 64, 32, 64);
    terrain.streamAround(physics, glm::vec3(0.0f), 100);
    EXPECT_EQ(terrain.columnLoads, 0);
    start(8, 4);
    terrain.streamAround(physics, columnMiddle(4, 4), 1048576);
    terrain.rebuildStreamedChunks(physics, 1048576);
    EXPECT_GT(physics.bodyCount(), 0);
    terrain.clearChunks(physics);
    EXPECT_FALSE(terrain.streamed);
    EXPECT_EQ(physics.bodyCount(), 0);
    EXPECT_EQ(terrain.cellAt(10, 1, 10), 0);
}

TEST_F(StreamedRing, BrokenInputLeavesTheRingAlone) {
    start(40, 4);
    terrain.streamAround(physics, columnMiddle(10, 10), 1048576);
    const std::vector<ColumnSlot> before = terrain.columnSlots;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    terrain.streamAround(physics, glm::vec3(nan, 0.0f, 0.0f), 1048576);
    terrain.streamAround(physics, glm::vec3(0.0f, std::numeric_limits<float>::infinity(), 0.0f), 1048576);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(terrain.columnSlots[i].resident);
        EXPECT_EQ(terrain.columnSlots[i].x, before[i].x);
    }
    // A column handed to another column's slot, or to a full slot, is refused.
    const int loads = terrain.columnLoads;
    terrain.loadColumn(0, 9, 9);   // 9 mod 4 = 1: not slot 0
    terrain.loadColumn(0, 12, 8);  // slot 0, but it holds a resident column
    terrain.loadColumn(-1, 0, 0);
    terrain.loadColumn(0, 400, 0);
    EXPECT_EQ(terrain.columnLoads, loads);
    // Far outside the world the whole ring is air, and queries answer the floor.
    terrain.streamAround(physics, glm::vec3(1.0e6f, 0.0f, -1.0e6f), 1048576);
    for (const ColumnSlot& s : terrain.columnSlots) EXPECT_FALSE(s.resident);
    EXPECT_FLOAT_EQ(terrain.groundBelow(columnMiddle(10, 10)), terrain.origin.y);
}
