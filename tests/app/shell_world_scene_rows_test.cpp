// The World rows the scripts read of the scene: the voxel objects counted by
// what is still loose in the World, the gas tank a script opens, when replays
// may record, the drone mission's hostiles and missiles, the bank's vault, the
// tornado's lift count and the interaction prompt.
#include <gtest/gtest.h>

#include "app/localization.h"
#include "modes/RaidMode.h"
#include "world/world_test_support.h"

using ShellWorldRows = HeadlessWorld;

namespace {

// Fills the first `count` cells of a 4 x 4 x 4 model, so that a sum of the
// objects' voxels tells which of them were counted.
void giveVoxels(VoxelObject& object, int count) {
    object.model.init(4, 4, 4);
    for (int k = 0; k < count; ++k) object.model.setVoxel(k % 4, (k / 4) % 4, k / 16, 1, glm::vec3(0.5f));
}

}  // namespace

// Only objects still lying in the World count: what is on its way out, a
// person's own limb and a held object do not; debris is the loose pieces.
TEST_F(ShellWorldRows, ObjectRowsCountOnlyWhatLiesFreeInTheWorld) {
    const int voxelsBefore = world->objectVoxelCount();
    const int debrisBefore = world->debrisObjectCount();
    Person owner;
    struct Case {
        const char* name;
        int voxels;  // a power of two each
        bool destroyed, limb, held, loose;
    } const cases[] = {
        {"a crate", 1, false, false, false, false},
        {"a loose piece", 2, false, false, false, true},
        {"a loose piece on its way out", 4, true, false, false, true},
        {"a person's limb", 8, false, true, false, false},
        {"a gun in a hand", 16, false, false, true, false},
        {"a crate on its way out", 32, true, false, false, false},
    };
    float x = 2.0f;
    for (const Case& c : cases) {
        VoxelObject& object = addBoxObject(glm::vec3(x, 3.0f, -4.0f));
        giveVoxels(object, c.voxels);
        object.destroyed = c.destroyed;
        object.ownerPerson = c.limb ? &owner : nullptr;
        object.holder = c.held ? &owner : nullptr;
        object.loosePiece = c.loose;
        x += 1.0f;
    }
    EXPECT_EQ(world->objectVoxelCount() - voxelsBefore, 1 + 2) << "the crate and the loose piece";
    EXPECT_EQ(world->debrisObjectCount() - debrisBefore, 1);
    for (const VoxelObjectPtr& object : world->objects) object->ownerPerson = object->holder = nullptr;
}

// The first live object with a tank gives its position and starts its leak,
// once; with none left the origin comes back and nothing leaks.
TEST_F(ShellWorldRows, TheFirstGasTankStillInTheWorldLeaksOnce) {
    EXPECT_EQ(firstGasObjectPosition(*world), glm::vec3(0.0f)) << "the empty map has no tank";
    VoxelObject& gone = addBoxObject(glm::vec3(2.0f, 3.0f, -4.0f));
    gone.gasLeak = true;
    gone.destroyed = true;
    addBoxObject(glm::vec3(3.0f, 3.0f, -4.0f));  // no tank
    VoxelObject& tank = addBoxObject(glm::vec3(4.0f, 3.0f, -4.0f));
    tank.gasLeak = true;

    const int leaks = world->gasLeakCount();
    const glm::vec3 found = firstGasObjectPosition(*world);
    EXPECT_NEAR(found.x, 4.0f, 1e-4f) << "the one on its way out is passed over";
    EXPECT_NEAR(found.y, 3.0f, 1e-4f);
    EXPECT_EQ(world->gasLeakCount(), leaks + 1);
    EXPECT_FALSE(tank.gasLeak);
    EXPECT_EQ(firstGasObjectPosition(*world), glm::vec3(0.0f)) << "a tank leaks once";
    EXPECT_EQ(world->gasLeakCount(), leaks + 1);
}

// Replays record the sandbox; each free camera, menu scene, the open ocean and
// a mode that forbids them turns them off by itself.
TEST_F(ShellWorldRows, ReplaysRecordTheSandboxAndNothingThatFreesOrHidesTheGame) {
    EXPECT_TRUE(world->replaysAllowed());
    struct Case {
        const char* name;
        void (*set)(World&, bool);
    } const cases[] = {
        {"god mode", [](World& w, bool on) { w.god.godMode = on; }},
        {"robot mode", [](World& w, bool on) { w.robotMode = on; }},
        {"a drone mission", [](World& w, bool on) { w.droneMission.active = on; }},
        {"the menu's demo scene", [](World& w, bool on) { w.scenario.menuScene = on; }},
        {"the character editor over the World", [](World& w, bool on) { w.setMenuOverWorld(on); }},
        {"the open ocean", [](World& w, bool on) { w.scenario.mapKind = on ? 21 : 2; }},
        {"the map editor", [](World& w, bool on) { w.scenario.mapEditorOpen = on; }},
    };
    for (const Case& c : cases) {
        c.set(*world, true);
        EXPECT_FALSE(world->replaysAllowed()) << c.name;
        c.set(*world, false);
        EXPECT_TRUE(world->replaysAllowed()) << "after " << c.name;
    }
    world->newGame(2, true);  // the wave game records no replay
    EXPECT_FALSE(world->replaysAllowed());
}

// The n-th hostile counts the living ones still in the World; the missiles are
// the drone's own shots of weapon 1, the nearest impact first.
TEST_F(ShellWorldRows, TheDroneReadsItsLivingHostilesAndItsOwnMissiles) {
    DroneMission& mission = world->droneMission;
    std::vector<Person*> people;
    for (int i = 0; i < 4; ++i) {
        Person* p = world->spawnPerson(false, glm::vec3(3.0f * float(i), 0.0f, 6.0f), false, 0, -1);
        ASSERT_NE(p, nullptr);
        people.push_back(p);
        mission.hostiles.emplace_back(p);
    }
    const glm::vec3 first = people[0]->position, last = people[3]->position;
    people[1]->die(*world);
    world->removePerson(*people[2]);
    EXPECT_EQ(world->droneHostilePosition(0), first);
    EXPECT_EQ(world->droneHostilePosition(1), last) << "the dead and the removed are passed over";
    for (const int n : {2, -1}) EXPECT_EQ(world->droneHostilePosition(n), glm::vec3(0.0f)) << n;

    EXPECT_EQ(world->droneMissilesInFlight(), 0);
    EXPECT_EQ(world->droneMissileTimeToImpact(), -1.0f);
    const auto shot = [](int weapon, float age, float duration) {
        DroneProjectile p;
        p.weapon = weapon;
        p.age = age;
        p.duration = duration;
        return p;
    };
    mission.projectiles = {shot(0, 0.0f, 0.5f), shot(1, 1.0f, 4.0f), shot(1, 0.5f, 2.0f), shot(2, 0.0f, 0.1f)};
    EXPECT_EQ(world->droneMissilesInFlight(), 2) << "the cannon and the bomb are no missiles";
    EXPECT_FLOAT_EQ(world->droneMissileTimeToImpact(), 1.5f);
    mission.hostiles.clear();
    mission.projectiles.clear();
}

// The vault's centre lies in the middle of its room on the floor; a map without
// one, or a vault index past the rooms, gives the origin.
TEST_F(ShellWorldRows, TheVaultIsTheMiddleOfItsRoomOnTheFloor) {
    RoomLayout& layout = world->indoor.roomLayout;
    layout.rooms = {{-4.0f, -3.0f, 2.0f, 5.0f}, {6.0f, 10.0f, 1.0f, 3.0f}};  // x0, z0, x1, z1
    layout.floorY = 0.5f;
    const struct {
        int vault;
        glm::vec3 centre;
    } cases[] = {{1, {3.5f, 0.5f, 6.5f}}, {0, {-1.0f, 0.5f, 1.0f}}, {-1, glm::vec3(0.0f)}, {2, glm::vec3(0.0f)}};
    for (const auto& c : cases) {
        layout.vaultRoom = c.vault;
        EXPECT_EQ(vaultRoomCenter(*world), c.centre) << c.vault;
    }
}

// The lift count is the running tornado's: a new tornado starts it from 0.
TEST_F(ShellWorldRows, ANewTornadoCountsItsLiftsFromZero) {
    world->disasters.tornado.pushes = 40;  // left by an earlier one
    ASSERT_TRUE(world->startTornado());
    EXPECT_TRUE(world->isTornado());
    EXPECT_EQ(world->tornadoLiftCount(), 0);
}

// The prompt of the frame is shown translated, and not at all in robot form.
TEST_F(ShellWorldRows, ThePromptIsTranslatedAndRobotFormShowsNone) {
    world->player.prompt = "[E] Agarrar municion";
    EXPECT_EQ(world->interactionPrompt(), tr("[E] Agarrar municion"));
    world->robotMode = true;
    EXPECT_EQ(world->interactionPrompt(), "");
    world->robotMode = false;
}
