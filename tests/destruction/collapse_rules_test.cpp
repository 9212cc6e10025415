// What a collapse breaks into and who it is credited to: brick and plaster come
// down in smaller pieces than concrete and metal, a collapse the player caused
// marks its fragments and the check it queues as his while the damage source
// in force is kept, and a mode that forbids collapse drops the waiting checks
// while what already runs still comes down, without asking for more.
#include "structure_fixture.h"

namespace {

class CollapseRules : public StructureWorld {
protected:
    const std::vector<StructureRegion>& queue() const { return world->structures.structureQueue; }
    // A slab of 10 x 20 cells, one thick, hanging off a concrete wall.
    VoxelList slab(uint8_t material) {
        build({10, 1, 10}, {11, 20, 30}, MatConcrete);
        build({12, 20, 10}, {21, 20, 29}, material);
        return cellsOf({12, 20, 10}, {21, 20, 29});
    }
};

}  // namespace

TEST_F(CollapseRules, BrickAndPlasterBreakIntoSmallerPiecesThanConcreteAndMetal) {
    // 200 cells: 90 a fragment gives 2 pieces, 45 a fragment gives 4. Half brick
    // is not more than half, so it breaks as concrete does.
    struct Case {
        const char* name;
        uint8_t material;
        bool halfConcrete;
        int fragments;
    };
    const Case cases[] = {
        {"concrete", MatConcrete, false, 2}, {"metal", MatMetal, false, 2},     {"brick", MatBrick, false, 4},
        {"plaster", MatPlaster, false, 4},   {"half brick", MatBrick, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        VoxelList cells = slab(c.material);
        if (c.halfConcrete) {
            for (size_t i = 0; i < cells.size(); i += 2) {
                const glm::ivec3& q = cells[i];
                world->terrain.fillBox(q.x, q.x, q.y, q.y, q.z, q.z, MatConcrete);
            }
        }
        world->structures.pendingCollapses.push_back(PendingCollapse{cells, 0.0f, false});
        world->updateStructures(kFrame);
        EXPECT_EQ(fragments(), c.fragments);
        EXPECT_EQ(cell(12, 20, 10), 0);
    }
}

TEST_F(CollapseRules, APlayersCollapseCreditsItsFragmentsAndItsNextCheckAndKeepsTheSource) {
    for (const bool player : {false, true}) {
        SCOPED_TRACE(player);
        TearDown();
        SetUp();
        world->weapons.damageSource = 7;  // whatever was in force before
        world->structures.pendingCollapses.push_back(PendingCollapse{slab(MatConcrete), 0.0f, player});
        world->updateStructures(kFrame);
        EXPECT_EQ(world->weapons.damageSource, 7) << "restored";
        ASSERT_GT(fragments(), 0);
        for (const VoxelObjectPtr& o : world->objects) {
            if (o && o->crushes) {
                EXPECT_EQ(o->playerCaused, player);
            }
        }
        ASSERT_EQ(queue().size(), 1u) << "the building is checked again around the collapse";
        EXPECT_EQ(queue()[0].playerCaused, player);
    }
}

TEST_F(CollapseRules, WhenCollapseIsForbiddenWaitingChecksGoAndARunningOneStillFallsAlone) {
    holdSolver();
    held.answer = slab(MatConcrete);
    const VoxelList answer = held.answer;
    world->structures.structureQueue.push_back(StructureRegion{{9, 0, 9}, {22, 21, 31}, 0.0f, false, 0.0f});
    world->updateStructures(kFrame);
    ASSERT_EQ(world->structures.structureJobs.size(), 1u);

    world->selfTest.forbidCollapse = true;
    world->structures.structureQueue.push_back(StructureRegion{{40, 0, 40}, {50, 10, 50}, 0.0f, false, 0.0f});
    held.open();
    world->structures.structureJobs[0]->task.wait();
    world->updateStructures(kFrame);
    EXPECT_TRUE(queue().empty()) << "the waiting check was dropped";
    EXPECT_TRUE(world->structures.structureJobs.empty()) << "the running one was still collected";
    ASSERT_EQ(world->structures.pendingCollapses.size(), 1u);

    world->updateStructures(0.05f);
    EXPECT_GT(fragments(), 0) << "and still comes down";
    EXPECT_EQ(cell(answer[0].x, answer[0].y, answer[0].z), 0);
    EXPECT_TRUE(queue().empty()) << "no new check around it";
}
