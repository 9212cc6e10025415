// The frame update and the fixed sub-step: the clamped step, the sub-step
// count and time scale, the clock, god mode's pause, the rides that place the
// character, respawn (and none where the mode forbids it), the frame timers
// and the voxel objects' transforms, ages and sweep, the frozen people's mist.
#include <algorithm>
#include <cmath>
#include <limits>

#include "modes/GameMode.h"
#include "world/FrameProfiler.h"
#include "world_test_support.h"

// Drives World::update and reads back the state it leaves. The clamp, the time scale and the
// people's step factor are also called directly as plain functions with tables of cases, and the
// fixture's world then shows them at work. A frame's time is clamped, added to an accumulator and
// spent in whole sub-steps of 1/60 s; the time scale shortens the step given to physics, while the
// clock runs unscaled. Tests set fields by hand just before a frame, and they compare differences
// of fixedStepCount because that counter lives outside the world and is not reset between tests.
TEST(FrameStep, IsClampedToATenthOfASecondAndNeverNegative) {
    struct Case {
        float dt;
        float expected;
    };
    const Case cases[] = {
        {kFrame, kFrame}, {0.1f, 0.1f}, {0.5f, 0.1f}, {0.0f, 0.0f}, {-0.2f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(clampFrameStep(c.dt), c.expected) << c.dt;
}

// One factor is picked and factors are not multiplied: hit-stop with slow motion gives 0.06, not
// 0.06 * 0.25 = 0.015. The table fixes that the health menu wins over everything, hit-stop over
// slow motion, and the orbiting bullet camera over the slow-motion timer.
TEST(SubStepScale, FollowsItsOrderOfPrecedence) {
    struct Case {
        const char* name;
        TimeScaleState state;
        float scale;
    };
    TimeScaleState all;
    all.healthMenuSlow = true;
    all.hitStop = 0.3f;
    all.bulletCamActive = true;
    all.slowMotionToggle = true;
    TimeScaleState hitStopAndSlow;
    hitStopAndSlow.hitStop = 0.3f;
    hitStopAndSlow.slowMotionToggle = true;
    TimeScaleState orbit;
    orbit.bulletCamActive = true;
    orbit.bulletCamOrbiting = true;
    orbit.slowMotionTimer = 2.0f;
    TimeScaleState follow;
    follow.bulletCamActive = true;
    TimeScaleState timer;
    // Even the last hundredth of a second gets the full 0.25; the scale does not ease back as the
    // timer runs out.
    timer.slowMotionTimer = 0.01f;
    TimeScaleState toggle;
    toggle.slowMotionToggle = true;
    const Case cases[] = {
        {"normal", TimeScaleState{}, 1.0f}, {"health menu beats all", all, 0.08f},
        {"hit-stop beats slow motion", hitStopAndSlow, 0.06f}, {"bullet camera orbit", orbit, 0.12f},
        {"bullet camera follows the bullet", follow, 0.02f}, {"slow-motion timer", timer, 0.25f},
        {"slow-motion toggle", toggle, 0.25f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(subStepTimeScale(c.state), c.scale) << c.name;
}

using WorldFrame = HeadlessWorld;

TEST_F(WorldFrame, SubStepsPerFrameFollowTheAccumulator) {
    struct Case {
        float startAccumulator;
        float dt;
        int steps;
        float accumulatorAfter;
    };
    // With 0.04 s two steps take 0.0333 and 0.0067 stays for the next frame. With 0.01 already
    // saved, another 0.01 makes 0.02, which pays for one step and leaves 0.0033. A negative frame
    // adds nothing, so the saved 0.005 is neither spent nor reduced.
    const Case cases[] = {
        {0.0f, kFrame, 1, 0.0f},          // one step exactly
        {0.0f, 0.5f, 4, 0.0f},            // clamped to 0.1: 6 due, 4 run, rest dropped
        {0.0f, 0.1f, 4, 0.0f},
        {0.0f, 0.04f, 2, 0.04f - 2.0f * kFrame},
        {0.0f, 0.01f, 0, 0.01f},          // not a whole step yet
        {0.01f, 0.01f, 1, 0.02f - kFrame},  // the remainder carries over
        {0.0f, 0.0f, 0, 0.0f},
        {0.005f, -1.0f, 0, 0.005f},
    };
    for (const Case& c : cases) {
        // Set by hand for each case, so a remainder from the case before cannot change the step
        // count.
        world->time.stepAccumulator = c.startAccumulator;
        const int before = fixedStepCount;
        world->update(c.dt, PlayerInput{});
        EXPECT_EQ(world->time.subStepsThisFrame, c.steps) << c.dt;
        EXPECT_EQ(fixedStepCount - before, c.steps) << c.dt;
        EXPECT_NEAR(world->time.stepAccumulator, c.accumulatorAfter, 1e-6f) << c.dt;
    }
}

TEST_F(WorldFrame, SlowedTimeScalesThePhysicsButNotTheClock) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so the table can hold them.
        void (*arrange)(World&);
        float scale;
    };
    const Case cases[] = {
        {"normal", [](World&) {}, 1.0f},
        {"slow motion", [](World& w) { w.time.slowMotionToggle = true; }, 0.25f},
        {"hit-stop", [](World& w) { w.time.hitStop = 1.0f; }, 0.06f},
        {"hit-stop and slow motion", [](World& w) { w.time.hitStop = 1.0f; w.time.slowMotionToggle = true; }, 0.06f},
        {"health menu", [](World& w) { w.time.healthMenuSlow = true; w.time.hitStop = 1.0f; }, 0.08f},
        {"bullet camera", [](World& w) { w.view.bulletCam.active = true; }, 0.02f},
    };
    for (const Case& c : cases) {
        // A fresh WorldTime clears the clock, the accumulator and the slowdowns of the previous
        // case. The bullet camera lives in the view state and needs its own reset.
        world->time = WorldTime{};
        world->view.bulletCam = ViewFeel::BulletCamera{};
        c.arrange(*world);
        world->update(kFrame, PlayerInput{});
        EXPECT_FLOAT_EQ(world->time.clock, kFrame) << c.name;
        EXPECT_EQ(world->time.subStepsThisFrame, 1) << c.name;
        // Slowed time makes the sub-step shorter, not rarer: hit-stop still runs one step, of 0.06
        // / 60 = 0.001 s.
        EXPECT_FLOAT_EQ(world->time.subStepDt, c.scale / 60.0f) << c.name;
    }
}

TEST_F(WorldFrame, ClockAdvancesByTheClampedStep) {
    // Three frames of 0.5 s count as 0.1 s each, giving 0.3; sixty normal frames then add 1 s. The
    // clock takes the whole clamped step even though such a frame runs only four of its six due
    // sub-steps.
    run(3, 0.5f);
    EXPECT_NEAR(world->time.clock, 0.3f, 1e-6f);
    run(60);
    EXPECT_NEAR(world->time.clock, 1.3f, 1e-4f);
}

TEST_F(WorldFrame, SlowMotionTimerAndHitStopRunDownInRealTime) {
    world->time.slowMotionTimer = 0.5f;
    world->time.hitStop = 0.05f;
    world->player.flashBlind = 0.2f;
    world->weapons.shotKick = 1.0f;
    // Six frames are 0.1 s of real time. The timer loses exactly that although time is slowed,
    // hit-stop ends at 0 and not below, and the kick falls from 1 to 0.4, a rate of 6 per second.
    run(6);
    EXPECT_NEAR(world->time.slowMotionTimer, 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(world->time.hitStop, 0.0f);
    EXPECT_NEAR(world->player.flashBlind, 0.1f, 1e-5f);
    EXPECT_NEAR(world->weapons.shotKick, 0.4f, 1e-5f);
}

TEST_F(WorldFrame, GodModePauseFreezesTheWorldButSweepsDestroyedObjects) {
    VoxelObject& box = addBoxObject(glm::vec3(0.0f, 5.0f, 0.0f));
    // The id is copied because the sweep removes the box, after which the reference must not be
    // used.
    const BodyId body = box.body;
    box.destroyed = true;
    world->god.godMode = true;
    world->god.godTimeMode = GodTimeMode::Frozen;
    const int steps = fixedStepCount;
    run(10);
    EXPECT_FLOAT_EQ(world->time.clock, 0.0f);
    EXPECT_EQ(fixedStepCount, steps);
    // An object on a vehicle body may remain; the marked box has none, so it would fail this check
    // if it were still listed.
    EXPECT_TRUE(std::all_of(world->objects.begin(), world->objects.end(),
                            [](const VoxelObjectPtr& o) { return o->vehicleBody; }));  // the map's jeep stays
    EXPECT_FALSE(world->physics.isValid(body));

    world->god.godTimeMode = GodTimeMode::Slow;  // god mode's slow motion
    run(1);
    EXPECT_TRUE(world->time.slowMotionToggle);
    // The toggle is set early enough in the frame that the same frame's sub-step already runs at a
    // quarter of its length.
    EXPECT_FLOAT_EQ(world->time.subStepDt, 0.25f / 60.0f);
}

TEST_F(WorldFrame, GodModeConfirmIsKeptApartFromTheFilteredInput) {
    world->god.godMode = true;
    PlayerInput input;
    input.restartPressed = true;
    run(1, kFrame, input);
    EXPECT_TRUE(world->god.godConfirm);
    // A frame without the key clears the flag, so one press confirms for one frame only.
    run(1);
    EXPECT_FALSE(world->god.godConfirm);
}

TEST_F(WorldFrame, RestartRequestActsOnceAsConfirmAndLeavesTheMenuRequestToTheShell) {
    // Choice 1 is consumed by the frame that handles it and reads 0 afterwards; a choice that
    // stayed set would act again in the next frame.
    world->setResultsChoice(1);
    run(1);
    EXPECT_EQ(world->resultsChoice(), 0);
    world->setResultsChoice(2);  // back to the main menu: the main loop takes it
    run(1);
    EXPECT_EQ(world->resultsChoice(), 2);
}

TEST_F(WorldFrame, DeadPlayerRespawnsAtTheSpawnPointWhenTheTimerRunsOut) {
    world->player.dead = true;
    // The timer lasts six frames. After three the player must still be dead, and after seven he
    // must be back, with one frame to spare for rounding.
    world->player.respawnTimer = 0.1f;
    world->player.hudHealth = 0.0f;
    world->player.yaw = 1.0f;
    world->player.pitch = 0.5f;
    // Place, yaw and pitch are all moved away from their spawn values, so the checks below can
    // only pass if the respawn restores them.
    world->player.character->setPosition(glm::vec3(20.0f, 3.0f, 20.0f));
    run(3);
    EXPECT_TRUE(world->player.dead);
    run(4);
    EXPECT_FALSE(world->player.dead);
    EXPECT_FLOAT_EQ(world->player.hudHealth, 100.0f);
    EXPECT_FLOAT_EQ(world->player.yaw, 3.14159f);
    EXPECT_FLOAT_EQ(world->player.pitch, -0.1f);
    EXPECT_NEAR(glm::length(world->player.character->position() - world->scenario.spawnPoint), 0.0f, 0.2f);
}

TEST_F(WorldFrame, AModeWithoutRespawnKeepsTheDeadPlayerDownAndHisInputBlocked) {
    world->modeRun.mode = makeGameMode(2, true);  // the wave game gives no respawn
    ASSERT_NE(world->modeRun.mode, nullptr);
    world->player.dead = true;
    world->player.respawnTimer = 0.1f;
    world->player.yaw = 1.0f;
    world->player.pitch = 0.5f;
    PlayerInput in;
    in.moveZ = 1.0f;
    in.lookDx = 40.0f;
    in.lookDy = 40.0f;
    const glm::vec3 at = world->player.character->position();
    // Half a second is five times the respawn timer, so a respawn would have happened by now in a
    // mode that allows it.
    run(30, kFrame, in);
    EXPECT_TRUE(world->player.dead);
    EXPECT_FLOAT_EQ(world->player.yaw, 1.0f);
    EXPECT_FLOAT_EQ(world->player.pitch, 0.5f);
    // Only the horizontal distance counts, since that is where the held move key would show; a
    // small drop to the ground is allowed.
    EXPECT_LT(glm::length(glm::vec2(world->player.character->position().x - at.x,
                                    world->player.character->position().z - at.z)), 0.01f);
    world->modeRun.mode.reset();
}

TEST_F(WorldFrame, SimpleHealthComesBackFourSecondsAfterTheLastHit) {
    world->options.realisticDamage = false;
    world->player.hudHealth = 50.0f;
    // The default of -100 would put the last hit far in the past, and healing would start at once.
    world->player.lastDamageTime = 0.0f;
    run(60);  // 1 s after the hit: nothing yet
    EXPECT_FLOAT_EQ(world->player.hudHealth, 50.0f);
    run(240);
    EXPECT_GT(world->player.hudHealth, 50.0f);
    // The clock is at about 5 s, so healing has run for one second. At 12 points a second that
    // gives about 62, and the bound leaves a tenth of a second of slack.
    EXPECT_LT(world->player.hudHealth, 50.0f + 12.0f * 1.1f);
    // Ten more seconds would give far more than the missing points, so this shows that healing
    // stops at 100.
    run(600);
    EXPECT_FLOAT_EQ(world->player.hudHealth, 100.0f);
}

TEST_F(WorldFrame, FrameListsAgeOutAsTimed) {
    TransientLight light;
    light.life = 0.05f;
    world->effects.transientLights = {light, light, light};
    // The long-lived light sits between two short ones, so the removal has to take entries from
    // both sides and keep the middle one.
    world->effects.transientLights[1].life = 1.0f;
    world->effects.frameLights.resize(3);
    DelayedSound sound;
    sound.delay = 0.03f;
    world->feedback.delayedSounds = {sound};
    SmokePuff puff;
    puff.age = 13.99f;
    world->effects.smokePuffs = {puff};
    run(1);
    EXPECT_TRUE(world->effects.frameLights.empty());
    // Four frames are now 0.067 s: past the 0.05 s lights and the 0.03 s sound, and the puff's age
    // has passed 14 s. The remaining light has about 0.93 s left.
    run(3);
    ASSERT_EQ(world->effects.transientLights.size(), 1u);
    EXPECT_GT(world->effects.transientLights[0].life, 0.9f);
    EXPECT_TRUE(world->feedback.delayedSounds.empty());  // played (no engine: silently) and dropped
    EXPECT_TRUE(world->effects.smokePuffs.empty());
}

TEST_F(WorldFrame, DamageIndicatorsOlderThanTheirLifeGoInOrder) {
    world->time.clock = 10.0f;
    const float times[] = {8.0f, 9.5f, 8.5f, 9.9f};
    for (float t : times) world->feedback.damageIndicators.push_back(DamageIndicator{glm::vec3(t), t, 1.0f});
    // The clock then stands at 10.017, so the ages are about 2.02, 0.52, 1.52 and 0.12 s. The
    // first and third go, and the other two keep their order.
    run(1);
    ASSERT_EQ(world->feedback.damageIndicators.size(), 2u);
    EXPECT_FLOAT_EQ(world->feedback.damageIndicators[0].time, 9.5f);
    EXPECT_FLOAT_EQ(world->feedback.damageIndicators[1].time, 9.9f);
}

TEST_F(WorldFrame, RainOutsideWashesBloodOffTheWeaponsUnlessItRainsBlood) {
    world->scenario.environment.rain = 1.0f;
    world->weapons.weaponBlood[3] = 0.5f;
    run(60);
    // One second of full rain takes off 0.03. The next two runs must leave this value alone, first
    // because it rains blood and then because the rain is too light.
    EXPECT_NEAR(world->weapons.weaponBlood[3], 0.5f - 0.03f, 1e-3f);
    world->options.mutators = Mutator::BloodRain;
    run(60);
    EXPECT_NEAR(world->weapons.weaponBlood[3], 0.5f - 0.03f, 1e-3f);
    world->options.mutators = 0;
    world->scenario.environment.rain = 0.3f;  // drizzle washes nothing
    run(60);
    EXPECT_NEAR(world->weapons.weaponBlood[3], 0.5f - 0.03f, 1e-3f);
}

TEST_F(WorldFrame, ObjectsFollowTheirBodiesAgeAndAreSweptAtTheEndOfTheFrame) {
    // The list holds pointers, so adding the second box does not move the first and this reference
    // stays good until the sweep.
    VoxelObject& falling = addBoxObject(glm::vec3(0.0f, 5.0f, 0.0f));
    VoxelObject& fixed = addBoxObject(glm::vec3(3.0f, 1.0f, 0.0f), true);
    // No body would give this matrix, so a frame that refreshed static objects from their bodies
    // would show up at once.
    fixed.transform = glm::mat4(2.0f);  // a static object keeps its cached transform
    run(30);
    EXPECT_LT(falling.transform[3].y, 5.0f);
    // The cached transform is taken after the physics step, so it matches the body's present place
    // and does not lag a frame behind.
    EXPECT_NEAR(falling.transform[3].y, world->physics.bodyPosition(falling.body).y, 1e-5f);
    EXPECT_NEAR(falling.age, 0.5f, 1e-4f);
    EXPECT_FALSE(falling.meshDirty);  // meshed (not uploaded: no GPU)
    EXPECT_EQ(fixed.transform, glm::mat4(2.0f));

    const int bodies = world->physics.bodyCount();
    // The id and the counts are read before the box is destroyed; after the sweep its reference is
    // dead.
    const BodyId body = falling.body;
    const size_t listed = world->objects.size();  // the two boxes and the map's jeep
    world->destroyObject(falling);
    EXPECT_EQ(world->objects.size(), listed);  // marked, still listed until the sweep
    run(1);
    ASSERT_EQ(world->objects.size(), listed - 1);
    EXPECT_EQ(world->objects.back().get(), &fixed);
    EXPECT_FALSE(world->physics.isValid(body));
    EXPECT_EQ(world->physics.bodyCount(), bodies - 1);
}

TEST_F(WorldFrame, DisasterWindIsZeroInASubStepWithoutDisasters) {
    // The wind is left over from nowhere, with no disaster running; one sub-step must set it to
    // exactly zero and not merely let it fade.
    world->scenario.disasterWind = glm::vec3(4.0f, 0.0f, 1.0f);
    run(1);
    EXPECT_EQ(world->scenario.disasterWind, glm::vec3(0.0f));
}

TEST_F(WorldFrame, PeopleStaggerCountsSubStepsAndTheirTime) {
    const int before = world->time.peopleLodCounter;
    world->time.slowMotionToggle = true;  // the stagger counts sub-steps, not time
    // Five frames run five sub-steps even at a quarter of the speed, so the counter rises by five
    // and not by one or two.
    run(5);
    EXPECT_EQ(world->time.peopleLodCounter - before, 5);
    EXPECT_EQ(world->selfTest.peopleUpdateSteps, 5);
    EXPECT_GE(world->selfTest.peopleUpdateMs, 0.0);
}

// A ride places the character itself: the walking step does not run.
TEST_F(WorldFrame, TheTankAndTheRagdollHoldTheCharacterWhereTheySayAndNoWalkRuns) {
    PlayerInput walk;
    walk.moveZ = 1.0f;
    walk.sprintHeld = true;

    World::Vehicle* tank = world->spawnTank(glm::vec3(6.0f, 0.5f, 6.0f), 0.0f);
    ASSERT_NE(tank, nullptr);
    run(60);  // the tank settles on the ground
    world->drivenTank = Ref<World::Vehicle>(tank);
    for (int i = 0; i < 30; ++i) {  // the keys drive the tank meanwhile
        // Hull place and speed are read before the update because the character is matched to the
        // values the frame starts with; the hull itself may move on during that frame.
        const glm::vec3 hull = world->physics.bodyPosition(tank->bodyId);
        const glm::vec3 speed = world->physics.linearVelocity(tank->bodyId);
        world->update(kFrame, walk);
        // The character is held 0.9 m below the centre of the hull, within 2 cm.
        EXPECT_NEAR(glm::length(world->player.character->position() - (hull - glm::vec3(0.0f, 0.9f, 0.0f))), 0.0f, 0.02f);
        EXPECT_NEAR(glm::length(world->player.velocity - speed), 0.0f, 1e-3f);
    }
    // The tank is let go first, so that the ragdoll alone decides where the character is.
    world->drivenTank.reset();

    Person* body = world->spawnPerson(false, glm::vec3(-6.0f, 0.0f, -6.0f), false, 0, -1);
    ASSERT_NE(body, nullptr);
    // Forty metres up there is nothing to stand on: a walking step would let the character fall
    // away from this point, and the held key would give it speed.
    const glm::vec3 parking(3.0f, 40.0f, -3.0f);
    world->player.playerRagdoll = Ref<Person>(body);
    world->player.ragdollParkingPoint = parking;
    world->update(kFrame, walk);
    EXPECT_NEAR(glm::length(world->player.character->position() - world->player.ragdollParkingPoint), 0.0f, 1e-3f);
    EXPECT_EQ(world->player.velocity, glm::vec3(0.0f));
    world->player.playerRagdoll.reset();
}

TEST_F(WorldFrame, AimFollowsTheBulletCameraThenTheViewAngles) {
    // Yaw 0 looks along +Z and a quarter turn looks along +X, so yaw turns from Z toward X.
    world->player.yaw = 0.0f;
    world->player.pitch = 0.0f;
    EXPECT_NEAR(glm::length(world->aimDirection() - glm::vec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-6f);
    world->player.yaw = 3.14159265f / 2.0f;
    EXPECT_NEAR(world->aimDirection().x, 1.0f, 1e-6f);
    // Yaw still points along +X here, so the result shows that the camera's direction replaces the
    // angles and is not mixed with them.
    world->view.bulletCam.active = true;
    world->view.bulletCam.lookDirection = glm::vec3(0.0f, -1.0f, 0.0f);
    EXPECT_EQ(world->aimDirection(), glm::vec3(0.0f, -1.0f, 0.0f));
}

// ---------------------------------------------------------------------------
// Fixed sub-step rules
// ---------------------------------------------------------------------------
TEST(SubStepRules, FarFightersAreUpdatedOnOneSubStepInThreeWithTripleStep) {
    const glm::vec3 eye(0.0f);
    struct Case {
        const char* name;
        int side;
        bool alive;
        bool standing;
        float distance;
        bool far;
    };
    const Case cases[] = {
        {"fighter at 60 m", 1, true, true, 60.0f, true},   {"fighter at 50 m", 1, true, true, 50.0f, false},
        {"dead fighter", 1, false, true, 60.0f, false},    {"fighter lying as a ragdoll", 2, true, false, 60.0f, false},
        {"civilian at 60 m", 0, true, true, 60.0f, false}, {"fighter just past 55 m", 2, true, true, 55.01f, true},
    };
    for (const Case& c : cases) {
        // The eye is at the origin and the person on the X axis, so the distance in the table is
        // the real one. Side 0 is not a fighter and keeps the full rate at any distance tested.
        const bool far = isFarFighter(c.side, c.alive, c.standing, glm::vec3(c.distance, 0.0f, 0.0f), eye);
        EXPECT_EQ(far, c.far) << c.name;
        int updates = 0;
        int stepSum = 0;
        for (int lod = 1; lod <= 30; ++lod) {
            // For a far fighter the factor is 3 on one sub-step in three and 0 on the others, so
            // 30 sub-steps give 10 updates and 10 * 3 = 30 steps of time. Anyone else gets 1 on
            // each.
            const int factor = personStepFactor(lod, 4, far);
            updates += factor > 0;
            stepSum += factor;
        }
        EXPECT_EQ(updates, far ? 10 : 30) << c.name;
        EXPECT_EQ(stepSum, 30) << c.name;  // the same game time either way
    }
    // The stagger spreads far fighters over the sub-steps by index.
    int updatedNow = 0;
    // Nine neighbouring indices on the same sub-step: three update and six wait, so the cost is
    // shared out and does not fall on one sub-step.
    for (int index = 0; index < 9; ++index) updatedNow += personStepFactor(7, index, true) > 0;
    EXPECT_EQ(updatedNow, 3);
}

TEST(SubStepRules, FloatingDeadRiseTowardOnePointTwoMetresPerSecond) {
    for (float gravityScale : {1.0f, 0.25f}) {
        glm::vec3 v(0.5f, -3.0f, 0.0f);
        const float dt = kFrame;
        for (int step = 0; step < 600; ++step) {
            // The rule runs before gravity is taken off, so it has to make up for that loss. At
            // scale 1 this is about 0.16 m/s a step, and both scales must settle at the same 1.2.
            v = floatingDeadVelocity(v, dt, gravityScale);
            v.y -= gravityScale * 9.81f * dt;  // the physics step's gravity
        }
        EXPECT_NEAR(v.y, 1.2f, 1e-3f) << gravityScale;
        EXPECT_FLOAT_EQ(v.x, 0.5f);
    }
}

// ---------------------------------------------------------------------------
// A long run
// ---------------------------------------------------------------------------
TEST(WorldLife, InitTenSecondsOfFramesAndShutdownLeaveNothingBehind) {
    Renderer renderer;
    auto world = std::make_unique<World>();
    ASSERT_TRUE(world->init(renderer));
    // Without the map's people: armed ones now fight the walking player, and their
    // shots leave casings and chips that rightly add bodies.
    for (const PersonPtr& p : world->people.list) world->removePerson(*p);
    // The purge comes before the count, so bodies that leave with the removed people are not
    // mistaken for a loss during the run.
    world->purgeRemovedPeople();
    const int bodies = world->physics.bodyCount();
    const int steps = fixedStepCount;
    PlayerInput input;
    input.moveZ = 1.0f;
    input.lookDx = 3.0f;
    for (int frame = 0; frame < 600; ++frame) world->update(kFrame, input);
    // The tolerance covers the rounding of 600 float additions.
    EXPECT_NEAR(world->time.clock, 10.0f, 1e-3f);
    EXPECT_EQ(fixedStepCount - steps, 600);
    // An equal count means that the walk neither left bodies behind nor lost one.
    EXPECT_EQ(world->physics.bodyCount(), bodies);
    world->saveStats();
    world->shutdown();
    EXPECT_FALSE(world->physics.isInitialised());
    world.reset();
}

TEST_F(WorldFrame, TheFrozenGiveOffAnIcyMistAboutSixTimesASecond) {
    Person* frozen = world->spawnPerson(false, glm::vec3(3.0f, 0.0f, 3.0f), false, 0, -1);
    Person* warm = world->spawnPerson(false, glm::vec3(-6.0f, 0.0f, -6.0f), false, 0, -1);
    ASSERT_NE(frozen, nullptr);
    ASSERT_NE(warm, nullptr);
    world->freezePerson(*frozen);
    // Particles already present are dropped, so only those made in the loop are counted.
    world->particles.particles.clear();

    // A wisp is new when it has lived one sub-step of its half second.
    const auto isMist = [](const Particle& p) { return p.color == glm::vec3(0.9f, 0.97f, 1.0f) && !p.blood && !p.emissive; };
    int wisps = 0;
    const int frames = 600;
    for (int i = 0; i < frames; ++i) {
        world->update(kFrame, PlayerInput{});
        for (const Particle& p : world->particles.particles) {
            // A wisp stays in the list for many frames but must count once. After its first
            // sub-step it has 0.4833 s left, above the limit of 0.475; after the second it has
            // 0.4667 and is passed over.
            if (!isMist(p) || p.life < 0.5f - 1.5f * kFrame) continue;
            wisps += 1;
            // Straight up at 0.1 m/s, less the drag of its first sub-step.
            EXPECT_EQ(p.velocity.x, 0.0f);
            EXPECT_EQ(p.velocity.z, 0.0f);
            EXPECT_NEAR(p.velocity.y, 0.1f, 0.005f);
            EXPECT_FLOAT_EQ(p.size, 0.012f);
            EXPECT_EQ(p.gravityFactor, 0.0f);
            // Within 0.12 m of one of the frozen person's parts, never near the other person.
            float nearest = 1e9f;
            // Entries may be null and are skipped. With no part left the distance stays at 1e9 and
            // the check below fails.
            for (const VoxelObject* part : frozen->parts)
                if (part) nearest = std::min(nearest, glm::length(p.position - glm::vec3(part->transform[3])));
            // The extra centimetre covers the first sub-step's rise of under 2 mm. The warm person
            // stands more than 12 m away, so a wisp from there would fail.
            EXPECT_LT(nearest, 0.12f + 0.01f);
        }
    }
    // Ten seconds at 6 h a frame: about 60 wisps (binomial, sd under 8).
    EXPECT_GT(wisps, 35);
    EXPECT_LT(wisps, 90);
}
