// Armed hostiles: the brain and the trigger driven directly with the target set
// on the person (the re-check timer held off, so no target search runs), shots
// told apart by the trigger's cooldown being set again.
#include <cmath>

#include "people_test_support.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class ArmedWorld : public PeopleWorld {
protected:
    void SetUp() override {
        PeopleWorld::SetUp();
        // Out of the line of fire, which runs down -z from (0, 1.3, 4).
        world->placePlayerLookingAt(glm::vec3(10.0f, 0.1f, 10.0f), glm::vec3(10.0f, 1.6f, 20.0f));
        world->selfTest.playerInvulnerable = true;
    }
    // An armed soldier whose weapon points straight down -z from 1.3 m up, with a
    // target 10 m ahead (0.3 m above the aim line, as the trigger aims that much low).
    Person& shooter(const glm::vec3& at = glm::vec3(0.0f, 0.02f, 4.0f)) {
        Person& p = spawnAt(at, -1, false, 0, true);
        p.calmUntilAlerted = false;
        p.targetCheckTimer = 1e9f;
        p.weaponPosition = p.position + glm::vec3(0.0f, 1.3f, 0.0f);
        p.weaponMuzzle = glm::vec3(0.0f, 0.0f, -0.5f);
        p.weaponRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        aimAt(p, 10.0f);
        p.targetSeen = true;
        p.seenTime = 5.0f;
        p.crouch = 0.0f;
        p.hasCover = false;
        p.fireCooldown = 0.0f;
        p.burstLeft = 0;
        p.grenades = 0;
        return p;
    }
    static void aimAt(Person& p, float distance) {
        p.targetPoint = p.weaponPosition + glm::vec3(0.0f, 0.3f, -0.5f - distance);
    }
    // Runs the trigger for the seconds; the number of shots fired.
    static int shotsOver(World& world, Person& p, float seconds) {
        int shots = 0;
        for (float t = 0.0f; t < seconds; t += kDt) {
            const float before = p.fireCooldown - kDt;
            p.fireWeapon(world, kDt);
            if (before <= 0.0f && p.fireCooldown > 0.0f) ++shots;
        }
        return shots;
    }
    // One brain step with a seen target; the wish.
    static glm::vec3 think(World& world, Person& p, float dt = kDt) {
        glm::vec3 wish(0.0f);
        p.armedBrain(world, dt, wish);
        return wish;
    }
};

TEST_F(ArmedWorld, EngagementNeedsAnAlertAndALivingMortalPlayerOrABattleSide) {
    struct Case {
        const char* what;
        bool calm;
        float alert;
        bool seen;
        bool god;
        bool playerDead;
        int side;
        bool engaged;
    } cases[] = {
        {"calm, never alerted", true, 0.0f, true, false, false, 0, false},
        {"calm, alerted", true, 2.0f, true, false, false, 0, true},
        {"seen", false, 0.0f, true, false, false, 0, true},
        {"unseen, remembered", false, 3.0f, false, false, false, 0, true},
        {"unseen, forgotten", false, 0.0f, false, false, false, 0, false},
        {"god mode", false, 0.0f, true, true, false, 0, false},
        {"player dead", false, 0.0f, true, false, true, 0, false},
        {"god mode, battle side", false, 0.0f, true, true, false, 2, true},
    };
    for (const Case& c : cases) {
        Person& p = shooter();
        p.calmUntilAlerted = c.calm;
        p.alertTime = c.alert;
        p.targetSeen = c.seen;
        p.battleSide = c.side;
        world->god.godMode = c.god;
        world->player.dead = c.playerDead;
        think(*world, p);
        EXPECT_EQ(p.engaged, c.engaged) << c.what;
        if (c.calm && c.alert <= 0.0f) {
            EXPECT_FALSE(p.targetSeen) << c.what;
            EXPECT_TRUE(p.calmUntilAlerted) << c.what;
        }
        if (c.calm && c.alert > 0.0f) { EXPECT_FALSE(p.calmUntilAlerted) << c.what; }
        if (c.seen && !c.calm) {
            EXPECT_FLOAT_EQ(p.alertTime, 5.0f) << c.what;
            EXPECT_EQ(p.threatPoint, p.targetPoint) << c.what;
        }
        world->god.godMode = false;
        world->player.dead = false;
        world->removePerson(p);
        world->purgeRemovedPeople();
    }
}

TEST_F(ArmedWorld, TheTriggerWaitsForSightAndStandsUp) {
    struct Case {
        const char* what;
        bool seen;
        float seenTime;
        bool cover;
        float crouch;
        float dazzle;
        bool fires;
    } cases[] = {
        {"seen long enough", true, 1.0f, false, 0.0f, 0.0f, true},
        {"not seen", false, 5.0f, false, 0.0f, 0.0f, false},
        {"seen 0.8 s in the open", true, 0.8f, false, 0.0f, 0.0f, false},
        {"seen 0.5 s from cover", true, 0.5f, true, 0.0f, 0.0f, true},
        {"seen 0.4 s from cover", true, 0.4f, true, 0.0f, 0.0f, false},
        {"crouched 0.3", true, 5.0f, false, 0.3f, 0.0f, false},
        {"crouched 0.25", true, 5.0f, false, 0.25f, 0.0f, true},
        {"dazzled", true, 5.0f, false, 0.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        Person& p = shooter();
        p.targetSeen = c.seen;
        p.seenTime = c.seenTime;
        p.hasCover = c.cover;
        p.crouch = c.crouch;
        p.dazzleTime = c.dazzle;
        EXPECT_EQ(shotsOver(*world, p, kDt) > 0, c.fires) << c.what;
        world->removePerson(p);
        world->purgeRemovedPeople();
    }
    // Off target: the barrel must point within the cosine 0.985.
    Person& p = shooter();
    p.targetPoint = p.weaponPosition + glm::vec3(3.0f, 0.3f, -5.0f);
    EXPECT_EQ(shotsOver(*world, p, 0.5f), 0);
}

TEST_F(ArmedWorld, BurstsByWeaponAndHand) {
    struct Case {
        const char* what;
        int weapon;
        int hand;
        bool juggernaut;
        int least;
        int most;
    } cases[] = {
        {"rifle", 2, -1, false, 3, 6},
        {"pistol", 0, -1, false, 1, 3},
        {"shotgun", 1, -1, false, 1, 1},
        {"rifle one-handed", 2, 1, false, 1, 2},
        {"juggernaut", 2, -1, true, 9, 15},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 12; ++round) {
            Person& p = shooter();
            p.weaponId = c.weapon;
            p.weaponHand = c.hand;
            p.isJuggernaut = c.juggernaut;
            p.fireWeapon(*world, kDt);
            const int burst = p.burstLeft + 1;
            EXPECT_GE(burst, c.least) << c.what;
            EXPECT_LE(burst, c.most) << c.what;
            // The shots of one burst come at the weapon's interval, then a pause.
            const int shots = 1 + shotsOver(*world, p, float(burst - 1) * (p.shotInterval() + kDt) + kDt);
            EXPECT_EQ(shots, burst) << c.what;
            // The pause (at least 0.7 s, the juggernaut's 0.5 s) follows the last shot; the
            // window above runs on for up to one step per shot of the burst after it.
            EXPECT_GE(p.fireCooldown, (c.juggernaut ? 0.5f : 0.7f) - float(burst) * kDt) << c.what;
            world->removePerson(p);
            world->purgeRemovedPeople();
        }
    }
}

TEST_F(ArmedWorld, AimPenaltyMultipliesItsCauses) {
    Person& p = shooter();
    EXPECT_FLOAT_EQ(p.aimPenalty(), 1.0f);
    p.weaponHand = 0;
    EXPECT_FLOAT_EQ(p.aimPenalty(), 2.6f);
    p.lungWound = true;
    p.headDazeTime = 1.0f;
    p.thighWoundTime = 1.0f;
    EXPECT_NEAR(p.aimPenalty(), 2.6f * 1.5f * 1.6f * 1.25f, 1e-5f);
}

TEST_F(ArmedWorld, RocketsOnlyAtEightMetresAndBeyond) {
    for (const float distance : {5.0f, 7.8f, 8.5f, 20.0f}) {
        Person& p = shooter();
        p.weaponId = 23;
        aimAt(p, distance - 0.3f);
        p.targetPoint.y -= 0.3f;  // the rocket aims at the point itself
        const int shots = shotsOver(*world, p, kDt);
        EXPECT_EQ(shots > 0, distance >= 8.0f) << distance;
        if (shots > 0) {
            EXPECT_GE(p.fireCooldown, 7.0f - kDt);
            EXPECT_LE(p.fireCooldown, 11.0f);
        }
        world->removePerson(p);
        world->purgeRemovedPeople();
    }
}

TEST_F(ArmedWorld, GrenadeAfterHidingAtMiddleRange) {
    struct Case {
        const char* what;
        float distance;
        bool surrendered;
        bool throws;
    } cases[] = {
        {"10 m", 10.0f, false, true},
        {"3 m", 3.0f, false, false},
        {"25 m", 25.0f, false, false},
        {"surrendered", 10.0f, true, false},
    };
    for (const Case& c : cases) {
        Person& p = shooter();
        p.grenades = 2;
        p.grenadeTimer = 0.0f;
        p.targetSeen = false;
        p.alertTime = 5.0f;
        p.hasCover = true;  // keeps it from wandering off
        p.coverPoint = p.position;
        p.coverSearchTimer = 1e9f;
        p.surrendered = c.surrendered;
        const glm::vec3 eye = p.eyePoint(*world);
        p.threatPoint = eye + glm::vec3(0.0f, 0.0f, -c.distance);
        // 1.8 s of hiding: never before.
        for (int i = 0; i < 99; ++i) think(*world, p, 0.018f);
        EXPECT_EQ(p.grenades, 2) << c.what;
        for (int i = 0; i < 10; ++i) think(*world, p, 0.018f);
        EXPECT_EQ(p.grenades, c.throws ? 1 : 2) << c.what;
        if (c.throws) {
            EXPECT_GE(p.grenadeTimer, 10.0f - 0.2f) << c.what;
            EXPECT_LE(p.grenadeTimer, 16.0f) << c.what;
        }
        world->removePerson(p);
        world->purgeRemovedPeople();
    }
    // The supply: none on the raid maps, one or two elsewhere.
    for (const int kind : {2, 4}) {
        world->scenario.mapKind = kind;
        Person& p = shooter();
        p.grenades = -1;
        think(*world, p);
        if (kind == 4) EXPECT_EQ(p.grenades, 0);
        else EXPECT_TRUE(p.grenades == 1 || p.grenades == 2);
        world->removePerson(p);
        world->purgeRemovedPeople();
    }
    world->scenario.mapKind = 2;
}

TEST_F(ArmedWorld, CoverIsLeftWhenTheThreatComesClose) {
    Person& p = shooter();
    p.coverSearchTimer = 1e9f;
    p.hasCover = true;
    p.coverPoint = p.position + glm::vec3(2.0f, 0.0f, 0.0f);
    p.targetPoint = p.coverPoint + glm::vec3(0.0f, 1.6f, -5.0f);  // 5 m off
    think(*world, p);
    EXPECT_TRUE(p.hasCover);
    const glm::vec3 wish = think(*world, p);
    EXPECT_NEAR(glm::length(wish), 3.0f, 1e-3f);  // on its way there
    p.targetPoint = p.coverPoint + glm::vec3(0.0f, 1.6f, -3.5f);
    think(*world, p);
    EXPECT_FALSE(p.hasCover);

    // At the cover: hiding crouched, then up to peek.
    p.hasCover = true;
    p.coverPoint = p.position;
    p.targetPoint = p.position + glm::vec3(0.0f, 1.6f, -10.0f);
    p.peeking = 0;
    p.peekTimer = 0.5f;
    think(*world, p);
    EXPECT_FLOAT_EQ(p.crouchTarget, 1.0f);
    for (int i = 0; i < 40 && p.peeking == 0; ++i) think(*world, p);
    EXPECT_EQ(p.peeking, 1);
    EXPECT_FLOAT_EQ(p.crouchTarget, 0.0f);
}

TEST_F(ArmedWorld, SkirmishRangeWithoutCover) {
    struct Case {
        float distance;
        float along;  // wanted speed toward the threat
    } cases[] = {{30.0f, 2.0f}, {12.0f, 0.0f}, {5.0f, -1.4f}};
    for (const Case& c : cases) {
        Person& p = shooter();
        p.coverSearchTimer = 1e9f;
        p.targetPoint = p.position + glm::vec3(0.0f, 1.6f, -c.distance);
        const glm::vec3 wish = think(*world, p);
        EXPECT_NEAR(glm::dot(wish, glm::vec3(0.0f, 0.0f, -1.0f)), c.along, 1e-3f) << c.distance;
        EXPECT_NEAR(std::abs(wish.x), std::abs(p.strafeSide) * 1.3f, 1e-3f) << c.distance;
        world->removePerson(p);
        world->purgeRemovedPeople();
    }
}

// A gunner fighting from his post never marches, yet the battle modes read his
// arrival to give the next order: standing at the post while engaged counts.
TEST_F(ArmedWorld, AnEngagedSoldierAtHisPostHasArrived) {
    struct Case {
        const char* what;
        float offset;  // metres from the post
        bool heading;
        bool arrived;
    } cases[] = {
        {"on the post, holding", 0.0f, true, true},
        {"0.6 m off, holding", 0.6f, true, true},
        {"0.8 m off, holding", 0.8f, true, false},
        {"3 m off, no heading", 3.0f, false, true},
        {"5 m off, no heading", 5.0f, false, false},
    };
    for (const Case& c : cases) {
        Person& p = shooter();
        p.battleSide = 2;
        p.homePoint = glm::vec2(p.position.x + c.offset, p.position.z);
        p.hasHomeHeading = c.heading;
        p.marchesHome = true;
        p.reachedHome = false;
        think(*world, p);
        EXPECT_TRUE(p.engaged) << c.what;
        EXPECT_EQ(p.reachedHome, c.arrived) << c.what;
        world->removePerson(p);
        world->purgeRemovedPeople();
    }
}

}  // namespace
