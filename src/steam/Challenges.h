// The challenge table, the mutators and the weapon skins: what each challenge
// asks of the player's statistics and what completing it unlocks. Nothing here
// keeps state; completion is always judged from the statistics store.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "app/stats_store.h"
#include "world/FeedbackRecords.h"

constexpr int kChallengeCount = 46;

// One row of the table. The World's check reads the first five fields through
// `Challenge` (world/FeedbackRecords.h); `challenges()` holds those in the
// same order, so row i of either table is the same challenge.
struct ChallengeRow {
    std::string_view id;           // "desafio_" + id is its counter
    std::string_view title;        // Spanish
    std::string_view description;  // Spanish: what to do
    std::string_view statKey;      // the statistic it measures
    double goal = 0.0;             // complete when the statistic reaches it
    int32_t mutatorBits = 0;       // mutators unlocked on completion, bit i = mutator i
    int32_t weaponSkin = 0;        // weapon skin unlocked on completion, 1..11; 0 none
};
constexpr int kMutatorCount = 14;
constexpr int kWeaponSkinLast = 11;  // skins 0..11; 0 is always available

// The 46 rows in display order.
std::span<const ChallengeRow> challengeRows();
// The same rows as the World's check reads them.
std::span<const Challenge> challenges();
// The first row; sets count to 46.
const ChallengeRow* challengeTable(int& count);
// The full row of one of `challenges()`, or of a challenge with its id; null for others.
const ChallengeRow* challengeRow(const Challenge& challenge);

// The value of the row's statistic, 0 when the store has none.
double challengeProgress(const StatsStore& stats, const ChallengeRow& challenge);
bool challengeComplete(const StatsStore& stats, const ChallengeRow& challenge);
// "ACH_" and the id in upper case: the platform achievement's name.
std::string achievementId(const ChallengeRow& challenge);

// Translated name or description; "" outside 0..13.
const char* mutatorName(int i);
const char* mutatorDescription(int i);
// Translated skin name; "" outside 0..11.
const char* weaponSkinName(int i);
// What the row unlocks, to show after "Premio: "; null when it unlocks nothing.
const char* challengeRewardName(const ChallengeRow& challenge);

// Mutators unlocked by the completed rows (bit i = mutator i).
int32_t unlockedMutators(const StatsStore& stats);
// Skins unlocked by the completed rows (bit n = skin n; skin 0 always).
uint32_t unlockedWeaponSkins(const StatsStore& stats);
