// Hand grenades, projectiles in flight, the explosions that wait their turn and
// the harpoon line, on the headless empty map: fuses and raid flashbangs, the
// bounce sound, who flees, smoke that hides, the HUD's enemy grenade; how each
// kind of projectile ends; the reel and the grapple.
#include <cmath>

#include "player/player_test_support.h"

namespace {

// The weapon id held in the harpoon tests. Stepping the line while another id is held lets it go,
// so those tests hold this one first.
constexpr int kHarpoonGun = 14;
// One sub-step of a sixtieth of a second. Fuses and lives below are chosen against it, so changing
// it shifts the step counts in the loops.
constexpr float dt = 1.0f / 60.0f;

}  // namespace

// Puts grenades, projectiles and terrain straight into the world's lists and steps one system at a
// time, so a test sees that system's effect without a whole frame around it.
class ProjectileWorld : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        // Reseeded after the base set-up, so that whatever the set-up drew cannot shift the random
        // sequence a test sees.
        rng() = 0x2545F4914F6CDD1Dull;
    }
    // Needs a non-empty list. The list holds pointers, so the reference survives further throws,
    // but not the grenade's deletion.
    Grenade& newest() { return *world->weaponSide.liveGrenades.back(); }
    // Counts since `played` was last cleared; a loop over cases has to clear it first or earlier
    // sounds are counted again.
    int count(Sfx id) const { return int(std::count(played.begin(), played.end(), id)); }
    // A projectile launched from `from` along `velocity`.
    void launch(int kind, const glm::vec3& from, const glm::vec3& velocity, float life) {
        Projectile p;
        p.kind = kind;
        p.position = from;
        p.velocity = velocity;
        p.life = life;
        // Pushed straight into the list, so no weapon, ammunition or cooldown takes part. Fields
        // not set above keep their defaults.
        world->weaponSide.projectiles.push_back(p);
    }
    // Terrain cells whose centres lie in the box set to one material.
    void fill(const glm::vec3& lo, const glm::vec3& hi, uint8_t material) {
        Terrain& t = world->terrain;
        // Both corner cells are included, so `lo` must not exceed `hi` on any axis or nothing is
        // written. Cells outside the map are skipped, and material 0 empties cells again.
        const glm::ivec3 a = t.worldToCell(lo), b = t.worldToCell(hi);
        for (int y = a.y; y <= b.y; ++y)
            for (int z = a.z; z <= b.z; ++z)
                for (int x = a.x; x <= b.x; ++x)
                    if (t.isCellValid(x, y, z)) t.voxels[size_t(t.cellIndex(x, y, z))] = material;
    }
};

// ---------------------------------------------------------------------------
// Hand grenades and smoke
// ---------------------------------------------------------------------------
TEST_F(ProjectileWorld, ACookedGrenadeKeepsAShortFuseAndOnRaidMapsFragmentationIsAFlashbang) {
    struct Case {
        int mapKind, type;
        float cook, fuse;
        bool flashbang;
    };
    // The fuse is 2.2 s less the cooking time: 1.0 s leaves 1.2 and 0.5 s leaves 1.7. Cooking for
    // 3.0 s would give -0.8, so the floor of 0.08 s applies. On map kind 4 type 0 turns into a
    // flashbang, while types 1 and 2 on kinds 8 and 9 stay as they are.
    const Case cases[] = {
        {2, 0, 0.0f, 2.2f, false}, {2, 0, 1.0f, 1.2f, false}, {2, 0, 3.0f, 0.08f, false},
        {4, 0, 0.0f, 2.2f, true},  {8, 1, 0.0f, 2.2f, false}, {9, 2, 0.5f, 1.7f, false},
    };
    const int map = world->scenario.mapKind;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "map " << c.mapKind << " type " << c.type << " cook " << c.cook);
        world->scenario.mapKind = c.mapKind;
        world->setGrenadeType(c.type);
        // No time passes between the cases, so this call has to throw even though the previous one
        // left a 0.6 s cooldown.
        world->throwGrenadeCooked(c.cook);
        EXPECT_NEAR(newest().fuse, c.fuse, 1e-5f);
        EXPECT_EQ(newest().flashbang, c.flashbang);
        EXPECT_EQ(newest().kind, c.type);
        EXPECT_FALSE(newest().enemy);
        EXPECT_NEAR(world->weapons.grenadeCooldown, 0.6f, 1e-6f);
    }
    world->scenario.mapKind = map;
    world->removeGrenades();
    EXPECT_TRUE(world->weaponSide.liveGrenades.empty());
}

TEST_F(ProjectileWorld, AHardBouncePlaysOneSoundAndRollingNone) {
    world->throwGrenade();
    Grenade& g = newest();
    // Long enough to outlast both loops, 90 steps or 1.5 s, so the grenade does not go off and `g`
    // stays valid.
    g.fuse = 10.0f;
    world->physics.setLinearVelocity(g.bodyId, glm::vec3(0.0f, -8.0f, 0.0f));
    world->physics.setPosition(g.bodyId, P + glm::vec3(2.0f, 1.5f, -2.0f));
    // The bounce is judged by the drop from the last sub-step's speed, so that speed must match
    // the velocity set by hand. From 1.5 m up at 8 m/s the floor is reached within about 12 of the
    // 30 steps.
    g.lastSpeed = 8.0f;
    for (int i = 0; i < 30; ++i) {
        // Physics moves first, so that stepGrenades compares the speed after the impact with the
        // one it remembered from before.
        world->physics.step(dt);
        world->stepGrenades(dt);
    }
    EXPECT_EQ(count(Sfx::grenade_bounce), 1) << "one hard landing";
    played.clear();
    // Rolling along the floor: no speed drop above 2 m/s in one sub-step.
    world->physics.setPosition(g.bodyId, P + glm::vec3(2.0f, 0.07f, -2.0f));
    world->physics.setLinearVelocity(g.bodyId, glm::vec3(1.5f, 0.0f, 0.0f));
    // Even a dead stop from 1.5 m/s is a drop below the 2 m/s limit. Leaving the old value here
    // could make the change of speed itself look like a bounce.
    g.lastSpeed = 1.5f;
    for (int i = 0; i < 60; ++i) {
        world->physics.step(dt);
        world->stepGrenades(dt);
    }
    EXPECT_EQ(count(Sfx::grenade_bounce), 0);
}

TEST_F(ProjectileWorld, PeopleFleeLiveFragmentationAndFireInTheirLastSecondsButZombiesAndSmokeNever) {
    struct Case {
        int type;
        bool flashbang;
        float fuse;
        bool flees;
    };
    // Each of the last three cases changes one thing from the first: a fuse still too long, smoke,
    // and a flashbang. None of them may scare anyone.
    const Case cases[] = {
        {0, false, 1.0f, true}, {2, false, 1.0f, true}, {0, false, 2.0f, false},
        {1, false, 1.0f, false}, {0, true, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " flash " << c.flashbang << " fuse " << c.fuse);
        // The civilian and the zombie stand 3 m to either side of the spot where the grenade is
        // put, so distance cannot explain a difference between them.
        Person& civilian = spawnAt(P + glm::vec3(3.0f, 0.0f, -4.0f));
        Person& zombie = spawnAt(P + glm::vec3(-3.0f, 0.0f, -4.0f), -1, true);
        world->setGrenadeType(c.type);
        world->throwGrenade();
        Grenade& g = newest();
        // Set after the throw, which chooses the flag from the map kind.
        g.flashbang = c.flashbang;
        g.fuse = c.fuse;
        world->physics.setPosition(g.bodyId, P + glm::vec3(0.0f, 0.1f, -4.0f));
        world->stepGrenades(dt);
        EXPECT_EQ(civilian.behaviour == BehaviourFlee, c.flees);
        // The flight must outlast the fuse by half a second: with 1.0 s set and one step gone, the
        // timer is at least 0.983 + 0.5 = 1.483 s.
        if (c.flees) { EXPECT_GE(civilian.behaviourTimer, c.fuse - dt + 0.5f - 1e-4f); }
        EXPECT_NE(zombie.behaviour, BehaviourFlee);
        // Grenade and people go before the next case, or the old grenade could scare the new pair.
        // Both Person references are dead after the removals.
        world->removeGrenades();
        world->removePerson(civilian);
        world->removePerson(zombie);
        tick(2);
    }
}

TEST_F(ProjectileWorld, EachGrenadeTypeGoesOffAsItsOwnThingAndIsDeletedAtOnce) {
    struct Case {
        int type;
        bool flashbang;
        Sfx sound;
    };
    const Case cases[] = {{0, false, Sfx::explosion}, {0, true, Sfx::flashbang}, {1, false, Sfx::gas_leak},
                          {2, false, Sfx::molotov_break}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " flash " << c.flashbang);
        played.clear();
        // Smoke from an earlier case may still be in the list, so the new puff is counted against
        // the size before the throw.
        const size_t puffs = world->effects.smokePuffs.size();
        world->setGrenadeType(c.type);
        world->throwGrenade();
        newest().flashbang = c.flashbang;
        // Half a step of fuse is used up by the single step below, so the grenade goes off in that
        // call and must leave the list in it too.
        newest().fuse = 0.5f * dt;
        const int source = world->weapons.damageSource;
        world->stepGrenades(dt);
        EXPECT_TRUE(world->weaponSide.liveGrenades.empty());
        EXPECT_GE(count(c.sound), 1);
        EXPECT_EQ(world->effects.smokePuffs.size(), puffs + (c.type == 1 ? 1u : 0u));
        EXPECT_EQ(world->weapons.damageSource, source) << "the damage source is put back";
    }
}

TEST_F(ProjectileWorld, SmokeHidesFromOneToThirteenSecondsAndIsGoneAtFourteen) {
    const glm::vec3 from = P + glm::vec3(-6.0f, 1.5f, -6.0f), to = P + glm::vec3(6.0f, 1.5f, -6.0f);
    struct Case {
        float age;
        bool blocks;
    };
    // Both ends of the blocking span are inclusive: 1.0 and 13.0 s still block, 0.5 and 13.2 s do
    // not.
    for (const Case c : {Case{0.5f, false}, Case{1.0f, true}, Case{6.0f, true}, Case{13.0f, true}, Case{13.2f, false}}) {
        SCOPED_TRACE(c.age);
        world->effects.smokePuffs = {SmokePuff{P + glm::vec3(0.0f, 0.0f, -6.0f), c.age}};
        EXPECT_EQ(world->smokeBlocksLine(from, to), c.blocks);
    }
    world->effects.smokePuffs = {SmokePuff{P + glm::vec3(0.0f, 0.0f, -6.0f), 6.0f}};
    EXPECT_FALSE(world->smokeBlocksLine(from + glm::vec3(0, 0, 20), to + glm::vec3(0, 0, 20))) << "a line far away";
    // Both ends are the same point, a segment of zero length, which has no direction to normalise
    // and must still give an answer.
    EXPECT_TRUE(world->smokeBlocksLine(P + glm::vec3(0, 1, -6), P + glm::vec3(0, 1, -6))) << "a point inside";
    // Twelve frames of a sixtieth of a second add 0.2 s, which takes the puff from 13.9 to 14.1 s,
    // past its end.
    world->effects.smokePuffs = {SmokePuff{P + glm::vec3(0.0f, 0.0f, -6.0f), 13.9f}};
    run(12);
    EXPECT_TRUE(world->effects.smokePuffs.empty());
}

TEST_F(ProjectileWorld, TheHudWarningSeesOnlyEnemyGrenadesWithinSevenAndAHalfMetres) {
    glm::vec3 at;
    world->throwGrenade();
    newest().fuse = 10.0f;
    EXPECT_FALSE(world->nearestEnemyGrenade(at)) << "the player's own grenade";
    world->throwGrenadeAt(P + glm::vec3(0.0f, 1.0f, -20.0f), P + glm::vec3(0.0f, 0.0f, -30.0f));
    EXPECT_FALSE(world->nearestEnemyGrenade(at)) << "20 m away";
    world->throwGrenadeAt(P + glm::vec3(0.0f, 1.0f, -4.0f), P + glm::vec3(0.0f, 0.0f, -5.0f));
    // An assertion, because `at` has no starting value and is read on the next line.
    ASSERT_TRUE(world->nearestEnemyGrenade(at));
    // Nothing has been stepped since the throw, so the grenade is still at its launch point, about
    // 4.1 m from the player's feet.
    EXPECT_NEAR(glm::length(at - (P + glm::vec3(0.0f, 1.0f, -4.0f))), 0.0f, 0.1f);
    // The count ignores distance: the grenade 20 m away is included and the player's own is not.
    EXPECT_EQ(world->enemyGrenadeCount(), 2);
}

// The warning reach is strict: a grenade exactly 7.5 m off is not counted.
TEST_F(ProjectileWorld, TheHudWarningCountsOnlyGrenadesStrictlyWithinItsReach) {
    struct Case {
        float distance;
        bool warned;
    };
    const glm::vec3 feet = world->playerPosition();
    world->throwGrenadeAt(feet + glm::vec3(0.0f, 1.0f, -4.0f), feet + glm::vec3(0.0f, 0.0f, -5.0f));
    const BodyId body = newest().bodyId;
    newest().fuse = 10.0f;
    // The zero distance checks that a grenade right at the feet still warns.
    for (const Case c : {Case{7.4f, true}, Case{7.5f, false}, Case{7.6f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.distance);
        world->physics.setPosition(body, feet + glm::vec3(0.0f, 0.0f, -c.distance));
        // Compared exactly, since a rounding error in the placement would put the 7.5 m case on
        // one side of the limit and prove nothing about the limit itself.
        ASSERT_EQ(glm::distance(world->physics.bodyPosition(body), world->playerPosition()), c.distance)
            << "placed at exactly that distance";
        glm::vec3 at(-1.0f);
        EXPECT_EQ(world->nearestEnemyGrenade(at), c.warned);
        if (c.warned) {
            EXPECT_EQ(at, world->physics.bodyPosition(body));
        }
    }
    // The same rule for any reach the scripts ask with.
    const glm::vec3 from = world->physics.bodyPosition(body) + glm::vec3(0.3f, 0.4f, 1.2f);
    // The offset is about 1.3 m long, but the reach must be the very float the distance comes out
    // as. That value is refused and the next float above it is accepted.
    const float d = glm::distance(world->physics.bodyPosition(body), from);
    glm::vec3 at;
    EXPECT_FALSE(world->nearestEnemyGrenade(from, d, at));
    EXPECT_TRUE(world->nearestEnemyGrenade(from, std::nextafter(d, 100.0f), at));
}

// ---------------------------------------------------------------------------
// Projectiles in flight and pending explosions
// ---------------------------------------------------------------------------
TEST_F(ProjectileWorld, EachKindEndsByItsOwnRuleWhenItsLifeRunsOutInTheAir) {
    struct Case {
        int kind;
        int explosions;
        int breaks;
    };
    const Case cases[] = {
        {ProjectileKind::Bolt, 0, 0},   {ProjectileKind::Knife, 0, 0},     {ProjectileKind::Mine, 0, 0},
        {ProjectileKind::Molotov, 0, 1}, {ProjectileKind::SawBlade, 1, 0}, {ProjectileKind::LauncherGrenade, 1, 0},
        {ProjectileKind::TankShell, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        played.clear();
        // A projectile that hits can leave an object behind, as the mine does in the next test, so
        // the count is taken before the launch.
        const size_t objects = world->objects.size();
        // Starts 9 m up and climbs, so it meets no ground before its life ends. 0.25 s is 15
        // steps; the loop runs 20.
        launch(c.kind, P + glm::vec3(0.0f, 9.0f, -6.0f), glm::vec3(0.0f, 10.0f, -5.0f), 0.25f);
        for (int i = 0; i < 20; ++i) world->stepProjectileList(dt);
        EXPECT_TRUE(world->weaponSide.projectiles.empty());
        EXPECT_EQ(count(Sfx::explosion), c.explosions);
        EXPECT_EQ(count(Sfx::molotov_break), c.breaks);
        EXPECT_EQ(world->objects.size(), objects) << "nothing left behind without a hit";
    }
}

TEST_F(ProjectileWorld, AThrownMineOnTheFloorIsPlacedUprightAndOneOnAWallToo) {
    // At 6 m/s the floor 1 m below is reached in about 10 steps, far inside the 4 s of life, so it
    // ends by hitting and not by running out.
    launch(ProjectileKind::Mine, P + glm::vec3(0.0f, 1.0f, -3.0f), glm::vec3(0.0f, -6.0f, 0.0f), 4.0f);
    for (int i = 0; i < 30; ++i) world->stepProjectileList(dt);
    ASSERT_TRUE(world->weaponSide.projectiles.empty());
    // The placed mine is taken to be the object added last.
    VoxelObject& mine = *world->objects.back();
    EXPECT_TRUE(mine.proximityMine);
    EXPECT_TRUE(mine.explosive);
    EXPECT_FALSE(mine.destructible);
    EXPECT_TRUE(mine.isStatic);
    EXPECT_TRUE(heard(Sfx::grenade_pin));

    VoxelObject* onWall = world->placeMine(P + glm::vec3(2.0f, 1.0f, -3.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    ASSERT_NE(onWall, nullptr);
    // Column 1 of the transform is the mine's own up axis; a y of 1 means it points straight up
    // although the normal passed in is horizontal.
    const glm::mat4 m = world->physics.bodyTransform(onWall->body);
    EXPECT_NEAR(m[1].y, 1.0f, 1e-4f) << "a wall's normal is ignored: the mine stands upright";
}

TEST_F(ProjectileWorld, AProjectileAtRestRaisesNoNaNAndSinksStraightDown) {
    // An upward speed of 0.025 m/s is what one step at 1.5 m/s² takes away. A velocity of zero has
    // no direction, and normalising it would give NaN.
    launch(ProjectileKind::Bolt, P + glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0.0f, 1.5f * dt, 0.0f), 1.0f);
    world->stepProjectileList(dt);
    ASSERT_EQ(world->weaponSide.projectiles.size(), 1u);
    const Projectile& p = world->weaponSide.projectiles.front();
    EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z));
    for (int i = 0; i < 10; ++i) world->stepProjectileList(dt);
    // Eleven steps use about 0.18 s of the 1 s life, so the bolt is still in the list here.
    EXPECT_TRUE(std::isfinite(world->weaponSide.projectiles.front().position.y));
}

TEST_F(ProjectileWorld, AcidSpitOnThePlayerLeavesNoPoolAndCountsOneHit) {
    const float before = world->player.hudHealth;
    const glm::vec3 eye = world->eyePosition();
    // Starts 3 m in front of the eye and flies back at it. At 12 m/s that takes about 15 steps,
    // half of what the loop allows.
    launch(ProjectileKind::AcidSpit, eye + glm::vec3(0.0f, 0.0f, -3.0f), glm::vec3(0.0f, 0.0f, 12.0f), 3.0f);
    for (int i = 0; i < 30 && !world->weaponSide.projectiles.empty(); ++i) world->stepProjectileList(dt);
    EXPECT_TRUE(world->weaponSide.projectiles.empty());
    EXPECT_EQ(world->acidHitCount(), 1);
    EXPECT_LT(world->player.hudHealth, before);
}

TEST_F(ProjectileWorld, PendingExplosionsDueInOneSubStepAllGoOffAfterTheListIsUpdated) {
    std::vector<PendingExplosion>& pending = world->objectDamage.pendingExplosions;
    // The second number is the delay. 0.01 s and 0 s both fall inside one step of 0.0167 s, while
    // 0.5 s has to wait.
    pending = {{P + glm::vec3(-6, 1, -8), 0.01f, 1.0f}, {P + glm::vec3(6, 1, -8), 0.0f, 1.0f},
               {P + glm::vec3(0, 1, -12), 0.5f, 1.0f}};
    world->runPendingExplosions(dt);
    EXPECT_EQ(count(Sfx::explosion), 2);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_NEAR(pending.front().delay, 0.5f - dt, 1e-6f);
    // Even with no delay the call only adds to the list; the explosion waits for the next
    // runPendingExplosions.
    world->queueExplosion(P + glm::vec3(0, 1, -40), 0.0f, 1.0f);
    EXPECT_EQ(pending.size(), 2u);
}

TEST_F(ProjectileWorld, TheLevelResetEmptiesSingularityShotsAndKeepsOtherKinds) {
    launch(ProjectileKind::Singularity, P + glm::vec3(0, 3, 0), glm::vec3(0, 0, -24), 4.0f);
    launch(ProjectileKind::Bolt, P + glm::vec3(0, 3, 0), glm::vec3(0, 0, -75), 3.0f);
    world->clearSingularityShots();
    ASSERT_EQ(world->weaponSide.projectiles.size(), 1u);
    EXPECT_EQ(world->weaponSide.projectiles.front().kind, ProjectileKind::Bolt);
}

// ---------------------------------------------------------------------------
// Harpoon line
// ---------------------------------------------------------------------------
TEST_F(ProjectileWorld, AHookedCrateComesAtNineMetresASecondAndIsLetGoAtOnePointThree) {
    holdFakeWeapon(kHarpoonGun, 1, false, "Arpon");
    VoxelObject& crate = taggedObject(P + glm::vec3(0.0f, 0.3f, -8.0f), true);
    HarpoonLine& line = world->weaponSide.harpoon;
    // The line is set by hand as if a harpoon had already struck, so no shot has to be flown
    // first.
    line.hooked = true;
    line.object = &crate;
    line.point = world->physics.bodyPosition(crate.body);
    world->stepHarpoon(dt);
    const glm::vec3 velocity = world->physics.linearVelocity(crate.body);
    // The upward 1.2 m/s is added on top of the pull, so it is taken off again before the length
    // is compared.
    EXPECT_NEAR(glm::length(glm::vec3(velocity.x, velocity.y - 1.2f, velocity.z)), 9.0f, 1e-3f);
    EXPECT_GT(velocity.y, 1.2f) << "toward a point 0.8 m up, plus 1.2 m/s";
    EXPECT_TRUE(line.hooked);
    // 120 steps at 9 m/s could cover 18 m, more than twice the way, so the loop normally ends by
    // the release.
    for (int i = 0; i < 120 && line.hooked; ++i) {
        world->physics.step(dt);
        world->stepHarpoon(dt);
    }
    EXPECT_FALSE(line.hooked) << "arrived";
    const glm::vec3 f = world->viewDirection();
    const glm::vec3 target = world->playerPosition() + glm::vec3(f.x, 0.8f, f.z);
    // The release is checked once per step, so the crate may be up to about one step's travel off
    // the 1.3 m limit.
    EXPECT_LT(glm::length(world->physics.bodyPosition(crate.body) - target), 1.3f + 9.5f * dt);
}

TEST_F(ProjectileWorld, AStaticHookedObjectKeepsTheLineAndStaysAndAWeaponSwitchReleases) {
    holdFakeWeapon(kHarpoonGun, 1, false, "Arpon");
    VoxelObject& post = taggedObject(P + glm::vec3(0.0f, 0.3f, -8.0f), false);
    HarpoonLine& line = world->weaponSide.harpoon;
    line.hooked = true;
    line.object = &post;
    const glm::vec3 before = world->physics.bodyPosition(post.body);
    // Only stepHarpoon runs in this test, so this harpoon neither flies nor ages and still has its
    // 0.7 s when the weapon changes.
    launch(ProjectileKind::Harpoon, P + glm::vec3(0, 2, 0), glm::vec3(0, 0, -55), 0.7f);
    for (int i = 0; i < 60; ++i) world->stepHarpoon(dt);
    EXPECT_TRUE(line.hooked);
    EXPECT_EQ(world->physics.bodyPosition(post.body), before);
    world->setWeaponId(0);
    world->stepHarpoon(dt);
    EXPECT_FALSE(world->harpoonLineOut());
    // The harpoon is ended through a negative life; the entry itself is still in the list after
    // this step.
    EXPECT_LT(world->weaponSide.projectiles.front().life, 0.0f) << "a harpoon in flight ends without a hit";
}

TEST_F(ProjectileWorld, TheGrapplePullsThenClimbsWithHeadRoomElseHopsAndJumpDropsTheLine) {
    holdFakeWeapon(kHarpoonGun, 1, false, "Arpon");
    // A ledge 2 m high ahead of the player.
    const glm::vec3 lo = P + glm::vec3(-1.0f, 0.05f, -5.0f), hi = P + glm::vec3(1.0f, 1.95f, -3.0f);
    fill(lo, hi, 1);
    // Terrain is made of whole cells, so the real top of the ledge is measured instead of taken
    // from `hi`.
    const float top = world->terrain.groundBelow(P + glm::vec3(0.0f, 3.0f, -4.0f));
    ASSERT_GT(top, P.y + 1.5f);
    // The ledge's near face is about at z - 3, so the hook sits 5 cm inside its edge.
    const glm::vec3 hook(P.x, top, P.z - 3.05f);
    HarpoonLine& line = world->weaponSide.harpoon;
    // Every grapple below that climbs or hops also drops the line, so it is hooked afresh before
    // each call.
    const auto hookWall = [&] {
        line = HarpoonLine{};
        line.hooked = true;
        line.fixedAnchor = true;
        line.point = hook;
    };

    // Far away: pulled at 13 m/s toward a point 1 m below the hook.
    hookWall();
    glm::vec3 v(0.0f);
    float w = 0.0f;
    world->harpoonGrapple(v, w, false);
    // `v` is the horizontal velocity and `w` the vertical one. The 0.5 m/s of extra lift is taken
    // off to leave the pull alone.
    EXPECT_NEAR(glm::length(glm::vec3(v.x, w - 0.5f, v.z)), 13.0f, 1e-3f);
    EXPECT_TRUE(line.hooked);

    struct Case {
        bool jump, blockHead;
        bool climbs;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, true}, Case{false, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "jump " << c.jump << " head blocked " << c.blockHead);
        // A slab from 1 to 2 m above the ledge. Filling it with 0 clears the space in the cases
        // that need head room.
        fill(glm::vec3(P.x - 1.0f, top + 1.0f, P.z - 5.0f), glm::vec3(P.x + 1.0f, top + 2.0f, P.z - 3.0f), c.blockHead ? 1 : 0);
        // Hangs the player 1.5 m below the hook and 0.6 m in front of it, close enough to end the
        // pull.
        world->player.character->setPosition(hook + glm::vec3(0.0f, -1.5f, 0.6f));
        hookWall();
        // Non-zero to begin with, so that the climb has to clear `w` itself for the check to pass.
        v = glm::vec3(1.0f);
        w = 1.0f;
        world->harpoonGrapple(v, w, c.jump);
        EXPECT_FALSE(line.hooked);
        if (c.climbs) {
            EXPECT_NEAR(world->playerPosition().y, top + 0.05f, 0.05f);
            EXPECT_LT(world->playerPosition().z, hook.z) << "beyond the edge";
            EXPECT_EQ(w, 0.0f);
        } else {
            EXPECT_EQ(w, 4.5f) << "a hop";
        }
    }

    // Jump far from the hook: a hop, the line dropped.
    hookWall();
    // About 7 m from the hook, so the hop comes from the jump and not from arriving.
    world->player.character->setPosition(P + glm::vec3(0.0f, 0.0f, 4.0f));
    w = 0.0f;
    world->harpoonGrapple(v, w, true);
    EXPECT_FALSE(line.hooked);
    EXPECT_EQ(w, 4.5f);
}
