// Platform achievements of the challenges.
#pragma once
#include <string>

// Sets the achievement when the platform runs, knows the name and does not
// hold it yet; then stores it and prints "Steam: logro <name>". Nothing at all
// otherwise (an achievement already held is neither set nor printed again).
void unlockAchievement(const std::string& name);

class StatsStore;
// Unlocks the achievement of every challenge the statistics complete; normal
// runs call it once at start-up, after reading "stats.ini" (never test runs).
void syncAchievements(const StatsStore& stats);
