// The vehicles' drawn parts and the painting shared by their models: the
// wheel-arch cut every car body gets, the wheels of each kind, the steering
// wheel, the VAN's rear doors, the garbage truck's press plate, the tank's
// road wheel, the jeep's body and the motorbike's parts.
//
// A part builder paints into a grid placed over its own box (part space, in
// metres, the axes of car space: +x left, +y up, +z forward), copies the grid
// into the caller's model and answers the part's centre: the mesher centres a
// mesh on its grid, so a part drawn with (its frame × move by the centre) puts
// every voxel where the builder painted it.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "render/Mesh.h"
#include "vehicles/VehicleKinds.h"
#include "vehicles/VehicleModels.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/VoxelModel.h"

namespace vehicles {

// The car models' shared colours.
namespace palette {
inline constexpr glm::vec3 darkTrim{0.12f, 0.12f, 0.13f};
inline constexpr glm::vec3 blackTrim{0.07f, 0.07f, 0.075f};
inline constexpr glm::vec3 chrome{0.72f, 0.74f, 0.78f};
inline constexpr glm::vec3 windowGlass{0.1f, 0.14f, 0.18f};
inline constexpr glm::vec3 headlight{1.0f, 0.96f, 0.8f};
inline constexpr glm::vec3 tailLight{0.9f, 0.06f, 0.05f};
inline constexpr glm::vec3 amber{1.0f, 0.6f, 0.1f};
inline constexpr glm::vec3 hazardYellow{0.95f, 0.75f, 0.1f};
inline constexpr glm::vec3 pressSteel{0.36f, 0.37f, 0.4f};
}  // namespace palette

// Where a car type's wheel sits at rest under its attachment point: the
// suspension's rest length is its longest less the static sag of its spring
// (g / (2π f)²), no shorter than its shortest.
glm::vec3 restWheelCentre(const CarType& row, int wheel);

// Opens wheel `wheel` (0..3, front left, front right, rear left, rear right)'s
// well through the body side out to 1.3 m from the centre line and lines it:
// an arch 0.06 m thick and the well's inner wall, down to `yLow`. Called by a
// car body builder after all other painting.
void cutWheelArch(PlacedModel& model, const CarType& row, int wheel, float yLow, const glm::vec3& colour);

// The bodies of car types 1..4 in their paint, on grids centred on the car's
// origin: shell, glass (material 27), lights, bumpers, the cab inside and the
// lined wheel wells. The VAN's back stays open between its corner posts (its
// doors are drawn parts); the garbage truck's hopper is open at the rear.
void buildGarbageTruckBody(VoxelModel& out, const glm::vec3& paint);  // 32 × 52 × 98 voxels of 0.08 m
void buildPickupBody(VoxelModel& out, const glm::vec3& paint);        // 38 × 32 × 92 voxels of 0.06 m
void buildCarBody(VoxelModel& out, const glm::vec3& paint);           // 40 × 34 × 94 voxels of 0.05 m
void buildVanBody(VoxelModel& out, const glm::vec3& paint);           // 38 × 44 × 86 voxels of 0.06 m
// The body of car type `type` (clamped; the jeep's is buildJeepBodyModel).
void buildCarBodyModel(int type, const glm::vec3& paint, VoxelModel& model);

// Part builders; each answers the part's centre.
glm::vec3 buildCarWheelModel(int type, VoxelModel& model);  // x the axle; type clamped
glm::vec3 buildJeepWheelModel(VoxelModel& model);
glm::vec3 buildSteeringWheelModel(VoxelModel& model);  // z the column's axis
glm::vec3 buildPressPlateModel(VoxelModel& model);
// Door 0 hangs on the left hinge, door 1 on the right; the panel is grey (the
// paint tints it when drawn), the window a second model.
glm::vec3 buildVanDoorModels(int door, VoxelModel& panel, VoxelModel& window);
void buildTankRoadWheelModel(VoxelModel& model);  // centred; x the axle
// The jeep's open body in its paint, 30 × 32 × 66 voxels of 0.06 m, centred.
void buildJeepBodyModel(VoxelModel& model, const glm::vec3& paint);
// The motorbike's body in its paint (14 × 20 × 68 voxels of 0.03 m, centred)
// and its moving parts: the steered front, the fork legs (origin the front
// axle), the swing arm (origin its pivot) and the wheel.
void buildMotorbikeBodyModel(VoxelModel& model, const glm::vec3& paint);
glm::vec3 buildMotorbikeSteeringModel(VoxelModel& model);
glm::vec3 buildMotorbikeForkLegsModel(VoxelModel& model);
glm::vec3 buildMotorbikeSwingArmModel(VoxelModel& model);
glm::vec3 buildMotorbikeWheelModel(VoxelModel& model);

// Drawing frames (body space unless named).
// The VAN's rear doors: the swing of an opening (clamped to 0..1), eased up to
// 1.75 rad, and door d's frame on the body's hinge at x = ±0.9.
float vanDoorAngle(float opening);
glm::mat4 vanDoorFrame(int door, float opening);
// The garbage truck's press plate for a press phase.
glm::mat4 pressPlateFrame(float phase);
// The motorbike's swing arm from the rear suspension length: pivoted at
// (0, −0.16, −0.2), turned and stretched so its axle lands on the wheel.
glm::mat4 swingArmFrame(float rearSuspensionLength);
// The fork legs slide down the raked fork with the front suspension.
glm::mat4 forkLegsFrame(float steerAngle, float frontSuspensionLength);
// A box of thickness t from a to b (body-space points) as a unit-cube instance
// in world space; `reference` is the world axis the box's side is squared to.
// False (nothing to draw) when the ends lie within 1 mm.
bool strutInstance(const glm::mat4& body, const glm::vec3& a, const glm::vec3& b, float thickness,
                   const glm::vec3& reference, const glm::vec4& colour, ModelInstance& out);

}  // namespace vehicles
