// The streamed maps' population passes, on a headless World:
//
//   BM_CityPass      the city of kind 19 with the player walking a street north
//                    and south at 20 m/s: every 0.3 s one population pass
//                    (World::streamMetro with its timer run out): the lamps, the
//                    people and vehicle sweeps and counts, the pedestrian and chat
//                    placement, the street life of the 5 x 5 blocks around the
//                    player, the errands and the traffic hashing. Forty-eight
//                    pedestrians keep pace with the player, so the counts stay at
//                    their cap, and every block's traffic is already placed: no
//                    pass spawns anyone. The pass is the measured time; the same
//                    run's column streaming per 60 Hz frame (recentring with the
//                    city's 4-column budget and the chunk upkeep) is reported as
//                    the counters stream_ms and stream_worst_ms.
//   BM_DesertPass    the open desert at 20 m/s: every 0.4 s a pass (the vehicle
//                    and animal sweeps and the nine cells' site checks; a site
//                    coming into reach is populated as in play). Counters as above
//                    with the desert's 8-column budget.
//
// Target: a city pass under 0.3 ms (the mean; the counters pass_median_ms and
// pass_worst_ms give the usual pass and the worst).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "modes/OpenWorld.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kSpeed = 20.0f;  // m/s
constexpr float kTurn = 150.0f;  // the walk turns back this far from the start
constexpr int kPedestrians = 48;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Moves along z by one frame, turning back at +-kTurn.
struct Walk {
    glm::vec3 at;
    float direction = 1.0f;
    glm::vec3 step() {
        const glm::vec3 before = at;
        at.z += direction * kSpeed * kStep;
        if (std::fabs(at.z) > kTurn) direction = -direction;
        return at - before;
    }
};

// The column streaming of each frame and the street pass of each iteration,
// timed apart in the same run.
struct PassTimes {
    double streamTotal = 0.0, streamWorst = 0.0, passWorst = 0.0;
    int64_t frames = 0;
    std::vector<double> passes;

    template <class Stream>
    void streamFrame(Stream&& stream) {
        const auto start = Clock::now();
        stream();
        const double ms = msSince(start);
        streamTotal += ms;
        streamWorst = std::max(streamWorst, ms);
        ++frames;
    }
    template <class Pass>
    void pass(benchmark::State& state, Pass&& run) {
        const auto start = Clock::now();
        run();
        const double ms = msSince(start);
        passWorst = std::max(passWorst, ms);
        state.SetIterationTime(ms / 1000.0);
        passes.push_back(ms);
    }
    void report(benchmark::State& state) const {
        state.counters["stream_ms"] = streamTotal / double(std::max<int64_t>(frames, 1));
        state.counters["stream_worst_ms"] = streamWorst;
        state.counters["pass_worst_ms"] = passWorst;
        state.counters["pass_median_ms"] = median(passes);
    }
};

// Forty-eight pedestrians on the sidewalks 35 to 70 m around the start (inside
// the 95 m sweep once moved onto a sidewalk), some of them at an activity
// (counted, not free).
void placeCrowd(World& world, const glm::vec3& centre) {
    uint64_t& random = rng();
    int placed = 0;
    for (int attempt = 0; placed < kPedestrians && attempt < 1000; ++attempt) {
        const float angle = rngFloat(random) * 6.2831f;
        const float radius = rngFloat(random) * 35.0f + 35.0f;
        const glm::vec2 candidate(centre.x + std::cos(angle) * radius, centre.z + std::sin(angle) * radius);
        const glm::vec2 walk = sidewalkPoint(candidate, rngFloat(random), rngFloat(random), rngFloat(random));
        Person* person = world.spawnPerson(false, glm::vec3(walk.x, 0.3f, walk.y), false, 0, -1);
        if (person == nullptr) continue;
        person->isArmed = false;
        if (placed % 3 == 0) {
            person->standingStill = true;
            person->errandState = 2;
            person->errandSpot = walk;
            person->errandTimer = 1.0e6f;
        }
        ++placed;
    }
}

void BM_CityPass(benchmark::State& state) {
    rng() = kGameRandomStart;
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    world.newGame(19, false);
    while (!world.vehicles.empty()) world.removeVehicle(*world.vehicles.back());  // nothing driven yet
    // Every inner block's traffic is placed already: the pass only hashes.
    for (int32_t z = 0; z < kCityBlocks; ++z)
        for (int32_t x = 0; x < kCityBlocks; ++x) world.openWorld.streamedCells.insert(openWorldKey(x, z));
    Walk walk{world.playerPosition()};
    placeCrowd(world, walk.at);

    PassTimes times;
    int people = 0;
    for (auto _ : state) {
        // 0.3 s of frames: the player and the crowd move, the columns stream.
        for (int f = 0; f < 18; ++f) {
            const glm::vec3 delta = walk.step();
            world.teleportPlayer(walk.at);
            for (const PersonPtr& p : world.people.list) p->position += delta;
            times.streamFrame([&] {
                world.terrain.streamAround(world.physics, walk.at, 4);
                world.terrain.updateChunks(world.physics, 3, 10);
            });
        }
        world.scenario.streamTimer = 0.0f;
        times.pass(state, [&] { world.streamMetro(kStep); });
        people = int(world.people.list.size());
    }
    times.report(state);
    state.counters["people"] = people;
    state.counters["errand_spots"] = double(world.openWorld.errandSpots.size());
    world.shutdown();
}

void BM_DesertPass(benchmark::State& state) {
    rng() = kGameRandomStart;
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    world.newGame(20, false);
    Walk walk{world.playerPosition()};

    PassTimes times;
    for (auto _ : state) {
        for (int f = 0; f < 24; ++f) {
            walk.step();
            walk.at.y = world.terrain.groundBelow(walk.at + glm::vec3(0.0f, 30.0f, 0.0f)) + 0.1f;
            world.teleportPlayer(walk.at);
            times.streamFrame([&] {
                world.terrain.streamAround(world.physics, walk.at, 8);
                world.terrain.updateChunks(world.physics, 3, 10);
            });
        }
        world.scenario.streamTimer = 0.0f;
        times.pass(state, [&] { world.streamOpenDesert(kStep); });
    }
    times.report(state);
    state.counters["vehicles"] = double(world.vehicles.size());
    state.counters["animals"] = double(world.animals.list.size());
    world.shutdown();
}

}  // namespace

// 200 passes: 60 s of walking, four turns at the ends of the street.
BENCHMARK(BM_CityPass)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesertPass)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
