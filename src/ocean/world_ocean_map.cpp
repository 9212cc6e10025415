// The open-sea map: a flat ground far below an endless sea 420 m up, the
// player's small fleet around the spawn point and the monster stalking deep
// below (ocean/Leviathan.h).
#include <cmath>

#include "aircraft/Boats.h"
#include "ocean/Leviathan.h"
#include "aircraft/Seaplane.h"
#include "ocean/Submarines.h"
#include "world/World.h"

namespace {

constexpr float kSeaDepth = 412.0f;  // the sea floor lies at 8 m
constexpr float kFleetHeading = 3.14159265f;

struct FleetBoat {
    BoatKind kind;
    glm::vec3 position;
    float heading;
};

// The fleet moored around the trawler, all bows toward -z; the raft drifts askew.
constexpr FleetBoat kFleet[] = {
    {BoatKind::Trawler, {0.0f, kOceanSeaLevel, 0.0f}, kFleetHeading},
    {BoatKind::Skiff, {-5.4f, kOceanSeaLevel, 1.0f}, kFleetHeading},
    {BoatKind::JetSki, {4.6f, kOceanSeaLevel, 3.0f}, kFleetHeading},
    {BoatKind::Raft, {-0.5f, kOceanSeaLevel, 12.5f}, 3.5415928f},
};

}  // namespace

void World::generateOcean() {
    terrain.generateFlat();
    terrain.rebuildAllChunks(physics);
    water.setupOpenSea(kOceanSeaLevel, kSeaDepth, 0.0f, 0.0f);
    // The sea is not a lake: the lake refill never runs over it.
    scenario.waterLayoutVersion = terrain.layoutVersion;
    scenario.halfMapSize = 60.0f;
    player.flashlightOn = false;

    for (const FleetBoat& boat : kFleet) spawnBoat(*this, int(boat.kind), boat.position, boat.heading);
    spawnSubmarine(*this, glm::vec3(4.5f, kOceanSeaLevel, 20.0f), kFleetHeading);
    spawnPlane(*this, 0, glm::vec3(-22.0f, kOceanSeaLevel, -3.0f), kFleetHeading);

    scenario.spawnPoint = glm::vec3(0.0f, 420.75f, 3.6f);  // on the trawler's deck
    wakeStalkingLeviathan(leviathanState(*this));
}
