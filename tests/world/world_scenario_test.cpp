// Scenario start, level reset, the scenario's loadout and the map environment.
#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "animals/AnimalKinds.h"
#include "animals/Quadruped.h"
#include "world_test_support.h"

using WorldScenario = HeadlessWorld;

namespace {

// Bodies the terrain's chunks hold; a streamed map's chunks follow its random seed.
int terrainChunkBodies(const World& world) {
    int n = 0;
    for (const TerrainChunk& chunk : world.terrain.chunks) n += chunk.bodyId != kInvalidBodyId;
    return n;
}

bool isStreamedKind(int kind) { return kind == 11 || kind == 19 || kind == 20; }

// The fixture's test box: two voxels a side with only the corner one solid.
bool isTestBox(const VoxelObject& o) {
    if (o.model.nx != 2 || o.model.ny != 2 || o.model.nz != 2) return false;
    int solid = 0;
    for (const Voxel& v : o.model.voxels) solid += v.solid() ? 1 : 0;
    return solid == 1 && o.model.solidAt(0, 0, 0);
}

// Joints of the animals the map placed: one from each part to its parent.
int animalJoints(const World& world) {
    int n = 0;
    for (const auto& animal : world.animals.list)
        for (int i = 1; i < kQuadParts; ++i)
            n += animal->parts[size_t(quadParentPart(i))] != nullptr && animal->parts[size_t(i)] != nullptr ? 1 : 0;
    return n;
}

}  // namespace

// Every map kind is built twice in a row, the kinds one after another, in runs
// of consecutive kinds that each cost about the same (the forest kinds, the
// urban block and the cities take several seconds a build), so that the runs
// can share the machine's cores.
class WorldScenarioMapKinds : public HeadlessWorld, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(WorldScenarioMapKinds, NewGameOnEveryMapKindTwiceLeavesNoBodyOrObjectBehind) {
    const int constraints = world->physics.constraintCount();
    // The close-quarters kinds split new rooms, and the seeded maps (forest,
    // urban block, village) draw a new seed, on every build: their objects,
    // lights, switches and door hinges are counted from the World's own lists.
    const auto randomLayout = [](int kind) {
        for (int k : {1, 3, 4, 6, 8, 9, 10, 12, 13, 18}) {
            if (k == kind) return true;
        }
        return false;
    };
    // The battle kinds build their battlefield only for their own mode: with
    // the wave flag their second build is the wave game on the hills.
    const auto waveBuildsAnotherMap = [](int kind) { return kind >= 15 && kind <= 17; };
    for (int kind = GetParam().first; kind < GetParam().second; ++kind) {
        int bodies = -1;
        size_t mapObjects = 0;
        for (int round = 0; round < 2; ++round) {
            addBoxObject(glm::vec3(1.0f, 2.0f, 3.0f));
            addBoxObject(glm::vec3(2.0f, 0.5f, 3.0f), true);
            world->newGame(kind, round == 1);
            EXPECT_EQ(world->mapKind(), kind);
            EXPECT_EQ(world->scenario.waveMode, round == 1);
            const int listed = int(world->objects.size() + world->indoor.roomLights.size() +
                                   world->indoor.lightSwitches.size());
            // The second build of a kind holds exactly what the first held.
            // Maps drawn from a new seed on every build (the streamed maps, the
            // forest, the urban block, the village) have other chunk bodies each
            // time; everything else must match.
            const int mapBodies = world->physics.bodyCount() - listed - terrainChunkBodies(*world);
            if (round == 0 || waveBuildsAnotherMap(kind)) {
                bodies = mapBodies;
                mapObjects = world->objects.size();
            }
            if (!randomLayout(kind)) {
                EXPECT_EQ(world->objects.size(), mapObjects) << kind;
            }
            for (const VoxelObjectPtr& o : world->objects) EXPECT_FALSE(isTestBox(*o)) << kind;  // no test box left
            EXPECT_EQ(mapBodies, bodies) << kind;
            // Door hinges, the 13 joints of each person and those of each
            // animal the map placed.
            EXPECT_EQ(world->physics.constraintCount(), constraints + int(world->indoor.doors.size()) +
                                                            13 * int(world->people.list.size()) + animalJoints(*world))
                << kind;
            // Only the map's own static boxes stay: one body per drawn box, the
            // ground box under a streamed map, and the four boxes of the
            // village's far desert floor, which are drawn only.
            const size_t drawnOnly = kind == 13 ? 4u : 0u;
            EXPECT_EQ(world->scenario.extraBodies.size() + drawnOnly,
                      world->scenario.staticInstances.size() + (isStreamedKind(kind) ? 1u : 0u))
                << kind;
        }
        world->update(kFrame, PlayerInput{});
    }
}

INSTANTIATE_TEST_SUITE_P(KindRuns, WorldScenarioMapKinds,
                         testing::Values(std::pair{0, 4}, std::pair{4, 7}, std::pair{7, 11}, std::pair{11, 13},
                                         std::pair{13, 18}, std::pair{18, 19}, std::pair{19, 22}));

TEST_F(WorldScenario, ResetLevelEmptiesTheLevelAndKeepsWhatOutlivesIt) {
    world->newGame(5, false);
    addBoxObject(glm::vec3(0.0f, 3.0f, 0.0f));
    world->effects.transientLights.resize(3);
    world->effects.smokePuffs.resize(2);
    world->hazards.acidPools.resize(2);
    world->scenario.obstacleBoxes.resize(4);
    world->view.lensBlood.resize(5);
    world->view.cameraShake = 0.7f;
    world->view.kickPitch = 0.2f;
    world->weapons.grab.bodyId = 42;
    world->weapons.grab.distance = 1.5f;
    world->player.hudHealth = 12.0f;
    world->player.damageFlash = 0.8f;
    world->player.armour = 60.0f;
    world->player.dead = true;
    world->player.velocity = glm::vec3(3.0f, 0.0f, 0.0f);
    world->player.character->setPosition(glm::vec3(30.0f, 4.0f, -7.0f));
    world->scenario.disasterWind = glm::vec3(1.0f);
    // Kept by a reset.
    world->time.clock = 12.0f;
    world->time.stepAccumulator = 0.01f;
    world->time.slowMotionTimer = 2.0f;
    world->time.hitStop = 0.1f;
    world->feedback.hudMessages.resize(2);
    world->feedback.damageIndicators.resize(1);
    world->feedback.delayedSounds.resize(1);
    world->feedback.stats.add("bajas", 3.0);
    world->options.mouseSensitivity = 2.5f;

    world->resetLevel();

    // Only the yard's five barrels stand again, among the parts and weapons of its eleven people.
    int barrels = 0;
    for (const VoxelObjectPtr& o : world->objects) {
        if (o->ownerPerson != nullptr || o->holder != nullptr || o->vehicleBody) continue;
        EXPECT_TRUE(o->explosive);
        ++barrels;
    }
    EXPECT_EQ(barrels, 5);
    EXPECT_EQ(world->people.list.size(), 11u);
    EXPECT_TRUE(world->effects.transientLights.empty());
    EXPECT_TRUE(world->effects.smokePuffs.empty());
    EXPECT_TRUE(world->hazards.acidPools.empty());
    EXPECT_TRUE(world->scenario.obstacleBoxes.empty());
    EXPECT_TRUE(world->view.lensBlood.empty());
    EXPECT_FLOAT_EQ(world->view.cameraShake, 0.0f);
    EXPECT_FLOAT_EQ(world->view.kickPitch, 0.0f);
    EXPECT_EQ(world->weapons.grab.bodyId, kInvalidBodyId);
    EXPECT_FLOAT_EQ(world->weapons.grab.distance, 3.0f);
    EXPECT_FLOAT_EQ(world->player.hudHealth, 100.0f);
    EXPECT_FLOAT_EQ(world->player.damageFlash, 0.0f);
    EXPECT_FLOAT_EQ(world->player.armour, 0.0f);
    EXPECT_FALSE(world->player.dead);
    EXPECT_EQ(world->player.velocity, glm::vec3(0.0f));
    EXPECT_NEAR(glm::length(world->player.character->position() - world->scenario.spawnPoint), 0.0f, 0.1f);
    EXPECT_EQ(world->scenario.disasterWind, glm::vec3(0.0f));
    EXPECT_EQ(world->mapKind(), 5);

    EXPECT_FLOAT_EQ(world->time.clock, 12.0f);
    EXPECT_FLOAT_EQ(world->time.stepAccumulator, 0.01f);
    EXPECT_FLOAT_EQ(world->time.slowMotionTimer, 2.0f);
    EXPECT_FLOAT_EQ(world->time.hitStop, 0.1f);
    EXPECT_EQ(world->feedback.hudMessages.size(), 2u);
    EXPECT_EQ(world->feedback.damageIndicators.size(), 1u);
    EXPECT_EQ(world->feedback.delayedSounds.size(), 1u);
    EXPECT_DOUBLE_EQ(world->feedback.stats.get("bajas"), 3.0);
    EXPECT_FLOAT_EQ(world->options.mouseSensitivity, 2.5f);
}

TEST_F(WorldScenario, ResetMapActionRebuildsTheLevelInTheFrame) {
    addBoxObject(glm::vec3(0.0f, 3.0f, 0.0f));
    PlayerInput input;
    input.resetMapPressed = true;
    world->update(kFrame, input);
    // The flat test map comes back as it was built: no props, no boxes (its jeep is a vehicle).
    EXPECT_TRUE(std::all_of(world->objects.begin(), world->objects.end(),
                            [](const VoxelObjectPtr& o) { return o->vehicleBody; }));
    EXPECT_TRUE(world->scenario.extraBodies.empty());
}

TEST_F(WorldScenario, NewGameClearsTheScenarioSwitches) {
    world->scenario.menuScene = true;
    world->god.godMode = true;
    world->robotMode = true;
    world->scenario.fixedCamera = true;
    world->selfTest.playerInvulnerable = true;
    world->player.flashBlind = 3.0f;
    world->evacHelicopter.visible = true;
    world->newGame(9, true);
    EXPECT_FALSE(world->scenario.menuScene);
    EXPECT_FALSE(world->god.godMode);
    EXPECT_FALSE(world->robotMode);
    EXPECT_FALSE(world->scenario.fixedCamera);
    EXPECT_FALSE(world->selfTest.playerInvulnerable);
    EXPECT_FLOAT_EQ(world->player.flashBlind, 0.0f);
    EXPECT_FALSE(world->evacHelicopter.visible);
    EXPECT_EQ(world->mapKind(), 9);
    EXPECT_TRUE(world->scenario.waveMode);
}

TEST_F(WorldScenario, ARunStartsWithoutTheTogglesOfTheRunBefore) {
    // Night vision worn in the waves, a smoke grenade chosen and the laser on
    // end with their run: the raid's briefing promises the flashbang that only
    // the first grenade type throws.
    world->newGame(2, false);
    world->player.nightVision = true;
    world->player.nightVisionBlend = 1.0f;
    world->player.laserOn = true;
    world->setGrenadeType(1);
    world->newGame(2, false);
    EXPECT_FALSE(world->player.nightVision);
    EXPECT_FLOAT_EQ(world->player.nightVisionBlend, 0.0f);
    EXPECT_FALSE(world->player.laserOn);
    EXPECT_EQ(world->weapons.grenadeType, 0);
}

TEST_F(WorldScenario, MapEditorOpeningSurvivesOneScenarioStartOnly) {
    world->scenario.mapEditorOpen = true;
    world->scenario.keepMapEditor = true;
    world->newGame(0, false);
    EXPECT_TRUE(world->scenario.mapEditorOpen);
    EXPECT_FALSE(world->scenario.keepMapEditor);
    world->newGame(0, false);
    EXPECT_FALSE(world->scenario.mapEditorOpen);
}

TEST_F(WorldScenario, MenuSceneKeepsThePlayerUnhurtUntilTheNextStart) {
    world->loadMenuScene();
    EXPECT_EQ(world->mapKind(), 0);
    EXPECT_TRUE(world->scenario.menuScene);
    EXPECT_TRUE(world->selfTest.playerInvulnerable);
    EXPECT_TRUE(world->scenario.fixedCamera);
    EXPECT_FLOAT_EQ(world->scenario.menuCameraTimer, 2.5f);
    world->update(kFrame, PlayerInput{});
    EXPECT_TRUE(world->selfTest.playerInvulnerable);
    world->newGame(2, false);
    EXPECT_FALSE(world->selfTest.playerInvulnerable);
    EXPECT_FALSE(world->scenario.menuScene);
}

// ---------------------------------------------------------------------------
// Loadout
// ---------------------------------------------------------------------------
namespace {

// Every weapon holds 30 in a magazine; weapons 0..29 and 40 use ammunition; 40 is defined.
std::array<WeaponRowInfo, kLoadoutWeapons> testRows() {
    std::array<WeaponRowInfo, kLoadoutWeapons> rows{};
    for (int id = 0; id < kLoadoutWeapons; ++id) {
        rows[size_t(id)].magSize = 30;
        rows[size_t(id)].usesAmmo = id < 30 && id != 22;
    }
    rows[40].usesAmmo = true;
    rows[40].hasDefinition = true;
    return rows;
}

std::set<int> ownedIds(const Loadout& l) {
    std::set<int> ids;
    for (int id = 0; id < kLoadoutWeapons; ++id) {
        if (l.owned[size_t(id)]) ids.insert(id);
    }
    return ids;
}

}  // namespace

TEST(ScenarioLoadout, RestrictedInTheWaveGameAndOnKindsSixElevenEighteen) {
    for (int kind = 0; kind < 22; ++kind) {
        EXPECT_EQ(restrictedLoadout(false, kind), kind == 6 || kind == 11 || kind == 18) << kind;
        EXPECT_TRUE(restrictedLoadout(true, kind)) << kind;
    }
}

TEST(ScenarioLoadout, FullArsenalOwnsBuiltInAndDefinedWeaponsWithUnlimitedReserve) {
    const auto rows = testRows();
    const Loadout l = scenarioLoadout(false, 0, rows);
    for (int id = 0; id < kLoadoutWeapons; ++id) {
        EXPECT_EQ(l.owned[size_t(id)], id < 30 || id == 40) << id;
        EXPECT_EQ(l.magazine[size_t(id)], 30) << id;
        EXPECT_EQ(l.reserve[size_t(id)], -1) << id;
    }
    EXPECT_EQ(l.grenades, -1);
    EXPECT_EQ(l.weaponId, -1);  // the held weapon stays
}

TEST(ScenarioLoadout, WaveGameOnKindSevenGivesTheSmallArsenal) {
    const auto rows = testRows();
    const Loadout l = scenarioLoadout(restrictedLoadout(true, 7), 7, rows);
    EXPECT_EQ(ownedIds(l), (std::set<int>{0, 6, 8, 22}));
    EXPECT_EQ(l.reserve[0], 36);
    EXPECT_EQ(l.grenades, 2);
    EXPECT_EQ(l.weaponId, 0);
    for (int id : {1, 6, 8, 29, 40}) EXPECT_EQ(l.reserve[size_t(id)], 0) << id;
    EXPECT_EQ(l.reserve[22], -1);  // no ammunition: unlimited
}

TEST(ScenarioLoadout, KindEighteenHoldsWeaponThreeWithFifteenRoundsInAll) {
    for (int magSize : {30, 3}) {
        auto rows = testRows();
        rows[3].magSize = magSize;
        const Loadout l = scenarioLoadout(restrictedLoadout(false, 18), 18, rows);
        EXPECT_EQ(l.weaponId, 3);
        EXPECT_EQ(l.magazine[3], std::min(magSize, 5));
        EXPECT_EQ(l.magazine[3] + l.reserve[3], 15);
        EXPECT_EQ(l.reserve[0], 12);
        EXPECT_EQ(l.grenades, 0);
        EXPECT_EQ(ownedIds(l), (std::set<int>{0, 3, 22}));
    }
}

TEST(ScenarioLoadout, KindsElevenAndSixAddTheirWeapons) {
    const auto rows = testRows();
    const Loadout eleven = scenarioLoadout(true, 11, rows);
    EXPECT_EQ(ownedIds(eleven), (std::set<int>{0, 1, 2, 6, 13, 14, 22}));
    const std::pair<int, int> elevenReserves[] = {{0, 72}, {2, 120}, {14, 30}, {13, 3}, {1, 24}};
    for (auto [id, reserve] : elevenReserves) EXPECT_EQ(eleven.reserve[size_t(id)], reserve) << id;

    const Loadout six = scenarioLoadout(true, 6, rows);
    EXPECT_EQ(ownedIds(six), (std::set<int>{0, 1, 6, 13, 16, 22}));
    const std::pair<int, int> sixReserves[] = {{0, 60}, {16, 2}, {13, 3}, {1, 24}};
    for (auto [id, reserve] : sixReserves) EXPECT_EQ(six.reserve[size_t(id)], reserve) << id;
    EXPECT_EQ(six.magazine[13], 1);
    EXPECT_EQ(six.magazine[16], 1);
}

TEST_F(WorldScenario, KindEighteenResetPutsWeaponThreeInHand) {
    world->weapons.weaponId = 7;
    world->newGame(18, false);
    EXPECT_EQ(world->weapons.weaponId, 3);
    EXPECT_TRUE(world->weapons.ownedWeapons[3]);
    EXPECT_FALSE(world->weapons.ownedWeapons[6]);
    EXPECT_EQ(world->weapons.grenades, 0);
    world->newGame(1, false);
    EXPECT_EQ(world->weapons.weaponId, 3);  // the full arsenal keeps the held weapon
    EXPECT_EQ(world->weapons.grenades, -1);
}

TEST_F(WorldScenario, PendingSlotsReplaceTheNumberKeysAtTheNextLoadout) {
    world->weapons.pendingSlots = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    world->weapons.pendingSlotsSet = true;
    world->resetLoadout(false);
    EXPECT_FALSE(world->weapons.pendingSlotsSet);
    EXPECT_EQ(world->weapons.weaponSlots[0], 9);
    EXPECT_EQ(world->weapons.weaponSlots[8], 1);
}

// ---------------------------------------------------------------------------
// Map environment
// ---------------------------------------------------------------------------
TEST_F(WorldScenario, MapKindsGiveTheirTimeAndWeather) {
    struct Case {
        int kind;
        float hour, daySpeed, clouds, rain, storm, wind, windDir, fog;
    };
    const Case cases[] = {
        {0, 14, 0, 0.1f, 0, 0, 0.2f, 40, 0},        {1, 0.5f, 0, 0.85f, 0.4f, 0.15f, 0.35f, 40, 0},
        {2, 12, 0, 0.1f, 0, 0, 0.1f, 40, 0},        {4, 23.5f, 0, 0.7f, 0.25f, 0, 0.25f, 40, 0},
        {5, 17.2f, 0, 0.25f, 0, 0, 0.2f, 40, 0},    {7, 17.3f, 0, 0.15f, 0, 0, 0.15f, 40, 0},
        {8, 11.5f, 0, 0.35f, 0, 0, 0.15f, 40, 0},   {9, 2, 0, 0.8f, 0.5f, 0, 0.3f, 40, 0},
        {10, 18.2f, 1, 0.3f, 0, 0, 0.2f, 40, 0},    {11, 18.6f, 0.6f, 0.45f, 0, 0, 0.3f, 40, 0.12f},
        {12, 3, 0, 0.95f, 0.6f, 0.35f, 0.4f, 40, 0}, {13, 15.5f, 0, 0.08f, 0, 0, 0.2f, 40, 0},
        {15, 14, 0, 0.1f, 0, 0, 0.2f, 40, 0},       {19, 18.2f, 1, 0.3f, 0, 0, 0.2f, 40, 0},
        {21, 23.4f, 0, 0.45f, 0, 0, 0.25f, 40, 0.04f},
    };
    for (const Case& c : cases) {
        world->scenario.mapKind = c.kind;
        world->scenario.environment.rain = 0.9f;  // leftovers of the previous map
        world->setMapEnvironment();
        const Environment& e = world->scenario.environment;
        EXPECT_FLOAT_EQ(e.hour, c.hour) << c.kind;
        EXPECT_FLOAT_EQ(e.daySpeed, c.daySpeed) << c.kind;
        EXPECT_FLOAT_EQ(e.clouds, c.clouds) << c.kind;
        EXPECT_FLOAT_EQ(e.rain, c.rain) << c.kind;
        EXPECT_FLOAT_EQ(e.storm, c.storm) << c.kind;
        EXPECT_FLOAT_EQ(e.wind, c.wind) << c.kind;
        EXPECT_FLOAT_EQ(e.windDir, c.windDir) << c.kind;
        EXPECT_FLOAT_EQ(e.fog, c.fog) << c.kind;
        EXPECT_FLOAT_EQ(e.snow, 0.0f) << c.kind;
        EXPECT_FLOAT_EQ(world->scenario.sinceLightning, -1.0f);
        EXPECT_GE(world->scenario.nextLightning, 4.0f);
        EXPECT_LT(world->scenario.nextLightning, 10.0f);
    }
}

TEST_F(WorldScenario, WindyKindsTakeTheirWindFromTheMap) {
    world->scenario.wind = glm::vec3(0.0f, 0.0f, 7.0f);
    world->scenario.mapKind = 6;
    world->setMapEnvironment();
    EXPECT_FLOAT_EQ(world->scenario.environment.windDir, 90.0f);
    EXPECT_FLOAT_EQ(world->scenario.environment.wind, 0.35f);

    world->scenario.mapKind = 3;
    int snowy = 0;
    for (int i = 0; i < 200; ++i) {
        world->setMapEnvironment();
        const Environment& e = world->scenario.environment;
        if (e.snow > 0.0f) {
            ++snowy;
            EXPECT_FLOAT_EQ(e.hour, 13.0f);
            EXPECT_FLOAT_EQ(world->scenario.groundSnow, 0.9f);
        } else {
            EXPECT_FLOAT_EQ(e.hour, 16.5f);
            EXPECT_FLOAT_EQ(e.wind, 1.0f + 0.15f);
            EXPECT_FLOAT_EQ(e.windDir, 90.0f);
            EXPECT_FLOAT_EQ(world->scenario.groundSnow, 0.0f);
        }
    }
    EXPECT_GT(snowy, 20);  // about one day in four
    EXPECT_LT(snowy, 90);
}

TEST_F(WorldScenario, KeptEnvironmentSurvivesEveryScenarioStart) {
    Environment& e = world->scenario.environment;
    e.hour = 5.5f;
    e.rain = 0.8f;
    e.echo = false;
    e.keepOnMapChange = true;
    for (int kind : {1, 3, 12, 0}) {
        world->newGame(kind, false);
        EXPECT_FLOAT_EQ(e.hour, 5.5f);
        EXPECT_FLOAT_EQ(e.rain, 0.8f);
        EXPECT_FALSE(e.echo);
    }
    e.keepOnMapChange = false;
    world->newGame(2, false);
    EXPECT_FLOAT_EQ(e.hour, 12.0f);
    EXPECT_FALSE(e.echo);  // the player's switches stay
}

TEST_F(WorldScenario, StreamedMapsBuildTheRingAndFollowThePlayer) {
    struct Case {
        int kind;
        glm::vec3 start;
    };
    for (const Case& c : {Case{20, glm::vec3(2.0f, 0.3f, 2.0f)}, Case{19, glm::vec3(1.5f, 0.05f, 1.5f)}}) {
        SCOPED_TRACE(c.kind);
        world->newGame(c.kind, false);
        ASSERT_TRUE(world->terrain.streamed);
        EXPECT_EQ(world->scenario.spawnPoint, c.start);
        EXPECT_EQ(world->terrain.pendingColumns, 0) << "the ring around the start is built before the first frame";
        EXPECT_GT(world->terrain.heightAt(c.start.x, c.start.z), world->terrain.origin.y) << "ground under the start";

        // Walking far away brings new columns in, a few a frame.
        const int loadsBefore = world->terrain.columnLoads;
        world->player.character->setPosition(c.start + glm::vec3(120.0f, 0.0f, 0.0f));
        for (int frame = 0; frame < 30; ++frame) world->update(kFrame, PlayerInput{});
        EXPECT_GT(world->terrain.columnLoads, loadsBefore);
    }
    world->newGame(0, false);
    EXPECT_FALSE(world->terrain.streamed) << "a fixed map ends streaming";
}
