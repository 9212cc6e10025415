// The streamed maps' life around the player: the open desert's sites (map kind
// 20) and the city's pedestrians, parked traffic and street life (kinds 11 and
// 19). The World keeps one `OpenWorldState` (modes/world_streamed_maps.cpp for
// the sites and traffic, modes/world_street_life.cpp for the stalls, errands and
// chat); the rules below are plain functions of coordinates and random draws so
// that every visit to a block or a cell gives the same answer.
#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "terrain/CityLibrary.h"

// ---------------------------------------------------------------------------
// Keys and cells
// ---------------------------------------------------------------------------
// A cell or block key: x in the high 32 bits, z in the low, both as unsigned
// 32-bit values, so negative cells keep distinct keys.
inline uint64_t openWorldKey(int32_t x, int32_t z) {
    return (uint64_t(uint32_t(x)) << 32) | uint64_t(uint32_t(z));
}
inline int32_t openWorldKeyX(uint64_t key) { return int32_t(uint32_t(key >> 32)); }
inline int32_t openWorldKeyZ(uint64_t key) { return int32_t(uint32_t(key & 0xffffffffu)); }

constexpr float kDesertCellSize = 256.0f;    // m; one site at most per cell
constexpr float kDesertHalfSize = 2048.0f;
constexpr float kDesertSweepDistance = 150.0f;
constexpr float kDesertSiteNear = 30.0f;     // a site this near is left for a later pass
constexpr float kDesertSiteFar = 95.0f;

constexpr float kCityBlockSize = 26.0f;
constexpr float kCityHalfSize = 520.0f;
constexpr int kCityBlocks = 40;
constexpr float kCityPeopleSweep = 95.0f;
constexpr float kCityVehicleSweep = 115.0f;
constexpr float kTrafficNear = 35.0f;
constexpr float kTrafficFar = 80.0f;
constexpr float kPedestrianNear = 30.0f;
constexpr int kFreePedestrianCap = 20;
constexpr int kPedestrianCap = 48;
constexpr int kChatGroupCap = 40;          // no new chat group at or above this many pedestrians

inline int32_t desertCell(float x) { return int32_t(std::floor((x + kDesertHalfSize) / kDesertCellSize)); }
inline int32_t cityBlock(float x) { return int32_t(std::floor((x + kCityHalfSize) / kCityBlockSize)); }
inline float cityBlockCentre(int32_t b) { return kCityBlockSize * float(b) - 507.0f; }
inline float openWorldDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Erases the keys of cells more than `reach` cells from (cx, cz) on either axis.
void eraseFarKeys(std::unordered_set<uint64_t>& keys, int32_t cx, int32_t cz, int32_t reach);

// ---------------------------------------------------------------------------
// Traffic: which blocks park what, from the block coordinates alone
// ---------------------------------------------------------------------------
// The fraction in [0, 1] a 32-bit value gives.
float trafficFraction(uint32_t v);
uint32_t trafficHash(int32_t blockX, int32_t blockZ);

enum class ParkedKind : int { Nothing = 0, Car = 1, Motorbike = 2 };
struct TrafficSlot {
    bool used = false;            // an inner block: the outer ring never parks
    glm::vec3 spot{0.0f};         // on the road strip before the block's plot
    ParkedKind kind = ParkedKind::Nothing;
};
TrafficSlot trafficSlot(int32_t blockX, int32_t blockZ);
// The block a parked vehicle's spawn point lies in.
inline uint64_t trafficKeyOfSpawn(const glm::vec3& spawn) { return openWorldKey(cityBlock(spawn.x), cityBlock(spawn.z)); }

// A pedestrian's point on its block's sidewalk, from four draws in [0, 1).
glm::vec2 sidewalkPoint(const glm::vec2& candidate, float alongDraw, float sideDraw, float axisDraw);

// ---------------------------------------------------------------------------
// The World's record
// ---------------------------------------------------------------------------
struct OpenWorldState {
    // Desert: cells whose site was handled while the player was near; city:
    // blocks in which traffic was placed (or which park nothing).
    std::unordered_set<uint64_t> streamedCells;
    // Street life (city kind 19).
    std::unordered_set<uint64_t> streetLifeBlocks;  // blocks whose spots were populated
    std::vector<CityWorldPath> errandSpots;          // the counters of the 5 x 5 blocks around the player
    int32_t errandBlockX = -1;
    int32_t errandBlockZ = -1;
    int errandsArrived = 0;           // only grows: errands reached on foot
    int backgroundLines = 0;          // only grows: background lines said
    float backgroundGate = 0.0f;      // World clock before which no background line starts
    float foodStandCooldown = 0.0f;   // s
    std::vector<CityWorldPath> spotScratch;  // a block's spots, reused by every pass
};

// People counted by a city pass.
struct PedestrianCounts {
    int free = 0;   // not at an activity
    int all = 0;
};

class World;
class Terrain;

// Where the population passes look from: the god-mode camera while god mode is
// on, else the player.
glm::vec3 openWorldCentre(const World& world);
// Whether the chunk column holding a world point is resident.
bool columnLoadedAt(const Terrain& terrain, const glm::vec3& point);

// The stalls, counters and chat spots of one block near the centre (city kind
// 19, a step of the population pass): at most one block with spots a pass, and
// none while `pedestrians` has reached the cap.
void populateStreetLife(World& world, const glm::vec3& centre, int pedestrians);

// How many people go on an errand, stand at the errand's place, and duck.
struct ErrandCounts {
    int going = 0;
    int atPlace = 0;
    int ducking = 0;
};
ErrandCounts countErrands(const World& world);
