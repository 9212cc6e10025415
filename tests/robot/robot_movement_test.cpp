// The robot's movement on its heavy character, on the flat test map: steps and
// slopes, what the hands hold, footprints, walls broken at a sprint, who is
// bumped, and the camera behind it.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "robot/RobotQueries.h"
#include "robot/RobotRules.h"
#include "robot/robot_world.h"
#include "voxel/Materials.h"

namespace {

constexpr float kPi = 3.14159265358979f;

class RobotMoving : public RobotWorld {
protected:
    void SetUp() override {
        RobotWorld::SetUp();
        world->setRobotMode(true);
        run(30);
        feet = world->playerPosition();
        // The view looks along -z on this map.
        ahead = glm::vec3(std::sin(world->player.yaw), 0.0f, std::cos(world->player.yaw));
    }
    PlayerInput walk(bool sprint = false) const {
        PlayerInput in;
        in.moveZ = 1.0f;
        in.sprintHeld = sprint;
        return in;
    }
    float travelled() const { return glm::dot(world->playerPosition() - feet, ahead); }
    float flatSpeed() const { return glm::length(glm::vec2(world->player.velocity.x, world->player.velocity.z)); }

    glm::vec3 feet{0.0f};
    glm::vec3 ahead{0.0f, 0.0f, -1.0f};
};

TEST_F(RobotMoving, ClimbsAStepButNotAWall) {
    struct Case {
        float height;
        bool climbs;
    };
    for (const Case c : {Case{0.5f, true}, Case{0.75f, false}}) {
        SCOPED_TRACE(c.height);
        world->player.character->setPosition(feet);
        world->player.velocity = glm::vec3(0.0f);
        // A block 4 m wide and 10 m deep whose front face stands 2 m ahead.
        const BodyId block = addStaticBox(feet + ahead * 7.0f + glm::vec3(0.0f, 0.5f * c.height, 0.0f),
                                          glm::vec3(2.0f, 0.5f * c.height, 5.0f));
        run(90, kFrame, walk());
        if (c.climbs) {
            EXPECT_GT(travelled(), 2.5f);
            EXPECT_NEAR(world->playerPosition().y - feet.y, c.height, 0.05f);
        } else {
            EXPECT_LT(travelled(), 2.0f);
            EXPECT_NEAR(world->playerPosition().y, feet.y, 0.05f);
        }
        world->physics.removeBody(block);
    }
}

TEST_F(RobotMoving, WalksUpA55DegreeSlopeButNotA60DegreeOne) {
    struct Case {
        float degrees;
        bool climbs;
    };
    // Just under the limit, so the test does not hang on rounding at 55 exactly.
    for (const Case c : {Case{54.5f, true}, Case{60.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        world->player.character->setPosition(feet);
        world->player.velocity = glm::vec3(0.0f);
        // A ramp 8 m long rising ahead from the ground 1.5 m in front.
        const float a = c.degrees * kPi / 180.0f;
        const glm::vec3 across = glm::normalize(glm::cross(ahead, glm::vec3(0.0f, 1.0f, 0.0f)));
        const glm::quat tilt = glm::angleAxis(a, across);
        const glm::vec3 up = tilt * glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec3 along = tilt * ahead;
        const glm::vec3 foot = feet + ahead * 1.5f;
        const glm::vec3 centre = foot + along * 4.0f - up * 0.1f;
        const glm::quat turn = glm::angleAxis(std::atan2(ahead.x, ahead.z), glm::vec3(0.0f, 1.0f, 0.0f));
        const BodyId ramp = addStaticBox(centre, glm::vec3(2.0f, 0.1f, 4.0f), tilt * turn);
        // The highest point reached: the robot walks off the top of the ramp.
        float rise = 0.0f;
        for (int i = 0; i < 150; ++i) {
            world->update(kFrame, walk());
            rise = std::max(rise, world->playerPosition().y - feet.y);
        }
        if (c.climbs) {
            EXPECT_GT(rise, 2.0f);
        } else {
            EXPECT_LT(rise, 0.6f);
        }
        world->physics.removeBody(ramp);
    }
}

TEST_F(RobotMoving, PassesThroughWhatItHolds) {
    // A wall 2.5 m ahead: blocked while it is nothing of the robot's, walked
    // through once a hand holds it.
    const BodyId wall = addStaticBox(feet + ahead * 2.5f + glm::vec3(0.0f, 1.5f, 0.0f), glm::vec3(2.0f, 1.5f, 0.2f));
    run(90, kFrame, walk());
    EXPECT_LT(travelled(), 2.3f);
    world->robot.hands[0].active = true;
    world->robot.hands[0].bodyId = wall;
    run(90, kFrame, walk());
    EXPECT_NEAR(flatSpeed(), 3.44f, 0.1f);  // one hand holding
    EXPECT_GT(travelled(), 3.5f);
}

TEST_F(RobotMoving, FootprintsAreGreyAndRedThroughBlood) {
    struct Case {
        bool blood;
        glm::vec3 colour;
    };
    for (const Case c : {Case{false, glm::vec3(0.10f, 0.09f, 0.08f)}, Case{true, glm::vec3(0.0f)}}) {
        SCOPED_TRACE(c.blood);
        world->player.character->setPosition(feet);
        world->player.velocity = glm::vec3(0.0f);
        if (c.blood)
            for (float d = -1.0f; d < 6.0f; d += 0.2f)
                for (float s = -0.75f; s <= 0.75f; s += 0.25f)
                    world->bloodPools.deposit(world->terrain, feet + ahead * d + glm::vec3(ahead.z, 0.0f, -ahead.x) * s, 2.0f,
                                              glm::vec3(0.6f, 0.02f, 0.02f));
        const size_t before = world->particles.stains.size();
        run(60, kFrame, walk());
        const size_t after = world->particles.stains.size();
        ASSERT_GE(after, before + 4);  // two prints at least, of a sole and a heel each
        for (size_t i = before; i < after; ++i) {
            const glm::vec3 colour(world->particles.stains[i].color);
            if (c.blood) {
                EXPECT_GT(colour.r, 0.42f) << i;
                EXPECT_LT(colour.g, 0.05f) << i;
            } else {
                EXPECT_NEAR(glm::distance(colour, c.colour), 0.0f, 1e-4f) << i;
            }
        }
    }
}

TEST_F(RobotMoving, ASprintBreaksWoodButNotRock) {
    struct Case {
        uint8_t material;
        bool breaks;
    };
    for (const Case c : {Case{MatWood, true}, Case{MatStone, false}}) {
        SCOPED_TRACE(int(c.material));
        world->player.character->setPosition(feet);
        world->player.velocity = glm::vec3(0.0f);
        world->robot.wallSmashCount = 0;
        // A wall 2.5 m tall, 0.75 m thick and 4 m wide across the way, 4 m ahead.
        ASSERT_GT(std::fabs(ahead.z), 0.99f);
        const glm::ivec3 front = world->terrain.worldToCell(feet + ahead * 4.0f + glm::vec3(0.0f, 0.1f, 0.0f));
        const glm::ivec3 back = world->terrain.worldToCell(feet + ahead * 4.7f + glm::vec3(0.0f, 2.5f, 0.0f));
        const glm::ivec3 lo = glm::min(front, back) - glm::ivec3(8, 0, 0);
        const glm::ivec3 hi = glm::max(front, back) + glm::ivec3(8, 0, 0);
        world->terrain.fillBox(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z, c.material);
        world->terrain.rebuildAllChunks(world->physics);
        const auto wallCells = [&] {
            int n = 0;
            for (int y = lo.y; y <= hi.y; ++y)
                for (int z = lo.z; z <= hi.z; ++z)
                    for (int x = lo.x; x <= hi.x; ++x) n += world->terrain.cellAt(x, y, z) == c.material;
            return n;
        };
        const int before = wallCells();
        run(90, kFrame, walk(true));
        if (c.breaks) {
            EXPECT_GT(robotWallBreaks(*world), 0);
            EXPECT_LT(wallCells(), before - 20);  // a hole of three spheres
        } else {
            EXPECT_EQ(robotWallBreaks(*world), 0);
            EXPECT_EQ(wallCells(), before);
            EXPECT_LT(travelled(), 4.0f);
        }
        world->terrain.fillBox(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z, MatEmpty);
        world->terrain.rebuildAllChunks(world->physics);
    }
}

TEST(RobotBump, ReachesOnlyAheadAndWithinItsHeight) {
    const glm::vec3 feet(2.0f, 5.0f, -1.0f);
    const glm::vec3 dir(0.0f, 0.0f, -1.0f);
    struct Case {
        glm::vec3 offset;
        bool bumped;
    };
    const Case cases[] = {
        {{0.0f, 1.0f, -0.8f}, true},   {{0.0f, 1.0f, 0.5f}, false},  // ahead, behind
        {{0.9f, 1.0f, 0.0f}, true},                                 // beside counts as not behind
        {{0.0f, 2.1f, -0.5f}, true},   {{0.0f, 2.3f, -0.5f}, false},  // 2.2 m above the feet at most
        {{0.0f, -0.4f, -0.5f}, true},  {{0.0f, -0.6f, -0.5f}, false}, // 0.5 m below at most
        {{0.0f, 1.0f, -1.1f}, false},                                 // more than 1 m away
    };
    for (const Case& c : cases)
        EXPECT_EQ(robot::bumpReaches(feet, dir, feet + c.offset), c.bumped)
            << c.offset.x << " " << c.offset.y << " " << c.offset.z;
}

TEST_F(RobotMoving, ABumpWaitsBeforeTheNext) {
    Person* first = world->spawnPerson(false, feet + ahead * 4.0f, false, 0, -1);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 120 && first->stun <= 0.0f; ++i) world->update(kFrame, walk(true));
    ASSERT_GT(first->stun, 0.0f);
    EXPECT_GT(world->robot.bumpTimer, 0.12f - 2.0f * kFrame);
}

TEST_F(RobotMoving, TheCameraBacksOffForACarriedCarAndComesInBeforeAWall) {
    World::Vehicle* car = world->spawnScriptJeep(feet + ahead * 3.0f + glm::vec3(3.0f, 0.0f, 0.0f), 0.0f, -1);
    ASSERT_NE(car, nullptr);
    world->robot.heldObject = Ref<VoxelObject>(car->body);
    run(120, kFrame, walk(true));
    EXPECT_NEAR(flatSpeed(), 1.935f, 0.05f);  // carrying walks slowly, sprint or not
    EXPECT_GT(world->body.robotCameraDistance, 4.2f + 0.5f);
    world->robot.heldObject = Ref<VoxelObject>();
    run(180);
    EXPECT_NEAR(world->body.cameraDistance, 4.2f, 0.1f);

    // A wall 1.5 m behind the robot's back.
    addStaticBox(world->playerPosition() - ahead * 1.5f + glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(3.0f, 2.0f, 0.1f));
    run(30);
    EXPECT_LT(world->body.cameraDistance, 1.5f);
}

}  // namespace
