// Shots against the sea monster on the ocean map: the path against the head and
// body spheres, what a hit does by state, and the groan's pace under rapid fire.
#include <glm/geometric.hpp>

#include <cmath>
#include <utility>
#include <vector>

#include "ocean/Leviathan.h"
#include "render/Mesh.h"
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

namespace {

// The drawing, on the same body the shots aim at.
TEST(LeviathanDrawing, AboutThreeHundredBoxesOutOfItsLairAndNoneWhileStalkingOrFar) {
    Leviathan m;
    m.active = true;
    m.state = LeviathanState::Far;
    m.head = glm::vec3(0.0f, 400.0f, 0.0f);
    buildStraightSpine(m.spine, m.head, m.dir);
    updateLeviathanBody(m);
    std::vector<ModelInstance> boxes;
    appendLeviathanBoxes(m, glm::vec3(0.0f, 421.0f, 30.0f), 0.0f, boxes);
    EXPECT_GE(boxes.size(), 274u);
    EXPECT_LE(boxes.size(), 300u);
    for (const ModelInstance& box : boxes) ASSERT_TRUE(box.color.a == 1.0f || box.color.a == 3.0f);

    struct Case {
        const char* name;
        LeviathanState state;
        glm::vec3 eye;
    };
    for (const Case& c : {Case{"stalking close by", LeviathanState::Stalk, {0.0f, 400.0f, 20.0f}},
                          Case{"260 m away", LeviathanState::Far, {260.0f, 400.0f, 0.0f}}}) {
        SCOPED_TRACE(c.name);
        m.state = c.state;
        boxes.clear();
        appendLeviathanBoxes(m, c.eye, 0.0f, boxes);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST(LeviathanDrawing, OpenJawsLiftTheUpperAndDropTheLower) {
    Leviathan m;
    m.active = true;
    m.state = LeviathanState::Ram;
    m.head = glm::vec3(0.0f, 400.0f, 0.0f);
    buildStraightSpine(m.spine, m.head, m.dir);
    updateLeviathanBody(m);
    auto snoutBoxes = [&](float jaw) {
        m.jaw = jaw;
        std::vector<ModelInstance> boxes;
        appendLeviathanBoxes(m, glm::vec3(0.0f, 421.0f, 30.0f), 0.0f, boxes);
        // The upper jaw's snout tip (the twelfth box) and the lower jaw's skin (the fourteenth).
        return std::pair<glm::vec3, glm::vec3>(glm::vec3(boxes[11].model[3]), glm::vec3(boxes[13].model[3]));
    };
    const auto [upperShut, lowerShut] = snoutBoxes(0.0f);
    EXPECT_NEAR(upperShut.y, 401.0f, 1e-3f);  // (0, 1, 9.1) in the head's frame
    EXPECT_NEAR(upperShut.z, 9.1f, 1e-3f);
    const auto [upperOpen, lowerOpen] = snoutBoxes(1.0f);
    // Hinged 0.8 m behind the head's centre: 0.42 rad up, 0.95 rad down.
    const glm::vec2 up = glm::vec2(upperShut.z + 0.8f, upperShut.y - 400.0f);
    const float upAngle = std::atan2(upperOpen.y - 400.0f, upperOpen.z + 0.8f) - std::atan2(up.y, up.x);
    EXPECT_NEAR(upAngle, 0.42f, 1e-3f);
    const float downAngle = std::atan2(lowerOpen.y - 400.0f, lowerOpen.z + 0.8f) -
                            std::atan2(lowerShut.y - 400.0f, lowerShut.z + 0.8f);
    EXPECT_NEAR(downAngle, -0.95f, 1e-3f);
}

}  // namespace
