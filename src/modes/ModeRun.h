// The World's record of the running scenario's game mode and of the run the
// results screen sums up: statistics snapshots at the start and at the end,
// the best streak, the seconds since the end and the results screen's choice.
#pragma once

#include <memory>

#include "app/stats_store.h"
#include "modes/GameMode.h"

struct ModeRun {
    std::unique_ptr<GameMode> mode;  // null: the sandbox
    StatsStore startSnapshot;        // the statistics when the run began
    StatsStore overSnapshot;         // retaken at the first frame the run is over
    bool overTaken = false;
    int bestStreak = 0;
    float sinceEnd = 0.0f;           // s since the run ended; 0 while it goes on
    int restartRequested = 0;        // 1 play again (the frame consumes it), 2 main menu (main consumes it)
    bool shopOpen = false;           // the between-waves shop is open (main sets it)
    bool scriptTrigger = false;      // a scenario script holds the trigger
};
