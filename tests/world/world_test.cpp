// The World object headless: construction defaults, life without a window,
// the shop queries and the names the shell reads.
#include <gtest/gtest.h>

#include "render/Renderer.h"
#include "world/World.h"

// Checks World mostly as a bare record: a test constructs one, sets fields by hand and calls the
// queries, which answer without init. One test takes the life cycle further, through init with a
// Renderer, some character steps and shutdown, and it alone needs physics bodies. The shop queries
// split in two: the item table is static, while ownership depends on the state of one World. The
// camera tests write through a setter and read back through a getter, so they cover the stored
// form between the two.
TEST(WorldObject, ConstructedWorldHasTheDocumentedDefaults) {
    const World world;
    EXPECT_FALSE(world.physics.isInitialised());  // construction makes no physics
    EXPECT_EQ(world.audio, nullptr);
    EXPECT_FLOAT_EQ(world.player.yaw, 3.14159f);
    EXPECT_FLOAT_EQ(world.player.pitch, -0.1f);
    EXPECT_FLOAT_EQ(world.player.eyeHeight, 1.62f);
    EXPECT_FLOAT_EQ(world.player.hudHealth, 100.0f);
    EXPECT_FLOAT_EQ(world.player.lastDamageTime, -100.0f);
    EXPECT_EQ(world.player.character, nullptr);
    EXPECT_FLOAT_EQ(world.scenario.halfMapSize, 30.0f);
    EXPECT_FLOAT_EQ(world.scenario.menuCameraTimer, 2.0f);
    EXPECT_EQ(world.scenario.mapKind, 0);
    EXPECT_FLOAT_EQ(world.options.fov, 40.0f);
    EXPECT_FLOAT_EQ(world.options.playerFov, 75.0f);
    EXPECT_TRUE(world.options.realisticDamage);
    EXPECT_TRUE(world.options.wetEnabled);
    EXPECT_FALSE(world.options.postFxEnabled);
    EXPECT_TRUE(world.options.announcerOn);
    EXPECT_TRUE(world.options.zombieCrowds);
    EXPECT_EQ(world.options.weaponSkin, -1);
    EXPECT_FALSE(world.options.immortal);
    EXPECT_FLOAT_EQ(world.options.shakeScale, 1.0f);
    EXPECT_FLOAT_EQ(world.options.mouseSensitivity, 1.0f);
    EXPECT_TRUE(world.options.shadowsOn);
    EXPECT_FLOAT_EQ(world.scenario.environment.hour, 14.0f);
    EXPECT_EQ(world.weapons.grenades, -1);
    EXPECT_FLOAT_EQ(world.weapons.kickTime, -1.0f);
    EXPECT_EQ(world.weapons.grab.bodyId, kInvalidBodyId);
    EXPECT_FLOAT_EQ(world.weapons.grab.distance, 3.0f);
    for (int slot = 0; slot < kWeaponSlotCount; ++slot) EXPECT_EQ(world.weapons.weaponSlots[slot], slot);
    EXPECT_FLOAT_EQ(world.view.sinceShot, 10.0f);
    EXPECT_EQ(world.feedback.statsPath, "stats.ini");
    EXPECT_FLOAT_EQ(world.time.clock, 0.0f);
}

TEST(WorldObject, NeverInitialisedWorldIsDestroyedWithoutPhysics) {
    auto world = std::make_unique<World>();
    // Shutdown must accept a world that had no init, and the destructor must accept one already
    // shut down.
    world->shutdown();  // nothing to release
    world.reset();
}

TEST(WorldObject, InitAndShutdownHeadless) {
    World world;
    Renderer renderer;  // never initialised: the World needs no GPU yet
    // ASSERT and not EXPECT, because the lines below dereference what init creates.
    ASSERT_TRUE(world.init(renderer));
    ASSERT_TRUE(world.physics.isInitialised());
    ASSERT_NE(world.player.character, nullptr);
    // This reference is usable only until shutdown, which nulls the pointer; the check after it
    // therefore reads world.player.character again.
    CharacterController& character = *world.player.character;
    EXPECT_FLOAT_EQ(character.settings().mass, 80.0f);
    EXPECT_FLOAT_EQ(character.settings().radius, 0.3f);
    EXPECT_FLOAT_EQ(character.settings().halfHeight, 0.6f);
    // The setting is held in radians, so it is converted and compared with a small tolerance.
    EXPECT_NEAR(glm::degrees(character.settings().maxSlopeAngle), 50.0f, 1e-4f);
    EXPECT_NEAR(character.position().x, 0.0f, 1e-6f);
    EXPECT_NEAR(character.position().z, 14.0f, 1e-6f);
    // The first map is the hills: the character lands on a terrain chunk.
    EXPECT_EQ(world.scenario.extraBodies.size(), 3u);  // the three walls
    // World::update is not called here, so the test adds gravity to the velocity itself: 9.81 /
    // 60, about 0.16 m/s a step. Thirty steps from rest make a fall of about 1.27 m, so the spawn
    // point must lie no higher than that above the ground.
    for (int i = 0; i < 30; ++i) {
        character.setLinearVelocity(character.linearVelocity() - glm::vec3(0.0f, 9.81f / 60.0f, 0.0f));
        character.update(1.0f / 60.0f, {0.0f, -9.81f, 0.0f});
    }
    EXPECT_EQ(character.groundState(), GroundState::OnGround);
    const BodyId ground = character.groundBodyId();
    EXPECT_NE(tagOfKind(world.physics.userData(ground), BodyKind::TerrainChunk), nullptr);
    EXPECT_FALSE(world.isDynamicBody(ground));
    // The invalid id is a legal argument and counts as not dynamic.
    EXPECT_FALSE(world.isDynamicBody(kInvalidBodyId));
    EXPECT_NE(tagOfKind(world.physics.userData(world.scenario.extraBodies[0]), BodyKind::StaticMap), nullptr);

    world.saveStats();
    // Shutdown also clears the character pointer and the list of wall bodies, so no id or pointer
    // into the old physics stays behind.
    world.shutdown();
    EXPECT_FALSE(world.physics.isInitialised());
    EXPECT_EQ(world.player.character, nullptr);
    EXPECT_TRUE(world.scenario.extraBodies.empty());
    world.shutdown();  // a second call finds nothing left
}

TEST(WorldObject, ShopItemsSellTheirWeapons) {
    EXPECT_EQ(World::shopItemCount(), 16);
    // The index is the shop item and the value the weapon it sells, with -1 for an item that sells
    // none: item 6 sells weapon 10, item 10 sells nothing.
    const int expected[16] = {-1, -1, -1, -1, -1, 1, 10, 2, 11, 4, -1, 17, -1, 18, 19, 20};
    for (int item = 0; item < 16; ++item) EXPECT_EQ(World::shopItemWeapon(item), expected[item]) << item;
    // Both first indices outside the table, -1 and 16, give the same -1 as an item without a
    // weapon.
    EXPECT_EQ(World::shopItemWeapon(-1), -1);
    EXPECT_EQ(World::shopItemWeapon(16), -1);
}

TEST(WorldObject, ShopItemOwnedRules) {
    World world;
    world.player.hudHealth = 100.0f;
    EXPECT_TRUE(world.shopItemOwned(2));  // the first-aid kit at full health
    // One point below full is enough for the kit to count as not owned.
    world.player.hudHealth = 99.0f;
    EXPECT_FALSE(world.shopItemOwned(2));
    EXPECT_FALSE(world.shopItemOwned(1));
    world.player.armour = 100.0f;
    EXPECT_TRUE(world.shopItemOwned(1));
    // Items 0, 3, 4, 10 and 12 sell no weapon and have no health or armour rule, so they are not
    // owned; indices outside the table get the same answer.
    for (int item : {0, 3, 4, 10, 12, -5, 99}) EXPECT_FALSE(world.shopItemOwned(item)) << item;
    EXPECT_FALSE(world.shopItemOwned(6));
    // Ownership is looked up by weapon and not by shop item: item 6 sells weapon 10, so it is flag
    // 10 that counts.
    world.weapons.ownedWeapons[10] = true;
    EXPECT_TRUE(world.shopItemOwned(6));
}

TEST(WorldObject, SmallCountsAndTheBossFlag) {
    World world;  // the objects need no bodies to be counted
    for (int i = 0; i < 3; ++i) {
        VoxelObjectPtr pane = makeVoxelObject();
        pane->glassPane = i < 2;
        world.objects.push_back(std::move(pane));
    }
    EXPECT_EQ(world.countGlassPanes(), 2);
    world.objects[0]->destroyed = true;  // shot to pieces, the sweep still to come
    // The pane count skips a destroyed object at once, while objectCount is still 3 because the
    // object stays in the list.
    EXPECT_EQ(world.countGlassPanes(), 1);
    EXPECT_EQ(world.objectCount(), 3);

    EXPECT_EQ(world.doorCount() + world.roomCount() + world.structureQueueCount(), 0);
    // Three different sizes, so a count that read the wrong list would show.
    world.indoor.doors.resize(2);
    world.indoor.roomLayout.rooms.resize(5);
    world.structures.structureQueue.resize(1);
    EXPECT_EQ(world.doorCount(), 2);
    EXPECT_EQ(world.roomCount(), 5);
    EXPECT_EQ(world.structureQueueCount(), 1);

    EXPECT_FALSE(world.abominationAlive());
    world.abomination.active = true;
    EXPECT_TRUE(world.abominationAlive());
    // The active flag stays set while the boss dies, so being alive needs active and not dying.
    world.abomination.dying = true;
    EXPECT_FALSE(world.abominationAlive()) << "a dying boss is dead";

    Person person;
    EXPECT_FALSE(person.isSpeaking());
    person.groanHandle = 7;
    EXPECT_TRUE(person.isSpeaking());
    EXPECT_TRUE(person.isStanding());
    person.posture = PostureDown;
    EXPECT_FALSE(person.isStanding());
}

TEST(WorldObject, ShellNamesForwardToTheWorldState) {
    World world;
    // Written under one name and read under the other: a separate copy of the value would fail
    // here.
    world.statsEnabled = true;
    EXPECT_TRUE(world.feedback.recordStats);
    world.statsFile = "other.ini";
    EXPECT_EQ(world.feedback.statsPath, "other.ini");
    world.scenario.mapKind = 12;
    EXPECT_EQ(world.mapKind(), 12);
    world.god.godMode = true;
    EXPECT_TRUE(world.isGodMode());
    world.robotMode = true;
    EXPECT_TRUE(world.isRobotMode());
    world.scenario.mapEditorOpen = true;
    EXPECT_TRUE(world.isMapEditorOpen());
    EXPECT_FALSE(world.isSlowMotion());
    // A running timer is enough for slow motion; the toggle stays off.
    world.time.slowMotionTimer = 0.5f;
    EXPECT_TRUE(world.isSlowMotion());
    world.setMenuOverWorld(true);
    EXPECT_TRUE(world.scenario.menuOverWorld);
    EXPECT_STREQ(world.weaponName(), "Pistola");  // the held row's name
    world.weapons.weaponId = 10;
    EXPECT_STREQ(world.weaponName(), "Doble caño");
    // An id without a weapon row gives an empty string and not a null pointer, so the caller can
    // print it as it is.
    world.weapons.weaponId = 94;
    EXPECT_STREQ(world.weaponName(), "");
    EXPECT_EQ(world.livingPeopleCount() + world.objectCount() + world.debrisCubeCount() + world.particleCount(), 0);
}

TEST(WorldFreeCamera, GodInputIsCopiedUnlessARegisteredTestHoldsIt) {
    World world;
    EXPECT_EQ(world.godInput().slot, -1);  // a new record selects nothing
    EXPECT_EQ(world.godInput().toolIndex, -1);
    GodInput input;
    input.slot = 3;
    input.primaryPressed = true;
    world.setGodInput(input);
    EXPECT_EQ(world.godInput().slot, 3);
    EXPECT_TRUE(world.godInput().primaryPressed);

    world.selfTest.holdGodInput = true;
    world.god.input.slot = 1;  // what the test wrote itself
    // The default record has slot -1, so a copy that ignored the hold flag would overwrite the 1.
    world.setGodInput(GodInput{});
    EXPECT_EQ(world.godInput().slot, 1);
}

TEST(WorldFreeCamera, GodCameraLooksFromTheEyeAtTheTarget) {
    struct Case {
        glm::vec3 eye, target;
    };
    // The third target is 0.001 off the vertical, which leaves a nearly straight-down look with a
    // heading.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 5}}, {{1, 2, 3}, {4, 2, 3}}, {{0, 10, 0}, {0, 0, 0.001f}}, {{-3, 1, 2}, {2, -4, -6}},
    };
    World world;
    for (const Case& c : cases) {
        world.setGodCamera(c.eye, c.target);
        EXPECT_EQ(world.god.cameraEye, c.eye);
        const glm::vec3 expected = glm::normalize(c.target - c.eye);
        EXPECT_NEAR(glm::distance(world.godCameraForward(), expected), 0.0f, 1e-3f);  // asin is coarse near straight down
    }
    // Looking at the eye itself keeps the previous look instead of turning NaN.
    const glm::vec3 before = world.godCameraForward();
    world.setGodCamera({7, 7, 7}, {7, 7, 7});
    EXPECT_EQ(world.god.cameraEye, glm::vec3(7, 7, 7));
    // Exact equality: the look must be left untouched, not computed again, although the eye has
    // moved.
    EXPECT_EQ(world.godCameraForward(), before);
}
