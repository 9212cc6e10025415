// The unarmed brain and the zombie and brawler actions, case by case over the
// behaviour, the kind and the distance to the player.
#include <cmath>
#include <functional>

#include "people_test_support.h"

namespace {

float horizontalSpeed(const glm::vec3& wish) { return glm::length(glm::vec2(wish.x, wish.z)); }

}  // namespace

class BrainWorld : public PeopleWorld {
protected:
    void SetUp() override {
        PeopleWorld::SetUp();
        world->placePlayerLookingAt(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 5.0f));
    }
    // One brain step of dt for a person already placed.
    glm::vec3 think(Person& p, float dt = kFrame) {
        glm::vec3 wish(0.0f);
        p.unarmedBrain(*world, dt, wish);
        return wish;
    }
};

TEST_F(BrainWorld, EachBehaviourWantsItsSpeedAndDirection) {
    struct Case {
        const char* name;
        int zombieKind;   // -1 a human
        float distance;   // from the player, along +z
        std::function<void(Person&)> set;
        float speed;      // the wish's length
        float alongZ;     // sign of the wish along z (0: no wish)
    };
    const Case cases[] = {
        {"wandering toward its point", -1, 6.0f, [](Person& p) { p.behaviour = BehaviourWander; p.behaviourTimer = 5.0f; p.wanderPoint = {0.0f, 16.0f}; }, 1.3f, 1.0f},
        {"fleeing the player", -1, 6.0f, [](Person& p) { p.behaviour = BehaviourFlee; p.behaviourTimer = 5.0f; }, 3.4f, 1.0f},
        {"fleeing a source ahead of it", -1, 6.0f, [](Person& p) { p.behaviour = BehaviourFlee; p.behaviourTimer = 5.0f; p.hasFleeSource = true; p.fleeSource = {0.0f, 9.0f}; }, 3.4f, -1.0f},
        {"a freed hostage far off", -1, 6.0f, [](Person& p) { p.behaviour = BehaviourFollow; }, 2.6f, -1.0f},
        {"a freed hostage stops 2.5 m off", -1, 2.4f, [](Person& p) { p.behaviour = BehaviourFollow; }, 0.0f, 0.0f},
        {"a walk order", -1, 6.0f, [](Person& p) { p.hasWalkPoint = p.walkPointEnabled = true; p.walkPoint = {0.0f, 12.0f}; }, 3.6f, 1.0f},
        {"a walk order reached", -1, 6.0f, [](Person& p) { p.hasWalkPoint = p.walkPointEnabled = true; p.walkPoint = {0.0f, 6.9f}; }, 0.0f, 0.0f},
        {"running wild", -1, 6.0f, [](Person& p) { p.panicRunTime = 1.0f; }, 3.2f, 2.0f},
        {"plain zombie", ZombiePlain, 10.0f, [](Person&) {}, 1.5f, -1.0f},
        {"plain zombie called by a screamer", ZombiePlain, 10.0f, [](Person& p) { p.huntsPlayer = true; }, 1.9f, -1.0f},
        {"runner", ZombieRunner, 10.0f, [](Person&) {}, 4.3f, -1.0f},
        {"bloater", ZombieBloater, 10.0f, [](Person&) {}, 0.9f, -1.0f},
        {"spitter far off", ZombieToxic, 10.0f, [](Person&) {}, 1.3f, -1.0f},
        {"spitter holding at 5 m", ZombieToxic, 5.0f, [](Person&) {}, 0.0f, 0.0f},
        {"spitter too close comes on", ZombieToxic, 2.5f, [](Person&) {}, 1.3f, -1.0f},
        {"zombie at arm's length", ZombiePlain, 1.0f, [](Person&) {}, 0.0f, 0.0f},
        {"screamer with its mouth open", ZombiePale, 10.0f, [](Person& p) { p.mouthOpenTime = 1.0f; }, 0.0f, 0.0f},
    };
    const float x = 0.0f;  // every case on the same line (the brain alone runs: nobody touches)
    for (const Case& c : cases) {
        world->placePlayerLookingAt(glm::vec3(x, 0.0f, 0.0f), glm::vec3(x, 0.0f, 5.0f));
        Person& p = c.zombieKind >= 0 ? spawnAt(glm::vec3(x, 0.0f, c.distance), -1, true, c.zombieKind)
                                      : spawnAt(glm::vec3(x, 0.0f, c.distance));
        c.set(p);
        const glm::vec3 wish = think(p);
        EXPECT_EQ(wish.y, 0.0f) << c.name;
        EXPECT_NEAR(horizontalSpeed(wish), c.speed, 1e-3f) << c.name;
        if (c.alongZ == 1.0f || c.alongZ == -1.0f) { EXPECT_GT(wish.z * c.alongZ, 0.9f * c.speed) << c.name; }
    }
}

// An order given with `walkTo` holds 30 s from the latest order; giving one
// clears the blocked mark; zombies take no orders; with nobody there the
// World's order goes nowhere.
TEST_F(BrainWorld, AWalkToOrderHoldsThirtySecondsFromTheLatestOrder) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 6.0f));
    p.blocked = true;
    p.walkTo(0.0f, 20.0f);
    EXPECT_FALSE(p.blocked);
    EXPECT_NEAR(horizontalSpeed(think(p, 29.9f)), 3.6f, 1e-3f) << "29.9 s on";
    p.walkTo(0.0f, 20.0f);
    EXPECT_NEAR(horizontalSpeed(think(p, 29.9f)), 3.6f, 1e-3f) << "renewed: 29.9 s after the latest order";
    think(p, 0.2f);
    EXPECT_FALSE(p.hasWalkPoint) << "30 s after the latest order";

    Person& zombie = spawnAt(glm::vec3(3.0f, 0.0f, 10.0f), -1, true, ZombiePlain);
    zombie.walkTo(3.0f, 30.0f);
    EXPECT_LT(think(zombie).z, 0.0f) << "a zombie keeps after the player";
}

TEST_F(BrainWorld, IdleTurnsToWanderingAndWanderingToIdleOnArrival) {
    Person& p = spawnAt(glm::vec3(2.0f, 0.0f, 6.0f));
    p.behaviour = BehaviourIdle;
    p.behaviourTimer = 0.01f;
    EXPECT_EQ(horizontalSpeed(think(p, 0.02f)), 0.0f);
    EXPECT_EQ(p.behaviour, BehaviourWander);
    EXPECT_FLOAT_EQ(p.behaviourTimer, 15.0f);
    const float half = world->scenario.halfMapSize - 4.0f;
    EXPECT_LE(std::fabs(p.wanderPoint.x), half);
    EXPECT_LE(std::fabs(p.wanderPoint.y), half);
    p.wanderPoint = glm::vec2(2.3f, 6.3f);  // within 0.8 m
    EXPECT_EQ(horizontalSpeed(think(p)), 0.0f);
    EXPECT_EQ(p.behaviour, BehaviourIdle);
    EXPECT_GE(p.behaviourTimer, 1.0f);
    EXPECT_LE(p.behaviourTimer, 4.0f);
}

TEST_F(BrainWorld, FleeingEndsInWanderingAndTheBorderSteersInward) {
    const float half = world->scenario.halfMapSize;
    // At the border, fleeing a source inside the map: pushed back inward.
    Person& p = spawnAt(glm::vec3(half - 2.0f, 0.0f, 0.0f));
    p.behaviour = BehaviourFlee;
    p.behaviourTimer = 5.0f;
    p.hasFleeSource = true;
    p.fleeSource = glm::vec2(half - 8.0f, 0.0f);
    EXPECT_LT(think(p).x, 0.0f);
    // The flight time runs out: it wanders for 10 s, the source forgotten.
    p.behaviourTimer = 0.01f;
    think(p, 0.02f);
    EXPECT_EQ(p.behaviour, BehaviourWander);
    EXPECT_FALSE(p.hasFleeSource);
    EXPECT_FLOAT_EQ(p.behaviourTimer, 10.0f);
}

TEST_F(BrainWorld, AChasingZombieStopsAtADoorInItsWay) {
    // A hinged leaf across the way between the zombie (z = 6) and the player (z = 0).
    VoxelObject& leaf = addBoxObject(glm::vec3(0.0f, 1.0f, 4.8f));
    HingeSpec hinge;
    hinge.bodyA = leaf.body;
    hinge.point = glm::vec3(0.2f, 1.0f, 4.8f);
    hinge.axis = glm::vec3(0.0f, 1.0f, 0.0f);
    Door door;
    door.object = &leaf;
    door.body = leaf.body;
    door.hinge = world->physics.addHinge(hinge);
    world->indoor.doors.push_back(door);
    Person& z = spawnAt(glm::vec3(0.0f, 0.0f, 5.5f), -1, true, ZombiePlain);
    EXPECT_EQ(world->findDoorAt(z.position, glm::vec3(0.0f, 0.0f, -1.0f)), &leaf);
    EXPECT_EQ(horizontalSpeed(think(z)), 0.0f);
    // And beats on it from the perception tick.
    z.attackCooldown = 0.0f;
    z.zombieActions(*world);
    EXPECT_GE(z.attackCooldown, 0.8f);
    EXPECT_FLOAT_EQ(z.flinch, 0.5f);
    // A leaf whose hinge broke is no door.
    world->physics.removeConstraint(world->indoor.doors[0].hinge);
    EXPECT_EQ(world->findDoorAt(z.position, glm::vec3(0.0f, 0.0f, -1.0f)), nullptr);
    EXPECT_GT(horizontalSpeed(think(z)), 1.0f);
}

TEST_F(BrainWorld, ZombieActionsByKindDistanceAndThePlayersState) {
    struct Case {
        const char* name;
        int kind;
        float distance;
        bool playerDead;
        bool godMode;
        bool attacks;  // a blow: the lunge and a new cooldown
        bool fuse;     // the bloater's fuse lit
    };
    const Case cases[] = {
        {"plain zombie within reach", ZombiePlain, 1.2f, false, false, true, false},
        {"plain zombie out of reach", ZombiePlain, 1.5f, false, false, false, false},
        {"runner within reach", ZombieRunner, 1.2f, false, false, true, false},
        {"no bite at a dead player", ZombiePlain, 1.2f, true, false, false, false},
        {"no bite in god mode", ZombiePlain, 1.2f, false, true, false, false},
        {"a bloater never bites, it lights its fuse", ZombieBloater, 1.2f, false, false, false, true},
        {"a bloater lights it only within 1.8 m", ZombieBloater, 1.9f, false, false, false, false},
        {"no fuse at a dead player", ZombieBloater, 1.2f, true, false, false, false},
    };
    float x = -8.0f;
    for (const Case& c : cases) {
        world->placePlayerLookingAt(glm::vec3(x, 0.0f, 0.0f), glm::vec3(x, 0.0f, 5.0f));
        world->player.dead = c.playerDead;
        world->god.godMode = c.godMode;
        Person& z = spawnAt(glm::vec3(x, 0.0f, c.distance), -1, true, c.kind);
        x += 2.0f;
        z.attackCooldown = 0.0f;
        z.zombieActions(*world);
        EXPECT_EQ(z.flinch == 0.5f, c.attacks) << c.name;
        EXPECT_EQ(z.attackCooldown > 0.0f, c.attacks) << c.name;
        if (c.attacks) {
            const bool runner = c.kind == ZombieRunner;
            EXPECT_GE(z.attackCooldown, runner ? 0.5f : 0.9f) << c.name;
            EXPECT_LE(z.attackCooldown, runner ? 0.7f : 1.3f) << c.name;
        }
        EXPECT_EQ(z.fuseTime == 1.3f, c.fuse) << c.name;
        world->player.dead = false;
        world->god.godMode = false;
    }
}

TEST_F(BrainWorld, ABrawlerGoesForThePlayerItSeesAndSwings) {
    // The junkie's look (and whether it carries a weapon) is drawn: fix the draws
    // so the tests run before this one cannot arm it.
    rng() = 0xC0FFEEull;
    Person& b = spawnAt(glm::vec3(0.0f, 0.0f, 5.0f), KindJunkie);
    ASSERT_TRUE(b.isBrawler());
    b.behaviour = BehaviourIdle;
    b.brawlerActions(*world);
    EXPECT_EQ(b.behaviour, BehaviourChase);
    EXPECT_GT(horizontalSpeed(think(b)), 1.9f);
    b.position.z = 1.2f;
    b.attackCooldown = 0.0f;
    b.brawlerActions(*world);
    EXPECT_FLOAT_EQ(b.flinch, 0.5f);
    EXPECT_GE(b.attackCooldown, 0.8f);
}
