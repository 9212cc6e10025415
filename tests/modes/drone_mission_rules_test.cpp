// The drone mission's rules: the start level from the stored best, the level's
// hour, fuel and missile pace, the head count's verdict and the score.
#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "modes/DroneMissionRules.h"

namespace {

using namespace drone_rules;

// Pins down the mission's rules as plain functions of their arguments, with no World behind them.
// Most checks are tables of inputs and expected results, placed on both sides of each limit: the
// level cap, the fuel and missile floors, the civilian allowance and the flare delay. The verdict
// table also fixes which condition wins when several hold at once.
TEST(DroneMissionRules, StartLevelFromTheArgumentOrTheStoredBest) {
    struct Case {
        int requested;
        std::optional<float> stored;
        int level;
    };
    // A requested level of 1 or more wins over the stored best; otherwise play starts one above
    // the best's whole part, so 4.9 gives 5. Infinity and NaN count as nothing stored, while a
    // huge finite best stops at 1000.
    const Case cases[] = {
        {-1, std::nullopt, 1}, {-1, 4.0f, 5},       {-1, 4.9f, 5},   {0, -3.0f, 1},
        {3, 40.0f, 3},         {-1, 1e30f, 1000},   {-1, 999.0f, 1000},
        {-1, std::numeric_limits<float>::infinity(), 1}, {-1, std::nanf(""), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << " " << c.stored.value_or(-99.0f));
        EXPECT_EQ(startLevel(c.requested, c.stored), c.level);
    }
}

TEST(DroneMissionRules, LevelsSetTheHourFuelAndMissilePace) {
    struct Case {
        int level;
        float hour, fuel, interval;
    };
    // Hours repeat every three levels. Fuel loses 10 a level down to 300 at level 13; the interval
    // loses 3 down to 16 at level 7, so level 8 stays at 16 instead of 13.
    const Case cases[] = {
        {1, 15.5f, 420.0f, 34.0f}, {2, 18.9f, 410.0f, 31.0f}, {3, 23.6f, 400.0f, 28.0f},
        {4, 15.5f, 390.0f, 25.0f}, {7, 15.5f, 360.0f, 16.0f}, {8, 18.9f, 350.0f, 16.0f},
        {13, 15.5f, 300.0f, 16.0f}, {30, 23.6f, 300.0f, 16.0f}, {1000, 15.5f, 300.0f, 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_FLOAT_EQ(hour(c.level), c.hour);
        EXPECT_FLOAT_EQ(fuel(c.level), c.fuel);
        EXPECT_FLOAT_EQ(missileInterval(c.level), c.interval);
    }
    EXPECT_EQ(hostileCompounds(1, 9), 3);
    EXPECT_EQ(hostileCompounds(5, 6), 6);  // capped by the compounds there are
    EXPECT_EQ(hostileCompounds(2, 0), 0);
}

TEST(DroneMissionRules, HeadCountVerdictsInTheirOrder) {
    struct Case {
        const char* what;
        HeadCount count;
        Verdict verdict;
    };
    // Each count reads hostiles left, civilians dead, fuel, ammunition, shots in the air.
    const Case cases[] = {
        {"hostiles left, all fine", {3, 0, 100.0f, 50, 0}, Running},
        {"the last hostile falls with a fourth civilian", {0, 4, 100.0f, 50, 0}, Success},
        {"a shell still in the air waits", {0, 0, 100.0f, 50, 1}, Running},
        {"four civilians before the fuel", {2, 4, 0.0f, 0, 0}, TooManyCivilians},
        {"three civilians are allowed", {2, 3, 100.0f, 5, 0}, Running},
        {"fuel before ammunition", {2, 0, 0.0f, 0, 0}, NoFuel},
        {"no ammunition and nothing in the air", {2, 0, 10.0f, 0, 0}, NoAmmunition},
        {"no ammunition but a bomb falling", {2, 0, 10.0f, 0, 1}, Running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(judge(c.count), c.verdict);
    }
    EXPECT_STREQ(reason(TooManyCivilians), "Demasiadas bajas civiles");
    EXPECT_STREQ(reason(Success), "");
}

TEST(DroneMissionRules, ScoreAndFlares) {
    EXPECT_EQ(score(12, 1, 0, true, 200.0f), 2250);
    EXPECT_EQ(score(12, 1, 0, false, 200.0f), 1350);
    EXPECT_EQ(score(1, 0, 3, false, 50.0f), 0);  // never below zero
    // Winning adds 500 plus twice the last argument: 500 + 21.4 gives 521 here, and 900 separates
    // the first two scores.
    EXPECT_EQ(score(0, 0, 0, true, 10.7f), 521);
    EXPECT_FALSE(flaresDecoy(0.5f, false));
    EXPECT_FALSE(flaresDecoy(0.8f, false));
    // The limit is strict: exactly 0.8 is still too early.
    EXPECT_TRUE(flaresDecoy(0.81f, false));
    EXPECT_FALSE(flaresDecoy(2.0f, true));
}

}  // namespace
