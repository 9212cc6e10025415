// The gore arena (map kind 7): a sand floor 32 m across inside a 4 m stone wall,
// six rising terraces of spectators, four gates on the axes where the wave
// mode's enemies come in, eight lamps on the wall and a weapon near the centre.
//
// The layout is the same on every build; only the spectators' shirts, skins and
// cheering phases come from the global generator.
#include <algorithm>
#include <cmath>

#include "terrain/IndoorMaps.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int32_t kArenaSeed = 777;
constexpr int32_t kGrid = 192;
constexpr int32_t kLayers = 40;
constexpr float kVoxel = 0.25f;
constexpr float kPi = 3.14159265f;
constexpr float kSandRadius = 16.2f;  // the wall stands from here to 17 m
constexpr float kWallOuter = 17.0f;
constexpr float kTerracesOuter = 23.0f;
constexpr float kGateHalfWidth = 1.1f;
constexpr float kGateReach = 22.0f;   // the sixth terrace is solid
constexpr int32_t kGateTopLayer = 19; // gates are open from 0 to 3 m
constexpr float kSeatSpacing = 0.8f;
constexpr uint32_t kEmptySeatKey = 334274498u;
constexpr uint32_t kSeatJitterKey = 387276917u;

const glm::vec3 kShirts[8] = {{0.7f, 0.1f, 0.1f},   {0.1f, 0.3f, 0.7f},    {0.9f, 0.8f, 0.2f},  {0.2f, 0.55f, 0.25f},
                              {0.85f, 0.85f, 0.85f}, {0.5f, 0.2f, 0.6f},   {0.95f, 0.5f, 0.1f}, {0.15f, 0.15f, 0.15f}};
const glm::vec3 kSkins[4] = {{0.93f, 0.76f, 0.62f}, {0.78f, 0.57f, 0.42f}, {0.55f, 0.38f, 0.26f}, {0.36f, 0.24f, 0.16f}};

// Whether a column lies in one of the four gate passages.
bool inGate(float x, float z, float r) {
    if (r >= kGateReach) return false;
    float nearest = 1e30f;
    for (int k = 0; k < 4; ++k) {
        const float a = float(k) * kPi * 0.5f;
        const float c = std::cos(a), s = std::sin(a);
        if (s * z + c * x < 0.0f) continue;
        nearest = std::min(nearest, std::fabs(c * z - s * x));
    }
    return nearest < kGateHalfWidth;
}

// Top layer of the wall or a terrace over a column; -1 where nothing stands.
int32_t standTopLayer(float r) {
    if (r >= kSandRadius && r < kWallOuter) return 23;
    if (r >= kWallOuter && r < kTerracesOuter) return 24 + 3 * int32_t(std::floor(r - kWallOuter));
    return -1;
}

}  // namespace

void Terrain::generateArena(std::vector<glm::vec3>& gates, std::vector<glm::vec3>& lamps, std::vector<ArenaSeat>& seats) {
    hasLakes = false;
    lakes.clear();
    seed = kArenaSeed;
    origin = glm::vec3(-24.0f, -2.0f, -24.0f);
    resize(kGrid, kLayers, kGrid);
    gates.clear();
    lamps.clear();
    seats.clear();

    for (int32_t i = 0; i < kGrid; ++i) {
        for (int32_t j = 0; j < kGrid; ++j) {
            const float x = (float(j) + 0.5f) * kVoxel - 24.0f, z = (float(i) + 0.5f) * kVoxel - 24.0f;
            const float r = std::sqrt(x * x + z * z);
            voxels[size_t(cellIndex(j, 0, i))] = MatBedrock;
            for (int32_t y = 1; y <= 6; ++y) voxels[size_t(cellIndex(j, y, i))] = MatDirt;
            voxels[size_t(cellIndex(j, 7, i))] = r < kSandRadius ? MatSand : MatStone;
            const int32_t top = std::min(standTopLayer(r), kLayers - 1);
            const bool gate = inGate(x, z, r);
            for (int32_t y = 8; y <= top; ++y) {
                if (gate && y <= kGateTopLayer) continue;
                voxels[size_t(cellIndex(j, y, i))] = MatStone;
            }
        }
    }

    for (int k = 0; k < 4; ++k) {
        const float a = float(k) * kPi * 0.5f;
        gates.push_back({20.5f * std::cos(a), 0.02f, 20.5f * std::sin(a)});
    }
    for (int k = 0; k < 8; ++k) {
        const float a = (float(k) + 0.5f) * kPi / 4.0f;
        lamps.push_back({16.6f * std::cos(a), 4.2f, 16.6f * std::sin(a)});
    }
    for (int row = 0; row < 6; ++row) {
        const float radius = float(row) + 17.5f;
        const float height = 0.25f * float(3 * row + 25) - 2.0f;
        const int places = int(std::floor(2.0f * kPi * radius / kSeatSpacing));
        for (int j = 0; j < places; ++j) {
            if (voxelHash(j, row, 0, kEmptySeatKey) < 0.12f) continue;
            const float a = 2.0f * kPi * float(j) / float(places) + 0.05f * voxelHash(j, row, 0, kSeatJitterKey);
            seats.push_back({radius * std::cos(a), height, radius * std::sin(a), a});
        }
    }
    resetChunks();
}

void World::clearArenaCrowd() { indoor.arenaCrowd.clear(); }

void World::clearArenaPoints() {
    indoor.arenaGates.clear();
    indoor.arenaLamps.clear();
}

void World::setupArena() {
    std::vector<ArenaSeat> seats;
    terrain.generateArena(indoor.arenaGates, indoor.arenaLamps, seats);
    terrain.rebuildAllChunks(physics);

    indoor.roomLayout = RoomLayout{};
    indoor.roomLayout.floorY = 0.0f;
    buildNavGrid();

    scenario.spawnPoint = glm::vec3(0.0f, 0.05f, 5.0f);
    scenario.halfMapSize = 15.5f;
    player.flashlightOn = false;

    indoor.arenaCrowd.clear();
    indoor.arenaCrowd.reserve(seats.size());
    for (const ArenaSeat& seat : seats) {
        Spectator s;
        s.pos = glm::vec3(seat.x, seat.y, seat.z);
        s.heading = seat.heading;
        s.phase = 6.28f * rngFloat(rng());
        const float brightness = 0.8f + 0.3f * rngFloat(rng());
        s.shirt = brightness * kShirts[(rngStep(rng()) >> 16) & 7u];
        s.skin = kSkins[(rngStep(rng()) >> 16) & 3u];
        indoor.arenaCrowd.push_back(s);
    }
    indoor.crowdExcitement = 0.4f;
    dropWeaponPickup(1, glm::vec3(1.5f, 1.0f, 2.0f));
}
