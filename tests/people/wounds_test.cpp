// Hits and wounds: one table of small hit records over what a single hit does
// (the hits that kill, bleeding, the zombie's quarter, knock-back caps, the
// stagger's limits, a corpse), one table of limb and organ reactions, and the
// wound effects over the following seconds (the neck's faint, the sidearm, the
// last stand and the rescue).
#include "people/balancer/Balancer.h"
#include <cmath>
#include <functional>

#include "people/BodyHit.h"
#include "people_test_support.h"

namespace {

// Standing on its own, or a light hit's stumble lent to a balancer that stands.
bool onItsFeet(const Person& p) {
    return p.posture == PostureUpright || (p.balancer && p.balancer->isStanding());
}

}  // namespace

namespace {

// Builds a hit record with only these four fields set; the artery, brain, organ and blast fields
// keep the defaults of BodyHit until a test sets them. The default force of 0 and a direction
// straight down give no sideways push, so any knock-back a test then sees comes from the reaction
// itself.
BodyHit hitOn(int part, int tissue, float force = 0.0f, const glm::vec3& direction = glm::vec3(0.0f, -1.0f, 0.0f)) {
    BodyHit h;
    h.part = part;
    h.tissueVoxels = tissue;
    h.force = force;
    h.direction = direction;
    return h;
}

}  // namespace

// Fixture for tests that call applyHit, updateWounds or groundFight directly on a person and read
// its fields straight afterwards, mostly without a world tick in between, so the values come from
// the call under test.
class WoundWorld : public PeopleWorld {
protected:
    void SetUp() override {
        PeopleWorld::SetUp();
        world->placePlayerLookingAt(glm::vec3(0.0f, 0.0f, -30.0f), glm::vec3(0.0f, 0.0f, 0.0f));
        // Every test starts from the same generator state, so the random draws behind staggers and
        // timers repeat from run to run.
        rng() = 0x5EED1234u;
    }
    // A standing person at the next free spot of a row along x.
    Person& standing(bool soldier = false, bool zombie = false, int zombieKind = ZombiePlain) {
        // Soldiers and zombies pass -1 as the kind and are told apart by the flags; only a plain
        // civilian names its kind.
        Person& p = spawnAt(glm::vec3(next, 0.0f, 4.0f), soldier || zombie ? -1 : KindCivilian, zombie, zombieKind, soldier);
        next += 1.5f;
        tick(1);
        // The resets come after the tick, so nothing that spawning or the tick did to stun or
        // facing leaks into the hit. Checks on the sign of knockVelocity.x rely on yaw being 0.
        p.stun = 0.0f;
        p.yaw = 0.0f;  // its left is +x
        return p;
    }
    // The x of the next free spot. Steps of 1.5 from -20 keep the people of one test apart: the
    // sixteenth stands at x = 2.5.
    float next = -20.0f;
};

// Each row gets a person of its own, so no wound carries over to the next row. The optional setup
// runs first, then exactly one applyHit, then the check, with no tick in between that could bleed
// or decay the values.
TEST_F(WoundWorld, OneHitAsATableOfSmallHitRecords) {
    struct Case {
        const char* name;
        bool soldier = false;
        bool zombie = false;
        std::function<void(Person&)> before;
        BodyHit hit;
        std::function<void(const Person&)> check;
    };
    // Three tissue voxels are far below the 61 that kill through tissue alone, so a death here can
    // only come from the brain flag.
    BodyHit brain = hitOn(PartHead, 3);
    brain.brainHit = true;
    // One record serves both the human and the zombie row, so the two sets of expected numbers
    // differ only by how the zombie is treated.
    BodyHit chestOrgans = hitOn(PartChest, 20);
    chestOrgans.lungVoxels = 4;
    chestOrgans.gutVoxels = 3;
    chestOrgans.spineVoxels = 2;
    chestOrgans.heartHit = true;
    // No tissue and no force: the fall expected later has to come from the blast flag and the stun
    // of 1.3 set beforehand.
    BodyHit blast = hitOn(PartChest, 0, 0.0f);
    blast.blast = true;
    // Clears what dying itself left behind, so the checks on a corpse see only what the following
    // hit adds.
    const std::function<void(Person&)> kill = [this](Person& p) {
        p.die(*world);
        p.stun = 0.0f;
        p.pain = 0.0f;
        p.alertTime = 0.0f;
    };
    // Many rows sit on both sides of a limit. One chest voxel adds 0.35 pain, so 84.8 becomes
    // 85.15 and the legs go, while 84.5 becomes 84.85 and they hold. For knock-back, 2.5 plus a
    // single hit's capped 3.2 would be 5.7, which the limit on the sum cuts to 3.5.
    const Case cases[] = {
        {"a brain voxel kills and marks a head kill", false, false, nullptr, brain,
         [](const Person& p) { EXPECT_TRUE(p.dead); EXPECT_TRUE(p.brainKill); }},
        {"61 head tissue voxels kill unmarked", false, false, nullptr, hitOn(PartHead, 61),
         [](const Person& p) { EXPECT_TRUE(p.dead); EXPECT_FALSE(p.brainKill); }},
        {"60 head tissue voxels do not kill", false, false, nullptr, hitOn(PartHead, 60),
         [](const Person& p) { EXPECT_FALSE(p.dead); }},
        {"5 thigh voxels cut the femoral artery", false, false, nullptr, hitOn(PartLeftThigh, 5),
         [](const Person& p) {
             EXPECT_TRUE(p.arteryCut[PartLeftThigh]);
             // Each tissue voxel bleeds 0.0012 and the cut artery adds a flat 0.06: 0.006 + 0.06 =
             // 0.066.
             EXPECT_NEAR(p.bleedRate[PartLeftThigh], 0.0012f * 5.0f + 0.06f, 1e-6f);
             // The hit also takes blood at once, 0.003 per tissue voxel: 5 voxels cost 0.015 of
             // the full 5.0, before any bleeding over time.
             EXPECT_NEAR(p.blood, 5.0f - 0.015f, 1e-5f);
         }},
        {"4 thigh voxels do not", false, false, nullptr, hitOn(PartRightThigh, 4),
         [](const Person& p) {
             EXPECT_FALSE(p.arteryCut[PartRightThigh]);
             // Tissue share only, 4 x 0.0012, without the flat 0.06 of a cut artery.
             EXPECT_NEAR(p.bleedRate[PartRightThigh], 0.0048f, 1e-6f);
         }},
        {"a human's chest organs", false, false, nullptr, chestOrgans,
         [](const Person& p) {
             // 7 for the tissue plus 4 and 3 for the organs, 14 in all.
             EXPECT_NEAR(p.pain, 0.35f * 20.0f + 4.0f + 3.0f, 1e-4f);
             // Lung, gut and tissue voxels each have their own rate: 0.008 + 0.0045 + 0.024 =
             // 0.0365. The spine voxels and the heart flag add nothing to the bleeding.
             EXPECT_NEAR(p.bleedRate[PartChest], 0.002f * 4 + 0.0015f * 3 + 0.0012f * 20, 1e-6f);
             EXPECT_TRUE(p.heartWound && p.lungWound && p.spineWound && p.gutWound);
         }},
        {"a zombie takes a quarter and only the gut wound", false, true, nullptr, chestOrgans,
         [](const Person& p) {
             // The quarter applies to the whole sum, organs included: 14 becomes 3.5.
             EXPECT_NEAR(p.pain, 0.25f * (0.35f * 20.0f + 4.0f + 3.0f), 1e-4f);
             EXPECT_NEAR(p.bleedRate[PartChest], 0.25f * (0.002f * 4 + 0.0015f * 3 + 0.0012f * 20), 1e-6f);
             // The blood lost at once is quartered too: 0.003 x 20 = 0.06 becomes 0.015.
             EXPECT_NEAR(p.blood, 5.0f - 0.25f * 0.003f * 20.0f, 1e-5f);
             EXPECT_FALSE(p.heartWound || p.lungWound || p.spineWound);
             EXPECT_TRUE(p.gutWound);
         }},
        {"one hit's knock-back stops at 3.2 m/s", false, false, nullptr,
         hitOn(PartChest, 0, 10.0f, glm::vec3(1.0f, 0.0f, 0.0f)),
         [](const Person& p) { EXPECT_NEAR(glm::length(p.knockVelocity), 3.2f, 1e-4f); }},
        {"the knock-back adds up to 3.5 m/s", false, false, [](Person& p) { p.knockVelocity = {2.5f, 0.0f}; },
         hitOn(PartChest, 0, 10.0f, glm::vec3(1.0f, 0.0f, 0.0f)),
         [](const Person& p) { EXPECT_NEAR(glm::length(p.knockVelocity), 3.5f, 1e-4f); }},
        {"below stun 1.2 nothing follows", false, false, [](Person& p) { p.stun = 1.0f; }, hitOn(PartChest, 1, 0.1f),
         [](const Person& p) { EXPECT_TRUE(onItsFeet(p)); EXPECT_EQ(p.staggerCount, 0); }},
        // A soldier with its rifle: no light-hit stumble into a balancer blurs the fall.
        {"a hit that leaves 85 pain takes the legs below stun 1.2", true, false, [](Person& p) { p.pain = 84.8f; },
         hitOn(PartChest, 1, 0.1f), [](const Person& p) { EXPECT_EQ(p.posture, PostureDown); }},
        {"84.85 pain does not", true, false, [](Person& p) { p.pain = 84.5f; }, hitOn(PartChest, 1, 0.1f),
         [](const Person& p) { EXPECT_EQ(p.posture, PostureUpright); EXPECT_EQ(p.staggerCount, 0); }},
        {"at stun 2.3 it always falls", false, false, [](Person& p) { p.stun = 2.3f; }, hitOn(PartChest, 1),
         [](const Person& p) { EXPECT_EQ(p.posture, PostureDown); EXPECT_EQ(p.staggerCount, 0); }},
        {"a blast never staggers", false, false, [](Person& p) { p.stun = 1.3f; }, blast,
         [](const Person& p) { EXPECT_EQ(p.posture, PostureDown); EXPECT_EQ(p.staggerCount, 0); }},
        {"a corpse only gains stun", false, false, kill, hitOn(PartChest, 30, 1.0f),
         [](const Person& p) {
             EXPECT_NEAR(p.stun, 1.0f, 1e-5f);
             // Thirty tissue voxels would hurt and bleed a living person; the exact zeros show
             // that a corpse leaves the hit before those steps.
             EXPECT_EQ(p.pain, 0.0f);
             EXPECT_EQ(p.bleedRate[PartChest], 0.0f);
             EXPECT_EQ(p.alertTime, 0.0f);
         }},
        {"an armed corpse its alert as well", true, false, kill, hitOn(PartChest, 30, 1.0f),
         [](const Person& p) {
             // The same hit gives an armed corpse half the stun of the unarmed one in the row
             // above, 0.5 against 1.0.
             EXPECT_NEAR(p.stun, 0.5f, 1e-5f);
             EXPECT_EQ(p.pain, 0.0f);
             EXPECT_EQ(p.alertTime, 6.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Person& p = standing(c.soldier, c.zombie);
        // Rows without a setup pass nullptr, and calling an empty std::function would throw.
        if (c.before) c.before(p);
        p.applyHit(*world, c.hit);
        c.check(p);
    }
}

// Repeats one hit under twelve seeds and checks whichever outcome was drawn. The hit has no force
// or tissue, so the speed and stun set beforehand are the only input to the stagger.
TEST_F(WoundWorld, AStaggerMultipliesTheKnockBackUpTo595) {
    // The stagger is a draw: across seeds some hits at stun 1.2 stagger and some fall.
    int staggers = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        // The multiplier is odd, so the wrapping 64-bit products differ for every seed. It is set
        // before the spawn, so any draws made while the person is set up start from this seed as
        // well.
        rng() = seed * 0x9E3779B97F4A7C15ull;
        Person& p = standing();
        p.stun = 1.2f;
        // Starts at the 3.5 limit for added knock-back, which makes the stagger's result the
        // largest one: 3.5 x 1.7 = 5.95.
        p.knockVelocity = {3.5f, 0.0f};
        p.applyHit(*world, hitOn(PartChest, 0, 0.0f, glm::vec3(1.0f, 0.0f, 0.0f)));
        // A count of 0 means the draw went against a stagger, and then the person must be on the
        // ground; the checks below hold only for those that staggered.
        if (p.staggerCount == 0) {
            EXPECT_EQ(p.posture, PostureDown);
            continue;
        }
        ++staggers;
        EXPECT_TRUE(onItsFeet(p));
        // A stagger uses up a little stun, 1.2 down to 1.1.
        EXPECT_NEAR(p.stun, 1.1f, 1e-5f);
        EXPECT_NEAR(glm::length(p.knockVelocity), 5.95f, 1e-3f);
        EXPECT_GE(p.cringeTime, 0.7f);
        EXPECT_LE(p.cringeTime, 1.1f);
    }
    // Both bounds are strict, so at least one seed must stagger and at least one must fall; an
    // outcome that no longer depends on the draw fails here.
    EXPECT_GT(staggers, 0);
    EXPECT_LT(staggers, 12);
}

// A row may hold several hits, applied back to back without a tick. The checks get the weapon as
// it was before the first hit, because p.weaponBody may be null or changed by then.
TEST_F(WoundWorld, LimbAndOrganReactions) {
    struct Case {
        const char* name;
        bool soldier = true;
        bool zombie = false;
        std::function<void(Person&)> before;
        std::vector<BodyHit> hits;
        std::function<void(const Person&, const VoxelObject*)> check;  // with the weapon body held before
    };
    // The two head records differ only in localPoint. A point well forward (z 0.1) counts as the
    // face; one off to the side and slightly back (x -0.08, z -0.02) counts as the right side,
    // since left is +x.
    BodyHit face = hitOn(PartHead, 2);
    face.localPoint = glm::vec3(0.0f, 0.05f, 0.1f);
    BodyHit rightSideOfHead = hitOn(PartHead, 2);
    rightSideOfHead.localPoint = glm::vec3(-0.08f, 0.05f, -0.02f);
    const Case cases[] = {
        {"a second upper-arm hit disables the arm; the weapon changes hands", true, false,
         [](Person& p) { p.scripted = true; }, {hitOn(PartRightUpperArm, 1), hitOn(PartRightUpperArm, 1)},
         [](const Person& p, const VoxelObject* gun) {
             // Index 0 is the left arm and 1 the right, for armDisabled as well as weaponHand.
             EXPECT_TRUE(p.armDisabled[1]);
             EXPECT_EQ(p.weaponHand, 0);
             EXPECT_EQ(p.weaponBody, gun);
         }},
        {"with the other arm out the weapon drops and a sidearm is due", true, false,
         [](Person& p) { p.armDisabled[0] = true; p.weaponHand = 1; }, {hitOn(PartRightUpperArm, 6)},
         [](const Person& p, const VoxelObject*) {
             // Here one hit of 6 voxels is enough to disable the arm, where hits of 1 voxel take
             // two.
             EXPECT_TRUE(p.armDisabled[1]);
             EXPECT_EQ(p.weaponBody, nullptr);
             EXPECT_GE(p.redrawTime, 1.3f);
             EXPECT_LE(p.redrawTime, 2.0f);
         }},
        {"a right-forearm hit knocks the weapon out of the hand", true, false, nullptr, {hitOn(PartRightForearm, 2)},
         [this](const Person& p, const VoxelObject* gun) {
             // The holder lets go of the body and the body of its holder; both ends of the link
             // must be cleared together.
             EXPECT_EQ(p.weaponBody, nullptr);
             EXPECT_EQ(gun->holder, nullptr);
             EXPECT_TRUE(world->physics.isDynamic(gun->body));
             EXPECT_GT(world->physics.linearVelocity(gun->body).y, 1.5f);  // the loose body flies
             EXPECT_EQ(p.armTremorTime, 1.5f);
             EXPECT_GE(p.redrawTime, 1.3f);
         }},
        {"a left-forearm hit on a two-handed holder moves it to the right hand", true, false, nullptr,
         {hitOn(PartLeftForearm, 2)},
         [](const Person& p, const VoxelObject* gun) {
             EXPECT_EQ(p.weaponBody, gun);
             EXPECT_EQ(p.weaponHand, 1);
         }},
        {"a runner above 3 m/s trips on a leg hit and nothing else follows", false, false,
         [](Person& p) { p.speed = 4.0f; p.walkVelocity = {0.0f, 4.0f}; }, {hitOn(PartLeftThigh, 3)},
         [](const Person& p, const VoxelObject*) {
             EXPECT_EQ(p.posture, PostureDown);
             EXPECT_GE(p.stun, 1.6f);
             // The thigh timer and the gasp stay at 0 because the trip ends the leg reaction
             // early; only the limp is still recorded, 0.63 in all.
             EXPECT_EQ(p.thighWoundTime, 0.0f);
             EXPECT_NEAR(p.limp[0], 0.3f + 0.03f + 0.3f, 1e-5f);
             EXPECT_EQ(p.gaspTime, 0.0f);
         }},
        {"a face hit keeps the longer dazzle", false, false, [](Person& p) { p.dazzleTime = 10.0f; }, {face},
         [](const Person& p, const VoxelObject*) {
             EXPECT_GE(p.faceHitTime, 4.0f);
             EXPECT_LE(p.faceHitTime, 6.0f);
             // The face hit brings a dazzle of its own, but the longer time wins, so the 10 s set
             // beforehand must survive unchanged.
             EXPECT_EQ(p.dazzleTime, 10.0f);
         }},
        {"a left shin hit sags 1 m/s toward the leg", false, false, nullptr, {hitOn(PartLeftShin, 1)},
         [](const Person& p, const VoxelObject*) {
             EXPECT_NEAR(p.knockVelocity.x, 1.0f, 1e-5f);  // the person's left at yaw 0
             EXPECT_NEAR(p.knockVelocity.y, 0.0f, 1e-5f);
             EXPECT_GE(p.thighWoundTime, 1.2f);
         }},
        {"a right shin hit sags the other way", false, false, nullptr, {hitOn(PartRightShin, 1)},
         [](const Person& p, const VoxelObject*) { EXPECT_NEAR(p.knockVelocity.x, -1.0f, 1e-5f); }},
        {"a hit on the right side of the head pushes 1.2 m/s to the left", false, false, nullptr, {rightSideOfHead},
         [](const Person& p, const VoxelObject*) {
             // The record has no force and points straight down, so the whole push comes from
             // which side of the head was struck.
             EXPECT_NEAR(p.knockVelocity.x, 1.2f, 1e-5f);
             EXPECT_EQ(p.headDazeSide, 1);
             EXPECT_GE(p.concussion, 3.0f);
         }},
        {"zombies get the arm reactions", false, true, nullptr, {hitOn(PartLeftUpperArm, 1), hitOn(PartLeftUpperArm, 1)},
         [](const Person& p, const VoxelObject*) { EXPECT_TRUE(p.armDisabled[0]); }},
        {"but nothing of the head or legs", false, true, nullptr, {face, hitOn(PartLeftShin, 1)},
         [](const Person& p, const VoxelObject*) {
             EXPECT_EQ(p.faceHitTime, 0.0f);
             EXPECT_EQ(p.thighWoundTime, 0.0f);
             EXPECT_EQ(p.knockVelocity.x, 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Person& p = standing(c.soldier, c.zombie);
        if (c.before) c.before(p);
        const VoxelObject* gun = p.weaponBody;
        if (c.soldier) {
            // Ends the test before a check can dereference a missing weapon. The civilian and
            // zombie rows ignore the pointer, so it may be null for them.
            ASSERT_NE(gun, nullptr);
        }
        for (const BodyHit& h : c.hits) p.applyHit(*world, h);
        c.check(p, gun);
    }
}

// Two people get the same throat wound and one falls before its timer ends. Only updateWounds is
// called, so nothing else in the world can knock either of them out.
TEST_F(WoundWorld, AFallBeforeTheNeckTimerRunsOutCancelsTheFaint) {
    Person& fainting = standing();
    Person& fallen = standing();
    for (Person* p : {&fainting, &fallen}) {
        BodyHit throat = hitOn(PartHead, 3);
        throat.arteryHit = true;
        p->applyHit(*world, throat);
        ASSERT_GE(p->neckClutchTime, 6.0f);
        // Shortens the clutch of at least 6 s so that the 60 frames below run past its end.
        p->neckClutchTime = 0.5f;
    }
    fallen.fall(*world);
    for (int i = 0; i < 60; ++i) {
        fainting.updateWounds(*world, kFrame);
        fallen.updateWounds(*world, kFrame);
    }
    EXPECT_TRUE(fainting.unconscious);
    EXPECT_EQ(fainting.posture, PostureDown);
    EXPECT_FALSE(fallen.unconscious);
    // -1 means that no clutch is running; the fall must switch the timer off rather than leave it
    // to expire later.
    EXPECT_EQ(fallen.neckClutchTime, -1.0f);
}

// Steps an empty-handed soldier past its redraw time with different arms disabled. A hand of -1
// stands for a grip with both hands.
TEST_F(WoundWorld, TheSidearmGoesToAWorkingHandAndNeverToNone) {
    struct Case {
        const char* name;
        std::array<bool, 2> disabled;
        bool draws;
        int hand;
    };
    const Case cases[] = {
        {"both arms work: a two-handed grip", {false, false}, true, -1},
        {"the weapon arm out: the other hand holds it", {false, true}, true, 0},
        {"both arms out: no sidearm", {true, true}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Person& p = standing(true);
        p.dropWeapon(*world);
        p.armDisabled = c.disabled;
        p.redrawTime = 0.2f;
        for (int i = 0; i < 30; ++i) p.updateWounds(*world, kFrame);
        // The timer is switched off even when no arm can draw, so the attempt is not repeated each
        // frame.
        EXPECT_EQ(p.redrawTime, -1.0f);
        EXPECT_EQ(p.weaponBody != nullptr, c.draws);
        // Drawing uses the sidearm up; with both arms out it stays unused on the person.
        EXPECT_EQ(p.hasSidearm, !c.draws);
        if (c.draws) {
            EXPECT_EQ(p.weaponId, 0);
            EXPECT_EQ(p.weaponHand, c.hand);
        }
    }
}

// Walks one soldier through refusal, start, surrender and a second attempt. The order matters,
// because groundFightTried stays set once the stand has begun.
TEST_F(WoundWorld, ALastStandOnlyForOneThatCannotStandAndOnlyOnce) {
    Person& p = standing(true);
    p.scripted = true;
    p.fall(*world);
    p.postureTime = 2.0f;
    p.groundFight(*world, kFrame);
    EXPECT_FALSE(p.groundFighting) << "it could still stand";
    // A refusal because the person could still stand must not use up the single attempt, or the
    // broken thigh below would come too late.
    EXPECT_FALSE(p.groundFightTried);

    p.boneBroken[PartLeftThigh] = true;
    p.groundFight(*world, kFrame);
    ASSERT_TRUE(p.groundFighting);
    EXPECT_TRUE(p.groundFightTried);
    ASSERT_NE(p.weaponBody, nullptr);
    EXPECT_EQ(p.weaponId, 0);
    EXPECT_EQ(p.weaponHand, 1);
    // Without a target it aims but holds fire, and the stand goes on.
    for (int i = 0; i < 30; ++i) p.groundFight(*world, kFrame);
    EXPECT_TRUE(p.groundFighting);

    p.surrendered = true;
    p.groundFight(*world, kFrame);
    EXPECT_FALSE(p.groundFighting);
    EXPECT_EQ(p.weaponBody, nullptr);
    // Restores what the stand needs: not surrendered, a sidearm at hand, still down with a broken
    // thigh. What remains to refuse it is the attempt already made.
    p.surrendered = false;
    p.hasSidearm = true;
    p.groundFight(*world, kFrame);
    EXPECT_FALSE(p.groundFighting) << "the roll is made once";
}

// Adds a wounded soldier and a rescuer to the wound fixture. The rescue is advanced by calling
// rescueComrade by hand, so each call is one step of it.
class RescueWorld : public WoundWorld {
protected:
    // A soldier down with a broken thigh for 3 s, and a scripted comrade beside it.
    void downAndComrade(Person*& down, Person*& comrade) {
        // The pointer is taken before the comrade is spawned and used long after, so people must
        // keep their address when others are added.
        down = &standing(true);
        down->boneBroken[PartLeftThigh] = true;
        // A plain lying body: the fall's loan to a balancer ends in the next tick.
        down->balancerBlocked = true;
        down->fall(*world);
        tick(1);
        // Set after the tick that settles the fall, so that the tick cannot overwrite it.
        down->postureTime = 3.0f;
        comrade = &standing(true);
        comrade->scripted = true;
        comrade->rescueCooldown = 0.0f;
        // Set last, after the tick inside standing(), so the tests start from exactly 0.5 and can
        // compare against it.
        down->bleedRate[PartLeftThigh] = 0.5f;
    }
    glm::vec3 chestOf(const Person& p) const { return partPosition(p, PartChest); }
    // Takes the rescue through its first two steps: one call links the two people to each other,
    // and a second one, with the comrade beside the chest, begins the drag. A failed ASSERT leaves
    // only this helper, and the calling test runs on.
    void startDragging(Person& comrade, Person& down) {
        comrade.rescueComrade(*world, kFrame);
        ASSERT_TRUE(comrade.rescueTarget.refersTo(&down));
        ASSERT_TRUE(down.rescuer.refersTo(&comrade));
        const glm::vec3 chest = chestOf(down);
        // Puts the comrade half a metre from the chest instead of letting it walk there; it keeps
        // its own height.
        comrade.position = glm::vec3(chest.x + 0.5f, comrade.position.y, chest.z);
        comrade.rescueComrade(*world, kFrame);
        ASSERT_TRUE(comrade.dragging);
    }
};

TEST_F(RescueWorld, ADragOf7SecondsOr7MetresTreats) {
    for (bool byDistance : {false, true}) {
        SCOPED_TRACE(byDistance ? "7 m" : "7 s");
        Person* down = nullptr;
        Person* comrade = nullptr;
        downAndComrade(down, comrade);
        startDragging(*comrade, *down);
        if (byDistance) {
            // A single jump just over the limit, so the distance ends the drag long before the
            // time could.
            comrade->position.x += 7.1f;
            comrade->rescueComrade(*world, kFrame);
        } else {
            int frames = 0;
            // The cap of 480 frames stops the loop if the drag never ends; the check on the frame
            // count then fails instead of the test hanging.
            while (comrade->rescueTarget && frames < 8 * 60) {
                comrade->rescueComrade(*world, kFrame);
                ++frames;
            }
            EXPECT_NEAR(float(frames) * kFrame, 7.0f, 3.0f * kFrame);
        }
        EXPECT_FALSE(comrade->rescueTarget);
        EXPECT_FALSE(comrade->dragging);
        EXPECT_EQ(comrade->rescueCooldown, 12.0f);
        EXPECT_TRUE(down->treated);
        // Treatment slows the bleeding to 40 percent, 0.5 to 0.2, and does not stop it.
        EXPECT_NEAR(down->bleedRate[PartLeftThigh], 0.2f, 1e-5f);
        EXPECT_FALSE(down->rescuer);

        // A treated comrade is never fetched again.
        comrade->rescueCooldown = 0.0f;
        comrade->rescueComrade(*world, kFrame);
        EXPECT_FALSE(comrade->rescueTarget);
        down->die(*world);  // out of the next round's scan
    }
}

// Falling does not end the rescue in this test until the next rescueComrade call, which must free
// the target without giving the treatment that a finished drag gives.
TEST_F(RescueWorld, ADownedRescuerLetsGoUntreated) {
    Person* down = nullptr;
    Person* comrade = nullptr;
    downAndComrade(down, comrade);
    startDragging(*comrade, *down);
    comrade->fall(*world);
    comrade->rescueComrade(*world, kFrame);
    EXPECT_FALSE(comrade->rescueTarget);
    EXPECT_FALSE(down->treated);
    // Compared exactly, because an interrupted drag must not touch the bleeding at all.
    EXPECT_EQ(down->bleedRate[PartLeftThigh], 0.5f);
}

// Both people are set up alike and then one property of the wounded one is changed, so each row
// isolates a single reason to refuse.
TEST_F(RescueWorld, NeverBetweenDifferentRolesSidesOrSquads) {
    const std::pair<const char*, std::function<void(Person&)>> cases[] = {
        {"another role", [](Person& p) { p.role = KindTerrorist; }},
        {"another battle side", [](Person& p) { p.battleSide = 2; }},
        {"a squad member", [](Person& p) { p.isSquad = true; }},
    };
    for (const auto& [name, differ] : cases) {
        SCOPED_TRACE(name);
        Person* down = nullptr;
        Person* comrade = nullptr;
        downAndComrade(down, comrade);
        differ(*down);
        // One call is enough: with a matching pair the first call already links the two, as
        // startDragging shows.
        comrade->rescueComrade(*world, kFrame);
        EXPECT_FALSE(comrade->rescueTarget);
        EXPECT_FALSE(down->rescuer);
        down->die(*world);  // out of the later rounds
    }
}
