// The demolition yard (map kind 5): a fixed 64 m lawn made to be knocked down.
// A two-storey brick house, a two-deck concrete car park on columns, a brick
// chimney and a free-standing brick wall, with five explosive barrels, a jeep, a
// car and eleven people. Nothing in the layout is random.
#include "terrain/MapBuild.h"
#include "voxel/Materials.h"
#include "voxel/PropModels.h"
#include "world/World.h"

namespace {

constexpr int32_t kDemolitionSeed = 4242;
constexpr float kVoxel = 0.25f;

// World position of a point given in voxel coordinates of the yard's grid.
glm::vec3 place(float x, float layer, float z) { return {x * kVoxel - 32.0f, layer * kVoxel - 2.0f, z * kVoxel - 32.0f}; }

// The two-storey house: x 48..79, z 72..103 (x -20..-12 m, z -14..-6 m).
void buildHouse(Terrain& t, std::vector<glm::vec3>& places) {
    t.fillBox(48, 79, 7, 7, 72, 103, MatTile);
    for (int32_t storey = 0; storey < 2; ++storey) {
        const int32_t b = 8 + 14 * storey;
        // Outer walls, two voxels thick.
        t.fillBox(48, 79, b, b + 11, 72, 73, MatBrick);
        t.fillBox(48, 79, b, b + 11, 102, 103, MatBrick);
        t.fillBox(48, 49, b, b + 11, 72, 103, MatBrick);
        t.fillBox(78, 79, b, b + 11, 72, 103, MatBrick);
        // Tiled floor above the ground storey, concrete roof above the upper one.
        t.fillBox(48, 79, b + 12, b + 13, 72, 103, storey == 0 ? MatTile : MatConcrete);
        // A plaster partition with its doorway.
        t.fillBox(64, 64, b, b + 11, 74, 101, MatPlaster);
        t.fillBox(64, 64, b, b + 8, 85, 89, MatEmpty);
        // Eight windows a storey, 1.25 m square, sills 1 m above the floor.
        for (int32_t d : {6, 21}) {
            t.fillBox(48 + d, 52 + d, b + 4, b + 8, 72, 73, MatEmpty);
            t.fillBox(48 + d, 52 + d, b + 4, b + 8, 102, 103, MatEmpty);
            t.fillBox(48, 49, b + 4, b + 8, 72 + d, 76 + d, MatEmpty);
            t.fillBox(78, 79, b + 4, b + 8, 72 + d, 76 + d, MatEmpty);
        }
        places.push_back(place(48.0f + 8.5f, float(b), 72.0f + 16.5f));
        places.push_back(place(48.0f + 24.5f, float(b), 72.0f + 16.5f));
    }
    // The front door on the +z side; the house has no stairs.
    t.fillBox(61, 66, 8, 16, 102, 103, MatEmpty);
}

// The car park: two concrete decks on twelve columns each, x -2..16 m, z -28..-16 m.
void buildCarPark(Terrain& t, std::vector<glm::vec3>& places) {
    const int32_t x0 = 120, z0 = 16;
    for (int32_t level = 0; level < 2; ++level) {
        const int32_t f = 14 * level;
        for (int32_t cx : {0, 23, 46, 70}) {
            for (int32_t cz : {0, 23, 46}) t.fillBox(x0 + cx, x0 + cx + 1, f + 8, f + 19, z0 + cz, z0 + cz + 1, MatConcrete);
        }
        t.fillBox(120, 191, f + 20, f + 21, 16, 63, MatConcrete);
        const float layer = float(f + 8);
        places.push_back(place(float(x0) + 12.5f, layer, float(z0) + 12.5f));
        places.push_back(place(float(x0) + 35.5f, layer, float(z0) + 35.5f));
        places.push_back(place(float(x0) + 58.5f, layer, float(z0) + 12.5f));
    }
    // A 1 m brick parapet round the top deck.
    t.fillBox(120, 191, 36, 39, 16, 16, MatBrick);
    t.fillBox(120, 191, 36, 39, 63, 63, MatBrick);
    t.fillBox(120, 120, 36, 39, 16, 63, MatBrick);
    t.fillBox(191, 191, 36, 39, 16, 63, MatBrick);
    places.push_back(place(float(x0) + 30.5f, 36.0f, float(z0) + 20.5f));
}

}  // namespace

bool demolitionPlaceHoldsZombie(size_t place) { return place % 3 == 1; }

void Terrain::generateDemolition(std::vector<glm::vec3>& spawnPoints) {
    origin = glm::vec3(-32.0f, -2.0f, -32.0f);
    resize(256, 64, 256);
    seed = kDemolitionSeed;
    hasLakes = false;
    lakes.clear();
    spawnPoints.clear();

    fillBox(0, nx - 1, 0, 0, 0, nz - 1, MatBedrock);
    fillBox(0, nx - 1, 1, 6, 0, nz - 1, MatDirt);
    fillBox(0, nx - 1, 7, 7, 0, nz - 1, MatGrass);  // the lawn's top at 0 m

    buildHouse(*this, spawnPoints);
    buildCarPark(*this, spawnPoints);

    // The chimney, 11 m high, hollow all the way down.
    fillBox(160, 165, 8, 51, 104, 109, MatBrick);
    fillBox(162, 163, 8, 51, 106, 107, MatEmpty);
    // A free-standing wall, 12.25 m long, 2.5 m high, 0.5 m thick.
    fillBox(96, 144, 8, 17, 124, 125, MatBrick);

    resetChunks();
}

void World::setupDemolition() {
    terrain.generateDemolition(scenario.mapSpawnPoints);
    terrain.rebuildAllChunks(physics);

    scenario.spawnPoint = glm::vec3(0.0f, 0.05f, 12.0f);
    scenario.halfMapSize = 30.0f;
    player.flashlightOn = false;

    // Two barrels under the car park, one by the chimney, one beside the house, one by the wall.
    const glm::vec2 barrels[5] = {{3.9f, -22.3f}, {15.1f, -16.9f}, {7.0f, -5.3f}, {-11.4f, -9.0f}, {-2.0f, 0.2f}};
    placeExplosiveBarrels(*this, barrels);

    spawnJeep(glm::vec3(5.0f, 0.0f, 7.0f), 3.14159f, 1);
    spawnCar(2, glm::vec3(-6.0f, 0.0f, 3.0f), 3.14159f, 4);

    // Every third place, from the second, holds a zombie.
    const std::vector<glm::vec3> places = scenario.mapSpawnPoints;
    for (size_t j = 0; j < places.size(); ++j) {
        spawnPerson(demolitionPlaceHoldsZombie(j), places[j] + glm::vec3(0.0f, 0.02f, 0.0f), false, 0, -1);
    }
}
