// Chunk bodies and the per-frame upkeep: bodies appear, change and vanish with
// the solid voxels, budgets and the scan cursor hold, and resting bodies wake.
#include <gtest/gtest.h>

#include "terrain_fixture.h"
#include <glm/gtc/matrix_transform.hpp>

#include "render/FrameMath.h"
#include "world/VoxelShape.h"

using namespace terraintest;

namespace {

// Each test gets its own physics world and a terrain without chunks. TearDown clears the chunks
// while physics still runs and then expects zero bodies, so a test that creates bodies itself has
// to remove them before it ends.
class TerrainChunks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(physics.init()); }
    void TearDown() override {
        terrain.clearChunks(physics);
        EXPECT_EQ(physics.bodyCount(), 0);
        physics.shutdown();
    }
    Physics physics;
    Terrain terrain;
};

// With true this counts chunks whose collision is stale, with false those where only the mesh is,
// so a chunk with both flags set counts under true alone.
int dirtyCount(const Terrain& t, bool collision) {
    int n = 0;
    for (const TerrainChunk& c : t.chunks) n += collision ? c.collisionDirty : (c.meshDirty && !c.collisionDirty);
    return n;
}

} // namespace

TEST_F(TerrainChunks, BodiesFollowTheSolidVoxels) {
    makeGrid(terrain, 64, 64, 64, glm::vec3(-8.0f, -4.0f, -8.0f));
    terrain.rebuildAllChunks(physics, 1);
    for (const TerrainChunk& c : terrain.chunks) {
        EXPECT_EQ(c.bodyId, kInvalidBodyId) << "an all-empty chunk has no body";
        EXPECT_EQ(c.mesh.indexCount, 0u);
        EXPECT_FALSE(c.meshDirty || c.collisionDirty);
    }

    // One voxel in an empty chunk: a static body at the chunk's middle.
    const glm::ivec3 v(40, 3, 10);
    set(terrain, v.x, v.y, v.z, MatStone);
    // The fixture's set writes straight into the voxel array and flags nothing, so this call is
    // what gives updateChunks work to do.
    terrain.markDirty(v, true);
    const int index = terrain.chunkIndexOf(1, 0, 0);
    terrain.updateChunks(physics, 3, 10);
    const TerrainChunk& c = terrain.chunks[size_t(index)];
    ASSERT_NE(c.bodyId, kInvalidBodyId);
    // A chunk is 32 * 0.25 = 8 m wide, so this one spans (0, -4, -8) to (8, 4, 0) and its body
    // sits at (4, 0, -4), wherever in it the voxel lies.
    EXPECT_EQ(physics.bodyPosition(c.bodyId), (c.boundsMin + c.boundsMax) * 0.5f);
    EXPECT_EQ(physics.motionType(c.bodyId), Motion::Static);
    EXPECT_EQ(physics.objectLayer(c.bodyId), Layers::NON_MOVING);
    const BodyTag* tag = tagOfKind(physics.userData(c.bodyId), BodyKind::TerrainChunk);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->owner, &terrain);
    // One lone cube: 6 faces * 2 triangles * 3 indices.
    EXPECT_EQ(c.mesh.indexCount, 36u);

    // A ray down onto the voxel hits its top.
    RayHit hit;
    const glm::vec3 top = terrain.voxelCenter(v) + glm::vec3(0.0f, 2.0f, 0.0f);
    ASSERT_TRUE(physics.rayCast(top, glm::vec3(0, -1, 0), 5.0f, hit, BodyFilter(), RayMask::StaticOnly));
    EXPECT_NEAR(hit.point.y, terrain.voxelCenter(v).y + 0.125f, 0.01f);

    // A second voxel reshapes the same body.
    const BodyId body = c.bodyId;
    set(terrain, v.x + 2, v.y, v.z, MatStone);
    // The empty voxel between them at x = 41 keeps the two from forming one box, hence the two
    // boxes counted below.
    terrain.markDirty(v + glm::ivec3(2, 0, 0), true);
    terrain.updateChunks(physics, 3, 10);
    EXPECT_EQ(c.bodyId, body);
    EXPECT_EQ(shapeBoxCount(physics.shape(body)), 2);

    // Emptying the chunk removes the body.
    ASSERT_TRUE(terrain.removeVoxel(v));
    // removeVoxel flags the chunk itself, so no markDirty is needed before the update.
    ASSERT_TRUE(terrain.removeVoxel(v + glm::ivec3(2, 0, 0)));
    terrain.updateChunks(physics, 3, 10);
    EXPECT_EQ(c.bodyId, kInvalidBodyId);
    EXPECT_FALSE(physics.isValid(body));
    EXPECT_EQ(physics.bodyCount(), 0);
}

TEST_F(TerrainChunks, APartialTopChunkLayerCollidesLikeAnyOther) {
    makeGrid(terrain, 32, 76, 32);
    set(terrain, 4, 75, 4, MatConcrete);
    terrain.rebuildAllChunks(physics, 1);
    const TerrainChunk& top = terrain.chunks[size_t(terrain.chunkIndexOf(0, 2, 0))];
    ASSERT_NE(top.bodyId, kInvalidBodyId);
    // The body sits at the middle of a full 32-layer chunk, 16 m to 24 m, not at the middle of the
    // 12 layers the grid really has there (17.5 m).
    EXPECT_EQ(physics.bodyPosition(top.bodyId), glm::vec3(4.0f, 20.0f, 4.0f));
    RayHit hit;
    const glm::vec3 above = terrain.voxelCenter(4, 75, 4) + glm::vec3(0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(physics.rayCast(above, glm::vec3(0, -1, 0), 3.0f, hit, BodyFilter(), RayMask::StaticOnly));
    EXPECT_NEAR(hit.point.y, 76 * 0.25f, 0.01f);
    EXPECT_EQ(top.mesh.indexCount, 36u);  // the top layer shows its top face too
}

TEST_F(TerrainChunks, UpkeepHonoursBudgetsAndMovesTheCursorBySeven) {
    makeGrid(terrain, 128, 96, 128);  // 4 x 3 x 4 = 48 chunks
    // Layer 70 reaches into the third chunk layer (64..95), so each of the 48 chunks holds some
    // dirt.
    terrain.fillBox(0, 127, 0, 70, 0, 127, MatDirt);
    terrain.rebuildAllChunks(physics);
    ASSERT_EQ(terrain.chunks.size(), 48u);
    // Chunks 40 to 47 stay clean, which leaves a gap for the scan to cross without spending
    // budget.
    for (size_t i = 0; i < 40; ++i) terrain.chunks[i].collisionDirty = terrain.chunks[i].meshDirty = true;
    terrain.rebuildCursor = 38;

    terrain.updateChunks(physics, 3, 10);
    // The scan starts at 38: 38 and 39 are dirty, then it wraps to 0.
    EXPECT_FALSE(terrain.chunks[38].collisionDirty);
    EXPECT_FALSE(terrain.chunks[39].collisionDirty);
    EXPECT_FALSE(terrain.chunks[0].collisionDirty);
    EXPECT_TRUE(terrain.chunks[1].collisionDirty);
    EXPECT_EQ(dirtyCount(terrain, true), 37);
    // The cursor moves by a fixed 7 to 45, although the scan itself got as far as chunk 0.
    EXPECT_EQ(terrain.rebuildCursor, (38 + 7) % 48);

    // 37 dirty chunks at 3 a call take 13 calls; the last finds only one left, which is why the
    // expected count is clamped at 0.
    for (int call = 0; call < 13; ++call) {
        const int before = dirtyCount(terrain, true);
        terrain.updateChunks(physics, 3, 10);
        EXPECT_EQ(dirtyCount(terrain, true), std::max(before - 3, 0));
    }
    EXPECT_EQ(dirtyCount(terrain, true), 0);

    // Mesh-only work has its own budget and leaves bodies alone.
    for (size_t i = 0; i < 8; ++i) terrain.chunks[i].meshDirty = true;
    const BodyId body0 = terrain.chunks[0].bodyId;
    // Starting at 0 puts chunk 0 among those remeshed, so the body check below covers a chunk that
    // was really processed.
    terrain.rebuildCursor = 0;
    terrain.updateChunks(physics, 3, 5);
    // The mesh budget of 5 leaves 3 of the 8 chunks; the collision budget of 3 plays no part here.
    EXPECT_EQ(dirtyCount(terrain, false), 3);
    EXPECT_EQ(terrain.chunks[0].bodyId, body0);
}

TEST_F(TerrainChunks, ChangedChunksRebuildAtOnceAndOthersWait) {
    makeGrid(terrain, 96, 32, 32);
    terrain.fillBox(0, 95, 0, 10, 0, 31, MatDirt);
    terrain.rebuildAllChunks(physics);
    std::vector<RemovedVoxel> removed;
    // The blast reaches about 4 voxels around x = 40, well inside chunk 1 (32..63), so chunk 0
    // gets no flag from it.
    terrain.carveSphere(terrain.voxelCenter(40, 10, 16), 1.0f, removed);
    ASSERT_FALSE(removed.empty());
    terrain.chunks[0].meshDirty = true;  // a colour change elsewhere
    terrain.rebuildChangedChunks(physics);
    EXPECT_EQ(dirtyCount(terrain, true), 0);
    EXPECT_TRUE(terrain.chunks[0].meshDirty);
}

TEST_F(TerrainChunks, RebuildingAChunkWakesBodiesRestingOnIt) {
    makeGrid(terrain, 32, 32, 32);
    terrain.fillBox(0, 31, 0, 7, 0, 31, MatDirt);
    terrain.rebuildAllChunks(physics);
    BodySpec spec;
    spec.halfExtents = glm::vec3(0.2f);
    // Dirt layers 0..7 end at y = 2.0, so a box with half extent 0.2 centred at 2.2 just touches
    // the surface.
    spec.position = glm::vec3(4.0f, 2.2f, 4.0f);
    const BodyId box = physics.createBody(spec);
    const BodySpec farSpec = [&] {
        BodySpec s = spec;
        s.position = glm::vec3(4.0f, 30.0f, 4.0f);  // far above the chunk
        return s;
    }();
    const BodyId far = physics.createBody(farSpec);
    // No simulation step runs in this test, so the bodies are put to sleep by hand and only the
    // chunk rebuild can wake them.
    physics.deactivate(box);
    physics.deactivate(far);
    ASSERT_FALSE(physics.isActive(box));

    // This point is in voxel (16, 7, 16), in the top dirt layer right beneath the box.
    ASSERT_TRUE(terrain.removeVoxel(terrain.worldToCell(glm::vec3(4.0f, 1.9f, 4.0f))));
    terrain.updateChunks(physics, 3, 10);
    EXPECT_TRUE(physics.isActive(box));
    EXPECT_FALSE(physics.isActive(far));
    physics.removeBody(box);
    physics.removeBody(far);
}

TEST_F(TerrainChunks, ClearChunksReleasesEverything) {
    makeGrid(terrain, 64, 32, 64);
    terrain.fillBox(0, 63, 0, 5, 0, 63, MatStone);
    terrain.rebuildAllChunks(physics);
    EXPECT_EQ(physics.bodyCount(), 4);
    terrain.clearChunks(physics);
    EXPECT_EQ(physics.bodyCount(), 0);
    // Only the chunks go; the voxels stay, so the removal below still finds stone. TearDown then
    // clears a second time, which has to work on an empty list.
    EXPECT_TRUE(terrain.chunks.empty());
    EXPECT_FALSE(terrain.streamed);
    // Edits on a terrain without chunks mark nothing and do not fail.
    EXPECT_TRUE(terrain.removeVoxel(glm::ivec3(3, 3, 3)));
}

TEST(TerrainDraw, FrustumTestKeepsWhatTheCameraCanSee) {
    // The camera looks along -z, so boxes in front of it have negative z.
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.0f, 2.0f, -10.0f), glm::vec3(0, 1, 0));
    const glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f) * view;
    // A case gives just the low corner; the loop adds 8 m on each axis, the size of a chunk.
    struct Case {
        const char* what;
        glm::vec3 min;
        bool outside;
    };
    // With a 60 degree view the half width is about 0.577 times the distance. The side case has
    // its inner edge at x = -6, within the 11.5 m visible at z = -20, while the far left box ends
    // at x = -72.
    const Case cases[] = {
        {"straight ahead", {-4.0f, -2.0f, -20.0f}, false},
        {"around the camera", {-4.0f, -2.0f, -4.0f}, false},
        {"behind", {-4.0f, -2.0f, 10.0f}, true},
        {"far to the left", {-80.0f, -2.0f, -20.0f}, true},
        {"far above", {-4.0f, 60.0f, -20.0f}, true},
        {"past the far plane", {-4.0f, -2.0f, -120.0f}, true},
        {"partly in view at the side", {-14.0f, -2.0f, -20.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(boxOutsideFrustum(viewProj, c.min, c.min + glm::vec3(8.0f)), c.outside) << c.what;
}
