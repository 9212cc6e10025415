// The seaplane's voxel hull and its collision shape, both built from the
// aircraft's parameter row when a plane is spawned.
//
// The voxel model is drawn and damaged like any voxel object; its grid covers
// the wing span, y -2..2 and z -5.2..5.2 of the aircraft's local frame, so the
// grid's centre is the local origin. Moving parts (propeller, flaps, rudders,
// cockpit controls, lights) are not voxels. The collision shape is a handful of
// boxes with the centre of mass set low between the floats, which keeps the
// aircraft upright on the water. Both builders are pure: two calls give the
// same result.
#pragma once

#include "world/Physics.h"

class VoxelModel;
struct AircraftParams;

constexpr float kSeaplaneVoxelSize = 0.1f;

// Replaces the model's size, voxel edge and voxels with the aircraft's hull.
void buildSeaplaneModel(VoxelModel& model, const AircraftParams& params);

// The boxes of fuselage, tail boom, wing, tailplane, fin and floats in one static
// compound whose centre of mass lies at (0, -0.45, middle of the floats).
ShapeRef buildSeaplaneShape(const AircraftParams& params);
// Where buildSeaplaneShape puts the centre of mass (local frame).
glm::vec3 seaplaneCentreOfMass(const AircraftParams& params);
