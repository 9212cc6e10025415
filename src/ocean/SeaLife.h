// Sea life: fish schools around the viewer, their drawing, and marine snow.
//
// Fish have no bodies and no per-fish state: one `FishSchool` record per
// school, simulated near the viewer (ocean/world_fish.cpp), and every fish of
// it derived from the school's seed and age when drawn (ocean/fish_drawing.cpp):
// a handful of unit boxes per fish, all fish in one instanced draw.
//
// Per-World state through `seaLifeState(world)`, made on first use and dropped
// at shut-down, like the sea surface's record. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "render/Mesh.h"

class Renderer;
class World;

enum class FishBody : int32_t { Fish = 0, Jellyfish = 1, Shark = 2, Lanternfish = 3, Squid = 4, Anglerfish = 5 };

struct FishSpecies {
    float depthMin, depthMax;  // metres below the water level
    int32_t schoolMin, schoolMax;
    float length;  // m
    float speed;   // m/s
    float spread;  // m
    glm::vec3 colorA, colorB;
    FishBody body;
    uint8_t lake;  // 1: lives in lakes only; 0: the open sea only
    float weight;  // spawn weight
};

inline constexpr int kFishSpeciesCount = 8;
extern const std::array<FishSpecies, kFishSpeciesCount> fishSpecies;

struct FishSchool {
    int32_t species = 0;
    int32_t count = 1;
    int32_t seed = 0;  // 0..100000
    glm::vec3 position{0.0f};
    glm::vec3 heading{0.0f, 0.0f, 1.0f};  // unit
    glm::vec3 target{0.0f, 0.0f, 1.0f};   // unit
    float age = 0.0f;        // s since spawn
    float turnTimer = 0.0f;  // s to the next wander choice
    float fleeTime = 0.0f;   // 0 calm; above 0 fleeing, counting up
};

struct SeaLife {
    std::vector<FishSchool> schools;  // order has no meaning
    float spawnTimer = 0.0f;
    float snowTimer = 0.0f;
    std::vector<ModelInstance> instances;  // the fish boxes, refilled each frame
    InstancedMesh mesh;                    // made on the first frame drawn with a GL context
};

SeaLife& seaLifeState(World& world);
const SeaLife& seaLifeState(const World& world);
// At shut-down: the instance mesh released and the record dropped.
void dropSeaLifeState(const World& world);

// Schools allowed at once: 10 on the open sea, 3 in lakes.
inline constexpr int kSeaFishCap = 10;
inline constexpr int kLakeFishCap = 3;

// Sum of the spawn weights of the rows living at `depth` (strictly inside
// their range) in lakes or on the sea.
float fishSpawnWeight(float depth, bool lake);
// The row a draw u in [0, 1) picks among those rows by weight; -1 when none lives there.
int chooseFishSpecies(float depth, bool lake, float u);

// One frame: schools move, wander, flee the monster, are dropped when far or
// out of their depth, new ones spawn ahead of the viewer, and marine snow drifts
// past an eye under water. Draws from the game's `rng()`.
void updateFish(World& world, float dt);
// Fish in all schools.
int fishCount(const World& world);
// The nearest calm school within the eye's 0.75 view cone; else 10 m ahead of the eye.
glm::vec3 nearestVisibleFish(const World& world);
// Drops every school (map build).
void clearFish(World& world);

// Fish hash of the drawing: a value in [0, 1). Inline: the drawing hashes every
// fish every frame.
inline float fishHash(uint32_t x) {
    x ^= x >> 15;
    x *= 0x85ebca77u;
    x ^= x >> 13;
    return float(x & 0xFFFFFFu) / 16777216.0f;
}
// Boxes of one fish of a school (index i), appended to `out`.
void appendFishBoxes(const FishSchool& school, int32_t i, std::vector<ModelInstance>& out);
// Every fish of the schools within 75 m of the camera, appended to `out`.
void appendFishInstances(const std::vector<FishSchool>& schools, const glm::vec3& camera, std::vector<ModelInstance>& out);
// Fills the fish instance list and draws it in one instanced draw.
void drawFish(World& world, Renderer& renderer, const glm::vec3& camera);
