// The two streamed maps' World side: the open desert (map kind 20) and the city
// (kinds 11 and 19). Set-up builds the ring of columns around the start before
// the first frame, lays a ground box under the whole map and places the player;
// every frame the ring follows the player (or the god-mode camera), and a
// population pass fills the land near him and clears what he left behind: the
// desert's sites every 0.4 s, the city's pedestrians and parked traffic every
// 0.3 s (the stalls, errands and chat are modes/world_street_life.cpp).
#include "world/World.h"

#include <cmath>

#include "animals/AnimalKinds.h"
#include "animals/Quadruped.h"
#include "modes/StreetLife.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/Random.h"

namespace {

constexpr int kFillEverything = 1048576;  // column and chunk budget that builds the whole ring at once


// A static box under the whole map whose top is level with the top of the
// grid's lowest voxel layer, so nothing falls out through a dug hole.
void addGroundBox(World& world, const glm::vec3& halfExtents, float centreY) {
    BodySpec spec;
    spec.halfExtents = halfExtents;
    spec.position = glm::vec3(0.0f, centreY, 0.0f);
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    spec.mass = 0.0f;
    spec.friction = 0.8f;
    spec.restitution = 0.1f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.1f;
    spec.userData = tagUserData(&world.staticTag);
    const BodyId id = world.physics.createBody(spec);
    if (id != kInvalidBodyId) world.scenario.extraBodies.push_back(id);
}

// Vehicles farther than `reach` from the centre leave, from the last to the
// first; the driven ones (the robot's car rides in the tank slot) and records
// without a body stay. The city frees the parking block of each one it removes.
void sweepDistantVehicles(World& world, const glm::vec3& centre, float reach, bool freeParking) {
    for (size_t i = world.vehicles.size(); i-- > 0;) {
        World::Vehicle& vehicle = *world.vehicles[i];
        if (vehicle.body == nullptr || !world.physics.isValid(vehicle.bodyId)) continue;
        if (&vehicle == world.drivenTank.get() || &vehicle == world.drivenCar.get()) continue;
        if (openWorldDistance(world.physics.bodyPosition(vehicle.bodyId), centre) <= reach) continue;
        if (freeParking) world.openWorld.streamedCells.erase(trafficKeyOfSpawn(vehicle.homePosition));
        world.removeVehicle(vehicle);
    }
}

// Distant animals leave too, except the ridden one and any a brain steers this
// tick; a dog's record reads its removed animal as gone.
void sweepDistantAnimals(World& world, const glm::vec3& centre) {
    std::vector<std::unique_ptr<Quadruped>>& list = world.animals.list;
    const Quadruped* ridden = world.animals.ridden.get();
    for (size_t i = list.size(); i-- > 0;) {
        Quadruped& animal = *list[i];
        if (&animal == ridden || animal.driven) continue;
        if (openWorldDistance(animal.position, centre) <= kDesertSweepDistance) continue;
        animal.removeBodies(world);
        list.erase(list.begin() + std::ptrdiff_t(i));
    }
}

float headingDraw() { return rngFloat(rng()) * 6.28f; }

// The vehicles and horses of one desert site around its point.
void populateDesertSite(World& world, int32_t kind, const glm::vec3& site) {
    const auto at = [&](float ox, float oz) {
        const glm::vec3 p(site.x + ox, site.y + 6.0f, site.z + oz);
        return glm::vec3(p.x, world.terrain.groundBelow(p), p.z);
    };
    uint64_t& random = rng();
    const QuadSpecies& horse = *horseSpecies();
    if (kind == 1) {  // oasis
        const uint32_t horses = 2 + rngMod(random, 2);
        for (uint32_t i = 0; i < horses; ++i) {
            const float u1 = rngFloat(random), u2 = rngFloat(random), u3 = rngFloat(random);
            world.spawnQuadruped(horse, at(u3 * 18.0f - 9.0f, u2 * 18.0f - 9.0f), u1 * 6.28f);
        }
    } else if (kind == 2) {  // hamlet
        const float heading = headingDraw();
        const int type = rngFloat(random) < 0.5f ? 3 : 0;  // the pickup or the jeep
        world.spawnScriptCar(type, at(4.0f, 0.5f), heading, -1);
        if (rngFloat(random) < 0.5f) world.spawnScriptMotorbike(at(-4.0f, -2.0f), headingDraw());
    } else if (kind == 3) {  // camp
        world.spawnScriptJeep(at(2.5f, 2.5f), headingDraw(), -1);
        world.spawnScriptMotorbike(at(-3.0f, 2.0f), headingDraw());
        world.spawnQuadruped(horse, at(0.0f, -5.0f), headingDraw());
    }
}

// The nine cells around the player: a cell without a site is marked at once;
// the first site between 30 and 95 m whose column is resident is populated,
// and the pass ends there.
void populateNearDesertCell(World& world, const glm::vec3& centre) {
    std::unordered_set<uint64_t>& cells = world.openWorld.streamedCells;
    const int32_t cx = desertCell(centre.x), cz = desertCell(centre.z);
    eraseFarKeys(cells, cx, cz, 1);
    for (int32_t dz = -1; dz <= 1; ++dz) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const uint64_t key = openWorldKey(cx + dx, cz + dz);
            if (cells.count(key) != 0) continue;
            int32_t kind = 0;
            const glm::vec3 site = world.terrain.desertSitePoint(cx + dx, cz + dz, kind);
            if (kind == 0) {
                cells.insert(key);
                continue;
            }
            const float distance = openWorldDistance(site, centre);
            if (distance > kDesertSiteFar || distance < kDesertSiteNear) continue;
            if (!columnLoadedAt(world.terrain, site)) continue;
            cells.insert(key);
            populateDesertSite(world, kind, site);
            return;
        }
    }
}

// People far from the centre leave (riders, the player's own ragdoll body and
// the human shield stay); the rest are counted as pedestrians.
PedestrianCounts sweepCityPeople(World& world, const glm::vec3& centre) {
    PedestrianCounts counts;
    const Person* ownBody = world.ragdollBody();
    const Person* shield = world.player.humanShield.get();
    std::vector<PersonPtr>& list = world.people.list;
    for (size_t i = list.size(); i-- > 0;) {
        Person& person = *list[i];
        if (person.removed) continue;  // already on its way out
        if (&person == ownBody || &person == shield || person.mount.get() != nullptr) continue;
        if (openWorldDistance(person.position, centre) > kCityPeopleSweep) {
            world.removePerson(person);
            continue;
        }
        if (person.dead || person.isZombie || person.isSquad || person.isPolice) continue;
        ++counts.all;
        if (!person.standingStill) ++counts.free;
    }
    return counts;
}

Person* spawnPedestrian(World& world, const glm::vec3& point) {
    return world.spawnPerson(false, point, false, 0, -1);
}

// A chat group around a new pedestrian: it stands facing a point beside it and
// one or two companions stand on a circle around it, facing it.
void gatherChatGroup(World& world, Person& first, PedestrianCounts& counts) {
    uint64_t& random = rng();
    counts.all += 2;
    const glm::vec3 middle = first.position;
    standAtActivity(first, glm::vec2(middle.x + 0.4f, middle.z + 0.4f));
    first.errandState = 2;
    first.errandSpot = glm::vec2(middle.x, middle.z);
    first.errandTimer = rngFloat(random) * 30.0f + 15.0f;
    const uint32_t companions = 1 + rngMod(random, 2);
    for (uint32_t i = 1; i <= companions; ++i) {
        const float a = rngFloat(random) * 0.6f - 0.3f + 2.1f * float(i);
        const glm::vec3 point(middle.x + std::cos(a) * 0.9f, 0.3f, middle.z + std::sin(a) * 0.9f);
        Person* companion = spawnPedestrian(world, point);
        if (companion == nullptr) continue;
        standAtActivity(*companion, glm::vec2(middle.x, middle.z));
        companion->errandState = 2;
        companion->errandSpot = glm::vec2(point.x, point.z);
        companion->errandTimer = first.errandTimer + rngFloat(random) * 6.0f - 3.0f;
    }
}

// Up to two pedestrians a pass on the sidewalks 38 to 78 m out, never nearer
// than 30 m, while the counts are under their caps.
void placePedestrians(World& world, const glm::vec3& centre, PedestrianCounts& counts) {
    uint64_t& random = rng();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (counts.free >= kFreePedestrianCap || counts.all >= kPedestrianCap) return;
        const float angle = rngFloat(random) * 6.2831f;
        const float radius = rngFloat(random) * 40.0f + 38.0f;
        const glm::vec2 candidate(centre.x + std::cos(angle) * radius, centre.z + std::sin(angle) * radius);
        if (std::fabs(candidate.x) > 512.0f || std::fabs(candidate.y) > 512.0f) continue;
        const float along = rngFloat(random), side = rngFloat(random), axis = rngFloat(random);
        const glm::vec2 walk = sidewalkPoint(candidate, along, side, axis);
        const glm::vec3 point(walk.x, 0.3f, walk.y);
        if (!columnLoadedAt(world.terrain, point) || openWorldDistance(point, centre) < kPedestrianNear) continue;
        Person* person = spawnPedestrian(world, point);
        if (person == nullptr) continue;
        ++counts.free;
        ++counts.all;
        if (rngFloat(random) < 0.25f && counts.all < kChatGroupCap) gatherChatGroup(world, *person, counts);
    }
}

// One parked vehicle a pass in the 7 x 7 blocks around the player, on the road
// before a block between 35 and 80 m away; the block's hash decides.
void placeTraffic(World& world, const glm::vec3& centre) {
    std::unordered_set<uint64_t>& parked = world.openWorld.streamedCells;
    const int32_t bx = cityBlock(centre.x), bz = cityBlock(centre.z);
    for (int32_t dz = -3; dz <= 3; ++dz) {
        for (int32_t dx = -3; dx <= 3; ++dx) {
            const TrafficSlot slot = trafficSlot(bx + dx, bz + dz);
            if (!slot.used) continue;
            const uint64_t key = openWorldKey(bx + dx, bz + dz);
            if (parked.count(key) != 0) continue;
            const float distance = openWorldDistance(slot.spot, centre);
            if (distance < kTrafficNear || distance > kTrafficFar) continue;
            parked.insert(key);
            World::Vehicle* vehicle = nullptr;
            if (slot.kind == ParkedKind::Motorbike) vehicle = world.spawnScriptMotorbike(slot.spot, 1.5708f);
            else if (slot.kind == ParkedKind::Car)
                vehicle = world.spawnScriptCar(vehicles::carTypeForDraw(rngFloat(rng())), slot.spot, 1.5708f, -1);
            if (vehicle == nullptr) continue;
            vehicle->homePosition = glm::vec3(slot.spot.x, 1.0f, slot.spot.z + 1.6f);
            return;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Rules of the streamed maps (modes/OpenWorld.h)
// ---------------------------------------------------------------------------
glm::vec3 openWorldCentre(const World& world) { return world.isGodMode() ? world.god.cameraEye : world.playerPosition(); }

bool columnLoadedAt(const Terrain& terrain, const glm::vec3& point) {
    const glm::ivec3 cell = terrain.worldToCell(point);
    return terrain.isChunkColumnLoaded(cell.x, cell.z);
}

void eraseFarKeys(std::unordered_set<uint64_t>& keys, int32_t cx, int32_t cz, int32_t reach) {
    for (auto it = keys.begin(); it != keys.end();) {
        const int64_t dx = int64_t(openWorldKeyX(*it)) - cx;
        const int64_t dz = int64_t(openWorldKeyZ(*it)) - cz;
        if (dx < -reach || dx > reach || dz < -reach || dz > reach) it = keys.erase(it);
        else ++it;
    }
}

float trafficFraction(uint32_t v) { return hashUnit(hashMix(v)); }

uint32_t trafficHash(int32_t blockX, int32_t blockZ) {
    return (uint32_t(blockZ) * 83492791u) ^ (uint32_t(blockX) * 73856093u);
}

TrafficSlot trafficSlot(int32_t blockX, int32_t blockZ) {
    TrafficSlot slot;
    if (blockX < 1 || blockX > kCityBlocks - 2 || blockZ < 1 || blockZ > kCityBlocks - 2) return slot;
    slot.used = true;
    const uint32_t h = trafficHash(blockX, blockZ);
    const float along = (trafficFraction(h ^ 3686847886u) * 0.5f + 0.25f) * 18.0f;
    slot.spot = glm::vec3(kCityBlockSize * float(blockX) - 516.0f + along, 0.0f,
                          kCityBlockSize * float(blockZ) - 516.0f - 1.4f);
    const float r = trafficFraction(h ^ 986399334u);
    slot.kind = r > 0.5f ? ParkedKind::Nothing : (r < 0.08f ? ParkedKind::Motorbike : ParkedKind::Car);
    return slot;
}

glm::vec2 sidewalkPoint(const glm::vec2& candidate, float alongDraw, float sideDraw, float axisDraw) {
    const float plotX = kCityBlockSize * float(cityBlock(candidate.x)) - kCityHalfSize + 4.0f;
    const float plotZ = kCityBlockSize * float(cityBlock(candidate.y)) - kCityHalfSize + 4.0f;
    const float along = alongDraw * 14.8f + 1.6f;
    const float across = sideDraw < 0.5f ? 0.6f : 17.4f;
    return axisDraw < 0.5f ? glm::vec2(plotX + along, plotZ + across) : glm::vec2(plotX + across, plotZ + along);
}

// ---------------------------------------------------------------------------
// Open desert
// ---------------------------------------------------------------------------
void World::setupOpenDesert() {
    terrain.generateDesert(drawMapSeed(), 512);
    const glm::vec3 start(2.0f, 0.3f, 2.0f);
    terrain.streamAround(physics, start, kFillEverything);
    terrain.updateChunks(physics, kFillEverything, kFillEverything);
    const float lowestLayer = terrain.origin.y;  // bottom of the grid's lowest voxel layer
    addGroundBox(*this, glm::vec3(2088.0f, 1.0f, 2088.0f), lowestLayer + 0.25f - 1.0f);

    scenario.spawnPoint = start;
    scenario.halfMapSize = 1938.0f;
    scenario.streamTimer = 0.0f;

    openWorld.streamedCells.clear();

    spawnJeep(glm::vec3(2.0f, 0.25f, 9.0f), 0.0f, 4);
    spawnMotorbike(glm::vec3(-1.5f, 0.25f, 7.0f), 0.0f);
    const float horseGround = terrain.groundBelow(glm::vec3(8.0f, 12.0f, 6.0f));
    spawnQuadruped(*horseSpecies(), glm::vec3(8.0f, horseGround, 6.0f), 0.0f);
}

void World::streamOpenDesert(float dt) {
    if (scenario.mapKind != 20 || !terrain.streamed) return;
    const glm::vec3 centre = openWorldCentre(*this);
    terrain.streamAround(physics, centre, 8);
    scenario.streamTimer -= dt;
    if (scenario.streamTimer > 0.0f) return;
    scenario.streamTimer = 0.4f;
    sweepDistantVehicles(*this, centre, kDesertSweepDistance, false);
    sweepDistantAnimals(*this, centre);
    populateNearDesertCell(*this, centre);
}

// ---------------------------------------------------------------------------
// City
// ---------------------------------------------------------------------------
void World::setupMetro() {
    terrain.generateMetro(drawMapSeed(), 40);
    const glm::vec3 start(1.5f, 0.05f, 1.5f);
    terrain.streamAround(physics, start, kFillEverything);
    terrain.updateChunks(physics, kFillEverything, kFillEverything);
    addGroundBox(*this, glm::vec3(560.0f, 1.0f, 560.0f), -1.25f);

    scenario.spawnPoint = start;
    scenario.halfMapSize = 516.0f;
    scenario.streamTimer = 0.0f;
    openWorld = OpenWorldState{};

    spawnJeep(glm::vec3(1.5f, 0.0f, 9.0f), 0.0f, 1);
    spawnMotorbike(glm::vec3(-1.5f, 0.0f, 6.0f), 0.0f);
}

void World::streamMetro(float dt) {
    if ((scenario.mapKind != 11 && scenario.mapKind != 19) || !terrain.streamed) return;
    const glm::vec3 centre = openWorldCentre(*this);
    terrain.streamAround(physics, centre, 4);
    scenario.streamTimer -= dt;
    if (scenario.streamTimer > 0.0f) return;
    scenario.streamTimer = 0.3f;
    terrain.cityLampPoints(centre, 55.0f, scenario.streetLamps);
    PedestrianCounts counts = sweepCityPeople(*this, centre);
    sweepDistantVehicles(*this, centre, kCityVehicleSweep, true);
    if (scenario.mapKind == 19) {
        placePedestrians(*this, centre, counts);
        populateStreetLife(*this, centre, counts.all);
        updateCityErrands(0.3f);
    }
    placeTraffic(*this, centre);
}
