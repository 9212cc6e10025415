// The garbage truck's hopper and press: the fixed rules (slots, windows,
// hopper test), bodies thrown into the hopper, starting a cycle, the crush
// ticks, the compaction with its count, and the cycle's end.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "people/Person.h"
#include "vehicles/CargoRules.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/Skeleton.h"
#include "world/world_test_support.h"

using namespace vehicles;

namespace {
// Checks the garbage truck's press, first as plain rules on slots, phases and points, then on a
// truck in a headless World. The world tests load bodies or props into the hopper, start a cycle
// or set its phase by hand, and then step the truck's own update without the physics. A cycle runs
// its phase from 0 to 1 over 4.2 s and rests at -1; crushing happens inside a window of it, and
// the compaction once, as the phase passes 0.74. Setting the phase just short of that point lets a
// test reach the compaction in a frame or two.
const glm::vec3 kSpot(-14.0f, 0.0f, -14.0f);
}  // namespace

// ---------------------------------------------------------------------------
// The fixed rules
// ---------------------------------------------------------------------------
TEST(PressRules, HopperSlotsFillRearFrontThenTheNextLayer) {
    // Even slots lie at the rear and odd ones in front, two to a layer. Slot 5 is the front of the
    // third layer: y = -0.34 + 0.2 + 0.6 = 0.46 and z = -3.03 + 0.26 = -2.77. After three layers
    // the count wraps, so slot 6 shares slot 0's point.
    struct Case {
        int slot;
        glm::vec3 point;
    };
    // x -0.92; y = floor -0.34 + 0.2 + 0.3 layer; z = centre -3.03 -+ 0.26.
    const Case cases[] = {{0, {-0.92f, -0.14f, -3.29f}}, {1, {-0.92f, -0.14f, -2.77f}}, {2, {-0.92f, 0.16f, -3.29f}},
                          {5, {-0.92f, 0.46f, -2.77f}},  {6, {-0.92f, -0.14f, -3.29f}}, {7, {-0.92f, -0.14f, -2.77f}}};
    for (const Case& c : cases) {
        const glm::vec3 p = hopperSlotPoint(c.slot);
        EXPECT_NEAR(p.x, c.point.x, 1e-4f) << c.slot;
        EXPECT_NEAR(p.y, c.point.y, 1e-4f) << c.slot;
        EXPECT_NEAR(p.z, c.point.z, 1e-4f) << c.slot;
    }
}

TEST(PressRules, WindowsAreOpenAtBothEnds) {
    struct Case {
        float phase;
        bool effect;
    };
    // Neither 0.22 nor 0.74 itself belongs to the window, and the idle phase of -1 lies outside
    // it.
    const Case cases[] = {{-1.0f, false}, {0.0f, false}, {0.22f, false}, {0.2201f, true},
                          {0.5f, true},   {0.7399f, true}, {0.74f, false}, {0.9f, false}};
    for (const Case& c : cases) EXPECT_EQ(pressEffectWindow(c.phase), c.effect) << c.phase;
    // The arguments are the phase before and after a step. The compaction is due when the step
    // starts below 0.74 and ends at or above it, so the step that starts on 0.74 does not repeat
    // it.
    EXPECT_TRUE(compactionDue(0.73f, 0.74f));
    EXPECT_TRUE(compactionDue(0.739f, 0.75f));
    EXPECT_FALSE(compactionDue(0.74f, 0.75f)) << "once per cycle";
    EXPECT_FALSE(compactionDue(0.7f, 0.73f));
}

TEST(PressRules, HopperContainsInTheTrucksOwnSpace) {
    // A truck at (10, 1, 5) turned half a turn: its rear points to +z.
    const glm::mat4 truck = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(10, 1, 5)), 3.14159265f, glm::vec3(0, 1, 0));
    // The test works on points in the truck's space, so world points go through the inverse of its
    // transform.
    const glm::mat4 toTruck = glm::inverse(truck);
    const glm::vec3 centre(truck * glm::vec4(cargoBoxCentre(kGarbageTruck), 1.0f));
    EXPECT_TRUE(hopperContains(toTruck, centre, 0.0f));
    // The half turn carries the hopper's local z of -3.03 to the other side of the truck's origin.
    EXPECT_NEAR(centre.z, 5.0f + 3.03f, 1e-4f);
    // Just past the rear end: outside without a margin, inside with one.
    const glm::vec3 rear(truck * glm::vec4(0.0f, 0.4f, -3.7f, 1.0f));
    EXPECT_FALSE(hopperContains(toTruck, rear, 0.0f));
    EXPECT_TRUE(hopperContains(toTruck, rear, 0.1f));
    // On the hopper's floor exactly: not strictly inside.
    EXPECT_FALSE(hopperContains(toTruck, glm::vec3(truck * glm::vec4(0.0f, -0.34f, -3.0f, 1.0f)), 0.0f));
}

// ---------------------------------------------------------------------------
// The press on a headless World
// ---------------------------------------------------------------------------
class Press : public HeadlessWorld {
protected:
    void SetUp() override {
        // The base comes first: the lines below already use the world.
        HeadlessWorld::SetUp();
        audio.hook = [this](Sfx id, std::optional<glm::vec3>, float, bool) {
            if (id == Sfx::garbage_press) ++pressSounds;
        };
        world->setAudio(&audio);
        truck = world->spawnScriptCar(kGarbageTruck, kSpot, 0.0f, 1);
        ASSERT_NE(truck, nullptr);
    }
    void TearDown() override {
        // Detached while both still exist; the audio is a member of this class and is destroyed
        // before the base's members.
        world->setAudio(nullptr);
        HeadlessWorld::TearDown();
    }
    // A dead person ready to be loaded, or null when the spawn failed; the callers check for that.
    Person* body(const glm::vec3& at) {
        Person* p = world->spawnPersonAs(at, 0);
        if (p != nullptr) p->die(*world);
        return p;
    }
    // Worked out anew on each call, because the truck can move whenever the world runs.
    glm::mat4 toTruck() const { return glm::inverse(world->physics.bodyTransform(truck->bodyId)); }
    // Only the position of the object's body is tested, not its extent. A missing or destroyed
    // object counts as outside.
    bool inHopper(const VoxelObject* o, float margin = 0.0f) const {
        return o != nullptr && !o->destroyed && hopperContains(toTruck(), world->physics.bodyPosition(o->body), margin);
    }
    // The press's own turns, without the physics moving anything in between.
    void press(int frames) {
        // Sixty turns make one second. Loose objects keep their places, so a test knows what lies
        // in the hopper when the press acts.
        for (int i = 0; i < frames; ++i) world->updateGarbageTruck(*truck, kFrame);
    }

    Audio audio;  // silent; the hook counts the press's start
    int pressSounds = 0;
    World::Vehicle* truck = nullptr;
};

TEST_F(Press, BodiesLandInTheNextHopperSlot) {
    World& w = *world;
    run(20);
    std::vector<Person*> bodies;
    // Seven bodies are one more than there are slots, so the last one tests the wrap. They start
    // 12 m behind the truck, well clear of the hopper.
    for (int i = 0; i < 7; ++i) bodies.push_back(body(kSpot + glm::vec3(1.3f * float(i) - 6.0f, 0.0f, -12.0f)));
    w.feedback.hudMessages.clear();  // a full list of four would hide a new note
    const size_t notes = w.feedback.hudMessages.size();
    // Taken once for all seven: the world does not run during the loop, so the truck stays where
    // it is.
    const glm::mat4 truckTransform = w.physics.bodyTransform(truck->bodyId);
    const glm::quat q = w.physics.bodyRotation(truck->bodyId) * hopperLyingRotation();
    for (int i = 0; i < 7; ++i) {
        Person& p = *bodies[size_t(i)];
        ASSERT_TRUE(w.loadBodyIntoVehicle(*truck, &p)) << i;
        const glm::vec3 slot(truckTransform * glm::vec4(hopperSlotPoint(i), 1.0f));
        // The slot gives the origin of the lying skeleton, not the pelvis. The pelvis's own offset
        // is scaled to metres, turned with the body and added.
        const glm::vec3 expected = slot + q * (kSkeletonUnit * skeletonPart(PartPelvis).center);
        EXPECT_LT(glm::distance(w.physics.bodyPosition(p.parts[PartPelvis]->body), expected), 1e-3f) << "slot " << i;
        EXPECT_TRUE(inHopper(p.parts[PartPelvis])) << i;
        EXPECT_FALSE(p.inCargo) << "the hopper keeps no list";
    }
    EXPECT_TRUE(truck->cargo.empty());
    EXPECT_EQ(w.feedback.hudMessages.size(), notes) << "no message";
}

TEST_F(Press, StartingTwiceWithinACyclePlaysOnce) {
    World& w = *world;
    World::Vehicle* van = w.spawnScriptCar(kVan, kSpot + glm::vec3(10, 0, 0), 0.0f, 0);
    ASSERT_NE(van, nullptr);
    // Other kinds of vehicle have no press to start.
    EXPECT_FALSE(w.startPress(*van));
    EXPECT_TRUE(w.startPress(*truck));
    EXPECT_EQ(truck->pressPhase, 0.0f);
    press(120);  // 2 s
    EXPECT_FALSE(w.startPress(*truck)) << "still running";
    EXPECT_EQ(pressSounds, 1);
    // 120 + 133 = 253 frames, one more than the 252 that make 4.2 s, so rounding cannot leave the
    // cycle unfinished.
    press(133);  // past 4.2 s
    EXPECT_EQ(truck->pressPhase, -1.0f) << "idle again";
    truck->destroyed = true;
    // The press is idle at this point, so only the wreck can be the reason for the refusal.
    EXPECT_FALSE(w.startPress(*truck)) << "a wreck";
    EXPECT_EQ(pressSounds, 1);
}

TEST_F(Press, ABodyIsHitEveryTickOfTheWindowFromItsFirstFrame) {
    World& w = *world;
    run(20);
    Person* p = body(kSpot + glm::vec3(0, 0, -12));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(w.loadBodyIntoVehicle(*truck, p));
    ASSERT_TRUE(w.startPress(*truck));
    int ticks = 0;
    int firstTickFrame = -1;
    int firstWindowFrame = -1;
    // The frame limit, 5 s, is longer than a cycle and only guards against a phase that never
    // moves on.
    for (int frame = 0; frame < 300 && truck->pressPhase >= 0.0f; ++frame) {
        // Cleared before every turn, so that finding 7 afterwards means this very turn hit the
        // body.
        p->playerHitSource = -1;
        w.updateGarbageTruck(*truck, kFrame);
        // Asked after the update, so it judges the phase that the update has just reached.
        if (firstWindowFrame < 0 && pressEffectWindow(truck->pressPhase)) firstWindowFrame = frame;
        if (p->playerHitSource == 7) {
            ++ticks;
            if (firstTickFrame < 0) firstTickFrame = frame;
        }
        if (truck->pressPhase >= 0.74f) break;
    }
    EXPECT_EQ(firstTickFrame, firstWindowFrame) << "the first tick in the window's first frame";
    // The window lasts 0.52 * 4.2 = 2.18 s. Ticks exactly 0.12 s apart would give about 18;
    // rounded up to 8 whole frames each, about 16. The limits allow for both.
    EXPECT_GE(ticks, 15) << "about one tick each 0.12 s over 2.2 s";
    EXPECT_LE(ticks, 19);
    EXPECT_GT(p->stun, 0.0f);
}

TEST_F(Press, CompactionCountsBodiesOnceAndOnlyWithTheAnnouncer) {
    World& w = *world;
    run(20);
    for (bool announcer : {true, false}) {
        w.options.announcerOn = announcer;
        Person* a = body(kSpot + glm::vec3(0, 0, -12));
        Person* b = body(kSpot + glm::vec3(2, 0, -12));
        ASSERT_TRUE(a && b);
        ASSERT_TRUE(w.loadBodyIntoVehicle(*truck, a));
        ASSERT_TRUE(w.loadBodyIntoVehicle(*truck, b));
        // The truck keeps its count from one pass to the next, so each pass compares with its own
        // start.
        const int before = truck->pressCount;
        w.feedback.hudMessages.clear();  // a full list of four would hide a new note
        const size_t notes = w.feedback.hudMessages.size();
        // Straight to the end of the slide: no crush tick takes parts first.
        truck->pressPhase = 0.735f;
        // A full second on the tick timer outlasts the two frames before the compaction.
        truck->pressTimer = 1.0f;
        // A frame adds 1 / 252, about 0.004, to the phase: 0.735 becomes 0.739 and then 0.743, so
        // the second frame crosses 0.74.
        press(2);
        EXPECT_EQ(truck->pressCount, before + 2) << "announcer " << announcer;
        for (Person* p : {a, b}) EXPECT_FALSE(p->hasAnyPart()) << "ground to nothing";
        const size_t shown = w.feedback.hudMessages.size() - notes;
        if (announcer) {
            // One message covers both bodies; without the announcer the count above rises just the
            // same.
            ASSERT_EQ(shown, 1u);
            EXPECT_EQ(w.feedback.hudMessages.back().text, "TRITURADOS: 2");
        } else {
            EXPECT_EQ(shown, 0u);
        }
        press(5);
        EXPECT_EQ(truck->pressCount, before + 2) << "once per cycle";
        // 67 frames after 0.735 the phase passes 1 (0.735 + 67 / 252 = 1.0009), which ends the
        // cycle. Fewer frames would leave it running.
        press(60);
        EXPECT_EQ(truck->pressPhase, -1.0f);
    }
}

// A foot the blade cut loose can be squeezed out under the truck's tail before
// the compaction: it goes with its crushed body, so no body the press ground up
// stays in the world by a foot. A person whose trunk stayed outside loses only
// what lay in the hopper.
TEST_F(Press, ACrushedBodyGoesWholeWithTheFootItLostOutsideTheHopper) {
    World& w = *world;
    run(20);
    const glm::mat4 truckTransform = w.physics.bodyTransform(truck->bodyId);
    const glm::vec3 behind(truckTransform * glm::vec4(0.0f, 0.0f, -5.0f, 1.0f));
    Person* crushed = body(kSpot + glm::vec3(0, 0, -12));
    Person* bystander = body(kSpot + glm::vec3(3, 0, -12));
    ASSERT_TRUE(crushed && bystander);
    ASSERT_TRUE(w.loadBodyIntoVehicle(*truck, crushed));
    crushed->dismember(w, PartLeftFoot);
    VoxelObject* foot = crushed->parts[PartLeftFoot];
    ASSERT_NE(foot, nullptr) << "a cut part still belongs to its owner";
    w.physics.setPosition(foot->body, behind, true);
    // Even with a margin the foot is out of reach, so its position alone cannot explain its going.
    ASSERT_FALSE(inHopper(foot, 0.15f));
    // The bystander's hand reaches into the hopper; the rest of him stands outside.
    VoxelObject* hand = bystander->parts[PartRightForearm];
    ASSERT_NE(hand, nullptr);
    // Only the forearm is moved, and no physics step follows that could pull the rest of him after
    // it.
    w.physics.setPosition(hand->body, glm::vec3(truckTransform * glm::vec4(cargoBoxCentre(kGarbageTruck), 1.0f)), true);
    truck->pressPhase = 0.735f;
    truck->pressTimer = 1.0f;
    press(2);
    EXPECT_EQ(truck->pressCount, 1) << "the bystander's hand makes no body";
    EXPECT_FALSE(crushed->hasAnyPart()) << "the foot went with its body";
    // A part that was ground up leaves an empty place in its owner's list.
    EXPECT_EQ(bystander->parts[PartRightForearm], nullptr);
    EXPECT_NE(bystander->parts[PartPelvis], nullptr) << "what lay outside stays";
    EXPECT_NE(bystander->parts[PartLeftFoot], nullptr);
}

TEST_F(Press, PropsAreGroundWithoutACountAndAnExplosiveGoesOff) {
    World& w = *world;
    run(20);
    const glm::mat4 truckTransform = w.physics.bodyTransform(truck->bodyId);
    const glm::vec3 centre(truckTransform * glm::vec4(cargoBoxCentre(kGarbageTruck), 1.0f));
    VoxelObject& crate = addBoxObject(centre + glm::vec3(0.0f, 0.0f, 0.0f));
    VoxelObject& barrel = addBoxObject(centre + glm::vec3(0.4f, 0.2f, 0.0f));
    // Three metres further back than the hopper's centre, and so past the truck's tail.
    VoxelObject& outside = addBoxObject(centre + glm::vec3(0.0f, 0.0f, -3.0f));
    barrel.explosive = true;
    w.feedback.hudMessages.clear();  // a full list of four would hide a new note
    const size_t notes = w.feedback.hudMessages.size();
    const size_t explosions = w.objectDamage.pendingExplosions.size();
    const int particlesBefore = w.particles.particleCount();
    // So close to 0.74 that a single frame crosses it.
    truck->pressPhase = 0.7399f;
    truck->pressTimer = 1.0f;
    press(1);
    EXPECT_TRUE(crate.destroyed);
    EXPECT_FALSE(barrel.explosive) << "it went off";
    // The explosion is only queued by the press; the world does not run here, so it is still
    // waiting in the list.
    EXPECT_EQ(w.objectDamage.pendingExplosions.size(), explosions + 1);
    EXPECT_FALSE(outside.destroyed);
    EXPECT_EQ(truck->pressCount, 0);
    EXPECT_EQ(w.feedback.hudMessages.size(), notes) << "no count for props";
    EXPECT_GE(w.particles.particleCount(), particlesBefore + 20) << "blood and gore all the same";
}

TEST_F(Press, TheSweepShovesLooseThingsTowardTheTruck) {
    World& w = *world;
    run(20);
    const glm::mat4 truckTransform = w.physics.bodyTransform(truck->bodyId);
    // The third column of the transform is the truck's own z axis, which points to its front; the
    // second, used below, points up.
    const glm::vec3 forward = glm::normalize(glm::vec3(truckTransform[2]));
    const glm::vec3 centre(truckTransform * glm::vec4(cargoBoxCentre(kGarbageTruck), 1.0f));
    VoxelObject& crate = addBoxObject(centre);
    // One the last frame left a metre behind the hopper, which has fallen into
    // it since: the press finds it all the same.
    VoxelObject& late = addBoxObject(centre - forward * 1.5f);
    w.physics.setPosition(late.body, centre + glm::vec3(0.0f, 0.4f, 0.0f) - forward * 0.3f, true);
    // Inside the effect window but far from the compaction, so the boxes are pushed and not ground
    // up.
    truck->pressPhase = 0.3f;
    press(1);
    for (const VoxelObject* o : {&crate, &late}) {
        // Measured against the truck's own motion. No physics step has run since the boxes were
        // placed, so the downward speed comes from the press and not from gravity.
        const glm::vec3 v = w.physics.linearVelocity(o->body) - w.physics.linearVelocity(truck->bodyId);
        EXPECT_GE(glm::dot(v, forward), 1.6f - 1e-3f) << (o == &late ? "the late one" : "the crate");
        EXPECT_LE(glm::dot(v, glm::normalize(glm::vec3(truckTransform[1]))), -0.4f + 1e-3f) << "and down";
    }
}

TEST_F(Press, ABodyTakenFromABoxIntoTheHopperLeavesTheBoxsList) {
    World& w = *world;
    World::Vehicle* pickup = w.spawnScriptCar(kPickup, kSpot + glm::vec3(10, 0, 0), 0.0f, 0);
    Person* p = body(kSpot + glm::vec3(0, 0, -12));
    ASSERT_TRUE(pickup && p);
    ASSERT_TRUE(w.loadBodyIntoVehicle(*pickup, p));
    ASSERT_TRUE(p->inCargo);
    ASSERT_TRUE(w.loadBodyIntoVehicle(*truck, p));
    // Loading into the hopper has to take the body off the pickup's list first; otherwise the
    // pickup would still hold a body that now lies in the truck.
    EXPECT_TRUE(pickup->cargo.empty());
    EXPECT_FALSE(p->inCargo) << "the hopper's bodies can be run over and counted as corpses again";
    EXPECT_TRUE(inHopper(p->parts[PartPelvis]));
}
