// The whole road of a building that falls, headless, on the demolition yard: the
// cells a 1.3 m blast takes from the car park's column are emptied and handed to
// `releaseLooseTerrain`, and fixed frames run until no structure work is left.
// What rested on the column comes down in as many steps as it takes, the
// fragments come to rest and sleep, and what stands afterwards carries itself.
#include "structure_fixture.h"

namespace {

class DemolitionCollapse : public ObjectWorld {};

}  // namespace

TEST_F(DemolitionCollapse, TheColumnsLoadComesDownUntilWhatStandsCarriesItself) {
    world->newGame(5, false);
    rng() = 0xC0FFEEu;  // one fixed run, whatever ran before in this process
    world->selfTest.fixedStep = true;
    world->selfTest.playerInvulnerable = true;
    // The yard's people would lie under the heap on their joint motors, keeping
    // its island awake; the crush tests look after them.
    for (int i = int(world->people.list.size()) - 1; i >= 0; --i) world->removePerson(i);
    world->purgeRemovedPeople();
    Terrain& t = world->terrain;
    float load = 0.0f;
    ASSERT_EQ(world->countUnsupportedVoxels(load), 0) << "the yard carries itself as built";

    // The cells the demolition scenario's first 1.3 m blast takes from the column.
    std::vector<RemovedVoxel> removed;
    t.carveSphere(glm::vec3(4.0f, 1.3f, -22.0f), 1.3f, removed);
    ASSERT_FALSE(removed.empty());
    VoxelList cells;
    for (const RemovedVoxel& r : removed) cells.push_back(t.worldToCell(r.position));
    const int solidBefore = int(std::count_if(t.voxels.begin(), t.voxels.end(), [](uint8_t m) { return m != 0; }));

    int frames = 0;
    const std::string out = printedBy([&] {
        world->releaseLooseTerrain(cells, false);
        EXPECT_GT(world->pendingStructureWork(), 0);
        while (world->pendingStructureWork() > 0 && frames < 60 * 60) {
            world->update(kFrame, PlayerInput{});
            ++frames;
        }
    });
    EXPECT_EQ(world->pendingStructureWork(), 0) << "still working after " << frames << " frames";
    EXPECT_TRUE(world->structures.structureJobs.empty()) << "no task left running";

    // Came down in steps.
    int steps = 0;
    for (size_t at = out.find("Estructura:"); at != std::string::npos; at = out.find("Estructura:", at + 1)) ++steps;
    EXPECT_GE(steps, 1) << out;
    int fragmentCount = 0;
    for (const VoxelObjectPtr& o : world->objects) fragmentCount += o && o->crushes ? 1 : 0;
    EXPECT_GT(fragmentCount, 0);
    const int solidAfter = int(std::count_if(t.voxels.begin(), t.voxels.end(), [](uint8_t m) { return m != 0; }));
    EXPECT_LT(solidAfter, solidBefore - 100) << "the deck over the column fell";

    // What stands carries itself.
    EXPECT_EQ(world->countUnsupportedVoxels(load), 0);

    // The fragments at rest fall asleep, so the step stays quick: within 20 s
    // every one sleeps (a piece sliding off the heap wakes its island for a
    // while, never for good).
    int awake = 0, resting = 0, waited = 0;
    for (; waited < 60 * 20; waited += 30) {
        for (int i = 0; i < 30; ++i) world->update(kFrame, PlayerInput{});
        awake = resting = 0;
        for (const VoxelObjectPtr& o : world->objects) {
            if (!o || !o->crushes || o->destroyed) continue;
            ++resting;
            awake += world->physics.isActive(o->body) ? 1 : 0;
        }
        if (awake == 0) break;
    }
    std::printf("derrumbe: %d pasos, %d cuadros, %d fragmentos, %d despiertos tras %d cuadros\n", steps, frames,
                resting, awake, waited + 30);
    EXPECT_EQ(awake, 0) << "every fragment asleep";
}
