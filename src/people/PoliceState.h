// The police (people/world_police.cpp) and the police raid's tally.
#pragma once

#include <cstddef>
#include <vector>

// The police on the city maps: the player's crimes, the wanted level and the
// dispatch (people/world_police.cpp). Every map build starts a fresh record.
struct CrimeRecord {
    int id = 0;
    float severity = 0.0f;
    bool reported = false;  // raised the wanted level; never again
};
constexpr size_t kMaxCrimes = 48;
struct PoliceState {
    float wantedLevel = 0.0f;        // 0..5; the stars are its floor
    float unseenTime = 0.0f;         // s the wanted player went unseen by the police
    float policeSightTimer = 0.0f;   // s to the next sight test
    float policeSpawnTimer = 0.0f;   // s to the next officer or car dispatch
    float specialUnitTimer = 0.0f;   // s to the next marksman, shield-bearer or juggernaut
    std::vector<CrimeRecord> crimes; // oldest first, at most kMaxCrimes
    int crimeCounter = 0;            // id of the newest crime
    int linkedCrime = 0;             // the crime continuing reports join
    float linkedCrimeTime = -100.0f; // clock of its last report
    float gunfireNoise = 0.0f;       // neighbourhood noise, 0..1
    float witnessMessageTime = -100.0f;
    float witnessScanTime = -100.0f;
    bool policeSeesPlayer = false;
    int officersSpawned = 0;         // officers the dispatch placed (read by the tests)
    float shoutCooldown = 0.0f;      // s until the player may shout again (world/world_squad_orders.cpp)
};

