// Map generation by map kind: the one entry point that turns the World's map
// kind into a built map. It drops what the previous map left, lets the game mode
// build its own map or runs the map kind's set-up, and finishes every map the
// same way: static boxes, lakes, time of day and weather, the player's start.
//
// The level reset has already emptied people, objects, vehicles and tools,
// removed the previous map's static boxes and cleared the terrain chunks.
#include <glm/gtc/matrix_transform.hpp>

#include "terrain/MapBuild.h"
#include "terrain/MapKind.h"
#include "voxel/PropModels.h"
#include "voxel/Random.h"
#include "voxel/VoxelModel.h"
#include "world/World.h"
#include "world/first_map.h"

namespace {

constexpr float kFacingNorth = 3.14159f;  // the player looks along -z
constexpr float kStartPitch = -0.1f;

// The raid maps start the player facing the building's entrance along +z.
bool facesAlongPlusZ(int kind) { return kind == MapKind::PoliceRaid || kind == MapKind::Bank || kind == MapKind::DrugLab; }

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers of the map set-ups
// ---------------------------------------------------------------------------
void addStaticBox(World& world, const glm::vec3& centre, const glm::vec3& halfExtents, const glm::vec4& colour,
                  bool obstacle) {
    BodySpec spec;
    spec.halfExtents = halfExtents;
    spec.position = centre;
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    spec.mass = 0.0f;
    spec.friction = 0.8f;
    spec.userData = tagUserData(&world.staticTag);
    const BodyId id = world.physics.createBody(spec);
    if (id != kInvalidBodyId) world.scenario.extraBodies.push_back(id);

    ModelInstance box;
    box.model = glm::scale(glm::translate(glm::mat4(1.0f), centre), 2.0f * halfExtents);
    box.color = colour;
    world.scenario.staticInstances.push_back(box);
    if (obstacle) world.scenario.obstacleBoxes.push_back(ObstacleBox{centre - halfExtents, centre + halfExtents, true});
}

BodySpec propBodySpec(const VoxelModel& model, const glm::vec3& centre, bool dynamic, float mass) {
    BodySpec spec;
    spec.halfExtents = glm::vec3(float(model.nx), float(model.ny), float(model.nz)) * model.voxelSize * 0.5f;
    spec.position = centre;
    spec.motionType = dynamic ? Motion::Dynamic : Motion::Static;
    spec.layer = dynamic ? Layers::MOVING : Layers::NON_MOVING;
    spec.mass = dynamic ? mass : 0.0f;
    spec.friction = 0.6f;
    spec.restitution = 0.1f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.1f;
    return spec;
}

int propColourSeed() { return int(rngMod(rng(), 10000u)); }

void placeExplosiveBarrels(World& world, std::span<const glm::vec2> spots) {
    for (const glm::vec2& p : spots) {
        VoxelObjectPtr object = makeVoxelObject();
        if (!object) continue;
        buildExplosiveBarrelModel(object->model, propColourSeed());
        object->explosive = true;
        const float half = float(object->model.ny) * object->model.voxelSize * 0.5f;
        BodySpec spec = propBodySpec(object->model, glm::vec3(p.x, half + 0.01f, p.y), true, 30.0f);
        world.addObject(std::move(object), spec);
    }
}

double millisecondsSince(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// ---------------------------------------------------------------------------
// The map build
// ---------------------------------------------------------------------------
void World::generateMap() {
    // A World whose first map was left unbuilt gets the hills.
    if (firstMapPending(*this)) scenario.mapKind = MapKind::Hills;
    dropMapState();

    const int kind = scenario.mapKind;
    if (gameModeRunning() && gameModeBuildsOwnMap()) {
        player.flashlightOn = false;
        gameModeSetup();
    } else if (isIndoorMapKind(kind)) {
        setupCqb();
        hangDoors();
        if (kind == MapKind::Hospital) furnishHospital();
    } else if (kind == MapKind::Flat) {
        terrain.generateFlat();
        terrain.rebuildAllChunks(physics);
        scenario.spawnPoint = glm::vec3(0.0f, 0.05f, 6.0f);
        scenario.halfMapSize = 28.0f;
        player.flashlightOn = false;
        spawnJeep(glm::vec3(12.0f, 0.0f, 10.0f), 3.14159f, 2);
    } else if (kind == MapKind::Forest || kind == MapKind::NightForest || kind == MapKind::Hunt) {
        setupForest();
    } else if (kind == MapKind::Demolition) {
        setupDemolition();
    } else if (kind == MapKind::Arena) {
        setupArena();
    } else if (kind == MapKind::UrbanBlock) {
        setupUrbanBlock();
    } else if (kind == MapKind::DesertVillage) {
        setupVillage();
    } else if (kind == MapKind::CityEvacuation || kind == MapKind::StreamedCity) {
        setupMetro();
    } else if (kind == MapKind::OpenDesert) {
        setupOpenDesert();
    } else if (kind == MapKind::OpenSea) {
        generateOcean();
    } else if (kind == MapKind::Custom) {
        buildCustomMap();
    } else {
        setupHills();
    }
    if (gameModeRunning() && !gameModeBuildsOwnMap()) gameModeSetup();

    uploadStaticInstances();

    // Lakes dug by the generator become water somewhat wider than the hole, so
    // the water reaches the shore.
    if (terrain.hasLakes && !terrain.lakes.empty()) {
        std::vector<Lake> lakes;
        lakes.reserve(terrain.lakes.size());
        for (const LakeSite& site : terrain.lakes) lakes.push_back(Lake{site.x, site.z, site.radius * 1.25f, 0.0f, false});
        water.setupLakes(terrain, lakes, terrain.lakeLevel);
        scenario.waterLayoutVersion = terrain.layoutVersion;
    }

    setMapEnvironment();
    applyParticleWind();  // a generator may have set the map's wind
    placePlayerAtStart();
}

void World::placePlayerAtStart() {
    player.velocity = glm::vec3(0.0f);
    player.yaw = facesAlongPlusZ(scenario.mapKind) ? 0.0f : kFacingNorth;
    player.pitch = kStartPitch;
    if (!player.character) return;
    player.character->setPosition(scenario.spawnPoint);
    player.character->setLinearVelocity(glm::vec3(0.0f));
}

// Everything the previous map left in the World, in the order it goes.
void World::dropMapState() {
    staticTag.kind = BodyKind::StaticMap;
    staticTag.owner = nullptr;
    scenario.obstacleBoxes.clear();
    scenario.staticInstances.clear();
    scenario.navGrid.reset();

    dropStructureWork();
    clearBurnMarks();

    scenario.mapSpawnPoints.clear();
    terrain.clearMapLists();
    clearArenaCrowd();
    clearBirdFlocks();
    scenario.streetLamps.clear();
    clearGasClouds();
    resetAirStrike();
    clearTurretsDogsAndShredders();
    clearKillFeed();
    resetFuelPumps();
    resetGunship();
    police = PoliceState{};
    clearMeteorsAndBarricades();
    resetRace();
    resetBoss();
    undead.riseNoteShown = false;
    resetSeaMonster();
    removeBoatsAndSubmarines();
    clearPlanes();
    clearFishAndScooter();
    clearBlackHolesAndTornado();
    removeShellCasings();

    calmEarthquake();

    clearSpears();
    feedback.styleMeter = 0.0f;
    clearArenaPoints();
    indoor.roomLayout = RoomLayout{};  // a map without rooms must not answer with the last one's
    water.clear();
    clearWaterRipples();
    clearBloodPools();

    scenario.wind = glm::vec3(0.0f);
    scenario.disasterWind = glm::vec3(0.0f);
}
