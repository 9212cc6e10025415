// Debris chunks at rest: they fall asleep soon after landing, and a rebuilt
// terrain chunk wakes only the chunks whose ground changed. A fallen fragment
// of a building does the same on its own settings, and so does a heap of
// chunks under a fragment.
#include "particle_fixture.h"

#include "destruction/PieceRest.h"
#include "world/VoxelShape.h"

using namespace particletest;

namespace {

class DebrisRest : public ParticleRoom {
protected:
    void SetUp() override {
        ParticleRoom::SetUp();
        buildBodies();
    }
    // A chunk dropped from just above the floor (it tumbles with the spawn's spin).
    DebrisChunk& drop(const glm::vec3& at, float halfSize, bool flesh = false) {
        ps.spawnDebris(at, glm::vec3(0.0f), glm::vec3(0.5f), halfSize, flesh);
        return *ps.debris.back();
    }
    // Seconds until the chunk's body sleeps, or a large value when it does not within `limit`.
    float timeToSleep(const DebrisChunk& chunk, float limit) {
        for (int i = 1; i <= int(limit * 60.0f); ++i) {
            step();
            if (!physics.isActive(chunk.bodyId)) return float(i) * kStep;
        }
        return 1e9f;
    }
    // A fallen fragment: an L of three cells, resting as the World's pieces rest.
    BodyId dropFragment(const glm::vec3& at) {
        std::vector<uint8_t> cells(2 * 1 * 2 * 4, 0);
        cells[0] = cells[4] = cells[8] = 13;  // (0,0,0), (1,0,0), (0,0,1)
        BodySpec spec;
        spec.shape = buildVoxelShape(VoxelGridView::ofModel(2, 1, 2, 0.25f, cells.data()), true, kObjectBoxLimit);
        spec.position = at;
        spec.friction = 0.8f;
        const BodyId id = physics.createBody(spec);
        restLikeAFallenPiece(physics, id);
        return id;
    }
    float timeToSleep(BodyId id, float limit) {
        for (int i = 1; i <= int(limit * 60.0f); ++i) {
            step();
            if (!physics.isActive(id)) return float(i) * kStep;
        }
        return 1e9f;
    }
    // A heap as a fallen building leaves one: `layers` layers of terrain crumbs
    // (five by five each, with the spawn's spin) and a heavy slab of fragment
    // dropped on them. Returns the slab.
    BodyId heapUnderASlab(int layers) {
        const float h = 0.45f * 0.25f;  // a crumb of a 0.25 m voxel
        for (int y = 0; y < layers; ++y)
            for (int x = 0; x < 5; ++x)
                for (int z = 0; z < 5; ++z)
                    drop({0.9f + 0.3f * float(x) + 0.05f * float(y), kFloorTop + h + 0.26f * float(y),
                          0.9f + 0.3f * float(z)},
                         h);
        return addFallenSlab(physics, glm::vec3(0.75f, 0.125f, 0.75f),  // 6 x 1 x 6 voxels
                             glm::vec3(1.6f, kFloorTop + 0.26f * float(layers) + 0.3f, 1.5f),
                             36.0f * 0.25f * 0.25f * 0.25f * 1900.0f);
    }
    // Seconds until the slab and every chunk sleep, or a large value when they do not within `limit`.
    float timeToSleepAll(BodyId slab, float limit) {
        for (int i = 1; i <= int(limit * 60.0f); ++i) {
            step();
            bool awake = physics.isActive(slab);
            for (const std::unique_ptr<DebrisChunk>& chunk : ps.debris) awake = awake || physics.isActive(chunk->bodyId);
            if (!awake) return float(i) * kStep;
        }
        return 1e9f;
    }
    // Empties the floor's top cell under `x, z` and rebuilds the room's one chunk body.
    void carveFloorUnder(float x, float z) {
        ASSERT_TRUE(terrain.removeVoxel(glm::ivec3(int(x / 0.25f), 3, int(z / 0.25f))));
        terrain.buildChunkBody(0, physics);
    }
};

}  // namespace

TEST_F(DebrisRest, ChunksOfEverySizeSleepWithinASecondOfLanding) {
    struct Case {
        float halfSize;
        bool flesh;
    };
    // Sizes from the smallest object voxel to the largest terrain crumb.
    const Case cases[] = {{0.014f, false}, {0.035f, false}, {0.05f, true}, {0.1125f, false}};
    float x = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfSize);
        DebrisChunk& chunk = drop({x, kFloorTop + 0.3f, 1.5f}, c.halfSize, c.flesh);
        // About 0.25 s of fall, a few bounces, then 0.5 s at rest.
        EXPECT_LT(timeToSleep(chunk, 3.0f), 1.6f);
        const glm::vec3 at = physics.bodyPosition(chunk.bodyId);
        EXPECT_NEAR(at.y, kFloorTop + c.halfSize, 0.75f * c.halfSize);  // on the floor
        x += 0.5f;
    }
}

TEST_F(DebrisRest, ARebuildWakesOnlyTheChunksWhoseGroundChanged) {
    DebrisChunk& near = drop({1.125f, kFloorTop + 0.2f, 1.125f}, 0.05f);
    DebrisChunk& far = drop({1.125f, kFloorTop + 0.2f, 2.625f}, 0.05f);
    step(150);
    ASSERT_FALSE(physics.isActive(near.bodyId));
    ASSERT_FALSE(physics.isActive(far.bodyId));
    // The cell dug out lies 1.5 m or more from both: nothing under them changed.
    const glm::vec3 nearAt = physics.bodyPosition(near.bodyId);
    carveFloorUnder(2.625f, 1.125f);
    EXPECT_FALSE(physics.isActive(near.bodyId));
    EXPECT_FALSE(physics.isActive(far.bodyId));
    // The cell under the near chunk: it wakes and drops into the hole.
    carveFloorUnder(nearAt.x, nearAt.z);
    EXPECT_TRUE(physics.isActive(near.bodyId));
    EXPECT_FALSE(physics.isActive(far.bodyId));
    step(60);
    EXPECT_LT(physics.bodyPosition(near.bodyId).y, nearAt.y - 0.1f);
}

TEST_F(DebrisRest, ALostChunkBodyWakesEverythingOnIt) {
    DebrisChunk& chunk = drop({1.125f, kFloorTop + 0.2f, 1.125f}, 0.05f);
    step(150);
    ASSERT_FALSE(physics.isActive(chunk.bodyId));
    terrain.applyChunkShape(0, nullptr, physics);
    EXPECT_TRUE(physics.isActive(chunk.bodyId));
}

TEST_F(DebrisRest, AFragmentSleepsSoonAfterLandingAndWakesWhenHitOrUndermined) {
    const BodyId fragment = dropFragment({1.5f, kFloorTop + 0.4f, 1.5f});
    // About 0.3 s of fall, a bounce or two, then the rest time.
    EXPECT_LT(timeToSleep(fragment, 4.0f), 2.0f);
    for (int i = 0; i < 180; ++i) {
        step();
        ASSERT_FALSE(physics.isActive(fragment)) << "stays asleep, step " << i;
    }

    // A chunk dropped on it wakes it; it sleeps again once both rest.
    drop(physics.bodyPosition(fragment) + glm::vec3(0.0f, 0.6f, 0.0f), 0.05f);
    bool woke = false;
    for (int i = 0; i < 60 && !woke; ++i) {
        step();
        woke = physics.isActive(fragment);
    }
    EXPECT_TRUE(woke) << "a hit wakes it";
    EXPECT_LT(timeToSleep(fragment, 6.0f), 5.0f);

    // The floor dug out under it: it wakes and drops into the hole.
    const glm::vec3 at = physics.bodyPosition(fragment);
    for (int x = int((at.x - 0.5f) / 0.25f); x <= int((at.x + 0.5f) / 0.25f); ++x)
        for (int z = int((at.z - 0.5f) / 0.25f); z <= int((at.z + 0.5f) / 0.25f); ++z)
            terrain.removeVoxel(glm::ivec3(x, 3, z));
    terrain.buildChunkBody(0, physics);
    EXPECT_TRUE(physics.isActive(fragment));
    step(60);
    EXPECT_LT(physics.bodyPosition(fragment).y, at.y - 0.15f);
}

// A heap is one island: it sleeps only once every piece in it rests. Crumbs
// under a heavy slab sleep within a few seconds of landing, stay asleep, and a
// hit or a dug-out floor still brings the whole heap back to life.
TEST_F(DebrisRest, AHeapOfChunksUnderASlabSleepsAndWakesWhenHitOrUndermined) {
    for (int layers : {1, 2}) {
        SCOPED_TRACE(layers);
        const BodyId slab = heapUnderASlab(layers);
        // About 0.5 s of fall and settling, the rest time, and room to spare.
        EXPECT_LT(timeToSleepAll(slab, 10.0f), 4.0f);
        const glm::vec3 slabAt = physics.bodyPosition(slab);
        EXPECT_GT(slabAt.y, kFloorTop + 0.2f) << "the slab lies on the chunks";
        for (int i = 0; i < 120; ++i) {
            step();
            ASSERT_FALSE(physics.isActive(slab)) << "stays asleep, step " << i;
        }

        // A chunk thrown down on the slab wakes the heap; it sleeps again.
        ps.spawnDebris(slabAt + glm::vec3(0.3f, 0.5f, 0.0f), glm::vec3(0.0f, -4.0f, 0.0f), glm::vec3(0.5f), 0.1125f,
                       false);
        bool woke = false;
        for (int i = 0; i < 30 && !woke; ++i) {
            step();
            woke = physics.isActive(slab);
        }
        EXPECT_TRUE(woke) << "a hit wakes it";
        EXPECT_LT(timeToSleepAll(slab, 10.0f), 4.0f);

        // The floor dug out under the heap: everything wakes and drops into the hole.
        const glm::vec3 at = physics.bodyPosition(slab);
        for (int x = 2; x <= 10; ++x)
            for (int z = 2; z <= 10; ++z)
                for (int y = 1; y <= 3; ++y) terrain.removeVoxel(glm::ivec3(x, y, z));
        // The slab, woken through the chunks it lies on, stays awake until it has
        // fallen: it does not hang asleep over the hole.
        terrain.buildChunkBody(0, physics);
        step(5);
        EXPECT_TRUE(physics.isActive(slab)) << "woken with the chunks under it";
        step(55);
        EXPECT_LT(physics.bodyPosition(slab).y, at.y - 0.3f);

        // The next case on a whole floor again.
        ps.clear();
        physics.removeBody(slab);
        terrain.clearChunks(physics);
        buildRoom(terrain);
        buildBodies();
    }
}
