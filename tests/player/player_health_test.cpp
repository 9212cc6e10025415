// The player's injury model on its own: damage and overflow, the order and codes
// of the treatment checks, each treatment's effect, healing, drugs and the
// queries that gate moving and aiming.
#include <algorithm>

#include <gtest/gtest.h>

#include "player/PlayerHealth.h"

namespace {

// A model with the given kits and nothing running.
PlayerHealth withStock(const TreatmentStock& stock) {
    // The reset puts the kits in place, since a plain PlayerHealth carries whatever stock its
    // defaults give. Tests then write wounds straight into the zones, which avoids the rolls that
    // real hits would need.
    PlayerHealth h;
    h.reset(stock);
    return h;
}

// Applies a treatment and lets its time run out, as the frame driver would.
void applyFully(PlayerHealth& h, int treatment, int zone) {
    // The zone must already carry a wound that the treatment answers, or the start is refused. A
    // failed ASSERT leaves just this helper; the calling test runs on and its later checks fail
    // too.
    ASSERT_EQ(h.startTreatment(treatment, zone), TreatmentOk);
    // The extra 0.01 s carries the update past the end of the treatment despite float rounding.
    // The second argument is the time since the last hit: at 0 no natural healing mixes into the
    // health values checked afterwards.
    h.update(treatmentInfo(treatment).seconds + 0.01f, 0.0f);
}

}  // namespace

// ---------------------------------------------------------------------------
// Damage
// ---------------------------------------------------------------------------
TEST(PlayerHealthDamage, WhatALimbCannotTakeHalfReachesTheTorso) {
    PlayerHealth h = withStock(kSandboxStock);
    uint64_t state = 12345;
    h.damageZone(ZoneLeftLeg, 100.0f, false, state);  // 85 after the factor, the leg had 80
    EXPECT_FLOAT_EQ(h.zones[ZoneLeftLeg].health, 0.0f);
    // 100 x 0.85 = 85 against the leg's 80 leaves 5 over, and half of that, 2.5, is taken from the
    // torso.
    EXPECT_FLOAT_EQ(h.zones[ZoneTorso].health, 120.0f - 2.5f);
    // The head takes its own overflow alone.
    h.damageZone(ZoneHead, 100.0f, false, state);
    EXPECT_FLOAT_EQ(h.zones[ZoneHead].health, 0.0f);
    // The head got 85 against 60, yet the 25 points over are dropped, so the torso still stands at
    // 117.5.
    EXPECT_FLOAT_EQ(h.zones[ZoneTorso].health, 117.5f);
    // One destroyed vital zone brings the whole body to 0, even with the torso almost full.
    EXPECT_FLOAT_EQ(h.overall(), 0.0f);
    // Out-of-range zones are clamped.
    h.damageZone(-3, 10.0f, false, state);
    // Zone 9 lands on the right leg, the last one: 10 x 0.85 = 8.5 off its 80. Zone -3 went to the
    // head, which was already at 0, so it leaves no trace in the numbers.
    h.damageZone(9, 10.0f, false, state);
    EXPECT_FLOAT_EQ(h.zones[ZoneRightLeg].health, 80.0f - 8.5f);
}

TEST(PlayerHealthDamage, WithoutAWoundNoRollIsDrawnAndNothingBleedsOrBreaks) {
    PlayerHealth h = withStock(kSandboxStock);
    uint64_t state = 777;
    // 60 x 0.85 = 51 fits in the arm's 70, so nothing spills into the torso. The torso sum further
    // down depends on that.
    h.damageZone(ZoneRightArm, 60.0f, false, state);
    h.damageSpread(80.0f, false, state);
    // An untouched state says more than the absence of wounds: a roll that was drawn and happened
    // to miss would leave no wound either.
    EXPECT_EQ(state, 777u);
    EXPECT_FLOAT_EQ(h.bleedRate(), 0.0f);
    for (const ZoneHealth& z : h.zones) {
        EXPECT_FALSE(z.fractured);
        EXPECT_FLOAT_EQ(z.hitFlash, 1.0f);
    }
    // Spread damage goes by the zones' weights x 1.6 x 0.85.
    EXPECT_NEAR(h.zones[ZoneTorso].health, 120.0f - 80.0f * 0.4f * 1.6f * 0.85f, 1e-3f);
    // 80 x 0.12 x 1.6 x 0.85 is about 13.06, which leaves the head near 46.94; the torso's share
    // of 0.4 costs it 43.52.
    EXPECT_NEAR(h.zones[ZoneHead].health, 60.0f - 80.0f * 0.12f * 1.6f * 0.85f, 1e-3f);
}

TEST(PlayerHealthDamage, HardHitsBreakLimbsButNeverTheTorso) {
    uint64_t state = 99;
    PlayerHealth h = withStock(kSandboxStock);
    // The splint is put on beforehand to show that a new fracture undoes it, so the leg has to be
    // splinted again.
    h.zones[ZoneLeftLeg].splinted = true;
    h.damageZone(ZoneLeftLeg, 22.0f, true, state);  // 18.7 after the factor: a sure fracture
    EXPECT_TRUE(h.zones[ZoneLeftLeg].fractured);
    EXPECT_FALSE(h.zones[ZoneLeftLeg].splinted);
    h.damageZone(ZoneRightArm, 20.0f, true, state);  // 17: no fracture from a healthy arm
    EXPECT_FALSE(h.zones[ZoneRightArm].fractured);
    // Wounds come from rolls, so one hit would prove little. The fixed seed keeps the fifty
    // repeatable. At 25.5 points a hit the torso is gone after the fifth, and the rest strike a
    // destroyed zone.
    for (int i = 0; i < 50; ++i) h.damageZone(ZoneTorso, 30.0f, true, state);
    EXPECT_FALSE(h.zones[ZoneTorso].fractured);
    EXPECT_FALSE(h.zones[ZoneTorso].arterialBleed);
}

// ---------------------------------------------------------------------------
// Treatment checks
// ---------------------------------------------------------------------------
TEST(PlayerHealthTreatments, ChecksAnswerInTheirOrder) {
    // The wounds are spread so that the rows can tell a real need from a wrong zone: the left arm
    // bleeds, the right arm has a cut artery, the right leg is broken, and the head and left leg
    // stay whole.
    PlayerHealth base = withStock(kModeStock);
    base.zones[ZoneLeftArm].venousBleed = 0.01f;
    base.zones[ZoneRightArm].arterialBleed = true;
    base.zones[ZoneRightLeg].fractured = true;
    // A cut artery in a zone that takes no tourniquet: the wrong zone must be reported although
    // the need is real. The medkit is the kit that treats it.
    base.zones[ZoneTorso].arterialBleed = true;

    struct Case {
        const char* name;
        int treatment, zone;
        int expected;
    };
    const Case cases[] = {
        {"a negative treatment is not needed", -1, ZoneLeftArm, TreatmentNotNeeded},
        {"a treatment past the table is not needed", 6, ZoneLeftArm, TreatmentNotNeeded},
        {"a negative zone is the wrong zone", Bandage, -1, TreatmentWrongZone},
        {"a zone past the body is the wrong zone", Bandage, 6, TreatmentWrongZone},
        {"a drug needs no zone", Adrenaline, -1, TreatmentOk},
        {"a drug ignores a bad zone", Morphine, 42, TreatmentOk},
        {"a bandage on a bleeding arm", Bandage, ZoneLeftArm, TreatmentOk},
        {"a bandage where nothing bleeds", Bandage, ZoneHead, TreatmentNotNeeded},
        {"a tourniquet on the torso", Tourniquet, ZoneTorso, TreatmentWrongZone},
        {"a tourniquet on a cut artery", Tourniquet, ZoneRightArm, TreatmentOk},
        {"a tourniquet on a whole leg", Tourniquet, ZoneLeftLeg, TreatmentNotNeeded},
        {"a splint on the head", Splint, ZoneHead, TreatmentWrongZone},
        {"a splint on a broken leg", Splint, ZoneRightLeg, TreatmentOk},
        {"a splint on a whole leg", Splint, ZoneLeftLeg, TreatmentNotNeeded},
        {"a medkit for the torso's artery", Medkit, ZoneTorso, TreatmentOk},
        {"a medkit for a limb's artery alone", Medkit, ZoneRightArm, TreatmentNotNeeded},
        {"a medkit on a bleeding arm", Medkit, ZoneLeftArm, TreatmentOk},
        {"a medkit on a whole head", Medkit, ZoneHead, TreatmentNotNeeded},
    };
    // Asking must not start anything. All rows share one body, so a check that changed it would
    // make the following rows answer busy.
    for (const Case& c : cases) EXPECT_EQ(base.checkTreatment(c.treatment, c.zone), c.expected) << c.name;

    PlayerHealth empty = base;
    // A count of 0 means used up, while -1 in a stock means unlimited. Together with the rows
    // above, the order is: busy, bad treatment number, stock, zone, need.
    empty.stock[Bandage] = 0;
    EXPECT_EQ(empty.checkTreatment(Bandage, ZoneLeftArm), TreatmentNoneLeft);
    EXPECT_EQ(empty.checkTreatment(Bandage, -1), TreatmentNoneLeft);  // the stock is asked before the zone

    // A running treatment answers 1 before anything else, bad indices included.
    PlayerHealth busy = base;
    ASSERT_EQ(busy.startTreatment(Splint, ZoneRightLeg), TreatmentOk);
    for (const Case& c : cases) EXPECT_EQ(busy.checkTreatment(c.treatment, c.zone), TreatmentBusy) << c.name;
    EXPECT_EQ(busy.startTreatment(Bandage, ZoneLeftArm), TreatmentBusy);
    // The refused bandage must leave the running splint in place.
    EXPECT_EQ(busy.activeTreatment, Splint);
}

TEST(PlayerHealthTreatments, EachTakesEffectWhenItsTimeIsUpAndIsConsumedThen) {
    PlayerHealth h = withStock(kModeStock);
    // 0.02 is big enough not to dry up by itself during the test: slowing by 5 % a second leaves
    // about 0.017 after 2.9 s, far above the 0.0008 at which a bleed stops.
    h.zones[ZoneLeftArm].venousBleed = 0.02f;
    h.zones[ZoneRightArm].arterialBleed = true;
    h.zones[ZoneRightArm].health = 5.0f;
    h.zones[ZoneLeftLeg].fractured = true;
    h.zones[ZoneRightLeg].health = 0.0f;
    h.zones[ZoneTorso].arterialBleed = true;
    h.zones[ZoneTorso].health = 10.0f;

    // Nothing happens before the time is up, and nothing is spent.
    ASSERT_EQ(h.startTreatment(Bandage, ZoneLeftArm), TreatmentOk);
    h.update(2.9f, 0.0f);
    EXPECT_GT(h.zones[ZoneLeftArm].venousBleed, 0.0f);
    EXPECT_EQ(h.stock[Bandage], 6);
    h.update(0.2f, 0.0f);
    EXPECT_FLOAT_EQ(h.zones[ZoneLeftArm].venousBleed, 0.0f);
    // The kit is paid for on completion, not at the start, so the count was still 6 at 2.9 s.
    EXPECT_EQ(h.stock[Bandage], 5);
    // -1 in both fields is the idle state, and the next treatment can't start until it is reached.
    EXPECT_EQ(h.activeTreatment, -1);
    EXPECT_EQ(h.treatmentZone, -1);

    applyFully(h, Tourniquet, ZoneRightArm);  // 5 points, minus a tenth of 70, never below 1
    EXPECT_FALSE(h.zones[ZoneRightArm].arterialBleed);
    // 5 - 7 would be -2; the floor of 1 keeps a tourniquet from destroying the limb it saves.
    EXPECT_FLOAT_EQ(h.zones[ZoneRightArm].health, 1.0f);

    applyFully(h, Splint, ZoneLeftLeg);
    EXPECT_TRUE(h.zones[ZoneLeftLeg].splinted);
    EXPECT_FLOAT_EQ(h.impairment(ZoneLeftLeg), 0.45f);

    applyFully(h, Medkit, ZoneRightLeg);  // a destroyed leg comes back at 90 %
    EXPECT_FLOAT_EQ(h.zones[ZoneRightLeg].health, 72.0f);
    applyFully(h, Medkit, ZoneTorso);  // the core's artery is closed too
    EXPECT_FALSE(h.zones[ZoneTorso].arterialBleed);
    // The 10 points left are below 40 %, so the torso is first lifted to 48 and then given 60,
    // half its maximum. The 108 is the same 90 % that the destroyed leg reached.
    EXPECT_FLOAT_EQ(h.zones[ZoneTorso].health, 0.4f * 120.0f + 60.0f);

    // A crash left over from an earlier dose, which the new adrenaline must cancel.
    h.crashTime = 5.0f;
    applyFully(h, Adrenaline, -1);
    // The full 40 s remain although the update ran for the whole treatment, so the frame that
    // finishes a dose must not also count it down.
    EXPECT_NEAR(h.adrenalineTime, 40.0f, 1e-4f);
    EXPECT_FLOAT_EQ(h.crashTime, 0.0f);
    applyFully(h, Morphine, -1);
    EXPECT_NEAR(h.morphineTime, 90.0f, 1e-4f);
    // One of each kit is gone and a second medkit with it; the refused or unfinished starts of
    // other tests play no part here.
    EXPECT_EQ(h.stock, (TreatmentStock{5, 1, 1, 0, 1, 0}));

    // Unlimited kits stay unlimited.
    PlayerHealth sandbox = withStock(kSandboxStock);
    sandbox.zones[ZoneHead].venousBleed = 0.01f;
    applyFully(sandbox, Bandage, ZoneHead);
    EXPECT_EQ(sandbox.stock, kSandboxStock);
}

// ---------------------------------------------------------------------------
// The frame: healing, blood and drugs
// ---------------------------------------------------------------------------
TEST(PlayerHealthFrame, AnOpenFractureBlocksHealingAndASplintCapsItAtSixtyPercent) {
    PlayerHealth h = withStock(kSandboxStock);
    h.zones[ZoneLeftLeg].health = 20.0f;
    h.zones[ZoneLeftLeg].fractured = true;
    h.zones[ZoneRightLeg].health = 20.0f;
    h.zones[ZoneLeftArm].health = 20.0f;
    h.zones[ZoneLeftArm].fractured = true;
    h.zones[ZoneLeftArm].splinted = true;
    h.zones[ZoneRightArm].health = 60.0f;  // a splinted bone already above 60 % keeps what it has
    h.zones[ZoneRightArm].fractured = true;
    h.zones[ZoneRightArm].splinted = true;

    h.update(1.0f, 3.0f);  // too soon after the last hit
    EXPECT_FLOAT_EQ(h.zones[ZoneRightLeg].health, 20.0f);
    // 600 steps of 0.05 s make 30 s, all at 10 s since the last hit. That is long enough for the
    // sound leg to climb from 20 to its full 80, so the zones that stop lower were held back by a
    // rule, not by time.
    for (int i = 0; i < 600; ++i) h.update(0.05f, 10.0f);
    EXPECT_FLOAT_EQ(h.zones[ZoneLeftLeg].health, 20.0f);
    EXPECT_FLOAT_EQ(h.zones[ZoneRightLeg].health, 80.0f);
    // The cap is 60 % of the arm's 70, which is 42.
    EXPECT_FLOAT_EQ(h.zones[ZoneLeftArm].health, 0.6f * 70.0f);
    EXPECT_FLOAT_EQ(h.zones[ZoneRightArm].health, 60.0f);

    // A destroyed zone does not come back by itself, nor does a bleeding one heal.
    PlayerHealth d = withStock(kSandboxStock);
    d.zones[ZoneHead].health = 0.0f;
    d.zones[ZoneTorso].health = 50.0f;
    d.zones[ZoneTorso].arterialBleed = true;
    d.update(1.0f, 10.0f);
    EXPECT_FLOAT_EQ(d.zones[ZoneHead].health, 0.0f);
    EXPECT_FLOAT_EQ(d.zones[ZoneTorso].health, 50.0f);
    EXPECT_NEAR(d.blood, 5.0f - 0.045f, 1e-5f);
}

TEST(PlayerHealthFrame, BleedingSlowsDownAndBloodComesBackSlowly) {
    PlayerHealth h = withStock(kSandboxStock);
    h.zones[ZoneLeftArm].venousBleed = 0.001f;
    h.blood = 4.0f;
    h.update(1.0f, 0.0f);  // 5 % slower a second
    // The bleed is slowed first and the blood is then drawn at the new rate, hence 0.00095 and not
    // 0.001 in the next check.
    EXPECT_NEAR(h.zones[ZoneLeftArm].venousBleed, 0.00095f, 1e-7f);
    EXPECT_NEAR(h.blood, 4.0f - 0.00095f, 1e-6f);
    h.update(10.0f, 0.0f);  // below 0.0008 it stops, and the blood comes back
    EXPECT_FLOAT_EQ(h.zones[ZoneLeftArm].venousBleed, 0.0f);
    // The bleed is closed before the blood is reckoned, so the whole 10 s frame counts as
    // recovery: 0.004 litres a second give 0.04.
    EXPECT_NEAR(h.blood, 4.0f - 0.00095f + 0.04f, 1e-5f);
    // The loss runs from 0 at 5 litres to 1 at 2 litres; with about 4.04 left it is near 0.32.
    EXPECT_NEAR(h.bloodLoss(), (5.0f - h.blood) / 3.0f, 1e-6f);
}

TEST(PlayerHealthFrame, BleedingEmptiesTheBloodButNeverOverdrawsIt) {
    struct Case {
        const char* name;
        float startLitres;
        int frames;
        float dt;
    };
    // The first row tests a single overdraw, the second a slow approach to zero. There the torso's
    // artery alone would take 0.045 x 2 s = 0.09 litres out of 0.01.
    const Case cases[] = {
        {"one long frame takes far more than is left", 5.0f, 1, 60.0f},
        {"the last drops over many short frames", 0.01f, 120, 1.0f / 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerHealth h = withStock(kSandboxStock);
        for (ZoneHealth& z : h.zones) z.arterialBleed = true;
        h.blood = c.startLitres;
        float lowest = h.blood;
        for (int i = 0; i < c.frames; ++i) {
            h.update(c.dt, 0.0f);
            // The minimum is kept frame by frame, because a dip below zero that a later frame
            // corrected would not show in the final value.
            lowest = std::min(lowest, h.blood);
        }
        EXPECT_GE(lowest, 0.0f);
        EXPECT_EQ(h.blood, 0.0f);
        // With no blood left the plain formula would give 5 / 3, so the result has to be capped at
        // 1.
        EXPECT_FLOAT_EQ(h.bloodLoss(), 1.0f) << "still the fatal loss";
    }
}

TEST(PlayerHealthFrame, AdrenalineEndsInACrash) {
    PlayerHealth h = withStock(kSandboxStock);
    h.adrenalineTime = 0.5f;
    h.update(0.6f, 0.0f);
    EXPECT_FLOAT_EQ(h.adrenalineTime, 0.0f);
    // The frame outlasts the adrenaline by 0.1 s, yet the new 20 s crash is charged the whole 0.6
    // s.
    EXPECT_NEAR(h.crashTime, 20.0f - 0.6f, 1e-5f);
    EXPECT_NEAR(h.aimSway(), 0.35f, 1e-6f);
    EXPECT_NEAR(h.speedFactor(), 0.85f, 1e-6f);
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------
TEST(PlayerHealthQueries, LegsDecideJumpingAndSprinting) {
    PlayerHealth h = withStock(kSandboxStock);
    EXPECT_TRUE(h.canJump());
    EXPECT_TRUE(h.canSprint());
    // Nothing is hurt, so the head is simply the answer when no zone stands out.
    EXPECT_EQ(h.worstZone(), ZoneHead);
    h.zones[ZoneLeftLeg].health = 0.0f;
    h.zones[ZoneRightLeg].health = 0.0f;
    EXPECT_FALSE(h.canJump());
    EXPECT_FALSE(h.canSprint());
    // Each fully impaired leg costs 0.28 of the speed: 1 - 2 x 0.28 = 0.44.
    EXPECT_FLOAT_EQ(h.speedFactor(), 0.44f);
    // A splinted leg (0.45) is good enough for both.
    h.zones[ZoneRightLeg].health = 50.0f;
    h.zones[ZoneRightLeg].fractured = h.zones[ZoneRightLeg].splinted = true;
    // One usable leg is enough for a jump, while sprinting asks for both.
    EXPECT_TRUE(h.canJump());
    EXPECT_FALSE(h.canSprint());  // the destroyed left leg still forbids it
    h.zones[ZoneLeftLeg] = h.zones[ZoneRightLeg];
    EXPECT_TRUE(h.canSprint());
    // Treating forbids sprinting and slows down.
    h.zones[ZoneHead].venousBleed = 0.01f;
    ASSERT_EQ(h.startTreatment(Bandage, ZoneHead), TreatmentOk);
    EXPECT_FALSE(h.canSprint());
    // Two splinted legs add up to 0.9 impairment, leaving 0.748 of the speed; the running
    // treatment multiplies that by 0.45, giving about 0.337.
    EXPECT_NEAR(h.speedFactor(), (1.0f - 0.9f * 0.28f) * 0.45f, 1e-5f);
    // The bleeding head needs care most.
    EXPECT_EQ(h.worstZone(), ZoneHead);
}

TEST(PlayerHealthQueries, DrugsSoftenImpairmentAndSway) {
    PlayerHealth h = withStock(kSandboxStock);
    h.zones[ZoneRightArm].fractured = true;
    EXPECT_FLOAT_EQ(h.impairment(ZoneRightArm), 1.0f);
    h.morphineTime = 10.0f;
    EXPECT_FLOAT_EQ(h.impairment(ZoneRightArm), 0.4f);
    h.adrenalineTime = 10.0f;
    // The two drugs multiply: 0.4 x 0.3 = 0.12, the figure that the sway and reload checks below
    // build on.
    EXPECT_FLOAT_EQ(h.impairment(ZoneRightArm), 0.4f * 0.3f);
    EXPECT_NEAR(h.aimSway(), 0.12f * 0.6f * 0.4f, 1e-6f);
    EXPECT_NEAR(h.reloadFactor(), 1.0f + 0.6f * 0.12f, 1e-6f);
    // Head trauma: lost health and a fresh hit, softened by morphine.
    h.zones[ZoneHead].health = 30.0f;
    h.zones[ZoneHead].hitFlash = 1.0f;
    // Half the head's health gone and a full flash come to 1.0 together, and the morphine still
    // running from above leaves 0.6 of it.
    EXPECT_NEAR(h.headTrauma(), 1.0f * 0.6f, 1e-6f);
    // Zone and treatment rows clamp their index.
    EXPECT_STREQ(zoneName(-1), "CABEZA");
    EXPECT_STREQ(zoneName(8), "PIERNA DERECHA");
    EXPECT_STREQ(treatmentInfo(9).name, "MORFINA");
}

TEST(PlayerHealthQueries, StartingKitsFollowTheMapThenTheMode) {
    EXPECT_EQ(startingStock(4, false, false), kRaidStock);
    // Maps 4 and 9 settle the stock before either flag is looked at.
    EXPECT_EQ(startingStock(9, true, true), kRaidStock);
    EXPECT_EQ(startingStock(0, true, true), kZombieModeStock);
    EXPECT_EQ(startingStock(0, true, false), kModeStock);
    // The last flag counts only together with the one before it; alone it leaves the sandbox
    // stock.
    EXPECT_EQ(startingStock(2, false, true), kSandboxStock);
}
