// The submarine's look and its collision shape.
//
// Hull space: x to port, y up, z toward the bow; the origin is the hull body's
// origin. The model is a 50 x 54 x 92 grid of 0.06 m cells over x -1.5..1.5,
// y -1.62..1.62, z -2.76..2.76, painted by shape rules; the cabin is a sphere
// of radius 1.05 about (0, 0, 1.15) that the hull, pods and tower never fill.
// The shape is five boxes (the pods twice) under a centre of mass 0.45 m low
// and 0.1 m forward, which keeps the hull upright under its attitude servo.
#pragma once

#include <glm/vec3.hpp>

#include "world/Physics.h"

class VoxelModel;

inline constexpr glm::vec3 kSubmarineCabinCentre{0.0f, 0.0f, 1.15f};
inline constexpr float kSubmarineCabinRadius = 1.05f;
inline constexpr glm::vec3 kSubmarineCentreOfMass{0.0f, -0.45f, 0.1f};
inline constexpr glm::vec3 kSubmarineModelCorner{-1.5f, -1.62f, -2.76f};

// Builds the model; two calls give the same voxels.
void buildSubmarineModel(VoxelModel& model);
ShapeRef makeSubmarineShape();
