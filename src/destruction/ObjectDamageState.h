// What the damage to voxel objects keeps beside the object list
// (world/world_objects.cpp, destruction/world_object_*.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "voxel/VoxelObject.h"

// An explosion waiting for its delay; the projectile step sets it off. Order not kept.
struct PendingExplosion {
    glm::vec3 position{0.0f};
    float delay = 0.0f;  // s
    float size = 1.0f;   // the blast's radius, m
};

// A gas-station fire waiting to ignite; the gas-station step lights it. Order not kept.
struct PumpFire {
    glm::vec3 position{0.0f};
    float delay = 0.0f;  // s
};

// What the damage to voxel objects keeps beside the object list
// (world/world_objects.cpp, destruction/world_object_*.cpp): blasts and station
// fires that objects left waiting, the placed barricades people stop at, and
// counters the scenario tests read.
struct ObjectDamageState {
    std::vector<PendingExplosion> pendingExplosions;  // run by the projectile step
    std::vector<PumpFire> pumpFires;                  // run by the gas-station step
    int pumpsBlown = 0;                               // fuel pumps gone off so far
    // Barricades the player placed; the sweep drops dead entries, keeping order.
    std::vector<VoxelObject*> barricades;
    int shieldsKnockedOff = 0;
    int frozenShattered = 0;
    uint32_t nextSerial = 1;  // serial of the next registered object
};
