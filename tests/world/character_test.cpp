// The kinematic capsule character: walking, landing, steps, slopes, seams of
// voxel floors, debris, pushes and the body it stands on.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "physics_test_util.h"
#include "world/CharacterController.h"

namespace {

constexpr float kGravity = 9.81f;

class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override { physics.init(); }
    void TearDown() override {
        character.reset();
        physics.shutdown();
    }

    void spawn(const glm::vec3& at) { character = std::make_unique<CharacterController>(physics, CharacterSettings{}, at); }

    // One sub-step the way the player's movement drives it: gravity is ours,
    // the vertical speed is dropped while standing.
    void walk(const glm::vec3& horizontalVelocity, float seconds) {
        const int steps = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < steps; ++i) {
            float w = character->linearVelocity().y;
            if (character->groundState() == GroundState::OnGround && w <= 0.0f) w = 0.0f;
            w -= kGravity * kStep;
            character->setLinearVelocity({horizontalVelocity.x, w, horizontalVelocity.z});
            character->extendedUpdate(kStep, {0, -kGravity, 0}, CharacterUpdateSettings{});
            minY = std::min(minY, character->position().y);
            if (character->groundState() != GroundState::OnGround) ++stepsOffGround;
            physics.step(kStep);
        }
    }

    Physics physics;
    std::unique_ptr<CharacterController> character;
    float minY = 1e9f;
    int stepsOffGround = 0;
};

}  // namespace

TEST_F(CharacterTest, FallsLandsAndWalksOnFlatGround) {
    addStaticBox(physics, {50, 0.5f, 50}, {0, -0.5f, 0});
    spawn({0, 2, 0});
    EXPECT_EQ(character->groundState(), GroundState::InAir);
    walk({0, 0, 0}, 1.5f);
    EXPECT_EQ(character->groundState(), GroundState::OnGround);
    EXPECT_NEAR(character->position().y, 0.0f, CharacterController::kPadding + 0.005f);
    EXPECT_LE(character->linearVelocity().y, 0.0f);
    EXPECT_GT(character->linearVelocity().y, -0.5f);

    stepsOffGround = 0;
    const glm::vec3 start = character->position();
    walk({5, 0, 0}, 2.0f);
    EXPECT_NEAR(character->position().x - start.x, 10.0f, 0.05f);
    EXPECT_NEAR(character->position().y, start.y, 0.005f);
    EXPECT_EQ(stepsOffGround, 0);
}

TEST_F(CharacterTest, ClimbsStepsUpToFourDecimetresAndNotHigher) {
    struct Case {
        float height;
        bool climbs;
    };
    const Case cases[] = {{0.1f, true}, {0.25f, true}, {0.4f, true}, {0.5f, false}, {0.6f, false}, {0.8f, false}};
    for (const Case& c : cases) {
        physics.shutdown();
        physics.init();
        addStaticBox(physics, {20, 0.5f, 20}, {0, -0.5f, 0});
        addStaticBox(physics, {2, c.height * 0.5f, 2}, {4, c.height * 0.5f, 0});  // the step starts at x = 2
        spawn({0, 0, 0});
        walk({0, 0, 0}, 0.2f);
        walk({3, 0, 0}, 1.2f);  // ends on top of the 4 m deep step
        if (c.climbs) {
            EXPECT_GT(character->position().x, 3.0f) << "step " << c.height;
            EXPECT_NEAR(character->position().y, c.height + CharacterController::kPadding, 0.005f) << "step " << c.height;
            EXPECT_EQ(character->groundState(), GroundState::OnGround) << "step " << c.height;
        } else {
            EXPECT_LT(character->position().x, 2.0f - 0.29f) << "step " << c.height;
            EXPECT_LT(character->position().y, 0.05f) << "step " << c.height;
        }
    }
}

TEST_F(CharacterTest, WalksUpAVoxelStaircase) {
    // Steps of one 0.25 m voxel up and two voxels deep, as a building has them.
    TestGrid grid(40, 8, 8, 0.25f);
    grid.fill([](int x, int y, int) { return y <= x / 2 - 4; });  // first step at x = 8..9
    BodySpec spec;
    spec.shape = buildVoxelShape(grid.view(), false, kNoBoxLimit);
    spec.position = glm::vec3(5.0f, 1.0f, 1.0f);  // the grid spans x 0..10, y 0..2, z 0..2
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    physics.createBody(spec);
    addStaticBox(physics, {20, 0.5f, 20}, {0, -0.5f, 0});
    spawn({0.5f, 0, 1.0f});
    walk({0, 0, 0}, 0.2f);
    walk({2.5f, 0, 0}, 3.0f);
    EXPECT_GT(character->position().x, 7.5f);
    EXPECT_NEAR(character->position().y, 2.0f + CharacterController::kPadding, 0.01f);  // top of the stairs
    EXPECT_EQ(character->groundState(), GroundState::OnGround);
}

TEST_F(CharacterTest, WalksUpGentleSlopesButNotOnesSteeperThanFiftyDegrees) {
    struct Case {
        float degrees;
        bool climbs;
    };
    const Case cases[] = {{30.0f, true}, {45.0f, true}, {60.0f, false}, {70.0f, false}};
    for (const Case& c : cases) {
        physics.shutdown();
        physics.init();
        addStaticBox(physics, {20, 0.5f, 20}, {0, -0.5f, 0});
        // A slab tilted about z, its upper face rising toward +x from x ≈ 2.
        const float a = glm::radians(c.degrees);
        const glm::quat tilt = glm::angleAxis(a, glm::vec3(0, 0, 1));
        const glm::vec3 faceCentre(2.0f + 3.0f * std::cos(a), 3.0f * std::sin(a), 0.0f);
        addStaticBox(physics, {3, 0.5f, 3}, faceCentre - tilt * glm::vec3(0, 0.5f, 0), Layers::NON_MOVING, tilt);
        spawn({0, 0, 0});
        walk({0, 0, 0}, 0.2f);
        walk({2.5f, 0, 0}, 3.0f);
        if (c.climbs) {
            EXPECT_GT(character->position().y, 1.0f) << c.degrees << "°";
        } else {
            EXPECT_LT(character->position().y, 0.45f) << c.degrees << "°";
            EXPECT_LT(character->position().x, 2.6f) << c.degrees << "°";
        }
    }
}

TEST_F(CharacterTest, SteepSlopeReportsSteepGroundAndSlidesDown) {
    const float a = glm::radians(60.0f);
    const glm::quat tilt = glm::angleAxis(a, glm::vec3(0, 0, 1));
    addStaticBox(physics, {3, 0.5f, 3}, tilt * glm::vec3(0, -0.5f, 0), Layers::NON_MOVING, tilt);
    addStaticBox(physics, {20, 0.5f, 20}, {0, -4.0f, 0});
    spawn({0.3f, 1.5f, 0});
    bool sawSteep = false;
    for (int i = 0; i < 120; ++i) {
        walk({0, 0, 0}, 1.0f / 60.0f);
        sawSteep = sawSteep || character->groundState() == GroundState::OnSteepGround;
    }
    EXPECT_TRUE(sawSteep);
    EXPECT_LT(character->position().y, 0.0f);  // slid off down the slope
}

TEST_F(CharacterTest, VoxelFloorSeamsDoNotSnag) {
    // Four chunk bodies side by side, each a cover of many boxes whose tops
    // meet at y = 0: a checkerboard of columns under a full top layer.
    TestGrid grid(16, 2, 16, 0.25f);
    grid.fill([](int x, int y, int z) { return y == 1 || (x + z) % 2 == 0; });
    const ShapeRef chunk = buildVoxelShape(grid.view(), false, kNoBoxLimit);
    ASSERT_GT(shapeBoxCount(chunk), 100);
    for (int cx = 0; cx < 2; ++cx) {
        for (int cz = 0; cz < 2; ++cz) {
            BodySpec spec;
            spec.shape = chunk;
            spec.position = glm::vec3(cx * 4.0f + 2.0f, -0.25f, cz * 4.0f + 2.0f);
            spec.motionType = Motion::Static;
            spec.layer = Layers::NON_MOVING;
            physics.createBody(spec);
        }
    }
    const glm::vec3 directions[] = {{1, 0, 0}, {0, 0, 1}, glm::normalize(glm::vec3(1, 0, 0.37f))};
    for (const glm::vec3& d : directions) {
        spawn({0.6f, 0.0f, 0.6f});
        walk({0, 0, 0}, 0.2f);
        stepsOffGround = 0;
        minY = 1e9f;
        const glm::vec3 start = character->position();
        walk(d * 5.0f, 1.3f);
        const glm::vec3 moved = character->position() - start;
        EXPECT_NEAR(glm::length(glm::vec2(moved.x, moved.z)), 6.5f, 0.05f) << d.x << "," << d.z;
        EXPECT_NEAR(character->position().y, start.y, 0.005f);
        EXPECT_GT(minY, start.y - 0.005f);
        EXPECT_EQ(stepsOffGround, 0);
    }
}

TEST_F(CharacterTest, GlidesAlongAVoxelWallAtAShallowAngleWithoutSnagging) {
    // A wall of 0.25 m voxel boxes along x, as a building's side is built.
    TestGrid grid(64, 8, 2, 0.25f);
    grid.fill([](int, int, int) { return true; });
    BodySpec spec;
    spec.shape = buildVoxelShape(grid.view(), false, kNoBoxLimit);
    spec.position = glm::vec3(8.0f, 1.0f, 1.25f);  // spans x 0..16, z 1..1.5
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    physics.createBody(spec);
    addStaticBox(physics, {20, 0.5f, 20}, {0, -0.5f, 0});
    spawn({1.0f, 0, 0.4f});
    walk({0, 0, 0}, 0.2f);
    // 10° into the wall: the capsule meets it, then slides along at the cosine.
    const glm::vec3 d(std::cos(glm::radians(10.0f)), 0.0f, std::sin(glm::radians(10.0f)));
    walk(d * 5.0f, 0.5f);
    const float touching = 1.0f - 0.3f - CharacterController::kPadding;
    ASSERT_NEAR(character->position().z, touching, 0.01f);
    const float x0 = character->position().x;
    float slowest = 1e9f;
    for (int i = 0; i < 90; ++i) {
        const float before = character->position().x;
        walk(d * 5.0f, kStep);
        slowest = std::min(slowest, (character->position().x - before) / kStep);
    }
    EXPECT_NEAR(character->position().x - x0, 1.5f * 5.0f * d.x, 0.1f);
    EXPECT_GT(slowest, 0.9f * 5.0f * d.x);  // no frame catches on a seam
    EXPECT_NEAR(character->position().z, touching, 0.01f);
    EXPECT_LT(character->position().y, 0.05f);
}

TEST_F(CharacterTest, DebrisIsWalkedThroughWallsStopTheWalk) {
    addStaticBox(physics, {20, 0.5f, 20}, {0, -0.5f, 0});
    addStaticBox(physics, {0.2f, 0.2f, 0.5f}, {1.5f, 0.2f, 0}, Layers::DEBRIS);
    addStaticBox(physics, {0.2f, 2.0f, 5.0f}, {4.0f, 2.0f, 0});
    spawn({0, 0, 0});
    walk({0, 0, 0}, 0.2f);
    walk({3, 0, 0}, 2.0f);
    EXPECT_NEAR(character->position().x, 3.8f - 0.3f - CharacterController::kPadding, 0.02f);
    EXPECT_LT(character->position().y, 0.05f);  // did not climb the debris either
    EXPECT_NEAR(character->linearVelocity().x, 0.0f, 1e-4f);  // the wall took the speed
}

TEST_F(CharacterTest, SlidesAlongAWallAndLosesAJumpToTheCeiling) {
    addStaticBox(physics, {20, 0.5f, 20}, {0, -0.5f, 0});
    addStaticBox(physics, {0.2f, 2.0f, 10.0f}, {2.0f, 2.0f, 0});  // wall across x = 1.8
    spawn({0, 0, 0});
    walk({0, 0, 0}, 0.2f);
    // 45° into the wall: the part along it is kept.
    walk({3, 0, 3}, 1.0f);
    EXPECT_NEAR(character->position().x, 1.8f - 0.3f - CharacterController::kPadding, 0.02f);
    EXPECT_GT(character->position().z, 2.7f);

    // A 2 m room: a jump at 5 m/s meets the ceiling and stops rising at once.
    addStaticBox(physics, {3, 0.2f, 3}, {0, 2.2f, 10.0f});
    spawn({0, 0, 10.0f});
    walk({0, 0, 0}, 0.2f);
    character->setLinearVelocity({0, 5, 0});
    float highest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        character->update(kStep, {0, -kGravity, 0});
        highest = std::max(highest, character->position().y);
        EXPECT_LE(character->linearVelocity().y, 5.0f);
        character->setLinearVelocity(character->linearVelocity() - glm::vec3(0, kGravity * kStep, 0));
    }
    EXPECT_NEAR(highest, 2.0f - 1.8f - CharacterController::kPadding, 0.02f);
}

TEST_F(CharacterTest, ReportsTheBodyItStandsOnAndItsVelocity) {
    addStaticBox(physics, {20, 0.5f, 20}, {0, -5.5f, 0});
    BodySpec platform;
    platform.halfExtents = glm::vec3(3, 0.1f, 3);
    platform.position = glm::vec3(0, -0.1f, 0);
    platform.motionType = Motion::Kinematic;
    const BodyId id = physics.createBody(platform);
    physics.setLinearVelocity(id, {1.5f, 0, 0});
    spawn({0, 0.1f, 0});
    walk({0, 0, 0}, 0.5f);
    EXPECT_EQ(character->groundState(), GroundState::OnGround);
    EXPECT_EQ(character->groundBodyId(), id);
    EXPECT_NEAR(character->groundVelocity().x, 1.5f, 1e-3f);
    EXPECT_NEAR(character->groundNormal().y, 1.0f, 1e-3f);
}

TEST_F(CharacterTest, PushesDynamicBodiesWithACappedForce) {
    addStaticBox(physics, {20, 0.5f, 20}, {0, -0.5f, 0});
    // A tall light crate (a low one would be a step to climb).
    BodySpec light;
    light.halfExtents = glm::vec3(0.3f, 0.6f, 0.3f);
    light.position = glm::vec3(1.5f, 0.6f, 0.0f);
    light.mass = 20.0f;
    const BodyId crate = physics.createBody(light);
    const BodyId heavy = addDynamicBox(physics, glm::vec3(1.0f), {2.0f, 1.0f, 6.0f});  // 8 t
    stepFor(physics, 0.5f);
    spawn({0, 0, 0});
    walk({4, 0, 0}, 1.5f);
    EXPECT_GT(physics.bodyPosition(crate).x, 2.0f);
    spawn({0, 0, 6.0f});
    walk({4, 0, 0}, 1.0f);
    EXPECT_NEAR(physics.bodyPosition(heavy).x, 2.0f, 0.02f);  // 300 N does not move 8 t on friction
    EXPECT_LT(character->position().x, 1.0f - 0.3f + 0.01f);
}

TEST_F(CharacterTest, StickToFloorKeepsTheFeetOnARampAndDownAKerb) {
    // Down a 20° ramp at 3 m/s the ground falls away faster than gravity pulls.
    const float a = glm::radians(20.0f);
    const glm::quat tilt = glm::angleAxis(-a, glm::vec3(0, 0, 1));
    addStaticBox(physics, {6, 0.5f, 3}, tilt * glm::vec3(0, -0.5f, 0), Layers::NON_MOVING, tilt);
    spawn({-4.0f, 4.0f * std::tan(a) + 0.1f, 0});
    walk({0, 0, 0}, 0.5f);
    ASSERT_EQ(character->groundState(), GroundState::OnGround);
    stepsOffGround = 0;
    walk({3, 0, 0}, 2.0f);
    EXPECT_GT(character->position().x, 1.5f);
    EXPECT_EQ(stepsOffGround, 0);

    // Off a 0.3 m kerb the capsule rolls over the edge and lands on the lower floor.
    physics.shutdown();
    physics.init();
    addStaticBox(physics, {2, 0.5f, 5}, {0, -0.5f, 0});
    addStaticBox(physics, {5, 0.5f, 5}, {7, -0.8f, 0});
    spawn({0, 0, 0});
    walk({0, 0, 0}, 0.2f);
    walk({3, 0, 0}, 1.5f);
    EXPECT_NEAR(character->position().y, -0.3f, 0.03f);
    EXPECT_EQ(character->groundState(), GroundState::OnGround);
}
