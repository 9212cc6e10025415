// Water: the lakes or the open sea of the running map, one object in the World.
//
// Lake mode: a grid of cells aligned with the terrain voxels marks which cells
// hold water at one common level and keeps the ground height under each. The
// level only ever sinks, toward the lowest rim where a lake can spill out, and a
// lake whose basin was breached by digging drains away. Open-sea mode: water
// everywhere between a fixed level and depth, with a 192 x 192 grid of 0.5 m
// cells that only carries blood and is recentred around the player in 8 m steps.
// In both modes every cell carries a blood tint that spreads and fades.
//
// Set-up: clear at every map build, then setupLakes / setupSingleLake /
// setupOpenSea. Per frame: update(dt); recheckLakes after terrain edits (at most
// every 0.5 s); recentre on the ocean. Queries never fail: outside the grid, over
// a dry cell or while inactive they answer 0 or false. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

class Terrain;

struct Lake {
    float x = 0.0f, z = 0.0f;  // centre, metres
    float radius = 0.0f;       // metres
    float drain = 0.0f;        // 0 full .. 1 drained away
    bool breached = false;     // lost its basin and is draining
};

class Water {
public:
    // ---- state ----------------------------------------------------------------
    bool active = false;   // false: every query answers "no water"
    bool openSea = false;  // else lake mode
    float level = 0.0f;        // surface height, metres
    float targetLevel = 0.0f;  // what `level` sinks toward (lakes)
    float seaDepth = 0.0f;     // open sea: water from level - seaDepth up to level

    // Grid: cell (i, k) covers x from minX + i * cellSize; index i + cellsX * k.
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    float cellSize = 0.25f;
    int32_t cellsX = 0, cellsZ = 0;
    std::vector<uint8_t> waterCells;  // 1 where the cell holds water
    std::vector<float> floors;        // ground height under each cell
    std::vector<float> blood;         // tint 0..1 per cell

    int32_t revision = 0;       // raised whenever waterCells were recomputed or cleared
    bool bloodChanged = false;  // the render walk re-uploads the blood texture and clears it
    std::vector<Lake> lakes;
    float tickTimer = 0.0f;     // time gathered since the last update step
    const Terrain* terrain = nullptr;  // what the lake cells were computed against

    // ---- set-up -----------------------------------------------------------------
    void clear();
    // Lake mode over a non-empty list (an empty list clears the water instead).
    void setupLakes(const Terrain& t, const std::vector<Lake>& lakeList, float startLevel);
    void setupSingleLake(const Terrain& t, float x, float z, float radius, float startLevel);
    void setupOpenSea(float seaLevel, float depth, float centreX, float centreZ);

    // ---- per frame --------------------------------------------------------------
    void update(float dt);
    // After the terrain's solid voxels changed: lower the level to a new rim (one
    // lake) or mark breached lakes (several).
    void recheckLakes(const Terrain& t);
    // Open sea: moves the blood grid with the player once the snapped corner moved far enough.
    void recentre(float x, float z);

    // ---- queries ----------------------------------------------------------------
    bool hasWaterAt(float x, float z) const;
    float depthAt(float x, float z) const;
    float submersion(const glm::vec3& point) const;
    // Where a segment crosses the surface; false (out untouched) when it does not
    // cross, false with out set when it crosses over a dry lake-mode cell.
    bool segmentHit(const glm::vec3& from, const glm::vec3& to, glm::vec3& out) const;
    float bloodAt(const glm::vec3& point) const;
    void addBlood(const glm::vec3& point, float amount);

    // The height at which water in the lake would run out of its basin (a
    // priority flood from the lake's middle); level + 1 when it cannot escape.
    float lakeSpillLevel(const Terrain& t, const Lake& lake) const;
    // Recomputes which cells hold water at the current level (lake mode).
    void computeCells(const Terrain& t);
    // The lake surface for the render walk: two triangles, (x, z) pairs, per water
    // cell, rows along z then columns along x. Empties `out` first.
    void surfaceTriangles(std::vector<glm::vec2>& out) const;

private:
    // Cell of a point on the grid, or false off the grid.
    bool cellOf(float x, float z, int32_t& i, int32_t& k) const;
    void spreadBlood(float h);

    // Work areas reused by every recomputation, so the sinking level and the
    // blood steps allocate nothing once the grid exists.
    std::vector<float> bloodScratch_;
    std::vector<uint8_t> candidates_;
    std::vector<int32_t> floodStack_;
};
