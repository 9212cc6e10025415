// The raid's set-up: the building the CQB generator has just made gets its
// lights, furniture, suspects and hostages, and in the bank the hall's ring of
// hostages and the gold vault, in the laboratory the stations to wreck. Every
// draw comes from the game's generator. A building without rooms gets nobody
// and nothing: every step below that picks a room returns first.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "modes/RaidMode.h"
#include "terrain/IndoorMaps.h"
#include "voxel/PersonLook.h"
#include "voxel/PropModels.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

struct Bounds {
    float minX, maxX, minZ, maxZ;
};

// A room's corners may come in either order; sorting them lets the margin be added at the low edge
// and taken off at the high one.
Bounds boundsOf(const RoomRect& r) {
    return {std::min(r.x0, r.x1), std::max(r.x0, r.x1), std::min(r.z0, r.z1), std::max(r.z0, r.z1)};
}

glm::vec3 roomMiddle(const RoomRect& r, float y) { return {0.5f * (r.x0 + r.x1), y, 0.5f * (r.z0 + r.z1)}; }

// A random point of the room shrunk by the margin: z first, then x. A room
// narrower than twice the margin gives its min edge plus the margin.
glm::vec3 randomPointInRoom(const RoomRect& room, float margin, float y) {
    uint64_t& random = rng();
    const Bounds b = boundsOf(room);
    const float z0 = b.minZ + margin, z1 = std::max(b.maxZ - margin, z0);
    const float z = z0 + (z1 - z0) * rngFloat(random);
    const float x0 = b.minX + margin, x1 = std::max(b.maxX - margin, x0);
    const float x = x0 + (x1 - x0) * rngFloat(random);
    return {x, y, z};
}

// Ignores height, so a door's centre halfway up the opening can be compared with a point on the
// floor.
float horizontal(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

glm::vec3 doorCentre(const OpeningBox& door) { return 0.5f * (door.min + door.max); }

// Takes builders whose only parameters are the model and a seed. It returns null when no object
// could be made, and callers skip the item then.
VoxelObjectPtr propObject(void (*build)(VoxelModel&, int), int seed) {
    VoxelObjectPtr object = makeVoxelObject();
    if (object) build(object->model, seed);
    return object;
}

float yawDraw() { return rngFloat(rng()) * 6.28f; }

}  // namespace

// ---------------------------------------------------------------------------
// Spots and furniture
// ---------------------------------------------------------------------------
glm::vec3 RaidMode::freeSpotInRoom(const World& world, const RoomRect& room, float margin) const {
    const RoomLayout& layout = world.indoor.roomLayout;
    // After twenty failed tries the middle of the room is returned without testing it, so the
    // caller gets a point in any case.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const glm::vec3 p = randomPointInRoom(room, margin, layout.floorY);
        bool free = true;
        // Doors of the whole layout are tested, since a door may belong to a neighbouring room and
        // still open here.
        for (const OpeningBox& door : layout.doors)
            if (horizontal(p, doorCentre(door)) <= 1.4f) free = false;
        // Keeps a strip along x clear around each counter point. A spot 2 away in x and 0.5 in z
        // is refused, while one 2 away in x and 1 in z passes.
        for (const glm::vec3& marker : layout.counterPoints)
            if (horizontal(p, marker) <= 2.8f && std::fabs(p.z - marker.z) <= 0.8f) free = false;
        if (free) return p;
    }
    return roomMiddle(room, layout.floorY);
}

glm::vec3 RaidMode::spotAwayFromDoors(const World& world, const RoomRect& room, float margin) const {
    const RoomLayout& layout = world.indoor.roomLayout;
    glm::vec3 kept = roomMiddle(room, layout.floorY);
    // Below any real distance, so the first draw always replaces the room's middle.
    float keptDistance = -1.0f;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const glm::vec3 p = randomPointInRoom(room, margin, layout.floorY);
        float nearest = 1e9f;
        for (const OpeningBox& door : layout.doors) nearest = std::min(nearest, horizontal(p, doorCentre(door)));
        // Keeps the draw farthest from its nearest door. If none of the ten clears 1.5, the best
        // of them is used, so small rooms still get a spot.
        if (nearest > keptDistance) kept = p, keptDistance = nearest;
        if (nearest > 1.5f) break;
    }
    return kept;
}

void RaidMode::furnishRoom(World& world, const RoomRect& room, bool withDesk) {
    uint64_t& random = rng();
    // One to three pieces.
    const int pieces = int(rngMod(random, 3u)) + 1;
    for (int i = 0; i < pieces; ++i) {
        VoxelObjectPtr object = makeVoxelObject();
        if (!object) return;
        float mass = 30.0f;
        // Only the first piece can be the desk, so a room gets at most one; it keeps the default
        // mass of 30.
        if (i == 0 && withDesk) {
            buildDeskModel(object->model, int(rngMod(random, 99999u)) + 1);
        } else {
            const float r = rngFloat(random);
            const int seed = int(rngMod(random, 99999u)) + 1;
            // Shares of the other pieces: sofa 45 %, mattress 35 %, crate 20 %.
            if (r < 0.45f) {
                buildSofaModel(object->model, seed);
                mass = 45.0f;
            } else if (r < 0.8f) {
                buildMattressModel(object->model, seed);
                mass = 15.0f;
            } else {
                buildWoodenCrateModel(object->model, 12, 0.05f, seed);
                mass = 18.0f;
            }
        }
        const VoxelModel& m = object->model;
        // Half the diagonal of the footprint is the farthest a corner can reach at any yaw, and
        // the yaw is drawn only later. A piece of 1.2 by 0.9 gives 0.75, so its centre stays 0.9
        // from the walls where the room allows it.
        const float halfDiagonal = 0.5f * std::hypot(float(m.nx) * m.voxelSize, float(m.nz) * m.voxelSize);
        const glm::vec3 spot = spotAwayFromDoors(world, room, halfDiagonal + 0.15f);
        // The object is handed over here, so its model, and m with it, must not be used
        // afterwards.
        world.placeObject(std::move(object), spot, yawDraw(), mass);
    }
}

void RaidMode::placePerson(World& world, const glm::vec3& point, int kind, int raidRole) {
    Person* person = world.spawnPersonAs(point, kind);
    // Nobody spawned means nothing counted. The totals below have to match the people really
    // present, because judgeRaid waits for each counted hostage to be safe or dead.
    if (person == nullptr) return;
    person->raidRole = raidRole;
    person->isGuard = true;  // keeps its place until disturbed
    if (raidRole == kRaidSuspect) status.suspects += 1;
    if (raidRole == kRaidHostage) status.hostages += 1;
}

// ---------------------------------------------------------------------------
// The SWAT raid (also the laboratory's people)
// ---------------------------------------------------------------------------
void RaidMode::setupRaid(World& world) {
    uint64_t& random = rng();
    const RoomLayout& layout = world.indoor.roomLayout;
    world.setSpawnPoint(layout.startPoint);
    world.randomizeLights(0.75f);

    // Position in this list stands for depth in the building: the squad's end comes first, the
    // hostages are at the far end.
    const std::vector<int> order = roomsNearestFirst(layout);
    const std::vector<int> hostageRooms = raidHostageRooms(order);
    for (size_t a = 0; a < order.size(); ++a) {
        const RoomRect& room = layout.rooms[size_t(order[a])];
        const bool hostageRoom = std::find(hostageRooms.begin(), hostageRooms.end(), order[a]) != hostageRooms.end();
        // In a hostage room the && skips the draw. Changing this shifts the later draws and gives
        // another raid for the same generator state.
        const bool withDesk = !hostageRoom && rngFloat(random) < 0.45f;
        furnishRoom(world, room, withDesk);
        // Placed after the furnishing, so the entry room still gets its pieces.
        if (a == 0) continue;  // the room the squad enters first holds nobody
        if (hostageRoom) {
            // One or two hostages, always with one guard to go with them.
            const int hostages = int(rngMod(random, 2u)) + 1;
            for (int i = 0; i < hostages; ++i)
                placePerson(world, spotAwayFromDoors(world, room, 0.6f), KindHostage, kRaidHostage);
            const int guard = rngFloat(random) < 0.5f ? KindGangMember : KindTerrorist;
            placePerson(world, spotAwayFromDoors(world, room, 0.6f), guard, kRaidSuspect);
            continue;
        }
        const float r = rngFloat(random);
        // Of the ordinary rooms, 40 % stay empty, 45 % get one suspect and 15 % get two.
        if (r < 0.4f) continue;
        const int suspects = r >= 0.85f ? 2 : 1;
        for (int i = 0; i < suspects; ++i) {
            const float k = rngFloat(random);
            // Gang members 62 %, junkies 23 %, terrorists 15 %.
            const int kind = k < 0.62f ? KindGangMember : k < 0.85f ? KindJunkie : KindTerrorist;
            placePerson(world, spotAwayFromDoors(world, room, 0.6f), kind, kRaidSuspect);
        }
    }
    // Tops the raid up to six suspects when the draws left too few. Since placePerson may fail to
    // add anyone, the forty tries keep the loop finite.
    for (int attempt = 0; status.suspects < 6 && attempt < 40 && order.size() >= 2; ++attempt) {
        // Starting from 1 leaves the entry room empty here too. It needs at least two rooms, or
        // the modulus would be zero. Hostage rooms can be chosen.
        const int index = order[1 + rngMod(random, uint32_t(order.size() - 1))];
        const RoomRect& room = layout.rooms[size_t(index)];
        placePerson(world, spotAwayFromDoors(world, room, 0.6f), KindGangMember, kRaidSuspect);
    }
    std::printf("Redada: %d sospechosos, %d rehenes\n", status.suspects, status.hostages);
}

// ---------------------------------------------------------------------------
// The bank
// ---------------------------------------------------------------------------
void RaidMode::setupBank(World& world) {
    uint64_t& random = rng();
    const RoomLayout& layout = world.indoor.roomLayout;
    world.setSpawnPoint(layout.startPoint);
    world.randomizeLights(1.0f);
    const int rooms = int(layout.rooms.size());
    if (rooms == 0) {
        std::printf("Banco: 0 ladrones, 0 rehenes, boveda en la habitacion %d\n", layout.vaultRoom);
        return;
    }

    // The hall: a ring of tied hostages a metre beyond its centre, three robbers.
    const int hall = layout.hallRoom >= 0 && layout.hallRoom < rooms ? layout.hallRoom : 0;
    const RoomRect& hallRect = layout.rooms[size_t(hall)];
    const glm::vec3 centre = roomMiddle(hallRect, layout.floorY);
    // Four to six hostages.
    const int ring = int(rngMod(random, 3u)) + 4;
    for (int i = 0; i < ring; ++i) {
        const float angle = float(i) * 6.2831f / float(ring);
        // An oval, 1.3 wide in x and 1 in z. With four hostages the offsets from the hall's centre
        // are about (1.3, 1), (0, 2), (-1.3, 1) and (0, 0).
        const glm::vec3 p(centre.x + 1.3f * std::cos(angle), layout.floorY, centre.z + 1.0f + std::sin(angle));
        placePerson(world, p, KindHostage, kRaidHostage);
    }
    for (int i = 0; i < 3; ++i) placePerson(world, freeSpotInRoom(world, hallRect, 1.0f), KindTerrorist, kRaidSuspect);

    for (int index = 0; index < rooms; ++index) {
        // The hall has its people already.
        if (index == hall) continue;
        const RoomRect& room = layout.rooms[size_t(index)];
        if (index == layout.vaultRoom) {
            for (int i = 0; i < 4; ++i) {
                VoxelObjectPtr gold = propObject(buildGoldBarsModel, int(rngMod(random, 9999u)) + 1);
                if (!gold) continue;
                // The spot is drawn before the yaw; freeSpotInRoom uses a varying number of draws,
                // so the order matters for repeating a raid.
                const glm::vec3 spot = freeSpotInRoom(world, room, 0.6f);
                world.placeObject(std::move(gold), spot, yawDraw(), 40.0f);
            }
            placePerson(world, freeSpotInRoom(world, room, 0.7f), KindTerrorist, kRaidSuspect);
            placePerson(world, freeSpotInRoom(world, room, 0.7f), KindGangMember, kRaidSuspect);
            placePerson(world, freeSpotInRoom(world, room, 0.7f), KindHostage, kRaidHostage);
            // The vault has a fixed crew, so it skips the random robbers and hostage below.
            continue;
        }
        const float r = rngFloat(random);
        // Two robbers in 20 % of the rooms, one in 50 % and none in 30 %.
        const int robbers = r < 0.2f ? 2 : r < 0.7f ? 1 : 0;
        for (int i = 0; i < robbers; ++i) {
            const int kind = rngFloat(random) < 0.6f ? KindGangMember : KindTerrorist;
            placePerson(world, freeSpotInRoom(world, room, 0.6f), kind, kRaidSuspect);
        }
        // Drawn independently of the robbers, so a hostage can be in a room without any.
        if (rngFloat(random) < 0.3f) placePerson(world, freeSpotInRoom(world, room, 0.6f), KindHostage, kRaidHostage);
    }
    std::printf("Banco: %d ladrones, %d rehenes, boveda en la habitacion %d\n", status.suspects, status.hostages,
                layout.vaultRoom);
}

// ---------------------------------------------------------------------------
// The laboratory (after the raid's people)
// ---------------------------------------------------------------------------
void RaidMode::setupLab(World& world) {
    uint64_t& random = rng();
    const RoomLayout& layout = world.indoor.roomLayout;
    status.laboratory = true;
    // Comes after the 0.75 that setupRaid passed, so this is the last value applied.
    world.randomizeLights(0.5f);

    // Takes the rooms farthest from the entry, leaving out index 0, so the squad has to cross the
    // building to reach the stations.
    const std::vector<int> order = roomsFarthestFirst(layout, true);
    const int wanted = 3 + int(rngMod(random, 2u));
    // Three or four stations, one per room at most: a building of three rooms has two candidates
    // and gets two.
    const int stations = std::min(wanted, int(order.size()));
    for (int i = 0; i < stations; ++i) {
        const RoomRect& room = layout.rooms[size_t(order[size_t(i)])];
        const glm::vec3 centre = roomMiddle(room, layout.floorY);
        VoxelObjectPtr desk = propObject(buildDeskModel, int(rngMod(random, 99999u)) + 1);
        if (!desk) continue;
        // The registration records the station's solid cells at placement.
        const VoxelObject* station = world.placeObject(std::move(desk), centre, yawDraw(), 30.0f);
        // A desk that couldn't be placed isn't counted, so the win never waits for a station that
        // doesn't exist.
        if (station == nullptr) continue;
        // The serial and the count must be added together. countStations takes a counted station
        // whose serial it can't find for a wrecked one.
        labStationSerials.push_back(station->serial);
        status.labStations += 1;
        // Up to two drums stand 1.3 from the station's centre, each at its own random angle. Their
        // serials aren't recorded, so destroying them doesn't itself count towards the goal.
        for (int d = 0; d < 2; ++d) {
            VoxelObjectPtr drum = propObject(buildChemicalDrumModel, int(rngMod(random, 9999u)) + 1);
            if (!drum) continue;
            drum->gasLeak = true;  // a hit starts a leak
            const float angle = yawDraw();
            const glm::vec3 spot = centre + glm::vec3(1.3f * std::cos(angle), 0.0f, 1.3f * std::sin(angle));
            world.placeObject(std::move(drum), spot, yawDraw(), 60.0f);
        }
    }
    std::printf("Laboratorio: %d estaciones\n", status.labStations);
}
