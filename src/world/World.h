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

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/stats_store.h"
#include "audio/Sfx.h"
#include "destruction/ObjectDamage.h"
#include "destruction/BloodPools.h"
#include "destruction/Disasters.h"
#include "destruction/ParticleSystem.h"
#include "destruction/Structures.h"
#include "god/GodInput.h"
#include "modes/Gadgets.h"
#include "people/BodyHit.h"
#include "people/Person.h"
#include "people/PersonOutfit.h"
#include "player/PlayerRecords.h"
#include "player/body/BulletMarks.h"
#include "render/PostFX.h"
#include "render/RenderTypes.h"
#include "terrain/Environment.h"
#include "terrain/IndoorMaps.h"
#include "terrain/NavGrid.h"
#include "terrain/Terrain.h"
#include "terrain/Water.h"
#include "voxel/MeshVertex.h"
#include "voxel/VoxelObject.h"
#include "weapons/Accessory.h"
#include "weapons/CloseCombatRules.h"
#include "weapons/ThrownWeapons.h"
#include "weapons/WeaponTable.h"
#include "world/CharacterController.h"
#include "world/Physics.h"
#include "world/PlayerInput.h"
#include "world/RecordRef.h"
#include "world/WorldRules.h"

class Renderer;
class Audio;
struct MapDoc;
struct Settings;
struct PropAsset;
class Balancer;
struct Turret;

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

// The slow-motion camera that follows a long sniper shot to a living target,
// then circles it. A default record looks along +z; a reset leaves `cooldown`.
struct BulletCamera {
    bool active = false;
    bool orbiting = false;  // false while following the bullet
    glm::vec3 shotOrigin{0.0f};
    glm::vec3 shotDirection{0.0f, 0.0f, 1.0f};
    glm::vec3 muzzle{0.0f};
    glm::vec3 bulletPosition{0.0f};
    glm::vec3 target{0.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 lookDirection{0.0f, 0.0f, 1.0f};
    float hitDistance = 0.0f;
    float elapsed = 0.0f;     // s in the current phase
    float flightTime = 1.3f;  // s following the bullet
    float orbitTime = 1.4f;   // s circling the target
    float cooldown = 0.0f;    // s before the next one may start
};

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

// A short-lived point light that fades over its life; the World keeps the newest 25.
constexpr size_t kMaxTransientLights = 25;
struct TransientLight {
    PointLight light;
    float life = 0.0f;     // seconds left
    float maxLife = 0.0f;
};

// A smoke grenade's cloud: it keeps breathing smoke for 14 s.
struct SmokePuff {
    glm::vec3 position{0.0f};
    float age = 0.0f;
};

// What the blood-and-water step and the corpse flies read of one person that
// still has a part body (`World::peopleBodies`, filled by the people feature).
// The step writes `inWater` and `lastRipple` back through `World::setPersonWading`.
struct PersonBodyState {
    int index = 0;                // the person's place in the people list this frame
    glm::vec3 body{0.0f};         // the body's position
    float bloodLevel = 1.0f;      // fraction of the full 5 litres
    bool dead = false;
    float deathTime = -1.0f;      // World clock at death; negative while alive
    float flyPhase = 0.0f;        // the same for a person every frame, different between people
    bool inWater = false;         // it waded at the last step
    glm::vec2 lastRipple{0.0f};   // (x, z) of its last wading ripple
};

// A person's laser sight as the render walk draws it (`World::peopleLaserSights`):
// only people who aim with a lit laser are listed.
struct LaserSightSource {
    glm::vec3 origin{0.0f};     // the weapon's muzzle
    glm::vec3 direction{0.0f, 0.0f, -1.0f};  // unit, along the barrel
    bool squad = false;         // squad members' lasers are green, others red
    std::vector<BodyId> ownBodies;  // the person's part bodies and weapon body, which the beam passes
};

// Where a ride holds the player's character, and the ride's velocity.
struct RideSeat {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
};

// The body held by the grab action (player/world_grab.cpp).
struct GrabState {
    BodyId bodyId = kInvalidBodyId;
    glm::vec3 localPoint{0.0f};  // grab point in the body's frame
    float distance = 3.0f;       // m from the eye at which the point is held
    Ref<Person> person;          // whose body part it is, or none
    float dragDistance = 0.0f;   // m a dragged corpse moved since its last stain
    glm::vec3 dragLastPosition{0.0f};
};

// An explosion waiting for its delay; the projectile step sets it off. Order not kept.
struct PendingExplosion {
    glm::vec3 position{0.0f};
    float delay = 0.0f;  // s
    float size = 1.0f;
};

// A gas-station fire waiting to ignite; the gas-station step lights it. Order not kept.
struct PumpFire {
    glm::vec3 position{0.0f};
    float delay = 0.0f;  // s
};

// One burning terrain voxel: its grid cell, its centre in the world, how long it
// has burnt and how long it burns.
struct BurningCell {
    glm::ivec3 cell{0};
    glm::vec3 centre{0.0f};
    float elapsed = 0.0f;
    float burnTime = 0.0f;
};

// A lingering area hazard: a fire pool or a gas leak. Order not kept.
struct HazardArea {
    glm::vec3 position{0.0f};
    float radius = 0.0f;
    float timeLeft = 0.0f;   // s
    float tickTimer = 0.0f;  // s toward the next damage tick
};

// A pool of acid on the ground. Order not kept.
struct AcidPool {
    glm::vec3 position{0.0f};
    float timeLeft = 0.0f;  // s
    float radius = 0.0f;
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
    int robotSkin = 0;
    // What the mutators and the gore level make of the particles and the terrain;
    // the particle system and the terrain read these.
    float gravityScale = 1.0f;  // 0.25 under "Gravedad lunar"
    bool rainbowBlood = false;
    float bloodMultiplier = 1.0f;
    float terrainLoadCapacity = 1.0f;
    GoreBudget gore;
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
    bool holdGodInput = false;  // a registered test writes `god.input` itself; setGodInput leaves it
    // The run advances by the fixed frame step (TS_FIXED_STEP): work paced by the
    // wall clock elsewhere is paced by frames, so results do not depend on how
    // busy the machine is.
    bool fixedStep = false;
    // Stands in for a game mode that forbids structural collapse, until the modes
    // exist to say so themselves.
    bool forbidCollapse = false;
    // Why a script failed its run (World::failScenario); empty while it has not.
    std::string failure;
};

// Weapon accessories: the accessory index in each slot of each weapon (-1 none)
// and where each slot sits on each weapon model (metres about its centre).
struct AccessoryFittings {
    AccessoryFittings() {
        for (auto& slots : fitted) slots.fill(-1);
    }
    std::array<std::array<int32_t, kAccessorySlots>, kWeaponCount> fitted;
    std::array<std::array<glm::vec3, kAccessorySlots>, kWeaponCount> mountPoints{};
};

// The running scenario and its map.
struct ScenarioState {
    int mapKind = 0;
    bool waveMode = false;
    float halfMapSize = 30.0f;
    float streamTimer = 0.0f;  // s until the streamed map's next population pass
    glm::vec3 spawnPoint{0.0f};
    glm::vec3 wind{0.0f};
    glm::vec3 disasterWind{0.0f};  // zeroed each sub-step before the tornado and black holes add theirs
    float groundSnow = 0.0f;   // snow lying on the ground, 0..1
    float groundWetness = 0.0f;  // wet surfaces, 0..1; the weather step moves it toward the rain
    int restartRequested = 0;  // 1: the next frame acts as if confirm was pressed
    bool menuScene = false;     // the main menu's background scene runs
    bool menuOverWorld = false; // the menu is drawn over the world
    float menuCameraTimer = 2.0f;
    bool fixedCamera = false;  // photo mode, menu scenes and tests look from a fixed point
    glm::vec3 fixedEye{0.0f};
    glm::vec3 fixedTarget{0.0f, 0.0f, 1.0f};
    glm::vec3 fixedUp{0.0f, 1.0f, 0.0f};
    bool mapEditorOpen = false;
    bool keepMapEditor = false;
    std::vector<BodyId> extraBodies;  // static box bodies of the map, removed by the level reset
    std::vector<ObstacleBox> obstacleBoxes;
    Environment environment;
    float sinceLightning = -1.0f;  // s since the last lightning; -1 none yet
    float nextLightning = 0.0f;    // s until the weather may strike
    bool lightningForced = false;  // strike when the countdown runs out, storm or not
    std::vector<glm::vec3> lightningBolt;  // the last strike's points, sky to ground (weather)
    // What a map build leaves for the rest of the World (terrain/world_maps.cpp
    // empties every one of them before the next map).
    std::vector<ModelInstance> staticInstances;  // the map's static boxes, drawn as unit cubes
    bool staticInstancesDirty = true;            // to be uploaded to the static instanced mesh
    std::vector<glm::vec3> mapSpawnPoints;       // places for the map's people
    std::vector<glm::vec3> streetLamps;          // lit while the daylight is low; a broken lamp leaves the list
    int brokenStreetLamps = 0;                   // street lamps shot out on this map
    glm::vec3 stationPosition{0.0f};             // the urban block's service station
    int fuelPumpsPlaced = 0;                     // fuel pumps the urban block set up
    std::vector<glm::vec4> rooftopPoints;        // (x, y, z, height) where police marksmen may post
    NavGrid navGrid;
    int32_t waterLayoutVersion = 0;  // Terrain::layoutVersion the water was built for
};

// The player on foot: angles, body, health and the capsule that carries it.
struct PlayerState {
    std::shared_ptr<CharacterController> character;
    float yaw = 3.14159f;
    float pitch = -0.1f;  // clamped to -1.5..1.5
    glm::vec3 velocity{0.0f};
    float eyeHeight = 1.62f;
    // Dive.
    bool diving = false;
    float diveTime = 0.0f;
    glm::vec3 diveDirection{0.0f, 0.0f, 1.0f};
    float diveRecovery = 0.0f;
    float diveCooldown = 0.0f;
    float diveRoll = 0.0f;
    // Water and moving platforms.
    float swimStrokeTimer = 0.0f;
    float lastSubmersion = 0.0f;
    bool onScooter = false;
    float scooterThrottle = 0.0f;
    float deckTimer = 0.0f;
    // Footsteps and bloody footprints.
    float stepDistance = 0.0f;
    float footprintBlood = 0.0f;
    glm::vec3 footprintColor{0.5f, 0.02f, 0.02f};
    float footprintDistance = 0.0f;
    bool footprintSide = false;
    int footprintCount = 0;
    // Eye offsets the camera adds: limping, landings and bumps (the lean's is
    // `PlayerMoves::leanOffset`).
    float limpDip = 0.0f;
    glm::vec3 viewOffset{0.0f};
    float hudHealth = 100.0f;  // the simple model's health; the realistic model's overall x 100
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
    std::string prompt;  // the interaction prompt of the frame, untranslated unless formatted
    Ref<Person> playerRagdoll;  // the player's ragdoll while knocked over
    glm::vec3 ragdollParkingPoint{0.0f};
    Ref<Person> humanShield;
    // Near misses: the whiz sound's timer, how long the suppression holds, the
    // suppression itself (0..1) and its screen flash.
    float whizTimer = 0.0f;
    float suppressionHold = 0.0f;
    float suppression = 0.0f;
    float nearMissFlash = 0.0f;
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
    int reloadStage = 0;  // the reload's last stage reached, 0..4 (player/combat/world_reload.cpp)
    bool emptyReload = false;
    float fireCooldown = 0.0f;
    float shotKick = 0.0f;
    float minigunSpin = 0.0f;
    float minigunBarrelAngle = 0.0f;
    float barrelHeat = 0.0f;  // 0..1.5: each shot adds, the casings step cools it
    float kickTime = -1.0f;  // -1 idle
    float kickCooldown = 0.0f;
    bool kickHitDone = false;
    float scopeBlend = 0.0f;
    int damageSource = -1;  // who the current action's harm is credited to; -1 nobody
    bool shotHit = false;   // a hit of the player's was registered since the fire routine cleared it
    int selectedGadget = 0;
    Ref<Turret> usedTurret;
    GrabState grab;
    // Support items bought in the wave shop, put down with their keys.
    int turretStock = 0;
    int airStrikeStock = 0;
    int barricadeStock = 0;
    float turretCooldown = 0.0f;  // s before the next turret may be placed
    // The police raid's three chosen weapons (-1 none) and the number-key
    // slots kept from before the raid.
    std::array<int, 3> raidWeapons{-1, -1, -1};
    std::array<int, kWeaponSlotCount> savedWeaponSlots{};
    bool slotsSaved = false;
};

// What the last bullet struck (kind 0 none, 1 a body lost tissue, 2 another
// surface), shared by the shots, the melee blows and the human shield.
struct LastShotHit {
    int kind = 0;
    glm::vec3 point{0.0f};
    BodyId body = kInvalidBodyId;
    Ref<Person> person;
    int part = -1;
    glm::vec3 bloodColour{0.55f, 0.03f, 0.03f};
};

// Firing: the state of the player's shots beyond the trigger's rules
// (player/combat/). The near misses' timer and the suppression are the
// player's (`PlayerState`); the kicks are the view feel's.
struct ShotState {
    LastShotHit lastHit;
    bool headshot = false;       // the last hit of a player's shot was on a head
    float killFlash = 0.0f;      // 1 on a kill by the player's shot
    int helmetStops = 0;         // head shots stopped by helmets
    int goreBudget = 0;          // chunks the current shot may still knock off
    int burstCount = 0;
    int whizCount = 0;           // near misses that whizzed past the player
    long long rayCasts = 0;      // casts made by every bullet so far
    // The action cycle after a shotgun or sniper shot: pump or bolt (the
    // weapon sway runs it).
    float cycleTime = -1.0f;     // s into it; -1 none
    bool cycleSounded = false;   // its "gun_cock" has played
    int cycleWeapon = -1;
    float meleeSwing = -1.0f;    // s into the swing; negative when idle
    bool swingHit = false;
    float flameSoundTimer = 0.0f;
    float freezeSoundTimer = 0.0f;
    float rollSign = 1.0f;       // flips at random from shot to shot
    float jolt = 0.0f;           // 0..4, the heavy shots' camera jolt
    float leanSway = 0.0f;       // the kick a shot gives a leaning player's view
    int stepSoundBudget = 8;     // people's step and contact sounds still allowed this frame
};

// The held item's sway, walk bob and the crosshair (player/combat/world_weapon_sway.cpp):
// two damped springs, one for the item's offset (m) and one for its angles
// (pitch, yaw, roll in rad), that the view model stacks on the held pose.
struct WeaponSway {
    glm::vec3 recoilOffset{0.0f}, recoilOffsetVelocity{0.0f};
    glm::vec3 recoilAngles{0.0f}, recoilAnglesVelocity{0.0f};
    int swayWeapon = -1;               // the weapon the springs were last set up for
    glm::vec3 lastVelocity{0.0f};      // the player's velocity at the previous frame
    float lastVerticalSpeed = 0.0f;    // its vertical part, for the landing dip
    float speedBlend = 0.0f;           // 0..1.5: widens the field of view by 6 degrees a unit
    float crosshairSpread = 5.0f;      // the crosshair's gap, pixels at 900 px height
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
    int modelsBuilt = 0;  // times the 94 first-person models were (re)built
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
    float hitPunch = 0.0f;  // 1 when the player's shot hits a person, falling 3.5 per second
    // Third-person view: blend, camera offset from the eye, extra roll and pitch.
    float thirdPersonBlend = 0.0f;
    glm::vec3 thirdPersonOffset{0.0f};
    float thirdPersonRoll = 0.0f;
    float thirdPersonPitch = 0.0f;
    // Walk bob and landing dip.
    float bobPhase = 0.0f;
    float bobAmount = 0.0f;
    float landingDip = 0.0f;
    float landingDipVelocity = 0.0f;  // integrated by the weapon sway's landing-dip spring
    // Kicks the moves give the held item (m/s; rad/s as pitch, yaw, roll),
    // gathered until the weapon sway adds them to its springs' velocities.
    glm::vec3 modelPositionVelocity{0.0f};
    glm::vec3 modelRotationVelocity{0.0f};
    using BulletCamera = ::BulletCamera;
    BulletCamera bulletCam;
};

// The helicopter's body and rotors, built once by the first frame that draws a
// helicopter (destruction/world_helicopter_meshes.cpp).
struct HelicopterMeshes {
    Mesh body;
    Mesh mainRotor;
    Mesh tailRotor;
};

// What the render walk keeps between frames for the camera queries, the screen
// grade and its own bookkeeping.
// The player's own body (player/body/): the dropped magazines and the pose.
// A magazine dropped by a reload: a small physics box that lives 40 s.
struct DroppedMagazine {
    BodyId bodyId = kInvalidBodyId;
    glm::mat4 transform{1.0f};
    float secondsLeft = 40.0f;
    float lastVerticalSpeed = 0.0f;
    uint8_t landed = 0;  // the landing sound has played
};

// What the render walk's pose wrote last (`World::posePlayerBody`); drawing
// reads it, the magazine drop reads the weapon matrix.
struct PlayerBodyPose {
    glm::vec3 bodyRoot{0.0f};
    std::array<glm::vec3, 14> bodyPartPositions{};
    std::array<glm::quat, 14> bodyPartRotations{};
    glm::mat4 bodyWeaponMatrix{1.0f};
    std::array<float, 2> armStretch{1.0f, 1.0f};  // left, right
    glm::vec3 bodyMagazinePoint{0.0f};
    bool bodyMagazineShown = false;
    bool reinsHeld = false;
    glm::vec3 reinsPoint{0.0f};
    std::array<glm::vec3, 4> viewArmPositions{};
    std::array<glm::quat, 4> viewArmRotations{};
    std::array<float, 2> viewArmStretch{1.0f, 1.0f};
    glm::vec3 viewLeftHandPoint{0.0f};
    bool viewMagazineShown = false;
    int poses = 0;  // calls so far
};

struct RenderWalkState {
    float aspect = 16.0f / 9.0f;
    glm::mat4 projection{1.0f};
    glm::mat4 viewProj{1.0f};
    int drawnObjects = 0;
    int laserCount = 0;
    std::vector<ModelInstance> frameInstances;  // emptied and refilled by every walk
    std::vector<PointLight> lights;             // the frame's light list, reused
    InstancedMesh frameInstanceSet;
    InstancedMesh staticSet;  // the map's static boxes
    WaterMesh waterMesh;      // the lake surface and its blood texture
    std::vector<glm::vec2> waterSurface;  // scratch of the surface's triangles
    int32_t waterRevision = -1;           // Water::revision the mesh was built for
    // The small visuals' own instance sets and the list they are built in.
    InstancedMesh casingSet, laserSet, railgunSet, flySet, harpoonSet;
    InstancedMesh bossSet;                       // the abomination's limbs
    std::vector<ModelInstance> bossLimbs;        // filled by every walk that draws the boss
    std::vector<ModelInstance> visualScratch;
    std::vector<LaserSightSource> laserSources;  // scratch of the people's lasers
    std::vector<PersonBodyState> flyBodies;      // scratch of the corpse flies
    std::vector<glm::vec3> beadScratch;          // the harpoon line's beads
    HelicopterMeshes helicopter;  // built by the first frame that draws a helicopter
    InstancedMesh disasterSet;    // the tornado's funnel, meteors and black holes
    InstancedMesh shredderSet;    // the shredders' rotors and chutes
    std::vector<ModelInstance> shredderInstances;
    PlayerBodyPose bodyPose;      // the player's body as the last drawn frame posed it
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
};

// Lights and smoke of the frame.
struct FrameEffects {
    std::vector<PointLight> frameLights;  // emptied by every frame update; features append
    std::vector<TransientLight> transientLights;
    std::vector<SmokePuff> smokePuffs;
};

struct GodModeState {
    bool godMode = false;
    bool godConfirm = false;  // the confirm key of the frame while god mode filters input
    int godTimeMode = 0;      // 0 normal, 1 slow motion, 2 paused
    glm::vec3 cameraEye{0.0f};
    float cameraYaw = 0.0f;  // radians, the free camera's look (directionFromAngles)
    float cameraPitch = 0.0f;
    GodInput input;  // the last free-camera input the shell (or a test) handed over
};

struct EvacHelicopter {
    bool visible = false;
    glm::vec3 position{0.0f};
    glm::vec3 target{0.0f};
    float rotorAngle = 0.0f;
};

// The people of the map and what their spawner reads.
struct PeopleState {
    std::vector<PersonPtr> list;  // spawn order; owns every person
    // Serial of the next person, also its group in the ragdoll collision
    // filter: every ragdoll the World builds takes one. Never reset.
    int personSerial = 1;
    int spawnWeaponOverride = -1;  // weapon forced on the next spawn's look, -1 none
    bool outfitForSpawns = false;  // dress spawns by the outfit mode
    int spawnOutfitMode = 0;       // 0 normal look, 1 random shady look, 2 the chosen outfit
    bool spawnOutfitKeepSkin = false;
    Outfit spawnOutfit;
    int screamerCalls = 0;  // screamers' calls to the horde (read by the self-tests)
};

// The abomination boss (people/world_abomination.cpp): at most one, a voxel
// body moved kinematically toward the player with four box limbs drawn around
// it. Reset to these defaults when it ends or its body goes.
struct Abomination {
    bool active = false;
    bool dying = false;
    bool slamLanded = false;          // the current slam has already hit
    VoxelObject* body = nullptr;      // cleared by the object sweep's prune
    glm::vec3 position{0.0f};         // feet point; the body centre is 2.46 m above
    float heading = 0.0f;             // yaw, 0 faces +z
    float walkPhase = 0.0f;           // radians, 2.2 x speed a second
    float hurtTime = 0.0f;            // recent damage, 0..0.8; slows the walk
    float roarTimer = 0.5f;
    float slamCooldown = 2.0f;
    float slamTime = -1.0f;           // s into the slam, -1 none
    float deathTime = 0.0f;           // s since the death started
    int32_t voxelsAtSpawn = 0;
    int32_t voxelsSeen = 0;           // solid count at the last check; hits raise it to force one
    int32_t heartVoxelsAtSpawn = 0;
    float health = 2000.0f;
    int slamHits = 0;                 // slams that struck the player (read by the tests)
};

// The undead (people/world_undead.cpp): corpses raised so far, whether this
// map showed the rising note, and the bosses the player brought down.
struct UndeadState {
    int risenDead = 0;
    bool riseNoteShown = false;  // cleared when a map is generated
    int bossKills = 0;
    float bossKillTime = -100.0f;  // clock at the last boss kill
};
constexpr int kCorpseLimit = 30;

// Who may speak now: the people's five voice slots near the listener, the
// announcer's busy time, the squad's radio and the lines said so far
// (world/world_voices.cpp).
struct VoiceSlot {
    Ref<Person> speaker;
    float endTime = 0.0f;  // World clock at which the line ends
    int priority = 0;      // larger wins
};
constexpr size_t kVoiceSlotCount = 5;
struct VoiceState {
    std::vector<VoiceSlot> slots;    // at most five, in booking order
    float announcerBusyUntil = 0.0f; // a new unforced announcer line waits until then
    int announcerLines = 0;          // announcer lines played (read by the self-tests)
    int voiceLinesSpoken = 0;        // people's and radio lines played
    std::string voiceLog;            // "voice:line " for each of them (read by the self-tests)
    std::map<std::string, float, std::less<>> squadCueTimes;  // squad line -> clock when last said
    float radioBusyUntil = 0.0f;
    int agonyScreams = 0;            // agony loops started
};

// The police raid's tally for the scripts: suspects left, killed and arrested,
// hostages saved of all.
struct RaidStatus {
    int remaining = 0;
    int killed = 0;
    int arrested = 0;
    int hostagesSaved = 0;
    int hostages = 0;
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

// The stand-alone balancing figures (people/balancer/world_balancers.cpp). The
// list owns them and steps them every physics sub-step in spawn order; a figure
// none of whose parts is left is dropped. `serial` counts the spawns (the
// figure's generator seed); its collision group comes from the people's serial.
struct BalancerList {
    std::vector<BalancerPtr> list;
    int serial = 0;
};

// What the damage to voxel objects keeps beside the object list
// (world/world_objects.cpp, destruction/world_object_*.cpp): blasts and station
// fires that objects left waiting, the placed barricades people stop at, and
// counters the scenario tests read.
struct ObjectDamageState {
    std::vector<PendingExplosion> pendingExplosions;  // run by the projectile step
    std::vector<PumpFire> pumpFires;                  // run by the gas-station step
    int pumpsBlown = 0;                               // fuel pumps gone off so far
    // Barricades the player placed; the sweep drops dead entries, keeping order.
    std::vector<VoxelObject*> barricades;
    int shieldsKnockedOff = 0;
    int frozenShattered = 0;
    uint32_t nextSerial = 1;  // serial of the next registered object
};

// Blasts, thrown weapons, the special guns and placing (player/combat/): what
// the scenario tests read.
struct BlastCounters {
    int enemyGrenades = 0;     // grenades thrown by enemies
    int railPeopleStruck = 0;  // people struck by the railgun's ray
    int railTunnels = 0;       // railgun rays that removed terrain
    int sawCuts = 0;           // saw-blade cuts
    int barricadesBroken = 0;
};

// Ripples on the water, the eye under water, the player's breath and wading
// (world/world_water_step.cpp). The ripple ring is overwritten in turn; the
// render walk shows a ripple for 4 s after its start.
struct WaterRipple {
    float x = 0.0f, z = 0.0f;
    float start = 0.0f;  // World clock
    float size = 0.0f;   // 0.15..1.6; 0 for a slot never used
};

struct WaterEffects {
    std::array<WaterRipple, kWaterRipples> ripples{};
    int nextRipple = 0;            // the slot the next ripple overwrites
    bool eyeUnderWater = false;
    float breath = 1.0f;           // the player's air, 0..1
    float drownTimer = 0.0f;       // s since the last drowning damage
    bool playerInWater = false;    // the player waded at the last step
    glm::vec2 lastPlayerRipple{0.0f};
    float floorTestTimer = 0.0f;   // s until the lakes' floors may be tested again
    DriedStainList dried;                  // scratch of the pools' step
    std::vector<PersonBodyState> people;   // scratch of the people's part of the step
};

// One spent casing: a small physics body that lives 20 s; the newest 60 exist.
struct ShellCasing {
    BodyId bodyId = kInvalidBodyId;
    glm::mat4 transform{1.0f};         // the body's, refreshed every sub-step
    glm::vec3 color{0.82f, 0.63f, 0.26f};
    glm::vec3 halfExtents{0.005f, 0.005f, 0.014f};
    float life = 20.0f;                // s left
    float lastVerticalSpeed = 0.0f;    // m/s at the previous sub-step
    bool landed = false;               // it has clinked once
};

// Shell casings (world/world_casings.cpp).
struct CasingState {
    std::vector<ShellCasing> shellCasings;  // ejection order, oldest first
    int casingsEjected = 0;
    float clinkCooldown = 0.0f;             // s, shared by all casings
};

// Flies over old corpses: the swarms counted by the last frame update and the
// nearest one's distance, which drives the buzz (world/world_corpse_flies.cpp).
struct CorpseFlies {
    int swarms = 0;
    float nearest = 1e9f;
};

// ---------------------------------------------------------------------------
// Records of later weapon-side features that the small visuals draw. Each list
// is filled by the feature named beside it; until that feature exists it stays
// empty. Only the fields the drawing reads are here; the features add theirs.
// ---------------------------------------------------------------------------
// A live hand grenade (hand grenades).
struct Grenade {
    BodyTag tag{BodyKind::Grenade, nullptr};  // owner: this record
    BodyId bodyId = kInvalidBodyId;
    float fuse = 2.2f;  // s until it goes off; a bullet sets it to 0, a blast nearby shortens it
    float lastSpeed = 0.0f;  // m/s at the last tick (the bounce sound)
    bool flashbang = false;
    int kind = 0;            // 0 fragmentation, 1 gas, 2 incendiary
    bool enemy = false;      // thrown by an enemy: its blast is credited to nobody
    bool exploded = false;   // gone off; the tick deletes the record
    glm::mat4 transform{1.0f};  // the body's last transform
};

// Kinds of `Projectile` (projectiles in flight).
namespace ProjectileKind {
constexpr int LauncherGrenade = 0, Molotov = 1, Bolt = 2, Harpoon = 3, Knife = 4, Mine = 5, AcidSpit = 6,
              TankShell = 7, SawBlade = 8, Singularity = 9;
}

// Something thrown or shot that flies visibly (projectiles in flight).
struct Projectile {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    int kind = 0;        // ProjectileKind
    float spin = 0.0f;   // rad, for drawing
    int hits = 0;        // a saw blade's cuts so far
    bool bounced = false;  // a saw blade has glanced off once
    float life = 0.0f;   // s left
};

// A stationary machine gun (turrets): a placed turret the player plants, which
// finds targets by itself and has 180 rounds, or a mode's tripod emplacement,
// which works only with a gunner at its seat or the player on it. The gun fires
// along (-sin yaw cos pitch, sin pitch, -cos yaw cos pitch).
struct Turret {
    RecordLife life;
    VoxelObject* object = nullptr;  // its model; the sweep drops a turret whose object died
    glm::vec3 position{0.0f};  // the gun's pivot (muzzle origin)
    float yaw = 0.0f, pitch = 0.0f;  // current aim
    float cooldown = 0.0f;       // s to the next shot; keeps running below 0
    float barrelSpin = 0.0f;
    float elapsed = 0.0f;        // s since it was made
    float retargetTimer = 0.0f;  // s to the next target search
    int ammo = 180;              // 1,000,000 for an emplacement
    Ref<Person> target;
    BodyId dogTarget = kInvalidBodyId;  // the dog aimed at
    bool emplacement = false;  // a mode's emplacement, never removed by the player's placing
    bool active = true;
    uint8_t side = 0;           // 1 hostile to the player, 0 his side
    bool targetsPlayer = false;  // the hostile search chose the player
    bool manned = false;         // a person or the player is at the gun
    bool playerUsing = false;
    bool playerFiring = false;   // the player holds fire while at the gun
    float baseYaw = 0.0f;        // the emplacement's facing: its seat and field of fire follow it
    int solidAtPlacement = 0;    // solid voxels when built; below 60 % it breaks
};

// The physics gun (weapons/world_physgun.cpp): what it carries, where the grab
// point sits in the carried body, the hold distance along the view, the carried
// object's turn relative to the player's heading, the stretch on a carried body
// part (1 tears it off) and the objects frozen in place with their old tints.
struct FrozenObject {
    VoxelObject* object = nullptr;
    glm::vec3 tint{1.0f};
};

struct PhysgunState {
    VoxelObject* held = nullptr;
    glm::vec3 grabPoint{0.0f};
    float holdDistance = 4.0f;  // 1.5..80 m
    glm::quat holdRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float tear = 0.0f;
    bool tearWarned = false;
    std::vector<FrozenObject> frozen;  // freezing order
};

// Spray paint (weapons/world_spray_paint.cpp): the paint tiles and drips of the
// map as one ring of at most 60,000 instances, their cell keys (0 for drips) and
// per-tile spray counts, the cells' slots, and the can's state.
struct SprayPaintState {
    std::vector<ModelInstance> instances;
    std::vector<uint64_t> keys;
    std::vector<uint8_t> dripCounts;
    std::unordered_map<uint64_t, int> cells;
    int ring = 0;                  // next slot to reuse once full
    int paintedObjectCount = 0;    // object sprays that changed a voxel
    int voxelsPainted = 0;         // voxels of objects recoloured
    int dripCount = 0;
    int colorIndex = 0;            // 0..10
    int hissHandle = 0;
    bool dirty = false;            // the instances changed since the upload
    bool spraying = false;
    bool objectsRepainted = false;
    bool equipped = false;
    float shotCarry = 0.0f;
    float repaintFlushTime = 0.0f;
    float shakeTime = -1.0f;       // s since the can was shaken; -1 idle
    float blend = 0.0f;            // the spraying pose, 0..1
    InstancedMesh mesh;
    Mesh canMesh;
};

// A shredder (weapons/world_shredders.cpp): an open steel box with two rotors;
// its object is the box with a static body. `count` is the cuts it made.
struct Shredder {
    VoxelObject* object = nullptr;
    glm::vec3 position{0.0f};  // the ground point it stands on
    float spin = 0.0f;         // rotor angle, rad
    float chewTime = 0.0f;     // s it still counts as busy after a cut
    float checkTime = 0.0f;    // s to the next cutting check
    int count = 0;
};

struct ShredderState {
    std::vector<Shredder> list;  // placement order
    int removedCount = 0;        // cuts of shredders that went
};

// The trace of a railgun shot; it fades over 0.7 s (railgun).
struct RailgunBeam {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    float life = 0.7f;  // s left; the frame update removes a spent beam
};

// A saw blade lying where it stopped (projectiles in flight); at most 30.
struct LyingSawBlade {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float life = 25.0f;  // s left
};

// A projectile lodged in a voxel object (a person's part or a prop). `object` is
// read only while `body` is still a valid body: the object sweep removes the body
// before it deletes the object, so a stale id means the object is gone.
// A thrown weapon (spear, bolt, knife) stuck in a voxel object; drawn at the
// object's transform times `local` and dropped once the object is gone.
struct StuckWeapon {
    VoxelObject* object = nullptr;
    BodyId body = kInvalidBodyId;  // the object's body when it stuck: a stale id means gone
    glm::mat4 local{1.0f};         // the weapon's model matrix in the object's frame
    int weaponId = 0;
};

// A pin nailing a body part to the spear or bolt through it. The sweep of
// destroyed objects removes the constraint as soon as either object goes.
struct BodyPin {
    ConstraintId constraint = kInvalidConstraintId;
    VoxelObject* anchor = nullptr;  // the spear or bolt
    VoxelObject* part = nullptr;    // the body part
    BodyId anchorBody = kInvalidBodyId;
    BodyId partBody = kInvalidBodyId;
};

// The harpoon's line (harpoon line). While an object is hooked the anchor
// follows it; once the object is gone the world point holds.
struct HarpoonLine {
    bool hooked = false;
    bool fixedAnchor = false;  // held by a fixed point or a heavy body: the reel pulls the player
    bool flying = false;       // the harpoon is in flight with the line out
    VoxelObject* object = nullptr;
    glm::vec3 localPoint{0.0f};  // the anchor in the object's frame
    glm::vec3 point{0.0f};       // the anchor in the world
    float reel = 0.0f;           // reset by the shot and the hit
};

struct WeaponSideLists {
    std::vector<std::unique_ptr<Grenade>> liveGrenades;  // throw order
    std::vector<Projectile> projectiles;
    std::vector<std::unique_ptr<Turret>> turrets;
    std::vector<RailgunBeam> railgunBeams;
    std::vector<LyingSawBlade> lyingSawBlades;
    std::vector<StuckWeapon> stuckWeapons;
    std::vector<BodyPin> bodyPins;
    HarpoonLine harpoon;
    int acidHitsTaken = 0;  // acid spit that splashed on the player's face
};

// Close combat (player/combat/world_melee*.cpp, world_kick.cpp): the chainsaw's
// engine and loops, the blade's trail, the silent takedowns and head stomps so
// far. The swing clock itself is the shot state's (`meleeSwing`, `swingHit`)
// and the combo step the player body's (`meleeComboStep`).
struct MeleeState {
    int lastWeapon = -1;           // the weapon held at the previous melee step
    float chainsawRev = 0.0f;      // 0..1
    float chainsawCutTimer = 0.0f; // s left of the cut loop
    bool chainsawLoopsOn = false;  // this step started the chainsaw's loops
    glm::vec3 trailBase{0.0f}, trailTip{0.0f};
    bool trailValid = false;
    int takedowns = 0;
    int stomps = 0;
};

// Meshes of weapons and of the player's kicking leg that the small visuals draw
// (player body and weapons build them; an empty mesh draws nothing).
struct WeaponMeshes {
    std::array<Mesh, kWeaponCount> byWeapon{};  // one per weapon model
    Mesh held;            // the player's own weapon, with finish and blood
    Mesh sawBlade;
    Mesh crossbowBolt;
    Mesh minigunHousing;
    Mesh minigunBarrels;
    Mesh thigh, shin, foot;  // body parts 11, 12 and 13
};

// ---------------------------------------------------------------------------
// The player's own body (player/body/): the pose the render walk builds, the
// look's meshes, the body motion, the ragdoll, the reload's visible side, the
// weapons' looks and the third-person camera.
// ---------------------------------------------------------------------------
// The body's motion state (moved by the frame update) and its look.
struct PlayerBodyState {
    // Look.
    PersonLook playerLook;
    uint32_t lookHash = 0;
    bool lookBuilt = false;
    int lookBuilds = 0;  // times the 14 meshes were rebuilt
    std::array<Mesh, 14> playerPartMeshes{};
    Mesh magazineMesh;  // a magazine in the hand and on the ground
    // Motion (angles in radians).
    float bodyYaw = 3.14159f;
    float walkPhase = 0.0f;  // 0..1, a full cycle is two steps
    float moveSpeed = 0.0f;
    float airborneBlend = 0.0f;
    glm::vec3 previousVelocity{0.0f};
    glm::vec3 smoothedAcceleration{0.0f};
    glm::vec3 swayVector{0.0f}, swayVelocity{0.0f};
    float stopJolt = 0.0f;     // the jolt of a sudden stop, 0..1
    float landingDip = 0.0f;   // the body's dip on landing, 0..1
    float lastVerticalSpeed = 0.0f;
    bool wasAirborne = false;
    float turnStepTime = 0.0f;
    float mountTime = 0.0f;
    glm::vec3 viewOffset{0.0f};
    glm::vec3 lastMoveDirection{0.0f, 0.0f, 1.0f};
    // Bullet marks, oldest first (player/body/world_bullet_marks.cpp).
    std::vector<BulletMark> bulletMarks;
    // Ragdoll.
    float ragdollTime = 0.0f;
    glm::vec3 ragdollCameraPoint{0.0f};
    glm::vec3 ragdollLookPoint{0.0f};
    int ragdollFalls = 0;
    // Reload, inspection and dropped magazines (oldest first, at most 12).
    std::vector<DroppedMagazine> droppedMagazines;
    float inspectTime = -1.0f;
    int inspectedWeapon = -1;
    // Weapon looks: blood tenths each mesh was built with; the melee combo step.
    std::array<int, kWeaponCount> bloodTenthsBuilt{};
    int weaponBuilds = 0;
    int meleeComboStep = 0;
    // Third-person camera.
    float cameraDistance = -1.0f;  // -1 inactive
    float lagYaw = 0.0f;
    float cameraDip = 0.0f, cameraDipVelocity = 0.0f;
    float cameraLift = 0.0f;
    float cameraBobHeight = 0.0f;
    glm::vec3 accelerationLag{0.0f};
    float robotCameraDistance = 4.2f;
};

// Fire on the terrain and on voxel objects (destruction/world_fire.cpp). Object
// voxels keep their own burning lists; this holds the terrain's and the step's.
struct FireState {
    std::vector<BurningCell> burningCells;  // at most 4000; order not kept
    // One byte per slot of the terrain's voxel storage, indexed like it; 1 once
    // the slot's cell caught, so a cell burns once per map. Sized to the storage
    // by the first ignition of a map (allocated once, never per step) and emptied
    // by the map build.
    std::vector<uint8_t> burnMarks;
    // Streamed maps: the column whose marks each ring slot holds ((-1, -1) none).
    // A slot that the ring has filled with another column starts from zeros.
    std::vector<glm::ivec2> markedColumns;
    float fireTimer = 0.0f;                 // s toward the next fire step
    std::vector<PointLight> fireLights;     // of the last fire step
    int burningVoxelCount = 0;              // counted burning object voxels (the 2500 cap)
    // Scratch lists of the fire step, kept for their capacity.
    std::vector<glm::ivec3> terrainCandidates;
    std::vector<int> objectCandidates;
    VoxelList removedCells;
};

// Fire pools, gas clouds and acid pools (destruction/world_fire_pools.cpp,
// world/world_gas_acid.cpp).
struct HazardState {
    std::vector<HazardArea> firePools;
    std::vector<HazardArea> gasLeaks;
    std::vector<AcidPool> acidPools;
    float gasExposure = 0.0f;  // 0..1.5: how much gas the player breathes
    float gasDamageTimer = 0.0f;
    float acidDamageTimer = 0.0f;
    float acidSoundTimer = 0.0f;
    // What the clouds and pools dealt the player so far (the player's health
    // takes it through damagePlayer; this keeps the sums the steps computed).
    float gasDamageDealt = 0.0f;
    float acidDamageDealt = 0.0f;
    float poolDamageDealt = 0.0f;
    int acidSizzles = 0;
};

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

// What the HUD shows of the held weapon (world/world_hud_queries.cpp).
struct WeaponHud {
    std::string name;         // translated
    int magazine = 0;
    int capacity = 0;
    int reserve = 0;          // -1 unlimited
    float reloadProgress = -1.0f;  // 0..1 while reloading, -1 otherwise
    int grenades = 0;         // -1 unlimited
    std::array<bool, kWeaponCount> owned{};
    int weaponId = 0;
    bool noAmmoCounter = false;  // melee weapons and the tools show no cartridges
};

// One mark on the radar, relative to the player's flattened view.
enum RadarKind { RadarHostile = 0, RadarDog, RadarAlly, RadarOther, RadarVehicle, RadarBoss, RadarGunship, RadarCheckpoint };
struct RadarBlip {
    float side = 0.0f;    // m to the right
    float ahead = 0.0f;   // m along the view
    int kind = RadarOther;
    float height = 0.0f;  // m above the player
};
// A point a later feature puts on the radar, with its kind.
struct RadarPoint {
    glm::vec3 position{0.0f};
    int kind = RadarOther;
};

// ---------------------------------------------------------------------------
// Close combat (weapons/world_fists_shield.cpp, weapons/world_machete.cpp): the
// fists and their guard, the human shield held by the neck (the held person is
// `player.humanShield`), the grenades thrown back and the machete's stuck blade.
// The level reset leaves the fists and the shield as they are; the machete's
// state goes back to its defaults with `resetTools`.
// ---------------------------------------------------------------------------
struct FistsState {
    PunchClock clock;
    int weaponBeforeFists = -1;  // taken back when the fists are put away
    bool blocking = false;       // the guard is up
    float blockTime = 0.0f;      // s since the guard went up
    int punchesLanded = 0;       // counters read by the scenario tests
    int headsBurst = 0;
    int blockedCount = 0;
    int parryCount = 0;
};

struct HumanShieldState {
    float holdTime = 0.0f;
    float smashTime = -1.0f;     // s into the smash; -1 none
    bool smashIntoWall = false;
    bool smashHitDone = false;
    float smashWallDistance = 0.0f;
    glm::vec3 smashPoint{0.0f};
    glm::vec3 smashNormal{0.0f, 1.0f, 0.0f};
    int grabCount = 0;           // counters read by the scenario tests
    int smashCount = 0;
    int grenadesReturned = 0;
};

struct StuckMachete {
    int state = 0;               // 0 free, 1 stuck, 2 rebounding
    float stateTime = 0.0f;
    float nextTugTime = 1.0f;
    float bladeAngle = 0.0f;
    float reboundFrom = 0.0f;
    float reboundTime = 0.25f;
    float tugTimer = -1.0f;      // s since the last tug; -1 none (a tug lasts 0.18 s)
    float dripTimer = 0.0f;
    VoxelObject* part = nullptr; // looked up in the object list before every use; null: the terrain
    Ref<Person> person;
    glm::vec3 localPoint{0.0f};  // in the part's frame (the world point without a part)
    glm::vec3 worldPoint{0.0f};
    glm::vec3 viewPoint{0.0f};   // camera space when it stuck
    glm::vec3 swingDir{0.0f};
    bool inFlesh = false;
    bool severOnPull = false;
    int tugsNeeded = 1;
    int tugsDone = 0;
    // Counters read by the scenario tests; a reset keeps them.
    int fleshCuts = 0;
    int woodSticks = 0;
    int glances = 0;
    int tugs = 0;
    int severs = 0;
};

struct CloseCombatState {
    FistsState fists;
    HumanShieldState shield;
    StuckMachete machete;
};

// The World's clocks.
struct WorldTime {
    float clock = 0.0f;          // unscaled running time, s
    float stepAccumulator = 0.0f;
    float slowMotionTimer = 0.0f;
    bool slowMotionToggle = false;
    bool healthMenuSlow = false;
    float hitStop = 0.0f;
    int peopleLodCounter = 0;  // counts sub-steps; only its value mod 3 matters
    float corpseLimitTimer = 0.0f;
    float subStepDt = 0.0f;    // game time of the last sub-step (scale / 60 s)
    int subStepsThisFrame = 0;
};

// ---------------------------------------------------------------------------
// World
// ---------------------------------------------------------------------------
class World {
public:
    // A drivable car, motorbike or tank (vehicles); what the small visuals read.
    struct Vehicle {
        RecordLife life;
        BodyId bodyId = kInvalidBodyId;
        bool police = false;     // a patrol jeep of the police wanted level
        bool destroyed = false;
        bool isTank = false;     // read by the rockets and the Javelin's seeker
        float health = 100.0f;   // lowered by `damageVehicle`
    };

    // ---- Rockets and the Javelin's lock (weapons/world_rockets*.cpp) -------
    // One flying RPG rocket or Javelin missile, moved by rays every sub-step.
    struct Rocket {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        bool javelin = false;
        Ref<Vehicle> targetVehicle;  // a Javelin's vehicle; null for none
        bool targetGunship = false;
        bool followsAim = false;
        bool ignited = false;
        float trailDistance = 0.0f;  // m flown since the trail's last puff
        int flightSound = 0;         // tracked "rocket_loop"; 0 none
        bool byPerson = false;
        std::vector<BodyId> ignoreBodies;  // the shooter's bodies, passed through for 0.5 s
    };
    struct RocketState {
        std::vector<Rocket> rockets;  // no order kept
        Mesh launcherEmptyMesh, rpgWarheadMesh, rpgRocketMesh, javelinMissileMesh;
        float rpgWarningTime = -10.0f;  // clock of the last "¡RPG!"
        int personRocketsFired = 0;
        int personRocketsNearPlayer = 0;  // whose line passed within 7 m of the player
        Ref<Vehicle> lockVehicle;
        bool lockGunship = false;
        float lockProgress = 0.0f;
        float lockLostTime = 0.0f;
        float lockBeepTimer = 0.0f;
        bool lockToneOn = false;
    };
    void updateRockets(float dt);
    void rocketImpact(const Rocket& rocket, const glm::vec3& point, BodyId body);
    void personRocketImpact(const glm::vec3& point, BodyId body);
    void drawRockets(Renderer& renderer);
    void updateJavelinLock(float dt);
    void launchRocket(Rocket rocket);
    void buildRocketMeshes();
    void clearRockets();
    bool hasClimbingJavelin() const;
    bool javelinLockTarget(glm::vec3& point, float& progress) const;
    bool javelinSightActive() const;
    int rocketCount() const { return int(rocketSide.rockets.size()); }
    // A vehicle still in the list, not destroyed and with a live body.
    bool vehicleAlive(const Vehicle* vehicle) const;
    // Vehicles: voxels knocked out of the struck vehicle, and its explosion
    // (world_hooks.cpp until vehicles land).
    void breakVehicleVoxels(Vehicle& vehicle, const glm::vec3& point, float radius, bool blast);
    void explodeVehicle(Vehicle& vehicle);

    // ---- Hand grenades, projectiles in flight, the harpoon line ------------
    // (world/world_grenades.cpp, world/world_projectiles.cpp, world/world_harpoon_line.cpp)
    // The player's grenade leaves with its cook time; the level reset's removals.
    void throwGrenadeCooked(float cookTime);
    void removeGrenades();
    void clearSingularityShots();
    // The projectile step (fixed sub-step): the grenades, the rockets, spears and
    // sling stones, the projectile list, then the explosions due.
    void stepGrenades(float dt);
    void stepProjectileList(float dt);
    void runPendingExplosions(float dt);
    // The harpoon line's sub-step, and its pull in the player's movement step.
    void stepHarpoon(float dt);
    void harpoonGrapple(glm::vec3& v, float& w, bool jumpHeld);
    void throwGrenade() { throwGrenadeCooked(0.0f); }
    // The nearest live enemy grenade within 7.5 m of the player.
    bool nearestEnemyGrenade(glm::vec3& out) const;
    int enemyGrenadeCount() const { return blastCounters.enemyGrenades; }
    // A mine set on a surface, upright on a wall.
    VoxelObject* placeMine(const glm::vec3& point, const glm::vec3& normal);
    bool isHarpoonAttached() const { return weaponSide.harpoon.hooked; }
    bool isHarpoonPulling() const { return weaponSide.harpoon.hooked && weaponSide.harpoon.fixedAnchor; }
    int sawCutCount() const { return blastCounters.sawCuts; }
    // What the special weapons' scripts read: blood on a weapon (0 past the
    // table), frozen people, flesh stuck to a surface among the debris and all
    // the debris, weapons stuck in bodies or surfaces, the railgun's tunnels and
    // people struck.
    float weaponBlood(int id) const {
        return id >= 0 && id < kWeaponCount ? weapons.weaponBlood[size_t(id)] : 0.0f;
    }
    int countFrozen() const;
    int stuckProjectileCount() const;
    int projectileTotal() const { return particles.debrisCubeCount(); }
    int stuckSpearCount() const { return int(weaponSide.stuckWeapons.size()); }
    int railWallsPierced() const { return blastCounters.railTunnels; }
    int railBodiesPierced() const { return blastCounters.railPeopleStruck; }
    int stuckBladeCount() const { return int(weaponSide.lyingSawBlades.size()); }

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- Life (world_setup.cpp, world_settings.cpp) ----------------------
    // Main's order: setAudio, init, applySettings after every change of
    // options, the frames, saveStats, shutdown, destructor.
    void setAudio(Audio* engine) { audio = engine; }
    // Physics, shared meshes, the ragdoll table, the weapons' view points, the
    // loadout, the player's character and the first map (of `mapKind`). Once.
    bool init(Renderer& renderer);
    // Copies the user's options into the World; also sets the text language.
    void applySettings(const Settings& settings);
    // Switches off every looping channel the World may have started.
    void stopLoopingSounds();
    // Releases every body, constraint, the character and the GPU meshes, then
    // the physics system. Saves nothing; a second call does nothing.
    void shutdown();
    void saveStats();
    void setMenuOverWorld(bool on) { scenario.menuOverWorld = on; }

    // ---- Camera (world_camera.cpp) -------------------------------------------
    // Cheap and free of side effects: many features ask every frame.
    glm::vec3 eyePosition() const;
    glm::vec3 cameraEye() const { return eyePosition(); }
    // The eye moved back while the third-person view blends in.
    glm::vec3 leanEyePosition() const;
    glm::vec3 playerPosition() const;
    glm::vec3 viewDirection() const;
    // World to camera, with shake, kicks, bob and tilts.
    glm::mat4 cameraTransform() const;
    void setFixedCamera(bool on, const glm::vec3& eye, const glm::vec3& target);
    // Turns the player's view so that the eye looks at `point` (pitch within +-1 rad).
    void lookAtPoint(const glm::vec3& point);
    // Moves the player's character to `position` with every velocity cleared and
    // turns the view toward `target` from the new eye; returns the new pitch.
    float placePlayerLookingAt(const glm::vec3& position, const glm::vec3& target);
    // 0..1 from the top-left of the last rendered frame; false behind or too
    // close to the camera.
    bool worldToScreen(const glm::vec3& point, glm::vec2& screen) const;
    // True when the slow-motion shot camera took the shot over.
    bool startBulletCamera(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& muzzle);
    bool isBulletCamActive() const { return view.bulletCam.active; }

    // ---- View feel (world_view_feel.cpp) -------------------------------------
    // Blood on the lens for `amount` of blood flying at the camera.
    void splatterLens(float amount);

    // ---- Screen grade (world_screen_grade.cpp) -------------------------------
    // The post-processing look of the frame for the World's current camera.
    FrameView& frameView(FrameView& out) const;
    FrameView frameView() const {
        FrameView v;
        return frameView(v);
    }

    // ---- Render walk (world_render.cpp) ---------------------------------------
    // Draws the frame; between PostFX::begin and PostFX::end. A height below 1
    // counts as 1 for the aspect ratio.
    void render(Renderer& renderer, int width, int height);

    // ---- Queries of the game screen (world_shell_queries.cpp) ------------------
    float yaw() const { return player.yaw; }
    float pitch() const { return player.pitch; }
    bool isGameOver() const;
    bool canOpenShop() const;
    bool healthModelActive() const;
    bool playerDeadOrGodMode() const { return player.dead || god.godMode; }
    bool isRaidRunning() const;
    bool replaysAllowed() const;
    // Whether the terrain voxel at the point holds a material.
    bool isSolidAt(const glm::vec3& point) const;
    // The material byte of the terrain voxel at the point; 0 outside the grid.
    int materialAt(const glm::vec3& point) const;
    // The support analysis over the whole terrain: the number of unsupported or
    // overloaded voxels; the highest load fraction goes to `maxLoad`.
    int countUnsupportedVoxels(float& maxLoad);
    // Loose pieces of terrain still in the World.
    int debrisObjectCount() const;
    // The centre of the first object lying free with a weapon to pick up (not
    // destroyed, held by nobody); false when there is none.
    bool firstFreeObjectPosition(glm::vec3& position) const;
    // Queued structural regions, running structure jobs and pieces waiting to fall.
    int pendingStructureWork() const;
    // Where the last structural collapse happened.
    glm::vec3 lastCollapsePoint() const;
    // Depth of the water at x, z (0 where there is none).
    float waterDepthAt(float x, float z) const { return water.depthAt(x, z); }
    // The player's eye is under the water; the air left to hold (1 = full).
    bool isUnderwater() const { return eyeUnderwater(); }
    float airLeft() const;
    // Blood pools on the ground: how many, and the litres in them.
    int bloodPoolCount() const;
    float bloodLitres() const;
    // Opens the map editor on a document (null: the World's current one) or closes it.
    void setMapEditorOpen(bool open, const MapDoc* document);
    // Starts a drone mission of a level on the current map (below 1: the player's
    // next level), or stops it.
    void startDroneMission(bool on, int level);
    // Replays are allowed here and there is a sound engine to record.
    bool replayAllowed() const { return replaysAllowed() && audio != nullptr; }

    // ---- Water, blood and casings (world_water_step.cpp, world_casings.cpp) --
    // A ring on the water at the point (x and z); the size is kept in 0.15..1.6.
    void addRipple(const glm::vec3& point, float size);
    // Droplets tinted by the blood in the water, a ripple and a splash sound;
    // strength usually 0..2.
    void waterSplash(const glm::vec3& point, float strength);
    // A spent casing thrown out at `position` with `velocity`: a brass one, or a
    // red shotgun shell twice the size when `large`. The oldest goes past 60.
    void ejectShellCasing(const glm::vec3& position, const glm::vec3& velocity, bool large);
    // The held item's world transform for a view matrix (player/combat/world_view_model.cpp).
    glm::mat4 heldItemTransform(const glm::mat4& view) const;
    // The crosshair, reload bar, white-out, slow-motion bars, damage frame and
    // death veil over the finished frame, in window pixels.
    void drawScreenOverlay(Renderer& renderer, int width, int height) const;
    // The view model asks the player body (below) for the reload's length, the
    // inspection's pose, the melee swing's axes and whether the laser is on.
    // The small boxes of the frame instance list, appended to `instances`: live
    // grenades, police light bars, street lamp heads at dusk, blinking mines, the
    // bullet camera's bullet, launcher grenades, lamps, light switches and the
    // lightning bolt (world_frame_instances.cpp). Reads only the World.
    void fillSmallVisualInstances(std::vector<ModelInstance>& instances) const;

    // ---- Services of the people, combat and destruction features ------------
    // One shot of the held weapon from the eye along the view, at once.
    void fireWeapon();
    // An explosion that goes off after `delay` seconds.
    void queueExplosion(const glm::vec3& point, float delay, float strength);
    // The n-th person from the end of the people list (0 the newest), or null.
    Person* personFromEnd(int n);
    // Whether the person a holder keeps is still one of the World's people: a
    // removed person reads as gone, and so does one deleted by the sweep even
    // when a new person lives at its old address.
    bool hasPerson(const Ref<Person>& person) const;
    // Where the body of that part is; the origin without a person or a body for the part.
    glm::vec3 bodyPartPosition(const Person* person, int part) const;
    void setHealthMenuOpen(bool open) { time.healthMenuSlow = open; }
    // A point light that fades out over `life` seconds; the World keeps the newest
    // 25 (world_update.cpp).
    void addLight(const glm::vec3& position, const glm::vec3& colour, float radius, float life);
    // What a bullet shows and sounds where it struck a surface of that voxel
    // material: puffs, chips, sparks, the bullet-hole decals when `decal`, a flash
    // light on metal and a ricochet off stone or metal; `reduced` keeps only the
    // decals, three chips and a short sound (destruction/world_shot_effects.cpp).
    void shotSurfaceEffect(const glm::vec3& point, const glm::vec3& normal, const glm::vec3& direction,
                           uint8_t material, const glm::vec3& colour, float intensity, bool decal, bool reduced);
    // The overlay of the player's damaged body parts.
    void drawBodyDamage(Renderer& renderer, int width, int height);

    // ---- People (people/world_people.cpp, people/world_spawning.cpp) ---------
    // Spawning (the point on the ground, a look by preset kind, soldier flag or
    // zombie kind, dressed by the spawn outfit); each appends to `people.list`.
    Person* spawnPersonAs(const glm::vec3& point, int preset);
    // A fighter of a battle side; side 1 joins the squad and holds its point.
    Person* spawnTeamPerson(const glm::vec3& point, int preset, int side, int weapon);
    void setSpawnOutfit(int mode, const Outfit* outfit, bool keepSkin);
    void applySpawnOutfit(PersonLook& look);
    Person* spawnJuggernaut(const glm::vec3& point);
    // A pale zombie in hospital clothes on the floor below the point.
    Person* spawnPatient(const glm::vec3& point);
    Person* spawnShielder(const glm::vec3& point);

    // ---- HUD queries (world/world_hud_queries.cpp) --------------------------
    void weaponHudInfo(WeaponHud& out) const;
    // Empties the list, then every blip within `range` m (horizontally) of the player.
    void radarBlips(std::vector<RadarBlip>& out, float range) const;
    // Radar points of later features: the living dogs and wolves; then the
    // abomination, the gunship and the race's next checkpoint.
    void radarDogPoints(std::vector<RadarPoint>& out) const;
    void radarLatePoints(std::vector<RadarPoint>& out) const;

    // ---- Giving up, cuffing and freeing (people/person_arrests.cpp) -----
    // The player's interaction prompt cuffs and frees through these.
    void freeHostage(Person& person);
    void arrestPerson(Person& person);

    // ---- Police (people/world_police.cpp) -------------------------------
    // All of it does nothing off the city maps (kinds 10 and 19) and in the
    // menu's background scene.
    // A crime at a point: a new record, or joined to the last one when it
    // continues within 4 s; people around it witness it.
    void reportCrime(const glm::vec3& point, float severity, bool continuing);
    void raiseWanted(float amount);  // negative lowers
    void addGunfireNoise(float amount);
    int wantedStars() const;
    // An officer on the ground at the point with loadout 0 pistol, 1 shotgun, 2 rifle.
    Person* spawnPoliceOfficer(const glm::vec3& point, int loadout);
    bool policeMapActive() const;
    // The per-frame police step, called by the frame update.
    void updateWantedLevel(float h);
    // The enemy gunship for the police at five stars: active, and in one of its
    // first two states (it has the player in sight).
    bool gunshipActive() const;
    bool gunshipSpotsPlayer() const;

    // ---- Shout and squad orders (world/world_squad_orders.cpp) ------------
    // Input actions of the frame update: the shout, an order (0 follow, 1 hold,
    // any other clear the room ahead) and the shout's cooldown.
    void ageShoutCooldown(float h);
    void shout();
    void orderSquad(int order);
    // Sends every living squad member to a spot in the room (index, -1 none) or
    // around the point, along a path.
    void squadClearRoom(int room, const glm::vec3& point);
    // The player's own squad (not the battle sides' allies), dead ones included.
    std::vector<Person*> squadMembers() const;
    void spawnSwatTeam(const glm::vec3& point);

    // ---- Squad members' world (people/person_squad.cpp) --------------------------
    // The nearest threat within the range the member sees (head or body).
    Person* findSquadTarget(const Person& member, const glm::vec3& eye, float range) const;
    // The nearest tied hostage in sight (on raid maps also a hostile who gave up or
    // lies unconscious), unclaimed by another living member; it is claimed.
    Person* findSquadTask(Person& member, const glm::vec3& eye, float range);
    // The member's "drop"/"ground": the target may give up, or taunt back.
    void warnTarget(Person& member, Person& target);
    // Every living member clearing the member's room follows again; "clear".
    void roomCleared(Person& member);
    // What the armed people ask of later features (one-liners in world/world_hooks.cpp).
    void personFiresRocket(Person& person, const glm::vec3& muzzle, const glm::vec3& direction);  // rockets
    bool gameModeAllowsEnemyMoves() const;  // game modes: true with no mode running, else GameMode::allowsEnemyMoves
    // The people's update's mean milliseconds per simulation step since the last
    // call, which starts the sums again (world/world_hud_queries.cpp).
    float takeNpcCpuAverage();
    // What the people's scenario scripts ask of later features (one-liners in world/world_hooks.cpp).
    std::vector<Person*> peopleWithRaidTag(int tag) const;  // police raids: 1 suspects, 2 bystanders
    RaidStatus raidStatus() const;                          // police raids
    void throwFlashbang();                                  // grenades: the player's flashbang
    bool personIsUnaware(const Person& person) const;       // melee: may be taken down from behind
    int stealthKillCount() const;                           // melee
    // The run-over test's jeep and animals (vehicles and animals).
    Vehicle* spawnScriptJeep(const glm::vec3& point, float heading, int paint);  // the map build's spawnJeep
    Vehicle* spawnScriptCar(int type, const glm::vec3& point, float heading, int paint);  // the map build's spawnCar
    void enterVehicle(Vehicle& vehicle);                                                  // vehicles
    void setDriveOverride(float throttle, float steering, float handBrake, bool active);  // vehicles
    float drivenSpeedKmh() const;                                                         // vehicles
    // The anti-tank test's tank (vehicles).
    Vehicle* spawnTank(const glm::vec3& position, float heading);  // vehicles
    // The support gadgets (modes/world_gadgets.cpp): the list the game mode builds,
    // empty until a mode builds one; the selected entry is `weapons.selectedGadget`.
    std::vector<std::unique_ptr<Gadget>> gadgets;
    bool gadgetWheelOpen = false;   // the gadget key held with the wheel shown
    int gadgetWheelHighlight = -1;  // the wheel sector under the cursor; -1 none
    Gadget* currentGadget() const;  // the selected entry; null when the list is empty
    void selectGadget(int index);   // unless the current gadget is launched
    bool canUseGadgets() const;     // game modes: the mode allows support now
    Ref<Quadruped> spawnQuadruped(int species, const glm::vec3& point, float heading);    // animals: 0 cow, 1 deer
    bool quadrupedDown(const Quadruped& animal) const;                                    // animals
    bool quadrupedDead(const Quadruped& animal) const;                                    // animals
    glm::vec3 quadrupedChestPosition(const Quadruped& animal) const;                      // animals: part 1's body

    // Frees the person's bodies and marks it at once; the end-of-frame sweep
    // deletes the record, and from then on every Ref to it reads null.
    void removePerson(int index);
    void removePerson(Person& person);
    // The sweep: deletes marked people, keeping the order of the others.
    void purgeRemovedPeople();
    // Whether the body is a part of a living person (the bullet camera follows those).
    bool isLivingPersonPart(BodyId id) const;
    // A sound at a point through the World's audio; nothing without one.
    void playSound(Sfx id, const glm::vec3& point, float volume, float jitter);

    // ---- Statistics, HUD notes and style meter (world/world_feedback.cpp) ----
    // Counts one of `name` while statistics are recorded outside the menu scene,
    // then shows the popup (when given) if the announcer is on.
    void addStat(std::string_view name, const char* popup);
    // A short centred note; at most four are kept, oldest dropped.
    void showMessage(std::string_view text, const glm::vec3& colour, float scale);
    void addStylePoints(float points);
    int styleRank() const;     // -1..6
    float styleProgress() const;  // 0..1 inside the rank

    // ---- Kill registration and the statistics step (world/world_kills.cpp) ----
    // Once a frame: ages the HUD notes, counts play time and the player's deaths,
    // registers every fresh corpse the player caused (statistics, kill feed,
    // texts, style points, chains, support rewards), checks the challenges every
    // 0.5 s and saves the statistics every 20 s.
    void processKills(float h);
    // The kill of one counted corpse, credited to the player.
    void registerKill(Person& person);
    // The challenges reached since the last check: counted, unlocked and announced.
    void checkChallenges();

    // ---- Balancing figures (people/balancer/world_balancers.cpp) ---------------
    // A stand-alone figure standing on the ground below the point, facing the
    // heading (about +y; 0 faces +z); appended to `balancers.list`.
    BalancerPtr& spawnBalancer(const glm::vec3& point, float heading);
    // The stand-alone figure one of whose parts the object is; null for a
    // person's part (even while that person borrows a balancer) and for anything else.
    BalancerPtr* findBalancerByPart(const VoxelObject* object);
    // The same for the fire step: the figure itself, or null.
    Balancer* findBalancerByPart(const VoxelObject& object);
    // A burning part of a figure: `Balancer::burn` with the part's burning voxels.
    void burnBalancer(Balancer& balancer, int burningVoxels, float dt);
    // An explosion: figures within `radius` of the point die within 2.2 x
    // `power` and fall beyond.
    void blastBalancers(const glm::vec3& point, float radius, float power);

    // ---- Services the people use from later features (world_hooks.cpp until built)
    // The burst of a body at a point (blood, gore, sounds, blast): the player-on-foot feature.
    void goreBurst(const glm::vec3& point);
    // Pinned or skewered by a spear: the thrown weapons.
    bool isSpeared(const Person& person) const;
    // A weapon definition's hand anchors, or null: the weapon data.
    const WeaponGripAnchors* weaponGripAnchors(int weaponId) const;
    // Blood drops thrown from a point (tint none: blood red): the particles.
    void spawnBlood(const glm::vec3& point, const glm::vec3& direction, int count, float spread, float minSpeed,
                    float maxSpeed, std::optional<glm::vec3> tint);
    // Services people on their feet ask of later features: the crowd push around
    // a point and people's and balancing figures' footsteps (NPC fire), a blow at the player that may be
    // parried (close combat; meanwhile it lands), a blow on a barricade (blasts),
    // smoke between two points (grenades), scaring birds and animals, the ridden
    // animal (animals), the game mode's zombie and indoor-wave flags, acid spat
    // at a point (undead and boss).
    glm::vec2 separationSteer(const Person& self, const glm::vec3& position) const;
    void playImpactSound(const glm::vec3& point, float strength);
    void parryMeleeAttack(Person& attacker, float damage, const glm::vec3& direction);
    void hitBarricade(VoxelObject& barricade, Person& person);
    bool smokeBlocksView(const glm::vec3& from, const glm::vec3& to) const;
    void scareBirds(const glm::vec3& point, float radius);
    void scareQuadrupeds(const glm::vec3& point, float loudness);
    bool mountView(const Person& rider, MountView& view) const;
    void driveMount(Person& rider, float heading, float speed);
    void trampleWithMount(Person& rider);
    bool waveModeIndoors() const;
    void spitAcid(const glm::vec3& from, const glm::vec3& to);
    // Services the wounded ask of NPC fire: a hostile's target seen from the eye
    // point (false: none) and one shot of an NPC's weapon.
    bool findNpcTarget(const Person& shooter, const glm::vec3& eye, glm::vec3& target) const;
    // What NPC fire asks of later features: a clear rocket shot at the vehicle
    // the player drives (rockets) and the nearest attacking animal within
    // `range` (animals; it lowers `range`).
    bool rocketShotAtPlayerVehicle(const Person& shooter, const glm::vec3& eye, glm::vec3& target) const;
    bool attackingAnimalTarget(const Person& shooter, const glm::vec3& eye, float& range, glm::vec3& target) const;
    void fireNpcWeapon(Person& shooter, const glm::vec3& muzzle, const glm::vec3& direction, int weaponId,
                       bool squadShot);

    // ---- Voices (world/world_voices.cpp; cries in people/person_voice.cpp) ----
    // Whether the speaker may start a line of that priority at the point now:
    // within 35 m of the eye, not below a line it is saying, and one of five
    // slots free or held by a less important line (which is then dropped).
    bool reserveVoice(const Person* speaker, const glm::vec3& position, int priority);
    // Books a slot; with five booked the least important one goes first.
    void bookVoice(Person* speaker, float endTime, int priority);
    void forgetVoiceSpeaker(const Person& speaker);
    // Fades the person's tracked sound (when there is one) and forgets its slots.
    void silencePerson(Person& person, int handle, float fade);
    // A person says a line at its head; false when refused.
    bool speak(Person& person, const std::string& line, int priority);
    // The squad's radio voice, unpositioned: the take's length, 0 when none played.
    float squadRadio(const char* line);
    // An announcer line; a forced one does not wait for the previous line.
    void announce(const char* line, bool forced);
    // The agony loop of a badly hurt person: its handle, 0 when refused.
    int startAgonyScream(Person& person, const glm::vec3& position);
    // A cry of a kind at the point for the person (null: nobody's).
    void playPersonCry(Person* person, int kind, const glm::vec3& position, int priority, bool zombie);
    // Counts a people's or radio line and logs "voice:line ".
    void noteVoiceLine(const std::string& voice, std::string_view line);

    // ---- Navigation, rooms, cover and threats (world/world_navigation.cpp) ----
    // Keeps a walkable cell, else takes the first walkable one in the three rings
    // around it; false when there is none.
    bool snapToWalkable(int32_t& cx, int32_t& cz) const;
    // A breadth-first route over the grid: the cell centres after the start's up
    // to the goal's (empty from the goal cell itself); false when none.
    bool findPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec2>& path) const;
    // Where to step to come closer to the player (x, z unit; straight at it off
    // the field or when no neighbour is nearer; zero on top of it).
    glm::vec2 pathDirectionToPlayer(const glm::vec3& point) const;
    // A spot behind an obstacle box out of the threat's sight, nearest the mover.
    bool findCover(const glm::vec3& mover, const glm::vec3& threat, glm::vec3& spot) const;
    bool obstacleBoxAt(const glm::vec3& point, ObstacleBox& box) const;
    // The door leaf within 1 m ahead of the point along the direction, or null.
    VoxelObject* findDoorAt(const glm::vec3& point, const glm::vec3& direction) const;
    // Whether the point's grid cell is open (true without a grid).
    bool navCellOpen(const glm::vec3& point) const;
    glm::vec3& copyViewDirection(glm::vec3& out) const;
    void clearRooms();
    bool roomHasThreat(int room) const;
    bool isThreat(const Person& person) const;
    bool isTurretTarget(const Person& person) const;

    // ---- People on their feet (people/person_perception.cpp, person_unarmed.cpp)
    // A loud noise: birds and animals scatter, and every living person within
    // the radius learns the player is at the eye.
    void emitNoise(const glm::vec3& point, float radius);
    // The screamer's call to the horde.
    void screamerCall(Person& screamer, const glm::vec3& mouth);

    // ---- Free cameras: god mode, the map editor and the drone (world_camera.cpp)
    // Keeps a copy of the frame's free-camera input, unless a registered test holds it.
    void setGodInput(const GodInput& input);
    const GodInput& godInput() const { return god.input; }
    // Puts the god-mode (and map-editor) camera at `eye` looking at `target`.
    void setGodCamera(const glm::vec3& eye, const glm::vec3& target);
    glm::vec3 godCameraForward() const;
    // The god camera plays its cinema path or orbits (the cursor is hidden then).
    bool isGodCameraAnimated() const;
    // Where the drone camera looks, on the ground (x and z).
    void setDroneAimPoint(const glm::vec2& point) { droneAimPoint = point; }
    glm::vec2 droneAimPointXZ() const { return droneAimPoint; }

    // ---- People, robot and accessory services of the scripts (world_hooks.cpp until built)
    // Position of body part `part` of the n-th person that is alive and still has
    // that part's body; false, and nothing written, when there are not that many.
    bool personPartPosition(int n, int part, glm::vec3& position) const;
    // Position of the n-th person in the World that is alive; false when none.
    bool livingPersonPosition(int n, glm::vec3& position) const;
    // Position of body part `part` of the living person, among those whose part
    // is still connected to the pelvis, whose part is nearest to the camera eye;
    // false, and nothing written, when there is none.
    bool nearestLivingPartPosition(int part, glm::vec3& position) const;
    bool isPersonAlive(const Person* person) const;
    // Stuns the person (level 3) and gives every part body that velocity; nothing
    // for a person no longer in the World.
    void pushPerson(Person* person, const glm::vec3& velocity);
    // Parts 1 to 13 of the person that are no longer attached; its blood in litres.
    int personLostParts(const Person* person) const;
    float personBloodLitres(const Person* person) const;
    glm::vec3 personPosition(const Person* person) const;
    int personPoseState(const Person* person) const;
    float personTone(const Person* person) const;
    // Nothing but smoke-free air between the points, the person's own body ignored.
    bool personHasLineOfSight(const Person* person, const glm::vec3& from, const glm::vec3& to) const;
    // Turns the view and the robot's heading toward the point.
    void faceRobotToward(const glm::vec3& point);
    // The loaded accessories, in load order (the scripts' fitting by name).
    const std::vector<Accessory>& accessoryDefinitions() const { return accessories; }

    // ---- Weapon accessories (weapons/world_accessories.cpp) -------------------
    // Loads every accessory of the accessories folder, then each weapon's mount
    // points and default fittings (the first side device, the default optics).
    void loadAccessories();
    // Fits accessory `index` to a weapon's slot when its type is that slot and the
    // weapon allows the slot; a negative index empties the slot; out-of-range
    // weapons and slots change nothing.
    void setAttachment(int weaponId, int slot, int index);
    int attachmentIndex(int weaponId, int slot) const;       // -1 none or out of range
    const Accessory* attachment(int weaponId, int slot) const;  // null none
    // The weapon definition's "default_optic" as an optic index, -1 none.
    int defaultOptic(int weaponId) const;
    // Held weapon: product of the fitted accessories' multipliers of a kind (AccessoryKind).
    float attachmentMultiplier(int kind) const;
    // Points of a weapon model in metres about its centre, the fitted accessories'
    // own points when they have them, else the weapon's.
    glm::vec3 sightPoint(int weaponId) const;
    float adsDistance(int weaponId) const;
    glm::vec3 leftGripPoint(int weaponId) const;
    glm::vec3 laserPoint(int weaponId) const;
    glm::vec3 mountPoint(int weaponId, int slot) const;
    // The fitted accessory's placement on the weapon model (identity when none).
    glm::mat4 attachmentTransform(int weaponId, int slot) const;
    void collectAttachmentInstances(int weaponId, const glm::mat4& weaponMatrix,
                                    std::vector<std::pair<const Mesh*, glm::mat4>>& out) const;
    void drawAttachments(Renderer& renderer, int weaponId, const glm::mat4& weaponMatrix) const;
    bool showsMuzzleFlash() const;
    float opticFovScale() const;
    float scopeFov() const;
    bool aimsThroughScope() const;
    // The choices file: false only when it cannot be opened (or written).
    bool loadAttachmentChoices(const std::string& path);
    bool saveAttachmentChoices(const std::string& path) const;

    // ---- Reloading and the held weapon as the firearm scripts see it ----------
    // (player/combat/world_reload.cpp; the reload action calls startReload.)
    void startReload();
    // The held weapon's magazine, kept within 0..its size.
    void setMagazine(int count);
    bool isReloading() const { return weapons.reloading; }
    bool isInspecting() const { return body.inspectTime >= 0.0f; }
    float aimBlend() const { return std::clamp(view.aimAmount, 0.0f, 1.0f); }
    int droppedMagazineCount() const { return int(body.droppedMagazines.size()); }
    // The held weapon's sight point and laser emitter in camera space, and the
    // cosine between its barrel (-z) and the view direction.
    glm::vec3 holoSightInView() const;
    glm::vec3 laserPointInView() const;
    float laserAimDot() const;
    // Peaks the view feel raises every frame (the scripts zero them).
    float& recoilKickPeak() { return selfTest.peakKick; }
    float& shakePeak() { return selfTest.peakShake; }
    float& fovKickPeak() { return selfTest.peakPunch; }

    // ---- The player on foot (player/) ---------------------------------------
    // Health model and kits (player/world_player_health.cpp). A treatment asked
    // for by the health panel: a status code of PlayerHealth (1 while dead).
    int applyTreatment(int treatment, int zone);
    // The current game mode plays zombies (false without a mode).
    bool isZombieMode() const;
    // Harm to the player and the player's hits (player/world_player_damage.cpp).
    // The zone from the point struck, then the realistic model's damage.
    void distributePlayerHit(float amount, const glm::vec3& point, bool wound);
    // The player's current damage source hit that person: credit, crime, marker.
    void notePlayerHit(Person* person);
    // A kill-feed line: the source's name (weapon id 0..93, 100..104), victim and
    // detail are stored translated as plain text; at most six lines.
    void addKillFeed(int source, std::string_view victim, std::string_view detail);
    // Stance moves (player/world_stance.cpp).
    void updateWallTuck(float dt);
    // While riding or driving: stance flags cleared, blends faded; the faded
    // wall-tuck angle.
    float cancelFootMoves(float dt);
    // The vault (player/world_vault.cpp): the weapon's dip 0..1 and the hands'
    // points on the ledge (false past 80 % of a vault or without one).
    float vaultBob() const;
    bool vaultHandTargets(const glm::mat4& matrix, glm::vec3& right, glm::vec3& left) const;

    // Placement and nearest-object queries (world/world_placement.cpp).
    // The walkable surface `distance` ahead of the eye (true), or 4 m ahead at
    // the character's height (false).
    bool findPlacementPoint(float distance, glm::vec3& point) const;
    bool nearestDoor(const glm::vec3& point, glm::vec3& handle, glm::vec3& push, float& hingeAngle,
                     bool& hasHinge) const;
    bool useNearestDoor(const glm::vec3& point);
    // Swings a closed door away from `standing`, or closes an open one.
    void toggleDoor(Door& door, const glm::vec3& standing);
    bool nearestWindowPane(const glm::vec3& point, glm::vec3& position, glm::vec3& facing) const;
    bool nearestBodyPart(int part, glm::vec3& position) const;
    // The player has no body in the ray casts: shots test this capsule instead.
    bool rayHitsPlayer(const glm::vec3& origin, const glm::vec3& direction, float maxLength, float& distance) const;
    // Adds the bodies of the car the player drives and the boat he is aboard.
    void ignorePlayerVehicles(IgnoreBodiesFilter& filter) const;
    // The room that holds the point (x, z, edges included), -1 when none
    // (world/world_distance_field.cpp).
    int roomAt(const glm::vec3& point) const;

    // What the scripts read and set of the player.
    float playerHealth() const { return player.hudHealth; }
    float armor() const { return player.armour; }
    glm::vec3 playerVelocity() const { return player.velocity; }
    float leanAmount() const { return moves.leanAmount; }
    bool isVaulting() const { return moves.vaulting(); }
    bool isSliding() const { return moves.sliding(); }
    bool isTacticalSprint() const { return moves.dashing; }
    int shoulderCharges() const { return moves.shoveCount; }
    void setWeaponId(int weaponId);
    void setThirdPerson(bool on) { player.thirdPerson = on; }
    // The interaction prompt of the frame, translated; empty in robot mode.
    std::string interactionPrompt() const;
    // `Person::bodyPosition` of the newest person; the origin without one.
    glm::vec3 newestPersonPosition() const;
    // The newest person walks toward (x, z) for up to 30 s.
    void sendNewestPersonTo(float x, float z);

    // ---- Scenario (world_scenario.cpp) -------------------------------------
    // Switches to a new scenario (game mode, gadgets, tools) and rebuilds the level.
    void newGame(int mapKind, bool wave);
    // The battlefields the trench and war modes build for themselves: each draws
    // its seed, generates the grid with the mode's layout and rebuilds every chunk.
    void buildTrenchMap(TrenchLayout& layout);
    void buildWarMap(WarLayout& layout);
    // Empties the level and regenerates the map of the current kind; the game
    // mode, the gadgets and the map kind stay.
    void resetLevel();
    void resetLoadout(bool restricted);
    // The scene behind the main menu: map kind 0 with a few zombies and civilians.
    void loadMenuScene();
    // The menu scene's director: who walks, fights and falls behind the menu.
    void updateMenuScene(float dt);
    // The map kind's time of day and weather, unless the player keeps them.
    void setMapEnvironment();
    // Drops the previous map's state and builds the map of `mapKind` (or lets the
    // game mode build its own), then its static boxes, lakes, weather and the
    // player's start (terrain/world_maps.cpp).
    void generateMap();

    // ---- Map builders (terrain/hills_map.cpp, terrain/demolition_map.cpp) ----
    void setupHills();
    void setupDemolition();
    // The close-quarters maps (terrain/cqb_map.cpp, terrain/world_doors.cpp,
    // terrain/arena_map.cpp, terrain/hospital_map.cpp).
    void setupCqb();
    void hangDoors();
    void glazeWindows(const std::vector<OpeningBox>& boxes);
    void furnishHospital();
    void setupArena();
    // Rebuilds the navigation grid's walkable cells (terrain/world_navgrid.cpp).
    void buildNavGrid();

    // ---- Frame (world_update.cpp, world_substep.cpp) -----------------------
    // One displayed frame: the frame's steps with h = min(dt, 0.1), then at most
    // four fixed sub-steps, then terrain streaming and the objects' transforms
    // and meshes.
    void update(float dt, const PlayerInput& input);
    // One fixed sub-step of dt seconds of game time.
    void tick(float dt, const PlayerInput& input);
    // The sub-steps' time scale of this moment (1 unless time is slowed).
    float subStepScale() const;
    // The player on foot for one sub-step (world_movement.cpp).
    void movePlayer(float dt, const PlayerInput& input);
    // The footstep sound for a foot at that point.
    Sfx footstepSound(const glm::vec3& foot) const;

    // ---- Voxel objects: registry and removal (world/world_objects.cpp) -----
    // Registers a voxel object: tags it, builds its shape from its voxels when
    // its `BodySpec` brings none (at most 160 boxes; a body part keeps its centre of
    // mass at the grid centre), creates its body. The World owns it from then on.
    VoxelObject* addObject(VoxelObjectPtr object, BodySpec& spec);
    // Marks an object for the end-of-frame sweep and cuts at once the links that
    // must not outlive it: the grab, its person's part, its holder, a door hinge.
    // Null and an object already marked are ignored.
    void destroyObject(VoxelObject& object);
    void destroyObject(VoxelObject* object);
    // The sweep: every list's references to marked objects are dropped first,
    // then their bodies and meshes go and they are deleted (the last entry moves
    // into a deleted one's slot).
    void purgeRemovedObjects();
    // The clear-gore action: particles, blood pools, loose pieces and the dead go.
    void clearGore();
    // The person's shield falls off as a loose dynamic body with that velocity.
    void knockShieldOff(Person& person, const glm::vec3& velocity);

    // ---- Firing: the player's shot (player/combat/world_fire_weapon.cpp) --------
    // What a shot asks of later features: the chainsaw's cut, the flamethrower's
    // and freezer's sprays, the railgun's ray, the harpoon's line, rockets, the
    // muzzle accessory's flash and the police's gunfire noise.
    void chainsawCut();
    void sprayFlamethrower(const glm::vec3& from, const glm::vec3& direction);
    void sprayFreezer(const glm::vec3& from, const glm::vec3& direction);
    void fireRailgun(const glm::vec3& eye, const glm::vec3& direction, const glm::vec3& muzzle);
    bool harpoonLineOut() const;
    void releaseHarpoon();
    void launchHarpoonLine();
    void fireRocket(const glm::vec3& from, const glm::vec3& direction);

    // ---- Close combat (player/combat/world_melee*.cpp, world_kick.cpp) -------
    // The katana's cut along its blade plane; the blunt weapons' blow (a sweep of
    // rays, then a short trace); one tooth pass of the chainsaw is `chainsawCut`.
    void katanaCut();
    void meleeStrike();
    // The kick's two special forms, tried first: true when they acted.
    bool silentTakedown();
    bool headStomp();
    // A crossbow bolt or a thrown knife whose flight ray hit a body (the
    // projectiles' step calls them with the damage source set).
    void crossbowBoltHit(const glm::vec3& direction, const RayHit& hit);
    void knifeHit(const glm::vec3& direction, const RayHit& hit);
    // A bolt or knife object along the direction with its tip just past the
    // point: static when stuck, else a loose dynamic body.
    VoxelObject* placeBolt(const glm::vec3& point, const glm::vec3& direction, bool stuck);
    VoxelObject* placeKnife(const glm::vec3& point, const glm::vec3& direction, bool stuck);
    // The swing is shown on the player's body (third-person view with a swung
    // weapon); the hand point the blows then start from; the weapon's transform there.
    bool meleeSwingActive() const;
    glm::vec3 playerHandPoint() const;
    glm::mat4 thirdPersonMeleeTransform() const;
    // Crushing force tears a ball of `radius` metres out of a person's part at a
    // world point (player/combat/world_carve_part.cpp); nothing when the part is gone.
    void carveBodyPart(Person& person, int part, const glm::vec3& point, float radius);

    // ---- Blasts (player/combat/world_explosion*.cpp) ----------------------------
    // `explode` (declared with the scenario services) runs every step of a blast
    // in its order; these are its steps that draw and damage the world.
    void explosionFireball(const glm::vec3& point, float radius);
    void explosionCrater(const glm::vec3& point, float radius, float strength);
    void explosionScorch(const glm::vec3& point, float radius);
    void explosionObjects(const glm::vec3& point, float radius, float strength, float reach);
    // What a blast asks of later features: the boss's and the gunship's damage,
    // animals, balancing figures, vehicles, the running mode's crater scale.
    void blastBoss(const glm::vec3& point, float radius);
    void blastGunship(const glm::vec3& point, float radius);
    void blastQuadrupeds(const glm::vec3& point, float reach, float power, bool full);
    void blastVehicles(const glm::vec3& point, float radius, float reach);
    float gameModeCraterScale() const;
    // What placing asks of later features: the running mode allows support calls.
    bool gameModeAllowsSupport() const;

    // ---- Placing (player/combat/world_placement.cpp) ---------------------------
    // `placeBarricade` and `placeTurret` (with the frame update's actions) find
    // the ground `reach` ahead within `depth` below; false with "NO ENTRA ACA"
    // shown when it is missing or too steep, `tried` false when the view is too
    // steep to look at all.
    bool placementSpot(float reach, float depth, glm::vec3& ground, glm::vec3& flat, bool& tried);
    bool placeTurret();
    bool placeBarricade();

    // ---- Thrown weapons (player/combat/world_thrown.cpp) ----------------------
    // An enemy lobs a fragmentation grenade from its hand at the target; a stun
    // grenade goes off; a molotov bursts (declared with the fire pools).
    void throwGrenadeAt(const glm::vec3& from, const glm::vec3& target);
    void flashbang(const glm::vec3& point);

    // ---- Sprays and the railgun (player/combat/world_sprays.cpp, world_railgun.cpp)
    // A person frozen solid: dead, an icy statue standing in its pose.
    void freezePerson(Person& person);

    // ---- Special hits (player/combat/world_harpoon_saw_hits.cpp) -------------------
    // The harpoon strikes: it hooks a part or a light object, else anchors. A saw
    // blade meets something: true while it flies on.
    void harpoonHit(const glm::vec3& direction, const RayHit& hit);
    bool sawBladeHit(Projectile& blade, const glm::vec3& direction, const RayHit& hit);

    // ---- Thrown and rope weapons: sling, spears, lasso (weapons/world_sling.cpp,
    // world_spears.cpp, world_lasso_rope.cpp, world_lasso.cpp). The frame update,
    // sub-step, projectile step and movement call the hooks declared with theirs.
    ThrownWeaponsState thrownWeapons;
    float slingCharge() const;
    glm::mat4 slingViewTransform(const glm::mat4& camera) const;
    void slingStoneHitsPerson(SlingStone& stone, const glm::vec3& direction, const RayHit& hit);
    void dropSlingStone(const glm::vec3& point, const glm::vec3& velocity);
    void drawSling(Renderer& renderer, const glm::mat4& camera);
    void buildSlingStoneMesh();
    void releaseSlingMesh();
    void resetSling();
    void throwSpear(float charge);
    void spearHitsPerson(FlyingSpear& spear, const glm::vec3& direction, const RayHit& hit);
    void spearHitsAnimal(FlyingSpear& spear, const glm::vec3& direction, const RayHit& hit, Quadruped& animal);
    void spearHitsSurface(FlyingSpear& spear, const glm::vec3& direction, const RayHit& hit);
    VoxelObject* placeSpear(const glm::vec3& tip, const glm::vec3& direction, bool fixed);
    float spearCharge() const;
    float spearLength() const;  // half the spear model's length
    glm::mat4 spearHoldOffset(const glm::mat4& camera) const;
    int countSpearsInAnimals() const;
    void drawFlyingSpears(Renderer& renderer);
    const Mesh& heldWeaponMesh() const;
    void resetSpears();
    void resetSpearReady();
    void initLassoMesh(Renderer& renderer);
    void releaseLassoMesh();
    void resetLasso();
    glm::vec3 lassoHandPoint() const;
    glm::vec3 lassoAnchor() const;
    int lassoCaughtPoints(glm::vec3 points[2], glm::vec3 axes[2], float* radii) const;
    glm::vec3 lassoEndPoint() const;
    void stepLassoRope(float h, const glm::vec3& hand, const glm::vec3& end, float length);
    void stepLassoLoop(float h);
    void drawLasso(Renderer& renderer, const glm::mat4& view);
    void catchWithLasso(Person& person, const glm::vec3& point);
    void dropLasso();
    float lassoWindup() const;
    glm::mat4 lassoViewTransform(const glm::mat4& view) const;
    bool thirdPersonActive() const;
    // The roped person while tied, else null.
    Person* lassoVictim() const;
    // What the thrown weapons ask of later features (world_hooks.cpp until built).
    Quadruped* findQuadrupedByPart(const VoxelObject& object);       // animals: the animal owning the part
    int quadrupedPartIndex(const Quadruped& animal, const VoxelObject& object) const;  // animals: 0..16, -1
    void woundQuadrupedPart(Quadruped& animal, int part);            // animals: Quadruped::woundPart
    bool quadrupedOwnsObject(const VoxelObject& object) const;       // animals: a part of an animal
    bool ridingAnimal() const;                                       // animals: the player rides one
    bool lassoOnTankHull(const glm::vec3& reference, glm::vec3& point) const;  // vehicles: hand point on the hull
    const Mesh* heldToolMesh() const;  // rockets: the empty launcher; spray paint: the coloured can (null: none)

    // ---- Firing: one bullet (player/combat/world_shot_trace.cpp) ----------------
    // Marches one bullet from `origin` along the unit `direction`: each ray cast
    // runs to the end of `range`; what it strikes stops the bullet or lets it on
    // past that body, at most ten casts. `goreBudget` is shared by the pellets of
    // one shot; `ignore` null ignores the player's vehicles; `playerDamage` above 0
    // lets the bullet hit the player (others' shots). The streak is drawn from
    // `tracerStart`.
    void traceShot(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& tracerStart,
                   const WeaponStats& weapon, int* goreBudget, const IgnoreBodiesFilter* ignore, float playerDamage,
                   float range);
    // Someone else's bullet passed the player along that segment: suppression
    // and, close by, the whiz.
    void noteNearMiss(const glm::vec3& from, const glm::vec3& direction, float length);
    // The bullet on the terrain: true when it goes on (plaster), from `next`.
    bool shotHitsTerrain(const glm::vec3& point, const glm::vec3& normal, const glm::vec3& direction,
                         const WeaponStats& weapon, bool scatter, bool passedPerson, float& budget, glm::vec3& next);
    // The bullet on a voxel object: squad armour, juggernaut plates, gas tanks,
    // vehicles, the gunship, carvable objects and the rest; true when it goes on.
    bool shotHitsObject(VoxelObject& object, const glm::vec3& point, const glm::vec3& normal,
                        const glm::vec3& direction, const WeaponStats& weapon, float& budget, int* goreBudget,
                        IgnoreBodiesFilter& ignore, glm::vec3& next, bool& passedPerson);
    // Whether some part of some person, living or dead, lies within 1 m of the point.
    bool bodyPartNear(const glm::vec3& point) const;
    // The bullet in a carvable object (player/combat/world_shot_bodies.cpp): true
    // when it goes on, from `next` with `budget` left.
    bool shotHitsCarvable(VoxelObject& object, const glm::vec3& hitPoint, const glm::vec3& direction,
                          const WeaponStats& weapon, float& budget, int* goreBudget, IgnoreBodiesFilter& ignore,
                          glm::vec3& next, bool& passedPerson);
    // Bullets on the boss's body and on a balancing figure's parts (undead and
    // boss; balance): what they take of a shot.
    void shotHitsBoss(VoxelObject& object, const WeaponStats& weapon);
    void balancerTakesHit(VoxelObject& object, const BodyHit& hit);
    // A killing head shot strong enough bursts the head.
    void burstHead(VoxelObject& head, const glm::vec3& point, const glm::vec3& direction, const WeaponStats& weapon);
    // What bullets ask of later features: a vehicle part (true when the bullet
    // passes, through a window), the gunship, the sea monster.
    bool shotHitsVehicle(VoxelObject& object, const glm::vec3& point, const glm::vec3& direction,
                         const WeaponStats& weapon, bool& passes);
    void shootLeviathan(const glm::vec3& from, const glm::vec3& to);
    void shootStreetLamps(const glm::vec3& from, const glm::vec3& to);

    // ---- Voxel objects: shots, carving and wounds (destruction/world_object_shots.cpp)
    // Follows a bullet through the object: a crater at the first solid voxel, a
    // narrower channel while the penetration lasts; flesh is stained and bleeds.
    // Knocked-out voxels are appended to `removed`.
    ShotThroughResult shootThroughObject(VoxelObject& object, const glm::vec3& origin, const glm::vec3& direction,
                                         const WeaponStats& weapon, float penetration,
                                         std::vector<RemovedVoxel>& removed);
    // Removes the voxels within `radius` (voxels) of a grid point, tough ones
    // holding at the rim; with `bloodRing` skin and cloth around it turn bloody.
    void carveObjectSphere(VoxelObject& object, const glm::mat4& transform, const glm::vec3& centre, float radius,
                           bool bloodRing, std::vector<RemovedVoxel>& removed);
    // The knocked-out voxels become chunks, blood and dust; `budget` counts the
    // chunks still allowed and is decremented.
    void scatterRemovedVoxels(const VoxelObject& object, const std::vector<RemovedVoxel>& removed,
                              const glm::vec3& direction, const ShotThroughResult& result, const WeaponStats& weapon,
                              int& budget);
    // Counts the knocked-out voxels of a person's part by tissue into `hit`.
    void assessWoundVoxels(const VoxelObject& object, const std::vector<RemovedVoxel>& removed,
                           const glm::vec3& hitPoint, BodyHit& hit) const;
    // Colours the raw surface of a cut around a point of the object's frame (metres).
    void paintStump(VoxelObject& object, const glm::vec3& localPoint);

    // ---- Voxel objects: splitting (destruction/world_object_split.cpp) -------
    // Keeps one face-connected group of the object's voxels (a body part keeps
    // the one at its joint) and turns every other into a loose object, chunks or
    // embers; then the body gets the new shape.
    void splitObject(VoxelObject& object);
    // One group of the object's voxels leaves it (cell indices of its model).
    void splitOffComponent(VoxelObject& object, const std::vector<int>& group);

    // ---- Voxel objects: going all at once (destruction/world_object_blasts.cpp)
    // A window pane bursts into glass from the impact point.
    void shatterObject(VoxelObject& object, const glm::vec3& point, const glm::vec3& direction);
    // A frozen person bursts into ice and is gone.
    void shatterFrozenPerson(Person& person, const glm::vec3& impulse);
    // An explosive object goes off (once): its blast is queued after `delay`
    // seconds, a pump leaves a station fire, its voxels fly.
    void explodeObject(VoxelObject* object, float delay);

    // ---- Fire and the area hazards: the steps at their places in the frame ---
    // The fire step (sub-step, right after the particle update); the fire pools,
    // the gas-station fires and the gas clouds (frame); the acid pools (sub-step).
    void updateFire(float dt);
    void updateFirePools(float h);
    void updatePumpFires(float h);
    void updateGasLeaks(float h);
    void updateAcidPools(float dt);
    // Level reset: burning cells, fire lights and count (with the station's waiting
    // fires); the fire pools. Map build: the gas clouds.
    void clearFireState();
    void clearFirePools();
    void clearGasClouds();
    // The fire step's lights for the render walk; the player's gas exposure 0..1.5
    // for the screen grade.
    void appendFireLights(std::vector<PointLight>& lights) const;
    float gasExposure() const;

    // ---- Fire (destruction/world_fire.cpp) ----------------------------------
    // A terrain cell set alight; false when refused: 4000 cells burn already, the
    // cell is not valid, rain in the open put it out, its material does not burn,
    // or it burnt before on this map.
    bool igniteTerrainCell(const glm::ivec3& cell);
    // The cell just below the point, else the first of the six around the point's
    // own cell (+x, -x, +y, -y, +z, -z) that catches.
    bool igniteTerrainNear(const glm::vec3& point);
    // One voxel of an object alight; nothing when 2500 object voxels count as
    // burning, the voxel is empty or does not burn, or it was lit before.
    void igniteObjectVoxel(VoxelObject& object, int voxel);
    // Fire along a ray into an object: the voxel the ray meets and the 26 around it
    // may catch. The number that started burning.
    int igniteObjectAlongRay(VoxelObject& object, const glm::vec3& point, const glm::vec3& direction);
    // Head, chest, abdomen and upper arms each catch at one random voxel.
    void ignitePerson(Person& person);
    // The burn marks and the burning cells go with the map (map build).
    void clearBurnMarks();
    // What the scripts read: burning object voxels, solid voxels of the free objects
    // that are not destroyed, the wind, and a tree crown set alight (the first
    // column of leaves on rings of 2..39 m around the centre; its top leaf voxel's
    // centre goes to `origin`).
    int burningObjectVoxelCount() const;
    int objectVoxelCount() const;
    glm::vec3 windVector() const { return scenario.wind; }
    bool findNearestTree(const glm::vec3& centre, glm::vec3& origin);

    // ---- Fire pools and gas leaks (destruction/world_fire_pools.cpp) --------
    // A burning spill of 2.3 m for 9 s on the ground below the point.
    void addFirePool(const glm::vec3& point);
    // A molotov bursting at the point: glass, flames, flash and light, then its
    // pool (player/combat/world_thrown.cpp).
    void breakMolotov(const glm::vec3& point);
    // A shot or blast opened the object's gas tank: it hisses and leaks once.
    void startGasLeak(VoxelObject* object, const glm::vec3& hitPoint);
    // Acid where a spit landed (the undead's acid spit; tests append pools directly).
    void addAcidPool(const glm::vec3& point);
    int firePuddleCount() const { return int(hazards.firePools.size()); }
    int gasLeakCount() const { return int(hazards.gasLeaks.size()); }

    // ---- The gas station (world/world_station_fires.cpp) ---------------------
    // The map generator's marker points (on the gas-station map, the fuel pumps),
    // the pumps still standing (never below 0) and the station's point.
    const std::vector<glm::vec3>& terrainMarkers() const { return terrain.fuelPumps; }
    int fuelPumpsLeft() const;
    glm::vec3 gasStationPosition() const { return scenario.stationPosition; }

    // ---- Doors and barricades (destruction/world_doors_barricades.cpp) ------
    // Tears the door off its hinge: it falls free with splinters and a crack.
    void breakDoorHinge(Door& door);
    // The first standing barricade that blocks a walker at `position` going
    // along `direction` (x and z), or null.
    VoxelObject* barricadeAhead(const glm::vec3& position, const glm::vec3& direction) const;

    // ---- Buildings that fall (destruction/world_loose_terrain.cpp, world_structures.cpp,
    //      world_fracture.cpp, world_crushing.cpp) ------------------------------
    // The one entry for every caller that emptied terrain cells: queues a
    // structural re-check around them (not forced) and turns every piece that
    // lost contact with the ground into fragments, one falling object, debris
    // chunks or (forced: burnt-out cells) embers.
    void releaseLooseTerrain(const VoxelList& cells, bool forced);
    // Appends or widens a structural re-check around damaged cells.
    void queueStructureCheck(const VoxelList& cells);
    // Breaks terrain cells (taken over) into falling fragments around random
    // seeds; without a blast also the rumble, shake, dust and noise of a collapse.
    void fractureCells(VoxelList cells, int cellsPerFragment, std::optional<glm::vec3> blast, float strength,
                       bool playerCaused, int fragmentCap);
    // Young falling fragments thud, and strike the people and the player they touch.
    void crushUnderFragments(float dt);
    // The frame step (step 13 of the update): counts the queue down, starts and
    // collects the analyses, fractures due collapses, then the crush step.
    void updateStructures(float h);

    // Small queries.
    bool isDynamicBody(BodyId id) const;
    static int shopItemCount() { return kShopItemCount; }
    static int shopItemWeapon(int item);
    bool shopItemOwned(int item) const;

    // ---- Shop, raid loadout and weapon queries (world/world_shop.cpp,
    // weapons/world_weapon_data.cpp) -----------------------------------------
    // Buys a wave-shop item (0..15) from the running wave game's money during
    // the break; false when refused. The second form takes the wave status.
    bool buyShopItem(int item);
    bool buyShopItem(int item, WaveStatus* wave);
    static int shopItemPrice(int item);
    // The police raid's weapons: fists, the chosen guns (or the rifle) in slots 0..2.
    void applyRaidLoadout();
    // Puts a weapon (-1 clears) on a number-key slot 0..8, taking it off any other.
    void setWeaponSlot(int slot, int weaponId);
    // Whether the held weapon can be aimed down its sights now.
    bool canAimDownSights() const;
    // A blade, club or thrown weapon other than the fists.
    bool holdsMeleeOrThrownWeapon() const;
    // The direction the player aims along: the bullet camera's, the driven
    // tank's, else the view angles'.
    glm::vec3 aimDirection() const;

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


    // ---- Disasters (destruction/Disasters.h; world_disasters.cpp and the files it names)
    // Each start answers false when refused (one already running, the menu scene).
    bool startMeteorShower();
    bool meteorShowerActive() const;
    int meteorImpactCount() const { return disasters.meteors.impacts; }
    bool startEarthquake();
    bool isEarthquake() const { return disasters.quake.active; }
    bool startTornado();
    bool isTornado() const { return disasters.tornado.active; }
    glm::vec3 tornadoPosition() const { return disasters.tornado.position; }
    int tornadoLiftCount() const { return disasters.tornado.pushes; }
    glm::vec3 tornadoPlayerPush() const { return scenario.disasterWind; }
    // People (with a body part) within 11 m of the funnel's axis, how many are
    // down, and the greatest height of one above the base (0 when none).
    void tornadoVictims(int& count, int& down, float& greatestLift) const;
    int peopleNearTornado() const;
    void spawnBlackHole(const glm::vec3& point);
    int blackHoleCount() const { return int(disasters.blackHoles.size()); }
    int blackHoleRecordCount() const { return int(disasters.blackHoles.size()); }
    int blackHoleOpenedCount() const { return disasters.blackHolesSpawned; }
    bool spawnGunship();
    bool isGunshipActive() const { return disasters.gunship.active; }
    float gunshipHealthFraction() const;
    glm::vec3 gunshipPosition() const { return disasters.gunship.position; }
    int gunshipShotCount() const { return disasters.gunship.shotsFired; }
    // The player calls an air strike on the point in view: true when called.
    bool callAirStrike();
    // Car alarms going off (vehicles).
    int countCarAlarms() const;
    // The steps at their places in the frame (sub-step: gunship, tornado, black
    // holes, earthquake; frame: meteors, the director).
    void updateMeteors(float h);
    void updateRandomEvents(float h);
    void updateGunship(float dt);
    void updateTornado(float dt);
    void updateBlackHoles(float dt);
    void updateEarthquake(float dt);
    void damageGunship(float amount);
    // A meteor of that size striking at the point: blast, pool, shake, the
    // smouldering meteorite (returned; null when it could not be made).
    VoxelObject* meteorImpact(const glm::vec3& point, float size);
    // One shredding pass of a black hole: the first body part of each person
    // within 1.2 m is shot apart. One tearing pass of the tornado: up to 14 tries
    // at its terrain; the cells torn out (they join the structural re-check).
    void shredNearBlackHole(const glm::vec3& centre);
    int tearTerrainInTornado();
    // The gunship: nothing on those layers between the muzzle and the eye (its own
    // body ignored); one minigun shot (false: a wall came between, the burst ends);
    // the crash at a point.
    bool gunshipSeesEye(const glm::vec3& muzzle, uint32_t layers) const;
    bool gunshipFires(const glm::vec3& muzzle);
    void crashGunship(const glm::vec3& point);
    // What the disasters ask of later features: an evacuation runs (game modes),
    // the running mode allows support (game modes), a vehicle's damage and alarm
    // (vehicles), animals startled around a point (animals), the wave score.
    bool evacuationRunning() const;
    void damageVehicle(Vehicle& vehicle, float amount);
    bool vehicleAlarmRunning(const Vehicle& vehicle) const;
    void startleAnimals(const glm::vec3& centre, float radius, float fear, bool horizontal, float topY);
    void addWaveScore(int points);

    // ---- Services of the scenario scripts and the panels -------------------
    // Weather and ground (terrain/world_environment.cpp). Values are kept in 0..1;
    // anything else, NaN included, is clamped (NaN counts as 0).
    void setSnowCover(float amount);
    void setWetness(float amount);
    // Lightning strikes at the weather's next update even without a storm.
    void triggerLightning();
    // Room n of the map's room list (terrain/world_navgrid.cpp): min and max are
    // its corners (x and z of the rectangle, y the floor height), centre their
    // midpoint. False, and nothing written, when there is no room n.
    bool roomBounds(int n, glm::vec3& centre, glm::vec3& min, glm::vec3& max) const;
    // Features that come later (world_hooks.cpp): a person spawned at the point
    // (a free spot when none) or null; one shot of weapon `weaponId` as the fire
    // action makes it, without its interval, magazine or reload tests; a blast;
    // a hit on the player (nothing while selfTest.playerInvulnerable); the goggles;
    // whether the player stands under a roof; terrain cells on fire.
    Person* spawnPerson(bool zombie, std::optional<glm::vec3> point, bool soldier, int zombieType, int role);
    void fireWeaponAs(int weaponId);
    // A script fails its run: the first reason is kept, the scenario runner prints it,
    // closes the window and the program exits with 1. An empty reason still fails.
    void failScenario(const std::string& reason) {
        if (selfTest.failure.empty()) selfTest.failure = reason.empty() ? std::string("(sin motivo)") : reason;
    }
    const std::string& scenarioFailure() const { return selfTest.failure; }
    void explode(const glm::vec3& point, float radius, bool fullEffect, float strength);
    void damagePlayer(float amount, const glm::vec3& direction, const glm::vec3& point, bool wound);
    void setNightVision(bool on);
    bool isIndoors() const;
    int burningCellCount() const;
    // Bullet marks on the player's body (player/body/world_bullet_marks.cpp):
    // another's bullet that struck the capsule leaves one; a new life or level
    // clears them. The longest loose piece of terrain the structure checks have
    // cut off so far, in voxels (destruction).
    void markPlayerBody(const glm::vec3& hit, const glm::vec3& direction);
    void clearBulletMarks();
    const std::vector<BulletMark>& bulletMarks() const;
    int bulletMarkCount() const;
    int longestLoosePiece() const;
    // The player, the grenade and the smoke clouds as the scripts see them.
    float eyeHeight() const { return player.eyeHeight; }
    // Asks the movement step for a dive (it starts one only while walking).
    void startDive() { player.diveRequested = true; }
    bool isDiving() const { return player.diving; }
    // 0 fragmentation, 1 smoke, 2 incendiary.
    void setGrenadeType(int type) { weapons.grenadeType = type; }
    // A smoke grenade's cloud at the point, already 2.5 s old, so it hides at once.
    void addSmokeCloud(const glm::vec3& point) { effects.smokePuffs.push_back(SmokePuff{point, 2.5f}); }
    int smokeCloudCount() const { return int(effects.smokePuffs.size()); }
    // The particle system's instance check: broken instances; `text` describes the worst.
    int countRareParticles(std::string& text) const { return particles.debugDump(text); }
    // Voxel objects as the scripts count them.
    int shieldsKnockedOff() const { return objectDamage.shieldsKnockedOff; }
    int shatteredCount() const { return objectDamage.frozenShattered; }
    // Tools and hand-held actions as the tool scripts see them (world_hooks.cpp
    // until each is built; each answers "none"): a hand grenade of the current
    // type thrown at once; an object placed resting on a point with a dynamic
    // body (the World takes it over; null while placing is not built); the
    // physics gun's hold, frozen objects and pull tension; the spray can's painted
    // cells, drips, colour, spraying flag and painted body voxels; blows of the
    // fists that landed; whether the enemies of a held shield's team hold their
    // fire at `person`.
    void throwGrenadeNow();
    // A copy of the prop placed as an object at the point, facing the player
    // (prop spawning; null until it lands).
    VoxelObject* spawnVoxelModel(const PropAsset& asset, const glm::vec3& point);
    VoxelObject* placeObject(VoxelObjectPtr object, const glm::vec3& point, float heading, float mass);
    bool physgunHeld() const;
    int frozenObjectCount() const;
    float physgunTension() const;
    int sprayCells() const;
    int sprayDrips() const;
    int sprayColorIndex() const;
    bool spraying() const;
    int sprayVoxelsPainted() const;
    int punchHits() const;
    bool holdsShieldOfTeam(const Person& person) const;

    // ---- Close combat (weapons/world_fists_shield.cpp, world_machete.cpp) -------
    // The hands are free for a hand-held tool: alive, no tank, no robot form, no
    // god mode, no mounted gun.
    bool handsFree() const;
    // The held weapon is the pistol or a defined weapon built on it.
    bool pistolLikeHeld() const;
    void startPunch(bool heavy, float strength);
    void punchHit();
    float punchExtension() const;
    bool fistsGrabHandPose(const glm::mat4& view, glm::vec3& right, glm::vec3& left) const;
    void updateHumanShield(float dt, const PlayerInput& input, bool allowed);
    bool grabHumanShield();
    Person* humanShieldCandidate();
    void releaseHumanShield(bool thrown);
    void startShieldSmash();
    void smashHumanShieldImpact();
    void throwBackGrenade(const PlayerInput& input);
    // The held person is still there with what is held of him (head joined to the pelvis).
    bool shieldPersonHoldable() const;
    // Machete: the stuck blade and its rebound.
    void resetStuckMachete();
    void stickMachete(VoxelObject* part, const glm::vec3& point, bool inFlesh, float angle, const glm::vec3& sliceDir);
    void beginMachetePullOut(float fromAngle, float duration);
    void pullOutMachete();
    glm::vec3 stuckMachetePoint() const;
    bool stuckPartAlive() const;
    float stuckMacheteDip(float& blend) const;
    glm::vec3 stuckMachetePull() const;
    void stuckMacheteViewPose(glm::vec3& position, glm::vec3& forward, glm::vec3& up) const;
    // The blade's sweep over one frame of a machete swing and one ray's hit.
    void sweepBlade(float prevTime, float curTime, float duration, float startAngle, float endAngle);
    bool bladeHit(const RayHit& hit, const glm::vec3& origin, const glm::vec3& rayDir, const glm::vec3& sliceDir,
                  float angle);
    void bladeImpactEffect(const glm::vec3& point, uint8_t material, const glm::vec3& normal,
                           const glm::vec3& sliceDir, float angle);
    // The melee pose is drawn from behind the shoulder (third person, melee weapon held).
    bool thirdPersonMelee() const;
    // Counters of the close-combat tools, as the scenario tests read them.
    int punchHeadBursts() const { return closeCombat.fists.headsBurst; }
    int meleeBlocks() const { return closeCombat.fists.blockedCount; }
    int meleeParries() const { return closeCombat.fists.parryCount; }
    int shieldSmashes() const { return closeCombat.shield.smashCount; }
    int grenadesThrownBack() const { return closeCombat.shield.grenadesReturned; }
    int macheteState() const { return closeCombat.machete.state; }  // 0 free, 1 stuck, 2 rebounding
    // The blade is stuck or rebounding: the melee swing waits and strikes nothing.
    bool macheteStuck() const;
    int macheteSlashes() const { return closeCombat.machete.fleshCuts; }
    int macheteWoodSticks() const { return closeCombat.machete.woodSticks; }
    int macheteBounces() const { return closeCombat.machete.glances; }
    int macheteDoubles() const { return closeCombat.machete.tugs; }
    int machetePullOuts() const { return closeCombat.machete.severs; }
    // Blood poured on a 5 x 5 grid of points 0.12 m apart around the point, each
    // point a 25th of `amount` (destruction/world_blood_pools.cpp).
    void pourBloodPatch(const glm::vec3& point, float amount);
    int footprintCount() const { return player.footprintCount; }
    // Corpses with flies at the last frame update.
    int flyCorpseCount() const { return corpseFlies.swarms; }
    // Casings ejected so far; those that still are physics bodies (the newest 60).
    int casingCount() const { return casings.casingsEjected; }
    int casingBodyCount() const { return int(casings.shellCasings.size()); }
    // The mutator bits; setting them also sets what they make of gravity, blood
    // and the buildings' strength.
    uint32_t mutators() const { return options.mutators; }
    void setMutators(uint32_t mask);
    // Street lamps still standing, the position of lamp n (the origin past the
    // list), and the lamps shot out.
    int lampCount() const { return int(scenario.streetLamps.size()); }
    glm::vec3 lampPosition(int n) const {
        return n >= 0 && n < lampCount() ? scenario.streetLamps[size_t(n)] : glm::vec3(0.0f);
    }
    int brokenLampCount() const { return scenario.brokenStreetLamps; }
    // Seconds the held grenade has been cooked, -1 when none is held.
    float grenadeCookTime() const { return weapons.grenadeCooking ? weapons.cookTime : -1.0f; }
    // People and machines the scripts ask about (world_hooks.cpp until built): a
    // kill; a shredder; people ground up; a person's swimming, blocked probe,
    // speed and standing (down is state 1). The nearest living part is
    // `nearestLivingPartPosition`, among the people's services above.
    void killPerson(Person* person);
    // Close combat's services to the scripts: a kick at once (a takedown first),
    // the head stomps so far, the blade's swing mode.
    void kickNow();
    int stompCount() const;
    void setMeleeMode(int mode);
    void spawnShredder(const glm::vec3& position);
    int groundUpCount() const;
    bool personSwimming(const Person* person) const;
    bool personBlocked(const Person* person) const;
    float personSpeed(const Person* person) const;
    bool personStanding(const Person* person) const;

    // ---- The undead and the boss (people/world_undead.cpp, people/world_abomination.cpp)
    // Whether a corpse may rise now on a zombie map (the map test aside).
    bool mayRise(const Person& person) const;
    // Once a frame: the zombie maps' corpses that may rise do.
    void updateZombieRise(float h);
    // Once a second: past 30 corpses (dead, with parts, not in cargo) the
    // oldest deaths are removed.
    void limitCorpses();
    // The boss record back to its inactive defaults (the body is left alone).
    void resetBoss();
    // Spawns the boss at the point; false when one is active or in the menu scene.
    bool spawnAbomination(const glm::vec3& point);
    // The boss's limbs for this frame (reads the World only).
    void drawAbomination(Renderer& renderer);
    // The health bar 0..1; 0 without a boss or its body.
    float abominationHealthFraction() const;
    bool isAbominationAlive() const { return abomination.active && !abomination.dying; }
    // The slam's hit at 0.7 s into it, and the boss's death.
    void landAbominationSlam();
    void killAbomination();
    glm::vec3 abominationPosition() const { return abomination.position; }
    // Counts the scripts print: corpses risen, screamer calls, acid hits on the
    // player's face (the acid's splash, a later feature: 0 until it lands), and
    // the first living juggernaut (null when none).
    int risenCount() const { return undead.risenDead; }
    int screamCount() const { return people.screamerCalls; }
    int acidHitCount() const;
    Person* findJuggernaut();

    // ---- Services --------------------------------------------------------
    Audio* audio = nullptr;  // main's sound engine; sound calls are skipped while null
    Physics physics;
    Terrain terrain;  // after physics: its chunk bodies point at its tag
    Water water;      // the map's lakes or open sea
    // Particles, debris chunks, stains and effect shapes (destruction/); after
    // physics, terrain and water, which it points at.
    ParticleSystem particles;
    GroupFilterRef ragdollFilter;
    BodyTag staticTag;  // shared tag of kind 0 for ground slabs and map boxes

    // ---- Features, in the order of the frame ----------------------------
    WorldOptions options;
    SelfTestState selfTest;
    ScenarioState scenario;
    IndoorMapState indoor;  // rooms, lights, doors and the arena of the close-quarters maps
    PeopleState people;
    BalancerList balancers;
    UndeadState undead;
    Abomination abomination;
    PlayerState player;
    PlayerMoves moves;
    PlayerInjuries injuries;
    PlayerWeapons weapons;
    CloseCombatState closeCombat;
    WeaponViewGeometry weaponView;
    ShotState shots;
    WeaponSway sway;
    ViewFeel view;
    RenderWalkState renderWalk;
    FeedbackState feedback;
    FrameEffects effects;
    VoiceState voices;
    KillTally kills;
    GodModeState god;
    glm::vec2 droneAimPoint{0.0f};  // the drone camera's horizontal target
    std::vector<Accessory> accessories;  // filled by loadAccessories
    AccessoryFittings fittings;         // which accessory sits where (weapons/world_accessories.cpp)
    bool robotMode = false;
    EvacHelicopter evacHelicopter;
    BloodPools bloodPools;       // blood on the ground (destruction/)
    WaterEffects waterEffects;   // ripples, the eye under water, breath, wading
    CasingState casings;
    CorpseFlies corpseFlies;
    WeaponSideLists weaponSide;  // grenades, projectiles, turrets, beams, blades, stuck items, harpoon
    WeaponMeshes weaponMeshes;
    RocketState rocketSide;     // rockets in flight and the Javelin's lock
    PlayerBodyState body;       // the player's own body (player/body/)
    MeleeState melee;           // the chainsaw, the blade's trail, takedowns and stomps
    std::vector<std::unique_ptr<Vehicle>> vehicles;
    std::vector<Ref<Person>> pendingDeaths;  // people to kill at the next frame
    Ref<Vehicle> drivenCar;
    Ref<Vehicle> drivenTank;
    glm::vec3 tankViewDirection{0.0f, 0.0f, 1.0f};
    std::vector<VoxelObjectPtr> objects;  // every free voxel object
    ObjectDamageState objectDamage;
    BlastCounters blastCounters;
    FireState fire;
    HazardState hazards;
    PoliceState police;
    // Structural re-checks, analyses in flight, collapses waiting to fracture.
    StructureState structures;
    // Meteors, earthquake, black holes, tornado, gunship, air strikes, the director.
    DisasterState disasters;
    WorldTime time;

    // The shell's names for the statistics switch and file.
    bool& statsEnabled = feedback.recordStats;
    std::string& statsFile = feedback.statsPath;

    // -----------------------------------------------------------------------
    // The player's own body (player/body/).
    // -----------------------------------------------------------------------
    void posePlayerBody(const glm::mat4& view);
    float reloadDuration() const;
    bool reloadPose(const glm::mat4& weapon, const glm::vec3& rest, glm::vec3& out) const;
    glm::mat4 applyInspectPose(const glm::mat4& weapon) const;
    float updateInspect(float dt, const PlayerInput& input);
    void updateMagazines(float dt);
    void dropMagazine();
    void drawMagazines(Renderer& renderer);
    bool loadLoadout(const std::string& path);
    void meleeSwingPose(glm::vec3& axis, glm::vec3& forward, glm::vec3& blade, glm::vec3& normal) const;
    void meleeImpactFeedback(float amount);
    bool laserSightOn() const;
    void heldItemHandPoints(const glm::mat4& view, glm::vec3& right, glm::vec3& left, bool& magazine) const;
    void ragdollPlayer(const glm::vec3& position, const glm::vec3& velocity);
    void standUpFromRagdoll();
    // `count` dust puffs at the feet: spread on the ground, pushed by `push`.
    void spawnFootDust(const glm::vec3& centre, int count, float spread, const glm::vec3& push);
    bool weaponHasStock(int weaponId, glm::vec3& stock) const;
    // What the body's scenario tests read: the sway angle, the stop jolt, the
    // landing dip, the magazine in the body's hand, the ragdoll (null when none).
    float bodyLean() const { return std::min(glm::length(body.swayVector), 0.5f); }
    float heelDig() const { return body.stopJolt; }
    float landingAbsorb() const { return body.landingDip; }
    bool magazineInHand() const { return renderWalk.bodyPose.bodyMagazineShown; }
    const Person* ragdollBody() const { return player.playerRagdoll.get(); }
    // Hooks the accessories fill: the accessory fitted to a weapon's slot (-1
    // none) and whether it carries its own laser point.
    int fittedAccessory(int weaponId, int slot) const;
    bool accessoryCarriesLaser(int index) const;

    // -----------------------------------------------------------------------
    // Turrets and mounted guns (player/combat/world_turrets.cpp,
    // weapons/world_turret_use.cpp), the air strike's barrage
    // (destruction/world_air_strike.cpp) and carried shields
    // (people/world_held_shields.cpp).
    // -----------------------------------------------------------------------
    // A mode's tripod emplacement on the ground point, facing `yaw`, of `side`.
    Turret* spawnTurret(const glm::vec3& ground, float yaw, int side);
    // A person at the gun's seat mans it and sets its side; true when manned.
    bool findTurretGunner(Turret& turret);
    // A hostile gun's target: the player or the nearest of his allies in its field.
    void pickTurretTarget(Turret& turret);
    // Hostile guns between the two z values turn to the player's side; the count.
    int turnTurretsBetween(float zMin, float zMax);
    bool turretNear(const glm::vec3& point) const;
    int countTurretsOfSide(int side) const;
    int countMannedTurrets() const;
    int turretCount() const;
    int turretKillCount() const { return turretKills; }
    void updateTurrets(float h);
    void updateTurretUse(const PlayerInput& input);
    void updateAirStrikes(float h);
    void updateHeldShields(float dt);
    int turretKills = 0;  // people killed by the player's turrets
    bool turretTargetTest(const Turret& turret, const glm::vec3& point, float& best) const;
    // Spray paint.
    SprayPaintState spray;
    void initSprayPaint(Renderer& renderer);
    void resetSprayPaint();
    void drawSprayPaint(Renderer& renderer);
    void releaseSprayPaint();
    void updateSprayPaint(float h, const PlayerInput& input);
    void sprayShot(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& colour, float length);
    void sprayTerrain(const glm::vec3& point, const glm::vec3& normal, const glm::vec3& colour);
    bool sprayObject(VoxelObject* object, const glm::vec3& point, const glm::vec3& direction, const glm::vec3& colour);
    void addPaintInstance(const ModelInstance& instance, uint64_t key);
    void buildSprayCan();
    glm::mat4 sprayCanViewTransform(const glm::mat4& camera) const;
    // The physics gun.
    PhysgunState physgun;
    void updatePhysgun(float h, PlayerInput& input);
    void releasePhysgunHold();
    void clearPhysgunHold();
    void unfreezeObject(int index);
    int frozenIndexOf(const VoxelObject* object) const;
    VoxelObject* physgunRay(RayHit& hit) const;
    void physgunGrab(VoxelObject& object, const RayHit& hit);
    void physgunStretch(float dt, Person& person, VoxelObject& part, const glm::vec3& grabbed, const glm::vec3& held);
    void drawPhysgunBeam(std::vector<ModelInstance>& out) const;
    // Shredders.
    ShredderState shredders;
    void stepShredders(float dt);
    void drawShredders(Renderer& renderer);
    void fillShredderInstances(std::vector<ModelInstance>& out) const;
    void shredPerson(Shredder& shredder, Person& person, VoxelObject& part);
    void grindObject(Shredder& shredder, VoxelObject& object);
    void shredderSound();
    // What the defence and support scripts read and set: barricades standing and
    // broken, the barricade stock, enemy grenades thrown, the nearest live enemy
    // grenade within reach of a point.
    int barricadeCount() const;
    int brokenBarricadeCount() const { return blastCounters.barricadesBroken; }
    void setBarricadeStock(int stock) { weapons.barricadeStock = stock; }
    bool nearestEnemyGrenade(const glm::vec3& from, float reach, glm::vec3& where) const;
    void removeTurretAt(size_t index);
    void fireMountedTurret(Turret& turret);
    void searchTurretTarget(Turret& turret);
    void checkTurretTarget(Turret& turret);

private:
    // ---- Set-up and scenario helpers ---------------------------------------
    // GPU meshes shared by the World's features. The render walk creates and
    // releases them; until it exists the World draws nothing of its own.
    void createSharedMeshes(Renderer& renderer);
    void releaseSharedMeshes();
    void buildRagdollFilter();
    void buildWeaponViewGeometry();
    void rebuildWeaponModels();
    void applyLoadout(const Loadout& loadout);
    void removeObjectsAndMapBodies();
    void dropMapState();
    void placePlayerAtStart();

    // ---- Buildings that fall ------------------------------------------------
    // No game mode (nor a test standing in for one) forbids collapse.
    bool collapseAllowed() const;
    // The containment, structure box, merge and append steps of a re-check.
    void queueStructureRegion(const VoxelList& cells, bool playerCaused);
    // What sets one piece of terrain apart from another as a body.
    struct PieceBody {
        float density;  // kg/m³
        float friction;
        float angularDamping;
    };
    VoxelObject* addTerrainPiece(VoxelObjectPtr object, const glm::vec3& centre, const PieceBody& body);
    void startStructureJobs(float h);
    void collectStructureJobs();
    void fracturePendingCollapses(float h);

    // ---- Frame helpers -----------------------------------------------------
    void runFixedSubSteps(float h, const PlayerInput& input);
    void updateDeathAndHealth(float h, PlayerInput& input);
    void refreshNavGrid(float h);
    void updateSmokePuffs(float h);
    void ageFrameTimers(float h);
    void washWeapons(float h);
    void updateListener();
    void updateObjectTransforms(float h);
    void remeshObjects();
    void placeCharacter(float dt, const PlayerInput& input);
    // The fire step's two halves, sharing the step's ember budget
    // (destruction/world_fire.cpp); a fire pool's damage tick and a gas cloud's
    // blow (destruction/world_fire_pools.cpp, world/world_gas_acid.cpp).
    void burnObjects(float T, int& emberBudget);
    void burnTerrain(float T, int& emberBudget);
    void firePoolTick(const HazardArea& pool, float reach);
    void gasCloudTick(const HazardArea& cloud, float fade);
    void stepPeopleTimed(float dt);
    // The record is one of the people and not removed (a pointer handed in by a
    // caller that got it from a live Ref or the list this frame).
    bool listsPerson(const Person* person) const;
    // Player actions of the frame (player/world_player_actions.cpp).
    void updateInteractionPrompt(PlayerInput& input);
    bool rayPromptRules(PlayerInput& input);
    void pullTrigger(float h, PlayerInput& input);
    void updateMinigun(float h, bool want);
    void throwGrabbed();
    void startGrab();
    void dropTreatmentKits();
    void updateLimp(float h);
    void dripPlayerBlood(float h);
    void applyMutators();
    // Small visuals (world_corpse_flies.cpp, world_frame_instances.cpp,
    // world_mesh_visuals.cpp, world_casings.cpp).
    void updateSmallVisuals(float h);
    void drawCorpseFlies(Renderer& renderer);
    void drawShellCasings(Renderer& renderer);
    void drawRailgunBeams(Renderer& renderer);
    void drawHeldWeapon(Renderer& renderer, bool hidden);
    void drawKickLeg(Renderer& renderer);
    void drawEvacHelicopter(Renderer& renderer);
    void buildHelicopterMeshes();
    void drawHarpoonLine(Renderer& renderer);
    void pruneStuckWeapons();

    bool gpuMeshes_ = false;  // the renderer has a GL context: meshes may be uploaded
    MeshData meshScratch_;    // reused by every voxel-object remesh
    std::vector<int32_t> distanceQueue_;  // the distance field's search queue, kept between frames

    // -----------------------------------------------------------------------
    // Hooks of later features (world_hooks.cpp). Each is called at its place in
    // the set-up, the scenario start, the frame or the sub-step, so the order is
    // fixed now; the feature named next to it replaces the one-line body.
    // -----------------------------------------------------------------------
    // Set-up and shut-down.
    void applyWeaponDefinitions();
    void initParticles(Renderer& renderer);
    void initBloodPoolMesh(Renderer& renderer);
    void buildToolModels(Renderer& renderer);
    VoxelModel buildWeaponTypeModel(int weaponId) const;
    glm::vec3 defaultAdsPoint(const VoxelModel& model) const;
    const WeaponPointKeys* weaponPointKeys(int weaponId) const;
    std::span<const RagdollPartBox> ragdollSkeleton() const;
    void buildWeaponModel(int weaponId);
    void releaseAccessoryMeshes();
    void buildPlayerLimbMeshes();
    void updatePlayerLook(const Settings& settings);
    void setRobotSkin(int skin);
    void applyParticleOptions();
    void robotLaserOff();
    void releaseToolMeshes();
    void releaseWeaponMeshes();
    WeaponRowInfo weaponRow(int weaponId) const;
    uint32_t unlockedMutators() const;
    uint32_t unlockedWeaponSkins() const;

    // Scenario start and level reset.
    void releaseGodTools();
    void clearGodToolLists();
    void resetDroneMission();
    void setRobotMode(bool on);
    void clearRobotHands();
    void startGameMode(int mapKind, bool wave);
    void makeScenarioGadgets();
    void snapshotSessionStats();
    bool waveGameActive() const;
    WaveStatus* waveStatusOrNull();
    void removeAllVehicles();
    void clearTurretsDogsAndShredders();
    void clearMeteorsAndBarricades();
    void clearPlacedBarricades();
    void removeAllPeople();
    void clearQuadrupeds();
    void clearBalancers();
    void removeDoors(bool removeHinges);
    void clearTerrainChunks();
    void removePickups();
    void resetTools();
    void clearPendingExplosions();
    void removeLampsAndSwitches();
    void clearVoiceSlots();
    void clearParticles();
    void resetParticles();
    void clearTreatmentPickups();
    void clearBirdFlocks();
    void removeShellCasings();
    void removeDroppedMagazines();
    void clearBloodPools();
    void clearWeatherDrops();
    void resetPlayerHealth();
    void spawnMenuScenePerson(const glm::vec3& position, bool zombie, int kind);

    // The sweep of destroyed objects, in its order: what each later feature holds
    // of objects (world/world_objects.cpp calls them before deleting anything).
    void pruneFrozenObjects();
    void pruneGodRopes();
    void pruneGodTether();
    void pruneHarpoon();
    void pruneRobotHeld();
    void pruneSpearPins();
    void pruneTurrets();
    void pruneShredders();
    void pruneSmoulderingRocks();
    void pruneDogs();
    void pruneQuadrupedParts();
    void pruneBalancerParts();
    void pruneGunship();
    void pruneBoss();
    void pruneBoats();
    void pruneSubmarines();
    void dropWreckedPlanes();
    // What the voxel objects ask of later features: turrets forget a person (null:
    // every target); a vehicle's body object lies within `radius` of the point.
    void forgetTurretTarget(const Person* person);
    bool vehicleBodyWithin(const glm::vec3& point, float radius) const;
    float mapDocHour() const;
    void adjustEnvironmentByMode(Environment& environment);

    // What the falling buildings ask of later features: the game mode lets
    // structures collapse [true] (the carving of a body part is public, with close combat).
    bool gameModeAllowsCollapse() const;
    // Map build: what the previous map left, in the order it is dropped.
    void dropStructureWork();
    void clearArenaCrowd();
    void resetAirStrike();
    void clearKillFeed();
    // What the kill registration asks: a weapon's name in the weapon table
    // (weapons/world_weapon_data.cpp; empty: none), and of later features the
    // challenge table, a challenge's reward name and the platform's achievement
    // (achievements).
    std::string weaponTableName(int weaponId) const;
    std::span<const Challenge> challengeTable() const;
    std::string challengeRewardName(const Challenge& challenge) const;
    void unlockAchievement(const std::string& name);
    void resetFuelPumps();
    void resetGunship();
    void resetRace();
    void resetSeaMonster();
    void removeBoatsAndSubmarines();
    void clearPlanes();
    void clearFishAndScooter();
    void clearBlackHolesAndTornado();
    void calmEarthquake();
    void clearSpears();
    void clearArenaPoints();
    void clearWaterRipples();
    // Map build: the game mode's own map and set-up.
    bool gameModeBuildsOwnMap() const;
    void gameModeSetup();
    // Map build: the builders of map kinds made by later features.
    void setupForest();
    void setupUrbanBlock();
    void setupVillage();
    void setupMetro();
    void setupOpenDesert();
    void generateOcean();
    void buildCustomMap();
    // Map build: vehicles and people the map places, and the static boxes' mesh.
    Vehicle* spawnJeep(const glm::vec3& position, float heading, int paint);
    int randomCarType();
    Vehicle* spawnCar(int type, const glm::vec3& position, float heading, int paint);
    Vehicle* spawnMotorbike(const glm::vec3& position, float heading);
    void uploadStaticInstances();
    void applyParticleWind();
    // Map build: what the close-quarters maps ask of pickups and blood.
    void dropWeaponPickup(int weaponId, const glm::vec3& point);
    void depositBlood(const glm::vec3& point, float amount, const glm::vec3& colour);
    void addSplat(const glm::vec3& point, const glm::vec3& normal, float size, std::optional<glm::vec3> colour);
    float navFloorLevel() const;

    // Frame update, in the order the frame calls them.
    bool gameModeRunning() const;
    void gameModePreUpdate(PlayerInput& input);
    void updateGameOver(float h);
    void updateMapEditor(float h);
    void updateDroneMission(float h);
    void updateGodMode(float h);
    void updateRobotControls(float h, const PlayerInput& input);
    void updateGadgets(float h, const PlayerInput& input);
    bool gameModeAllowsRespawn() const;
    void updatePlayerHealth(float h, PlayerInput& input);
    void updatePickups(float h);
    void handleWeaponChoiceAndSpawnKeys(float h, PlayerInput& input);
    void updateDriving(float h, const PlayerInput& input);
    void updateBoatRide(float h, const PlayerInput& input);
    void updateSubmarineControls(float h, const PlayerInput& input);
    void updatePlaneControls(float h, const PlayerInput& input);
    void updateFish(float h);
    void updateCars(float h, const PlayerInput& input);
    void updateRiding(float h, const PlayerInput& input);
    void updatePlayerRagdoll(float h, PlayerInput& input);  // clears the moves while knocked over
    void updateBulletCamera(float h, PlayerInput& input);
    void updateScopeAndAimSpring(float h, const PlayerInput& input);
    void updateWeaponSway(float h, float lookX, float lookY);
    void updateBodyMotion(float h, bool onGround);
    void updateRecoilAndMouseLook(float h, const PlayerInput& input);
    void updateThirdPersonCamera(float h, float wheel);
    void updateViewSprings(float h);
    void updateHandGrenades(float h, PlayerInput& input);
    void updateReload(float h, const PlayerInput& input);
    // Reloading (player/combat/world_reload.cpp): a jolt of the held weapon, view and shake.
    void reloadJolt(const glm::vec3& offset, const glm::vec3& angles, float kickPitch, float kickYaw, float shake);
    void playReloadSound(Sfx sound, float volume, float jitter);
    void updateSwitchesAndPrompt(float h, PlayerInput& input);
    int terrainEditCounter() const;
    bool isStreamedMap() const;
    void updatePlayerDistanceField();
    void updateWeather(float h);
    void checkRagdollSlams(float h);
    void updateBloodAndWater(float h);
    void gameModeUpdate(float h);
    bool gameModeIsOver() const;
    void updateArenaAmbience(float h);
    void updateRace(float h);
    void updateStormFlicker(float h);
    void updateBirds(float h);
    void updateMusic(float h);
    void updateMines(float h);
    void updateParticleCamera();
    void updateScreenBloodAndMarkers(float h);
    void chooseGrenadeType(const PlayerInput& input);
    void spawnSmokeParticle(const glm::vec3& position, const glm::vec3& velocity, const glm::vec3& colour, float size,
                            float gravity, float life);
    void updateNightVisionAndDive(float h, const PlayerInput& input);
    void ageShotCooldown(float h);
    void updateFrozenPeople(float h);
    void ageRailgunBeams(float h);
    void ageLyingSawBlades(float h);
    float playerSubmersion() const;
    bool playerUnderRoof() const;
    void addWeaponBlood(int weaponId, float change);
    void ageMovementCooldown(float h);
    void killPendingPerson(Person& person);
    void reportFallenSquadMembers();
    void updateMelee(float h, const PlayerInput& input);
    void updateDoors(float h);
    void updateKick(float h, const PlayerInput& input);
    void updateFists(float h, const PlayerInput& input);
    void updateSpear(float h, const PlayerInput& input);
    void updateLasso(float h, const PlayerInput& input);
    void updateSling(float h, const PlayerInput& input);
    void updateStuckMachete(float h);
    void ageSecondShotCooldown(float h);
    void updateMinigunAndGrab(float h, PlayerInput& input);
    // The player's actions and damage ask these of later features.
    void kick();
    void vehiclePrompt(PlayerInput& input);
    void updateFoodStand(PlayerInput& input);
    void updateBoatInteraction(PlayerInput& input);
    void updateSubmarineBoarding(PlayerInput& input);
    void updateCockpit(PlayerInput& input);
    void pickUpObject(VoxelObject& object);
    bool lightSwitchLit(const BodyTag& tag) const;
    void flipLightSwitch(const BodyTag& tag, bool lit);
    void streamMetro(float h);
    void streamOpenDesert(float h);
    void updateTerrainChunks();

    // Fixed sub-step, in the order the sub-step calls them.
    bool tankSeat(RideSeat& seat) const;
    bool carSeat(RideSeat& seat) const;
    bool boatSeat(RideSeat& seat) const;
    bool submarineSeat(RideSeat& seat) const;
    bool planeSeat(RideSeat& seat) const;
    bool riderSeat(RideSeat& seat) const;
    void updateRobotMovement(float dt, const PlayerInput& input);
    void stepPeople(float dt, const glm::vec3& eye);
    void stepGrab(float dt, const PlayerInput& input);
    void holdHumanShield();
    void stepGodTools(float dt);
    void updateRobotHands(float dt);
    void stepLasso(float dt);
    void stepSlingSwing(float dt);
    void pullStuckBodyPart(float dt);
    void updateDogs(float dt);
    void updateQuadrupeds(float dt);
    void updateBalancers(float dt);
    void updateCasingsAndSmoke(float dt);
    void updateAbomination(float dt);
    void updateLeviathan(float dt);
    void liftFloatingDead(float dt);
    void stepBuoyancy(float dt);
    void stepBoats(float dt);
    void stepSubmarines(float dt);
    void stepPlanes(float dt);
    void stepProjectiles(float dt);
    void updateFlyingSpears(float dt);  // the projectile step, right after the rockets
    void updateSlingStones(float dt);   // the projectile step, after the spears
    void updateParticles(float dt);
    void updateObjectBleeding(float dt);


    // View feel (world_view_feel.cpp) asks these of later features.
    void setParticleCamera(const glm::vec3& eye, const glm::vec3& direction);
    float takeScreenBlood();
    void updateStyleMeterDecay(float h);

    // Camera (world_camera.cpp).
    glm::vec3 tankEye() const;
    bool seatedEye(float eyeHeight, glm::vec3& eye) const;
    glm::vec3 ragdollEye() const;
    float carLean() const;
    float planeRoll() const;
    void traceBulletCameraShot();

    // Player movement step (world_movement.cpp).
    bool updateVault(float dt, const PlayerInput& input);
    float updateStance(float dt, const PlayerInput& input, const glm::vec3& forward, const glm::vec3& wish,
                       bool grounded);
    bool tryStartVault(const glm::vec3& forward);
    void updateSlide(float dt, const PlayerInput& input, const glm::vec3& wish, glm::vec3& v, float& w, bool grounded);
    glm::vec3 boatDeckVelocity(float dt);
    void shoulderCharge(float dt, glm::vec3& v);
    void constrainPlayerToLasso(glm::vec3& v);
    float waterLevel() const;
    float submersionAt(const glm::vec3& point) const;
    float bloodAround(const glm::vec3& feet, glm::vec3& colour) const;
    void addFootprint(const glm::vec3& point, const glm::vec3& direction, const glm::vec3& colour);
    float groundBelow(const glm::vec3& point) const;
    float groundHeightAt(float x, float z) const;
    uint8_t terrainMaterialAt(const glm::vec3& point) const;
    float fallOutFloor() const;

    // Screen grade (world_screen_grade.cpp).
    float daylight() const;
    glm::vec3 sunDirection() const;
    float playerBloodVolume() const;
    float headTrauma() const;
    int droneMissionPhase() const;
    bool eyeUnderwater() const;
    float waterBloodAt(const glm::vec3& point) const;
    bool seaMonsterAttack(float& timer) const;

    // Render walk (world_render.cpp), in the order of the walk.
    void drawViewModel(const glm::mat4& view);
    bool menuCameraPose(glm::vec3& eye, glm::vec3& target) const;
    float speedBlend() const;
    void updateRainMask(Renderer& renderer);
    float wetness() const;
    void fillRenderEnv(RenderEnv& env, float flash) const;
    int thermalMode() const;
    void applyUnderwaterFog(Renderer& renderer);
    void appendLampLights(std::vector<PointLight>& lights) const;
    void appendStreetLampLights(std::vector<PointLight>& lights) const;
    void vehicleSpotLight(SpotLight& spot) const;
    void uploadParticleInstances();
    void fillFrameInstances(std::vector<ModelInstance>& instances);
    void buildWeatherInstances(const CameraView& camera);
    bool droneShadowFocus(glm::vec3& focus, float& radius) const;
    void drawTerrain(Renderer& renderer, const glm::mat4& viewProj, bool shadowPass, const glm::vec3& point);
    void drawShadowFeatures(Renderer& renderer);
    void drawVehicleShadows(Renderer& renderer);
    void drawPlayerBody(Renderer& renderer, int pass);
    void drawRobotParts(Renderer& renderer);
    void drawAmbienceAndBirds(Renderer& renderer);
    void drawSceneFeatures(Renderer& renderer, const CameraView& camera);
    void drawLaserSights(Renderer& renderer);
    float thermalHeat(const VoxelObject& object) const;
    void drawParticlesAndTools(Renderer& renderer, const CameraView& camera, bool thermal);
    void drawToolsAndVehicles(Renderer& renderer, const CameraView& camera, bool thermal);
    void drawThrownAndStuck(Renderer& renderer);
    void drawBloodPools(Renderer& renderer);
    void drawWater(Renderer& renderer, const CameraView& camera);
    void drawWeatherInstances(Renderer& renderer);
    void drawFirstPersonItems(Renderer& renderer, const CameraView& camera);

    // What the water step, the flies and the lasers read of people (people).
    void peopleBodies(std::vector<PersonBodyState>& out) const;
    void setPersonWading(int index, bool inWater, const glm::vec2& lastRipple);
    void peopleLaserSights(std::vector<LaserSightSource>& out) const;
    // Breath and the small visuals ask these of later features.
    bool submarineSuppliesAir() const;
    glm::vec3 harpoonAnchor() const;
    float driverWeaponBlend() const;
    void appendPlayerLaserSight(std::vector<ModelInstance>& beams) const;
    void appendToolAndModeInstances(std::vector<ModelInstance>& instances);
    void drawDisasterFeatures(Renderer& renderer);
    void drawRaceCheckpoints(Renderer& renderer);
    void drawLateSceneFeatures(Renderer& renderer, const CameraView& camera);
    void drawSprayPaintAndCars(Renderer& renderer, const CameraView& camera, bool thermal);
    void drawRocketsAndRopes(Renderer& renderer, const CameraView& camera);
    void drawSightLens(Renderer& renderer, const CameraView& camera);

    // Queries of the game screen (world_shell_queries.cpp).
    bool waveShopPause() const;
    bool raidRunning() const;
};
