// Blood runs out but never below empty: every source that drains a person or a
// balancing figure (a cut artery, many wounds, burns, bites, lost limbs, limbs
// torn from a corpse) is run past the last drop. The blood ends at exactly 0,
// reads 0 or more on every frame on the way, and the body dies of it as it
// always did.
#include <algorithm>
#include <functional>
#include <string>

#include "people/BodyHit.h"
#include "people/balancer/Balancer.h"
#include "people_test_support.h"

namespace {

BodyHit bleedingHit(int part, int tissue, bool artery = false) {
    BodyHit h;
    h.part = part;
    h.tissueVoxels = tissue;
    h.arteryHit = artery;
    h.direction = glm::vec3(0.0f, -1.0f, 0.0f);
    return h;
}

class BloodLoss : public PeopleWorld {
protected:
    void SetUp() override {
        PeopleWorld::SetUp();
        world->placePlayerLookingAt(glm::vec3(0.0f, 0.0f, -30.0f), glm::vec3(0.0f, 0.0f, 0.0f));
    }
    // A standing person at the next free spot of a row along x.
    Person& standing(bool zombie) {
        Person& p = spawnAt(glm::vec3(nextX, 0.0f, 4.0f), zombie ? -1 : KindCivilian, zombie);
        nextX += 2.0f;
        tick(1);
        return p;
    }
    float nextX = -20.0f;

    // Starts a living body (a person or a figure) at the given blood, drains it,
    // runs the frames and checks the blood ended at 0, never read below it on
    // the way, and the body died.
    template <class Body>
    void drainPastEmpty(Body& body, float startLitres, const std::function<void(World&, Body&)>& drain, int frames) {
        ASSERT_FALSE(body.dead);
        body.blood = startLitres;
        drain(*world, body);
        float lowest = body.blood;  // right after the drain, then on every frame
        for (int frame = 0; frame < frames; ++frame) {
            tick(1);
            lowest = std::min(lowest, body.blood);
        }
        EXPECT_GE(lowest, 0.0f);
        EXPECT_EQ(body.blood, 0.0f);
        EXPECT_EQ(body.bloodFraction, 0.0f);
        EXPECT_TRUE(body.dead) << "an empty body dies of it";
    }
};

}  // namespace

TEST_F(BloodLoss, APersonDrainedPastEmptyEndsAtZeroAndDies) {
    struct Case {
        const char* name;
        bool zombie;
        float startLitres;
        std::function<void(World&, Person&)> drain;
    };
    const Case cases[] = {
        {"a cut artery's hit takes more than is left, then it bleeds on", false, 0.01f,
         [](World& w, Person& p) { p.applyHit(w, bleedingHit(PartLeftThigh, 5, true)); }},
        {"an open artery bleeds the last drop away", false, 0.001f,
         [](World&, Person& p) {
             p.arteryCut[PartRightThigh] = true;
             p.bleedRate[PartRightThigh] = 0.5f;
         }},
        {"forty wounds in one frame take six litres", false, 5.0f,
         [](World& w, Person& p) {
             for (int i = 0; i < 40; ++i) p.applyHit(w, bleedingHit(PartChest, 50));
         }},
        {"burns take six litres", false, 5.0f,
         [](World& w, Person& p) {
             for (int i = 0; i < 120; ++i) p.burn(w, PartChest, 10, 1.0f);
         }},
        {"a zombie's burns take a fifth of that", true, 0.05f,
         [](World& w, Person& p) {
             for (int i = 0; i < 10; ++i) p.burn(w, PartChest, 10, 1.0f);
         }},
        {"one savage bite takes more than is left", false, 5.0f,
         [](World& w, Person& p) { w.animalBitesPerson(p, glm::vec3(1.0f, 0.0f, 0.0f), 150.0f, 1.0f); }},
        {"both legs torn off with little left", false, 0.5f,
         [](World& w, Person& p) {
             w.destroyObject(p.parts[PartLeftThigh]);
             w.destroyObject(p.parts[PartRightThigh]);
         }},
        {"a zombie's arms torn off with less left", true, 0.15f,
         [](World& w, Person& p) {
             w.destroyObject(p.parts[PartLeftUpperArm]);
             w.destroyObject(p.parts[PartRightUpperArm]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drainPastEmpty(standing(c.zombie), c.startLitres, c.drain, 30);
    }
}

// Whatever takes blood from a person shows in the fraction that the body's
// readers go by (a script's print, the HUD, whether the person can stand) in
// the same frame, not only after the person's next update.
TEST_F(BloodLoss, EveryLossShowsInTheFractionAtOnce) {
    struct Case {
        const char* name;
        std::function<void(World&, Person&)> drain;
    };
    const Case cases[] = {
        {"a wound", [](World& w, Person& p) { p.applyHit(w, bleedingHit(PartChest, 30)); }},
        {"a burn", [](World& w, Person& p) { p.burn(w, PartChest, 10, 1.0f); }},
        {"a bite", [](World& w, Person& p) { w.animalBitesPerson(p, glm::vec3(1.0f, 0.0f, 0.0f), 40.0f, 1.0f); }},
        {"a limb torn off", [](World& w, Person& p) { w.destroyObject(p.parts[PartLeftForearm]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Person& p = standing(false);
        ASSERT_FLOAT_EQ(p.bloodFraction, 1.0f);
        c.drain(*world, p);
        EXPECT_LT(p.blood, 5.0f);
        EXPECT_FLOAT_EQ(p.bloodFraction, p.blood / 5.0f);
    }
}

// A civilian bled to death keeps the blood he died with; a limb torn from the
// corpse afterwards takes what is left, no more.
TEST_F(BloodLoss, ACorpseLosingLimbsStopsAtEmpty) {
    Person& p = standing(false);
    p.blood = 0.7f;  // under the fatal share: he dies in the next frame
    tick(1);
    ASSERT_TRUE(p.dead);
    EXPECT_FLOAT_EQ(p.blood, 0.7f) << "the dead do not bleed on";
    world->destroyObject(p.parts[PartLeftForearm]);
    EXPECT_NEAR(p.blood, 0.3f, 1e-5f) << "one limb's 0.4 L";
    world->destroyObject(p.parts[PartRightForearm]);
    EXPECT_EQ(p.blood, 0.0f);
    world->destroyObject(p.parts[PartLeftThigh]);
    EXPECT_EQ(p.blood, 0.0f);
    tick(30);
    EXPECT_EQ(p.blood, 0.0f);
    EXPECT_TRUE(p.dead);
}

// A balancing figure on its own keeps its own blood and bleeds on after death.
TEST_F(BloodLoss, AFigureDrainedPastEmptyEndsAtZeroAndDies) {
    struct Case {
        const char* name;
        float startLitres;
        std::function<void(World&, Balancer&)> drain;
    };
    const Case cases[] = {
        {"an open artery bleeds on past death", 0.01f,
         [](World&, Balancer& b) {
             b.woundOpen[PartLeftThigh] = true;
             b.bleedRate[PartLeftThigh] = 0.5f;
         }},
        {"forty wounds take six litres", 5.0f,
         [](World& w, Balancer& b) {
             for (int i = 0; i < 40; ++i) b.applyHit(w, bleedingHit(PartChest, 50));
         }},
        {"burns take six litres", 5.0f,
         [](World&, Balancer& b) {
             for (int i = 0; i < 12; ++i) b.burn(10, 10.0f);
         }},
        {"a shin torn off with little left", 0.2f, [](World& w, Balancer& b) { b.severJoint(w, PartLeftShin); }},
    };
    float x = -20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Balancer& b = *world->spawnBalancer(glm::vec3(x, 0.0f, 8.0f), 0.0f);
        x += 3.0f;
        tick(1);
        drainPastEmpty(b, c.startLitres, c.drain, 60);
    }
}
