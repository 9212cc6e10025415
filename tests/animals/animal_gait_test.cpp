// The gait on the flat test map: turning and speed limits, jumps, the ways a
// walk is blocked, and feet that stay planted.
#include <cmath>
#include <functional>
#include <string>

#include "animals/animal_test_support.h"
#include "terrain/Terrain.h"
#include "voxel/Materials.h"

class AnimalGait : public AnimalWorld {
protected:
    // Gait ticks alone: no brain, no life.
    void gaitTicks(Quadruped& a, int n) {
        for (int i = 0; i < n; ++i) a.updateGait(*world, kFrame);
    }
    void setCells(const glm::vec3& from, const glm::vec3& to, uint8_t material) {
        Terrain& t = world->terrain;
        const glm::ivec3 a = t.worldToCell(from), b = t.worldToCell(to);
        for (int x = a.x; x <= b.x; ++x)
            for (int y = a.y; y <= b.y; ++y)
                for (int z = a.z; z <= b.z; ++z)
                    if (t.isCellValid(x, y, z)) setMapVoxel(t, true, x, y, z, material);
    }
};

TEST_F(AnimalGait, TurnsSpeedCapsAndJumps) {
    sendPlayerAway();
    struct Case {
        const char* what;
        std::function<void(Quadruped&)> set;
        int ticks;
        std::function<void(const Quadruped&, const Quadruped&)> check;  // (before, after)
    };
    const float trot = deerSpecies()->trotSpeed;
    const Case cases[] = {
        {"standing turns at 1.8 rad/s", [](Quadruped& a) { a.wantedHeading = 2.5f; }, 30,
         [](const Quadruped& b, const Quadruped& a) { EXPECT_NEAR(a.heading - b.heading, 0.9f, 0.02f); }},
        {"moving turns at 3 rad/s",
         [](Quadruped& a) {
             a.speed = 1.0f;
             a.wantedSpeed = 1.0f;
             a.wantedHeading = 2.5f;
         },
         30, [](const Quadruped& b, const Quadruped& a) { EXPECT_NEAR(a.heading - b.heading, 1.5f, 0.02f); }},
        {"a broken leg stops it",
         [](Quadruped& a) {
             a.brokenLeg[1] = true;
             a.wantedSpeed = a.species->runSpeed;
         },
         60,
         [](const Quadruped& b, const Quadruped& a) {
             EXPECT_EQ(a.speed, 0.0f);
             EXPECT_EQ(a.position, b.position);
         }},
        {"pain 60 halves the speed",
         [trot](Quadruped& a) {
             a.pain = 60.0f;
             a.wantedSpeed = trot;
         },
         90, [trot](const Quadruped&, const Quadruped& a) { EXPECT_NEAR(a.speed, 0.5f * trot, 0.01f); }},
    };
    float x = -10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quadruped& deer = spawn(deerSpecies(), field(x, -6.0f));
        x += 5.0f;
        c.set(deer);
        const Quadruped before = deer;
        gaitTicks(deer, c.ticks);
        c.check(before, deer);
    }

    // A jump at 4.2 m/s lasts 2 × 4.2 / 12.5 s and cannot be started twice.
    Quadruped& jumper = spawn(deerSpecies(), field(0.0f, 6.0f));
    jumper.jump(4.2f);
    int airborne = 0;
    for (; jumper.jumping && airborne < 120; ++airborne) {
        if (airborne == 10) jumper.jump(9.0f);
        gaitTicks(jumper, 1);
    }
    EXPECT_NEAR(float(airborne) / 60.0f, 0.672f, 0.03f);
    EXPECT_GT(jumper.flinch, 0.4f);  // the landing dips the body
    jumper.limp = true;
    jumper.jump(4.2f);
    EXPECT_FALSE(jumper.jumping);
}

TEST_F(AnimalGait, FiveThingsBlockAWalk) {
    sendPlayerAway();
    const float edge = world->scenario.halfMapSize;
    struct Case {
        const char* what;
        glm::vec3 at;
        std::function<void(const glm::vec3&)> build;  // given the deer's ground point
    };
    const Case cases[] = {
        {"the map's edge band", field(0.0f, edge - 2.6f), [](const glm::vec3&) {}},
        {"deep water",
         field(-8.0f, 0.0f),
         [this](const glm::vec3& g) { world->water.setupOpenSea(g.y + 0.9f, 2.0f, g.x, g.z); }},
        {"a wall", field(-4.0f, 0.0f),
         [this](const glm::vec3& g) { setCells(g + glm::vec3(-1.0f, 0.1f, 0.6f), g + glm::vec3(1.0f, 2.0f, 1.2f), MatConcrete); }},
        {"a drop", field(0.0f, 0.0f),
         [this](const glm::vec3& g) { setCells(g + glm::vec3(-1.0f, -1.5f, 0.4f), g + glm::vec3(1.0f, -0.1f, 1.6f), 0); }},
        {"a fence bar", field(4.0f, 0.0f),
         [this](const glm::vec3& g) {
             BodySpec bar;
             bar.halfExtents = glm::vec3(1.0f, 0.06f, 0.05f);
             bar.position = g + glm::vec3(0.0f, 0.63f, 0.6f);
             bar.motionType = Motion::Static;
             bar.layer = Layers::NON_MOVING;
             world->physics.createBody(bar);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quadruped& deer = spawn(deerSpecies(), c.at);
        EXPECT_FALSE(deer.isBlocked(*world, deer.forward(), 0.82f) && std::string(c.what) != "the map's edge band");
        c.build(deer.position);
        deer.speed = deer.wantedSpeed = 1.0f;
        gaitTicks(deer, 1);
        EXPECT_EQ(deer.speed, 0.0f);
        EXPECT_FLOAT_EQ(deer.blockedTimer, 0.6f);
        world->water.clear();
    }
}

// A tree's lowest leaves hang a metre over a one-voxel rise: a deer running at
// them stops short instead of stepping up into them with its back in the leaves
// (where it stuck for good), and all the way it stands on the ground with clear
// air a metre above its feet.
TEST_F(AnimalGait, ARunningDeerStopsShortOfLowLeavesOverARise) {
    sendPlayerAway();
    Quadruped& deer = spawn(deerSpecies(), field(8.0f, -10.0f));
    const glm::vec3 g = deer.position;
    const float rise = world->terrain.voxelSize;
    setCells(g + glm::vec3(-1.5f, 0.5f * rise, 4.0f), g + glm::vec3(1.5f, 0.5f * rise, 9.0f), MatConcrete);
    const float leaves = g.y + rise + 1.0f;  // the bottom of the lowest leaf layer
    setCells(glm::vec3(g.x - 1.5f, leaves + 0.5f * rise, g.z + 4.0f), glm::vec3(g.x + 1.5f, leaves + 0.5f * rise, g.z + 9.0f), MatLeaves);
    ASSERT_TRUE(world->terrain.isSolidAt(glm::vec3(g.x, leaves + 0.01f, g.z + 5.0f)));
    ASSERT_FALSE(world->terrain.isSolidAt(glm::vec3(g.x, leaves - 0.01f, g.z + 5.0f)));
    ASSERT_NEAR(world->terrain.groundBelow(glm::vec3(g.x, g.y + 1.0f, g.z + 5.0f)), g.y + rise, 0.001f);

    deer.wantedSpeed = deer.species->runSpeed;
    bool blocked = false;
    for (int i = 0; i < 180; ++i) {
        gaitTicks(deer, 1);
        blocked = blocked || deer.blockedTimer > 0.0f;
        const glm::vec3 p = deer.position;
        ASSERT_NEAR(p.y - world->terrain.groundBelow(p + glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f, 0.01f) << "tick " << i;
        ASSERT_FALSE(world->terrain.isSolidAt(p + glm::vec3(0.0f, 1.0f, 0.0f))) << "tick " << i;
    }
    EXPECT_TRUE(blocked);
    EXPECT_LT(deer.position.z, g.z + 4.0f);
    EXPECT_GT(deer.position.z, g.z + 2.0f);  // it ran up to the leaves, not stopped at once
}

TEST_F(AnimalGait, PlantedFeetStayAndAStoppingAnimalReplantsOneFootAtATime) {
    sendPlayerAway();
    Quadruped& deer = spawn(deerSpecies(), field(0.0f, -8.0f));
    deer.wantedSpeed = deer.species->trotSpeed;
    gaitTicks(deer, 120);
    EXPECT_EQ(deer.gait, GaitTrot);
    EXPECT_LT(deer.maxStretch, 0.01f);
    deer.wantedSpeed = 0.0f;
    // Swings cut short by the stop end first; from then on one foot steps at a time.
    int most = 0;
    bool settled = false;
    for (int i = 0; i < 120; ++i) {
        gaitTicks(deer, 1);
        if (deer.speed > 0.15f) continue;
        int stepping = 0;
        for (int leg = 0; leg < kQuadLegs; ++leg) stepping += deer.forcedStep[size_t(leg)] ? 1 : 0;
        settled = settled || stepping == 0;
        if (settled) most = std::max(most, stepping);
    }
    EXPECT_TRUE(settled);
    EXPECT_LE(most, 1);
    // Standing, every foot is within 0.17 × hip height of its hip point.
    for (int leg = 0; leg < kQuadLegs; ++leg) {
        const glm::vec3 d = deer.footPlanted[size_t(leg)] - deer.hipPoint(leg);
        EXPECT_LE(glm::length(glm::vec2(d.x, d.z)), 0.17f * deer.species->rearHeight + 0.02f);
    }
}
