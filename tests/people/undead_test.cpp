// The undead: crawling and the crawler's bite, raising a corpse, the corpse
// limit and the references it must clear, the dead rising on the zombie maps,
// and the acid glob's flight time.
#include <algorithm>
#include <string>

#include "people/Undead.h"
#include "people_test_support.h"

namespace {

class Undead : public PeopleWorld {
protected:
    // The game's one generator goes back to where it was, so these runs leave
    // the draws of the tests after them as they were.
    void SetUp() override {
        savedRandom = rng();
        PeopleWorld::SetUp();
    }
    void TearDown() override {
        PeopleWorld::TearDown();
        rng() = savedRandom;
    }
    uint64_t savedRandom = 0;
    // A corpse that died at `when` on the clock.
    Person& corpseAt(const glm::vec3& point, float when, bool zombie = false) {
        Person& p = spawnAt(point, -1, zombie);
        p.die(*world);
        p.deathTime = when;
        return p;
    }
    int hudNotes(const std::string& text) const {
        int n = 0;
        for (const HudMessage& note : world->feedback.hudMessages)
            if (note.text == text) ++n;
        return n;
    }
    // Puts the player so that its position is `offset` from the point 0.3 m
    // below the given head.
    void playerNearHead(const glm::vec3& head, const glm::vec3& offset) {
        world->player.character->setPosition(head - glm::vec3(0.0f, 0.3f, 0.0f) + offset);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Crawling
// ---------------------------------------------------------------------------
TEST(CrawlRules, DirectionAwayFromOrTowardThePlayer) {
    struct Case {
        const char* name;
        glm::vec3 chest, player;
        bool toward;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {"on top of the player: +z", {1.0f, 0.3f, 1.0f}, {1.05f, 1.5f, 1.05f}, false, {0.0f, 0.0f, 1.0f}},
        {"zombie on top: +z too", {1.0f, 0.3f, 1.0f}, {1.0f, 0.0f, 1.0f}, true, {0.0f, 0.0f, 1.0f}},
        {"civilian flees along +x", {3.0f, 0.3f, 0.0f}, {0.0f, 1.0f, 0.0f}, false, {1.0f, 0.0f, 0.0f}},
        {"zombie crawls along -x", {3.0f, 0.3f, 0.0f}, {0.0f, 1.0f, 0.0f}, true, {-1.0f, 0.0f, 0.0f}},
        {"height is dropped", {0.0f, 5.0f, -2.0f}, {0.0f, 0.0f, 0.0f}, true, {0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec3 d = crawlDirection(c.chest, c.player, c.toward);
        EXPECT_NEAR(glm::distance(d, c.expected), 0.0f, 1e-5f) << c.name;
    }
}

TEST_F(Undead, TheReachingForearmSkipsAMissingOrBrokenArm) {
    Person& whole = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f), -1, true);
    EXPECT_EQ(crawlReachingForearm(whole, 1), PartRightForearm);
    EXPECT_EQ(crawlReachingForearm(whole, 0), PartLeftForearm);

    Person& severed = spawnAt(glm::vec3(2.0f, 0.0f, 4.0f), -1, true);
    severed.dismember(*world, PartLeftForearm);
    Person& broken = spawnAt(glm::vec3(-2.0f, 0.0f, 4.0f), -1, true);
    broken.boneBroken[PartLeftUpperArm] = true;
    for (Person* p : {&severed, &broken}) {
        // Stroke after stroke the side flips; the right forearm reaches every time.
        for (int stroke = 0; stroke < 4; ++stroke) EXPECT_EQ(crawlReachingForearm(*p, stroke % 2), PartRightForearm);
    }
}

TEST_F(Undead, ACrawlingStrokeFlipsTheSideAndThrowsTheReachingArm) {
    Person& z = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f), -1, true);
    z.dismember(*world, PartLeftForearm);
    world->player.character->setPosition(glm::vec3(0.0f, 0.0f, 20.0f));
    const BodyId right = z.parts[PartRightForearm]->body;
    int strokes = 0;
    for (int i = 0; i < 200; ++i) {
        const int side = z.crawlSide;
        world->physics.setLinearVelocity(right, glm::vec3(0.0f));
        z.crawl(*world, kFrame);
        if (z.crawlSide != side) {
            ++strokes;
            // Toward the player (+z) and up: 7 d + (0, 3, 0).
            const glm::vec3 v = world->physics.linearVelocity(right);
            EXPECT_NEAR(v.y, 3.0f, 1e-3f);
            EXPECT_GT(v.z, 6.0f);
        }
    }
    EXPECT_GE(strokes, 4);
}

TEST_F(Undead, ACrawlerBitesOnlyNearThePlayerAndAtItsPace) {
    Person& z = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f), -1, true);
    const glm::vec3 head = partPosition(z, PartHead);

    // Out of reach: the cooldown runs down but no bite restarts it.
    playerNearHead(head, glm::vec3(1.3f, 0.0f, 0.0f));
    z.attackCooldown = 0.0f;
    z.crawl(*world, kFrame);
    EXPECT_LE(z.attackCooldown, 0.0f);

    // Within 1.15 m of the point 0.3 m above the player's position it bites at
    // most once per 0.9 to 1.4 s.
    playerNearHead(head, glm::vec3(1.0f, 0.0f, 0.0f));
    z.attackCooldown = 0.0f;
    float clock = 0.0f, lastBite = -1.0f;
    int bites = 0;
    for (int i = 0; i < 360; ++i) {
        const float before = z.attackCooldown;
        world->physics.setLinearVelocity(z.parts[PartHead]->body, glm::vec3(0.0f));
        z.crawl(*world, kFrame);
        clock += kFrame;
        if (z.attackCooldown > before) {
            EXPECT_GE(z.attackCooldown, 0.9f);
            EXPECT_LT(z.attackCooldown, 1.4f);
            if (lastBite >= 0.0f) {
                EXPECT_GE(clock - lastBite, 0.9f - 1e-3f);
                EXPECT_LE(clock - lastBite, 1.4f + 2.0f * kFrame);
            }
            lastBite = clock;
            ++bites;
        }
    }
    EXPECT_GE(bites, 4);
    EXPECT_LE(bites, 7);

    // Never a dead player or one in god mode.
    for (int which = 0; which < 2; ++which) {
        world->player.dead = which == 0;
        world->god.godMode = which == 1;
        z.attackCooldown = 0.0f;
        z.crawl(*world, kFrame);
        EXPECT_LE(z.attackCooldown, 0.0f) << (which == 0 ? "dead player" : "god mode");
    }
}

// ---------------------------------------------------------------------------
// Reanimation
// ---------------------------------------------------------------------------
TEST_F(Undead, ReanimatingRaisesTheDeadAndLeavesTheLivingAlone) {
    Person& living = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    living.reanimate(*world);
    EXPECT_FALSE(living.isZombie);
    EXPECT_FALSE(living.reanimated);

    Person& p = spawnAt(glm::vec3(2.0f, 0.0f, 4.0f), -1, false, 0, true);
    p.boneBroken[PartLeftShin] = true;
    p.brainKill = true;
    p.bleedRate[PartChest] = 0.3f;
    p.arteryCut[PartLeftThigh] = true;
    p.heartWound = true;
    p.die(*world);
    ASSERT_TRUE(p.dead);
    p.reanimate(*world);
    EXPECT_FALSE(p.dead);
    EXPECT_TRUE(p.reanimated);
    EXPECT_TRUE(p.isZombie);
    EXPECT_TRUE(p.huntsPlayer);
    EXPECT_FALSE(p.isArmed);
    EXPECT_FALSE(p.brainKill);
    EXPECT_FLOAT_EQ(p.deathTime, -1.0f);
    EXPECT_FLOAT_EQ(p.blood, 5.0f);
    EXPECT_FLOAT_EQ(p.bleedRate[PartChest], 0.0f);
    EXPECT_FALSE(p.arteryCut[PartLeftThigh]);
    EXPECT_FALSE(p.heartWound);
    EXPECT_EQ(p.weaponBody, nullptr);
    // Broken bones stay, so this zombie cannot stand and crawls.
    EXPECT_TRUE(p.boneBroken[PartLeftShin]);
    EXPECT_FALSE(p.canStand());
    EXPECT_EQ(p.posture, PostureDown);
}

// Once the dying motors are slack a corpse lying alone falls asleep, all its
// parts together, and a raised corpse is no sleepier than the living.
TEST_F(Undead, ACorpseAtRestFallsAsleepAndARaisedOneWakes) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 6.0f));
    p.die(*world);
    auto awakeParts = [&] {
        int n = 0;
        for (const VoxelObject* part : p.parts)
            if (part != nullptr && world->physics.isActive(part->body)) ++n;
        return n;
    };
    EXPECT_GT(awakeParts(), 0);
    // The twitches end by 2.5 s; a leg left on its side may still roll over
    // before it rests (4.1 s measured with the flat map's parked jeep).
    for (int i = 0; i < 360 && awakeParts() > 0; ++i) {
        world->time.clock += kFrame;
        tick(1);
    }
    EXPECT_EQ(awakeParts(), 0) << "still awake 6 s after death";
    // A shot corpse wakes and settles again.
    world->physics.addImpulse(p.parts[PartChest]->body, glm::vec3(0.0f, 30.0f, 0.0f));
    EXPECT_GT(awakeParts(), 0);
    for (int i = 0; i < 240 && awakeParts() > 0; ++i) {
        world->time.clock += kFrame;
        tick(1);
    }
    EXPECT_EQ(awakeParts(), 0);
    p.reanimate(*world);
    tick(1);
    EXPECT_GT(awakeParts(), 0);
}

// ---------------------------------------------------------------------------
// The corpse limit
// ---------------------------------------------------------------------------
TEST_F(Undead, TheCorpseLimitDropsTheOldestDeathAndClearsEveryHold) {
    std::vector<Ref<Person>> corpses;
    for (int i = 0; i < kCorpseLimit; ++i)
        corpses.emplace_back(&corpseAt(glm::vec3(-6.0f + float(i % 6) * 2.0f, 0.0f, 4.0f + float(i / 6) * 2.0f),
                                       10.0f + float(i)));
    // Not counted: bodies in a cargo box and a dead record without parts.
    Person& cargo = corpseAt(glm::vec3(8.0f, 0.0f, 4.0f), 1.0f);
    cargo.inCargo = true;
    Person& bare = corpseAt(glm::vec3(8.0f, 0.0f, 8.0f), 0.5f);
    bare.removeBodies(*world);
    world->limitCorpses();
    for (const Ref<Person>& c : corpses) EXPECT_FALSE(c->removed);
    EXPECT_FALSE(cargo.removed);

    // One more: the oldest death (in the middle of the list) goes, whoever holds it.
    Person& oldest = *corpses[7].get();
    oldest.deathTime = 2.0f;
    Ref<Person> scriptHold(&oldest);
    world->player.humanShield = Ref<Person>(&oldest);
    world->weapons.grab.person = Ref<Person>(&oldest);
    corpseAt(glm::vec3(8.0f, 0.0f, 12.0f), 50.0f);
    world->limitCorpses();
    world->purgeRemovedPeople();
    EXPECT_FALSE(scriptHold);
    EXPECT_FALSE(world->player.humanShield);
    EXPECT_FALSE(world->weapons.grab.person);
    int left = 0;
    for (const PersonPtr& p : world->people.list)
        if (p->dead && p->hasAnyPart() && !p->inCargo) ++left;
    EXPECT_EQ(left, kCorpseLimit);
    // The others kept their order.
    for (size_t i = 1; i < corpses.size(); ++i)
        if (corpses[i] && corpses[i - 1]) {
            EXPECT_LT(corpses[i - 1]->deathTime, corpses[i]->deathTime);
        }
    // A frame on the World after it is clean.
    run(2);
}

// ---------------------------------------------------------------------------
// The rising dead
// ---------------------------------------------------------------------------
TEST(RiseRules, TheDelayIsAWholeNumberUpToSixFixedPerSerial) {
    for (int serial = 0; serial < 200; ++serial) {
        const int k = corpseRiseDelay(serial);
        EXPECT_GE(k, 0);
        EXPECT_LE(k, 6);
        EXPECT_EQ(k, corpseRiseDelay(serial));
    }
    EXPECT_NE(corpseRiseDelay(1), corpseRiseDelay(2));
}

TEST_F(Undead, WhichCorpsesMayRise) {
    world->time.clock = 100.0f;
    struct Case {
        const char* name;
        void (*prepare)(World&, Person&);
        bool rises;
    };
    const Case cases[] = {
        {"a plain corpse", [](World&, Person&) {}, true},
        {"killed by a head shot", [](World&, Person& p) { p.brainKill = true; }, false},
        {"decapitated", [](World& w, Person& p) { p.dismember(w, PartHead); }, false},
        {"risen once", [](World&, Person& p) { p.reanimated = true; }, false},
        {"frozen", [](World&, Person& p) { p.frozen = true; }, false},
        {"a squad member", [](World&, Person& p) { p.isSquad = true; }, false},
        {"a bloater", [](World&, Person& p) { p.isZombie = true; p.zombieType = 2; }, false},
        {"a fast zombie", [](World&, Person& p) { p.isZombie = true; p.zombieType = 1; }, true},
        {"its chest cut off", [](World& w, Person& p) { p.dismember(w, PartChest); }, false},
        {"without a death time", [](World&, Person& p) { p.deathTime = -1.0f; }, false},
    };
    for (const Case& c : cases) {
        Person& p = corpseAt(glm::vec3(0.0f, 0.0f, 4.0f), 80.0f);
        c.prepare(*world, p);
        EXPECT_EQ(world->mayRise(p), c.rises) << c.name;
        world->removePerson(p);
        world->purgeRemovedPeople();
    }
}

TEST_F(Undead, CorpsesRiseSixToTwelveSecondsAfterDeathOnlyOnZombieMaps) {
    std::vector<Ref<Person>> corpses;
    for (int i = 0; i < 8; ++i)
        corpses.emplace_back(&corpseAt(glm::vec3(-7.0f + 2.0f * float(i), 0.0f, 5.0f), 0.0f));
    const int before = world->risenCount();
    const std::string note = "LOS MUERTOS SE LEVANTAN: APUNTA A LA CABEZA";

    // Not on the flat test map, nor in the menu scene.
    world->time.clock = 30.0f;
    world->updateZombieRise(kFrame);
    world->scenario.mapKind = 12;
    world->scenario.menuScene = true;
    world->updateZombieRise(kFrame);
    world->scenario.menuScene = false;
    EXPECT_EQ(world->risenCount(), before);
    for (const Ref<Person>& c : corpses) EXPECT_TRUE(c->dead);

    for (const int kind : {6, 11, 12}) {
        world->scenario.mapKind = kind;
        world->undead.riseNoteShown = false;
        world->feedback.hudMessages.clear();
        for (const Ref<Person>& c : corpses) {
            if (!c->dead) c->die(*world);
            c->reanimated = false;
            c->deathTime = 0.0f;
        }
        std::vector<float> rose(corpses.size(), -1.0f);
        for (float t = 0.0f; t <= 13.0f; t += 0.05f) {
            world->time.clock = t;
            world->updateZombieRise(0.05f);
            for (size_t i = 0; i < corpses.size(); ++i)
                if (rose[i] < 0.0f && !corpses[i]->dead) rose[i] = t;
        }
        for (size_t i = 0; i < corpses.size(); ++i) {
            EXPECT_GE(rose[i], 6.0f) << "map " << kind;
            EXPECT_LE(rose[i], 12.0f + 0.05f) << "map " << kind;
            EXPECT_TRUE(corpses[i]->isZombie);
        }
        EXPECT_EQ(hudNotes(note), 1) << "map " << kind;
        // Killed again, a risen corpse stays down.
        for (const Ref<Person>& c : corpses) c->die(*world);
        world->time.clock = 40.0f;
        world->updateZombieRise(0.05f);
        for (const Ref<Person>& c : corpses) EXPECT_TRUE(c->dead) << "map " << kind;
    }
    EXPECT_EQ(world->risenCount(), before + 3 * int(corpses.size()));
}

// ---------------------------------------------------------------------------
// Acid spit
// ---------------------------------------------------------------------------
TEST(AcidSpit, FlightTimeAndLaunchVelocity) {
    struct Case {
        float distance, time;
    };
    const Case cases[] = {{1.0f, 0.35f}, {4.0f, 0.35f}, {10.0f, 10.0f / 13.0f}, {16.9f, 1.3f}, {26.0f, 1.3f}, {60.0f, 1.3f}};
    for (const Case& c : cases) EXPECT_NEAR(acidFlightTime(c.distance), c.time, 1e-5f) << c.distance;

    // Without scatter the glob reaches the target after the flight time under gravity.
    for (const glm::vec3 d : {glm::vec3(0.0f, -0.5f, 4.0f), glm::vec3(20.0f, 1.0f, -18.0f)}) {
        const float t = acidFlightTime(glm::length(d));
        const glm::vec3 v = acidLaunchVelocity(d, glm::vec3(0.0f));
        const glm::vec3 landed = v * t + glm::vec3(0.0f, -4.9f * t * t, 0.0f);
        EXPECT_NEAR(glm::distance(landed, d), 0.0f, 1e-3f);
    }
}
