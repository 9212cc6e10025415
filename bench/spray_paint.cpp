// Spray paint: one frame of spraying (40 paint rays) at a concrete wall with the
// ring of 60,000 paint tiles full, the CPU side of the spray step plus the
// instance refresh, beside the same 40 bare ray casts timed in the same run
// ("rays_us", and "ratio" = frame / bare casts). Headless: nothing reaches a GPU.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Random.h"
#include "weapons/SprayPaint.h"
#include "world/World.h"

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Scene {
    Renderer renderer;  // no GL context
    World world;
    glm::vec3 wallPoint{0.0f};

    Scene() {
        world.scenario.mapKind = 2;
        world.init(renderer);
        const glm::vec3 p = world.playerPosition();
        // A concrete wall 1.6 m ahead across the view (-z).
        BodySpec spec;
        spec.halfExtents = glm::vec3(2.0f, 1.3f, 0.15f);
        spec.position = p + glm::vec3(0.0f, 1.3f, -1.75f);
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        world.physics.createBody(spec);
        wallPoint = p + glm::vec3(0.0f, 1.5f, -1.6f);
        world.lookAtPoint(wallPoint);
        // Fill the ring: 60,000 tiles on a far floor.
        for (int i = 0; world.spray.instances.size() < size_t(kPaintInstanceLimit); ++i)
            world.sprayTerrain(glm::vec3(float(i % 400) * 0.02f + 50.0f, 0.0f, float(i / 400) * 0.02f + 50.0f),
                               glm::vec3(0.0f, 1.0f, 0.0f), sprayColor(i));
        world.weapons.weaponId = 26;
        world.spray.equipped = true;
        world.spray.shakeTime = -1.0f;
    }
};

void BM_SprayFrame(benchmark::State& state) {
    Scene scene;
    World& world = scene.world;
    PlayerInput input;
    input.fireHeld = true;
    const float dt = 40.0f / 700.0f;  // exactly 40 rays a frame
    const glm::vec3 eye = world.eyePosition(), f = world.viewDirection();
    double frame = 0.0, rays = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        world.spray.shotCarry = 0.0f;
        world.updateSprayPaint(dt, input);
        world.spray.dirty = false;  // the upload is the GPU's; the CPU side ends here
        const auto t1 = Clock::now();
        RayHit hit;
        int hits = 0;
        for (int i = 0; i < 40; ++i) {
            const glm::vec3 d = glm::normalize(f + 0.03f * randomUnitVector());
            hits += world.physics.rayCast(eye, d, 3.2f, hit, BodyFilter{}, RayMask::Everything) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
        const auto t2 = Clock::now();
        frame += seconds(t0, t1);
        rays += seconds(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["frame_us"] = frame / n * 1e6;
    state.counters["rays_us"] = rays / n * 1e6;
    state.counters["ratio"] = rays > 0.0 ? frame / rays : 0.0;
    world.shutdown();
}

}  // namespace

BENCHMARK(BM_SprayFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);
