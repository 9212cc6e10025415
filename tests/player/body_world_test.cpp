// The player's body inside the World: reload time, the inspection, dropped
// magazines, the look's rebuilds, the loadout file, the third-person camera on
// a wall, the ragdoll's fall and getting up, and the eased view offsets coming
// to rest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "aircraft/Seaplane.h"
#include "app/settings.h"
#include "ocean/Submarines.h"
#include "player/body/BodyPose.h"
#include "player/player_test_support.h"
#include "vehicles/VehicleTypes.h"
#include "weapons/WeaponDefs.h"
#include "support/scratch_folder.h"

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
    const ScratchFolder scratch;
    const std::string path = scratch.file("loadout.txt");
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

// ---------------------------------------------------------------------------
// The first-person hands of the tools
// ---------------------------------------------------------------------------
TEST_F(BodyWorld, TheHandsOfTheFistsAndOneHandedToolsSitWhereTheirPosesPutThem) {
    // Camera-space targets (x right, y up, -z ahead) without the sway; the
    // fists and the free left hands ride 0.6 of it, the spray can 0.4.
    const glm::vec3 sway(0.05f, -0.02f, 0.01f);
    struct Case {
        const char* what;
        int weapon;
        std::function<void(World&)> set;
        bool checkRight;
        glm::vec3 right, left;
        float rightSway = 0.6f;
    };
    const Case cases[] = {
        {"fists at rest", 22, [](World&) {}, true, glm::vec3(0.18f, -0.19f, -0.42f), glm::vec3(-0.16f, -0.17f, -0.48f)},
        {"fists guarding", 22,
         [](World& w) {
             w.closeCombat.fists.blocking = true;
             w.closeCombat.fists.blockTime = 0.5f;
         },
         true, glm::vec3(0.10f, -0.10f, -0.30f), glm::vec3(-0.10f, -0.09f, -0.33f)},
        {"heavy punch at its hit", 22,
         [](World& w) {
             w.closeCombat.fists.clock.heavy = true;
             w.closeCombat.fists.clock.punchTime = 0.32f * 0.44f;
         },
         true, glm::vec3(0.0f, -0.10f, -0.80f), glm::vec3(-0.19f, -0.19f, -0.40f)},
        {"left jab at its hit", 22,
         [](World& w) {
             w.closeCombat.fists.clock.hand = 0;
             w.closeCombat.fists.clock.punchTime = 0.32f * 0.26f;
         },
         true, glm::vec3(0.18f, -0.19f, -0.37f), glm::vec3(-0.05f, -0.12f, -0.74f)},
        {"spear fully charged", 25,
         [](World& w) {
             w.thrownWeapons.spear.chargeTime = 10.0f;
             w.thrownWeapons.spear.ready = 1.0f;
         },
         false, glm::vec3(0.0f), glm::vec3(-0.16f, -0.15f, -0.55f)},
        {"spray can at rest", 26,
         [](World& w) {
             w.spray.blend = 0.0f;
             w.spray.shakeTime = -1.0f;
         },
         true, glm::vec3(0.2f, -0.2f, -0.42f), glm::vec3(-0.24f, -0.42f, -0.3f), 0.4f},
        {"lasso at rest", 27, [](World&) {}, true, glm::vec3(0.24f, -0.2f, -0.44f), glm::vec3(-0.24f, -0.42f, -0.3f), 0.4f},
        {"sling at rest", 28,
         [](World& w) {
             w.thrownWeapons.sling.chargeTime = 0.0f;
             w.thrownWeapons.sling.cooldown = 0.0f;
         },
         true, glm::vec3(0.23f, -0.2f, -0.42f), glm::vec3(-0.24f, -0.42f, -0.3f), 0.4f},
        {"machete", 29, [](World&) {}, false, glm::vec3(0.0f), glm::vec3(-0.24f, -0.42f, -0.3f)},
    };
    for (const Case& c : cases) {
        world->closeCombat.fists = FistsState{};
        world->weapons.weaponId = c.weapon;
        world->sway.recoilOffset = sway;
        c.set(*world);
        glm::vec3 right, left;
        bool magazine = true;
        world->heldItemHandPoints(world->cameraTransform(), right, left, magazine);
        EXPECT_FALSE(magazine) << c.what;
        EXPECT_NEAR(glm::length(left - (c.left + 0.6f * sway)), 0.0f, 1e-4f) << c.what;
        if (c.checkRight) {
            EXPECT_NEAR(glm::length(right - (c.right + c.rightSway * sway)), 0.0f, 1e-4f) << c.what;
        }
        EXPECT_TRUE(std::isfinite(right.x + right.y + right.z)) << c.what;
    }
}

TEST_F(BodyWorld, TheChainsawsThrottleShakesTheHandOnItsRearHandle) {
    world->weapons.weaponId = 7;
    const glm::mat4 view = world->cameraTransform();
    glm::vec3 idleRight, idleLeft, right, left;
    bool magazine = false;
    world->melee.chainsawRev = 0.0f;
    world->melee.chainsawCutTimer = 0.0f;
    world->heldItemHandPoints(view, idleRight, idleLeft, magazine);
    world->melee.chainsawRev = 1.0f;
    world->melee.chainsawCutTimer = 0.5f;
    world->heldItemHandPoints(view, right, left, magazine);
    // Full throttle while cutting shakes 0.0095 m against 0.0015 m idle, along
    // the same direction in the same frame.
    EXPECT_NEAR(glm::length(right - idleRight), 0.008f, 1e-4f);
    // The throttle hand holds the rear handle, behind the front one.
    EXPECT_GT(right.z, left.z + 0.05f);
}

TEST_F(BodyWorld, TheLauncherIsDrawnEmptyUntilTheReloadPushesTheRocketIn) {
    world->weapons.weaponId = 23;
    world->weapons.magazine[23] = 0;
    world->weapons.reloading = false;
    struct Case {
        int weapon, magazine;
        float reloadShare;  // of the reload's time; negative: no reload
        const Mesh* expected;
    };
    const Case cases[] = {
        {23, 0, -1.0f, &world->rocketSide.launcherEmptyMesh},
        {23, 0, 0.5f, &world->rocketSide.launcherEmptyMesh},
        {23, 0, 0.75f, nullptr},
        {23, 1, -1.0f, nullptr},
        {26, 0, -1.0f, &world->spray.canMesh},
        {2, 0, -1.0f, nullptr},
    };
    for (const Case& c : cases) {
        world->weapons.weaponId = c.weapon;
        world->weapons.magazine[size_t(c.weapon)] = c.magazine;
        world->weapons.reloading = c.reloadShare >= 0.0f;
        world->weapons.reloadTime = c.reloadShare * world->reloadDuration();
        EXPECT_EQ(world->heldToolMesh(), c.expected) << c.weapon << " " << c.magazine << " " << c.reloadShare;
    }
    world->weapons.reloading = false;
}

// Each view offset the game eases away frame by frame reaches exactly zero: a
// product that keeps rounding back up among the subnormal floats would leave
// it there for good, on the processor's slow path every frame.
TEST_F(BodyWorld, EveryEasedViewOffsetComesToRestAtExactlyZero) {
    struct Row {
        const char* name;
        std::function<void(World&)> seat;
        bool bodyOffset;  // the body's own offset, else the eye's
    };
    const Row rows[] = {
        {"on foot", [](World&) {}, true},
        {"in a car's driver's seat",
         [](World& w) {
             World::Vehicle* car = w.spawnScriptCar(vehicles::kAuto, glm::vec3(-14.0f, 0.0f, -14.0f), 0.0f, 1);
             ASSERT_NE(car, nullptr);
             w.enterVehicle(*car);
             ASSERT_EQ(w.drivenCar.get(), car);
         },
         false},
        {"in the plane's cockpit",
         [](World& w) {
             w.water.setupOpenSea(420.0f, 430.0f, 0.0f, 0.0f);
             ASSERT_NE(spawnPlane(w, 0, glm::vec3(0.0f, 0.0f, 30.0f), 0.0f), nullptr);
             ASSERT_TRUE(enterPlane(w, int(planeState(w).list.size()) - 1));
         },
         false},
        {"at the submarine's helm",
         [](World& w) {
             w.water.setupOpenSea(420.0f, 430.0f, 0.0f, 0.0f);
             ASSERT_NE(spawnSubmarine(w, glm::vec3(0.0f, 0.0f, 30.0f), 0.0f), nullptr);
             boardSubmarine(w, 0);
             ASSERT_TRUE(w.aboardSubmarine());
         },
         false},
    };
    bool first = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!first) {  // each row on a fresh World
            TearDown();
            SetUp();
        }
        first = false;
        row.seat(*world);
        glm::vec3& offset = row.bodyOffset ? world->body.viewOffset : world->player.viewOffset;
        // A few normal floats above the subnormals, so the last steps are the ones that matter.
        offset = glm::vec3(1e-37f, -2e-37f, 5e-38f);
        run(300);  // five seconds
        EXPECT_EQ(offset.x, 0.0f);
        EXPECT_EQ(offset.y, 0.0f);
        EXPECT_EQ(offset.z, 0.0f);
    }
}

namespace {
// The game's weapon definitions read from a scratch "assets/weapons" folder for
// one test. The registry is the program's own, so the folder it reads is swapped
// by the working folder (the first place the game looks) and the shipped
// definitions are read and applied again when the guard ends. The weapon table's
// names point into the definitions, so `kept` (a copy of the table the fixture
// puts back) is refreshed from the table as it is then.
class ScratchWeaponDefinitions {
public:
    using Table = decltype(weaponTable);
    ScratchWeaponDefinitions(const ScratchFolder& scratch, const std::string& file, const std::string& text, Table& kept)
        : before_(std::filesystem::current_path()), kept_(kept) {
        std::filesystem::create_directories(scratch.file("assets/weapons"));
        std::ofstream(scratch.file("assets/weapons/" + file)) << text;
        std::filesystem::current_path(scratch.path());
        loadWeaponDefs(true);
    }
    ~ScratchWeaponDefinitions() {
        std::filesystem::current_path(before_);
        loadWeaponDefs(true);
        applyWeaponDefinitions();
        kept_ = weaponTable;
    }
    ScratchWeaponDefinitions(const ScratchWeaponDefinitions&) = delete;
    ScratchWeaponDefinitions& operator=(const ScratchWeaponDefinitions&) = delete;

private:
    std::filesystem::path before_;
    Table& kept_;
};
}  // namespace

TEST_F(BodyWorld, AWeaponHeldSidewaysFreesTheLeftHandUntilTheReload) {
    constexpr int kRifle = 2;
    const glm::vec3 hanging(-0.24f, -0.42f, -0.3f);  // where a free left hand hangs
    world->weapons.weaponId = kRifle;
    world->weapons.reloading = false;
    world->weapons.emptyReload = false;
    world->sway.recoilOffset = glm::vec3(0.0f);
    const glm::mat4 view = world->cameraTransform();
    struct Hands {
        glm::vec3 resting, reloading, magazine;  // the last: the held weapon's magazine, camera space
    };
    const auto hands = [&] {
        Hands h;
        glm::vec3 right;
        bool magazine = false;
        world->weapons.reloading = false;
        world->heldItemHandPoints(view, right, h.resting, magazine);
        // Past the new magazine's insertion: the hand holds the magazine well.
        world->weapons.reloading = true;
        world->weapons.reloadTime = 0.69f * world->reloadDuration();
        world->heldItemHandPoints(view, right, h.reloading, magazine);
        h.magazine = glm::vec3(view * world->heldItemTransform(view) *
                               glm::vec4(world->weaponView.weaponMagazinePoint[kRifle], 1.0f));
        world->weapons.reloading = false;
        return h;
    };
    const auto near = [](const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < 1e-4f; };

    // The shipped rifle is held with both hands.
    ASSERT_FALSE(world->heldWeaponGangsterHold());
    const Hands both = hands();
    EXPECT_FALSE(near(both.resting, hanging));
    EXPECT_TRUE(near(both.reloading, both.magazine));

    ScratchFolder scratch;
    {
        const ScratchWeaponDefinitions defs(scratch, "de_lado.txt",
                                            "slot = rifle\nsize = 2 2 2\ncolor A metal 1 1 1\nbox 0 0 0 1 1 1 A\n"
                                            "grip_right = 1 1 1\nhold = Gangster\n",
                                            savedTable);
        ASSERT_TRUE(world->heldWeaponGangsterHold());
        const Hands sideways = hands();
        EXPECT_TRUE(near(sideways.resting, hanging));
        // The reload still brings the free hand to the weapon's magazine.
        EXPECT_FALSE(near(sideways.reloading, hanging));
        EXPECT_TRUE(near(sideways.reloading, sideways.magazine));
        // Another weapon is not held sideways by the rifle's definition.
        world->weapons.weaponId = 0;
        EXPECT_FALSE(world->heldWeaponGangsterHold());
        world->weapons.weaponId = kRifle;
    }
    // The shipped definitions are back, and the rifle in both hands again.
    EXPECT_FALSE(world->heldWeaponGangsterHold());
    EXPECT_TRUE(near(hands().resting, both.resting));
}

TEST_F(BodyWorld, TheStepCycleSlowsWithTheGameAsTheSubStepsDo) {
    // The step phase one frame of walking advances, against the frame just
    // before it at the same pace, for every state that slows the sub-steps.
    struct Case {
        const char* what;
        void (*set)(World&);
        float scale;
    };
    const Case cases[] = {
        {"slow motion", [](World& w) { w.time.slowMotionToggle = true; }, 0.25f},
        {"health menu", [](World& w) { w.setHealthMenuOpen(true); }, 0.08f},
        {"hit-stop", [](World& w) { w.time.hitStop = 0.5f; }, 0.06f},
        {"bullet camera following", [](World& w) { w.view.bulletCam.active = true; }, 0.02f},
        {"bullet camera circling",
         [](World& w) {
             w.view.bulletCam.active = true;
             w.view.bulletCam.orbiting = true;
         },
         0.12f},
    };
    PlayerInput walk;
    walk.moveZ = 1.0f;
    const auto advance = [&] {
        const float before = world->body.walkPhase;
        world->update(kFrame, walk);
        return std::fmod(world->body.walkPhase - before + 1.0f, 1.0f);
    };
    hold(40, walk);  // up to walking pace
    for (const Case& c : cases) {
        const float full = advance();
        ASSERT_GT(full, 0.01f) << c.what;
        c.set(*world);
        const float slowed = advance();
        EXPECT_NEAR(slowed / full, c.scale, 0.1f * c.scale) << c.what;
        world->time.slowMotionToggle = false;
        world->setHealthMenuOpen(false);
        world->time.hitStop = 0.0f;
        world->view.bulletCam = BulletCamera{};
        hold(10, walk);
    }
}
