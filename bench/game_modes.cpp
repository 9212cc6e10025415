// Game-mode benchmarks, in one run so the ratio holds on one machine:
//
//   BM_WaveModeFrame      a headless World on the night building (map kind 1)
//                         in its wave game, twelve marked enemies alive hunting
//                         the player (wave under way, nothing pending, so the
//                         twelve stay twelve); the mean World::update over 4 s
//                         after 2 s.
//   BM_SandboxFrame       the same map without a mode and the same twelve
//                         zombies spawned directly at the same points, hunting.
//   BM_BuildResults       World::buildResults of a finished wave game.
//
// Target: the wave game's frame within 1.1 times the sandbox's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "modes/WaveMode.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int kEnemies = 12;
constexpr int kWarmUp = 120;
constexpr int kMeasured = 240;

// Twelve hunting zombies in the map's rooms, from one fixed draw.
void spawnHunters(World& world, bool marked) {
    rng() = kGameRandomStart;
    for (int i = 0; i < kEnemies; ++i) {
        Person* p = world.spawnPerson(true, std::nullopt, false, 0, -1);
        if (!p) continue;
        p->huntsPlayer = true;
        p->modeEnemy = marked;
    }
}

// Both scenes build the map from the same generator state, so they play on the
// same building whatever ran before them.
void startScene(World& world, bool wave) {
    rng() = kGameRandomStart;
    world.newGame(1, wave);
    world.selfTest.playerInvulnerable = true;
    if (WaveStatus* status = world.waveStatusOrNull()) {
        status->state = 1;
        status->wave = 1;
        status->pending = 0;
    }
    spawnHunters(world, wave);
}

void runFrames(benchmark::State& state, bool wave) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 1;
    world.init(renderer);
    const PlayerInput input;
    for (auto _ : state) {
        startScene(world, wave);
        for (int i = 0; i < kWarmUp; ++i) world.update(kStep, input);
        const auto start = Clock::now();
        for (int i = 0; i < kMeasured; ++i) world.update(kStep, input);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds / kMeasured);
        state.counters["alive"] = world.livingPeopleCount();
        float layout = 0.0f;  // the same in both scenes when they share the map
        for (const RoomRect& r : world.indoor.roomLayout.rooms) layout += r.x0 + 2.0f * r.z1;
        state.counters["layout"] = layout;
    }
    world.shutdown();
}

void BM_WaveModeFrame(benchmark::State& state) { runFrames(state, true); }
void BM_SandboxFrame(benchmark::State& state) { runFrames(state, false); }

void BM_BuildResults(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 1;
    world.init(renderer);
    world.newGame(1, true);
    world.stats().add("bajas", 12.0);
    world.stats().add("disparos", 40.0);
    world.stats().add("aciertos", 25.0);
    world.stats().add("quemados", 2.0);
    world.player.dead = true;
    world.update(kStep, PlayerInput{});
    Results results;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.buildResults(results));
        benchmark::DoNotOptimize(results.rows.data());
    }
    world.shutdown();
}

}  // namespace

BENCHMARK(BM_WaveModeFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SandboxFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildResults)->Unit(benchmark::kMicrosecond);
