// The seaplane's costs, in one run so the ratio holds on one machine.
//
//   BM_SeaplaneSubStep     one `stepPlaneForces` sub-step of a plane flying at
//                          40 m/s, 15 m over the open sea (ten float samples,
//                          the flight model, the steering, five probe rays),
//                          timed apart from the physics step of the same scene
//                          ("physics_ms", `Physics::step(1/60)`).
//                          Target: at most 25 µs per plane and sub-step.
//   BM_FlightModelStep     `FlightModel::step` alone, cruising with the engine
//                          running. Target: at least 4 million steps a second.
//   BM_SeaplaneModelBuild  the hull's voxel model and its mesh.
//                          Target: under 15 ms.
//   BM_FlownPlaneFrame     the flown plane's frame work in settled flight:
//                          `flyPlane` with its loops and lamps, and the part
//                          boxes seen from the cockpit (all of one plane's,
//                          some 60), beside filling as many box instances from
//                          ready matrices ("baseline_us"); each side the
//                          fastest of 25 chunks of 2,000 frames, taking turns.
//                          Target: at most 3x the baseline and under 30 µs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "aircraft/FlightModel.h"
#include "aircraft/Seaplane.h"
#include "aircraft/SeaplaneModel.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/VoxelModel.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr float kSea = 420.0f;
constexpr int kMeasured = 240;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void startEngine(FlightModel& model) {
    model.engineState = FlightModel::EngineState::Running;
    model.oilTemperature = 80.0f;
    model.rpm = 2000.0f;
    for (CockpitControl c : {CockpitControl::Master, CockpitControl::FuelSelector, CockpitControl::Mixture})
        model.control(c) = 1;
    model.control(CockpitControl::Magnetos) = 3;
}

// A World on open sea with a seaplane at rest 200 m out, its engine running.
Seaplane* seaWithRunningPlane(World& world, Renderer& renderer) {
    world.scenario.mapKind = 2;
    world.init(renderer);
    world.water.setupOpenSea(kSea, 430.0f, 0.0f, 0.0f);
    Seaplane* plane = spawnPlane(world, 0, glm::vec3(0.0f, 0.0f, -200.0f), 0.0f);
    startEngine(plane->model);
    return plane;
}

void BM_SeaplaneSubStep(benchmark::State& state) {
    Renderer renderer;
    World world;
    Seaplane* plane = seaWithRunningPlane(world, renderer);
    setPlaneTestControls(world, 0, 0.7f, 0.0f, glm::vec3(0.0f, 0.0f, 1.0f), true, false);

    for (auto _ : state) {
        placePlane(world, 0, glm::vec3(0.0f, kSea + 17.0f, -200.0f), glm::vec3(0.0f, 0.0f, 40.0f), 0.0f);
        double planes = 0.0, physics = 0.0;
        for (int t = 0; t < kMeasured; ++t) {
            const Clock::time_point start = Clock::now();
            stepPlaneForces(world, kStep);
            planes += millisecondsSince(start);
            const Clock::time_point stepStart = Clock::now();
            world.physics.step(kStep);
            physics += millisecondsSince(stepStart);
            world.time.clock += kStep;
        }
        planes /= kMeasured;
        physics /= kMeasured;
        state.SetIterationTime(planes / 1000.0);
        state.counters["us_per_substep"] = planes * 1000.0;
        state.counters["physics_ms"] = physics;
        state.counters["wrecked"] = plane->wrecked;
    }
    world.shutdown();
}

void BM_FlightModelStep(benchmark::State& state) {
    FlightModel model(aircraftType(0));
    startEngine(model);
    FlightEvents events;
    const FlightControls controls{0.7f, 0};
    AirData air{0.3f, -1.5f, 45.0f, 150.0f, 0.0f};
    for (auto _ : state) {
        air.forward = 45.0f + 0.001f * float(state.iterations() & 1023);
        model.step(events, kStep, controls, air);
        benchmark::DoNotOptimize(model.aeroForce);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SeaplaneModelBuild(benchmark::State& state) {
    VoxelModel model;
    MeshData mesh;
    for (auto _ : state) {
        buildSeaplaneModel(model, aircraftType(0));
        model.buildMesh(mesh);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
}

// The flown plane's frames and the baseline's fills are timed the same way:
// in chunks of many frames, the two sides' chunks taking turns, and each side
// read from its fastest chunk. A chunk the machine interrupts (another program,
// the timer's tick) carries the interruption whole, so a single chunk per side
// reads whichever side was unlucky; the fastest of many reads the work.
constexpr int kChunkFrames = 2000;
constexpr int kChunks = 25;

void BM_FlownPlaneFrame(benchmark::State& state) {
    Renderer renderer;
    World world;
    const Seaplane* plane = seaWithRunningPlane(world, renderer);
    placePlane(world, 0, glm::vec3(0.0f, kSea + 60.0f, -200.0f), glm::vec3(0.0f, 0.0f, 40.0f), 0.0f);
    enterPlane(world, 0);
    PlayerInput input;
    input.moveZ = 0.5f;
    // The eye in the cockpit, so its switches, levers, gauges and lamps are drawn.
    glm::vec3 eye(0.0f);
    planeCockpitPoint(world, eye);
    std::vector<ModelInstance> baseline;
    std::vector<glm::mat4> ready;
    int frameCount = 0;
    auto frames = [&](int n) {
        for (int t = 0; t < n; ++t, ++frameCount) {
            // The mouse sweeps the aim to and fro inside the cone, two seconds each way.
            input.lookDx = (frameCount / 120) % 2 == 0 ? 3.0f : -3.0f;
            world.effects.frameLights.clear();  // as every frame update does before the features add theirs
            flyPlane(world, kStep, input);
            buildPlaneParts(world, eye);
        }
    };
    // Settled flight first: the throttle at its stop and the eye's slide from
    // boarding eased away, as in any flight past its first seconds.
    frames(20 * 60);

    for (auto _ : state) {
        double frame = 1e30, drawing = 1e30, fill = 1e30;
        for (int chunk = 0; chunk < kChunks; ++chunk) {
            Clock::time_point start = Clock::now();
            frames(kChunkFrames);
            frame = std::min(frame, millisecondsSince(start) / kChunkFrames);

            start = Clock::now();
            for (int t = 0; t < kChunkFrames; ++t) buildPlaneParts(world, eye);
            drawing = std::min(drawing, millisecondsSince(start) / kChunkFrames);

            const std::vector<ModelInstance>& parts = planeState(world).parts;
            ready.clear();
            for (const ModelInstance& part : parts) ready.push_back(part.model);
            start = Clock::now();
            for (int t = 0; t < kChunkFrames; ++t) {
                baseline.clear();
                for (const glm::mat4& m : ready) baseline.push_back({m, glm::vec4(1.0f)});
                benchmark::DoNotOptimize(baseline.data());
                benchmark::ClobberMemory();
            }
            fill = std::min(fill, millisecondsSince(start) / kChunkFrames);
        }
        if (!plane->drawnParts.key.cockpit) state.SkipWithError("the cockpit is not drawn");
        state.SetIterationTime(frame / 1000.0);
        state.counters["parts_us"] = drawing * 1000.0;
        state.counters["us_per_frame"] = frame * 1000.0;
        state.counters["baseline_us"] = fill * 1000.0;
        state.counters["ratio"] = fill > 0.0 ? frame / fill : 0.0;
        state.counters["boxes"] = double(planeState(world).parts.size());
    }
    world.shutdown();
}

}  // namespace

BENCHMARK(BM_FlownPlaneFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeaplaneSubStep)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlightModelStep);
BENCHMARK(BM_SeaplaneModelBuild)->Unit(benchmark::kMillisecond);
