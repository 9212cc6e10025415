// What each vehicle kind hands the physics: its collision boxes with the centre
// of mass, and its wheeled simulation (wheels, engine, gearbox, differentials,
// anti-roll bars, lean).
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "world/Physics.h"
#include "world/VehiclePhysics.h"

namespace vehicles {

struct BodyBox {
    glm::vec3 centre;
    glm::vec3 halfExtents;
};

// The boxes of a car type's body (the VAN with or without its rear doors) and
// its centre of mass, in car space.
std::vector<BodyBox> carBodyBoxes(int type, bool withRearDoors);
glm::vec3 carCentreOfMass(int type);
std::vector<BodyBox> jeepBodyBoxes();
std::vector<BodyBox> motorbikeBodyBoxes();
std::vector<BodyBox> tankBodyBoxes();

// A static compound of the boxes whose centre of mass sits at `centreOfMass`.
ShapeRef makeCarBodyShape(const std::vector<BodyBox>& boxes, const glm::vec3& centreOfMass);
// The same with the centre of mass moved by `offset` from the boxes' own.
ShapeRef makeOffsetBodyShape(const std::vector<BodyBox>& boxes, const glm::vec3& offset);

// Wheeled simulations. A car type is clamped to 0..4.
VehicleSpec carVehicleSpec(int type);
VehicleSpec motorbikeVehicleSpec();
VehicleSpec tankVehicleSpec();

// Wheel-cast fractions of the kinds.
constexpr float kCarWheelFraction = 0.3f;
constexpr float kMotorbikeWheelFraction = 1.0f;
constexpr float kTankWheelFraction = 0.05f;

// Spawn heights above the requested ground point.
constexpr float kCarSpawnHeight = 1.06f;
constexpr float kMotorbikeSpawnHeight = 0.68f;
constexpr float kTankSpawnHeight = 1.0f;

}  // namespace vehicles
