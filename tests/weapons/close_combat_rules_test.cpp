// The World-free rules of the fists, the human shield and the machete: the punch
// clock over input frames, the reach curve, the guard, the smash curve, the
// sweep, the tug schedule, the nearest voxel of an object and what the blade
// does to what it meets.
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "voxel/Materials.h"
#include "voxel/VoxelObject.h"
#include "weapons/CloseCombatRules.h"

namespace {

constexpr float kStep = 1.0f / 100.0f;

// Frames of the clock with fire held (or not) and the events they raised.
struct Tally {
    int started = 0;
    int resolved = 0;
};
// Runs the clock without a new press: `held` says whether fire is down, while the pressed flag
// stays false. The slack of 1e-5 avoids an extra frame when the summed steps land just short of
// `seconds`.
Tally frames(PunchClock& clock, float seconds, bool held, bool shield = false) {
    Tally run;
    for (float t = 0.0f; t < seconds - 1e-5f; t += kStep) {
        const PunchEvents e = stepPunchClock(clock, kStep, held, false, shield);
        run.started += e.started ? 1 : 0;
        run.resolved += e.resolve ? 1 : 0;
    }
    return run;
}

// A press of `seconds`, then the release frame.
PunchEvents press(PunchClock& clock, float seconds, bool shield = false) {
    // The press frame counts towards the time, so 0.1 s is one press frame, nine held frames and
    // then the release. Only the events of the release frame are returned; a punch that started
    // while fire was still down would not show in them.
    stepPunchClock(clock, kStep, true, true, shield);
    frames(clock, seconds - kStep, true, shield);
    return stepPunchClock(clock, kStep, false, false, shield);
}

}  // namespace

TEST(FistsClock, TapIsAJabAndHoldingThrowsAFullHeavyPunchWithoutWaiting) {
    PunchClock tap;
    const PunchEvents e = press(tap, 0.1f);
    EXPECT_TRUE(e.started);
    EXPECT_FALSE(tap.heavy);
    EXPECT_FLOAT_EQ(tap.strength, 0.0f);

    PunchClock hold;
    stepPunchClock(hold, kStep, true, true, false);
    // Together with the press frame this goes one step past the full charge, so the heavy punch
    // must start by itself, and only once, while fire stays down.
    const Tally run = frames(hold, kFullCharge, true);  // fire still down
    EXPECT_EQ(run.started, 1);
    EXPECT_TRUE(hold.heavy);
    EXPECT_FLOAT_EQ(hold.strength, 1.0f);
    EXPECT_GE(hold.punchTime, 0.0f);
}

TEST(FistsClock, StrengthBetweenTapAndFullCharge) {
    EXPECT_NEAR(chargeStrength(kTapLimit), 0.3f, 1e-5f);
    EXPECT_NEAR(chargeStrength(0.549f), 0.8f, 0.01f);
    // The expected value works out to 0.3 + 0.5 = 0.8. The curve therefore ends at 0.8, while the
    // punch that the clock throws by itself at full charge has strength 1, as the test above
    // checks.
    EXPECT_NEAR(chargeStrength(kFullCharge), 0.3f + 0.39f * 0.5f / 0.39f, 1e-5f);
    PunchClock clock;
    press(clock, 0.35f);
    EXPECT_TRUE(clock.heavy);
    // At 0.5 of strength per 0.39 s, one frame of 0.01 s is worth about 0.013, so the tolerance of
    // 0.02 allows the clock to count one frame more or less.
    EXPECT_NEAR(clock.strength, chargeStrength(0.36f), 0.02f);
}

TEST(FistsClock, ResolvesOnceAtItsHitMomentAndEnds) {
    for (const bool heavy : {false, true}) {
        PunchClock clock;
        startPunchClock(clock, heavy, 1.0f, false);
        const float T = punchLength(heavy);
        // Stops two frames before the hit moment, where nothing may have resolved yet.
        Tally before = frames(clock, kPunchHitFraction * T - 0.02f, false);
        EXPECT_EQ(before.resolved, 0);
        // A whole punch length more passes both the hit moment and the end. The punch must resolve
        // exactly once, and a negative punchTime then marks the clock as idle.
        Tally rest = frames(clock, T, false);
        EXPECT_EQ(rest.resolved, 1) << heavy;
        EXPECT_LT(clock.punchTime, 0.0f);
        EXPECT_EQ(rest.started, 0);
    }
}

TEST(FistsClock, TapDuringAJabChainsAnotherWithTheOtherHandUnlessFireIsStillDown) {
    PunchClock chain;
    press(chain, 0.05f);
    const int firstHand = chain.hand;
    // Fire is released right after this frame, so the tap is kept and starts the next jab when the
    // current one ends.
    stepPunchClock(chain, kStep, true, true, false);  // tapped again during the jab
    const Tally run = frames(chain, kJabLength, false);
    EXPECT_EQ(run.started, 1);
    EXPECT_NE(chain.hand, firstHand);

    PunchClock held;
    press(held, 0.05f);
    stepPunchClock(held, kStep, true, true, false);
    // The same tap, but with fire still down at the end of the jab: nothing starts, and the queued
    // tap is dropped rather than kept for later.
    const Tally still = frames(held, kJabLength, true);  // fire down when it ends
    EXPECT_EQ(still.started, 0);
    EXPECT_FALSE(held.queued);
}

TEST(FistsClock, WithAPersonHeldEveryJabIsTheRightHand) {
    PunchClock clock;
    for (int i = 0; i < 3; ++i) {
        press(clock, 0.05f, true);
        EXPECT_EQ(clock.hand, 1);
        // Lets the jab run out before the next press, so each round starts a new punch. Without a
        // person held the hands alternate, as the chaining test shows.
        frames(clock, kJabLength, false, true);
    }
}

TEST(FistsClock, ExtensionAtItsKeyPoints) {
    PunchClock clock;
    EXPECT_FLOAT_EQ(punchExtension(clock), 0.0f);
    startPunchClock(clock, false, 0.0f, false);
    const struct {
        float u;
        // The arm is fully out at 0.32 of the jab. Halfway there, at 0.16, a cubic ease-out gives
        // 1 - 0.5^3 = 0.875; halfway back, at 0.66, the reach is 0.5.
        float extension;
    } cases[] = {{0.0f, 0.0f}, {0.16f, 0.875f}, {0.32f, 1.0f}, {0.66f, 0.5f}, {1.0f, 0.0f}};
    for (const auto& c : cases) {
        clock.punchTime = c.u * kJabLength;
        EXPECT_NEAR(punchExtension(clock), c.extension, 1e-3f) << c.u;
    }
}

TEST(Guard, ParryWindowBlockAndBlowsFromBehind) {
    const struct {
        bool guard;
        // Time since the guard went up. Below 0.3 s the answer is a parry, and from 0.3 s on a
        // block: 0.29 still parries.
        float blockTime;
        // How far the blow comes from the front: 1 straight ahead, -1 from behind. It must be
        // above 0.25, so 0.26 is blocked and 0.25 gets through even inside the parry window.
        float dot;
        bool alive;
        GuardAnswer answer;
    } cases[] = {
        {true, 0.1f, 1.0f, true, GuardAnswer::Parry},  {true, 0.29f, 0.5f, true, GuardAnswer::Parry},
        {true, 0.3f, 1.0f, true, GuardAnswer::Block},  {true, 2.0f, 0.26f, true, GuardAnswer::Block},
        {true, 0.1f, 0.25f, true, GuardAnswer::None},  {true, 0.1f, -1.0f, true, GuardAnswer::None},
        {false, 0.1f, 1.0f, true, GuardAnswer::None},  {true, 0.1f, 1.0f, false, GuardAnswer::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(guardAnswer(c.guard, c.blockTime, c.dot, c.alive), c.answer) << c.blockTime << " " << c.dot;
}

TEST(ShieldSmash, WeightRisesToOneAtTheImpactAndFalls) {
    EXPECT_NEAR(smashWeight(0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(smashWeight(kSmashImpact), 1.0f, 1e-5f);
    EXPECT_NEAR(smashWeight(kSmashLength), 0.0f, 1e-5f);
    // Starts below the lowest weight, so the first comparison in the loop passes.
    float last = -1.0f;
    for (float t = 0.0f; t <= kSmashImpact; t += 0.01f) {
        EXPECT_GE(smashWeight(t), last);
        last = smashWeight(t);
    }
    // A negative time stands for no smash under way and must give no weight.
    EXPECT_FLOAT_EQ(smashWeight(-1.0f), 0.0f);
}

TEST(MacheteSweep, AngleCurveAndAtLeastTwoRays) {
    EXPECT_FLOAT_EQ(bladeSweepAngle(-0.1f, kMacheteSwing, kMacheteStartAngle, kMacheteEndAngle), kMacheteStartAngle);
    // The blade reaches the end angle at 0.45 of the swing and stays there for the rest of it.
    EXPECT_NEAR(bladeSweepAngle(0.45f * kMacheteSwing, kMacheteSwing, kMacheteStartAngle, kMacheteEndAngle),
                kMacheteEndAngle, 1e-5f);
    EXPECT_NEAR(bladeSweepAngle(kMacheteSwing, kMacheteSwing, kMacheteStartAngle, kMacheteEndAngle), kMacheteEndAngle,
                1e-5f);
    // Fast start: half the time to the arc's end covers 7/8 of the arc.
    EXPECT_NEAR(bladeSweepAngle(0.225f * kMacheteSwing, kMacheteSwing, -0.3f, 2.75f), -0.3f + 0.875f * 3.05f, 1e-4f);
    // A sweep of no width, or nearly none, still gets two rays, so a very short frame does not
    // leave the blade without a test.
    EXPECT_EQ(bladeRayCount(1.0f, 1.0f), 2);
    EXPECT_EQ(bladeRayCount(1.0f, 1.0001f), 2);
    EXPECT_EQ(bladeRayCount(0.0f, 0.7f), 11);
}

TEST(MacheteTugs, ScheduleSpreadOverSeeds) {
    int doubles = 0;
    const int n = 2000;
    for (int seed = 1; seed <= n; ++seed) {
        // Multiplying by an odd constant gives each seed a different state with its bits spread
        // out, where plain 1, 2, 3 would differ only in the low bits. Seeds start at 1 because 0
        // would give a state of 0.
        uint64_t state = uint64_t(seed) * 0x9E3779B97F4A7C15ull;
        const TugSchedule s = drawTugSchedule(state);
        EXPECT_GE(s.nextTugTime, 0.85f);
        EXPECT_LE(s.nextTugTime, 1.1f);
        ASSERT_TRUE(s.tugsNeeded == 1 || s.tugsNeeded == 2);
        doubles += s.tugsNeeded == 2 ? 1 : 0;
    }
    // With 2000 draws at 0.3 the standard deviation is about 0.01, so 0.04 is a wide margin. The
    // seeds are fixed, and the result is the same on each run.
    EXPECT_NEAR(double(doubles) / n, 0.3, 0.04);
}

TEST(NearestVoxelMaterial, FindsTheClosestSolidCellWithinTwoCells) {
    VoxelObject object;
    object.model.voxelSize = 0.1f;
    object.model.init(8, 8, 8);
    object.model.setVoxel(2, 4, 4, MatWood, glm::vec3(0.5f));
    object.model.setVoxel(6, 4, 4, MatMetal, glm::vec3(0.5f));
    // The object stands at (10, 0, 0), turned a quarter about y.
    const glm::mat4 transform = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, 0.0f)),
                                            1.5707963f, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 inverse = glm::inverse(transform);
    // Turns a point in grid cells into world space: the model is centred on its origin, so half of
    // its 8 cells is taken off before scaling by 0.1 m. The object is moved and turned, so a
    // lookup that ignored the inverse matrix would miss.
    const auto world = [&](const glm::vec3& grid) {
        const glm::vec3 local = (grid - glm::vec3(4.0f)) * 0.1f;
        return glm::vec3(transform * glm::vec4(local, 1.0f));
    };
    EXPECT_EQ(object.nearestVoxelMaterial(inverse, world({2.5f, 4.5f, 4.5f})), MatWood);
    // 3.9 is 1.4 cells from the centre of the wood at 2.5 and 2.6 from the metal at 6.5. The next
    // point, 5.1, mirrors this for the metal.
    EXPECT_EQ(object.nearestVoxelMaterial(inverse, world({3.9f, 4.5f, 4.5f})), MatWood);
    EXPECT_EQ(object.nearestVoxelMaterial(inverse, world({5.1f, 4.5f, 4.5f})), MatMetal);
    // Four cells below the row that holds both voxels, so the search gives up and returns 0, the
    // value for no material.
    EXPECT_EQ(object.nearestVoxelMaterial(inverse, world({4.5f, 0.5f, 4.5f})), 0);  // nothing within two cells
    EXPECT_EQ(object.nearestVoxelMaterial(inverse, world({40.0f, 4.5f, 4.5f})), 0);  // far outside the grid
}

TEST(BladeAction, WhatTheBladeDoesToWhatItMeets) {
    const auto terrain = [](uint8_t m) {
        BladeHitFacts f;
        f.target = BladeTarget::Terrain;
        f.material = m;
        return f;
    };
    const auto object = [](uint8_t m, bool creature) {
        BladeHitFacts f;
        f.target = BladeTarget::Object;
        f.material = m;
        // The owner matters as well as the material: cloth on a creature is cut as flesh, while
        // cloth on a prop is cut like wood.
        f.ofCreature = creature;
        return f;
    };
    BladeHitFacts window = object(MatGlass, false);
    window.glass = true;
    BladeHitFacts barrel = object(MatMetal, false);
    // From here to the statue, a flag has to win over the material. Metal alone would make the
    // blade glance, cloth would be cut like wood and a creature's flesh as flesh, yet the expected
    // answers are Explode, Glance and Glance.
    barrel.explosive = true;
    BladeHitFacts car = object(MatCloth, false);
    car.vehicleBody = true;
    BladeHitFacts statue = object(MatFlesh, true);
    statue.destructible = false;
    // Left at its defaults: a hit that nobody has described lets the blade pass through.
    BladeHitFacts chunk;
    BladeHitFacts other;
    other.target = BladeTarget::OtherBody;
    // Wood depends on the target: in terrain the blade sticks, in an object it cuts. Material 0,
    // the value nearestVoxelMaterial returns when it finds nothing, makes the blade glance off an
    // object.
    const struct {
        const char* what;
        BladeHitFacts facts;
        BladeAction action;
    } cases[] = {
        {"leaves", terrain(MatLeaves), BladeAction::CutLeaves},
        {"terrain wood", terrain(MatWood), BladeAction::StickWood},
        {"terrain charcoal", terrain(MatCharcoal), BladeAction::StickWood},
        {"stone", terrain(MatStone), BladeAction::Glance},
        {"concrete", terrain(MatConcrete), BladeAction::Glance},
        {"window", window, BladeAction::Shatter},
        {"explosive", barrel, BladeAction::Explode},
        {"car body", car, BladeAction::Glance},
        {"indestructible", statue, BladeAction::Glance},
        {"metal prop", object(MatMetal, false), BladeAction::Glance},
        {"empty near the hit", object(0, false), BladeAction::Glance},
        {"arm skin", object(MatSkin, true), BladeAction::CutFlesh},
        {"shirt of a person", object(MatCloth, true), BladeAction::CutFlesh},
        {"cloth of a prop", object(MatCloth, false), BladeAction::CutWoodLike},
        {"hair of a prop", object(MatHair, false), BladeAction::CutWoodLike},
        {"meat of a prop", object(MatFlesh, false), BladeAction::CutFlesh},
        {"wooden crate", object(MatWood, false), BladeAction::CutWoodLike},
        {"pus", object(MatPus, false), BladeAction::CutFlesh},
        {"debris chunk or untagged", chunk, BladeAction::Pass},
        {"other tagged body", other, BladeAction::Glance},
    };
    for (const auto& c : cases) EXPECT_EQ(bladeAction(c.facts), c.action) << c.what;
}
