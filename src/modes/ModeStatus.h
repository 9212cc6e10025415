// The status blocks of the four modes the HUD, the main loop, the shop and the
// scenario scripts read: the wave game, the raid, the night and the
// evacuation. Each running mode keeps its own block; while another mode (or
// none) runs, the World answers a read-only default block whose `active` is
// false and whose other fields hold the mode's starting values.
#pragma once

#include <cmath>
#include <string>

#include <glm/vec3.hpp>

struct WaveStatus {
    bool active = false;
    int state = 0;              // 0 break between waves, 1 wave under way, 2 over
    int wave = 0;               // the current or last wave; 0 before the first
    int pending = 0;            // enemies of this wave still to come
    int score = 0;
    int kills = 0;              // wave enemies killed (dogs included)
    int headshotKills = 0;
    int points = 0;             // spendable in the between-waves shop
    int lastSeenScore = 0;      // the score at the previous update
    float breakTimer = 6.0f;    // s until the next wave while in the break
    float spawnTimer = 0.0f;    // s until the next enemy may come
    int lastJuggernautWave = 0;
};

struct RaidStatus {
    bool active = false;
    int result = 0;             // 0 under way, 1 won, 2 failed
    int suspects = 0;
    int suspectsKilled = 0;
    int arrested = 0;
    int suspectsAtLarge = 0;
    int hostages = 0;
    int hostagesSafe = 0;
    int hostagesDead = 0;
    float missionTime = 0.0f;
    int score = 0;
    std::string reason;         // untranslated; empty until the mission fails
    bool bank = false;
    bool laboratory = false;
    int labStations = 0;
    int stationsWrecked = 0;
    float executionTimer = 75.0f;
    int hostagesExecuted = 0;
};

struct NightStatus {
    bool active = false;
    int state = 0;              // 0 night under way, 1 dawn reached, 2 eaten
    float elapsed = 0.0f;       // game hours since 22:00
    float spawnTimer = 4.0f;
    float hordeTimer = 50.0f;
    float endTimer = 0.0f;
    int kills = 0;
    int score = 0;
    int hordes = 0;
    bool bossSpawned = false;
    // The clock the HUD shows.
    float hour() const { return std::fmod(elapsed + 22.0f, 24.0f); }
};

struct EvacStatus {
    bool active = false;
    int state = 0;              // 0 waiting, 1 approaching, 2 on the roof, 3 evacuated, 4 failed
    float countdown = 240.0f;
    float approachTime = 0.0f;
    float roofTimer = 45.0f;
    float endTimer = 0.0f;
    float spawnTimer = 3.0f;
    glm::vec3 helipad{0.0f};
    glm::vec3 helicopter{0.0f};
    int kills = 0;
    std::string reason;         // untranslated; empty unless it failed
};
