// What the HUD shows and the statistics keep (world/world_feedback.cpp), and
// the kill registration's tally and challenge rows (world/world_kills.cpp).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "app/stats_store.h"

// A sound waiting to play.
struct DelayedSound {
    int sound = 0;  // Sfx id
    glm::vec3 position{0.0f};
    float volume = 1.0f;
    float delay = 0.0f;
};

// One short centred HUD note; at most four are kept.
struct HudMessage {
    std::string text;
    glm::vec3 colour{1.0f};
    float age = 0.0f;
    float scale = 1.0f;
};

// A recent hit on the player, for the HUD's direction markers.
struct DamageIndicator {
    glm::vec3 point{0.0f};  // where the hit came from
    float time = 0.0f;      // `clock` at the hit; dropped 1.2 s later
    float amount = 0.0f;
};

// One line of the kill feed; the texts are stored translated, as plain text.
struct KillFeedEntry {
    std::string source;
    std::string victim;
    std::string detail;  // may be empty
    float time = 0.0f;   // `clock` when it was added
};

// What the HUD shows and the statistics keep.
struct FeedbackState {
    std::vector<HudMessage> hudMessages;  // newest four
    float styleMeter = 0.0f;  // 0..1600
    float styleIdle = 0.0f;
    float styleFlash = 0.0f;
    StatsStore stats;  // the player's persistent counters
    std::string statsPath = "stats.ini";
    bool recordStats = false;
    std::vector<DelayedSound> delayedSounds;
    std::vector<DamageIndicator> damageIndicators;
    std::vector<KillFeedEntry> killFeed;  // at most 6, oldest first
    // Combat music (world/world_music.cpp).
    float musicIntensity = 0.0f;  // 0 calm .. 1 full combat; the HUD reads it too
    float leviathanDread = 0.0f;  // how close the sea monster menaces the player, 0..1
};

// One row of the challenge table (the achievements feature fills the table).
struct Challenge {
    std::string_view id;       // "desafio_" + id is its counter
    std::string_view title;    // Spanish
    std::string_view statKey;  // the statistic it measures
    double goal = 0.0;
};

// The player's kills as the statistics step counts them (world/world_kills.cpp).
// Nothing here is reset when a scenario starts: chains and the kill ring run on.
struct KillTally {
    bool wasDead = false;          // the player's dead flag at the previous step
    int multiKill = 0;             // kills of the running chain
    float lastKillTime = -100.0f;  // clock at the last registered kill
    int killsThisLife = 0;
    std::array<int, 3> recentSources{-2, -3, -4};  // sources of the last three kills, matching none at first
    int ringCounter = 0;
    float challengeTimer = 1.0f;   // s to the next challenge check (every 0.5 s)
    float statsSaveTimer = 20.0f;  // s to the next periodic save
    int airStrikeStock = 0;        // air strikes the player may call
    int turretStock = 0;           // turrets the player may place
};
