// The robot form's per-frame and per-sub-step costs, in one run on the hills:
//
//   BM_RobotFrame/0        one frame of the robot's controls with its walker
//                          pose (World::updateRobotControls, which ends in
//                          updateRobotPose), walking in a 7 m circle on the
//                          hills with nobody around. Counter "allocs": heap
//                          allocations per frame.
//   BM_RobotFrame/20       the same with 20 civilians within 14 m, so the fear
//                          pulse that frightens them runs every 1.5 s of frames.
//   BM_RobotStepVsPlayer   the robot's movement sub-step on its heavy character
//                          (World::updateRobotMovement) and the player's own
//                          movement sub-step (World::movePlayer), both walking
//                          the same circle on the same hill ground, timed in
//                          alternating blocks of 60 sub-steps in the same run.
//                          Counters "robot_us" and "player_us": one sub-step's
//                          mean; "ratio": robot_us / player_us.
//
// Targets: the robot's frame at most 20 us with no allocation; its sub-step at
// most twice the player's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>

#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Random.h"
#include "world/World.h"

// Every heap allocation of the program is counted, so a benchmark can report
// how many its measured loop made: by replacing operator new, or under the
// address sanitizer, which owns the allocator, through its malloc hook.
namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                        void (*free_hook)(const volatile void*));
namespace {
void countAllocation(const volatile void*, std::size_t) { gAllocations.fetch_add(1, std::memory_order_relaxed); }
void ignoreFree(const volatile void*) {}
const int kHooked = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree);
}  // namespace
#else

// The pairs below match (malloc with free); the compiler cannot see that
// through the replaced operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

// The frame's controls and the sub-step's movement are the World's own steps,
// private to it; the benchmark reaches them through explicit instantiations,
// which the language exempts from access checks.
using RobotStep = void (World::*)(float, const PlayerInput&);
struct ControlsStep {
    friend RobotStep stepOf(ControlsStep);
};
struct MovementStep {
    friend RobotStep stepOf(MovementStep);
};
template <typename Tag, RobotStep Step>
struct Expose {
    friend RobotStep stepOf(Tag) { return Step; }
};
template struct Expose<ControlsStep, &World::updateRobotControls>;
template struct Expose<MovementStep, &World::updateRobotMovement>;

void robotControls(World& world, float dt, const PlayerInput& in) { (world.*stepOf(ControlsStep{}))(dt, in); }
void robotMovement(World& world, float dt, const PlayerInput& in) { (world.*stepOf(MovementStep{}))(dt, in); }

constexpr float kCircleTurn = 0.01f;  // rad per step: at 4.3 m/s a circle of about 7 m

// A headless World on the hills with the player standing in robot form.
struct RobotOnHills {
    Renderer renderer;  // no GL: meshes are built, never uploaded
    World world;
    RobotOnHills() {
        rng() = kGameRandomStart;
        world.scenario.mapKind = 0;  // the hills
        world.init(renderer);
        const PlayerInput idle;
        for (int i = 0; i < 30; ++i) world.update(kStep, idle);
        world.setRobotMode(true);
        for (int i = 0; i < 60; ++i) world.update(kStep, idle);
    }
    ~RobotOnHills() { world.shutdown(); }
};

PlayerInput walking() {
    PlayerInput in;
    in.moveZ = 1.0f;
    return in;
}

void BM_RobotFrame(benchmark::State& state) {
    RobotOnHills hills;
    World& world = hills.world;
    const glm::vec3 centre = world.playerPosition();
    for (int i = 0; i < int(state.range(0)); ++i) {
        const float a = 0.7f * float(i);
        const float r = 4.0f + 0.45f * float(i);
        world.spawnPerson(false, centre + glm::vec3(r * std::cos(a), 0.0f, r * std::sin(a)), false, 0, -1);
    }
    const PlayerInput in = walking();
    // The pose reads the character's velocity: give it the walk's.
    for (int i = 0; i < 120; ++i) {
        world.player.yaw += kCircleTurn;
        world.tick(kStep, in);
        robotControls(world, kStep, in);
    }
    world.player.velocity = glm::vec3(4.3f * std::sin(world.player.yaw), 0.0f, 4.3f * std::cos(world.player.yaw));
    const long long before = gAllocations.load();
    long long frames = 0;
    for (auto _ : state) {
        world.time.clock += kStep;
        robotControls(world, kStep, in);
        benchmark::DoNotOptimize(world.robot.partPositions);
        ++frames;
    }
    state.counters["allocs"] = double(gAllocations.load() - before) / double(frames);
}
BENCHMARK(BM_RobotFrame)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_RobotStepVsPlayer(benchmark::State& state) {
    constexpr int kBlock = 60;
    RobotOnHills hills;
    World& world = hills.world;
    const PlayerInput in = walking();
    using Clock = std::chrono::steady_clock;
    double robotSeconds = 0.0;
    double playerSeconds = 0.0;
    long long steps = 0;
    // Both characters walk the same circle from the same point.
    const auto playerSide = [&](bool on) {
        std::swap(world.player.character, world.robot.savedCharacter);
        world.robotMode = !on;
    };
    const glm::vec3 start = world.playerPosition();
    for (auto _ : state) {
        const float yaw = world.player.yaw;
        world.player.character->setPosition(start);
        world.player.velocity = glm::vec3(0.0f);
        auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) {
            world.player.yaw += kCircleTurn;
            robotMovement(world, kStep, in);
        }
        auto t1 = Clock::now();
        robotSeconds += std::chrono::duration<double>(t1 - t0).count();

        playerSide(true);
        world.player.yaw = yaw;
        world.player.character->setPosition(start);
        world.player.velocity = glm::vec3(0.0f);
        t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) {
            world.player.yaw += kCircleTurn;
            world.movePlayer(kStep, in);
        }
        t1 = Clock::now();
        playerSeconds += std::chrono::duration<double>(t1 - t0).count();
        playerSide(false);
        steps += kBlock;
    }
    const double robotUs = 1e6 * robotSeconds / double(steps);
    const double playerUs = 1e6 * playerSeconds / double(steps);
    state.counters["robot_us"] = robotUs;
    state.counters["player_us"] = playerUs;
    state.counters["ratio"] = playerUs > 0.0 ? robotUs / playerUs : 0.0;
}
BENCHMARK(BM_RobotStepVsPlayer)->Unit(benchmark::kMillisecond);

}  // namespace
