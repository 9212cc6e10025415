// The boats' handling table, their voxel models and their hull shapes.
//
// One constant row per boat kind holds every number the physics, the helm and
// the spawn read (lengths in metres; points in the boat's body frame: y up, z
// toward the bow, x across). The model builders paint in model coordinates,
// which are the body's for the small boats and the body's plus (0, 1.3, 0) for
// the trawler (its grid runs from -1.7 to 4.3 in y). Every builder is a pure
// function of fixed hashes: two calls give the same voxels.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "world/Physics.h"

class VoxelModel;

struct BoatType {
    const char* name;
    float mass;              // kg
    float topSpeed;          // m/s; thrust fades to 0 as the forward speed reaches it
    float thrust;            // m/s² at full throttle
    float turnRate;          // target yaw rate at full steering, rad/s
    float forwardDrag;       // 1/s along the heading
    float sideDrag;          // 1/s across it
    glm::vec3 seat;          // the helmsman's seat point
    float hullBottom;        // lower end of each buoyancy sample
    float hullTop;           // upper end of each buoyancy sample
    float waterline;         // water above hullBottom when floating level and unloaded
    float sampleHalfWidth;   // half-span of the sample grid across (x)
    float sampleHalfLength;  // half-span along (z)
    int32_t samplesAcross;
    int32_t samplesAlong;
    glm::vec3 halfExtents;   // the boat's box: distances, spray and splashes
    glm::vec2 propeller;     // y and z of the thrust point (x is 0)
    float boardRadius;       // the helm is offered within this distance of the seat
    float comDrop;           // centre of mass this far below the shape's
};

constexpr int kBoatKinds = 4;
// The row of a kind, clamped to 0..3.
int clampBoatKind(int kind);
const BoatType& boatType(int kind);

// The trawler's scooter stowage and climb-aboard points (body frame).
inline constexpr glm::vec3 kTrawlerScooterSpot{-1.15f, -0.88f, 0.55f};
inline constexpr glm::vec3 kTrawlerClimbPoint{0.0f, -1.24f, -3.2f};

// The trawler's model sits 1.3 m above its body frame.
inline constexpr float kTrawlerModelLift = 1.3f;

// The rounding of a box of a boat's or the seaplane's hull: min(0.3 x its
// smallest half extent, 3 cm), less than the physics' general rule, so that
// thin walls, wings and fins keep their edges.
float hullBoxConvexRadius(const glm::vec3& halfExtents);

void buildRaftModel(VoxelModel& model);
void buildSkiffModel(VoxelModel& model);
void buildJetskiModel(VoxelModel& model);
void buildTrawlerModel(VoxelModel& model);
void buildBoatModel(int kind, VoxelModel& model);
// Fills the scooter (nose along +z) and returns the centre of its grid in model coordinates.
glm::vec3 buildScooterModel(VoxelModel& model);

// The kind's boxes in one static compound under a centre of mass `comDrop` lower.
ShapeRef makeBoatHullShape(int kind);
