// World: the one object that holds a running map and everything in it.
//
// Main builds one World for the whole run, hands it the sound engine, calls
// `init` once and reuses the same object for every scenario. There is no player
// object: the player's state is the `player`, `weapons` and `view` records here.
//
// This header is the table of contents of the game. Each feature keeps its
// records in a header in its own folder (included below, feature by feature)
// and its methods in the source files named by its banner in the class; the
// class holds the state as one named record per feature, in the order of the
// frame: services, options, scenario and map, the people, the player, the
// weapon side, view feel, feedback, god and robot modes, time. A feature that
// lands later does the same: its records go in a header in its folder, that
// header is included here, and its members join the class under its banner.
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
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

// Services and the rules and records shared by many features.
#include "app/stats_store.h"
#include "audio/Sfx.h"
#include "destruction/ObjectDamage.h"
#include "destruction/BloodPools.h"
#include "destruction/Disasters.h"
#include "destruction/ParticleSystem.h"
#include "destruction/Structures.h"
#include "god/GodInput.h"
#include "modes/DroneMission.h"
#include "modes/Gadgets.h"
#include "people/BodyHit.h"
#include "people/Person.h"
#include "people/PersonOutfit.h"
#include "vehicles/DrivingRules.h"
#include "vehicles/DrivingState.h"
#include "vehicles/VehicleRecord.h"
#include "player/PlayerRecords.h"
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
#include "modes/ModeRun.h"
#include "modes/ModeStatus.h"

// The records of each feature, in its own folder.
#include "world/WorldRecords.h"           // options, self-tests, the scenario and its map, clocks
#include "people/PeopleState.h"           // the people and what others read of them
#include "people/balancer/BalancerList.h" // the stand-alone balancing figures
#include "animals/AnimalList.h"           // the four-legged animals
#include "animals/BirdFlock.h"            // the flocks of birds on the ground and in the air
#include "people/UndeadState.h"           // the undead and the boss
#include "people/PoliceState.h"           // the police
#include "player/PlayerState.h"           // the player on foot, his seat, grab and weapons
#include "player/body/PlayerBodyState.h"  // the player's own body
#include "player/combat/CombatRecords.h"  // shots, sway, melee, blast counters
#include "weapons/CloseCombatState.h"     // fists, human shield, machete
#include "weapons/WeaponViewRecords.h"    // accessory fittings, view geometry, weapon meshes
#include "weapons/WeaponRecords.h"        // grenades, projectiles, turrets, stuck items, harpoon line
#include "weapons/RocketRecords.h"        // rockets in flight and the Javelin's lock
#include "weapons/ToolRecords.h"          // physics gun, spray paint, shredders
#include "world/ViewFeel.h"               // camera feel and the bullet camera
#include "world/RenderWalkState.h"        // what the render walk keeps between frames
#include "world/FeedbackRecords.h"        // HUD notes, statistics, kill feed and kill tally
#include "world/WeatherState.h"           // rain and snow, thunder, shelter, the rain mask, the arena crowd
#include "world/FrameEffects.h"           // the frame's lights and smoke
#include "world/VoiceState.h"             // who may speak now
#include "world/HudQueries.h"             // the HUD's weapon figures and radar marks
#include "god/GodModeState.h"             // god mode's switches and free camera
#include "robot/RobotState.h"             // the robot form
#include "world/WaterEffects.h"           // ripples, the eye under water, breath
#include "world/SmallVisualRecords.h"     // casings, corpse flies, the evacuation helicopter
#include "destruction/ObjectDamageState.h"  // waiting blasts and station fires, barricades
#include "destruction/FireState.h"        // fire, fire pools, gas clouds, acid pools
#include "modes/OpenWorld.h"               // the streamed maps' sites, traffic and street life

class Renderer;
class Audio;
struct MapDoc;
struct Settings;
struct PropAsset;
class Balancer;
struct QuadSpecies;
struct BodySpots;

constexpr int kShopItemCount = 16;

// ---------------------------------------------------------------------------
// World
// ---------------------------------------------------------------------------
class World {
public:
    // A drivable car, motorbike or tank (vehicles/VehicleRecord.h).
    using Vehicle = VehicleRecord;

    // ---- Rockets and the Javelin's lock (weapons/world_rockets*.cpp) -------
    using Rocket = ::Rocket;            // weapons/RocketRecords.h
    using RocketState = ::RocketState;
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
    // (vehicles/world_vehicle_damage.cpp).
    void breakVehicleVoxels(Vehicle& vehicle, const glm::vec3& point, float radius, bool blast);
    void explodeVehicle(Vehicle& vehicle);

    // ---- Vehicles (vehicles/world_vehicles.cpp) ------------------------------
    // The spawns (`spawnJeep`, `spawnCar`, `spawnMotorbike`, `spawnTank`) end in
    // `placeVehicle`: the body, the wheeled simulation and the list; a failure
    // leaves no record and no body.
    Vehicle* placeVehicle(std::unique_ptr<Vehicle> vehicle, VoxelObjectPtr object, BodySpec& spec,
                          const VehicleSpec& wheels, std::unique_ptr<WheelTester> tester);
    void useRearGrip(Vehicle& vehicle);  // the cars' tyre friction, `rearGrip` on the rear side grip
    const char* vehicleKindName() const;  // "AUTO", "MOTO" or the driven car type's name
    void releaseCargo(Vehicle& vehicle);
    // Simulation out, body destroyed, cargo released, record erased.
    void removeVehicle(Vehicle& vehicle);

    // ---- Driving (vehicles/world_boarding.cpp, world_driving.cpp,
    // world_vehicle_damage.cpp, world_vehicle_update.cpp) ----------------------
    DrivingState driving;
    // Boarding: `enterVehicle` takes a tank (or, in robot form, any car) into the
    // tank slot, anything else through `mountVehicle`; each refuses silently.
    void mountVehicle(Vehicle& vehicle);
    void leaveVehicle(bool thrown, const glm::vec3& velocity);
    void leaveTank();
    // The seated driver of the driven car or motorbike (false: none); the caller
    // presets `eyeHeight`, which a motorbike keeps.
    bool driverSeatFrame(vehicles::SeatFrame& frame) const;
    glm::vec3 seatedEyePosition() const;
    bool carSeatedEye(glm::vec3& eye) const;  // the seated eye with the view's glide; false on foot
    void silenceDrivingLoops();               // the engine and tyre loops off
    // The intact vehicle to offer for boarding within `maxDistance` (a car's
    // distance measured to its box, plus 1.5).
    Vehicle* nearestVehicle(float maxDistance);
    Vehicle* vehicleOfObject(const VoxelObject* object);
    void updateDriftScore(Vehicle& vehicle, float dt, const glm::vec3& localVelocity);
    // Roll in degrees, the front and rear suspension lengths, the weapon raise.
    void vehicleTelemetry(float out[4]) const;
    // One vehicle's turn of the per-frame update (crashes, run-overs, alarm, fire).
    // `spots`: the turn's table of where bodies stood (none: every check reads).
    void updateOneVehicle(Vehicle& vehicle, float dt, BodySpots* spots = nullptr);
    void runOverAnimals(Vehicle& vehicle, const glm::vec3& p, const glm::vec3& v, float speed, bool driven);
    void runOverPeople(Vehicle& vehicle, const glm::vec3& p, const glm::vec3& v, float speed, bool driven,
                       BodySpots* spots = nullptr);
    // The glass of a car hidden while the player drives it (restored exactly).
    void setCarGlassHidden(Vehicle& vehicle, bool hidden);
    void setVanDoorsOpen(Vehicle& vehicle, bool open);

    // ---- Bodies as cargo, the garbage press (vehicles/vehicle_cargo.cpp,
    // garbage_press.cpp) -------------------------------------------------------
    // The prompts at the back of a VAN, beside a pickup's box and at the garbage
    // truck's hopper while the player is on foot: true when it set the prompt
    // (it may consume the interact key).
    bool updateCargoInteraction(PlayerInput& input);
    // Loads a limp body into a VAN, pickup or the garbage truck's hopper; false,
    // silently, for anything else (a standing person, another vehicle type).
    bool loadBodyIntoVehicle(Vehicle& vehicle, Person* person);
    void placeBodyInCargo(Vehicle& vehicle, Person& person, int slot);
    // The VAN's and pickup's turn of the vehicle update: doors, falls, the scan
    // of the box, blood.
    void updateCargo(Vehicle& vehicle, float dt);
    // Stains the body model where a body touched it; true when a voxel changed.
    bool smearVehicleBlood(Vehicle& vehicle, const glm::vec3& point);
    void placeBodyInHopper(Vehicle& truck, Person& person, int slot);
    // A press cycle; false for a running press, a wreck or another vehicle.
    bool startPress(Vehicle& truck);
    // The garbage truck's turn of the vehicle update: the running press, its
    // crush ticks and the compaction at the end of the slide.
    void updateGarbageTruck(Vehicle& truck, float dt);
    void crushHopperTick(Vehicle& truck, const glm::mat4& toTruck, const glm::vec3& spray,
                         const glm::vec3& sprayDirection, const glm::vec3& truckVelocity);
    void compactHopper(Vehicle& truck, const glm::mat4& toTruck, const glm::vec3& spray,
                       const glm::vec3& sprayDirection, const glm::vec3& truckVelocity);
    // The driven tank (vehicles/tank_driving.cpp): keys, chase camera, turret,
    // cannon and the walls it grinds through; the first step of `updateCars`.
    void updateDrivenTank(float dt, PlayerInput& input);
    void fireTankCannon(Vehicle& tank);  // one shot; the caller checks the reload
    int crushAheadOfTank(const glm::mat4& hull);  // the cells removed this frame
    // The tanks' turrets and guns on their hulls (vehicles/world_vehicle_draw.cpp);
    // at the thermal picture's vehicle heat when `thermal`.
    void buildTankMeshes();
    void drawTanks(Renderer& renderer, bool thermal);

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
    // An explosion of `radius` that goes off after `delay` seconds (strength 1).
    void queueExplosion(const glm::vec3& point, float delay, float radius);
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
    // Takes every person out of the World at once (bodies, weapons, records).
    void removeAllPeople();

    // ---- HUD queries (world/world_hud_queries.cpp) --------------------------
    void weaponHudInfo(WeaponHud& out) const;
    // Empties the list, then every blip within `range` m (horizontally) of the player.
    void radarBlips(std::vector<RadarBlip>& out, float range) const;
    // Radar points of later features: the living dogs and wolves; then the
    // abomination, the gunship and the race's next checkpoint.
    void radarDogPoints(std::vector<RadarPoint>& out) const;
    void radarLatePoints(std::vector<RadarPoint>& out) const;
    // ---- Play HUD (ui/hud/): what it asks of later features (world_hooks.cpp until built)
    bool aboardSubmarine() const;      // submarines: a submarine is boarded
    bool flyingPlane() const;          // seaplane: the plane is flown
    std::string robotHelpText() const; // robot: the help line in robot form ("" until built)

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
    void throwFlashbang();                                  // grenades: the player's flashbang
    bool personIsUnaware(const Person& person) const;       // melee: may be taken down from behind
    int stealthKillCount() const;                           // melee
    // The run-over test's jeep and animals (vehicles and animals).
    Vehicle* spawnScriptJeep(const glm::vec3& point, float heading, int paint);  // the map build's spawnJeep
    Vehicle* spawnScriptCar(int type, const glm::vec3& point, float heading, int paint);  // the map build's spawnCar
    Vehicle* spawnScriptMotorbike(const glm::vec3& point, float heading);  // the map build's spawnMotorbike
    void enterVehicle(Vehicle& vehicle);                                                  // vehicles
    void setDriveOverride(float throttle, float steering, float handBrake, bool active);  // vehicles
    float drivenSpeedKmh() const;                                                         // vehicles
    // The anti-tank test's tank (vehicles).
    Vehicle* spawnTank(const glm::vec3& position, float heading);  // vehicles
    // ---- Support gadgets (modes/world_gadgets.cpp, fpv_drones.cpp, mortar.cpp) ----
    // The list a new game builds; the selected entry is `weapons.selectedGadget`.
    std::vector<std::unique_ptr<Gadget>> gadgets;
    bool gadgetWheelOpen = false;   // the gadget key held with the wheel shown
    int gadgetWheelHighlight = -1;  // the wheel sector under the cursor; -1 none
    bool gadgetWheelHeld = false;   // a hold of the gadget key is under way
    float gadgetWheelTime = 0.0f;   // s the key has been held
    glm::vec2 gadgetWheelCursor{0.0f};  // the pointer from the wheel's centre, mouse units
    Gadget* currentGadget() const;  // the selected entry; null when the list is empty
    void selectGadget(int index);   // unless the current gadget is launched
    bool canUseGadgets() const;     // nothing in the way and the mode allows support now
    // The fixed camera as a gadget or a vehicle drives it; off restores 40 degrees
    // and the world's up, whatever is passed.
    void setCameraOverride(bool on, const glm::vec3& eye, const glm::vec3& target, float fov, const glm::vec3& up);
    // One of the player's fragmentation grenades let go at `point` (the grenade drone).
    void dropGrenade(const glm::vec3& point, const glm::vec3& velocity, float fuse);
    // ---- Drone mission (modes/drone_mission.cpp, drone_mission_threats.cpp, drone_mission_view.cpp)
    DroneMission droneMission;
    // An explosive barrel standing on the ground under the point.
    void placeBarrel(const glm::vec3& point);
    // A radio line of the mission; an unforced one is dropped while the radio talks.
    void droneRadio(const char* line, bool force);
    // Sets the outcome once (1 success, 2 failure), the score and the statistics.
    void endDroneMission(int outcome, const char* reason);
    void updateDroneOrbit(float dt);
    void droneFire(int weapon);
    void updateDroneProjectiles(float dt);
    void droneImpact(const DroneProjectile& projectile);
    // The flares, the enemy missile, the head count, the bursts and the runners
    // line of a frame; false when the drone went down and the frame stops.
    bool updateDroneThreats(float dt);
    void droneHeadCount();
    // The mission's title, reason and rows on the results screen.
    void droneMissionResults(Results& results) const;
    // The shots in flight and the enemy missile as glowing line boxes.
    void drawDroneProjectiles(std::vector<ModelInstance>& instances) const;
    // The person under the aim; false when none (or the mission is over).
    bool droneTargetMarker(DroneTargetMarker& out) const;
    // What the drone scripts read and set of the mission: the n-th living hostile
    // still in the World ((0, 0, 0) when fewer), the orbit centre, the fuel, the
    // enemy missile launched after that many seconds, the drone's own missiles in
    // flight and the shortest time one still needs to land (-1 when none flies).
    glm::vec3 droneHostilePosition(int n) const;
    void setDroneOrbitCenter(float x, float z);
    void setDroneFuel(float seconds);
    void armDroneMissileThreat(float seconds);
    int droneMissilesInFlight() const;
    float droneMissileTimeToImpact() const;
    // Heat 0..1 of an object in the thermal picture.
    float thermalHeat(const VoxelObject& object) const;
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

    // ---- Four-legged animals (animals/world_animals.cpp) -------------------------
    // A new animal of the species standing on the ground below the point, facing
    // the heading; appended to `animals.list` and owned there.
    Quadruped* spawnQuadruped(const QuadSpecies& species, const glm::vec3& point, float heading);
    // The animals in the list, or only those not dead.
    int countQuadrupeds(bool livingOnly) const;
    // Whether the animal is still in the list.
    bool hasQuadruped(const Quadruped* animal) const;
    // The position of the nearest animal that still has a part; false when none.
    bool nearestQuadrupedPosition(const glm::vec3& from, glm::vec3& out) const;
    // Once per animal: books the player's kill unless god mode, a dead player or
    // another animal's bite within 12 s forbids it.
    void onQuadrupedDeath(Quadruped& animal);
    // An animal's bite or charge on a living person with parts.
    void animalBitesPerson(Person& person, const glm::vec3& direction, float damage, float strength);

    // ---- Wildlife, dogs and wolves, riding (animals/world_wildlife.cpp,
    // animals/world_dogs.cpp, animals/world_riding.cpp) ---------------------------
    // Places up to `count` animals of the species in herds of herdMin..herdMax,
    // no nearer the player than `minDistance`; returns how many were placed.
    int spawnHerds(const QuadSpecies& species, int count, int herdMin, int herdMax, float minDistance);
    void placeWildlife();
    void placeWolfDen();
    // Every fleeing animal sets the others within 14 m fleeing from its threat.
    void spreadFlight();
    // A dog or wolf facing the player: its record (the last of `animals.dogs`,
    // valid until the list changes), or null when the animal could not be made.
    Dog* spawnDog(const glm::vec3& point, bool wolf);
    int countDogs(bool livingOnly) const;
    bool dogPosition(int index, glm::vec3& out) const;
    void registerDogDeath(Dog& dog);
    void clearDogs();
    // The living dog whose chest part's body that is, its part not destroyed.
    const Dog* livingDogByChest(BodyId chest) const;
    void mountQuadruped(Quadruped* animal);
    void dismountQuadruped(bool thrown);
    // People in front of the animal knocked down; rider null for the player's horse.
    void trampleWithQuadruped(Quadruped& animal, Person* rider);
    // A person of that kind (team > 0: of that battle side) on a new horse.
    Person* spawnRider(const glm::vec3& position, int personKind, int team);
    // Birds the scripts read; the flocks come later (none yet).
    int countBirds(bool flying) const;
    bool firstFlockPosition(glm::vec3& out) const;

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

    // ---- God mode (god/world_god_mode.cpp, god/world_god_powers.cpp; state god/GodModeState.h)
    // On: the camera 5 m behind and 3.5 m above the player's eye, eight civilians
    // around the point 4 m ahead. Off: the fixed camera off. Either way the held
    // tools are let go and the lists emptied.
    void setGodMode(bool on);
    // The held tools let go and the tools' lists emptied, god mode left as it is
    // (the switch and the drone mission's start).
    void resetGodTools();
    int selectedGodTool() const;
    void selectGodTool(int index);
    void selectGodCategory(int category);
    int godCategory() const { return god.category; }
    // The unit direction through a cursor point in normalised device coordinates.
    glm::vec3 godPickRay(const glm::vec2& ndc) const;
    void addCinemaKeyframe();
    void clearCinemaKeyframes();
    void toggleCinemaPlayback();
    void toggleGodOrbit();
    // Moves the camera along the orbit or the cinema path; false when neither runs.
    bool driveCinemaCamera(float dt);
    float cinemaProgress() const;
    int cinemaKeyframeCount() const { return int(god.cinemaKeys.size()); }
    bool isCinemaPlaying() const { return god.cinemaPlaying; }
    // The selected power of categories 1 to 5 along the ray from the god camera.
    void useGodPower(const glm::vec3& origin, const glm::vec3& dir);
    void strikeLightning(const glm::vec3& point);
    int trapCount() const { return int(god.traps.size()); }
    int countEnraged() const;
    int electrocutedCount() const { return int(god.shockedPeople.size()); }
    // Sub-step parts of the god tools: the fury and the people shocked by lightning.
    void updateFuriousPeople(float dt);
    void stepShockedPeople(float dt);
    // The hands, ropes, traps and chainsaw (world_hooks.cpp until built).
    void releaseGodHand(int hand, bool throwIt);
    void godGrab(int hand, const glm::vec3& origin, const glm::vec3& dir);
    void godHangOrNail(const glm::vec3& origin, const glm::vec3& dir, int mode);
    void startGodTether(const glm::vec3& origin, const glm::vec3& dir);
    void attachTether();
    void stepGodTraps(float dt);
    void updateGodChainsaw(float dt);
    void stepGodHand(int hand, float dt);
    void stepRopeTies(float dt);
    // The rest of the hands, ropes, traps and chainsaw (god/world_god_hands.cpp,
    // god/world_god_ropes.cpp, god/world_god_chainsaw.cpp, god/world_ragdoll_slams.cpp).
    void slamSplat(Person& person, int part, const RayHit& hit, float impactSpeed, const glm::vec3& direction,
                   bool full);
    bool findRopeTieOn(const Person* person) const;
    int maxRopesOnOnePerson() const;
    int ropeCount() const { return int(god.ropeTies.size()); }
    float godStretchTension() const;
    int godHandsInUse() const;
    void drawGodTools(std::vector<ModelInstance>& out);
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

    // ---- Game modes and the run's results (modes/world_game_mode.cpp) -------
    // The running mode (null: the sandbox) and the run the results sum up.
    ModeRun modeRun;
    GameMode* gameMode() const { return modeRun.mode.get(); }
    // The status blocks: the running mode's own when it is of that kind, else a
    // read-only default block whose `active` is false. Writes go through
    // `waveStatusOrNull` or the running mode.
    const WaveStatus& waveStatus() const;
    const RaidStatus& raidStatus() const;
    const NightStatus& nightStatus() const;
    const EvacStatus& evacStatus() const;
    WaveStatus* waveStatusOrNull();
    // Test hooks: one timer of the running mode; nothing while that mode does not run.
    void setEvacCountdown(float seconds);
    void setNightHours(float hours);
    void setRaidTimer(float seconds);
    // The statistic's value at the end of the run less its value at the start.
    double runStatDelta(std::string_view name) const;
    // False (the record untouched) while the run is not over; else fills it.
    bool buildResults(Results& results);
    void setResultsChoice(int choice) { modeRun.resultsChoice = choice; }
    int resultsChoice() const { return modeRun.resultsChoice; }
    void setShopOpen(bool open) { modeRun.shopOpen = open; }
    bool shopIsOpen() const { return modeRun.shopOpen; }
    StatsStore& stats() { return feedback.stats; }
    Environment& environment() { return scenario.environment; }
    const std::vector<RoomRect>& rooms() const { return indoor.roomLayout.rooms; }

    // ---- Pickups and props (modes/world_pickups.cpp) ------------------------
    // A weapon lying in the world, tossed up; an ammunition crate, tossed up;
    // the player takes one of them; the level reset's removal of both.
    void dropWeaponPickup(int weaponId, const glm::vec3& point);
    VoxelObject* dropAmmoCrate(const glm::vec3& point);
    void pickUpObject(VoxelObject& object);
    void removePickups();

    // ---- Services of the modes, menus and tests (modes/world_mode_services.cpp)
    void addBarricades(int count, int cap);
    void addGrenades(int count, int cap);  // unlimited grenades stay unlimited
    void addFrameLight(const glm::vec3& position, const glm::vec3& colour, float radius);
    void teleportPlayer(const glm::vec3& point);
    void leaveAllVehicles();
    void fullHeal();
    void setSpawnPoint(const glm::vec3& point) { scenario.spawnPoint = point; }
    void extendSlowMotion(float seconds);
    // The arena crowd: excitement raised by `amount` to at least `floor` (at most
    // 1); a cheer at `volume` (below 0: from the excitement), forced or when due.
    void exciteCrowd(float amount, float floor, float volume, bool forced);
    float crowdExcitement() const { return indoor.crowdExcitement; }
    // Dogs of the waves: false when no dog could be made.
    bool spawnWaveDog(const glm::vec3& point);
    int countWaveDogs() const;
    // Each living wave dog's position and own timer go to the test; a dog it
    // answers true for loses its wave mark. Returns how many did.
    int takeWaveDogsWhere(const std::function<bool(const glm::vec3&, float&)>& test);
    int removeCorpsesOlderThan(float seconds);
    int removeOldLooseObjects(float seconds);
    void setEvacHelicopter(bool visible, const glm::vec3& position, const glm::vec3& target, float dt);
    // Each lamp circuit on with the probability (one draw per circuit).
    void randomizeLights(float probability);
    // The number-key loadout file; false when it cannot be written.
    bool saveLoadout(const std::string& path) const;
    // The living person nearest to the player, or null; the trigger a script holds.
    Person* nearestPersonToPlayer();
    bool& scriptTriggerHeld() { return selfTest.autoFire; }
    // The squad's three weapons chosen in the menu, read by the raid's loadout.
    void setRaidOptions(int first, int second, int third);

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
    const Mesh& heldWeaponMesh();
    // A weapon model's mesh, built here when it was asked for since its last build.
    const Mesh& weaponModelMesh(int weaponId);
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
    void damageVehicle(Vehicle& vehicle, float amount, bool direct = false);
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

    // ---- Weather (world/world_weather.cpp) -----------------------------------
    // The frame's step is `updateWeather`; these are its parts. A strike 25 to
    // 90 m from the listener, with its bolt, flash, light and thunder to come.
    void strikeWeatherLightning(const glm::vec3& listener);
    // Snow falls when there is more snow than rain; the drops wanted now.
    bool weatherSnowMode() const;
    int weatherDropTarget() const;
    // dt > 0 moves the drops around `centre`; dt <= 0 builds their instances.
    void updateWeatherParticles(float dt, const glm::vec3& centre);
    void placeWeatherDrop(WeatherDrop& drop, const glm::vec3& centre, float low, float span, bool snow);

    // ---- Environment panel (ui/hud/EnvironmentPanel.cpp) ---------------------
    // One frame of the side panel (N) that changes the hour, the weather and the
    // ambient sound live; the shell calls it after the render while it is open.
    // A wind change reaches the particles at the weather's next step.
    void drawEnvironmentPanel();

    // ---- Birds (animals/world_birds.cpp) -------------------------------------
    // One try at settling a new flock 15 m or more from the player; false when
    // the spot fell outside the map or over water.
    bool trySpawnBirdFlock();
    // The boxes of every bird, into `birds.instances`.
    void buildBirdInstances();

    // ---- Street lamps (world/world_street_lamps.cpp) -------------------------
    // Index of the first lamp in list order within `reach` of the segment, -1 none.
    int firstStreetLampNear(const glm::vec3& from, const glm::vec3& to, float reach) const;

    // ---- Services (set up and shut down in world_setup.cpp) ----------------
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
    // Each record's header is in its feature's folder (the includes above).
    WorldOptions options;
    SelfTestState selfTest;
    ScenarioState scenario;
    OpenWorldState openWorld;  // the streamed maps' sites, traffic and street life
    WeatherState weather;
    IndoorMapState indoor;  // rooms, lights, doors and the arena of the close-quarters maps
    PeopleState people;
    BalancerList balancers;
    AnimalList animals;
    BirdState birds;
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
    // ---- Robot form (robot/world_robot*.cpp) ---------------------------------
    bool robotMode = false;
    RobotState robot;  // hands, moves, walker, transformation and model
    // On: the robot's heavy character takes the player's place; off: the
    // player's own comes back at the robot's feet. Twice the same does nothing.
    void setRobotMode(bool on);
    void setRobotSkin(int skin);  // clamped to 0..2; rebuilds the model in robot form
    int robotGrabState() const;   // 3 carrying an object, 2 both hands, 1 one, 0 none
    bool robotHoldsTwo() const;   // both hands hold, not the same person
    // The kick key's rule: fold in robot shape (not while falling fast), unfold
    // in car shape; ignored while transforming or dead. True when one started.
    bool startRobotTransform();
    void updateRobotTransform(float dt);
    void robotTransformBurst(const glm::vec3& point);
    void updateRobotPose(float dt);  // the walker: all 16 parts from the character
    void buildRobotModel();          // the 16 part meshes of the current skin
    void appendRobotGlow(std::vector<ModelInstance>& instances) const;  // eyes, core, lights
    // The effect of a timed move at its fire time (the robot-moves feature).
    void fireRobotMove(RobotAction action);
    void robotLandingImpact(float fallSpeed);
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

    // ---- Streamed maps' population (modes/world_streamed_maps.cpp,
    // modes/world_street_life.cpp) ---------------------------------------------
    // Every frame, on their maps only: the ring follows the player and, when the
    // timer runs out, a population pass fills the land near him and sweeps it.
    void streamMetro(float h);
    void streamOpenDesert(float h);
    // The city's errands (a step of the pass); a background line (false when the
    // gate, the distance or the voice refuses it); the food stall, every frame
    // with the player's input, which may consume the interact key.
    void updateCityErrands(float dt);
    bool sayBackgroundLine(Person* person, const char* cue);
    void updateFoodStand(PlayerInput& input);

private:
    // ---- Set-up and scenario helpers (world_setup.cpp, world_render.cpp,
    //      world_scenario.cpp, terrain/world_maps.cpp) ---------------------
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

    // ---- Buildings that fall (destruction/world_loose_terrain.cpp, world_structures.cpp)
    // No game mode (nor a test standing in for one) forbids collapse.
    bool collapseAllowed() const;
    // The containment, structure box, merge and append steps of a re-check.
    void queueStructureRegion(const VoxelList& cells, bool playerCaused);
    using PieceBody = ::PieceBody;      // destruction/Structures.h
    VoxelObject* addTerrainPiece(VoxelObjectPtr object, const glm::vec3& centre, const PieceBody& body);
    void startStructureJobs(float h);
    void collectStructureJobs();
    void fracturePendingCollapses(float h);

    // ---- Frame helpers (world_update.cpp, world_substep.cpp) ---------------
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
    void clearRobotHands();
    void startGameMode(int mapKind, bool wave);
    void makeScenarioGadgets();
    void drawGadgets(std::vector<ModelInstance>& out) const;  // gadgets: every gadget's boxes
    void snapshotSessionStats();
    bool waveGameActive() const;
    void removeAllVehicles();
    void clearTurretsDogsAndShredders();
    void clearMeteorsAndBarricades();
    void clearPlacedBarricades();
    void clearQuadrupeds();
    void clearBalancers();
    void removeDoors(bool removeHinges);
    void clearTerrainChunks();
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
    void updateGadgets(float h, PlayerInput& input);
    bool gameModeAllowsRespawn() const;
    void updatePlayerHealth(float h, PlayerInput& input);
    void updatePickups(float h);
    void handleWeaponChoiceAndSpawnKeys(float h, PlayerInput& input);
    void updateDriving(float h, PlayerInput& input);  // consumes the on-foot keys and the horn
    void updateBoatRide(float h, const PlayerInput& input);
    void updateSubmarineControls(float h, const PlayerInput& input);
    void updatePlaneControls(float h, const PlayerInput& input);
    void updateFish(float h);
    void updateCars(float h, PlayerInput& input);
    void updateRiding(float h, PlayerInput& input);  // may use the jump and interact keys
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
    void updateBoatInteraction(PlayerInput& input);
    void updateSubmarineBoarding(PlayerInput& input);
    void updateCockpit(PlayerInput& input);
    bool lightSwitchLit(const BodyTag& tag) const;
    void flipLightSwitch(const BodyTag& tag, bool lit);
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
