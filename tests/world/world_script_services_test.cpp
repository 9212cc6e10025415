// The World services the scenario scripts and the environment panel call: the
// ground's wetness and snow, a forced lightning strike and the rooms of the
// close-quarters maps.
#include <cmath>
#include <limits>

#include "world_test_support.h"

using WorldScriptServices = HeadlessWorld;

TEST_F(WorldScriptServices, GroundAmountsStayWithinZeroAndOne) {
    struct Case {
        float given;
        float kept;
    };
    const Case cases[] = {
        {0.4f, 0.4f}, {1.0f, 1.0f}, {1.7f, 1.0f}, {0.0f, 0.0f}, {-0.5f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const Case& c : cases) {
        world->setWetness(c.given);
        world->setSnowCover(c.given);
        EXPECT_FLOAT_EQ(world->scenario.groundWetness, c.kept) << c.given;
        EXPECT_FLOAT_EQ(world->scenario.groundSnow, c.kept) << c.given;
    }
}

TEST_F(WorldScriptServices, ANewMapStartsDryAndWithoutSnowUnlessTheEnvironmentIsKept) {
    world->setWetness(1.0f);
    world->setSnowCover(1.0f);
    world->newGame(2, false);
    EXPECT_FLOAT_EQ(world->scenario.groundWetness, 0.0f);
    EXPECT_FLOAT_EQ(world->scenario.groundSnow, 0.0f);

    world->scenario.environment.keepOnMapChange = true;
    world->setWetness(0.8f);
    world->newGame(2, false);
    EXPECT_FLOAT_EQ(world->scenario.groundWetness, 0.8f);
}

TEST_F(WorldScriptServices, TriggeredLightningIsDueAtOnceWhateverTheStorm) {
    world->scenario.environment.storm = 0.0f;
    world->scenario.nextLightning = 9.0f;
    world->triggerLightning();
    EXPECT_FLOAT_EQ(world->scenario.nextLightning, 0.0f);
    EXPECT_TRUE(world->scenario.lightningForced);
}

TEST_F(WorldScriptServices, RoomBoundsGiveSortedCornersOnTheFloorOrNothing) {
    RoomLayout& layout = world->indoor.roomLayout;
    layout.rooms = {{-4.0f, -3.0f, 2.0f, 5.0f}, {6.0f, 8.0f, 1.0f, 2.0f}};  // the second stored back to front
    layout.floorY = 0.5f;

    glm::vec3 centre(7.0f), min(7.0f), max(7.0f);
    ASSERT_TRUE(world->roomBounds(1, centre, min, max));
    EXPECT_EQ(min, glm::vec3(1.0f, 0.5f, 2.0f));
    EXPECT_EQ(max, glm::vec3(6.0f, 0.5f, 8.0f));
    EXPECT_EQ(centre, glm::vec3(3.5f, 0.5f, 5.0f));

    for (const int missing : {-1, 2, 1000}) {
        glm::vec3 c(7.0f), a(7.0f), b(7.0f);
        EXPECT_FALSE(world->roomBounds(missing, c, a, b)) << missing;
        EXPECT_EQ(a, glm::vec3(7.0f)) << missing;  // untouched
        EXPECT_EQ(b, glm::vec3(7.0f)) << missing;
        EXPECT_EQ(c, glm::vec3(7.0f)) << missing;
    }
}

// The goggles' scene films room 3 of the hospital from its far corner.
TEST_F(WorldScriptServices, TheHospitalHasARoomThreeWithAFloorArea) {
    world->newGame(12, false);
    glm::vec3 centre, min, max;
    ASSERT_TRUE(world->roomBounds(3, centre, min, max));
    EXPECT_GT(max.x - min.x, 1.6f);  // room for the camera 0.4 m inside one corner aiming 0.8 m inside the other
    EXPECT_GT(max.z - min.z, 1.6f);
    EXPECT_FLOAT_EQ(min.y, world->indoor.roomLayout.floorY);
    world->newGame(2, false);
    EXPECT_FALSE(world->roomBounds(0, centre, min, max));  // the open map has no rooms
}
