// Crushing by falling fragments: the blow by mass and speed as a pure rule, and
// on the World the landing thuds, the strikes on people and the player, the
// cooldown, the credit, and the fragments that no longer hurt.
#include "structure_fixture.h"

namespace {

class Crushing : public StructureWorld {
protected:
    // A fragment of `voxels` terrain-sized voxels at the point, moving at `velocity`.
    VoxelObject& fragment(int voxels, const glm::vec3& at, const glm::vec3& velocity, bool playerCaused = false) {
        VoxelObject& o = add(objecttest::block(voxels, 1, 1, MatConcrete, 0.25f), at);
        o.loosePiece = true;
        o.crushes = true;
        o.playerCaused = playerCaused;
        world->physics.setLinearVelocity(o.body, velocity);
        return o;
    }
    glm::vec3 playerBody() const { return world->playerPosition() + glm::vec3(0.0f, 0.9f, 0.0f); }
    const CrushTally& tally() const { return world->structures.crushes; }
};

}  // namespace

TEST(CrushBlow, TheBlowGrowsWithMomentum) {
    struct Case {
        int voxels;
        float speed;
        bool strikes;
        float momentum, blunt;
        bool carves, kills;
        float playerDamage;
    };
    const Case cases[] = {
        {10, 1.0f, false, 296.875f, 0.4f, false, false, 8.0f},
        {10, 3.0f, true, 890.625f, 0.59375f, false, false, 14.84375f},
        {50, 5.0f, true, 7421.875f, 2.0f, true, true, 120.0f},
        {3, 2.5f, false, 222.65625f, 0.4f, false, false, 8.0f},  // too light
        {20, 4.0f, true, 2375.0f, 1.58333f, true, false, 39.58333f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voxels * 100 + int(c.speed));
        const CrushBlow b = crushBlow(c.voxels, 0.25f, c.speed);
        EXPECT_EQ(b.strikes, c.strikes);
        EXPECT_NEAR(b.momentum, c.momentum, 0.01f);
        EXPECT_NEAR(b.blunt, c.blunt, 1e-3f);
        EXPECT_EQ(b.carves, c.carves);
        EXPECT_EQ(b.kills, c.kills);
        EXPECT_NEAR(b.playerDamage, c.playerDamage, 1e-3f);
        EXPECT_NEAR(b.impulse, std::min(120.0f, c.momentum * 0.05f), 1e-3f);
    }
    EXPECT_NEAR(crushBlow(20, 0.25f, 4.0f).carveRadius, 0.22f, 1e-6f);
    EXPECT_NEAR(crushBlow(14, 0.25f, 4.0f).carveRadius, 14.0f * 29.6875f * 4.0f / 9000.0f, 1e-5f);
    EXPECT_FALSE(landsWithThud(5.0f, 1.0f, 59.375f));
    EXPECT_TRUE(landsWithThud(5.0f, 1.0f, 89.0625f));
    EXPECT_FALSE(landsWithThud(3.5f, 0.0f, 500.0f));
}

TEST_F(Crushing, LandingFragmentsThudAtMostThreeTimesAFrameAndOnlyWhenHeavyEnough) {
    VoxelObject& light = fragment(2, glm::vec3(-5.0f, 3.0f, -5.0f), glm::vec3(0.0f));
    light.lastSpeed = 6.0f;
    world->crushUnderFragments(kFrame);
    EXPECT_EQ(heardCount(Sfx::rubble_hit), 0);
    EXPECT_FLOAT_EQ(light.lastSpeed, 0.0f);

    for (int i = 0; i < 5; ++i) fragment(3, glm::vec3(-5.0f + float(i), 3.0f, 0.0f), glm::vec3(0.0f)).lastSpeed = 6.0f;
    world->structures.crashSoundsThisFrame = 0;
    world->crushUnderFragments(kFrame);
    EXPECT_EQ(heardCount(Sfx::rubble_hit), 3);
    EXPECT_EQ(world->structures.crashSoundsThisFrame, 3);
    EXPECT_EQ(world->particleCount(), 3 * 6);
    EXPECT_NEAR(heard.back().volume, 0.25f + 89.0625f / 1500.0f, 1e-4f);
}

TEST_F(Crushing, AStrikeOnThePlayerCreditsTheCauserAndWaitsBeforeTheNext) {
    for (const bool playerCaused : {false, true}) {
        SCOPED_TRACE(playerCaused);
        VoxelObject& slab = fragment(10, playerBody(), glm::vec3(0.0f, -3.0f, 0.0f), playerCaused);
        world->crushUnderFragments(kFrame);
        EXPECT_EQ(tally().playerStruck, 1);
        EXPECT_EQ(tally().lastSource, playerCaused ? kDebrisDamageSource : -1);
        EXPECT_FLOAT_EQ(slab.crushCooldown, 0.4f);
        EXPECT_EQ(world->weapons.damageSource, -1) << "restored";
        for (int i = 0; i < 3; ++i) world->crushUnderFragments(0.1f);
        EXPECT_EQ(tally().playerStruck, 1) << "within 0.4 s";
        world->crushUnderFragments(0.11f);
        EXPECT_EQ(tally().playerStruck, 2);
        world->destroyObject(slab);
        world->purgeRemovedObjects();
        world->structures.crushes = CrushTally{};
    }
}

TEST_F(Crushing, FragmentsTooOldTooSlowOrNotCrushingHurtNobody) {
    VoxelObject& old = fragment(10, playerBody(), glm::vec3(0.0f, -3.0f, 0.0f));
    old.age = 20.5f;
    VoxelObject& slow = fragment(10, playerBody(), glm::vec3(0.0f, -1.0f, 0.0f));
    VoxelObject& piece = fragment(10, playerBody(), glm::vec3(0.0f, -3.0f, 0.0f));
    piece.crushes = false;
    VoxelObject& fresh = fragment(10, playerBody(), glm::vec3(0.0f, -3.0f, 0.0f));
    fresh.crushCooldown = 0.15f;
    world->crushUnderFragments(kFrame);
    EXPECT_EQ(tally().playerStruck, 0);
    EXPECT_NEAR(fresh.crushCooldown, 0.15f - kFrame, 1e-6f);
    (void)slow;
}

TEST_F(Crushing, AFragmentStrikesTheNearestPartOfThePeopleItTouches) {
    struct Case {
        int voxels;
        float speed;
        bool dies;
    };
    for (const Case c : {Case{10, 3.0f, false}, Case{50, 5.0f, true}}) {
        SCOPED_TRACE(c.voxels);
        TearDown();
        SetUp();
        Person& victim = spawnAt(glm::vec3(-4.0f, 0.0f, -4.0f));
        Person& bystander = spawnAt(glm::vec3(4.0f, 0.0f, -4.0f));
        const glm::vec3 head = partPosition(victim, PartHead);
        fragment(c.voxels, head + glm::vec3(0.0f, 0.3f, 0.0f), glm::vec3(0.0f, -c.speed, 0.0f), true);
        world->crushUnderFragments(kFrame);
        EXPECT_EQ(tally().peopleStruck, 1);
        EXPECT_EQ(tally().lastSource, kDebrisDamageSource);
        EXPECT_GE(victim.stun, 3.0f) << "knocked down";
        EXPECT_EQ(victim.dead, c.dies);
        EXPECT_LT(bystander.stun, 1.0f);
        EXPECT_FALSE(bystander.dead);
        EXPECT_EQ(tally().playerStruck, 0);
    }
}

// The blow's push on the part it strikes: a light part (a foot, a forearm) is
// carried along with the fragment, never thrown faster than the fragment moves
// (the whole blow on a foot alone sent it at 100 m/s, through the floor), and a
// heavy one still takes the whole blow.
TEST_F(Crushing, AStruckPartIsNeverThrownFasterThanTheFragment) {
    struct Case {
        int part;
        float speed;  // of the fragment, m/s
    };
    const Case cases[] = {
        {PartLeftFoot, 5.0f}, {PartRightForearm, 5.0f}, {PartHead, 3.0f}, {PartChest, 5.0f}, {PartChest, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << " at " << c.speed << " m/s");
        TearDown();
        SetUp();
        Person& victim = spawnAt(glm::vec3(-4.0f, 0.0f, -4.0f));
        victim.die(*world);
        const BodyId body = victim.parts[size_t(c.part)]->body;
        ASSERT_TRUE(world->physics.isDynamic(body));
        world->physics.setLinearVelocity(body, glm::vec3(0.0f));
        const float mass = world->physics.mass(body);
        const CrushBlow blow = crushBlow(50, 0.25f, c.speed);
        ASSERT_TRUE(blow.strikes);
        fragment(50, partPosition(victim, c.part), glm::vec3(0.0f, -c.speed, 0.0f));
        world->crushUnderFragments(kFrame);
        ASSERT_EQ(tally().peopleStruck, 1);

        const glm::vec3 v = world->physics.linearVelocity(body);
        EXPECT_LE(glm::length(v), c.speed * 1.001f);
        EXPECT_LT(v.y, 0.0f) << "pushed the way the fragment moves";
        // A part heavy enough for the whole blow takes all of it.
        if (blow.impulse < mass * c.speed) {
            EXPECT_NEAR(glm::length(v), blow.impulse / mass, 0.05f);
        }
    }
}

// The whole road: a slab of floor breaks off 2.5 m over a man and falls on him
// under the physics. He is struck (knocked down at least) as it lands, and the
// fragment ends up lying on or beside him, not hanging over him.
TEST_F(Crushing, ASlabFallingOnAManStrikesHim) {
    Person& man = spawnAt(glm::vec3(0.0f, 0.0f, 0.0f));
    tick(30);
    // 1.5 m square of concrete, 0.25 m thick, centred over him at 2.5 m.
    build(glm::ivec3(29, 10, 29), glm::ivec3(34, 10, 34), MatConcrete);
    world->fractureCells(cellsOf(glm::ivec3(29, 10, 29), glm::ivec3(34, 10, 34)), 90, std::nullopt, 0.0f, false, 160);
    ASSERT_EQ(fragments(), 1);
    for (int i = 0; i < 90 && tally().peopleStruck == 0; ++i) run(1);
    EXPECT_EQ(tally().peopleStruck, 1);
    EXPECT_TRUE(man.dead || man.stun >= 2.5f) << "knocked down";
    run(60);
    for (const VoxelObjectPtr& o : world->objects)
        if (o && !o->destroyed && o->crushes) {
            EXPECT_LT(world->physics.bodyPosition(o->body).y, 1.2f);
        }
}
