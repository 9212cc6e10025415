// Disasters: the meteor shower, the earthquake, black holes, the tornado, the
// enemy gunship, called air strikes and the random event director that starts
// them. The records live in `World::disasters`; the World's steps are in
// destruction/world_disasters.cpp (director, accessors, clearing),
// world_meteors.cpp, world_earthquake.cpp, world_vortices.cpp (black holes and
// the tornado), world_gunship.cpp and world_air_strike.cpp; the drawing in
// disaster_draw.cpp. The pure fields and ramps below are what the tests pin.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "render/Mesh.h"

struct VoxelModel;
struct VoxelObject;

// ---- Meteors ----------------------------------------------------------------
struct Meteor {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};  // m/s
    float size = 1.0f;         // 0.6 .. 1.4
    float spin = 0.0f;         // radians
};

// A meteorite stuck in its crater, smoking while `timeLeft` lasts.
struct SmoulderingRock {
    VoxelObject* object = nullptr;  // owned by the World's object list
    float timeLeft = 25.0f;
};

struct MeteorShower {
    float timer = 0.0f;       // s of shower left, 0 when none
    float spawnTimer = 0.0f;  // s to the next meteor
    float bearing = 0.0f;     // where the meteors come from, fixed for the shower
    std::vector<Meteor> meteors;
    std::vector<SmoulderingRock> rocks;
    int32_t impacts = 0;  // since the World was built
};

constexpr float kMeteorShowerTime = 18.0f;
constexpr float kSmoulderTime = 25.0f;

// The meteorite: 12 x 12 x 12 voxels of 0.06 m stone, a rough egg per seed with
// glowing specks.
void buildMeteorModel(VoxelModel& model, uint32_t seed);
// The camera shake of an impact at that distance from the player.
float meteorShake(float distance);

// ---- Earthquake -------------------------------------------------------------
struct Earthquake {
    bool active = false;
    float elapsed = 0.0f;
    float duration = 0.0f;
    float intensity = 0.0f;
    float kickTimer = 0.0f;
    int32_t stage = 0;  // load-capacity cuts so far, 0..3
};

constexpr float kQuakeDuration = 14.0f;
constexpr std::array<float, 3> kQuakeStageTimes{3.0f, 6.5f, 10.0f};
constexpr std::array<float, 3> kQuakeStageFactors{0.8f, 0.65f, 0.55f};

// 0..1: rising over the first 2 s, full until 3 s before the end, then falling.
float quakeIntensity(float elapsed, float duration);

// ---- Black holes ------------------------------------------------------------
struct BlackHole {
    glm::vec3 position{0.0f};  // 1.2 m above the point it was made at
    float age = 0.0f;
    float shredTimer = 0.0f;
};

constexpr int kMaxBlackHoles = 4;
constexpr float kBlackHoleLife = 5.0f;
constexpr float kBlackHoleReach = 11.0f;

// 0..1: rising over 0.6 s, falling over the last 0.4 s of the 5 s.
float blackHoleStrength(float age);
// The velocity a thing at the point is driven toward: swirl, inflow and lift,
// nothing from 11 m on, closer than 0.25 m counted as 0.25 m.
glm::vec3 blackHolePull(const glm::vec3& hole, const glm::vec3& point, float strength);

// ---- Tornado ----------------------------------------------------------------
struct Tornado {
    bool active = false;
    glm::vec3 position{0.0f};  // the base of the funnel on the ground
    float heading = 0.0f;      // 0 along +z
    float age = 0.0f;
    float timeLeft = 0.0f;
    float strength = 0.0f;
    float spin = 0.0f;
    float shredTimer = 0.0f;
    int32_t pushes = 0;  // object pushes, read by the scripts
};

constexpr float kTornadoLife = 55.0f;
constexpr float kTornadoReach = 13.0f;
constexpr float kTornadoTop = 28.0f;
constexpr int kTornadoLayers = 44;

float tornadoStrength(float age, float timeLeft);
// The wind at a point around a funnel whose base is `base`.
glm::vec3 tornadoWind(const glm::vec3& base, const glm::vec3& point, float strength);
// The funnel's cubes for the draw, appended (609 of them).
void appendTornadoFunnel(const Tornado& tornado, std::vector<ModelInstance>& out);
// Terrain the tornado tears: wood, leaves, charcoal and glass.
bool tornadoTears(uint8_t material);

// ---- Enemy gunship ----------------------------------------------------------
struct Gunship {
    VoxelObject* body = nullptr;  // owned by the World's object list
    bool active = false;
    int32_t state = 0;  // 0 flying in, 1 circling, 2 shot down
    float health = 0.0f;
    float maxHealth = 1.0f;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float yaw = 0.0f;
    float orbitAngle = 0.0f;
    float burstCooldown = 0.0f;
    float burstTime = 0.0f;
    float windup = 0.0f;
    float shotTimer = 0.0f;
    float smokeTimer = 0.0f;
    float rotorAngle = 0.0f;
    float crashSpin = 0.0f;
    float crashTime = 0.0f;
    float hitFlash = 0.0f;
    int32_t shotsFired = 0;
};

constexpr float kGunshipHealth = 700.0f;
constexpr float kGunshipBurstReach = 55.0f;
constexpr float kGunshipCrashLimit = 9.0f;

// ---- Air strikes ------------------------------------------------------------
struct AirStrike {
    glm::vec3 target{0.0f};
    float elapsed = 0.0f;
    int32_t shellsFired = 0;
    bool playerOwned = true;  // its shells count as the player's explosions
};

// What decides an air strike call before the aim is looked at.
struct AirStrikeAsk {
    bool dead = false;
    bool menuScene = false;
    bool modeRunning = false;
    bool modeAllowsSupport = true;
    float cooldown = 0.0f;
    int32_t stock = 0;
    bool zombieMode = false;
    bool inTank = false;
};
enum class AirStrikeRefusal { None, Dead, MenuScene, NoSupport, Cooldown, NoStock, InTank };
AirStrikeRefusal airStrikeRefusal(const AirStrikeAsk& ask);
// A new gunship is refused while one flies, in the menu scene and during an evacuation.
bool gunshipRefused(bool active, bool menuScene, bool evacuation);

// ---- Everything together ------------------------------------------------------
struct DisasterState {
    float eventTimer = 80.0f;  // s of calm before the director's next disaster; kept across games
    MeteorShower meteors;
    Earthquake quake;
    std::vector<BlackHole> blackHoles;  // oldest first
    int32_t blackHolesSpawned = 0;
    Tornado tornado;
    Gunship gunship;
    std::vector<AirStrike> airStrikes;
    float airStrikeCooldown = 0.0f;  // run down by the air-strike barrage
};

// Map kinds walled in by buildings: only earthquakes come there.
bool isEnclosedMapKind(int mapKind);
