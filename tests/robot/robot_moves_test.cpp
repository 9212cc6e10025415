// The robot's moves on a headless World: the moves on held people as decision
// tables (floor slam, head clash, tearing apart, the human flail), the punch,
// the ground pound, the hard landing, ripping earth, the eye laser and the
// bodies thrown at the helicopter.
#include <gtest/gtest.h>

#include "robot_test_support.h"
#include "voxel/Materials.h"

namespace {

constexpr float kPi = 3.14159265f;

using RobotMoves = RobotMovesWorld;

// ---------------------------------------------------------------------------
// Moves on held people
// ---------------------------------------------------------------------------
TEST_F(RobotMoves, EverySecondFloorSlamTearsTheDrawnLimbNeverARedraw) {
    // The slam count is set to 1 in each round, so the slam under test is an even one, which
    // tears. In the second round the six limbs that can be drawn are gone, while other parts are
    // still attached; the unchanged count shows that a draw landing on a lost limb is not passed
    // on to another part.
    world->robot.heading = kPi;  // facing -z like the view
    for (const bool limbsLeft : {true, false}) {
        SCOPED_TRACE(limbsLeft ? "limbs attached" : "the six limbs gone");
        world->robot.floorSlamCount = 1;  // the next slam is the second
        Person& person = standAt(glm::vec3(limbsLeft ? 1.5f : -1.5f, 0.0f, -1.5f));
        if (!limbsLeft)
            for (int part : {4, 6, 8, 11, 5, 12}) person.dismember(*world, part);
        hold(0, person, PartHead, robot::kNeckGrabPoint);
        const int attached = attachedCount(person);
        robot::floorSlam(*world);
        EXPECT_EQ(world->robot.floorSlamCount, 2);
        EXPECT_EQ(attachedCount(person), limbsLeft ? attached - 1 : attached);
        EXPECT_TRUE(heard(Sfx::body_fall));
        robot::releaseHand(*world, 0, glm::vec3(0.0f));
    }
    EXPECT_EQ(stat("robot_estrellados"), 2.0);
}

TEST_F(RobotMoves, FloorSlamAlwaysKillsThePersonInGreatPain) {
    world->robot.heading = kPi;
    // Four slams in a row include both odd and even ones, so the death has to hold with and
    // without a limb torn. Repeating it also makes a lucky draw an unlikely reason for passing.
    for (int i = 0; i < 4; ++i) {
        Person& person = standAt(glm::vec3(-3.0f + 2.0f * float(i), 0.0f, -1.5f));
        person.pain = 85.0f;
        hold(0, person, PartHead, robot::kNeckGrabPoint);
        robot::floorSlam(*world);
        EXPECT_TRUE(person.dead) << i;
        robot::releaseHand(*world, 0, glm::vec3(0.0f));
    }
}

TEST_F(RobotMoves, HeadClashWithOneHeadGoneKillsTheOtherAndStillCounts) {
    Person& a = standAt(glm::vec3(-0.5f, 0.0f, -1.5f));
    Person& b = standAt(glm::vec3(0.5f, 0.0f, -1.5f));
    hold(0, a, PartHead, robot::kNeckGrabPoint);
    // B is held by the chest, because the head is about to be marked destroyed and could not serve
    // as the hold.
    hold(1, b, PartChest);
    // B's head is gone (marked for the sweep) while B still lives.
    b.parts[PartHead]->destroyed = true;
    const int particles = world->particles.particleCount();
    robot::headClash(*world);
    EXPECT_TRUE(a.dead);
    EXPECT_FALSE(b.dead);
    // With one head gone there is still a point for the blood to come from. The clash counts once,
    // for the pair, although just one of them dies.
    EXPECT_GT(world->particles.particleCount(), particles + 60) << "the midpoint still bleeds";
    EXPECT_TRUE(heard(Sfx::robot_punch));
    EXPECT_TRUE(heard(Sfx::blood_squirt));
    EXPECT_EQ(world->robot.headClashCount, 1);
    EXPECT_EQ(stat("robot_cabezazos"), 1.0);
    EXPECT_TRUE(said("CABEZAZO DOBLE"));
}

TEST_F(RobotMoves, TearingApartByHoldAndWord) {
    // From a foot hold: the abdomen, then the held leg part, then the head.
    Person& person = standAt(glm::vec3(0.0f, 0.0f, -1.5f));
    // Both hands hold the same person, which is what a pull apart needs. The same holds serve all
    // three tears: each call finds the joint cut by the last one gone and moves on to the next
    // choice.
    hold(0, person, PartHead, robot::kNeckGrabPoint);
    hold(1, person, PartLeftShin);
    struct Step {
        int torn;
        const char* word;
    };
    for (const Step& step : {Step{PartAbdomen, "PARTIDO AL MEDIO"}, Step{PartLeftShin, "DESMEMBRADO"},
                             Step{PartHead, "DESMEMBRADO"}}) {
        SCOPED_TRACE(step.torn);
        // The messages are cleared before each tear, so the word found belongs to this one. The
        // first tear, at the waist, has a word of its own.
        world->feedback.hudMessages.clear();
        robot::tearApart(*world);
        EXPECT_FALSE(person.partJointed[size_t(step.torn)]);
        EXPECT_TRUE(said(step.word));
        EXPECT_TRUE(world->robot.holdingHalves);
        EXPECT_TRUE(person.dead);
    }
    EXPECT_EQ(world->robot.splitCount, 3);
    robot::releaseHand(*world, 0, glm::vec3(0.0f));
    robot::releaseHand(*world, 1, glm::vec3(0.0f));

    // From an arm hold: the upper arm of that side. Without the announcer no
    // word, but the stat still counts.
    world->options.announcerOn = false;
    world->feedback.hudMessages.clear();
    Person& other = standAt(glm::vec3(2.0f, 0.0f, -1.5f));
    hold(0, other, PartHead, robot::kNeckGrabPoint);
    hold(1, other, PartRightForearm);
    robot::tearApart(*world);
    EXPECT_FALSE(other.partJointed[PartRightUpperArm]);
    EXPECT_TRUE(other.partJointed[PartAbdomen]);
    EXPECT_TRUE(world->feedback.hudMessages.empty());
    // Three tears of the first person and one of the second make four. The count does not depend
    // on the announcer, which silences just the word.
    EXPECT_EQ(stat("robot_partidos"), 4.0);
}

TEST_F(RobotMoves, FlailStrikesBySpeedWithACooldown) {
    struct Case {
        float speed;
        bool hits;
        bool kills;
    };
    float x = -4.0f;
    // The speeds bracket two limits: a strike begins somewhere above 5.5 m/s, and a deadly one
    // somewhere between 13 and 14.5 m/s.
    for (const Case& c : {Case{5.5f, false, false}, Case{13.0f, true, false}, Case{14.5f, true, true}}) {
        SCOPED_TRACE(c.speed);
        world->robot.flailCooldowns.clear();
        Person& swung = standAt(glm::vec3(x, 0.0f, -1.5f));
        Person& victim = standAt(glm::vec3(x, 0.0f, -4.0f));
        x += 3.0f;
        hold(0, swung, PartHead, robot::kNeckGrabPoint);
        const glm::vec3 b = victim.bodyPosition(*world);
        // The parts are stopped first, so the one foot used as a club is the only part with speed.
        // A slot may be null, hence the check.
        for (VoxelObject* part : swung.parts)
            if (part != nullptr) world->physics.setLinearVelocity(part->body, glm::vec3(0.0f));
        const BodyId club = swung.parts[PartRightFoot]->body;
        // The foot is 0.3 m to the side of the victim and moves away from them. The strike goes by
        // nearness and speed, not by direction.
        world->physics.setPosition(club, b + glm::vec3(0.3f, 0.0f, 0.0f));
        world->physics.setLinearVelocity(club, glm::vec3(c.speed, 0.0f, 0.0f));
        const int hits = world->robot.flailHitCount;
        robot::updateFlail(*world, kFrame);
        EXPECT_EQ(world->robot.flailHitCount, hits + (c.hits ? 1 : 0));
        EXPECT_EQ(victim.dead, c.kills);
        if (c.hits) {
            // Immune for half a second of game time.
            world->physics.setLinearVelocity(club, glm::vec3(c.speed, 0.0f, 0.0f));
            // The first strike starts the half second. After 0.45 s the victim is still immune;
            // the further 0.1 s makes 0.55 s, and the next strike counts. Position and speed are
            // set again because a strike may change them. In the fastest case the victim is
            // already dead by then and is still hit.
            robot::updateFlail(*world, 0.45f);
            EXPECT_EQ(world->robot.flailHitCount, hits + 1);
            world->physics.setPosition(club, victim.bodyPosition(*world) + glm::vec3(0.3f, 0.0f, 0.0f));
            world->physics.setLinearVelocity(club, glm::vec3(c.speed, 0.0f, 0.0f));
            robot::updateFlail(*world, 0.1f);
            EXPECT_EQ(world->robot.flailHitCount, hits + 2);
        }
        robot::releaseHand(*world, 0, glm::vec3(0.0f));
    }
}

TEST_F(RobotMoves, FlailReachesPeopleAtBothEndsOfASpreadSwingAndNoFarther) {
    // Two striking parts 3.8 m apart, each 0.6 m from its own victim; a third
    // person stands 0.7 m from the nearer part and is missed.
    Person& swung = standAt(glm::vec3(0.0f, 0.0f, -1.5f));
    Person& first = standAt(glm::vec3(-3.0f, 0.0f, -6.0f));
    Person& second = standAt(glm::vec3(2.0f, 0.0f, -6.0f));
    Person& spared = standAt(glm::vec3(-2.0f, 0.0f, -9.0f));
    hold(0, swung, PartHead, robot::kNeckGrabPoint);
    for (VoxelObject* part : swung.parts)
        if (part != nullptr) world->physics.setLinearVelocity(part->body, glm::vec3(0.0f));
    // The foot ends up at x = -3 + 0.6 = -2.4 and the forearm at 2 - 0.6 = 1.4 relative to P,
    // which gives the 3.8 m between them. A search around a single centre with too small a radius
    // would lose one of the two victims.
    const glm::vec3 a = first.bodyPosition(*world) + glm::vec3(0.6f, 0.0f, 0.0f);
    const glm::vec3 b = second.bodyPosition(*world) - glm::vec3(0.6f, 0.0f, 0.0f);
    const BodyId foot = swung.parts[PartRightFoot]->body, hand = swung.parts[PartLeftForearm]->body;
    world->physics.setPosition(foot, a);
    world->physics.setPosition(hand, b);
    world->physics.setLinearVelocity(foot, glm::vec3(9.0f, 0.0f, 0.0f));
    world->physics.setLinearVelocity(hand, glm::vec3(-9.0f, 0.0f, 0.0f));
    const glm::vec3 c = spared.bodyPosition(*world);
    // The chest is moved to exactly 0.7 m from the foot, on the line toward where the person
    // stood, so the reach has to end between 0.6 and 0.7 m.
    world->physics.setPosition(spared.parts[PartChest]->body, a + glm::normalize(c - a) * 0.7f);
    const int hits = world->robot.flailHitCount;
    robot::updateFlail(*world, kFrame);
    EXPECT_EQ(world->robot.flailHitCount, hits + 2);
    // One cooldown per person struck. An entry for the spared one would mean a strike that was
    // noted but not counted.
    ASSERT_EQ(world->robot.flailCooldowns.size(), 2u);
    for (const RobotFlailCooldown& cooling : world->robot.flailCooldowns)
        EXPECT_TRUE(cooling.person.refersTo(&first) || cooling.person.refersTo(&second));
}

// ---------------------------------------------------------------------------
// Punch
// ---------------------------------------------------------------------------
class RobotPunch : public RobotMovesWorld {
protected:
    // The right fist far to the side of the aim point.
    void SetUp() override {
        RobotMovesWorld::SetUp();
        // Six metres to the side, the fist's reach and the aim point's reach do not overlap, so a
        // hit can be put down to one or the other.
        fist = P + glm::vec3(6.0f, 1.2f, 0.0f);
        setPalm(0, fist);
        setPalm(1, fist + glm::vec3(0.5f, 0.0f, 0.0f));
    }
    glm::vec3 aimPoint() const {
        const glm::vec3 v = world->viewDirection();
        // The small additions keep the length above zero even when the view points straight up or
        // down, where the flat part of the direction vanishes. The result lies about 1 m ahead of
        // P, at 1.45 m when looking level; with v.y at -0.5 it drops to 1.05 m.
        const glm::vec3 raw(v.x + 0.0001f, 0.0001f, v.z + 0.0001f);
        return P + glm::vec3(raw.x, 0.0f, raw.z) / glm::length(raw) + glm::vec3(0.0f, 1.45f + 0.8f * v.y, 0.0f);
    }
    // A person far away with one part moved to the point.
    Person& partAt(int part, const glm::vec3& point) {
        // The bodies stand 3 m apart and far from both reach points, so the one moved part is all
        // a punch can find. No physics step may run before the punch, or the joints would pull the
        // part back.
        Person& person = standAt(glm::vec3(-12.0f + 3.0f * float(spawned++), 0.0f, 8.0f));
        VoxelObject* object = person.parts[size_t(part)];
        world->physics.setPosition(object->body, point);
        object->transform[3] = glm::vec4(point, 1.0f);  // its stored place too
        return person;
    }
    glm::vec3 fist{0.0f};
    int spawned = 0;
};

TEST_F(RobotPunch, ReachIsFromTheFistOrTheAimPointWithPenalty) {
    // The aim point carries a penalty of 0.1 m: 0.66 + 0.1 = 0.76 misses, while 0.74 m from the
    // fist itself hits. The reach therefore ends between the two.
    Person& near = partAt(PartChest, aimPoint() + glm::vec3(0.0f, 0.0f, -0.66f));
    robot::punch(*world);
    EXPECT_EQ(world->robot.punchCount, 0) << "0.66 m from the aim point counts as 0.76";
    EXPECT_EQ(stat("robot_pinas"), 0.0);
    // The chest is sent 30 m off, so the second punch cannot be credited to this person.
    world->physics.setPosition(near.parts[PartChest]->body, P + glm::vec3(0.0f, 0.0f, 30.0f));

    partAt(PartChest, fist + glm::vec3(0.0f, 0.0f, 0.74f));
    robot::punch(*world);
    EXPECT_EQ(world->robot.punchCount, 1) << "0.74 m from the fist";
    EXPECT_EQ(stat("robot_pinas"), 1.0);
}

TEST_F(RobotPunch, HeadBurstsOnlyOnHeadHits) {
    int bursts = 0;
    for (int i = 0; i < 6; ++i) {
        world->feedback.hudMessages.clear();
        // The part is 0.3 m from one palm and about 0.58 m from the other, inside the reach of
        // either.
        Person& person = partAt(PartChest, fist + glm::vec3(0.0f, 0.0f, 0.3f));
        robot::punch(*world);
        bursts += said("CABEZA REVENTADA") ? 1 : 0;
        // Each person struck is moved away before the next round; otherwise the following punch
        // could find the same part again.
        world->physics.setPosition(person.parts[PartChest]->body, P + glm::vec3(0.0f, 0.0f, 30.0f));
    }
    EXPECT_EQ(bursts, 0) << "chest hits never burst a head";
    for (int i = 0; i < 6; ++i) {
        world->feedback.hudMessages.clear();
        Person& person = partAt(PartHead, fist + glm::vec3(0.0f, 0.0f, 0.3f));
        robot::punch(*world);
        if (said("CABEZA REVENTADA")) {
            bursts += 1;
            EXPECT_TRUE(person.dead);
        }
        world->physics.setPosition(person.parts[PartHead]->body, P + glm::vec3(0.0f, 0.0f, 30.0f));
    }
    // A burst is a matter of chance, so the check asks for at least one in six head hits. The
    // twelve punches count alike, burst or not.
    EXPECT_GT(bursts, 0);
    EXPECT_EQ(world->robot.punchCount, 12);
}

TEST_F(RobotPunch, HookLaunchesUpAndForward) {
    world->robot.hookPunch = true;
    Person& person = partAt(PartChest, fist + glm::vec3(0.0f, 0.0f, 0.3f));
    person.addStun(*world, 4.0f);  // a ragdoll, so its parts take the launch
    ASSERT_TRUE(partDynamic(person, PartChest));
    robot::punch(*world);
    const glm::vec3 v = world->physics.linearVelocity(person.parts[PartChest]->body);
    // The view direction is flattened before it is normalised, so the forward part of the launch
    // does not depend on the pitch.
    const glm::vec3 forward = glm::normalize(glm::vec3(world->viewDirection().x, 0.0f, world->viewDirection().z));
    // The upward launch lies between 15 and 18 m/s and the forward one is 3 m/s. The 1.2 m/s on
    // either side leaves room for a spread in the speed of a single part.
    EXPECT_GE(v.y, 15.0f - 1.2f);
    EXPECT_LE(v.y, 18.0f + 1.2f);
    EXPECT_NEAR(glm::dot(glm::vec3(v.x, 0.0f, v.z), forward), 3.0f, 1.2f);
    EXPECT_EQ(world->robot.hookCount, 1);
    EXPECT_TRUE(said("GANCHO"));
}

TEST_F(RobotPunch, CarsBreakStaticObjectsStay) {
    world->player.pitch = -0.5f;
    VehicleRecord* car = world->spawnScriptJeep(P + glm::vec3(0.0f, 0.0f, -2.2f), 1.5708f, 0);
    ASSERT_NE(car, nullptr);
    run(5);
    // Five frames let the car come to rest first. Clearing the sounds after them keeps any noise
    // of the car settling from passing for the punch.
    played.clear();
    const float health = car->health;
    robot::punch(*world);
    EXPECT_FLOAT_EQ(car->health, health - 18.0f);
    EXPECT_TRUE(heard(Sfx::car_crash));
    EXPECT_EQ(world->robot.punchCount, 0) << "only people count";
    world->removeVehicle(*car);
    // The removed car gets two frames to go, so that the next punch meets the static block and
    // nothing else.
    run(2);

    VoxelObject& block = taggedObject(P + glm::vec3(0.0f, 1.0f, -1.2f), false);
    played.clear();
    const glm::vec3 at = world->physics.bodyPosition(block.body);
    robot::punch(*world);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(world->physics.bodyPosition(block.body), at);
}

// ---------------------------------------------------------------------------
// Ground moves
// ---------------------------------------------------------------------------
TEST_F(RobotMoves, GroundPoundKillsHitsAndFlingsByDistance) {
    world->robot.heading = 0.0f;  // forward is +z
    // The blow lands 1 m ahead of the robot, and the distances in the table are measured from
    // there, not from the robot's feet.
    const glm::vec3 g = P + glm::vec3(0.0f, 0.0f, 1.0f);
    struct Case {
        float distance;
        bool dies, flung;
    };
    // The rows bracket two radii: death ends somewhere between 1.2 and 2.6 m, and the fling
    // somewhere between 5.5 and 7.5 m. Past that a person is not even stunned.
    const Case cases[] = {{1.2f, true, true}, {2.6f, false, true}, {5.5f, false, true}, {7.5f, false, false}};
    std::vector<Person*> people;
    for (const Case& c : cases) people.push_back(&spawnAt(g + glm::vec3(c.distance, 0.0f, 0.0f)));
    tick(2);
    // The three objects lie at similar distances, about 2 to 2.5 m from the blow, so the
    // difference in the result comes from being loose, carried or fixed, not from range. They are
    // added after the ticks, and the two loose ones are stopped, so any speed seen later is the
    // pound's.
    VoxelObject& loose = taggedObject(g + glm::vec3(-2.0f, 0.5f, 0.0f), true);
    VoxelObject& carried = taggedObject(g + glm::vec3(-2.0f, 0.5f, 1.5f), true);
    VoxelObject& fixed = taggedObject(g + glm::vec3(-2.0f, 0.5f, -1.5f), false);
    world->robot.heldObject = Ref<VoxelObject>(&carried);
    for (VoxelObject* o : {&loose, &carried}) world->physics.setLinearVelocity(o->body, glm::vec3(0.0f));

    robot::groundPound(*world);
    for (size_t i = 0; i < people.size(); ++i) {
        SCOPED_TRACE(cases[i].distance);
        Person& p = *people[i];
        EXPECT_EQ(p.dead, cases[i].dies);
        const float up = world->physics.linearVelocity(p.parts[PartChest]->body).y;
        if (cases[i].flung) {
            EXPECT_GT(up, 1.0f);
            EXPECT_GT(p.stun, 2.0f);
        } else {
            EXPECT_EQ(p.stun, 0.0f);
        }
    }
    EXPECT_GT(speedOf(loose.body), 2.0f);
    EXPECT_EQ(speedOf(carried.body), 0.0f);
    EXPECT_EQ(speedOf(fixed.body), 0.0f);
    EXPECT_EQ(stat("robot_golpes_piso"), 1.0);
    EXPECT_TRUE(heard(Sfx::abom_slam));
}

TEST(RobotRules, LandingReachAndRockMass) {
    const robot::LandingReach soft = robot::landingReach(7.5f);
    // The numbers fit t = (speed - 7) / 12 and radius = 2.5 + 3 * t: at 7.5 m/s t is 0.0417 and
    // the radius 2.625 m, at 19 m/s t is 1 and the radius 5.5 m. A soft landing digs no crater,
    // and past 19 m/s the crater grows no further.
    EXPECT_NEAR(soft.t, 0.0417f, 1e-3f);
    EXPECT_NEAR(soft.radius, 2.625f, 1e-3f);
    EXPECT_EQ(soft.crater, 0.0f);
    const robot::LandingReach hard = robot::landingReach(19.0f);
    EXPECT_FLOAT_EQ(hard.t, 1.0f);
    EXPECT_FLOAT_EQ(hard.radius, 5.5f);
    EXPECT_FLOAT_EQ(hard.crater, 1.1f);
    EXPECT_EQ(robot::landingReach(40.0f).crater, 1.1f);
    // One 0.25 m voxel at 1800 kg per cubic metre weighs 28.1 kg, so a single one is raised to the
    // least mass of 60 kg, and 10000 of them are held to 2500 kg. The 34 voxels lie between the
    // limits and weigh their plain 956 kg.
    EXPECT_FLOAT_EQ(robot::rockMass(1, 0.25f), 60.0f);
    EXPECT_FLOAT_EQ(robot::rockMass(10000, 0.25f), 2500.0f);
    EXPECT_FLOAT_EQ(robot::rockMass(34, 0.25f), 34.0f * 0.015625f * 1800.0f);
}

TEST_F(RobotMoves, HardLandingThrowsPeopleAndCratersOnlyWhenHard) {
    struct Case {
        float speed;
        float inside, outside;
        bool crater;
    };
    // The people stand just inside and just outside the radius for each speed: 2.4 and 2.9 m
    // around 2.625, then 5.2 and 5.8 m around 5.5.
    for (const Case& c : {Case{7.5f, 2.4f, 2.9f, false}, Case{19.0f, 5.2f, 5.8f, true}}) {
        SCOPED_TRACE(c.speed);
        Person& in = spawnAt(P + glm::vec3(c.inside, 0.0f, 0.0f));
        Person& out = spawnAt(P + glm::vec3(-c.outside, 0.0f, 0.0f));
        // The floor voxels under the robot are counted again in each round. A crater shows as
        // fewer of them, and the soft landing must leave the number as it was.
        const int floor = count(P - glm::vec3(1.5f, 1.5f, 1.5f), P + glm::vec3(1.5f, 0.0f, 1.5f), MatWhiteFloor);
        world->robotLandingImpact(c.speed);
        EXPECT_GT(in.stun, 2.0f);
        EXPECT_FALSE(in.dead);
        EXPECT_EQ(out.stun, 0.0f);
        const int left = count(P - glm::vec3(1.5f, 1.5f, 1.5f), P + glm::vec3(1.5f, 0.0f, 1.5f), MatWhiteFloor);
        EXPECT_EQ(left < floor, c.crater);
        // Both people go before the next round, whose wider radius would otherwise reach them as
        // well.
        world->removePerson(in);
        world->removePerson(out);
        run(2);
    }
}

class RipEarth : public RobotMovesWorld {
protected:
    // 0.25 m voxels of one material, two metres deep, all around the robot.
    void floorOf(uint8_t material) {
        // The top of the fill stops 1 cm under the feet, so the layer the robot stands in stays
        // open. The rebuild that follows brings the changed voxels into the terrain's chunks.
        fill(P + glm::vec3(-3.0f, -2.0f, -3.0f), P + glm::vec3(3.0f, -0.01f, 3.0f), material);
        rebuild();
    }
};

TEST_F(RipEarth, SoilGivesAHeldRockBedrockOnlyAThud) {
    floorOf(MatBedrock);
    world->robot.heading = 0.0f;
    robot::ripEarth(*world);
    EXPECT_FALSE(world->robot.heldObject);
    EXPECT_TRUE(heard(Sfx::body_fall));
    EXPECT_EQ(world->robot.ripCount, 0);

    floorOf(MatDirt);
    // Each heading digs at a different spot, so the later rips find soil the earlier ones left.
    // The voxel count may vary a little with how the dug shape falls on the grid, hence a range.
    for (const float heading : {0.0f, kPi / 2.0f, -kPi / 2.0f}) {
        SCOPED_TRACE(heading);
        // The hand is emptied before each rip, so the rock found afterwards can only be the new
        // one.
        world->robot.heldObject.reset();
        world->robot.heading = heading;
        robot::ripEarth(*world);
        ASSERT_TRUE(world->robot.heldObject);
        const VoxelObject& rock = *world->robot.heldObject.get();
        const int solid = rock.model.countSolid();
        EXPECT_GE(solid, 33);
        EXPECT_LE(solid, 36);
        const float mass = world->physics.mass(rock.body);
        // The bounds follow from the voxel count at 28.125 kg each: 33 voxels weigh 928 kg and 36
        // weigh 1012.5 kg.
        EXPECT_GE(mass, 925.0f);
        EXPECT_LE(mass, 1015.0f);
        // A loose terrain piece like the fragments a blast breaks off: it
        // crushes what it lands on, after the fragments' first short pause,
        // and the harm is the player's.
        EXPECT_TRUE(rock.loosePiece);
        EXPECT_TRUE(rock.crushes);
        EXPECT_TRUE(rock.playerCaused);
        EXPECT_FLOAT_EQ(rock.crushCooldown, kFragmentFirstCooldown);
    }
    EXPECT_EQ(world->robot.ripCount, 3);
    EXPECT_EQ(stat("robot_tierra"), 3.0);
    EXPECT_TRUE(heard(Sfx::robot_rip));
}

// The carried object's throw: a piece of terrain becomes a crushing fragment
// credited to the player (even one a collapse broke loose), a prop only flies.
TEST_F(RobotMoves, ACarriedObjectFliesAndAThrownTerrainPieceCrushes) {
    world->robot.heading = kPi;
    for (const bool terrainPiece : {true, false}) {
        SCOPED_TRACE(terrainPiece ? "terrain piece" : "prop");
        VoxelObject& object = addBoxObject(P + glm::vec3(0.0f, 1.2f, -1.0f));
        // The flag alone decides between the two rounds, as the box is otherwise the same. It
        // makes the thrown object crush and be credited to the player; speed, tracking and the
        // throw count are the same for both.
        object.loosePiece = terrainPiece;
        world->robot.heldObject = Ref<VoxelObject>(&object);
        world->robot.thrownBodies.clear();
        const double throws = stat("robot_tiros");
        robot::throwCarried(*world);
        EXPECT_FALSE(world->robot.heldObject);
        EXPECT_NEAR(speedOf(object.body), 23.0f, 0.1f);
        EXPECT_EQ(object.crushes, terrainPiece);
        EXPECT_EQ(object.playerCaused, terrainPiece);
        ASSERT_EQ(world->robot.thrownBodies.size(), 1u);
        EXPECT_FLOAT_EQ(world->robot.thrownBodies[0].damage, 120.0f);  // a one-voxel box: the least
        EXPECT_EQ(stat("robot_tiros"), throws + 1.0);
    }
}

// A footstep on someone lying under the foot: the head is stamped flat, the
// blood squirts up out from under the foot, and a person standing is spared.
TEST_F(RobotMoves, AFootstepStampsTheFallenHeadAndTheBloodSquirtsUp) {
    const glm::vec3 foot = P + glm::vec3(1.5f, 0.0f, 0.0f);
    Person& lying = standAt(glm::vec3(1.5f, 0.0f, 0.0f));
    Person& standing = standAt(glm::vec3(-1.5f, 0.0f, 0.0f));
    // The posture is what marks a person as fallen. The head is then put 0.1 m to the side of the
    // foot and 0.15 m up, within the stamp's reach.
    lying.posture = PostureDown;
    world->physics.setPosition(lying.parts[PartHead]->body, foot + glm::vec3(0.1f, 0.15f, 0.0f));
    world->particles.particles.clear();
    const int stomps = world->melee.stomps;
    robot::stampFallen(*world, foot);
    // The second stamp comes down right where the other person stands, so it is the posture that
    // spares them, not the distance. The stomp count rises by one for the two calls.
    robot::stampFallen(*world, P + glm::vec3(-1.5f, 0.0f, 0.0f));
    EXPECT_TRUE(lying.dead);
    EXPECT_FALSE(standing.dead);
    EXPECT_EQ(world->melee.stomps, stomps + 1);
    EXPECT_TRUE(heard(Sfx::bone_crack));
    int drops = 0;
    float rise = 0.0f;
    for (const Particle& p : world->particles.particles) {
        if (!p.blood) continue;
        drops += 1;
        rise += p.velocity.y;
    }
    // The minimum also guards the division below. A burst thrown evenly in every direction would
    // average close to zero upward speed, so a mean above 1 m/s tells the two apart.
    ASSERT_GE(drops, 60);
    EXPECT_GT(rise / float(drops), 1.0f) << "the burst goes up, not every way";
}

// ---------------------------------------------------------------------------
// Laser and thrown bodies
// ---------------------------------------------------------------------------
TEST_F(RobotMoves, LaserEnergyDrainsInFiveSecondsAndRefillsInSixAndAQuarter) {
    world->setRobotMode(true);
    // 250 * 0.02 s = 5 s, at a fifth of the charge per second. The allowance of 0.02 covers
    // rounding and up to five more steps of 0.004.
    for (int i = 0; i < 250; ++i) robot::updateLaser(*world, 0.02f, true);
    EXPECT_LE(world->robot.laserEnergy, 0.02f + 1e-4f);
    EXPECT_FALSE(world->robot.laserOn);
    const float empty = world->robot.laserEnergy;
    // A further second with the key held must leave the energy exactly as it is, so a refill needs
    // the key let go and the beam cannot flicker on with each bit of charge.
    for (int i = 0; i < 50; ++i) robot::updateLaser(*world, 0.02f, true);
    EXPECT_EQ(world->robot.laserEnergy, empty) << "held at empty: no refill";
    world->robot.laserEnergy = 0.0f;
    // The refill gives 0.16 a second: 312 * 0.02 s = 6.24 s makes 0.998, just short of full. Two
    // more steps would pass 1, and the result is held at exactly 1.
    for (int i = 0; i < 312; ++i) robot::updateLaser(*world, 0.02f, false);
    EXPECT_NEAR(world->robot.laserEnergy, 0.998f, 0.003f);
    for (int i = 0; i < 2; ++i) robot::updateLaser(*world, 0.02f, false);
    EXPECT_EQ(world->robot.laserEnergy, 1.0f);
}

TEST_F(RobotMoves, LaserPassesHeldBodiesAndStopsAtTheHelicopter) {
    world->setRobotMode(true);
    // The eye point below is worked out from the head's position and rotation, so a few frames run
    // first to have the pose filled in.
    run(3);
    world->player.pitch = 0.0f;
    const glm::vec3 e = world->robot.partPositions[RobotHead] +
                        world->robot.partRotations[RobotHead] * glm::vec3(0.0f, 0.18f, 0.17f);
    const glm::vec3 look = world->viewDirection();
    VoxelObject& carried = taggedObject(e + look * 3.0f, true);
    VoxelObject& wall = taggedObject(e + look * 8.0f, false);
    world->robot.heldObject = Ref<VoxelObject>(&carried);
    robot::updateLaser(*world, kFrame, true);
    EXPECT_TRUE(world->robot.laserOn);
    // The carried object is 3 m along the beam and the wall's centre 8 m. An end point between 6
    // and 8 m means the beam went through the first and stopped on the near face of the second.
    EXPECT_GT(glm::distance(world->robot.laserTo, e), 6.0f) << "through the carried object";
    EXPECT_LT(glm::distance(world->robot.laserTo, e), 8.0f);
    (void)wall;

    Gunship& gunship = world->disasters.gunship;
    gunship.active = true;
    gunship.state = 1;
    gunship.health = 1000.0f;
    // The helicopter is 5 m along the beam but 2.5 m above it, so it is hit by nearness to the
    // beam, and in front of the wall.
    gunship.position = e + look * 5.0f + glm::vec3(0.0f, 2.5f, 0.0f);
    world->robot.laserTickTimer = 0.0f;
    const float dt = 0.05f;
    robot::updateLaser(*world, dt, true);
    // The damage here runs with time, 85 a second: 0.05 s takes 4.25 off the 1000. The tick timer
    // staying at zero shows that the ordinary damage shot was not fired as well.
    EXPECT_NEAR(gunship.health, 1000.0f - 85.0f * dt, 0.01f);
    EXPECT_LT(glm::distance(world->robot.laserTo, gunship.position), 2.8f);
    EXPECT_EQ(world->robot.laserTickTimer, 0.0f) << "no damage shot";
    gunship.active = false;
}

TEST_F(RobotMoves, ThrownBodyDownsTheHelicopterWithinFourSeconds) {
    Gunship& gunship = world->disasters.gunship;
    gunship.active = true;
    gunship.state = 1;
    gunship.health = 1000.0f;
    gunship.position = P + glm::vec3(0.0f, 12.0f, 0.0f);
    VoxelObject& body = taggedObject(P + glm::vec3(0.0f, 30.0f, 0.0f), true);
    world->physics.setLinearVelocity(body.body, glm::vec3(0.0f, 10.0f, 0.0f));
    // The fields are the body, the seconds since the throw and the damage. At 3.9 s this throw has
    // a tenth of a second left; the two updates bring it to 3.95 and then 3.97 s, so the hit still
    // counts.
    world->robot.thrownBodies.push_back({body.body, 3.9f, 140.0f});
    robot::updateThrownBodies(*world, 0.05f);
    EXPECT_EQ(world->robot.thrownBodies.size(), 1u) << "still far away";
    world->physics.setPosition(body.body, gunship.position + glm::vec3(3.1f, 0.0f, 0.0f));
    robot::updateThrownBodies(*world, 0.02f);
    EXPECT_TRUE(world->robot.thrownBodies.empty());
    // The throw's own damage is taken off once, 1000 - 140 = 860, and the entry is dropped, so the
    // same throw cannot hit twice.
    EXPECT_FLOAT_EQ(gunship.health, 860.0f);
    EXPECT_EQ(world->robot.gunshipHitCount, 1);
    // The body was rising at 10 m/s and comes away falling at 3 m/s, so it bounces back with three
    // tenths of its speed.
    EXPECT_NEAR(world->physics.linearVelocity(body.body).y, -3.0f, 1e-3f);
    EXPECT_TRUE(said("DERRIBALO"));

    // Past four seconds the throw no longer counts.
    world->robot.thrownBodies.push_back({body.body, 3.99f, 140.0f});
    robot::updateThrownBodies(*world, 0.02f);
    EXPECT_TRUE(world->robot.thrownBodies.empty());
    EXPECT_FLOAT_EQ(gunship.health, 860.0f);
    gunship.active = false;
}

}  // namespace
