// Wildlife on the forest map, the flight that spreads through a herd, riding
// and cavalry, dogs and wolves, and the combat music's rules.
#include <algorithm>
#include <cmath>
#include <vector>

#include "animals/Dog.h"
#include "animals/Riding.h"
#include "animals/animal_test_support.h"
#include "app/localization.h"
#include "god/SpawnThumbs.h"
#include "modes/HuntMode.h"
#include "modes/NightMode.h"
#include "modes/WaveMode.h"
#include "people/Person.h"
#include "world/CombatMusic.h"
#include "world/FrameProfiler.h"

namespace {

// Every animal leaves the World the way the level reset or the desert streaming
// takes it: bodies released and the record deleted, alive or not.
void dropAllAnimals(World& world) {
    for (const auto& a : world.animals.list)
        if (a) a->removeBodies(world);
    world.animals.list.clear();
    world.animals.ridden.reset();
}

}  // namespace

// ---------------------------------------------------------------------------
// Wildlife
// ---------------------------------------------------------------------------
TEST_F(AnimalWorld, TheForestIsPopulatedOnceAfterHalfASecondWithTheDenFarFromThePlayer) {
    world->newGame(3, false);
    ASSERT_EQ(world->mapKind(), 3);
    run(20);  // a third of a second: nothing yet
    EXPECT_FALSE(world->animals.wildlifePlaced);
    EXPECT_EQ(world->countQuadrupeds(false), 0);
    run(20);
    ASSERT_TRUE(world->animals.wildlifePlaced);
    const int placed = world->countQuadrupeds(false);
    EXPECT_GT(placed, 10);
    EXPECT_LE(placed, 9 + 3 + 8 + 1 + 3);
    int deer = 0, bears = 0;
    for (const auto& a : world->animals.list) {
        deer += a->species == deerSpecies();
        bears += a->species == bearSpecies();
    }
    EXPECT_GE(deer, 5);
    EXPECT_LE(bears, 1);
    // One pack at most, its den 55 m or more from where the player stood.
    EXPECT_LE(world->countDogs(false), 3);
    if (world->animals.hasWolfDen) {
        const glm::vec3 d = world->animals.wolfDen - world->playerPosition();
        EXPECT_GE(glm::length(glm::vec2(d.x, d.z)), 55.0f - 2.0f);  // the player drifts a little
        for (const Dog& wolf : world->animals.dogs) {
            EXPECT_TRUE(wolf.wolf);
            EXPECT_TRUE(wolf.territorial);
        }
    }
    // Never again, also once every animal is gone.
    dropAllAnimals(*world);
    world->clearDogs();
    run(30);
    EXPECT_EQ(world->countQuadrupeds(false), 0);
}

TEST_F(AnimalWorld, AFleeingRabbitSetsNearbyDeerRunningFromTheSamePointButNotCowsOrBoars) {
    sendPlayerAway();
    Quadruped& rabbit = spawn(rabbitSpecies(), field(0.0f, 0.0f));
    Quadruped& nearDeer = spawn(deerSpecies(), field(10.0f, 0.0f));
    Quadruped& farDeer = spawn(deerSpecies(), field(-14.5f, 0.0f));
    Quadruped& cow = spawn(cowSpecies(), field(0.0f, 5.0f));
    Quadruped& boar = spawn(boarSpecies(), field(0.0f, -5.0f));
    const glm::vec3 threat(3.0f, 0.0f, 9.0f);
    rabbit.fleeFrom(threat, 1.0f);
    world->spreadFlight();
    EXPECT_EQ(nearDeer.state, QuadFlee);
    EXPECT_EQ(nearDeer.threat, threat);
    EXPECT_NE(farDeer.state, QuadFlee);
    EXPECT_NE(cow.state, QuadFlee);
    EXPECT_NE(boar.state, QuadFlee);
}

TEST_F(AnimalWorld, HerdsOnASmallMapEndWithFewerAnimalsWithoutError) {
    // The whole test map lies within 60 m of the player: no bear finds a place.
    EXPECT_EQ(world->spawnHerds(*bearSpecies(), 1, 1, 1, 500.0f), 0);
    EXPECT_EQ(world->countQuadrupeds(false), 0);
    EXPECT_GT(world->spawnHerds(*deerSpecies(), 4, 2, 3, 0.0f), 0);
}

// ---------------------------------------------------------------------------
// Riding
// ---------------------------------------------------------------------------
class RidingWorld : public AnimalWorld {
protected:
    void SetUp() override {
        AnimalWorld::SetUp();
        world->options.realisticDamage = false;
        world->player.armour = 0.0f;
    }
    Quadruped& horseBesidePlayer() {
        const glm::vec3 p = world->playerPosition();
        return spawn(horseSpecies(), glm::vec3(p.x + 1.5f, 0.0f, p.z), 0.0f);
    }
};

TEST_F(RidingWorld, TheMountRuleWantsALivingStandingUndrivenHorseWithinReach) {
    Quadruped& horse = horseBesidePlayer();
    struct Case {
        const char* what;
        float horizontal, height;
        bool dead, limp, driven;
        bool offered;
    };
    const Case cases[] = {
        {"near", 2.3f, 0.5f, false, false, false, true},   {"too far", 2.5f, 0.0f, false, false, false, false},
        {"too high", 1.0f, 2.1f, false, false, false, false}, {"dead", 1.0f, 0.0f, true, false, false, false},
        {"down", 1.0f, 0.0f, false, true, false, false},   {"ridden", 1.0f, 0.0f, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        horse.dead = c.dead;
        horse.limp = c.limp;
        horse.driven = c.driven;
        EXPECT_EQ(riderMayMount(horse, c.horizontal, c.height), c.offered);
    }
    horse.dead = horse.limp = horse.driven = false;
    const Quadruped& cow = spawn(cowSpecies(), field(5.0f, 5.0f));
    EXPECT_FALSE(riderMayMount(cow, 1.0f, 0.0f));

    // The frame's step: the prompt, then the use key mounts.
    run(1);
    EXPECT_TRUE(world->animals.mountOffered);
    EXPECT_EQ(world->player.prompt, "[E] Montar");
    PlayerInput use;
    use.interactPressed = true;
    run(1, kFrame, use);
    EXPECT_TRUE(world->ridingAnimal());
    EXPECT_TRUE(horse.driven);
    EXPECT_NEAR(world->eyePosition().y, horse.seat.y + world->player.eyeHeight - 0.72f - world->player.limpDip, 0.05f);
    run(2);
    EXPECT_TRUE(world->ridingAnimal());  // the key was used once, not again
}

// Two horses in reach: the one prompt is for the nearer, whichever came first,
// and the key mounts that one.
TEST_F(RidingWorld, WithTwoHorsesInReachTheKeyMountsTheNearer) {
    for (const bool nearerFirst : {true, false}) {
        SCOPED_TRACE(nearerFirst ? "nearer spawned first" : "nearer spawned second");
        if (!nearerFirst) {  // a fresh World for the second order
            TearDown();
            SetUp();
        }
        const glm::vec3 p = world->playerPosition();
        const glm::vec3 nearSpot(p.x + 1.2f, 0.0f, p.z);
        const glm::vec3 farSpot(p.x - 2.0f, 0.0f, p.z + 0.4f);
        Quadruped& first = spawn(horseSpecies(), nearerFirst ? nearSpot : farSpot, 0.0f);
        Quadruped& second = spawn(horseSpecies(), nearerFirst ? farSpot : nearSpot, 0.0f);
        const Quadruped* nearer = nearerFirst ? &first : &second;
        run(1);
        EXPECT_EQ(world->player.prompt, "[E] Montar");
        PlayerInput use;
        use.interactPressed = true;
        run(1, kFrame, use);
        ASSERT_TRUE(world->ridingAnimal());
        EXPECT_EQ(world->animals.ridden.get(), nearer);
        EXPECT_TRUE(nearer->driven);
        EXPECT_FALSE((nearerFirst ? second : first).driven) << "the other one is left alone";
    }
}

// At a few frames a second, walking up to a horse left to its own brain: the
// first press of the key after the prompt shows mounts it, and the rider then
// sits on its back, the eye over the saddle, while it stands and while it walks
// off; it never ends up beside or behind him.
TEST_F(RidingWorld, AtFourFramesASecondTheFirstPressAfterThePromptMountsAndTheRiderStaysOnTheSaddle) {
    constexpr float dt = 0.25f;
    const glm::vec3 p = world->playerPosition();
    Quadruped& horse = spawn(horseSpecies(), glm::vec3(p.x, 0.0f, p.z + 7.0f), 1.2f);
    world->player.yaw = 0.0f;  // the player faces the horse along +z
    world->player.pitch = 0.0f;
    run(20, dt);  // five seconds of its grazing and wandering
    PlayerInput walk;
    walk.moveZ = 1.0f;
    int frames = 0;
    for (; frames < 80 && world->player.prompt != "[E] Montar"; ++frames) {
        const glm::vec3 at = world->playerPosition();
        world->player.yaw = std::atan2(horse.position.x - at.x, horse.position.z - at.z);
        run(1, dt, walk);
    }
    ASSERT_EQ(world->player.prompt, "[E] Montar") << "after " << frames << " frames";
    PlayerInput use;
    use.interactPressed = true;
    run(1, dt, use);
    ASSERT_TRUE(world->ridingAnimal());
    const auto offTheSaddle = [&] {
        const glm::vec3 eye = world->eyePosition();
        const glm::vec3 body = world->playerPosition();
        return std::max(glm::length(glm::vec2(eye.x - horse.seat.x, eye.z - horse.seat.z)),
                        glm::length(glm::vec2(body.x - horse.seat.x, body.z - horse.seat.z)));
    };
    for (int i = 0; i < 8; ++i) {
        run(1, dt);
        EXPECT_LT(offTheSaddle(), 0.3f) << "standing, frame " << i;
    }
    walk.moveZ = 1.0f;
    for (int i = 0; i < 12; ++i) {
        run(1, dt, walk);
        EXPECT_LT(offTheSaddle(), 0.3f) << "walking off, frame " << i;
    }
    EXPECT_TRUE(world->ridingAnimal());
    EXPECT_GT(horse.speed, 1.0f);
}

// Getting off, normally or thrown, the view glides from the saddle's eye to the
// eye of the player standing beside the horse and ends there, at the fixed step
// and at a few frames a second: an offset left in place kept the camera up in
// the horse's back.
TEST_F(RidingWorld, OffTheHorseTheViewGlidesToTheStandingEyeAndStaysThere) {
    const auto standingEyeMiss = [&] {
        const glm::vec3 standing = world->playerPosition() + glm::vec3(0.0f, world->player.eyeHeight - world->player.limpDip, 0.0f);
        return glm::distance(world->eyePosition(), standing);
    };
    for (const float dt : {kFrame, 0.25f}) {
        for (const bool thrown : {false, true}) {
            SCOPED_TRACE(testing::Message() << "dt " << dt << " thrown " << thrown);
            TearDown();
            SetUp();
            Quadruped& horse = horseBesidePlayer();
            world->mountQuadruped(&horse);
            ASSERT_TRUE(world->ridingAnimal());
            run(3, dt);
            const glm::vec3 saddleEye = world->eyePosition();
            world->dismountQuadruped(thrown);
            if (!thrown) {
                EXPECT_LT(glm::distance(world->eyePosition(), saddleEye), 0.05f) << "the glide starts at the saddle";
            }
            for (int i = 0; i < 400 && world->player.playerRagdoll; ++i) run(1, dt);
            ASSERT_FALSE(world->player.playerRagdoll);
            run(int(1.5f / std::min(dt, 0.1f)), dt);
            EXPECT_LT(standingEyeMiss(), 0.02f);
            // Walking about, the eye stays on the body.
            PlayerInput walk;
            walk.moveZ = 1.0f;
            run(int(0.5f / std::min(dt, 0.1f)), dt, walk);
            EXPECT_LT(standingEyeMiss(), 0.02f);
        }
    }
}

TEST_F(RidingWorld, TheKeysTurnIntoDriveOrdersAndPullingBackBrakes) {
    const QuadSpecies& s = *horseSpecies();
    struct Case {
        const char* what;
        float strafe, forward;
        bool sprint, crouch;
        bool moving;
        float speed;
    };
    const Case cases[] = {
        {"trot", 0.0f, 1.0f, false, false, true, s.trotSpeed}, {"gallop", 0.0f, 1.0f, true, false, true, s.runSpeed},
        {"walk", 0.0f, 1.0f, false, true, true, s.walkSpeed},  {"pull back", 0.0f, -1.0f, false, false, false, 0.0f},
        {"back and side", 1.0f, -1.0f, false, false, true, s.trotSpeed}, {"nothing", 0.0f, 0.0f, true, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RideOrder o = rideOrder(s, 0.0f, c.strafe, c.forward, c.sprint, c.crouch);
        EXPECT_EQ(o.moving, c.moving);
        EXPECT_FLOAT_EQ(o.speed, c.speed);
    }
    // Forward at yaw 0 heads along +z; turned by the yaw.
    EXPECT_NEAR(rideOrder(s, 0.0f, 0.0f, 1.0f, false, false).heading, 0.0f, 1e-5f);
    EXPECT_NEAR(rideOrder(s, 1.0f, 0.0f, 1.0f, false, false).heading, 1.0f, 1e-5f);
}

// Ridden at the fixed step and at a few frames a second, each gait covers its
// speed per second of game time once it has settled, and the whole ride from a
// standstill goes as far at both frame rates: the drive order, the speed ramp and
// the gait do not assume a short frame. (A frame longer than four sub-steps plays
// slower than the wall clock, as everything in the game does.)
TEST_F(RidingWorld, EachGaitCoversItsSpeedPerGameSecondAtTheFixedStepAndAtFourFramesASecond) {
    const QuadSpecies& s = *horseSpecies();
    struct Case {
        const char* gait;
        bool sprint, crouch;
        float speed;
    };
    const Case cases[] = {{"walk", false, true, s.walkSpeed}, {"trot", false, false, s.trotSpeed}, {"gallop", true, false, s.runSpeed}};
    constexpr int kSubSteps = 180;  // 3 s of game time
    constexpr int kSteadySubSteps = 36;  // the last 0.6 s
    for (const Case& c : cases) {
        float fixedStepRide = 0.0f;
        for (const float dt : {kFrame, 0.25f}) {
            SCOPED_TRACE(testing::Message() << c.gait << " at dt " << dt);
            TearDown();
            SetUp();
            const float edge = world->scenario.halfMapSize;
            Quadruped& horse = spawn(horseSpecies(), glm::vec3(0.0f, 0.0f, 4.0f - edge), 0.0f);
            world->mountQuadruped(&horse);
            ASSERT_TRUE(world->ridingAnimal());
            world->player.yaw = 0.0f;
            PlayerInput keys;
            keys.moveZ = 1.0f;
            keys.sprintHeld = c.sprint;
            keys.crouchHeld = c.crouch;
            const float startZ = horse.position.z;
            const int before = fixedStepCount;
            float steadyZ = 0.0f;
            int steadyAt = -1;
            while (fixedStepCount - before < kSubSteps) {
                world->update(dt, keys);
                if (steadyAt < 0 && fixedStepCount - before >= kSubSteps - kSteadySubSteps) {
                    steadyAt = fixedStepCount - before;
                    steadyZ = horse.position.z;
                }
            }
            ASSERT_TRUE(world->ridingAnimal());
            const float steadySeconds = float(fixedStepCount - before - steadyAt) / 60.0f;
            EXPECT_NEAR((horse.position.z - steadyZ) / steadySeconds, c.speed, 0.03f * c.speed);
            const float ride = horse.position.z - startZ;
            if (dt == kFrame) fixedStepRide = ride;
            else EXPECT_NEAR(ride, fixedStepRide, 0.03f * fixedStepRide);
            // The eye rides along.
            EXPECT_LT(glm::length(glm::vec2(world->eyePosition().x - horse.seat.x, world->eyePosition().z - horse.seat.z)), 0.3f);
        }
    }
}

TEST_F(RidingWorld, OnlyAGallopAboveSixPointFourFourTramplesAndItKnocksPeopleDown) {
    Quadruped& horse = horseBesidePlayer();
    for (const float speed : {horse.species->trotSpeed, 6.43f}) {
        horse.speed = speed;
        EXPECT_FALSE(trampleSpeed(horse)) << speed;
    }
    horse.speed = 6.45f;
    EXPECT_TRUE(trampleSpeed(horse));

    Person* civilian = world->spawnPerson(false, horse.position + horse.forward() * (0.5f * horse.species->bodyLength + 0.5f),
                                          false, 0, -1);
    ASSERT_NE(civilian, nullptr);
    civilian->position = horse.position + horse.forward() * (0.5f * horse.species->bodyLength + 0.5f);
    const float stunBefore = civilian->stun;
    world->trampleWithQuadruped(horse, nullptr);
    EXPECT_GT(civilian->stun, stunBefore);
    EXPECT_FLOAT_EQ(civilian->playerHitTime, world->time.clock);
}

TEST_F(RidingWorld, AFallingHorseThrowsThePlayerForEightPlusTheSpeed) {
    Quadruped& horse = horseBesidePlayer();
    world->mountQuadruped(&horse);
    ASSERT_TRUE(world->ridingAnimal());
    world->player.velocity = glm::vec3(3.0f, 0.0f, 4.0f);  // 5 m/s
    world->player.hudHealth = 100.0f;
    world->dismountQuadruped(true);
    EXPECT_FALSE(world->ridingAnimal());
    EXPECT_FALSE(horse.driven);
    EXPECT_NEAR(world->player.hudHealth, 100.0f - (8.0f + 1.2f * 5.0f), 1e-3f);
    EXPECT_TRUE(world->player.playerRagdoll);

    // Knocked down under the rider: the animal update throws him.
    world->standUpFromRagdoll();
    Quadruped& second = spawn(horseSpecies(), field(8.0f, 8.0f));
    world->mountQuadruped(&second);
    ASSERT_TRUE(world->ridingAnimal());
    second.knockDown(*world, 3.0f);
    world->tick(kFrame, PlayerInput{});
    EXPECT_FALSE(world->ridingAnimal());
}

// At the fixed step and at four frames a second, where the horse covers 0.87 m
// between two trample checks.
TEST_F(RidingWorld, ThePlayersGallopRunsDownACivilianStandingInItsPath) {
    for (const float dt : {kFrame, 0.25f}) {
        SCOPED_TRACE(testing::Message() << "dt " << dt);
        TearDown();
        SetUp();
        Quadruped& horse = horseBesidePlayer();
        world->mountQuadruped(&horse);
        ASSERT_TRUE(world->ridingAnimal());
        world->player.yaw = 0.0f;  // the keys head the horse along +z
        const glm::vec3 ahead = horse.position + glm::vec3(0.0f, 0.0f, 12.0f);
        Person* civilian = world->spawnPerson(false, ahead + glm::vec3(0.0f, 0.05f, 0.0f), false, 0, -1);
        ASSERT_NE(civilian, nullptr);
        civilian->hasLookPoint = true;  // he waits there, facing the horse
        civilian->lookPoint = glm::vec2(horse.position.x, horse.position.z);
        run(30);
        ASSERT_TRUE(civilian->isStanding());

        PlayerInput gallop;
        gallop.moveZ = 1.0f;
        gallop.sprintHeld = true;
        float fastest = 0.0f;
        const int frames = dt == kFrame ? 150 : 40;  // 2.5 s of game time either way
        for (int i = 0; i < frames && civilian->isStanding(); ++i) {
            run(1, dt, gallop);
            fastest = std::max(fastest, horse.speed);
        }
        EXPECT_FALSE(civilian->isStanding()) << "fastest " << fastest << " m/s, horse at z " << horse.position.z
                                             << ", civilian at z " << civilian->position.z;
        EXPECT_GT(fastest, 1.4f * horse.species->trotSpeed);
        EXPECT_GT(civilian->stun, 1.0f);
        EXPECT_GE(civilian->playerHitTime, 0.0f);
    }
}

TEST_F(RidingWorld, AThrownRiderIsHurtAllOverAndMoreTheFasterTheHorseWent) {
    // The health model on: the fall lands on the whole body, so the overall
    // health the HUD shows drops; a hit read as the legs' alone would leave it.
    world->options.realisticDamage = true;
    Quadruped& horse = horseBesidePlayer();
    float previousLoss = 0.0f;
    for (const float speed : {0.0f, 5.0f, 13.0f}) {
        SCOPED_TRACE(speed);
        if (world->player.playerRagdoll) world->standUpFromRagdoll();
        world->injuries.health.reset(kSandboxStock);
        world->player.hudHealth = 100.0f;
        horse.driven = false;
        world->mountQuadruped(&horse);
        ASSERT_TRUE(world->ridingAnimal());
        world->player.velocity = glm::vec3(0.0f, 0.0f, speed);
        world->dismountQuadruped(true);
        const PlayerHealth& health = world->injuries.health;
        const float loss = 100.0f - world->player.hudHealth;
        EXPECT_GT(loss, 0.0f);
        EXPECT_GT(loss, previousLoss);
        previousLoss = loss;
        for (const BodyZone zone : {ZoneHead, ZoneTorso, ZoneLeftLeg, ZoneRightLeg})
            EXPECT_LT(health.zones[size_t(zone)].health, health.zones[size_t(zone)].maxHealth) << "zone " << zone;
    }

    // The whole fall: a leg broken under the standing rider, the horse goes down
    // with its seat near the ground and throws him.
    world->standUpFromRagdoll();
    world->injuries.health.reset(kSandboxStock);
    run(1);
    ASSERT_FLOAT_EQ(world->player.hudHealth, 100.0f);
    Quadruped& second = spawn(horseSpecies(), field(8.0f, 8.0f));
    world->mountQuadruped(&second);
    run(30);
    ASSERT_TRUE(world->ridingAnimal());
    second.carvePart(*world, 6, 0.7f);
    for (int i = 0; i < 120 && world->ridingAnimal(); ++i) run(1);
    EXPECT_FALSE(world->ridingAnimal());
    EXPECT_LT(world->player.hudHealth, 100.0f - 2.0f);
}

TEST_F(RidingWorld, TheReinsRunFromTheRidersGripToBothSidesOfTheBit) {
    Quadruped& horse = horseBesidePlayer();
    world->body.lookBuilt = true;
    std::vector<ModelInstance> boxes;
    world->posePlayerBody(world->cameraTransform());
    world->drawReins(boxes);
    EXPECT_TRUE(boxes.empty());  // on foot

    world->mountQuadruped(&horse);
    run(20);
    world->posePlayerBody(world->cameraTransform());
    const PlayerBodyPose& pose = world->renderWalk.bodyPose;
    ASSERT_TRUE(pose.reinsHeld);
    world->drawReins(boxes);
    ASSERT_EQ(boxes.size(), 2u);
    const VoxelObject* head = horse.parts[QuadHead];
    ASSERT_NE(head, nullptr);
    const glm::ivec3 cells(head->model.nx, head->model.ny, head->model.nz);
    glm::vec3 bits[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        bits[i] = reinBitPoint(head->transform, cells, head->model.voxelSize, i == 0 ? -1.0f : 1.0f);
        const glm::mat4& m = boxes[size_t(i)].model;
        // A thin leather strap whose long axis spans the grip to the bit.
        EXPECT_NEAR(glm::distance(glm::vec3(m[3]), 0.5f * (pose.reinsPoint + bits[i])), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(glm::vec3(m[1])), glm::distance(pose.reinsPoint, bits[i]), 1e-4f);
        EXPECT_NEAR(glm::length(glm::vec3(m[0])), 0.014f, 1e-5f);
        EXPECT_NEAR(glm::length(glm::vec3(m[2])), 0.014f, 1e-5f);
        EXPECT_EQ(boxes[size_t(i)].color, glm::vec4(0.16f, 0.09f, 0.05f, 1.0f));
        // From the hands in front of the rider forward and down to the horse's head.
        const float reach = glm::dot(bits[i] - pose.reinsPoint, horse.forward());
        EXPECT_GT(reach, 0.3f);
        EXPECT_LT(glm::distance(pose.reinsPoint, bits[i]), 1.6f);
        EXPECT_LT(glm::distance(pose.reinsPoint, horse.seat), 1.0f);  // at the rider, in front of the saddle
    }
    // Either side of the head, a head's width apart.
    EXPECT_NEAR(glm::distance(bits[0], bits[1]), float(cells.x) * head->model.voxelSize, 1e-3f);
    EXPECT_NEAR(glm::dot(bits[1] - bits[0], horse.side()), float(cells.x) * head->model.voxelSize, 0.02f);

    // A dead rider holds nothing.
    world->player.dead = true;
    boxes.clear();
    world->drawReins(boxes);
    EXPECT_TRUE(boxes.empty());
}

// A strap is a 1.4 cm box spanning its two ends, whichever way it runs; under a
// millimetre there is nothing to draw.
TEST(Straps, AStrapSpansItsEndsAtAnySlantAndNoneIsDrawnUnderAMillimetre) {
    struct Case {
        glm::vec3 a, b;
        bool drawn;
    };
    const Case cases[] = {
        {{0, 1, 0}, {0.6f, 0.8f, -0.4f}, true},       // a rein, forward and down
        {{0, 1, 0}, {0, 0.2f, 0}, true},              // straight down: the side is taken off the x axis
        {{0, 1, 0}, {0.0015f, 1, 0}, true},           // 1.5 mm
        {{0, 1, 0}, {0.0009f, 1, 0}, false},          // 0.9 mm
        {{2, 1, 3}, {2, 1, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(glm::distance(c.a, c.b));
        std::vector<ModelInstance> boxes;
        World::addStrapSegment(boxes, c.a, c.b);
        ASSERT_EQ(boxes.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        const glm::mat4& m = boxes[0].model;
        const glm::vec3 x(m[0]), y(m[1]), z(m[2]);
        EXPECT_NEAR(glm::distance(glm::vec3(m[3]), 0.5f * (c.a + c.b)), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(y, c.b - c.a), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(x), 0.014f, 1e-5f);
        EXPECT_NEAR(glm::length(z), 0.014f, 1e-5f);
        EXPECT_NEAR(glm::dot(x, y), 0.0f, 1e-6f);
        EXPECT_NEAR(glm::dot(z, y), 0.0f, 1e-6f);
        EXPECT_NEAR(glm::dot(x, z), 0.0f, 1e-6f);
        EXPECT_EQ(boxes[0].color, glm::vec4(0.16f, 0.09f, 0.05f, 1.0f));
    }
}

TEST_F(RidingWorld, ACavalryHorseHurtsThePlayerAtMostEveryOneAndAHalfSeconds) {
    const glm::vec3 p = world->playerPosition();
    Person* rider = world->spawnRider(p + glm::vec3(0.0f, 0.0f, 12.0f), -1, 0);
    ASSERT_NE(rider, nullptr);
    Quadruped* horse = rider->mount.get();
    ASSERT_NE(horse, nullptr);
    EXPECT_TRUE(horse->species->rideable);
    world->player.hudHealth = 100.0f;
    int hits = 0;
    for (int i = 0; i < 120; ++i) {  // two seconds of the horse's age
        // The horse stands with the player right at its strike point.
        const glm::vec3 now = world->playerPosition();
        horse->position = now - horse->forward() * (0.5f * horse->species->bodyLength + 0.5f);
        const float before = world->player.hudHealth;
        world->trampleWithQuadruped(*horse, rider);
        hits += world->player.hudHealth < before;
        horse->age += kFrame;
    }
    EXPECT_EQ(hits, 2);  // at age 0 and 1.5 s
    // An ally's horse never does.
    rider->battleSide = 1;
    horse->nextTrampleTime = 0.0f;
    const float before = world->player.hudHealth;
    world->trampleWithQuadruped(*horse, rider);
    EXPECT_EQ(world->player.hudHealth, before);
}

// ---------------------------------------------------------------------------
// Dogs and wolves
// ---------------------------------------------------------------------------
class DogWorld : public RidingWorld {
protected:
    Dog& dogAt(float distance, bool wolf) {
        const glm::vec3 p = world->playerPosition();
        EXPECT_TRUE(world->spawnDog(glm::vec3(p.x, 0.0f, p.z + distance), wolf));
        return world->animals.dogs.back();
    }
    void subSteps(int n) {
        for (int i = 0; i < n; ++i) world->tick(kFrame, PlayerInput{});
    }
};

TEST_F(DogWorld, ADogBitesFifteenAndAWolfTwelveOnceALunge) {
    EXPECT_EQ(dogBiteDamage(false), 15.0f);
    EXPECT_EQ(dogBiteDamage(true), 12.0f);
    for (const bool wolf : {false, true}) {
        SCOPED_TRACE(wolf ? "wolf" : "dog");
        world->clearDogs();
        dropAllAnimals(*world);
        Dog& dog = dogAt(2.0f, wolf);
        dog.biteCooldown = 0.0f;
        world->player.hudHealth = 100.0f;
        // The heading points at the player from the spawn.
        const Quadruped* body = dog.animal.get();
        ASSERT_NE(body, nullptr);
        EXPECT_NEAR(body->heading, std::atan2(0.0f, -2.0f), 0.05f);
        int lunges = 0, bites = 0;
        float before = world->player.hudHealth;
        bool lunging = false;
        for (int i = 0; i < 360 && !world->player.dead; ++i) {
            subSteps(1);
            if (world->animals.dogs.empty()) break;
            const Dog& d = world->animals.dogs.back();
            if (d.attackPhase >= 0.0f && !lunging) lunges += 1;
            lunging = d.attackPhase >= 0.0f;
            if (world->player.hudHealth < before) {
                EXPECT_NEAR(before - world->player.hudHealth, dogBiteDamage(wolf), 1e-3f);
                bites += 1;
            }
            before = world->player.hudHealth;
        }
        EXPECT_GE(lunges, 1);
        EXPECT_GE(bites, 1);
        EXPECT_LE(bites, lunges);
    }
}

TEST_F(DogWorld, NothingHappensWhileThePlayerIsDead) {
    Dog& dog = dogAt(2.0f, false);
    dog.biteCooldown = 0.0f;
    world->player.dead = true;
    for (int i = 0; i < 60; ++i) {
        subSteps(1);
        const Dog& d = world->animals.dogs.back();
        EXPECT_LT(d.attackPhase, 0.0f);
        EXPECT_FLOAT_EQ(d.animal->wantedSpeed, 0.0f);
    }
    world->player.dead = false;
}

TEST_F(DogWorld, ADeathAndAWaveKillAreCountedOnce) {
    auto mode = std::make_unique<WaveMode>(0);
    WaveMode& wave = *mode;
    world->modeRun.mode = std::move(mode);
    wave.setup(*world);
    ASSERT_TRUE(world->spawnWaveDog(world->playerPosition() + glm::vec3(0.0f, 0.0f, 15.0f)));
    EXPECT_EQ(world->countWaveDogs(), 1);
    Dog& dog = world->animals.dogs.back();
    const int killsBefore = wave.status.kills;
    const int tallyBefore = world->kills.killsThisLife;
    dog.animal->kill(*world);
    world->registerDogDeath(dog);
    world->registerDogDeath(dog);
    EXPECT_EQ(wave.status.kills, killsBefore + 1);
    EXPECT_EQ(world->kills.killsThisLife, tallyBefore + 1);
    EXPECT_EQ(world->countDogs(true), 0);
    EXPECT_EQ(world->countDogs(false), 1);
    subSteps(1);  // the record goes, counted no further
    EXPECT_EQ(world->countDogs(false), 0);
    EXPECT_EQ(wave.status.kills, killsBefore + 1);
}

TEST_F(DogWorld, AnAnimalRemovedUnderItsDogLeavesTheRecordRemoved) {
    dogAt(10.0f, true);
    dogAt(12.0f, false);
    dropAllAnimals(*world);  // the animals go another way than death
    subSteps(1);
    EXPECT_EQ(world->countDogs(false), 0);
    EXPECT_EQ(world->countDogs(true), 0);
}

TEST_F(DogWorld, AFriendlyTurretTakesADogAsTarget) {
    const glm::vec3 p = world->playerPosition();
    Turret* turret = world->spawnTurret(glm::vec3(p.x + 4.0f, 0.0f, p.z - 4.0f), 0.0f, 0);
    ASSERT_NE(turret, nullptr);
    Dog& dog = dogAt(6.0f, false);
    subSteps(1);
    world->searchTurretTarget(*turret);
    EXPECT_NE(turret->dogTarget, kInvalidBodyId);
    EXPECT_EQ(turret->dogTarget, dog.chestBody);
    EXPECT_EQ(world->livingDogByChest(turret->dogTarget), &world->animals.dogs.back());
}

TEST_F(DogWorld, TerritorialWolvesHuntSmallGameButNeverHorsesBoarsOrHeavyAnimals) {
    sendPlayerAway();
    const glm::vec3 den(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(world->spawnDog(den, true));
    world->animals.dogs.back().territorial = true;
    spawn(horseSpecies(), field(3.0f, 0.0f));
    spawn(boarSpecies(), field(-3.0f, 0.0f));
    spawn(cowSpecies(), field(0.0f, 4.0f));
    world->tick(kFrame, PlayerInput{});
    const Dog& wolf = world->animals.dogs.back();
    EXPECT_TRUE(wolf.animal->wantedSpeed <= wolf.animal->species->walkSpeed);  // wandering, no prey
    Quadruped& sheep = spawn(sheepSpecies(), field(0.0f, -10.0f));
    world->tick(kFrame, PlayerInput{});
    EXPECT_FLOAT_EQ(world->animals.dogs.back().animal->wantedSpeed, makeDogSpecies(true)->runSpeed);
    EXPECT_EQ(sheep.state, QuadFlee);
}

// ---------------------------------------------------------------------------
// Combat music
// ---------------------------------------------------------------------------
TEST(CombatMusic, TargetsHoldsAndHeartbeatFollowTheDanger) {
    struct Case {
        const char* what;
        int danger;
        bool dead;
        float health, sinceKill, sinceHurt;
        float target, heartbeat;
    };
    const Case cases[] = {
        {"quiet", 0, false, 100.0f, 1e9f, 1e9f, 0.0f, 0.0f},   {"two near", 2, false, 100.0f, 1e9f, 1e9f, 0.5f, 0.0f},
        {"four near", 4, false, 100.0f, 1e9f, 1e9f, 1.0f, 0.0f}, {"a kill 7 s ago", 0, false, 100.0f, 7.9f, 1e9f, 0.8f, 0.0f},
        {"a kill 8 s ago", 0, false, 100.0f, 8.0f, 1e9f, 0.0f, 0.0f}, {"hurt 4 s ago", 1, false, 100.0f, 1e9f, 4.0f, 0.9f, 0.0f},
        {"ten health", 0, false, 10.0f, 1e9f, 1e9f, 0.0f, 0.75f}, {"dead", 8, true, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MusicInput in;
        in.danger = c.danger;
        in.playerDead = c.dead;
        in.health = c.health;
        in.sinceKill = c.sinceKill;
        in.sinceHurt = c.sinceHurt;
        EXPECT_FLOAT_EQ(musicTarget(in), c.target);
        EXPECT_FLOAT_EQ(musicHeartbeat(in), c.heartbeat);
    }
    // At 10 health: volume 0.8, pitch about 1.34, both tracks at 55 %.
    MusicInput weak;
    weak.health = 10.0f;
    const MusicLevels l = stepMusic(0.0f, weak, 1.0f / 60.0f);
    EXPECT_NEAR(l.heartbeatVolume, 0.8f, 1e-5f);
    EXPECT_NEAR(l.heartbeatPitch, 1.3375f, 1e-4f);
    EXPECT_NEAR(l.calmVolume, 0.3f * 0.55f * (1.0f - l.intensity), 1e-5f);
}

TEST(CombatMusic, RisesInHalfASecondAndFallsInAboutThirteen) {
    MusicInput danger;
    danger.danger = 4;
    float g = 0.0f;
    int frames = 0, crossedUp = 0;
    while (g < 0.5f && frames < 600) {
        const MusicLevels l = stepMusic(g, danger, 1.0f / 60.0f);
        crossedUp += l.crossed == 1;
        g = l.intensity;
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0f, 0.46f, 0.05f);
    EXPECT_EQ(crossedUp, 1);
    MusicInput calm;
    g = 1.0f;
    frames = 0;
    int crossedDown = 0;
    while (g > 0.2f && frames < 6000) {
        const MusicLevels l = stepMusic(g, calm, 1.0f / 60.0f);
        crossedDown += l.crossed == -1;
        g = l.intensity;
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0f, 13.4f, 0.3f);
    EXPECT_EQ(crossedDown, 1);
}

// ---------------------------------------------------------------------------
// The hunt's scoring
// ---------------------------------------------------------------------------
TEST(HuntRules, PointsCleanKillsAndWhatCountsAsGame) {
    EXPECT_EQ(huntPoints(false, 80.0f), 400);
    EXPECT_EQ(huntPoints(true, 80.0f), 550);
    EXPECT_EQ(huntPoints(true, 10.4f), 291);
    EXPECT_TRUE(huntClean(-1.0f, 50.0f));  // never wounded before the kill
    EXPECT_TRUE(huntClean(10.0f, 13.9f));
    EXPECT_FALSE(huntClean(10.0f, 14.0f));
    EXPECT_TRUE(huntGame(*deerSpecies()));
    EXPECT_TRUE(huntGame(*boarSpecies()));   // charges: game
    EXPECT_FALSE(huntGame(*bearSpecies()));  // bites
    EXPECT_FALSE(huntGame(*horseSpecies()));
    EXPECT_FALSE(huntGame(*makeDogSpecies(true)));
}

TEST_F(AnimalWorld, TheHuntJudgesEachDeathOnceAndEndsWithoutCartridges) {
    HuntMode hunt;
    hunt.setup(*world);
    const glm::vec3 p = world->playerPosition();
    Quadruped& deer = spawn(deerSpecies(), glm::vec3(p.x + 20.0f, 0.0f, p.z));
    Quadruped& horse = spawn(horseSpecies(), glm::vec3(p.x - 10.0f, 0.0f, p.z));
    Quadruped& bitten = spawn(rabbitSpecies(), glm::vec3(p.x, 0.0f, p.z + 10.0f));
    Quadruped& wounded = spawn(deerSpecies(), glm::vec3(p.x, 0.0f, p.z - 12.0f));
    deer.firstHitTime = deer.age;
    deer.kill(*world);
    horse.kill(*world);
    bitten.lastBittenTime = bitten.age;
    bitten.kill(*world);
    wounded.health = 0.9f;
    hunt.update(*world, kFrame);
    hunt.update(*world, kFrame);
    EXPECT_EQ(hunt.prey, 1);
    EXPECT_EQ(hunt.cleanShots, 1);
    EXPECT_EQ(hunt.woundedEscaped, 1);
    EXPECT_FALSE(hunt.over);
    // No cartridges for more than 5 s: over, the escapee costs 75.
    world->weapons.ownedWeapons.fill(false);
    const int before = hunt.score;
    for (int i = 0; i < 6 * 60 + 2 && !hunt.over; ++i) hunt.update(*world, kFrame);
    EXPECT_TRUE(hunt.over);
    EXPECT_FALSE(hunt.quotaFilled);
    EXPECT_EQ(hunt.score, before - 75);
    Results results;
    hunt.results(*world, results);
    EXPECT_FALSE(results.won);
    EXPECT_EQ(results.title, "SIN BALAS");
}

TEST(HuntRules, ATranslationIsUsedAsAFormatOnlyWithTheSameConversions) {
    const char* rows[] = {"TIRO LIMPIO  %s a %.0f m  +%d", "%s a %.0f m  +%d", "CAZA   balas %d"};
    for (const int language : {kLanguageSpanish, kLanguageEnglish, kLanguageRussian}) {
        setLanguage(language);
        for (const char* row : rows) {
            SCOPED_TRACE(row);
            EXPECT_EQ(printfConversions(huntFormat(row)), printfConversions(row));
        }
    }
    setLanguage(kLanguageSpanish);
}

// ---------------------------------------------------------------------------
// The night's schedule
// ---------------------------------------------------------------------------
TEST(NightRules, TheScheduleGrowsFromDuskToDawn) {
    struct Case {
        float hours;
        int cap, horde;
        bool wolves;
    };
    const Case cases[] = {{0.0f, 8, 6, false}, {1.6f, 10, 7, false}, {1.7f, 10, 7, true}, {7.99f, 21, 13, true}, {8.0f, 22, 14, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        const float p = nightProgress(c.hours);
        EXPECT_EQ(nightZombieCap(p), c.cap);
        EXPECT_EQ(nightHordeSize(p), c.horde);
        EXPECT_EQ(nightWolvesJoin(p), c.wolves);
    }
    EXPECT_FLOAT_EQ(nightSpawnInterval(0.0f), 3.2f);
    EXPECT_FLOAT_EQ(nightHordeInterval(1.0f), 30.0f);
    EXPECT_EQ(nightZombieType(0.1f, 0.01f), 0);  // nothing special at dusk
    EXPECT_EQ(nightZombieType(0.4f, 0.05f), 3);
    EXPECT_EQ(nightZombieType(0.3f, 0.1f), 4);
}

class NightWorld : public AnimalWorld {
protected:
    NightMode& install() {
        auto mode = std::make_unique<NightMode>();
        NightMode& ref = *mode;
        world->modeRun.mode = std::move(mode);
        ref.setup(*world);
        return ref;
    }
    int markedZombies() const {
        int n = 0;
        for (const auto& p : world->people.list) n += p && p->modeEnemy && !p->dead;
        return n;
    }
};

TEST_F(NightWorld, TheFirstZombieAtFourSecondsTheFirstHordeAtFiftyAndOneBoss) {
    NightMode& night = install();
    EXPECT_TRUE(world->nightStatus().active);
    for (int i = 0; i < 3 * 60; ++i) night.update(*world, kFrame);
    EXPECT_EQ(markedZombies(), 0);
    for (int i = 0; i < 62; ++i) night.update(*world, kFrame);
    EXPECT_EQ(markedZombies(), 1);
    EXPECT_EQ(night.status.hordes, 0);
    world->feedback.hudMessages.clear();
    for (int i = 0; i < 47 * 60; ++i) night.update(*world, kFrame);
    EXPECT_EQ(night.status.hordes, 1);
    // The horde is announced.
    bool announced = false;
    for (const auto& note : world->feedback.hudMessages) announced = announced || note.text == "VIENE UNA HORDA";
    EXPECT_TRUE(announced);
    // The boss once, at 04:00.
    world->setNightHours(6.0f);
    night.update(*world, kFrame);
    EXPECT_TRUE(night.status.bossSpawned);
    EXPECT_TRUE(world->abomination.active);
}

TEST_F(NightWorld, DyingAt0559LosesAndReachingDawnWinsAThousand) {
    {
        NightMode& night = install();
        world->setNightHours(7.98f);
        world->player.dead = true;
        night.update(*world, kFrame);
        EXPECT_EQ(night.status.state, 2);
        world->player.dead = false;
        Results r;
        night.results(*world, r);
        EXPECT_FALSE(r.won);
    }
    NightMode& night = install();
    night.status.spawnTimer = night.status.hordeTimer = 1e9f;  // nobody comes
    night.status.bossSpawned = true;
    world->setNightHours(7.9999f);
    // A zombie of the night still standing at dawn bursts into flames.
    const glm::vec3 p = world->playerPosition();
    Person* zombie = world->spawnPerson(true, glm::vec3(p.x + 20.0f, p.y, p.z), false, 0, -1);
    ASSERT_NE(zombie, nullptr);
    zombie->modeEnemy = true;
    const auto burning = [&] {
        int n = 0;
        for (const VoxelObject* part : zombie->parts) n += part != nullptr ? int(part->burningVoxels.size()) : 0;
        return n;
    };
    ASSERT_EQ(burning(), 0);
    const int score = night.status.score;
    night.update(*world, 1.0f);
    EXPECT_EQ(night.status.state, 1);
    EXPECT_EQ(night.status.score, score + 1000);
    EXPECT_GT(burning(), 0);
    Results r;
    night.results(*world, r);
    EXPECT_TRUE(r.won);
    for (int i = 0; i < 70; ++i) night.update(*world, kFrame);
    EXPECT_TRUE(night.isOver());
}

// A script aims at dog n through its position: the chest's body while the dog
// lives; nothing once it is dead or past the list's end.
TEST_F(DogWorld, ADogsPositionIsItsLivingChest) {
    world->clearDogs();
    dropAllAnimals(*world);
    glm::vec3 at(0.0f);
    const int count = int(world->animals.dogs.size());
    EXPECT_FALSE(world->dogPosition(count, at));
    EXPECT_FALSE(world->dogPosition(-1, at));
    dogAt(6.0f, false);
    const int n = int(world->animals.dogs.size()) - 1;
    subSteps(3);
    Dog& dog = world->animals.dogs[size_t(n)];
    ASSERT_TRUE(world->dogPosition(n, at));
    EXPECT_EQ(at, world->physics.bodyPosition(dog.chestBody));
    EXPECT_GT(at.y, dog.position.y + 0.2f) << "the chest stands above the feet";
    EXPECT_FALSE(world->dogPosition(n + 1, at));
    dog.dead = true;
    const glm::vec3 before = at;
    EXPECT_FALSE(world->dogPosition(n, at));
    EXPECT_EQ(at, before) << "a dead dog leaves the point as it was";
}

// The dog photograph of the spawn panel looks at the first dog's chest (its
// shoulders stand half a metre up), not at the ground under its feet; with that
// dog dead the camera falls back to the spawn point.
TEST_F(DogWorld, TheThumbnailCameraFramesTheFirstDogAtItsChest) {
    world->clearDogs();
    dropAllAnimals(*world);
    dogAt(6.0f, false);
    subSteps(3);
    Dog& dog = world->animals.dogs.front();
    Shot shot;
    shot.framing = 3;
    shot.distance = 2.6f;
    shot.height = 0.6f;
    const ShotCamera camera = shotCamera(shot, shotSubjects(*world));
    const glm::vec3 chest = world->physics.bodyPosition(dog.chestBody);
    EXPECT_NEAR(glm::distance(camera.target, chest + glm::vec3(0.0f, 0.2f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_GT(camera.target.y, dog.position.y + 0.45f) << "framed at the chest, not the feet";
    dog.dead = true;
    Shot fallback = shot;
    fallback.framing = 0;
    EXPECT_EQ(shotCamera(shot, shotSubjects(*world)).target, shotCamera(fallback, ShotSubjects{}).target);
}

