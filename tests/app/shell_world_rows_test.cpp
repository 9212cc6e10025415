// The World rows the game screen and its scripts use, where a row has logic of
// its own: the menu request taken once, the wave money only with a wave game,
// the ends of the people counted from the newest, the blood of unknown weapons,
// the ring order of the tree search, the turrets left from both stocks, the
// spears still stuck, the people's cost per tick.
#include <gtest/gtest.h>

#include <cmath>

#include "app/shell_world_rows.h"
#include "modes/ModeStatus.h"
#include "voxel/Materials.h"
#include "world/world_test_support.h"

using ShellWorldRows = HeadlessWorld;

TEST_F(ShellWorldRows, TheMenuRequestIsTakenOncePerRequestAndPlayAgainStays) {
    const struct {
        int request;
        bool taken;
        int left;  // the request after the first take
    } cases[] = {{0, false, 0}, {1, false, 1}, {2, true, 0}};
    for (const auto& c : cases) {
        setRestartRequest(*world, c.request);
        EXPECT_EQ(takeMenuRequest(*world), c.taken) << c.request;
        EXPECT_EQ(world->resultsChoice(), c.left) << c.request;
        EXPECT_FALSE(takeMenuRequest(*world)) << "a second take of " << c.request;
    }
}

TEST_F(ShellWorldRows, WaveMoneyIsSetOnlyWhileAWaveGameRuns) {
    setWaveMoney(*world, 2500);  // the sandbox: no wave game, nothing to set
    EXPECT_FALSE(world->waveStatus().active);
    EXPECT_EQ(world->waveStatus().points, 0);
    world->newGame(2, true);
    setWaveMoney(*world, 2500);
    EXPECT_EQ(world->waveStatus().points, 2500);
}

TEST_F(ShellWorldRows, PeopleCountedFromTheNewestAndBloodOfUnknownWeapons) {
    EXPECT_EQ(world->personFromEnd(0), nullptr);
    Person* first = world->spawnPerson(false, glm::vec3(3.0f, 0.0f, 3.0f), false, 0, -1);
    Person* second = world->spawnPerson(false, glm::vec3(-3.0f, 0.0f, 3.0f), false, 0, -1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int count = int(world->people.list.size());
    EXPECT_EQ(world->personFromEnd(0), second);
    EXPECT_EQ(world->personFromEnd(1), first);
    EXPECT_EQ(world->personFromEnd(count), nullptr);
    EXPECT_EQ(world->personFromEnd(-1), nullptr);

    world->weapons.weaponBlood[3] = 0.5f;
    for (int id : {-1, 94, 1000}) EXPECT_EQ(world->weaponBlood(id), 0.0f) << id;
    EXPECT_EQ(world->weaponBlood(3), 0.5f);
}

// The tree search walks rings outward, each ring from bearing 0 round: the first
// leaves found win, and the cells around them catch fire.
TEST_F(ShellWorldRows, TheNearestTreeIsTheFirstLeavesOnTheRingsOutward) {
    const glm::vec3 centre(0.0f, 0.0f, 0.0f);
    Terrain& terrain = world->terrain;
    const auto leavesAt = [&](int radius, int bearing) {
        const float a = float(bearing) * 6.2831f / 24.0f;
        const float x = centre.x + std::cos(a) * float(radius), z = centre.z + std::sin(a) * float(radius);
        const glm::ivec3 top = terrain.worldToCell(glm::vec3(x, terrain.heightAt(x, z) - 0.1f, z));
        terrain.fillBox(top.x, top.x, top.y, top.y, top.z, top.z, MatLeaves);
        return terrain.voxelCenter(top);
    };
    glm::vec3 found(0.0f);
    EXPECT_FALSE(world->findNearestTree(centre, found)) << "the flat map has no trees";

    leavesAt(3, 6);  // a quarter turn round the third ring
    const glm::vec3 ringStart = leavesAt(3, 0);
    ASSERT_TRUE(world->findNearestTree(centre, found));
    EXPECT_EQ(found, ringStart) << "bearing 0 comes before bearing 6 on one ring";
    EXPECT_GT(world->burningCellCount(), 0);

    const glm::vec3 inner = leavesAt(2, 12);
    ASSERT_TRUE(world->findNearestTree(centre, found));
    EXPECT_EQ(found, inner) << "an inner ring comes before any outer one";
}

// The nearest person is measured to the body, among the living with a body;
// of two at the same distance the first in the list wins.
TEST_F(ShellWorldRows, TheNearestPersonIsMeasuredToTheBodyAmongTheLivingWithOne) {
    EXPECT_EQ(world->nearestPersonToPlayer(), nullptr);
    const glm::vec3 player = world->playerPosition();
    const glm::vec3 ahead(0.0f, 0.0f, 1.0f);
    Person* far = world->spawnPerson(false, player + 6.0f * ahead, false, 0, -1);
    Person* near = world->spawnPerson(false, player + 3.0f * ahead, false, 0, -1);
    Person* twin = world->spawnPerson(false, player + 3.0f * ahead, false, 0, -1);
    ASSERT_TRUE(far && near && twin);
    EXPECT_EQ(world->nearestPersonToPlayer(), near) << "the first of two at one distance";

    // Where the walk would put someone does not count; where the body lies does.
    far->position = player + 0.5f * ahead;
    EXPECT_EQ(world->nearestPersonToPlayer(), near);

    near->die(*world);
    EXPECT_EQ(world->nearestPersonToPlayer(), twin) << "the dead are passed over";

    const auto parts = twin->parts;
    twin->parts.fill(nullptr);
    EXPECT_EQ(world->nearestPersonToPlayer(), far) << "someone without a body is passed over";
    twin->parts = parts;
    far->die(*world);
    twin->die(*world);
    EXPECT_EQ(world->nearestPersonToPlayer(), nullptr);
}

// The empty map holds its jeep as vehicle 0; past either end of the list there
// is none, and boarding none does nothing.
TEST_F(ShellWorldRows, VehiclesByIndexEndAtTheListAndBoardingNoneDoesNothing) {
    world->newGame(2, false);
    ASSERT_EQ(vehicleCount(*world), 1);
    EXPECT_NE(vehicleAt(*world, 0), nullptr);
    for (const int n : {-1, 1, 50}) {
        EXPECT_EQ(vehicleAt(*world, n), nullptr) << n;
        enterVehicleAt(*world, n);
        EXPECT_FALSE(isDrivingCar(*world)) << n;
    }
    enterVehicleAt(*world, 0);
    EXPECT_TRUE(isDrivingCar(*world));
}

// A weapon id past the table is no weapon: the held one stays and nothing fires.
TEST_F(ShellWorldRows, FiringAnUnknownWeaponKeepsTheHeldOne) {
    world->setWeaponId(3);
    const int casings = world->casingCount();
    for (const int id : {-1, 94, 1000}) {
        world->fireWeaponAs(id);
        EXPECT_EQ(world->weapons.weaponId, 3) << id;
        EXPECT_EQ(world->casingCount(), casings) << id;
    }
}

// The stretch reads how far apart the two hands' held points are; one hand alone
// stretches nothing.
TEST_F(ShellWorldRows, TheStretchIsTheDistanceBetweenTheTwoHeldPoints) {
    Person* person = world->spawnPerson(false, glm::vec3(3.0f, 0.0f, 3.0f), false, 0, -1);
    ASSERT_NE(person, nullptr);
    const int head = 3, foot = kPersonParts - 1;
    ASSERT_TRUE(person->parts[size_t(head)] && person->parts[size_t(foot)]);
    GodHand& a = world->god.hands[0];
    GodHand& b = world->god.hands[1];
    a.active = true;
    a.body = person->parts[size_t(head)]->body;
    a.grabPoint = glm::vec3(0.0f);
    EXPECT_EQ(world->godStretchTension(), 0.0f) << "one hand";
    b.active = true;
    b.body = person->parts[size_t(foot)]->body;
    b.grabPoint = glm::vec3(0.0f);
    const float apart = glm::distance(world->bodyPartPosition(person, head), world->bodyPartPosition(person, foot));
    EXPECT_GT(apart, 0.5f);
    EXPECT_NEAR(world->godStretchTension(), apart, 1e-4f);
    a.active = b.active = false;
}

// The enraged are counted among the living still in the World.
TEST_F(ShellWorldRows, TheEnragedAreTheLivingFuriousStillInTheWorld) {
    Person* calm = world->spawnPerson(false, glm::vec3(3.0f, 0.0f, 3.0f), false, 0, -1);
    Person* angry = world->spawnPerson(false, glm::vec3(-3.0f, 0.0f, 3.0f), false, 0, -1);
    Person* leaving = world->spawnPerson(false, glm::vec3(0.0f, 0.0f, 5.0f), false, 0, -1);
    ASSERT_TRUE(calm && angry && leaving);
    angry->furious = leaving->furious = true;
    EXPECT_EQ(world->countEnraged(), 2);
    world->removePerson(*leaving);
    EXPECT_EQ(world->countEnraged(), 1) << "a removed person is no longer in the World";
    angry->die(*world);
    EXPECT_EQ(world->countEnraged(), 0);
}

// Turrets come from the shop and from a zombie game's kill chain; the stock left
// to place is both, and placing the last one, whichever it was, leaves none.
TEST_F(ShellWorldRows, TheTurretsLeftAreTheBoughtAndTheEarnedTogether) {
    const struct {
        int bought, earned, left;
    } cases[] = {{0, 0, 0}, {2, 0, 2}, {0, 1, 1}, {2, 1, 3}};
    for (const auto& c : cases) {
        world->weapons.turretStock = c.bought;
        world->kills.turretStock = c.earned;
        EXPECT_EQ(turretStock(*world), c.left) << c.bought << " bought, " << c.earned << " earned";
    }
    world->weapons.turretStock = 0;
    world->kills.turretStock = 1;
    world->lookAtPoint(world->playerPosition() + glm::vec3(0.0f, 0.0f, -4.0f));
    ASSERT_TRUE(world->placeTurret());
    EXPECT_EQ(turretStock(*world), 0) << "the earned turret was placed";
}

// The stuck list holds the player's spears and thrown knives; only a spear whose
// object is still there counts.
TEST_F(ShellWorldRows, OnlySpearsStillStuckAreCounted) {
    Person* target = world->spawnPerson(false, glm::vec3(3.0f, 0.0f, 3.0f), false, 0, -1);
    Person* gone = world->spawnPerson(false, glm::vec3(-3.0f, 0.0f, 3.0f), false, 0, -1);
    ASSERT_TRUE(target && gone);
    VoxelObject* chest = target->parts[2];
    VoxelObject* goneChest = gone->parts[2];
    ASSERT_TRUE(chest && goneChest);
    const BodyId goneBody = goneChest->body;
    world->removePerson(*gone);
    ASSERT_FALSE(world->physics.isValid(goneBody));

    const int spear = 25, knives = 15;
    auto& stuck = world->weaponSide.stuckWeapons;
    EXPECT_EQ(world->stuckSpearCount(), 0);
    stuck.push_back(StuckWeapon{chest, chest->body, glm::mat4(1.0f), knives});
    EXPECT_EQ(world->stuckSpearCount(), 0) << "a knife is no spear";
    stuck.push_back(StuckWeapon{goneChest, goneBody, glm::mat4(1.0f), spear});
    EXPECT_EQ(world->stuckSpearCount(), 0) << "a spear in a body that is gone";
    stuck.push_back(StuckWeapon{chest, chest->body, glm::mat4(1.0f), spear});
    EXPECT_EQ(world->stuckSpearCount(), 1);
    stuck.clear();
}

// The people's cost is the mean over the ticks since the last call, and each
// call starts a new measure.
TEST_F(ShellWorldRows, ThePeoplesCostIsTheMeanPerTickSinceTheLastCall) {
    EXPECT_EQ(world->takeNpcCpuAverage(), 0.0f) << "no tick yet";
    world->selfTest.peopleUpdateMs = 6.0;
    world->selfTest.peopleUpdateSteps = 4;
    EXPECT_FLOAT_EQ(world->takeNpcCpuAverage(), 1.5f);
    EXPECT_EQ(world->takeNpcCpuAverage(), 0.0f) << "the sums were restarted";
    world->spawnPerson(false, glm::vec3(3.0f, 0.0f, 3.0f), false, 0, -1);
    run(2);
    EXPECT_GT(world->selfTest.peopleUpdateSteps, 0);
    EXPECT_GE(world->takeNpcCpuAverage(), 0.0f);
    EXPECT_EQ(world->selfTest.peopleUpdateSteps, 0);
    EXPECT_EQ(world->selfTest.peopleUpdateMs, 0.0);
}

// The newest person is the last one still in the World: its body is where the
// camera looks and it takes the walk order; with no one there is the origin and
// no order. A push reaches only someone still in the World.
TEST_F(ShellWorldRows, TheNewestPersonIsTheLastOneStillInTheWorld) {
    EXPECT_EQ(world->newestPersonPosition(), glm::vec3(0.0f));
    world->sendNewestPersonTo(5.0f, 6.0f);
    Person* older = world->spawnPerson(false, glm::vec3(3.0f, 0.0f, 3.0f), false, 0, -1);
    Person* newer = world->spawnPerson(false, glm::vec3(-3.0f, 0.0f, 3.0f), false, 0, -1);
    ASSERT_TRUE(older && newer);
    EXPECT_EQ(world->newestPersonPosition(), newer->bodyPosition(*world));
    world->removePerson(*newer);
    EXPECT_EQ(world->newestPersonPosition(), older->bodyPosition(*world));
    world->sendNewestPersonTo(5.0f, 6.0f);
    EXPECT_EQ(older->walkPoint, glm::vec2(5.0f, 6.0f));
    EXPECT_EQ(older->walkOrderTime, 30.0f);
    EXPECT_NE(newer->walkPoint, glm::vec2(5.0f, 6.0f)) << "the removed one takes no order";

    const glm::vec3 push(0.0f, 4.0f, 2.0f);
    world->pushPerson(newer, push);
    EXPECT_EQ(newer->stun, 0.0f);
    world->pushPerson(older, push);
    EXPECT_EQ(older->stun, 3.0f);
    int pushed = 0;
    for (const VoxelObject* part : older->parts) {
        if (part == nullptr || !world->physics.isDynamic(part->body)) continue;
        EXPECT_NEAR(glm::distance(world->physics.linearVelocity(part->body), push), 0.0f, 1e-4f) << pushed;
        ++pushed;
    }
    EXPECT_GT(pushed, 10);
}
