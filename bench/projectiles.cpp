// The projectile step of one sub-step on the flat test map, with 50 projectiles
// of mixed kinds and 8 ignited rockets in level flight 60 m up, none of them
// hitting anything during the measured step:
//
//   BM_ProjectileStep/0 the phases of `World::stepProjectiles` once (grenade
//                       phase empty, rockets, the list, no pending explosions).
//   BM_BareRays/0       the same 58 `Physics::rayCast` calls of the same lengths
//                       from the same points: the baseline.
//
// Target: the step at most twice the baseline and under 0.2 ms.
//
// /1 and /2 split both into the projectile list with its 50 rays and the
// rockets with their 8. Each ignited rocket leaves a smoke puff every 0.12 m
// (about 14 a sub-step at 100 m/s, each with a grey, two random directions, a
// size and a life) and two flames, so the rockets' share is mostly their
// trails, drawn from the looks-only source (voxel/FxRandom.h).
//
// The trails set the rockets' floor: about 116 particles a sub-step (100 puffs
// and 16 flames for these 8 rockets), each some 25-30 ns of work (five draws,
// two of them directions, and one 64-byte record), against 8 rays of about
// 25 ns. So /2 stays near 15-20x its rays; twice the rays would leave time for
// fewer than one particle per rocket.
#include <benchmark/benchmark.h>

#include <chrono>

#include "render/Renderer.h"
#include "support/timing.h"
#include "world/World.h"

namespace {

constexpr int kProjectiles = 50, kRockets = 8;

struct Flight {
    std::vector<Projectile> projectiles;
    std::vector<World::Rocket> rockets;
};

Flight makeFlight(const glm::vec3& centre) {
    Flight f;
    for (int i = 0; i < kProjectiles; ++i) {
        Projectile p;
        // Every kind but acid spit, which would also test the player's capsule.
        p.kind = i % 10 == ProjectileKind::AcidSpit ? ProjectileKind::Bolt : i % 10;
        p.position = centre + glm::vec3(-20.0f + 0.8f * float(i), 60.0f, -10.0f);
        p.velocity = glm::vec3(0.0f, 2.0f, -20.0f - float(i % 7) * 8.0f);
        p.life = 5.0f;
        f.projectiles.push_back(p);
    }
    for (int i = 0; i < kRockets; ++i) {
        World::Rocket r;
        r.position = centre + glm::vec3(-10.0f + 2.5f * float(i), 60.0f, 10.0f);
        r.velocity = glm::vec3(0.0f, 0.0f, -100.0f);
        r.age = 1.0f;
        r.ignited = true;
        r.javelin = i % 2 == 1;
        f.rockets.push_back(r);
    }
    return f;
}

struct Scene {
    Renderer renderer;
    World world;
    Flight flight;
    Scene() {
        world.scenario.mapKind = 2;
        world.init(renderer);
        for (int i = 0; i < 30; ++i) world.tick(kStep, PlayerInput{});
        flight = makeFlight(world.playerPosition());
    }
    ~Scene() { world.shutdown(); }
};

// Which phases and rays: 0 everything, 1 the projectile list, 2 the rockets.
enum Part { kAll = 0, kList = 1, kRocketsOnly = 2 };

void BM_ProjectileStep(benchmark::State& state) {
    Scene scene;
    World& world = scene.world;
    const auto part = Part(state.range(0));
    for (auto _ : state) {
        world.weaponSide.projectiles = scene.flight.projectiles;
        world.rocketSide.rockets = scene.flight.rockets;
        world.particles.clear();
        const auto start = Clock::now();
        // The projectile step's phases as `stepProjectiles` runs them (the spears
        // and sling stones between the rockets and the list have none in flight).
        if (part == kAll) world.stepGrenades(kStep);
        if (part != kList) world.updateRockets(kStep);
        if (part != kRocketsOnly) world.stepProjectileList(kStep);
        if (part == kAll) world.runPendingExplosions(kStep);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (world.weaponSide.projectiles.size() != size_t(kProjectiles) || world.rocketSide.rockets.size() != size_t(kRockets))
            state.SkipWithError("something hit during the measured step");
    }
}
BENCHMARK(BM_ProjectileStep)->Arg(kAll)->Arg(kList)->Arg(kRocketsOnly)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_BareRays(benchmark::State& state) {
    Scene scene;
    World& world = scene.world;
    const auto part = Part(state.range(0));
    std::vector<std::pair<glm::vec3, glm::vec3>> rays;  // origin and step
    if (part != kRocketsOnly)
        for (const Projectile& p : scene.flight.projectiles) rays.emplace_back(p.position, p.velocity * kStep);
    if (part != kList)
        for (const World::Rocket& r : scene.flight.rockets) rays.emplace_back(r.position, r.velocity * kStep);
    int hits = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const auto& [origin, step] : rays) {
            IgnoreBodiesFilter filter;
            RayHit hit;
            const float length = glm::length(step);
            hits += world.physics.rayCast(origin, step / length, length, hit, filter, RayMask::Gameplay) ? 1 : 0;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_BareRays)->Arg(kAll)->Arg(kList)->Arg(kRocketsOnly)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
