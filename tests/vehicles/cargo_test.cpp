// Bodies as cargo in the VAN and the pickup: the fixed rules (slots, lying
// turns, where the prompts are offered), loading with its limits, the prompts
// at the back, the ride (doors, bodies shaken out, the box's scan) and the
// references that must never outlive a removed person.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "audio/Audio.h"
#include "people/Person.h"
#include "vehicles/CargoRules.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/Skeleton.h"
#include "world/world_test_support.h"

using namespace vehicles;

namespace {
// The vehicles are spawned with a heading of 0, so offsets from this point in world axes are also
// offsets along the vehicle: negative z is behind it, positive z ahead.
const glm::vec3 kSpot(-14.0f, 0.0f, -14.0f);

// The tolerance holds for each axis by itself, not for the distance, so a failure names the axis
// that is off.
void expectNear(const glm::vec3& a, const glm::vec3& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Returns a copy, and an empty string when there is no message, so it can be called at any moment
// without reading from an empty list.
std::string lastMessage(const World& w) {
    return w.feedback.hudMessages.empty() ? std::string() : w.feedback.hudMessages.back().text;
}
}  // namespace

// ---------------------------------------------------------------------------
// The fixed rules
// ---------------------------------------------------------------------------
TEST(CargoRules, SlotsLieInRowsSideBySideAndStackUp) {
    struct Case {
        int type, slot;
        glm::vec3 point;
    };
    // W = 1.72 for both; x = +-0.24 W, y = floor + 0.17 + 0.3 layer, z = front - 1.98.
    const Case cases[] = {
        {kVan, 0, {0.4128f, -0.29f, -1.58f}},     {kVan, 1, {-0.4128f, -0.29f, -1.58f}},
        {kVan, 3, {-0.4128f, 0.01f, -1.58f}},     {kVan, 7, {-0.4128f, 0.61f, -1.58f}},
        {kPickup, 0, {0.4128f, -0.08f, -2.24f}},  {kPickup, 2, {0.4128f, 0.22f, -2.24f}},
    };
    // Slot 3 of the VAN is odd, so it takes the -x row, and 3 / 2 puts it in layer 1. With the
    // floor at -0.46 its height is -0.46 + 0.17 + 0.3 = 0.01. With the front at 0.40, z is -1.58.
    for (const Case& c : cases) expectNear(cargoSlotPoint(c.type, c.slot), c.point, 1e-4f, "cargo slot");
    // With two bodies to a layer this makes four layers in the VAN, slots 0 to 7, and two in the
    // pickup. Vehicles that carry no bodies answer 0.
    EXPECT_EQ(cargoCapacity(kVan), 8);
    EXPECT_EQ(cargoCapacity(kPickup), 4);
    for (int type : {kJeep, kAuto, kGarbageTruck}) EXPECT_EQ(cargoCapacity(type), 0) << type;
}

TEST(CargoRules, BodiesLieFaceUpHeadToTheFrontOrAcrossTheHopper) {
    // A person's own axes are +x left, +y towards the head and +z out of the face. Checking where
    // all three go pins the turn down completely; a body lying face down or feet first would fail
    // at least one.
    const glm::quat box = cargoLyingRotation();
    expectNear(box * glm::vec3(1, 0, 0), {-1, 0, 0}, 1e-5f, "the body's left goes to the car's right");
    expectNear(box * glm::vec3(0, 1, 0), {0, 0, 1}, 1e-5f, "the head goes to the front");
    expectNear(box * glm::vec3(0, 0, 1), {0, 1, 0}, 1e-5f, "face up");
    // In the hopper the body lies across the truck instead of along it, so the head points to a
    // side and the left arm to the front.
    const glm::quat hopper = hopperLyingRotation();
    expectNear(hopper * glm::vec3(1, 0, 0), {0, 0, 1}, 1e-5f, "hopper: left to the front");
    expectNear(hopper * glm::vec3(0, 1, 0), {1, 0, 0}, 1e-5f, "hopper: head to +x");
    expectNear(hopper * glm::vec3(0, 0, 1), {0, 1, 0}, 1e-5f, "hopper: face up");
}

TEST(CargoRules, WhereThePromptsAreOffered) {
    struct Case {
        int type;
        // The point is given in the vehicle's own space, not in the world. The carrying flag is an
        // input, and the two after it are the expected answers.
        glm::vec3 local;
        bool carrying, behind, beside;
    };
    // The VAN's box ends at z -2.36, the pickup's at -2.48 (front -0.26).
    const Case cases[] = {
        {kVan, {0.0f, -0.2f, -3.36f}, false, true, false},    // 1 m behind
        {kVan, {0.0f, -0.2f, -2.38f}, false, false, false},   // against the doors
        {kVan, {0.0f, -0.2f, -4.5f}, false, false, false},    // too far back
        {kVan, {1.25f, -0.2f, -3.0f}, false, true, false},    // still behind, to one side
        {kVan, {1.5f, -0.2f, -1.0f}, true, false, false},     // beside a VAN: nothing
        {kPickup, {1.5f, -0.2f, -1.4f}, true, false, true},   // beside the box, carrying
        {kPickup, {-1.5f, -0.2f, -1.4f}, true, false, true},  // the other side
        {kPickup, {1.5f, -0.2f, -1.4f}, false, false, false}, // nothing carried
        {kPickup, {1.5f, -0.2f, 0.5f}, true, false, false},   // beside the cab
        {kPickup, {0.0f, 2.5f, -3.0f}, false, false, false},  // high above
    };
    for (const Case& c : cases) {
        // The distance behind counts from the end of the box: z -3.36 is 1.0 behind the VAN's
        // -2.36 and accepted, -2.38 is only 0.02 away and too near, and -4.5 is 2.14 away and too
        // far. Standing beside counts for a pickup alone, and only with a body in hand.
        const CargoApproach a = cargoApproach(c.type, c.local, c.carrying);
        EXPECT_EQ(a.behind, c.behind) << c.type << " at " << c.local.x << "," << c.local.z;
        EXPECT_EQ(a.beside, c.beside) << c.type << " at " << c.local.x << "," << c.local.z;
    }
}

// ---------------------------------------------------------------------------
// Loading on a headless World
// ---------------------------------------------------------------------------
class Cargo : public HeadlessWorld {
protected:
    // A dead civilian lying at the point.
    Person* body(const glm::vec3& at) {
        // The spawn can give null, which is passed on; the tests assert on it before they use the
        // body.
        Person* p = world->spawnPersonAs(at, 0);
        if (p != nullptr) p->die(*world);
        return p;
    }
    World::Vehicle* car(int type, const glm::vec3& at) { return world->spawnScriptCar(type, at, 0.0f, 0); }
    glm::vec3 partPosition(const Person& p, int part) const {
        // A part may be missing from a person, and the world's origin is returned for it.
        return p.parts[size_t(part)] != nullptr ? world->physics.bodyPosition(p.parts[size_t(part)]->body) : glm::vec3(0.0f);
    }
    // Every part of the body moved by the offset.
    void shift(Person& p, const glm::vec3& offset) {
        // Each part is a physics body of its own, so all of them get the same offset. Moving just
        // the hips would leave the rest behind and tear the pose apart.
        for (VoxelObject* o : p.parts)
            if (o != nullptr) world->physics.setPosition(o->body, world->physics.bodyPosition(o->body) + offset);
    }
    void drag(Person& p) {
        // Puts the chest in the player's grip without any aiming. The body id and the person are
        // set together, as the loading test later checks that both are cleared.
        world->weapons.grab.bodyId = p.parts[PartChest]->body;
        world->weapons.grab.person = Ref<Person>(&p);
    }
};

TEST_F(Cargo, CapacitiesAndTheCountMessage) {
    World& w = *world;
    World::Vehicle* van = car(kVan, kSpot);
    World::Vehicle* pickup = car(kPickup, kSpot + glm::vec3(8, 0, 0));
    ASSERT_TRUE(van && pickup);
    std::vector<Person*> bodies;
    for (int i = 0; i < 14; ++i) {
        // The bodies lie in a row 1.2 apart, from x -8 to 7.6 relative to the spot, and 8 behind
        // it, clear of both vehicles.
        bodies.push_back(body(kSpot + glm::vec3(1.2f * float(i) - 8.0f, 0.0f, -8.0f)));
        ASSERT_NE(bodies.back(), nullptr);
    }
    // Loading stops at three so that the message can be read with a count well below the limit.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.loadBodyIntoVehicle(*van, bodies[size_t(i)]));
    EXPECT_EQ(lastMessage(w), "CUERPOS EN LA VAN: 3");
    for (int i = 3; i < 8; ++i) ASSERT_TRUE(w.loadBodyIntoVehicle(*van, bodies[size_t(i)]));
    EXPECT_FALSE(w.loadBodyIntoVehicle(*van, bodies[8])) << "the ninth body";
    EXPECT_EQ(lastMessage(w), "LA VAN ESTA LLENA");
    EXPECT_FALSE(bodies[8]->inCargo);
    // A body already listed goes back into its own slot, full or not.
    EXPECT_TRUE(w.loadBodyIntoVehicle(*van, bodies[3]));
    // The size is still 8 and the body still has index 3, so loading it again neither added a
    // second entry nor reordered the list.
    ASSERT_EQ(van->cargo.size(), 8u);
    EXPECT_TRUE(van->cargo[3].refersTo(bodies[3]));

    // This starts with body 8, the one the VAN has just refused, so a refusal must not bar a body
    // from another vehicle.
    for (int i = 8; i < 12; ++i) ASSERT_TRUE(w.loadBodyIntoVehicle(*pickup, bodies[size_t(i)]));
    EXPECT_EQ(lastMessage(w), "CUERPOS EN LA CAJA: 4");
    EXPECT_FALSE(w.loadBodyIntoVehicle(*pickup, bodies[12])) << "the fifth body";
    EXPECT_EQ(lastMessage(w), "LA CAJA ESTA LLENA");
}

TEST_F(Cargo, ABodyInAnotherVehicleMovesOver) {
    World& w = *world;
    World::Vehicle* van = car(kVan, kSpot);
    World::Vehicle* pickup = car(kPickup, kSpot + glm::vec3(8, 0, 0));
    Person* p = body(kSpot + glm::vec3(0, 0, -8));
    ASSERT_TRUE(van && pickup && p);
    ASSERT_TRUE(w.loadBodyIntoVehicle(*pickup, p));
    // Nothing takes the body out of the pickup first. Loading has to do that itself, or the body
    // would be listed in two vehicles at once.
    ASSERT_TRUE(w.loadBodyIntoVehicle(*van, p));
    EXPECT_TRUE(pickup->cargo.empty());
    ASSERT_EQ(van->cargo.size(), 1u);
    EXPECT_TRUE(p->inCargo);
    const glm::vec3 hips = partPosition(*p, PartPelvis);
    // Slot 0 lies about 1.7 from the VAN's origin, while the pickup stands 8 away. The limit of
    // 2.5 therefore tells whether the body was really moved and not just entered in the list.
    EXPECT_LT(glm::distance(hips, w.physics.bodyPosition(van->bodyId)), 2.5f) << "it lies in the van now";
}

TEST_F(Cargo, RefusalsAreSilent) {
    World& w = *world;
    // Left alive and on its feet, so its refusal is due to its state: the VAN it is offered to has
    // room.
    Person* standing = w.spawnPersonAs(kSpot + glm::vec3(0, 0, -8), 0);
    Person* dead = body(kSpot + glm::vec3(3, 0, -8));
    World::Vehicle* van = car(kVan, kSpot);
    ASSERT_TRUE(standing && dead && van);
    struct Target {
        const char* name;
        World::Vehicle* vehicle;
    };
    // The same dead body is offered to each vehicle, one that could be loaded elsewhere, so a
    // refusal can only come from the vehicle.
    const Target targets[] = {
        {"jeep", w.spawnScriptJeep(kSpot + glm::vec3(8, 0, 0), 0.0f, 0)},
        {"auto", car(kAuto, kSpot + glm::vec3(16, 0, 0))},
        {"motorbike", w.spawnScriptMotorbike(kSpot + glm::vec3(24, 0, 0), 0.0f)},
        {"tank", w.spawnTank(kSpot + glm::vec3(0, 0, 12), 0.0f)},
    };
    w.feedback.hudMessages.clear();  // a full list of four would hide a new note
    const size_t notes = w.feedback.hudMessages.size();
    EXPECT_FALSE(w.loadBodyIntoVehicle(*van, standing)) << "a standing person";
    EXPECT_FALSE(w.loadBodyIntoVehicle(*van, nullptr));
    for (const Target& t : targets) {
        ASSERT_NE(t.vehicle, nullptr) << t.name;
        EXPECT_FALSE(w.loadBodyIntoVehicle(*t.vehicle, dead)) << t.name;
        EXPECT_TRUE(t.vehicle->cargo.empty()) << t.name;
    }
    // Checked once at the end, which covers all the refusals above. The flags below show that a
    // refused person is not marked as cargo either.
    EXPECT_EQ(w.feedback.hudMessages.size(), notes) << "no message";
    EXPECT_FALSE(dead->inCargo);
    EXPECT_FALSE(standing->inCargo);
}

TEST_F(Cargo, TheFlagFollowsMembership) {
    World& w = *world;
    World::Vehicle* pickup = car(kPickup, kSpot);
    World::Vehicle* van = car(kVan, kSpot + glm::vec3(8, 0, 0));
    Person* a = body(kSpot + glm::vec3(0, 0, -8));
    Person* b = body(kSpot + glm::vec3(3, 0, -8));
    ASSERT_TRUE(pickup && van && a && b);
    ASSERT_TRUE(w.loadBodyIntoVehicle(*pickup, a));
    ASSERT_TRUE(w.loadBodyIntoVehicle(*van, b));
    EXPECT_TRUE(a->inCargo);
    // Out of the pickup's box: it falls out (the pickup has no doors).
    shift(*a, glm::vec3(0, 0, -6));
    // Moving the parts changes neither the list nor the flag. It is the update that notices the
    // body outside the box, and it must clear both together.
    w.updateCargo(*pickup, kFrame);
    EXPECT_TRUE(pickup->cargo.empty());
    EXPECT_FALSE(a->inCargo);
    // The vehicle goes: its cargo is let go.
    w.removeVehicle(*van);
    EXPECT_FALSE(b->inCargo);
}

TEST_F(Cargo, ARemovedPersonLeavesNoEntryBehind) {
    World& w = *world;
    World::Vehicle* van = car(kVan, kSpot);
    World::Vehicle* other = car(kVan, kSpot + glm::vec3(8, 0, 0));
    Person* a = body(kSpot + glm::vec3(0, 0, -8));
    Person* b = body(kSpot + glm::vec3(3, 0, -8));
    Person* c = body(kSpot + glm::vec3(6, 0, -8));
    ASSERT_TRUE(van && other && a && b && c);
    for (Person* p : {a, b}) ASSERT_TRUE(w.loadBodyIntoVehicle(*van, p));
    ASSERT_TRUE(w.loadBodyIntoVehicle(*other, c));
    // The first body held index 0 and the second index 1. Once the removed one is dropped, the
    // survivor has to be found at index 0.
    w.removePerson(*a);
    w.removePerson(*c);
    run(2);  // the sweep deletes the records; a new person may take the address
    w.spawnPersonAs(kSpot + glm::vec3(0, 0, -12), 0);
    ASSERT_EQ(van->cargo.size(), 1u) << "the drop leaves only the live body";
    EXPECT_TRUE(van->cargo[0].refersTo(b));
    // Reading through the entry shows that it still leads to a living record, and that the removal
    // of its neighbour did not disturb the body's state.
    EXPECT_EQ(van->cargo[0]->posture, PostureDown);
    w.releaseCargo(*other);  // reads only live references
    EXPECT_TRUE(other->cargo.empty());
    w.releaseCargo(*van);
    EXPECT_FALSE(b->inCargo);
}

// ---------------------------------------------------------------------------
// The prompts at the back, as the player stands
// ---------------------------------------------------------------------------
TEST_F(Cargo, PromptsByWhereThePlayerStands) {
    World& w = *world;
    World::Vehicle* van = car(kVan, kSpot);
    // The vehicles stand at least 10 apart, so a player placed behind one of them is out of reach
    // of the others.
    World::Vehicle* pickup = car(kPickup, kSpot + glm::vec3(10, 0, 0));
    World::Vehicle* truck = car(kGarbageTruck, kSpot + glm::vec3(22, 0, 0));
    Person* p = body(kSpot + glm::vec3(0, 0, -14));
    ASSERT_TRUE(van && pickup && truck && p);
    run(20);  // the cars settle on their wheels
    struct Case {
        const char* name;
        World::Vehicle* vehicle;
        // Added to the body's position as it is, without turning it, which works because the
        // vehicles face along +z.
        glm::vec3 offset;  // from the vehicle's body, on the ground
        bool carrying, doorsOpen, pressRunning;
        const char* prompt;  // empty: none, and the hook answers false
    };
    const Case cases[] = {
        {"1 m behind a closed VAN", van, {0, 0, -3.36f}, false, false, false, "[E] Abrir las puertas"},
        {"open VAN, carrying", van, {0, 0, -3.36f}, true, true, false, "[E] Meter el cuerpo en la van"},
        {"open VAN, empty hands", van, {0, 0, -3.36f}, false, true, false, "[E] Cerrar las puertas"},
        {"beside a VAN, carrying", van, {1.6f, 0, -1.0f}, true, false, false, ""},
        {"beside a pickup, carrying", pickup, {1.6f, 0, -1.4f}, true, false, false, "[E] Subir el cuerpo a la caja"},
        {"behind a pickup, empty hands", pickup, {0, 0, -3.4f}, false, false, false, ""},
        {"behind the truck, carrying", truck, {0, 0, -4.6f}, true, false, false, "[E] Tirar el cuerpo al camion"},
        {"behind the truck, idle press", truck, {0, 0, -4.6f}, false, false, false, "[E] Accionar la prensa"},
        {"behind the truck, running press", truck, {0, 0, -4.6f}, false, false, true, ""},
    };
    for (const Case& c : cases) {
        // Door, press and grab are set anew for each row, whichever vehicle the row is about, so
        // nothing carries over from the row before.
        van->rearDoorsOpen = c.doorsOpen;
        // A negative phase means the press is idle; 0.5 puts it in the middle of a run.
        truck->pressPhase = c.pressRunning ? 0.5f : -1.0f;
        w.weapons.grab = GrabState{};
        if (c.carrying) drag(*p);
        // The position is read after the cars have settled. Only the height is replaced, because
        // the player stands on the ground while the vehicle's origin lies above it.
        glm::vec3 at = w.physics.bodyPosition(c.vehicle->bodyId) + c.offset;
        at.y = 0.0f;
        w.placePlayerLookingAt(at, at + glm::vec3(0, 1, 5));
        // Without clearing, a prompt left by the previous row could satisfy this one.
        w.player.prompt.clear();
        // No key is pressed, so the call only offers an action and leaves the vehicle as the row
        // has set it up.
        PlayerInput input;
        const bool shown = w.updateCargoInteraction(input);
        EXPECT_EQ(shown, c.prompt[0] != '\0') << c.name;
        EXPECT_EQ(w.player.prompt, std::string(c.prompt)) << c.name;
    }
}

// The whole frame: behind the VAN with a dragged body, E opens the doors, E
// again loads the body and ends the drag; the boarding prompt stays away.
TEST_F(Cargo, TheFrameOffersLoadingADraggedBody) {
    World& w = *world;
    World::Vehicle* van = car(kVan, kSpot);
    Person* p = body(kSpot + glm::vec3(0, 0, -4.5f));
    ASSERT_TRUE(van && p);
    run(20);
    // This is 3.4 behind the VAN's origin, about 1.04 from the end of its box and so within the
    // range for the prompts. The body lies a little further back.
    glm::vec3 at = w.physics.bodyPosition(van->bodyId) + glm::vec3(0, 0, -3.4f);
    at.y = 0.0f;
    w.placePlayerLookingAt(at, at + glm::vec3(0, 1, 5));
    PlayerInput hold;
    // The grab key is held in every frame of this test, as the player would while dragging.
    hold.grabHeld = true;
    drag(*p);
    run(1, kFrame, hold);
    EXPECT_EQ(w.interactionPrompt(), "[E] Abrir las puertas");
    // The same input is used for both presses. What E does depends on the doors: shut, it opens
    // them; open and with a body in hand, it loads.
    PlayerInput press = hold;
    press.interactPressed = true;
    run(1, kFrame, press);
    EXPECT_TRUE(van->rearDoorsOpen);
    EXPECT_FALSE(w.drivenCar) << "E opened the doors, it did not board";
    // The drag is set again by hand before each later frame, so every step starts with the body in
    // the player's grip, whatever the previous frame did with it.
    drag(*p);
    run(1, kFrame, hold);
    EXPECT_EQ(w.interactionPrompt(), "[E] Meter el cuerpo en la van");
    drag(*p);
    run(1, kFrame, press);
    // Only a few frames have passed since the doors began to open, far fewer than a full swing
    // takes. Loading goes by the open flag, not by how far the doors have swung.
    ASSERT_EQ(van->cargo.size(), 1u);
    EXPECT_TRUE(p->inCargo);
    EXPECT_EQ(w.weapons.grab.bodyId, kInvalidBodyId) << "the drag ends";
    EXPECT_FALSE(w.weapons.grab.person);
    EXPECT_FALSE(w.drivenCar);
}

// ---------------------------------------------------------------------------
// The ride
// ---------------------------------------------------------------------------
TEST_F(Cargo, BodiesLieFaceUpHeadToTheFront) {
    World& w = *world;
    World::Vehicle* van = car(kVan, kSpot);
    Person* a = body(kSpot + glm::vec3(0, 0, -8));
    Person* b = body(kSpot + glm::vec3(3, 0, -8));
    ASSERT_TRUE(van && a && b);
    run(20);
    for (Person* p : {a, b}) ASSERT_TRUE(w.loadBodyIntoVehicle(*van, p));
    // The pose is compared in the VAN's own space, so the small drop and tilt from settling on its
    // wheels do not enter into it.
    const glm::quat turn = w.physics.bodyRotation(van->bodyId);
    const glm::vec3 origin = w.physics.bodyPosition(van->bodyId);
    for (int i = 0; i < 2; ++i) {
        const Person& p = *van->cargo[size_t(i)].get();
        const glm::vec3 hips = glm::inverse(turn) * (partPosition(p, PartPelvis) - origin);
        const glm::vec3 head = glm::inverse(turn) * (partPosition(p, PartHead) - origin);
        // From hips to head the vector should be about (0, 0, 0.5 to 0.85): level, straight along
        // the VAN and pointing forward. A body lying the other way round would give a negative z.
        const glm::vec3 d = head - hips;
        EXPECT_NEAR(d.y, 0.0f, 0.05f) << "flat, body " << i;
        EXPECT_NEAR(d.x, 0.0f, 0.05f) << "straight, body " << i;
        EXPECT_GT(d.z, 0.5f) << "head to the front, body " << i;
        EXPECT_LT(d.z, 0.85f) << "body " << i;
        // The first body belongs in the row at x 0.4128 and the second at -0.4128, so two bodies
        // in the same row fail here.
        EXPECT_NEAR(hips.x, cargoSlotPoint(kVan, i).x, 0.05f) << "in its row, body " << i;
    }
}

TEST_F(Cargo, ShakenOutBehindShutDoorsSnapsBackThroughOpenDoorsFalls) {
    World& w = *world;
    World::Vehicle* van = car(kVan, kSpot);
    Person* a = body(kSpot + glm::vec3(0, 0, -8));
    Person* b = body(kSpot + glm::vec3(3, 0, -8));
    ASSERT_TRUE(van && a && b);
    run(20);
    for (Person* p : {a, b}) ASSERT_TRUE(w.loadBodyIntoVehicle(*van, p));
    w.enterVehicle(*van);
    ASSERT_EQ(w.drivenCar.get(), van);
    // Taken before anything is shaken, as the place the body must return to.
    const glm::vec3 slotHips = partPosition(*a, PartPelvis);

    van->rearDoorsOpen = false;
    // The doors are not quite closed but already count as shut, so the body must not slip out
    // through the remaining gap.
    van->rearDoorOpening = 0.25f;  // almost shut
    // Five back puts the body well past the rear of the VAN. The same shift is used in both halves
    // of the test, so only the doors make the difference.
    shift(*a, glm::vec3(0, 0, -5));
    w.updateCargo(*van, kFrame);
    ASSERT_EQ(van->cargo.size(), 2u);
    EXPECT_LT(glm::distance(partPosition(*a, PartPelvis), slotHips), 0.05f) << "back in its slot";

    w.setVanDoorsOpen(*van, true);
    // Set directly to skip the swing; the opening would otherwise grow over many updates, with the
    // body still inside.
    van->rearDoorOpening = 1.0f;
    shift(*a, glm::vec3(0, 0, -5));
    w.updateCargo(*van, kFrame);
    ASSERT_EQ(van->cargo.size(), 1u);
    EXPECT_TRUE(van->cargo[0].refersTo(b)) << "the next body takes its index";
    EXPECT_FALSE(a->inCargo);
    EXPECT_EQ(lastMessage(w), "SE CAYO UN CUERPO");
}

TEST_F(Cargo, ABodyThrownIntoThePickupBecomesCargoQuietly) {
    World& w = *world;
    World::Vehicle* pickup = car(kPickup, kSpot);
    Person* p = body(kSpot + glm::vec3(0, 0, -8));
    Person* outside = body(kSpot + glm::vec3(3, 0, -8));
    ASSERT_TRUE(pickup && p && outside);
    run(20);
    // This only lays the parts out in slot 0. It adds no entry and sets no flag, as the empty list
    // after the first updates shows.
    w.placeBodyInCargo(*pickup, *p, 0);  // lands in the box without being loaded
    w.feedback.hudMessages.clear();  // a full list of four would hide a new note
    const size_t notes = w.feedback.hudMessages.size();
    // Starting the timer at zero makes the number of updates before the next scan known.
    pickup->cargoTimer = 0.0f;
    // Twenty-nine frames stay just short of half a second. The thirtieth is made slightly longer,
    // so that rounding in the summed times cannot leave the timer a hair below the limit.
    for (int i = 0; i < 29; ++i) w.updateCargo(*pickup, kFrame);
    EXPECT_TRUE(pickup->cargo.empty()) << "the scan waits half a second";
    w.updateCargo(*pickup, kFrame + 1e-4f);
    ASSERT_EQ(pickup->cargo.size(), 1u);
    EXPECT_TRUE(pickup->cargo[0].refersTo(p));
    EXPECT_TRUE(p->inCargo);
    // The scan must take only what lies in the box; this body rests beside the pickup's path and
    // stays free.
    EXPECT_FALSE(outside->inCargo);
    EXPECT_EQ(w.feedback.hudMessages.size(), notes);
}

TEST_F(Cargo, TheClosedShapeComesBackOnlyOnceTheDoorsHaveSwungShut) {
    World& w = *world;
    World::Vehicle* van = car(kVan, kSpot);
    World::Vehicle* pickup = car(kPickup, kSpot + glm::vec3(8, 0, 0));
    ASSERT_TRUE(van && pickup);
    Audio audio;  // counts what is started
    std::vector<Sfx> played;
    // The hook records each sound by its id and writes to the local list by reference, so it must
    // not be called once this test has ended.
    audio.hook = [&played](Sfx id, std::optional<glm::vec3>, float, bool) { played.push_back(id); };
    w.setAudio(&audio);
    const auto count = [&played](Sfx id) { return std::count(played.begin(), played.end(), id); };
    // A vehicle without rear doors is left as it was, and no sound is played for it.
    w.setVanDoorsOpen(*pickup, true);
    EXPECT_FALSE(pickup->rearDoorsOpen) << "only a VAN has rear doors";
    EXPECT_TRUE(played.empty());
    w.setVanDoorsOpen(*van, true);
    w.setVanDoorsOpen(*van, true);
    EXPECT_EQ(count(Sfx::door_creak), 1) << "opening twice creaks once";
    EXPECT_FALSE(van->closedShapeInUse);
    // Forty frames are more than the swing needs, so this also shows that the opening stops at 1
    // instead of growing on.
    for (int i = 0; i < 40; ++i) w.updateCargo(*van, kFrame);
    EXPECT_FLOAT_EQ(van->rearDoorOpening, 1.0f);
    w.setVanDoorsOpen(*van, false);
    EXPECT_EQ(count(Sfx::car_door), 1) << "closing shuts with the car door's sound";
    // Detached before the local audio object goes out of scope, since the world lives longer than
    // this function and would keep pointing to it.
    w.setAudio(nullptr);
    EXPECT_FALSE(van->closedShapeInUse) << "closing keeps the open shape";
    int frames = 0;
    // The limit of 100 ends the loop if the doors never shut, so the test fails instead of
    // hanging.
    while (van->rearDoorOpening > 0.0f && frames < 100) {
        // Checked before each step, down to the last one with the doors still ajar. Putting the
        // closed shape back earlier would close the rear to bodies while the opening is still
        // visible.
        EXPECT_FALSE(van->closedShapeInUse) << "still swinging at " << van->rearDoorOpening;
        w.updateCargo(*van, kFrame);
        ++frames;
    }
    // At 60 frames a second the swing takes 60 / 2.2 = 27.3 steps, so 28 whole ones are counted.
    // The tolerance covers that rounding.
    EXPECT_NEAR(float(frames), 1.0f / (2.2f * kFrame), 1.5f) << "the doors swing at 2.2 a second";
    EXPECT_TRUE(van->closedShapeInUse);
}

TEST_F(Cargo, BloodStainsTheFloorButNeverGlass) {
    World& w = *world;
    World::Vehicle* van = car(kVan, kSpot);
    ASSERT_NE(van, nullptr);
    VoxelModel& m = van->body->model;
    const std::vector<Voxel> before = m.voxels;
    // A point in the load space about 0.16 above the floor, turned into world space because the
    // smear takes a world position.
    const glm::vec3 floor(w.physics.bodyTransform(van->bodyId) * glm::vec4(0.0f, -0.3f, -1.0f, 1.0f));
    van->body->meshDirty = false;
    EXPECT_TRUE(w.smearVehicleBlood(*van, floor));
    EXPECT_TRUE(van->body->meshDirty);
    int changed = 0;
    for (size_t i = 0; i < m.voxels.size(); ++i) {
        // A cell counts as stained when its red or green has changed. The checks below it then
        // apply to stained cells alone.
        if (m.voxels[i].r == before[i].r && m.voxels[i].g == before[i].g) continue;
        ++changed;
        EXPECT_NE(before[i].material, 27) << "glass is left alone";
        EXPECT_EQ(m.voxels[i].material, before[i].material);
    }
    EXPECT_GE(changed, 1);
    // The upper limit shows that the stain stays on the first surface met in each column and does
    // not soak through the floor.
    EXPECT_LE(changed, 9) << "one voxel per visited column";
    // Far above the roof: more than 14 voxels down, nothing is reached.
    EXPECT_FALSE(w.smearVehicleBlood(*van, floor + glm::vec3(0.0f, 4.0f, 0.0f)));
}
