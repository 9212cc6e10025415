// World: the one object that holds a running map and everything in it.
//
// Main builds one World for the whole run, hands it the sound engine, calls
// `init` once and reuses it for every scenario. There is no player object: the
// player's state is the `player`, `weapons` and `view` records.
//
// This header is the game's table of contents. The members are grouped by
// feature, each group under one banner naming the files that implement it, in
// the order of the frame: set-up, scenario, map and game modes, the frame itself,
// people and animals, the player, vehicles, the weapon side, destruction and the
// world's effects, the view and the render walk, feedback and the HUD, then the
// god, editor, drone and robot modes. The state closes the class: the services and
// one named record per feature, each record's header in its feature's folder
// (included below). A new feature adds its record header in its folder, one
// include here, its members under its own banner and its step in
// world_update.cpp or world_substep.cpp.
//
// Records refer to each other through `Ref<T>` (world/RecordRef.h) and to
// physics bodies through `BodyId`, so no reference outlives its target.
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
#include "world/ShopItems.h"              // the wave shop's item count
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

class World {
public:
    // Names the declarations below use.
    // A drivable car, motorbike or tank (vehicles/VehicleRecord.h).
    using Vehicle = VehicleRecord;
    using Rocket = ::Rocket;            // weapons/RocketRecords.h
    using RocketState = ::RocketState;
    using PieceBody = ::PieceBody;      // destruction/Structures.h

    // ---- Life (world/World.cpp, world_setup.cpp, world_settings.cpp, world_models.cpp)
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Main's order: setAudio, init, applySettings on every options change, the frames, saveStats, shutdown.
    void setAudio(Audio* engine) { audio = engine; }
    // Physics, shared meshes, the ragdoll table, view points, loadout, character and the first map. Once.
    bool init(Renderer& renderer);
    // Copies the user's options into the World; also sets the text language.
    void applySettings(const Settings& settings);
    void stopLoopingSounds();
    // Releases every body, constraint, the character and the meshes, then physics; a second call does nothing.
    void shutdown();
    void saveStats();
    void setMenuOverWorld(bool on) { scenario.menuOverWorld = on; }
    bool isDynamicBody(BodyId id) const;
    // The mutator bits; setting them also sets gravity, blood and the buildings' strength.
    uint32_t mutators() const { return options.mutators; }
    void setMutators(uint32_t mask);
private:
    void buildRagdollFilter();
    void buildWeaponViewGeometry();
    void rebuildWeaponModels();
    void removeObjectsAndMapBodies();
    void applyMutators();
    void buildToolModels(Renderer& renderer);
    VoxelModel buildWeaponTypeModel(int weaponId) const;
    std::span<const RagdollPartBox> ragdollSkeleton() const;
    void releaseToolMeshes();
public:
    // ---- Scenario start and level reset (world/world_scenario.cpp) ----------
    // A new scenario (game mode, gadgets, tools) on a rebuilt level.
    void newGame(int mapKind, bool wave);
    // Empties the level and rebuilds the map of the same kind; mode, gadgets and map kind stay.
    void resetLevel();
    void resetLoadout(bool restricted);
    // The scene behind the main menu (map kind 0, a few zombies and civilians) and its director.
    void loadMenuScene();
    void updateMenuScene(float dt);
    // The map kind's time of day and weather, unless the player keeps them.
    void setMapEnvironment();
private:
    void applyLoadout(const Loadout& loadout);
    void resetTools();
public:
    // ---- Map build (terrain/world_maps.cpp, the builders terrain/*_map.cpp, world_doors.cpp)
    // The trench and war modes' own battlefields: seed, grid from the mode's layout, every chunk.
    void buildTrenchMap(TrenchLayout& layout);
    void buildWarMap(WarLayout& layout);
    // Drops the previous map and builds the one of `mapKind` (or the mode's), then boxes, lakes, weather, start.
    void generateMap();
    void setupHills();
    void setupDemolition();
    void setupCqb();
    void hangDoors();
    void glazeWindows(const std::vector<OpeningBox>& boxes);
    void furnishHospital();
    void setupArena();
private:
    void dropMapState();
    void placePlayerAtStart();
    void removeDoors(bool removeHinges);
    void removeLampsAndSwitches();
    void clearArenaCrowd();
    void resetFuelPumps();
    void clearArenaPoints();
    void setupForest();
    void setupUrbanBlock();
    void setupVillage();
    float navFloorLevel() const;
    void updateDoors(float h);
public:
    // ---- Terrain and ground (terrain/world_terrain.cpp, world_environment.cpp, world_water.cpp, world_navgrid.cpp)
    Environment& environment() { return scenario.environment; }
    void buildNavGrid();
    // Weather and ground, clamped to 0..1 (NaN counts as 0).
    void setSnowCover(float amount);
    void setWetness(float amount);
    void triggerLightning();  // lightning at the weather's next update, even without a storm
    // Room n: corners (x, z of the rectangle, y the floor) and centre; false when there is no room n.
    bool roomBounds(int n, glm::vec3& centre, glm::vec3& min, glm::vec3& max) const;
private:
    void clearTerrainChunks();
    void uploadStaticInstances();
    int terrainEditCounter() const;
    bool isStreamedMap() const;
    void updateTerrainChunks();
    float groundBelow(const glm::vec3& point) const;
    float groundHeightAt(float x, float z) const;
    uint8_t terrainMaterialAt(const glm::vec3& point) const;
    float daylight() const;
    glm::vec3 sunDirection() const;
    float wetness() const;
    void fillRenderEnv(RenderEnv& env, float flash) const;
    void drawTerrain(Renderer& renderer, const glm::mat4& viewProj, bool shadowPass, const glm::vec3& point);
    void drawWater(Renderer& renderer, const CameraView& camera);
public:
    // ---- Game modes and results (modes/world_game_mode.cpp, world_race.cpp, world_raid.cpp)
    bool gameModeAllowsEnemyMoves() const;  // true with no mode running, else GameMode::allowsEnemyMoves
    std::vector<Person*> peopleWithRaidTag(int tag) const;  // 1 suspects, 2 bystanders
    bool waveModeIndoors() const;
    bool isZombieMode() const;  // the current game mode plays zombies (false without a mode)
    GameMode* gameMode() const { return modeRun.mode.get(); }
    // The running mode's status block of that kind, else a read-only inactive default; writes go through
    // `waveStatusOrNull` or the running mode.
    const WaveStatus& waveStatus() const;
    const RaidStatus& raidStatus() const;
    const NightStatus& nightStatus() const;
    const EvacStatus& evacStatus() const;
    WaveStatus* waveStatusOrNull();
    // Test hooks: one timer of the running mode; nothing while that mode does not run.
    void setEvacWait(float seconds);
    void setNightHours(float hours);
    void setRaidExecutionTimer(float seconds);
    // The statistic's value at the end of the run less its value at the start.
    double runStatDelta(std::string_view name) const;
    // False (the record untouched) while the run is not over; else fills it.
    bool buildResults(Results& results);
    void setResultsChoice(int choice) { modeRun.restartRequested = choice; }
    int resultsChoice() const { return modeRun.restartRequested; }
    void setShopOpen(bool open) { modeRun.shopOpen = open; }
    bool shopIsOpen() const { return modeRun.shopOpen; }
    float gameModeCraterScale() const;
    bool gameModeAllowsSupport() const;
    bool evacuationRunning() const;
    void addWaveScore(int points);
private:
    void startGameMode(int mapKind, bool wave);
    void snapshotSessionStats();
    bool waveGameActive() const;
    void adjustEnvironmentByMode(Environment& environment);
    bool gameModeAllowsCollapse() const;
    void resetRace();
    bool gameModeBuildsOwnMap() const;
    void gameModeSetup();
    bool gameModeRunning() const;
    void gameModePreUpdate(PlayerInput& input);
    void updateGameOver(float h);
    bool gameModeAllowsRespawn() const;
    void gameModeUpdate(float h);
    bool gameModeIsOver() const;
    void updateRace(float h);
    void drawRaceCheckpoints(Renderer& renderer);
    bool waveShopPause() const;
    bool raidRunning() const;
public:
    // ---- Services of modes, menus, tests; pickups (modes/world_mode_services.cpp, world_pickups.cpp)
    // A weapon or an ammunition crate tossed up; the player takes one; the level reset removes them.
    void dropWeaponPickup(int weaponId, const glm::vec3& point);
    VoxelObject* dropAmmoCrate(const glm::vec3& point);
    void pickUpObject(VoxelObject& object);
    void removePickups();
    void addBarricades(int count, int cap);
    void addGrenades(int count, int cap);  // unlimited grenades stay unlimited
    void addFrameLight(const glm::vec3& position, const glm::vec3& colour, float radius);
    void teleportPlayer(const glm::vec3& point);
    void fullHeal();
    void setSpawnPoint(const glm::vec3& point) { scenario.spawnPoint = point; }
    void extendSlowMotion(float seconds);
    // The arena crowd: excitement raised to at least `floor`; a cheer at `volume` (below 0: from the excitement).
    void exciteCrowd(float amount, float floor, float volume, bool forced);
    float crowdExcitement() const { return indoor.crowdExcitement; }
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
    // A script fails its run: the first reason is kept; the runner prints it and the program exits with 1.
    void failScenario(const std::string& reason) {
        if (selfTest.failure.empty()) selfTest.failure = reason.empty() ? std::string("(sin motivo)") : reason;
    }
    const std::string& scenarioFailure() const { return selfTest.failure; }
    // A prop placed as an object at the point, facing the player; an object placed resting with a body.
    VoxelObject* spawnVoxelModel(const PropAsset& asset, const glm::vec3& point);
    VoxelObject* placeObject(VoxelObjectPtr object, const glm::vec3& point, float heading, float mass);

    // ---- Streamed maps' population (modes/world_streamed_maps.cpp, world_street_life.cpp)
    // Every frame on their maps: the ring follows the player; a population pass fills and sweeps the land.
    void streamMetro(float h);
    void streamOpenDesert(float h);
    // The city's errands, a background line (false when refused), the food stall (may take the interact key).
    void updateCityErrands(float dt);
    bool sayBackgroundLine(Person* person, const char* cue);
    void updateFoodStand(PlayerInput& input);
private:
    void setupMetro();
    void setupOpenDesert();
public:
    // ---- Frame and fixed sub-step (world/world_update.cpp, world_substep.cpp)
    // A point light that fades out over `life` seconds; the newest 25 are kept.
    void addLight(const glm::vec3& position, const glm::vec3& colour, float radius, float life);
    // One displayed frame: its steps with h = min(dt, 0.1), up to four fixed sub-steps, streaming and meshes.
    void update(float dt, const PlayerInput& input);
    void tick(float dt, const PlayerInput& input);
    float subStepScale() const;  // the sub-steps' time scale now (1 unless time is slowed)
    // Where the player aims: the bullet camera's, the driven tank's, else the view's direction.
    glm::vec3 aimDirection() const;
private:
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
    void stepPeopleTimed(float dt);
public:
    // ---- People (people/world_people.cpp, world_spawning.cpp, person_*.cpp, world_laser_sights.cpp, world_held_*)
    // The n-th person from the end of the list (0 the newest), or null.
    Person* personFromEnd(int n);
    // Whether a held person is still one of the World's (a removed or swept one reads as gone).
    bool hasPerson(const Ref<Person>& person) const;
    // Where the body of that part is; the origin without a person or a body for the part.
    glm::vec3 bodyPartPosition(const Person* person, int part) const;
    // Spawning on the ground below the point, by preset, side, zombie kind; each appends to `people.list`.
    Person* spawnPersonAs(const glm::vec3& point, int preset);
    // A fighter of a battle side; side 1 joins the squad and holds its point.
    Person* spawnTeamPerson(const glm::vec3& point, int preset, int side, int weapon);
    void setSpawnOutfit(int mode, const Outfit* outfit, bool keepSkin);
    void applySpawnOutfit(PersonLook& look);
    Person* spawnJuggernaut(const glm::vec3& point);
    // A pale zombie in hospital clothes on the floor below the point.
    Person* spawnPatient(const glm::vec3& point);
    Person* spawnShielder(const glm::vec3& point);
    void removeAllPeople();  // takes every person out of the World at once (bodies, weapons, records)
    void spawnSwatTeam(const glm::vec3& point);
    // Frees the bodies and marks the person; the end-of-frame sweep deletes it and every Ref reads null.
    void removePerson(int index);
    void removePerson(Person& person);
    void purgeRemovedPeople();  // the sweep: deletes marked people, keeping the order of the others
    // The body is a part of a living person (the bullet camera follows those).
    bool isLivingPersonPart(BodyId id) const;
    // A sound at a point through the World's audio; nothing without one.
    void playSound(Sfx id, const glm::vec3& point, float volume, float jitter);
    // A loud noise: birds and animals scatter; every living person within the radius learns where the player is.
    void emitNoise(const glm::vec3& point, float radius);
    void screamerCall(Person& screamer, const glm::vec3& mouth);
    // What the scripts read of people: part `part` of the n-th living person, the n-th living person.
    bool personPartPosition(int n, int part, glm::vec3& position) const;
    bool livingPersonPosition(int n, glm::vec3& position) const;
    // The attached part of a living person nearest to the eye (false when none).
    bool nearestLivingPartPosition(int part, glm::vec3& position) const;
    bool isPersonAlive(const Person* person) const;
    // Stuns the person and gives every part that velocity; nothing for a person no longer in the World.
    void pushPerson(Person* person, const glm::vec3& velocity);
    // Parts 1 to 13 no longer attached; blood in litres.
    int personLostParts(const Person* person) const;
    float personBloodLitres(const Person* person) const;
    glm::vec3 personPosition(const Person* person) const;
    int personPoseState(const Person* person) const;
    float personTone(const Person* person) const;
    // Nothing but smoke-free air between the points, the person's own body ignored.
    bool personHasLineOfSight(const Person* person, const glm::vec3& from, const glm::vec3& to) const;
    // `Person::bodyPosition` of the newest person (the origin without one); it walks to (x, z) for 30 s.
    glm::vec3 newestPersonPosition() const;
    void sendNewestPersonTo(float x, float z);
    int livingPeopleCount() const;
    // A person at the point (a free spot when none), or null.
    Person* spawnPerson(bool zombie, std::optional<glm::vec3> point, bool soldier, int zombieType, int role);
    // A kill at once; a person's swimming, blocked probe, speed and standing (down is state 1).
    void killPerson(Person* person);
    bool personSwimming(const Person* person) const;
    bool personBlocked(const Person* person) const;
    float personSpeed(const Person* person) const;
    bool personStanding(const Person* person) const;
    void updateHeldShields(float dt);
private:
    bool listsPerson(const Person* person) const;  // the record is one of the people and not removed
    void spawnMenuScenePerson(const glm::vec3& position, bool zombie, int kind);
    void killPendingPerson(Person& person);
    void stepPeople(float dt, const glm::vec3& eye);
    void liftFloatingDead(float dt);
    void peopleBodies(std::vector<PersonBodyState>& out) const;
    void setPersonWading(int index, bool inWater, const glm::vec2& lastRipple);
    void peopleLaserSights(std::vector<LaserSightSource>& out) const;
public:
    // ---- Voices (world/world_voices.cpp, people/person_voice.cpp) -----------
    // The speaker may start a line of that priority now: within 35 m of the eye, not below its own line,
    // a slot of five free or held by a less important line (then dropped).
    bool reserveVoice(const Person* speaker, const glm::vec3& position, int priority);
    // Books a slot; with five booked the least important one goes.
    void bookVoice(Person* speaker, float endTime, int priority);
    void forgetVoiceSpeaker(const Person& speaker);
    // Fades the person's tracked sound (when there is one) and forgets its slots.
    void silencePerson(Person& person, int handle, float fade);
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
private:
    void clearVoiceSlots();
public:
    // ---- Navigation, rooms, cover (world/world_navigation.cpp, world_distance_field.cpp, world_placement.cpp)
    // Moves the character to `position`, velocities cleared, looking at `target`; the new pitch.
    float placePlayerLookingAt(const glm::vec3& position, const glm::vec3& target);
    // Keeps a walkable cell, else the first walkable one in the three rings around it.
    bool snapToWalkable(int32_t& cx, int32_t& cz) const;
    // A breadth-first route over the grid: the cell centres after the start's to the goal's; false when none.
    bool findPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec2>& path) const;
    // The unit step (x, z) toward the player; straight at him off the field; zero on top of him.
    glm::vec2 pathDirectionToPlayer(const glm::vec3& point) const;
    // A spot behind an obstacle box out of the threat's sight, nearest the mover.
    bool findCover(const glm::vec3& mover, const glm::vec3& threat, glm::vec3& spot) const;
    bool obstacleBoxAt(const glm::vec3& point, ObstacleBox& box) const;
    // The door leaf within 1 m ahead of the point along the direction, or null.
    VoxelObject* findDoorAt(const glm::vec3& point, const glm::vec3& direction) const;
    bool navCellOpen(const glm::vec3& point) const;  // the point's grid cell is open (true without a grid)
    glm::vec3& copyViewDirection(glm::vec3& out) const;
    void clearRooms();
    bool roomHasThreat(int room) const;
    bool isThreat(const Person& person) const;
    bool isTurretTarget(const Person& person) const;
    // The walkable surface `distance` ahead of the eye (true), or 4 m ahead at the character's height.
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
    // The room that holds the point (x, z, edges included), -1 when none.
    int roomAt(const glm::vec3& point) const;
    const std::vector<RoomRect>& rooms() const { return indoor.roomLayout.rooms; }
private:
    void updatePlayerDistanceField();
public:
    // ---- Shout and squad (world/world_squad_orders.cpp, people/person_squad.cpp)
    // The shout, an order (0 follow, 1 hold, else clear the room ahead) and the shout's cooldown.
    void ageShoutCooldown(float h);
    void shout();
    void orderSquad(int order);
    // Every living member to a spot in the room (-1 none) or around the point, along a path.
    void squadClearRoom(int room, const glm::vec3& point);
    // The player's own squad (not the battle sides' allies), dead ones included.
    std::vector<Person*> squadMembers() const;
    // The nearest threat within the range the member sees (head or body).
    Person* findSquadTarget(const Person& member, const glm::vec3& eye, float range) const;
    // The nearest tied hostage in sight (on raids also a surrendered or unconscious hostile), claimed.
    Person* findSquadTask(Person& member, const glm::vec3& eye, float range);
    // The member's "drop"/"ground": the target may give up, or taunt back.
    void warnTarget(Person& member, Person& target);
    // Every living member clearing the member's room follows again; "clear".
    void roomCleared(Person& member);
private:
    void reportFallenSquadMembers();
public:
    // ---- Police and arrests (people/world_police.cpp, person_arrests.cpp) ---
    // The interaction prompt cuffs and frees through these.
    void freeHostage(Person& person);
    void arrestPerson(Person& person);
    // Off the city maps (kinds 10 and 19) and in the menu scene the police do nothing. A crime joins the
    // last one when it continues within 4 s; people around it witness it.
    void reportCrime(const glm::vec3& point, float severity, bool continuing);
    void raiseWanted(float amount);  // negative lowers
    void addGunfireNoise(float amount);
    int wantedStars() const;
    // An officer on the ground at the point with loadout 0 pistol, 1 shotgun, 2 rifle.
    Person* spawnPoliceOfficer(const glm::vec3& point, int loadout);
    bool policeMapActive() const;
    void updatePolice(float h);

    // ---- The undead and the boss (people/world_undead.cpp, world_abomination.cpp)
    void spitAcid(const glm::vec3& from, const glm::vec3& to);
    void blastBoss(const glm::vec3& point, float radius);
    void shotHitsBoss(VoxelObject& object, const WeaponStats& weapon);
    // A corpse may rise now on a zombie map (the map test aside); once a frame the ones that may, do.
    bool mayRise(const Person& person) const;
    void updateZombieRise(float h);
    // Once a second: past 30 corpses (dead, with parts, not in cargo) the oldest deaths are removed.
    void limitCorpses();
    void resetBoss();  // the boss record back to its inactive defaults (the body is left alone)
    bool spawnAbomination(const glm::vec3& point);  // false when a boss is active or in the menu scene
    void drawAbomination(Renderer& renderer);
    float abominationHealthFraction() const;  // the health bar 0..1; 0 without a boss or its body
    bool abominationAlive() const { return abomination.active && !abomination.dying; }
    void landAbominationSlam();  // the slam's hit at 0.7 s into it, and the boss's death
    void killAbomination();
    glm::vec3 abominationPosition() const { return abomination.position; }
    // Counts the scripts print: corpses risen, screamer calls, acid hits on the player's face, a juggernaut.
    int risenCount() const { return undead.risenDead; }
    int screamCount() const { return people.screamerCalls; }
    int acidHitCount() const;
    Person* findJuggernaut();
private:
    void pruneBoss();
    void updateAbomination(float dt);
public:
    // ---- Balancing figures (people/balancer/world_balancers.cpp) ------------
    // A stand-alone figure on the ground below the point, facing the heading (0 faces +z).
    BalancerPtr& spawnBalancer(const glm::vec3& point, float heading);
    // The figure one of whose parts the object is; null for a person's part and anything else.
    BalancerPtr* findBalancerByPart(const VoxelObject* object);
    // The same for the fire step: the figure itself, or null.
    Balancer* findBalancerByPart(const VoxelObject& object);
    // A burning part of a figure: `Balancer::burn` with the part's burning voxels.
    void burnBalancer(Balancer& balancer, int burningVoxels, float dt);
    // Figures within `radius` die within 2.2 x `power` and fall beyond.
    void blastBalancers(const glm::vec3& point, float radius, float power);
    void balancerTakesHit(VoxelObject& object, const BodyHit& hit);
private:
    void clearBalancers();
    void pruneBalancerParts();
    void updateBalancers(float dt);
public:
    // ---- Animals and riding (animals/world_animals.cpp, world_wildlife.cpp, world_dogs.cpp, world_riding.cpp)
    void radarDogPoints(std::vector<RadarPoint>& out) const;
    Ref<Quadruped> spawnQuadruped(int species, const glm::vec3& point, float heading);  // 0 cow, 1 deer
    bool quadrupedDown(const Quadruped& animal) const;
    bool quadrupedDead(const Quadruped& animal) const;
    glm::vec3 quadrupedChestPosition(const Quadruped& animal) const;  // part 1's body
    // A new animal on the ground below the point, facing the heading, owned by `animals.list`.
    Quadruped* spawnQuadruped(const QuadSpecies& species, const glm::vec3& point, float heading);
    int countQuadrupeds(bool livingOnly) const;  // the animals in the list, or only those not dead
    bool hasQuadruped(const Quadruped* animal) const;
    // The nearest animal that still has a part; false when none.
    bool nearestQuadrupedPosition(const glm::vec3& from, glm::vec3& out) const;
    // Books the player's kill unless god mode, a dead player or another animal's bite within 12 s forbid.
    void onQuadrupedDeath(Quadruped& animal);
    // An animal's bite or charge on a living person with parts.
    void animalBitesPerson(Person& person, const glm::vec3& direction, float damage, float strength);
    // Up to `count` animals in herds of herdMin..herdMax, `minDistance` from the player; how many were placed.
    int spawnHerds(const QuadSpecies& species, int count, int herdMin, int herdMax, float minDistance);
    void placeWildlife();
    void placeWolfDen();
    void spreadFlight();  // every fleeing animal sets the others within 14 m fleeing from its threat
    // A dog or wolf facing the player: the last of `animals.dogs`, or null when it could not be made.
    Dog* spawnDog(const glm::vec3& point, bool wolf);
    int countDogs(bool livingOnly) const;
    bool dogPosition(int index, glm::vec3& out) const;
    void registerDogDeath(Dog& dog);
    void clearDogs();
    const Dog* livingDogByChest(BodyId chest) const;
    void mountQuadruped(Quadruped* animal);
    void dismountQuadruped(bool thrown);
    // People in front of the animal knocked down; rider null for the player's horse.
    void trampleWithQuadruped(Quadruped& animal, Person* rider);
    // A person of that kind (team > 0: of that battle side) on a new horse.
    Person* spawnRider(const glm::vec3& position, int personKind, int team);
    void scareQuadrupeds(const glm::vec3& point, float loudness);
    bool mountView(const Person& rider, MountView& view) const;
    void driveMount(Person& rider, float heading, float speed);
    void trampleWithMount(Person& rider);
    bool attackingAnimalTarget(const Person& shooter, const glm::vec3& eye, float& range, glm::vec3& target) const;
    // Dogs of the waves; the test gets each living wave dog's position and timer, true drops its mark.
    bool spawnWaveDog(const glm::vec3& point);
    int countWaveDogs() const;
    int takeWaveDogsWhere(const std::function<bool(const glm::vec3&, float&)>& test);
    void blastQuadrupeds(const glm::vec3& point, float reach, float power, bool full);
    Quadruped* findQuadrupedByPart(const VoxelObject& object);  // the animal owning the part
    int quadrupedPartIndex(const Quadruped& animal, const VoxelObject& object) const;  // 0..16, -1
    void woundQuadrupedPart(Quadruped& animal, int part);  // Quadruped::woundPart
    bool quadrupedOwnsObject(const VoxelObject& object) const;  // a part of an animal
    bool ridingAnimal() const;  // the player rides one
    // The disasters' fright: living animals within the radius flee and are knocked down for `downSeconds`.
    void startleAnimals(const glm::vec3& centre, float radius, float fear, bool horizontal, float topY,
                        float downSeconds);
private:
    void clearQuadrupeds();
    void pruneDogs();
    void pruneQuadrupedParts();
    void updateRiding(float h, PlayerInput& input);  // may use the jump and interact keys
    bool riderSeat(RideSeat& seat) const;
    void updateDogs(float dt);
    void updateQuadrupeds(float dt);
    bool seatedEye(float eyeHeight, glm::vec3& eye) const;
public:
    // ---- Birds (animals/world_birds.cpp) ------------------------------------
    // Birds on the ground or flying; the first flock's position.
    int countBirds(bool flying) const;
    bool firstFlockPosition(glm::vec3& out) const;
    void scareBirds(const glm::vec3& point, float radius);
    // One try at a new flock 15 m or more from the player; false off the map or over water.
    bool trySpawnBirdFlock();
    void buildBirdInstances();
private:
    void clearBirdFlocks();
    void updateBirds(float h);
public:
    // ---- The player's health and damage (player/world_player_health.cpp, world_player_damage.cpp)
    void setHealthMenuOpen(bool open) { time.healthMenuSlow = open; }
    void goreBurst(const glm::vec3& point);  // the burst of a body at a point: blood, gore, sounds, blast
    // A treatment asked for by the health panel: a status code of PlayerHealth (1 while dead).
    int applyTreatment(int treatment, int zone);
    // The zone from the point struck, then the realistic model's damage.
    void distributePlayerHit(float amount, const glm::vec3& point, bool wound);
    // The player's current damage source hit that person: credit, crime, marker.
    void notePlayerHit(Person* person);
    // A kill-feed line (weapon id 0..93, 100..104), stored translated as plain text; at most six.
    void addKillFeed(int source, std::string_view victim, std::string_view detail);
    float playerHealth() const { return player.hudHealth; }
    float armor() const { return player.armour; }
    void damagePlayer(float amount, const glm::vec3& direction, const glm::vec3& point, bool wound);
    // The treatment kits on the ground, spinning and bobbing, into the frame's box list.
    void drawPickups(std::vector<ModelInstance>& boxes) const;
private:
    void dropTreatmentKits();
    void updateLimp(float h);
    void dripPlayerBlood(float h);
    void clearTreatmentPickups();
    void resetPlayerHealth();
    void clearKillFeed();
    void updatePlayerHealth(float h, PlayerInput& input);
    void updatePickups(float h);
    float playerBloodVolume() const;
    float headTrauma() const;
public:
    // ---- The player's actions and grab (player/world_player_actions.cpp, world_grab.cpp)
    void setWeaponId(int weaponId);
    // The interaction prompt of the frame, translated; empty in robot mode.
    std::string interactionPrompt() const;
    void setNightVision(bool on);
private:
    void updateInteractionPrompt(PlayerInput& input);
    bool rayPromptRules(PlayerInput& input);
    void pullTrigger(float h, PlayerInput& input);
    void updateMinigun(float h, bool want);
    void throwGrabbed();
    void startGrab();
    void handleWeaponChoiceAndSpawnKeys(float h, PlayerInput& input);
    void updateHandGrenades(float h, PlayerInput& input);
    void updateSwitchesAndPrompt(float h, PlayerInput& input);
    void chooseGrenadeType(const PlayerInput& input);
    void updateNightVisionAndDive(float h, const PlayerInput& input);
    void updateKick(float h, const PlayerInput& input);
    void updateMinigunAndGrab(float h, PlayerInput& input);
    void stepGrab(float dt, const PlayerInput& input);
public:
    // ---- The player's movement (world/world_movement.cpp, player/world_stance.cpp, world_vault.cpp)
    void updateWallTuck(float dt);
    // While riding or driving: stance flags cleared, blends faded; the faded wall-tuck angle.
    float cancelFootMoves(float dt);
    // The vault's weapon dip 0..1 and the hands on the ledge (false past 80 % of a vault or without one).
    float vaultBob() const;
    bool vaultHandTargets(const glm::mat4& matrix, glm::vec3& right, glm::vec3& left) const;
    glm::vec3 playerVelocity() const { return player.velocity; }
    float leanAmount() const { return moves.leanAmount; }
    bool isVaulting() const { return moves.vaulting(); }
    bool isSliding() const { return moves.sliding(); }
    bool isTacticalSprint() const { return moves.dashing; }
    int shoulderCharges() const { return moves.shoveCount; }
    // Leaning out on foot and alive (the shot's sway grows with it).
    bool playerLeaning() const { return std::fabs(moves.leanAmount) > 0.001f && !drivenCar && !drivenTank && !player.dead; }
    void movePlayer(float dt, const PlayerInput& input);
    Sfx footstepSound(const glm::vec3& foot) const;
    float eyeHeight() const { return player.eyeHeight; }
    // Asks the movement step for a dive (it starts one only while walking).
    void startDive() { player.diveRequested = true; }
    bool isDiving() const { return player.diving; }
    int footprintCount() const { return player.footprintCount; }
private:
    void ageMovementCooldown(float h);
    bool updateVault(float dt, const PlayerInput& input);
    float updateStance(float dt, const PlayerInput& input, const glm::vec3& forward, const glm::vec3& wish,
                       bool grounded);
    bool tryStartVault(const glm::vec3& forward);
    void updateSlide(float dt, const PlayerInput& input, const glm::vec3& wish, glm::vec3& v, float& w, bool grounded);
    void shoulderCharge(float dt, glm::vec3& v);
    float fallOutFloor() const;
public:
    // ---- Camera (world/world_camera.cpp) ------------------------------------
    // Cheap and free of side effects: many features ask every frame.
    glm::vec3 eyePosition() const;
    glm::vec3 cameraEye() const { return eyePosition(); }
    glm::vec3 leanEyePosition() const;  // the eye moved back while the third-person view blends in
    glm::vec3 playerPosition() const;
    glm::vec3 viewDirection() const;
    glm::mat4 cameraTransform() const;  // world to camera, with shake, kicks, bob and tilts
    void setFixedCamera(bool on, const glm::vec3& eye, const glm::vec3& target);
    // Turns the view so that the eye looks at `point` (pitch within +-1 rad).
    void lookAtPoint(const glm::vec3& point);
    // 0..1 from the top-left of the last frame; false behind or too close to the camera.
    bool worldToScreen(const glm::vec3& point, glm::vec2& screen) const;
    // True when the slow-motion shot camera took the shot over.
    bool startBulletCamera(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& muzzle);
    bool isBulletCamActive() const { return view.bulletCam.active; }
    // The free cameras (god mode, map editor, drone): the frame's input, unless a registered test holds it.
    void setGodInput(const GodInput& input);
    // Puts the god-mode (and map-editor) camera at `eye` looking at `target`.
    void setGodCamera(const glm::vec3& eye, const glm::vec3& target);
    glm::vec3 godCameraForward() const;
    void setThirdPerson(bool on) { player.thirdPerson = on; }
private:
    void updateBulletCamera(float h, PlayerInput& input);
public:
    // ---- The player's own body (player/body/*.cpp) --------------------------
    // A weapon model's mesh, built when it was asked for since its last build.
    const Mesh& weaponModelMesh(int weaponId);
    // Bullet marks: another's bullet that struck the capsule leaves one; a new life or level clears them.
    void markPlayerBody(const glm::vec3& hit, const glm::vec3& direction);
    void clearBulletMarks();
    const std::vector<BulletMark>& bulletMarks() const;
    int bulletMarkCount() const;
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
    // What the body's tests read: sway angle, stop jolt, landing dip, magazine in hand, the ragdoll.
    float bodyLean() const { return std::min(glm::length(body.swayVector), 0.5f); }
    float heelDig() const { return body.stopJolt; }
    float landingAbsorb() const { return body.landingDip; }
    bool magazineInHand() const { return renderWalk.bodyPose.bodyMagazineShown; }
    const Person* ragdollBody() const { return player.playerRagdoll.get(); }
    // One leather strap box from `a` to `b` appended to the frame's box list; none under 1 mm.
    static void addStrapSegment(std::vector<ModelInstance>& boxes, const glm::vec3& a, const glm::vec3& b);
    // The two rein straps while the living player rides with the reins in hand (animals/world_riding.cpp).
    void drawReins(std::vector<ModelInstance>& boxes) const;
    // Rebuilds the player's body-part meshes from the settings' 16 appearance
    // values when they changed (the character editor's scripts dress the body).
    void updatePlayerLook(const Settings& settings);
private:
    void buildWeaponModel(int weaponId);
    void buildPlayerLimbMeshes();
    void releaseWeaponMeshes();
    void removeDroppedMagazines();
    void updatePlayerRagdoll(float h, PlayerInput& input);  // clears the moves while knocked over
    void updateBodyMotion(float h, bool onGround);
    void updateThirdPersonCamera(float h, float wheel);
    void addWeaponBlood(int weaponId, float change);
    glm::vec3 ragdollEye() const;
    void drawViewModel(const glm::mat4& view);
    bool menuCameraPose(glm::vec3& eye, glm::vec3& target) const;
    void drawPlayerBody(Renderer& renderer, int pass);
    void drawLaserSight(std::vector<ModelInstance>& beams) const;
public:
    // ---- Vehicles (vehicles/world_*.cpp, vehicle_cargo.cpp, garbage_press.cpp, tank_driving.cpp)
    // Voxels knocked out of the struck vehicle, and its explosion.
    void breakVehicleVoxels(Vehicle& vehicle, const glm::vec3& point, float radius, bool blast);
    void explodeVehicle(Vehicle& vehicle);
    // Every spawn ends here: the body, the wheeled simulation, the list; a failure leaves nothing behind.
    Vehicle* placeVehicle(std::unique_ptr<Vehicle> vehicle, VoxelObjectPtr object, BodySpec& spec,
                          const VehicleSpec& wheels, std::unique_ptr<WheelTester> tester);
    void useRearGrip(Vehicle& vehicle);  // the cars' tyre friction, `rearGrip` on the rear side grip
    const char* vehicleKindName() const;  // "AUTO", "MOTO" or the driven car type's name
    void releaseCargo(Vehicle& vehicle);
    void removeVehicle(Vehicle& vehicle);  // simulation out, body destroyed, cargo released, record erased
    // `enterVehicle` takes a tank (or, in robot form, any car) as a tank, anything else here; refusals are silent.
    void mountVehicle(Vehicle& vehicle);
    void leaveVehicle(bool thrown, const glm::vec3& velocity);
    void leaveTank();
    // The seated driver of the driven car or motorbike (false: none); a motorbike keeps `eyeHeight`.
    bool driverSeatFrame(vehicles::SeatFrame& frame) const;
    glm::vec3 seatedEyePosition() const;
    bool carSeatedEye(glm::vec3& eye) const;  // the seated eye with the view's glide; false on foot
    void silenceDrivingLoops();               // the engine and tyre loops off
    // The intact vehicle to offer for boarding within `maxDistance` (a car's box, plus 1.5).
    Vehicle* nearestVehicle(float maxDistance);
    Vehicle* vehicleOfObject(const VoxelObject* object);
    void updateDriftScore(Vehicle& vehicle, float dt, const glm::vec3& localVelocity);
    // Roll in degrees, the front and rear suspension lengths, the weapon raise.
    void vehicleTelemetry(float out[4]) const;
    // One vehicle's turn of the frame (crashes, run-overs, alarm, fire); `spots`: where bodies stood.
    void updateOneVehicle(Vehicle& vehicle, float dt, BodySpots* spots = nullptr);
    void runOverAnimals(Vehicle& vehicle, const glm::vec3& p, const glm::vec3& v, float speed, bool driven);
    void runOverPeople(Vehicle& vehicle, const glm::vec3& p, const glm::vec3& v, float speed, bool driven,
                       BodySpots* spots = nullptr);
    // The glass of a car hidden while the player drives it (restored exactly).
    void setCarGlassHidden(Vehicle& vehicle, bool hidden);
    void setVanDoorsOpen(Vehicle& vehicle, bool open);
    // The on-foot prompts at a VAN, a pickup and the garbage truck: true when one was set.
    bool updateCargoInteraction(PlayerInput& input);
    // A limp body into a VAN, pickup or the truck's hopper; false, silently, for anything else.
    bool loadBodyIntoVehicle(Vehicle& vehicle, Person* person);
    void placeBodyInCargo(Vehicle& vehicle, Person& person, int slot);
    // The VAN's and pickup's turn: doors, falls, the scan of the box, blood.
    void updateCargo(Vehicle& vehicle, float dt);
    // Stains the body model where a body touched it; true when a voxel changed.
    bool smearVehicleBlood(Vehicle& vehicle, const glm::vec3& point);
    void placeBodyInHopper(Vehicle& truck, Person& person, int slot);
    bool startPress(Vehicle& truck);  // a press cycle; false for a running press, a wreck or another vehicle
    // The garbage truck's turn: the running press, its crush ticks and the compaction.
    void updateGarbageTruck(Vehicle& truck, float dt);
    void crushHopperTick(Vehicle& truck, const glm::mat4& toTruck, const glm::vec3& spray,
                         const glm::vec3& sprayDirection, const glm::vec3& truckVelocity);
    void compactHopper(Vehicle& truck, const glm::mat4& toTruck, const glm::vec3& spray,
                       const glm::vec3& sprayDirection, const glm::vec3& truckVelocity);
    // The driven tank: keys, chase camera, turret, cannon and the walls it grinds through.
    void updateDrivenTank(float dt, PlayerInput& input);
    void fireTankCannon(Vehicle& tank);  // one shot; the caller checks the reload
    int crushAheadOfTank(const glm::mat4& hull);  // the cells removed this frame
    void buildTankMeshes();  // the tanks' turrets and guns on their hulls (the vehicle heat when `thermal`)
    void drawTanks(Renderer& renderer, bool thermal);
    Vehicle* spawnScriptJeep(const glm::vec3& point, float heading, int paint);  // the map build's spawnJeep
    Vehicle* spawnScriptCar(int type, const glm::vec3& point, float heading, int paint);  // the map build's spawnCar
    Vehicle* spawnScriptMotorbike(const glm::vec3& point, float heading);  // the map build's spawnMotorbike
    void enterVehicle(Vehicle& vehicle);
    void setDriveOverride(float throttle, float steering, float handBrake, bool active);
    float drivenSpeedKmh() const;
    bool drivingTank() const { return drivenTank && drivenTank->isTank; }  // a car the robot holds is no tank
    Vehicle* spawnTank(const glm::vec3& position, float heading);
    // Adds the bodies of the car the player drives and the boat he is aboard.
    void ignorePlayerVehicles(IgnoreBodiesFilter& filter) const;
    void leaveAllVehicles();
    void blastVehicles(const glm::vec3& point, float radius, float reach);
    bool lassoOnTankHull(const glm::vec3& reference, glm::vec3& point) const;  // hand point on the hull
    // A bullet on a vehicle part: true when it passes (through a window).
    bool shotHitsVehicle(VoxelObject& object, const glm::vec3& point, const glm::vec3& direction,
                         const WeaponStats& weapon, bool& passes);
    int countCarAlarms() const;
    void damageVehicle(Vehicle& vehicle, float amount, bool direct = false);
    bool vehicleAlarmRunning(const Vehicle& vehicle) const;
    bool attachCarWheels(Vehicle& vehicle, int type);  // a car's or jeep's wheels on its placed body; false: body gone
    void drawVehicles(Renderer& renderer, bool thermal);  // every vehicle's moving parts, in both passes
private:
    void removeAllVehicles();
    bool vehicleBodyWithin(const glm::vec3& point, float radius) const;
    Vehicle* spawnJeep(const glm::vec3& position, float heading, int paint);
    int randomCarType();
    Vehicle* spawnCar(int type, const glm::vec3& position, float heading, int paint);
    Vehicle* spawnMotorbike(const glm::vec3& position, float heading);
    void updateDriving(float h, PlayerInput& input);  // consumes the on-foot keys and the horn
    void updateVehicles(float h, PlayerInput& input);
    void vehiclePrompt(PlayerInput& input);
    bool tankSeat(RideSeat& seat) const;
    bool carSeat(RideSeat& seat) const;
    glm::vec3 tankEye() const;
    float carLean() const;
    void drawVehicleShadows(Renderer& renderer);
    float driverWeaponBlend() const;
    void drawSprayPaintAndCars(Renderer& renderer, const CameraView& camera, bool thermal);
public:
    // ---- Boats, seaplanes, the scooter (aircraft/world_*.cpp) ---------------
    bool flyingPlane() const;  // the plane is flown
private:
    void pruneBoats();
    void dropWreckedPlanes();
    void removeBoatsAndSubmarines();
    void clearPlanes();
    void updateBoatRide(float h, const PlayerInput& input);
    void updatePlaneControls(float h, const PlayerInput& input);
    void updateBoatInteraction(PlayerInput& input);
    void updateCockpit(PlayerInput& input);
    bool boatSeat(RideSeat& seat) const;
    bool planeSeat(RideSeat& seat) const;
    void stepBoats(float dt);
    void stepPlanes(float dt);
    float planeRoll() const;
    glm::vec3 boatDeckVelocity(float dt);
    void vehicleSpotLight(SpotLight& spot) const;
public:
    // ---- Ocean: submarines, the sea monster, fish (ocean/world_*.cpp) -------
    bool aboardSubmarine() const;  // a submarine is boarded
    void shootLeviathan(const glm::vec3& from, const glm::vec3& to);
private:
    void pruneSubmarines();
    void resetSeaMonster();
    void clearFishAndScooter();
    void generateOcean();
    void updateSubmarineControls(float h, const PlayerInput& input);
    void updateFish(float h);
    void updateSubmarineBoarding(PlayerInput& input);
    bool submarineSeat(RideSeat& seat) const;
    void updateLeviathan(float dt);
    void stepBuoyancy(float dt);
    void stepSubmarines(float dt);
    bool seaMonsterAttack(float& timer) const;
    bool submarineSuppliesAir() const;
public:
    // ---- The player's shot (player/combat/world_fire_weapon.cpp, world_sprays.cpp, world_railgun.cpp)
    int sawCutCount() const { return blastCounters.sawCuts; }
    // What the special weapons' scripts read: blood on a weapon (0 past the table), debris, stuck items, rails.
    float weaponBlood(int id) const {
        return id >= 0 && id < kWeaponCount ? weapons.weaponBlood[size_t(id)] : 0.0f;
    }
    int projectileTotal() const { return particles.debrisCubeCount(); }
    int stuckSpearCount() const;  // spears only: thrown knives stick in the same list
    int railWallsPierced() const { return blastCounters.railTunnels; }
    int railBodiesPierced() const { return blastCounters.railPeopleStruck; }
    int stuckBladeCount() const { return int(weaponSide.lyingSawBlades.size()); }
    void fireWeapon();  // one shot of the held weapon from the eye along the view, at once
    // The held weapon's definition holds it sideways ("hold = gangster"); built-in weapons never.
    bool heldWeaponGangsterHold() const;
    void flamethrowerSpray(const glm::vec3& from, const glm::vec3& direction);
    void freezerSpray(const glm::vec3& from, const glm::vec3& direction);
    void fireRailgun(const glm::vec3& eye, const glm::vec3& direction, const glm::vec3& muzzle);
    void freezePerson(Person& person);  // a person frozen solid: dead, an icy statue standing in its pose
    void fireWeaponAs(int weaponId);
private:
    void ageShotCooldown(float h);
    void updateFrozenPeople(float h);
    void ageSecondShotCooldown(float h);
    void traceBulletCameraShot();
public:
    // ---- Harpoon and saw-blade hits (player/combat/world_harpoon_saw_hits.cpp)
    void hitBarricade(VoxelObject& barricade, Person& person);
    // The harpoon hooks a part or a light object, else anchors; a saw blade flies on while true.
    void harpoonHit(const glm::vec3& direction, const RayHit& hit);
    bool sawBladeHit(Projectile& blade, const glm::vec3& direction, const RayHit& hit);
private:
    void pruneHarpoon();
public:
    // ---- Bullets (player/combat/world_shot_trace.cpp, world_shot_bodies.cpp, world_npc_fire.cpp)
    glm::vec2 separationSteer(const Person& self, const glm::vec3& position) const;
    void playImpactSound(const glm::vec3& point, float strength);
    // A hostile's target seen from the eye (false: none); one shot of an NPC's weapon.
    bool findNpcTarget(const Person& shooter, const glm::vec3& eye, glm::vec3& target) const;
    void fireNpcWeapon(Person& shooter, const glm::vec3& muzzle, const glm::vec3& direction, int weaponId,
                       bool squadShot);
    // One bullet from `origin` along `direction`, at most ten ray casts to `range`. `goreBudget` is shared by
    // a shot's pellets; null `ignore` skips the player's vehicles; `playerDamage` > 0 lets it hit the player.
    void traceShot(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& tracerStart,
                   const WeaponStats& weapon, int* goreBudget, const IgnoreBodiesFilter* ignore, float playerDamage,
                   float range);
    // Someone else's bullet passed the player along that segment: suppression and, close by, the whiz.
    void noteNearMiss(const glm::vec3& from, const glm::vec3& direction, float length);
    // The bullet on the terrain: true when it goes on (plaster), from `next`.
    bool shotHitsTerrain(const glm::vec3& point, const glm::vec3& normal, const glm::vec3& direction,
                         const WeaponStats& weapon, bool scatter, bool passedPerson, float& budget, glm::vec3& next);
    // The bullet on a voxel object (armour, plates, gas tanks, vehicles, the gunship...): true when it goes on.
    bool shotHitsObject(VoxelObject& object, const glm::vec3& point, const glm::vec3& normal,
                        const glm::vec3& direction, const WeaponStats& weapon, float& budget, int* goreBudget,
                        IgnoreBodiesFilter& ignore, glm::vec3& next, bool& passedPerson);
    // Some part of some person, living or dead, lies within 1 m of the point.
    bool bodyPartNear(const glm::vec3& point) const;
    // The bullet in a carvable object: true when it goes on, from `next` with `budget` left.
    bool shotHitsCarvable(VoxelObject& object, const glm::vec3& hitPoint, const glm::vec3& direction,
                          const WeaponStats& weapon, float& budget, int* goreBudget, IgnoreBodiesFilter& ignore,
                          glm::vec3& next, bool& passedPerson);
    // A killing head shot strong enough bursts the head.
    void burstHead(VoxelObject& head, const glm::vec3& point, const glm::vec3& direction, const WeaponStats& weapon);

    // ---- Sway, reload, view model (player/combat/world_weapon_sway.cpp, world_reload.cpp, world_view_model.cpp)
    glm::mat4 heldItemTransform(const glm::mat4& view) const;
    // Crosshair, reload bar, white-out, slow-motion bars, damage frame and death veil, in window pixels.
    void drawScreenOverlay(Renderer& renderer, int width, int height) const;
    void startReload();
    void setMagazine(int count);  // the held weapon's magazine, kept within 0..its size
    bool isReloading() const { return weapons.reloading; }
    bool isInspecting() const { return body.inspectTime >= 0.0f; }
    float aimBlend() const { return std::clamp(view.aimAmount, 0.0f, 1.0f); }
    int droppedMagazineCount() const { return int(body.droppedMagazines.size()); }
    // The held weapon's sight point and laser emitter in camera space; its barrel's cosine to the view.
    glm::vec3 holoSightInView() const;
    glm::vec3 laserPointInView() const;
    float laserAimDot() const;
private:
    void updateWeaponSway(float h, float lookX, float lookY);
    void updateReload(float h, const PlayerInput& input);
    // A jolt of the held weapon, view and shake.
    void reloadJolt(const glm::vec3& offset, const glm::vec3& angles, float kickPitch, float kickYaw, float shake);
    void playReloadSound(Sfx sound, float volume, float jitter);
    float speedBlend() const;
public:
    // ---- Close combat (player/combat/world_melee*.cpp, world_kick.cpp, world_carve_part.cpp)
    int stealthKillCount() const;
    // One tooth pass of the chainsaw; the katana's cut along its blade plane; a blunt weapon's blow.
    void chainsawCut();
    void katanaCut();
    void meleeStrike();
    // The kick's two special forms, tried first: true when they acted.
    bool silentTakedown();
    bool headStomp();
    // A crossbow bolt or thrown knife whose flight ray hit a body.
    void crossbowBoltHit(const glm::vec3& direction, const RayHit& hit);
    void knifeHit(const glm::vec3& direction, const RayHit& hit);
    // A bolt or knife with its tip just past the point: static when stuck, else loose.
    VoxelObject* addStuckBolt(const glm::vec3& point, const glm::vec3& direction, bool stuck);
    VoxelObject* addStuckKnife(const glm::vec3& point, const glm::vec3& direction, bool stuck);
    // The swing shown on the player's body (third person); its hand point and weapon transform.
    bool meleeSwingActive() const;
    glm::vec3 playerHandPoint() const;
    glm::mat4 meleeSwingTransform() const;
    // Crushing force tears a ball of `radius` m out of a person's part; nothing when the part is gone.
    void carveBodyPart(Person& person, int part, const glm::vec3& point, float radius);
    // Counters of the close-combat tools, as the scenario tests read them.
    int punchHeadBursts() const { return closeCombat.fists.headsBurst; }
    int meleeBlocks() const { return closeCombat.fists.blockedCount; }
    int meleeParries() const { return closeCombat.fists.parryCount; }
    int shieldSmashes() const { return closeCombat.shield.smashCount; }
    int grenadesThrownBack() const { return closeCombat.shield.grenadesReturned; }
    int macheteState() const { return closeCombat.machete.state; }  // 0 free, 1 stuck, 2 rebounding
    int macheteSlashes() const { return closeCombat.machete.fleshCuts; }
    int macheteWoodSticks() const { return closeCombat.machete.woodSticks; }
    int macheteBounces() const { return closeCombat.machete.glances; }
    int macheteDoubles() const { return closeCombat.machete.tugs; }
    int machetePullOuts() const { return closeCombat.machete.severs; }
    void kickNow();  // a kick at once (a takedown first), the head stomps so far, the blade's swing mode
    int stompCount() const;
    void setMeleeMode(int mode);
private:
    void updateMelee(float h, const PlayerInput& input);
    void kick();
public:
    // ---- Fists, human shield, machete (weapons/world_fists_shield.cpp, world_machete.cpp)
    void parryMeleeAttack(Person& attacker, float damage, const glm::vec3& direction);
    int punchHits() const;
    bool holdsShieldOfTeam(const Person& person) const;
    // The hands are free for a hand-held tool: alive, no tank, no robot form, no god mode, no mounted gun.
    bool handsFree() const;
    bool pistolLikeHeld() const;  // the held weapon is the pistol or a defined weapon built on it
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
    bool shieldPersonHoldable() const;  // the held person is still there with his head joined to the pelvis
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
    bool macheteStuck() const;  // the blade is stuck or rebounding: the melee swing waits and strikes nothing
private:
    void updateFists(float h, const PlayerInput& input);
    void updateStuckMachete(float h);
    void holdHumanShield();
    void pullStuckBodyPart(float dt);
public:
    // ---- Grenades and projectiles (world/world_grenades.cpp, world_projectiles.cpp, world_harpoon_line.cpp)
    // The player's grenade leaves with its cook time; the level reset's removals.
    void throwGrenadeCooked(float cookTime);
    void removeGrenades();
    void clearSingularityShots();
    // The projectile step (sub-step): grenades, rockets, spears and stones, the list, then the explosions due.
    void stepGrenades(float dt);
    void stepProjectileList(float dt);
    void runPendingExplosions(float dt);
    void stepHarpoon(float dt);  // the harpoon line's sub-step, and its pull in the player's movement step
    void harpoonGrapple(glm::vec3& v, float& w, bool jumpHeld);
    void throwGrenade() { throwGrenadeCooked(0.0f); }
    int enemyGrenadeCount() const { return blastCounters.enemyGrenades; }
    // A mine set on a surface, upright on a wall.
    VoxelObject* placeMine(const glm::vec3& point, const glm::vec3& normal);
    bool isHarpoonAttached() const { return weaponSide.harpoon.hooked; }
    bool isHarpoonPulling() const { return weaponSide.harpoon.hooked && weaponSide.harpoon.fixedAnchor; }
    int countFrozen() const;
    int stuckProjectileCount() const;
    void throwFlashbang();  // the player's flashbang
    bool smokeBlocksLine(const glm::vec3& from, const glm::vec3& to) const;
    bool harpoonLineOut() const;
    void releaseHarpoon();
    void launchHarpoonLine();
    // 0 fragmentation, 1 smoke, 2 incendiary.
    void setGrenadeType(int type) { weapons.grenadeType = type; }
    // A smoke grenade's cloud, already 2.5 s old, so it hides at once.
    void addSmokeCloud(const glm::vec3& point) { effects.smokePuffs.push_back(SmokePuff{point, 2.5f}); }
    int smokeCloudCount() const { return int(effects.smokePuffs.size()); }
    void throwGrenadeNow();  // a hand grenade of the current type thrown at once
    // Seconds the held grenade has been cooked, -1 when none is held.
    float grenadeCookTime() const { return weapons.grenadeCooking ? weapons.cookTime : -1.0f; }
private:
    void ageLyingSawBlades(float h);
    void stepProjectiles(float dt);
    glm::vec3 harpoonAnchor() const;
public:
    // ---- Thrown weapons (player/combat/world_thrown.cpp, weapons/world_sling.cpp, world_spears.cpp, world_lasso*)
    bool isSpeared(const Person& person) const;
    // An enemy lobs a fragmentation grenade at the target; a stun grenade goes off.
    void throwGrenadeAt(const glm::vec3& from, const glm::vec3& target);
    void flashbang(const glm::vec3& point);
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
    Person* lassoVictim() const;
    // A molotov bursting at the point: glass, flames, flash and light, then its pool.
    void breakMolotov(const glm::vec3& point);
private:
    void clearSpears();
    void updateSpear(float h, const PlayerInput& input);
    void updateLasso(float h, const PlayerInput& input);
    void updateSling(float h, const PlayerInput& input);
    void stepLasso(float dt);
    void stepSlingSwing(float dt);
    void updateFlyingSpears(float dt);  // the projectile step, right after the rockets
    void updateSlingStones(float dt);   // the projectile step, after the spears
    void constrainPlayerToLasso(glm::vec3& v);
public:
    // ---- Rockets and the Javelin's lock (weapons/world_rockets.cpp, world_javelin_lock.cpp)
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
    // A vehicle still in the list, not destroyed and with a live body.
    bool vehicleAlive(const Vehicle* vehicle) const;
    void personFiresRocket(Person& person, const glm::vec3& muzzle, const glm::vec3& direction);
    // A clear rocket shot at the vehicle the player drives.
    bool hasRocketShotAtPlayerVehicle(const Person& shooter, const glm::vec3& eye, glm::vec3& target) const;
    void fireRocket(const glm::vec3& from, const glm::vec3& direction);
    const Mesh* heldToolMesh() const;  // the empty launcher or the coloured spray can (null: none)

    // ---- Blasts (player/combat/world_explosion*.cpp) ------------------------
    // `explode` runs every step of a blast in its order; these are the steps that draw and damage.
    void explosionFireball(const glm::vec3& point, float radius);
    void explosionCrater(const glm::vec3& point, float radius, float strength);
    void explosionScorch(const glm::vec3& point, float radius);
    void explosionObjects(const glm::vec3& point, float radius, float strength, float reach);
    void explode(const glm::vec3& point, float radius, bool fullEffect, float strength);

    // ---- Turrets and mounted guns (player/combat/world_turrets.cpp, weapons/world_turret_use.cpp)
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
    bool turretTargetTest(const Turret& turret, const glm::vec3& point, float& best) const;
    void removeTurretAt(size_t index);
    void fireMountedTurret(Turret& turret);
    void searchTurretTarget(Turret& turret);
    void checkTurretTarget(Turret& turret);
private:
    void clearTurretsDogsAndShredders();
    void forgetTurretTarget(const Person* person);  // turrets forget a person (null: every target)
public:
    // ---- Placing and defences (player/combat/world_placement.cpp, world_defence_queries.cpp)
    // The nearest live enemy grenade within 7.5 m of the player, or within `reach` of a point.
    bool nearestEnemyGrenade(glm::vec3& out) const;
    // The ground `reach` ahead within `depth` below; false with "NO ENTRA ACA" when missing or too steep,
    // `tried` false when the view is too steep to look.
    bool placementSpot(float reach, float depth, glm::vec3& ground, glm::vec3& flat, bool& tried);
    bool placeTurret();
    bool placeBarricade();
    int barricadeCount() const;
    int brokenBarricadeCount() const { return blastCounters.barricadesBroken; }
    void setBarricadeStock(int stock) { weapons.barricadeStock = stock; }
    bool nearestEnemyGrenade(const glm::vec3& from, float reach, glm::vec3& where) const;
private:
    void pruneTurrets();
public:
    // ---- Tools (weapons/world_spray_paint.cpp, world_physgun.cpp, world_shredders.cpp)
    bool physgunHeld() const;
    int frozenObjectCount() const;
    float physgunTension() const;
    int sprayCells() const;
    int sprayDrips() const;
    int sprayColorIndex() const;
    bool spraying() const;
    int sprayVoxelsPainted() const;
    int spawnShredder(const glm::vec3& position);  // its index in the shredder list; -1 when it could not be placed
    int groundUpCount() const;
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
    void updatePhysgun(float h, PlayerInput& input);
    void releasePhysgunHold();
    void clearPhysgunHold();
    void unfreezeObject(int index);
    int frozenIndexOf(const VoxelObject* object) const;
    VoxelObject* physgunRay(RayHit& hit) const;
    void physgunGrab(VoxelObject& object, const RayHit& hit);
    void physgunStretch(float dt, Person& person, VoxelObject& part, const glm::vec3& grabbed, const glm::vec3& held);
    void drawPhysgunBeam(std::vector<ModelInstance>& out) const;
    void stepShredders(float dt);
    void drawShredders(Renderer& renderer);
    void fillShredderInstances(std::vector<ModelInstance>& out) const;
    void shredPerson(Shredder& shredder, Person& person, VoxelObject& part);
    void grindObject(Shredder& shredder, VoxelObject& object);
    void shredderSound();
private:
    void pruneFrozenObjects();
    void pruneShredders();
public:
    // ---- Weapon accessories (weapons/world_accessories.cpp) -----------------
    // The loaded accessories, in load order (the scripts' fitting by name).
    const std::vector<Accessory>& accessoryDefinitions() const { return accessories; }
    void loadAccessories();  // the accessories folder, then each weapon's mount points and default fittings
    // Fits accessory `index` where its type and the weapon allow; a negative index empties the slot.
    void setAttachment(int weaponId, int slot, int index);
    int attachmentIndex(int weaponId, int slot) const;       // -1 none or out of range
    const Accessory* attachment(int weaponId, int slot) const;  // null none
    // The weapon definition's "default_optic" as an optic index, -1 none.
    int defaultOptic(int weaponId) const;
    // Held weapon: product of the fitted accessories' multipliers of a kind (AccessoryKind).
    float attachmentMultiplier(int kind) const;
    // Points of a weapon model in metres about its centre, the fitted accessories' own when they have them.
    glm::vec3 sightPoint(int weaponId) const;
    float adsDistance(int weaponId) const;
    glm::vec3 leftGripPoint(int weaponId) const;
    glm::vec3 laserPoint(int weaponId) const;
    glm::vec3 mountPoint(int weaponId, int slot) const;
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
    // The accessory fitted to a slot (-1 none); whether it carries its own laser point.
    int fittedAccessory(int weaponId, int slot) const;
    bool accessoryCarriesLaser(int index) const;
private:
    void releaseAccessoryMeshes();
    void drawSightLens(Renderer& renderer, const CameraView& camera);
public:
    // ---- Weapon data and the shop (weapons/world_weapon_data.cpp, weapon_table.cpp, world/world_shop.cpp)
    const WeaponGripAnchors* weaponGripAnchors(int weaponId) const;
    static int shopItemCount() { return kShopItemCount; }
    static int shopItemWeapon(int item);
    bool shopItemOwned(int item) const;
    // Buys a wave-shop item (0..15) during the break; false when refused.
    bool buyShopItem(int item);
    bool buyShopItem(int item, WaveStatus* wave);
    static int shopItemPrice(int item);
    void applyRaidLoadout();  // the police raid's weapons: fists, the chosen guns (or the rifle) in slots 0..2
    // Puts a weapon (-1 clears) on a number-key slot 0..8, taking it off any other.
    void setWeaponSlot(int slot, int weaponId);
    bool canAimDownSights() const;
    // Aims down the sights or through a scope: the aim key leans instead of its other uses.
    bool canAimWeapon() const { return canAimDownSights() || aimsThroughScope(); }
    bool holdsMeleeOrThrownWeapon() const;
private:
    void applyWeaponDefinitions();
    glm::vec3 defaultAdsPoint(const VoxelModel& model) const;
    const WeaponPointKeys* weaponPointKeys(int weaponId) const;
    WeaponRowInfo weaponRow(int weaponId) const;
    std::string weaponTableName(int weaponId) const;  // a weapon's name in the weapon table (empty: none)
public:
    // ---- Voxel objects (world/world_objects.cpp, destruction/world_object_*.cpp, world_doors_barricades.cpp)
    // An explosion of `radius` that goes off after `delay` seconds (strength 1).
    void queueExplosion(const glm::vec3& point, float delay, float radius);
    // What a bullet shows and sounds where it struck a surface of that material; `reduced` keeps little.
    void shotSurfaceEffect(const glm::vec3& point, const glm::vec3& normal, const glm::vec3& direction,
                           uint8_t material, const glm::vec3& colour, float intensity, bool decal, bool reduced);
    // Registers a voxel object: tag, a shape from its voxels unless `spec` brings one (at most 160 boxes),
    // its body. The World owns it from then on.
    VoxelObject* addObject(VoxelObjectPtr object, BodySpec& spec);
    // Marks the object for the end-of-frame sweep and cuts at once what must not outlive it (the grab, its
    // person's part, its holder, a door hinge). Null and marked objects are ignored.
    void destroyObject(VoxelObject& object);
    void destroyObject(VoxelObject* object);
    // The sweep: every list drops its references first, then bodies and meshes go and records are deleted.
    void purgeRemovedObjects();
    void clearGore();  // the clear-gore action: particles, blood pools, loose pieces and the dead go
    void knockShieldOff(Person& person, const glm::vec3& velocity);
    // A bullet through the object: a crater, then a channel while penetration lasts; voxels into `removed`.
    ShotThroughResult shootThroughObject(VoxelObject& object, const glm::vec3& origin, const glm::vec3& direction,
                                         const WeaponStats& weapon, float penetration,
                                         std::vector<RemovedVoxel>& removed);
    // Removes the voxels within `radius` of a grid point, tough ones holding; `bloodRing` stains around it.
    void carveObjectSphere(VoxelObject& object, const glm::mat4& transform, const glm::vec3& centre, float radius,
                           bool bloodRing, std::vector<RemovedVoxel>& removed);
    // Knocked-out voxels become chunks, blood and dust; `budget` counts the chunks still allowed.
    void scatterRemovedVoxels(const VoxelObject& object, const std::vector<RemovedVoxel>& removed,
                              const glm::vec3& direction, const ShotThroughResult& result, const WeaponStats& weapon,
                              int& budget);
    void assessWoundVoxels(const VoxelObject& object, const std::vector<RemovedVoxel>& removed,
                           const glm::vec3& hitPoint, BodyHit& hit) const;
    // Colours the raw surface of a cut around a point of the object's frame (metres).
    void paintStump(VoxelObject& object, const glm::vec3& localPoint);
    // Keeps one face-connected group (a body part the one at its joint); the rest break off.
    void splitObject(VoxelObject& object);
    void splitOffComponent(VoxelObject& object, const std::vector<int>& group);
    // A window pane bursts into glass from the impact point; a frozen person into ice.
    void shatterObject(VoxelObject& object, const glm::vec3& point, const glm::vec3& direction);
    void shatterFrozenPerson(Person& person, const glm::vec3& impulse);
    // An explosive object goes off once: its blast queued after `delay`, a pump's station fire, flying voxels.
    void explodeObject(VoxelObject* object, float delay);
    void breakDoorHinge(Door& door);  // tears the door off its hinge: it falls free with splinters and a crack
    // The first standing barricade that blocks a walker at `position` going along `direction`, or null.
    VoxelObject* barricadeAhead(const glm::vec3& position, const glm::vec3& direction) const;
    int shieldsKnockedOff() const { return objectDamage.shieldsKnockedOff; }
    int shatteredCount() const { return objectDamage.frozenShattered; }
private:
    void clearPlacedBarricades();
    void clearPendingExplosions();
    void updateMines(float h);
    void updateObjectBleeding(float dt);
public:
    // ---- Buildings that fall (destruction/world_loose_terrain.cpp, world_structures.cpp, world_fracture.cpp)
    // Queued regions, running jobs and pieces waiting to fall; where the last collapse happened.
    int pendingStructureWork() const;
    glm::vec3 lastCollapsePoint() const;
    // The one entry for every caller that emptied terrain cells: a re-check around them (not forced),
    // and every piece that lost the ground falls as fragments, an object, chunks or (forced) embers.
    void releaseLooseTerrain(const VoxelList& cells, bool forced);
    void queueStructureCheck(const VoxelList& cells);
    // Breaks cells into falling fragments around random seeds; without a blast, the collapse's rumble too.
    void fractureCells(VoxelList cells, int cellsPerFragment, std::optional<glm::vec3> blast, float strength,
                       bool playerCaused, int fragmentCap);
    // Young falling fragments thud, and strike the people and the player they touch.
    void crushUnderFragments(float dt);
    // The frame step: the queue, the analyses, due collapses, then the crush step.
    void updateStructures(float h);
    int longestLoosePiece() const;
private:
    bool collapseAllowed() const;
    void queueStructureRegion(const VoxelList& cells, bool playerCaused);
    VoxelObject* addTerrainPiece(VoxelObjectPtr object, const glm::vec3& centre, const PieceBody& body);
    void startStructureJobs(float h);
    void collectStructureJobs();
    void fracturePendingCollapses(float h);
    void dropStructureWork();
public:
    // ---- Particles (destruction/world_particles.cpp) ------------------------
    // Blood drops thrown from a point (tint none: blood red).
    void spawnBlood(const glm::vec3& point, const glm::vec3& direction, int count, float spread, float minSpeed,
                    float maxSpeed, std::optional<glm::vec3> tint);
    int debrisCubeCount() const;
    int particleCount() const;
    // The instance check: broken instances; `text` describes the worst.
    int countRareParticles(std::string& text) const { return particles.debugDump(text); }
private:
    void initParticles(Renderer& renderer);
    void applyParticleOptions();
    void clearParticles();
    void resetParticles();
    void applyParticleWind();
    void addSplat(const glm::vec3& point, const glm::vec3& normal, float size, std::optional<glm::vec3> colour);
    void spawnSmokeParticle(const glm::vec3& position, const glm::vec3& velocity, const glm::vec3& colour, float size,
                            float gravity, float life);
    void updateParticles(float dt);
    void setParticleCamera(const glm::vec3& eye, const glm::vec3& direction);
    float takeScreenBlood();
    void addFootprint(const glm::vec3& point, const glm::vec3& direction, const glm::vec3& colour);
    void uploadParticleInstances();
    void drawShadowFeatures(Renderer& renderer);
    void drawParticlesAndTools(Renderer& renderer, const CameraView& camera, bool thermal);
public:
    // ---- Fire and fire pools (destruction/world_fire.cpp, world_fire_pools.cpp)
    // The fire step (sub-step, after the particles) and the fire pools (frame).
    void updateFire(float dt);
    void updateFirePools(float h);
    // Level reset: burning cells, fire lights, the station's waiting fires; the fire pools.
    void clearFireState();
    void clearFirePools();
    void appendFireLights(std::vector<PointLight>& lights) const;
    // False when refused: 4000 cells burn, an invalid cell, rain in the open, no fuel, or burnt before.
    bool igniteTerrainCell(const glm::ivec3& cell);
    // The cell below the point, else the first of the six around it that catches.
    bool igniteTerrainNear(const glm::vec3& point);
    // Nothing past 2500 burning object voxels, for an empty or unburnable voxel, or one lit before.
    void igniteObjectVoxel(VoxelObject& object, int voxel);
    // The voxel the ray meets and the 26 around it may catch; how many did.
    int igniteObjectAlongRay(VoxelObject& object, const glm::vec3& point, const glm::vec3& direction);
    void ignitePerson(Person& person);  // head, chest, abdomen and upper arms each catch at one random voxel
    void clearBurnMarks();
    // What the scripts read: burning and solid object voxels, the wind, a tree crown set alight.
    int burningObjectVoxelCount() const;
    int objectVoxelCount() const;
    glm::vec3 windVector() const { return scenario.wind; }
    bool findNearestTree(const glm::vec3& centre, glm::vec3& origin);
    // A burning spill of 2.3 m for 9 s on the ground below the point.
    void addFirePool(const glm::vec3& point);
    // A shot or blast opened the object's gas tank: it hisses and leaks once.
    void startGasLeak(VoxelObject* object, const glm::vec3& hitPoint);
    int firePuddleCount() const { return int(hazards.firePools.size()); }
    int gasLeakCount() const { return int(hazards.gasLeaks.size()); }
    // The map's marker points (the gas station's fuel pumps) and the station's point.
    const std::vector<glm::vec3>& terrainMarkers() const { return terrain.fuelPumps; }
    glm::vec3 gasStationPosition() const { return scenario.stationPosition; }
    int burningCellCount() const;
private:
    // The fire step's two halves, sharing its ember budget; a fire pool's damage tick.
    void burnObjects(float T, int& emberBudget);
    void burnTerrain(float T, int& emberBudget);
    void firePoolTick(const HazardArea& pool, float reach);
public:
    // ---- Gas, acid and the gas station (world/world_gas_acid.cpp, world_station_fires.cpp)
    void updatePumpFires(float h);
    void updateGasLeaks(float h);
    void updateAcidPools(float dt);
    void clearGasClouds();
    float gasExposure() const;
    // A spitter's glob lands: stains, droplets, an acid pool and the sizzle.
    void acidSplash(const glm::vec3& point);
    int fuelPumpsLeft() const;
private:
    void gasCloudTick(const HazardArea& cloud, float fade);
public:
    // ---- Water, blood, casings (world/world_water_step.cpp, world_casings.cpp, destruction/world_blood_pools.cpp)
    float airLeft() const;
    // Blood pools on the ground: how many, and the litres in them.
    int bloodPoolCount() const;
    float bloodLitres() const;
    // A ring on the water at the point (x and z); the size is kept in 0.15..1.6.
    void addRipple(const glm::vec3& point, float size);
    // Droplets tinted by the blood in the water, a ripple and a splash sound; strength usually 0..2.
    void waterSplash(const glm::vec3& point, float strength);
    // A brass casing, or a red shotgun shell twice the size when `large`; the oldest goes past 60.
    void ejectShellCasing(const glm::vec3& position, const glm::vec3& velocity, bool large);
    // Blood poured on a 5 x 5 grid of points 0.12 m apart, each a 25th of `amount`.
    void pourBloodPatch(const glm::vec3& point, float amount);
    // Casings ejected so far; those that still are physics bodies (the newest 60).
    int casingCount() const { return casings.casingsEjected; }
    int casingBodyCount() const { return int(casings.shellCasings.size()); }
private:
    void drawShellCasings(Renderer& renderer);
    void initBloodPoolMesh(Renderer& renderer);
    void removeShellCasings();
    void clearBloodPools();
    void clearWaterRipples();
    void depositBlood(const glm::vec3& point, float amount, const glm::vec3& colour);
    void updateBloodAndWater(float h);
    float playerSubmersion() const;
    void updateCasingsAndSmoke(float dt);
    float waterLevel() const;
    float submersionAt(const glm::vec3& point) const;
    float bloodAround(const glm::vec3& feet, glm::vec3& colour) const;
    bool eyeUnderwater() const;
    float waterBloodAt(const glm::vec3& point) const;
    void drawBloodPools(Renderer& renderer);
public:
    // ---- Disasters (destruction/world_disasters.cpp and the files it names) -
    // The police's gunship at five stars: active, and in one of its first two states (it sees the player).
    bool gunshipActive() const;
    bool gunshipSpotsPlayer() const;
    void blastGunship(const glm::vec3& point, float radius);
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
    // People within 11 m of the funnel's axis, how many are down, and the greatest lift (0 when none).
    void tornadoVictims(int& count, int& down, float& greatestLift) const;
    void peopleNearTornado(int& near, int& ragdolled, float& highest) const;  // the same over the living only
    void spawnBlackHole(const glm::vec3& point);
    int blackHoleCount() const { return int(disasters.blackHoles.size()); }
    int blackHoleRecordCount() const { return int(disasters.blackHoles.size()); }
    int blackHoleOpenedCount() const { return disasters.blackHolesSpawned; }
    bool spawnGunship();
    bool isGunshipActive() const { return disasters.gunship.active; }
    float gunshipHealthFraction() const;
    glm::vec3 gunshipPosition() const { return disasters.gunship.position; }
    int gunshipShotCount() const { return disasters.gunship.shotsFired; }
    bool callAirStrike();  // the player calls an air strike on the point in view: true when called
    // The steps at their places (sub-step: gunship, tornado, black holes, quake; frame: meteors, director).
    void updateMeteors(float h);
    void updateRandomEvents(float h);
    void updateGunship(float dt);
    void updateTornado(float dt);
    void updateBlackHoles(float dt);
    void updateEarthquake(float dt);
    void damageGunship(float amount);
    // Blast, pool, shake and the smouldering meteorite (null when it could not be made).
    VoxelObject* meteorImpact(const glm::vec3& point, float size);
    // A black hole shoots apart a part of each person within 1.2 m; a tornado tears up its terrain.
    void shredNearBlackHole(const glm::vec3& centre);
    int tearTerrainInTornado();
    // The gunship's line of sight, one minigun shot (false: a wall came between) and its crash.
    bool gunshipSeesEye(const glm::vec3& muzzle, uint32_t layers) const;
    bool gunshipFires(const glm::vec3& muzzle);
    void crashGunship(const glm::vec3& point);
    void updateAirStrikes(float h);
private:
    void buildHelicopterMeshes();
    void clearMeteorsAndBarricades();
    void pruneSmoulderingRocks();
    void pruneGunship();
    void resetAirStrike();
    void resetGunship();
    void clearBlackHolesAndTornado();
    void calmEarthquake();
    void drawDisasterFeatures(Renderer& renderer);
public:
    // ---- Weather and lamps (world/world_weather.cpp, world_street_lamps.cpp, ui/hud/EnvironmentPanel.cpp)
    void shootStreetLamps(const glm::vec3& from, const glm::vec3& to);
    bool isIndoors() const;
    // Street lamps still standing, lamp n's position (the origin past the list), the lamps shot out.
    int lampCount() const { return int(scenario.streetLamps.size()); }
    glm::vec3 lampPosition(int n) const {
        return n >= 0 && n < lampCount() ? scenario.streetLamps[size_t(n)] : glm::vec3(0.0f);
    }
    int brokenLampCount() const { return scenario.brokenStreetLamps; }
    // Parts of `updateWeather`: a strike 25 to 90 m from the listener, the snow, the drops.
    void strikeWeatherLightning(const glm::vec3& listener);
    bool weatherSnowMode() const;
    int weatherDropTarget() const;
    // dt > 0 moves the drops around `centre`; dt <= 0 builds their instances.
    void updateWeatherParticles(float dt, const glm::vec3& centre);
    void placeWeatherDrop(WeatherDrop& drop, const glm::vec3& centre, float low, float span, bool snow);
    void drawEnvironmentPanel();  // one frame of the side panel (N): hour, weather and ambient sound, live
    // Index of the first lamp in list order within `reach` of the segment, -1 none.
    int firstStreetLampNear(const glm::vec3& from, const glm::vec3& to, float reach) const;
    // The lights of the rooms' lamps that are on and whole, as the render walk hands them on.
    void appendLampLights(std::vector<PointLight>& lights) const;
private:
    void clearWeatherDrops();
    void updateWeather(float h);
    void updateArenaAmbience(float h);
    void updateStormFlicker(float h);
    bool playerUnderRoof() const;
    // A room's lamps are one circuit: lit while any whole lamp of it is on.
    bool lampCircuitLit(int32_t circuit) const;
    bool lightSwitchLit(const BodyTag& tag) const;
    void flipLightSwitch(const BodyTag& tag, bool lit);
    void updateRainMask(Renderer& renderer);
    void appendStreetLampLights(std::vector<PointLight>& lights) const;
    void buildWeatherInstances(const CameraView& camera);
    void drawAmbienceAndBirds(Renderer& renderer);
    void drawWeatherInstances(Renderer& renderer);
public:
    // ---- View feel and screen grade (world/world_view_feel.cpp, world_screen_grade.cpp)
    // Blood on the lens for `amount` of blood flying at the camera.
    void splatterLens(float amount);
    // The post-processing look of the frame for the World's current camera.
    FrameView& frameView(FrameView& out) const;
    FrameView frameView() const {
        FrameView v;
        return frameView(v);
    }
    // Peaks the view feel raises every frame (the scripts zero them).
    float& recoilKickPeak() { return selfTest.peakKick; }
    float& shakePeak() { return selfTest.peakShake; }
    float& fovKickPeak() { return selfTest.peakPunch; }
private:
    void updateScopeAndAimSpring(float h, const PlayerInput& input);
    void updateRecoilAndMouseLook(float h, const PlayerInput& input);
    void updateViewSprings(float h);
    void updateParticleCamera();
    void updateScreenBloodAndMarkers(float h);
public:
    // ---- Render walk (world/world_render.cpp) -------------------------------
    // Draws the frame, between PostFX::begin and PostFX::end; a height below 1 counts as 1.
    void render(Renderer& renderer, int width, int height);
private:
    void createSharedMeshes(Renderer& renderer);
    void releaseSharedMeshes();
public:
    // ---- Small visuals (world/world_corpse_flies.cpp, world_frame_instances.cpp, world_mesh_visuals.cpp)
    // The small boxes of the frame instance list (grenades, light bars, lamps, mines...); reads only.
    void fillSmallVisualInstances(std::vector<ModelInstance>& instances) const;
    int flyCorpseCount() const { return corpseFlies.swarms; }
private:
    void updateSmallVisuals(float h);
    void drawCorpseFlies(Renderer& renderer);
    void drawRailgunBeams(Renderer& renderer);
    void drawHeldWeapon(Renderer& renderer, bool hidden);
    void drawKickLeg(Renderer& renderer);
    void drawEvacHelicopter(Renderer& renderer);
    void drawHarpoonLine(Renderer& renderer);
    void pruneStuckWeapons();
    void pruneSpearPins();
    void ageRailgunBeams(float h);
    void fillFrameInstances(std::vector<ModelInstance>& instances);
    void drawSceneFeatures(Renderer& renderer, const CameraView& camera);
    void drawLaserSights(Renderer& renderer);
    void drawToolsAndVehicles(Renderer& renderer, const CameraView& camera, bool thermal);
    void drawThrownAndStuck(Renderer& renderer);
    void drawFirstPersonItems(Renderer& renderer, const CameraView& camera);
    void appendToolAndModeInstances(std::vector<ModelInstance>& instances);
    void drawLateSceneFeatures(Renderer& renderer, const CameraView& camera);
    void drawRocketsAndRopes(Renderer& renderer, const CameraView& camera);
public:
    // ---- Statistics, HUD notes, kill registration (world/world_feedback.cpp, world_kills.cpp)
    // Counts one of `name` while statistics are recorded (not in the menu scene); the popup if announced.
    void addStat(std::string_view name, const char* popup);
    // A short centred note; at most four are kept, oldest dropped.
    void showMessage(std::string_view text, const glm::vec3& colour, float scale);
    void addStylePoints(float points);
    int styleRank() const;     // -1..6
    float styleProgress() const;  // 0..1 inside the rank
    // Once a frame: HUD notes, play time, deaths, every fresh corpse the player caused; the challenges every
    // 0.5 s, the statistics saved every 20 s.
    void processKills(float h);
    void registerKill(Person& person);  // the kill of one counted corpse, credited to the player
    void checkChallenges();  // the challenges reached since the last check: counted, unlocked and announced
    StatsStore& stats() { return feedback.stats; }
private:
    uint32_t unlockedMutators() const;
    uint32_t unlockedWeaponSkins() const;
    std::span<const Challenge> challengeTable() const;
    std::string challengeRewardName(const Challenge& challenge) const;
    void unlockAchievement(const std::string& name);
    void updateStyleMeterDecay(float h);
public:
    // ---- HUD and game-screen queries (world/world_hud_queries.cpp, world_shell_queries.cpp)
    float yaw() const { return player.yaw; }
    float pitch() const { return player.pitch; }
    bool isGameOver() const;
    bool canOpenShop() const;
    bool healthModelActive() const;
    bool playerDeadOrGodMode() const { return player.dead || god.godMode; }
    bool isRaidRunning() const;
    bool replaysAllowed() const;
    // The terrain voxel at the point holds a material; its material byte (0 outside the grid).
    bool isSolidAt(const glm::vec3& point) const;
    int materialAt(const glm::vec3& point) const;
    // Unsupported or overloaded voxels of the whole terrain; the highest load into `maxLoad`.
    int countUnsupportedVoxels(float& maxLoad);
    int debrisObjectCount() const;
    // The centre of the first free object with a weapon to pick up; false when none.
    bool firstFreeObjectPosition(glm::vec3& position) const;
    float waterDepthAt(float x, float z) const { return water.depthAt(x, z); }
    // The player's eye is under the water; the air left to hold (1 = full).
    bool isUnderwater() const { return eyeUnderwater(); }
    // Replays are allowed here and there is a sound engine to record.
    bool replayAllowed() const { return replaysAllowed() && audio != nullptr; }
    // The plates of the hurt body zones beside the body status panel (ui/hud/BodyDamageOverlay.cpp).
    void drawBodyDamage(Renderer& renderer, int width, int height);
    void weaponHudInfo(WeaponHud& out) const;
    // Empties the list, then every blip within `range` m (horizontally) of the player.
    void radarBlips(std::vector<RadarBlip>& out, float range) const;
    void radarLatePoints(std::vector<RadarPoint>& out) const;
    // The people's mean milliseconds per simulation step since the last call (which restarts the sums).
    float takeNpcCpuAverage();
    const char* weaponName() const;
    bool isSlowMotion() const { return time.slowMotionToggle || time.slowMotionTimer > 0.0f; }
    int objectCount() const;
    // Counts the self-tests read: window panes not yet destroyed (destroyed ones
    // waiting for the sweep are not counted), hung doors, rooms of the indoor
    // layout and structural re-checks waiting to start.
    int countGlassPanes() const;
    int doorCount() const { return int(indoor.doors.size()); }
    int roomCount() const { return int(indoor.roomLayout.rooms.size()); }
    int structureQueueCount() const { return int(structures.structureQueue.size()); }
    bool isMapEditorOpen() const { return scenario.mapEditorOpen; }
    bool isRobotMode() const { return robotMode; }
    bool isGodMode() const { return god.godMode; }
    int mapKind() const { return scenario.mapKind; }

    // ---- Music (world/world_music.cpp) --------------------------------------
private:
    void updateMusic(float h);
public:
    // ---- God mode and the free cameras (god/world_*.cpp) --------------------
    const GodInput& godInput() const { return god.input; }
    // The god camera plays its cinema path or orbits (the cursor is hidden then).
    bool isGodCameraAnimated() const;
    // On: the camera behind and above the eye, eight civilians 4 m ahead; off: the fixed camera off.
    // Either way the held tools are let go and the lists emptied.
    void setGodMode(bool on);
    void resetGodTools();  // the held tools let go and the lists emptied, god mode left as it is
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
    void releaseGodHand(int hand, bool throwIt);
    void godGrab(int hand, const glm::vec3& origin, const glm::vec3& dir);
    void godHangOrNail(const glm::vec3& origin, const glm::vec3& dir, int mode);
    void startGodTether(const glm::vec3& origin, const glm::vec3& dir);
    void attachTether();
    void stepGodTraps(float dt);
    void updateGodChainsaw(float dt);
    void stepGodHand(int hand, float dt);
    void stepRopeTies(float dt);
    void slamSplat(Person& person, int part, const RayHit& hit, float impactSpeed, const glm::vec3& direction,
                   bool full);
    bool findRopeTieOn(const Person* person) const;
    int maxRopesOnOnePerson() const;
    int ropeCount() const { return int(god.ropeTies.size()); }
    float godStretchTension() const;
    int godHandsInUse() const;
    void drawGodTools(std::vector<ModelInstance>& out);
    // Where the drone camera looks, on the ground (x and z).
    void setDroneAimPoint(const glm::vec2& point) { setDroneOrbitCenter(point.x, point.y); }
    glm::vec2 droneAimPointXZ() const { return {droneMission.aimX, droneMission.aimZ}; }
private:
    void releaseGodTools();
    void clearGodToolLists();
    void pruneGodRopes();
    void pruneGodTether();
    void updateGodMode(float h);
    void checkRagdollSlams(float h);
    void stepGodTools(float dt);
public:
    // ---- Map editor and custom maps (editors/maps/map_editor.cpp, world_custom_map.cpp)
    // Opens the map editor on a document (null: the World's current one) or closes it.
    void setMapEditorOpen(bool open, const MapDoc* document);
private:
    float mapDocHour() const;
    void buildCustomMap();
    void updateMapEditor(float h);
public:
    // ---- Drone mission (modes/drone_mission*.cpp) ---------------------------
    // Starts a drone mission of a level on this map (below 1: the player's next level), or stops it.
    void startDroneMission(bool on, int level);
    void placeBarrel(const glm::vec3& point);
    // A radio line of the mission; an unforced one is dropped while the radio talks.
    void droneRadio(const char* line, bool force);
    // Sets the outcome once (1 success, 2 failure), the score and the statistics.
    void endDroneMission(int outcome, const char* reason);
    void updateDroneOrbit(float dt);
    void droneFire(int weapon);
    void updateDroneProjectiles(float dt);
    void droneImpact(const DroneProjectile& projectile);
    // Flares, the enemy missile, the head count, bursts, runners; false when the drone went down.
    bool updateDroneThreats(float dt);
    void droneHeadCount();
    void droneMissionResults(Results& results) const;
    void drawDroneProjectiles(std::vector<ModelInstance>& instances) const;
    // The person under the aim; false when none (or the mission is over).
    bool droneTargetMarker(DroneTargetMarker& out) const;
    // What the drone scripts read and set: hostiles, orbit, fuel, the enemy missile, own missiles.
    glm::vec3 droneHostilePosition(int n) const;
    void setDroneOrbitCenter(float x, float z);
    void setDroneFuel(float seconds);
    void armDroneMissileThreat(float seconds);
    int droneMissilesInFlight() const;
    float droneMissileTimeToImpact() const;
    float thermalHeat(const VoxelObject& object) const;  // heat 0..1 of an object in the thermal picture
    bool isDroneMissionActive() const;
private:
    void resetDroneMission();
    void updateDroneMission(float h);
    int droneMissionPhase() const;
    int thermalMode() const;
    bool droneShadowFocus(glm::vec3& focus, float& radius) const;
public:
    // ---- Support gadgets (modes/world_gadgets.cpp) --------------------------
    Gadget* currentGadget() const;  // the selected entry; null when the list is empty
    void selectGadget(int index);   // unless the current gadget is launched
    bool canUseGadgets() const;     // nothing in the way and the mode allows support now
    // The fixed camera as a gadget or vehicle drives it; off restores 40 degrees and the world's up.
    void setCameraOverride(bool on, const glm::vec3& eye, const glm::vec3& target, float fov, const glm::vec3& up);
    // One of the player's fragmentation grenades let go at `point` (the grenade drone).
    void dropGrenade(const glm::vec3& point, const glm::vec3& velocity, float fuse);
    // The terrain's own height at (x, z), whatever stands on it (the gadgets aim at the ground).
    float groundHeight(float x, float z) const;
private:
    void makeScenarioGadgets();
    void drawGadgets(std::vector<ModelInstance>& out) const;  // gadgets: every gadget's boxes
    void updateGadgets(float h, PlayerInput& input);
public:
    // ---- Robot form (robot/*.cpp) -------------------------------------------
    std::string robotHelpText() const;  // the help line in robot form ("" outside it)
    void faceRobotToward(const glm::vec3& point);
    // On: the robot's heavy character takes the player's place; off: his own comes back at its feet.
    void setRobotMode(bool on);
    void setRobotSkin(int skin);  // clamped to 0..2; rebuilds the model in robot form
    int robotGrabState() const;   // 3 carrying an object, 2 both hands, 1 one, 0 none
    bool robotHoldsTwo() const;   // both hands hold, not the same person
    // The kick key's rule: fold or unfold, not while transforming, dead or falling fast; true on a start.
    bool startRobotTransform();
    void updateRobotTransform(float dt);
    void robotTransformBurst(const glm::vec3& point);
    void updateRobotPose(float dt);  // the walker: all 16 parts from the character
    void buildRobotModel();          // the 16 part meshes of the current skin
    void appendRobotGlow(std::vector<ModelInstance>& instances) const;  // eyes, core, lights
    void fireRobotMove(RobotAction action);
    void robotLandingImpact(float fallSpeed);
private:
    void robotLaserOff();
    void clearRobotHands();
    void pruneRobotHeld();
    void updateRobotControls(float h, const PlayerInput& input);
    void updateRobotMovement(float dt, const PlayerInput& input);
    void updateRobotHands(float dt);
    void drawRobotParts(Renderer& renderer);
public:
    // ---- State: the services and one record per feature, in construction order
    DrivingState driving;
    // The gadget list a new game builds (the selected one is `weapons.selectedGadget`) and its wheel.
    std::vector<std::unique_ptr<Gadget>> gadgets;
    GadgetWheel gadgetWheel;
    DroneMission droneMission;
    ModeRun modeRun;  // the running mode (null: the sandbox) and the run the results sum up
    ThrownWeaponsState thrownWeapons;
    Audio* audio = nullptr;  // main's sound engine; sound calls are skipped while null
    Physics physics;
    Terrain terrain;  // after physics: its chunk bodies point at its tag
    Water water;      // the map's lakes or open sea
    // Particles, debris chunks, stains and effect shapes; after physics, terrain and water.
    ParticleSystem particles;
    GroupFilterRef ragdollFilter;
    BodyTag staticTag;  // shared tag of kind 0 for ground slabs and map boxes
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
    std::vector<Accessory> accessories;  // filled by loadAccessories
    AccessoryFittings fittings;         // which accessory sits where (weapons/world_accessories.cpp)
    bool robotMode = false;
    RobotState robot;  // hands, moves, walker, transformation and model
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
    StructureState structures;  // structural re-checks, analyses in flight, collapses waiting to fracture
    DisasterState disasters;  // meteors, earthquake, black holes, tornado, gunship, air strikes, the director
    WorldTime time;
    // The shell's names for the statistics switch and file.
    bool& statsEnabled = feedback.recordStats;
    std::string& statsFile = feedback.statsPath;
    int turretKills = 0;  // people killed by the player's turrets
    SprayPaintState spray;
    PhysgunState physgun;
    ShredderState shredders;
private:
    bool gpuMeshes_ = false;  // the renderer has a GL context: meshes may be uploaded
    MeshData meshScratch_;    // reused by every voxel-object remesh
    std::vector<int32_t> distanceQueue_;  // the distance field's search queue, kept between frames
};
