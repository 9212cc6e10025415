// Records and pure rules of the damage done to voxel objects: what a shot did
// inside one object, the object's own grid coordinates, and the pulse of a
// bleeding wound. The operations that use them are the World's
// (destruction/world_object_*.cpp); these pieces stand alone so tests pin them.
//
// Grid coordinates: a voxel model is centred on its body's origin, so a point in
// the object's frame (metres) becomes grid coordinates by adding half the grid's
// size and dividing by the voxel edge; cell (x, y, z) spans [x, x + 1) there and
// its centre is at x + 0.5. Radii in the carving rules are in voxels.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "voxel/VoxelModel.h"

// What a bullet did inside one object.
struct ShotThroughResult {
    uint8_t hit = 0;              // the ray met a solid voxel
    uint8_t exited = 0;           // the bullet came out of the grid
    float penetrationLeft = 0.0f;
    glm::vec3 entryPoint{0.0f};   // world centre of the first voxel hit
    glm::vec3 exitPoint{0.0f};    // world centre of the last voxel passed (the entry voxel without any)
};

// Half the grid's size in metres.
inline glm::vec3 modelHalfSize(const VoxelModel& m) {
    return glm::vec3(float(m.nx), float(m.ny), float(m.nz)) * (m.voxelSize * 0.5f);
}
// Object frame (metres) to grid coordinates (voxels) and back.
inline glm::vec3 localToGrid(const VoxelModel& m, const glm::vec3& local) {
    return (local + modelHalfSize(m)) / m.voxelSize;
}
inline glm::vec3 gridToLocal(const VoxelModel& m, const glm::vec3& grid) { return grid * m.voxelSize - modelHalfSize(m); }
// The centre of cell `index` in the object's frame.
inline glm::vec3 cellCentreLocal(const VoxelModel& m, int index) {
    const glm::vec3 cell(float(index % m.nx), float((index / m.nx) % m.ny), float(index / (m.nx * m.ny)));
    return gridToLocal(m, cell + glm::vec3(0.5f));
}
inline glm::vec3 transformPoint(const glm::mat4& t, const glm::vec3& p) { return glm::vec3(t * glm::vec4(p, 1.0f)); }
// World places of the cell centres along one grid row (fixed y and z) of a
// model placed by `t`: exactly `transformPoint(t, cell centre)`, bit for bit
// (the same products summed in the same order), with the row's y and z terms
// worked out once.
struct CellRowPlacer {
    CellRowPlacer(const glm::mat4& t, const VoxelModel& m, int y, int z)
        : xAxis(t[0]), voxelSize(m.voxelSize), halfX(modelHalfSize(m).x) {
        const glm::vec3 half = modelHalfSize(m);
        yTerm = t[1] * ((float(y) + 0.5f) * voxelSize - half.y);
        zTerm = t[2] * ((float(z) + 0.5f) * voxelSize - half.z) + t[3];
    }
    glm::vec3 at(int x) const { return glm::vec3((xAxis * ((float(x) + 0.5f) * voxelSize - halfX) + yTerm) + zTerm); }

    glm::vec4 xAxis, yTerm{0.0f}, zTerm{0.0f};
    float voxelSize, halfX;
};
// A voxel's colour bytes as 0..1.
inline glm::vec3 voxelColour(const Voxel& v) { return glm::vec3(v.r, v.g, v.b) / 255.0f; }

// Stains a wound channel: organic voxels other than bone within radius + 1.2
// voxels of a grid point blend toward raw red (skin, cloth and hair a shade
// darker), less toward the edge and by a random amount.
void tintWoundChannel(VoxelModel& model, const glm::vec3& centre, float radius);

// Blood of the bloater zombie (kind 2), and the blood a creeping stain blends toward.
inline constexpr glm::vec3 kBloaterBlood{0.62f, 0.72f, 0.16f};
inline constexpr glm::vec3 kStainBlood{0.36f, 0.02f, 0.02f};

// How a bleed point spurts in one sub-step. The living bleed in heartbeats
// (1.5 Hz, 1.9 Hz from a cut artery); the dead and the pieces that belong to no
// person trickle steadily.
struct BleedSpurt {
    float frequency = 0.0f;  // heartbeats a second; 0 for a trickle
    float pulse = 0.0f;      // d = max(sin, 0)^4 of the heartbeat, 0..1
    float rate = 0.0f;       // the rate factor g of the drops
    float topSpeed = 0.0f;   // highest speed of the drops, m/s
    float spread = 0.0f;
};
// `phase` is the object's whole-number phase 0..6 (radians); `clock` the World's.
BleedSpurt bleedSpurt(float clock, int phase, bool alive, bool artery, float strength);
// Drops of one sub-step: x = dt × strength × 30 × rate, its whole part plus one
// more when `draw` (uniform in [0, 1)) is below the fraction.
int bleedDropCount(float dt, float strength, float rate, float draw);
