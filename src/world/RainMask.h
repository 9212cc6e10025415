// The rain mask: the roof height over every voxel column of the terrain (the
// dense box, or on streamed maps the resident ring), which the lit pass reads
// so that rain wets and snow whitens only what the sky reaches. The render walk
// refreshes it each drawn frame and uploads it when it was rebuilt.
#pragma once

#include <cstdint>

class Terrain;
class World;

// Where the mask lies: columns along x, rows along z, from the origin (x, z) in
// cells of the voxel edge.
struct RainMaskGrid {
    int32_t columns = 0;
    int32_t rows = 0;
    float originX = 0.0f;
    float originZ = 0.0f;
    float cell = 0.0f;
};
RainMaskGrid rainMaskGrid(const Terrain& terrain);

// One drawn frame's turn of the mask (World::weather): nothing while the ground
// is dry and snowless or the wet option is off; built when missing or the map
// changed; while the terrain changes (column loads or solidity) rebuilt at most
// once every 120 drawn frames. True when it was rebuilt.
bool refreshRainMask(World& world);
