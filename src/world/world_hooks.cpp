// Hooks of later features: the places in the World's set-up, scenario start,
// frame update and fixed sub-step where a feature that is not built yet acts.
//
// Each body is one line that does nothing (or answers what an empty map answers)
// and names the feature that fills it. That feature moves the member into its own
// file and gives it its behaviour; the call sites and their order stay as they are.
// The ordered list is kept in ARCHITECTURE.md.
#include <algorithm>
#include <cmath>

#include "world/SmallVisuals.h"
#include "world/World.h"

// ---------------------------------------------------------------------------
// Set-up and shut-down
// ---------------------------------------------------------------------------
void World::applyWeaponDefinitions() {}                       // weapons: definition files fill rows 30..93
void World::buildToolModels(Renderer&) {}                     // weapons: magazine, minigun, bolt, rockets, spear, spray paint, lasso, sling, machete
glm::vec3 World::defaultAdsPoint(const VoxelModel& m) const { return glm::vec3(m.nx, m.ny, m.nz) * 0.5f; }  // weapons: sight point of the model
const WeaponPointKeys* World::weaponPointKeys(int) const { return nullptr; }  // weapons: a definition's point keys
void World::buildWeaponModel(int) {}                          // player: first-person model with finish and blood
void World::loadAccessories() {}                              // weapons: accessory definitions
void World::buildPlayerLimbMeshes() {}                        // player: first-person arms and kicking leg
void World::updatePlayerLook(const Settings&) {}              // player: body meshes when the look changed
void World::setRobotSkin(int skin) { options.robotSkin = skin; }  // robot: skin of the robot form
void World::robotLaserOff() {}                                // robot: its laser
void World::releaseToolMeshes() {}                            // weapons: spray paint, lasso and sling meshes
void World::releaseWeaponMeshes() {}                          // player: weapon, arm, magazine and rocket meshes
WeaponRowInfo World::weaponRow(int) const { return {}; }      // weapons: the weapon table's row
uint32_t World::unlockedMutators() const { return 0u; }       // achievements: mutators unlocked by challenges
uint32_t World::unlockedWeaponSkins() const { return 1u; }    // achievements: weapon skins unlocked (bit 0 always)

// ---------------------------------------------------------------------------
// Scenario start and level reset
// ---------------------------------------------------------------------------
void World::releaseGodTools() {}                              // god mode: held tools
void World::clearGodToolLists() {}                            // god mode: its three tool lists
void World::resetDroneMission() {}                            // missions: drone mission defaults and lists
void World::setRobotMode(bool on) { robotMode = on; }         // robot: leaving the robot form
void World::clearRobotHands() {}                              // robot: held references, state and lists
void World::startGameMode(int, bool) {}                       // game modes: makeGameMode (null: sandbox)
void World::makeScenarioGadgets() {}                          // game modes: makeGadgets
void World::snapshotSessionStats() {}                         // game modes: statistics snapshot of the run
bool World::waveGameActive() const { return false; }          // game modes: waveStatus reports an active wave game
void World::removeAllVehicles() {}                            // vehicles: leave and delete every vehicle
void World::clearTurretsDogsAndShredders() {}                 // turrets, dogs, shredders
void World::resetBoss() {}                                    // people: boss inactive, health 2000
void World::clearMeteorsAndBarricades() {}                    // meteors; barricades and their block
void World::clearFirePools() {}                               // fire pools
void World::clearQuadrupeds() {}                              // animals
void World::removePickups() {}                                // pickups: bodies and records
void World::clearSingularityShots() {}                        // weapons: singularity shots in flight
void World::resetTools() {}                                   // weapons: rockets, spears, spray paint, lasso, sling, machete
void World::clearVoiceSlots() {}                              // voices
void World::clearFireState() {}                               // fire: burning cells, fire lights, burning count
void World::clearTreatmentPickups() {}                        // player: treatment pickups
void World::clearBirdFlocks() {}                              // birds
void World::removeGrenades() {}                               // grenades: bodies and records
void World::removeDroppedMagazines() {}                       // reloading: dropped magazines' bodies
void World::clearWeatherDrops() {}                            // weather: falling rain and snow drops
void World::resetPlayerHealth() {}                            // player: injury model with the mode's treatment stock
void World::updateMenuScene(float) {}                         // people: the menu scene's director

// ---------------------------------------------------------------------------
// Sweep of destroyed objects (world/world_objects.cpp), in the sweep's order
// ---------------------------------------------------------------------------
void World::pruneFrozenObjects() {}                           // physics gun: frozen objects and the held object
void World::pruneGodRopes() {}                                // god mode: rope ties and nails on dead objects lose their constraint
void World::pruneGodTether() {}                               // god mode: the tether lets go of a dead object (hold 3 m)
void World::pruneHarpoon() {}                                 // harpoon line: releaseHarpoon when its object is dead
void World::pruneRobotHeld() {}                               // robot: forgets a dead held object
void World::pruneSpearPins() {}                               // thrown weapons: spear pins on dead objects lose their constraint
void World::pruneTurrets() {}                                 // turrets: entries whose object is dead, order kept
void World::pruneShredders() {}                               // shredders: entries whose object is dead, order kept
void World::pruneSmoulderingRocks() {}                        // disasters: smouldering meteor rocks, order kept
void World::pruneDogs() {}                                    // dogs: a dead object reference becomes none
void World::pruneQuadrupedParts() {}                          // animals: parts whose objects are dead
void World::pruneGunship() {}                                 // disasters: a gunship whose body is dead goes inactive
void World::pruneBoss() {}                                    // undead and boss: a boss whose body is dead goes inactive (health 2000)
void World::pruneBoats() {}                                   // boats
void World::pruneSubmarines() {}                              // submarine
void World::dropWreckedPlanes() {}                            // seaplane
void World::forgetTurretTarget(const Person*) {}              // turrets: forget that target person (null: every target)
bool World::vehicleBodyWithin(const glm::vec3&, float) const { return false; }  // vehicles: a vehicle's body object within the radius
float World::mapDocHour() const { return 14.0f; }             // map editor: the document's hour
void World::adjustEnvironmentByMode(Environment&) {}          // game modes: adjustEnvironment

// ---------------------------------------------------------------------------
// Map build (terrain/world_maps.cpp)
// ---------------------------------------------------------------------------
void World::dropStructureWork() {}                            // destruction: burning cells, structure regions and tasks, last check -1e9 s
void World::clearGasClouds() {}                               // gas clouds
void World::resetAirStrike() {}                               // air strike
void World::clearKillFeed() {}                                // kill feed
void World::resetGunship() {}                                 // enemy gunship inactive
void World::resetRace() {}                                    // missions: checkpoint race
void World::resetSeaMonster() {}                              // ocean: leviathan inactive
void World::removeBoatsAndSubmarines() {}                     // boats and submarines deleted, none boarded
void World::clearPlanes() {}                                  // seaplane: planes, loops, cockpit camera
void World::clearFishAndScooter() {}                          // ocean: fish; underwater scooter off
void World::clearBlackHolesAndTornado() {}                    // black holes, tornado
void World::calmEarthquake() {}                               // earthquake: load capacity restored, state cleared
void World::clearSpears() {}                                  // weapons: spears
bool World::gameModeBuildsOwnMap() const { return false; }    // game modes: buildsOwnMap (trench, war)
void World::gameModeSetup() {}                                // game modes: setup
// Map kinds whose builders come later. PLACEHOLDER: until each lands, its kind
// gets the default hills so every map kind starts and can be walked.
void World::generateOcean() { setupHills(); }                 // open sea (kind 21) -- placeholder
void World::buildCustomMap() { setupHills(); }                // map editor: custom map (kind 14) -- placeholder
World::Vehicle* World::spawnJeep(const glm::vec3&, float, int) { return nullptr; }  // vehicles: jeep
int World::randomCarType() { return 0; }                      // vehicles: randomCarType
World::Vehicle* World::spawnCar(int, const glm::vec3&, float, int) { return nullptr; }  // vehicles: car
World::Vehicle* World::spawnMotorbike(const glm::vec3&, float) { return nullptr; }  // vehicles: motorbike
void World::fireWeapon() {}                                        // combat: fireWeapon
bool World::personHasLineOfSight(const Person*, const glm::vec3&, const glm::vec3&) const { return true; }  // people: Person::hasLineOfSight
bool World::personSwimming(const Person*) const { return false; }               // people: Person::isSwimming
bool World::personBlocked(const Person*) const { return false; }                // people: Person::isBlocked
void World::peopleLaserSights(std::vector<LaserSightSource>&) const {}           // people: aiming people's lit lasers
void World::spawnShredder(const glm::vec3&) {}                                   // shredders: a shredder at the point
int World::groundUpCount() const { return 0; }                                   // shredders: people ground up
void World::faceRobotToward(const glm::vec3&) {}                                 // robot: view and heading toward a point
void World::setAttachment(int, int, int) {}                                      // weapons: fit an accessory to a slot
void World::dropWeaponPickup(int, const glm::vec3&) {}        // pickups: the weapon with two magazines

// ---------------------------------------------------------------------------
// Services the people use
// ---------------------------------------------------------------------------
void World::goreBurst(const glm::vec3&) {}                    // player on foot: blood, gore, sounds and the blast of a burst
bool World::isSpeared(const Person&) const { return false; }  // thrown weapons: pinned or skewered by a spear
void World::playImpactSound(const glm::vec3&, float) {}      // firing: impact sounds by strength
const WeaponGripAnchors* World::weaponGripAnchors(int) const { return nullptr; }  // weapon data: a definition's hand anchors
void World::silencePerson(Person&, int, float) {}             // voices: fade the tracked sound, forget the speaker's slots
bool World::speak(Person&, const std::string&, int) { return false; }  // voices: a person says a cue
void World::announce(const char*, bool) {}                    // voices: an announcer line

// ---------------------------------------------------------------------------
// Frame update
// ---------------------------------------------------------------------------
bool World::gameModeRunning() const { return false; }         // game modes: a mode runs (null: sandbox)
void World::gameModePreUpdate(PlayerInput&) {}                // game modes: preUpdate
void World::updateGameOver(float) {}                          // game modes: game-over snapshot
void World::updateMapEditor(float) {}                         // map editor
void World::updateDroneMission(float) {}                      // missions: drone mission
void World::updateGodMode(float) {}                           // god mode
bool World::isGodCameraAnimated() const { return false; }     // god mode: cinema path or orbit playing
void World::updateRobotControls(float, const PlayerInput&) {}  // robot: controls
void World::updateGadgets(float, const PlayerInput&) {}       // gadgets
void World::updatePhysgun(float, const PlayerInput&) {}       // weapons: physics gun
bool World::gameModeAllowsRespawn() const { return true; }    // game modes: allowsRespawn
void World::updatePlayerHealth(float, const PlayerInput&) {}  // player: injury model
void World::updatePickups(float) {}                           // player: treatment pickups
void World::handleWeaponChoiceAndSpawnKeys(float, PlayerInput&) {}  // player actions: weapon choice, slow motion, spawn keys
void World::updateDriving(float, const PlayerInput&) {}       // vehicles: driving
void World::updateBoatRide(float, const PlayerInput&) {}      // boats
void World::updateSubmarineControls(float, const PlayerInput&) {}  // submarine
void World::updatePlaneControls(float, const PlayerInput&) {}  // seaplane
void World::updateFish(float) {}                              // ocean: fish
void World::updateCars(float, const PlayerInput&) {}          // vehicles: damage, doors, wrecks
void World::updateRiding(float, const PlayerInput&) {}        // animals: riding
void World::updatePlayerRagdoll(float, const PlayerInput&) {}  // player: knocked-over state
void World::updateWeaponSway(float, float, float) {}          // weapon sway
void World::updateBodyMotion(float, bool) {}                  // player: first-person body motion
void World::updateThirdPersonCamera(float, float) {}          // player: third-person camera
void World::updateHandGrenades(float, PlayerInput&) {}        // player actions: hand grenades
void World::updateReload(float, const PlayerInput&) {}        // reloading
void World::updateSwitchesAndPrompt(float, PlayerInput&) {}   // player actions: laser, flashlight, prompt
void World::updatePlayerDistanceField() {}                    // player distance field
void World::updateWeather(float) {}                           // weather
void World::checkRagdollSlams(float) {}                       // god mode: ragdoll slams
void World::processKills(float) {}                            // kill registration and statistics
void World::updateStructures(float) {}                        // structure collapse
void World::updateFirePools(float) {}                         // fire pools
void World::gameModeUpdate(float) {}                          // game modes: update
bool World::gameModeIsOver() const { return false; }          // game modes: isOver
void World::updateArenaAmbience(float) {}                     // weather: arena ambience
void World::updatePumpFires(float) {}                         // gas-station fires
void World::updateWantedLevel(float) {}                       // people: police wanted level
void World::updateZombieRise(float) {}                        // rising dead
void World::updateRace(float) {}                              // missions: race
void World::updateMeteors(float) {}                           // meteors
void World::updateStormFlicker(float) {}                      // street lamps: storm flicker
void World::updateRandomEvents(float) {}                      // random event director
void World::updateBirds(float) {}                             // birds
void World::updateMusic(float) {}                             // combat music
void World::updateGasLeaks(float) {}                          // gas leaks
void World::callAirStrike() {}                                // air strike call
void World::placeTurret() {}                                  // player: turret
void World::placeBarricade() {}                               // player: barricade
void World::chooseGrenadeType(const PlayerInput&) {}          // player actions: grenade type
void World::updateNightVisionAndDive(float, const PlayerInput&) {}  // player actions: night vision, dive
void World::ageShotCooldown(float) {}                         // combat: a shot cooldown of fireWeapon
void World::updateFrozenPeople(float) {}                      // people: ice mist of frozen people
void World::ageLyingSawBlades(float) {}                       // projectiles: lying saw blades
bool World::playerUnderRoof() const { return false; }         // weather: roof over the player
void World::ageMovementCooldown(float) {}                     // player: movement cooldown
void World::updateTurrets(float) {}                           // turrets
void World::updateAirStrikes(float) {}                        // air strike barrage
void World::ageShoutCooldown(float) {}                        // police shout
void World::shout() {}                                        // police shout
void World::orderSquad(int) {}                                // squad orders
void World::reportFallenSquadMembers() {}                     // squad radio: "mandown"
void World::updateMelee(float, const PlayerInput&) {}         // melee
void World::updateKick(float, const PlayerInput&) {}          // player actions: kick
void World::updateFists(float, const PlayerInput&) {}         // weapons: fists
void World::updateSpear(float, const PlayerInput&) {}         // weapons: spear
void World::updateSprayPaint(float, const PlayerInput&) {}    // weapons: spray paint
void World::updateLasso(float, const PlayerInput&) {}         // weapons: lasso
void World::updateSling(float, const PlayerInput&) {}         // weapons: sling
void World::updateStuckMachete(float) {}                      // weapons: stuck machete
void World::updateTurretUse(const PlayerInput&) {}            // weapons: turret use
void World::ageSecondShotCooldown(float) {}                   // combat: the second shot cooldown of fireWeapon
void World::updateMinigunAndGrab(float, PlayerInput&) {}      // player actions: minigun, grab and throw
void World::limitCorpses() {}                                 // people: corpse limit

// ---------------------------------------------------------------------------
// Fixed sub-step
// ---------------------------------------------------------------------------
bool World::tankSeat(RideSeat&) const { return false; }       // vehicles: tank
bool World::carSeat(RideSeat&) const { return false; }        // vehicles: driver's seat frame
bool World::boatSeat(RideSeat&) const { return false; }       // boats
bool World::submarineSeat(RideSeat&) const { return false; }  // submarine
bool World::planeSeat(RideSeat&) const { return false; }      // seaplane
bool World::riderSeat(RideSeat&) const { return false; }      // animals: rider point
void World::updateRobotMovement(float, const PlayerInput&) {}  // robot: movement
void World::stepGrab(float, const PlayerInput&) {}            // grab and drag
void World::holdHumanShield() {}                              // weapons: human shield
void World::stepGodTools(float) {}                            // god mode: tools
void World::updateRobotHands(float) {}                        // robot: hands
void World::stepHarpoon(float) {}                             // harpoon line
void World::stepLasso(float) {}                               // weapons: lasso
void World::stepSlingSwing(float) {}                          // weapons: sling
void World::pullStuckBodyPart(float) {}                       // weapons: stuck machete
void World::updateDogs(float) {}                              // animals: dogs
void World::updateQuadrupeds(float) {}                        // animals
void World::updateAcidPools(float) {}                         // acid pools
void World::updateGunship(float) {}                           // enemy gunship
void World::updateHeldShields(float) {}                       // carried shields
void World::updateAbomination(float) {}                       // people: the boss
void World::updateLeviathan(float) {}                         // ocean: leviathan
void World::stepShredders(float) {}                           // weapons: shredders
void World::updateTornado(float) {}                           // tornado
void World::updateBlackHoles(float) {}                        // black holes
void World::updateEarthquake(float) {}                        // earthquake
void World::stepBuoyancy(float) {}                            // ocean: buoyancy
void World::stepBoats(float) {}                               // boats
void World::stepSubmarines(float) {}                          // submarine
void World::stepPlanes(float) {}                              // seaplane
void World::stepProjectiles(float) {}                         // projectiles and pending explosions
void World::updateFire(float) {}                              // fire

// ---------------------------------------------------------------------------
// View feel
// ---------------------------------------------------------------------------
bool World::aimsThroughScope() const { return false; }        // weapons: the held weapon shows a scope view
float World::attachmentMultiplier(int) const { return 1.0f; }  // weapons: accessories' multiplier of a channel

// ---------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------
glm::vec3 World::tankEye() const { return playerPosition() + glm::vec3(0.0f, player.eyeHeight, 0.0f); }  // vehicles: the tank's camera point
bool World::seatedEye(float, glm::vec3&) const { return false; }  // animals, cars, boats, submarine, seaplane: the seat's eye
glm::vec3 World::ragdollEye() const { return player.ragdollParkingPoint; }  // player: camera point following the ragdoll
float World::carLean() const { return 0.0f; }                 // vehicles: motorbike lean
float World::planeRoll() const { return 0.0f; }               // seaplane: roll
void World::traceBulletCameraShot() {}                        // combat: traceShot of weapon 3 from the bullet camera's shot

// ---------------------------------------------------------------------------
// Player movement step
// ---------------------------------------------------------------------------
bool World::updateVault(float, const PlayerInput&) { return false; }  // player: vault in progress
bool World::tryStartVault(const PlayerInput&) { return false; }       // player: vault start
void World::updateSlide(float, const PlayerInput&, const glm::vec3&, glm::vec3&, float&, bool) {}  // player: slide
glm::vec3 World::boatDeckVelocity(float) { return glm::vec3(0.0f); }  // boats: deck under the player
void World::shoulderCharge(float, glm::vec3&) {}              // player: shoulder charge
void World::constrainPlayerToLasso(glm::vec3&) {}             // weapons: lasso
void World::harpoonGrapple(glm::vec3&, float&) {}             // harpoon line: grapple pull
void World::swayJumpImpulse() {}                              // weapon sway: downward impulse of a jump
float World::groundBelow(const glm::vec3&) const { return 0.0f; }  // terrain: groundBelow (flat-ground stand-in: y = 0)
float World::groundHeightAt(float, float) const { return 0.0f; }   // terrain: heightAt (flat-ground stand-in: y = 0)
uint8_t World::terrainMaterialAt(const glm::vec3& p) const { return p.y < 0.0f ? 14 : 0; }  // terrain: cellAt (stand-in: grass below 0)
float World::fallOutFloor() const { return -20.0f; }          // ocean: sea level - depth + 6 on the open sea

// ---------------------------------------------------------------------------
// Screen grade
// ---------------------------------------------------------------------------
float World::playerBloodVolume() const { return 5.0f; }       // player: blood volume in litres
float World::headTrauma() const { return 0.0f; }              // player: head trauma
float World::gasExposure() const { return 0.0f; }             // gas clouds: exposure 0..1
int World::droneMissionPhase() const { return 0; }            // missions: drone mission phase
bool World::seaMonsterAttack(float&) const { return false; }  // ocean: leviathan attack flag and timer
bool World::submarineSuppliesAir() const { return false; }   // submarine: boarded, flooding below 0.92 and air left
bool World::rayHitsPlayer(const glm::vec3&, const glm::vec3&, float, float&) const { return false; }  // player placement: the ray meets the player's capsule

// ---------------------------------------------------------------------------
// Render walk
// ---------------------------------------------------------------------------
void World::drawViewModel(const glm::mat4&) {}                // player: poses arms and weapon for the frame
bool World::menuCameraPose(glm::vec3&, glm::vec3&) const { return false; }  // player: menu camera around the character
float World::speedBlend() const { return 0.0f; }              // weapon sway: smoothed speed
float World::opticFovScale() const { return 1.0f; }           // weapons: zoom of a fitted non-scope optic
float World::scopeFov() const { return 20.0f; }               // weapons: the scope's field of view
void World::updateRainMask(Renderer&) {}                      // weather: rain mask
int World::thermalMode() const { return 0; }                  // missions and weapons: drone vision, Javelin sight
void World::applyUnderwaterFog(Renderer&) {}                  // ocean: fog below sea level
void World::appendLampLights(std::vector<PointLight>&) const {}  // lamps
void World::appendFireLights(std::vector<PointLight>&) const {}  // fire: fireLights
void World::appendStreetLampLights(std::vector<PointLight>&) const {}  // street lamps
void World::vehicleSpotLight(SpotLight&) const {}             // submarine headlight, seaplane landing light
void World::appendToolAndModeInstances(std::vector<ModelInstance>&) {}  // pickups, physics gun beam, gadgets, god tools, rider hands, drone projectiles, map editor, robot
void World::buildWeatherInstances(const CameraView&) {}      // weather: rain and snow around the eye
bool World::droneShadowFocus(glm::vec3&, float&) const { return false; }  // missions: the drone camera's ground point
void World::drawVehicleShadows(Renderer&) {}                  // cars (shadow pass)
void World::drawPlayerBody(Renderer&, int) {}                 // player: body pass 0..3
void World::drawRobotParts(Renderer&) {}                      // robot
void World::drawAmbienceAndBirds(Renderer&) {}                // weather ambience and birds instance sets
void World::drawDisasterFeatures(Renderer&) {}                // gunship rotors, tornado, meteors
void World::drawRaceCheckpoints(Renderer&) {}                 // missions: race checkpoints
void World::drawLateSceneFeatures(Renderer&, const CameraView&) {}  // magazines, boss, boats, submarines, planes, sea, fish, black holes, shredders
void World::appendPlayerLaserSight(std::vector<ModelInstance>&) const {}  // player actions: the player's own laser beam and dot
glm::vec3 World::harpoonAnchor() const { return weaponSide.harpoon.point; }  // harpoon line: the hooked object's point, else the hook point
float World::driverWeaponBlend() const { return 0.0f; }       // vehicles: the driver's weapon blend
float World::thermalHeat(const VoxelObject&) const { return 0.0f; }  // missions: heat of an object in the thermal view
void World::drawSprayPaintAndCars(Renderer&, const CameraView&, bool) {}  // spray paint, cars (heat 0.7 in the thermal view)
void World::drawRocketsAndRopes(Renderer&, const CameraView&) {}  // rockets, flying spears, lasso, sling
void World::drawWeatherInstances(Renderer&) {}                // weather: rain and snow instances
void World::drawAttachments(Renderer&) {}                     // accessories: the fitted accessories on the held weapon
void World::drawSightLens(Renderer&, const CameraView&) {}    // accessories: the optic's lens and reticle

// ---------------------------------------------------------------------------
// Queries of the game screen
// ---------------------------------------------------------------------------
bool World::waveShopPause() const { return false; }           // game modes: wave mode in its state 0
bool World::raidRunning() const { return false; }             // game modes: raidStatus running flag

// ---------------------------------------------------------------------------
// Services of the scenario scripts
// ---------------------------------------------------------------------------
void World::fireWeaponAs(int id) { weapons.weaponId = id; fireWeapon(); }  // weapons: fireWeapon without interval, magazine or reload tests
void World::explode(const glm::vec3&, float, bool, float) {}  // explosions: shock, damage, carving, debris, light and sound
void World::damagePlayer(float, const glm::vec3&, const glm::vec3&, int) {}  // player health: armour, health model, indicators, kick, flash; nothing while invulnerable
void World::setNightVision(bool on) { player.nightVision = on; }  // player actions: the goggles' blend follows in updateNightVisionAndDive
// view model: the plain hip pose (kick dip, hold, shot kick) until the poses of aiming, running, recoil and reloads stack on it
glm::mat4 World::heldItemTransform(const glm::mat4& view) const {
    return hipItemTransform(view, weapons.kickTime, weaponView.weaponHalfExtents[size_t(std::clamp(weapons.weaponId, 0, kWeaponCount - 1))], weapons.shotKick);
}
int World::pendingStructureWork() const { return 0; }          // destruction: the structure update's three work lists
glm::vec3 World::lastCollapsePoint() const { return glm::vec3(0.0f); }  // destruction: the last structural collapse
void World::setMapEditorOpen(bool, const MapDoc*) {}           // map editor: open on a document or close
void World::startDroneMission(bool, int) {}                    // missions: the drone mission
bool World::isIndoors() const { return false; }               // weather: the indoor blend is above 0.5
int World::burningCellCount() const { return 0; }             // fire: burning terrain cells
void World::throwGrenadeNow() {}                               // grenades: a hand grenade of the current type
VoxelObject* World::placeObject(VoxelObjectPtr, const glm::vec3&, float, float) { return nullptr; }  // player placement: placeObject
bool World::physgunHeld() const { return false; }              // physics gun: something is held
int World::frozenObjectCount() const { return 0; }             // physics gun: frozen objects
float World::physgunTension() const { return 0.0f; }           // physics gun: pull on a frozen body
int World::sprayCells() const { return 0; }                    // spray paint: painted surface cells
int World::sprayDrips() const { return 0; }                    // spray paint: drips
int World::sprayColorIndex() const { return 0; }               // spray paint: the colour
bool World::spraying() const { return false; }                 // spray paint: painting now
int World::sprayVoxelsPainted() const { return 0; }            // spray paint: body voxels painted
int World::punchHits() const { return 0; }                     // fists: blows that landed
bool World::holdsShieldOfTeam(const Person&) const { return false; }  // human shield: the held person's team holds its fire
