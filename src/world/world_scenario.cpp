// Scenario start, restart and level reset. One World serves every scenario:
// `newGame` switches it to a new map kind and game mode and rebuilds the level;
// `resetLevel` empties the level and regenerates the map of the same kind
// ("reset_map" and the end of `newGame`); `resetLoadout` hands out the
// scenario's weapons; `setMapEnvironment` gives the map kind its time and weather.
#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "voxel/Random.h"
#include "world/FreedMemory.h"
#include "world/World.h"

namespace {

// ---------------------------------------------------------------------------
// Time of day and weather by map kind
// ---------------------------------------------------------------------------
constexpr float kKeep = -1.0f;  // the default stays

struct MapWeather {
    int kind = 0;
    float hour = kKeep, daySpeed = kKeep, clouds = kKeep, rain = kKeep, storm = kKeep, wind = kKeep, fog = kKeep;
};

// Kinds 3 (a snowy day one time in four), 6 (wind direction from the map's
// wind) and 14 (the map document's hour) add their own rule below; kinds not
// listed keep the defaults and let the game mode adjust them.
const MapWeather kMapWeather[] = {
    {1, 0.5f, kKeep, 0.85f, 0.4f, 0.15f, 0.35f, kKeep},
    {2, 12.0f, kKeep, kKeep, kKeep, kKeep, 0.1f, kKeep},
    {4, 23.5f, kKeep, 0.7f, 0.25f, kKeep, 0.25f, kKeep},
    {5, 17.2f, kKeep, 0.25f, kKeep, kKeep, kKeep, kKeep},
    {6, 22.0f, kKeep, 0.55f, kKeep, kKeep, 0.35f, kKeep},
    {7, 17.3f, kKeep, 0.15f, kKeep, kKeep, 0.15f, kKeep},
    {8, 11.5f, kKeep, 0.35f, kKeep, kKeep, 0.15f, kKeep},
    {9, 2.0f, kKeep, 0.8f, 0.5f, kKeep, 0.3f, kKeep},
    {10, 18.2f, 1.0f, 0.3f, kKeep, kKeep, kKeep, kKeep},
    {11, 18.6f, 0.6f, 0.45f, kKeep, kKeep, 0.3f, 0.12f},
    {12, 3.0f, kKeep, 0.95f, 0.6f, 0.35f, 0.4f, kKeep},
    {13, 15.5f, kKeep, 0.08f, kKeep, kKeep, kKeep, kKeep},
    {14, kKeep, kKeep, 0.15f, kKeep, kKeep, kKeep, kKeep},
    {19, 18.2f, 1.0f, 0.3f, kKeep, kKeep, kKeep, kKeep},
    {21, 23.4f, kKeep, 0.45f, kKeep, kKeep, 0.25f, 0.04f},
};

void setIfGiven(float& field, float value) {
    if (value != kKeep) field = value;
}

const MapWeather* mapWeather(int kind) {
    for (const MapWeather& row : kMapWeather) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

float windDirectionDegrees(const glm::vec3& wind) { return glm::degrees(std::atan2(wind.z, wind.x)); }

// ---------------------------------------------------------------------------
// Weapons handed out beyond the loadout, by map kind
// ---------------------------------------------------------------------------
void addMapKindExtras(Loadout& l, int mapKind, std::span<const WeaponRowInfo, kLoadoutWeapons> rows) {
    switch (mapKind) {
        case 11:
            l.reserve[0] = 72;
            for (int id : {1, 2, 13, 14}) l.owned[size_t(id)] = true;
            l.reserve[2] = 120;
            l.reserve[14] = 30;
            l.reserve[13] = 3;
            l.reserve[1] = 24;
            break;
        case 7:
            l.owned[8] = true;
            break;
        case 18:
            l.owned[3] = true;
            l.reserve[0] = 12;
            l.magazine[3] = std::min(rows[3].magSize, 5);
            l.owned[6] = false;
            l.weaponId = 3;
            l.reserve[3] = 15 - l.magazine[3];
            l.grenades = 0;
            break;
        case 6:
            l.reserve[0] = 60;
            for (int id : {1, 13, 16}) l.owned[size_t(id)] = true;
            l.magazine[13] = 1;
            l.magazine[16] = 1;
            l.reserve[16] = 2;
            l.reserve[13] = 3;
            l.reserve[1] = 24;
            break;
        default:
            break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Loadout rules
// ---------------------------------------------------------------------------
bool restrictedLoadout(bool waveGameActive, int mapKind) {
    return waveGameActive || mapKind == 6 || mapKind == 11 || mapKind == 18;
}

Loadout scenarioLoadout(bool restricted, int mapKind, std::span<const WeaponRowInfo, kLoadoutWeapons> rows) {
    Loadout l;
    for (size_t id = 0; id < size_t(kLoadoutWeapons); ++id) {
        l.owned[id] = !restricted && (id < 30 || rows[id].hasDefinition);
        l.magazine[id] = rows[id].magSize;
        l.reserve[id] = restricted && rows[id].usesAmmo ? 0 : -1;
    }
    l.owned[22] = true;
    if (restricted) {
        l.owned[6] = true;
        l.owned[0] = true;
        l.reserve[0] = 36;
        l.weaponId = 0;
        l.grenades = 2;
    }
    addMapKindExtras(l, mapKind, rows);
    return l;
}

// ---------------------------------------------------------------------------
// Scenario start
// ---------------------------------------------------------------------------
void World::newGame(int kind, bool wave) {
    scenario.menuScene = false;
    releaseGodTools();
    god.godMode = false;
    // Opening the map editor asks the next start to keep it open, once.
    if (!scenario.keepMapEditor) scenario.mapEditorOpen = false;
    scenario.keepMapEditor = false;

    resetDroneMission();
    if (audio) audio->setLoop(Sfx::drone_loop, false, 1.0f, 1.0f);

    setRobotMode(false);
    scenario.fixedCamera = false;
    selfTest.playerInvulnerable = false;
    scenario.mapKind = kind;
    player.flashBlind = 0.0f;
    // What the player switched on in the last run starts over with the new one:
    // night vision worn in the waves must not open a daylight raid, and the raid's
    // briefing promises a flashbang, which only the first grenade type throws.
    player.nightVision = false;
    player.nightVisionBlend = 0.0f;
    player.laserOn = false;
    weapons.grenadeType = 0;
    scenario.waveMode = wave;
    evacHelicopter.visible = false;

    startGameMode(kind, wave);
    makeScenarioGadgets();
    resetLevel();
    snapshotSessionStats();
}

void World::loadMenuScene() {
    newGame(0, false);
    scenario.menuScene = true;
    selfTest.playerInvulnerable = true;
    scenario.menuCameraTimer = 2.5f;
    scenario.menuShowTime = 0.0f;
    scenario.menuOrbitAngle = 0.0f;
    const glm::vec3 spawn = scenario.spawnPoint;
    uint64_t& state = rng();
    // Nine zombies around the spawn point, then three civilians nearer to it.
    for (int i = 0; i < 9; ++i) {
        const float a = rngFloat(state) * 6.28f;
        const float r = 5.0f + 7.0f * rngFloat(state);
        const float pick = rngFloat(state);
        const int kind = pick < 0.15f ? 2 : (pick < 0.35f ? 1 : 0);
        spawnMenuScenePerson(glm::vec3(spawn.x + std::cos(a) * r, spawn.y, spawn.z + std::sin(a) * r), true, kind);
    }
    for (int i = 0; i < 3; ++i) {
        const float a = rngFloat(state) * 6.28f;
        const float r = 3.0f + 4.0f * rngFloat(state);
        spawnMenuScenePerson(glm::vec3(spawn.x + std::cos(a) * r, spawn.y, spawn.z + std::sin(a) * r), false, 0);
    }
    scenario.fixedCamera = true;
}

// The menu show: the camera circles the spawn point, every few seconds someone
// near the centre goes up, and fresh zombies walk in to keep ten people alive.
void World::updateMenuScene(float dt) {
    if (!scenario.menuScene) return;
    const glm::vec3 S = scenario.spawnPoint;
    const float t = scenario.menuShowTime += dt;
    const float a = scenario.menuOrbitAngle += 0.09f * dt;
    const float d = 10.0f + 1.5f * std::sin(0.13f * t);
    glm::vec3 eye(S.x + std::cos(a) * d, 0.0f, S.z + std::sin(a) * d);
    eye.y = std::max(terrain.heightAt(eye.x, eye.z) + 1.2f, S.y + 1.0f + 2.6f + 0.8f * std::sin(0.21f * t));
    scenario.fixedEye = eye;
    scenario.fixedTarget = glm::vec3(S.x + 2.0f * std::cos(a + 2.6f), S.y + 1.0f, S.z + 2.0f * std::sin(a + 2.6f));

    scenario.menuCameraTimer -= dt;
    if (scenario.menuCameraTimer > 0.0f) return;
    uint64_t& random = rng();
    scenario.menuCameraTimer = rngRange(random, 3.5f, 6.0f);
    std::vector<Person*> near;
    for (const PersonPtr& person : people.list)
        if (person && !person->removed && !person->dead && person->hasAnyPart() &&
            glm::length(person->position - S) <= 12.0f)
            near.push_back(person.get());
    if (!near.empty()) {
        Person& victim = *near[rngMod(random, uint32_t(near.size()))];
        if (victim.isZombie && victim.zombieType == 2) {
            // Its own burst: the bloater dies with it and is never picked again.
            victim.burstBody(*this);
        } else {
            const float u = rngRange(random, -0.3f, 0.3f), w = rngRange(random, -0.3f, 0.3f);
            const float size = rngRange(random, 0.6f, 0.9f);
            explode(victim.bodyPosition(*this) + glm::vec3(u, -0.4f, w), size, true, 1.0f);
        }
        view.cameraShake = 0.0f;
    }
    for (int tries = 0; tries < 20 && livingPeopleCount() < 10; ++tries) {
        const float angle = rngFloat(random) * 6.2831853f;
        const float r = rngRange(random, 12.0f, 16.0f);
        const float pick = rngFloat(random);
        const int kind = pick < 0.12f ? 2 : (pick < 0.35f ? 1 : 0);
        if (spawnPerson(true, glm::vec3(S.x + std::cos(angle) * r, S.y, S.z + std::sin(angle) * r), false, kind, -1) ==
            nullptr)
            break;
    }
    limitCorpses();
}

// ---------------------------------------------------------------------------
// Level reset
// ---------------------------------------------------------------------------
void World::resetLevel() {
    releaseGodTools();
    clearGodToolLists();
    clearRobotHands();

    removeAllVehicles();
    clearTurretsDogsAndShredders();
    resetBoss();
    clearMeteorsAndBarricades();
    clearFirePools();
    hazards.acidPools.clear();  // a pool of the old level would burn the player in the new one

    weapons.grab = GrabState{};

    removeAllPeople();
    clearQuadrupeds();
    clearBalancers();

    for (VoxelObjectPtr& object : objects) {
        if (object) destroyObject(*object);
    }
    purgeRemovedObjects();

    removeDoors(false);
    for (BodyId id : scenario.extraBodies) physics.removeBody(id);
    scenario.extraBodies.clear();
    clearTerrainChunks();

    removePickups();
    clearSingularityShots();
    resetTools();

    clearPendingExplosions();
    removeLampsAndSwitches();
    effects.transientLights.clear();
    clearVoiceSlots();
    clearFireState();

    // Thrown grenades, casings, smoke clouds, flocks, blood pools and what the
    // camera still shows of the old level go with it.
    removeGrenades();
    removeShellCasings();
    removeDroppedMagazines();
    effects.smokePuffs.clear();
    clearBirdFlocks();
    clearBloodPools();
    clearParticles();
    view.cameraShake = 0.0f;
    view.shakeOffset = glm::vec3(0.0f);
    view.shakePitch = view.shakeYaw = view.shakeRoll = 0.0f;
    view.kickPitch = view.kickYaw = view.kickPitchVelocity = view.kickYawVelocity = 0.0f;
    view.rollKick = view.rollKickVelocity = view.fovKick = view.recoilDebt = 0.0f;
    view.lensBlood.clear();

    player.hudHealth = 100.0f;
    player.damageFlash = 0.0f;
    player.armour = 0.0f;
    player.dead = false;
    clearTreatmentPickups();

    const bool restricted = restrictedLoadout(waveGameActive(), scenario.mapKind);
    if (weapons.pendingSlotsSet) {
        weapons.weaponSlots = weapons.pendingSlots;
        weapons.pendingSlotsSet = false;
    }
    std::array<WeaponRowInfo, kLoadoutWeapons> rows;
    for (int id = 0; id < kLoadoutWeapons; ++id) rows[size_t(id)] = weaponRow(id);
    applyLoadout(scenarioLoadout(restricted, scenario.mapKind, rows));

    generateMap();
    resetPlayerHealth();
    // What the old map and the build freed goes back to the system now.
    returnFreedMemory();
}

// The hand tools back to their start: rockets, spray paint, thrown weapons and
// the stuck machete (the level reset and the shut-down).
void World::resetTools() {
    clearRockets();
    resetSprayPaint();
    resetSpears();                                            // thrown weapons
    resetLasso();
    resetSling();
    resetStuckMachete();                                      // close combat
}

void World::resetLoadout(bool restricted) {
    if (weapons.pendingSlotsSet) {
        weapons.weaponSlots = weapons.pendingSlots;
        weapons.pendingSlotsSet = false;
    }
    std::array<WeaponRowInfo, kLoadoutWeapons> rows;
    for (int id = 0; id < kLoadoutWeapons; ++id) rows[size_t(id)] = weaponRow(id);
    applyLoadout(scenarioLoadout(restricted, -1, rows));
}

void World::applyLoadout(const Loadout& loadout) {
    weapons.ownedWeapons = loadout.owned;
    weapons.magazine = loadout.magazine;
    weapons.reserve = loadout.reserve;
    if (loadout.weaponId >= 0) weapons.weaponId = loadout.weaponId;
    weapons.grenades = loadout.grenades;
    weapons.reloading = false;
}

// ---------------------------------------------------------------------------
// Map environment
// ---------------------------------------------------------------------------
void World::setMapEnvironment() {
    Environment& current = scenario.environment;
    if (current.keepOnMapChange) return;
    scenario.groundSnow = 0.0f;
    scenario.groundWetness = 0.0f;

    Environment e;  // the defaults: 14 h, still clock, light clouds, a breeze from 40°
    e.ambientSound = current.ambientSound;
    e.echo = current.echo;
    e.footsteps = current.footsteps;
    e.keepOnMapChange = false;

    const int kind = scenario.mapKind;
    const glm::vec3 wind = scenario.wind;
    if (kind == 3) {
        if (rngFloat(rng()) < 0.25f) {  // a snowy day
            e.hour = 13.0f;
            e.clouds = 0.8f;
            e.wind = 0.3f;
            e.fog = 0.3f;
            e.snow = 0.7f;
            scenario.groundSnow = 0.9f;
        } else {
            e.hour = 16.5f;
            e.clouds = 0.3f;
            e.wind = glm::length(wind) / 7.0f + 0.15f;
            e.windDir = windDirectionDegrees(wind);
        }
    } else if (const MapWeather* row = mapWeather(kind)) {
        setIfGiven(e.hour, row->hour);
        setIfGiven(e.daySpeed, row->daySpeed);
        setIfGiven(e.clouds, row->clouds);
        setIfGiven(e.rain, row->rain);
        setIfGiven(e.storm, row->storm);
        setIfGiven(e.wind, row->wind);
        setIfGiven(e.fog, row->fog);
        if (kind == 6) e.windDir = windDirectionDegrees(wind);
        if (kind == 14) e.hour = mapDocHour();
    } else {
        adjustEnvironmentByMode(e);
    }
    current = e;

    clearWeatherDrops();
    scenario.sinceLightning = -1.0f;
    scenario.nextLightning = 4.0f + 6.0f * rngFloat(rng());
}
