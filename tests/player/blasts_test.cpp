// Blasts and the special weapons: the numbers of an explosion (shell shock,
// death, severing, knock-down, camera shake, the late bang, a pure blast), its
// crater, fracture and barrels; enemy grenade throws and flashbangs; the
// freezer and the railgun; saw blades, harpoons and the player's placing.
#include <cmath>

#include "player/combat/BlastRules.h"
#include "player/combat/PlacedModels.h"
#include "player_test_support.h"
#include "voxel/Materials.h"

namespace {

// Index into weaponTable for the bullet that shatters the frozen person.
constexpr int kRifle = 2;

}  // namespace

// Fixture shared by the world tests here: it adds a fixed random state, the eye position and small
// helpers to the player's world. Each test gets its own instance, so craters, people and counters
// do not carry over between tests, although they do carry over between the cases looped inside one
// test.
class BlastWorld : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        // Blasts, throws and sprays draw random numbers, so the generator starts from one fixed
        // state and the ranges checked below are met by the same sequence on each run. It is set
        // after the base set-up so that draws made there do not shift the sequence.
        rng() = 0x2545F4914F6CDD1Dull;
        // Taken once at set-up. It does not follow the player if a blast moves him later in the
        // test.
        eye = world->eyePosition();
    }


    // A dynamic crate of 0.6 m with the given mass.
    VoxelObject& crate(const glm::vec3& centre, float mass) {
        // The world takes ownership through the move below. Callers get a reference to the object
        // the world now holds and must not free it.
        VoxelObjectPtr object = makeVoxelObject();
        object->model.voxelSize = 0.1f;
        object->model.init(6, 6, 6);
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
                for (int z = 0; z < 6; ++z) object->model.setVoxel(x, y, z, MatWood, glm::vec3(0.5f));
        BodySpec spec;
        spec.position = centre;
        spec.mass = mass;
        return *world->addObject(std::move(object), spec);
    }

    // Compares the whole text and looks at the messages still in the list, so a test that expects
    // a message a second time has to clear the list first.
    bool messageShown(const std::string& text) const {
        for (const HudMessage& note : world->feedback.hudMessages)
            if (note.text == text) return true;
        return false;
    }

    // The first hit of a ray from the eye toward the point.
    RayHit rayToward(const glm::vec3& from, const glm::vec3& to) {
        RayHit hit;
        const glm::vec3 d = glm::normalize(to - from);
        // A miss marks the test as failed but does not stop it, and the caller then works with a
        // hit that was never filled in. The two points must differ, or the normalised direction is
        // not a number.
        EXPECT_TRUE(world->physics.rayCast(from, d, 50.0f, hit, BodyFilter{}, RayMask::Gameplay));
        return hit;
    }

    glm::vec3 eye{0.0f};
};

// ---------------------------------------------------------------------------
// The numbers
// ---------------------------------------------------------------------------
TEST(BlastRules, ShockShakeDelayJitterFractureThrowAndFlash) {
    // The expected value is 0.8 + 0.6 * (1 - 10 / 14) = 0.9714. The reach for a radius of 0.5 is
    // 14 * max(0.5, 1) = 14 m, which is why the next line expects exactly zero at 14 m.
    EXPECT_NEAR(blast::shellShock(10.0f, 0.5f), 0.9714f, 1e-4f);
    EXPECT_EQ(blast::shellShock(14.0f, 0.5f), 0.0f) << "outside 14 max(r, 1)";
    // A radius of 2 reaches 28 m, so 20 m still counts, but the falloff term has gone negative:
    // 0.8 - 0.257 = 0.543.
    EXPECT_NEAR(blast::shellShock(20.0f, 2.0f), 0.8f + 0.6f * (1.0f - 20.0f / 14.0f), 1e-5f)
        << "a big blast reaches farther but the falloff keeps 14 m";
    // The expected shakes fit 1.4 * (1 - D / 28) capped at 1.3: 3 m gives 1.4 * 25 / 28 = 1.25, 28
    // m gives 0, and 0 m would give 1.4 without the cap.
    EXPECT_NEAR(blast::cameraShake(3.0f), 1.25f, 1e-5f);
    EXPECT_EQ(blast::cameraShake(28.0f), 0.0f);
    EXPECT_EQ(blast::cameraShake(0.0f), 1.3f);
    // Sound at 343 m/s needs 0.1 s for 34.3 m. At 20 m the travel time would be 0.058 s, yet the
    // bang is expected at once, so near blasts are not delayed at all.
    EXPECT_NEAR(blast::bangDelay(34.3f, false), 0.1f, 1e-5f);
    EXPECT_EQ(blast::bangDelay(20.0f, false), 0.0f);
    EXPECT_EQ(blast::bangDelay(100.0f, true), 0.0f) << "the menu scene hears every bang at once";
    EXPECT_EQ(blast::carveJitter(0, 0, 0, 0), 0.0f);
    EXPECT_GT(blast::carveJitter(1, 0, 0, 0), 0.0f);

    struct Band {
        float hardness, d, chance;
    };
    // For hardness 1 and reach 1.9 the chance is at its cap at 1.52 m and gone at 2.945 m; for
    // hardness 3 both distances shrink to two thirds, 1.0133 and 1.9633 m. The last row is halfway
    // between those and expects 0.5, not half of 0.85, which fits a line falling from 1 to 0 with
    // its top cut off at 0.85.
    const Band bands[] = {
        {1.0f, 1.52f, 0.85f}, {1.0f, 1.0f, 0.85f}, {1.0f, 2.945f, 0.0f}, {1.0f, 3.2f, 0.0f},
        {3.0f, 1.0133f, 0.85f}, {3.0f, 1.9633f, 0.0f}, {3.0f, 1.4883f, 0.5f},
    };
    for (const Band& b : bands) {
        SCOPED_TRACE(::testing::Message() << "hardness " << b.hardness << " at " << b.d);
        EXPECT_NEAR(blast::fractureChance(b.hardness, 1.9f, b.d), b.chance, 2e-3f);
    }
    // The shortest and longest flight times, the same two that the enemy throw test below uses for
    // 5 m and 30 m.
    EXPECT_EQ(blast::throwTime(5.0f), 0.6f);
    EXPECT_EQ(blast::throwTime(30.0f), 1.7f);
    // The first argument runs from -1, looking away, to 1, looking straight at the flash. At 8 m
    // the intensity is 0.15 and 0.5; times 5 these are the 0.75 and 2.5 expected as the player's
    // blindness further down.
    EXPECT_NEAR(5.0f * blast::flashIntensity(-1.0f, 8.0f), 0.75f, 1e-5f);
    EXPECT_NEAR(5.0f * blast::flashIntensity(1.0f, 8.0f), 2.5f, 1e-5f);
    EXPECT_EQ(blast::flashIntensity(1.0f, 16.0f), 0.0f);
}

TEST_F(BlastWorld, ShellShockReachesACivilianTenMetresFromASmallBlastButNoZombie) {
    Person& civilian = spawnAt(glm::vec3(-10.0f, 0.02f, -10.0f));
    Person& zombie = spawnAt(glm::vec3(-10.0f, 0.02f, -14.0f), -1, true);
    const glm::vec3 point = civilian.position + glm::vec3(10.0f, 0.0f, 0.0f);
    // The zombie is sqrt(10² + 4²) = 10.8 m from the blast. The assertion keeps it inside the 14 m
    // reach, so a shock of zero can only come from its being a zombie and not from distance.
    const float dz = glm::length(zombie.position - point);
    ASSERT_LT(dz, 14.0f);
    world->explode(point, 0.5f, false, 1.0f);
    EXPECT_NEAR(civilian.shellShock, 0.9714f, 2e-3f);
    EXPECT_EQ(zombie.shellShock, 0.0f);
    EXPECT_FALSE(civilian.dead) << "10 m is beyond the blast radius of 2.75 m";
}

TEST_F(BlastWorld, InsideTwoPointTwoRadiiDeathInsideOnePointFiveSeveringAtFiveMetresOnlyTheFall) {
    struct Case {
        float d;
        bool dies, severs;
    };
    // With a radius of 1 the limits are 1.5 m for severing, 2.2 m for death and 5.5 m for the
    // blast's push. The three distances fall into three different bands: 1.2 m does everything, 2
    // m kills in one piece, 5 m just knocks down.
    const Case cases[] = {{1.2f, true, true}, {2.0f, true, false}, {5.0f, false, false}};
    float x = -15.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.d << " m");
        Person& person = spawnAt(glm::vec3(x, 0.02f, -12.0f));
        // Keeps the people 15 m apart, well beyond the 5.5 m push, so that one case's blast does
        // not hurt the next person.
        x += 15.0f;
        // The distance is measured from the body's own position and not from the spawn point at
        // the feet; otherwise the height difference would lengthen 1.2 m and could move a case
        // into another band.
        const glm::vec3 body = person.bodyPosition(*world);
        world->explode(body + glm::vec3(0.0f, 0.0f, c.d), 1.0f, false, 1.0f);
        EXPECT_EQ(person.dead, c.dies);
        EXPECT_GT(person.stun, 0.0f) << "knocked down";
        int severed = 0;
        // A part that has lost its joint counts as severed. Part 0 is left out of the count.
        for (int part = 1; part < kPersonParts; ++part)
            if (!person.partJointed[size_t(part)]) ++severed;
        if (c.severs) {
            EXPECT_GT(severed, 0);
        } else {
            EXPECT_EQ(severed, 0);
        }
    }
}

TEST_F(BlastWorld, TheCameraShakesByDistanceAndAFarBangArrivesLate) {
    struct Case {
        float D;
        float shake;
        float delay;  // 0: heard at once
    };
    // The delays are distance over 343 m/s: 28 / 343 = 0.0816 s. At 28 m the shake has just
    // reached zero while the bang is already late, and at 20 m the reverse holds.
    const Case cases[] = {{3.0f, 1.25f, 0.0f}, {20.0f, 0.4f, 0.0f}, {28.0f, 0.0f, 0.0816f}, {34.3f, 0.0f, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.D << " m");
        // Shake, queued sounds and played sounds would otherwise carry over from the previous case
        // and hide a wrong result in this one.
        world->view.cameraShake = 0.0f;
        world->feedback.delayedSounds.clear();
        played.clear();
        world->explode(eye + glm::vec3(0.0f, 0.0f, -c.D), 0.3f, false, 1.0f);
        EXPECT_NEAR(world->view.cameraShake, c.shake, 1e-3f);
        if (c.delay > 0.0f) {
            // Must stop the test when the queue is empty, because the next lines read its first
            // entry.
            ASSERT_EQ(world->feedback.delayedSounds.size(), 1u);
            EXPECT_NEAR(world->feedback.delayedSounds[0].delay, c.delay, 1e-3f);
            EXPECT_EQ(world->feedback.delayedSounds[0].volume, 0.5f) << "a pure blast at half volume";
            EXPECT_FALSE(heard(Sfx::explosion));
        } else {
            EXPECT_TRUE(world->feedback.delayedSounds.empty());
            EXPECT_TRUE(heard(Sfx::explosion));
        }
    }
}

TEST_F(BlastWorld, APureBlastLeavesNoCraterFireScorchOrCharAndAFullOneDoes) {
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "pure");
        // The two blasts are 16 m apart, so the pure one is not measured on ground the full one
        // has damaged.
        const float x = full ? 8.0f : -8.0f;
        const glm::vec3 point(x, 0.3f, -8.0f);
        Person& person = spawnAt(point + glm::vec3(3.0f, -0.28f, 0.0f));
        // Counts floor cells in a box 4 m wide that reaches from 2.5 m under the blast up to its
        // height. The same box is counted again afterwards, and fewer cells mean a crater.
        const int floor = count(point - glm::vec3(2.0f, 2.5f, 2.0f), point + glm::vec3(2.0f, 0.0f, 2.0f), MatWhiteFloor);
        const size_t lights = world->effects.transientLights.size();
        const uint32_t stains = world->particles.stainCursor;
        const size_t liveStains = world->particles.stains.size();
        world->explode(point, 1.0f, full, 1.0f);
        const int after = count(point - glm::vec3(2.0f, 2.5f, 2.0f), point + glm::vec3(2.0f, 0.0f, 2.0f), MatWhiteFloor);
        // Comparing a condition with the flag checks both directions in one line: the full blast
        // must leave the mark and the pure one must not.
        EXPECT_EQ(after < floor, full) << "crater";
        EXPECT_EQ(world->effects.transientLights.size() > lights, full) << "fireball light";
        // A new stain shows either as a longer list or as a moved cursor, so both are checked; the
        // list length alone would miss a stain that replaces an old one.
        EXPECT_EQ(world->particles.stains.size() > liveStains || world->particles.stainCursor != stains, full) << "scorch";
        EXPECT_EQ(person.scorch > 0.0f, full) << "char";
    }
}

// ---------------------------------------------------------------------------
// Crater, fracture and objects
// ---------------------------------------------------------------------------
TEST_F(BlastWorld, BuildingMaterialBreaksIntoFragmentsOnlyWhenTheBlastCarvedTerrain) {
    for (const bool carves : {false, true}) {
        SCOPED_TRACE(carves ? "dirt under the blast" : "nothing to carve");
        const glm::vec3 point(carves ? 8.0f : -8.0f, 2.5f, -12.0f);
        // A concrete column 1.1 m away: beyond concrete's carve, inside its fracture band.
        const glm::vec3 lo = point + glm::vec3(1.0f, -1.0f, -0.5f), hi = point + glm::vec3(1.6f, 1.0f, 0.5f);
        // Returns how many concrete cells were set, the number the count after the blast is
        // compared with.
        const int wall = fill(lo, hi, MatConcrete);
        // A 0.4 m cube of dirt around the blast's centre is the sole difference between the two
        // cases. It gives the blast terrain to carve, and the column, itself out of carving range,
        // then breaks in the second case alone.
        if (carves) fill(point - glm::vec3(0.2f), point + glm::vec3(0.2f), MatDirt);
        rebuild();
        const size_t objectsBefore = world->objects.size();
        world->explode(point, 1.0f, true, 1.0f);
        const int left = count(lo, hi, MatConcrete);
        if (carves) {
            EXPECT_LT(left, wall) << "cells taken into fragments";
            EXPECT_GT(world->objects.size(), objectsBefore);
        } else {
            EXPECT_EQ(left, wall);
            EXPECT_EQ(world->objects.size(), objectsBefore);
        }
    }
}

TEST_F(BlastWorld, ABarrelInReachIsSetOffAFractionOfASecondLaterAndNotCarved) {
    VoxelObject& barrel = addBoxObject(glm::vec3(3.0f, 0.5f, -6.0f));
    barrel.explosive = true;
    // Taken before the blast so that the test asks for exactly one new entry, which the code below
    // then finds at the back of the list.
    const size_t pending = world->objectDamage.pendingExplosions.size();
    world->explode(glm::vec3(3.3f, 0.5f, -6.0f), 1.0f, true, 1.0f);
    ASSERT_EQ(world->objectDamage.pendingExplosions.size(), pending + 1);
    const float delay = world->objectDamage.pendingExplosions.back().delay;
    EXPECT_GE(delay, 0.12f);
    EXPECT_LE(delay, 0.30f);
    // The blast is 0.3 m from the barrel's centre, near enough to carve an ordinary object, so a
    // solid first voxel shows that the barrel was spared.
    EXPECT_TRUE(barrel.model.voxels[0].solid()) << "set off, not carved";
}

TEST_F(BlastWorld, AGrenadeNearABlastGoesOffWithinAFifthOfASecondAndThePlayerIsThrown) {
    world->throwGrenadeAt(P + glm::vec3(0.0f, 1.5f, -2.0f), P + glm::vec3(0.0f, 0.0f, -8.0f));
    Grenade& grenade = *world->weaponSide.liveGrenades.back();
    // A long fuse set by hand, so that a value of 0.2 s or less afterwards can only be the blast's
    // doing.
    grenade.fuse = 3.0f;
    const glm::vec3 before = world->player.velocity;
    // One metre beside the grenade sets it off. The same blast is about 2.7 m from the point P,
    // which leaves the player well inside the push range.
    world->explode(glm::vec3(grenade.transform[3]) + glm::vec3(1.0f, 0.0f, 0.0f), 1.0f, false, 1.0f);
    EXPECT_LE(grenade.fuse, 0.2f);
    EXPECT_GE(grenade.fuse, 0.05f);
    EXPECT_GT(glm::length(world->player.velocity - before), 0.1f) << "the player stood within 5.5 m";
}

// ---------------------------------------------------------------------------
// Grenades and flashbangs
// ---------------------------------------------------------------------------
TEST_F(BlastWorld, AnEnemyThrowFliesAtLeastSixTenthsAndAtMostOnePointSevenSeconds) {
    struct Case {
        float distance, flight;
    };
    const Case cases[] = {{5.0f, 0.6f}, {30.0f, 1.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << " m");
        const glm::vec3 from(-10.0f, 1.5f, 0.0f);
        // The aim is 1.5 m below the hand, at floor height, so the horizontal distance of the
        // throw is exactly the case's distance.
        world->throwGrenadeAt(from, from + glm::vec3(0.0f, -1.5f, -c.distance));
        const Grenade& g = *world->weaponSide.liveGrenades.back();
        EXPECT_TRUE(g.enemy);
        // The fuse outlasts the flight by 0.9 to 1.4 s: 1.5 to 2.0 s for the 5 m throw and 2.6 to
        // 3.1 s for the 30 m one.
        EXPECT_GE(g.fuse, c.flight + 0.9f);
        EXPECT_LE(g.fuse, c.flight + 1.4f);
        const glm::vec3 v = world->physics.linearVelocity(g.bodyId);
        // Horizontal speed times flight time gives the landing distance; the vertical part is left
        // out because gravity changes it on the way. The margin of 2.2 m would cover 1.5 m of
        // scatter on both axes at once, which is 2.12 m.
        const float reach = glm::length(glm::vec2(v.x, v.z)) * c.flight;
        EXPECT_NEAR(reach, c.distance, 2.2f) << "lands at the aim, scattered by 1.5 m";
    }
    EXPECT_EQ(world->blastCounters.enemyGrenades, 2);
    EXPECT_TRUE(heard(Sfx::grenade_pin));
}

TEST_F(BlastWorld, TerrainShadesAFlashAndACrateDoesNot) {
    struct Case {
        const char* name;
        int between;  // 0 nothing, 1 a terrain wall, 2 a crate
        bool dazzled;
    };
    const Case cases[] = {{"in the open", 0, true}, {"behind terrain", 1, false}, {"behind a crate", 2, true}};
    float z = -6.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 flash(12.0f, 1.0f, z);
        Person& person = spawnAt(flash + glm::vec3(3.5f, -0.98f, 0.0f));
        // Moves the next case 6 m along so that the wall of the second case does not stand between
        // the flash and the person of the third. Earlier people may be dazzled again, but each
        // case checks its own person.
        z -= 6.0f;
        if (c.between == 1) {
            // The wall spans 1.5 to 1.8 m from the flash and the person stands at 3.5 m. It needs
            // the rebuild before the flash is traced against it; the crate, a body of its own,
            // does not.
            fill(flash + glm::vec3(1.5f, -1.0f, -1.0f), flash + glm::vec3(1.8f, 2.0f, 1.0f), MatConcrete);
            rebuild();
        } else if (c.between == 2) {
            crate(flash + glm::vec3(1.7f, 0.0f, 0.0f), 50.0f);
        }
        world->flashbang(flash);
        EXPECT_EQ(person.dazzleTime > 0.0f, c.dazzled);
    }
}

TEST_F(BlastWorld, ThePlayersFlashDependsOnHowSquarelyTheViewMetIt) {
    const glm::vec3 f = world->viewDirection();
    struct Case {
        const char* name;
        float sign;
        float flash;
        bool ringing;
    };
    const Case cases[] = {{"looking away", -1.0f, 0.75f, false}, {"looking straight at it", 1.0f, 2.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Blindness and played sounds are cleared because the second case must not inherit
        // anything from the first.
        world->player.flashBlind = 0.0f;
        played.clear();
        // Eight metres along or against the view, half of the 16 m at which a flash fades out. The
        // small drop of 0.2 m turns the direction slightly, which the tolerance of 0.02 absorbs.
        world->flashbang(eye + c.sign * 8.0f * f - glm::vec3(0.0f, 0.2f, 0.0f));
        EXPECT_NEAR(world->player.flashBlind, c.flash, 0.02f);
        EXPECT_EQ(heard(Sfx::ear_ringing), c.ringing);
    }
}

TEST_F(BlastWorld, AMolotovBurstsIntoAFirePoolOnTheGroundBelow) {
    const int pools = world->firePuddleCount();
    world->breakMolotov(glm::vec3(4.0f, 3.0f, -4.0f));
    ASSERT_EQ(world->firePuddleCount(), pools + 1);
    EXPECT_NEAR(world->hazards.firePools.back().position.y, 0.0f, 0.05f);
    EXPECT_TRUE(heard(Sfx::molotov_break));
}

TEST_F(BlastWorld, AnAcidGlobLandsAsAHissingGreenPoolThatBurnsThePlayersFeetForFourAndAHalfSeconds) {
    // A glob dropping beside the player, inside the pool's reach of his feet.
    const glm::vec3 feet = world->playerPosition();
    // The search starts 1 m above the feet, so it finds the floor under the glob's landing point
    // instead of starting inside it.
    const float ground = world->terrain.groundBelow(feet + glm::vec3(0.8f, 1.0f, 0.0f));
    Projectile glob;
    glob.kind = ProjectileKind::AcidSpit;
    glob.position = glm::vec3(feet.x + 0.8f, ground + 1.2f, feet.z);
    glob.velocity = glm::vec3(0.0f, -2.0f, 0.0f);
    glob.life = 3.0f;
    world->weaponSide.projectiles.push_back(glob);
    const size_t stains = world->particles.stains.size();
    const int particles = world->particleCount();
    // At most one second of small steps. The glob falls 1.2 m at 2 m/s or more, so it lands after
    // 0.6 s at the latest, and the limit just keeps a glob that never lands from hanging the test.
    for (int i = 0; i < 240 && !world->weaponSide.projectiles.empty(); ++i) world->stepProjectileList(1.0f / 240.0f);
    ASSERT_TRUE(world->weaponSide.projectiles.empty());
    EXPECT_EQ(world->weaponSide.acidHitsTaken, 0) << "it fell beside the player, not on him";

    ASSERT_EQ(world->hazards.acidPools.size(), 1u);
    const AcidPool& pool = world->hazards.acidPools[0];
    EXPECT_NEAR(pool.position.y, ground, 0.05f) << "on the ground where it landed";
    EXPECT_NEAR(glm::distance(glm::vec2(pool.position.x, pool.position.z), glm::vec2(feet.x + 0.8f, feet.z)), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(pool.timeLeft, 4.5f);
    EXPECT_FLOAT_EQ(pool.radius, 1.1f);
    EXPECT_EQ(world->particles.stains.size() - stains, 7u) << "seven green stains";
    const glm::vec4 stain = world->particles.stains.back().color;
    EXPECT_GT(stain.g, stain.r);
    EXPECT_GT(stain.g, stain.b);
    EXPECT_GE(world->particleCount() - particles, 16) << "sixteen droplets (and the glob's own trail)";
    EXPECT_TRUE(heard(Sfx::acid_sizzle));

    // The pool burns the feet 0.8 m from its centre, then dries up after 4.5 s.
    world->options.realisticDamage = false;
    // Armour and realistic damage would change how much of a burn reaches the health. With both
    // out of the way the health lost must equal the damage the pool has counted.
    world->player.armour = 0.0f;
    const float health = world->playerHealth();
    // Half a second holds two ticks of 0.25 s, hence at least 2 * 3 = 6 damage.
    for (int i = 0; i < 60; ++i) world->updateAcidPools(1.0f / 120.0f);
    EXPECT_GE(world->hazards.acidDamageDealt, 2.0f * 3.0f);
    EXPECT_NEAR(world->playerHealth(), health - world->hazards.acidDamageDealt, 1e-3f) << "3 a tick off his health";
    // Four more seconds complete the pool's 4.5 s. That makes 18 ticks and 54 damage in all, with
    // one tick of leeway for where the first one falls.
    for (int i = 0; i < 480 && !world->hazards.acidPools.empty(); ++i) world->updateAcidPools(1.0f / 120.0f);
    EXPECT_TRUE(world->hazards.acidPools.empty());
    EXPECT_NEAR(world->hazards.acidDamageDealt, 18 * 3.0f, 3.0f + 1e-3f) << "3 every 0.25 s over 4.5 s";
}

TEST_F(BlastWorld, AnAcidGlobHighOnAWallLeavesItsPoolWhereItStruck) {
    struct Case {
        float above;       // m over the flat ground where the glob bursts
        bool onTheGround;  // the pool drops to the ground below
    };
    // The limit lies between 1.45 and 2 m: a lower burst drops its pool to the ground, a higher
    // one leaves it at the height where it struck.
    const Case cases[] = {{0.0f, true}, {1.0f, true}, {1.45f, true}, {2.0f, false}, {3.5f, false}};
    const glm::vec3 spot(5.0f, 0.0f, -5.0f);
    const float ground = world->terrain.groundBelow(spot + glm::vec3(0.0f, 1.0f, 0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.above);
        world->hazards.acidPools.clear();
        world->acidSplash(glm::vec3(spot.x, ground + c.above, spot.z));
        ASSERT_EQ(world->hazards.acidPools.size(), 1u);
        EXPECT_NEAR(world->hazards.acidPools[0].position.y, c.onTheGround ? ground : ground + c.above, 1e-4f);
    }
    // Nothing lands from a glob that flew off into nowhere.
    world->hazards.acidPools.clear();
    // A position that is not a number must leave no pool, since such a pool would spoil every
    // distance measured from it.
    world->acidSplash(glm::vec3(std::nanf(""), 1.0f, 0.0f));
    EXPECT_TRUE(world->hazards.acidPools.empty());
}

// ---------------------------------------------------------------------------
// Freezer and railgun
// ---------------------------------------------------------------------------
TEST_F(BlastWorld, FiftyFreezerHitsFreezeAPersonWhoStaysPosedAndBurstsAtTheNextBullet) {
    Person& person = spawnAt(P + glm::vec3(0.0f, 0.02f, -2.5f));
    // Gives the body time to settle before the aim is taken, because the same direction is used
    // for all sprays and for the final bullet.
    tick(20);
    const glm::vec3 chest = partPosition(person, PartChest);
    const glm::vec3 D = glm::normalize(chest - eye);
    int sprays = 0;
    // A hit adds 0.02 frost, so freezing takes 50 hits. With four rays a spray that is at least
    // 12.5, so 13 sprays, and more if rays miss. The limit of 60 ends the loop when the person
    // never freezes.
    while (!person.frozen && sprays < 60) {
        EXPECT_LT(person.frostLevel, 1.0f);
        world->freezerSpray(eye, D);
        ++sprays;
    }
    ASSERT_TRUE(person.frozen);
    EXPECT_GE(sprays, 13) << "four rays a spray, 0.02 a hit";
    EXPECT_TRUE(person.dead);
    EXPECT_EQ(person.playerHitSource, 20);
    // The frozen parts are no longer moved by the physics, which is what keeps the pose while the
    // world ticks on.
    EXPECT_FALSE(partDynamic(person, PartChest));
    const glm::vec3 head = partPosition(person, PartHead);
    tick(60);
    EXPECT_LT(glm::length(partPosition(person, PartHead) - head), 0.02f) << "an ice statue does not fall";

    // The statue breathes icy wisps off its parts, about six a second, each a
    // speck of half a second close to a part.
    const auto wisps = [&] {
        int n = 0;
        for (const Particle& p : world->particles.particles)
            if (p.color == glm::vec3(0.9f, 0.97f, 1.0f) && glm::distance(p.position, partPosition(person, PartAbdomen)) < 1.5f)
                ++n;
        return n;
    };
    // New wisps are counted from the rises in the number alive; the ones present at the start are
    // the baseline and do not count.
    int seen = 0, alive = wisps();
    for (int i = 0; i < 120; ++i) {
        run(1);
        const int now = wisps();
        // A wisp that dies in the same step as another is born hides that birth, so the total can
        // come out low. About 12 are due in two seconds, and the limits of 4 and 24 leave room for
        // that and for chance.
        seen += std::max(0, now - alive);
        alive = now;
    }
    EXPECT_GE(seen, 4);
    EXPECT_LE(seen, 24);

    // The statue has not moved, so the old aim still hits it. One rifle bullet has to shatter it
    // exactly once and leave no part behind.
    const int shattered = world->shatteredCount();
    world->traceShot(eye, D, eye, weaponTable[kRifle], nullptr, nullptr, 0.0f, 20.0f);
    EXPECT_EQ(world->shatteredCount(), shattered + 1);
    EXPECT_FALSE(person.hasAnyPart());
}

TEST_F(BlastWorld, TheRailgunStopsAtBedrockTunnelsAWallAndStopsThreeMetresIntoAHill) {
    const glm::vec3 ahead(0.0f, 0.0f, -1.0f);
    // Bedrock 4 m ahead on the left, a 2 m brick wall with a person behind in the
    // middle, a 6 m hill on the right.
    const glm::vec3 left = eye + glm::vec3(-6.0f, 0.0f, 0.0f), mid = eye, right = eye + glm::vec3(6.0f, 0.0f, 0.0f);
    // The returned cell count is compared at the end with a fresh count of the same box.
    const int bedrock = fill(left + glm::vec3(-1.0f, -1.6f, -4.5f), left + glm::vec3(1.0f, 1.0f, -4.0f), MatBedrock);
    fill(mid + glm::vec3(-1.0f, -1.6f, -6.0f), mid + glm::vec3(1.0f, 1.0f, -4.0f), MatBrick);
    // The hill is 6 m deep from 4 m ahead, thicker than the beam can bore. Stopping 3 m in gives
    // the 7 m expected below, while the 2 m wall lets the beam through.
    fill(right + glm::vec3(-1.0f, -1.6f, -10.0f), right + glm::vec3(1.0f, 1.0f, -4.0f), MatDirt);
    rebuild();
    Person& behind = spawnAt(glm::vec3(mid.x, 0.02f, mid.z - 8.0f));
    tick(10);

    struct Case {
        const char* name;
        glm::vec3 from;
        float end;  // metres ahead where the beam stops; 0: beyond 10 m
        bool tunnels;
    };
    const Case cases[] = {{"bedrock", left, 4.0f, false}, {"wall", mid, 0.0f, true}, {"hill", right, 7.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These counters run on through the whole test, so each case compares against the values
        // from just before its own shot.
        const int tunnels = world->blastCounters.railTunnels;
        const int struck = world->blastCounters.railPeopleStruck;
        const int chunks = world->particles.debrisCubeCount();
        // The shot starts 0.4 m below eye height, still inside the height of all three blocks, and
        // the lanes are 6 m apart so that a beam meets one block.
        const glm::vec3 from = c.from + glm::vec3(0.0f, -0.4f, 0.0f);
        world->fireRailgun(from, ahead, from);
        const RailBeam& beam = world->weaponSide.railgunBeams.back();
        const float reached = from.z - beam.to.z;
        if (c.end > 0.0f) {
            EXPECT_NEAR(reached, c.end, 0.3f) << "within a cell of the face";
        } else {
            EXPECT_GT(reached, 10.0f);
        }
        EXPECT_EQ(world->blastCounters.railTunnels - tunnels, c.tunnels ? 1 : 0);
        // The wall's shot also knocks flesh chunks off the person behind it.
        if (c.name != std::string("wall")) { EXPECT_LE(world->particles.debrisCubeCount() - chunks, 80); }
        if (c.name == std::string("wall")) {
            EXPECT_EQ(world->blastCounters.railPeopleStruck, struck + 1);
            EXPECT_GT(behind.playerHitTime, 0.0f) << "wounded behind the wall";
        }
        if (c.name == std::string("hill")) { EXPECT_GE(world->particles.debrisCubeCount() - chunks, 60); }
    }
    EXPECT_EQ(count(left + glm::vec3(-1.0f, -1.6f, -4.5f), left + glm::vec3(1.0f, 1.0f, -4.0f), MatBedrock), bedrock)
        << "bedrock loses nothing";
}

// ---------------------------------------------------------------------------
// Special hits and placing
// ---------------------------------------------------------------------------
TEST_F(BlastWorld, ASawBladeCutsThreePeopleThenStops) {
    // One blade is passed through all three hits, because the speed lost and the number of cuts
    // made are kept in it.
    Projectile blade{eye, glm::vec3(0.0f, 0.0f, -30.0f), ProjectileKind::SawBlade, 0.0f};
    // The third person is still cut, but the call returns false, which tells the caller that the
    // blade's flight is over.
    const bool expected[] = {true, true, false};
    for (int i = 0; i < 3; ++i) {
        Person& person = spawnAt(glm::vec3(-12.0f + 6.0f * float(i), 0.02f, -5.0f));
        tick(5);
        const glm::vec3 chest = partPosition(person, PartChest);
        const glm::vec3 from = chest + glm::vec3(0.0f, 0.0f, 2.0f);
        const RayHit hit = rayToward(from, chest);
        EXPECT_EQ(world->sawBladeHit(blade, glm::vec3(0.0f, 0.0f, -1.0f), hit), expected[i]) << "cut " << i + 1;
    }
    EXPECT_EQ(world->blastCounters.sawCuts, 3);
    // A cut leaves 85 % of the speed: 30 * 0.85³ = 18.4 m/s after three.
    EXPECT_NEAR(glm::length(blade.velocity), 30.0f * 0.85f * 0.85f * 0.85f, 1e-3f);
    EXPECT_TRUE(world->weaponSide.lyingSawBlades.empty()) << "it stops without sticking";
}

TEST_F(BlastWorld, ASawBladeGlancesOnceThenSticksAndHeadOnSticksAtOnce) {
    RayHit floor;
    // The hit is written by hand, so the angle between flight and surface is exact and does not
    // depend on the terrain.
    floor.point = glm::vec3(0.0f, 0.0f, -4.0f);
    floor.normal = glm::vec3(0.0f, 1.0f, 0.0f);
    // About 17 degrees above the floor, shallow enough to glance off.
    const glm::vec3 shallow = glm::normalize(glm::vec3(0.0f, -0.3f, -1.0f));
    Projectile blade{eye, shallow * 30.0f, ProjectileKind::SawBlade, 0.0f};
    EXPECT_TRUE(world->sawBladeHit(blade, shallow, floor));
    EXPECT_TRUE(blade.bounced);
    EXPECT_GT(blade.velocity.y, 0.0f) << "reflected upward";
    EXPECT_TRUE(heard(Sfx::metal_hit));
    // The blade still has its bounced flag from the first call, so the same shallow hit now ends
    // in the floor.
    EXPECT_FALSE(world->sawBladeHit(blade, shallow, floor)) << "the second glancing hit sticks";
    EXPECT_EQ(world->weaponSide.lyingSawBlades.size(), 1u);

    Projectile straight{eye, glm::vec3(0.0f, -30.0f, 0.0f), ProjectileKind::SawBlade, 0.0f};
    EXPECT_FALSE(world->sawBladeHit(straight, glm::vec3(0.0f, -1.0f, 0.0f), floor));
    EXPECT_EQ(world->weaponSide.lyingSawBlades.size(), 2u);
    // With the two already stuck this makes 37 blades; the list must stay at 30.
    for (int i = 0; i < 35; ++i) {
        Projectile b{eye, glm::vec3(0.0f, -30.0f, 0.0f), ProjectileKind::SawBlade, 0.0f};
        world->sawBladeHit(b, glm::vec3(0.0f, -1.0f, 0.0f), floor);
    }
    EXPECT_EQ(world->weaponSide.lyingSawBlades.size(), 30u);
}

TEST_F(BlastWorld, AHarpoonAnchorsInAHeavyCrateAndHooksALightOne) {
    struct Case {
        float mass;
        bool anchored;
    };
    const Case cases[] = {{300.0f, true}, {50.0f, false}};
    float x = -4.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mass << " kg");
        // The centre is 0.31 m up, so the crate of 0.6 m starts 1 cm clear of the floor.
        VoxelObject& box = crate(glm::vec3(x, 0.31f, -4.0f), c.mass);
        x += 8.0f;
        const glm::vec3 centre = world->physics.bodyPosition(box.body);
        const RayHit hit = rayToward(centre + glm::vec3(0.0f, 0.0f, 3.0f), centre);
        world->harpoonHit(glm::vec3(0.0f, 0.0f, -1.0f), hit);
        // There is a single line, so the second shot replaces the first, and both cases read the
        // same field.
        const HarpoonLine& line = world->weaponSide.harpoon;
        EXPECT_TRUE(line.hooked);
        EXPECT_EQ(line.fixedAnchor, c.anchored);
        EXPECT_EQ(line.object, &box) << "a loose crate is followed either way";
    }
}

TEST_F(BlastWorld, PlacingRefusesASlopeAndAThirdTurretRemovesTheOldestPlacedOne) {
    // A 60-degree slope ahead: its normal's y is 0.5.
    const glm::vec3 f = world->viewDirection();
    const glm::vec3 flat = glm::normalize(glm::vec3(f.x, 0.0f, f.z));
    // The slab stands 1.3 m ahead along the flattened view, where the barricade is about to be
    // placed.
    const glm::vec3 spot = P + flat * 1.3f + glm::vec3(0.0f, 0.4f, 0.0f);
    BodySpec slope;
    slope.halfExtents = glm::vec3(1.0f, 0.05f, 1.0f);
    slope.position = spot;
    slope.rotation = glm::angleAxis(glm::radians(60.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    slope.motionType = Motion::Static;
    slope.layer = Layers::NON_MOVING;
    const BodyId slopeBody = world->physics.createBody(slope);
    world->weapons.barricadeStock = 2;
    EXPECT_FALSE(world->placeBarricade());
    EXPECT_TRUE(messageShown("NO ENTRA ACA"));
    // A refused placement must not use up stock.
    EXPECT_EQ(world->weapons.barricadeStock, 2);
    // The slope has to go before the second try, which then succeeds on the same spot with the
    // same view.
    world->physics.removeBody(slopeBody);
    world->feedback.hudMessages.clear();
    ASSERT_TRUE(world->placeBarricade());
    EXPECT_EQ(world->weapons.barricadeStock, 1);
    ASSERT_EQ(world->objectDamage.barricades.size(), 1u);
    EXPECT_EQ(world->objectDamage.barricades[0]->health, 100.0f);
    EXPECT_TRUE(heard(Sfx::wood_hit));

    auto emplacement = std::make_unique<Turret>();
    // Put in first, so it is the oldest turret in the list. It must survive all the same, since
    // the limit of two concerns the turrets the player placed.
    emplacement->emplacement = true;
    world->weaponSide.turrets.push_back(std::move(emplacement));
    // Raw pointers to the turrets' objects, kept because the first turret leaves the list. Its
    // object must still be readable afterwards to check its destroyed flag.
    std::vector<VoxelObject*> placed;
    for (int i = 0; i < 3; ++i) {
        // Placing starts a wait of 25 s, which would refuse the next turret in this loop.
        world->weapons.turretCooldown = 0.0f;
        world->player.yaw += 1.6f;  // a fresh spot each time, not on the last turret
        ASSERT_TRUE(world->placeTurret()) << "turret " << i + 1;
        placed.push_back(world->weaponSide.turrets.back()->object);
        EXPECT_EQ(world->weaponSide.turrets.back()->ammo, 180);
    }
    EXPECT_EQ(world->weapons.turretCooldown, 25.0f);
    int own = 0, emplacements = 0;
    // The conditional picks which of the two counters is raised.
    for (const auto& t : world->weaponSide.turrets) (t->emplacement ? emplacements : own) += 1;
    EXPECT_EQ(own, 2);
    EXPECT_EQ(emplacements, 1);
    EXPECT_TRUE(placed[0]->destroyed);
    EXPECT_FALSE(placed[1]->destroyed);
    EXPECT_TRUE(messageShown("TORRETA LISTA"));

    // The next turret waits its 25 s out, second for second.
    run(60);
    // Sixty steps make one second, so 25 s must have come down to 24.
    EXPECT_NEAR(world->weapons.turretCooldown, 24.0f, 1e-3f);
}

TEST_F(BlastWorld, AFastZombieBreaksABarricadeWithMoreBlows) {
    world->weapons.barricadeStock = 1;
    ASSERT_TRUE(world->placeBarricade());
    VoxelObject& barricade = *world->objectDamage.barricades[0];
    Person& zombie = spawnAt(P + glm::vec3(0.0f, 0.02f, -3.0f), -1, true, 1);
    int blows = 0;
    // At 8 a blow, 100 health lasts 12.5 blows and so 13; at 5 a blow it lasts 20. The limit of 40
    // stops the loop if the blows do no damage.
    while (!barricade.destroyed && blows < 40) {
        world->hitBarricade(barricade, zombie);
        ++blows;
    }
    // The reference taken before the blows is still read here, so breaking a barricade must mark
    // its object as destroyed without freeing it at once.
    EXPECT_TRUE(barricade.destroyed);
    EXPECT_GE(blows, 13) << "5 to 8 a blow from 100";
    EXPECT_LE(blows, 20);
    EXPECT_EQ(world->blastCounters.barricadesBroken, 1);
    EXPECT_TRUE(messageShown("ROMPIERON UNA BARRICADA"));
}

TEST(PlacedModels, TheBarricadeAndTurretFillTheirGrids) {
    VoxelModel barricade;
    buildBarricadeModel(barricade);
    EXPECT_EQ(barricade.nx, 32);
    // Nail and post share the column x = 3 but differ in depth: the nail is in the front layer z =
    // 0, the post behind it at z = 1.
    EXPECT_EQ(barricade.voxels[size_t(barricade.index(3, 4, 0))].material, MatMetal) << "a nail";
    EXPECT_EQ(barricade.voxels[size_t(barricade.index(3, 0, 1))].material, MatWood) << "a post";
    EXPECT_FALSE(barricade.voxels[size_t(barricade.index(10, 0, 0))].solid()) << "below the lowest plank";
    VoxelModel turret;
    buildTurretModel(turret);
    EXPECT_EQ(turret.ny, 12);
    // The grid is 12 high, so y = 11 is its top layer; a solid cell there shows that the model
    // uses the full height.
    EXPECT_TRUE(turret.voxels[size_t(turret.index(5, 11, 5))].solid()) << "the column's top";
    EXPECT_TRUE(turret.voxels[size_t(turret.index(2, 10, 2))].solid()) << "the gun plate's corner";
}
