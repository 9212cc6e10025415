// Fire on the terrain and on voxel objects (destruction/world_fire.cpp) and the
// area hazards: fire pools, gas clouds and acid pools
// (destruction/world_fire_pools.cpp, world/world_gas_acid.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "render/RenderTypes.h"
#include "terrain/Terrain.h"

// One burning terrain voxel: its grid cell, its centre in the world, how long it
// has burnt and how long it burns.
struct BurningCell {
    glm::ivec3 cell{0};
    glm::vec3 centre{0.0f};
    float elapsed = 0.0f;
    float burnTime = 0.0f;
};

// Fire on the terrain and on voxel objects (destruction/world_fire.cpp). Object
// voxels keep their own burning lists; this holds the terrain's and the step's.
struct FireState {
    std::vector<BurningCell> burningCells;  // at most 4000; order not kept
    // One byte per slot of the terrain's voxel storage, indexed like it; 1 once
    // the slot's cell caught, so a cell burns once per map. Sized to the storage
    // by the first ignition of a map (allocated once, never per step) and emptied
    // by the map build.
    std::vector<uint8_t> burnMarks;
    // Streamed maps: the column whose marks each ring slot holds ((-1, -1) none).
    // A slot that the ring has filled with another column starts from zeros.
    std::vector<glm::ivec2> markedColumns;
    float fireTimer = 0.0f;                 // s toward the next fire step
    std::vector<PointLight> fireLights;     // of the last fire step
    int burningVoxelCount = 0;              // counted burning object voxels (the 2500 cap)
    // Scratch lists of the fire step, kept for their capacity.
    std::vector<glm::ivec3> terrainCandidates;
    std::vector<int> objectCandidates;
    VoxelList removedCells;
};

// A lingering area hazard: a fire pool or a gas leak. Order not kept.
struct HazardArea {
    glm::vec3 position{0.0f};
    float radius = 0.0f;
    float timeLeft = 0.0f;   // s
    float tickTimer = 0.0f;  // s toward the next damage tick
};

// A pool of acid on the ground. Order not kept.
struct AcidPool {
    glm::vec3 position{0.0f};
    float timeLeft = 0.0f;  // s
    float radius = 0.0f;
};

// Fire pools, gas clouds and acid pools (destruction/world_fire_pools.cpp,
// world/world_gas_acid.cpp).
struct HazardState {
    std::vector<HazardArea> firePools;
    std::vector<HazardArea> gasLeaks;
    std::vector<AcidPool> acidPools;
    float gasExposure = 0.0f;  // 0..1.5: how much gas the player breathes
    float gasDamageTimer = 0.0f;
    float acidDamageTimer = 0.0f;
    float acidSoundTimer = 0.0f;
    // What the clouds and pools dealt the player so far (the player's health
    // takes it through damagePlayer; this keeps the sums the steps computed).
    float gasDamageDealt = 0.0f;
    float acidDamageDealt = 0.0f;
    float poolDamageDealt = 0.0f;
    int acidSizzles = 0;
};
