// Spawning and removing vehicles in a headless World.
#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/VehicleKinds.h"
#include "vehicles/VehicleTypes.h"
#include "world/VehiclePhysics.h"
#include "world/world_test_support.h"

using namespace vehicles;

using VehicleSpawn = HeadlessWorld;

// Type numbers outside 0 to 4 build the jeep here, so 5 and -1 both give kJeep, unlike carType,
// which clamps 9 to the truck. Paint numbers past the end wrap round the palette of the type: 9 on
// the van gives 9 mod 7 = 2, 12 on the pickup gives 5, and 4 on the garbage truck gives 4 mod 3 =
// 1.
TEST_F(VehicleSpawn, DispatchAndPaints) {
    World& w = *world;
    const glm::vec3 at(0.0f, 0.0f, 0.0f);
    const struct {
        int type;
        int paint;
        int builtType;
        glm::vec3 colour;
    } cases[] = {
        {0, 3, kJeep, jeepPaints[3]},  {5, 3, kJeep, jeepPaints[3]},   {-1, 3, kJeep, jeepPaints[3]},
        {0, 0, kJeep, jeepPaints[0]},  {1, 9, kVan, carPaints[2]},     {4, 4, kGarbageTruck, garbageTruckPaints[1]},
        {2, 4, kAuto, carPaints[4]},   {3, 12, kPickup, carPaints[5]},
    };
    for (const auto& c : cases) {
        World::Vehicle* v = w.spawnScriptCar(c.type, at, 0.0f, c.paint);
        ASSERT_NE(v, nullptr) << c.type;
        EXPECT_EQ(v->typeIndex, c.builtType) << c.type;
        EXPECT_EQ(v->paint, c.colour) << c.type << " paint " << c.paint;
        EXPECT_FALSE(v->isMotorbike);
        EXPECT_EQ(w.vehicles.back().get(), v) << "the newest is last";
        // Every row spawns at the same point, so each vehicle has to go before the next one takes
        // its place.
        w.removeVehicle(*v);
    }
}

TEST_F(VehicleSpawn, BodiesStandAboveThePointFacingTheHeading) {
    World& w = *world;
    // The ground point has y = 0, so the heights in the table are also the world heights expected
    // of the bodies. The x offsets of 8 and -10 keep the three vehicles apart.
    const glm::vec3 at(3.0f, 0.0f, -2.0f);
    const float yaw = 1.5708f;
    const struct {
        World::Vehicle* vehicle;
        // The initialisers run in order, jeep, van, tank, and the checks after the loop rely on
        // those indices.
        float height;
    } cases[] = {{w.spawnScriptJeep(at, yaw, 1), 1.06f},
                 {w.spawnScriptCar(1, at + glm::vec3(8, 0, 0), yaw, 1), 1.06f},
                 {w.spawnTank(at + glm::vec3(-10, 0, 0), yaw), 1.0f}};
    for (const auto& c : cases) {
        ASSERT_NE(c.vehicle, nullptr);
        const BodyId id = c.vehicle->bodyId;
        ASSERT_TRUE(w.physics.isValid(id));
        EXPECT_TRUE(c.vehicle->body->vehicleBody);
        EXPECT_EQ(w.physics.motionType(id), Motion::Dynamic);
        EXPECT_EQ(w.physics.objectLayer(id), Layers::MOVING);
        EXPECT_NEAR(w.physics.bodyPosition(id).y, c.height, 1e-4f);
        EXPECT_NEAR(c.vehicle->homePosition.y, c.height, 1e-4f);
        // Forward is the body's local +z. Turning it by yaw about y gives (sin yaw, 0, cos yaw),
        // which is (1, 0, 0) at a quarter turn.
        const glm::vec3 forward = w.physics.bodyRotation(id) * glm::vec3(0, 0, 1);
        EXPECT_NEAR(forward.x, 1.0f, 1e-3f) << "yaw π/2 faces +x";
        EXPECT_TRUE(c.vehicle->simulation.attached());
        const DriverInput input = w.physics.driverInput(c.vehicle->simulation.id());
        EXPECT_EQ(input.forward, 0.0f);
        EXPECT_EQ(input.handBrake, 1.0f) << "parked with the hand brake on";
    }
    EXPECT_TRUE(cases[2].vehicle->isTank);
    EXPECT_EQ(w.physics.vehicleWheelCount(cases[2].vehicle->simulation.id()), 8);
    // The VAN starts closed and keeps its open-doors shape from the start.
    World::Vehicle* van = cases[1].vehicle;
    EXPECT_TRUE(van->closedShapeInUse);
    ASSERT_TRUE(van->openDoorsShape);
    EXPECT_EQ(w.physics.shape(van->bodyId), van->closedShape);
    // The closed shape carries exactly one box more than the open one.
    EXPECT_EQ(shapeBoxCount(van->closedShape), shapeBoxCount(van->openDoorsShape) + 1);
}

TEST_F(VehicleSpawn, AFailedSpawnLeavesNoObject) {
    World& w = *world;
    const size_t objectsBefore = w.objects.size();
    const size_t vehiclesBefore = w.vehicles.size();  // the test map's own jeep
    // Both the record and the object are moved into placeVehicle, so afterwards the test can only
    // judge the outcome through the world's own lists.
    auto record = std::make_unique<World::Vehicle>();
    VoxelObjectPtr object = makeVoxelObject();
    object->model.init(2, 2, 2);
    object->model.setVoxel(0, 0, 0, 1, glm::vec3(1.0f));
    BodySpec spec;
    spec.position = glm::vec3(0.0f, 2.0f, 0.0f);
    spec.motionType = Motion::Static;  // no wheels on a static body
    spec.layer = Layers::NON_MOVING;
    spec.shape = makeBoxShape(glm::vec3(0.5f));
    EXPECT_EQ(w.placeVehicle(std::move(record), std::move(object), spec, carVehicleSpec(0),
                             std::make_unique<VoxelWheelTester>(0.3f)),
              nullptr);
    EXPECT_EQ(w.vehicles.size(), vehiclesBefore);
    // An object may stay listed after the failure as long as it is marked destroyed. If none was
    // added, the loop has nothing to check.
    for (size_t i = objectsBefore; i < w.objects.size(); ++i)
        EXPECT_TRUE(w.objects[i]->destroyed) << "no orphan body with the vehicle flag";
}

// The car and jeep spawns build their wheels through `attachCarWheels`, which
// refuses a record whose body is missing or gone and keeps the type it was given.
TEST_F(VehicleSpawn, CarWheelsNeedALiveBody) {
    World& w = *world;
    World::Vehicle bodiless;
    EXPECT_FALSE(w.attachCarWheels(bodiless, 2));
    EXPECT_EQ(bodiless.typeIndex, 2) << "the type is written before the body is looked at";
    EXPECT_FALSE(bodiless.simulation.attached());

    World::Vehicle* car = w.spawnScriptCar(2, glm::vec3(0.0f), 0.0f, 0);
    ASSERT_NE(car, nullptr);
    // The stale record borrows a real car's body and id, so it has a body set, unlike the bodiless
    // one. Only the removal from the physics below makes it unfit for wheels.
    World::Vehicle stale;
    stale.body = car->body;
    stale.bodyId = car->bodyId;
    w.physics.removeBody(car->bodyId);
    EXPECT_FALSE(w.attachCarWheels(stale, 2)) << "a body gone from the physics takes no wheels";
    EXPECT_FALSE(stale.simulation.attached());
}

TEST_F(VehicleSpawn, RemovalIsCleanInEveryPath) {
    World& w = *world;
    const size_t vehiclesBefore = w.vehicles.size();  // the test map's own jeep
    World::Vehicle* jeep = w.spawnScriptJeep(glm::vec3(0.0f), 0.0f, 0);
    World::Vehicle* car = w.spawnScriptCar(2, glm::vec3(6.0f, 0.0f, 0.0f), 0.0f, 1);
    ASSERT_NE(jeep, nullptr);
    ASSERT_NE(car, nullptr);
    // The Ref watches the record without keeping it alive: it must read false once the jeep is
    // removed, when the raw pointer can no longer be used.
    Ref<World::Vehicle> held(jeep);
    // The ids are copied out first, because the physics is asked about them after the body or the
    // record has gone.
    const VehicleId carSim = car->simulation.id();
    const VehicleId jeepSim = jeep->simulation.id();
    // A body removed under the record: its simulation goes, the record's handle reads stale.
    w.physics.removeBody(car->bodyId);
    EXPECT_FALSE(w.physics.isVehicleValid(carSim));
    EXPECT_FALSE(car->simulation.attached());
    // The world runs on while the car's record is still listed without its body, before either
    // vehicle is removed.
    run(3);
    // The jeep goes with its body still live, the car below after losing its own. Both paths must
    // bring the counts back to the start.
    w.removeVehicle(*jeep);
    EXPECT_FALSE(held);
    EXPECT_FALSE(w.physics.isVehicleValid(jeepSim));
    w.removeVehicle(*car);
    EXPECT_EQ(w.vehicles.size(), vehiclesBefore);
    EXPECT_EQ(w.physics.vehicleCount(), int(vehiclesBefore));
    run(3);
    // The level's end takes every vehicle with it (shut-down runs `removeAllVehicles`).
    ASSERT_NE(w.spawnTank(glm::vec3(0.0f), 0.0f), nullptr);
    World::Vehicle* pickup = w.spawnScriptCar(3, glm::vec3(8.0f, 0.0f, 0.0f), 0.0f, 2);
    ASSERT_NE(pickup, nullptr);
    run(3);
    // Driven when the level ends: the driver is set down and the engine falls silent.
    w.enterVehicle(*pickup);
    PlayerInput throttle;
    throttle.moveZ = 1.0f;
    // One update with the throttle held starts the engine loop. Without it the silence checked
    // after the reset would prove nothing.
    w.update(kFrame, throttle);
    ASSERT_TRUE(w.driving.engineLoopOn);
    const Ref<World::Vehicle> driven(pickup);
    w.resetLevel();  // takes every vehicle away before the map is built again
    EXPECT_FALSE(driven);
    // The count matches the start because the rebuilt map brings its own jeep again, while the
    // tank and the pickup are gone.
    EXPECT_EQ(w.vehicles.size(), vehiclesBefore) << "only the new map's own";
    EXPECT_EQ(w.physics.vehicleCount(), int(vehiclesBefore)) << "no vehicle constraint is left behind";
    EXPECT_FALSE(w.drivenCar);
    EXPECT_FALSE(w.driving.engineLoopOn || w.driving.tyreLoopOn);
}

TEST_F(VehicleSpawn, KindNameFollowsTheDrivenVehicle) {
    World& w = *world;
    // With no vehicle being driven the name falls back to "AUTO".
    EXPECT_STREQ(w.vehicleKindName(), "AUTO");
    World::Vehicle* bike = w.spawnScriptJeep(glm::vec3(0.0f), 0.0f, 0);
    World::Vehicle* truck = w.spawnScriptCar(4, glm::vec3(8.0f, 0.0f, 0.0f), 0.0f, 0);
    ASSERT_NE(bike, nullptr);
    ASSERT_NE(truck, nullptr);
    bike->isMotorbike = true;  // the name reads the flag
    // The handle is set directly instead of through enterVehicle, so only the name lookup is
    // tested, and the test clears it again at the end.
    w.drivenCar = Ref<World::Vehicle>(bike);
    EXPECT_STREQ(w.vehicleKindName(), "MOTO");
    w.drivenCar = Ref<World::Vehicle>(truck);
    EXPECT_STREQ(w.vehicleKindName(), "CAMION DE BASURA");
    w.drivenCar.reset();
}
