// Everything that moves on a vehicle's body, drawn in the shadow pass and the
// lit pass: the tanks' turrets and guns (`World::drawTanks`), turned by the
// turret's turn and raised by the gun's elevation, the gun sliding back after a
// shot; and from the wheeled simulation (`drawVehicleParts`) the wheels, spun,
// steered and sprung as the simulation left them, the cars' steering wheels,
// the VAN's rear doors, the garbage truck's press plate, the jeep's spare wheel
// and axles, the motorbike's steered front, fork legs, swing arm and shock, and
// the tank's road wheels. The bodies are voxel objects drawn with the others.
// A wreck's parts are dark grey and its wheels flattened; vehicles carry the
// vehicle heat in the thermal picture.
//
// The meshes are built by the first frame that draws them, when the renderer
// has a GL context, and released with the render walk's shared meshes.
#include <memory>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "render/Renderer.h"
#include "vehicles/CarPartModels.h"
#include "vehicles/DrivingRules.h"
#include "vehicles/TankRules.h"
#include "vehicles/VehicleDrawing.h"
#include "vehicles/VehicleModels.h"
#include "world/VehiclePhysics.h"
#include "world/World.h"

using namespace vehicles;

namespace {
constexpr float kVehicleHeat = 0.7f;  // in the thermal picture
const glm::vec3 kWreckTint(0.3f);
const glm::vec4 kAxleDark(0.11f, 0.11f, 0.12f, 1.0f);
const glm::vec4 kSpringYellow(0.95f, 0.75f, 0.08f, 1.0f);
const glm::vec4 kDamperGrey(0.6f, 0.62f, 0.66f, 1.0f);

void uploadModel(Mesh& mesh, const VoxelModel& model) {
    MeshData data;
    model.buildMesh(data);
    mesh.upload(data.vertices, data.indices);
}

void uploadModel(Mesh& mesh, void (*build)(VoxelModel&)) {
    VoxelModel model;
    build(model);
    uploadModel(mesh, model);
}

// Builds a part's mesh and keeps its centre, once.
template <class Build>
void ensurePart(Mesh& mesh, glm::vec3& centre, Build&& build) {
    if (mesh.indexCount != 0) return;
    VoxelModel model;
    centre = build(model);
    uploadModel(mesh, model);
}

glm::mat4 moved(const glm::mat4& m, const glm::vec3& by) { return glm::translate(m, by); }

// A wreck's wheel flattened in its own plane.
glm::mat4 squashed(const glm::mat4& wheel, bool wreck, float k) {
    return wreck ? glm::scale(wheel, glm::vec3(1.0f, k, k)) : wheel;
}

glm::vec3 axis(const glm::mat4& m, int column) { return glm::vec3(m[column]); }

// One set of part meshes per World (they hold GL objects of its context).
std::unordered_map<const World*, std::unique_ptr<VehiclePartMeshes>>& partTable() {
    static std::unordered_map<const World*, std::unique_ptr<VehiclePartMeshes>> table;
    return table;
}

void drawTankWheels(const World& world, Renderer& renderer, VehiclePartMeshes& parts, const World::Vehicle& tank,
                    const glm::vec3& tint);
void drawCarParts(const World& world, Renderer& renderer, VehiclePartMeshes& parts, const World::Vehicle& car,
                  const glm::vec3& tint);
void drawJeep(const World& world, Renderer& renderer, VehiclePartMeshes& parts, const World::Vehicle& jeep,
              const glm::vec3& tint);
void drawMotorbike(const World& world, Renderer& renderer, VehiclePartMeshes& parts, const World::Vehicle& bike,
                   const glm::vec3& tint);
}  // namespace


// The turret and gun meshes are made once, by the first draw of a tank rather
// than by its spawn: a tank may be spawned where no graphics context is current
// (a map built before the window, the headless tests).
void World::buildTankMeshes() {
    TankMeshes& meshes = renderWalk.tank;
    if (!gpuMeshes_ || meshes.turret.vao != 0) return;
    uploadModel(meshes.turret, buildTankTurretModel);
    uploadModel(meshes.barrel, buildTankBarrelModel);
}

void World::drawTanks(Renderer& renderer, bool thermal) {
    bool any = false;
    for (const std::unique_ptr<Vehicle>& v : vehicles) {
        const Vehicle& tank = *v;
        if (!tank.isTank || tank.body == nullptr || tank.body->destroyed || !tank.simulation.attached()) continue;
        if (!any) {
            buildTankMeshes();
            if (renderWalk.tank.turret.vao == 0) return;
            if (thermal) renderer.setHeat(kVehicleHeat);
            any = true;
        }
        const glm::vec3 tint = tank.destroyed ? kWreckTint : glm::vec3(1.0f);
        const glm::mat4& hull = tank.body->transform;
        renderer.drawMesh(renderWalk.tank.turret, tankTurretFrame(hull, tank.turretYaw), tint);
        renderer.drawMesh(renderWalk.tank.barrel, tankGunDrawFrame(hull, tank.turretYaw, tank.barrelPitch, tank.cannonTimer),
                          tint);
    }
    if (any) renderer.setHeat(0.0f);
}

// Every vehicle's moving parts, in the shadow pass and the lit pass: the tanks'
// turrets and guns, then the wheels and the other parts of every kind.
void World::drawVehicles(Renderer& renderer, bool thermal) {
    drawTanks(renderer, thermal);
    vehicles::drawVehicleParts(*this, renderer, thermal);
}

void World::drawVehicleShadows(Renderer& renderer) { drawVehicles(renderer, false); }

// The lit pass: spray paint, then the vehicles' parts (heat 0.7 in the thermal view).
void World::drawSprayPaintAndCars(Renderer& renderer, const CameraView&, bool thermal) {
    drawSprayPaint(renderer);
    drawVehicles(renderer, thermal);
}

namespace vehicles {

void drawVehicleParts(World& world, Renderer& renderer, bool thermal) {
    if (renderer.cubeVbo == 0 || world.vehicles.empty()) return;  // no GL context
    std::unique_ptr<VehiclePartMeshes>& slot = partTable()[&world];
    if (!slot) {
        slot = std::make_unique<VehiclePartMeshes>();
        slot->struts.create(renderer.cubeVbo, renderer.cubeIbo);
    }
    VehiclePartMeshes& parts = *slot;
    bool any = false;
    for (const std::unique_ptr<World::Vehicle>& v : world.vehicles) {
        const World::Vehicle& vehicle = *v;
        if (vehicle.body == nullptr || vehicle.body->destroyed || !vehicle.simulation.attached()) continue;
        if (!any && thermal) renderer.setHeat(kVehicleHeat);
        any = true;
        const glm::vec3 tint = vehicle.destroyed ? kWreckTint : glm::vec3(1.0f);
        if (vehicle.isTank) drawTankWheels(world, renderer, parts, vehicle, tint);
        else if (vehicle.isMotorbike) drawMotorbike(world, renderer, parts, vehicle, tint);
        else if (clampCarType(vehicle.typeIndex) == kJeep) drawJeep(world, renderer, parts, vehicle, tint);
        else drawCarParts(world, renderer, parts, vehicle, tint);
    }
    if (any && thermal) renderer.setHeat(0.0f);
}

void releaseVehiclePartMeshes(const World& world) {
    auto& table = partTable();
    const auto it = table.find(&world);
    if (it == table.end()) return;
    VehiclePartMeshes& meshes = *it->second;
    for (Mesh& m : meshes.carWheel) m.release();
    for (Mesh& m : meshes.doorPanel) m.release();
    for (Mesh& m : meshes.doorWindow) m.release();
    for (Mesh& m : meshes.motorbike) m.release();
    meshes.steeringWheel.release();
    meshes.jeepWheel.release();
    meshes.pressPlate.release();
    meshes.roadWheel.release();
    meshes.struts.release();
    table.erase(it);
}

const VehiclePartMeshes* vehiclePartMeshes(const World& world) {
    const auto it = partTable().find(&world);
    return it == partTable().end() ? nullptr : it->second.get();
}

}  // namespace vehicles

namespace {

void drawTankWheels(const World& world, Renderer& renderer, VehiclePartMeshes& parts, const World::Vehicle& tank,
                    const glm::vec3& tint) {
    if (parts.roadWheel.indexCount == 0) uploadModel(parts.roadWheel, buildTankRoadWheelModel);
    const VehicleId id = tank.simulation.id();
    for (int i = 0, n = world.physics.vehicleWheelCount(id); i < n; ++i)
        renderer.drawMesh(parts.roadWheel, squashed(world.physics.wheelState(id, i).transform, tank.destroyed, 0.85f),
                          tint);
}

void drawCarParts(const World& world, Renderer& renderer, VehiclePartMeshes& parts, const World::Vehicle& car,
                  const glm::vec3& tint) {
    const int t = clampCarType(car.typeIndex);
    const CarType& row = carType(t);
    const glm::mat4& body = car.body->transform;
    ensurePart(parts.carWheel[size_t(t)], parts.carWheelCentre[size_t(t)],
               [t](VoxelModel& m) { return buildCarWheelModel(t, m); });
    ensurePart(parts.steeringWheel, parts.steeringWheelCentre, buildSteeringWheelModel);
    const VehicleId id = car.simulation.id();
    for (int i = 0, n = world.physics.vehicleWheelCount(id); i < n; ++i) {
        const glm::mat4 wheel = squashed(world.physics.wheelState(id, i).transform, car.destroyed, 0.88f);
        renderer.drawMesh(parts.carWheel[size_t(t)], moved(wheel, parts.carWheelCentre[size_t(t)]), tint);
    }
    renderer.drawMesh(parts.steeringWheel, moved(body * steeringWheelFrame(row, car.steering), parts.steeringWheelCentre),
                      tint);
    if (t == kGarbageTruck) {
        ensurePart(parts.pressPlate, parts.pressPlateCentre, buildPressPlateModel);
        renderer.drawMesh(parts.pressPlate, moved(body * pressPlateFrame(car.pressPhase), parts.pressPlateCentre), tint);
    }
    if (t == kVan) {
        for (int d = 0; d < 2; ++d) {
            if (parts.doorPanel[size_t(d)].indexCount == 0) {
                VoxelModel panel, window;
                parts.doorCentre[size_t(d)] = buildVanDoorModels(d, panel, window);
                uploadModel(parts.doorPanel[size_t(d)], panel);
                uploadModel(parts.doorWindow[size_t(d)], window);
            }
            const glm::mat4 door = moved(body * vanDoorFrame(d, car.rearDoorOpening), parts.doorCentre[size_t(d)]);
            renderer.drawMesh(parts.doorPanel[size_t(d)], door, tint * car.paint);
            renderer.drawMesh(parts.doorWindow[size_t(d)], door, tint);
        }
    }
}

void drawJeep(const World& world, Renderer& renderer, VehiclePartMeshes& parts, const World::Vehicle& jeep,
              const glm::vec3& tint) {
    const CarType& row = carType(kJeep);
    const glm::mat4& body = jeep.body->transform;
    ensurePart(parts.jeepWheel, parts.jeepWheelCentre, buildJeepWheelModel);
    ensurePart(parts.steeringWheel, parts.steeringWheelCentre, buildSteeringWheelModel);
    const VehicleId id = jeep.simulation.id();
    const int n = std::min(world.physics.vehicleWheelCount(id), 4);
    std::array<glm::vec3, 4> hub{};
    for (int i = 0; i < n; ++i) {
        const WheelState w = world.physics.wheelState(id, i);
        renderer.drawMesh(parts.jeepWheel, moved(squashed(w.transform, jeep.destroyed, 0.88f), parts.jeepWheelCentre),
                          tint);
        hub[size_t(i)] = row.wheelPositions[size_t(i)] - glm::vec3(0.0f, w.suspensionLength, 0.0f);
    }
    const glm::mat4 spare = glm::rotate(moved(body, glm::vec3(0.0f, 0.2f, -1.92f)), 1.5707963f, glm::vec3(0, 1, 0));
    renderer.drawMesh(parts.jeepWheel, moved(spare, parts.jeepWheelCentre), tint);
    renderer.drawMesh(parts.steeringWheel, moved(body * steeringWheelFrame(row, jeep.steering), parts.steeringWheelCentre),
                      tint);
    if (n < 4 || parts.struts.vao == 0) return;
    // The solid axles, their differentials, coil springs and dampers.
    std::vector<ModelInstance>& list = parts.strutList;
    list.clear();
    const glm::vec3 reference = axis(body, 2);
    const glm::vec4 shade(tint, 1.0f);
    const auto addStrut = [&](const glm::vec3& a, const glm::vec3& b, float thickness, const glm::vec4& colour) {
        ModelInstance instance;
        if (strutInstance(body, a, b, thickness, reference, colour * shade, instance)) list.push_back(instance);
    };
    for (int axle = 0; axle < 2; ++axle) {
        const glm::vec3 a = hub[size_t(2 * axle)], b = hub[size_t(2 * axle + 1)];
        const float za = row.wheelPositions[size_t(2 * axle)].z;
        const float sigma = axle == 0 ? -1.0f : 1.0f;
        const glm::vec3 m = 0.5f * (a + b), dir = glm::normalize(a - b);
        addStrut(a, b, 0.09f, kAxleDark);
        addStrut(m - 0.13f * dir, m + 0.13f * dir, 0.24f, kAxleDark);
        for (float s : {-1.0f, 1.0f}) {
            const float w = 0.58f * s;
            const glm::vec3 p = m + w * dir;
            addStrut(glm::vec3(w, -0.1f, za), p, 0.11f, kSpringYellow);
            addStrut(glm::vec3(w, -0.04f, za + 0.14f * sigma), p + glm::vec3(0.0f, 0.0f, 0.14f * sigma), 0.035f,
                     kDamperGrey);
        }
    }
    parts.struts.setInstances(list.data(), int32_t(list.size()));
    renderer.drawInstanced(parts.struts);
}

void drawMotorbike(const World& world, Renderer& renderer, VehiclePartMeshes& parts, const World::Vehicle& bike,
                   const glm::vec3& tint) {
    ensurePart(parts.motorbike[0], parts.motorbikeCentre[0], buildMotorbikeSteeringModel);
    ensurePart(parts.motorbike[1], parts.motorbikeCentre[1], buildMotorbikeForkLegsModel);
    ensurePart(parts.motorbike[2], parts.motorbikeCentre[2], buildMotorbikeSwingArmModel);
    ensurePart(parts.motorbike[3], parts.motorbikeCentre[3], buildMotorbikeWheelModel);
    const VehicleId id = bike.simulation.id();
    if (world.physics.vehicleWheelCount(id) < 2) return;
    const WheelState front = world.physics.wheelState(id, 0), rear = world.physics.wheelState(id, 1);
    const glm::mat4& body = bike.body->transform;
    renderer.drawMesh(parts.motorbike[0], moved(body * motorbikeForkFrame(front.steerAngle), parts.motorbikeCentre[0]),
                      tint);
    renderer.drawMesh(parts.motorbike[1],
                      moved(body * forkLegsFrame(front.steerAngle, front.suspensionLength), parts.motorbikeCentre[1]),
                      tint);
    renderer.drawMesh(parts.motorbike[2], moved(body * swingArmFrame(rear.suspensionLength), parts.motorbikeCentre[2]),
                      tint);
    for (const WheelState* w : {&front, &rear})
        renderer.drawMesh(parts.motorbike[3], moved(squashed(w->transform, bike.destroyed, 0.88f), parts.motorbikeCentre[3]),
                          tint);
    if (parts.struts.vao == 0) return;
    // The rear shock between the frame and the swing arm.
    std::vector<ModelInstance>& list = parts.strutList;
    list.clear();
    const glm::vec3 reference = axis(body, 0);
    const glm::vec4 shade(tint, 1.0f);
    const float d = 0.05f - rear.suspensionLength;
    const float ys = 0.42f * d - 0.13f, v = ys - 0.1f;
    ModelInstance instance;
    if (strutInstance(body, glm::vec3(0.0f, 0.1f, -0.3f), glm::vec3(0.0f, ys, -0.41f), 0.022f, reference,
                      kDamperGrey * shade, instance))
        list.push_back(instance);
    if (strutInstance(body, glm::vec3(0.0f, 0.1f + 0.12f * v, -0.3132f), glm::vec3(0.0f, 0.1f + 0.8f * v, -0.388f), 0.05f,
                      reference, kSpringYellow * shade, instance))
        list.push_back(instance);
    parts.struts.setInstances(list.data(), int32_t(list.size()));
    renderer.drawInstanced(parts.struts);
}

}  // namespace
