// The robot's hands and its rip-earth move, on a headless World (map kind 2)
// in robot form.
//
//   BM_RobotHandsSwing   one sub-step of the hands (`robot::stepHands`: the
//                        flail check, the thrown bodies, the springs) with a
//                        person held by the neck and swung at full speed past
//                        60 bystanders, measured beside the people update of
//                        the same crowd in the same run. Counters: "hands_us",
//                        "people_us" (the people update of one sub-step) and
//                        "share_pct" = hands / people × 100.
//   BM_RobotRipEarth     one rip into flat soil of 0.25 m voxels (the scan,
//                        the cut into a rock, its body, the chunk rebuild and
//                        the loose-terrain release); the hole is filled again
//                        and the rock dropped outside the timing.
//
// Targets: "share_pct" at most 2; the rip at most 3 ms.
#include <benchmark/benchmark.h>

#include <chrono>

#include "render/Renderer.h"
#include "robot/RobotMoves.h"
#include "support/timing.h"
#include "voxel/Materials.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

struct RobotScene {
    Renderer renderer;
    World world;
    RobotScene() {
        world.scenario.mapKind = 2;
        world.init(renderer);
        world.setRobotMode(true);
        for (int i = 0; i < 20; ++i) world.tick(kStep, PlayerInput{});
    }
    ~RobotScene() { world.shutdown(); }
};

void BM_RobotHandsSwing(benchmark::State& state) {
    RobotScene scene;
    World& world = scene.world;
    const glm::vec3 p = world.playerPosition();
    // Sixty bystanders in rows 3 m and more from the swung body: every one is
    // checked against every swung part, none is struck.
    for (int i = 0; i < 60; ++i)
        world.spawnPerson(false, p + glm::vec3(-9.0f + 2.0f * float(i % 10), 0.0f, 4.0f + 2.0f * float(i / 10)),
                          false, 0, -1);
    Person* held = world.spawnPerson(false, p + glm::vec3(0.0f, 0.0f, -1.5f), false, 0, -1);
    held->addStun(world, 3.0f);
    RobotHand& hand = world.robot.hands[0];
    hand.active = true;
    hand.bodyId = held->parts[PartHead]->body;
    hand.person = Ref<Person>(held);
    hand.part = PartHead;
    hand.grabPoint = robot::kNeckGrabPoint;
    world.robot.swingSpeed = 11.0f;  // fast, short of the limb-tearing 12
    const auto swing = [&] {
        hand.target = p + glm::vec3(0.0f, 2.0f, -1.2f);
        for (VoxelObject* part : held->parts)
            if (part != nullptr) world.physics.setLinearVelocity(part->body, glm::vec3(14.0f, 0.0f, 0.0f));
    };
    for (int i = 0; i < 30; ++i) world.tick(kStep, PlayerInput{});

    constexpr int kSteps = 120;
    for (auto _ : state) {
        world.selfTest.peopleUpdateMs = 0.0;
        world.selfTest.peopleUpdateSteps = 0;
        double hands = 0.0;
        for (int i = 0; i < kSteps; ++i) {
            swing();
            const auto start = Clock::now();
            robot::stepHands(world, kStep);
            hands += std::chrono::duration<double>(Clock::now() - start).count();
            world.tick(kStep, PlayerInput{});
        }
        state.SetIterationTime(hands / kSteps);
        const double people = world.selfTest.peopleUpdateMs / 1000.0 / std::max(world.selfTest.peopleUpdateSteps, 1);
        state.counters["hands_us"] = 1e6 * hands / kSteps;
        state.counters["people_us"] = 1e6 * people;
        state.counters["share_pct"] = 100.0 * (hands / kSteps) / std::max(people, 1e-9);
    }
}
BENCHMARK(BM_RobotHandsSwing)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

void BM_RobotRipEarth(benchmark::State& state) {
    RobotScene scene;
    World& world = scene.world;
    Terrain& terrain = world.terrain;
    const glm::vec3 p = world.playerPosition();
    const glm::ivec3 lo = terrain.worldToCell(p + glm::vec3(-2.0f, -2.0f, -1.0f));
    const glm::ivec3 hi = terrain.worldToCell(p + glm::vec3(2.0f, -0.01f, 3.0f));
    const auto soil = [&] {
        for (int y = lo.y; y <= hi.y; ++y)
            for (int z = lo.z; z <= hi.z; ++z)
                for (int x = lo.x; x <= hi.x; ++x)
                    if (terrain.isCellValid(x, y, z) && terrain.cellAt(x, y, z) != MatDirt) {
                        terrain.voxels[size_t(terrain.cellIndex(x, y, z))] = MatDirt;
                        terrain.markDirty(glm::ivec3(x, y, z), true);
                    }
        terrain.rebuildChangedChunks(world.physics);
    };
    world.robot.heading = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        if (VoxelObject* rock = world.robot.heldObject.get()) world.destroyObject(rock);
        world.robot.heldObject.reset();
        world.tick(kStep, PlayerInput{});
        soil();
        state.ResumeTiming();
        robot::ripEarth(world);
        benchmark::DoNotOptimize(world.robot.heldObject.get());
    }
}
BENCHMARK(BM_RobotRipEarth)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
