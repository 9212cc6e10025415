// The abomination: its model for a seed, and its rules over headless runs on
// the flat test map (one boss at a time, the slam, death by lost voxels or a
// lost heart, the step it will not climb, a dead player).
#include <algorithm>
#include <set>

#include "people/Undead.h"
#include "people_test_support.h"
#include "voxel/Materials.h"

namespace {

// Fixture for the tests that need a living boss. Spawn points and distances are taken from `feet`,
// the player's place after set-up, and the player is made invulnerable so that a long run of slams
// does not end the fight.
class Boss : public PeopleWorld {
protected:
    void SetUp() override {
        // Read before the base set-up, so any draws or seeding done there are undone as well.
        savedRandom = rng();  // given back afterwards: later tests draw as before
        PeopleWorld::SetUp();
        world->selfTest.playerInvulnerable = true;
        feet = world->playerPosition();
    }
    void TearDown() override {
        PeopleWorld::TearDown();
        // Put back after the base teardown, so that nothing drawn there leaks into later tests.
        rng() = savedRandom;
    }
    uint64_t savedRandom = 0;
    Abomination& boss() { return world->abomination; }
    // Frames with the player kept where it stands.
    void hold(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Reset before every update, so a push from a slam cannot add up over frames and carry
            // the player out of reach.
            world->player.character->setPosition(feet);
            world->player.velocity = glm::vec3(0.0f);
            world->update(kFrame, PlayerInput{});
        }
    }
    // Measured over the ground only and from the fixed `feet`, not from where the player is after
    // the last update.
    float bossDistance() const {
        const glm::vec3 d = world->abomination.position - feet;
        return glm::length(glm::vec2(d.x, d.z));
    }
    // Empties `count` solid cells of the body that are not of `keep`'s
    // material (or only of material `only` when given), as shots would.
    void carve(int count, int only = -1) {
        VoxelObject& body = *boss().body;
        for (Voxel& v : body.model.voxels) {
            if (count == 0) break;
            // Without `only`, heart cells are passed over, so a loss meant for the body cannot
            // kill through the heart instead.
            if (!v.solid() || (only >= 0 && v.material != only) || (only < 0 && v.material == MatHeart)) continue;
            v = Voxel{};
            --count;
            // The cells are cleared directly in the grid, so the count has to be lowered by hand
            // to stay equal to what is left.
            --body.solidCount;
        }
    }
    int heartCells() const {
        int n = 0;
        for (const Voxel& v : world->abomination.body->model.voxels) n += v.material == MatHeart;
        return n;
    }
    glm::vec3 feet{0.0f};
};

}  // namespace

TEST(AbominationModel, ASeedGivesOneGridWithEveryMaterial) {
    VoxelModel a, b, c;
    buildAbominationModel(a, 1234);
    buildAbominationModel(b, 1234);
    buildAbominationModel(c, 98765);
    EXPECT_EQ(a.nx, 26);
    EXPECT_EQ(a.ny, 34);
    EXPECT_EQ(a.nz, 18);
    EXPECT_FLOAT_EQ(a.voxelSize, 0.08f);
    EXPECT_TRUE(a.voxels == b.voxels);
    EXPECT_FALSE(a.voxels == c.voxels);

    // Two seeds are checked, so the rules below do not rest on one lucky grid.
    for (const VoxelModel* m : {&a, &c}) {
        std::set<int> found;
        for (const Voxel& v : m->voxels)
            if (v.solid()) found.insert(v.material);
        for (const int material : {MatFlesh, MatSkin, MatBone, MatPus, MatHeart, MatBrain, MatGuts, MatEye})
            EXPECT_TRUE(found.count(material)) << materialName(material);
        int eyes = 0;
        for (const Voxel& v : m->voxels) eyes += v.material == MatEye;
        // Together with the fixed positions checked next, this leaves no room for a stray eye cell
        // elsewhere.
        EXPECT_EQ(eyes, 2);
        for (const int x : {kAbominationEyeLeftX, kAbominationEyeRightX}) {
            const Voxel& eye = m->voxels[size_t(m->index(x, kAbominationEyeY, kAbominationEyeZ))];
            EXPECT_EQ(eye.material, MatEye);
            EXPECT_EQ(eye.r, 255);
        }
        // Spines only on the back.
        for (int x = 0; x < m->nx; ++x)
            for (int y = 0; y < m->ny; ++y)
                for (int z = 0; z < 13; ++z) EXPECT_NE(m->voxels[size_t(m->index(x, y, z))].material, MatBone);
    }
}

TEST(AbominationRules, SlamDamageIsARuleOfTheDistance) {
    struct Case {
        float distance, damage;
    };
    // Both limits belong to the nearer band: 1.8 m still costs 40 and 1.81 m costs 22, while 3.6 m
    // costs 22 and 3.61 m nothing.
    for (const Case c : {Case{0.0f, 40.0f}, Case{1.8f, 40.0f}, Case{1.81f, 22.0f}, Case{3.6f, 22.0f}, Case{3.61f, 0.0f},
                         Case{10.0f, 0.0f}})
        EXPECT_FLOAT_EQ(abominationSlamDamage(c.distance), c.damage) << c.distance;
}

TEST_F(Boss, OneAtATimeAndASecondSpawnIsSilent) {
    ASSERT_TRUE(world->spawnAbomination(feet + glm::vec3(0.0f, 0.0f, -14.0f)));
    EXPECT_TRUE(world->abominationAlive());
    EXPECT_FLOAT_EQ(world->abominationHealthFraction(), 1.0f);
    EXPECT_GT(boss().voxelsAtSpawn, 5000);
    EXPECT_GT(boss().heartVoxelsAtSpawn, 20);
    EXPECT_EQ(boss().voxelsAtSpawn, boss().body->solidCount);
    // While it lives, the body is not dynamic; death is what turns it over to the physics.
    EXPECT_FALSE(world->physics.isDynamic(boss().body->body));
    // Taken after the first spawn, so the refused one must add neither a message nor an object.
    const size_t notes = world->feedback.hudMessages.size();
    const size_t objects = world->objects.size();
    EXPECT_FALSE(world->spawnAbomination(feet + glm::vec3(3.0f, 0.0f, -10.0f)));
    EXPECT_EQ(world->feedback.hudMessages.size(), notes);
    EXPECT_EQ(world->objects.size(), objects);

    // Refused in the menu scene too.
    world->resetBoss();
    // The boss was reset just before, so a refusal here can only come from the menu scene and not
    // from the one-at-a-time rule.
    world->scenario.menuScene = true;
    EXPECT_FALSE(world->spawnAbomination(feet + glm::vec3(0.0f, 0.0f, -14.0f)));
}

TEST_F(Boss, ItClosesInAndSlamsOncePerCycle) {
    ASSERT_TRUE(world->spawnAbomination(feet + glm::vec3(0.0f, 0.0f, -8.0f)));
    const float start = bossDistance();
    int cycles = 0;
    bool slamming = false;
    for (int i = 0; i < 60 * 14; ++i) {
        hold(1);
        const bool now = boss().slamTime >= 0.0f;
        // `slamTime` is negative outside a slam, so the step from slamming to not slamming marks
        // one finished cycle. The hits must equal the cycles at that moment: after the second slam
        // exactly 2, so a miss fails as surely as a double hit.
        if (slamming && !now) {
            ++cycles;
            EXPECT_EQ(boss().slamHits, cycles) << "one hit per cycle";
        }
        slamming = now;
    }
    // 3.2 m lies inside the 3.6 m reach of the slam.
    EXPECT_LT(bossDistance(), std::min(start, 3.2f));
    EXPECT_GE(cycles, 2);
    EXPECT_TRUE(world->abominationAlive());
}

TEST_F(Boss, ItDiesOfLostVoxelsOrALostHeartAtFullHealth) {
    struct Case {
        const char* name;
        float share;  // of the body or of the heart
        bool heart;
        bool dies;
    };
    // Each pair brackets a limit: the body's lies between 21 and 23 percent lost, the heart's
    // between 35 and 41.
    const Case cases[] = {
        {"21 % of the body", 0.21f, false, false},
        {"23 % of the body", 0.23f, false, true},
        {"35 % of the heart", 0.35f, true, false},
        {"41 % of the heart", 0.41f, true, true},
    };
    for (const Case& c : cases) {
        // Needed in each round, as a boss left from the last case would make the spawn fail.
        world->resetBoss();
        ASSERT_TRUE(world->spawnAbomination(feet + glm::vec3(0.0f, 0.0f, -14.0f))) << c.name;
        const int total = c.heart ? heartCells() : boss().voxelsAtSpawn;
        // The cast drops the fraction: 41 % of 50 heart cells is 20.5, so 20 would go.
        carve(int(c.share * float(total)), c.heart ? MatHeart : -1);
        hold(2);
        // Health is still full, so a death here comes from the lost cells alone.
        EXPECT_FLOAT_EQ(boss().health, 2000.0f) << c.name;
        EXPECT_EQ(boss().dying, c.dies) << c.name;
        if (c.dies) {
            EXPECT_TRUE(world->physics.isDynamic(boss().body->body)) << c.name;
            EXPECT_FALSE(world->abominationAlive()) << c.name;
            // 130 frames at 60 a second are about 2.17 s, just past the 2 s of the record.
            hold(130);
            EXPECT_FALSE(boss().active) << c.name << ": the record ends after 2 s";
        } else {
            // A loss too small to kill must still be noticed, which shows that the check ran.
            EXPECT_GT(boss().hurtTime, 0.0f) << c.name;
        }
    }
}

TEST_F(Boss, ItNeverClimbsAStepOfSixtyCentimetres) {
    // A ledge across its way, 3 m ahead of it.
    Terrain& t = world->terrain;
    const glm::vec3 from = feet + glm::vec3(0.0f, 0.0f, -14.0f);
    struct Case {
        float height;
        bool climbs;
    };
    for (const Case c : {Case{0.5f, true}, Case{0.75f, false}}) {
        world->resetBoss();
        // The extra centimetre puts the sample just above the ground, so `base.y` is the first
        // free row and the ledge's height counts from there.
        const glm::ivec3 base = t.worldToCell(glm::vec3(from.x, world->terrain.heightAt(from.x, from.z) + 0.01f, from.z));
        // Twelve cells make the 3 m, so a cell is 0.25 m: 0.5 m gives 2 rows and 0.75 m gives 3.
        const int rows = int(std::lround(c.height / t.voxelSize));
        for (int x = base.x - 12; x <= base.x + 12; ++x)
            for (int z = base.z + 12; z <= base.z + 30; ++z)
                for (int y = 0; y < base.y + rows; ++y) t.voxels[size_t(t.cellIndex(x, y, z))] = 1;
        const float ledgeZ = t.origin.z + float(base.z + 12) * t.voxelSize;
        ASSERT_TRUE(world->spawnAbomination(from));
        hold(60 * 4);
        // A climber must be well past the edge and a blocked boss at most 5 cm over it, so
        // stopping in between fails either case.
        if (c.climbs)
            EXPECT_GT(boss().position.z, ledgeZ + 0.5f) << c.height;
        else
            EXPECT_LT(boss().position.z, ledgeZ + 0.05f) << c.height;
        // Only the rows from `base.y` up are emptied; the fill began at row 0, and clearing that
        // far would cut a pit into the ground for the next case.
        for (int x = base.x - 12; x <= base.x + 12; ++x)
            for (int z = base.z + 12; z <= base.z + 30; ++z)
                for (int y = base.y; y < base.y + rows; ++y) t.voxels[size_t(t.cellIndex(x, y, z))] = 0;
    }
}

TEST_F(Boss, WithThePlayerDeadItNeitherWalksNorSlams) {
    // 3 m is already within slam reach, so only the player's death holds it back.
    ASSERT_TRUE(world->spawnAbomination(feet + glm::vec3(0.0f, 0.0f, -3.0f)));
    world->player.dead = true;
    const glm::vec3 start = boss().position;
    for (int i = 0; i < 60 * 4; ++i) {
        world->tick(kFrame, PlayerInput{});
        // Checked after each tick, because a slam that hit nobody would not show in `slamHits`.
        EXPECT_LT(boss().slamTime, 0.0f);
    }
    EXPECT_NEAR(glm::distance(glm::vec2(start.x, start.z), glm::vec2(boss().position.x, boss().position.z)), 0.0f, 1e-4f);
    EXPECT_EQ(boss().slamHits, 0);
}

TEST_F(Boss, ShotsLowerItsHealthAndForceACheck) {
    ASSERT_TRUE(world->spawnAbomination(feet + glm::vec3(0.0f, 0.0f, -14.0f)));
    WeaponStats rifle;
    rifle.penetration = 20.0f;
    WeaponStats blade;
    blade.melee = true;
    blade.impulse = 10.0f;
    world->shotHitsBoss(*boss().body, rifle);
    EXPECT_FLOAT_EQ(boss().health, 2000.0f - 10.0f);
    // One more than the real count, so the next update sees a difference and runs the loss check
    // though no cell is gone.
    EXPECT_EQ(boss().voxelsSeen, boss().body->solidCount + 1);
    world->shotHitsBoss(*boss().body, blade);
    EXPECT_FLOAT_EQ(boss().health, 2000.0f - 10.0f - 14.0f);
    // Shot to nothing: it dies at the next check.
    boss().health = 1.0f;
    // The rifle shot costs 10, more than the 1 health left; death itself waits for the next
    // update.
    world->shotHitsBoss(*boss().body, rifle);
    hold(1);
    EXPECT_TRUE(boss().dying);
    EXPECT_EQ(world->undead.bossKills, 1);
}
