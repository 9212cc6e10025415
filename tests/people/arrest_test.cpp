// Giving up, cuffing and freeing: who may, what it changes, and what the player's
// interaction hooks do with it.
#include <string>

#include "people_test_support.h"

namespace {

using ArrestWorld = PeopleWorld;

TEST_F(ArrestWorld, OnlyAFreeLivingHumanOutsideTheSquadSurrenders) {
    struct Case {
        const char* what;
        // Plain function pointers, so a setter must be a lambda without captures and can change
        // only the person passed to it.
        void (*set)(Person&);
        bool gives;
    } cases[] = {
        {"armed soldier", [](Person&) {}, true},
        {"dead", [](Person& p) { p.dead = true; }, false},
        {"tied", [](Person& p) { p.tied = true; }, false},
        {"cuffed", [](Person& p) { p.cuffed = true; }, false},
        {"squad", [](Person& p) { p.isSquad = true; }, false},
        {"zombie", [](Person& p) { p.isZombie = true; }, false},
    };
    float x = -6.0f;
    for (const Case& c : cases) {
        Person& p = spawnAt(glm::vec3(x, 0.02f, 6.0f), -1, false, 0, true);
        // Each case gets its own person two metres along, from x = -6 to x = 4, so no state
        // carries over from one case to the next.
        x += 2.0f;
        // Set on everyone so that finding it cleared after a surrender proves something.
        p.isGuard = true;
        c.set(p);
        // Read before the surrender: a null weaponBody afterwards shows a drop only if there was a
        // weapon to begin with.
        const bool armedBefore = p.weaponBody != nullptr;
        p.surrender(*world);
        EXPECT_EQ(p.surrendered, c.gives) << c.what;
        // For a refused surrender only the flag is checked; the weapon and cue checks below apply
        // to the one case that gives up.
        if (!c.gives) continue;
        EXPECT_TRUE(armedBefore) << c.what;
        EXPECT_EQ(p.weaponBody, nullptr) << c.what;  // the weapon is dropped
        EXPECT_FALSE(p.isGuard);
        EXPECT_FLOAT_EQ(p.voiceDelay, 0.3f);
        EXPECT_EQ(p.pendingCue, "surrender");
        EXPECT_GE(p.pendingCueDelay, 0.3f);
        EXPECT_LE(p.pendingCueDelay, 0.8f);
    }
}

TEST_F(ArrestWorld, OnlyTheSurrenderedUnconsciousOrDazzledAreCuffed) {
    world->feedback.recordStats = true;
    struct Case {
        const char* what;
        void (*set)(Person&);
        bool cuffed;
        // Empty where no cue may be pending: the unconscious person is cuffed all the same, but
        // silently.
        const char* cue;
    } cases[] = {
        {"standing free", [](Person&) {}, false, ""},
        {"surrendered", [](Person& p) { p.surrendered = true; }, true, "arrested"},
        {"unconscious", [](Person& p) { p.unconscious = true; }, true, ""},
        {"dazzled", [](Person& p) { p.dazzleTime = 2.0f; }, true, "arrested"},
        {"dead and surrendered", [](Person& p) { p.dead = true; p.surrendered = true; }, false, ""},
    };
    float x = -4.0f;
    int arrests = 0;
    for (const Case& c : cases) {
        Person& p = spawnAt(glm::vec3(x, 0.02f, 6.0f), -1, false, 0, true);
        x += 2.0f;
        c.set(p);
        world->arrestPerson(p);  // the player's interaction
        EXPECT_EQ(p.cuffed, c.cuffed) << c.what;
        if (!c.cuffed) continue;
        ++arrests;
        // Holds for the unconscious and dazzled cases too, which did not start out surrendered:
        // cuffing sets the flag itself.
        EXPECT_TRUE(p.surrendered);
        EXPECT_FLOAT_EQ(p.dazzleTime, 0.0f);
        EXPECT_EQ(p.weaponBody, nullptr);
        EXPECT_EQ(p.pendingCue, c.cue) << c.what;
    }
    // Three of the five cases end in cuffs, so the count must be 3; a refused attempt that was
    // counted would make it 4 or 5.
    EXPECT_EQ(world->feedback.stats.get("arrestos"), double(arrests));

    // A cuffed person is not cuffed twice.
    Person& again = *world->people.list[1];
    // Index 1 is the surrendered case as long as the list keeps spawn order and starts empty, so
    // keep that case second in the table.
    again.arrest(*world);
    EXPECT_EQ(world->feedback.stats.get("arrestos"), double(arrests));
}

TEST_F(ArrestWorld, ALivingTiedHostageIsFreedAndFollowsButADeadOneIsNot) {
    world->feedback.recordStats = true;
    Person& hostage = spawnAt(glm::vec3(0.0f, 0.02f, 6.0f), KindCivilian);
    hostage.tied = true;
    // Set so that the check after the release can show that freeing clears it.
    hostage.surrendered = true;
    Person& dead = spawnAt(glm::vec3(2.0f, 0.02f, 6.0f), KindCivilian);
    dead.tied = true;
    dead.dead = true;

    // Tried before the living hostage, so the count of exactly 1 below also shows that this
    // attempt added nothing.
    dead.freeHostage(*world);
    EXPECT_TRUE(dead.tied);
    EXPECT_FALSE(dead.freed);

    world->freeHostage(hostage);
    EXPECT_FALSE(hostage.tied);
    EXPECT_TRUE(hostage.freed);
    EXPECT_FALSE(hostage.surrendered);
    EXPECT_EQ(hostage.behaviour, 4);
    EXPECT_EQ(hostage.pendingCue, "thanks");
    EXPECT_FLOAT_EQ(hostage.pendingCueDelay, 2.2f);
    EXPECT_EQ(world->feedback.stats.get("rehenes"), 1.0);
    hostage.freeHostage(*world);  // no longer tied: nothing
    EXPECT_EQ(world->feedback.stats.get("rehenes"), 1.0);
}

}  // namespace
