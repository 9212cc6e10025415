// The player's body inside the World: reload time, the inspection, dropped
// magazines, the look's rebuilds, the loadout file, the third-person camera on
// a wall and the ragdoll's fall and getting up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/settings.h"
#include "player/body/BodyPose.h"
#include "player/player_test_support.h"

namespace {
class BodyWorld : public PlayerWorld {
protected:
    // A box-magazine weapon, full.
    void holdRifle(int magSize = 30) {
        holdFakeWeapon(40, magSize, true);
        weaponTable[40].reload_time = 2.0f;
    }
};
}  // namespace

TEST_F(BodyWorld, ReloadTakesLessWithRoundsLeftButShellsTakeTheTableTime) {
    holdRifle();
    world->weapons.emptyReload = false;
    EXPECT_NEAR(world->reloadDuration(), 0.82f * 2.0f, 1e-5f);
    world->weapons.emptyReload = true;
    EXPECT_NEAR(world->reloadDuration(), 2.0f, 1e-5f);
    weaponTable[40].shell_by_shell = true;
    weaponTable[40].reload_time = 0.5f;
    world->weapons.emptyReload = false;
    EXPECT_NEAR(world->reloadDuration(), 0.5f, 1e-5f);
}

TEST_F(BodyWorld, InspectionNeedsAFullMagazineAndEndsOnAChangeOrAfterItsTime) {
    holdRifle();
    PlayerInput press;
    press.reloadPressed = true;
    world->weapons.magazine[40] = 29;
    EXPECT_LT(world->updateInspect(kFrame, press), 0.0f);
    world->weapons.magazine[40] = 30;
    EXPECT_GE(world->updateInspect(kFrame, press), 0.0f);
    EXPECT_TRUE(heard(Sfx::gun_cock));
    // Runs 3.2 s and no longer.
    float t = 0.0f;
    int frames = 0;
    while ((t = world->updateInspect(0.25f, PlayerInput{})) >= 0.0f && frames < 100) ++frames;
    EXPECT_EQ(frames, 12);  // 3.0 s still runs, 3.25 s has ended
    // A weapon change cancels at once.
    EXPECT_GE(world->updateInspect(kFrame, press), 0.0f);
    world->weapons.weaponId = 0;
    EXPECT_LT(world->updateInspect(kFrame, PlayerInput{}), 0.0f);
    // Melee and projectile rows and the minigun never inspect.
    for (int id : {8, 11, 23}) {
        world->weapons.weaponId = id;
        world->weapons.magazine[size_t(id)] = weaponTable[size_t(id)].mag_size;
        EXPECT_LT(world->updateInspect(kFrame, press), 0.0f) << id;
    }
}

TEST_F(BodyWorld, ThirteenthMagazineEvictsTheFirstAndAllVanishAfterFortySeconds) {
    holdRifle();
    for (int i = 0; i < 12; ++i) world->dropMagazine();
    ASSERT_EQ(world->body.droppedMagazines.size(), 12u);
    const BodyId first = world->body.droppedMagazines.front().bodyId;
    const BodyId second = world->body.droppedMagazines[1].bodyId;
    EXPECT_TRUE(world->physics.isDynamic(first));
    EXPECT_EQ(world->physics.objectLayer(first), Layers::DEBRIS);
    world->dropMagazine();
    ASSERT_EQ(world->body.droppedMagazines.size(), 12u);
    EXPECT_FALSE(world->physics.isDynamic(first));
    EXPECT_EQ(world->body.droppedMagazines.front().bodyId, second);
    world->updateMagazines(39.0f);
    EXPECT_EQ(world->body.droppedMagazines.size(), 12u);
    world->updateMagazines(1.0f);
    EXPECT_TRUE(world->body.droppedMagazines.empty());
    EXPECT_FALSE(world->physics.isDynamic(second));
}

TEST_F(BodyWorld, MagazineClinksOnceWhenItStopsFalling) {
    holdRifle();
    world->dropMagazine();
    played.clear();
    for (int i = 0; i < 120; ++i) {
        world->physics.step(kFrame);
        world->updateMagazines(kFrame);
    }
    int clinks = 0;
    for (Sfx s : played) clinks += s == Sfx::metal_hit ? 1 : 0;
    EXPECT_EQ(clinks, 1);
    EXPECT_EQ(world->body.droppedMagazines.front().landed, 1);
}

TEST_F(BodyWorld, OneChangedLookValueRebuildsOnceAndAnUnchangedLookNothing) {
    Settings settings;
    const int before = world->body.lookBuilds;
    world->applySettings(settings);
    world->applySettings(settings);
    const int built = world->body.lookBuilds;
    EXPECT_LE(built - before, 1);
    world->applySettings(settings);
    EXPECT_EQ(world->body.lookBuilds, built);
    settings.pShirt = 3;
    world->applySettings(settings);
    EXPECT_EQ(world->body.lookBuilds, built + 1);
    world->applySettings(settings);
    EXPECT_EQ(world->body.lookBuilds, built + 1);
}

TEST_F(BodyWorld, LoadoutFileFillsTheSlotsOrLeavesThemAlone) {
    const std::string path = ::testing::TempDir() + "body_loadout.txt";
    std::array<int, 9> before = world->weapons.weaponSlots;
    EXPECT_FALSE(world->loadLoadout(path + ".missing"));
    EXPECT_EQ(world->weapons.weaponSlots, before);
    {
        std::ofstream out(path);
        out << "v3\npistol\n-\npistol\n";
    }
    EXPECT_FALSE(world->loadLoadout(path));
    EXPECT_EQ(world->weapons.weaponSlots, before);
    {
        std::ofstream out(path);
        out << "v2\n5 4 3 2 1 0 -1 6 7\n";
    }
    EXPECT_TRUE(world->loadLoadout(path));
    EXPECT_EQ(world->weapons.weaponSlots, (std::array<int, 9>{5, 4, 3, 2, 1, 0, -1, 6, 7}));
    std::remove(path.c_str());
}

TEST_F(BodyWorld, ThirdPersonCameraKeepsOffTheWallLagsAndGrowsBackSlowly) {
    // A wall 1 m behind the player (who faces -z).
    const BodyId wall = staticBox(P + glm::vec3(0.0f, 1.5f, 1.2f), glm::vec3(3.0f, 3.0f, 0.1f));
    world->player.thirdPerson = true;
    run(60);
    ASSERT_GT(world->view.thirdPersonBlend, 0.9f);
    const glm::vec3 eye = world->eyePosition();
    const glm::vec3 camera = eye + world->view.thirdPersonOffset;
    EXPECT_LT(camera.z, P.z + 1.1f);  // in front of the wall
    EXPECT_GE(world->body.cameraDistance, 0.3f - 1e-4f);
    EXPECT_LE(world->body.cameraDistance, 1.0f);
    // A quick turn: the camera trails by at most 0.1 rad.
    world->player.yaw += 1.0f;
    run(1);
    EXPECT_LE(std::fabs(wrapAngleRemainder(world->player.yaw - world->body.lagYaw)), 0.1f + 1e-5f);
    world->player.yaw -= 1.0f;
    run(30);
    // Without the wall the distance grows back at min(5 dt, 1) per frame.
    const float near = world->body.cameraDistance;
    world->physics.removeBody(wall);
    run(1);
    const float grown = world->body.cameraDistance;
    EXPECT_GT(grown, near);
    EXPECT_NEAR(grown - near, (2.3f - near) * 5.0f * kFrame, 0.02f);
    // Back against it, the camera pulls in at once.
    staticBox(P + glm::vec3(0.0f, 1.5f, 1.2f), glm::vec3(3.0f, 3.0f, 0.1f));
    run(1);
    EXPECT_NEAR(world->body.cameraDistance, near, 0.02f);
}

TEST_F(BodyWorld, ThirdPersonBlendsOutWhenDead) {
    world->player.thirdPerson = true;
    run(60);
    ASSERT_GT(world->view.thirdPersonBlend, 0.9f);
    world->player.dead = true;
    world->player.respawnTimer = 100.0f;  // stays dead through the frames
    run(90);
    EXPECT_LT(world->view.thirdPersonBlend, 0.001f);
    EXPECT_EQ(world->body.cameraDistance, -1.0f);
}

TEST_F(BodyWorld, ThrownPlayerStaysDownAtLeastTheMinimumAndGetsUp) {
    world->ragdollPlayer(P + glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(6.0f, 2.0f, 0.0f));
    ASSERT_TRUE(world->player.playerRagdoll);
    Person* standIn = world->player.playerRagdoll.get();
    int frames = 0;
    while (world->player.playerRagdoll && frames < 400) {
        world->update(kFrame, PlayerInput{});
        ++frames;
    }
    EXPECT_FALSE(world->player.playerRagdoll);
    EXPECT_GE(frames * kFrame, 1.3f - kFrame);
    EXPECT_LE(frames * kFrame, 3.5f + 2.0f * kFrame);
    for (const auto& person : world->people.list) EXPECT_TRUE(person.get() != standIn || person->removed);
    EXPECT_NEAR(world->player.eyeHeight, 0.5f, 0.5f);
    // A second throw while down is ignored; a removed stand-in just ends the fall.
    world->ragdollPlayer(P, glm::vec3(0.0f));
    Person* again = world->player.playerRagdoll.get();
    ASSERT_NE(again, nullptr);
    world->ragdollPlayer(P, glm::vec3(0.0f));
    EXPECT_EQ(world->player.playerRagdoll.get(), again);
    world->removePerson(*again);
    world->purgeRemovedPeople();
    world->update(kFrame, PlayerInput{});
    EXPECT_FALSE(world->player.playerRagdoll);
}
