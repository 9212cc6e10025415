// Particle system benchmarks on the hills terrain at gore level 2:
//   - one update of a full budget (12,000 particles in bursts, 1,000 of them
//     embers, and 900 resting debris chunks), with a plain loop that only applies
//     gravity and drag to the same records and integrates them, timed in the same
//     run ("plain_us", and "ratio" = update / plain loop);
//   - the CPU side of the instance upload for that budget with a dirty ring of
//     8,000 stains (headless: the records are built, nothing goes to a GPU);
//   - one physics step with 1,440 resting chunks (the gore level 3 budget), which
//     must have fallen asleep ("awake" counts the ones that did not).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "destruction/ParticleSystem.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "terrain/Terrain.h"
#include "voxel/Random.h"
#include "world/Physics.h"
#include "world/WorldRules.h"

namespace {

constexpr int32_t kHillsSeed = 4242;


double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The hills with their chunk bodies, and a particle system on them at a gore level.
struct Scene {
    Physics physics;
    Terrain terrain;
    Renderer renderer;  // no GL: nothing is uploaded
    ParticleSystem ps;

    explicit Scene(int gore) {
        physics.init();
        terrain.uploadMeshes = false;
        terrain.generateHills(kHillsSeed);
        terrain.rebuildAllChunks(physics);
        ps.init(renderer, physics);
        ps.terrain = &terrain;
        const GoreBudget budget = goreBudget(gore);
        ps.particleCap = budget.particleCap;
        ps.debrisCap = budget.debrisCap;
        ps.stainCap = budget.stainCap;
        rng() = 0xBE7Cu;
    }
    ~Scene() {
        ps.reset();
        terrain.clearChunks(physics);
        physics.shutdown();
    }

    float ground(float x, float z) const { return terrain.heightAt(x, z); }

    // `count` chunks, a third of them flesh, dropped onto a grid and left to settle.
    void restingChunks(int count) {
        const int side = 40;
        for (int i = 0; i < count; ++i) {
            const float x = -10.0f + 0.5f * float(i % side);
            const float z = -10.0f + 0.5f * float(i / side);
            ps.spawnDebris({x, ground(x, z) + 0.15f, z}, glm::vec3(0.0f), glm::vec3(0.5f, 0.45f, 0.4f),
                           0.03f + 0.03f * rngFloat(rng()), i % 3 == 0);
        }
        for (int i = 0; i < 900; ++i) {  // 15 s
            physics.step(kStep);
            ps.update(kStep, {});
        }
    }

    int awakeChunks() const {
        int awake = 0;
        for (const std::unique_ptr<DebrisChunk>& chunk : ps.debris) awake += physics.isActive(chunk->bodyId) ? 1 : 0;
        return awake;
    }

    // 11,000 particles in bursts of blood, dust and smoke over the ground around
    // the origin, and 1,000 embers over 20 fires, all in the air.
    void fullBudget() {
        uint64_t& state = rng();
        for (int burst = 0; burst < 110; ++burst) {
            const float x = rngRange(state, -20.0f, 20.0f), z = rngRange(state, -20.0f, 20.0f);
            const glm::vec3 at(x, ground(x, z) + rngRange(state, 1.0f, 3.0f), z);
            const int kind = burst % 3;
            for (int i = 0; i < 100; ++i) {
                const glm::vec3 v = randomUnitVector(state) * rngRange(state, 0.5f, 4.0f) + glm::vec3(0.0f, 1.5f, 0.0f);
                if (kind == 0) {
                    ps.spawnParticle(at, v, randomBloodColor(), rngRange(state, 0.012f, 0.03f), true, 1.0f, false, 0.0f);
                } else if (kind == 1) {
                    ps.spawnParticle(at, v, glm::vec3(0.5f, 0.45f, 0.4f), 0.03f, false, 1.0f, false, 0.0f);
                } else {
                    ps.spawnParticle(at, 0.2f * v, glm::vec3(0.6f), 0.15f, false, -0.02f, false, 3.0f);
                }
            }
        }
        for (int fire = 0; fire < 20; ++fire) {  // embers rise from fires, 50 each
            const float x = rngRange(state, -15.0f, 15.0f), z = rngRange(state, -15.0f, 15.0f);
            for (int i = 0; i < 50; ++i) {
                const glm::vec3 at(x + rngRange(state, -0.5f, 0.5f), ground(x, z) + rngRange(state, 0.3f, 2.0f),
                                   z + rngRange(state, -0.5f, 0.5f));
                ps.spawnEmber(at, glm::vec3(0.0f, 0.5f, 0.0f), 0.04f, rngRange(state, 1.0f, 3.0f));
            }
        }
    }
};

// Gravity and drag, then the step: the least a particle update can do.
void plainLoop(std::vector<Particle>& particles, float dt) {
    for (Particle& p : particles) {
        p.velocity.y += -9.81f * p.gravityFactor * dt;
        p.velocity *= 1.0f - 0.4f * dt;
        p.position += p.velocity * dt;
    }
}

void BM_ParticleUpdateFullBudget(benchmark::State& state) {
    Scene scene(2);
    scene.restingChunks(900);
    scene.fullBudget();
    ParticleSystem& ps = scene.ps;
    const std::vector<Particle> start = ps.particles;
    const int embers = ps.liveEmbers;
    std::vector<Particle> plain;
    double updateTime = 0.0, plainTime = 0.0;
    for (auto _ : state) {
        ps.particles = start;  // the same full budget every time
        ps.liveEmbers = embers;
        ps.bloodLandings.clear();  // as the blood pools drain them every frame
        const Clock::time_point t0 = Clock::now();
        ps.update(kStep, {});
        const Clock::time_point t1 = Clock::now();
        benchmark::ClobberMemory();

        plain = start;
        const Clock::time_point t2 = Clock::now();
        plainLoop(plain, kStep);
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
        const Clock::time_point t3 = Clock::now();

        updateTime += seconds(t0, t1);
        plainTime += seconds(t2, t3);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["particles"] = double(start.size());
    state.counters["chunks"] = double(ps.debrisCubeCount());
    state.counters["plain_us"] = plainTime / double(state.iterations()) * 1e6;
    state.counters["ratio"] = plainTime > 0.0 ? updateTime / plainTime : 0.0;
}
BENCHMARK(BM_ParticleUpdateFullBudget)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_UploadInstancesDirtyStains(benchmark::State& state) {
    Scene scene(2);
    scene.restingChunks(900);
    scene.fullBudget();
    ParticleSystem& ps = scene.ps;
    for (int i = 0; i < 8000; ++i) {
        const float x = rngRange(rng(), -20.0f, 20.0f), z = rngRange(rng(), -20.0f, 20.0f);
        ps.addSplat({x, scene.ground(x, z), z}, {0.0f, 1.0f, 0.0f}, 0.1f);
    }
    for (int i = 0; i < 40; ++i) ps.addShotStreak({0.0f, 2.0f, 0.0f}, {float(i), 1.0f, 30.0f});
    for (auto _ : state) {
        ps.stainsDirty = true;
        ps.uploadInstances();
        benchmark::DoNotOptimize(ps.scratch.data());
    }
    state.counters["particles"] = double(ps.particleCount());
    state.counters["stains"] = double(ps.stains.size());
}
BENCHMARK(BM_UploadInstancesDirtyStains)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepRestingChunks(benchmark::State& state) {
    Scene scene(3);
    scene.restingChunks(1440);
    for (auto _ : state) scene.physics.step(kStep);
    state.counters["chunks"] = double(scene.ps.debrisCubeCount());
    state.counters["awake"] = double(scene.awakeChunks());
}
BENCHMARK(BM_PhysicsStepRestingChunks)->Unit(benchmark::kMicrosecond);

}  // namespace
