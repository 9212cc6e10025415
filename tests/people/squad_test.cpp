// Squad members: the brain and the trigger driven directly, the target set on
// the member with its search held off, so no targeting runs unless a case asks.
#include <cmath>

#include "people_test_support.h"
#include "world/WorldRules.h"

namespace {

// One step of a 60 Hz frame, used for each direct call of the brain and the trigger.
constexpr float kDt = 1.0f / 60.0f;

class SquadWorld : public PeopleWorld {
protected:
    void SetUp() override {
        PeopleWorld::SetUp();
        // The player 10 m off to the side, looking down +z.
        world->placePlayerLookingAt(glm::vec3(10.0f, 0.1f, 0.0f), glm::vec3(10.0f, 1.6f, 10.0f));
    }
    // A squad member whose target search is put off practically for ever, so a target set by a
    // test stays in place. He counts as having warned already, so no warning gets in the way; a
    // test of warnings must clear that flag.
    Person& member(const glm::vec3& at = glm::vec3(0.0f, 0.02f, 0.0f)) {
        Person& p = spawnAt(at, -1, false, 0, true);
        p.isSquad = true;
        p.squadIndex = 0;
        p.targetSearchTimer = 1e9f;
        p.warned = true;
        return p;
    }
    // The purge completes the removal at once, so the next case can spawn on the same spot without
    // the last person in the way.
    void drop(Person& p) {
        world->removePerson(p);
        world->purgeRemovedPeople();
    }
    // Runs one step of the brain and returns the movement it asks for. The world is not stepped,
    // so the member stays where he is however often this is called.
    static glm::vec3 think(World& world, Person& p, float dt = kDt) {
        glm::vec3 wish(0.0f);
        p.squadBrain(world, dt, wish);
        return wish;
    }
};

TEST_F(SquadWorld, FirePermissionByTargetKind) {
    struct Case {
        const char* what;
        void (*make)(Person&);
        bool armed;
        float distance;
        float after;  // seconds of aim before permission, <0 never
    } cases[] = {
        {"zombie", nullptr, false, 6.0f, 0.0f},
        {"brawler close", [](Person& t) { t.role = 4; }, false, 3.0f, 0.4f},
        {"brawler far", [](Person& t) { t.role = 4; }, false, 6.0f, -1.0f},
        {"armed", [](Person& t) { t.role = 2; }, true, 6.0f, 0.9f},
        {"unarmed robber", [](Person& t) { t.raidRole = 1; }, false, 6.0f, 2.5f},
    };
    for (const Case& c : cases) {
        Person& m = member();
        // A row without a make function stands for the zombie; all others spawn a human, armed or
        // not, and then get their role from the row.
        Person& t = c.make == nullptr ? spawnAt(glm::vec3(0.0f, 0.02f, c.distance), -1, true)
                                      : spawnAt(glm::vec3(0.0f, 0.02f, c.distance), -1, false, 0, c.armed);
        if (c.make != nullptr) c.make(t);
        // The target has to count as a threat first, or the wait measured below would say nothing
        // about permission to fire.
        ASSERT_TRUE(world->isThreat(t)) << c.what;
        m.squadTarget = Ref<Person>(&t);
        float firstPermission = -1.0f;
        // Runs for 3.5 s, a second more than the longest wait of 2.5 s, so a target never cleared
        // for fire can be told from a slow one.
        for (float time = kDt; time < 3.5f; time += kDt) {
            think(*world, m);
            if (m.squadFiring && firstPermission < 0.0f) firstPermission = m.aimTime;
        }
        EXPECT_TRUE(m.squadTarget.refersTo(&t)) << c.what;
        EXPECT_TRUE(m.engaged) << c.what;
        if (c.after < 0.0f) {
            EXPECT_LT(firstPermission, 0.0f) << c.what;
        } else {
            // Permission may come up to two steps late because time advances in steps: for 0.9 s,
            // the first allowed aim time lies between 0.8999 and about 0.933.
            EXPECT_GT(firstPermission, c.after - 1e-4f) << c.what;
            EXPECT_LT(firstPermission, c.after + 2 * kDt) << c.what;
        }
        // A reload holds fire.
        m.reloadTime = 1.0f;
        think(*world, m);
        EXPECT_FALSE(m.squadFiring) << c.what;
        drop(m);
        drop(t);
    }
}

TEST_F(SquadWorld, BurstsMagazinesAndReloads) {
    struct Case {
        const char* what;
        int weapon;
        int least, most, reload;
    } cases[] = {{"shotgun", 1, 1, 1, 7}, {"rifle", 2, 2, 4, 30}};
    for (const Case& c : cases) {
        // The burst length is drawn at random, so each weapon is tried eight times against its
        // limits.
        for (int round = 0; round < 8; ++round) {
            Person& m = member();
            Person& t = spawnAt(glm::vec3(0.0f, 0.02f, 12.0f), -1, true);
            m.squadTarget = Ref<Person>(&t);
            m.squadFiring = true;
            m.weaponId = c.weapon;
            m.weaponPosition = m.position + glm::vec3(0.0f, 1.3f, 0.0f);
            // The muzzle offset points to -z in the weapon's own frame, and the half turn below
            // swings it to +z. With the aim point 10 m further along +z, the barrel lines up with
            // the target.
            m.weaponMuzzle = glm::vec3(0.0f, 0.0f, -0.5f);
            m.weaponRotation = glm::angleAxis(3.14159265f, glm::vec3(0.0f, 1.0f, 0.0f));  // barrel along +z
            m.aimPoint = m.weaponPosition + glm::vec3(0.0f, 0.0f, 10.0f);
            m.fireCooldown = 0.0f;
            m.burstLeft = 0;
            m.magazine = 100;
            m.squadFire(*world, kDt);
            ASSERT_EQ(m.magazine, 99) << c.what;
            // The shot just fired has already been taken off burstLeft, so one is added to get the
            // whole burst.
            const int burst = m.burstLeft + 1;
            EXPECT_GE(burst, c.least) << c.what;
            EXPECT_LE(burst, c.most) << c.what;
            // The last shot of a magazine starts the reload.
            m.burstLeft = 0;
            m.magazine = 1;
            m.fireCooldown = 0.0f;
            m.squadFire(*world, kDt);
            // The magazine is filled the moment its last round leaves. The 2.2 s of reloadTime is
            // what stands for the reload, so a full magazine does not mean ready to fire.
            EXPECT_EQ(m.magazine, c.reload) << c.what;
            EXPECT_FLOAT_EQ(m.reloadTime, 2.2f) << c.what;
            // When the burst is over, a pause of at least 0.25 s follows. Inside a burst the wait
            // is only the weapon's own shot interval.
            if (m.burstLeft < 1) EXPECT_GE(m.fireCooldown, 0.25f - 1e-4f) << c.what;
            else EXPECT_FLOAT_EQ(m.fireCooldown, m.shotInterval()) << c.what;
            // Never through the player.
            world->placePlayerLookingAt(glm::vec3(0.0f, 0.1f, 5.0f), glm::vec3(0.0f, 1.6f, 10.0f));
            // The player now stands at z = 5, between the member and the target at z = 12. An
            // unchanged magazine shows that no shot was fired.
            m.fireCooldown = 0.0f;
            m.magazine = 50;
            m.squadFire(*world, kDt);
            EXPECT_EQ(m.magazine, 50) << c.what;
            // The player goes back to the side, or he would block the first shot of the next
            // round.
            world->placePlayerLookingAt(glm::vec3(10.0f, 0.1f, 0.0f), glm::vec3(10.0f, 1.6f, 10.0f));
            drop(m);
            drop(t);
        }
    }
}

TEST_F(SquadWorld, AWarningOncePerTargetPerEightSeconds) {
    // The chance by role and its additions.
    Person& g = spawnAt(glm::vec3(3.0f, 0.02f, 6.0f));
    struct Case {
        int role;
        float chance;
    } roles[] = {{1, 0.02f}, {2, 0.04f}, {3, 0.3f}, {4, 0.35f}, {0, 0.2f}};
    for (const Case& c : roles) {
        g.role = c.role;
        EXPECT_NEAR(squadWarningChance(g), c.chance, 1e-6f) << c.role;
    }
    g.role = 3;
    g.dazzleTime = 1.0f;
    g.pain = 40.0f;
    // The additions stack on the base for role 3: 0.3 + 0.35 for dazzling + 0.25 for pain = 0.9.
    EXPECT_NEAR(squadWarningChance(g), 0.3f + 0.35f + 0.25f, 1e-6f);
    g.dazzleTime = 0.0f;
    g.pain = 0.0f;
    drop(g);

    // A fixed seed makes the random draws repeat, among them whether the guard gives up at the
    // first warning.
    rng() = 0x5EED5;
    Person& m = member();
    m.warned = false;
    Person& t = spawnAt(glm::vec3(0.0f, 0.02f, 6.0f), -1, false, 0, true);
    t.role = 1;
    t.isGuard = true;
    int warnings = 0;
    float lastWarn = m.lastWarnTime;
    // Sets the member's age, then clears both the timer and the target so that the next think has
    // to search again. A warning is noticed by lastWarnTime having changed.
    auto search = [&](float age) {
        m.age = age;
        m.targetSearchTimer = 0.0f;
        m.squadTarget.reset();
        think(*world, m);
        if (m.lastWarnTime != lastWarn) {
            ++warnings;
            lastWarn = m.lastWarnTime;
        }
    };
    search(10.0f);
    ASSERT_TRUE(m.squadTarget.refersTo(&t));
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(m.lastWarnedTarget.refersTo(&t));
    if (t.surrendered) return;  // this draw gave up at once: nothing left to warn
    // Only 4 s have passed since the warning at 10. This search must not restart the wait either,
    // or the one at 18.5, which is 8.5 s after the warning, would stay silent too.
    search(14.0f);  // found again within 8 s: no new warning
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(m.warned);
    search(18.5f);
    if (t.surrendered) return;
    EXPECT_EQ(warnings, 2);

}

TEST_F(SquadWorld, StepsAsideUnlessClearing) {
    for (const int order : {0, 1, 2}) {
        // He stands about 0.58 m from the player, close enough to be in the way.
        Person& m = member(glm::vec3(10.5f, 0.02f, 0.3f));
        m.squadOrder = order;
        // The goal lies on the far side of the player, so walking to it means moving against the
        // away direction. That lets the sign of the dot product tell the two behaviours apart.
        m.orderPoint = glm::vec2(-5.0f, -5.0f);
        const glm::vec3 player = world->playerPosition();
        const glm::vec3 away = glm::normalize(glm::vec3(m.position.x - player.x, 0.0f, m.position.z - player.z));
        const glm::vec3 wish = think(*world, m);
        if (order == 2) {
            EXPECT_LT(glm::dot(wish, away), 0.0f) << order;  // it walks on to its goal
        } else {
            // Away, plus a side step across the player's view (+x here, the side away points to).
            const glm::vec3 expected = 1.2f * away + 0.8f * glm::vec3(1.0f, 0.0f, 0.0f);
            // The away direction is (0.857, 0.514) in x and z, so the expected wish is about
            // (1.83, 0.62).
            EXPECT_NEAR(wish.x, expected.x, 1e-3f) << order;
            EXPECT_NEAR(wish.z, expected.z, 1e-3f) << order;
        }
        drop(m);
    }
}

TEST_F(SquadWorld, TasksCuffOnRaidMapsAndFreeLivingHostages) {
    struct Case {
        const char* what;
        int mapKind;
        void (*set)(Person&);
        bool task;
    } cases[] = {
        {"surrendered gang member, city", 2, [](Person& p) { p.role = 3; p.surrendered = true; }, false},
        {"surrendered gang member, raid", 4, [](Person& p) { p.role = 3; p.surrendered = true; }, true},
        {"unconscious robber, raid", 4, [](Person& p) { p.raidRole = 1; p.unconscious = true; }, true},
        {"surrendered civilian, raid", 4, [](Person& p) { p.surrendered = true; }, false},
        {"tied hostage, city", 2, [](Person& p) { p.tied = true; }, true},
        {"cuffed, raid", 4, [](Person& p) { p.role = 3; p.surrendered = p.cuffed = true; }, false},
    };
    rng() = 0x7A5C;  // one fixed draw of the people's looks
    float x = -12.0f;  // each case on its own spot, clear of what the last one left
    for (const Case& c : cases) {
        world->scenario.mapKind = c.mapKind;
        x += 3.0f;
        Person& m = member(glm::vec3(x, 0.02f, 0.0f));
        Person& t = spawnAt(glm::vec3(x, 0.02f, 4.0f));
        c.set(t);
        // The target is 4 m away, well within the 9 m searched, so a miss comes from the person's
        // state or the map kind and not from distance.
        Person* found = world->findSquadTask(m, m.eyePoint(*world), 9.0f);
        EXPECT_EQ(found == &t, c.task) << c.what;
        if (found == &t) {
            EXPECT_TRUE(t.claimedBy.refersTo(&m)) << c.what;
            // Another member does not take a claimed task.
            Person& other = member(glm::vec3(x + 1.0f, 0.02f, 0.0f));
            // The claim is what keeps two members from walking to the same person, so it has to be
            // set by the search itself and not on arrival.
            EXPECT_EQ(world->findSquadTask(other, other.eyePoint(*world), 9.0f), nullptr) << c.what;
            drop(other);
        }
        drop(m);
        drop(t);
    }
    world->scenario.mapKind = 2;

    // At the task: a living hostage is freed, a dead one is not; the task ends.
    for (const bool alive : {true, false}) {
        Person& m = member();
        Person& h = spawnAt(glm::vec3(0.0f, 0.02f, 0.8f));
        h.tied = true;
        h.dead = !alive;
        m.squadTask = Ref<Person>(&h);
        // The search is skipped here, so both sides of the link are set by hand: the member's task
        // and the hostage's claim. Both must be cleared at the end, for a dead hostage too.
        h.claimedBy = Ref<Person>(&m);
        think(*world, m);
        EXPECT_EQ(h.freed, alive);
        EXPECT_EQ(h.tied, !alive);
        EXPECT_FALSE(m.squadTask);
        EXPECT_FALSE(h.claimedBy);
        drop(m);
        drop(h);
    }
    // And a surrendered one is cuffed.
    Person& m = member();
    Person& s = spawnAt(glm::vec3(0.0f, 0.02f, 0.8f));
    s.surrendered = true;
    m.squadTask = Ref<Person>(&s);
    // The map kind is 2 again, yet he is cuffed: the limit to raid maps applies when a task is
    // looked for, not when it is carried out.
    think(*world, m);
    EXPECT_TRUE(s.cuffed);
    EXPECT_FALSE(m.squadTask);
}

TEST_F(SquadWorld, FormationSlotFallsBackToOpenCells) {
    // A grid of 0.5 m cells over x, z in [-20, 20].
    NavGrid& grid = world->scenario.navGrid;
    grid.cellsX = grid.cellsZ = 80;
    grid.originX = grid.originZ = -20.0f;
    grid.walkable.assign(80 * 80, 1);
    // Closes the cell under a point, stored by rows of x. The slot at (10.8, -1.5) is column 61,
    // row 37, so index 61 + 80 * 37 = 3021. The nearer point falls in 3020, so the two can be
    // closed separately.
    auto close = [&](float x, float z) {
        grid.walkable[size_t(int((x + 20.0f) / 0.5f) + 80 * int((z + 20.0f) / 0.5f))] = 0;
    };
    // Player at (10, 0) looking down +z: member 0's slot is 1.5 m behind, 0.8 m to -x... across = (-v.z, v.x) = (-1, 0).
    const glm::vec3 p = world->playerPosition();
    const glm::vec3 slot = p - 1.5f * glm::vec3(0.0f, 0.0f, 1.0f) - 0.8f * glm::vec3(-1.0f, 0.0f, 0.0f);
    const glm::vec3 near = p - 1.3f * glm::vec3(0.0f, 0.0f, 1.0f);
    struct Case {
        const char* what;
        bool closeSlot, closeNear;
        glm::vec3 goal;
        bool still;
    } cases[] = {
        {"slot open", false, false, slot, false},
        {"slot closed", true, false, near, false},
        {"both closed", true, true, glm::vec3(0.0f), true},
    };
    for (const Case& c : cases) {
        // Every cell is opened again first, so that a case does not inherit the closed cells of
        // the one before.
        grid.walkable.assign(80 * 80, 1);
        if (c.closeSlot) close(slot.x, slot.z);
        if (c.closeNear) close(near.x, near.z);
        Person& m = member(glm::vec3(p.x + 1.5f, 0.02f, p.z - 3.5f));
        const glm::vec3 wish = think(*world, m);
        // With both places closed there is nowhere to go, and the member must stand still instead
        // of walking into a closed cell.
        if (c.still) {
            EXPECT_LT(glm::length(wish), 1e-4f) << c.what;
        } else {
            const glm::vec3 to = glm::vec3(c.goal.x - m.position.x, 0.0f, c.goal.z - m.position.z);
            EXPECT_GT(glm::dot(glm::normalize(wish), glm::normalize(to)), 0.999f) << c.what;
            // The speed is the distance plus 0.8, but at most 2.6. The slot is about 2.12 m away,
            // which would give 2.92, so the limit applies.
            EXPECT_NEAR(glm::length(wish), std::min(glm::length(to) + 0.8f, 2.6f), 1e-3f) << c.what;
        }
        drop(m);
    }
    grid.reset();
}

TEST_F(SquadWorld, ClearingEndsAtTheGoalWithTheRoomEmpty) {
    world->indoor.roomLayout.rooms.push_back(RoomRect{-3.0f, -3.0f, 3.0f, 3.0f});
    // The map may already have rooms, so the index is taken from the end of the list after the new
    // one is added.
    const int room = int(world->indoor.roomLayout.rooms.size()) - 1;
    Person& a = member();
    Person& b = member(glm::vec3(1.5f, 0.02f, 0.0f));
    for (Person* m : {&a, &b}) {
        m->squadOrder = 2;
        m->orderRoom = room;
    }
    a.orderPoint = glm::vec2(0.5f, 0.5f);  // 0.7 m off
    b.orderPoint = glm::vec2(-2.0f, 0.0f);

    Person& threat = spawnAt(glm::vec3(2.0f, 0.02f, 2.0f), -1, false, 0, true);
    threat.role = 2;
    threat.isGuard = true;
    ASSERT_TRUE(world->roomHasThreat(room));
    think(*world, a);
    // He is near enough to his goal, so only the threat keeps the order alive.
    EXPECT_EQ(a.squadOrder, 2);  // a threat is left

    // Someone who has surrendered no longer counts as a threat, so from here on only the distance
    // to the goal can hold the order open.
    threat.surrendered = true;
    a.position.x = -1.0f;  // 1.6 m off: too far
    think(*world, a);
    EXPECT_EQ(a.squadOrder, 2);
    a.position.x = 0.0f;
    think(*world, a);
    EXPECT_EQ(a.squadOrder, 0);
    // He never ran his own brain and is still 3.5 m from his goal, so it is the first member's
    // step that ends the order for the whole room.
    EXPECT_EQ(b.squadOrder, 0);  // the room's other clearer follows again too
}

TEST_F(SquadWorld, AFallenMemberIsReportedOnceByTheFirstLivingOne) {
    Person& fallen = member();
    Person& first = member(glm::vec3(2.0f, 0.02f, 0.0f));
    Person& second = member(glm::vec3(4.0f, 0.02f, 0.0f));
    fallen.die(*world);
    // The flag is cleared by hand so that the report is still due when the frame runs, whatever
    // die() has set.
    fallen.deathNoted = false;
    run(1);  // the frame's report of fallen members
    EXPECT_TRUE(fallen.deathNoted);
    EXPECT_EQ(first.pendingCue, "mandown");
    EXPECT_GT(first.pendingCueDelay, 0.5f);  // 0.6 s, less this frame's steps
    EXPECT_LE(first.pendingCueDelay, 0.6f);
    EXPECT_NE(second.pendingCue, "mandown");
    // Emptied so that a second report in the next frame would be seen.
    first.pendingCue.clear();
    run(1);
    EXPECT_NE(first.pendingCue, "mandown");  // reported once

    // The squad HUD's word, by what the member is doing.
    struct Case {
        // The rows also show which state wins: someone reloading while clearing a room is shown as
        // reloading, not as clearing.
        const char* word;
        void (*set)(Person&);
    } cases[] = {
        {"siguiendote", [](Person&) {}},
        {"quieto", [](Person& p) { p.squadOrder = 1; }},
        {"despejando", [](Person& p) { p.squadOrder = 2; }},
        {"recargando", [](Person& p) { p.squadOrder = 2; p.reloadTime = 1.0f; }},
        {"herido en el piso", [](Person& p) { p.unconscious = true; }},
        {"CAIDO", [](Person& p) { p.dead = true; }},
    };
    for (const Case& c : cases) {
        Person& m = member(glm::vec3(6.0f, 0.02f, 0.0f));
        c.set(m);
        EXPECT_STREQ(m.squadStatus(), c.word);
        drop(m);
    }
}

}  // namespace
