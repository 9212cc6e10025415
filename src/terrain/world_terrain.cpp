// The World's terrain upkeep: chunk meshes and bodies follow the edits within
// the per-frame budget, and go with the level and at shut-down. Also the
// ground the player's feet, prints and getting up stand on: the terrain (dense
// or streamed) and the solid voxel objects lying on it.
#include "world/World.h"

#include <algorithm>

#include <glm/mat4x4.hpp>

#include "world/FloorObject.h"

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

// ---------------------------------------------------------------------------
// Ground under the feet
// ---------------------------------------------------------------------------

// The top of the first solid thing at or below the point: a terrain voxel, or
// an object lying higher than that voxel. A point inside an object looks past it.
float World::groundBelow(const glm::vec3& point) const {
    const float g = terrain.groundBelow(point);
    const float drop = point.y - g;
    if (!(drop > 0.0f)) return g;
    RayHit hit;
    if (physics.rayCast(point, glm::vec3(0.0f, -1.0f, 0.0f), drop, hit, FloorObjectFilter(physics),
                        RayMask::StaticAndMoving) &&
        hit.distance > 0.0f)
        return std::max(g, hit.point.y);
    return g;
}

// The highest surface of the column: its terrain top, or an object lying above it.
float World::groundHeightAt(float x, float z) const {
    const float h = terrain.heightAt(x, z);
    const float top = terrain.origin.y + float(terrain.ny) * terrain.voxelSize;
    if (!(top > h)) return h;
    RayHit hit;
    if (physics.rayCast(glm::vec3(x, top, z), glm::vec3(0.0f, -1.0f, 0.0f), top - h, hit, FloorObjectFilter(physics),
                        RayMask::StaticAndMoving))
        return std::max(h, hit.point.y);
    return h;
}

// The material of the terrain voxel holding the point, or, where that is empty,
// of the object whose top lies within a hand's breadth above it (a crate under
// the feet); 0 for air.
uint8_t World::terrainMaterialAt(const glm::vec3& point) const {
    const glm::ivec3 cell = terrain.worldToCell(point);
    if (const uint8_t m = terrain.cellAt(cell.x, cell.y, cell.z); m != 0) return m;
    constexpr float kReach = 0.15f;
    RayHit hit;
    if (!physics.rayCast(point + glm::vec3(0.0f, kReach, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), kReach, hit,
                         FloorObjectFilter(physics), RayMask::StaticAndMoving))
        return 0;
    const VoxelObject* o = floorObject(physics, hit.bodyId);
    if (o == nullptr) return 0;
    const glm::mat4 inverse = glm::inverse(physics.bodyTransform(o->body));
    return o->nearestVoxelMaterial(inverse, hit.point - glm::vec3(0.0f, 0.01f, 0.0f));
}
