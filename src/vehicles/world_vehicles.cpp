// Vehicles in the World: spawning cars, jeeps, motorbikes and tanks on their
// wheeled simulation, and removing them.
//
// A spawn builds the body model into a new voxel object, gives it a dynamic
// body on the moving layer through `addObject`, then the wheeled simulation
// (world/VehiclePhysics.h). A spawn that fails at any step leaves nothing
// behind: no record and no body. Removal, in every path: the simulation out of
// the physics first, the body marked destroyed, the cargo released, the record
// erased.
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <type_traits>

#include "vehicles/CarPartModels.h"
#include "vehicles/VehicleModels.h"
#include "vehicles/VehicleKinds.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/VehiclePhysics.h"
#include "world/World.h"

using namespace vehicles;

namespace {
glm::quat headingRotation(float yaw) { return glm::quat(std::cos(0.5f * yaw), 0.0f, std::sin(0.5f * yaw), 0.0f); }

BodySpec vehicleBodySpec(const glm::vec3& position, float yaw, float mass, const ShapeRef& shape) {
    BodySpec spec;
    spec.halfExtents = glm::vec3(0.5f);
    spec.position = position;
    spec.rotation = headingRotation(yaw);
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::MOVING;
    spec.mass = mass;
    spec.friction = 0.5f;
    spec.restitution = 0.05f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.12f;
    spec.shape = shape;
    return spec;
}

// The jeep's body in each of its paints, built at the first spawn in that paint
// and copied after: the model is pure in its paint, and most maps (the flat
// test map among them) put a jeep down every time they are built. A cache that
// grows with use and stops at one model a paint.
const VoxelModel& jeepBodyInPaint(size_t paintIndex) {
    static std::array<VoxelModel, std::tuple_size_v<std::decay_t<decltype(jeepPaints)>>> kept;
    VoxelModel& model = kept[paintIndex];
    if (model.voxels.empty()) buildJeepBodyModel(model, jeepPaints[paintIndex]);
    return model;
}

// The body of a new vehicle: its voxel object, flagged as a vehicle's, registered
// with the body it was given. Null when the World refuses the object.
VoxelObject* placeVehicleBody(World& world, World::Vehicle& vehicle, VoxelObjectPtr object, BodySpec& spec) {
    if (!object || !spec.shape) return nullptr;
    object->vehicleBody = true;
    const glm::vec3 home = spec.position;
    VoxelObject* body = world.addObject(std::move(object), spec);
    if (body == nullptr) return nullptr;
    vehicle.body = body;
    vehicle.bodyId = body->body;
    vehicle.homePosition = home;
    return body;
}

// The wheeled simulation on the vehicle's placed body; false when the body is
// gone or takes no wheels. Every new vehicle, the tank too, stands with its hand
// brake on: a tank left without input would roll down the slopes of the battle maps.
bool attachWheels(World& world, World::Vehicle& vehicle, const VehicleSpec& wheels, std::unique_ptr<WheelTester> tester) {
    if (vehicle.body == nullptr || !world.physics.isValid(vehicle.bodyId)) return false;
    const VehicleId id = world.physics.addVehicle(vehicle.bodyId, wheels, std::move(tester));
    if (id == kInvalidVehicleId) return false;
    vehicle.simulation.attach(world.physics, id);
    world.physics.setDriverInput(id, DriverInput{0.0f, 0.0f, 0.0f, 1.0f});
    return true;
}

// The end of every spawn: a vehicle on its wheels joins the list; one whose
// wheels failed takes its body with it, so no orphan body with the vehicle flag
// is left for every tool to skip.
World::Vehicle* keepVehicle(World& world, std::unique_ptr<World::Vehicle> vehicle, bool onWheels) {
    if (!onWheels) {
        if (vehicle->body != nullptr) world.destroyObject(*vehicle->body);
        return nullptr;
    }
    world.vehicles.push_back(std::move(vehicle));
    return world.vehicles.back().get();
}

// The car and jeep spawns: the body first, then the wheels of the type's row.
World::Vehicle* placeCar(World& world, std::unique_ptr<World::Vehicle> vehicle, VoxelObjectPtr object, BodySpec& spec,
                         int type) {
    if (placeVehicleBody(world, *vehicle, std::move(object), spec) == nullptr) return nullptr;
    const bool onWheels = world.attachCarWheels(*vehicle, type);
    return keepVehicle(world, std::move(vehicle), onWheels);
}
}  // namespace

World::Vehicle* World::placeVehicle(std::unique_ptr<Vehicle> vehicle, VoxelObjectPtr object, BodySpec& spec,
                                    const VehicleSpec& wheels, std::unique_ptr<WheelTester> tester) {
    if (!vehicle || placeVehicleBody(*this, *vehicle, std::move(object), spec) == nullptr) return nullptr;
    const bool onWheels = attachWheels(*this, *vehicle, wheels, std::move(tester));
    return keepVehicle(*this, std::move(vehicle), onWheels);
}

// A car's or jeep's wheels on its placed body, from its type's row, with the
// tyre friction that lets the hand-brake drift loosen the rear.
bool World::attachCarWheels(Vehicle& vehicle, int type) {
    vehicle.typeIndex = type;
    if (!attachWheels(*this, vehicle, carVehicleSpec(type), std::make_unique<VoxelWheelTester>(kCarWheelFraction)))
        return false;
    useRearGrip(vehicle);
    return true;
}

World::Vehicle* World::spawnCar(int type, const glm::vec3& point, float yaw, int paint) {
    if (type < 1 || type > 4) return spawnJeep(point, yaw, paint);
    auto vehicle = std::make_unique<Vehicle>();
    uint64_t& state = rng();
    vehicle->paint = carPaints[size_t(carPaintIndex(type, paint, state))];
    if (type == kGarbageTruck) vehicle->paint = garbageTruckPaints[size_t(garbageTruckPaintIndex(paint, state))];
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return nullptr;
    buildCarBodyModel(type, vehicle->paint, object->model);
    if (type == kVan) vehicle->openDoorsShape = makeCarBodyShape(carBodyBoxes(type, false), carCentreOfMass(type));
    vehicle->closedShape = makeCarBodyShape(carBodyBoxes(type, true), carCentreOfMass(type));
    const glm::vec3 home = point + glm::vec3(0.0f, kCarSpawnHeight, 0.0f);
    BodySpec spec = vehicleBodySpec(home, yaw, carType(type).mass, vehicle->closedShape);
    vehicle->homeYaw = yaw;
    return placeCar(*this, std::move(vehicle), std::move(object), spec, type);
}

World::Vehicle* World::spawnJeep(const glm::vec3& point, float yaw, int paint) {
    auto vehicle = std::make_unique<Vehicle>();
    const size_t paintIndex = size_t(jeepPaintIndex(paint, rng()));
    vehicle->paint = jeepPaints[paintIndex];
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return nullptr;
    object->model = jeepBodyInPaint(paintIndex);
    const glm::vec3 home = point + glm::vec3(0.0f, kCarSpawnHeight, 0.0f);
    BodySpec spec = vehicleBodySpec(home, yaw, 1500.0f, makeOffsetBodyShape(jeepBodyBoxes(), glm::vec3(0.0f, -0.55f, 0.0f)));
    vehicle->homeYaw = yaw;
    return placeCar(*this, std::move(vehicle), std::move(object), spec, kJeep);
}

World::Vehicle* World::spawnMotorbike(const glm::vec3& point, float yaw) {
    auto vehicle = std::make_unique<Vehicle>();
    vehicle->isMotorbike = true;
    // The paint is a look only: it draws on the looks-only source, so a parked
    // motorbike on a map moves none of the game's draws after it.
    vehicle->paint = motorbikePaints[rngMod(fxRng(), uint32_t(motorbikePaints.size()))];
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return nullptr;
    buildMotorbikeBodyModel(object->model, vehicle->paint);
    const glm::vec3 home = point + glm::vec3(0.0f, kMotorbikeSpawnHeight, 0.0f);
    BodySpec spec = vehicleBodySpec(home, yaw, 260.0f,
                                    makeOffsetBodyShape(motorbikeBodyBoxes(), glm::vec3(0.0f, -0.21f, -0.08f)));
    spec.angularDamping = 0.2f;
    vehicle->homeYaw = yaw;
    return placeVehicle(std::move(vehicle), std::move(object), spec, motorbikeVehicleSpec(),
                        std::make_unique<VoxelWheelTester>(kMotorbikeWheelFraction));
}

World::Vehicle* World::spawnTank(const glm::vec3& point, float yaw) {
    auto vehicle = std::make_unique<Vehicle>();
    vehicle->isTank = true;
    vehicle->paint = glm::vec3(0.3f, 0.34f, 0.2f);
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return nullptr;
    buildTankHullModel(object->model);
    const glm::vec3 home = point + glm::vec3(0.0f, kTankSpawnHeight, 0.0f);
    BodySpec spec = vehicleBodySpec(home, yaw, 9000.0f, makeOffsetBodyShape(tankBodyBoxes(), glm::vec3(0.0f, -0.45f, 0.0f)));
    spec.friction = 0.8f;
    spec.restitution = 0.02f;
    spec.linearDamping = 0.1f;
    spec.angularDamping = 0.3f;
    vehicle->homeYaw = yaw;
    return placeVehicle(std::move(vehicle), std::move(object), spec, tankVehicleSpec(),
                        std::make_unique<CylinderWheelTester>(kTankWheelFraction));
}

void World::useRearGrip(Vehicle& vehicle) {
    // The hand-brake drift weakens the rear tyres' side grip only.
    Ref<Vehicle> ref(&vehicle);
    physics.setFrictionCombine(vehicle.simulation.id(), [ref](int wheel, float f, float& longitudinal, float& lateral) {
        longitudinal = std::sqrt(f * longitudinal);
        const float grip = wheel < 2 ? 1.0f : (ref ? ref->rearGrip : 1.0f);
        lateral = std::sqrt(f * lateral) * grip;
    });
}

int World::randomCarType() { return carTypeForDraw(rngFloat(rng())); }

const char* World::vehicleKindName() const {
    const Vehicle* car = drivenCar.get();
    if (car == nullptr) return "AUTO";
    if (car->isMotorbike) return "MOTO";
    return carType(car->typeIndex).name;
}

void World::releaseCargo(Vehicle& vehicle) {
    for (Ref<Person>& held : vehicle.cargo)
        if (Person* person = held.get()) person->inCargo = false;
    vehicle.cargo.clear();
}

namespace {

// Takes one vehicle out of the World: its physics vehicle (the action and its
// constraint) before the chassis it steps, then the body, the cargo and the
// record. Unknown records: nothing.
void eraseVehicle(World& world, World::Vehicle& vehicle) {
    std::vector<std::unique_ptr<World::Vehicle>>& vehicles = world.vehicles;
    const auto it = std::find_if(vehicles.begin(), vehicles.end(),
                                 [&](const std::unique_ptr<World::Vehicle>& v) { return v.get() == &vehicle; });
    if (it == vehicles.end()) return;
    vehicle.simulation.reset();
    // The body only while the object list still holds it (a swept object is gone).
    const std::vector<VoxelObjectPtr>& objects = world.objects;
    if (vehicle.body != nullptr &&
        std::any_of(objects.begin(), objects.end(), [&](const VoxelObjectPtr& o) { return o.get() == vehicle.body; }))
        world.destroyObject(*vehicle.body);
    vehicle.body = nullptr;
    vehicle.bodyId = kInvalidBodyId;
    world.releaseCargo(vehicle);
    vehicles.erase(it);
}

}  // namespace

// The vehicles the player sits in or is (the robot's car) stay: whoever sweeps
// them must make him leave first.
void World::removeVehicle(Vehicle& vehicle) {
    if (drivenTank.refersTo(&vehicle) || drivenCar.refersTo(&vehicle) || robot.carForm.refersTo(&vehicle)) return;
    eraseVehicle(*this, vehicle);
}

// The map's end: everything goes, the driven and the robot's car included.
void World::removeAllVehicles() {
    leaveAllVehicles();
    while (!vehicles.empty()) eraseVehicle(*this, *vehicles.back());
    silenceDrivingLoops();  // whatever drove them, no engine outlives the vehicles
}

bool World::vehicleBodyWithin(const glm::vec3& point, float radius) const {
    for (const std::unique_ptr<Vehicle>& v : vehicles) {
        if (!physics.isValid(v->bodyId)) continue;
        if (glm::distance(physics.bodyPosition(v->bodyId), point) <= radius) return true;
    }
    return false;
}
