// Shots against the sea monster on the ocean map: the path against the head and
// body spheres, what a hit does by state, and the groan's pace under rapid fire.
#include <glm/geometric.hpp>

#include "ocean/Leviathan.h"
#include "world/world_test_support.h"

namespace {

class LeviathanShots : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->scenario.mapKind = 21;
        world->generateMap();
        // Out of its lair: level, head at (0, 300, 0) swimming along +z, the body
        // trailing back along -z.
        Leviathan& m = monster();
        m.state = LeviathanState::Far;
        m.timer = 20.0f;
        m.groanTimer = 0.0f;
        m.head = glm::vec3(0.0f, 300.0f, 0.0f);
        m.dir = glm::vec3(0.0f, 0.0f, 1.0f);
        m.right = glm::vec3(1.0f, 0.0f, 0.0f);
        m.swimPhase = 0.0f;
        buildStraightSpine(m.spine, m.head, m.dir);
        updateLeviathanBody(m);
    }
    Leviathan& monster() { return leviathanState(*world); }
    void shoot(const glm::vec3& from, const glm::vec3& to) { world->shootLeviathan(from, to); }
};

// The head sphere: centre (0, 300, 3), radius 3.6.
TEST_F(LeviathanShots, APathThatOnlyGrazesMissesAndOneJustInsideHits) {
    struct Case {
        float x;
        int hits;
    };
    for (const Case c : {Case{3.6f, 0}, Case{3.5f, 1}, Case{-3.6f, 0}, Case{0.0f, 1}}) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x);
        monster().hits = 0;
        shoot(glm::vec3(c.x, 330.0f, 3.0f), glm::vec3(c.x, 280.0f, 3.0f));
        EXPECT_EQ(monster().hits, c.hits);
    }
}

TEST_F(LeviathanShots, AShotDownTheWholeBodyCountsOnceAndBleedsAtTheFirstSphereAlongIt) {
    shoot(glm::vec3(0.0f, 300.0f, -40.0f), glm::vec3(0.0f, 300.0f, 20.0f));
    EXPECT_EQ(monster().hits, 1);
    // The nearest segment to the shooter lies about 40 m back; the head, last
    // along the path, is left clean.
    EXPECT_GT(world->water.bloodAt(glm::vec3(0.0f, 420.0f, -39.5f)), 0.0f);
    EXPECT_EQ(world->water.bloodAt(glm::vec3(0.0f, 420.0f, 3.0f)), 0.0f);

    // A shot starting inside the head bleeds at its start.
    shoot(glm::vec3(1.0f, 300.0f, 3.0f), glm::vec3(30.0f, 300.0f, 3.0f));
    EXPECT_EQ(monster().hits, 2);
    EXPECT_GT(world->water.bloodAt(glm::vec3(1.0f, 420.0f, 3.0f)), 0.0f);
}

TEST_F(LeviathanShots, AHitHurriesItOnOnlyWhileRoamingOrCirclingAndAStalkerIgnoresShots) {
    struct Case {
        LeviathanState state;
        int hits;
        float timer, stateTime;
    };
    const Case cases[] = {
        {LeviathanState::Far, 1, 1.5f, 4.0f},
        {LeviathanState::Circle, 1, 20.0f, 6.5f},
        {LeviathanState::Pass, 1, 20.0f, 4.0f},
        {LeviathanState::Ram, 1, 20.0f, 4.0f},
        {LeviathanState::Stalk, 0, 20.0f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << int(c.state));
        Leviathan& m = monster();
        m.state = c.state;
        m.hits = 0;
        m.timer = 20.0f;
        m.stateTime = 4.0f;
        m.sonarTime = 5.0f;  // even one showing on the sonar
        shoot(glm::vec3(0.0f, 330.0f, 3.0f), glm::vec3(0.0f, 280.0f, 3.0f));
        EXPECT_EQ(m.hits, c.hits);
        EXPECT_FLOAT_EQ(m.timer, c.timer);
        EXPECT_FLOAT_EQ(m.stateTime, c.stateTime);
    }
    // Nothing either without a sea or without a monster.
    const int before = monster().hits;
    monster().state = LeviathanState::Far;
    monster().active = false;
    shoot(glm::vec3(0.0f, 330.0f, 3.0f), glm::vec3(0.0f, 280.0f, 3.0f));
    monster().active = true;
    world->water.clear();
    shoot(glm::vec3(0.0f, 330.0f, 3.0f), glm::vec3(0.0f, 280.0f, 3.0f));
    EXPECT_EQ(monster().hits, before);
}

TEST_F(LeviathanShots, RapidFireCountsEveryHitButGroansAtMostEveryThreeSeconds) {
    Leviathan& m = monster();
    shoot(glm::vec3(0.0f, 330.0f, 3.0f), glm::vec3(0.0f, 280.0f, 3.0f));
    EXPECT_FLOAT_EQ(m.groanTimer, 9.0f);
    m.groanTimer = 6.1f;  // 2.9 s later: no new groan
    shoot(glm::vec3(0.0f, 330.0f, 3.0f), glm::vec3(0.0f, 280.0f, 3.0f));
    EXPECT_FLOAT_EQ(m.groanTimer, 6.1f);
    m.groanTimer = 5.9f;  // past 3 s: it groans again
    shoot(glm::vec3(0.0f, 330.0f, 3.0f), glm::vec3(0.0f, 280.0f, 3.0f));
    EXPECT_FLOAT_EQ(m.groanTimer, 9.0f);
    EXPECT_EQ(m.hits, 3);
}

}  // namespace
