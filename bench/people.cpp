// People benchmarks, in one run so the ratios hold on one machine:
//
//   BM_RawBulletRagdolls/50     the baseline straight on the library: 50 ragdolls
//                               of the skeleton's boxes and masses, 13 cone-twist
//                               joints each, no motors, on a ground box; the mean
//                               step(1/60) over 10 s of falling and settling.
//   BM_WorldTickPeopleDown/50   a headless World (map kind 2) with 50 people
//                               knocked down: the mean World::tick from 2 s after
//                               the fall (2 s of lying under their motors).
//   BM_WorldTickPeopleStanding/50  the same 50 people standing.
//   BM_RawBulletRagdolls/100    the baseline with 100 ragdolls.
//   BM_WorldTickCrowd/100       a headless World on the hills with 70 civilians
//                               wandering and 30 zombies chasing the player: the
//                               mean World::tick from 3 s on; the counter
//                               "us_per_person" is stepPeople's share per person.
//   BM_WorldTickWounded/40      40 standing people, each just hit in the chest
//                               and a shin: bleeding, limping, pressing the
//                               wound, hunched, wound timers running; the mean
//                               World::tick over the 2 s after the hits.
//   BM_WorldTickUnhurt/40       the same 40 without the hits.
//   BM_WorldTickBalancers/10    ten stand-alone balancing figures standing 1 s,
//                               then pushed 0.8 m/s: the mean World::tick over
//                               the 2 s after the push.
//   BM_WorldTickStumbling/20    twenty people shoved 0.8 m/s onto borrowed
//                               balancers: the mean World::tick over 2 s.
//   BM_WorldTickCorpses/30      a headless World with 30 corpses (the corpse
//                               limit) lying still, 3 m apart: the mean World::tick over
//                               2 s from 3 s after their deaths (the clock is
//                               moved with the ticks, as the frame update does).
//   BM_WorldTickCorpsesAwake/30 the same 30 bodies woken every sub-step.
//   BM_BuildAbomination         the boss's body for one seed: the model, its
//                               registered object with the collision shape, and
//                               its mesh triangles.
//   BM_WorldTickHostiles/30     a headless World on the urban block with 30 armed
//                               hostiles kept alerted toward the player: they
//                               search cover over the map's boxes, skirmish and
//                               peek; the mean World::tick over 5 s after 2 s; the
//                               counter "findCover_us" is one cover search's mean;
//                               "debris", "casings" and "bodies" are the physical
//                               chunks, spent casings and all bodies at the end,
//                               "debris_awake" and "casings_awake" those the step
//                               still moves.
//   BM_WorldTickHostilesHoldingFire/30  the same hostiles with the trigger held
//                               and no grenades: cover, skirmish and peek without
//                               the bodies that shots and blasts leave behind.
//   BM_WorldTickUrbanCivilians/30  the same map with 30 unarmed civilians wandering.
//
// Targets: lying at most twice the baseline, standing at most half of it; the
// crowd at most the baseline of 100 ragdolls, stepPeople at most 15 us a person;
// the wounded at most 1.2 times the unhurt; the figures and the stumbling
// people each at most three times the raw baseline of as many ragdolls (16
// solver iterations on every joint, motor rows, support forces and two
// measures per step); corpses at rest at most 0.15 times the awake ones; the
// hostiles at most 1.5 times the civilians (the run holding fire shows their
// own share apart from what their shots leave in the physics world).
// This file includes the library for the baseline only.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "people/BodyHit.h"
#include "people/Undead.h"
#include "render/Renderer.h"
#include "people/balancer/Balancer.h"
#include "support/timing.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

#include "support/raw_ragdolls.h"

namespace {

// Where person i of n stands: rows of ten, 1.6 m apart, in front of the player.

void BM_RawBulletRagdolls(benchmark::State& state) {
    constexpr int kSteps = 600;  // 10 s
    for (auto _ : state) {
        bench::RawScene scene(int(state.range(0)));
        const auto start = Clock::now();
        for (int i = 0; i < kSteps; ++i) scene.world.stepSimulation(kStep, 0, kStep);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kSteps);
    }
}

// ---------------------------------------------------------------------------
// The World with its people
// ---------------------------------------------------------------------------
void spawnCrowd(World& world, int count) {
    for (int i = 0; i < count; ++i) world.spawnPerson(false, bench::crowdPoint(i), i % 3 == 1, 0, -1);
}

// A headless World on the test map: each iteration `setUp` places the bodies,
// `warm` ticks pass, `before` acts, and the mean World::tick over `measured`
// ticks is the time; `after` may add counters.
template <typename SetUp, typename Before, typename After>
void measureWorldTicks(benchmark::State& state, int warm, int measured, SetUp setUp, Before before, After after) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    const PlayerInput input;
    for (auto _ : state) {
        world.resetLevel();
        setUp(world, int(state.range(0)));
        for (int i = 0; i < warm; ++i) world.tick(kStep, input);
        before(world);
        const auto start = Clock::now();
        for (int i = 0; i < measured; ++i) world.tick(kStep, input);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / measured);
        after(world);
    }
    world.shutdown();
}

enum class CrowdState { Standing, KnockedDown, Wounded };

// A wound that leaves the person up: a chest hit (bleeding, a pressed wound, a
// hunch) and a shin hit (a limp, a sag, the leg's timer).
void woundLightly(World& world, Person& p) {
    BodyHit chest;
    chest.part = PartChest;
    chest.tissueVoxels = 6;
    chest.localPoint = glm::vec3(0.03f, 0.0f, 0.05f);
    p.applyHit(world, chest);
    BodyHit shin;
    shin.part = PartLeftShin;
    shin.tissueVoxels = 2;
    p.applyHit(world, shin);
}

void runWorldTicks(benchmark::State& state, CrowdState crowd) {
    // 2 s measured after 2 s: the fallen are still down (stun 3 fades in 6 s).
    measureWorldTicks(
        state, 120, 120,
        [crowd](World& world, int n) {
            spawnCrowd(world, n);
            if (crowd == CrowdState::KnockedDown) {
                for (const PersonPtr& p : world.people.list) p->addStun(world, 3.0f);
            }
        },
        [crowd](World& world) {
            if (crowd != CrowdState::Wounded) return;
            for (const PersonPtr& p : world.people.list) woundLightly(world, *p);
        },
        [&state](World& world) {
            int down = 0;
            for (const PersonPtr& p : world.people.list) down += p->posture == PostureDown ? 1 : 0;
            state.counters["down"] = down;
        });
}

// Balancing bodies stand 1 s, are pushed 0.8 m/s, and 2 s are measured.
void BM_WorldTickBalancers(benchmark::State& state) {
    measureWorldTicks(
        state, 60, 120, [](World& world, int n) { for (int i = 0; i < n; ++i) world.spawnBalancer(bench::crowdPoint(i), 0.0f); },
        [](World& world) {
            for (BalancerPtr& figure : world.balancers.list) figure->push(world, glm::vec3(0.8f, 0.0f, 0.0f), false);
        },
        [](World&) {});
}

void BM_WorldTickStumbling(benchmark::State& state) {
    int shoved = 0;
    measureWorldTicks(
        state, 60, 120, [](World& world, int n) { for (int i = 0; i < n; ++i) world.spawnPersonAs(bench::crowdPoint(i), 0); },
        [&shoved](World& world) {
            shoved = 0;
            for (const PersonPtr& p : world.people.list) {
                p->dropWeapon(world);
                shoved += p->shove(world, glm::vec3(0.8f, 0.0f, 0.0f)) ? 1 : 0;
            }
        },
        [&](World&) { state.counters["shoved"] = shoved; });
}

void BM_WorldTickPeopleDown(benchmark::State& state) { runWorldTicks(state, CrowdState::KnockedDown); }
void BM_WorldTickWounded(benchmark::State& state) { runWorldTicks(state, CrowdState::Wounded); }
void BM_WorldTickUnhurt(benchmark::State& state) { runWorldTicks(state, CrowdState::Standing); }

void BM_WorldTickCrowd(benchmark::State& state) {
    constexpr int kWarmUp = 180;    // 3 s
    constexpr int kMeasured = 300;  // 5 s
    const int count = int(state.range(0));
    Renderer renderer;
    World world;
    world.scenario.mapKind = 0;  // the hills
    world.init(renderer);
    const PlayerInput input;
    for (auto _ : state) {
        world.resetLevel();
        world.removeAllPeople();
        const int zombies = count * 3 / 10;
        for (int i = 0; i < count - zombies; ++i) world.spawnPerson(false, std::nullopt, false, 0, 0);
        for (int i = 0; i < zombies; ++i) world.spawnPerson(true, std::nullopt, false, 0, -1);
        for (int i = 0; i < kWarmUp; ++i) world.tick(kStep, input);
        world.selfTest.peopleUpdateMs = 0.0;
        world.selfTest.peopleUpdateSteps = 0;
        const auto start = Clock::now();
        for (int i = 0; i < kMeasured; ++i) world.tick(kStep, input);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kMeasured);
        state.counters["us_per_person"] =
            1000.0 * world.selfTest.peopleUpdateMs / std::max(world.selfTest.peopleUpdateSteps, 1) / count;
        int upright = 0;
        for (const PersonPtr& p : world.people.list) upright += p->posture == PostureUpright ? 1 : 0;
        state.counters["upright"] = upright;
    }
    world.shutdown();
}
void BM_WorldTickPeopleStanding(benchmark::State& state) { runWorldTicks(state, CrowdState::Standing); }

// Corpses 3 s after death, left to rest or woken before every sub-step.
void runCorpseTicks(benchmark::State& state, bool keepAwake) {
    constexpr int kSettle = 180;    // 3 s: the dying motors are slack after 1.6 s
    constexpr int kMeasured = 120;  // 2 s
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    const PlayerInput input;
    for (auto _ : state) {
        world.resetLevel();
        // 3 m apart, so no corpse falls across another: a pile keeps sliding
        // for seconds and is not a body at rest.
        for (int i = 0; i < int(state.range(0)); ++i) {
            const glm::vec3 at(-9.0f + 3.0f * float(i % 7), 0.0f, -4.0f - 3.0f * float(i / 7));
            world.spawnPerson(false, at, false, 0, -1);
        }
        for (const PersonPtr& p : world.people.list) p->die(world);
        for (int i = 0; i < kSettle; ++i) {
            world.time.clock += kStep;
            world.tick(kStep, input);
        }
        const auto start = Clock::now();
        for (int i = 0; i < kMeasured; ++i) {
            world.time.clock += kStep;
            if (keepAwake) {
                for (const PersonPtr& p : world.people.list)
                    for (VoxelObject* part : p->parts)
                        if (part != nullptr) world.physics.activate(part->body);
            }
            world.tick(kStep, input);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kMeasured);
        int awake = 0;
        for (const PersonPtr& p : world.people.list)
            for (VoxelObject* part : p->parts)
                if (part != nullptr && world.physics.isActive(part->body)) ++awake;
        state.counters["awake_parts"] = awake;
    }
    world.shutdown();
}
void BM_WorldTickCorpses(benchmark::State& state) { runCorpseTicks(state, false); }
void BM_WorldTickCorpsesAwake(benchmark::State& state) { runCorpseTicks(state, true); }

void BM_BuildAbomination(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    MeshData mesh;
    for (auto _ : state) {
        world.resetBoss();
        const auto start = Clock::now();
        VoxelObjectPtr object = makeVoxelObject();
        buildAbominationModel(object->model, 4242);
        BodySpec spec;
        spec.halfExtents = glm::vec3(1.04f, 1.36f, 0.72f);
        spec.position = glm::vec3(0.0f, 3.0f, -10.0f);
        spec.mass = 800.0f;
        VoxelObject* body = world.addObject(std::move(object), spec);
        body->model.buildMesh(mesh);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["triangles"] = double(mesh.indices.size() / 3);
        world.destroyObject(body);
        world.purgeRemovedObjects();
    }
    world.shutdown();
}

// The urban block with `count` people: armed hostiles kept alerted toward the
// player (searching cover over the map's boxes, skirmishing and peeking), or
// unarmed civilians wandering. The hostiles' run also times findCover alone.
enum class UrbanCrowd { Civilians, Hostiles, HostilesHoldingFire };

void runUrbanBlock(benchmark::State& state, UrbanCrowd crowd) {
    const bool hostiles = crowd != UrbanCrowd::Civilians;
    const bool holdFire = crowd == UrbanCrowd::HostilesHoldingFire;
    constexpr int kWarmUp = 120;
    constexpr int kMeasured = 300;
    const int count = int(state.range(0));
    Renderer renderer;
    World world;
    world.scenario.mapKind = 10;
    world.init(renderer);
    world.selfTest.playerInvulnerable = true;
    const PlayerInput input;
    auto keepAlerted = [&] {
        if (!hostiles) return;
        for (const PersonPtr& p : world.people.list) {
            p->calmUntilAlerted = false;
            p->alertTime = 5.0f;
            p->threatPoint = world.eyePosition();
            if (holdFire) p->fireCooldown = 1.0f;
        }
    };
    for (auto _ : state) {
        world.resetLevel();
        world.removeAllPeople();
        for (int i = 0; i < count; ++i) {
            world.spawnPerson(false, std::nullopt, hostiles, 0, hostiles ? 2 : 0);
            if (holdFire) world.people.list.back()->grenades = 0;
        }
        for (int i = 0; i < kWarmUp; ++i) {
            keepAlerted();
            world.tick(kStep, input);
        }
        const auto start = Clock::now();
        for (int i = 0; i < kMeasured; ++i) {
            keepAlerted();
            world.tick(kStep, input);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kMeasured);
        int engaged = 0, inCover = 0;
        for (const PersonPtr& p : world.people.list) {
            engaged += p->engaged ? 1 : 0;
            inCover += p->hasCover ? 1 : 0;
        }
        state.counters["engaged"] = engaged;
        state.counters["in_cover"] = inCover;
        // What the gunfire left in the physics world: blast and impact chunks
        // and spent casings are bodies the civilians' run does not have.
        state.counters["debris"] = double(world.particles.debris.size());
        state.counters["casings"] = double(world.casings.shellCasings.size());
        // How many of them the step still moves: pieces at rest should sleep.
        int debrisAwake = 0, casingsAwake = 0;
        for (const auto& chunk : world.particles.debris) debrisAwake += world.physics.isActive(chunk->bodyId) ? 1 : 0;
        for (const ShellCasing& casing : world.casings.shellCasings)
            casingsAwake += world.physics.isActive(casing.bodyId) ? 1 : 0;
        state.counters["debris_awake"] = debrisAwake;
        state.counters["casings_awake"] = casingsAwake;
        state.counters["bodies"] = world.physics.bodyCount();
        if (hostiles) {
            // One cover search from each person toward the player, many times over.
            constexpr int kSearches = 20;
            int searches = 0;
            const glm::vec3 threat = world.eyePosition();
            const auto coverStart = Clock::now();
            for (int round = 0; round < kSearches; ++round) {
                for (const PersonPtr& p : world.people.list) {
                    glm::vec3 spot(0.0f);
                    benchmark::DoNotOptimize(world.findCover(p->position, threat, spot));
                    ++searches;
                }
            }
            state.counters["findCover_us"] =
                1e6 * std::chrono::duration<double>(Clock::now() - coverStart).count() / std::max(searches, 1);
        }
    }
    world.shutdown();
}

void BM_WorldTickHostiles(benchmark::State& state) { runUrbanBlock(state, UrbanCrowd::Hostiles); }
void BM_WorldTickHostilesHoldingFire(benchmark::State& state) { runUrbanBlock(state, UrbanCrowd::HostilesHoldingFire); }
void BM_WorldTickUrbanCivilians(benchmark::State& state) { runUrbanBlock(state, UrbanCrowd::Civilians); }

}  // namespace

BENCHMARK(BM_RawBulletRagdolls)->Arg(50)->Arg(100)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickPeopleDown)->Arg(50)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickPeopleStanding)->Arg(50)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBulletRagdolls)->Arg(10)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickBalancers)->Arg(10)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickStumbling)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickWounded)->Arg(40)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickUnhurt)->Arg(40)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickCrowd)->Arg(100)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickCorpses)->Arg(30)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickCorpsesAwake)->Arg(30)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAbomination)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickHostiles)->Arg(30)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickHostilesHoldingFire)->Arg(30)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickUrbanCivilians)->Arg(30)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
