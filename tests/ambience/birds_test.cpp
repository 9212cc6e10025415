// Birds on a headless World: where a flock settles, how it takes off from a
// scare, how it climbs and flies away, and when it is gone.
#include <cmath>

#include "world/world_test_support.h"

// Places hand-built flocks straight into the World's bird list, scares them or lets frames run,
// and reads back what the bird step did to them. The long spawn timer set before each test keeps
// that list under the test's control, so indices and references into it stay meaningful. Tests of
// settling put the timer to zero or ask for a flock directly. Scares arrive as a direct call, as a
// noise, or from the player standing near.
class BirdWorld : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->birds.flocks.clear();
        world->birds.spawnTimer = 1000.0f;  // no flock settles on its own
    }
    // A perched flock of `n` birds around the point.
    BirdFlock& perch(const glm::vec3& centre, int n = 8) {
        BirdFlock flock;
        flock.centre = centre;
        for (int i = 0; i < n; ++i) {
            Bird bird;
            // The row starts at the centre and runs along +x, so eight birds reach 1.4 m to one
            // side of it.
            bird.position = centre + glm::vec3(0.2f * float(i), 0.0f, 0.0f);
            bird.peckTimer = 1.0f;
            flock.birds.push_back(bird);
        }
        world->birds.flocks.push_back(flock);
        return world->birds.flocks.back();
    }
    // The flock must hold at least one bird, as the sum is divided by their number.
    glm::vec3 meanVelocity(const BirdFlock& flock) const {
        glm::vec3 sum(0.0f);
        for (const Bird& bird : flock.birds) sum += bird.velocity;
        return sum / float(flock.birds.size());
    }
    // Forty metres lies well outside the 5 m at which the player scares a perched flock.
    glm::vec3 far() const { return world->playerPosition() + glm::vec3(40.0f, 0.0f, 0.0f); }
};

TEST_F(BirdWorld, OnASmallMapFlocksSettleFifteenMetresFromThePlayer) {
    world->scenario.halfMapSize = 17.0f;
    const glm::vec3 p = world->playerPosition();
    int settled = 0;
    // An attempt may find no place, so up to 200 are made for 20 flocks; running out fails the
    // count at the end instead of looping forever.
    for (int i = 0; i < 200 && settled < 20; ++i) {
        world->birds.flocks.clear();
        if (!world->trySpawnBirdFlock()) continue;
        ++settled;
        const BirdFlock& flock = world->birds.flocks.front();
        const float r = glm::length(glm::vec2(flock.centre.x - p.x, flock.centre.z - p.z));
        EXPECT_GE(r, 15.0f - 1e-3f);
        EXPECT_LT(r, 16.0f);
        EXPECT_LE(std::abs(flock.centre.x), 17.0f);
        EXPECT_LE(std::abs(flock.centre.z), 17.0f);
        EXPECT_GE(flock.birds.size(), 6u);
        EXPECT_LE(flock.birds.size(), 12u);
        EXPECT_FALSE(flock.flying);
    }
    EXPECT_EQ(settled, 20);
}

TEST_F(BirdWorld, NoFlockSettlesOverWaterNorIndoorsNorBehindTheMenu) {
    struct Case {
        const char* name;
        int mapKind;
        bool sea, menu;
    };
    const Case cases[] = {
        {"all water", 2, true, false},
        {"indoor map", 12, false, false},
        {"menu scene", 2, false, true},
    };
    for (const Case& c : cases) {
        world->birds.flocks.clear();
        world->scenario.mapKind = c.mapKind;
        world->scenario.menuScene = c.menu;
        if (c.sea) world->water.setupOpenSea(50.0f, 60.0f, 0.0f, 0.0f);
        for (int i = 0; i < 5; ++i) {
            // An expired timer before each frame gives every case five chances to settle a flock.
            world->birds.spawnTimer = 0.0f;
            run(1);
        }
        EXPECT_TRUE(world->birds.flocks.empty()) << c.name;
        EXPECT_GT(world->birds.spawnTimer, -1.0f) << c.name << ": the timer still runs";
    }
}

TEST_F(BirdWorld, AScareOverTheCentreSendsTheFlockAlongXAndAwayElsewhere) {
    struct Case {
        glm::vec3 from;
        glm::vec3 direction;
    };
    const glm::vec3 c = far();
    // Flight is the level direction from the scare to the centre: a scare 2 m toward +z gives (0,
    // 0, -2), or -z at unit length. Straight overhead there is none to take, so +x stands in. The
    // second case is about 0.07 m off across, and its 3 m of height doesn't count toward the
    // direction.
    const Case cases[] = {
        {c, {1.0f, 0.0f, 0.0f}},
        {c + glm::vec3(0.05f, 3.0f, 0.05f), {1.0f, 0.0f, 0.0f}},  // within 0.1 m across
        {c + glm::vec3(0.0f, 0.0f, 2.0f), {0.0f, 0.0f, -1.0f}},
        {c + glm::vec3(-3.0f, 0.0f, 0.0f), {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& k : cases) {
        world->birds.flocks.clear();
        perch(c);
        world->scareBirds(k.from, 5.0f);
        const BirdFlock& flock = world->birds.flocks.front();
        ASSERT_TRUE(flock.flying);
        EXPECT_NEAR(glm::length(flock.direction - k.direction), 0.0f, 1e-4f);
        for (const Bird& bird : flock.birds) EXPECT_GT(bird.velocity.y, 0.0f) << "a burst upward";
    }
    world->birds.flocks.clear();
    perch(c);
    // Reach is measured to the flock's centre: the last bird, 1.4 m along +x, is 4.6 m from this
    // scare, inside the 5 m, yet the flock stays.
    world->scareBirds(c + glm::vec3(6.0f, 0.0f, 0.0f), 5.0f);
    EXPECT_FALSE(world->birds.flocks.front().flying) << "out of the scare's reach";
}

TEST_F(BirdWorld, AScaredFlockClimbsFastForTwoSecondsThenSlowlyAtNineMetresASecond) {
    perch(far());
    world->scareBirds(far() - glm::vec3(1.0f, 0.0f, 0.0f), 5.0f);
    const BirdFlock& flock = world->birds.flocks.front();
    // Stops just short of two seconds, while the fast climb still holds.
    run(115);  // 1.92 s
    glm::vec3 v = meanVelocity(flock);
    EXPECT_NEAR(v.y, 4.0f, 0.4f);
    run(240);  // 5.92 s
    v = meanVelocity(flock);
    EXPECT_NEAR(v.y, 1.2f, 0.1f);
    EXPECT_NEAR(v.x, 9.0f, 1.6f);
    EXPECT_NEAR(flock.flightTime, 355.0f * kFrame, 1e-3f);
}

TEST_F(BirdWorld, FlyingFlocksIgnoreScaresAndAPlayerNearbyScaresAPerchedOne) {
    perch(far());
    world->scareBirds(far() - glm::vec3(1.0f, 0.0f, 0.0f), 5.0f);
    run(30);
    const BirdFlock& flock = world->birds.flocks.front();
    const glm::vec3 direction = flock.direction;
    const float time = flock.flightTime;
    // From +z and with a wide reach, this would turn a perched flock toward -z.
    world->scareBirds(far() + glm::vec3(0.0f, 0.0f, 1.0f), 50.0f);
    EXPECT_EQ(flock.direction, direction);
    EXPECT_EQ(flock.flightTime, time);

    world->birds.flocks.clear();
    const glm::vec3 p = world->playerPosition();
    // The straight distance is about 6.4 m, so this flock flies because x and z are each compared
    // with 5 m; a round reach would leave it perched.
    perch(p + glm::vec3(4.5f, 0.0f, -4.5f));  // within 5 m in x and z
    perch(p + glm::vec3(5.5f, 0.0f, 0.0f));
    run(1);
    EXPECT_TRUE(world->birds.flocks[0].flying);
    EXPECT_FALSE(world->birds.flocks[1].flying);
    EXPECT_EQ(world->countBirds(true), 8);
    EXPECT_EQ(world->countBirds(false), 8);
}

TEST_F(BirdWorld, AFlockIsGoneTwelveSecondsAfterTakeOffAndTheLastTakesItsSlot) {
    const glm::vec3 c = far();
    // Flocks of 6, 7 and 9 birds can be told apart by size after they change slots.
    perch(c, 6);
    perch(c + glm::vec3(10.0f, 0.0f, 0.0f), 7);
    perch(c + glm::vec3(20.0f, 0.0f, 0.0f), 9);
    world->scareBirds(c, 1.0f);
    // Half a frame short of twelve seconds, so the next frame carries the flock past the limit.
    world->birds.flocks[0].flightTime = 12.0f - 0.5f * kFrame;
    run(1);
    ASSERT_EQ(world->birds.flocks.size(), 2u);
    // The flock of nine moved from the end into slot 0 and the seven stayed put, so removal
    // doesn't keep the list's order.
    EXPECT_EQ(world->birds.flocks[0].birds.size(), 9u);
    EXPECT_EQ(world->birds.flocks[1].birds.size(), 7u);

    glm::vec3 first;
    ASSERT_TRUE(world->firstFlockPosition(first));
    EXPECT_EQ(first, c + glm::vec3(20.0f, 0.0f, 0.0f));
    // Four boxes a bird.
    EXPECT_EQ(world->birds.instances.size(), 4u * 16u);
}

TEST_F(BirdWorld, AShotScaresTheFlocksAroundIt) {
    perch(far());
    world->emitNoise(far() + glm::vec3(0.0f, 0.0f, 8.0f), 10.0f);
    EXPECT_TRUE(world->birds.flocks.front().flying);
}
