// Drawing what moves on the vehicles' bodies (vehicles/world_vehicle_draw.cpp):
// the wheels of every kind from their simulation, the cars' steering wheels,
// the VAN's rear doors, the garbage truck's press plate, the jeep's spare wheel
// and axles, the motorbike's front, fork legs, swing arm and shock, and the
// tank's road wheels (its turret and gun are `World::drawTanks`).
#pragma once

#include <array>
#include <vector>

#include <glm/vec3.hpp>

#include "render/Mesh.h"

class World;
class Renderer;

namespace vehicles {

// The part meshes every vehicle of a kind shares, each with the centre of its
// part model. Built by the first frame that draws them; one set per World.
struct VehiclePartMeshes {
    std::array<Mesh, 5> carWheel;  // per car type
    std::array<glm::vec3, 5> carWheelCentre{};
    Mesh steeringWheel;
    glm::vec3 steeringWheelCentre{0.0f};
    Mesh jeepWheel;
    glm::vec3 jeepWheelCentre{0.0f};
    Mesh pressPlate;
    glm::vec3 pressPlateCentre{0.0f};
    std::array<Mesh, 2> doorPanel;  // the VAN's rear doors
    std::array<Mesh, 2> doorWindow;
    std::array<glm::vec3, 2> doorCentre{};
    Mesh roadWheel;                 // the tank's, centred
    std::array<Mesh, 4> motorbike;  // steered front, fork legs, swing arm, wheel
    std::array<glm::vec3, 4> motorbikeCentre{};
    InstancedMesh struts;  // the jeep's axles and springs, the bike's shock
    std::vector<ModelInstance> strutList;
};

// Both the shadow pass and the lit pass call this; at the thermal picture's
// vehicle heat when `thermal`. Nothing without a GL context.
void drawVehicleParts(World& world, Renderer& renderer, bool thermal);
// The World's part meshes, released with its shared meshes.
void releaseVehiclePartMeshes(const World& world);
// The World's part meshes as far as built (none before its first vehicle draw).
const VehiclePartMeshes* vehiclePartMeshes(const World& world);

}  // namespace vehicles
