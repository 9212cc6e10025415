// The structure collapse task with a support analysis the test holds open: jobs
// that wait for an overlapping one, results checked against the live terrain,
// streamed maps solved on the spot, a new map or the World's end while a task
// runs, and the creak, dust and fracture of a collapse.
#include "structure_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class CollapseTask : public StructureWorld {
protected:
    void SetUp() override {
        StructureWorld::SetUp();
        holdSolver();
    }
    const std::vector<std::unique_ptr<StructureJob>>& jobs() const { return world->structures.structureJobs; }
    const std::vector<StructureRegion>& queue() const { return world->structures.structureQueue; }
    // Polls the condition until it holds, for 20 s at most (a hang guard, not a
    // timing): false when it never came.
    template <class Condition>
    static bool waitUntil(Condition condition) {
        const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > give) return false;
            std::this_thread::yield();
        }
        return true;
    }
    // Opens the fake and waits until every task has finished, as a later frame would find it.
    void finishTasks() {
        held.open();
        for (const std::unique_ptr<StructureJob>& job : jobs())
            if (job->hasTask) job->task.wait();
    }
};

}  // namespace

TEST_F(CollapseTask, ARegionOverlappingARunningJobWaitsUntilTheUpdateAfterItsCollection) {
    queueRegion({10, 1, 10}, {20, 10, 20});
    world->updateStructures(kFrame);
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_TRUE(jobs()[0]->hasTask);
    EXPECT_EQ(jobs()[0]->max, glm::ivec3(20, 10, 20));

    queueRegion({20, 5, 20}, {30, 12, 30});  // shares a corner with the job
    queueRegion({40, 1, 40}, {45, 5, 45});   // apart: starts at once
    for (int i = 0; i < 5; ++i) world->updateStructures(kFrame);
    EXPECT_EQ(jobs().size(), 2u);
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_LE(queue()[0].delay, 0.0f);
    EXPECT_NEAR(queue()[0].age, 5 * kFrame, 1e-5f);
    EXPECT_EQ(world->pendingStructureWork(), 3);

    finishTasks();
    HeldSolver later;  // holds the waiting region's job open once it starts
    world->structures.solver = later.solver();
    world->updateStructures(kFrame);
    EXPECT_TRUE(jobs().empty()) << "collected in the poll pass";
    EXPECT_EQ(queue().size(), 1u) << "the queue pass ran before the collection";
    world->updateStructures(kFrame);
    EXPECT_TRUE(queue().empty());
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(jobs()[0]->min, glm::ivec3(20, 5, 20));
    later.open();
    jobs()[0]->task.wait();
}

TEST_F(CollapseTask, AFailingVoxelShotAwayWhileItsJobRunsDoesNotFall) {
    build({10, 1, 10}, {12, 12, 12}, MatConcrete);
    held.answer = {{11, 12, 11}};
    queueRegion({9, 0, 9}, {13, 13, 13});
    world->updateStructures(kFrame);
    ASSERT_EQ(jobs().size(), 1u);
    emptyBox({11, 12, 11}, {11, 12, 11});
    finishTasks();
    const std::string out = printedBy([&] { world->updateStructures(kFrame); });
    EXPECT_EQ(out.find("Estructura:"), std::string::npos);
    EXPECT_EQ(world->pendingStructureWork(), 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(world->particleCount(), 0);
}

TEST_F(CollapseTask, FixedStepRunsCollectAJobAFixedNumberOfUpdatesAfterItStarted) {
    // Solved by a task, or on the main thread when no thread could be had: the
    // frame of the collection is the same.
    for (const bool threadless : {false, true}) {
        SCOPED_TRACE(threadless ? "solved without a thread" : "solved by a task");
        world->selfTest.fixedStep = true;
        world->structures.solver = solveSupportInCopy;  // finishes at once
        build({10, 1, 10}, {12, 3, 12}, MatConcrete);
        queueRegion({9, 0, 9}, {13, 13, 13});
        world->updateStructures(kFrame);
        ASSERT_EQ(jobs().size(), 1u);
        jobs()[0]->task.wait();
        if (threadless) {
            jobs()[0]->task.get();
            jobs()[0]->hasTask = false;  // as the start leaves a job it solved itself
        }
        for (int64_t i = 1; i < kFixedStepJobFrames; ++i) {
            world->updateStructures(kFrame);
            EXPECT_EQ(jobs().size(), 1u) << "finished, but not yet its frame";
        }
        world->updateStructures(kFrame);
        EXPECT_TRUE(jobs().empty());
    }
}

TEST_F(CollapseTask, AStreamedMapSolvesAndCollectsInTheSameCall) {
    Terrain& t = world->terrain;
    t.clearChunks(world->physics);
    // Four columns a side, each a bedrock floor with a concrete post at its middle
    // and a one-voxel arm out of the post's top.
    t.initStreamed(4, 32, 4, [](int32_t, int32_t, uint8_t* column) {
        for (int i = 0; i < 1024; ++i) column[i] = MatBedrock;
        for (int y = 1; y <= 10; ++y) column[16 + 32 * 16 + 1024 * y] = MatConcrete;
        column[17 + 32 * 16 + 1024 * 10] = MatConcrete;
    }, 0);
    t.streamAround(world->physics, t.voxelCenter(glm::ivec3(48, 5, 48)), 1048576);
    t.updateChunks(world->physics, 1048576, 1048576);
    ASSERT_TRUE(t.streamed);
    ASSERT_EQ(t.cellAt(49, 10, 48), MatConcrete);
    held.answer = {{49, 10, 48}};
    held.open();
    queueRegion({44, 0, 44}, {52, 12, 52});
    const std::string out = printedBy([&] { world->updateStructures(kFrame); });
    EXPECT_TRUE(jobs().empty());
    EXPECT_EQ(held.calls.load(), 1);
    EXPECT_NE(out.find("Estructura: 1 voxels sin apoyo (carga max 150%"), std::string::npos) << out;
    ASSERT_EQ(world->structures.pendingCollapses.size(), 1u);
}

TEST_F(CollapseTask, ANewMapOrTheWorldsEndWaitsForARunningTask) {
    build({10, 1, 10}, {12, 12, 12}, MatConcrete);
    held.answer = {{11, 12, 11}};
    queueRegion({9, 0, 9}, {13, 13, 13});
    world->updateStructures(kFrame);
    ASSERT_EQ(jobs().size(), 1u);
    queueRegion({9, 0, 9}, {13, 13, 13}, 1.0f);
    world->structures.pendingCollapses.push_back(PendingCollapse{{{10, 5, 10}}, 0.05f, false});

    // The task is let go only once the main thread is on its way into the reset
    // and the task has begun; the reset must not come back before it finished.
    std::atomic<bool> resetting{false};
    std::thread opener([this, &resetting] {
        EXPECT_TRUE(waitUntil([&] { return resetting.load() && held.calls.load() > 0; }));
        held.open();
    });
    resetting = true;
    world->resetLevel();
    const int finishedAtReturn = held.finished.load();
    opener.join();
    EXPECT_EQ(finishedAtReturn, 1) << "the new map came back before the task ended";
    EXPECT_TRUE(jobs().empty());
    EXPECT_TRUE(queue().empty());
    EXPECT_TRUE(world->structures.pendingCollapses.empty());
    EXPECT_LT(world->structures.structureCache.time, -1.0e8f);
    EXPECT_EQ(world->pendingStructureWork(), 0);

    // The World's end with a task held open: the destructor waits for it.
    HeldSolver second;
    world->structures.solver = second.solver();
    world->terrain.fillBox(10, 12, 9, 12, 10, 12, MatConcrete);
    queueRegion({9, 0, 9}, {13, 13, 13});
    world->updateStructures(kFrame);
    ASSERT_EQ(jobs().size(), 1u);
    std::atomic<bool> ending{false};
    std::thread late([&second, &ending] {
        EXPECT_TRUE(waitUntil([&] { return ending.load() && second.calls.load() > 0; }));
        second.open();
    });
    ending = true;
    world->shutdown();
    world.reset();
    const int endedAtReturn = second.finished.load();
    late.join();
    EXPECT_EQ(second.calls.load(), 1);
    EXPECT_EQ(endedAtReturn, 1) << "the World's end came back before the task ended";
    SetUp();  // the fixture's own teardown wants a World
}

TEST_F(CollapseTask, AFailingOverhangCreaksDustsAndFracturesAMomentLater) {
    struct Case {
        int cells;
        bool creaks;
        float volume;
        int dust;
        int fragments;
    };
    // A concrete ledge 10 or 200 cells long out of a wall.
    for (const Case c : {Case{10, false, 0.0f, 5, 1}, Case{200, true, 0.75f, 40, 2}}) {
        SCOPED_TRACE(c.cells);
        TearDown();
        SetUp();
        HeldSolver ledge;  // opened only once the job runs, so the collection comes a frame later
        world->structures.solver = ledge.solver();
        heard.clear();
        const int rows = c.cells / 10;
        build({10, 1, 10}, {11, 20, 30}, MatConcrete);
        build({12, 20, 10}, {11 + rows, 20, 19}, MatConcrete);
        ledge.answer = cellsOf({12, 20, 10}, {11 + rows, 20, 19});
        queueRegion({9, 0, 9}, {13 + rows, 21, 31});
        world->updateStructures(kFrame);
        ASSERT_EQ(jobs().size(), 1u);
        ledge.open();
        jobs()[0]->task.wait();
        const int particlesBefore = world->particleCount();
        const std::string out = printedBy([&] { world->updateStructures(kFrame); });
        EXPECT_NE(out.find("Estructura: " + std::to_string(c.cells) + " voxels sin apoyo (carga max 150% en"),
                  std::string::npos)
            << out;
        EXPECT_EQ(heardCount(Sfx::struct_creak), c.creaks ? 1 : 0);
        if (c.creaks) {
            EXPECT_FLOAT_EQ(heard[0].volume, c.volume);
        }
        EXPECT_EQ(world->particleCount() - particlesBefore, c.dust);
        ASSERT_EQ(world->structures.pendingCollapses.size(), 1u);
        // Made with 0.05 s to go, counted down in the same update.
        EXPECT_NEAR(world->structures.pendingCollapses[0].delay, 0.05f - kFrame, 1e-6f);
        EXPECT_EQ(fragments(), 0);
        EXPECT_EQ(world->lastCollapsePoint(), world->terrain.voxelCenter(ledge.answer.front()));

        world->updateStructures(0.05f - kFrame - 0.001f);
        EXPECT_EQ(fragments(), 0) << "not yet";
        world->updateStructures(0.001f);
        EXPECT_TRUE(world->structures.pendingCollapses.empty());
        // 90 cells a fragment for concrete: 10 cells make one piece, 200 make two.
        EXPECT_EQ(fragments(), c.fragments);
        EXPECT_EQ(cell(12, 20, 10), 0);
        EXPECT_EQ(queue().size(), 1u) << "the building is checked again around the collapse";
    }
}
