// The sea monster's behaviour as one table of transitions, each driven by
// setting its clocks and counters and running one frame on the ocean map.
#include <glm/geometric.hpp>

#include "ocean/Leviathan.h"
#include "world/world_test_support.h"

namespace {

using S = LeviathanState;

class LeviathanStates : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->scenario.mapKind = 21;
        world->generateMap();
        run(10);  // the player on the trawler's deck
    }
    Leviathan& monster() { return leviathanState(*world); }
};

struct Edge {
    const char* name;
    S from;
    float timer, stateTime;
    int passes;
    bool phaseDone, rammed, catchBlocked, dead;
    glm::vec3 head;  // relative to the map's centre; far from every boat
    glm::vec3 dir;
    S to;
    float timerLo, timerHi;  // the new timer's range, when it is drawn
    int passesAfter, dodgesAfter;
};

const glm::vec3 kDeep(60.0f, 380.0f, 0.0f);  // 40 m under the aim height, 60 m out
const glm::vec3 kLevel(1.0f, 0.0f, 0.0f);
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

TEST_F(LeviathanStates, EveryEdgeOfTheStateTable) {
    const Edge edges[] = {
        // name                                from       timer   time  passes  done   rammed blocked dead   head       dir     to         timer range     passes dodges
        {"far runs out, first a pass",         S::Far,    0.001f, 1.0f, 0,      false, false, false,  false, kDeep,     kLevel, S::Pass,   -1, -1,         0, 0},
        {"far runs out after two passes",      S::Far,    0.001f, 1.0f, 2,      false, false, false,  false, kDeep,     kLevel, S::Circle, -1, -1,         2, 0},
        {"far never ends for the dead",        S::Far,    0.001f, 1.0f, 0,      false, false, false,  true,  kDeep,     kLevel, S::Far,    -1, -1,         0, 0},
        {"pass swims off and away",            S::Pass,   0.0f,   9.0f, 0,      true,  false, false,  false, kDeep,     kLevel, S::Far,    3.9f, 6.0f,     1, 0},
        {"circle closes into a dive",          S::Circle, 0.0f,   21.0f, 2,     false, true,  true,   false, kDeep,     kLevel, S::Dive,   -1, -1,         2, 0},
        {"circle breaks off for the dead",     S::Circle, 0.0f,   1.0f, 2,      false, false, false,  true,  kDeep,     kLevel, S::Far,    -1, -1,         2, 0},
        {"dive turns into the ram",            S::Dive,   0.0f,   7.5f, 2,      false, true,  true,   false, kDeep,     kLevel, S::Ram,    -1, -1,         2, 0},
        {"dive ends far for the dead",         S::Dive,   0.0f,   7.5f, 2,      false, false, false,  true,  kDeep,     kLevel, S::Far,    -1, -1,         2, 0},
        {"ram ends after 7 s",                 S::Ram,    0.0f,   7.0f, 2,      false, false, false,  false, kDeep,     kUp,    S::Fall,   -1, -1,         2, 0},
        {"ram ends high above the sea",        S::Ram,    0.0f,   1.0f, 2,      false, false, false,  false, {60.0f, 428.0f, 0.0f}, kUp, S::Fall, -1, -1, 2, 0},
        {"fall after a clean miss: a dodge",   S::Fall,   0.0f,   3.1f, 2,      true,  false, false,  false, kDeep,     -kUp,   S::Far,    4.9f, 8.0f,     1, 1},
        {"fall after striking their boat",     S::Fall,   0.0f,   3.1f, 1,      true,  true,  true,   false, kDeep,     -kUp,   S::Far,    2.9f, 5.0f,     2, 0},
        {"fall after striking another boat",   S::Fall,   0.0f,   3.1f, 1,      true,  true,  false,  false, kDeep,     -kUp,   S::Far,    2.9f, 5.0f,     2, 1},
        {"fall: no dodge for the dead",        S::Fall,   0.0f,   3.1f, 1,      true,  false, false,  true,  kDeep,     -kUp,   S::Far,    4.9f, 8.0f,     1, 0},
        {"stalk runs out: the first attack",   S::Stalk,  0.001f, 1.0f, 0,      false, false, false,  false, {45.0f, 310.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, S::Ram, -1, -1, 1, 0},
        {"stalk waits on the dead",            S::Stalk,  0.001f, 1.0f, 0,      false, false, false,  true,  {45.0f, 310.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, S::Stalk, -1, -1, 0, 0},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        world->player.dead = e.dead;
        world->player.respawnTimer = e.dead ? 100.0f : 0.0f;
        Leviathan& m = monster();
        m = Leviathan{};
        m.active = true;
        m.state = e.from;
        m.timer = e.timer;
        m.stateTime = e.stateTime;
        m.passes = e.passes;
        m.phaseDone = e.phaseDone;
        m.rammed = e.rammed;
        m.catchBlocked = e.catchBlocked;
        m.aimLocked = true;
        m.roared = true;
        m.groanTimer = 100.0f;
        m.head = e.head;
        m.dir = e.dir;
        buildStraightSpine(m.spine, m.head, m.dir);
        updateLeviathanBody(m);
        const float side = m.side;

        run(1);
        EXPECT_EQ(m.state, e.to);
        EXPECT_EQ(m.passes, e.passesAfter);
        EXPECT_EQ(m.dodges, e.dodgesAfter);
        if (e.timerLo >= 0.0f) {
            EXPECT_GE(m.timer, e.timerLo);
            EXPECT_LT(m.timer, e.timerHi);
        }
        if (e.to != e.from) {
            EXPECT_LT(m.stateTime, 0.1f);
            EXPECT_FALSE(m.roared);
        }
        if (e.from == S::Pass) {
            EXPECT_EQ(m.side, -side);
        }
        if (e.to == S::Dive || (e.from == S::Dive && e.to == S::Ram)) {
            EXPECT_FALSE(m.rammed);
            EXPECT_FALSE(m.catchBlocked);
        }
        if (e.from == S::Stalk && e.to == S::Ram) {
            // Straight up from under the target, 58 m down.
            const glm::vec3 t = world->playerPosition() + glm::vec3(0.0f, 1.0f, 0.0f);
            EXPECT_TRUE(m.hunting);
            EXPECT_LT(glm::length(glm::vec2(m.head.x - t.x, m.head.z - t.z)), 2.5f * 1.5f);
            EXPECT_NEAR(m.head.y, t.y - 58.0f, 1.0f);
            EXPECT_GT(m.dir.y, 0.99f);
        }
    }
}

// A ram that struck something breaks off as soon as the head passes 414 m
// while the player stands by the trawler (its hull within 11 m); away from it
// the same ram carries on toward the surface.
TEST_F(LeviathanStates, AStrikingRamEndsEarlyOnlyBesideTheTrawler) {
    struct Case {
        const char* name;
        bool awayFromTheTrawler;
        S to;
    };
    const Case cases[] = {
        {"on the trawler's deck", false, S::Fall},
        {"swimming 60 m off", true, S::Ram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.awayFromTheTrawler) world->teleportPlayer(world->playerPosition() + glm::vec3(60.0f, 0.0f, 60.0f));
        Leviathan& m = monster();
        m = Leviathan{};
        m.active = true;
        m.state = S::Ram;
        m.stateTime = 1.0f;
        m.passes = 2;
        m.rammed = m.aimLocked = m.roared = m.breached = true;
        m.groanTimer = 100.0f;
        m.head = glm::vec3(-60.0f, 415.0f, -60.0f);  // far from every boat and from the player
        m.dir = kUp;
        buildStraightSpine(m.spine, m.head, m.dir);
        updateLeviathanBody(m);
        run(1);
        EXPECT_EQ(m.state, c.to);
    }
}

TEST_F(LeviathanStates, ADeadPlayerNeverDrawsANewAttack) {
    world->player.dead = true;
    world->player.respawnTimer = 1000.0f;
    spawnLeviathan(*world, S::Far, 30.0f);
    Leviathan& m = monster();
    m.timer = 0.5f;
    run(10 * 60);
    EXPECT_EQ(m.state, S::Far);
    EXPECT_FALSE(m.playerCaught);
    EXPECT_FLOAT_EQ(world->feedback.leviathanDread, 0.0f);
}

TEST_F(LeviathanStates, TheStalkerHushesTheDeepBeforeRisingUnderTheDeckAndBreaching) {
    Leviathan& m = monster();
    ASSERT_EQ(m.state, S::Stalk);
    m.timer = 9.0f;
    run(60);  // about 8 s left: still stalking, barely hushed
    EXPECT_EQ(m.state, S::Stalk);
    EXPECT_LT(m.hush, 0.2f);
    run(4 * 60);  // 4 s left: the deep has gone quiet
    EXPECT_EQ(m.state, S::Stalk);
    EXPECT_GT(m.hush, 0.9f);
    EXPECT_GT(world->feedback.leviathanDread, 0.4f);
    // It rises under the target and breaks the surface.
    bool breached = false;
    for (int frame = 0; frame < 12 * 60 && !breached; ++frame) {
        run(1);
        breached = m.breached || (m.state == S::Fall);
    }
    EXPECT_TRUE(breached);
    EXPECT_TRUE(m.hunting);
    EXPECT_TRUE(m.rammed || m.playerCaught);  // the trawler under the player, or the player
}

}  // namespace
