// Navigation grid: 0.5 m cells over the terrain at one floor level, walkable
// where there is ground and room for a standing person. People follow the
// distance field from the player's cell through buildings. Only the maps whose
// set-up builds it have one; every map build first resets it to nothing, and the
// World's update rebuilds it when the terrain's solid voxels changed.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

class Terrain;

constexpr uint16_t kNavUnreached = 65535;

struct NavGrid {
    int32_t cellsX = 0, cellsZ = 0;  // 0 x 0: no grid
    float cellSize = 0.5f;
    float originX = 0.0f, originZ = 0.0f;  // corner of cell (0, 0), metres
    std::vector<uint8_t> walkable;         // index x + cellsX * z; 1 walkable
    std::vector<uint16_t> distance;        // steps from the player's cell; kNavUnreached when none
    int32_t builtForLayout = 0;            // Terrain::layoutVersion of the build
    float refreshTimer = 0.0f;             // the World refreshes at 0
    glm::vec2 center{0.0f};                // streamed maps: where the window is centred

    bool exists() const { return cellsX > 0 && cellsZ > 0; }
    // Back to no grid (every map build); the arrays' memory is released.
    void reset();
    // Fills the flags over the whole terrain (fixed maps) or a 96 m window around
    // `centre` (streamed maps) for a floor at height `floorY`.
    void build(const Terrain& terrain, float floorY, const glm::vec2& centre);
    glm::vec2 cellCentre(int32_t i, int32_t k) const {
        return {originX + cellSize * (float(i) + 0.5f), originZ + cellSize * (float(k) + 0.5f)};
    }
    bool inside(int32_t i, int32_t k) const { return i >= 0 && k >= 0 && i < cellsX && k < cellsZ; }
    // Steps from the player's cell, or -1 where the field did not reach (and
    // outside the grid): the one reading of the distance field.
    int32_t stepsAt(int32_t i, int32_t k) const {
        if (!inside(i, k) || distance.size() != walkable.size()) return -1;
        const int32_t v = distance[size_t(i) + size_t(cellsX) * size_t(k)];
        return v < 0 ? -1 : v;
    }
    bool isWalkable(int32_t i, int32_t k) const {
        return i >= 0 && k >= 0 && i < cellsX && k < cellsZ && walkable[size_t(i) + size_t(cellsX) * size_t(k)] != 0;
    }
};
