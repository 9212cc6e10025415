// The challenge table and what completing its rows unlocks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "steam/Challenges.h"

namespace {

// Checks the challenge table itself and the functions that read it. Small stores of named counters
// go through the completion test, which yields the set of finished row indices, and the same
// stores go through the unlock functions, which yield bit masks. The name lookups and the World's
// copy of the challenges are then compared with that table. Rows are addressed by position, so
// inserting or reordering a row shifts the expected indices here.
StatsStore storeWith(std::initializer_list<std::pair<const char*, double>> counters) {
    StatsStore store;
    for (const auto& [name, value] : counters) store.set(name, value);
    return store;
}

std::set<int> completedRows(const StatsStore& store) {
    std::set<int> rows;
    int count = 0;
    const ChallengeRow* table = challengeTable(count);
    for (int i = 0; i < count; ++i)
        if (challengeComplete(store, table[i])) rows.insert(i);
    return rows;
}

}  // namespace

TEST(Challenges, EveryRewardIsUnlockedByExactlyOneRow) {
    int count = 0;
    const ChallengeRow* table = challengeTable(count);
    ASSERT_EQ(count, 46);
    ASSERT_EQ(challenges().size(), 46u);
    // These arrays count how many rows grant each reward. The skin array has one extra slot
    // because skin numbers run from 0 to kWeaponSkinLast inclusive.
    int mutatorRows[kMutatorCount] = {};
    int skinRows[kWeaponSkinLast + 1] = {};
    std::set<std::string_view> ids;
    for (int i = 0; i < count; ++i) {
        const ChallengeRow& c = table[i];
        EXPECT_TRUE(ids.insert(c.id).second) << "duplicate id " << c.id;
        EXPECT_FALSE(c.statKey.empty()) << c.id;
        EXPECT_GT(c.goal, 0.0) << c.id;
        EXPECT_FALSE(c.mutatorBits != 0 && c.weaponSkin != 0) << c.id << " unlocks two things";
        for (int bit = 0; bit < 32; ++bit) {
            if ((c.mutatorBits & (int32_t(1) << bit)) == 0) continue;
            // A bit past the last mutator would index beyond mutatorRows, so this check has to
            // stop the test before the increment instead of just recording a failure.
            ASSERT_LT(bit, kMutatorCount) << c.id;
            ++mutatorRows[bit];
        }
        ASSERT_GE(c.weaponSkin, 0);
        ASSERT_LE(c.weaponSkin, kWeaponSkinLast);
        // Skin 0 means the row grants no skin, so it is not counted. Mutator-only rows and rows
        // without a reward both carry it.
        if (c.weaponSkin != 0) ++skinRows[c.weaponSkin];
    }
    for (int bit = 0; bit < kMutatorCount; ++bit) EXPECT_EQ(mutatorRows[bit], 1) << "mutator " << bit;
    for (int skin = 1; skin <= kWeaponSkinLast; ++skin) EXPECT_EQ(skinRows[skin], 1) << "skin " << skin;
    EXPECT_EQ(skinRows[0], 0);
}

TEST(Challenges, CompletionAndUnlockedMasksFollowTheCounters) {
    struct Case {
        const char* name;
        StatsStore store;
        std::set<int> rows;
        int32_t mutators;
        uint32_t skins;
    };
    // Skin bit 0 is set even for an empty store, hence the 1u in the plain cases. With 100 kills,
    // rows 0 and 13 complete, giving mutator bit 7 and skin mask 9, which is bit 0 plus bit 3.
    const Case cases[] = {
        {"an empty store", StatsStore{}, {}, 0, 1u},
        {"100 kills: the first and the hundredth, not the thousandth", storeWith({{"bajas", 100}}), {0, 13}, 1 << 7,
         9u},
        {"a streak of 15 completes both streak rows", storeWith({{"racha_max", 15}}), {6, 7}, (1 << 6) | (1 << 3),
         1u},
        {"a counter equal to the goal completes", storeWith({{"headshots", 25}}), {1}, 0, 1u | (1u << 1)},
        {"one below the goal does not", storeWith({{"headshots", 24.999}}), {}, 0, 1u},
        {"500 litres of blood", storeWith({{"sangre_litros", 500}}), {15, 38}, 1 << 13, 1u},
        {"a counter no row reads", storeWith({{"muertes", 1e9}}), {}, 0, 1u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(completedRows(c.store), c.rows) << c.name;
        EXPECT_EQ(unlockedMutators(c.store), c.mutators) << c.name;
        EXPECT_EQ(unlockedWeaponSkins(c.store), c.skins) << c.name;
    }
    EXPECT_EQ(challengeProgress(StatsStore{}, challengeRows()[0]), 0.0);
    // Progress is the raw counter, not a fraction of the goal: 7 kills give 7.0. Row 17 reads the
    // same counter as row 0, though 100 kills did not complete it above.
    EXPECT_EQ(challengeProgress(storeWith({{"bajas", 7}}), challengeRows()[17]), 7.0);
}

TEST(Challenges, RewardNamesAndOutOfRangeNames) {
    const auto rows = challengeRows();
    EXPECT_EQ(challengeRewardName(rows[15]), nullptr) << "mar_sangre unlocks nothing";
    EXPECT_STREQ(challengeRewardName(rows[2]), "Cabezones");
    EXPECT_STREQ(challengeRewardName(rows[1]), "Oro");
    EXPECT_STREQ(challengeRewardName(rows[0]), "Sangre");
    EXPECT_STREQ(challengeRewardName(rows[42]), "Catastrofes");

    ChallengeRow several{"x", "x", "x", "x", 1, 0b11, 0};
    EXPECT_EQ(challengeRewardName(several), nullptr) << "several mutators and no skin";
    // Skin 12 is one past the last named skin, 11. A row with an unknown skin still has a reward,
    // so its name is an empty string and not nullptr.
    ChallengeRow badSkin{"x", "x", "x", "x", 1, 0, 12};
    ASSERT_NE(challengeRewardName(badSkin), nullptr);
    EXPECT_STREQ(challengeRewardName(badSkin), "");

    for (int i : {14, -1, 1000}) {
        EXPECT_STREQ(mutatorName(i), "") << i;
        EXPECT_STREQ(mutatorDescription(i), "") << i;
    }
    // The last value is the smallest int, written as a subtraction because 2147483648 does not fit
    // in an int literal.
    for (int i : {12, -1, -2147483647 - 1}) EXPECT_STREQ(weaponSkinName(i), "") << i;
    EXPECT_STREQ(mutatorName(13), "Lluvia de sangre");
    EXPECT_STREQ(mutatorDescription(0), "Todos con la cabeza el doble de grande.");
    EXPECT_STREQ(weaponSkinName(0), "Normal");
    EXPECT_STREQ(weaponSkinName(11), "Plasma");

    EXPECT_EQ(achievementId(rows[42]), "ACH_FIN_DEL_MUNDO");
    // The World's rows are the same challenges in the same order.
    ASSERT_EQ(challenges().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Challenge& checked = challenges()[i];
        EXPECT_EQ(checked.id, rows[i].id);
        EXPECT_EQ(checked.statKey, rows[i].statKey);
        EXPECT_EQ(checked.goal, rows[i].goal);
        // Pointer equality matters here: the lookup must return the table's own row, not a copy
        // with equal fields.
        EXPECT_EQ(challengeRow(checked), &rows[i]);
    }
    EXPECT_EQ(challengeRow(Challenge{"verdugo", "", "", 0}), &rows[2]) << "found by id";
    EXPECT_EQ(challengeRow(Challenge{"otro", "", "", 0}), nullptr);
    EXPECT_EQ(achievementId(rows[0]), "ACH_PRIMERA_SANGRE");
}
