// Perception: the body's tint, the wound slow-down, surrender and its end,
// alerts, line of sight and noise.
#include <cmath>

#include "people_test_support.h"

// Checks how a person's condition sets its tint, walking speed and surrender, and what alarms it
// or blocks its view. Most tests write fields straight into a freshly spawned person, make one
// direct call such as perceive or alertTo, and read the result without running a frame, so the
// simulation cannot change the inputs in between. The fixture puts the player at the origin facing
// +z, which makes the z of a person at x = 0 its distance from the player.
class PerceptionWorld : public PeopleWorld {
protected:
    void SetUp() override {
        PeopleWorld::SetUp();
        world->placePlayerLookingAt(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 5.0f));
    }
    // Reads the chest part alone, so the person passed in must still have one.
    glm::vec3 tintOf(const Person& p) const { return glm::vec3(p.parts[PartChest]->tint); }
};

TEST_F(PerceptionWorld, TheTintFollowsBloodLossScorchingAndFrost) {
    struct Case {
        const char* name;
        float blood;  // fraction
        bool dead, frozen, green;
        float scorch, frost;
        glm::vec3 tint;
    };
    // At blood 0.575 the tint is halfway from white to the dead pallor: red is 1 - 0.5 * 0.28 =
    // 0.86. Half frost is not halfway to the frozen-solid colour, which would give a red of 0.75
    // instead of 0.85.
    const Case cases[] = {
        {"healthy", 1.0f, false, false, false, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}},
        {"dead: full pallor whatever the blood", 1.0f, true, false, false, 0.0f, 0.0f, {0.72f, 0.76f, 0.84f}},
        {"half the blood lost", 0.575f, false, false, false, 0.0f, 0.0f, {0.86f, 0.88f, 0.92f}},
        {"frozen solid, blood and scorch aside", 0.2f, false, true, false, 1.0f, 0.0f, {0.5f, 0.78f, 1.9f}},
        {"green", 1.0f, false, false, true, 0.0f, 0.0f, {0.68f, 0.84f, 0.62f}},
        {"scorched through", 1.0f, false, false, false, 2.0f, 0.0f, {0.32f, 0.27f, 0.24f}},
        {"half frosted", 1.0f, false, false, false, 0.0f, 0.5f, {0.85f, 0.95f, 1.125f}},
    };
    for (const Case& c : cases) {
        Person& p = spawnAt(glm::vec3(3.0f, 0.0f, 6.0f));
        p.bloodFraction = c.blood;
        p.blood = 5.0f * c.blood;
        p.frozen = c.frozen;
        p.tintGreen = c.green;
        p.scorch = c.scorch;
        p.frostLevel = c.frost;
        // Death has to come before perceive, which works out the tint read below.
        if (c.dead) p.die(*world);
        p.perceive(*world);
        const glm::vec3 tint = tintOf(p);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(tint[k], c.tint[k], 1e-3f) << c.name << " " << k;
    }
}

TEST_F(PerceptionWorld, ConcussionAndALungWoundSlowTheWalkTo039) {
    Person& p = spawnAt(glm::vec3(3.0f, 0.0f, 6.0f));
    p.concussion = 5.0f;
    p.lungWound = true;
    p.perceive(*world);
    EXPECT_NEAR(p.moveSpeedFactor, 0.39f, 1e-4f);
    // The second call must start afresh from the wounds: 0.39 * 0.825 is about 0.322, whereas
    // slowing the earlier result again would give about 0.126.
    p.limp = {0.0f, 0.5f};
    p.perceive(*world);
    EXPECT_NEAR(p.moveSpeedFactor, 0.39f * (1.0f - 0.35f * 0.5f), 1e-4f);
}

TEST_F(PerceptionWorld, ASurrenderedPersonRunsOffBeyond9MUnlessHeld) {
    struct Case {
        const char* name;
        float distance;
        bool tied, cuffed;
        bool stillSurrendered;
    };
    const Case cases[] = {
        {"8 m away", 8.0f, false, false, true},
        {"10 m away", 10.0f, false, false, false},
        {"10 m away, cuffed", 10.0f, false, true, true},
        {"10 m away, a tied hostage", 10.0f, true, false, true},
    };
    for (const Case& c : cases) {
        Person& p = spawnAt(glm::vec3(-4.0f, 0.0f, c.distance));
        // Moves the person onto the player's axis, so that the distance is exactly the case's 8 or
        // 10 m.
        p.position.x = 0.0f;
        p.surrendered = true;
        p.tied = c.tied;
        p.cuffed = c.cuffed;
        p.perceive(*world);
        EXPECT_EQ(p.surrendered, c.stillSurrendered) << c.name;
        if (!c.stillSurrendered) {
            // The flight time is checked as a range, 5 to 9 s, not as one value.
            EXPECT_EQ(p.behaviour, BehaviourFlee) << c.name;
            EXPECT_GE(p.behaviourTimer, 5.0f) << c.name;
            EXPECT_LE(p.behaviourTimer, 9.0f) << c.name;
        }
    }
    // Nor does anyone stay surrendered to a player in god mode.
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 3.0f));
    p.surrendered = true;
    // At 3 m the person is well inside the 9 m limit, so only god mode can end this surrender.
    world->god.godMode = true;
    p.perceive(*world);
    EXPECT_FALSE(p.surrendered);
}

TEST_F(PerceptionWorld, AnAlertMakesCiviliansFleeButNeverAnArmedPerson) {
    Person& civilian = spawnAt(glm::vec3(2.0f, 0.0f, 6.0f));
    Person& soldier = spawnAt(glm::vec3(-2.0f, 0.0f, 6.0f), -1, false, 0, true);
    ASSERT_TRUE(soldier.isArmed);
    // A known starting behaviour lets the later check show that the alert left it alone, though
    // the alert time and threat point are still recorded.
    soldier.behaviour = BehaviourIdle;
    const glm::vec3 threat(0.0f, 1.6f, 0.0f);
    civilian.alertTo(threat);
    soldier.alertTo(threat);
    EXPECT_EQ(civilian.behaviour, BehaviourFlee);
    EXPECT_FLOAT_EQ(civilian.behaviourTimer, 6.0f);
    EXPECT_TRUE(civilian.screamRequest);
    EXPECT_EQ(soldier.behaviour, BehaviourIdle);
    EXPECT_FLOAT_EQ(soldier.alertTime, 8.0f);
    EXPECT_EQ(soldier.threatPoint, threat);
    // Zombies, the surrendered and squad members hear nothing.
    Person& zombie = spawnAt(glm::vec3(4.0f, 0.0f, 6.0f), -1, true, ZombiePlain);
    zombie.alertTo(threat);
    EXPECT_FLOAT_EQ(zombie.alertTime, 0.0f);
}

TEST_F(PerceptionWorld, ANoiseAlertsOnlyThePeopleWithinItsRadius) {
    Person& near = spawnAt(glm::vec3(0.0f, 0.0f, 5.0f));
    Person& far = spawnAt(glm::vec3(0.0f, 0.0f, 15.0f));
    // The noise is 3 m from the near person and 13 m from the far one, either side of the 10 m
    // radius.
    world->emitNoise(glm::vec3(0.0f, 0.0f, 2.0f), 10.0f);
    EXPECT_EQ(near.behaviour, BehaviourFlee);
    // The threat remembered is the player's eye, not the place the noise came from.
    EXPECT_EQ(near.threatPoint, world->eyePosition());
    EXPECT_NE(far.behaviour, BehaviourFlee);
}

TEST_F(PerceptionWorld, AWallBlocksTheLineOfSightButTheOwnBodyDoesNot) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 6.0f));
    tick(1);
    const glm::vec3 head = partPosition(p, PartHead);
    // Through its own chest and out: clear.
    EXPECT_TRUE(p.hasLineOfSight(*world, head, head + glm::vec3(0.0f, -1.2f, 4.0f)));
    EXPECT_TRUE(world->personHasLineOfSight(&p, head, glm::vec3(0.0f, 1.6f, 0.0f)));
    // Points closer than 0.3 m always see each other.
    EXPECT_TRUE(p.hasLineOfSight(*world, head, head + glm::vec3(0.2f, 0.0f, 0.0f)));
    // The wall stands on the ground, 4 m wide and 4 m high, at z = 2.9 to 3.1 between the head and
    // the eye point. That same line was clear above, so the wall alone accounts for the change.
    BodySpec wall;
    wall.halfExtents = glm::vec3(2.0f, 2.0f, 0.1f);
    wall.position = glm::vec3(0.0f, 2.0f, 3.0f);
    wall.motionType = Motion::Static;
    wall.layer = Layers::NON_MOVING;
    world->physics.createBody(wall);
    EXPECT_FALSE(p.hasLineOfSight(*world, head, glm::vec3(0.0f, 1.6f, 0.0f)));
}
