// What driving costs the frame, in one run so the ratio holds on one machine.
// A headless World on the test map (kind 2): 30 cars of every kind drive down
// ten lanes at about 20 km/h, the player at the wheel of the first; 150 people
// stand in the rows between the lanes and 20 animals graze at the edges.
//
//   BM_VehicleFrameUpdate  the cars' share of the frame update: the driving
//                          update and the all-vehicles update (crashes,
//                          run-overs, alarms, fire) timed where they run, as a
//                          mean over 4 s of the cars driving. The cars' physics
//                          is in the sub-steps and counts in neither.
//                          "people_ms" is the people update of the same crowd
//                          in the same frames (the people steps of a frame's
//                          sub-steps); "ratio" = cars / people; "frame_ms" is
//                          the whole frame update less its sub-steps, for scale.
//
// Target (release, one core): at most 0.1 ms a frame and at most 5 % of the
// people update.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "render/Renderer.h"
#include "support/timing.h"
#include "world/FrameProfiler.h"
#include "vehicles/VehicleTurnTimer.h"
#include "vehicles/VehicleTypes.h"
#include "world/PlayerInput.h"
#include "world/VehiclePhysics.h"
#include "world/World.h"

namespace {

constexpr int kWarm = 30;
constexpr int kMeasured = 240;  // 4 s
constexpr int kLanes = 10;
constexpr float kLaneGap = 5.0f;
constexpr float kCruise = 5.5f;  // m/s

float laneX(int lane) { return (float(lane) - 0.5f * float(kLanes - 1)) * kLaneGap; }

// Every car but the player's holds the cruise on its own controls.
void holdCruise(World& world) {
    for (const auto& v : world.vehicles) {
        if (v.get() == world.drivenCar.get() || !v->simulation.attached()) continue;
        const float speed = glm::length(world.physics.linearVelocity(v->bodyId));
        world.physics.setDriverInput(v->simulation.id(), DriverInput{speed < kCruise ? 0.5f : 0.0f, 0.0f, 0.0f, 0.0f});
    }
    const float own = world.drivenSpeedKmh() / 3.6f;
    world.setDriveOverride(own < kCruise ? 0.5f : 0.0f, 0.0f, 0.0f, true);
}

// Every vehicle out of the World, the player on foot first (the level reset's
// own removal is private to the World).
void clearVehicles(World& world) {
    world.leaveAllVehicles();
    while (!world.vehicles.empty()) world.removeVehicle(*world.vehicles.back());
}

// The mean frame update over the window without its sub-steps.
double meanFrameUpdate(World& world, int frames) {
    const PlayerInput input;
    resetProfile();
    for (int t = 0; t < frames; ++t) {
        holdCruise(world);
        world.update(kStep, input);
    }
    return (profileTotals[kProfileUpdate] - profileTotals[kProfileFixedStep]) / frames;
}

void BM_VehicleFrameUpdate(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    for (auto _ : state) {
        world.resetLevel();
        clearVehicles(world);
        // Three cars a lane, 9 m apart, heading +z from the south edge.
        for (int i = 0; i < 30; ++i) {
            const glm::vec3 at(laneX(i % kLanes), 0.0f, -26.0f + 9.0f * float(i / kLanes));
            world.spawnScriptCar(i % vehicles::kCarTypeCount, at, 0.0f, i % 4);
        }
        world.enterVehicle(*world.vehicles.front());
        // Fifteen rows of people between the lanes, 3.5 m apart.
        for (int i = 0; i < 150; ++i) {
            const float x = laneX(i % kLanes) + 0.5f * kLaneGap;
            world.spawnPerson(false, glm::vec3(x, 0.0f, -24.0f + 3.5f * float(i / kLanes)), false, 0, -1);
        }
        // Cows and deer along both edges.
        for (int i = 0; i < 20; ++i)
            world.spawnQuadruped(i % 2, glm::vec3(i < 10 ? -29.0f : 29.0f, 0.0f, -22.0f + 4.5f * float(i % 10)), 0.0f);
        meanFrameUpdate(world, kWarm);
        world.selfTest.peopleUpdateMs = 0.0;
        world.selfTest.peopleUpdateSteps = 0;
        vehicles::vehicleTurnMs = 0.0;
        const double frame = meanFrameUpdate(world, kMeasured);
        const double cars = vehicles::vehicleTurnMs / kMeasured;
        const double people = world.selfTest.peopleUpdateMs / kMeasured;  // a frame's sub-steps
        state.SetIterationTime(cars / 1000.0);
        state.counters["cars"] = double(world.vehicles.size());
        state.counters["people"] = double(world.people.list.size());
        state.counters["driven_kmh"] = world.drivenSpeedKmh();
        state.counters["frame_ms"] = frame;
        state.counters["people_ms"] = people;
        state.counters["ratio"] = people > 0.0 ? cars / people : 0.0;
    }
    world.shutdown();
}

}  // namespace

BENCHMARK(BM_VehicleFrameUpdate)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
