// The grid's addressing, chunk layout and the queries at and beyond its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "terrain_fixture.h"

using namespace terraintest;

// 384 voxels of 0.25 m make 96 m, so the origin at -48 centres the box in x and z. A new terrain
// already has its voxel array but no chunks until they are laid out.
TEST(TerrainGrid, DefaultsAreTheDefaultHillsBox) {
    Terrain t;
    EXPECT_EQ(t.nx, 384);
    EXPECT_EQ(t.ny, 128);
    EXPECT_EQ(t.nz, 384);
    EXPECT_EQ(t.origin, glm::vec3(-48.0f, -8.0f, -48.0f));
    EXPECT_FLOAT_EQ(t.voxelSize, 0.25f);
    EXPECT_EQ(t.voxels.size(), size_t(384) * 128 * 384);
    EXPECT_TRUE(t.chunks.empty());
    EXPECT_TRUE(t.glassIsStructural);
    EXPECT_FLOAT_EQ(t.loadCapacityFactor, 1.0f);
    EXPECT_EQ(t.layoutVersion, 0);
}

// The index is x + nx * (z + nz * y), so a whole horizontal layer is contiguous. The last cell
// gives 39 + 40 * (29 + 30 * 19) = 23999.
TEST(TerrainGrid, IndexRunsXThenZThenYAndOriginMapsBothWays) {
    Terrain t;
    makeGrid(t, 40, 20, 30, glm::vec3(-5.0f, -2.0f, 3.0f));
    EXPECT_EQ(t.cellIndex(0, 0, 0), 0);
    EXPECT_EQ(t.cellIndex(1, 0, 0), 1);
    EXPECT_EQ(t.cellIndex(0, 0, 1), 40);
    EXPECT_EQ(t.cellIndex(0, 1, 0), 40 * 30);
    EXPECT_EQ(t.cellIndex(39, 19, 29), 40 * 20 * 30 - 1);

    const glm::vec3 c = t.voxelCenter(3, 4, 5);
    EXPECT_EQ(c, glm::vec3(-5.0f + 3.5f * 0.25f, -2.0f + 4.5f * 0.25f, 3.0f + 5.5f * 0.25f));
    EXPECT_EQ(t.worldToCell(c), glm::ivec3(3, 4, 5));
    // A point on a voxel's lower face belongs to it; below the origin is negative.
    EXPECT_EQ(t.worldToCell(glm::vec3(-5.0f, -2.0f, 3.0f)), glm::ivec3(0, 0, 0));
    // Each offset is -0.01 m, or -0.04 voxels. Rounding down gives -1, whereas truncating would
    // give 0 and pull outside points into the grid.
    EXPECT_EQ(t.worldToCell(glm::vec3(-5.01f, -2.01f, 2.99f)), glm::ivec3(-1, -1, -1));
    // Non-finite points land far outside every grid instead of overflowing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero is valid for y and z, so the x cell alone must make the test fail.
    EXPECT_FALSE(t.isCellValid(t.worldToCell(glm::vec3(nan)).x, 0, 0));
    EXPECT_FALSE(t.isCellValid(t.worldToCell(glm::vec3(1e30f)).x, 0, 0));
}

TEST(TerrainGrid, ChunkLayoutCoversEveryVoxelIncludingAPartialTopLayer) {
    Terrain t;
    makeGrid(t, 70, 76, 40);
    EXPECT_EQ(t.chunksX, 3);
    EXPECT_EQ(t.chunksY, 3);  // 76 layers: the third chunk layer holds 64..75
    EXPECT_EQ(t.chunksZ, 2);
    ASSERT_EQ(t.chunks.size(), size_t(3 * 3 * 2));
    const int index = t.chunkIndexOf(2, 1, 1);
    // Chunks use the same x, z, y order as voxels: 2 + 3 * (1 + 2 * 1) = 11.
    EXPECT_EQ(index, 2 + 3 * (1 + 2 * 1));
    const TerrainChunk& c = t.chunks[size_t(index)];
    EXPECT_EQ(glm::ivec3(c.cx, c.cy, c.cz), glm::ivec3(2, 1, 1));
    EXPECT_EQ(c.boundsMin, glm::vec3(16.0f, 8.0f, 8.0f));
    // Bounds are those of a full chunk and are not cut to the grid, which ends at 17.5 m in x and
    // 10 m in z.
    EXPECT_EQ(c.boundsMax, glm::vec3(24.0f, 16.0f, 16.0f));
    for (const TerrainChunk& k : t.chunks) {
        // Both flags start set, so a fresh layout counts as work still to be done.
        EXPECT_TRUE(k.meshDirty && k.collisionDirty);
        EXPECT_EQ(k.bodyId, kInvalidBodyId);
    }
    EXPECT_EQ(t.bodyTag.kind, BodyKind::TerrainChunk);
    // The tag holds the terrain's own address, which is how a chunk body's user data leads back to
    // its terrain.
    EXPECT_EQ(t.bodyTag.owner, &t);
    // makeGrid calls both resize and resetChunks, yet the version rises by just one.
    EXPECT_EQ(t.layoutVersion, 1);
}

TEST(TerrainGrid, ResetChunksKeepsTheVoxelArrayTheGridsSize) {
    Terrain t;
    t.uploadMeshes = false;
    // The array still has the default 384 * 128 * 384 cells here, so resetChunks has to bring it
    // to 10 * 10 * 10.
    t.nx = 10;  // a generator that changed the size but not the array
    t.ny = 10;
    t.nz = 10;
    t.resetChunks();
    EXPECT_EQ(t.voxels.size(), size_t(1000));
    EXPECT_EQ(t.cellAt(9, 9, 9), 0);
}

TEST(TerrainGrid, CellReadsOutsideTheGridAreEmpty) {
    Terrain t;
    makeGrid(t, 8, 8, 8);
    t.fillBox(0, 7, 0, 7, 0, 7, MatStone);
    // Each cell lies one step past a different face. Without a bounds check (8, 0, 0) would have
    // index 8, which is the stone at (0, 0, 1), so the full grid exposes wrapped reads.
    const glm::ivec3 outside[] = {{-1, 0, 0}, {8, 0, 0}, {0, -1, 0}, {0, 8, 0}, {0, 0, -1}, {0, 0, 8}};
    for (const glm::ivec3& v : outside) {
        EXPECT_FALSE(t.isCellValid(v.x, v.y, v.z));
        EXPECT_EQ(t.cellAt(v.x, v.y, v.z), 0);
    }
    EXPECT_EQ(t.cellAt(7, 7, 7), MatStone);
    EXPECT_EQ(t.cellAt(0, 0, 0), MatStone);
}

// The particles' point test: the voxel holding the point, nothing outside the grid.
TEST(TerrainGrid, IsSolidAtReadsTheVoxelHoldingThePoint) {
    Terrain t;
    makeGrid(t, 8, 8, 8, glm::vec3(-1.0f, -0.5f, 2.0f));
    set(t, 3, 2, 5, MatStone);
    const glm::vec3 lo = t.origin + glm::vec3(3.0f, 2.0f, 5.0f) * 0.25f;  // the voxel's low corner
    EXPECT_TRUE(t.isSolidAt(lo));
    // A voxel is 0.25 m wide and owns its low faces but not its high ones, so 0.2499 is still
    // inside and 0.25 is the next voxel.
    EXPECT_TRUE(t.isSolidAt(lo + glm::vec3(0.2499f)));
    EXPECT_FALSE(t.isSolidAt(lo + glm::vec3(0.25f, 0.0f, 0.0f)));  // the next voxel
    EXPECT_FALSE(t.isSolidAt(lo - glm::vec3(0.0f, 0.001f, 0.0f)));
    // With the whole grid solid, a false answer can only come from the bounds test.
    t.fillBox(0, 7, 0, 7, 0, 7, MatStone);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const glm::vec3 outside[] = {t.origin - glm::vec3(0.001f), t.origin + glm::vec3(2.0f, 0.1f, 0.1f),
                                 t.origin + glm::vec3(0.1f, 2.0f, 0.1f), t.origin + glm::vec3(0.1f, 0.1f, 2.0f),
                                 glm::vec3(nan, 0.0f, 3.0f), glm::vec3(0.0f, inf, 3.0f), glm::vec3(-inf, 0.0f, 3.0f)};
    for (const glm::vec3& p : outside) EXPECT_FALSE(t.isSolidAt(p)) << p.x << " " << p.y << " " << p.z;
    for (int i = 0; i < 500; ++i) {
        // The offsets run from -0.1 to 2.2 m against a 2 m grid, so the sweep falls inside and
        // outside. The periods 9, 7 and 11 share no factor, so none of the 500 points repeats.
        const glm::vec3 p = t.origin + glm::vec3(float(i % 9), float(i % 7), float(i % 11)) * 0.23f - 0.1f;
        const glm::ivec3 c = t.worldToCell(p);
        EXPECT_EQ(t.isSolidAt(p), t.cellAt(c.x, c.y, c.z) != 0);
    }
}

TEST(TerrainGrid, GroundQueriesAtAndBeyondEachEdge) {
    Terrain t;
    makeGrid(t, 16, 16, 16, glm::vec3(-2.0f, -1.0f, -2.0f));
    t.fillBox(0, 15, 0, 3, 0, 15, MatDirt);   // ground top at layer 4: y = 0
    t.fillBox(4, 6, 10, 10, 4, 6, MatConcrete);  // a floating slab, top at y = 1.75
    // The grid's bottom, y = -1, is the answer whenever no ground is found.
    const float floor = t.origin.y;

    struct Case {
        const char* what;
        glm::vec3 point;
        float ground;
    };
    // For the point inside dirt, y = -0.6 is layer 1, whose top is -1 + 2 * 0.25 = -0.5. The grid
    // spans -2 to 2, so x = 2.0 is already the first position outside.
    const Case cases[] = {
        {"above open ground", {1.0f, 3.0f, -1.5f}, 0.0f},
        {"inside a solid voxel gives its top", {1.0f, -0.6f, 1.0f}, -0.5f},
        {"above the slab gives the slab", {-0.75f, 3.0f, -0.75f}, 1.75f},
        {"under the slab gives the ground", {-0.75f, 1.2f, -0.75f}, 0.0f},
        {"below the grid", {1.0f, -1.5f, 1.0f}, floor},
        {"past -x", {-2.1f, 3.0f, 0.0f}, floor},
        {"past +x", {2.0f, 3.0f, 0.0f}, floor},
        {"past -z", {0.0f, 3.0f, -2.1f}, floor},
        {"past +z", {0.0f, 3.0f, 2.0f}, floor},
        {"far above the grid searches from the top layer", {1.0f, 100.0f, 1.0f}, 0.0f},
        {"not a number", {std::nanf(""), 0.0f, 0.0f}, floor},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(t.groundBelow(c.point), c.ground) << c.what;

    EXPECT_FLOAT_EQ(t.heightAt(1.0f, 1.0f), 0.0f);
    // heightAt takes no starting height, so it finds the slab even though there is open ground
    // beneath it.
    EXPECT_FLOAT_EQ(t.heightAt(-0.75f, -0.75f), 1.75f);
    EXPECT_FLOAT_EQ(t.heightAt(-2.1f, 0.0f), floor);
    EXPECT_FLOAT_EQ(t.heightAt(2.0f, 0.0f), floor);
    set(t, 15, 15, 15, MatStone);  // the top layer counts
    EXPECT_FLOAT_EQ(t.heightAt(1.9f, 1.9f), 3.0f);
    // An empty column answers the floor.
    for (int y = 0; y < 16; ++y) set(t, 0, y, 0, 0);
    EXPECT_FLOAT_EQ(t.heightAt(-1.9f, -1.9f), floor);
}

TEST(TerrainGrid, HeightOfAColumnTopAt25IsTwentySixVoxelsUp) {
    Terrain t;
    makeGrid(t, 8, 40, 8, glm::vec3(0.0f, -8.0f, 0.0f));
    for (int y = 0; y <= 25; ++y) set(t, 3, y, 3, MatStone);
    // The height is the top face of the highest solid voxel, hence 26 rather than 25: 6.5 - 8 =
    // -1.5.
    EXPECT_FLOAT_EQ(t.heightAt(3 * 0.25f + 0.1f, 3 * 0.25f + 0.1f), 26 * 0.25f - 8.0f);
}

// A streamed ring of 2 x 2 columns of 32 x 32 voxels, filled by hand: only the
// resident slots answer.
TEST(TerrainGrid, StreamedColumnsThatAreNotResidentReadEmpty) {
    Terrain t;
    t.uploadMeshes = false;
    t.streamed = true;
    t.nx = t.nz = 4 * 32;
    t.ny = 32;
    t.ringColumns = 2;
    t.ringVoxels = 64;
    // The array covers the 64 x 64 ring, not the 128 x 128 grid. It is stone throughout, so an
    // empty read can only come from the residency or bounds checks.
    t.voxels.assign(size_t(32) * 64 * 64, MatStone);
    t.columnSlots.assign(4, ColumnSlot{});
    // Column 2 falls in slot 2 % 2 = 0, the slot column 0 would use too, so a slot has to record
    // which column it holds.
    t.columnSlots[0] = ColumnSlot{2, 0, true, false};  // slot (0, 0) holds column (2, 0)
    t.heightMap.assign(64 * 64, 32);

    EXPECT_TRUE(t.isChunkColumnLoaded(64, 5));
    EXPECT_FALSE(t.isChunkColumnLoaded(0, 5));  // same slot, other column
    EXPECT_EQ(t.cellAt(70, 3, 5), MatStone);
    // Voxels 6 and 70 share storage since 70 % 64 = 6; the slot's column number tells them apart.
    EXPECT_EQ(t.cellAt(6, 3, 5), 0);
    const auto point = [&t](int x, int y, int z) { return t.voxelCenter(x, y, z); };
    EXPECT_TRUE(t.isSolidAt(point(70, 3, 5)));
    EXPECT_FALSE(t.isSolidAt(point(6, 3, 5)));    // its slot holds another column
    EXPECT_FALSE(t.isSolidAt(point(40, 3, 5)));   // a slot that is not resident
    // Layer 32 would index past the end of the array, which holds layers 0 to 31.
    EXPECT_FALSE(t.isSolidAt(point(70, 32, 5)));  // above the grid
    EXPECT_EQ(t.rawCell(6, 3, 5), 0);
    EXPECT_EQ(t.cellIndex(70, 3, 5), 6 + 64 * (5 + 64 * 3));
    // The height map stores a count of layers up to the top face, so 32 means 8 m above the
    // origin.
    EXPECT_FLOAT_EQ(t.heightAt(t.origin.x + 70 * 0.25f, t.origin.z + 5 * 0.25f), 32 * 0.25f + t.origin.y);
    EXPECT_FLOAT_EQ(t.heightAt(t.origin.x + 6 * 0.25f, t.origin.z + 5 * 0.25f), t.origin.y);
    // Refusing matters here, as a write would dig into the stone of column 2.
    EXPECT_FALSE(t.removeVoxel(glm::ivec3(6, 3, 5)));
    EXPECT_TRUE(t.removeVoxel(glm::ivec3(70, 3, 5)));
    // A successful removal flags the slot of the edited column as modified.
    EXPECT_TRUE(t.columnSlots[0].modified);
}
