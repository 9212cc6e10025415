// Behaviour: the player's stealth, prey choice, fear from points and a flight
// with nowhere to go.
#include <cmath>
#include <string>

#include "animals/animal_test_support.h"

// Sets the two things the stealth test varies, distance and eye height, straight on the player,
// with no walking or crouching to wait for.
class AnimalBrain : public AnimalWorld {
protected:
    // The player standing on the deer's ground level, `d` metres ahead of it.
    void playerAhead(const Quadruped& a, float d, float eyeHeight) {
        // The player takes the animal's own height, so the distance between them is exactly d.
        world->player.character->setPosition(a.position + a.forward() * d);
        world->player.eyeHeight = eyeHeight;
    }
};

TEST_F(AnimalBrain, ADeerFleesAStandingCrouchingAndPronePlayerAtItsPanicRangeTimesStealth) {
    ASSERT_TRUE(world->player.character);
    struct Case {
        const char* posture;
        float eye;
        float flees, stays;  // m
    };
    // Each pair of distances lies 0.1 m either side of the range: 14 m standing, 9.1 m crouching
    // (0.65 of it) and 5.6 m prone (0.4).
    const Case cases[] = {{"standing", 1.62f, 13.9f, 14.1f}, {"crouching", 1.0f, 9.0f, 9.2f}, {"prone", 0.5f, 5.5f, 5.7f}};
    float x = -15.0f;
    for (const Case& c : cases) {
        for (const bool near : {true, false}) {
            SCOPED_TRACE(std::string(c.posture) + (near ? " near" : " far"));
            // A new deer for each distance, 6 m along from the last, so no state carries over from
            // the case before.
            Quadruped& deer = spawn(deerSpecies(), field(x, -12.0f));
            x += 6.0f;
            deer.state = QuadGraze;
            playerAhead(deer, near ? c.flees : c.stays, c.eye);
            ASSERT_NEAR(glm::distance(world->playerPosition(), deer.position), near ? c.flees : c.stays, 1e-3f);
            // One direct call to think, with no world tick, so neither deer nor player has moved
            // from the measured distance.
            deer.think(*world, kFrame);
            EXPECT_EQ(deer.state == QuadFlee, near);
            if (!near) {  // seen, not yet feared
                EXPECT_EQ(deer.state, QuadAlert);
            }
        }
    }
}

TEST_F(AnimalBrain, ABearHuntsDeerButIgnoresBoarsAndBears) {
    world->god.godMode = true;  // the player is no prey
    Quadruped& bear = spawn(bearSpecies(), field(0.0f, -10.0f));
    // The boar and the second bear stand about 5 and 6 m from the hunter, the later deer 10 m.
    // Choosing the deer therefore shows that kind decides and not nearness.
    spawn(boarSpecies(), field(1.0f, -5.0f), 3.1f);
    spawn(bearSpecies(), field(-1.0f, -4.0f), 3.1f);
    EXPECT_FALSE(bear.findPrey(*world));
    Quadruped& deer = spawn(deerSpecies(), field(0.0f, 0.0f));
    EXPECT_TRUE(bear.findPrey(*world));
    EXPECT_TRUE(bear.targetAnimal.refersTo(&deer));
    EXPECT_FALSE(bear.targetIsPlayer);
    // A boar takes no animals at all.
    Quadruped& boar = spawn(boarSpecies(), field(0.0f, -3.0f));
    // The deer is only 3 m away here, so the refusal is not a matter of range.
    EXPECT_FALSE(boar.findPrey(*world));
    world->god.godMode = false;
}

TEST_F(AnimalBrain, MildFearLeavesAFleeingAnimalAloneAndAScatterMovesEveryKind) {
    sendPlayerAway();
    Quadruped& deer = spawn(deerSpecies(), field(-4.0f, 0.0f));
    Quadruped& cow = spawn(cowSpecies(), field(4.0f, 0.0f));
    deer.fleeFrom(field(-4.0f, -5.0f), 1.0f);
    EXPECT_EQ(deer.state, QuadFlee);
    // The second argument is the strength of the fright. This weak one comes from another side and
    // must not end the flight already under way.
    deer.fleeFrom(field(-10.0f, 0.0f), 0.3f);
    EXPECT_EQ(deer.state, QuadFlee);
    cow.fleeFrom(field(4.0f, -5.0f), 1.0f);  // cows are not timid
    EXPECT_NE(cow.state, QuadFlee);
    cow.scatterFrom(field(4.0f, -5.0f));
    EXPECT_EQ(cow.state, QuadFlee);
    // A noise reaches animals within 1.5 × loudness + 12 m.
    Quadruped& far = spawn(deerSpecies(), field(0.0f, 20.0f));
    far.state = QuadGraze;
    // The deer is 20 m off: loudness 4 reaches 1.5 × 4 + 12 = 18 m and misses it, loudness 6
    // reaches 21 m.
    world->scareQuadrupeds(field(0.0f, 0.0f), 4.0f);
    EXPECT_EQ(far.state, QuadGraze);
    world->scareQuadrupeds(field(0.0f, 0.0f), 6.0f);
    EXPECT_EQ(far.state, QuadFlee);
}

TEST_F(AnimalBrain, ABoxedInAnimalKeepsItsHeading) {
    sendPlayerAway();
    Quadruped& boxed = spawn(deerSpecies(), field(-5.0f, 0.0f));
    Quadruped& free = spawn(deerSpecies(), field(5.0f, 0.0f));
    // A ring of posts at body height around the first deer.
    for (int i = 0; i < 24; ++i) {
        // 24 posts on a 1.6 m circle have their centres about 0.42 m apart, less than their 0.6 m
        // width, so the ring has no gap.
        const float a = 6.2831853f * float(i) / 24.0f;
        BodySpec post;
        post.halfExtents = glm::vec3(0.3f, 1.0f, 0.3f);
        post.position = boxed.position + glm::vec3(1.6f * std::sin(a), 1.0f, 1.6f * std::cos(a));
        post.motionType = Motion::Static;
        post.layer = Layers::NON_MOVING;
        world->physics.createBody(post);
    }
    for (Quadruped* a : {&boxed, &free}) {
        a->fleeFrom(a->position - glm::vec3(0.0f, 0.0f, 5.0f), 1.0f);
        // Written after fleeFrom so that it replaces any heading set there. An odd value like this
        // stays only if think finds no way out.
        a->wantedHeading = 1.234f;
        a->think(*world, kFrame);
    }
    EXPECT_FLOAT_EQ(boxed.wantedHeading, 1.234f);
    EXPECT_NEAR(free.wantedHeading, 0.0f, 1e-4f);  // straight away from the threat
}

TEST_F(AnimalBrain, ABiteBleedsInTheBittenPersonsOwnBloodColour) {
    sendPlayerAway();
    struct Case {
        const char* what;
        bool zombie;
        int zombieType;
        bool green;  // the bloater's green blood, else red
    };
    const Case cases[] = {{"a civilian", false, 0, false}, {"a bloater", true, 2, true}};
    float x = -3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Person* person = world->spawnPerson(c.zombie, field(x, 4.0f), false, c.zombieType, -1);
        ASSERT_NE(person, nullptr);
        x += 6.0f;
        // Emptied just before the bite, so the count below sees only what the bite added.
        world->particles.particles.clear();
        world->animalBitesPerson(*person, glm::vec3(1.0f, 0.0f, 0.0f), 20.0f, 3.0f);
        // Needed for the civilian's row: with no particles at all, "no green ones" would pass for
        // nothing.
        ASSERT_FALSE(world->particles.particles.empty());
        int green = 0;
        for (const Particle& p : world->particles.particles) green += p.color.g > p.color.r ? 1 : 0;
        EXPECT_EQ(green > 0, c.green);
    }
}
