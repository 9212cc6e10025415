// Ray casts: closest hit, layer masks, body filters, normals, user data, and
// rays that start inside a body.
#include <gtest/gtest.h>

#include "physics_test_util.h"

namespace {

// Four thin walls across the +x ray, one per layer, nearest first:
// static at x = 2, moving at 4, debris at 6, no-collision at 8.
class RayScene : public ::testing::Test {
protected:
    void SetUp() override {
        physics.init();
        physics.setGravity(glm::vec3(0.0f));
        // The layer number doubles as the index into walls and tags and sets the position. With a
        // half extent of 0.1, the near faces lie at x = 1.9, 3.9, 5.9 and 7.9, which is where the
        // expected distances come from.
        for (ObjectLayer layer = 0; layer < 4; ++layer) {
            BodySpec spec;
            spec.halfExtents = glm::vec3(0.1f, 1.0f, 1.0f);
            spec.position = glm::vec3(2.0f + 2.0f * layer, 0.0f, 0.0f);
            spec.motionType = layer == Layers::NON_MOVING ? Motion::Static : Motion::Kinematic;
            spec.layer = layer;
            tags[layer].kind = static_cast<uint8_t>(10 + layer);
            // The user data is built from the tag's address, so tags has to be a fixture member:
            // it must outlive this loop and stay in place while the tests read it back through a
            // hit.
            spec.userData = tagUserData(&tags[layer]);
            walls[layer] = physics.createBody(spec);
        }
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the tags still exist
    // while the physics shuts down.
    void TearDown() override { physics.shutdown(); }

    Physics physics;
    BodyId walls[4] = {};
    BodyTag tags[4];
    BodyFilter acceptAll;
};

}  // namespace

TEST_F(RayScene, MaskSelectsTheLayersTheRaySees) {
    struct Case {
        uint32_t mask;
        int firstLayer;  // -1: miss
    };
    // Bit n of a mask admits layer n: 4 is bit 2 and sees only the third wall, 8 is bit 3 and sees
    // only the fourth. 0xFFFFFFF0 is nonzero but has bits 0 to 3 clear, so it must miss just as 0
    // does.
    const Case cases[] = {
        {RayMask::Gameplay, 0}, {RayMask::StaticOnly, 0}, {RayMask::MovingOnly, 1}, {RayMask::MovingAndDebris, 1},
        {4, 2}, {8, 3}, {RayMask::Everything, 0}, {0, -1}, {0xFFFFFFF0u, -1},
    };
    for (const Case& c : cases) {
        RayHit hit;
        const bool found = physics.rayCast({0, 0, 0}, {1, 0, 0}, 20.0f, hit, acceptAll, c.mask);
        ASSERT_EQ(found, c.firstLayer >= 0) << "mask " << c.mask;
        // A miss has firstLayer -1, which must not reach the array lookups below.
        if (!found) continue;
        EXPECT_EQ(hit.bodyId, walls[c.firstLayer]) << "mask " << c.mask;
        // For layer 2 the centre is at 6 and the near face at 5.9, which is 1.9 + 2 * 2.
        EXPECT_NEAR(hit.distance, 1.9f + 2.0f * c.firstLayer, 1e-4f);
        EXPECT_NEAR(hit.point.x, 1.9f + 2.0f * c.firstLayer, 1e-4f);
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
        EXPECT_EQ(hit.userData, tagUserData(&tags[c.firstLayer]));
        EXPECT_NE(tagOfKind(hit.userData, static_cast<uint8_t>(10 + c.firstLayer)), nullptr);
    }
}

TEST_F(RayScene, MissLeavesTheHitUntouched) {
    RayHit hit;
    // These values are ones no cast in this scene would produce, so any write to the hit on a miss
    // shows up.
    hit.bodyId = 77;
    hit.point = glm::vec3(1, 2, 3);
    hit.normal = glm::vec3(0, 1, 0);
    hit.distance = 42.0f;
    hit.userData = 99;
    // This ray points away from all four walls; the next one has the right direction but ends at
    // 1.5, short of the first face at 1.9.
    EXPECT_FALSE(physics.rayCast({0, 0, 0}, {-1, 0, 0}, 20.0f, hit, acceptAll, RayMask::Everything));
    EXPECT_FALSE(physics.rayCast({0, 0, 0}, {1, 0, 0}, 1.5f, hit, acceptAll, RayMask::Everything));  // too short
    EXPECT_EQ(hit.bodyId, 77u);
    EXPECT_EQ(hit.point, glm::vec3(1, 2, 3));
    EXPECT_EQ(hit.normal, glm::vec3(0, 1, 0));
    EXPECT_EQ(hit.distance, 42.0f);
    EXPECT_EQ(hit.userData, 99u);
}

TEST_F(RayScene, BodyFilterSkipsListedBodies) {
    IgnoreBodiesFilter ignore;
    ignore.ignore(walls[0]);
    RayHit hit;
    ASSERT_TRUE(physics.rayCast({0, 0, 0}, {1, 0, 0}, 20.0f, hit, ignore, RayMask::Gameplay));
    EXPECT_EQ(hit.bodyId, walls[1]);
    ignore.ignore(walls[1]);
    ignore.ignore(walls[2]);
    // The fourth wall is within the 20 m and not ignored, yet the cast misses, because the
    // Gameplay mask leaves out its layer. Filter and mask must both accept a body.
    EXPECT_FALSE(physics.rayCast({0, 0, 0}, {1, 0, 0}, 20.0f, hit, ignore, RayMask::Gameplay));
}

TEST_F(RayScene, RemovedBodiesAreNotHit) {
    physics.removeBody(walls[0]);
    RayHit hit;
    ASSERT_TRUE(physics.rayCast({0, 0, 0}, {1, 0, 0}, 20.0f, hit, acceptAll, RayMask::Gameplay));
    EXPECT_EQ(hit.bodyId, walls[1]);
}

TEST_F(RayScene, RayStartingInsideABodyHitsItAtDistanceZero) {
    // Inside the static wall, nearer its +x face.
    RayHit hit;
    // The wall spans x = 1.9 to 2.1, so the start is 0.05 from the +x face and 0.15 from the -x
    // face. The expected normal therefore points along the ray, not against it as in an ordinary
    // hit.
    ASSERT_TRUE(physics.rayCast({2.05f, 0.0f, 0.0f}, {1, 0, 0}, 20.0f, hit, acceptAll, RayMask::Gameplay));
    EXPECT_EQ(hit.bodyId, walls[0]);
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.point, glm::vec3(2.05f, 0.0f, 0.0f));
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-6f);  // the nearest face
    // The same start with a mask that leaves the wall out goes on to the next layer.
    ASSERT_TRUE(physics.rayCast({2.05f, 0.0f, 0.0f}, {1, 0, 0}, 20.0f, hit, acceptAll, RayMask::MovingOnly));
    EXPECT_EQ(hit.bodyId, walls[1]);
}

TEST(PhysicsRays, NormalOfARotatedBoxAndADiagonalRay) {
    Physics physics;
    physics.init();
    const glm::quat tilt = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
    const BodyId ramp = addStaticBox(physics, {2.0f, 0.5f, 2.0f}, {0, 0, 0}, Layers::NON_MOVING, tilt);
    RayHit hit;
    ASSERT_TRUE(physics.rayCast({0, 5, 0}, {0, -1, 0}, 10.0f, hit, BodyFilter(), RayMask::StaticOnly));
    EXPECT_EQ(hit.bodyId, ramp);
    const glm::vec3 up = tilt * glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::dot(hit.normal, up), 1.0f, 1e-5f);
    // The tilted top face lies 0.5 from the centre along its normal, so the vertical ray meets it
    // at y = 0.5 / cos 45° ≈ 0.707, a distance of about 4.293.
    EXPECT_NEAR(hit.distance, 5.0f - 0.5f * std::sqrt(2.0f), 1e-4f);
    // An unnormalised direction is taken as its unit vector.
    ASSERT_TRUE(physics.rayCast({0, 5, 0}, {0, -3, 0}, 10.0f, hit, BodyFilter(), RayMask::StaticOnly));
    EXPECT_NEAR(hit.distance, 5.0f - 0.5f * std::sqrt(2.0f), 1e-4f);
    // Bad input never hits.
    EXPECT_FALSE(physics.rayCast({0, 5, 0}, {0, 0, 0}, 10.0f, hit, BodyFilter(), RayMask::StaticOnly));
    // Comparisons with NaN are false, so a plain "length <= 0" test would not reject this one.
    EXPECT_FALSE(physics.rayCast({0, 5, 0}, {0, -1, 0}, NAN, hit, BodyFilter(), RayMask::StaticOnly));
    physics.shutdown();
}

TEST(PhysicsRays, RaysIntoAVoxelTerrainFindTheClosestBox) {
    Physics physics;
    physics.init();
    // A 16³ block of 0.25 m voxels: heights vary per column, so the cover has many boxes.
    TestGrid grid(16, 16, 16, 0.25f);
    // The remainder runs from 0 to 10, so every column is solid from y = 0 up without gaps and
    // fits the 16 voxels. Column x = 1, z = 0 gives 7, so eight voxels and a top at 2.0 m.
    grid.fill([](int x, int y, int z) { return y <= (x * 7 + z * 3) % 11; });
    BodySpec spec;
    spec.shape = buildVoxelShape(grid.view(), false, kNoBoxLimit);
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    spec.position = glm::vec3(2.0f, 2.0f, 2.0f);  // the block spans 0..4 on each axis
    const BodyId id = physics.createBody(spec);
    // A cover of only a few boxes would not test the search for the closest one.
    ASSERT_GT(shapeBoxCount(spec.shape), 8);
    for (int x = 0; x < 16; ++x) {
        for (int z = 0; z < 16; z += 5) {
            const float height = ((x * 7 + z * 3) % 11 + 1) * 0.25f;
            // Aiming at the column's centre keeps the ray off the edges shared with neighbours of
            // other heights. The start at 10 m clears the tallest possible column, 2.75 m.
            const glm::vec3 top((x + 0.5f) * 0.25f, 10.0f, (z + 0.5f) * 0.25f);
            RayHit hit;
            ASSERT_TRUE(physics.rayCast(top, {0, -1, 0}, 20.0f, hit, BodyFilter(), RayMask::StaticOnly));
            EXPECT_EQ(hit.bodyId, id);
            EXPECT_NEAR(hit.point.y, height, 1e-4f) << x << "," << z;
            EXPECT_NEAR(hit.normal.y, 1.0f, 1e-6f);
        }
    }
    // From inside the ground (a shot fired by someone buried in rubble).
    RayHit inside;
    // At y = 0.1 the start is in the bottom voxel layer, which is solid in every column. Which
    // face is nearest depends on how the boxes cover the ground, so only the normal's length is
    // checked.
    ASSERT_TRUE(physics.rayCast({1.3f, 0.1f, 1.3f}, {1, 0, 0}, 20.0f, inside, BodyFilter(), RayMask::StaticOnly));
    EXPECT_EQ(inside.bodyId, id);
    EXPECT_EQ(inside.distance, 0.0f);
    EXPECT_NEAR(glm::length(inside.normal), 1.0f, 1e-6f);
    physics.shutdown();
}
