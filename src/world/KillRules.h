// The rules of the player's kills, apart from the World: how a corpse is
// classified, what its victim is called, what a kill scores, which call a
// chain earns, and the counter names a kill writes. The statistics step
// (world/world_kills.cpp) applies them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

// What the registration reads of a corpse and of the hit that killed it.
struct KillFacts {
    int source = -1;          // damage source: weapon 0..93, 100 explosion, 101 kick, 102 debris, 103 vehicle, 104 takedown
    bool bloater = false;     // a zombie of kind 2
    bool headLost = false;    // the head is detached or gone
    bool headshot = false;    // killed through the brain
    int limbsLost = 0;        // parts 4..13 detached or gone
    bool burning = false;
};

// The kill's kind: its statistic (empty: none), its text (empty: none) and the text's colour.
struct KillKind {
    std::string_view stat;
    std::string_view text;
    glm::vec3 colour{1.0f, 0.82f, 0.3f};
};
KillKind killKindOf(const KillFacts& facts);

// "Juggernaut", the zombie's kind name, else the role's name ("Enemigo" for any other).
std::string_view victimName(bool juggernaut, bool zombie, int zombieType, int role);

// The streak text and the announcer's cue of a chain of n kills; both empty below 2.
struct StreakCall {
    const char* text = "";
    const char* cue = "";
};
StreakCall streakCall(int multiKill);

// Style points of one kill before the variety factor: 60, +45 with a text,
// +25 for a lost head or a head shot, +10 per chain kill up to the 10th.
float killBasePoints(bool hasText, bool headKill, int multiKill);
// x0.5 when two or three of the last three kills share the source, x0.8 for
// one, x1.15 for none.
float varietyFactor(const std::array<int, 3>& recentSources, int source);

// The support reward a zombie game's chain earns at its n-th kill: a turret at
// the 5th, an air strike at the 8th, nothing otherwise (so each once a chain).
enum class SupportReward { None, Turret, AirStrike };
SupportReward supportRewardAt(int multiKill);

// "bajas_" + the weapon's name with its ASCII letters lower-cased (other bytes,
// UTF-8 included, as they are); empty when the name is.
std::string weaponKillCounter(std::string_view weaponName);

// The platform's achievement of a challenge: "ACH_" + its id in upper case (ASCII).
std::string achievementId(std::string_view challengeId);
