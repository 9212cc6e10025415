// The player's shot and the bullet's march: what walls, grenades, flesh and the
// player's own capsule do to a bullet, the pellet cone, what one pull of the
// trigger traces and leaves behind, and people's fire.
#include <algorithm>
#include <cmath>

#include "player/combat/ShotRules.h"
#include "terrain/IndoorMaps.h"
#include "player_test_support.h"
#include "voxel/Materials.h"

namespace {

constexpr int kPistol = 0, kShotgun = 1, kRifle = 2, kCrossbow = 12, kMinigun = 11, kRpg = 23;

}  // namespace

class ShotWorld : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        rng() = 0x2545F4914F6CDD1Dull;
        world->options.realisticDamage = false;  // the simple health shows every hit
        eye = world->eyePosition();
    }

    // A wall of one material across the line of fire, `ahead` metres in front
    // of the eye (the player faces -z), one voxel thick, 2 m wide, up to 3 m.
    void wall(float ahead, uint8_t material) {
        Terrain& t = world->terrain;
        const glm::ivec3 a = t.worldToCell(glm::vec3(eye.x - 1.0f, 0.05f, eye.z - ahead));
        const glm::ivec3 b = t.worldToCell(glm::vec3(eye.x + 1.0f, 3.0f, eye.z - ahead));
        for (int y = a.y; y <= b.y; ++y)
            for (int x = a.x; x <= b.x; ++x) t.voxels[size_t(t.cellIndex(x, y, a.z))] = material;
    }
    uint8_t cellAhead(float ahead) const {
        const glm::ivec3 c = world->terrain.worldToCell(glm::vec3(eye.x, eye.y, eye.z - ahead));
        return world->terrain.cellAt(c.x, c.y, c.z);
    }
    void rebuild() { world->terrain.rebuildAllChunks(world->physics, 1); }

    long long trace(const WeaponStats& row, const glm::vec3& from, const glm::vec3& direction, float playerDamage = 0.0f,
                    int* gore = nullptr) {
        const long long before = world->shots.rayCasts;
        world->traceShot(from, direction, from, row, gore, nullptr, playerDamage, 200.0f);
        return world->shots.rayCasts - before;
    }

    // A static block of flesh 0.6 m across (12 voxels of 5 cm a side), `distance`
    // metres ahead of the eye.
    VoxelObject* fleshBlock(float distance) {
        VoxelModel flesh;
        flesh.voxelSize = 0.05f;
        flesh.init(12, 12, 12);
        for (int z = 0; z < 12; ++z)
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x) flesh.setVoxel(x, y, z, MatFlesh, glm::vec3(0.6f, 0.2f, 0.2f));
        VoxelObjectPtr object = makeVoxelObject();
        object->model = flesh;
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.3f);
        spec.position = eye + ahead * distance;
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        return world->addObject(std::move(object), spec);
    }

    glm::vec3 eye{0.0f};
    const glm::vec3 ahead{0.0f, 0.0f, -1.0f};
};

// ---------------------------------------------------------------------------
// The march
// ---------------------------------------------------------------------------
TEST_F(ShotWorld, PlasterPassesARifleBulletWithBudgetToSpareAndConcreteStopsIt) {
    struct Case {
        const char* name;
        float penetration;
        bool reachesConcrete;
    };
    const Case cases[] = {
        {"rifle", weaponTable[kRifle].penetration, true},
        {"budget of 3 stops in the plaster", 3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wall(3.0f, MatPlaster);
        wall(5.0f, MatConcrete);
        rebuild();
        WeaponStats row = weaponTable[kRifle];
        row.penetration = c.penetration;
        row.crater = 2.0f;  // 2 x 0.35 over plaster's 0.6: the chip is certain (the rifle's 1.6 makes it 93 %)
        const long long casts = trace(row, eye, ahead);
        EXPECT_EQ(cellAhead(3.0f), MatEmpty) << "the plaster was chipped";
        EXPECT_EQ(casts, c.reachesConcrete ? 2 : 1);
        EXPECT_EQ(world->shots.lastHit.kind, 2);
        const float stopped = eye.z - world->shots.lastHit.point.z;
        EXPECT_NEAR(stopped, c.reachesConcrete ? 5.0f : 3.0f, 0.3f);
    }
}

// A bullet's dust, chips and sparks are only looks: they draw on the looks-only
// source, so the game's generator ends at the same place whether the particle
// budget has room for all of them, for one, or for none, on every surface (a
// chipped cell still throws its chunks, which are bodies, from the game's).
TEST_F(ShotWorld, TheParticleBudgetNeverMovesTheGameGenerator) {
    struct Case {
        const char* name;
        uint8_t material;
        float crater;  // 0: the wall stays whole; 5: the cell may be chipped
        bool chips;    // it is, and throws chunks
    };
    const Case cases[] = {
        {"concrete", MatConcrete, 0.0f, false}, {"concrete, crater 5", MatConcrete, 5.0f, false},
        {"plaster chipped", MatPlaster, 5.0f, true}, {"metal", MatMetal, 0.0f, false},
        {"wood", MatWood, 0.0f, false},          {"ore", MatOre, 0.0f, false},
    };
    ParticleSystem& ps = world->particles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponStats row = weaponTable[kRifle];
        row.crater = c.crater;
        const int budgets[] = {12000, 1, 0};
        uint64_t after[3] = {0, 0, 0};
        int spawned[3] = {0, 0, 0};
        int chunks[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            wall(4.0f, c.material);
            wall(6.0f, MatConcrete);
            rebuild();
            ps.clear();
            ps.particleCap = budgets[i];
            rng() = 0x0DDBA11u;
            trace(row, eye, glm::normalize(glm::vec3(0.1f, -0.05f, -1.0f)));
            after[i] = rng();
            spawned[i] = ps.particleCount();
            chunks[i] = ps.debrisCubeCount();
        }
        ps.particleCap = 12000;
        EXPECT_GT(spawned[0], 5);
        EXPECT_EQ(spawned[1], 1);
        EXPECT_EQ(spawned[2], 0);
        EXPECT_EQ(after[1], after[0]);
        EXPECT_EQ(after[2], after[0]);
        EXPECT_EQ(chunks[1], chunks[0]);
        EXPECT_EQ(chunks[2], chunks[0]);
        EXPECT_EQ(chunks[0] > 0, c.chips);
    }
}

TEST_F(ShotWorld, AShotGrenadeGoesOffAtOnceAndOneBulletCastsAtMostTenTimes) {
    // A live grenade in the line of fire.
    auto grenade = std::make_unique<Grenade>();
    grenade->tag.owner = grenade.get();
    BodySpec spec;
    spec.halfExtents = glm::vec3(0.05f);
    spec.position = eye + ahead * 3.0f;
    spec.motionType = Motion::Static;
    spec.layer = Layers::DEBRIS;
    spec.userData = tagUserData(&grenade->tag);
    grenade->bodyId = world->physics.createBody(spec);
    EXPECT_EQ(trace(weaponTable[kRifle], eye, ahead), 1);
    EXPECT_EQ(grenade->fuse, 0.0f);
    world->physics.removeBody(grenade->bodyId);

    // Fifteen debris chunks in a row: each lets the bullet on, the tenth ends it.
    for (int i = 0; i < 15; ++i)
        world->particles.spawnDebris(eye + ahead * (2.0f + 0.5f * float(i)), glm::vec3(0.0f), glm::vec3(0.5f), 0.05f, false);
    EXPECT_EQ(trace(weaponTable[kRifle], eye, ahead), 10);
}

TEST_F(ShotWorld, NinePelletsShareOneGoreBudget) {
    const int budgetAtStart = 3;
    int budget = budgetAtStart;
    VoxelObject* block = fleshBlock(3.0f);
    ASSERT_NE(block, nullptr);
    WeaponStats row = weaponTable[kShotgun];
    row.gore = 1.0f;
    const int chunksBefore = world->particles.debrisCubeCount();
    for (int i = 0; i < 9; ++i) {
        const glm::vec3 d = glm::normalize(ahead + glm::vec3(0.02f * float(i - 4), 0.01f * float(i % 3 - 1), 0.0f));
        trace(row, eye, d, 0.0f, &budget);
    }
    EXPECT_EQ(budget, 0);
    EXPECT_EQ(world->particles.debrisCubeCount() - chunksBefore, budgetAtStart);
}

// A window pane in the line of fire bursts into glass at the first bullet and
// costs it nothing: the bullet, and every later pellet of the same pull, goes
// on to the wall of flesh behind it.
TEST_F(ShotWorld, ABulletBurstsAWindowPaneAndGoesOnBehindIt) {
    struct Case {
        const char* name;
        int weapon;
        int pellets;
    };
    const Case cases[] = {{"rifle", kRifle, 1}, {"nine pellets", kShotgun, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoxelObjectPtr pane = makeVoxelObject();
        buildPaneModel(pane->model, 1.25f, 1.25f);
        pane->glassPane = true;
        BodySpec paneSpec;
        paneSpec.position = eye + ahead * 3.0f;
        paneSpec.motionType = Motion::Static;
        paneSpec.layer = Layers::NON_MOVING;
        VoxelObject* glass = world->addObject(std::move(pane), paneSpec);
        ASSERT_NE(glass, nullptr);
        const int paneVoxels = glass->model.countSolid();

        VoxelObject* block = fleshBlock(6.0f);
        ASSERT_NE(block, nullptr);

        played.clear();
        for (int i = 0; i < c.pellets; ++i) {
            const glm::vec3 d = glm::normalize(ahead + glm::vec3(0.01f * float(i - c.pellets / 2), 0.0f, 0.0f));
            trace(weaponTable[c.weapon], eye, d);
        }
        EXPECT_TRUE(glass->destroyed);
        EXPECT_EQ(glass->model.countSolid(), paneVoxels) << "burst whole, not carved";
        EXPECT_EQ(std::count(played.begin(), played.end(), Sfx::glass_break), 1);
        EXPECT_LT(block->model.countSolid(), 12 * 12 * 12) << "the flesh behind was struck";
        EXPECT_NEAR(eye.z - world->shots.lastHit.point.z, 6.0f - 0.3f, 0.2f);
        world->destroyObject(*block);
        world->purgeRemovedObjects();
    }
}

// ---------------------------------------------------------------------------
// Others' shots at the player
// ---------------------------------------------------------------------------
TEST_F(ShotWorld, AShotThroughThePlayersCapsuleHurtsAndStopsThere) {
    wall(-4.0f, MatConcrete);  // behind the player
    rebuild();
    const float health = world->playerHealth();
    const glm::vec3 from = eye + ahead * 10.0f;  // a shooter in front, aiming at the chest
    const glm::vec3 chest = world->playerPosition() + glm::vec3(0.0f, 0.1f, 0.0f);
    const long long casts = trace(weaponTable[kRifle], from, glm::normalize(chest - from), 7.0f);
    EXPECT_LT(world->playerHealth(), health);
    EXPECT_EQ(casts, 1);
    EXPECT_NE(world->shots.lastHit.kind, 2) << "the wall behind was never reached";
}

// Each bullet that strikes the capsule marks the body where it struck, in the
// body's own frame; a miss, god mode and the player's own shots mark nothing;
// the newest 32 are kept and a new life starts clean.
TEST_F(ShotWorld, ABulletThatStrikesThePlayerMarksTheBodyWhereItStruck) {
    const glm::vec3 feet = world->playerPosition();
    const glm::vec3 from = eye + ahead * 10.0f;
    const glm::vec3 chest = feet + glm::vec3(0.0f, 1.2f, 0.0f);
    const glm::vec3 D = glm::normalize(chest - from);
    struct Case {
        const char* name;
        glm::vec3 direction;
        float playerDamage;
        bool godMode;
        int marks;
    };
    const Case cases[] = {
        {"another's bullet at the chest", D, 7.0f, false, 1},
        {"the player's own bullet", D, 0.0f, false, 0},
        {"a bullet passing a metre to the side", glm::normalize(chest + glm::vec3(1.0f, 0.0f, 0.0f) - from), 7.0f, false, 0},
        {"another's bullet in god mode", D, 7.0f, true, 0},
    };
    for (const Case& c : cases) {
        world->clearBulletMarks();
        world->god.godMode = c.godMode;
        trace(weaponTable[kRifle], from, c.direction, c.playerDamage);
        world->god.godMode = false;
        EXPECT_EQ(world->bulletMarkCount(), c.marks) << c.name;
    }

    // The mark turns with the body: the body faces -z here (yaw pi), so a shot
    // from ahead strikes its front (+z of its own frame) travelling backward.
    world->clearBulletMarks();
    world->body.bodyYaw = 3.14159265f;
    const float health = world->playerHealth();
    trace(weaponTable[kRifle], from, D, 7.0f);
    ASSERT_EQ(world->bulletMarks().size(), 1u);
    const BulletMark& m = world->bulletMarks()[0];
    EXPECT_NEAR(m.point.y, 1.2f, 0.1f) << "chest high";
    EXPECT_NEAR(m.point.x, 0.0f, 0.05f);
    EXPECT_GT(m.point.z, 0.1f) << "on the front of the body";
    EXPECT_LT(m.point.z, 0.6f);
    EXPECT_LT(m.direction.z, -0.99f) << "travelling from the front to the back";
    EXPECT_EQ(m.time, world->time.clock);
    EXPECT_FLOAT_EQ(world->playerHealth(), health - 7.0f) << "and the bullet hurts as before";

    for (int i = 0; i < 40; ++i) trace(weaponTable[kRifle], from, D, 0.5f);
    EXPECT_EQ(world->bulletMarkCount(), int(kMaxBulletMarks)) << "the newest are kept";
    world->player.dead = true;
    world->player.respawnTimer = 0.0f;
    world->update(kFrame, PlayerInput{});
    EXPECT_FALSE(world->player.dead);
    EXPECT_EQ(world->bulletMarkCount(), 0) << "a new life, a clean body";
}

TEST_F(ShotWorld, ANearMissRaisesSuppressionAndWhizzesAtMostOnceInTwelveHundredths) {
    const glm::vec3 from = eye + ahead * 30.0f + glm::vec3(0.8f, 0.0f, 0.0f);
    const glm::vec3 passing = glm::normalize(glm::vec3(0.0f, 0.0f, 1.0f));
    trace(weaponTable[kRifle], from, passing, 7.0f);
    EXPECT_GT(world->player.suppression, 0.15f);
    EXPECT_EQ(world->shots.whizCount, 1);
    EXPECT_TRUE(heard(Sfx::bullet_whiz));
    trace(weaponTable[kRifle], from, passing, 7.0f);
    EXPECT_EQ(world->shots.whizCount, 1) << "the second whiz waits";
    run(8);
    trace(weaponTable[kRifle], from, passing, 7.0f);
    EXPECT_EQ(world->shots.whizCount, 2);
}

// ---------------------------------------------------------------------------
// The cone and the pull of the trigger
// ---------------------------------------------------------------------------
TEST(ShotCone, StanceLaserBurstAndTheMinigun) {
    ShotConeInput standing;
    standing.spread = 0.02f;
    ShotConeInput proneLaser = standing;
    proneLaser.prone = true;
    proneLaser.laserOn = true;
    EXPECT_NEAR(shotCone(proneLaser), shotCone(standing) * 0.55f * 0.7f, 1e-6f);

    ShotConeInput burst = standing;
    burst.burstCount = 14;  // counts as ten
    const float b = 1.0f + 0.35f;
    EXPECT_NEAR(shotCone(burst), 0.008f * (b - 1.0f) + b * 0.02f, 1e-6f);
    burst.minigun = true;
    EXPECT_NEAR(shotCone(burst), shotCone(standing), 1e-6f);

    ShotConeInput suppressed = standing;
    suppressed.suppression = 1.0f;
    EXPECT_NEAR(shotCone(suppressed) - shotCone(standing), 0.022f, 1e-6f);
}

TEST_F(ShotWorld, OnePullTracesItsPelletsThrowsOneCasingAndCountsOneShot) {
    struct Case {
        int id;
        long long casts;
        size_t casings;
        int shotsCounted;
    };
    const Case cases[] = {
        {kShotgun, 9, 1, 1},
        {kRifle, 1, 1, 1},
        {kCrossbow, 0, 0, 0},
    };
    world->feedback.recordStats = true;
    world->player.pitch = 0.6f;  // up at the sky: every pellet misses
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        world->weapons.damageSource = -1;
        const long long casts = world->shots.rayCasts;
        const size_t casings = world->casings.shellCasings.size();
        const double counted = world->feedback.stats.get("disparos");
        const size_t projectiles = world->weaponSide.projectiles.size();
        world->fireWeaponAs(c.id);
        EXPECT_EQ(world->shots.rayCasts - casts, c.casts);
        EXPECT_EQ(world->casings.shellCasings.size() - casings, c.casings);
        EXPECT_EQ(int(world->feedback.stats.get("disparos") - counted), c.shotsCounted);
        EXPECT_EQ(world->weapons.damageSource, -1) << "the damage source is put back";
        EXPECT_FLOAT_EQ(world->weapons.fireCooldown, weaponTable[size_t(c.id)].fire_interval);
        if (c.id == kShotgun) {
            EXPECT_GT(world->casings.shellCasings.back().halfExtents.x, ShellCasing{}.halfExtents.x);
        }
        if (c.id == kCrossbow) {
            EXPECT_EQ(world->weaponSide.projectiles.size(), projectiles + 1);
        }
    }
}

// A shot into flesh at arm's length bloodies the weapon: a tenth for a single
// bullet, a quarter for the shotgun, whose model then shows the nearest tenth
// (three: a half rounds up).
TEST_F(ShotWorld, AShotIntoFleshCloseByBloodiesTheWeaponToTheNearestTenth) {
    struct Case {
        int id;
        float distance;  // m to the person
        float blood;
        int tenth;
    };
    const Case cases[] = {{kShotgun, 1.6f, 0.25f, 3}, {kPistol, 1.6f, 0.1f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Person& target = spawnAt(P + glm::vec3(0.0f, 0.02f, -c.distance));
        tick(2);
        world->lookAtPoint(partPosition(target, PartChest));
        const int builds = world->body.weaponBuilds;
        world->fireWeaponAs(c.id);
        ASSERT_EQ(world->shots.lastHit.kind, 1) << "the shot ended in flesh";
        EXPECT_NEAR(world->weapons.weaponBlood[size_t(c.id)], c.blood, 1e-5f);
        EXPECT_EQ(world->body.bloodTenthsBuilt[size_t(c.id)], c.tenth);
        EXPECT_EQ(world->body.weaponBuilds - builds, 1) << "one rebuild for the step";
        world->removePerson(target);
        tick(1);
    }
}

TEST_F(ShotWorld, OnlyThePlayersHitOnAPersonPunchesTheScreenAndThePunchFadesWithinHalfASecond) {
    Person& target = spawnAt(P + glm::vec3(0.0f, 0.02f, -1.6f));
    tick(2);
    // Someone else's bullet along the player's line of sight punches nothing.
    // (A pistol's bullet goes through the body into the ground behind it; the
    // two shots aim apart, the second would pass through the first's tunnel.)
    world->lookAtPoint(partPosition(target, PartAbdomen));
    world->weapons.damageSource = -1;
    world->shots.lastHit = LastShotHit{};
    world->traceShot(world->eyePosition(), world->viewDirection(), world->eyePosition(), weaponTable[kPistol], nullptr,
                     nullptr, 0.0f, 200.0f);
    ASSERT_EQ(world->shots.lastHit.person.get(), &target) << "the bullet went through the abdomen";
    EXPECT_EQ(world->view.hitPunch, 0.0f);
    world->lookAtPoint(partPosition(target, PartChest));
    world->shots.lastHit = LastShotHit{};
    world->fireWeaponAs(kPistol);
    ASSERT_EQ(world->shots.lastHit.person.get(), &target) << "the bullet went through the chest";
    EXPECT_EQ(world->view.hitPunch, 1.0f);
    run(6);  // 0.1 s
    EXPECT_GT(world->view.hitPunch, 0.0f);
    EXPECT_LT(world->view.hitPunch, 1.0f);
    run(24);  // 0.5 s in all
    EXPECT_EQ(world->view.hitPunch, 0.0f);
    // The player's bullet into a wall punches nothing.
    world->removePerson(target);
    wall(2.0f, MatConcrete);
    rebuild();
    tick(1);
    world->player.pitch = 0.0f;
    world->fireWeaponAs(kPistol);
    EXPECT_EQ(world->shots.lastHit.kind, 2);
    EXPECT_EQ(world->view.hitPunch, 0.0f);
}

// ---------------------------------------------------------------------------
// People's fire
// ---------------------------------------------------------------------------
TEST(NpcShotDamage, PerWeaponAndNeverFromTheSquad) {
    EXPECT_FLOAT_EQ(npcShotDamage(kPistol, false), 6.0f);
    EXPECT_FLOAT_EQ(npcShotDamage(kShotgun, false), 3.5f);
    EXPECT_FLOAT_EQ(npcShotDamage(kMinigun, false), 7.0f);
    EXPECT_FLOAT_EQ(npcShotDamage(kRifle, true), 0.0f);
    EXPECT_LE(9.0f * npcShotDamage(kShotgun, false), 31.5f);
}

TEST_F(ShotWorld, AHostileSeesThePlayerWithinFortyFiveMetresOrSeventyWithTheRocketLauncher) {
    struct Case {
        float distance;
        int weapon;
        bool targets;
    };
    const Case cases[] = {{30.0f, kRifle, true}, {50.0f, kRifle, false}, {50.0f, kRpg, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The shooter stands near; the eye it is asked about is `distance` up in
        // the open sky above the player (the test map is only 64 m wide).
        Person& shooter = spawnAt(world->playerPosition() + ahead * 6.0f);
        shooter.weaponId = c.weapon;
        const glm::vec3 shooterEye = eye + glm::vec3(0.0f, c.distance, 0.0f);
        glm::vec3 target(0.0f);
        EXPECT_EQ(world->findNpcTarget(shooter, shooterEye, target), c.targets);
        if (c.targets) {
            EXPECT_NEAR(glm::length(target - world->eyePosition()), 0.0f, 1e-4f);
        }
    }
}

TEST_F(ShotWorld, TheSquadsShotsNeverHurtThePlayer) {
    Person& shooter = spawnAt(world->playerPosition() + ahead * 8.0f);
    const float health = world->playerHealth();
    const glm::vec3 muzzle = shooter.position + glm::vec3(0.0f, 1.4f, 0.0f);
    const glm::vec3 at = glm::normalize(world->playerPosition() + glm::vec3(0.0f, 0.9f, 0.0f) - muzzle);
    world->fireNpcWeapon(shooter, muzzle, at, kShotgun, true);
    EXPECT_FLOAT_EQ(world->playerHealth(), health);
    world->fireNpcWeapon(shooter, muzzle, at, kRifle, false);
    EXPECT_LT(world->playerHealth(), health);
}
