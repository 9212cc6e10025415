// Hooks of later features: the places in the World's set-up, scenario start,
// frame update and fixed sub-step where a feature that is not built yet acts.
//
// Each body is one line that does nothing (or answers what an empty map answers)
// and names the feature that fills it. That feature moves the member into its own
// file and gives it its behaviour; the call sites and their order stay as they are.
// The ordered list is kept in ARCHITECTURE.md.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aircraft/Boats.h"
#include "aircraft/Seaplane.h"
#include "editors/maps/MapEditor.h"
#include "editors/maps/MapWorld.h"
#include "modes/Race.h"
#include "ocean/Submarines.h"
#include "ocean/Leviathan.h"
#include "ocean/SeaLife.h"
#include "ocean/SeaSurface.h"
#include "steam/Achievements.h"
#include "steam/Challenges.h"
#include "world/SmallVisuals.h"
#include "animals/Riding.h"
#include "render/Renderer.h"
#include "vehicles/VehicleDrawing.h"
#include "world/World.h"

// ---------------------------------------------------------------------------
// Set-up and shut-down
// ---------------------------------------------------------------------------
void World::buildToolModels(Renderer& renderer) {            // weapons: magazine, minigun, bolt, machete
    initSprayPaint(renderer);                                 // spray paint (built)
    buildSlingStoneMesh();                                    // thrown weapons: the sling's stone and the cords' line boxes
    initLassoMesh(renderer);
    resetSpearReady();
    buildRocketMeshes();                                      // rockets (built)
}
void World::releaseToolMeshes() {
    releaseSprayPaint();                                      // spray paint (built)
    releaseLassoMesh();                                       // thrown weapons: the lasso's and the sling's meshes
    releaseSlingMesh();
    for (Mesh* mesh : {&rocketSide.launcherEmptyMesh, &rocketSide.rpgWarheadMesh, &rocketSide.rpgRocketMesh, &rocketSide.javelinMissileMesh})
        mesh->release();                                      // rockets (built)
    for (Mesh& mesh : robot.partMeshes) mesh.release();       // robot: its part meshes, rebuilt on the next switch
    robot.modelBuilt = false;
    dropBoatState(*this);                                     // boats: the scooter's mesh and the boats' record
    dropMapDoc(*this);                                        // custom maps: the World's map document
    dropSubmarineState(*this);                                // submarines (built: ocean/world_submarines.cpp)
    dropPlaneState(*this);                                    // seaplanes: the plane list
    dropLeviathanState(*this);                                // ocean: the sea monster's record
    dropSeaLifeState(*this);                                  // ocean: the fish schools and their mesh
    dropSeaSurfaceState(*this);                               // ocean: the sea grid's centre and the fog's light
    dropRaceState(*this);                                     // the checkpoint race: its record and ring mesh
}
uint32_t World::unlockedMutators() const { return uint32_t(::unlockedMutators(feedback.stats)); }  // achievements (built: steam/Challenges.cpp)
uint32_t World::unlockedWeaponSkins() const { return ::unlockedWeaponSkins(feedback.stats); }  // achievements (built)

// ---------------------------------------------------------------------------
// Scenario start and level reset
// ---------------------------------------------------------------------------
void World::resetTools() {
    clearRockets();                                           // rockets (built)
    resetSprayPaint();                                        // spray paint (built)
    resetSpears();                                            // thrown weapons
    resetLasso();
    resetSling();
    resetStuckMachete();                                      // close combat (built)
}

// ---------------------------------------------------------------------------
// Sweep of destroyed objects (world/world_objects.cpp), in the sweep's order
// ---------------------------------------------------------------------------
// (boats: built in aircraft/world_boat_rams.cpp)
void World::pruneSubmarines() { pruneSubmarineList(*this); }  // submarines (built: ocean/world_submarines.cpp)
float World::mapDocHour() const { return mapDoc(*this).hour; }  // custom maps: the document's hour (built)

// ---------------------------------------------------------------------------
// Map build (terrain/world_maps.cpp)
// ---------------------------------------------------------------------------
std::span<const Challenge> World::challengeTable() const { return challenges(); }  // achievements (built: steam/Challenges.cpp)
std::string World::challengeRewardName(const Challenge& c) const {  // achievements (built)
    const ChallengeRow* row = challengeRow(c);
    const char* name = row ? ::challengeRewardName(*row) : nullptr;
    return name ? name : "";
}
void World::unlockAchievement(const std::string& name) { ::unlockAchievement(name); }  // achievements (built: steam/Achievements.cpp)
void World::resetSeaMonster() { leviathanState(*this) = Leviathan{}; }  // ocean: leviathan inactive (built)
void World::clearFishAndScooter() {                          // ocean: the fish and the underwater scooter (built)
    clearFish(*this);
    setScooterActive(*this, false);
}
void World::buildCustomMap() { buildCustomMapFromDoc(*this); }  // custom maps: the map document (built)

// ---------------------------------------------------------------------------
// Services the people use
// ---------------------------------------------------------------------------
// ---------------------------------------------------------------------------
// Services people on their feet use
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Frame update
// ---------------------------------------------------------------------------
void World::updateMapEditor(float h) { ::updateMapEditor(*this, h); }  // map editor (built: editors/maps/map_editor.cpp)
void World::updateFish(float h) { ::updateFish(*this, h); }   // ocean: fish (built: ocean/world_fish.cpp)
void World::updateFrozenPeople(float) {}                      // people: ice mist of frozen people
void World::ageMovementCooldown(float) {}                     // player: movement cooldown
bool World::lightSwitchLit(const BodyTag&) const { return false; }  // lamps: a lamp of the switch's circuit is on and whole
void World::flipLightSwitch(const BodyTag&, bool) {}          // lamps: every whole lamp of the circuit to the opposite

// ---------------------------------------------------------------------------
// Fixed sub-step
// ---------------------------------------------------------------------------
// The play HUD's questions (ui/hud/PlayHud.cpp).
bool World::aboardSubmarine() const {
    RideSeat seat;
    return submarineSeat(seat);
}
bool World::flyingPlane() const {
    RideSeat seat;
    return planeSeat(seat);
}
void World::stepSubmarines(float dt) { stepSubmarineHulls(*this, dt); }  // submarines (built: ocean/world_submarines.cpp)

// ---------------------------------------------------------------------------
// View feel
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Player movement step
// ---------------------------------------------------------------------------
// ocean (built): a diver sinking toward the sea floor is brought back, 6 m above it
float World::fallOutFloor() const { return water.openSea ? water.level - water.seaDepth + 6.0f : -20.0f; }

// ---------------------------------------------------------------------------
// Screen grade
// ---------------------------------------------------------------------------
// ocean: the jaws hold the player (built); the timer runs from the bite, -1 once let go
bool World::seaMonsterAttack(float& timer) const {
    const Leviathan& monster = leviathanState(*this);
    timer = monster.catchTime;
    return monster.active && monster.playerCaught;
}

// ---------------------------------------------------------------------------
// Render walk
// ---------------------------------------------------------------------------
// (ocean: the fog below sea level is built: ocean/world_sea_surface.cpp)
void World::appendLampLights(std::vector<PointLight>&) const {}  // lamps
void World::vehicleSpotLight(SpotLight& spot) const {          // seaplane landing light; then the submarine's floodlight over it
    planeLandingLight(*this, spot);                           // (built: aircraft/world_plane_drawing.cpp)
    submarineSpotLight(*this, spot);                          // (built: ocean/world_submarine_helm.cpp)
}
void World::appendToolAndModeInstances(std::vector<ModelInstance>& instances) {  // pickups, gadgets, god tools, rider hands, drone projectiles, map editor, robot
    drawPhysgunBeam(instances);                               // the physics gun's beam (built)
    drawGadgets(instances);                                   // gadgets (built)
    appendRobotGlow(instances);                               // robot (built: robot/world_robot_model.cpp)
    drawDroneProjectiles(instances);                          // drone mission's shots (built)
    drawGodTools(instances);                                  // god tools (built: god/world_god_overlays.cpp)
    drawReins(*this, instances);                              // the ridden animal's reins (built: animals/world_riding.cpp)
    drawMapEditor(*this, instances);                          // the map editor's marks (built: editors/maps/map_editor_overlay.cpp)
}
void World::drawVehicleShadows(Renderer& renderer) {          // cars (shadow pass)
    drawTanks(renderer, false);                               // the tanks' turrets and guns (built)
    vehicles::drawVehicleParts(*this, renderer, false);       // wheels and moving parts (built: vehicles/world_vehicle_draw.cpp)
}
void World::drawLateSceneFeatures(Renderer& renderer, const CameraView& camera) {  // submarines, planes, sea, fish
    drawScooter(*this, renderer);                             // the underwater scooter (built: aircraft/world_scooter.cpp)
    drawSubmarines(*this, renderer);                          // propellers, lamps and panels (built: ocean/submarine_drawing.cpp)
    drawPlanes(*this, renderer);                              // the planes' moving parts (built: aircraft/world_plane_drawing.cpp)
    drawSea(*this, renderer, camera.eye);                     // the deep-water backdrop and the sea monster (built)
    drawFish(*this, renderer, camera.eye);                    // fish schools (built: ocean/fish_drawing.cpp)
}
void World::drawSprayPaintAndCars(Renderer& renderer, const CameraView&, bool thermal) {  // cars (heat 0.7 in the thermal view)
    drawSprayPaint(renderer);                                 // spray paint (built)
    drawTanks(renderer, thermal);                             // the tanks' turrets and guns (built)
    vehicles::drawVehicleParts(*this, renderer, thermal);     // wheels and moving parts (built: vehicles/world_vehicle_draw.cpp)
}
void World::drawRocketsAndRopes(Renderer& renderer, const CameraView&) {
    drawRockets(renderer);                                    // rockets (built)
    drawFlyingSpears(renderer);                               // thrown weapons: spears, lasso, sling
    drawLasso(renderer, cameraTransform());
    drawSling(renderer, cameraTransform());
}

// ---------------------------------------------------------------------------
// Queries of the game screen
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Services of the scenario scripts
// ---------------------------------------------------------------------------
void World::fireWeaponAs(int id) { weapons.weaponId = id; fireWeapon(); }  // weapons: fireWeapon without interval, magazine or reload tests
int World::longestLoosePiece() const { return structures.longestLoosePiece; }  // destruction (built: the loose-terrain release raises it)
void World::setNightVision(bool on) { player.nightVision = on; }  // player actions: the goggles' blend follows in updateNightVisionAndDive
void World::setMapEditorOpen(bool open, const MapDoc* document) {  // map editor: open on a document or close (built)
    ::setMapEditorOpen(*this, open, document);
}
void World::addAcidPool(const glm::vec3&) {}                   // undead and boss: the pool where an acid spit lands

// ---------------------------------------------------------------------------
// What the shots ask of later features
// ---------------------------------------------------------------------------
// (the sea monster on the bullet's path is built: ocean/world_leviathan_shots.cpp)

// ---------------------------------------------------------------------------
// What a blast asks of later features (player/combat/world_explosion*.cpp)
// ---------------------------------------------------------------------------
// What the falling buildings ask of later features (destruction/world_*.cpp)
// ---------------------------------------------------------------------------

// Disasters: what they ask of later features.
void World::clearPlacedBarricades() {}                        // blasts: the placed barricades and their block

// Armed people's calls into later features.

// What the thrown weapons ask of later features.
// Accessories: the runner's script failure. Until it lands the reason is printed.
