// God mode's physics tools on a headless World: the grab hands (stretch, crack
// and tear, throws, what may be grabbed, the spring settling), the ties (ropes'
// lengths, the self-tightening tether, hanging, spikes, saws, letting go and
// the object sweep), the chainsaw, the ragdoll slams and the overlays.
#include <cmath>

#include "animals/AnimalKinds.h"
#include "animals/Quadruped.h"
#include "people/TearOff.h"
#include "player/combat/MeleeRules.h"
#include "player/player_test_support.h"
#include "voxel/Materials.h"
#include "voxel/Skeleton.h"

namespace {

// Puts people, boxes and an animal into a headless World, writes the tools' state in world->god
// straight in, then runs either one tool's step function or a full tick, and checks what came of
// it. Calling a single step alone keeps the physics from moving bodies, so strain, hanging time
// and saw contact can be checked against exact times. The tests share the fixture's world, the
// played sounds, the random generator and the weapon table, so state from one pass of a loop is
// cleared before the next. The constant below is the step used for hands, traps and the saw, 240
// to the second.
constexpr float kSub = 1.0f / 240.0f;

// Helpers come in two sorts: those that place bodies (limpAt, lyingAt, propOf) and those that fill
// god state without the player's input (hold, tieOn). A test places first and fills second,
// because the filled state stores body ids and positions taken at that moment.
class GodHands : public PlayerWorld {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the lines below already write into the world.
        PlayerWorld::SetUp();
        world->selfTest.holdGodInput = true;
        world->god.godMode = true;
        // A fixed seed makes random rolls repeat from run to run, whichever tests ran before in
        // the same process.
        rng() = 0x9E3779B97F4A7C15ull;
    }
    glm::vec3 ground(float x, float z) const { return glm::vec3(x, world->terrain.heightAt(x, z), z); }
    // This is the origin of the physics body, not the middle of its shape. It serves for targets
    // and distances; where a ray must really meet the part, centreOf is used instead.
    glm::vec3 partAt(const Person& p, int part) const { return world->physics.bodyPosition(p.parts[size_t(part)]->body); }
    // A limp person lying on the floor at (x, z), every part under physics.
    Person& limpAt(float x, float z) {
        // The feet start 2 cm above the terrain, and the stun that follows makes the person limp.
        // Nothing is ticked here, so the body is still where it was spawned when this returns;
        // lyingAt is the one that lets it fall.
        Person& person = spawnAt(ground(x, z) + glm::vec3(0.0f, 0.02f, 0.0f));
        person.addStun(*world, 3.0f);
        return person;
    }
    // The middle of a part's voxels (its body's origin may sit at a joint).
    // Found by a ray from above through the body's origin and the part's own axes.
    glm::vec3 centreOf(const Person& p, int part) const {
        const BodyId body = p.parts[size_t(part)]->body;
        const glm::vec3 origin = world->physics.bodyPosition(body);
        // Searches in rings round the origin, 2 cm wider each time and under 0.3 m in all, with
        // eight rays 45 degrees apart. The first hit wins, so the point is as close to the origin
        // as the rings allow, and it lies on the part's upper surface.
        for (float r = 0.0f; r < 0.3f; r += 0.02f) {
            for (int k = 0; k < 8; ++k) {
                const float a = float(k) * 0.785f;
                const glm::vec3 from = origin + glm::vec3(r * std::cos(a), 2.0f, r * std::sin(a));
                RayHit hit;
                // Rays start 2 m above the origin and reach 1 m below it. Comparing the body id
                // throws out rays stopped by another limb lying across this one.
                if (world->physics.rayCast(from, glm::vec3(0.0f, -1.0f, 0.0f), 3.0f, hit, BodyFilter{}, 6) &&
                    hit.bodyId == body)
                    return hit.point;
            }
        }
        // This marks the test as failed but does not stop it, so a usable point must still be
        // returned.
        ADD_FAILURE() << "no ray from above meets part " << part;
        return origin;
    }
    // The chainsaw's row made blunt: its shots count contact without eating a hole
    // through the body, so the saw stays on the part (the table is put back).
    void bluntSaw() {
        // A reference into the shared weapon table, so these edits reach the saw's own code and
        // not a local copy.
        WeaponStats& row = weaponTable[melee::kChainsaw];
        row.penetration = 0.0f;
        row.gore = 0.0f;
        row.max_meat = 0;
        row.impulse = 0.0f;
    }
    // A limp person left to lie down on the floor for a second and a half.
    Person& lyingAt(float x, float z) {
        Person& person = limpAt(x, z);
        for (int frame = 0; frame < 90; ++frame) {
            // The stun is renewed on each frame so it cannot run out while the body is still
            // falling, and the full three seconds are left when the caller takes over.
            person.addStun(*world, 3.0f);
            world->tick(kFrame, PlayerInput{});
        }
        return person;
    }
    // Fills a hand the way a grab does, on a part's centre.
    void hold(int hand, Person& person, int part, const glm::vec3& target) {
        // Starting from an empty hand drops the strain and the crack left by an earlier hold, so
        // holding the same part again starts the count from zero.
        GodHand& h = world->god.hands[size_t(hand)];
        h = GodHand{};
        h.active = true;
        h.body = person.parts[size_t(part)]->body;
        h.person = Ref<Person>(&person);
        h.part = part;
        // Both targets are set alike so the hand does not seem to have jumped to its place in the
        // first step.
        h.target = h.previousTarget = target;
    }
    // A dynamic tagged box of 0.4 m with the given mass.
    VoxelObject& propOf(const glm::vec3& centre, float mass) { return taggedObject(centre, true, mass); }
    // Builds a tie directly, with its anchor 1 m above the part, and makes no physics constraint
    // itself; godHangOrNail and attachTether are tested for that. The returned reference points
    // into a vector, so adding another tie may leave it dangling.
    RopeTie& tieOn(Person& person, int part, int kind) {
        RopeTie tie;
        VoxelObject* object = person.parts[size_t(part)];
        tie.object = Ref<VoxelObject>(object);
        tie.body = object->body;
        tie.person = Ref<Person>(&person);
        tie.partIndex = part;
        tie.kind = kind;
        tie.anchor = partAt(person, part) + glm::vec3(0.0f, 1.0f, 0.0f);
        world->god.ropeTies.push_back(tie);
        return world->god.ropeTies.back();
    }
    int attached(const Person& p) const {
        int n = 0;
        // Part 0 is left out of the count, so a whole body gives kPersonParts - 1.
        for (int part = 1; part < kPersonParts; ++part) n += p.partJointed[size_t(part)] ? 1 : 0;
        return n;
    }
};

// ---------------------------------------------------------------------------
// Hands
// ---------------------------------------------------------------------------
TEST_F(GodHands, OneHandNeverTearsTwoHandsCrackThenTear) {
    Person& person = limpAt(0.0f, -4.0f);
    const glm::vec3 arm = partAt(person, 5);
    hold(0, person, 5, arm + glm::vec3(0.0f, 0.0f, 30.0f));
    // Three seconds of pulling, 720 steps, towards a target 30 m away. Even that must build no
    // strain while nothing else holds the person.
    for (int i = 0; i < 240 * 3; ++i) world->stepGodHand(0, kSub);
    EXPECT_FLOAT_EQ(world->god.hands[0].strain, 0.0f) << "one hand alone";
    EXPECT_EQ(attached(person), kPersonParts - 1);

    // The second hand on the chest; the forearm held 1.3 m off its target.
    hold(0, person, 5, arm + glm::vec3(0.0f, 1.3f, 0.0f));
    // The second hand is never stepped. It only has to be active on the same person for the first
    // hand's pull to count as a stretch.
    hold(1, person, 2, partAt(person, 2));
    // Minus one means not seen yet, so a crack or tear that never comes fails the time checks
    // below.
    float crackAt = -1.0f, tearAt = -1.0f;
    for (int i = 1; i <= 120 && tearAt < 0.0f; ++i) {
        world->stepGodHand(0, kSub);
        if (crackAt < 0.0f && world->god.hands[0].cracked) crackAt = float(i) * kSub;
        if (!person.partJointed[5]) tearAt = float(i) * kSub;
    }
    // 0.1 s is step 24. The tear at 0.222 s falls between steps 53 and 54, so it is seen at about
    // 0.225 s, and two steps of tolerance cover that rounding.
    EXPECT_NEAR(crackAt, 0.1f, 2.0f * kSub);
    EXPECT_NEAR(tearAt, 0.222f, 2.0f * kSub);
    EXPECT_TRUE(heard(Sfx::bone_crack));
    EXPECT_EQ(world->god.tornLimbCount, 1);
    EXPECT_TRUE(world->god.hands[0].active) << "the hand keeps the torn part";
    // The strain must be spent by the tear, or the hand would carry it on to the part it still
    // holds.
    EXPECT_FLOAT_EQ(world->god.hands[0].strain, 0.0f);
}

TEST_F(GodHands, ARopeStretchesLikeASecondHandAndThePelvisTearsAtTheWaist) {
    Person& person = limpAt(0.0f, -4.0f);
    // The tie is not marked taut, yet it has to count as the second hold. The taut flag matters
    // only to the count in maxRopesOnOnePerson.
    tieOn(person, PartHead, 0);
    hold(0, person, PartPelvis, partAt(person, PartPelvis) + glm::vec3(0.0f, -1.3f, 0.0f));
    for (int i = 0; i < 60; ++i) world->stepGodHand(0, kSub);
    // The pull is on the pelvis, but the joint that gives way is the one stored under the abdomen,
    // which is where the waist parts.
    EXPECT_FALSE(person.partJointed[PartAbdomen]);
    EXPECT_EQ(world->god.tornLimbCount, 1);
}

TEST_F(GodHands, AThrowCarriesTheWholePersonADropNothing) {
    for (const bool throwIt : {true, false}) {
        SCOPED_TRACE(throwIt);
        Person& person = limpAt(throwIt ? 3.0f : -3.0f, -4.0f);
        const glm::vec3 own(0.0f, 0.0f, 2.0f);
        // All parts start at the same speed, so one expected value fits whichever part is sampled.
        for (VoxelObject* part : person.parts) world->physics.setLinearVelocity(part->body, own);
        hold(0, person, 5, partAt(person, 5));
        world->god.hands[0].targetVelocity = glm::vec3(10.0f, 0.0f, 0.0f);
        // Sounds pile up over the passes. Without this the swing from the throw would still be
        // heard in the drop that follows.
        played.clear();
        world->releaseGodHand(0, throwIt);
        EXPECT_FALSE(world->god.hands[0].active);
        // A throw blends 70 % of the hand's speed, 10 m/s raised to 11.5, with 30 % of the part's
        // own: x is 8.05 and z is 0.6. A drop leaves x at 0 and z at 2.
        const glm::vec3 expected = throwIt ? 0.7f * glm::vec3(11.5f, 0.0f, 0.0f) + 0.3f * own : own;
        for (int part : {0, 3, 5, 12}) {
            const glm::vec3 v = world->physics.linearVelocity(person.parts[size_t(part)]->body);
            EXPECT_NEAR(v.x, expected.x, 1e-3f) << part;
            EXPECT_NEAR(v.z, expected.z, 1e-3f) << part;
        }
        EXPECT_EQ(heard(Sfx::blunt_swing), throwIt);
    }
}

TEST_F(GodHands, GrabsTakeDynamicBodiesOnlyAndDisarmTheHolder) {
    const glm::vec3 spot = ground(0.0f, -6.0f) + glm::vec3(0.0f, 0.5f, 0.0f);
    taggedObject(spot, false);
    const glm::vec3 eye = spot + glm::vec3(0.0f, 4.0f, 0.0f);
    world->godGrab(0, eye, glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_FALSE(world->god.hands[0].active) << "a static building part";

    VoxelObject& prop = taggedObject(spot + glm::vec3(3.0f, 0.0f, 0.0f), true);
    // The other hand is used here, so hand 0 stays empty for the weapon further down.
    world->godGrab(1, eye + glm::vec3(3.0f, 0.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f));
    const GodHand& hand = world->god.hands[1];
    ASSERT_TRUE(hand.active);
    EXPECT_EQ(hand.body, prop.body);
    EXPECT_FALSE(hand.person);
    // The box is about 4 m from the eye; the check only asks that the hold distance does not fall
    // under 1.5 m.
    EXPECT_GE(hand.holdDistance, 1.5f);
    EXPECT_TRUE(heard(Sfx::grab));

    // A weapon in someone's hands: the holder lets go and the hand keeps it.
    Person& holder = spawnAt(ground(-3.0f, -6.0f));
    VoxelObject& rifle = taggedObject(spot + glm::vec3(-6.0f, 0.0f, 0.0f), true);
    // Holder and weapon point at each other. The grab has to clear both links, since one left over
    // would have the person still aiming a weapon that is in the god's hand.
    rifle.holder = &holder;
    holder.weaponBody = &rifle;
    world->godGrab(0, eye + glm::vec3(-6.0f, 0.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f));
    ASSERT_TRUE(world->god.hands[0].active);
    EXPECT_EQ(world->god.hands[0].body, rifle.body);
    EXPECT_EQ(holder.weaponBody, nullptr);
    EXPECT_EQ(rifle.holder, nullptr);

    // A standing deer goes limp in the hand.
    world->releaseGodHand(0, false);
    Quadruped* deer = world->spawnQuadruped(*deerSpecies(), ground(8.0f, -8.0f), 0.0f);
    ASSERT_NE(deer, nullptr);
    const glm::vec3 chest = world->physics.bodyPosition(deer->parts[QuadChest]->body);
    world->godGrab(0, chest + glm::vec3(0.0f, 3.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_TRUE(world->god.hands[0].active);
    EXPECT_TRUE(deer->limp);
}

TEST_F(GodHands, HeldBodiesComeToRestAtTheTarget) {
    Person& person = limpAt(0.0f, -5.0f);
    VoxelObject& prop = propOf(ground(4.0f, -5.0f) + glm::vec3(0.0f, 0.3f, 0.0f), 30.0f);
    ASSERT_NEAR(world->physics.mass(prop.body), 30.0f, 0.01f);
    const glm::vec3 armTarget = partAt(person, 5) + glm::vec3(0.0f, 1.5f, 0.0f);
    const glm::vec3 propTarget = world->physics.bodyPosition(prop.body) + glm::vec3(0.0f, 1.5f, 0.0f);
    hold(0, person, 5, armTarget);
    GodHand& h = world->god.hands[1];
    // Filled field by field because hold() needs a person. With no person set, the hand treats the
    // body as a plain object.
    h.active = true;
    h.body = prop.body;
    h.target = h.previousTarget = propTarget;
    float worstLate[2] = {0.0f, 0.0f};
    for (int frame = 0; frame < 180; ++frame) {
        world->tick(kFrame, PlayerInput{});
        // The first two seconds are for the swing to die down. The worst distance over the last
        // second is kept, so a body still swinging through its target fails even if it ends close
        // to it.
        if (frame >= 120) {
            worstLate[0] = std::max(worstLate[0], glm::distance(partAt(person, 5), armTarget));
            worstLate[1] = std::max(worstLate[1], glm::distance(world->physics.bodyPosition(prop.body), propTarget));
        }
    }
    EXPECT_LT(worstLate[0], 0.35f) << "forearm";
    EXPECT_LT(worstLate[1], 0.2f) << "30 kg prop";
    EXPECT_LT(glm::length(world->physics.linearVelocity(prop.body)), 0.5f);
}

// ---------------------------------------------------------------------------
// Ties
// ---------------------------------------------------------------------------
TEST_F(GodHands, HangingRopesLeaveAMetreOfSlack) {
    struct Case {
        float ceiling;  // above the clicked point; 0 for the open air
        float maxLength;
    };
    // The rope is the anchor's height above the box less 1 m, and at least 0.35 m. Under a 2 m
    // ceiling the anchor sits 1.97 m up, giving 0.97; in the open it is 2.6 m up, giving 1.6;
    // under 1.2 m only 0.17 would be left, so the minimum holds.
    const Case cases[] = {{2.0f, 0.97f}, {0.0f, 1.6f}, {1.2f, 0.35f}};
    float x = -6.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLength);
        const glm::vec3 spot = ground(x, -6.0f) + glm::vec3(0.0f, 0.6f, 0.0f);
        x += 6.0f;
        taggedObject(spot, true);
        const glm::vec3 top = spot + glm::vec3(0.0f, 0.2f, 0.0f);  // the box's top face
        // The extra 0.1 m is half the slab's thickness, which puts its underside exactly c.ceiling
        // above the box.
        if (c.ceiling > 0.0f) staticBox(top + glm::vec3(0.0f, c.ceiling + 0.1f, 0.0f), glm::vec3(1.0f, 0.1f, 1.0f));
        // The ray starts between the box and the ceiling, so it meets the box and not the slab.
        world->godHangOrNail(top + glm::vec3(0.0f, 0.1f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 0);
        ASSERT_FALSE(world->god.ropeTies.empty());
        const RopeTie& tie = world->god.ropeTies.back();
        EXPECT_EQ(tie.kind, 0);
        EXPECT_FALSE(tie.selfTightening);
        EXPECT_NEAR(std::max(tie.anchor.y - top.y - 1.0f, 0.35f), c.maxLength, 0.02f);
    }
    EXPECT_EQ(world->maxRopesOnOnePerson(), 0);
    // The boxes settle on their ropes, each held at its length.
    for (int frame = 0; frame < 120; ++frame) world->tick(kFrame, PlayerInput{});
    for (size_t i = 0; i < 3; ++i) {
        const RopeTie& tie = world->god.ropeTies[i];
        // The grab point is kept in the body's own space, so it must go through the body's
        // transform before it can be compared with the anchor, which is in the world.
        const glm::vec3 held = glm::vec3(world->physics.bodyTransform(tie.body) * glm::vec4(tie.grabPoint, 1.0f));
        EXPECT_NEAR(glm::distance(held, tie.anchor), cases[i].maxLength, 0.06f) << i;
    }
    world->setGodMode(false);  // lets go of every tool
}

TEST_F(GodHands, ATetherShortensByItselfToItsMinimum) {
    Person& person = limpAt(0.0f, -6.0f);
    VoxelObject* chest = person.parts[PartChest];
    const glm::vec3 A = partAt(person, PartChest);
    world->god.tether.active = true;
    world->god.tether.object = Ref<VoxelObject>(chest);
    world->god.tether.body = chest->body;
    // Zero in the body's space is its origin, the same point partAt gives, so the rope's length
    // comes out as the plain 5 m drag.
    world->god.tether.grabPoint = glm::vec3(0.0f);
    world->god.tether.target = A + glm::vec3(5.0f, 0.0f, 0.0f);
    // Counted before the rope is made, so the test can show that it adds one constraint and that
    // letting go gives it back.
    const int constraints = world->physics.constraintCount();
    world->attachTether();
    EXPECT_FALSE(world->god.tether.active);
    ASSERT_EQ(world->god.ropeTies.size(), 1u);
    const RopeTie& tie = world->god.ropeTies[0];
    EXPECT_TRUE(tie.selfTightening);
    EXPECT_NEAR(tie.length, 5.0f, 0.01f);
    // The minimum is 35 % of the starting length: 0.35 of 5 m is 1.75 m.
    EXPECT_NEAR(tie.minLength, 1.75f, 0.01f);
    EXPECT_EQ(world->physics.constraintCount(), constraints + 1);
    for (int frame = 0; frame < 30; ++frame) world->tick(kFrame, PlayerInput{});
    // The rope shortens by 1.1 m/s, so half a second takes off 0.55 m and leaves 4.45 m.
    EXPECT_NEAR(world->god.ropeTies[0].length, 5.0f - 1.1f * 0.5f, 0.12f);
    // The remaining 2.7 m needs about 2.5 s. Four seconds go well past that, which shows the
    // shortening stops at the minimum.
    for (int frame = 0; frame < 240; ++frame) world->tick(kFrame, PlayerInput{});
    EXPECT_NEAR(world->god.ropeTies[0].length, 1.75f, 0.01f);
    EXPECT_LT(glm::distance(partAt(person, PartChest), tie.anchor), 1.75f + 0.15f);

    // Too short a drag makes no rope.
    world->god.tether.active = true;
    world->god.tether.object = Ref<VoxelObject>(chest);
    world->god.tether.body = chest->body;
    world->god.tether.target = partAt(person, PartChest) + glm::vec3(0.2f, 0.0f, 0.0f);
    world->attachTether();
    EXPECT_EQ(world->god.ropeTies.size(), 1u);

    world->setGodMode(false);  // lets go of every tool
    EXPECT_TRUE(world->god.ropeTies.empty());
    EXPECT_EQ(world->physics.constraintCount(), constraints);
}

TEST_F(GodHands, ANeckHangKillsAfterNineSecondsAFootHangNever) {
    struct Case {
        int part;
        bool dies;
    };
    for (const Case c : {Case{PartHead, true}, Case{PartChest, true}, Case{10, false}}) {
        SCOPED_TRACE(c.part);
        world->god.ropeTies.clear();
        // The part's number also spaces the people out along x, so each hangs in a place of its
        // own.
        Person& person = limpAt(float(c.part) - 4.0f, -4.0f);
        tieOn(person, c.part, 0);
        // 534 steps make 8.9 s, just short of the limit, and 180 more bring it to 11.9 s. Only the
        // ties are stepped, so the death comes from hanging time and not from a fall or a knock.
        for (int i = 0; i < 8.9f * 60.0f; ++i) world->stepRopeTies(kFrame);
        EXPECT_FALSE(person.dead);
        for (int i = 0; i < 3.0f * 60.0f; ++i) world->stepRopeTies(kFrame);
        EXPECT_EQ(person.dead, c.dies);
    }
    world->god.ropeTies.clear();
}

TEST_F(GodHands, SpikesTakeFourPartsAndNeverAHeldOne) {
    Person& person = limpAt(0.0f, -5.0f);
    const glm::vec3 pelvis = partAt(person, PartPelvis);
    // This tie fills one of the four places, which leaves three for the spikes.
    tieOn(person, PartPelvis, 1);  // already nailed
    GodTrap bed;
    bed.kind = 1;
    bed.position = glm::vec3(pelvis.x, pelvis.y - 0.1f, pelvis.z);
    world->god.traps.push_back(bed);
    int inBed = 0;
    for (int part = 0; part < kPersonParts; ++part) {
        const glm::vec3 q = partAt(person, part);
        // The same box the spikes should reach: 0.8 m to each side, from 0.3 m below the bed to
        // 0.5 m above it. With fewer than five parts inside, a count of four ties would not prove
        // a limit.
        inBed += std::abs(q.x - bed.position.x) <= 0.8f && std::abs(q.z - bed.position.z) <= 0.8f &&
                 q.y >= bed.position.y - 0.3f && q.y <= bed.position.y + 0.5f;
    }
    ASSERT_GE(inBed, 5) << "the test needs more parts in the bed than the limit";
    world->stepGodTraps(kSub);
    // The second step must add nothing: the parts already taken are not spiked twice and the limit
    // still holds.
    world->stepGodTraps(kSub);
    int onPelvis = 0;
    for (const RopeTie& tie : world->god.ropeTies) onPelvis += tie.partIndex == PartPelvis;
    EXPECT_EQ(onPelvis, 1);
    EXPECT_EQ(world->god.ropeTies.size(), 4u);
    // Only the three new spikes count; the nail placed by the test does not.
    EXPECT_EQ(world->god.impaledCount, 3);
    for (const RopeTie& tie : world->god.ropeTies) EXPECT_EQ(tie.direction, glm::vec3(0.0f, -1.0f, 0.0f));
}

TEST_F(GodHands, ASawCutsAPassingPartAndThrowsItOff) {
    Person& person = limpAt(0.0f, -5.0f);
    const glm::vec3 arm = partAt(person, 5);
    GodTrap saw;
    saw.kind = 2;
    saw.yaw = 0.0f;  // the blade's normal along +z
    // Puts the arm 0.65 m above the trap's origin and 5 cm out along the blade's normal, so it is
    // clearly on the +z side and must be thrown that way.
    saw.position = arm - glm::vec3(0.0f, 0.65f, 0.0f) - glm::vec3(0.0f, 0.0f, 0.05f);
    world->god.traps.push_back(saw);
    const BodyId body = person.parts[5]->body;
    // With the arm at rest, the momentum afterwards is the saw's push alone.
    world->physics.setLinearVelocity(body, glm::vec3(0.0f));
    const float mass = world->physics.mass(body);
    world->stepGodTraps(kSub);
    EXPECT_FALSE(person.partJointed[5]);
    // Checked as momentum because the push is a fixed amount, 16 along the normal and 12 upwards;
    // the speed would change with the part's mass.
    const glm::vec3 momentum = world->physics.linearVelocity(body) * mass;
    EXPECT_NEAR(momentum.z, 16.0f, 0.5f);
    EXPECT_NEAR(momentum.y, 12.0f, 0.5f);
    EXPECT_TRUE(heard(Sfx::sawblade_hit));
}

TEST_F(GodHands, ATieGoesWithItsObjectAndReleaseRestoresTheConstraints) {
    const int constraints = world->physics.constraintCount();
    const glm::vec3 spot = ground(0.0f, -6.0f) + glm::vec3(0.0f, 0.6f, 0.0f);
    VoxelObject& first = taggedObject(spot, true);
    taggedObject(spot + glm::vec3(2.0f, 0.0f, 0.0f), true);
    world->godHangOrNail(spot + glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 0);
    world->godHangOrNail(spot + glm::vec3(2.0f, 1.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 1);
    ASSERT_EQ(world->god.ropeTies.size(), 2u);
    EXPECT_EQ(world->physics.constraintCount(), constraints + 2);
    // The tether is pointed at the same object as the rope, so one destroyed object has to clear
    // both.
    world->god.tether.active = true;
    world->god.tether.object = Ref<VoxelObject>(&first);
    world->god.tether.body = first.body;

    world->destroyObject(first);
    std::vector<ModelInstance> drawn;
    world->drawGodTools(drawn);
    EXPECT_EQ(drawn.size(), 2u) << "before the sweep the rope and the tether on the destroyed object draw nothing";
    // Destroying the object does not yet take its tie off the list. The sweep does that, and it
    // has to give back the rope's constraint while leaving the nail alone.
    world->purgeRemovedObjects();
    ASSERT_EQ(world->god.ropeTies.size(), 1u);
    EXPECT_EQ(world->god.ropeTies[0].kind, 1);
    EXPECT_FALSE(world->god.tether.active);
    EXPECT_EQ(world->physics.constraintCount(), constraints + 1);
    drawn.clear();
    world->drawGodTools(drawn);
    EXPECT_EQ(drawn.size(), 2u) << "the nail left: shaft and head";

    world->setGodMode(false);  // lets go of every tool
    EXPECT_EQ(world->physics.constraintCount(), constraints);
}

TEST_F(GodHands, OnlyTautTethersCountTowardTheStretch) {
    Person& person = limpAt(0.0f, -5.0f);
    tieOn(person, PartHead, 0);
    tieOn(person, 10, 1);
    // Two separate questions: the count takes only taut ties, while findRopeTieOn finds a slack
    // one too. Once taut, ropes (kind 0) and nails (kind 1) count alike.
    EXPECT_EQ(world->maxRopesOnOnePerson(), 0);
    EXPECT_TRUE(world->findRopeTieOn(&person));
    world->god.ropeTies[0].taut = world->god.ropeTies[1].taut = true;
    EXPECT_EQ(world->maxRopesOnOnePerson(), 2);
    Person& other = limpAt(3.0f, -5.0f);
    EXPECT_FALSE(world->findRopeTieOn(&other));
    world->god.ropeTies.clear();
}

TEST_F(GodHands, ARopedPersonTearsUnderThePhysicsGun) {
    Person& person = limpAt(0.0f, -5.0f);
    VoxelObject& arm = *person.parts[5];
    const glm::vec3 at = partAt(person, 5);
    world->physgun.tear = 0.0f;
    // A tenth of a second of pull with the target 1 m from the arm. The same call is made twice,
    // so the tie added in between is the only thing that can start the tear.
    world->physgunStretch(0.1f, person, arm, at + glm::vec3(1.0f, 0.0f, 0.0f), at);
    EXPECT_FLOAT_EQ(world->physgun.tear, 0.0f) << "nothing holds him";
    tieOn(person, 10, 0);
    world->physgunStretch(0.1f, person, arm, at + glm::vec3(1.0f, 0.0f, 0.0f), at);
    EXPECT_GT(world->physgun.tear, 0.0f);
    world->god.ropeTies.clear();
}

// ---------------------------------------------------------------------------
// Chainsaw and slams
// ---------------------------------------------------------------------------
TEST_F(GodHands, TheChainsawCutsByContactTimeWhateverTheFrame) {
    // The count of contact does not care how the time comes in; at 0.9 s on the
    // torso it halves the body at the waist and kills. (The saw eats through the
    // voxels it meets, so the last stretch starts from a count set near the end.)
    bluntSaw();
    for (const float dt : {1.0f / 240.0f, 1.0f / 30.0f}) {
        SCOPED_TRACE(dt);
        // Counts, victim and clock are put back so the second frame length starts from nothing and
        // does not go on from the first pass.
        world->god.chainsawDamage.fill(0.0f);
        world->god.chainsawVictim.reset();
        world->god.chainsawCutClock = 0.0f;
        Person& person = lyingAt(dt < 0.01f ? -3.0f : 3.0f, -5.0f);
        world->god.chainsawOrigin = centreOf(person, PartChest) + glm::vec3(0.0f, 0.3f, 0.0f);
        world->god.chainsawDir = glm::vec3(0.0f, -1.0f, 0.0f);
        world->god.chainsawInUse = true;
        // The same 0.3 s comes as 72 short steps or 9 long ones, and both have to give the same
        // count.
        const int steps = int(std::lround(0.3f / dt));
        for (int i = 0; i < steps; ++i) world->updateGodChainsaw(dt);
        EXPECT_TRUE(world->god.chainsawVictim.refersTo(&person));
        // 0.27 is six whole portions of 0.045 s, the most that fit into 0.3 s. The tolerance
        // allows for one portion more or less.
        EXPECT_NEAR(world->god.chainsawDamage[PartAbdomen], 0.27f, 0.046f) << "the chest counts for the waist";
        EXPECT_TRUE(person.partJointed[PartAbdomen]);

        // Leaves the count at 0.855, one portion short of 0.9. The next 0.1 s holds two portions,
        // enough to finish the cut at either frame length.
        world->god.chainsawDamage[PartAbdomen] = 0.9f - 0.045f;
        world->god.chainsawOrigin = centreOf(person, PartAbdomen) + glm::vec3(0.0f, 0.3f, 0.0f);
        for (int i = 0; i < int(std::lround(0.1f / dt)); ++i) world->updateGodChainsaw(dt);
        EXPECT_FALSE(person.partJointed[PartAbdomen]);
        EXPECT_TRUE(person.dead);
        world->god.chainsawInUse = false;
    }
    EXPECT_EQ(world->god.chainsawCutCount, 2);
    EXPECT_EQ(world->god.tornLimbCount, 2);
    // The saw is off by now, and one update in that state has to forget the victim.
    world->updateGodChainsaw(kSub);
    EXPECT_FALSE(world->god.chainsawVictim);
}

TEST_F(GodHands, TheChainsawTakesAnArmAndANewVictimRestartsTheCount) {
    bluntSaw();
    Person& first = lyingAt(-3.0f, -5.0f);
    Person& second = lyingAt(3.0f, -5.0f);
    const auto sawOn = [&](Person& person, float seconds) {
        // The aim is worked out afresh on each call, because the arm may have shifted since the
        // last cut.
        world->god.chainsawOrigin = centreOf(person, 4) + glm::vec3(0.0f, 0.3f, 0.0f);
        world->god.chainsawDir = glm::vec3(0.0f, -1.0f, 0.0f);
        world->god.chainsawInUse = true;
        for (int i = 0; i < int(seconds * 240.0f); ++i) world->updateGodChainsaw(kSub);
    };
    sawOn(first, 0.2f);
    ASSERT_TRUE(world->god.chainsawVictim.refersTo(&first));
    const float firstCount = world->god.chainsawDamage[4];
    EXPECT_GT(firstCount, 0.0f);
    sawOn(second, 0.1f);
    EXPECT_TRUE(world->god.chainsawVictim.refersTo(&second));
    // The second person gets half the contact time, so a count carried over from the first would
    // come out larger and fail here.
    EXPECT_LT(world->god.chainsawDamage[4], firstCount) << "the count started over";
    EXPECT_TRUE(second.partJointed[4]);
    // An arm goes at 0.45 s of contact.
    world->god.chainsawDamage[4] = 0.45f - 0.045f;
    sawOn(second, 0.1f);
    EXPECT_FALSE(second.partJointed[4]);
    EXPECT_TRUE(first.partJointed[4]);
    EXPECT_EQ(world->god.chainsawCutCount, 1);
}

TEST_F(GodHands, ASlamSplatsOncePerClockAndSparesHeldParts) {
    Person& person = lyingAt(0.0f, -5.0f);
    const int part = 8;  // a thigh: bruised, never torn at this speed
    VoxelObject* thigh = person.parts[size_t(part)];
    world->physics.setLinearVelocity(thigh->body, glm::vec3(0.0f));
    // Sets up a landing without a fall. The slam is read from the change in speed, and the thigh
    // really is at rest, so a remembered 12 m/s downwards looks like a sudden stop on the floor.
    const auto arm = [&]() {
        person.posture = PostureDown;
        person.slamVelocitiesValid = true;
        person.slamCooldown.fill(0.0f);
        person.slamPreviousVelocity.fill(glm::vec3(0.0f));
        person.slamPreviousVelocity[size_t(part)] = glm::vec3(0.0f, -12.0f, 0.0f);
    };
    ASSERT_LT(partAt(person, part).y - world->terrain.heightAt(partAt(person, part).x, partAt(person, part).z), 0.5f);

    // Held by a god hand: nothing.
    arm();
    hold(0, person, part, partAt(person, part));
    const float blood = person.blood;
    // The slam check goes by the world's clock, so the clock is pushed on by a second to make the
    // check due in the next tick.
    world->time.clock += 1.0f;
    world->tick(kFrame, PlayerInput{});
    EXPECT_FLOAT_EQ(person.blood, blood);
    world->god.hands[0] = GodHand{};

    // Free: 12 m/s into the floor bruises (1.2), bleeds 0.24 l and cracks.
    arm();
    const float pain = person.pain;
    played.clear();
    world->time.clock += 1.0f;
    world->tick(kFrame, PlayerInput{});
    EXPECT_NEAR(person.blood, blood - 0.24f, 0.03f);
    // Pain stops at 100, so the expected rise is 22 times 1.2, or 26.4, or whatever room is left
    // if that is less. The half point allows for a little easing during the tick.
    EXPECT_GT(person.pain - pain, std::min(22.0f * 1.2f, 100.0f - pain) - 0.5f);
    EXPECT_TRUE(heard(Sfx::bone_crack));
    EXPECT_TRUE(person.partJointed[size_t(part)]);

    // The same clock again: the check does not run twice.
    arm();
    played.clear();
    world->tick(kFrame, PlayerInput{});
    EXPECT_FALSE(heard(Sfx::bone_crack));
}

// A part of a lying person about to land: its last velocity `speed` m/s straight
// down into the floor, its cooldown spent, the person down and already watched.
void primeSlam(Person& person, int part, float speed) {
    person.posture = PostureDown;
    person.slamVelocitiesValid = true;
    // Only the given part is changed, so a test can prime several parts of one body one after
    // another.
    person.slamCooldown[size_t(part)] = 0.0f;
    person.slamPreviousVelocity[size_t(part)] = glm::vec3(0.0f, -speed, 0.0f);
}

// The slam's dust and chips follow the floor it lands on: concrete throws the
// sparks and the flash of stone, while bedrock, the bottom of the map, counts
// as earth (no flash), as dirt does.
TEST_F(GodHands, ASlamOnConcreteFlashesAndOnBedrockThrowsEarth) {
    struct Case {
        const char* name;
        uint8_t floor;
        bool flash;
    };
    const Case cases[] = {{"concrete", MatConcrete, true}, {"bedrock", MatBedrock, false}, {"dirt", MatDirt, false}};
    const int part = 8;
    float x = -4.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Person& person = lyingAt(x, -5.0f);
        x += 4.0f;
        world->physics.setLinearVelocity(person.parts[size_t(part)]->body, glm::vec3(0.0f));
        const glm::vec3 at = partAt(person, part);
        Terrain& t = world->terrain;
        // Five centimetres under the surface lies inside the top layer of ground, the cell the
        // landing meets.
        const glm::ivec3 top = t.worldToCell(ground(at.x, at.z) - glm::vec3(0.0f, 0.05f, 0.0f));
        // Repaints a patch of nine by nine cells, so the thigh still lands on the chosen material
        // if it lies a little off the middle cell.
        for (int dz = -4; dz <= 4; ++dz)
            for (int dx = -4; dx <= 4; ++dx) t.voxels[size_t(t.cellIndex(top.x + dx, top.y, top.z + dz))] = c.floor;
        primeSlam(person, part, 12.0f);
        // Flashes from lying down or from the case before would otherwise be counted as this
        // slam's.
        world->particles.fxShapes.clear();
        world->time.clock += 1.0f;
        world->tick(kFrame, PlayerInput{});
        EXPECT_EQ(!world->particles.fxShapes.empty(), c.flash);
    }
}

TEST_F(GodHands, APartDeepUnderWaterDoesNotSlam) {
    // The thigh lands at 12 m/s on the floor of a sea whose surface lies `depth`
    // above it: shallow water leaves the full slam (0.24 l of blood), deeper than
    // 0.15 m none at all.
    struct Case {
        float depth;
        bool slams;
    };
    const Case cases[] = {{0.05f, true}, {0.3f, false}, {1.5f, false}};
    const int part = 8;
    float x = -4.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        Person& person = lyingAt(x, -5.0f);
        x += 4.0f;
        world->physics.setLinearVelocity(person.parts[size_t(part)]->body, glm::vec3(0.0f));
        const glm::vec3 at = partAt(person, part);
        // The sea is made only after the body has settled on dry ground; in water it could float
        // and no longer lie at the measured height. It is switched off again before the next
        // person is placed.
        world->water.setupOpenSea(at.y + c.depth, 20.0f, at.x, at.z);
        ASSERT_NEAR(world->water.submersion(at), c.depth, 1e-3f);
        primeSlam(person, part, 12.0f);
        const float blood = person.blood;
        world->time.clock += 1.0f;
        world->tick(kFrame, PlayerInput{});
        if (c.slams)
            EXPECT_NEAR(person.blood, blood - 0.24f, 0.03f);
        else
            EXPECT_FLOAT_EQ(person.blood, blood);
        world->water.active = false;
    }
}

TEST_F(GodHands, TheNinthSlamOfOneCheckGetsOnlyTheLastingEffects) {
    // Eight parts of the first body land at once and take the check's full slams;
    // the second body's thigh, the ninth, still bruises, bleeds and stains the
    // floor, but throws up no dust and no blood burst. Alone in a later check the
    // same landing does both.
    Person& first = lyingAt(-3.0f, -5.0f);
    Person& second = lyingAt(3.0f, -5.0f);
    const auto indexOf = [&](const Person& p) {
        for (size_t i = 0; i < world->people.list.size(); ++i)
            if (world->people.list[i].get() == &p) return int(i);
        return -1;
    };
    // Order in the list decides who gets the full slams. If the second body came first, its thigh
    // would be the first slam and not the ninth.
    ASSERT_LT(indexOf(first), indexOf(second)) << "the first body is checked first";
    const int part = 8;
    const auto particlesNear = [&](const glm::vec3& point) {
        int n = 0;
        // The two bodies lie 6 m apart, so a radius of 1.5 m keeps the first one's dust out of the
        // count.
        for (const Particle& particle : world->particles.particles) n += glm::distance(particle.position, point) < 1.5f;
        return n;
    };
    const auto stainsNear = [&](const glm::vec3& point) {
        int n = 0;
        // A stain whose matrix has a first column of zero length has no size and is skipped; the
        // fourth column holds its position.
        for (const Stain& stain : world->particles.stains)
            n += glm::length(glm::vec3(stain.model[0])) > 0.0f && glm::distance(glm::vec3(stain.model[3]), point) < 1.0f;
        return n;
    };
    const auto land = [&](bool withEight) {
        for (Person* person : {&first, &second}) {
            person->addStun(*world, 3.0f);
            // Drops the remembered speeds and stops the bodies, so no leftover motion counts as a
            // slam. primeSlam marks the speeds valid again, so in the second landing the first
            // body, which is not primed, takes no part.
            person->slamVelocitiesValid = false;
            for (int p = 0; p < kPersonParts; ++p)
                if (person->parts[size_t(p)] != nullptr)
                    world->physics.setLinearVelocity(person->parts[size_t(p)]->body, glm::vec3(0.0f));
        }
        if (withEight)
            for (int p = 0; p < 8; ++p) primeSlam(first, p, 8.0f);
        primeSlam(second, part, 12.0f);
        world->time.clock += 1.0f;
        world->tick(kFrame, PlayerInput{});
    };
    glm::vec3 at = partAt(second, part);
    ASSERT_LT(at.y - world->terrain.heightAt(at.x, at.z), 0.5f);

    float blood = second.blood;
    float pain = second.pain;
    const float firstBlood = first.blood;
    int stains = stainsNear(at);
    land(true);
    // Eight landings at 8 m/s cost 0.08 l each, 0.64 l together. If one had been skipped, the
    // thigh would not be the ninth and the checks below would prove nothing.
    EXPECT_NEAR(first.blood, firstBlood - 8.0f * 0.08f, 0.06f) << "all eight slams of the first body counted";
    EXPECT_NEAR(second.blood, blood - 0.24f, 0.03f);
    EXPECT_GT(second.pain, pain);
    EXPECT_EQ(stainsNear(at), stains + 1);
    EXPECT_EQ(particlesNear(at), 0) << "no dust and no blood burst past the eighth slam";

    // The first landing's particles die away, then the thigh lands alone.
    for (int frame = 0; frame < 240; ++frame) {
        first.addStun(*world, 3.0f);
        second.addStun(*world, 3.0f);
        world->tick(kFrame, PlayerInput{});
    }
    at = partAt(second, part);
    // Whatever is still in the air is counted first, so the last check measures only what the new
    // landing adds.
    const int left = particlesNear(at);
    blood = second.blood;
    land(false);
    EXPECT_NEAR(second.blood, blood - 0.24f, 0.03f);
    EXPECT_GT(particlesNear(at), left + 8) << "the first slam of a check throws dust and blood";
}

// ---------------------------------------------------------------------------
// Overlays
// ---------------------------------------------------------------------------
TEST_F(GodHands, OverlaysFollowGodModeAndTheHandsStrain) {
    Person& person = limpAt(0.0f, -5.0f);
    GodTrap bed;
    bed.kind = 1;
    bed.position = ground(5.0f, -5.0f);
    world->god.traps.push_back(bed);
    std::vector<ModelInstance> drawn;
    // Written directly because setGodMode(false) would let go of the tools, and the bed must still
    // be there when the mode comes back on.
    world->god.godMode = false;
    world->drawGodTools(drawn);
    EXPECT_TRUE(drawn.empty());
    world->god.godMode = true;
    world->drawGodTools(drawn);
    // One piece for the bed's base, then two for each of its 25 spikes: 51 in all.
    EXPECT_EQ(drawn.size(), 1u + 25u * 2u);
    world->god.traps.clear();

    for (const float strain : {0.0f, 1.0f, 3.0f}) {
        SCOPED_TRACE(strain);
        hold(0, person, 5, partAt(person, 5) + glm::vec3(0.0f, 2.0f, 0.0f));
        // Set after hold(), which empties the hand and would wipe the strain.
        world->god.hands[0].strain = strain;
        drawn.clear();
        world->drawGodTools(drawn);
        ASSERT_EQ(drawn.size(), 2u);
        const float width = glm::length(glm::vec3(drawn[0].model[0]));
        // The length of the matrix's first column is the drawn line's width. Strains of 1 and 3
        // give the same width and colour, so the look switches once there is strain and does not
        // grow with it.
        EXPECT_NEAR(width, strain > 0.0f ? 0.022f : 0.012f, 1e-4f);
        EXPECT_NEAR(drawn[0].color.g, strain > 0.0f ? 0.2f : 1.6f, 1e-4f);
    }
}

}  // namespace
