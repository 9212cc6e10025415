// The World services the scenario scripts and the environment panel call: the
// ground's wetness and snow, a forced lightning strike and the rooms of the
// close-quarters maps, and the dropped weapon the ammunition script looks at.
#include <cmath>
#include <limits>

#include "people/Person.h"
#include "voxel/Materials.h"
#include "world_test_support.h"

using WorldScriptServices = HeadlessWorld;

TEST_F(WorldScriptServices, GroundAmountsStayWithinZeroAndOne) {
    struct Case {
        float given;
        float kept;
    };
    // NaN needs its own row: each comparison with it is false, so a plain clamp could let it
    // through. It has to end as 0, while infinity ends as 1.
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
    // Starting a map clears both amounts, even when the same kind is started again.
    world->newGame(2, false);
    EXPECT_FLOAT_EQ(world->scenario.groundWetness, 0.0f);
    EXPECT_FLOAT_EQ(world->scenario.groundSnow, 0.0f);

    // With the environment kept, the wetness set before the start has to come through unchanged.
    world->scenario.environment.keepOnMapChange = true;
    world->setWetness(0.8f);
    world->newGame(2, false);
    EXPECT_FLOAT_EQ(world->scenario.groundWetness, 0.8f);
}

TEST_F(WorldScriptServices, TriggeredLightningIsDueAtOnceWhateverTheStorm) {
    // No storm and a long wait left: only the forced call can make the strike due now. The test
    // checks the timer and the flag and runs no frame, so the strike itself is not played.
    world->scenario.environment.storm = 0.0f;
    world->scenario.nextLightning = 9.0f;
    world->triggerLightning();
    EXPECT_FLOAT_EQ(world->scenario.nextLightning, 0.0f);
    EXPECT_TRUE(world->scenario.lightningForced);
}

TEST_F(WorldScriptServices, RoomBoundsGiveSortedCornersOnTheFloorOrNothing) {
    RoomLayout& layout = world->indoor.roomLayout;
    // Each room holds x, z, x, z of two opposite corners. The second has x 6 and 1 and z 8 and 2,
    // so sorting gives 1 to 6 and 2 to 8, with the centre at 3.5 and 5.
    layout.rooms = {{-4.0f, -3.0f, 2.0f, 5.0f}, {6.0f, 8.0f, 1.0f, 2.0f}};  // the second stored back to front
    layout.floorY = 0.5f;

    glm::vec3 centre(7.0f), min(7.0f), max(7.0f);
    ASSERT_TRUE(world->roomBounds(1, centre, min, max));
    EXPECT_EQ(min, glm::vec3(1.0f, 0.5f, 2.0f));
    EXPECT_EQ(max, glm::vec3(6.0f, 0.5f, 8.0f));
    EXPECT_EQ(centre, glm::vec3(3.5f, 0.5f, 5.0f));

    // Index 2 is one past the last of the two rooms. The sevens show that a failed call writes to
    // none of its outputs.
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
    // The three vectors have no values of their own yet, so the test must stop here if the room is
    // not found.
    ASSERT_TRUE(world->roomBounds(3, centre, min, max));
    // The two insets take 0.4 + 0.8 = 1.2 m of a side, so more than 1.6 m leaves over 0.4 m
    // between camera and target.
    EXPECT_GT(max.x - min.x, 1.6f);  // room for the camera 0.4 m inside one corner aiming 0.8 m inside the other
    EXPECT_GT(max.z - min.z, 1.6f);
    EXPECT_FLOAT_EQ(min.y, world->indoor.roomLayout.floorY);
    // Starting another kind must also drop the hospital's rooms, or index 0 would still find one.
    world->newGame(2, false);
    EXPECT_FALSE(world->roomBounds(0, centre, min, max));  // the open map has no rooms
}

TEST_F(WorldScriptServices, ViewTurnsTowardAPointFromTheEyeWithThePitchHeldWithinOneRadian) {
    world->newGame(2, false);
    const glm::vec3 eye = world->eyePosition();
    struct Case {
        glm::vec3 offset;
        float yaw, pitch;
    };
    // Yaw is 0 along +z and negative toward -x, and pitch is positive upward. Ten up and ten ahead
    // gives 45 degrees, 0.785 rad. A hundred up and one ahead would be about 1.56 rad and is held
    // at 1.
    const Case cases[] = {
        {{0, 0, 10}, 0.0f, 0.0f},
        {{-10, 0, 0}, -1.5707963f, 0.0f},
        {{0, 10, 10}, 0.0f, 0.7853982f},
        {{0, 100, 1}, 0.0f, 1.0f},     // nearly straight up: held at 1
        {{0, -100, -1}, 3.1415927f, -1.0f},
    };
    for (const Case& c : cases) {
        world->lookAtPoint(eye + c.offset);
        // A half turn may come back as pi or as -pi, which are the same direction, so only the
        // size of the yaw is compared.
        EXPECT_NEAR(std::fabs(world->yaw()), std::fabs(c.yaw), 1e-4f) << c.offset.x << " " << c.offset.y;
        EXPECT_NEAR(world->pitch(), c.pitch, 1e-4f) << c.offset.y;
    }
    // Looking at the eye itself leaves the view as it was.
    const float yaw = world->yaw(), pitch = world->pitch();
    // From the eye to itself there is no direction to take an angle from, so both angles must stay
    // exactly equal.
    world->lookAtPoint(world->eyePosition());
    EXPECT_EQ(world->yaw(), yaw);
    EXPECT_EQ(world->pitch(), pitch);
}

TEST_F(WorldScriptServices, PlacingThePlayerStopsHimAndLooksFromTheNewEye) {
    world->newGame(2, false);
    // The velocity is kept both in the player and in his physics character. Both are set here so
    // that a stop which clears just one of them fails.
    world->player.velocity = glm::vec3(5.0f, 1.0f, 0.0f);
    world->player.character->setLinearVelocity(glm::vec3(5.0f, 1.0f, 0.0f));
    const glm::vec3 at(3.0f, 0.05f, -4.0f);
    // The target is ten units along +x and raised by the eye height, level with the new eye. That
    // gives a yaw of a quarter turn and a pitch near 0; the 0.02 rad allowed is about 0.2 units of
    // height at that distance.
    world->placePlayerLookingAt(at, at + glm::vec3(10.0f, 0.0f, 0.0f) + glm::vec3(0.0f, world->player.eyeHeight, 0.0f));
    EXPECT_EQ(world->playerPosition(), at);
    EXPECT_EQ(world->player.velocity, glm::vec3(0.0f));
    EXPECT_EQ(world->player.character->linearVelocity(), glm::vec3(0.0f));
    EXPECT_NEAR(world->yaw(), 1.5707963f, 1e-3f);
    EXPECT_NEAR(world->pitch(), 0.0f, 0.02f);
}

TEST_F(WorldScriptServices, TerrainProbesAnswerTheVoxelAndNothingOutsideTheGrid) {
    world->newGame(2, false);
    Terrain& t = world->terrain;
    // The added halves put the point in the middle of a cell, here layer ny - 3, so rounding
    // cannot move it into a neighbour.
    const glm::vec3 inside = t.origin + glm::vec3(t.voxelSize) * glm::vec3(t.nx / 2 + 0.5f, t.ny - 2.5f, t.nz / 2 + 0.5f);
    const glm::ivec3 c = t.worldToCell(inside);
    // Both ends of a fillBox range are included, so equal ends fill a single cell. Material 0
    // empties it again below.
    t.fillBox(c.x, c.x, c.y, c.y, c.z, c.z, MatBrick);
    EXPECT_TRUE(world->isSolidAt(inside));
    EXPECT_EQ(world->materialAt(inside), MatBrick);
    t.fillBox(c.x, c.x, c.y, c.y, c.z, c.z, 0);
    EXPECT_FALSE(world->isSolidAt(inside));
    // Below the origin on all three axes there is no cell; the probes then answer like empty
    // space, not solid and material 0.
    const glm::vec3 outside = t.origin - glm::vec3(5.0f);
    EXPECT_FALSE(world->isSolidAt(outside));
    EXPECT_EQ(world->materialAt(outside), 0);
}

TEST_F(WorldScriptServices, AFloatingVoxelIsCountedUnsupportedOverTheWholeTerrain) {
    world->newGame(2, false);
    // A negative start value shows that the call writes the load even when it finds nothing
    // unsupported.
    float load = -1.0f;
    // The untouched map must count zero, otherwise the count after adding the voxel would prove
    // nothing.
    EXPECT_EQ(world->countUnsupportedVoxels(load), 0);
    EXPECT_GE(load, 0.0f);
    Terrain& t = world->terrain;
    t.fillBox(t.nx / 2, t.nx / 2, t.ny - 3, t.ny - 3, t.nz / 2, t.nz / 2, MatBrick);  // high in the air
    EXPECT_GE(world->countUnsupportedVoxels(load), 1);
}

// Only a weapon lying free counts: the first in the object list that no one holds
// and that is not on its way out; a prop without a weapon never does.
TEST_F(WorldScriptServices, TheFirstFreeWeaponIsTheOneNobodyHoldsAndThatIsNotDestroyed) {
    world->newGame(2, false);
    glm::vec3 found(-1.0f);
    ASSERT_FALSE(world->firstFreeObjectPosition(found)) << "the empty map has no dropped weapon";
    EXPECT_EQ(found, glm::vec3(-1.0f)) << "nothing found leaves the position alone";

    Person soldier;
    struct Case {
        const char* name;
        int weaponId;
        bool held;
        bool destroyed;
    };
    // The order matters: three objects that must be skipped come before the rifle, and a second
    // free weapon follows it to show that the first one wins. A weaponId of -1 marks a prop, while
    // 0 is already a weapon.
    const Case cases[] = {
        {"a crate", -1, false, false},
        {"a gun on its way out", 2, false, true},
        {"a gun in a soldier's hands", 2, true, false},
        {"the dropped rifle", 2, false, false},
        {"a later dropped pistol", 0, false, false},
    };
    // Each object stands one unit further along x, at 2, 3, 4, 5 and 6, so the x found tells which
    // one was chosen.
    float x = 2.0f;
    for (const Case& c : cases) {
        VoxelObject& object = addBoxObject(glm::vec3(x, 3.0f, -4.0f));
        object.weaponId = c.weaponId;
        object.holder = c.held ? &soldier : nullptr;
        object.destroyed = c.destroyed;
        x += 1.0f;
    }
    ASSERT_TRUE(world->firstFreeObjectPosition(found));
    EXPECT_NEAR(found.x, 5.0f, 1e-4f) << "the dropped rifle, fourth in the list";
    EXPECT_NEAR(found.y, 3.0f, 1e-4f);
    EXPECT_NEAR(found.z, -4.0f, 1e-4f);
    // The soldier is a local that ends with this test body, while the objects live on in the
    // fixture's world. Clearing the holders keeps them from pointing at a destroyed person.
    for (const VoxelObjectPtr& object : world->objects) object->holder = nullptr;
}
