// Walking an upright person over a headless map: vaults over walls, the way out
// of deep water, the map's edge, and a surrendered person turning to the player.
#include <algorithm>
#include <cmath>

#include "people_test_support.h"
#include "voxel/Materials.h"

namespace {

// A static wall across the x axis, 60 m wide, its near face at z, `height` tall.
BodyId addWall(World& world, float z, float height) {
    BodySpec spec;
    spec.halfExtents = glm::vec3(30.0f, 0.5f * height, 0.15f);  // too wide to walk round in the run
    spec.position = glm::vec3(0.0f, 0.5f * height, z + 0.15f);
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    return world.physics.createBody(spec);
}

// A square lake, 1 m deep, over [x0, x1] x [z0, z1] (the flat map's ground is at 0).
void addLake(World& world, float x0, float x1, float z0, float z1, float level = 1.0f) {
    Water& w = world.water;
    w.active = true;
    w.openSea = false;
    w.level = w.targetLevel = level;
    w.cellSize = 0.25f;
    w.minX = -30.0f;
    w.minZ = -30.0f;
    w.cellsX = w.cellsZ = 240;
    w.maxX = w.minX + float(w.cellsX) * w.cellSize;
    w.maxZ = w.minZ + float(w.cellsZ) * w.cellSize;
    w.waterCells.assign(size_t(w.cellsX * w.cellsZ), 0);
    w.floors.assign(size_t(w.cellsX * w.cellsZ), 0.0f);
    w.blood.assign(size_t(w.cellsX * w.cellsZ), 0.0f);
    for (int k = 0; k < w.cellsZ; ++k) {
        for (int i = 0; i < w.cellsX; ++i) {
            const float x = w.minX + (float(i) + 0.5f) * w.cellSize, z = w.minZ + (float(k) + 0.5f) * w.cellSize;
            if (x >= x0 && x <= x1 && z >= z0 && z <= z1) w.waterCells[size_t(i + w.cellsX * k)] = 1;
        }
    }
}

}  // namespace

class MovementWorld : public PeopleWorld {
protected:
    // A civilian ordered to walk to the point, well away from the player.
    Person& walker(const glm::vec3& from, const glm::vec2& to, bool canVault) {
        world->placePlayerLookingAt(glm::vec3(20.0f, 0.0f, -20.0f), glm::vec3(20.0f, 0.0f, -25.0f));
        Person& p = spawnAt(from);
        p.hasWalkPoint = p.walkPointEnabled = true;
        p.walkPoint = to;
        p.canVault = canVault;
        p.yaw = p.targetYaw = 0.0f;
        p.voiceDelay = 1e9f;  // no cries in the way
        return p;
    }
};

// The World's order to the newest person: he walks the 12 m with his gait and
// stops within a metre of the point, and stays there.
TEST_F(MovementWorld, TheNewestPersonSentSomewhereWalksThereAndStops) {
    Person& older = walker(glm::vec3(-4.0f, 0.0f, 0.0f), glm::vec2(-4.0f, 0.0f), false);
    older.hasWalkPoint = false;
    Person& p = walker(glm::vec3(0.0f, 0.0f, 0.0f), glm::vec2(0.0f, 0.0f), false);
    p.hasWalkPoint = false;
    world->sendNewestPersonTo(0.0f, 12.0f);
    EXPECT_FALSE(older.hasWalkPoint) << "only the newest";
    ASSERT_TRUE(p.hasWalkPoint);
    float fastest = 0.0f;
    for (int i = 0; i < 360; ++i) {  // 6 s
        tick(1);
        fastest = std::max(fastest, p.speed);
    }
    const float left = glm::length(glm::vec2(p.position.x, p.position.z - 12.0f));
    EXPECT_LT(left, 1.0f) << "arrived";
    EXPECT_GT(fastest, 3.0f) << "at a run on the way";
    EXPECT_LT(p.speed, 0.2f) << "standing at the point";
    EXPECT_EQ(p.posture, 0);
}

TEST_F(MovementWorld, OnlyAWallBetweenTheVaultHeightsIsClimbed) {
    struct Case {
        float height;
        bool canVault;
        bool crosses;
    };
    const Case cases[] = {{0.85f, true, false}, {1.2f, true, true}, {2.6f, true, false}, {1.2f, false, false}};
    for (const Case& c : cases) {
        world->resetLevel();
        const BodyId wall = addWall(*world, 3.0f, c.height);
        Person& p = walker(glm::vec3(0.0f, 0.0f, 0.0f), glm::vec2(0.0f, 8.0f), c.canVault);
        bool vaulted = false, stopped = false;
        for (int i = 0; i < 300; ++i) {
            tick(1);
            vaulted = vaulted || p.vaultTime > 0.0f;
            stopped = stopped || p.blocked;  // side steps along the wall may leave it clear now and then
        }
        EXPECT_EQ(vaulted, c.crosses) << c.height << " " << c.canVault;
        if (c.crosses) {
            EXPECT_GT(p.position.z, 3.5f) << c.height;
        } else {
            EXPECT_LT(p.position.z, 3.0f) << c.height << " " << c.canVault;
            EXPECT_TRUE(stopped) << c.height;
        }
        world->physics.removeBody(wall);
    }
}

// A person standing on the rubble stands on it: a fallen fragment is ground to
// his feet as the static world is. Seeing the static world alone he sank
// through a fallen slab toward the ground under it, and his kinematic parts
// shoved the slab aside as they went down through it.
TEST_F(MovementWorld, OneStandingOnALooseSlabStaysOnItAndLeavesItWhereItLies) {
    // 2 m x 1.5 m x 2 m of 0.25 m voxels, some tonnes, on the flat map's ground at 0.
    VoxelObjectPtr made = makeVoxelObject();
    ASSERT_TRUE(made);
    made->model.voxelSize = 0.25f;
    made->model.init(8, 6, 8);
    for (int z = 0; z < 8; ++z)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) made->model.setVoxel(x, y, z, MatConcrete, glm::vec3(0.5f));
    made->loosePiece = made->crushes = true;  // a fragment of fallen ground
    BodySpec spec;
    spec.position = glm::vec3(6.0f, 0.76f, 6.0f);
    const VoxelObject* slab = world->addObject(std::move(made), spec);
    ASSERT_NE(slab, nullptr);
    tick(60);
    const glm::vec3 lying = world->physics.bodyPosition(slab->body);
    const float top = lying.y + 0.75f;

    Person& p = walker(glm::vec3(6.0f, top, 6.0f), glm::vec2(6.0f, 6.0f), false);
    float lowest = p.position.y, fastest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        tick(1);
        lowest = std::min(lowest, p.position.y);
        fastest = std::max(fastest, glm::length(world->physics.linearVelocity(slab->body)));
    }
    EXPECT_EQ(p.posture, PostureUpright);
    EXPECT_GT(lowest, top - 0.05f) << "stood on the slab's top";
    EXPECT_NEAR(p.position.y, top, 0.05f);
    EXPECT_LT(fastest, 0.3f) << "the slab was not shoved";
    EXPECT_LT(glm::length(world->physics.bodyPosition(slab->body) - lying), 0.02f) << "it lies where it lay";
}

TEST_F(MovementWorld, InDeepWaterThePersonHeadsForTheNearestShallowPoint) {
    // A lake from x = -10 to 3: the nearest shore of a person at x = 1 is 2 m to +x.
    addLake(*world, -10.0f, 3.0f, -10.0f, 10.0f);
    Person& p = walker(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec2(-8.0f, 0.0f), false);  // its order points the other way
    tick(2);
    EXPECT_TRUE(p.wading);
    EXPECT_FALSE(p.swimming);
    EXPECT_GT(p.shoreDirection.x, 0.99f);
    tick(60);
    EXPECT_GT(p.position.x, 1.3f);
    EXPECT_LE(glm::length(p.walkVelocity), 1.4f + 1e-4f);
    // Out of the water the shore direction is forgotten.
    for (int i = 0; i < 240 && p.wading; ++i) tick(1);
    EXPECT_FALSE(p.wading);
    EXPECT_EQ(p.shoreDirection, glm::vec3(0.0f));
}

TEST_F(MovementWorld, WithNoShallowWaterWithin11MTheShallowerSideIsTaken) {
    // Deep everywhere within reach, a little less deep toward -z.
    addLake(*world, -29.0f, 29.0f, -29.0f, 29.0f, 2.0f);
    for (int k = 0; k < world->water.cellsZ; ++k)
        for (int i = 0; i < world->water.cellsX; ++i)
            world->water.floors[size_t(i + world->water.cellsX * k)] = k < 116 ? 0.5f : 0.0f;  // z < -1 is shallower
    Person& p = walker(glm::vec3(0.0f, 0.0f, 0.5f), glm::vec2(0.0f, 8.0f), false);
    tick(1);
    EXPECT_TRUE(p.swimming);
    EXPECT_LT(p.shoreDirection.z, -0.5f);
}

TEST_F(MovementWorld, NobodyWalksOffTheMap) {
    const float half = world->scenario.halfMapSize;
    Person& p = walker(glm::vec3(half - 3.0f, 0.0f, half - 3.0f), glm::vec2(1000.0f, 1000.0f), false);
    for (int i = 0; i < 240; ++i) {
        tick(1);
        ASSERT_LE(std::fabs(p.position.x), half - 1.0f + 1e-4f);
        ASSERT_LE(std::fabs(p.position.z), half - 1.0f + 1e-4f);
    }
    EXPECT_NEAR(p.position.x, half - 1.0f, 1e-3f);
}

TEST_F(MovementWorld, ASurrenderedPersonStandsAndTurnsToThePlayerAtMost3RadPerSecond) {
    world->placePlayerLookingAt(glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 5.0f));
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 5.0f));
    p.surrendered = true;
    p.yaw = p.targetYaw = 0.0f;  // facing away from the player, who is at -z
    const glm::vec3 start = p.position;
    float last = p.yaw;
    for (int i = 0; i < 90; ++i) {
        tick(1);
        float step = std::fabs(p.yaw - last);
        step = std::min(step, 6.2831853f - step);
        EXPECT_LE(step, 3.0f * kFrame + 1e-4f) << i;
        last = p.yaw;
    }
    EXPECT_NEAR(std::fabs(p.yaw), 3.14159f, 0.05f);  // facing -z, the player
    EXPECT_LT(glm::length(glm::vec2(p.position.x - start.x, p.position.z - start.z)), 1e-3f);
    EXPECT_GT(p.stoop, 0.9f);
}

TEST_F(MovementWorld, AKnockBackSlidesOneWhoGaveUpButNotATiedHostage) {
    // Both kneel facing the player; the same blow's knock-back (3 m/s away from
    // the player) carries the one who only gave up about 0.9 m, not the tied one.
    world->placePlayerLookingAt(glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 5.0f));
    Person& gaveUp = spawnAt(glm::vec3(-1.0f, 0.0f, 5.0f));
    gaveUp.surrendered = true;
    Person& hostage = spawnAt(glm::vec3(1.0f, 0.0f, 5.0f), 5);
    ASSERT_TRUE(hostage.tied);
    const glm::vec3 fromGaveUp = gaveUp.position, fromHostage = hostage.position;
    gaveUp.knockVelocity = hostage.knockVelocity = {0.0f, 3.0f};
    tick(90);
    EXPECT_GT(gaveUp.position.z - fromGaveUp.z, 0.6f);
    EXPECT_LT(glm::length(glm::vec2(hostage.position.x - fromHostage.x, hostage.position.z - fromHostage.z)), 1e-3f);
    EXPECT_EQ(hostage.knockVelocity, glm::vec2(0.0f));
}

TEST_F(MovementWorld, ASoldierMarchesHomeAndTakesItsHeadingThere) {
    struct Case {
        const char* name;
        float distance;
        bool heading;
        bool arrived;
    };
    const Case cases[] = {
        {"3 m off, no heading: arrived", 3.0f, false, true},
        {"5 m off, no heading: walks", 5.0f, false, false},
        {"3 m off with a heading: walks on", 3.0f, true, false},
        {"0.6 m off with a heading: arrived and turned", 0.6f, true, true},
    };
    for (const Case& c : cases) {
        Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 6.0f));
        p.homePoint = glm::vec2(c.distance, 6.0f);
        p.hasHomeHeading = c.heading;
        p.homeHeading = 1.0f;
        p.targetYaw = 0.0f;
        glm::vec3 wish(0.0f);
        p.marchHome(*world, kFrame, wish);
        EXPECT_EQ(p.reachedHome, c.arrived) << c.name;
        if (c.arrived) {
            EXPECT_EQ(wish, glm::vec3(0.0f)) << c.name;
            EXPECT_FLOAT_EQ(p.targetYaw, c.heading ? 1.0f : 0.0f) << c.name;
        } else {
            EXPECT_NEAR(glm::length(wish), 2.8f, 1e-4f) << c.name;
            EXPECT_GT(wish.x, 2.7f) << c.name;
        }
    }
    // Blocked, it steps aside for 0.7 to 1.6 s, mostly sideways.
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 6.0f));
    p.homePoint = glm::vec2(10.0f, 6.0f);
    p.blocked = true;
    glm::vec3 wish(0.0f);
    p.marchHome(*world, kFrame, wish);
    EXPECT_GE(p.sideStepTime, 0.7f - kFrame);
    EXPECT_LE(p.sideStepTime, 1.6f);
    EXPECT_GT(std::fabs(wish.z), 2.5f);
    EXPECT_NEAR(wish.x, 2.8f * 0.25f / std::sqrt(1.0f + 0.0625f), 1e-3f);
}
