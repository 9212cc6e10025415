// What the wheeled vehicles cost the physics.
//
//   BM_WheelCast          one wheel cast (a car wheel, radius 0.42, width 0.28,
//                         0.5 m of travel) over a hill of 0.25 m voxels, through
//                         the vehicles' own cast (one broad-phase query, then the
//                         boxes found). Counter `sweep_us`: the library's
//                         `convexSweepTest` of the same cylinder over the same
//                         spots in the same run; `ratio` = ours / the library's.
//   BM_VehicleStep        one physics sub-step with 24 cars of every kind at about
//                         50 km/h and a tank on the hill. Counter `bare_us`: the
//                         same bodies without wheels in a world of their own, in
//                         the same run; `ratio` = with wheels / without.
//
// Targets (release, one core): WheelCast ratio at most 0.2 (about 5 µs a cast);
// VehicleStep ratio at most 2.5 and at most 1.5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "support/timing.h"
#include "vehicles/VehicleKinds.h"
#include "vehicles/VehicleTypes.h"
#include "world/Physics.h"
#include "world/VehiclePhysics.h"
#include "world/VoxelShape.h"

using namespace vehicles;

namespace {

constexpr int kHillSize = 256;  // voxels a side: 64 m

float hillHeight(float x, float z) { return 2.0f + 1.5f * std::sin(x * 0.11f) * std::cos(z * 0.09f) + 0.6f * std::sin(z * 0.31f); }

// The hill as chunk bodies of 16 × 16 columns, like the terrain's.
void addHill(Physics& physics) {
    constexpr int kChunk = 16, kRows = 24;
    for (int cz = 0; cz < kHillSize / kChunk; ++cz)
        for (int cx = 0; cx < kHillSize / kChunk; ++cx) {
            std::vector<uint8_t> bytes(size_t(kChunk) * kRows * kChunk * 4, 0);
            for (int z = 0; z < kChunk; ++z)
                for (int x = 0; x < kChunk; ++x) {
                    const float wx = (cx * kChunk + x - kHillSize / 2) * 0.25f;
                    const float wz = (cz * kChunk + z - kHillSize / 2) * 0.25f;
                    const int top = std::min(kRows, int(hillHeight(wx, wz) / 0.25f));
                    for (int y = 0; y < top; ++y) bytes[size_t(4 * (x + kChunk * (y + kRows * z)))] = 1;
                }
            BodySpec spec;
            spec.shape = buildVoxelShape(VoxelGridView::ofModel(kChunk, kRows, kChunk, 0.25f, bytes.data()), false,
                                         kNoBoxLimit);
            if (!spec.shape) continue;
            spec.motionType = Motion::Static;
            spec.layer = Layers::NON_MOVING;
            spec.position = glm::vec3((cx * kChunk - kHillSize / 2 + kChunk / 2) * 0.25f, kRows * 0.125f,
                                      (cz * kChunk - kHillSize / 2 + kChunk / 2) * 0.25f);
            physics.createBody(spec);
        }
}

WheelCast wheelOver(float x, float z) {
    WheelCast cast;
    cast.origin = glm::vec3(x, hillHeight(x, z) + 0.75f, z);
    cast.direction = glm::vec3(0.0f, -1.0f, 0.0f);
    cast.radius = 0.42f;
    cast.halfWidth = 0.14f;
    cast.maxLength = 0.5f;
    cast.minLength = 0.12f;
    return cast;
}

void BM_WheelCast(benchmark::State& state) {
    Physics physics;
    physics.init();
    addHill(physics);
    physics.step(kStep);
    std::vector<WheelCast> casts;
    for (int i = 0; i < 64; ++i) casts.push_back(wheelOver(-20.0f + 0.63f * i, -15.0f + 0.47f * i));
    WheelCandidates* candidates = newWheelCandidates();
    CylinderWheelTester tester(kCarWheelFraction);
    WheelHit hit;
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const WheelCast& c = casts[i++ % casts.size()];
        gatherWheelCandidates(physics, c.origin - glm::vec3(0.6f, 1.0f, 0.6f), c.origin + glm::vec3(0.6f), kInvalidBodyId,
                              *candidates);
        hits += tester.collide(physics, *candidates, c, hit);
        benchmark::DoNotOptimize(hit);
    }
    // Ours and the library's sweep of the same cylinder over the same spots.
    constexpr int kReference = 2000;
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kReference; ++k) {
        const WheelCast& c = casts[size_t(k) % casts.size()];
        gatherWheelCandidates(physics, c.origin - glm::vec3(0.6f, 1.0f, 0.6f), c.origin + glm::vec3(0.6f), kInvalidBodyId,
                              *candidates);
        tester.collide(physics, *candidates, c, hit);
        benchmark::DoNotOptimize(hit);
    }
    const double castUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kReference;
    start = std::chrono::steady_clock::now();
    for (int k = 0; k < kReference; ++k) {
        referenceWheelSweep(physics, casts[size_t(k) % casts.size()], kCarWheelFraction, hit);
        benchmark::DoNotOptimize(hit);
    }
    const double sweepUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kReference;
    state.counters["cast_us"] = castUs;
    state.counters["sweep_us"] = sweepUs;
    state.counters["ratio"] = castUs / sweepUs;
    state.counters["hits"] = hits;
    deleteWheelCandidates(candidates);
    physics.shutdown();
}

struct Fleet {
    Physics physics;
    std::vector<BodyId> bodies;
    std::vector<VehicleId> vehicles;
};

void addFleet(Fleet& fleet, bool wheels) {
    Physics& physics = fleet.physics;
    physics.init();
    addHill(physics);
    for (int i = 0; i < 25; ++i) {
        const bool tank = i == 24;
        const bool bike = !tank && i % 6 == 5;
        const int type = i % 5;
        const float x = -24.0f + 8.0f * float(i % 7);
        const float z = -20.0f + 10.0f * float(i / 7);
        BodySpec spec;
        spec.position = glm::vec3(x, hillHeight(x, z) + 1.2f, z);
        spec.friction = 0.5f;
        VehicleSpec vehicle;
        std::unique_ptr<WheelTester> tester;
        if (tank) {
            spec.shape = makeOffsetBodyShape(tankBodyBoxes(), {0.0f, -0.45f, 0.0f});
            spec.mass = 9000.0f;
            vehicle = tankVehicleSpec();
            tester = std::make_unique<CylinderWheelTester>(kTankWheelFraction);
        } else if (bike) {
            spec.shape = makeOffsetBodyShape(motorbikeBodyBoxes(), {0.0f, -0.21f, -0.08f});
            spec.mass = 260.0f;
            vehicle = motorbikeVehicleSpec();
            tester = std::make_unique<VoxelWheelTester>(kMotorbikeWheelFraction);
        } else {
            spec.shape = type == kJeep ? makeOffsetBodyShape(jeepBodyBoxes(), {0.0f, -0.55f, 0.0f})
                                       : makeCarBodyShape(carBodyBoxes(type, true), carCentreOfMass(type));
            spec.mass = carType(type).mass;
            vehicle = carVehicleSpec(type);
            tester = std::make_unique<VoxelWheelTester>(kCarWheelFraction);
        }
        const BodyId body = physics.createBody(spec);
        fleet.bodies.push_back(body);
        physics.setLinearVelocity(body, glm::vec3(0.0f, 0.0f, 13.9f));  // 50 km/h along +z
        physics.setSleepAllowed(body, false);
        if (wheels) {
            const VehicleId id = physics.addVehicle(body, vehicle, std::move(tester));
            physics.setDriverInput(id, DriverInput{0.6f, 0.0f, 0.0f, 0.0f});
            fleet.vehicles.push_back(id);
        }
    }
    for (int i = 0; i < 30; ++i) physics.step(kStep);
}

void BM_VehicleStep(benchmark::State& state) {
    double bareUs = 0.0;
    {
        Fleet bare;
        addFleet(bare, false);
        constexpr int kBareSteps = 120;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBareSteps; ++i) bare.physics.step(kStep);
        bareUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kBareSteps;
        bare.physics.shutdown();
    }

    auto fleet = std::make_unique<Fleet>();
    addFleet(*fleet, true);
    int steps = 0;
    double wheeledUs = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        fleet->physics.step(kStep);
        wheeledUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        if (++steps % 120 == 0) {
            // Keep them on the hill: back to the start line at speed.
            state.PauseTiming();
            fleet->physics.shutdown();
            fleet = std::make_unique<Fleet>();
            addFleet(*fleet, true);
            state.ResumeTiming();
        }
    }
    state.counters["bare_us"] = bareUs;
    state.counters["ratio"] = steps > 0 ? wheeledUs / steps / bareUs : 0.0;
    fleet->physics.shutdown();
}

}  // namespace

BENCHMARK(BM_WheelCast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VehicleStep)->Unit(benchmark::kMicrosecond);
