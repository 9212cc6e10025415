// The person's tick, knock-down and death: bleeding and its slow-down, the
// cases that kill, stun, burns and blunt blows, falls, dropped weapons, the
// motors that go slack after death and the twitches of simulated limbs only.
#include <cmath>
#include <string>

#include "people_test_support.h"

using PersonTick = PeopleWorld;

TEST_F(PersonTick, BleedingSlowsWithTheBloodAndTheCasesThatKill) {
    struct Case {
        const char* name;
        float blood;
        float bleeding;    // L/s on the left thigh
        bool artery;
        bool gut;
        float lossPerSecond;  // at the first tick
        bool dies;
    };
    // The loss is scaled by the blood fraction with a floor of 0.2. At 0.8 litres the fraction is
    // 0.16, yet the loss stays 0.02 L/s and not 0.016. Death comes below a fraction of 0.15: 0.8
    // litres survives, while 0.74 / 5 = 0.148 dies in its first tick without bleeding at all.
    const Case cases[] = {
        {"full blood", 5.0f, 0.1f, false, false, 0.1f, false},
        {"one litre: a fifth of the rate", 1.0f, 0.1f, false, false, 0.02f, false},
        {"below a litre: still a fifth", 0.8f, 0.1f, false, false, 0.02f, false},
        {"gut wound seeps 0.01 L/s", 5.0f, 0.0f, false, true, 0.01f, false},
        {"0.74 litres: below 0.15 of full", 0.74f, 0.0f, false, false, 0.0f, true},
    };
    for (const Case& c : cases) {
        Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
        p.blood = c.blood;
        p.bleedRate[PartLeftThigh] = c.bleeding;
        p.arteryCut[PartLeftThigh] = c.artery;
        p.gutWound = c.gut;
        const float before = p.blood;
        p.update(*world, kFrame);
        // The loss over one frame is divided by the frame time to compare it with a rate per
        // second.
        EXPECT_NEAR((before - p.blood) / kFrame, c.lossPerSecond, 1e-4f) << c.name;
        EXPECT_EQ(p.dead, c.dies) << c.name;
        EXPECT_NEAR(p.bloodFraction, std::max(p.blood / 5.0f, 0.0f), 1e-6f) << c.name;
    }
}

TEST_F(PersonTick, AnArteryBleedsOnWhereAWoundClots) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    p.bleedRate[PartLeftThigh] = 0.1f;
    p.arteryCut[PartLeftThigh] = true;
    p.bleedRate[PartRightThigh] = 0.1f;
    for (int i = 0; i < 60; ++i) p.update(*world, kFrame);
    // Clotting shrinks the rate a little in each tick, so the expected value is a product over 60
    // frames. The cut artery loses 0.4 % per second and the plain wound 3.5 %: after a second 0.1
    // L/s is still about 0.0996 in one and 0.0966 in the other.
    EXPECT_NEAR(p.bleedRate[PartLeftThigh], 0.1f * std::pow(1.0f - kFrame * 0.004f, 60.0f), 1e-6f);
    EXPECT_NEAR(p.bleedRate[PartRightThigh], 0.1f * std::pow(1.0f - kFrame * 0.035f, 60.0f), 1e-6f);
}

TEST_F(PersonTick, AHeartWoundHoldsTheStunAndKillsWhenItsTimerEnds) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    p.heartWound = true;
    p.heartTimer = 0.5f;
    // A collapse time of 0 means the collapse is already due, so the stun must show in the very
    // first tick.
    p.heartCollapseTime = 0.0f;
    p.update(*world, kFrame);
    // The wound holds the stun at 1.3; the bound leaves room for one frame of recovery at 0.5 per
    // second.
    EXPECT_GE(p.stun, 1.3f - 0.5f * kFrame);
    EXPECT_FALSE(p.dead);
    // The loop stops at death and gives the half-second timer 30 more frames after the one already
    // run.
    for (int i = 0; i < 30 && !p.dead; ++i) p.update(*world, kFrame);
    EXPECT_TRUE(p.dead);
    EXPECT_NEAR(p.blood, 5.0f, 1e-6f) << "whatever the blood";
}

TEST_F(PersonTick, ASeveredNeckKillsInTheTick) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    // The head is still there and no wound is set: the broken link alone must bring death in the
    // next update.
    p.partJointed[PartHead] = false;
    p.update(*world, kFrame);
    EXPECT_TRUE(p.dead);
}

TEST_F(PersonTick, PerceptionAfterALongPauseComesWithinAnEighthOfASecond) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    // More than two intervals overdue: adding 0.125 once would leave the timer negative, and it
    // would then fire on several ticks in a row to catch up.
    p.perceptionTimer = -0.3f;
    p.update(*world, kFrame);
    EXPECT_GE(p.perceptionTimer, 0.0f);
    EXPECT_LT(p.perceptionTimer, 0.125f);
    p.perceptionTimer = 0.01f;
    p.update(*world, kFrame);
    // In the normal case the interval is added to what remains and the timer is not restarted, so
    // the rhythm does not drift: 0.01 less one frame plus 0.125.
    EXPECT_NEAR(p.perceptionTimer, 0.01f - kFrame + 0.125f, 1e-6f);
}

TEST_F(PersonTick, StunKnocksDownFromOneAndNeverPassesThree) {
    struct Case {
        float level;
        float stun;
        bool down;
    };
    // The threshold includes 1.0 itself, and a level of 5 is cut to 3.
    const Case cases[] = {{0.9f, 0.9f, false}, {1.0f, 1.0f, true}, {5.0f, 3.0f, true}};
    for (const Case& c : cases) {
        Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
        p.addStun(*world, c.level);
        EXPECT_FLOAT_EQ(p.stun, c.stun) << c.level;
        EXPECT_EQ(p.posture == PostureDown, c.down) << c.level;
        // Posture and motion type have to change together: a downed person has all of its parts
        // dynamic, a standing one none.
        for (int i = 0; i < kPersonParts; ++i) EXPECT_EQ(partDynamic(p, i), c.down) << c.level;
    }
}

TEST_F(PersonTick, BurnsCapAtTenVoxelsAndHurtZombiesLess) {
    struct Case {
        bool zombie;
        int voxels;
        float bloodLoss;
        float pain;
    };
    // Losses are per voxel, with the count cut at 10. So 20 voxels cost the same 0.05 litres and 4
    // pain as 10, 4 voxels cost 0.02 and 1.6, and a zombie at the cap loses 0.01 litres and feels
    // 1.5.
    const Case cases[] = {
        {false, 10, 0.005f * 10.0f, 0.4f * 10.0f},
        {false, 20, 0.005f * 10.0f, 0.4f * 10.0f},
        {true, 20, 0.001f * 10.0f, 0.15f * 10.0f},
        {false, 4, 0.005f * 4.0f, 0.4f * 4.0f},
    };
    for (const Case& c : cases) {
        Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f), -1, c.zombie);
        // Set by hand so that the last check of the loop has something to clear.
        p.surrendered = true;
        p.burn(*world, PartChest, c.voxels, 1.0f);
        // Measured from the person's own maximum, because looks differ in how much blood they
        // start with.
        EXPECT_NEAR(p.blood, p.bloodMax - c.bloodLoss, 1e-5f) << c.voxels;
        EXPECT_NEAR(p.pain, c.pain, 1e-4f) << c.voxels;
        EXPECT_FLOAT_EQ(p.panicRunTime, 3.0f);
        EXPECT_FALSE(p.surrendered) << "a burning person stops surrendering";
    }
    // More than six burning voxels make a person let go of its weapon; the dead feel nothing.
    Person& soldier = spawnAt(glm::vec3(2.0f, 0.0f, 4.0f), -1, false, 0, true);
    soldier.burn(*world, PartLeftForearm, 6, 0.1f);
    EXPECT_NE(soldier.weaponBody, nullptr);
    soldier.burn(*world, PartLeftForearm, 7, 0.1f);
    EXPECT_EQ(soldier.weaponBody, nullptr);
    Person& corpse = spawnAt(glm::vec3(-2.0f, 0.0f, 4.0f));
    corpse.die(*world);
    corpse.burn(*world, PartChest, 10, 1.0f);
    EXPECT_FLOAT_EQ(corpse.pain, 0.0f);
}

TEST_F(PersonTick, FireFlagsAPersonBurningUntilThreeSecondsAfterItsLastTouch) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    EXPECT_FALSE(p.isBurning());
    p.burn(*world, PartChest, 3, 0.1f);
    EXPECT_TRUE(p.isBurning());
    tick(170);  // 2.83 s
    EXPECT_TRUE(p.isBurning());
    p.burn(*world, PartChest, 3, 0.1f);  // a new touch starts the three seconds again
    tick(170);
    EXPECT_TRUE(p.isBurning());
    // 182 ticks after the second touch is 3.03 s, just past the limit; the 340 ticks since the
    // first touch did not matter.
    tick(12);
    EXPECT_FALSE(p.isBurning());

    // Set alight by the World's fire: flagged while it burns. Burns take blood
    // straight away; they open no wound, so the bleed rate stays 0.
    Person& torch = spawnAt(glm::vec3(2.0f, 0.0f, 4.0f));
    world->ignitePerson(torch);
    tick(90);
    EXPECT_TRUE(torch.isBurning());
    EXPECT_LT(torch.blood, torch.bloodMax);
    float bleeding = 0.0f;
    for (float rate : torch.bleedRate) bleeding += rate;
    EXPECT_EQ(bleeding, 0.0f);
}

TEST_F(PersonTick, AHeadBlowOfForceFourKnocksOutAndConcusses) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    p.bluntHit(*world, PartHead, 4.0f);
    EXPECT_TRUE(p.unconscious);
    EXPECT_EQ(p.posture, PostureDown);
    EXPECT_GE(p.concussion, 28.0f);
    EXPECT_FLOAT_EQ(p.pain, 88.0f);
    // Out of range or on a body without parts nothing happens.
    Person& q = spawnAt(glm::vec3(2.0f, 0.0f, 4.0f));
    // Part indices run from 0 to 13, so 14 is the first one past the end.
    q.bluntHit(*world, 14, 4.0f);
    q.bluntHit(*world, -1, 4.0f);
    EXPECT_FLOAT_EQ(q.pain, 0.0f);
}

TEST_F(PersonTick, FallOnADownedPersonOnlyDropsTheWeapon) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f), -1, false, 0, true);
    p.addStun(*world, 3.0f);  // falls; the weapon goes with the fall
    EXPECT_EQ(p.weaponBody, nullptr);
    tick(30);
    // Read after 30 ticks, when the time has moved on from the start of the fall, so a second fall
    // that restarted it would show.
    const float postureTime = p.postureTime;
    const int groans = p.groanCount;
    p.groundFighting = false;
    p.fall(*world);
    EXPECT_EQ(p.posture, PostureDown);
    EXPECT_FLOAT_EQ(p.postureTime, postureTime) << "nothing else changes";
    EXPECT_EQ(p.groanCount, groans);
}

TEST_F(PersonTick, DroppedWeaponsCarryAmmunitionByTheirKind) {
    struct Case {
        int weapon, low, high;
    };
    const Case cases[] = {{0, 4, 12}, {1, 3, 6}, {23, 1, 3}, {2, 10, 30}};
    for (const Case& c : cases) {
        // The starting values lie outside any range in the table, so the first gun replaces both.
        int seenLow = 1000, seenHigh = -1;
        for (int i = 0; i < 40; ++i) {
            PersonLook look = soldierLook();
            look.weapon = c.weapon;
            Person& p = buildFrom(look, glm::vec3(float(i % 8), 0.02f, 4.0f + float(i / 8)));
            // Kept before the drop, which clears the person's weapon pointer while the gun itself
            // lives on in the world.
            VoxelObject* gun = p.weaponBody;
            ASSERT_NE(gun, nullptr);
            p.dropWeapon(*world);
            EXPECT_EQ(p.weaponBody, nullptr);
            EXPECT_EQ(gun->holder, nullptr);
            EXPECT_EQ(gun->weaponId, c.weapon);
            EXPECT_TRUE(world->physics.isDynamic(gun->body));
            seenLow = std::min(seenLow, gun->ammo);
            seenHigh = std::max(seenHigh, gun->ammo);
            world->removePerson(p);
            // The person is gone after this, so p must not be used beyond it. Clearing up each
            // round keeps the 160 people built here from piling up in the world.
            world->purgeRemovedPeople();
        }
        EXPECT_GE(seenLow, c.low) << c.weapon;
        EXPECT_LE(seenHigh, c.high) << c.weapon;
        // Forty drops must show at least two different counts, which a fixed amount would fail.
        EXPECT_LT(seenLow, seenHigh) << c.weapon;
    }
}

TEST_F(PersonTick, DeathFallsMotorsGoSlackAndOnlySimulatedLimbsTwitch) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    p.die(*world);
    EXPECT_TRUE(p.dead);
    EXPECT_FLOAT_EQ(p.deathTime, world->time.clock);
    EXPECT_EQ(p.posture, PostureDown);
    EXPECT_GE(p.twitchTime, 1.2f);
    EXPECT_LT(p.twitchTime, 2.5f);
    const float deathTime = p.deathTime;
    p.die(*world);
    EXPECT_FLOAT_EQ(p.deathTime, deathTime) << "dying twice changes nothing";

    // Dying motors hold within 1.6 s of death, then fade out.
    run(30);
    EXPECT_EQ(p.downPose, DownPoseDying);
    EXPECT_TRUE(world->physics.jointMotorOn(p.joints[PartLeftShin]));
    // Together with the 30 frames above this makes about 2 s since death, past the 1.6 s for which
    // the motors hold.
    run(90);
    EXPECT_FALSE(world->physics.jointMotorOn(p.joints[PartLeftShin]));
    EXPECT_LT(p.downStrength, 0.02f);
    EXPECT_EQ(p.posture, PostureDown) << "the dead never get up";

    // A frozen statue's kinematic parts never twitch.
    Person& statue = spawnAt(glm::vec3(3.0f, 0.0f, 4.0f));
    statue.frozen = true;
    statue.posture = PostureDown;  // lying as a statue: nothing poses its kinematic parts
    // The death is written into the fields because die() would make the statue fall, and its parts
    // have to stay kinematic for this check.
    statue.dead = true;
    statue.deathTime = world->time.clock;
    statue.twitchTime = 2.0f;
    const glm::vec3 hand = partPosition(statue, PartLeftForearm);
    for (int i = 0; i < 60; ++i) statue.update(*world, kFrame);
    tick(1);
    EXPECT_LT(glm::length(partPosition(statue, PartLeftForearm) - hand), 1e-4f);
    // Sixty frames take about one second off the 2.0 set above.
    EXPECT_LT(statue.twitchTime, 1.1f) << "the twitch time still ran";
}

TEST_F(PersonTick, AFatZombieBurstsAQuarterSecondAfterDeath) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f), -1, true, ZombieBloater);
    ASSERT_EQ(p.zombieType, ZombieBloater);
    p.die(*world);
    EXPECT_FLOAT_EQ(p.deathBurstTime, 0.25f);
    // 14 frames are 0.233 s and 16 are 0.267 s; frame 15 would land right on 0.25, where rounding
    // decides.
    for (int i = 0; i < 14; ++i) p.update(*world, kFrame);
    EXPECT_FALSE(p.burst);
    for (int i = 0; i < 2; ++i) p.update(*world, kFrame);
    EXPECT_TRUE(p.burst);
    EXPECT_FLOAT_EQ(p.fuseTime, -1.0f);
    // A lit fuse bursts a living bloater and kills it.
    Person& q = spawnAt(glm::vec3(3.0f, 0.0f, 4.0f), -1, true, ZombieBloater);
    q.fuseTime = 0.05f;
    // 0.05 s is three frames, and the fourth puts the fuse surely past its end.
    for (int i = 0; i < 4; ++i) q.update(*world, kFrame);
    EXPECT_TRUE(q.burst);
    EXPECT_TRUE(q.dead);
    EXPECT_LT(q.deathBurstTime, 0.0f) << "a burst body does not burst again";
}

TEST_F(PersonTick, CanStandAndCanBorrowFollowTheirRules) {
    struct Case {
        const char* name;
        void (*change)(Person&);
        bool stands;
    };
    const Case cases[] = {
        {"healthy", [](Person&) {}, true},
        {"half the blood", [](Person& p) { p.bloodFraction = 0.5f; }, false},
        {"spine", [](Person& p) { p.spineWound = true; }, false},
        {"unconscious", [](Person& p) { p.unconscious = true; }, false},
        {"heart, collapse pending", [](Person& p) { p.heartWound = true; p.heartCollapseTime = 0.5f; }, true},
        {"heart, collapsed", [](Person& p) { p.heartWound = true; }, false},
        {"broken shin", [](Person& p) { p.boneBroken[PartRightShin] = true; }, false},
        {"broken foot", [](Person& p) { p.boneBroken[PartRightFoot] = true; }, true},
        {"severed foot", [](Person& p) { p.partJointed[PartLeftFoot] = false; }, false},
        {"pain 90", [](Person& p) { p.pain = 90.0f; }, true},
    };
    for (const Case& c : cases) {
        Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
        // The rule is asked straight after the change, without a tick: an update would work out
        // bloodFraction again from the blood and undo the second row.
        c.change(p);
        EXPECT_EQ(p.canStand(), c.stands) << c.name;
    }
    Person& fat = spawnAt(glm::vec3(0.0f, 0.0f, 6.0f), -1, true, ZombieBloater);
    EXPECT_FALSE(fat.canBorrowBalancer(*world));
    Person& swimmer = spawnAt(glm::vec3(2.0f, 0.0f, 6.0f));
    EXPECT_TRUE(swimmer.canBorrowBalancer(*world));
    swimmer.swimming = true;
    EXPECT_FALSE(swimmer.canBorrowBalancer(*world));
    // A tied hostage knocked down drops as a plain ragdoll: no balancer steps it
    // about to catch the fall, where an untied person's fall borrows one.
    Person& hostage = spawnAt(glm::vec3(4.0f, 0.0f, 6.0f), 5);
    Person& free = spawnAt(glm::vec3(6.0f, 0.0f, 6.0f));
    EXPECT_FALSE(hostage.canBorrowBalancer(*world));
    // Both fall with the same hitFall, so the expected difference in balancers comes from the
    // ropes.
    for (Person* p : {&hostage, &free}) {
        p->hitFall = 1;
        p->fall(*world);
        EXPECT_EQ(p->posture, PostureDown) << (p->tied ? "tied" : "free");
        EXPECT_EQ(bool(p->balancer), !p->tied) << (p->tied ? "tied" : "free");
    }
}

TEST_F(PersonTick, ThrownCorpseIsDeadDynamicAndCounted) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    p.throwAsCorpse(*world, glm::vec3(5.0f, 2.0f, 0.0f));
    EXPECT_TRUE(p.dead);
    EXPECT_TRUE(p.killCounted && p.dropsDone && p.deathNoted);
    EXPECT_EQ(p.posture, PostureDown);
    for (int i = 0; i < kPersonParts; ++i) {
        EXPECT_TRUE(partDynamic(p, i));
        const glm::vec3 v = world->physics.linearVelocity(p.parts[size_t(i)]->body);
        // The parts need not share one velocity: each may stray from the throw by about 0.6 m/s.
        EXPECT_LT(glm::length(v - glm::vec3(5.0f, 2.0f, 0.0f)), 0.61f);
    }
}

TEST_F(PersonTick, TheOneLineQueriesAnswerByTheirRule) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f), -1, false, 0, true);
    EXPECT_TRUE(p.armWorks(0) && p.armWorks(1));
    EXPECT_TRUE(p.canUseWeapon());
    p.armDisabled[1] = true;
    EXPECT_FALSE(p.armWorks(1));
    EXPECT_FALSE(p.canUseWeapon()) << "both hands hold the weapon";
    // With a weapon hand chosen, that arm alone counts: the disabled right arm no longer matters,
    // but breaking the left upper arm below takes the weapon out of use.
    p.weaponHand = 0;
    EXPECT_TRUE(p.canUseWeapon());
    p.boneBroken[PartLeftUpperArm] = true;
    EXPECT_FALSE(p.canUseWeapon());
    EXPECT_FALSE(p.isBrawler()) << "it still holds a weapon";
    p.dropWeapon(*world);
    p.role = KindJunkie;
    EXPECT_TRUE(p.isBrawler());
    struct Stagger {
        void (*set)(Person&);
        float level;
    };
    // A clutched neck staggers fully at 1 s and no longer at 3 s. The thigh wound gives 0.85
    // instead of 1, and death overrides it: the last row has the same wound and yields 0.
    const Stagger staggers[] = {
        {[](Person&) {}, 0.0f},
        {[](Person& q) { q.neckClutchTime = 1.0f; }, 1.0f},
        {[](Person& q) { q.neckClutchTime = 3.0f; }, 0.0f},
        {[](Person& q) { q.heartCollapseTime = 0.5f; }, 1.0f},
        {[](Person& q) { q.gutCollapsed = true; }, 1.0f},
        {[](Person& q) { q.thighWoundTime = 2.0f; }, 0.85f},
        {[](Person& q) { q.thighWoundTime = 2.0f; q.dead = true; }, 0.0f},
    };
    for (const Stagger& s : staggers) {
        // A fresh record for each row, so no earlier change carries over; the level needs neither
        // a world nor bodies.
        Person q;
        s.set(q);
        EXPECT_FLOAT_EQ(q.staggerLevel(), s.level);
    }
}
