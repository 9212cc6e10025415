// The drone mission's cost over the blasts it sets off, on the village map:
//
//   BM_DroneCannonHeld    a level-3 mission with the cannon held on open ground
//                         (about twelve shells a second, each landing as a 0.7 m
//                         blast), away from everybody so the two runs below keep
//                         the same people; the mean World::update over 4 s after
//                         1 s. Counters: `direct_ms`, a second World set up the
//                         same way whose frames, trigger up, set off the same
//                         blasts at the same frames directly with
//                         World::explode; `ratio` = the mission's frames over
//                         those, over all runs; `blasts` and `shots` per run;
//                         `outcome` 0 while the mission still runs at the end.
//   BM_ThermalHeatPass    World::thermalHeat over every voxel object of the
//                         mission's World, as the thermal picture asks it each
//                         frame. Counter `objects`.
//
// Target: the ratio at most 1.1 (aiming, shells, the head count, the radio and
// the threats under a tenth of the blasts).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "modes/DroneMission.h"
#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int kVillage = 13;
constexpr int kLevel = 3;
constexpr int kWarmUp = 60;
constexpr int kMeasured = 240;
constexpr float kCannonBlast = 0.7f;
const glm::vec3 kBlastLift(0.0f, 0.1f, 0.0f);  // the shell's blast, above its landing point

struct Blast {
    int frame = 0;
    glm::vec3 point{0.0f};
};

// The ground point within the aim's reach farthest from every person, so the
// shells alarm nobody and kill nobody.
glm::vec2 quietSpot(const World& world) {
    glm::vec2 best(0.0f);
    float bestDistance = -1.0f;
    for (float z = -50.0f; z <= 50.0f; z += 2.0f)
        for (float x = -50.0f; x <= 50.0f; x += 2.0f) {
            float nearest = 1e9f;
            for (const auto& person : world.people.list)
                if (person) nearest = std::min(nearest, glm::length(glm::vec2(person->position.x - x, person->position.z - z)));
            if (nearest > bestDistance) {
                bestDistance = nearest;
                best = glm::vec2(x, z);
            }
        }
    return best;
}

void startMission(World& world) {
    rng() = kGameRandomStart;
    world.newGame(kVillage, false);
    world.selfTest.holdGodInput = true;
    world.startDroneMission(true, kLevel);
    DroneMission& m = world.droneMission;
    m.engaged = true;  // the enemy's missiles keep their own pace in both runs
    const glm::vec2 spot = quietSpot(world);
    m.aimX = spot.x;
    m.aimZ = spot.y;
    world.god.input = GodInput{};
    for (int i = 0; i < kWarmUp; ++i) world.update(kStep, PlayerInput{});
}

// The shells that land in the coming frame, as their blasts.
void noteLandings(const DroneMission& m, int frame, std::vector<Blast>& blasts) {
    for (const DroneProjectile& p : m.projectiles)
        if (p.weapon == 0 && p.age + kStep >= p.duration) blasts.push_back({frame, p.target + kBlastLift});
}

void BM_DroneCannonHeld(benchmark::State& state) {
    Renderer renderer;
    World mission, direct;
    mission.scenario.mapKind = kVillage;
    direct.scenario.mapKind = kVillage;
    mission.init(renderer);
    direct.init(renderer);
    std::vector<Blast> blasts;
    double missionTotal = 0.0, directTotal = 0.0;
    for (auto _ : state) {
        blasts.clear();
        startMission(mission);
        GodInput hold;
        hold.primaryHeld = true;
        mission.god.input = hold;
        double missionSeconds = 0.0;
        for (int f = 0; f < kMeasured; ++f) {
            noteLandings(mission.droneMission, f, blasts);
            const auto start = Clock::now();
            mission.update(kStep, PlayerInput{});
            missionSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        }

        startMission(direct);
        double directSeconds = 0.0;
        size_t next = 0;
        for (int f = 0; f < kMeasured; ++f) {
            const auto start = Clock::now();
            for (; next < blasts.size() && blasts[next].frame == f; ++next)
                direct.explode(blasts[next].point, kCannonBlast, true, 1.0f);
            direct.update(kStep, PlayerInput{});
            directSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
        state.SetIterationTime(missionSeconds / kMeasured);
        missionTotal += missionSeconds;
        directTotal += directSeconds;
        state.counters["blasts"] = double(blasts.size());
        state.counters["shots"] = mission.droneMission.shotsFired[0];
        state.counters["outcome"] = mission.droneMission.outcome;
    }
    state.counters["direct_ms"] = 1000.0 * directTotal / (double(state.iterations()) * kMeasured);
    state.counters["ratio"] = missionTotal / directTotal;
    mission.shutdown();
    direct.shutdown();
}

void BM_ThermalHeatPass(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = kVillage;
    world.init(renderer);
    startMission(world);
    for (auto _ : state) {
        float sum = 0.0f;
        for (const VoxelObjectPtr& object : world.objects) sum += world.thermalHeat(*object);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["objects"] = double(world.objects.size());
    world.shutdown();
}

}  // namespace

BENCHMARK(BM_DroneCannonHeld)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThermalHeatPass)->Unit(benchmark::kMicrosecond);
