// A fallen heap at rest: the fragments of a collapse, its crumbs and the dead
// under it fall asleep within a few seconds and then lie still for good; a
// fragment asleep still wakes when the ground under it is dug away, when it is
// shot or blasted, when a falling piece strikes it, and when a crumb it rests
// on is shot away.
#include "structure_fixture.h"

#include "weapons/WeaponTable.h"

namespace {

class HeapRest : public StructureWorld {
protected:
    // The bodies of the heap: loose pieces, debris chunks and dead bodies' parts.
    std::vector<BodyId> heapBodies() const {
        std::vector<BodyId> ids;
        for (const VoxelObjectPtr& o : world->objects)
            if (o && !o->destroyed && (o->loosePiece || o->crushes || o->ownerPerson != nullptr)) ids.push_back(o->body);
        for (const std::unique_ptr<DebrisChunk>& chunk : world->particles.debris) ids.push_back(chunk->bodyId);
        return ids;
    }
    int awake(const std::vector<BodyId>& ids) const {
        int n = 0;
        for (const BodyId id : ids) n += world->physics.isActive(id) ? 1 : 0;
        return n;
    }
    // Seconds of frames until none of the heap's bodies is awake; a large value
    // when they do not sleep within `limit`.
    float timeToSleep(float limit) {
        for (int i = 1; i <= int(limit * 60.0f); ++i) {
            run(1);
            if (awake(heapBodies()) == 0) return float(i) * kFrame;
        }
        return 1e9f;
    }
    // The cells of a box of concrete, built and then broken into fragments of
    // `perFragment` cells that fall without a blast, as a collapse's do.
    void dropConcrete(const glm::ivec3& lo, const glm::ivec3& hi, int perFragment) {
        build(lo, hi, MatConcrete);
        world->fractureCells(cellsOf(lo, hi), perFragment, std::nullopt, 0.0f, false, 160);
    }
    VoxelObject* onlyFragment() const {
        for (const VoxelObjectPtr& o : world->objects)
            if (o && !o->destroyed && o->crushes) return o.get();
        return nullptr;
    }
};

}  // namespace

// A slab of floor 3 m by 2 m falls 2 m in fragments onto a dead man: the heap
// (fragments, the crumbs of the fracture and of the body, the body's parts)
// sleeps (the body, pressed into the floor under two tonnes of concrete, rocks
// for a few seconds more than the rest), and for the next 30 s of game time
// nothing in it wakes or moves by as much as a centimetre.
TEST_F(HeapRest, AFallenHeapSleepsAndLiesStillForHalfAMinute) {
    Person& dead = spawnAt(glm::vec3(1.0f, 0.0f, 1.0f));
    dead.die(*world);
    run(120);
    dropConcrete(glm::ivec3(32, 9, 32), glm::ivec3(43, 12, 39), 45);
    ASSERT_GT(fragments(), 4);
    EXPECT_LT(timeToSleep(15.0f), 12.0f) << awake(heapBodies()) << " of " << heapBodies().size() << " awake";

    const std::vector<BodyId> ids = heapBodies();
    std::vector<glm::vec3> asleep;
    for (const BodyId id : ids) asleep.push_back(world->physics.bodyPosition(id));
    for (int i = 0; i < 30 * 60; ++i) {
        run(1);
        ASSERT_EQ(awake(ids), 0) << "frame " << i;
    }
    float most = 0.0f;
    for (size_t i = 0; i < ids.size(); ++i)
        most = std::max(most, glm::length(world->physics.bodyPosition(ids[i]) - asleep[i]));
    EXPECT_LT(most, 0.01f);
}

// A fragment asleep on a block of concrete: whatever disturbs it wakes it, and
// it moves as it would have awake.
TEST_F(HeapRest, AFragmentAsleepWakesWhenDugAwayShotBlastedOrStruck) {
    struct Case {
        const char* name;
        std::function<void(const VoxelObject&)> disturb;
        float moves;  // m, at least, within a second
    };
    const auto centre = [this](const VoxelObject& o) { return world->physics.bodyPosition(o.body); };
    const Case cases[] = {
        {"the block under it dug away",
         [this](const VoxelObject&) {
             emptyBox(glm::ivec3(12, 1, 12), glm::ivec3(27, 4, 27));
             world->terrain.rebuildAllChunks(world->physics);
         },
         0.5f},
        {"a rifle shot into its side",
         [&](const VoxelObject& o) {
             const glm::vec3 from = centre(o) + glm::vec3(3.0f, 0.0f, 0.0f);
             world->traceShot(from, glm::vec3(-1.0f, 0.0f, 0.0f), from, weaponTable[2], nullptr, nullptr, 0.0f, 5.0f);
         },
         0.0f},
        {"a grenade's blast beside it",
         [&](const VoxelObject& o) { world->explode(centre(o) + glm::vec3(1.2f, 0.2f, 0.0f), 1.0f, false, 1.0f); },
         0.02f},
        {"a second piece falling on it",
         [&](const VoxelObject& o) {
             const glm::ivec3 c = world->terrain.worldToCell(centre(o) + glm::vec3(0.0f, 1.5f, 0.0f));
             dropConcrete(c - glm::ivec3(1, 0, 1), c + glm::ivec3(1, 0, 1), 90);
         },
         0.001f},
    };
    // Each on a fragment asleep by its speeds, and on one asleep as a settled
    // piece of a heap sleeps (it had stayed put its settle time).
    for (const bool settled : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(settled ? "settled" : "asleep");
            TearDown();
            SetUp();
            // A block 4 m square and 1 m high, and on it a fragment of 36 cells.
            build(glm::ivec3(12, 1, 12), glm::ivec3(27, 4, 27), MatConcrete);
            dropConcrete(glm::ivec3(17, 6, 18), glm::ivec3(22, 6, 23), 90);
            VoxelObject* piece = onlyFragment();
            ASSERT_NE(piece, nullptr);
            ASSERT_LT(timeToSleep(6.0f), 4.0f);
            if (settled) {
                world->physics.deactivate(piece->body);
                run(10);
            }
            const glm::vec3 before = centre(*piece);
            c.disturb(*piece);
            bool woke = false;
            for (int i = 0; i < 60; ++i) {
                run(1);
                ASSERT_FALSE(piece->destroyed);
                woke = woke || world->physics.isActive(piece->body);
            }
            EXPECT_TRUE(woke);
            EXPECT_GE(glm::length(centre(*piece) - before), c.moves);
        }
    }
}

// A fragment lying across two crumbs of rubble, asleep with them: when one crumb
// is shot away, the fragment wakes and its end drops to the floor.
TEST_F(HeapRest, AFragmentOnACrumbWakesWhenTheCrumbIsShotAway) {
    const float h = 0.45f * 0.25f;  // a crumb of a 0.25 m voxel
    world->particles.spawnDebris(glm::vec3(0.9f, h, 2.0f), glm::vec3(0.0f), glm::vec3(0.5f), h, false);
    DebrisChunk* under = world->particles.debris.back().get();
    world->particles.spawnDebris(glm::vec3(2.1f, h, 2.0f), glm::vec3(0.0f), glm::vec3(0.5f), h, false);
    run(60);
    // A fragment 2 m long, 0.25 m thick and 0.5 m wide over both, just above them.
    dropConcrete(glm::ivec3(34, 2, 39), glm::ivec3(41, 2, 40), 90);
    VoxelObject* piece = onlyFragment();
    ASSERT_NE(piece, nullptr);
    // Laid down on them: without the fracture's slump, which would drag them out.
    world->physics.setLinearVelocity(piece->body, glm::vec3(0.0f));
    world->physics.setAngularVelocity(piece->body, glm::vec3(0.0f));
    ASSERT_LT(timeToSleep(8.0f), 6.0f);
    const glm::vec3 end = under->transform[3];
    ASSERT_GT(world->physics.bodyPosition(piece->body).y, 2.0f * h) << "it lies on the crumbs";
    const float restingY = world->physics.bodyPosition(piece->body).y;

    const glm::vec3 from = end + glm::vec3(0.0f, 0.0f, -3.0f);
    world->traceShot(from, glm::vec3(0.0f, 0.0f, 1.0f), from, weaponTable[2], nullptr, nullptr, 0.0f, 5.0f);
    run(2);
    EXPECT_TRUE(std::none_of(world->particles.debris.begin(), world->particles.debris.end(),
                             [&](const std::unique_ptr<DebrisChunk>& c) { return c.get() == under; }))
        << "the crumb was shot away";
    EXPECT_TRUE(world->physics.isActive(piece->body)) << "woken";
    run(60);
    EXPECT_LT(world->physics.bodyPosition(piece->body).y, restingY - 0.03f) << "its end dropped";
}
