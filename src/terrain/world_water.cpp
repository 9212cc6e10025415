// Drawing the map's water: the surface mesh follows the water's cells, the
// blood texture follows its tint, and the water pass draws both after the
// opaque scene.
#include <array>

#include "world/World.h"

#include "ocean/SeaSurface.h"
#include "render/Renderer.h"

namespace {

constexpr float kBloodUploadInterval = 0.1f;  // s of game time between blood uploads

}  // namespace

void World::drawWater(Renderer& renderer, const CameraView& camera) {
    if (!water.active || water.cellsX <= 0 || water.cellsZ <= 0) return;
    RenderWalkState& walk = renderWalk;
    if (water.openSea) {
        // The open sea: the grid of rings follows the camera; a new set-up rebuilds it.
        SeaSurface& sea = seaSurfaceState(*this);
        if (sea.gridRevision != water.revision || walk.waterMesh.vao == 0) sea.gridCentre = glm::vec2(1e9f);
        if (rebuildSeaGrid(sea, camera.eye, walk.waterSurface)) {
            renderer.uploadWaterMesh(walk.waterMesh, walk.waterSurface);
            sea.gridRevision = water.revision;
            walk.waterRevision = water.revision;
        }
    } else if (walk.waterRevision != water.revision || walk.waterMesh.vao == 0) {
        water.surfaceTriangles(walk.waterSurface);
        renderer.uploadWaterMesh(walk.waterMesh, walk.waterSurface);
        walk.waterRevision = water.revision;
    }
    // The blood texture follows the tint at most ten times a game second: blood
    // landing in the water changes the grid every frame. A grid of another size
    // (a new map's water) goes up at once, and so does one after the clock went
    // back (a new game).
    const WaterMesh& mesh = walk.waterMesh;
    const bool resized = mesh.bloodTex == 0 || mesh.bloodWidth != water.cellsX || mesh.bloodHeight != water.cellsZ;
    const float sinceUpload = time.clock - walk.waterBloodClock;
    const bool due = sinceUpload >= kBloodUploadInterval || sinceUpload < 0.0f;
    if (resized || (water.bloodChanged && due)) {
        renderer.uploadWaterBlood(walk.waterMesh, water.blood, water.cellsX, water.cellsZ);
        water.bloodChanged = false;
        walk.waterBloodClock = time.clock;
    }
    // World (x, z) to blood-texture coordinates.
    const glm::vec4 bloodXform(water.minX, water.minZ, 1.0f / (float(water.cellsX) * water.cellSize),
                               1.0f / (float(water.cellsZ) * water.cellSize));
    // Each ripple as (x, z, age, strength); a ripple older than 4 s has no strength.
    std::array<glm::vec4, kWaterRipples> ripples{};
    for (size_t i = 0; i < ripples.size(); ++i) {
        const WaterRipple& r = waterEffects.ripples[i];
        const float age = time.clock - r.start;
        ripples[i] = glm::vec4(r.x, r.z, age, age < 4.0f ? r.size : 0.0f);
    }
    renderer.drawWater(walk.waterMesh, camera, water.level, bloodXform, time.clock, ripples);
}
