// World set-up: the ragdoll collision table, the weapons' view points, the first map,
// the options and the gore budgets, the looping sounds, and the frame profiler.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/localization.h"
#include "app/settings.h"
#include "terrain/ChunkBuildReuse.h"
#include "voxel/Materials.h"
#include "weapons/WeaponDefs.h"
#include "world/FrameProfiler.h"
#include "world/PhysicsInternal.h"
#include "world/first_map.h"
#include "world_test_support.h"

// ---------------------------------------------------------------------------
// Ragdoll table
// ---------------------------------------------------------------------------
namespace {

// A chain-and-branches skeleton whose boxes all lie far apart, except parts 12
// and 13 (no parent relation) which touch once grown by a voxel.
std::vector<RagdollPartBox> farApartSkeleton() {
    std::vector<RagdollPartBox> parts(14);
    const int parents[14] = {-1, 0, 1, 2, 1, 4, 5, 1, 7, 8, 0, 10, 0, 12};
    for (int i = 0; i < 14; ++i) {
        parts[size_t(i)].parent = parents[i];
        parts[size_t(i)].size = glm::vec3(2.0f);
        parts[size_t(i)].centre = glm::vec3(20.0f * float(i), 0.0f, 0.0f);
    }
    parts[13].parent = 0;
    parts[13].centre = parts[12].centre + glm::vec3(0.0f, 3.9f, 0.0f);  // 2/2 + 1 + 2/2 + 1 = 4 apart at most
    return parts;
}

}  // namespace

TEST(RagdollTable, ParentsTouchingBoxesAndSubGroupFourteenNeverCollide) {
    const std::vector<RagdollPartBox> parts = farApartSkeleton();
    GroupFilterTable table(kRagdollSubGroups);
    const int enabled = buildRagdollTable(table, parts);
    int counted = 0;
    for (int j = 1; j < kRagdollSubGroups; ++j) {
        for (int i = 0; i < j; ++i) {
            const bool related = j < 14 && (parts[size_t(j)].parent == i || parts[size_t(i)].parent == j);
            const bool touching = i == 12 && j == 13;
            const bool expected = j != 14 && !related && !touching;
            EXPECT_EQ(table.isCollisionEnabled(uint32_t(i), uint32_t(j)), expected) << i << "," << j;
            counted += expected;
        }
    }
    EXPECT_EQ(enabled, counted);
    EXPECT_EQ(enabled, 91 - 13 - 1);  // 13 parent links, one touching pair
}

TEST(RagdollTable, BoxesJustOutOfReachStillCollide) {
    std::vector<RagdollPartBox> parts = farApartSkeleton();
    parts[13].centre = parts[12].centre + glm::vec3(0.0f, 4.0f, 0.0f);  // exactly at the reach: no overlap
    GroupFilterTable table(kRagdollSubGroups);
    buildRagdollTable(table, parts);
    EXPECT_TRUE(table.isCollisionEnabled(12, 13));
}

TEST_F(HeadlessWorld, InitBuildsTheRagdollFilterWithFifteenSubGroups) {
    ASSERT_NE(world->ragdollFilter, nullptr);
    EXPECT_EQ(world->ragdollFilter->subGroupCount(), 15);
    for (uint32_t i = 0; i < 14; ++i) EXPECT_FALSE(world->ragdollFilter->isCollisionEnabled(i, 14)) << i;
}

// ---------------------------------------------------------------------------
// Weapon view points
// ---------------------------------------------------------------------------
TEST(WeaponViewPoints, BuiltInWeaponsUseTheirTableRowInMetresFromTheCentre) {
    const glm::ivec3 grid(4, 6, 30);
    const float s = 0.01f;
    const WeaponViewPoints p = weaponViewPoints(0, grid, s, glm::vec3(2.0f, 5.0f, 10.0f), nullptr);
    const glm::vec3 half(0.02f, 0.03f, 0.15f);
    EXPECT_NEAR(glm::length(p.halfExtents - half), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(p.grip - (glm::vec3(2, 3, 15) * s - half)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(p.gripLeft - (glm::vec3(2, 1.5f, 13) * s - half)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(p.magazinePoint - (glm::vec3(2, 0.5f, 15) * s - half)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(p.sightPoint - (glm::vec3(2, 5, 10) * s - half)), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p.sightDistance, 0.34f);
    EXPECT_NEAR(glm::length(p.laserPoint - glm::vec3(0.0f, p.grip.y + 0.01f, 0.03f - half.z)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(p.chargingHandle - glm::vec3(0.0f, p.sightPoint.y - 0.015f,
                                                         std::min(half.z - 0.01f, p.grip.z + 0.02f))),
                0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(weaponViewPoints(5, grid, s, glm::vec3(0.0f), nullptr).sightDistance, 0.22f);
}

TEST(WeaponViewPoints, CustomWeaponFallbacks) {
    const glm::ivec3 grid(10, 8, 40);
    const float s = 0.02f;
    const glm::vec3 half = glm::vec3(grid) * s / 2.0f;

    // Nothing given: the grid's proportions.
    const WeaponViewPoints bare = weaponViewPoints(50, grid, s, glm::vec3(5, 8, 20), nullptr);
    EXPECT_NEAR(glm::length(bare.grip - (glm::vec3(5, 2, 28) * s - half)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(bare.gripLeft - (glm::vec3(5, 2, 16) * s - half)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(bare.magazinePoint), 0.0f, 1e-5f);  // the grid centre
    EXPECT_NEAR(glm::length(bare.laserPoint - glm::vec3(half.x + 0.012f, bare.sightPoint.y - 0.035f,
                                                        0.55f * bare.grip.z - 0.45f * half.z)),
                0.0f, 1e-5f);

    // Only a right grip: the left hand sits 3 voxels nearer the muzzle, the magazine at the grip.
    WeaponPointKeys keys;
    keys.gripRight = glm::vec3(4, 3, 25);
    keys.adsDistance = 0.3f;
    const WeaponViewPoints custom = weaponViewPoints(50, grid, s, glm::vec3(5, 8, 20), &keys);
    EXPECT_NEAR(custom.grip.z - custom.gripLeft.z, 3.0f * s, 1e-6f);
    EXPECT_NEAR(glm::length(custom.magazinePoint - custom.grip), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(custom.sightDistance, 0.3f);

    // Given points win over every fallback.
    keys.gripLeft = glm::vec3(1, 1, 1);
    keys.laser = glm::vec3(0, 0, 0);
    keys.chargingHandle = glm::vec3(10, 8, 40);
    const WeaponViewPoints given = weaponViewPoints(2, grid, s, glm::vec3(5, 8, 20), &keys);
    EXPECT_NEAR(glm::length(given.gripLeft - (glm::vec3(1) * s - half)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(given.laserPoint + half), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(given.chargingHandle - half), 0.0f, 1e-6f);
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------
TEST(GoreBudget, LevelsAreClampedAndTruncatedInSinglePrecision) {
    struct Case {
        int gore;
        int debris, particles, stains;
    };
    const Case cases[] = {
        {-2, 315, 4200, 2800}, {0, 315, 4200, 2800}, {1, 585, 7799, 5200},
        {2, 900, 12000, 8000}, {3, 1440, 19200, 12800}, {7, 1440, 19200, 12800},
    };
    for (const Case& c : cases) {
        const GoreBudget b = goreBudget(c.gore);
        EXPECT_EQ(b.debrisCap, c.debris) << c.gore;
        EXPECT_EQ(b.particleCap, c.particles) << c.gore;
        EXPECT_EQ(b.stainCap, c.stains) << c.gore;
    }
}

class WorldSettings : public HeadlessWorld {
protected:
    void TearDown() override {
        setLanguage(0);
        HeadlessWorld::TearDown();
    }
};

TEST_F(WorldSettings, OptionsAreCopiedAndClamped) {
    Settings s;
    s.zombies = false;
    s.damage = 0;
    s.immortal = true;
    s.announcer = false;
    s.shake = 4.0f;
    s.postfx = true;
    s.wet = false;
    s.sensitivity = 1.7f;
    s.fov = 90.0f;
    s.shadows = false;
    s.gore = 1;
    s.robotSkin = 3;
    s.language = 2;
    world->applySettings(s);
    const WorldOptions& o = world->options;
    EXPECT_FALSE(o.zombieCrowds);
    EXPECT_FALSE(o.realisticDamage);
    EXPECT_TRUE(o.immortal);
    EXPECT_FALSE(o.announcerOn);
    EXPECT_FLOAT_EQ(o.shakeScale, 1.0f);
    EXPECT_TRUE(o.postFxEnabled);
    EXPECT_FALSE(o.wetEnabled);
    EXPECT_FLOAT_EQ(o.mouseSensitivity, 1.7f);
    EXPECT_FLOAT_EQ(o.playerFov, 90.0f);
    EXPECT_FALSE(o.shadowsOn);
    EXPECT_EQ(o.gore.particleCap, 7799);
    EXPECT_EQ(o.robotSkin, 2);  // the robot skin is clamped to 0..2
    EXPECT_EQ(currentLanguage(), 2);

    s.shake = -1.0f;
    s.damage = 1;
    s.language = 0;
    world->applySettings(s);
    EXPECT_FLOAT_EQ(world->options.shakeScale, 0.0f);
    EXPECT_TRUE(world->options.realisticDamage);
    EXPECT_EQ(currentLanguage(), 0);
}

TEST_F(WorldSettings, LockedMutatorsAndSkinsAreDropped) {
    Settings s;
    s.mutators = int(Mutator::LowGravity | Mutator::EndlessBlood | Mutator::CardboardBuildings);
    s.weaponSkin = 5;  // not unlocked
    world->applySettings(s);
    EXPECT_EQ(world->options.mutators, 0u);  // no challenge completed yet
    EXPECT_EQ(world->options.weaponSkin, 0);
    EXPECT_FLOAT_EQ(world->options.gravityScale, 1.0f);
    EXPECT_FLOAT_EQ(world->options.bloodMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(world->options.terrainLoadCapacity, 1.0f);
    EXPECT_FLOAT_EQ(world->physics.gravity().y, -9.81f);
    for (int skin : {-1, 12, 99}) {
        s.weaponSkin = skin;
        world->applySettings(s);
        EXPECT_EQ(world->options.weaponSkin, 0) << skin;
    }
}

TEST_F(WorldSettings, WeaponModelsAreRebuiltOnlyWhenTheSkinChanges) {
    EXPECT_EQ(world->options.weaponSkin, 0);  // init built them once: -1 became 0
    EXPECT_EQ(world->weaponView.modelsBuilt, 1);
    Settings s;
    s.weaponSkin = 0;
    world->applySettings(s);
    world->applySettings(s);
    EXPECT_EQ(world->weaponView.modelsBuilt, 1);
    world->options.weaponSkin = 4;  // as if skin 4 had been applied
    world->applySettings(s);
    EXPECT_EQ(world->weaponView.modelsBuilt, 2);
    EXPECT_EQ(world->options.weaponSkin, 0);
}

TEST_F(HeadlessWorld, InitHandsOutTheFullArsenal) {
    for (int id = 0; id < kWeaponCount; ++id) {
        // The built-in weapons and every custom weapon a definition file gives.
        EXPECT_EQ(world->weapons.ownedWeapons[size_t(id)], id < 30 || weaponDef(id) != nullptr) << id;
        EXPECT_EQ(world->weapons.reserve[size_t(id)], -1) << id;
    }
    const int shipped = weaponIdFromKey("vector");  // one of assets/weapons
    ASSERT_GE(shipped, 30);
    EXPECT_TRUE(world->weapons.ownedWeapons[size_t(shipped)]);
    EXPECT_EQ(world->weapons.magazine[size_t(shipped)], 25);
    EXPECT_FALSE(world->weapons.ownedWeapons[93]);
    EXPECT_EQ(world->weapons.grenades, -1);
    EXPECT_FALSE(world->weapons.reloading);
}

TEST(WorldLooping, StopLoopingSoundsWithoutAnEngineChangesNothing) {
    World world;
    world.stopLoopingSounds();
    EXPECT_EQ(world.audio, nullptr);
}

TEST(WorldLife, ShutdownReleasesObjectsAndMapBodiesBeforeThePhysics) {
    Renderer renderer;
    World world;
    ASSERT_TRUE(world.init(renderer));
    const int mapBodies = world.physics.bodyCount();  // the hills' chunks, boxes and props
    VoxelObjectPtr object = makeVoxelObject();
    BodySpec spec;
    spec.halfExtents = glm::vec3(0.3f);
    spec.position = glm::vec3(0.0f, 2.0f, 0.0f);
    object->body = world.physics.createBody(spec);
    world.objects.push_back(std::move(object));
    EXPECT_EQ(world.physics.bodyCount(), mapBodies + 1);
    world.shutdown();
    EXPECT_TRUE(world.objects.empty());
    EXPECT_TRUE(world.scenario.extraBodies.empty());
    EXPECT_FALSE(world.physics.isInitialised());
}

// ---------------------------------------------------------------------------
// First map: built by init, or left to the caller's next step
// ---------------------------------------------------------------------------
namespace {

// What a built map leaves in the World, enough to tell two builds apart: the
// ground's height on a grid over the map, every object's place, the bodies, the
// player's start and how far the game's generator has been drawn.
struct MapPrint {
    std::vector<float> heights;
    std::vector<glm::vec3> objectPlaces;
    int bodies = 0;
    glm::vec3 spawn{0.0f};
    uint64_t random = 0;

    bool operator==(const MapPrint&) const = default;
};

MapPrint printMap(const World& world) {
    MapPrint print;
    for (int x = -30; x <= 30; x += 5) {
        for (int z = -30; z <= 30; z += 5) print.heights.push_back(world.terrain.heightAt(float(x), float(z)));
    }
    for (const VoxelObjectPtr& object : world.objects) {
        if (object) print.objectPlaces.push_back(glm::vec3(object->transform[3]));
    }
    print.bodies = world.physics.bodyCount();
    print.spawn = world.scenario.spawnPoint;
    print.random = rng();
    return print;
}

// A fresh process's World of map kind 0 (the hills, with props and loose crates),
// its first map left unbuilt by init or not, after `requests` calls for a pending
// first map.
MapPrint hillsFromInit(bool unbuilt, int requests) {
    rng() = kGameRandomStart;
    Renderer renderer;
    World world;
    if (unbuilt) leaveFirstMapUnbuilt(world);
    EXPECT_TRUE(world.init(renderer));
    for (int i = 0; i < requests; ++i) buildFirstMapIfPending(world);
    const MapPrint print = printMap(world);
    world.shutdown();
    return print;
}

}  // namespace

TEST(WorldFirstMap, DeferredMapBuiltOnRequestIsTheMapInitBuilds) {
    const MapPrint eager = hillsFromInit(false, 0);
    ASSERT_FALSE(eager.objectPlaces.empty());  // props and crates: the print tells maps apart
    // The second request builds nothing more (a second build would draw the generator on).
    EXPECT_EQ(hillsFromInit(true, 2), eager);
}

TEST(WorldFirstMap, DeferredInitBuildsNothingAndTheNextNewGameTakesItsPlace) {
    rng() = kGameRandomStart;
    Renderer renderer;
    World world;
    leaveFirstMapUnbuilt(world);
    ASSERT_TRUE(world.init(renderer));
    EXPECT_TRUE(firstMapPending(world));
    EXPECT_TRUE(world.objects.empty());
    EXPECT_TRUE(world.scenario.extraBodies.empty());
    EXPECT_EQ(rng(), kGameRandomStart);  // the map's draws are not spent

    world.newGame(2, false);
    EXPECT_FALSE(firstMapPending(world));
    const MapPrint flat = printMap(world);
    // The new game's map stands: asking for the first map now must not build the hills over it.
    buildFirstMapIfPending(world);
    EXPECT_EQ(printMap(world), flat);
    EXPECT_FLOAT_EQ(world.scenario.halfMapSize, 28.0f);
    world.shutdown();
}

// ---------------------------------------------------------------------------
// Chunk build reuse: a headless World set up on a map built before in the run
// ---------------------------------------------------------------------------
namespace {

// Everything the chunk build leaves in a World, field for field: the grid, each
// chunk's mesh record and body (id, place, boxes), the bodies made after it, the
// next body id and both generators.
struct ChunkPrint {
    std::vector<uint8_t> voxels;
    glm::ivec3 size{0};
    glm::vec3 origin{0.0f};
    std::vector<uint32_t> meshes;  // per chunk: index count, byte size, face starts, dirty flags
    std::vector<BodyId> chunkBodies;
    std::vector<glm::vec3> chunkPlaces;
    std::vector<float> boxes;  // per chunk body: half extents and position of every box
    int bodies = 0;
    BodyId nextBody = kInvalidBodyId;
    uint64_t random = 0;
    uint64_t looks = 0;
    const PhysicsShape* firstShape = nullptr;  // not compared: which build the shapes came from

    bool operator==(const ChunkPrint& o) const {
        return voxels == o.voxels && size == o.size && origin == o.origin && meshes == o.meshes &&
               chunkBodies == o.chunkBodies && chunkPlaces == o.chunkPlaces && boxes == o.boxes && bodies == o.bodies &&
               nextBody == o.nextBody && random == o.random && looks == o.looks;
    }
};

ChunkPrint printChunks(World& world) {
    ChunkPrint print;
    const Terrain& t = world.terrain;
    print.voxels = t.voxels;
    print.size = glm::ivec3(t.nx, t.ny, t.nz);
    print.origin = t.origin;
    for (const TerrainChunk& c : t.chunks) {
        print.meshes.push_back(c.mesh.indexCount);
        print.meshes.push_back(uint32_t(c.mesh.byteSize));
        print.meshes.insert(print.meshes.end(), c.faceStart.begin(), c.faceStart.end());
        print.meshes.push_back(uint32_t(c.meshDirty) + 2u * uint32_t(c.collisionDirty));
        print.chunkBodies.push_back(c.bodyId);
        print.chunkPlaces.push_back(world.physics.bodyPosition(c.bodyId));
        const ShapeRef shape = world.physics.shape(c.bodyId);
        if (!shape) continue;
        if (!print.firstShape) print.firstShape = shape.get();
        for (const ShapeBox& box : shape->boxes) {
            print.boxes.insert(print.boxes.end(), {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z,
                                                   box.position.x, box.position.y, box.position.z});
        }
    }
    print.bodies = world.physics.bodyCount();
    print.random = rng();
    print.looks = fxRng().counter;
    BodySpec probe;
    probe.halfExtents = glm::vec3(0.1f);
    probe.position = glm::vec3(0.0f, 5.0f, 0.0f);
    print.nextBody = world.physics.createBody(probe);
    return print;
}

// A headless World on map kind `kind`, set up as the unit fixture does from a
// fresh process's generators, with reuse on or off.
ChunkPrint headlessSetUp(int kind, bool reuse) {
    setChunkBuildReuse(reuse);
    rng() = kGameRandomStart;
    resetFxRng();
    Renderer renderer;
    World world;
    world.scenario.mapKind = kind;
    EXPECT_TRUE(world.init(renderer));
    EXPECT_FALSE(world.terrain.uploadMeshes);
    const ChunkPrint print = printChunks(world);
    world.shutdown();
    setChunkBuildReuse(true);
    return print;
}

// One chunk-level build of a grid on its own physics system.
struct ChunkBuild {
    std::vector<uint32_t> indexCounts;
    std::vector<int> boxCounts;
    std::vector<const PhysicsShape*> shapes;
};

ChunkBuild buildGrid(const std::function<void(Terrain&)>& change) {
    Physics physics;
    physics.init();
    Terrain terrain;
    terrain.uploadMeshes = false;
    terrain.generateFlat();
    change(terrain);
    terrain.rebuildAllChunks(physics, 1);
    ChunkBuild build;
    for (const TerrainChunk& c : terrain.chunks) {
        const ShapeRef shape = physics.shape(c.bodyId);
        build.indexCounts.push_back(c.mesh.indexCount);
        build.boxCounts.push_back(shapeBoxCount(shape));
        build.shapes.push_back(shape.get());
    }
    terrain.clearChunks(physics);
    physics.shutdown();
    return build;
}

}  // namespace

TEST(ChunkBuildReuse, FlatMapSetUpAgainEqualsOneBuiltAnew) {
    const ChunkPrint anew = headlessSetUp(2, false);
    ASSERT_FALSE(anew.boxes.empty());
    ASSERT_GT(anew.bodies, int(anew.chunkBodies.size()));  // the jeep's bodies come after the ground's
    const ChunkPrint first = headlessSetUp(2, true);   // builds and keeps
    const ChunkPrint again = headlessSetUp(2, true);   // takes what was kept
    EXPECT_EQ(first, anew);
    EXPECT_EQ(again, anew);
    // The second set-up did take the first one's shapes (else nothing was saved).
    EXPECT_EQ(again.firstShape, first.firstShape);
}

TEST(ChunkBuildReuse, OnlyTheSameGridTakesTheKeptBuild) {
    struct Case {
        const char* name;
        std::function<void(Terrain&)> change;
        bool reused;
    };
    const Case cases[] = {
        {"same grid", [](Terrain&) {}, true},
        {"one voxel cut from the floor's top", [](Terrain& t) { t.voxels[size_t(t.cellIndex(40, 7, 40))] = 0; }, false},
        {"one voxel laid on the floor", [](Terrain& t) { t.voxels[size_t(t.cellIndex(200, 8, 100))] = MatConcrete; }, false},
        {"one voxel cut from the bedrock", [](Terrain& t) { t.voxels[size_t(t.cellIndex(255, 0, 255))] = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setChunkBuildReuse(false);
        setChunkBuildReuse(true);
        const ChunkBuild kept = buildGrid([](Terrain&) {});  // the flat grid's build, kept
        const ChunkBuild reuse = buildGrid(c.change);
        setChunkBuildReuse(false);
        const ChunkBuild fresh = buildGrid(c.change);
        setChunkBuildReuse(true);
        EXPECT_EQ(reuse.indexCounts, fresh.indexCounts);
        EXPECT_EQ(reuse.boxCounts, fresh.boxCounts);
        // The kept shapes were alive while the case's grid was built, so only a
        // reuse gives the same ones.
        EXPECT_EQ(reuse.shapes == kept.shapes, c.reused);
        if (!c.reused) {
            EXPECT_NE(reuse.indexCounts, kept.indexCounts);
        }
    }
}

TEST(ChunkBuildReuse, TwoGridsBuiltInTurnEachTakeTheirOwnKeptBuild) {
    // A set-up that builds the flat map and then a grid of its own in its place,
    // case after case.
    const auto own = [](Terrain& t) { t.fillBox(10, 20, 8, 12, 10, 20, MatConcrete); };
    setChunkBuildReuse(false);
    setChunkBuildReuse(true);
    const ChunkBuild flat = buildGrid([](Terrain&) {});
    const ChunkBuild mine = buildGrid(own);
    ASSERT_NE(flat.indexCounts, mine.indexCounts);
    const ChunkBuild flatAgain = buildGrid([](Terrain&) {});
    const ChunkBuild mineAgain = buildGrid(own);
    EXPECT_EQ(flatAgain.shapes, flat.shapes);
    EXPECT_EQ(flatAgain.indexCounts, flat.indexCounts);
    EXPECT_EQ(mineAgain.shapes, mine.shapes);
    EXPECT_EQ(mineAgain.indexCounts, mine.indexCounts);
}

// ---------------------------------------------------------------------------
// Frame profiler
// ---------------------------------------------------------------------------
TEST(FrameProfiler, ScopesAddTheirTimeOnEveryWayOut) {
    resetProfile();
    {
        ProfileScope scope(kProfileRender);
    }
    const double first = profileTotals[kProfileRender];
    EXPECT_GE(first, 0.0);
    ProfileScope scope(kProfileRender);
    const double total = scope.end();
    EXPECT_DOUBLE_EQ(total, profileTotals[kProfileRender]);
    EXPECT_GE(total, first);
    EXPECT_DOUBLE_EQ(scope.end(), 0.0);  // ended once only
    EXPECT_DOUBLE_EQ(profileTotals[kProfileRender], total);
    ProfileScope outOfRange(12);
    EXPECT_DOUBLE_EQ(outOfRange.end(), 0.0);
}

TEST_F(HeadlessWorld, FrameSectionsAreTimedAndTheUnusedOnesStayZero) {
    resetProfile();
    run(30);
    EXPECT_EQ(fixedStepCount, 30);
    EXPECT_GT(profileTotals[kProfileUpdate], 0.0);
    EXPECT_GE(profileTotals[kProfileUpdate], profileTotals[kProfileFixedStep]);
    EXPECT_GE(profileTotals[kProfileFixedStep], profileTotals[kProfilePhysics]);
    EXPECT_DOUBLE_EQ(profileTotals[kProfileShadows], 0.0);
    EXPECT_DOUBLE_EQ(profileTotals[kProfileMainPass], 0.0);
    EXPECT_DOUBLE_EQ(profileTotals[kProfileRender], 0.0);
}

TEST(FrameProfiler, ReportLineListsTheSectionsPerFrame) {
    resetProfile();
    for (int s = 0; s < kProfileSectionCount; ++s) profileTotals[size_t(s)] = 2.0 * (s + 1);
    char line[512];
    const int n = formatProfileReport(line, sizeof line, 2);
    EXPECT_STREQ(line,
                 "perf      update 1.00 ms | paso fijo 2.00 ms | fisica 3.00 ms | sangre 4.00 ms | terreno 5.00 ms |"
                 " render 6.00 ms | sombras 7.00 ms | pase principal 8.00 ms |\n");
    EXPECT_EQ(n, int(std::string(line).size()));
    char small[16];
    EXPECT_EQ(formatProfileReport(small, sizeof small, 2), n);  // the length it needed
    EXPECT_EQ(std::string(small), std::string(line).substr(0, 15));  // cut, still terminated
    resetProfile();
    EXPECT_EQ(fixedStepCount, 0);
    for (double total : profileTotals) EXPECT_DOUBLE_EQ(total, 0.0);
}
