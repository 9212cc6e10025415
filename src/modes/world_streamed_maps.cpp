// The two streamed maps' World side: the open desert (map kind 20) and the city
// (kinds 11 and 19). Set-up builds the ring of columns around the start before
// the first frame, lays a ground box under the whole map and places the player;
// every frame the ring follows the player (or the god-mode camera).
//
// Populating the streets and the desert sites with people, vehicles and animals
// joins with those subsystems: the spawn calls here answer nothing until then.
#include "world/World.h"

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

}  // namespace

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

    spawnJeep(glm::vec3(2.0f, 0.25f, 9.0f), 0.0f, 4);
    spawnMotorbike(glm::vec3(-1.5f, 0.25f, 7.0f), 0.0f);
}

void World::streamOpenDesert(float dt) {
    if (scenario.mapKind != 20 || !terrain.streamed) return;
    const glm::vec3 centre = isGodMode() ? god.cameraEye : playerPosition();
    terrain.streamAround(physics, centre, 8);
    scenario.streamTimer -= dt;
    if (scenario.streamTimer > 0.0f) return;
    scenario.streamTimer = 0.4f;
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

    spawnJeep(glm::vec3(1.5f, 0.0f, 9.0f), 0.0f, 1);
    spawnMotorbike(glm::vec3(-1.5f, 0.0f, 6.0f), 0.0f);
}

void World::streamMetro(float dt) {
    if ((scenario.mapKind != 11 && scenario.mapKind != 19) || !terrain.streamed) return;
    const glm::vec3 centre = isGodMode() ? god.cameraEye : playerPosition();
    terrain.streamAround(physics, centre, 4);
    scenario.streamTimer -= dt;
    if (scenario.streamTimer > 0.0f) return;
    scenario.streamTimer = 0.3f;
    terrain.cityLampPoints(centre, 55.0f, scenario.streetLamps);
}
