// The record of one drivable wheeled thing: a car of one of the five types, a
// motorbike or a tank. The World owns every record in its vehicle list; other
// holders keep `Ref<Vehicle>`.
//
// The record owns its wheeled simulation: `simulation` removes it from the
// physics when the record goes, and removing the body removes it too, so no
// path that forgets one or the other leaves a simulation on a dead body.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "world/Physics.h"
#include "world/RecordRef.h"

struct VoxelObject;
class Person;
struct Quadruped;

// The physics side of a vehicle, removed with the record.
class VehicleSimulation {
public:
    VehicleSimulation() = default;
    VehicleSimulation(const VehicleSimulation&) = delete;
    VehicleSimulation& operator=(const VehicleSimulation&) = delete;
    ~VehicleSimulation() { reset(); }

    void attach(Physics& physics, VehicleId id) {
        reset();
        physics_ = &physics;
        id_ = id;
    }
    // Out of the physics (nothing when already gone).
    void reset() {
        if (physics_ != nullptr && id_ != kInvalidVehicleId) physics_->removeVehicle(id_);
        physics_ = nullptr;
        id_ = kInvalidVehicleId;
    }
    VehicleId id() const { return id_; }
    bool attached() const { return physics_ != nullptr && physics_->isVehicleValid(id_); }

private:
    Physics* physics_ = nullptr;
    VehicleId id_ = kInvalidVehicleId;
};

struct VehicleRecord {
    RecordLife life;
    VoxelObject* body = nullptr;  // owned by the World's object list
    BodyId bodyId = kInvalidBodyId;
    VehicleSimulation simulation;
    bool police = false;  // a patrol jeep of the police wanted level
    glm::vec3 paint{1.0f};
    float health = 100.0f;
    float fireTime = -1.0f;
    float steering = 0.0f;
    float driveDirection = 1.0f;
    float crashCooldown = 0.0f;
    float smokeAccumulator = 0.0f;
    glm::vec3 lastVelocity{0.0f};
    glm::vec3 homePosition{0.0f};
    bool isMotorbike = false;
    bool isTank = false;
    float turretYaw = 0.0f;
    float barrelPitch = 0.0f;
    float cannonTimer = 0.0f;
    float homeYaw = 0.0f;
    bool destroyed = false;
    float alarmTime = 0.0f;
    float alarmSoundTimer = 0.0f;
    float alarmNoise = 0.0f;
    float wheelDust = 0.0f;
    float flipTime = 0.0f;
    bool bottomedOut = false;
    int32_t typeIndex = 0;
    bool rearDoorsOpen = false;
    float rearDoorOpening = 0.0f;
    float cargoTimer = 0.0f;
    std::vector<Ref<Person>> cargo;
    ShapeRef closedShape;
    ShapeRef openDoorsShape;
    bool closedShapeInUse = true;
    std::vector<std::pair<uint32_t, uint32_t>> hiddenGlass;  // voxel index, packed voxel
    bool glassHidden = false;
    float rearGrip = 1.0f;
    float driftDistance = 0.0f;
    float driftSmoke = 0.0f;
    float driftPause = 0.0f;
    bool drifting = false;
    float pressPhase = -1.0f;
    float pressTimer = 0.0f;
    int32_t pressCount = 0;
    std::vector<std::pair<Ref<Person>, float>> recentPeopleHits;
    std::vector<std::pair<Ref<Quadruped>, float>> recentAnimalHits;
};
