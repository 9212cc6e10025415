// The hand-held tools: the physics gun (weapons/world_physgun.cpp), spray paint
// (weapons/world_spray_paint.cpp) and shredders (weapons/world_shredders.cpp).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "render/Mesh.h"
#include "voxel/VoxelObject.h"

// The physics gun (weapons/world_physgun.cpp): what it carries, where the grab
// point sits in the carried body, the hold distance along the view, the carried
// object's turn relative to the player's heading, the stretch on a carried body
// part (1 tears it off) and the objects frozen in place with their old tints.
struct FrozenObject {
    VoxelObject* object = nullptr;
    glm::vec3 tint{1.0f};
};

struct PhysgunState {
    VoxelObject* held = nullptr;
    glm::vec3 grabPoint{0.0f};
    float holdDistance = 4.0f;  // 1.5..80 m
    glm::quat holdRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float tear = 0.0f;
    bool tearWarned = false;
    std::vector<FrozenObject> frozen;  // freezing order
};

// Spray paint (weapons/world_spray_paint.cpp): the paint tiles and drips of the
// map as one ring of at most 60,000 instances, their cell keys (0 for drips) and
// per-tile spray counts, the cells' slots, and the can's state.
struct SprayPaintState {
    std::vector<ModelInstance> instances;
    std::vector<uint64_t> keys;
    std::vector<uint8_t> dripCounts;
    std::unordered_map<uint64_t, int> cells;
    int ring = 0;                  // next slot to reuse once full
    int paintedObjectCount = 0;    // object sprays that changed a voxel
    int voxelsPainted = 0;         // voxels of objects recoloured
    int dripCount = 0;
    int colorIndex = 0;            // 0..10
    int hissHandle = 0;
    bool dirty = false;            // the instances changed since the upload
    bool spraying = false;
    bool objectsRepainted = false;
    bool equipped = false;
    float shotCarry = 0.0f;
    float repaintFlushTime = 0.0f;
    float shakeTime = -1.0f;       // s since the can was shaken; -1 idle
    float blend = 0.0f;            // the spraying pose, 0..1
    InstancedMesh mesh;
    Mesh canMesh;
};

// A shredder (weapons/world_shredders.cpp): an open steel box with two rotors;
// its object is the box with a static body. `count` is the cuts it made.
struct Shredder {
    VoxelObject* object = nullptr;
    glm::vec3 position{0.0f};  // the ground point it stands on
    float spin = 0.0f;         // rotor angle, rad
    float chewTime = 0.0f;     // s it still counts as busy after a cut
    float checkTime = 0.0f;    // s to the next cutting check
    int count = 0;
};

struct ShredderState {
    std::vector<Shredder> list;  // placement order
    int removedCount = 0;        // cuts of shredders that went
};
