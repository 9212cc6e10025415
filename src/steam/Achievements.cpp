// Platform achievements and their start-up sync. See Achievements.h.
#include "steam/Achievements.h"

#include <cstdio>

#include "app/stats_store.h"
#include "steam/Challenges.h"
#include "steam/Steam.h"

void unlockAchievement(const std::string& name) {
    if (!steam::isRunning()) return;
    bool achieved = false;
    if (!steam::getAchievement(name, achieved) || achieved) return;
    if (!steam::setAchievement(name)) return;
    steam::storeStats();  // a failed store leaves it for the next sync
    std::printf("Steam: logro %s\n", name.c_str());
}

void syncAchievements(const StatsStore& stats) {
    for (const ChallengeRow& c : challengeRows())
        if (challengeComplete(stats, c)) unlockAchievement(achievementId(c));
}
