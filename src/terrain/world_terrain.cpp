// The World's terrain upkeep: chunk meshes and bodies follow the edits within
// the per-frame budget, and go with the level and at shut-down.
#include "world/World.h"

void World::clearTerrainChunks() { terrain.clearChunks(physics); }

int World::terrainEditCounter() const { return terrain.layoutVersion; }

bool World::isStreamedMap() const { return terrain.streamed; }

// Three chunk bodies and ten meshes a frame keep a blast's rebuild off the frame time.
void World::updateTerrainChunks() {
    terrain.countFarChunks = selfTest.fixedStep;
    terrain.updateChunks(physics, 3, 10);
}

// The resident chunks near enough and in view; the shadow pass keeps to the
// chunks around its focus.
void World::drawTerrain(Renderer& renderer, const glm::mat4& viewProj, bool shadowPass, const glm::vec3& point) {
    terrain.draw(renderer, viewProj, shadowPass, point);
}
