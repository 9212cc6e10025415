// World: the one object that holds a running map and everything in it.
//
// Main builds one World for the whole run, hands it the sound engine, calls
// `init` once and reuses the same object for every scenario. There is no player
// object: the player's state is the `player`, `weapons` and `view` records here.
//
// The state is grouped by feature, one named record each, in the order of the
// frame: services, options, scenario and map, the player, the weapon side, view
// feel, feedback, god and robot modes, time. Each feature's methods live in a
// file named after the feature in the folder of its subsystem; the records of
// subsystems not built yet join this class with them.
//
// Records of the World refer to each other through `Ref<T>` (world/RecordRef.h)
// and to physics bodies through `BodyId`, so no reference outlives its target.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/stats_store.h"
#include "world/CharacterController.h"
#include "world/Physics.h"
#include "world/RecordRef.h"

class Renderer;
class Audio;
class Person;
struct Turret;

constexpr int kWeaponCount = 94;     // 30 built in, 64 from definition files
constexpr int kWeaponSlotCount = 9;  // number keys 1..9
constexpr int kShopItemCount = 16;

// ---------------------------------------------------------------------------
// Small records of the World
// ---------------------------------------------------------------------------
// A blood drop on the camera lens.
struct LensBloodDrop {
    float x = 0.0f, y = 0.0f;  // screen, 0..1
    float size = 0.0f;
    float age = 0.0f;
    float life = 0.0f;
    float run = 0.0f;  // how far it has run down, at most 0.25
    float runRate = 0.0f;
};

// A sound waiting to play.
struct DelayedSound {
    int sound = 0;  // Sfx id
    glm::vec3 position{0.0f};
    float volume = 1.0f;
    float delay = 0.0f;
};

// An axis-aligned box particles stop in and navigation reads.
struct ObstacleBox {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool solid = true;
};

// One short centred HUD note; at most four are kept.
struct HudMessage {
    std::string text;
    glm::vec3 colour{1.0f};
    float age = 0.0f;
    float scale = 1.0f;
};

// The body held by the grab action.
struct GrabState {
    BodyId bodyId = kInvalidBodyId;
    glm::vec3 localPoint{0.0f};
    float distance = 3.0f;
    Ref<Person> person;
};

// ---------------------------------------------------------------------------
// Feature records
// ---------------------------------------------------------------------------
// Copies of the user's options.
struct WorldOptions {
    bool postFxEnabled = false;
    bool wetEnabled = true;
    bool realisticDamage = true;  // zone damage model instead of simple health
    bool immortal = false;
    bool announcerOn = true;
    float shakeScale = 1.0f;
    float mouseSensitivity = 1.0f;
    float playerFov = 75.0f;  // degrees, the player's own view
    float fov = 40.0f;        // degrees, fixed camera and god mode's free camera
    bool shadowsOn = true;
    uint32_t mutators = 0;
    bool zombieCrowds = true;
    int weaponSkin = -1;  // -1: not built yet
};

// Switches and measurements of the scripted self-tests.
struct SelfTestState {
    bool autoFire = false;
    bool playerInvulnerable = false;
    float peakKick = 0.0f;
    float peakShake = 0.0f;
    float peakPunch = 0.0f;
    double peopleUpdateMs = 0.0;
    int peopleUpdateSteps = 0;
};

// The running scenario and its map.
struct ScenarioState {
    int mapKind = 0;
    bool waveMode = false;
    float halfMapSize = 30.0f;
    glm::vec3 spawnPoint{0.0f};
    glm::vec3 wind{0.0f};
    glm::vec3 disasterWind{0.0f};  // zeroed each sub-step before the tornado and black holes add theirs
    float groundSnow = 0.0f;
    int restartRequested = 0;  // 1: the next frame acts as if confirm was pressed
    bool menuScene = false;     // the main menu's background scene runs
    bool menuOverWorld = false; // the menu is drawn over the world
    float menuCameraTimer = 2.0f;
    bool fixedCamera = false;
    bool mapEditorOpen = false;
    bool keepMapEditor = false;
    std::vector<BodyId> extraBodies;  // static bodies of the map outside the terrain chunks
    std::vector<ObstacleBox> obstacleBoxes;
    // Navigation grid bookkeeping.
    glm::vec2 navGridCentre{0.0f};
    int navCellCount = 0;
    int navTerrainVersion = 0;
    float navRefreshTimer = 0.0f;
};

// The player on foot: angles, body, health and the capsule that carries it.
struct PlayerState {
    std::shared_ptr<CharacterController> character;
    float yaw = 3.14159f;
    float pitch = -0.1f;  // clamped to -1.5..1.5
    glm::vec3 velocity{0.0f};
    float eyeHeight = 1.62f;
    float hudHealth = 100.0f;
    float armour = 0.0f;
    float damageFlash = 0.0f;
    float lastDamageTime = -100.0f;
    bool dead = false;
    float respawnTimer = 0.0f;
    bool diveRequested = false;
    float flashBlind = 0.0f;
    bool flashlightOn = false;
    bool nightVision = false;
    float nightVisionBlend = 0.0f;
    bool laserOn = false;
    bool thirdPerson = false;
    bool sliding = false;
    float slideBlend = 0.0f;
    bool weaponBlocked = false;
    std::string prompt;  // the interaction prompt of the frame
    Ref<Person> playerRagdoll;  // the player's ragdoll while knocked over
    glm::vec3 ragdollParkingPoint{0.0f};
    Ref<Person> humanShield;
};

// Weapons, ammunition and the hand-held actions of the player.
struct PlayerWeapons {
    int weaponId = 0;
    std::array<int, kWeaponCount> magazine{};
    std::array<int, kWeaponCount> reserve{};  // -1 unlimited
    std::array<bool, kWeaponCount> ownedWeapons{};
    std::array<float, kWeaponCount> weaponBlood{};  // 0..1
    std::array<int, kWeaponSlotCount> weaponSlots{0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::array<int, kWeaponSlotCount> pendingSlots{};
    bool pendingSlotsSet = false;
    int grenades = -1;  // -1 unlimited
    int grenadeType = 0;  // 0 fragmentation, 1 smoke, 2 incendiary
    bool grenadeCooking = false;
    float cookTime = 0.0f;
    float cookTickTimer = 0.0f;
    float grenadeCooldown = 0.0f;
    bool reloading = false;
    float reloadTime = 0.0f;
    bool emptyReload = false;
    float fireCooldown = 0.0f;
    float shotKick = 0.0f;
    float minigunSpin = 0.0f;
    float minigunBarrelAngle = 0.0f;
    float kickTime = -1.0f;  // -1 idle
    float kickCooldown = 0.0f;
    bool kickHitDone = false;
    float scopeBlend = 0.0f;
    int damageSource = -1;  // who the current action's harm is credited to; -1 nobody
    int selectedGadget = 0;
    Ref<Turret> usedTurret;
    GrabState grab;
};

// First-person geometry of each weapon's model, metres from its centre.
struct WeaponViewGeometry {
    std::array<glm::vec3, kWeaponCount> weaponHalfExtents{};
    std::array<glm::vec3, kWeaponCount> weaponGrip{};
    std::array<glm::vec3, kWeaponCount> weaponGripLeft{};
    std::array<glm::vec3, kWeaponCount> weaponMagazinePoint{};
    std::array<glm::vec3, kWeaponCount> weaponSightPoint{};
    std::array<float, kWeaponCount> weaponSightDistance{};
    std::array<glm::vec3, kWeaponCount> weaponLaserPoint{};
    std::array<glm::vec3, kWeaponCount> weaponChargingHandle{};
};

// Camera feel: shake, kicks, aim spring, lens blood, hit marker, bullet camera.
struct ViewFeel {
    float cameraShake = 0.0f;
    glm::vec3 shakeOffset{0.0f};
    float shakePitch = 0.0f, shakeYaw = 0.0f, shakeRoll = 0.0f;
    float kickPitch = 0.0f, kickYaw = 0.0f;
    float kickPitchVelocity = 0.0f, kickYawVelocity = 0.0f;
    float rollKick = 0.0f, rollKickVelocity = 0.0f;
    float fovKick = 0.0f;
    float recoilDebt = 0.0f;
    float sinceShot = 10.0f;
    float aimAmount = 0.0f;
    float aimAmountVelocity = 0.0f;
    float hitMarker = 0.0f;
    bool hitMarkerKill = false;
    float playerHitCooldown = 0.0f;
    std::vector<LensBloodDrop> lensBlood;  // at most 60
    struct BulletCamera {
        bool active = false;
        bool slow = false;
        bool orbiting = false;
        glm::vec3 direction{0.0f, 0.0f, 1.0f};
    } bulletCam;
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
};

struct GodModeState {
    bool godMode = false;
    bool godConfirm = false;  // the confirm key of the frame while god mode filters input
    int godTimeMode = 0;      // 0 normal, 1 slow motion, 2 paused
    glm::vec3 cameraEye{0.0f};
};

struct EvacHelicopter {
    bool visible = false;
    glm::vec3 position{0.0f};
    glm::vec3 target{0.0f};
    float rotorAngle = 0.0f;
};

// The World's clocks.
struct WorldTime {
    float clock = 0.0f;          // unscaled running time, s
    float stepAccumulator = 0.0f;
    float slowMotionTimer = 0.0f;
    bool slowMotionToggle = false;
    bool healthMenuSlow = false;
    float hitStop = 0.0f;
    int peopleLodCounter = 0;
};

// ---------------------------------------------------------------------------
// World
// ---------------------------------------------------------------------------
class World {
public:
    struct Vehicle;  // a drivable car, motorbike or tank

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Life (main's order: setAudio, init, ..., saveStats, shutdown, destructor).
    void setAudio(Audio* engine) { audio = engine; }
    // Physics, shared meshes, the player's character and a first map. Once.
    bool init(Renderer& renderer);
    // Releases every body, constraint, the character and the GPU meshes, then
    // the physics system. Saves nothing.
    void shutdown();
    void saveStats();
    void setMenuOverWorld(bool on) { scenario.menuOverWorld = on; }

    // Small queries.
    bool isDynamicBody(BodyId id) const;
    static int shopItemCount() { return kShopItemCount; }
    static int shopItemWeapon(int item);
    bool shopItemOwned(int item) const;

    // Read by the window title and rich presence.
    const char* weaponName() const;
    bool isSlowMotion() const { return time.slowMotionToggle || time.slowMotionTimer > 0.0f; }
    int livingPeopleCount() const;
    int objectCount() const;
    int debrisCubeCount() const;
    int particleCount() const;
    bool isMapEditorOpen() const { return scenario.mapEditorOpen; }
    bool isDroneMissionActive() const;
    bool isRobotMode() const { return robotMode; }
    bool isGodMode() const { return god.godMode; }
    int mapKind() const { return scenario.mapKind; }

    // ---- Services --------------------------------------------------------
    Audio* audio = nullptr;  // main's sound engine; sound calls are skipped while null
    Physics physics;
    GroupFilterRef ragdollFilter;
    BodyTag staticTag;  // shared tag of kind 0 for ground slabs and map boxes

    // ---- Features, in the order of the frame ----------------------------
    WorldOptions options;
    SelfTestState selfTest;
    ScenarioState scenario;
    PlayerState player;
    PlayerWeapons weapons;
    WeaponViewGeometry weaponView;
    ViewFeel view;
    FeedbackState feedback;
    GodModeState god;
    bool robotMode = false;
    EvacHelicopter evacHelicopter;
    std::vector<Ref<Person>> pendingDeaths;  // people to kill at the next frame
    Ref<Vehicle> drivenCar;
    Ref<Vehicle> drivenTank;
    glm::vec3 tankViewDirection{0.0f, 0.0f, 1.0f};
    WorldTime time;

    // The shell's names for the statistics switch and file.
    bool& statsEnabled = feedback.recordStats;
    std::string& statsFile = feedback.statsPath;

private:
    // GPU meshes shared by the World's features. The render walk creates and
    // releases them; until it exists the World draws nothing of its own.
    void createSharedMeshes(Renderer& renderer);
    void releaseSharedMeshes();
    // Stand-in for map generation: a flat static ground at y = 0.
    void buildFlatGround();
};
