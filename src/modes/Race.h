// The checkpoint race on the city maps (kinds 10 and 19): the player is put in
// a jeep beside a square circuit of eight points around a 26 m block and drives
// through twelve checkpoints (a lap and a half) after a three-second countdown.
// The best time is kept as the statistic "carrera_mejor", finished races as
// "carreras".
//
// The World reaches its race through `raceState(world)`: one record per World,
// made on first use and dropped with the tool meshes at shut-down. (The record
// joins the World's own members, and these services become members, with the
// next batched change of world/World.h.) Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "render/Mesh.h"

class World;

// A default record is inactive; ending or abandoning a race assigns one.
struct Race {
    bool active = false;
    std::vector<glm::vec3> checkpoints;  // in the order to pass them
    int32_t next = 0;                    // index of the next checkpoint
    float time = 0.0f;                   // s since the start signal
    float countdown = 0.0f;              // s until the start signal
};

struct RaceState {
    Race race;
    float bestTime = 0.0f;  // s; 0 or less: none yet
    float lastTime = 0.0f;  // s, the last finished race
    InstancedMesh markers;  // the next two checkpoints' rings
    std::vector<ModelInstance> instances;
};

RaceState& raceState(World& world);
const RaceState& raceState(const World& world);
// At shut-down: the marker mesh released and the record dropped.
void dropRaceState(const World& world);

// ---- rules over plain data ------------------------------------------------
inline constexpr int kRaceCheckpoints = 12;
inline constexpr float kRaceCountdown = 3.0f;
inline constexpr float kRaceGiveUpTime = 600.0f;  // s: a race left this long ends silently
inline constexpr float kRaceCheckpointReach = 5.0f;

bool raceMapKind(int mapKind);
// The circuit's eight ground points (x, z) in driving order; on the streamed
// city (kind 19) around the block the player stands in, elsewhere the origin's.
std::array<glm::vec2, 8> raceCircuit(int mapKind, const glm::vec3& player);
// The circuit point nearest to p on the ground plane (ties keep the earlier).
int nearestCircuitPoint(const std::array<glm::vec2, 8>& circuit, const glm::vec3& p);
// The circuit indices of the twelve checkpoints from start point s: s + 1 .. s + 12, mod 8.
std::array<int, kRaceCheckpoints> raceCheckpointOrder(int start);
// Whether a finish in `time` beats `best` (none when 0 or less).
bool raceIsRecord(float best, float time);
// "m:ss.ss" of a race time, as the finish message and the HUD write it.
std::string raceClockText(float seconds);
// The finish message: "¡RECORD! 1:15.50" or "LLEGADA 1:15.50".
std::string raceFinishText(float seconds, bool record);
// The best time read from the statistics: non-finite or 0 or below is none (0).
float storedBestRaceTime(double stored);

// ---- the World's race -------------------------------------------------------
// Starts a race: false on other map kinds, in the menu's demo scene, while a
// race runs or when no jeep could be spawned.
bool startRace(World& world);
bool isRaceActive(const World& world);
// The next checkpoint, or the origin when none is left.
glm::vec3 nextCheckpointPosition(const World& world);
int raceCheckpointIndex(const World& world);
int raceCheckpointCount(const World& world);
float raceElapsed(const World& world);
float lastRaceTime(const World& world);
