// Robot form on a headless World: the controls' punch combo, the drop, the dead
// robot, the fear pulse, the fold's failures, the walker in the air and at
// rest, and what the shell reads of the robot.
#include <cmath>

#include <gtest/gtest.h>

#include "robot/RobotQueries.h"
#include "robot/RobotRules.h"
#include "robot/robot_world.h"

namespace {

// Steps a headless World in robot form with scripted input and checks the state that results. Most
// tests switch the robot on, let a few frames run so that it settles, then write fields of the
// robot state directly to reach a situation quickly, and call update with the input under test.
// Presses are given for single frames, since an input passed again counts as another press.
// Folding into a car and back spans several frames and involves the physics bodies, the vehicle
// list and the player's position, so those tests compare all of them.
PlayerInput pressFire() {
    PlayerInput in;
    in.firePressed = in.fireHeld = true;
    return in;
}

TEST_F(RobotWorld, TheThirdQuickPunchIsAHook) {
    world->setRobotMode(true);
    run(10);
    // One press and the state expected right after it. `side` is the arm of the punch, which a
    // plain punch flips and a hook leaves alone.
    struct Step {
        int waitFrames;  // before the press
        int combo;
        bool hook;
        bool side;
    };
    // 27 frames (0.45 s) let each punch end; 60 more make a pause past 0.8 s.
    const Step steps[] = {{0, 1, false, true},  {27, 2, false, false}, {27, 0, true, false},
                          {27, 1, false, true}, {87, 1, false, false}};
    for (const Step& s : steps) {
        run(s.waitFrames);
        // The previous punch must have ended, or the press would be tested in the middle of an
        // action.
        ASSERT_EQ(world->robot.action, RobotAction::None);
        world->update(kFrame, pressFire());
        EXPECT_EQ(world->robot.action, RobotAction::Punch);
        EXPECT_EQ(world->robot.punchCombo, s.combo) << s.waitFrames;
        EXPECT_EQ(world->robot.hookPunch, s.hook) << s.combo;
        EXPECT_EQ(world->robot.punchSide, s.side) << s.combo;
    }
}

TEST_F(RobotWorld, DropLetsGoOnlyWhatIsHeld) {
    world->setRobotMode(true);
    run(5);
    PlayerInput drop;
    // In robot form the grenade button is the one that lets go.
    drop.grenadePressed = true;
    // Forgets the sounds made while the robot was switched on, so the counts below belong to the
    // drop.
    heard.clear();
    world->update(kFrame, drop);
    EXPECT_EQ(timesHeard(Sfx::grab), 0);  // empty hands: nothing, not a sound

    VoxelObject& box = addBoxObject(world->playerPosition() + glm::vec3(1.0f, 1.0f, -1.0f));
    // A body thrown a moment ago is still flying: dropping what the hands
    // hold now must not stop it from hurting what it hits.
    VoxelObject& thrown = addBoxObject(world->playerPosition() + glm::vec3(-2.0f, 3.0f, -4.0f));
    world->robot.thrownBodies.push_back({thrown.body, 0.0f, 200.0f});
    // The grab is written straight into the hand, which spares the test from reaching for the box
    // first.
    world->robot.hands[0].active = true;
    world->robot.hands[0].bodyId = box.body;
    world->update(kFrame, drop);
    EXPECT_EQ(timesHeard(Sfx::grab), 1);
    EXPECT_FALSE(world->robot.hands[0].active);
    EXPECT_EQ(world->robotGrabState(), 0);
    // The entry of the flying body must survive the drop, and the box let go must not be added:
    // dropping is not throwing.
    ASSERT_EQ(world->robot.thrownBodies.size(), 1u);
    EXPECT_EQ(world->robot.thrownBodies[0].bodyId, thrown.body);
}

TEST_F(RobotWorld, ADeadRobotHoldsNothingAndStartsNothing) {
    world->setRobotMode(true);
    run(5);
    VoxelObject& box = addBoxObject(world->playerPosition() + glm::vec3(1.0f, 1.0f, -1.0f));
    world->robot.hands[0].active = true;
    world->robot.hands[0].bodyId = box.body;
    // Stretch and laser are set as if both were in use at the moment of death, so the test sees
    // them being cleared and not merely never started.
    world->robot.stretch = 0.5f;
    world->robot.laserOn = true;
    world->player.dead = true;
    // Long enough that the player does not respawn during the three frames, about 0.05 s, that
    // follow.
    world->player.respawnTimer = 10.0f;
    // Asks for nearly everything at once, so that an action which forgets to check for death shows
    // up in one of the fields below.
    PlayerInput everything = pressFire();
    everything.crouchPressed = everything.reloadPressed = everything.interactPressed = true;
    everything.kickPressed = true;
    everything.grabHeld = true;
    for (int i = 0; i < 3; ++i) world->update(kFrame, everything);
    EXPECT_EQ(world->robotGrabState(), 0);
    EXPECT_EQ(world->robot.action, RobotAction::None);
    EXPECT_EQ(world->robot.stretch, 0.0f);
    EXPECT_FALSE(world->robot.laserOn);
    EXPECT_EQ(world->robot.transformDirection, 0);
    world->player.dead = false;
}

TEST_F(RobotWorld, TheFearPulseFreezesTheSamePeopleEveryTime) {
    world->setRobotMode(true);
    run(5);
    // Spawn serials 30 to 41: the first five freeze, the rest run.
    world->people.personSerial = 30;
    const glm::vec3 p = world->playerPosition();
    for (int i = 0; i < 12; ++i) {
        // Twelve steps of 0.52 rad make 6.24, almost a full turn, so the people stand evenly in a
        // ring 4 m around the robot.
        const float a = 0.52f * float(i);
        world->spawnPerson(false, p + glm::vec3(4.0f * std::cos(a), 0.0f, 4.0f * std::sin(a)), false, 0, -1);
    }
    // Fires one pulse and returns the groups of those who froze. Behaviour and cower time are
    // cleared first, or the second call would still see the effects of the first.
    const auto pulse = [&] {
        for (const auto& person : world->people.list) {
            person->cowerTime = 0.0f;
            person->behaviour = BehaviourIdle;
        }
        // A timer at zero makes the pulse due in the very next update.
        world->robot.fearTimer = 0.0f;
        world->update(kFrame, PlayerInput{});
        std::vector<int> frozen;
        for (const auto& person : world->people.list) {
            // Armed people are passed over, as the rule checked here is for those who cannot fight
            // back.
            if (person->isArmed || person->canUseWeapon()) continue;
            const bool froze = person->cowerTime > 1.9f;  // 2 s, less the frame's step
            // The two values must differ: a person either freezes or flees, never both and never
            // neither.
            EXPECT_NE(froze, person->behaviour == BehaviourFlee) << person->collisionGroup;
            EXPECT_EQ(froze, person->collisionGroup % 100 <= 34) << person->collisionGroup;
            if (froze) frozen.push_back(person->collisionGroup);
        }
        return frozen;
    };
    const std::vector<int> first = pulse();
    EXPECT_FALSE(first.empty());
    // The lists are compared in order, so the same people have to freeze and not just the same
    // number of them.
    EXPECT_EQ(pulse(), first);
    // The pulse has set its timer back to 1.5 s, the wait before the next one.
    EXPECT_NEAR(world->robot.fearTimer, 1.5f, 1e-4f);
}

TEST_F(RobotWorld, AFailedJeepCancelsTheFold) {
    world->setRobotMode(true);
    run(10);
    // Fill the physics system to its last body, so the jeep finds no room. The
    // filler boxes stand apart on a grid deep under the map: boxes stacked in one
    // place would make each new body's broadphase search visit every earlier one.
    BodySpec spec;
    spec.halfExtents = glm::vec3(0.1f);
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    // Has no end condition because the number of free bodies is not known here; the first body
    // that cannot be created ends it.
    for (int i = 0;; ++i) {
        // Rows of 200 boxes, 0.5 m apart. Box 405 is column 5 of row 2, at x = 2.5 and z = 1.0.
        // The boxes are 0.2 m wide, so neighbours do not touch.
        spec.position = glm::vec3(0.5f * float(i % 200), -40.0f, 0.5f * float(i / 200));
        if (!world->physics.isValid(world->physics.createBody(spec))) break;
    }
    // Counted before the fold, so that a car left in the list without a body would be noticed.
    const size_t cars = world->vehicles.size();
    transform();
    // The fold must be undone completely: no car, no direction, no progress and nothing added to
    // the statistics. A direction left over would keep the robot stuck between its two shapes.
    EXPECT_FALSE(world->robot.carForm);
    EXPECT_EQ(world->robot.transformDirection, 0);
    EXPECT_FLOAT_EQ(world->robot.transformProgress, 0.0f);
    EXPECT_EQ(world->vehicles.size(), cars);
    EXPECT_EQ(world->feedback.stats.get("robot_transformaciones"), 0.0);
    EXPECT_FALSE(hasRobotCar(*world));
    EXPECT_FALSE(isDrivingTank(*world));
}

TEST_F(RobotWorld, UnfoldingStandsOnTheGroundUnderTheCar) {
    world->setRobotMode(true);
    transform();
    ASSERT_TRUE(hasRobotCar(*world));
    EXPECT_TRUE(isDrivingTank(*world));
    // Taken before the unfold, since the car's body cannot be asked afterwards.
    const glm::vec3 c = world->physics.bodyPosition(world->robot.carForm->bodyId);
    world->update(kFrame, kick());
    world->update(kFrame, PlayerInput{});  // the unfold, then a sub-step on the ground
    ASSERT_FALSE(hasRobotCar(*world));
    // The search starts 1 m above the car's centre and goes down, so that it finds the ground the
    // car stood on.
    const float ground = world->terrain.groundBelow(c + glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 feet = world->playerPosition();
    EXPECT_NEAR(feet.x, c.x, 1e-4f);
    EXPECT_NEAR(feet.z, c.z, 1e-4f);
    // The feet are put 0.05 m above the ground and may sink in the sub-step that follows. The
    // tolerance accepts heights from 0.01 m below the ground to 0.11 m above it.
    EXPECT_NEAR(feet.y, ground + 0.05f, 0.06f);
    EXPECT_LT(glm::length(world->player.velocity), 0.5f);
}

// A car shape whose body is gone (taken out by another system) still unfolds,
// and the robot stands up where the player was, not at the world's origin.
TEST_F(RobotWorld, ACarWithoutABodyUnfoldsWhereThePlayerIs) {
    // Moves the player 15 m sideways, away from the spawn point, so that standing up at the origin
    // by mistake would be far off.
    world->player.character->setPosition(world->playerPosition() + glm::vec3(12.0f, 0.0f, -9.0f));
    run(10);
    world->setRobotMode(true);
    transform();
    ASSERT_TRUE(hasRobotCar(*world));
    World::Vehicle& car = *world->robot.carForm.get();
    // Takes the body away behind the robot's back. The car object is still there and still counts
    // as the robot's shape, but its body id no longer leads anywhere.
    world->physics.removeBody(car.bodyId);
    ASSERT_FALSE(world->physics.isValid(car.bodyId));
    const glm::vec3 at = world->playerPosition();
    // Guards the test itself: near the origin the right place and the wrong one could not be told
    // apart.
    ASSERT_GT(glm::length(glm::vec2(at.x, at.z)), 10.0f);
    world->update(kFrame, kick());
    world->update(kFrame, PlayerInput{});
    ASSERT_FALSE(hasRobotCar(*world));
    EXPECT_FALSE(isDrivingTank(*world));
    const glm::vec3 feet = world->playerPosition();
    EXPECT_NEAR(feet.x, at.x, 0.05f);
    EXPECT_NEAR(feet.z, at.z, 0.05f);
    EXPECT_NEAR(feet.y, world->terrain.groundBelow(at + glm::vec3(0.0f, 1.0f, 0.0f)) + 0.05f, 0.06f);
}

TEST_F(RobotWorld, InTheAirTheLegsTuckAndTheGaitStops) {
    world->setRobotMode(true);
    run(30);
    // Lines the body up with the view, so it has no turn left to make and `forward` is the robot's
    // own direction in the checks below.
    world->robot.heading = world->player.yaw;
    const glm::vec3 forward(std::sin(world->player.yaw), 0.0f, std::cos(world->player.yaw));
    world->player.character->setPosition(world->playerPosition() + glm::vec3(0.0f, 8.0f, 0.0f));
    ASSERT_FALSE(world->player.character->isSupported());
    // On the ground this speed would drive the steps, so an unchanged phase shows that being in
    // the air is what stops them.
    world->player.velocity = 2.0f * forward;
    const float phase = world->robot.gaitPhase;
    // The walker alone: the character hangs where it was put.
    for (int i = 0; i < 60; ++i) world->updateRobotPose(kFrame);
    // Exact equality is meant: the phase must not be touched at all, not even by a small amount.
    EXPECT_EQ(world->robot.gaitPhase, phase);
    EXPECT_GT(world->robot.airBlend, 0.99f);
    const glm::vec3 p = world->playerPosition();
    // Where a tucked foot belongs, measured from the player's position in metres along `forward`
    // and upwards.
    struct Foot {
        int part;
        float ahead;
        float up;
    };
    // The feet are tucked unevenly: the left one is 0.2 m ahead and 0.5 m up, the right one 0.1 m
    // behind and 0.25 m up.
    for (const Foot& f : {Foot{RobotLeftFoot, 0.2f, 0.5f}, Foot{RobotRightFoot, -0.1f, 0.25f}}) {
        const glm::vec3 d = world->robot.partPositions[size_t(f.part)] - p;
        EXPECT_NEAR(glm::dot(d, forward), f.ahead, 0.02f) << f.part;
        EXPECT_NEAR(d.y, f.up, 0.02f) << f.part;
    }
}

TEST_F(RobotWorld, AtRestTheArmsHangUnderTheShoulders) {
    world->setRobotMode(true);
    run(60);
    const RobotState& r = world->robot;
    const glm::quat chest = r.partRotations[RobotChest];
    // The chest's own axes: z points ahead, x to its left and y up. Measuring along them keeps the
    // check valid however the robot leans or turns.
    const glm::vec3 F = chest * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 L = chest * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 U = chest * glm::vec3(0.0f, 1.0f, 0.0f);
    struct Arm {
        float side;
        int forearm;
        int hand;
    };
    for (const Arm& a : {Arm{1.0f, RobotLeftForearm, RobotLeftHand}, Arm{-1.0f, RobotRightForearm, RobotRightHand}}) {
        // The shoulder is fixed to the chest, 0.38 m out and 0.44 m up; `side` is 1 for the left
        // arm and -1 for the right, which mirrors it.
        const glm::vec3 shoulder = r.partPositions[RobotChest] + chest * glm::vec3(0.38f * a.side, 0.44f, 0.0f);
        const glm::vec3 wrist = r.partPositions[size_t(a.hand)];
        // The arm ends 0.09 m past the wrist, along the line from forearm to hand.
        const glm::vec3 end = wrist + 0.09f * glm::normalize(wrist - r.partPositions[size_t(a.forearm)]);
        // Seen from the chest, the left arm should end 0.38 + 0.12 = 0.5 m out, 0.44 - 0.84 = -0.4
        // m up and 0.1 m ahead.
        const glm::vec3 expected = shoulder + 0.1f * F - 0.84f * U + 0.12f * a.side * L;
        EXPECT_NEAR(glm::distance(end, expected), 0.0f, 0.01f) << a.side;
    }
}

TEST_F(RobotWorld, TheShellReadsTheRobotThroughItsAccessors) {
    world->setRobotMode(true);
    RobotState& r = world->robot;
    // Ten different values, so that an accessor reading its neighbour's counter gives a wrong
    // number. The array below lists the accessors in the same order, which lets the loop expect i
    // + 1.
    r.floorSlamCount = 1;
    r.ripCount = 2;
    r.headClashCount = 3;
    r.flailHitCount = 4;
    r.laserHitCount = 5;
    r.punchCount = 6;
    r.splitCount = 7;
    r.throwCount = 8;
    r.hookCount = 9;
    r.wallSmashCount = 10;
    const int counts[] = {robotSmashCount(*world), robotEarthChunkCount(*world), robotHeadbuttCount(*world),
                          robotFlailCount(*world), robotLaserHits(*world),       robotPunchHits(*world),
                          robotSplitCount(*world), robotThrowCount(*world),      robotHookCount(*world),
                          robotWallBreaks(*world)};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(counts[i], i + 1);
    r.laserEnergy = 0.25f;
    r.stretch = 0.5f;
    r.swingSpeed = 12.0f;
    EXPECT_FLOAT_EQ(robotLaserEnergy(*world), 0.25f);
    EXPECT_FLOAT_EQ(robotTension(*world), 0.5f);
    EXPECT_FLOAT_EQ(robotSwingSpeed(*world), 12.0f);
    r.grabTargetValid = true;
    r.grabTarget = glm::vec3(1.0f, 2.0f, 3.0f);
    // Starts at zero, so the mark can match only if the call has written it.
    glm::vec3 mark(0.0f);
    EXPECT_TRUE(robotGrabMark(*world, mark));
    EXPECT_EQ(mark, glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(RobotWorld, APersonNearIsTheNearestHeadNotTheOneHeld) {
    const glm::vec3 p = world->playerPosition();
    glm::vec3 head(0.0f);
    // Nobody has been spawned yet, so the search must cope with finding no one.
    EXPECT_FALSE(isPersonNear(*world, p, head));
    Person* nearer = world->spawnPerson(false, p + glm::vec3(1.0f, 0.0f, -2.0f), false, 0, -1);
    Person* farther = world->spawnPerson(false, p + glm::vec3(-2.0f, 0.0f, -2.0f), false, 0, -1);
    ASSERT_NE(nearer, nullptr);
    ASSERT_NE(farther, nullptr);
    // Lies between the two: 1 m across from the first person and 2 m from the second.
    const glm::vec3 point = p + glm::vec3(0.0f, 0.0f, -2.0f);
    ASSERT_TRUE(isPersonNear(*world, point, head));
    EXPECT_EQ(head, world->physics.bodyPosition(nearer->parts[3]->body));
    // Held by the robot: the other one answers.
    world->robot.hands[0].person = Ref<Person>(nearer);
    ASSERT_TRUE(isPersonNear(*world, point, head));
    EXPECT_EQ(head, world->physics.bodyPosition(farther->parts[3]->body));
    // Beyond 3 m across nobody is near.
    EXPECT_FALSE(isPersonNear(*world, point + glm::vec3(0.0f, 0.0f, -6.0f), head));
}

}  // namespace
