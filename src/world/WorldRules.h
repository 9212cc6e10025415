// The World's life-cycle and frame rules that do not need a World: the ragdoll
// collision table, the per-weapon view points, the gore budgets, the loadout of a
// scenario, the sub-step time scale, the staggering of far people and the lift of
// floating corpses. The World's feature files use them; tests pin them directly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <glm/glm.hpp>

class GroupFilterTable;

// ---------------------------------------------------------------------------
// Ragdoll collision table (set-up)
// ---------------------------------------------------------------------------
constexpr int kRagdollSubGroups = 15;  // 14 body parts, then sub-group 14: no body part

// What the table reads of a skeleton row: parent index (-1 for the root), box
// size and rest centre, both in voxels.
struct RagdollPartBox {
    int parent = -1;
    glm::vec3 size{0.0f};
    glm::vec3 centre{0.0f};
};

// Enables every pair, then disables the pairs with sub-group 14, parent-child
// pairs and pairs whose rest boxes overlap once each is grown by one voxel on
// every side. Rows past the 14th are ignored; parts without a row only lose their
// pairs with sub-group 14. Returns the number of pairs left enabled.
int buildRagdollTable(GroupFilterTable& table, std::span<const RagdollPartBox> parts);

// ---------------------------------------------------------------------------
// Per-weapon view points (set-up)
// ---------------------------------------------------------------------------
// The points a weapon definition file may give, in voxels of the model's grid.
struct WeaponPointKeys {
    std::optional<glm::vec3> gripRight;       // "grip_right"
    std::optional<glm::vec3> gripLeft;        // "grip_left"
    std::optional<glm::vec3> magazine;        // "magazine"
    std::optional<glm::vec3> ads;             // "ads"
    float adsDistance = 0.0f;                 // "ads_distance", used when above 0
    std::optional<glm::vec3> laser;           // "laser"
    std::optional<glm::vec3> chargingHandle;  // "charging_handle"
};

// The points a weapon definition gives for a person's hands, in voxels of the
// definition's own grid: the grip always, the others when the file names them.
struct WeaponGripAnchors {
    glm::ivec3 grid{1};
    float voxelSize = 0.012f;
    glm::vec3 grip{0.0f};
    std::optional<glm::vec3> support;  // "grip_left"
    std::optional<glm::vec3> muzzle;
    std::optional<glm::vec3> stock;
};

// Metres from the model's centre; x across, y up, z along the barrel (muzzle at low z).
struct WeaponViewPoints {
    glm::vec3 halfExtents{0.0f};
    glm::vec3 grip{0.0f};
    glm::vec3 gripLeft{0.0f};
    glm::vec3 magazinePoint{0.0f};
    glm::vec3 sightPoint{0.0f};
    float sightDistance = 0.0f;
    glm::vec3 laserPoint{0.0f};
    glm::vec3 chargingHandle{0.0f};
};

// The built-in right-hand grip, left-hand grip and magazine points of a weapon
// id, in voxels of its model's grid; three zero points for ids 30 and above.
void weaponGripPoints(int weaponId, glm::vec3& gripRight, glm::vec3& gripLeft, glm::vec3& magazine);

// `grid` is the model's size in voxels; `defaultAds` the model's default sight
// point in voxels; `keys` the weapon's definition (null: none).
WeaponViewPoints weaponViewPoints(int weaponId, const glm::ivec3& grid, float voxelSize, const glm::vec3& defaultAds,
                                  const WeaponPointKeys* keys);

// ---------------------------------------------------------------------------
// Options (settings)
// ---------------------------------------------------------------------------
// Particle budgets for a gore level; levels outside 0..3 are clamped.
struct GoreBudget {
    float factor = 1.0f;
    int debrisCap = 900;
    int particleCap = 12000;
    int stainCap = 8000;
};
GoreBudget goreBudget(int gore);

// Mutator bits the World tests itself.
namespace Mutator {
constexpr uint32_t LowGravity = 1u << 1;      // "Gravedad lunar"
constexpr uint32_t ExplodingKills = 1u << 2;  // every kill explodes
constexpr uint32_t RainbowBlood = 1u << 3;    // "Sangre arcoiris"
constexpr uint32_t OneShotOneKill = 1u << 4;  // "Un tiro, una muerte"
constexpr uint32_t KillSlowMotion = 1u << 6;  // slow motion at every kill
constexpr uint32_t EndlessBlood = 1u << 7;    // "Sangre infinita"
constexpr uint32_t MuleKick = 1u << 8;        // "Patada de mula": kicks throw people far
constexpr uint32_t CardboardBuildings = 1u << 9;  // "Edificios de carton"
constexpr uint32_t FloatingDead = 1u << 11;   // "Muertos flotantes"
constexpr uint32_t Disasters = 1u << 12;      // "Catastrofes": the random event director
constexpr uint32_t BloodRain = 1u << 13;      // "Lluvia de sangre"
}  // namespace Mutator

// ---------------------------------------------------------------------------
// Loadout (scenario start)
// ---------------------------------------------------------------------------
constexpr int kLoadoutWeapons = 94;

// What the World's rules read of a weapon table row (the loadout, the trigger,
// aiming); the default answers an empty row.
struct WeaponRowInfo {
    int magSize = 0;
    bool usesAmmo = false;
    bool hasDefinition = false;  // ids 30..93: a definition file gives the row
    bool melee = false;
    const char* name = "";       // Spanish display name
    int kind = 0;                // the built-in design the row is based on (5 flamethrower, 20 freezer)
    bool automatic = false;
    bool projectile = false;
    bool shellByShell = false;
};

struct Loadout {
    std::array<bool, kLoadoutWeapons> owned{};
    std::array<int, kLoadoutWeapons> magazine{};
    std::array<int, kLoadoutWeapons> reserve{};  // -1 unlimited
    int weaponId = -1;  // -1: keep the held weapon
    int grenades = -1;  // -1 unlimited
};

// Whether the raid's loadout screen may offer the weapon: a known gun, neither
// melee nor the molotov, knives, mines, spear, spray paint, lasso or sling.
bool raidLoadoutAllowed(int weaponId);

// The restricted arsenal applies in the wave game and on map kinds 6, 11 and 18.
bool restrictedLoadout(bool waveGameActive, int mapKind);
// The weapons of a scenario: the loadout reset, then the map kind's extras.
// `rows` holds one row per weapon id.
Loadout scenarioLoadout(bool restricted, int mapKind, std::span<const WeaponRowInfo, kLoadoutWeapons> rows);

// The close-quarters map kinds, built of rooms and floors: 1, 4, 8, 9 and 12.
inline bool isIndoorMapKind(int kind) { return kind == 1 || kind == 4 || kind == 8 || kind == 9 || kind == 12; }

// ---------------------------------------------------------------------------
// Frame and sub-step
// ---------------------------------------------------------------------------
constexpr float kMaxFrameStep = 0.1f;      // s of game time a frame may advance at most
constexpr float kFixedSubStep = 1.0f / 60.0f;
constexpr int kMaxSubStepsPerFrame = 4;

// The frame's time step: min(dt, 0.1); a negative or non-finite step counts as 0.
float clampFrameStep(float dt);

// What decides the sub-steps' time scale, in order of precedence.
struct TimeScaleState {
    bool healthMenuSlow = false;    // 0.08
    float hitStop = 0.0f;           // > 0: 0.06
    bool bulletCamActive = false;   // 0.12 orbiting, else 0.02
    bool bulletCamOrbiting = false;
    bool slowMotionToggle = false;  // or slowMotionTimer > 0: 0.25
    float slowMotionTimer = 0.0f;
};
float subStepTimeScale(const TimeScaleState& state);

// Far battle participants: a person of a battle side, alive and standing, more than
// 55 m from the eye.
bool isFarFighter(int side, bool alive, bool standing, const glm::vec3& position, const glm::vec3& eye);
// The multiple of the sub-step a person at `index` is updated with this sub-step:
// 1 for everyone but far fighters, who get 3 on one sub-step in three and 0 otherwise.
int personStepFactor(int lodCounter, int index, bool farFighter);

// "Muertos flotantes": a corpse part's new velocity, drifting up toward 1.2 m/s
// with the sub-step's gravity cancelled.
glm::vec3 floatingDeadVelocity(const glm::vec3& velocity, float dt, float gravityScale);

// ---------------------------------------------------------------------------
// Style meter (feedback)
// ---------------------------------------------------------------------------
constexpr float kStyleMeterMax = 1600.0f;
// Rank of a meter value: -1 at 1 or less, 0 "D" below 100, then 100, 250, 450,
// 700, 1000 and 1350 start ranks 1 to 6.
int styleRankOf(float meter);
// Progress inside the meter's rank, 0..1 (1 at the top rank).
float styleProgressOf(float meter);
// The rank's letter ("D" .. "SSS") and its name through the text table; "" for
// any other rank.
const char* styleRankLetter(int rank);
const char* styleRankName(int rank);

// ---------------------------------------------------------------------------
// Water: splashes, ripples, breath and wading (world_water_step.cpp)
// ---------------------------------------------------------------------------
constexpr float kMinRipple = 0.15f;
constexpr float kMaxRipple = 1.6f;
constexpr int kMaxSplashDroplets = 160;

// Droplets of a splash of strength s: min(int(55 s + 10), 160), none below 1.
int splashDropletCount(float strength);
// A ripple's size kept in 0.15..1.6 (a size that is not a number counts as the smallest).
float rippleSize(float size);

// The player's air and the drowning clock for one frame. Out of the water (or
// dead, or in a submarine that gives air) the air comes back in 3 s; under it
// the air lasts 16 s (75 s with the underwater scooter), then the drowning clock
// runs and restarts every second. True in the frames a drowning hit is due.
struct BreathState {
    float breath = 1.0f;
    float drownTimer = 0.0f;
};
bool stepBreath(BreathState& state, float dt, bool eyeUnderWater, bool dead, bool airSupplied, bool scooter);

// Ripples of someone wading: one of size 1 on entering the water, then one of
// 0.4 whenever it has moved more than 0.55 m (in x and z) from its last ripple.
// Updates the in-water flag and the last ripple point; the size of this frame's
// ripple, 0 for none.
float wadingRipple(bool& wasInWater, glm::vec2& lastRipple, bool inWater, const glm::vec2& at);

// ---------------------------------------------------------------------------
// Police dispatch (people/world_police.cpp)
// ---------------------------------------------------------------------------
// Officers and police cars the dispatch keeps in play at a star count (0..5).
int dispatchOfficersFor(int stars);
int dispatchCarsFor(int stars);

// ---------------------------------------------------------------------------
// HUD (world/world_hud_queries.cpp)
// ---------------------------------------------------------------------------
// The reload bar: the time reloaded over the weapon's reload time while a reload
// runs (1 for a weapon whose reload takes no time), -1 when not reloading.
float reloadProgress(bool reloading, float reloadTime, float tableReloadTime);

// ---------------------------------------------------------------------------
// The player's shout (world/world_squad_orders.cpp)
// ---------------------------------------------------------------------------
class Person;
// The chance that a shout makes the person give up: by role (0 for anyone who
// never reacts), more when dazzled, hurt or aimed at.
float shoutSurrenderChance(const Person& person, bool isTarget);
// The chance that a squad member's warning makes the target give up: by role,
// more when dazzled or hurt.
float squadWarningChance(const Person& target);
