// Shredders on the flat test map: the box's model and its rotor instances,
// cutting people one part per check, what is pulled and ground, and removal.
#include <functional>

#include "../audio/audio_fixtures.h"
#include "player/combat/PlacedModels.h"
#include "player_test_support.h"

namespace {

// Fixture for tests that step the shredders by themselves. Physics is not stepped here, so bodies
// stay where they were put, gravity adds nothing to their velocities, and particles remain at the
// point where they were thrown.
class ShredderWorld : public PlayerWorld {
protected:
    // The spawn answers the new shredder's index in the list.
    Shredder& shredder(const glm::vec3& at) {
        const int index = world->spawnShredder(at);
        EXPECT_EQ(index, int(world->shredders.list.size()) - 1);
        // With an empty list the size less one is -1, so a returned -1 would satisfy the check
        // above; this one rules it out.
        EXPECT_GE(index, 0);
        Shredder& s = world->shredders.list.back();
        EXPECT_NEAR(s.position.x, at.x, 1e-4f);
        EXPECT_NEAR(s.position.z, at.z, 1e-4f);
        return s;
    }
    // A loose 0.4 m box whose centre stands `height` above the shredder's ground.
    VoxelObject& looseAt(const Shredder& s, float height) {
        VoxelObject& o = taggedObject(s.position + glm::vec3(0.0f, height, 0.0f), true);
        // The reach test reads an object's transform, not its body, so the transform is copied
        // from the body by hand in place of the physics step that a normal frame would have.
        o.transform = world->physics.bodyTransform(o.body);
        return o;
    }
    // The person and the shredder of one row of a table, gone before the next.
    void removeBoth(Person& person, Shredder& s) {
        // The purges come last because references into a person or an object may still be read
        // until then. The shredder's list entry is not erased here; each table clears the list at
        // the start of its next row.
        world->removePerson(person);
        world->purgeRemovedPeople();
        world->destroyObject(s.object);
        world->purgeRemovedObjects();
    }
    void steps(float seconds) {
        // Adding 0.5 rounds to the nearest frame, as the division may land just under a whole
        // number. At 60 frames a second 0.05 s gives 3 steps and 0.1 s gives 6.
        for (int i = 0; i < int(seconds / kFrame + 0.5f); ++i) world->stepShredders(kFrame);
    }
};

}  // namespace

TEST(ShredderModel, AnOpenBoxOnFourLegsWithAnOutletSlotThroughThePlusXWall) {
    VoxelModel m;
    buildShredderModel(m);
    ASSERT_EQ(m.nx, 20);
    ASSERT_EQ(m.ny, 14);
    ASSERT_EQ(m.nz, 20);
    // A wall layer is the 20 x 20 outline less the 16 x 16 inside, 400 - 256 = 144 cells. The sum
    // is 1728 + 32 + 256 - 36 = 1980.
    EXPECT_FLOAT_EQ(m.voxelSize, 0.1f);
    // Walls 12 layers of the 144-cell ring, legs 4 x 2 x 2 x 2, the floor 16 x 16, less the 2 x 3 x 6 slot.
    EXPECT_EQ(m.countSolid(), 12 * 144 + 32 + 256 - 36);
    // Probes on both sides of each boundary: a leg and the gaps beside it, the floor at layer 2
    // and the empty cell above it, the slot at layers 3 to 5 with solid wall at layer 6, and the
    // opposite wall, which has no slot.
    const struct {
        glm::ivec3 cell;
        bool solid;
    } cells[] = {
        {{0, 0, 0}, true},    {{19, 1, 19}, true},  {{10, 0, 0}, false},  {{10, 2, 10}, true},
        {{10, 3, 10}, false}, {{18, 4, 9}, false},  {{19, 3, 12}, false}, {{18, 6, 9}, true},
        {{0, 4, 9}, true},    {{10, 13, 0}, true},  {{2, 1, 2}, false},
    };
    for (const auto& c : cells) EXPECT_EQ(m.solidAt(c.cell.x, c.cell.y, c.cell.z), c.solid) << c.cell.x << " " << c.cell.y << " " << c.cell.z;
}

TEST_F(ShredderWorld, EachShredderDrawsEightyThreeBoxesAndGoesWithItsObject) {
    Shredder& first = shredder(P + glm::vec3(0.0f, 0.0f, -5.0f));
    EXPECT_NEAR(first.position.y, 0.0f, 0.05f);
    // The pointer is copied before the second spawn, so the test no longer needs the reference
    // into the list after the list has grown.
    VoxelObject* box = first.object;
    shredder(P + glm::vec3(4.0f, 0.0f, -5.0f));
    std::vector<ModelInstance> boxes;
    world->fillShredderInstances(boxes);
    EXPECT_EQ(boxes.size(), 2u * 83u);
    world->destroyObject(box);
    // One step after the object's destruction is enough for its entry to leave the list, with no
    // purge in between.
    world->stepShredders(kFrame);
    ASSERT_EQ(world->shredders.list.size(), 1u);
    // The vector still holds the 166 instances of the first call. A size of 83 shows that the fill
    // replaces the contents and does not append to them.
    world->fillShredderInstances(boxes);
    EXPECT_EQ(boxes.size(), 83u);
}

TEST_F(ShredderWorld, APersonInsideLosesOnePartPerCheckAndOneBesideItNothing) {
    Shredder& s = shredder(P + glm::vec3(0.0f, 0.0f, -5.0f));
    Person& inside = spawnAt(s.position + glm::vec3(0.0f, 0.3f, 0.0f));
    Person& beside = spawnAt(s.position + glm::vec3(2.5f, 0.0f, 0.0f));
    for (int part = 0; part < kPersonParts; ++part) {  // the pose places the parts
        // A part pointer may be null, so each is tested before use. Without this copy the reach
        // test would not see the parts where the pose has put them.
        if (VoxelObject* o = inside.parts[size_t(part)]) o->transform = world->physics.bodyTransform(o->body);
        if (VoxelObject* o = beside.parts[size_t(part)]) o->transform = world->physics.bodyTransform(o->body);
    }
    world->stepShredders(kFrame);
    EXPECT_EQ(s.count, 1) << "the first check comes at once";
    // The exact 0.6 shows that the step which cuts also sets the time afresh, with no frame taken
    // off it yet.
    EXPECT_FLOAT_EQ(s.chewTime, 0.6f);
    EXPECT_GE(inside.stun, 2.9f);
    EXPECT_LT(beside.stun, 0.1f);
    // Three frames, 0.05 s after the first cut, still fall inside the 0.1 s wait.
    steps(0.05f);
    EXPECT_EQ(s.count, 1) << "one part per person per 0.1 s";
    // Six more frames make 0.15 s since the first cut: past the second check at 0.1 s but short of
    // a third at 0.2 s, so the count must be exactly 2.
    steps(0.1f);
    EXPECT_EQ(s.count, 2);
}

// Only what lies between 0.25 m and 1.8 m above the ground point, strictly
// within 0.75 m of the centre, is in reach of the rotors.
TEST_F(ShredderWorld, OnlyAPartInsideTheBoxIsCut) {
    // The row at (0.7, -0.7) lies 0.99 m from the centre on the diagonal and is still cut, so the
    // 0.75 m limit holds for x and z separately and is not a radius.
    const struct {
        const char* name;
        glm::vec3 offset;  // of every part from the ground point
        bool cut;
    } rows[] = {
        {"low in the box", {0.0f, 0.3f, 0.0f}, true},
        {"below 0.25 m", {0.0f, 0.2f, 0.0f}, false},
        {"above 1.8 m", {0.0f, 1.85f, 0.0f}, false},
        {"near the wall", {0.7f, 1.0f, -0.7f}, true},
        {"over the wall", {0.8f, 1.0f, 0.0f}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        world->shredders.list.clear();
        Shredder& s = shredder(P + glm::vec3(0.0f, 0.0f, -5.0f));
        // The person is spawned 3 m away and only the transforms are moved into the box, column 3
        // being the translation. The bodies stay outside, which shows that the transform alone
        // decides the cut.
        Person& person = spawnAt(P + glm::vec3(3.0f, 0.0f, -5.0f));
        for (VoxelObject* o : person.parts)
            if (o != nullptr) o->transform[3] = glm::vec4(s.position + row.offset, 1.0f);
        world->stepShredders(kFrame);
        // All the parts share one point, yet the count is 1, since a check takes a single part
        // from a person.
        EXPECT_EQ(s.count, row.cut ? 1 : 0);
        removeBoth(person, s);
    }
}

// The blood that flies out of the slot and the pool under the chute take a
// bloater's own green; anyone else bleeds red.
TEST_F(ShredderWorld, TheBloodOutOfTheSlotIsTheVictimsOwn) {
    const struct {
        const char* name;
        bool bloater;
    } rows[] = {{"a civilian", false}, {"a bloater", true}};
    float across = 0.0f;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        world->shredders.list.clear();
        world->particles.particles.clear();
        // Pools are counted and not cleared, so the new one is recognised as the last entry after
        // the size has grown by one.
        const size_t pools = world->bloodPools.pools.size();
        Shredder& s = shredder(P + glm::vec3(across, 0.0f, -5.0f));
        across += 4.0f;  // a pool of its own under each chute
        // Both rows pass the bloater kind and only the zombie flag differs, so the civilian must
        // bleed red in spite of the kind.
        Person& inside = spawnAt(s.position + glm::vec3(0.0f, 0.3f, 0.0f), -1, row.bloater, ZombieBloater);
        for (VoxelObject* o : inside.parts)
            if (o != nullptr) o->transform = world->physics.bodyTransform(o->body);
        world->stepShredders(kFrame);
        ASSERT_EQ(s.count, 1);
        // The box reaches 1 m from its centre and the slot spans 0.3 to 0.6 m in height, so this
        // point is the slot's middle, 5 cm outside the wall.
        const glm::vec3 outlet = s.position + glm::vec3(1.05f, 0.45f, 0.0f);
        int green = 0, slotBlood = 0;
        for (const Particle& p : world->particles.particles) {
            // Drops within 5 cm of the outlet belong to the slot; blood thrown at the cut itself
            // is left out of both counts.
            if (!p.blood || glm::distance(p.position, outlet) > 0.05f) continue;
            slotBlood += 1;
            green += p.color.g > p.color.r;
        }
        EXPECT_GE(slotBlood, 5 + 6);
        // A bloater needs at least six green drops here, while a civilian must stay below six.
        EXPECT_EQ(green >= 6, row.bloater) << green << " green drops of " << slotBlood;
        ASSERT_EQ(world->bloodPools.pools.size(), pools + 1);
        const glm::vec3 pool = world->bloodPools.pools.back().color;
        EXPECT_EQ(pool.g > pool.r, row.bloater);
        removeBoth(inside, s);
    }
}

TEST_F(ShredderWorld, WhatIsPulledAndWhatIsGround) {
    const struct {
        const char* name;
        float height;
        std::function<void(VoxelObject&)> make;
        bool pulled;
        bool ground;
    } rows[] = {
        {"loose, low in the box", 0.8f, [](VoxelObject&) {}, true, true},
        {"loose, above 0.9 m", 1.2f, [](VoxelObject&) {}, true, false},
        {"a vehicle body", 0.8f, [](VoxelObject& o) { o.vehicleBody = true; }, false, false},
        {"a static object", 0.8f, [](VoxelObject& o) { o.isStatic = true; }, false, false},
    };
    for (const auto& row : rows) {
        world->shredders.list.clear();
        Shredder& s = shredder(P + glm::vec3(0.0f, 0.0f, -6.0f));
        // A check time of 1 s holds the grinding back for this step, so the velocity can be read
        // before the object may be destroyed.
        s.checkTime = 1.0f;  // the pull alone first
        VoxelObject& o = looseAt(s, row.height);
        row.make(o);
        world->physics.setLinearVelocity(o.body, glm::vec3(1.0f, 0.5f, 0.0f));
        world->stepShredders(kFrame);
        const glm::vec3 v = world->physics.linearVelocity(o.body);
        if (row.pulled) {
            EXPECT_LE(v.y, -1.0f) << row.name;
            // The pull keeps 0.8 of the sideways speed, 1.0 to 0.8, while it drives the object
            // down at 1 m/s or more. An object that is left alone keeps its 0.5 upward.
            EXPECT_NEAR(v.x, 0.8f, 1e-4f) << row.name;
        } else {
            EXPECT_NEAR(v.y, 0.5f, 1e-4f) << row.name;
        }
        // With the wait cleared, the next step makes its check at once. The object at 1.2 m is
        // pulled but lies too high to be ground.
        s.checkTime = 0.0f;
        world->stepShredders(kFrame);
        // The flag can be read because the destroyed object is not purged until the end of the
        // row.
        EXPECT_EQ(o.destroyed, row.ground) << row.name;
        EXPECT_EQ(s.count, row.ground ? 1 : 0) << row.name;
        world->destroyObject(o);
        world->destroyObject(s.object);
        world->purgeRemovedObjects();
    }
}

TEST_F(ShredderWorld, AnExplosiveObjectIsSetOffRatherThanGround) {
    Shredder& s = shredder(P + glm::vec3(0.0f, 0.0f, -6.0f));
    VoxelObject& barrel = looseAt(s, 0.6f);
    barrel.explosive = true;
    world->stepShredders(kFrame);
    EXPECT_FALSE(barrel.explosive) << "set off once";
    // The explosion is only queued during the step, so the barrel and the shredder can still be
    // examined. The barrel counts as one thing taken.
    EXPECT_EQ(world->objectDamage.pendingExplosions.size(), 1u);
    EXPECT_EQ(s.count, 1);
}

// The shredders share the chainsaw's two loops, so a busy shredder beside the
// player starts neither while god's chainsaw runs or cuts, or while the player
// holds the chainsaw himself.
TEST_F(ShredderWorld, EitherChainsawSilencesTheShredders) {
    REQUIRE_ENCODER();
    fixtures::TempDir dir;
    const fixtures::Signal tone{0.0f, 1.0f, 0.5f, 300.0f, 0.0f};
    // Both loops get a real file, so that a loop which is not playing means it was not started,
    // not that its sound was absent.
    ASSERT_TRUE(fixtures::writeMp3(dir.str() + "chainsaw_cut.mp3", tone));
    ASSERT_TRUE(fixtures::writeMp3(dir.str() + "chainsaw_idle.mp3", tone));
    Audio engine;
    engine.setSoundFolders({dir.str()});
    testing::internal::CaptureStdout();
    // The result is stored and asserted only after the capture has ended, because a failing ASSERT
    // returns at once and would leave the output captured.
    const bool started = engine.init(true);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
    world->setAudio(&engine);
    Shredder& s = shredder(P + glm::vec3(0.0f, 0.0f, 3.0f));

    const struct {
        const char* name;
        bool running, cutting, chewing;
        bool cutLoop, idleLoop;
        int weapon;
    } cases[] = {
        {"chewing, no god chainsaw", false, false, true, true, false, 0},
        {"idle, no god chainsaw", false, false, false, false, true, 0},
        {"chewing while god's chainsaw runs", true, false, true, false, false, 0},
        {"chewing while god's chainsaw cuts", false, true, true, false, false, 0},
        {"idle while god's chainsaw runs", true, false, false, false, false, 0},
        {"chewing with the chainsaw in hand", false, false, true, false, false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both loops are stopped before each case, so a loop started by an earlier one cannot be
        // taken for this one's.
        engine.setLoop(Sfx::chainsaw_cut, false, 0.0f, 1.0f);
        engine.setLoop(Sfx::chainsaw_idle, false, 0.0f, 1.0f);
        world->god.chainsawInUse = c.running;
        world->god.chainsawCutting = c.cutting;
        world->weapons.weaponId = c.weapon;
        // A chew time above zero selects the cutting loop and zero the idle one. The sound is then
        // called directly, with no step to run the time down.
        s.chewTime = c.chewing ? 1.0f : 0.0f;
        world->shredderSound();
        EXPECT_EQ(engine.loopPlaying(Sfx::chainsaw_cut), c.cutLoop);
        EXPECT_EQ(engine.loopPlaying(Sfx::chainsaw_idle), c.idleLoop);
    }
    world->god.chainsawInUse = world->god.chainsawCutting = false;
    world->weapons.weaponId = 0;
    // The engine is local to this test, so the world must go back to the fixture's audio before
    // the engine is destroyed.
    world->setAudio(&audio);
    engine.shutdown();
}
