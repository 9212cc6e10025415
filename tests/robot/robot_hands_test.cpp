// The robot's hands on a headless World: the neck grab's target search, the
// grabs of necks, limbs and objects, the release and its throw, the springs
// that hold and choke, the pull that tears a person in two, and the tearing of
// one part off a person.
#include <gtest/gtest.h>

#include "robot_test_support.h"

namespace {

using robot::grabScore;

// Each pair of rows brackets one limit from both sides: the reach ends between 2.9 and 2.95 m, the
// rise between 1.2 and 1.3 m up and between 2.0 and 2.1 m down, and facing passes at 0.25 but not
// at 0.24. The other inputs stay well inside their limits, so a failing row points at one rule.
TEST(RobotRules, GrabScoreRejectsFarHighAndBehind) {
    struct Case {
        float flat, rise, facing;
        bool found;
    };
    const Case cases[] = {
        {2.9f, 0.0f, 1.0f, true},   {2.95f, 0.0f, 1.0f, false},  // reach
        {1.0f, 1.2f, 1.0f, true},   {1.0f, 1.3f, 1.0f, false},   // over the eye line
        {1.0f, -2.0f, 1.0f, true},  {1.0f, -2.1f, 1.0f, false},  // under it
        {1.0f, 0.0f, 0.25f, true},  {1.0f, 0.0f, 0.24f, false},  // behind
    };
    for (const Case& c : cases) {
        float score = 0.0f;
        EXPECT_EQ(grabScore(c.flat, c.rise, c.facing, score), c.found) << c.flat << " " << c.rise << " " << c.facing;
    }
    float near = 0.0f, far = 0.0f;
    ASSERT_TRUE(grabScore(1.0f, 0.5f, 0.9f, near));
    ASSERT_TRUE(grabScore(2.0f, 0.5f, 0.9f, far));
    // For flat 1.0, rise 0.5 and facing 0.9 the score is 1.35. A lower score is the better target,
    // so the same pose at 2.0 m has to come out higher than at 1.0 m.
    EXPECT_NEAR(near, 0.2f + 1.0f + 0.15f, 1e-5f);
    EXPECT_LT(near, far);
}

TEST(RobotRules, HoldAndCarrySpringsAreCapped) {
    // A hand's pull never exceeds 26000 N however far its point trails, and at
    // rest on the palm it carries six tenths of a 32 kg body's weight.
    for (const float trail : {0.5f, 3.0f, 10.0f, 100.0f}) {
        const glm::vec3 f = robot::holdForce(glm::vec3(trail, 0.0f, 0.0f), glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f));
        // The hundredth of a percent allows for float rounding when the force is scaled down to
        // the cap.
        EXPECT_LE(glm::length(f), 26000.0f * 1.0001f) << trail;
        EXPECT_GT(f.x, 0.0f) << trail << ": toward the palm";
    }
    // The trail here is diagonal, 100 m on each axis. A cap applied per axis would give about
    // 45000 N in length, so this pins the cap to the length of the whole vector.
    EXPECT_NEAR(glm::length(robot::holdForce(glm::vec3(100.0f), glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f))),
                26000.0f, 1.0f);
    const glm::vec3 hang = robot::holdForce(glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f));
    // 0.6 * 32 kg * 9.81 m/s2 = 188.35 N, straight up. With no offset and no speed the spring adds
    // nothing, so what is left is the lift alone.
    EXPECT_NEAR(hang.y, 188.35f, 0.01f);
    EXPECT_NEAR(glm::length(glm::vec2(hang.x, hang.z)), 0.0f, 1e-6f);

    // Far from the palms the carry is capped: 97500 N on 30 kg, 590000 N on 2000 kg.
    const glm::vec3 far(0.0f, 50.0f, 0.0f);
    // The cap grows with mass but not in proportion to it: 97500 N is 3250 N per kg on the light
    // body, 590000 N only 295 N per kg on the heavy one. The 50 m offset is there to drive the
    // spring well past either cap.
    EXPECT_NEAR(glm::length(robot::carryForce(30.0f, far, glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f))), 97500.0f, 1.0f);
    EXPECT_NEAR(glm::length(robot::carryForce(2000.0f, far, glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f))), 590000.0f,
                1.0f);

    // A light object carried overhead follows the palms tightly: a 30 kg crate
    // let go 0.5 m under its spot, under gravity, is held there within 2 cm and
    // still after half a second.
    const float mass = 30.0f, dt = 1.0f / 240.0f;
    const glm::vec3 spot(0.0f, 2.5f, 0.0f);
    glm::vec3 x = spot - glm::vec3(0.0f, 0.5f, 0.0f), v(0.0f);
    // 120 steps of 1/240 s make the half second. The velocity is updated before the position, and
    // the order matters for a spring this stiff: moving first with the old velocity would feed
    // energy into the swing.
    for (int i = 0; i < 120; ++i) {
        const glm::vec3 a = robot::carryForce(mass, spot, glm::vec3(0.0f), x, v) / mass - glm::vec3(0.0f, 9.81f, 0.0f);
        v += a * dt;
        x += v * dt;
    }
    EXPECT_LT(glm::length(x - spot), 0.02f);
    EXPECT_LT(glm::length(v), 0.1f);
}

// Struggle falls in a straight line with the seconds held, 1 - 4/8 = 0.5 at four seconds, and
// stays at 0 past eight. A swing of 2.5 m/s leaves a fifth of it, 0.5 * 0.2 = 0.1, while 2.0 m/s
// is still too slow to count.
TEST(RobotRules, StruggleAndTearRate) {
    EXPECT_FLOAT_EQ(robot::struggle(0.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(robot::struggle(4.0f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(robot::struggle(4.0f, 2.5f), 0.1f);  // swung: a fifth
    EXPECT_FLOAT_EQ(robot::struggle(4.0f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(robot::struggle(9.0f, 0.0f), 0.0f);
    // The stretch limit is exclusive: at exactly 0.35 the rate is still zero. The pull test in the
    // sub-step relies on the same boundary.
    EXPECT_FLOAT_EQ(robot::tearRate(0.35f, 1.0f), 0.0f);  // not stretched enough
    EXPECT_FLOAT_EQ(robot::tearRate(1.0f, 0.0f), 0.0f);   // nothing trails
    // Full stretch, both points 0.5 m past 0.22 m: torn in about 0.27 s.
    EXPECT_NEAR(1.0f / robot::tearRate(1.0f, 1.0f), 0.27f, 0.005f);
}

// ---------------------------------------------------------------------------
// Grabs
// ---------------------------------------------------------------------------
using RobotGrabs = RobotMovesWorld;

// People are added one after another and stay in the list, so each later check also shows that the
// rejected ones are still passed over. The search has to read the stored head transforms, since
// the bodies stand some 20 m away; no frame may run between placing a head and searching, or the
// stored place would follow its body again.
TEST_F(RobotGrabs, TargetSearchTakesTheLowestScoreAndKeepsTies) {
    EXPECT_EQ(robot::findGrabTarget(*world), nullptr);
    // People standing far off, their heads' stored places set where each case needs them.
    const auto headAt = [&](const glm::vec3& offset) -> Person& {
        // The list size is read before the new person is added, which spaces the bodies 2 m apart.
        // The returned reference stays good as the list grows because the list holds owning
        // pointers, not the people themselves.
        Person& person = standAt(glm::vec3(-20.0f + 2.0f * float(world->people.list.size()), 0.0f, 20.0f));
        person.parts[PartHead]->transform[3] = glm::vec4(P + glm::vec3(0.0f, 1.6f, 0.0f) + offset, 1.0f);
        return person;
    };
    headAt(glm::vec3(0.0f, 0.0f, 1.5f));
    EXPECT_EQ(robot::findGrabTarget(*world), nullptr) << "behind the robot";
    headAt(glm::vec3(0.0f, 0.0f, -2.95f));
    EXPECT_EQ(robot::findGrabTarget(*world), nullptr) << "2.95 m away";
    Person& high = headAt(glm::vec3(0.0f, 1.3f, -1.0f));
    EXPECT_EQ(robot::findGrabTarget(*world), nullptr) << "1.3 m over the eye line";
    // The next person gets exactly the same head place and so exactly the same score. Replacing
    // the best only on a strictly lower score keeps the one that comes first in the list.
    Person& first = headAt(glm::vec3(0.3f, 0.2f, -1.6f));
    headAt(glm::vec3(0.3f, 0.2f, -1.6f));
    EXPECT_EQ(robot::findGrabTarget(*world), &first) << "a tie keeps the first";
    Person& nearer = headAt(glm::vec3(0.0f, 0.2f, -1.2f));
    EXPECT_EQ(robot::findGrabTarget(*world), &nearer) << "the lower score";
    // The person rejected at 1.3 m over the eye line is brought down to 1.1 m and in to 0.3 m, and
    // now beats the one at 1.2 m. Height costs score, but here less than the distance saved.
    high.parts[PartHead]->transform[3].y = P.y + 1.6f + 1.1f;
    high.parts[PartHead]->transform[3].z = P.z - 0.3f;
    EXPECT_EQ(robot::findGrabTarget(*world), &high) << "1.1 m over it is in reach";
}

// The victim is spawned armed, and the assert makes sure of it; without a weapon at the start, the
// later check that the weapon body is gone would pass for nothing.
TEST_F(RobotGrabs, NeckGrabTakesTheHeadStunsAndDisarms) {
    Person& victim = spawnAt(P + glm::vec3(0.0f, 0.0f, -1.5f), -1, false, 0, true);
    ASSERT_NE(victim.weaponBody, nullptr);
    robot::grabNeck(*world);
    const RobotHand& hand = world->robot.hands[0];
    ASSERT_TRUE(hand.active);
    EXPECT_TRUE(hand.person.refersTo(&victim));
    EXPECT_EQ(hand.part, PartHead);
    EXPECT_EQ(hand.bodyId, victim.parts[PartHead]->body);
    EXPECT_EQ(hand.grabPoint, glm::vec3(0.0f, -0.07f, 0.0f));
    EXPECT_GE(victim.stun, 3.0f);
    EXPECT_EQ(victim.weaponBody, nullptr);
    // The grab states seen in these tests are 1 for a neck in one hand, 2 once the other hand has
    // a limb of the same person, and 3 for a carried object.
    EXPECT_EQ(world->robotGrabState(), 1);
    EXPECT_TRUE(heard(Sfx::grab));
    EXPECT_TRUE(heard(Sfx::bone_crack));
    EXPECT_GE(world->view.cameraShake, 0.12f);
}

TEST_F(RobotGrabs, EmptyGrabRipsEarthOnlyWithNoMoveRunning) {
    robot::grabNeck(*world);
    EXPECT_EQ(world->robot.action, RobotAction::RipEarth);
    // The move has started but not yet taken effect: its clock is at zero and actionFired is
    // false.
    EXPECT_EQ(world->robot.actionTime, 0.0f);
    EXPECT_FALSE(world->robot.actionFired);
    // A punch already 0.1 s in must go on undisturbed. Checking the time as well as the action
    // catches a grab that restarts the running move.
    world->robot.action = RobotAction::Punch;
    world->robot.actionTime = 0.1f;
    robot::grabNeck(*world);
    EXPECT_EQ(world->robot.action, RobotAction::Punch);
    EXPECT_EQ(world->robot.actionTime, 0.1f);
    EXPECT_FALSE(world->robot.hands[0].active);
}

TEST_F(RobotGrabs, ParkedCarIsLiftedAndTheDrivenTankRefused) {
    world->player.pitch = -0.35f;
    VehicleRecord* car = world->spawnScriptJeep(P + glm::vec3(0.0f, 0.0f, -2.4f), 0.0f, 0);
    ASSERT_NE(car, nullptr);
    robot::grabNeck(*world);
    EXPECT_TRUE(world->robot.heldObject.refersTo(car->body));
    // Lifting a car plays the same move as ripping earth, but with actionFired already true,
    // unlike the grab on empty ground, which leaves it false for the move to fire later.
    EXPECT_EQ(world->robot.action, RobotAction::RipEarth);
    EXPECT_TRUE(world->robot.actionFired);
    EXPECT_TRUE(heard(Sfx::car_alarm));
    EXPECT_EQ(world->robotGrabState(), 3);

    // The same car as the driven tank: refused, and the person in reach is taken.
    world->robot.heldObject.reset();
    // The held object, the running move and the sound log are all cleared, so that what follows
    // comes from the second grab alone and not from the first.
    world->robot.action = RobotAction::None;
    played.clear();
    world->drivenTank = Ref<VehicleRecord>(car);
    Person& near = standAt(glm::vec3(1.0f, 0.0f, -1.0f));
    run(1);  // the head's stored place follows its body
    robot::grabNeck(*world);
    EXPECT_FALSE(world->robot.heldObject);
    EXPECT_FALSE(heard(Sfx::car_alarm));
    EXPECT_TRUE(world->robot.hands[0].person.refersTo(&near));
    world->drivenTank = Ref<VehicleRecord>();
}

TEST_F(RobotGrabs, FootGrabOnALeglessPersonTakesThePelvis) {
    Person& person = standAt(glm::vec3(0.0f, 0.0f, -1.5f));
    // A limb grab works on the person whose neck is in hand 0, so this hold has to be in place
    // first. Hand 1 then takes the limb.
    hold(0, person, PartHead, robot::kNeckGrabPoint);
    setPalm(1, world->physics.bodyPosition(person.parts[PartLeftFoot]->body));
    robot::grabLimb(*world, false);
    EXPECT_EQ(world->robot.hands[1].part, PartLeftFoot) << "the foot at the palm";
    robot::releaseHand(*world, 1, glm::vec3(0.0f));

    // These six parts are the legs with both feet. With them gone a leg grab falls back on the
    // pelvis, held at its own origin instead of a point on a limb.
    for (int part : {8, 9, 10, 11, 12, 13}) person.dismember(*world, part);
    robot::grabLimb(*world, false);
    EXPECT_EQ(world->robot.hands[1].part, PartPelvis);
    EXPECT_EQ(world->robot.hands[1].bodyId, person.parts[PartPelvis]->body);
    EXPECT_EQ(world->robot.hands[1].grabPoint, glm::vec3(0.0f));
    robot::releaseHand(*world, 1, glm::vec3(0.0f));

    // The second argument chooses arms over legs. The arms are parts 4 to 7, and losing the legs
    // does not affect them.
    robot::grabLimb(*world, true);
    EXPECT_TRUE(world->robot.hands[1].part >= 4 && world->robot.hands[1].part <= 7) << world->robot.hands[1].part;
}

TEST_F(RobotGrabs, SecondPersonGrabTakesTheOneLookedAt) {
    Person& first = standAt(glm::vec3(1.5f, 0.0f, 0.0f));
    hold(0, first, PartHead, robot::kNeckGrabPoint);
    // The person already in hand 0 stands to the side and is no candidate for hand 1, so the
    // search comes back empty and reports false.
    EXPECT_FALSE(robot::grabSecondPerson(*world)) << "nobody ahead";
    Person& second = standAt(glm::vec3(0.0f, 0.0f, -2.0f));
    world->faceRobotToward(world->physics.bodyPosition(second.parts[PartHead]->body));
    ASSERT_TRUE(robot::grabSecondPerson(*world));
    EXPECT_TRUE(world->robot.hands[1].person.refersTo(&second));
    EXPECT_EQ(world->robot.hands[1].part, PartHead);
    EXPECT_TRUE(world->robotHoldsTwo());
}

TEST_F(RobotGrabs, ReleaseThrowsAndTracksOnlyFastThrows) {
    VoxelObject& box = taggedObject(P + glm::vec3(0.0f, 1.0f, -1.5f), true);
    const auto holdBox = [&] {
        RobotHand& h = world->robot.hands[0];
        // The hand is reset before it is filled, so nothing from the previous hold carries over.
        // No person is set: a hand can hold a bare body.
        h = RobotHand{};
        h.active = true;
        h.bodyId = box.body;
    };
    holdBox();
    robot::releaseHand(*world, 0, glm::vec3(0.0f, 0.0f, 5.0f));
    // The limit is strict. At 5.0 m/s the body gets its velocity but is not tracked as a throw; at
    // 5.01 m/s it is, with 140 damage.
    EXPECT_TRUE(world->robot.thrownBodies.empty()) << "exactly 5 m/s";
    EXPECT_NEAR(world->physics.linearVelocity(box.body).z, 5.0f, 1e-4f);
    EXPECT_FALSE(world->robot.hands[0].active);
    holdBox();
    robot::releaseHand(*world, 0, glm::vec3(0.0f, 0.0f, 5.01f));
    ASSERT_EQ(world->robot.thrownBodies.size(), 1u);
    EXPECT_EQ(world->robot.thrownBodies[0].bodyId, box.body);
    EXPECT_EQ(world->robot.thrownBodies[0].damage, 140.0f);

    // A person let go with no velocity is neither pushed nor stunned again.
    Person& person = standAt(glm::vec3(0.0f, 0.0f, -1.5f));
    hold(0, person, PartHead, robot::kNeckGrabPoint);
    world->robot.chokeTime = 3.0f;
    person.stun = 1.0f;
    // No physics step runs between this reading and the check, so an exact comparison is fair: any
    // push by the release would show.
    const glm::vec3 v = world->physics.linearVelocity(person.parts[PartChest]->body);
    robot::releaseHand(*world, 0, glm::vec3(0.0f));
    EXPECT_EQ(person.stun, 1.0f);
    EXPECT_EQ(world->physics.linearVelocity(person.parts[PartChest]->body), v);
    EXPECT_EQ(world->robot.chokeTime, 0.0f) << "both hands empty";
}

// ---------------------------------------------------------------------------
// Holding, in the sub-step
// ---------------------------------------------------------------------------
using RobotHolding = RobotMovesWorld;

TEST_F(RobotHolding, ANeckHoldChokesToDeathAtEightSeconds) {
    world->setRobotMode(true);
    Person& victim = standAt(glm::vec3(0.0f, 0.0f, -1.5f));
    setPalm(0, P + glm::vec3(0.0f, 2.0f, -1.2f));
    hold(0, victim, PartHead, robot::kNeckGrabPoint);
    // Eight seconds at 60 sub-steps a second are 480, so 475 steps fall just short of the death
    // and the 10 after them go past it.
    steps(475);
    EXPECT_FALSE(victim.dead) << "choked " << world->robot.chokeTime << " s";
    EXPECT_EQ(stat("robot_ahorcados"), 0.0);
    steps(10);
    EXPECT_TRUE(victim.dead);
    steps(30);
    // The count is read 30 steps after the death with the hold still on, so a kill counted anew on
    // each step would show as more than 1.
    EXPECT_EQ(stat("robot_ahorcados"), 1.0);
    EXPECT_TRUE(world->robot.hands[0].active) << "the body stays in the hand";
    // The held head hangs at the palm.
    const glm::vec3 head = world->physics.bodyPosition(victim.parts[PartHead]->body);
    EXPECT_LT(glm::distance(head, robot::gripPoint(*world, 0)), 0.5f);
}

TEST_F(RobotHolding, ARemovedPersonsBodyStaysHeldUntilItLeavesPhysics) {
    world->setRobotMode(true);
    Person& person = standAt(glm::vec3(0.0f, 0.0f, -1.5f));
    setPalm(0, P + glm::vec3(0.0f, 2.0f, -1.2f));
    hold(0, person, PartHead, robot::kNeckGrabPoint);
    // Out of the list, record and bodies still alive.
    auto& list = world->people.list;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &person; });
    ASSERT_NE(it, list.end());
    // Taking ownership out of the list before erasing the slot keeps the record and its bodies
    // alive. The hand's person reference goes empty, yet the hold goes on, because it hangs on the
    // body id.
    std::unique_ptr<Person> owned = std::move(*it);
    list.erase(it);
    steps(1);
    EXPECT_TRUE(world->robot.hands[0].active);
    EXPECT_FALSE(world->robot.hands[0].person);
    world->physics.removeBody(owned->parts[PartHead]->body);
    steps(1);
    EXPECT_FALSE(world->robot.hands[0].active);
    // The record goes back into the list so that the world tears it down, rather than this
    // function's end destroying it first.
    list.push_back(std::move(owned));
}

TEST_F(RobotHolding, PullingApartTearsOnlyWhenStretched) {
    world->setRobotMode(true);
    for (const float stretch : {0.35f, 1.0f}) {
        SCOPED_TRACE(stretch);
        // Both hands are empty in the first round; in the second this drops the person the first
        // round left held.
        robot::releaseHand(*world, 0, glm::vec3(0.0f));
        robot::releaseHand(*world, 1, glm::vec3(0.0f));
        Person& person = standAt(glm::vec3(stretch > 0.5f ? 2.0f : -2.0f, 0.0f, -1.5f));
        const glm::vec3 c = world->physics.bodyPosition(person.parts[PartChest]->body);
        setPalm(0, c + glm::vec3(0.0f, 1.5f, 0.0f));
        setPalm(1, c + glm::vec3(0.0f, -1.5f, 0.0f));
        hold(0, person, PartHead, robot::kNeckGrabPoint);
        hold(1, person, PartLeftFoot);
        world->robot.stretch = stretch;
        const int splits = world->robot.splitCount;
        // At 60 sub-steps a second this is one second, well over the roughly 0.27 s a tear takes
        // at full stretch, so the round at 0.35 had ample time to show wrong progress.
        steps(60);
        if (stretch <= 0.35f) {
            EXPECT_EQ(world->robot.splitCount, splits);
            EXPECT_EQ(world->robot.tearProgress, 0.0f);
            EXPECT_TRUE(person.partJointed[PartAbdomen]);
        } else {
            EXPECT_EQ(world->robot.splitCount, splits + 1);
            EXPECT_TRUE(world->robot.holdingHalves);
            EXPECT_TRUE(world->robot.tearCracked);
            EXPECT_FALSE(person.partJointed[PartAbdomen]);
            EXPECT_EQ(stat("robot_partidos"), 1.0);
        }
    }
}

// ---------------------------------------------------------------------------
// Tearing a part off
// ---------------------------------------------------------------------------
using TearOff = RobotMovesWorld;

TEST_F(TearOff, TearsTheAskedPartOnceWithBlood) {
    struct Case {
        const char* name;
        int asked;
        int torn;  // -1: nothing comes off
        bool lostBefore;
        bool dead;
    };
    const Case cases[] = {
        {"arm", PartLeftUpperArm, PartLeftUpperArm, false, false},
        {"leg", PartRightThigh, PartRightThigh, false, false},
        {"head", PartHead, PartHead, false, false},
        {"abdomen", PartAbdomen, PartAbdomen, false, false},
        {"pelvis tears at the waist", PartPelvis, PartAbdomen, false, false},
        {"already lost", PartLeftForearm, -1, true, false},
        {"dead person", PartLeftShin, PartLeftShin, false, true},
    };
    float x = -4.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Person& person = standAt(glm::vec3(x, 0.0f, -3.0f));
        x += 1.3f;
        // The part is cut here, ahead of the counts and of clearing the sounds, so the blood and
        // noise of this first loss do not pass for the tear under test.
        if (c.lostBefore) person.dismember(*world, c.asked);
        if (c.dead) person.die(*world);
        const int attached = attachedCount(person);
        const int particles = world->particles.particleCount();
        played.clear();
        const glm::vec3 at = world->physics.bodyPosition(person.parts[size_t(std::max(c.asked, 0))]->body);
        tearOffPart(*world, &person, c.asked, at);
        // Asking twice has to change nothing: one part fewer and one splat in total. For the
        // pelvis, the second call finds the abdomen joint already cut and must not move on to
        // another.
        tearOffPart(*world, &person, c.asked, at);  // a second try finds it gone
        if (c.torn < 0) {
            EXPECT_EQ(attachedCount(person), attached);
            EXPECT_FALSE(heard(Sfx::gore_splat));
            continue;
        }
        EXPECT_FALSE(person.partJointed[size_t(c.torn)]);
        EXPECT_EQ(attachedCount(person), attached - 1);
        EXPECT_EQ(count(Sfx::gore_splat), 1);
        EXPECT_GT(world->particles.particleCount(), particles + 40) << "blood";
        EXPECT_NE(person.parts[size_t(c.torn)], nullptr) << "the part stays in the world";
    }
    // Nobody, or somebody not in the list: nothing.
    played.clear();
    tearOffPart(*world, nullptr, PartHead, P);
    // This person was never added to the list, so the pointer has to be looked up there before
    // anything is done with it.
    Person stranger;
    tearOffPart(*world, &stranger, PartHead, P);
    EXPECT_TRUE(played.empty());
}

}  // namespace

// The whole pull as played: the neck grab, the foot in the other hand, then the
// fire key held while the walker spreads the arms. Nothing gives before the
// stretch passes 0.35; the person parts well within the 2.2 s of the robot run.
TEST_F(RobotHolding, HoldingFireOnAHeadAndFootHoldTearsThePersonInTwo) {
    world->setRobotMode(true);
    run(10);
    Person& person = standAt(glm::vec3(0.0f, 0.0f, -1.6f));
    run(1);
    robot::grabNeck(*world);
    ASSERT_TRUE(world->robot.hands[0].person.refersTo(&person));
    // The hold gets half a second to settle. The palm is then put on the foot with no frame in
    // between, so the foot is still at the palm when the limb is grabbed.
    run(30);
    setPalm(1, world->physics.bodyPosition(person.parts[PartLeftFoot]->body));
    robot::grabLimb(*world, false);
    ASSERT_EQ(world->robotGrabState(), 2);
    PlayerInput pull;
    pull.fireHeld = true;
    const int splits = world->robot.splitCount;
    float stretchAtSplit = 0.0f;
    int frame = 0;
    // 132 frames at 60 a second are the 2.2 s. The loop ends at the first split, so a run without
    // one stops at the limit and fails on the count below.
    for (; frame < 132 && world->robot.splitCount == splits; ++frame) {
        // Read before the update, this keeps the stretch the splitting frame began with. A split
        // may change the stretch within the frame, which would hide the value it gave way at.
        stretchAtSplit = world->robot.stretch;
        world->update(kFrame, pull);
        if (world->robot.stretch <= 0.35f) {
            EXPECT_EQ(world->robot.tearProgress, 0.0f) << frame;
        }
    }
    EXPECT_EQ(world->robot.splitCount, splits + 1);
    EXPECT_GT(stretchAtSplit, 0.35f);
    EXPECT_TRUE(world->robot.holdingHalves);
    EXPECT_EQ(stat("robot_partidos"), 1.0);
}
