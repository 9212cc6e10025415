// The open sea's look: the surface grid around the camera (turned into waves by
// the water program) and the underwater fog (ocean/world_sea_surface.cpp).
//
// Per-World state through `seaSurfaceState(world)`, made on first use and
// dropped at shut-down, like the boats' record. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "render/Mesh.h"

class Renderer;
class World;

constexpr size_t kSeaGridReserve = 200000;  // points: three rings of 33,280 cells, six points each

struct SeaSurface {
    glm::vec2 gridCentre{1e9f};    // where the grid was last built; 1e9 forces a rebuild
    int32_t gridRevision = -1;     // the Water's set-up counter the grid was built for
    float underwaterLight = 0.0f;  // the player's light in the underwater fog, 0..1
    std::vector<ModelInstance> instances;  // the deep-water backdrop and the monster, refilled each frame
    InstancedMesh mesh;                    // made on the first frame drawn with a GL context
};

SeaSurface& seaSurfaceState(World& world);
// At shut-down: the instance mesh released and the record dropped.
void dropSeaSurfaceState(const World& world);

// The sea instance list: the deep-water backdrop (seen from above or around an
// eye under water) and the monster's boxes; drawn empty without an open sea.
void drawSea(World& world, Renderer& renderer, const glm::vec3& eye);

// The lit program's sea parameters and, with the camera's eye under the
// surface, the fog: its colour from depth, daylight, blood in the water and the
// player's light (the submarine's lamps, or half as much from the flashlight,
// fading in and out over a dozen frames). Without an open sea the parameters
// are zero and the fog is the map's own.
void applyUnderwaterFog(World& world, Renderer& renderer, const glm::vec3& eye);

// Rebuilds the grid around the eye once it moved 3 m (the larger of the x and z
// distances) from the last centre, snapped to 4 m: a fine ring to 16 m, a medium
// one to 64 m and a coarse one to 320 m, six points per cell. False when the old
// grid still serves.
bool rebuildSeaGrid(SeaSurface& sea, const glm::vec3& eye, std::vector<glm::vec2>& points);
