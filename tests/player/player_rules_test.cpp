// The player's pure rules with rows of their own (the trigger, the minigun's
// spin, the low-ammunition warning, the laser, the slide's curve) and the
// weapon table's invariants.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "player/PlayerRules.h"
#include "weapons/WeaponTable.h"

namespace {

// Only the magazine size has to be given. With the defaults a row is a plain single-shot gun of
// kind 0, so each flag written out in a test is the one that matters there.
WeaponRowInfo row(int magSize, bool automatic = false, bool melee = false, bool projectile = false, int kind = 0) {
    WeaponRowInfo r;
    r.magSize = magSize;
    r.automatic = automatic;
    r.melee = melee;
    r.projectile = projectile;
    r.kind = kind;
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Trigger
// ---------------------------------------------------------------------------
TEST(Trigger, HeldFiresAutomaticRowsAndPressedTheOthers) {
    TriggerState held;
    held.fireHeld = true;
    // A copy of the held state, so a fresh pull has both flags set, while a trigger kept down has
    // only fireHeld.
    TriggerState pressed = held;
    pressed.firePressed = true;
    TriggerState autoFire;
    autoFire.autoFire = true;
    TriggerState autoInTank = autoFire;
    autoInTank.drivingTank = true;

    EXPECT_TRUE(triggerShoots(2, row(30, true), held));
    // The same held state that fired the automatic row does nothing for a single-shot one, which
    // needs the press.
    EXPECT_FALSE(triggerShoots(0, row(12), held));
    EXPECT_TRUE(triggerShoots(0, row(12), pressed));
    EXPECT_TRUE(triggerShoots(2, row(30, true), autoFire));
    EXPECT_FALSE(triggerShoots(2, row(30, true), autoInTank));
}

TEST(Trigger, SprintingABlockedGunTheSpecialWeaponsAndTurretsDoNotShoot) {
    TriggerState pressed;
    // Held and pressed together satisfy automatic and single-shot rows alike, so a false below
    // comes from the case's own condition and not from the trigger.
    pressed.fireHeld = pressed.firePressed = true;
    struct Case {
        const char* name;
        int id;
        WeaponRowInfo r;
        float sprintBlend;
        bool blocked, turret;
        bool shoots;
    };
    // The sprint limit lies between the first two rows: a blend of 0.35 still shoots and 0.36 does
    // not. The blade is both sprinting at 0.9 and blocked, so that one row shows melee exempt from
    // both rules. The spear and the sling have ordinary one-round rows, so it is their ids that
    // refuse them.
    const Case cases[] = {
        {"a gun at a run", 0, row(12), 0.36f, false, false, false},
        {"a gun nearly at a run", 0, row(12), 0.35f, false, false, true},
        {"a gun pulled back from a wall", 0, row(12), 0.0f, true, false, false},
        {"a blade at a run still cuts", 6, row(1, false, true), 0.9f, true, false, true},
        {"the fists fire through their own step", kFistsId, row(1, false, true), 0.0f, false, false, false},
        {"the spear", 25, row(1), 0.0f, false, false, false},
        {"the sling", 28, row(1), 0.0f, false, false, false},
        {"the machete after them", 29, row(1, false, true), 0.0f, false, false, true},
        {"manning a turret", 0, row(12), 0.0f, false, true, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so a blocked or turret flag can't leak into the next
        // one.
        TriggerState s = pressed;
        s.sprintBlend = c.sprintBlend;
        s.weaponBlocked = c.blocked;
        s.usingTurret = c.turret;
        EXPECT_EQ(triggerShoots(c.id, c.r, s), c.shoots) << c.name;
    }
}

TEST(Trigger, TheMinigunFiresOnlyAfterItsSpinUp) {
    const float h = 1.0f / 60.0f;
    float spin = 0.0f;
    int frames = 0;
    // Spin gains 1.7 a second, so 0.98 takes 0.576 s. In whole frames of 1/60 s that is 35 frames,
    // or 0.583 s, hence the tolerance of one frame.
    while (spin < kMinigunReady) {
        spin = minigunSpinStep(spin, true, h);
        ++frames;
    }
    EXPECT_NEAR(float(frames) * h, 0.98f / 1.7f, h);  // 0.58 s
    // Let go: it spins down at 0.7 a second and never below 0.
    EXPECT_NEAR(minigunSpinStep(1.0f, false, 0.5f), 0.65f, 1e-6f);
    EXPECT_FLOAT_EQ(minigunSpinStep(0.1f, false, 1.0f), 0.0f);
    // 0.9 plus 1.7 would be 2.6; the spin is capped at 1.
    EXPECT_FLOAT_EQ(minigunSpinStep(0.9f, true, 1.0f), 1.0f);
}

TEST(Trigger, LowAmmunitionWarnsFromAQuarterOfTheMagazine) {
    struct Case {
        const char* name;
        WeaponRowInfo r;
        int threshold;
    };
    // The threshold is a quarter of the magazine rounded down, but at least 2: 30 gives 7, and 6
    // gives 2 where the plain quarter would be 1. A result of -1 means no warning. Kinds 5 and 20
    // get it despite their 200 rounds.
    const Case cases[] = {
        {"pistol, 12", row(12), 3},
        {"rifle, 30", row(30, true), 7},
        {"shotgun, 6", row(6), 2},
        {"sniper, 5: never", row(5), -1},
        {"flamethrower design", row(200, true, false, false, 5), -1},
        {"freezer design", row(200, true, false, false, 20), -1},
        {"a projectile row", row(6, false, false, true), -1},
        {"a melee row", row(1, false, true), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(lowAmmoThreshold(c.r), c.threshold) << c.name;
    // Louder as it empties: a quarter at the threshold, half at nothing left.
    EXPECT_FLOAT_EQ(lowAmmoClickVolume(7, 7), 0.25f);
    EXPECT_FLOAT_EQ(lowAmmoClickVolume(0, 7), 0.5f);
}

TEST(Trigger, TheLaserKeyFollowsTheHeldWeapon) {
    EXPECT_TRUE(weaponTakesLaser(kFistsId, row(1, false, true)));
    EXPECT_TRUE(weaponTakesLaser(2, row(30, true)));
    // Melee alone doesn't decide it: this row equals the fists' row above, and only the id
    // differs.
    EXPECT_FALSE(weaponTakesLaser(6, row(1, false, true)));
    for (const int id : {11, 13, 15, 16, 26, 27, 28}) EXPECT_FALSE(weaponTakesLaser(id, row(1))) << id;
}

// ---------------------------------------------------------------------------
// Moves and small maths
// ---------------------------------------------------------------------------
TEST(SlideCurve, ADashingSlideFromSevenMetresASecond) {
    const float start = slideStartSpeed(7.0f, true);
    EXPECT_FLOAT_EQ(start, 11.5f);
    // The curve adds 1.2 to the start speed, 11.5 + 1.2 = 12.7, and only the 11.5 fades. The last
    // check finds the 1.2 left over after 5 s.
    EXPECT_FLOAT_EQ(slideSpeedAt(start, 0.0f), 12.7f);
    EXPECT_FLOAT_EQ(slideStartSpeed(10.8f, false), 13.0f);
    // It falls below 2 m/s (where it ends) after about 0.83 s.
    float t = 0.0f;
    while (slideSpeedAt(start, t) >= 2.0f) t += 0.001f;
    EXPECT_NEAR(t, 0.83f, 0.01f);
    EXPECT_FLOAT_EQ(slideSpeedAt(start, 5.0f), 1.2f);
}

TEST(SlideCurve, StanceSpeedsAndAngles) {
    // The flags rank from left to right and the first one set decides the speed: with the last
    // three set the result is 8.5, with the last two 1.3.
    EXPECT_FLOAT_EQ(stanceSpeed(true, true, false, false), 10.8f);
    EXPECT_FLOAT_EQ(stanceSpeed(false, true, true, true), 8.5f);
    EXPECT_FLOAT_EQ(stanceSpeed(false, false, true, true), 1.3f);
    EXPECT_FLOAT_EQ(stanceSpeed(false, false, false, true), 2.7f);
    EXPECT_FLOAT_EQ(stanceSpeed(false, false, false, false), 5.0f);
    EXPECT_NEAR(wrapAngle(7.0f), 7.0f - 6.2831855f, 1e-5f);
    // More than one turn has to be added here: -20 plus three turns is about -1.15.
    EXPECT_NEAR(wrapAngle(-20.0f), -20.0f + 3.0f * 6.2831855f, 1e-4f);
    EXPECT_FLOAT_EQ(wrapAngle(1.0f), 1.0f);
    // No number of turns brings infinity into range, so it gives 0.
    EXPECT_FLOAT_EQ(wrapAngle(INFINITY), 0.0f);
    // glm takes columns: x turns to +y, y to -x, and the last column moves by (5, 6, 7). The point
    // (1, 2, 3) turns to (-2, 1, 3) and lands on (3, 7, 10).
    const glm::mat4 m(glm::vec4(0, 1, 0, 0), glm::vec4(-1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(5, 6, 7, 1));
    EXPECT_EQ(transformPoint(m, glm::vec3(1, 2, 3)), glm::vec3(3, 7, 10));
}

// ---------------------------------------------------------------------------
// The weapon table
// ---------------------------------------------------------------------------
TEST(WeaponTableRows, EveryRowKnowsItsIdAndTheBuiltInRowsTheirNumbers) {
    // An assert, since the ids looked up below rely on this size.
    ASSERT_EQ(weaponTable.size(), 94u);
    for (int id = 0; id < kWeaponCount; ++id) {
        const WeaponStats& w = weaponTable[size_t(id)];
        EXPECT_EQ(w.id, id);
        if (id < kBuiltInWeaponCount) {
            EXPECT_GE(w.pellets, 1) << id;
            EXPECT_GE(w.mag_size, 1) << id;
            EXPECT_GT(std::string(w.name).size(), 0u) << id;
            EXPECT_EQ(weaponDesign[size_t(id)], id);
        } else {
            // Rows from kBuiltInWeaponCount up start blank, with an empty name and no magazine.
            EXPECT_STREQ(w.name, "") << id;
            EXPECT_EQ(w.mag_size, 0) << id;
        }
    }
    EXPECT_EQ(findWeaponRow(-1), nullptr);
    // The last valid id is 93, so this is the first one past the end.
    EXPECT_EQ(findWeaponRow(94), nullptr);
    EXPECT_STREQ(findWeaponRow(10)->name, "Doble caño");

    const WeaponStats& shotgun = weaponTable[1];
    EXPECT_TRUE(shotgun.shell_by_shell);
    EXPECT_FLOAT_EQ(shotgun.reload_time, 0.5f);
    EXPECT_EQ(shotgun.pellets, 9);
    for (const int id : {21, 26, 27, 28}) {
        EXPECT_EQ(weaponTable[size_t(id)].reserve, -1) << id;
        EXPECT_FLOAT_EQ(weaponTable[size_t(id)].reload_time, 0.0f) << id;
    }
    int melee = 0, projectiles = 0;
    for (int id = 0; id < kBuiltInWeaponCount; ++id) {
        const WeaponStats& w = weaponTable[size_t(id)];
        if (w.melee) {
            ++melee;
            EXPECT_EQ(w.mag_size, 1) << id;
            EXPECT_EQ(w.reserve, 0) << id;
            EXPECT_FLOAT_EQ(w.reload_time, 0.0f) << id;
        }
        if (w.projectile) {
            ++projectiles;
            // One sum checks five fields at once; it proves each is zero only as long as none is
            // negative.
            EXPECT_EQ(w.penetration + w.impulse + w.stun + w.gore + w.crater, 0.0f) << id;
            EXPECT_EQ(w.max_meat, 0) << id;
        }
    }
    // Both totals cover the built-in rows only, and change whenever such a row is added, removed
    // or switches its flag.
    EXPECT_EQ(melee, 6);
    EXPECT_EQ(projectiles, 11);
}
