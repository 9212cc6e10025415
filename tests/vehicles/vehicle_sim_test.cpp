// Vehicles on a voxel floor through the physics alone: settling, parking on a
// slope, and what the controller's inputs do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "people/Person.h"
#include "vehicles/VehicleKinds.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/VoxelObject.h"
#include "world/BodyTag.h"
#include "world/Physics.h"
#include "world/VehiclePhysics.h"
#include "world/physics_test_util.h"

using namespace vehicles;

namespace {

enum class Kind { Jeep, Van, Auto, Pickup, Truck, Motorbike, Tank };

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Jeep: return "jeep";
        case Kind::Van: return "van";
        case Kind::Auto: return "auto";
        case Kind::Pickup: return "pickup";
        case Kind::Truck: return "garbage truck";
        case Kind::Motorbike: return "motorbike";
        default: return "tank";
    }
}

struct Drive {
    Physics physics;
    BodyId body = kInvalidBodyId;
    VehicleId vehicle = kInvalidVehicleId;

    Drive() { physics.init(); }
    ~Drive() { physics.shutdown(); }

    // A floor of 0.25 m voxels, 16 × 16 m, its top at y = 0; `tilt` degrees about x.
    // `length` voxels along z (the grid's centre at z = 0).
    void voxelFloor(float tilt = 0.0f, float kerbZ = 1e9f, int length = 64, int width = 64) {
        TestGrid grid(width, 4, length, 0.25f);
        grid.fill([&](int, int y, int z) { return y < 3 || (y == 3 && (z - length / 2) * 0.25f >= kerbZ); });
        BodySpec spec;
        spec.shape = buildVoxelShape(grid.view(), false, kNoBoxLimit);
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        // The grid's centre is its origin: the top of row 2 sits at 0.25 below the centre.
        spec.position = glm::vec3(0.0f, -0.25f, 0.0f);
        spec.rotation = glm::angleAxis(glm::radians(tilt), glm::vec3(1, 0, 0));
        physics.createBody(spec);
    }

    // `tune` may change the kind's wheels and drivetrain before they are attached.
    void spawn(Kind kind, const glm::vec3& at = glm::vec3(0.0f), float yaw = 0.0f,
               void (*tune)(VehicleSpec&) = nullptr) {
        BodySpec spec;
        spec.position = at;
        spec.rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
        spec.friction = 0.5f;
        spec.restitution = 0.05f;
        spec.linearDamping = 0.05f;
        spec.angularDamping = 0.12f;
        VehicleSpec wheels;
        std::unique_ptr<WheelTester> tester;
        switch (kind) {
            case Kind::Motorbike:
                spec.shape = makeOffsetBodyShape(motorbikeBodyBoxes(), {0.0f, -0.21f, -0.08f});
                spec.mass = 260.0f;
                spec.angularDamping = 0.2f;
                spec.position.y += kMotorbikeSpawnHeight;
                wheels = motorbikeVehicleSpec();
                tester = std::make_unique<VoxelWheelTester>(kMotorbikeWheelFraction);
                break;
            case Kind::Tank:
                spec.shape = makeOffsetBodyShape(tankBodyBoxes(), {0.0f, -0.45f, 0.0f});
                spec.mass = 9000.0f;
                spec.friction = 0.8f;
                spec.linearDamping = 0.1f;
                spec.angularDamping = 0.3f;
                spec.position.y += kTankSpawnHeight;
                wheels = tankVehicleSpec();
                tester = std::make_unique<CylinderWheelTester>(kTankWheelFraction);
                break;
            case Kind::Jeep:
                spec.shape = makeOffsetBodyShape(jeepBodyBoxes(), {0.0f, -0.55f, 0.0f});
                spec.mass = 1500.0f;
                spec.position.y += kCarSpawnHeight;
                wheels = carVehicleSpec(kJeep);
                tester = std::make_unique<VoxelWheelTester>(kCarWheelFraction);
                break;
            default: {
                const int type = kind == Kind::Van ? kVan : kind == Kind::Auto ? kAuto : kind == Kind::Pickup ? kPickup : kGarbageTruck;
                spec.shape = makeCarBodyShape(carBodyBoxes(type, true), carCentreOfMass(type));
                spec.mass = carType(type).mass;
                spec.position.y += kCarSpawnHeight;
                wheels = carVehicleSpec(type);
                tester = std::make_unique<VoxelWheelTester>(kCarWheelFraction);
            }
        }
        if (tune != nullptr) tune(wheels);
        body = physics.createBody(spec);
        vehicle = physics.addVehicle(body, wheels, std::move(tester));
        ASSERT_NE(vehicle, kInvalidVehicleId);
    }

    void input(float forward, float right, float brake, float handBrake) {
        physics.setDriverInput(vehicle, DriverInput{forward, right, brake, handBrake});
    }
    glm::vec3 position() const { return physics.bodyPosition(body); }
    glm::vec3 up() const { return physics.bodyRotation(body) * glm::vec3(0, 1, 0); }
    glm::vec3 forward() const { return physics.bodyRotation(body) * glm::vec3(0, 0, 1); }
    float speed() const { return glm::dot(physics.linearVelocity(body), forward()); }
};

}  // namespace

TEST(VehicleSim, EveryKindSettlesOnItsWheels) {
    const struct {
        Kind kind;
        float height;  // body origin above the floor; 0: not pinned
    } cases[] = {{Kind::Jeep, 1.0f},  {Kind::Van, 0.0f},       {Kind::Auto, 0.0f}, {Kind::Pickup, 0.0f},
                 {Kind::Truck, 1.0f}, {Kind::Motorbike, 0.62f}, {Kind::Tank, 0.0f}};
    for (const auto& c : cases) {
        Drive d;
        d.voxelFloor();
        d.spawn(c.kind);
        stepFor(d.physics, 2.0f);
        const char* name = kindName(c.kind);
        EXPECT_LT(glm::length(d.physics.linearVelocity(d.body)), 0.05f) << name;
        EXPECT_LT(glm::length(d.physics.angularVelocity(d.body)), 0.05f) << name;
        EXPECT_GT(d.up().y, 0.995f) << name << " stands upright";
        for (int w = 0; w < d.physics.vehicleWheelCount(d.vehicle); ++w) {
            const WheelState s = d.physics.wheelState(d.vehicle, w);
            EXPECT_TRUE(s.contact) << name << " wheel " << w;
            EXPECT_GT(s.suspensionLength, 0.0f) << name << " wheel " << w;
            EXPECT_LT(s.suspensionLength, 0.5f) << name << " wheel " << w;
        }
        if (c.height > 0.0f) {
            EXPECT_NEAR(d.position().y, c.height, 0.05f) << name;
        }
    }
}

TEST(VehicleSim, ParkedOnASlopeDoesNotCreep) {
    for (Kind kind : {Kind::Jeep, Kind::Auto, Kind::Motorbike}) {
        Drive d;
        d.voxelFloor(10.0f);
        d.spawn(kind, glm::vec3(0.0f, 0.0f, 0.0f));
        stepFor(d.physics, 2.0f);
        const glm::vec3 start = d.position();
        stepFor(d.physics, 3.0f);
        EXPECT_LT(glm::distance(d.position(), start), 0.02f) << kindName(kind);
    }
}

TEST(VehicleSim, JeepAcceleratesAndShiftsUp) {
    Drive d;
    d.voxelFloor(0.0f, 1e9f, 640);  // 160 m long
    d.spawn(Kind::Jeep, glm::vec3(0.0f, 0.0f, -75.0f));
    stepFor(d.physics, 1.0f);
    d.input(1.0f, 0.0f, 0.0f, 0.0f);
    int topGear = 1;
    float best = 0.0f;
    for (int i = 0; i < 300; ++i) {
        d.physics.step(kStep);
        topGear = std::max(topGear, d.physics.engineState(d.vehicle).gear);
        best = std::max(best, d.speed());
    }
    EXPECT_GT(best * 3.6f, 30.0f);
    EXPECT_GT(topGear, 1);
}

TEST(VehicleSim, PositiveRightTurnsRight) {
    // Car space has +x on the left: turning right heads toward -x.
    for (Kind kind : {Kind::Jeep, Kind::Tank}) {
        Drive d;
        d.voxelFloor();
        d.spawn(kind, glm::vec3(0.0f, 0.0f, -5.0f));
        stepFor(d.physics, 1.0f);
        d.input(0.6f, 1.0f, 0.0f, 0.0f);
        stepFor(d.physics, 2.0f);
        EXPECT_LT(d.forward().x, -0.1f) << kindName(kind);
        EXPECT_LT(d.position().x, -0.1f) << kindName(kind);
        EXPECT_LT(d.physics.wheelState(d.vehicle, 0).steerAngle, 0.0f) << kindName(kind);
        if (kind == Kind::Tank) {
            EXPECT_EQ(d.physics.wheelState(d.vehicle, 4).steerAngle, 0.0f);
        }
    }
}

TEST(VehicleSim, JeepClimbsAKerbAtWalkingSpeed) {
    Drive d;
    d.voxelFloor(0.0f, 0.0f);  // a one-voxel kerb from z = 0 on
    d.spawn(Kind::Jeep, glm::vec3(0.0f, 0.0f, -4.0f));
    stepFor(d.physics, 1.0f);
    for (int i = 0; i < 60 * 12 && d.position().z < 3.0f; ++i) {
        d.input(d.speed() < 1.4f ? 0.4f : 0.0f, 0.0f, 0.0f, 0.0f);
        d.physics.step(kStep);
    }
    EXPECT_GT(d.position().z, 3.0f);
    EXPECT_NEAR(d.position().y, 1.25f, 0.1f);
}

TEST(VehicleSim, MotorbikeLeansIntoATurnAndStaysUp) {
    Drive d;
    d.voxelFloor(0.0f, 1e9f, 320, 320);  // 80 m square
    d.spawn(Kind::Motorbike, glm::vec3(0.0f, 0.0f, -30.0f));
    stepFor(d.physics, 1.0f);
    d.input(1.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 240 && d.speed() < 6.0f; ++i) d.physics.step(kStep);
    float leanRight = 0.0f;
    for (int i = 0; i < 60; ++i) {
        d.input(0.3f, 0.4f, 0.0f, 0.0f);
        d.physics.step(kStep);
        // Leaning right tips the top toward -x of the level frame.
        const glm::vec3 left = glm::normalize(glm::cross(glm::vec3(0, 1, 0), d.forward()));
        leanRight = std::max(leanRight, -glm::dot(d.up(), left));
    }
    EXPECT_GT(leanRight, 0.05f);
    d.input(0.0f, 0.0f, 0.5f, 0.0f);
    stepFor(d.physics, 3.0f);
    EXPECT_GT(d.up().y, 0.8f);
}

TEST(VehicleSim, RemovingTheBodyRemovesTheVehicle) {
    Drive d;
    d.voxelFloor();
    d.spawn(Kind::Jeep);
    const VehicleId id = d.vehicle;
    EXPECT_EQ(d.physics.vehicleCount(), 1);
    d.physics.removeBody(d.body);
    EXPECT_FALSE(d.physics.isVehicleValid(id));
    EXPECT_EQ(d.physics.vehicleCount(), 0);
    stepFor(d.physics, 0.1f);
    // A stale id is harmless everywhere.
    d.physics.setDriverInput(id, DriverInput{1, 0, 0, 0});
    d.physics.removeVehicle(id);
    EXPECT_EQ(d.physics.vehicleWheelCount(id), 0);
    // The slot comes back with a new sequence: the old id stays stale.
    d.spawn(Kind::Jeep);
    EXPECT_NE(d.vehicle, id);
    EXPECT_FALSE(d.physics.isVehicleValid(id));
}

TEST(VehicleSim, FastOnFlatGroundDoesNotJitter) {
    Drive d;
    d.voxelFloor(0.0f, 1e9f, 1200);  // 300 m long
    d.spawn(Kind::Auto, glm::vec3(0.0f, 0.0f, -145.0f));
    stepFor(d.physics, 1.0f);
    d.input(1.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 600 && d.speed() < 22.0f; ++i) d.physics.step(kStep);
    ASSERT_GT(d.speed(), 22.0f) << "80 km/h";
    d.input(0.0f, 0.0f, 0.0f, 0.0f);
    stepFor(d.physics, 1.5f);  // the shift and the throttle off settle
    float worstSpin = 0.0f, worstBounce = 0.0f;
    for (int i = 0; i < 60; ++i) {
        d.physics.step(kStep);
        worstSpin = std::max(worstSpin, glm::length(d.physics.angularVelocity(d.body)));
        worstBounce = std::max(worstBounce, std::fabs(d.physics.linearVelocity(d.body).y));
    }
    EXPECT_LT(worstSpin, 0.05f);
    EXPECT_LT(worstBounce, 0.05f);
    EXPECT_GT(d.speed(), 15.0f) << "rolls on with the throttle off";
}

TEST(VehicleSim, MotorbikeRearWheelTakesTheWholeDrive) {
    // A torque small enough for the tyre to hold: the one-wheel differential
    // must hand all of it to the rear wheel, not half.
    Drive d;
    d.voxelFloor(0.0f, 1e9f, 320);  // 80 m long
    // Without the engine's own spin loss, the push is the torque through the gears.
    d.spawn(Kind::Motorbike, glm::vec3(0.0f, 0.0f, -35.0f), 0.0f, [](VehicleSpec& v) {
        v.engine.maxTorque = 20.0f;
        v.engine.angularDamping = 0.0f;
    });
    stepFor(d.physics, 1.0f);
    d.input(1.0f, 0.0f, 0.0f, 0.0f);
    const float start = d.speed();
    stepFor(d.physics, 1.0f);
    const VehicleSpec bike = motorbikeVehicleSpec();
    const float push = 20.0f * bike.gearbox.gearRatios[0] * bike.differentials[0].ratio / bike.wheels[1].radius;
    const float expected = push / 260.0f;  // m/s gained in one second
    EXPECT_NEAR(d.speed() - start, expected, 0.2f * expected);
    EXPECT_EQ(d.physics.engineState(d.vehicle).gear, 1);
}

TEST(VehicleSim, MotorbikeForkCarriesItsLoadWithoutHoldingItBack) {
    Drive d;
    d.voxelFloor(0.0f, 1e9f, 640);  // 160 m long
    d.spawn(Kind::Motorbike, glm::vec3(0.0f, 0.0f, -75.0f));
    stepFor(d.physics, 1.0f);
    d.input(1.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 600 && d.speed() < 12.0f; ++i) d.physics.step(kStep);
    ASSERT_GT(d.speed(), 12.0f);
    // Rolling free: only the rolling resistance and the air slow it.
    d.input(0.0f, 0.0f, 0.0f, 0.0f);
    stepFor(d.physics, 0.5f);
    const float rolling = d.speed();
    const float forkRolling = d.physics.wheelState(d.vehicle, 0).suspensionLength;
    stepFor(d.physics, 1.0f);
    EXPECT_LT(rolling - d.speed(), 1.2f) << "a free-rolling bike keeps its speed";
    EXPECT_GT(d.up().y, 0.95f);
    // Hard on the front brake: the nose dives and the fork shortens.
    d.input(0.0f, 0.0f, 1.0f, 0.0f);
    float shortest = 1.0f;
    for (int i = 0; i < 30; ++i) {
        d.physics.step(kStep);
        shortest = std::min(shortest, d.physics.wheelState(d.vehicle, 0).suspensionLength);
    }
    EXPECT_LT(shortest, forkRolling - 0.01f) << "the fork dives under braking";
}

// The engine loses to its own spin a torque of inertia × damping × its speed, so
// a part throttle pulls the motorbike only up to where that loss eats the
// throttle's torque, well below the rev limit, and holds it there in first gear
// (the gearbox shifts up only past 8000 rpm).
TEST(VehicleSim, MotorbikePartThrottleSettlesBelowTheRevLimit) {
    for (const float throttle : {0.2f, 0.3f, 0.4f}) {
        Drive d;
        d.voxelFloor(0.0f, 1e9f, 1200);  // 300 m long
        d.spawn(Kind::Motorbike, glm::vec3(0.0f, 0.0f, -145.0f));
        stepFor(d.physics, 1.0f);
        d.input(throttle, 0.0f, 0.0f, 0.0f);
        float before = 0.0f, topRpm = 0.0f;
        for (int i = 0; i < 60 * 14 && d.position().z < 140.0f; ++i) {
            if (i == 60 * 13) before = d.speed();
            d.physics.step(kStep);
            topRpm = std::max(topRpm, d.physics.engineState(d.vehicle).rpm);
        }
        const VehicleSpec bike = motorbikeVehicleSpec();
        const float lossPerRpm = bike.engine.inertia * bike.engine.angularDamping * 2.0f * 3.14159265f / 60.0f;
        const float balance = throttle * bike.engine.maxTorque / lossPerRpm;  // rpm where the loss eats the torque
        const EngineState engine = d.physics.engineState(d.vehicle);
        EXPECT_EQ(engine.gear, 1) << "throttle " << throttle;
        EXPECT_LT(topRpm, balance + 50.0f) << "throttle " << throttle;
        EXPECT_GT(engine.rpm, 0.8f * balance) << "throttle " << throttle;
        EXPECT_LT(engine.rpm, 0.9f * bike.engine.maxRpm) << "throttle " << throttle;
        EXPECT_NEAR(d.speed(), before, 0.3f) << "throttle " << throttle << " has settled";
        EXPECT_GT(d.up().y, 0.95f);
    }
}

TEST(VehicleSim, LimitedSlipPassesTheDriveOfASpinningWheelToTheOther) {
    // What one driven wheel cannot take goes to the other wheel of its axle.
    const struct {
        float left, right, capLeft, capRight, wantLeft, wantRight;
    } cases[] = {
        {100, 100, 500, 500, 100, 100},  // both grip: each keeps its share
        {100, 100, 0, 500, 0, 200},      // left off the ground: all to the right
        {100, 100, 30, 500, 30, 170},    // left on ice: what it cannot take to the right
        {100, 100, 50, 60, 50, 60},      // both beyond their grip: nothing to pass on
        {100, 100, 150, 0, 150, 0},      // right off the ground, the left takes what it can
    };
    for (const auto& c : cases) {
        float left = c.left, right = c.right;
        limitSlip(left, right, c.capLeft, c.capRight);
        EXPECT_FLOAT_EQ(left, c.wantLeft) << c.capLeft << " " << c.capRight;
        EXPECT_FLOAT_EQ(right, c.wantRight) << c.capLeft << " " << c.capRight;
    }
    // A rear-driven car with its rear left wheel on ice: the limited slip
    // drives it off on the other rear wheel; an open differential loses that share.
    float speeds[2] = {0.0f, 0.0f};
    for (int open = 0; open < 2; ++open) {
        Drive d;
        d.voxelFloor(0.0f, 1e9f, 160);
        if (open == 1)
            d.spawn(Kind::Auto, glm::vec3(0.0f, 0.0f, -15.0f), 0.0f, [](VehicleSpec& s) {
                for (DifferentialSpec& diff : s.differentials) diff.limitedSlipRatio = 0.0f;
            });
        else
            d.spawn(Kind::Auto, glm::vec3(0.0f, 0.0f, -15.0f));
        d.physics.setFrictionCombine(d.vehicle, [](int wheel, float f, float& longitudinal, float& lateral) {
            longitudinal = std::sqrt(f * longitudinal) * (wheel == 2 ? 0.02f : 1.0f);
            lateral = std::sqrt(f * lateral);
        });
        stepFor(d.physics, 1.0f);
        // A light throttle: the dry wheel has grip to spare for the iced one's share.
        d.input(0.3f, 0.0f, 0.0f, 0.0f);
        stepFor(d.physics, 1.5f);
        speeds[open] = d.speed();
    }
    EXPECT_GT(speeds[0], 1.2f * speeds[1]) << speeds[0] << " m/s with the limited slip, " << speeds[1] << " without";
}

// A fallen man's forearm lying under a parked jeep's front wheel, hinged at the
// elbow to the upper arm beside it, both parts of a body lent to a balancer: its
// motor pulls the elbow and the joint asks for sixteen solver rounds. The tyre
// rolls through the limb, so it lies where it fell and the jeep stays parked.
// When the wheel stood on it, the wheel's share of the jeep's weight went into
// the forearm in one push, pressed it through the ground, and the ground threw
// it out at over a hundred metres a second.
TEST(VehicleSim, AWheelParkedOverAFallenMansForearmLeavesItLying) {
    Drive d;
    d.voxelFloor();
    d.spawn(Kind::Jeep);
    stepFor(d.physics, 2.0f);
    const WheelState wheel = d.physics.wheelState(d.vehicle, 0);
    ASSERT_TRUE(wheel.contact);
    const glm::vec3 parked = d.position();
    const float outward = wheel.point.x > parked.x ? 1.0f : -1.0f;

    Person owner;
    const auto limb = [&](VoxelObjectPtr& object, BodyTag& tag, const glm::vec3& half, const glm::vec3& at, float mass) {
        object = makeVoxelObject();
        object->ownerPerson = &owner;
        object->balancerPart = true;
        tag = BodyTag{BodyKind::VoxelObject, object.get()};
        BodySpec spec;
        spec.halfExtents = half;
        spec.position = at;
        spec.mass = mass;
        spec.friction = 0.5f;
        spec.restitution = 0.0f;
        spec.angularDamping = 0.3f;
        spec.userData = tagUserData(&tag);
        return d.physics.createBody(spec);
    };
    VoxelObjectPtr forearmObject, upperObject;
    BodyTag forearmTag, upperTag;
    const glm::vec3 forearmHalf(0.17f, 0.045f, 0.045f), upperHalf(0.14f, 0.05f, 0.05f);
    const glm::vec3 forearmAt(wheel.point.x + outward * 0.05f, forearmHalf.y, wheel.point.z);
    const glm::vec3 elbow = forearmAt + glm::vec3(outward * forearmHalf.x, 0.0f, 0.0f);
    const BodyId forearm = limb(forearmObject, forearmTag, forearmHalf, forearmAt, 2.0f);
    const BodyId upper = limb(upperObject, upperTag, upperHalf,
                              elbow + glm::vec3(outward * upperHalf.x, upperHalf.y - forearmHalf.y, 0.0f), 2.5f);
    HingeSpec h;
    h.bodyA = upper;
    h.bodyB = forearm;
    h.point = elbow;
    h.axis = glm::vec3(0.0f, 1.0f, 0.0f);
    h.hasLimits = true;
    h.minAngle = -2.4f;
    h.maxAngle = 0.0f;
    h.maxFrictionTorque = 1.0f;
    h.ownMotor = true;
    const ConstraintId elbowJoint = d.physics.addHinge(h);
    ASSERT_NE(elbowJoint, kInvalidConstraintId);
    d.physics.setJointSolverIterations(elbowJoint, 16);
    MotorDrive drive;
    drive.frequencyMode = false;
    drive.stiffness = 300.0f;
    drive.damping = 30.0f;
    drive.maxTorque = 60.0f;

    float fastest = 0.0f, lowest = 1.0f;
    for (int step = 0; step < 180; ++step) {
        d.physics.setHingeMotorAngle(elbowJoint, -1.2f, drive);
        d.physics.step(kStep);
        for (const BodyId part : {forearm, upper}) {
            fastest = std::max(fastest, glm::length(d.physics.linearVelocity(part)));
            lowest = std::min(lowest, d.physics.centerOfMassPosition(part).y);
        }
    }
    EXPECT_LT(fastest, 5.0f) << "m/s, the fastest either part of the arm moved";
    EXPECT_GT(lowest, 0.0f) << "m, the lowest centre of the arm's parts: the floor's top is at 0";
    EXPECT_LT(glm::distance(d.position(), parked), 0.05f) << "m the jeep moved";
}
