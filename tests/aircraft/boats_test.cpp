// Boats on an open sea laid over the flat test map (its floor at y = 0, the sea
// at 420 m): the wave height, spawning and floating of the four kinds, driving,
// the helm and the deck, the interactions beside a boat, and the models.
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "aircraft/BoatModels.h"
#include "aircraft/Boats.h"
#include "aircraft/Seaplane.h"
#include "support/shape_rounding.h"
#include "terrain/WaterWaves.h"
#include "voxel/VoxelModel.h"
#include "world/world_test_support.h"

namespace {

// Still-water level that the expected heights are measured from. It lies 420 m above the flat
// floor, so nothing in these tests touches bottom while the sea is laid.
constexpr float kSea = 420.0f;

// Starts each test in a fresh headless world with the open sea already laid. Tests spawn boats,
// step the simulation with run or seconds, then read the hull state back from the physics body.
// The game calls take a boat's position in the list, so indexOf links them to the Boat references
// the tests hold.
class Boats : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->water.setupOpenSea(kSea, 430.0f, 0.0f, 0.0f);
    }
    // The y of the point need not match the water: tests pass 0 and find the hull near 420,
    // because spawnBoat sets the height itself. The list holds its boats through pointers, so a
    // returned reference survives later spawns that grow the list.
    Boat& spawn(int kind, const glm::vec3& at = glm::vec3(0.0f, 0.0f, 30.0f), float heading = 0.0f) {
        Boat* boat = spawnBoat(*world, kind, at, heading);
        EXPECT_NE(boat, nullptr);
        return *boat;
    }
    // Compares addresses, not kinds, since a test may have several boats of one kind. Gives -1 for
    // a boat that is not in the list.
    int indexOf(const Boat& boat) const {
        for (size_t i = 0; i < boatState(*world).list.size(); ++i)
            if (boatState(*world).list[i].get() == &boat) return int(i);
        return -1;
    }
    BodyId body(const Boat& boat) const { return boat.object->body; }
    glm::mat4 frame(const Boat& boat) const { return world->physics.bodyTransform(body(boat)); }
    // Height of the hull's own up axis: 1 upright, 0 on its side, -1 upside down. The 0.97 used
    // below allows a tilt of about 14 degrees.
    float up(const Boat& boat) const { return glm::normalize(glm::vec3(frame(boat)[1])).y; }
    glm::vec3 velocity(const Boat& boat) const { return world->physics.linearVelocity(body(boat)); }
    // Signed speed along the bow, negative when going astern. The bow axis is flattened and
    // normalized again, so neither pitching nor heaving on the swell changes the reading. It needs
    // a bow that does not point straight up or down.
    float forwardSpeed(const Boat& boat) const {
        const glm::vec3 f = glm::normalize(glm::vec3(frame(boat)[2]));
        return glm::dot(velocity(boat), glm::normalize(glm::vec3(f.x, 0.0f, f.z)));
    }
    // Adding 0.5 rounds to the nearest frame; plain truncation could lose one when the product
    // falls just short of a whole number.
    void seconds(float s, const PlayerInput& input = PlayerInput{}) { run(int(s * 60.0f + 0.5f), kFrame, input); }
};

// ---------------------------------------------------------------------------
// The wave surface
// ---------------------------------------------------------------------------
TEST_F(Boats, SurfaceHeightFollowsTheSwellOnTheSeaAndAnswersNothingWithoutWater) {
    float h = 0.0f;
    ASSERT_TRUE(waterSurfaceHeightAt(world->water, glm::vec3(3.0f, 0.0f, -5.0f), 2.0f, h));
    // The two sines nearly cancel here: -0.986 + 0.950 = -0.036, so the surface lies about 2 mm
    // below kSea. A flat sea would still fail, as the tolerance is 0.1 mm, about three float steps
    // at this height.
    const float expected = kSea + 0.05f * (std::sin(0.19f * -5.0f - 1.0f + 0.21f) + std::sin(0.69f + 1.2f));
    EXPECT_NEAR(h, expected, 1e-4f);
    world->water.clear();
    // A marker value: it must come through the failed query unchanged, so callers can keep their
    // previous height.
    h = -1.0f;
    EXPECT_FALSE(waterSurfaceHeightAt(world->water, glm::vec3(3.0f, 0.0f, -5.0f), 2.0f, h));
    EXPECT_EQ(h, -1.0f);
}

// ---------------------------------------------------------------------------
// Spawning and floating
// ---------------------------------------------------------------------------
struct FloatCase {
    int kind;
    float seaOrigin;   // body origin at spawn on the sea
    float landOrigin;  // on the floor (y = 0) without water
    // Submerged share of the hull height, so the raft's 0.2 m of draught on 0.42 m gives 0.476.
    float settled;     // waterline / H
};

TEST_F(Boats, EachKindSpawnsAtItsWaterlineAndSettlesUprightAndStill) {
    // The columns agree with each other: the origin's height above the water plus the draught is
    // its height above the hull's bottom, and on land 5 cm of clearance is added. For the raft
    // 0.09 + 0.20 + 0.05 = 0.34, for the trawler 1.95 + 0.95 + 0.05 = 2.95. Change a draught and
    // all three columns move.
    const FloatCase cases[] = {
        {0, 420.09f, 0.34f, 0.2f / 0.42f},
        {1, 420.23f, 0.5f, 0.22f / 0.75f},
        {2, 420.22f, 0.47f, 0.2f / 0.62f},
        {3, 421.95f, 2.95f, 0.95f / 2.3f},
    };
    for (const FloatCase& c : cases) {
        // 40 m between the boats keeps the hulls from touching while they settle.
        Boat& boat = spawn(c.kind, glm::vec3(40.0f * float(c.kind), 0.0f, 30.0f), 0.3f);
        EXPECT_EQ(int(boat.type), c.kind);
        // The 1 mm tolerance is far below the swell's height, so this pins the spawn to the still
        // level and not to the passing wave.
        EXPECT_NEAR(glm::vec3(frame(boat)[3]).y, c.seaOrigin, 1e-3f) << c.kind;
        EXPECT_TRUE(boat.object->ownFloat);
        EXPECT_FALSE(boat.object->destructible);
    }
    EXPECT_FALSE(boatState(*world).boarded);
    seconds(10.0f);
    for (const FloatCase& c : cases) {
        // Indexing by kind works because the cases were spawned in the order 0 to 3 into an empty
        // list.
        const Boat& boat = *boatState(*world).list[size_t(c.kind)];
        EXPECT_NEAR(boat.submerged, c.settled, 0.08f) << c.kind;
        EXPECT_GT(up(boat), 0.97f) << c.kind;
        EXPECT_LT(glm::length(velocity(boat)), 0.3f) << c.kind;
    }

    // Without water a boat rests 5 cm above the ground below the point.
    world->water.clear();
    // The first four boats are still in the world, but no frame runs after the water is cleared,
    // so they stay high above this second row.
    for (const FloatCase& c : cases) {
        Boat& boat = spawn(c.kind, glm::vec3(8.0f * float(c.kind), 0.0f, -10.0f));
        EXPECT_NEAR(glm::vec3(frame(boat)[3]).y, c.landOrigin, 0.02f) << c.kind;
    }
}

TEST_F(Boats, KindsOutOfRangeAreClamped) {
    // Both ends of the range: -1 becomes kind 0 and 7 becomes kind 3.
    EXPECT_EQ(spawn(-1).type, BoatKind::Raft);
    EXPECT_EQ(spawn(7, glm::vec3(30.0f, 0.0f, 0.0f)).type, BoatKind::Trawler);
}

// ---------------------------------------------------------------------------
// Driving
// ---------------------------------------------------------------------------
TEST_F(Boats, DrivingRuns) {
    // One 20 s run serves all six cases. The boats start at least 60 m apart, so they do not
    // disturb each other.
    Boat& ahead = spawn(1, glm::vec3(0.0f, 0.0f, 0.0f));
    Boat& astern = spawn(1, glm::vec3(150.0f, 0.0f, 0.0f));
    Boat& still = spawn(1, glm::vec3(-60.0f, 0.0f, 0.0f));
    Boat& raft = spawn(0, glm::vec3(0.0f, 0.0f, -60.0f));
    Boat& capsized = spawn(2, glm::vec3(60.0f, 0.0f, -60.0f));
    Boat& holed = spawn(3, glm::vec3(-60.0f, 0.0f, -60.0f));
    // Lets the hulls settle first, so that the later sinking is measured from a floating boat and
    // not from the spawn height.
    seconds(1.0f);
    const glm::vec3 c(frame(capsized)[3]);
    // Half a turn about the long axis puts the deck underwater; the hull is placed 30 cm above the
    // still level.
    world->physics.setPositionAndRotation(body(capsized), glm::vec3(c.x, kSea + 0.3f, c.z),
                                          glm::angleAxis(3.14159f, glm::vec3(0.0f, 0.0f, 1.0f)));
    holed.holed = true;
    const float holedStart = glm::vec3(frame(holed)[3]).y;
    // The orders are given once and hold for the whole run, as there is no helmsman whose keys
    // would replace them.
    driveBoat(*world, indexOf(ahead), 1.0f, 0.0f);
    driveBoat(*world, indexOf(astern), -1.0f, 0.0f);
    driveBoat(*world, indexOf(still), 0.0f, 1.0f);
    driveBoat(*world, indexOf(raft), 0.0f, 1.0f);
    driveBoat(*world, indexOf(capsized), 1.0f, 0.0f);
    driveBoat(*world, indexOf(holed), 1.0f, 0.0f);
    float raftYaw = 0.0f;
    // Stepped frame by frame so that the raft's yaw rate can be sampled on the way, at frame 480,
    // or 8 s.
    for (int i = 0; i < 20 * 60; ++i) {
        run(1);
        if (i == 8 * 60) raftYaw = world->physics.angularVelocity(body(raft)).y;
    }
    // The skiff's top speed ahead, and 35 % of it astern.
    EXPECT_GT(forwardSpeed(ahead), 12.5f);
    EXPECT_LE(forwardSpeed(ahead), 15.0f);
    EXPECT_LT(forwardSpeed(astern), -4.5f);
    // 35 % of 15 m/s is 5.25 m/s. Both top speeds are ceilings that drag keeps the boats below,
    // hence the looser bounds on the other side.
    EXPECT_GE(forwardSpeed(astern), -5.25f);
    // A motor boat without way on does not turn; the raft turns at half rate drifting.
    EXPECT_LT(std::fabs(world->physics.angularVelocity(body(still)).y), 0.05f);
    // Positive steer gives negative yaw. Half rate at 0.45 rad/s means 0.9 rad/s with full
    // steering.
    EXPECT_NEAR(raftYaw, -0.45f, 0.1f);
    // A capsized boat gets no thrust; a holed one floods and sinks without thrust.
    EXPECT_LT(up(capsized), 0.0f);
    // Only the horizontal part counts, since an overturned hull still bobs up and down.
    EXPECT_LT(glm::length(glm::vec2(velocity(capsized).x, velocity(capsized).z)), 0.5f);
    EXPECT_FLOAT_EQ(holed.flood, 1.0f);
    EXPECT_LT(glm::vec3(frame(holed)[3]).y, holedStart - 2.0f);
    EXPECT_LT(std::fabs(forwardSpeed(holed)), 0.5f);
}

// ---------------------------------------------------------------------------
// The helm and the deck
// ---------------------------------------------------------------------------
TEST_F(Boats, LeavingTheHelmPutsThePlayerAboveTheSeat) {
    Boat& skiff = spawn(1);
    seconds(1.0f);
    struct LeaveCase {
        bool thrown;
        glm::vec3 velocity;
        float lift;
    };
    // The calm exit sets the player 3 cm above the seat. The thrown one starts 40 cm up and hands
    // over its velocity. Running both on one skiff also shows that the helm can be taken again
    // after leaving.
    for (const LeaveCase& c : {LeaveCase{false, glm::vec3(0.0f), 0.03f}, LeaveCase{true, glm::vec3(5.0f, 7.0f, 0.0f), 0.4f}}) {
        boardBoatByIndex(*world, indexOf(skiff));
        ASSERT_TRUE(boatState(*world).boarded.refersTo(&skiff));
        // Non-zero orders, so that the zeros checked after leaving prove a reset.
        driveBoat(*world, indexOf(skiff), 0.5f, 0.5f);
        // Read before leaving, so the landing point is compared with the seat as it was at that
        // moment.
        const glm::vec3 seat = boatSeatPoint(skiff);
        leaveBoat(*world, c.thrown, c.velocity);
        EXPECT_FALSE(boatState(*world).boarded);
        EXPECT_EQ(skiff.throttle, 0.0f);
        EXPECT_EQ(skiff.steer, 0.0f);
        const glm::vec3 at = world->playerPosition();
        EXPECT_NEAR(at.y, seat.y + c.lift, 0.025f);  // the character settles its padding
        if (c.thrown) {
            EXPECT_EQ(world->player.velocity, c.velocity);
        }
    }
}

// A pilot put at a boat's helm gets out of the seaplane first.
TEST_F(Boats, TakingTheHelmLeavesTheFlownPlane) {
    Boat& skiff = spawn(1);
    ASSERT_NE(spawnPlane(*world, 0, glm::vec3(0.0f, 0.0f, -20.0f), 0.0f), nullptr);
    ASSERT_TRUE(enterPlane(*world, 0));
    ASSERT_TRUE(world->flyingPlane());
    boardBoatByIndex(*world, indexOf(skiff));
    EXPECT_TRUE(boatState(*world).boarded.refersTo(&skiff));
    EXPECT_FALSE(world->flyingPlane());
}

TEST_F(Boats, ShotsFromTheHelmSkipTheBoardedBoatAndTeleportingLeavesItAtRest) {
    Boat& trawler = spawn(3);
    seconds(1.0f);
    boardBoatByIndex(*world, indexOf(trawler));
    seconds(0.5f);
    const glm::vec3 eye = world->eyePosition();
    // The filter is filled with the bodies of the player's own vehicle; a shot that misses
    // everything is as good as one that hits something else.
    IgnoreBodiesFilter filter;
    world->ignorePlayerVehicles(filter);
    RayHit hit;
    const bool struck = world->physics.rayCast(eye, glm::vec3(0.0f, -1.0f, 0.0f), 5.0f, hit, filter, RayMask::Gameplay);
    EXPECT_TRUE(!struck || hit.bodyId != body(trawler));
    // The control: the same ray without the filter must hit the trawler. Otherwise the first check
    // would also pass if the boat were simply out of reach.
    EXPECT_TRUE(world->physics.rayCast(eye, glm::vec3(0.0f, -1.0f, 0.0f), 5.0f, hit, BodyFilter{}, RayMask::Gameplay));
    EXPECT_EQ(hit.bodyId, body(trawler));

    world->teleportPlayer(glm::vec3(0.0f, 1.0f, -40.0f));
    EXPECT_FALSE(boatState(*world).boarded);
    seconds(2.0f);
    EXPECT_LT(glm::length(velocity(trawler)), 0.3f);
}

TEST_F(Boats, APlayerOnASailingTrawlersDeckIsCarriedAndKeepsItsSpeedAfterSteppingOff) {
    Boat& trawler = spawn(3);
    seconds(2.0f);
    // The climb point is in the body frame, so it is carried into the world by the hull's current
    // transform. The extra 10 cm lets the character drop onto the deck instead of starting inside
    // it.
    world->teleportPlayer(transformPoint(frame(trawler), kTrawlerClimbPoint) + glm::vec3(0.0f, 0.1f, 0.0f));
    driveBoat(*world, indexOf(trawler), 1.0f, 0.4f);
    const float yaw0 = world->player.yaw;
    seconds(8.0f);
    EXPECT_LT(boatBoxDistance(trawler, world->playerPosition()), 0.5f);
    EXPECT_GT(glm::length(velocity(trawler)), 2.0f);
    EXPECT_NE(world->player.yaw, yaw0);  // turned with the boat
    EXPECT_GT(world->player.deckTimer, 1.0f);
    // Taken while still aboard, as the reference for the speed kept in the air.
    const glm::vec3 deck = boatState(*world).deckVelocity;

    // Off the deck, in the air: the deck's horizontal speed stays for 1.5 s.
    world->player.character->setPosition(world->playerPosition() + glm::vec3(0.0f, 30.0f, 0.0f));
    run(30);
    const glm::vec3 v = world->player.character->linearVelocity();
    EXPECT_NEAR(v.x, deck.x, 0.3f);
    EXPECT_NEAR(v.z, deck.z, 0.3f);
    // Together with the 30 frames before, this passes the 1.5 s mark.
    run(80);
    EXPECT_LT(glm::length(glm::vec2(world->player.character->linearVelocity().x, world->player.character->linearVelocity().z)),
              0.2f);
}

TEST_F(Boats, ARaftOnAForestLakeFloatsAndIsBoardedRowedAndLeft) {
    // Replaces the sea laid in SetUp with a generated map, whose lakes lie at their own water
    // level.
    world->newGame(3, false);
    ASSERT_FALSE(world->water.lakes.empty());
    const Lake* lake = &world->water.lakes[0];
    // Picks the widest lake, to leave the raft room for three seconds of rowing.
    for (const Lake& other : world->water.lakes)
        if (other.radius > lake->radius) lake = &other;
    Boat& raft = spawn(0, glm::vec3(lake->x, 0.0f, lake->z));
    // The same 9 cm above still water as on the open sea, now measured from the lake's level.
    EXPECT_NEAR(glm::vec3(frame(raft)[3]).y, world->water.level + 0.09f, 1e-3f);
    seconds(4.0f);
    EXPECT_NEAR(raft.submerged, 0.2f / 0.42f, 0.08f);
    EXPECT_GT(up(raft), 0.97f);

    boardBoatByIndex(*world, indexOf(raft));
    const glm::vec3 start(frame(raft)[3]);
    PlayerInput row;
    row.moveZ = 1.0f;
    // Cleared after boarding, so the peak read below comes from the strokes alone.
    world->recoilKickPeak() = 0.0f;
    seconds(3.0f, row);
    ASSERT_TRUE(boatState(*world).boarded.refersTo(&raft));
    // Each stroke nods the view a degree or so, never throws it.
    EXPECT_GT(world->recoilKickPeak(), 0.005f);
    EXPECT_LT(world->recoilKickPeak(), 0.05f);
    EXPECT_GT(raft.throttle, 0.9f);
    EXPECT_GT(glm::distance(glm::vec3(frame(raft)[3]), start), 1.0f);
    EXPECT_LT(glm::distance(world->playerPosition(), boatSeatPoint(raft)), 0.3f);  // held at the seat
    EXPECT_GT(raft.speed, 0.1f);
    EXPECT_FLOAT_EQ(boatSpeedKmh(*world), raft.speed * 3.6f);
    leaveBoatNow(*world);
    EXPECT_FALSE(boatState(*world).boarded);
    EXPECT_EQ(boatSpeedKmh(*world), 0.0f);  // no boat at the helm
}

TEST_F(Boats, TheHelmSmoothsTheKeysAndACapsizeThrowsTheHelmsmanOut) {
    Boat& skiff = spawn(1);
    Boat& trawler = spawn(3, glm::vec3(40.0f, 0.0f, 40.0f));
    seconds(1.0f);
    PlayerInput keys;
    keys.moveZ = 1.0f;
    keys.moveX = 1.0f;
    // A small boat's throttle follows the key in about 0.3 s, the trawler's in about 0.8 s.
    boardBoatByIndex(*world, indexOf(skiff));
    run(18, kFrame, keys);
    // 18 frames are 0.3 s, and an approach at 3.5 per second gives 1 - exp(-1.05) = 0.65. The
    // trawler below follows at 1.2 per second: after 0.8 s it reaches 1 - exp(-0.96) = 0.62.
    EXPECT_NEAR(skiff.throttle, 1.0f - std::exp(-1.05f), 0.06f);
    // Boarding a second boat leaves the first one, which must not sail on with its old throttle.
    boardBoatByIndex(*world, indexOf(trawler));
    EXPECT_EQ(skiff.throttle, 0.0f);
    run(48, kFrame, keys);
    EXPECT_NEAR(trawler.throttle, 1.0f - std::exp(-0.96f), 0.06f);
    // A holed boat lets its throttle fall but still answers the helm.
    trawler.holed = true;
    run(60, kFrame, keys);
    // With the key still held, one second of decay at 1.2 per second takes 0.62 down to about
    // 0.19.
    EXPECT_LT(trawler.throttle, 0.25f);
    EXPECT_GT(trawler.steer, 0.95f);

    // Capsizing under the helmsman: out 40 cm above the seat, tossed up at 2 m/s.
    boardBoatByIndex(*world, indexOf(skiff));
    run(1);
    // Read before the roll, because the seat of an overturned hull is under it and would be no
    // measure of the throw.
    const glm::vec3 seat = boatSeatPoint(skiff);
    const glm::vec3 c(frame(skiff)[3]);
    world->physics.setPositionAndRotation(body(skiff), c, glm::angleAxis(3.14159f, glm::vec3(0.0f, 0.0f, 1.0f)));
    // Stops the hull, so the player's upward speed comes from the toss and not from the boat's
    // motion.
    world->physics.setLinearVelocity(body(skiff), glm::vec3(0.0f));
    run(1);
    EXPECT_FALSE(boatState(*world).boarded);
    // The tolerance covers a frame of gravity, about 0.16 m/s.
    EXPECT_NEAR(world->player.velocity.y, 2.0f, 0.3f);
    EXPECT_GT(world->playerPosition().y, seat.y + 0.2f);
}

TEST_F(Boats, AtNightTheTrawlersLightTheirDecksUnlessHoled) {
    spawn(3, glm::vec3(0.0f, 0.0f, 30.0f));
    Boat& sinking = spawn(3, glm::vec3(30.0f, 0.0f, 30.0f));
    sinking.holed = true;
    world->scenario.environment.hour = 1.0f;
    // Guards the premise: if hour 1 did not count as dark, the lamp counts below would mean
    // nothing.
    ASSERT_LT(world->scenario.environment.daylight(), 0.45f);
    run(1);
    int wheelhouses = 0, decks = 0;
    for (const PointLight& light : world->effects.frameLights) {
        // Lamps are told apart by radius alone, 6 m in the wheelhouse and 11 m on deck. Exact
        // comparison works because both values are whole numbers that a float holds exactly.
        wheelhouses += light.radius == 6.0f ? 1 : 0;
        decks += light.radius == 11.0f ? 1 : 0;
    }
    // Two trawlers but one lamp of each sort, so the holed one contributes none.
    EXPECT_EQ(wheelhouses, 1);
    EXPECT_EQ(decks, 1);
    world->scenario.environment.hour = 12.0f;
    run(1);
    for (const PointLight& light : world->effects.frameLights) EXPECT_NE(light.radius, 11.0f);
}

// ---------------------------------------------------------------------------
// Interactions beside a boat
// ---------------------------------------------------------------------------
TEST_F(Boats, TheInteractionPromptRanksWhatIsWithinReach) {
    // One situation beside a boat and the prompt expected from it; an empty prompt means that
    // nothing is on offer.
    struct Fixture {
        const char* name;
        int kind;
        bool capsize, hole, scooterHeld, swim;
        glm::vec3 at;  // where the player's feet are put: body frame, or from the origin when capsized
        const char* prompt;
    };
    // Two rows are counterparts: the held scooter uses the scooter's point and the holed skiff the
    // helm's point. Only the flag differs, so the empty prompt can be put down to it.
    const Fixture fixtures[] = {
        {"raft helm", 0, false, false, false, false, {0.0f, 0.16f, -0.5f}, "[E] Remar"},
        {"skiff helm", 1, false, false, false, false, {0.0f, -0.1f, 0.15f}, "[E] Timonear"},
        {"righting", 1, true, false, false, false, {0.0f, 0.5f, 2.5f}, "[E] Enderezar"},
        {"scooter", 3, false, false, false, false, {-1.15f, -1.28f, 0.55f}, "[E] Agarrar el scooter subacuatico"},
        {"scooter held", 3, false, false, true, false, {-1.15f, -1.28f, 0.55f}, ""},
        {"climbing aboard", 3, false, false, false, true, {0.0f, -2.4f, -8.3f}, "[E] Subir a bordo"},
        {"holed", 1, false, true, false, false, {0.0f, -0.1f, 0.15f}, ""},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        // A new game clears out the previous fixture's boat, and it also replaces the water, so
        // the sea has to be laid again before spawning.
        world->newGame(2, false);
        world->water.setupOpenSea(kSea, 430.0f, 0.0f, 0.0f);
        setScooterActive(*world, f.scooterHeld);
        Boat& boat = spawn(f.kind);
        seconds(0.5f);
        if (f.capsize) {
            const glm::vec3 c(frame(boat)[3]);
            world->physics.setPositionAndRotation(body(boat), c, glm::angleAxis(3.14159f, glm::vec3(0.0f, 0.0f, 1.0f)));
            world->physics.setLinearVelocity(body(boat), glm::vec3(0.0f));
            run(1);
        }
        // Set only after the boat has settled, so it has had no time to flood and is still at its
        // normal height.
        boat.holed = f.hole;
        // Overturned, the body frame's up points down and would put the feet underwater, so this
        // offset is added along the world axes.
        glm::vec3 feet = f.capsize ? glm::vec3(frame(boat)[3]) + f.at : transformPoint(frame(boat), f.at);
        // Feet 1.2 m below still water put the player in the sea beside the hull, whatever height
        // the row gives.
        if (f.swim) feet.y = kSea - 1.2f;
        world->teleportPlayer(feet);
        PlayerInput input;
        run(1, kFrame, input);
        EXPECT_EQ(world->player.prompt, f.prompt);
    }
}

TEST_F(Boats, InteractTakesTheHelmAndRightsACapsizedBoat) {
    Boat& skiff = spawn(1);
    seconds(0.5f);
    world->teleportPlayer(transformPoint(frame(skiff), glm::vec3(0.0f, -0.1f, 0.15f)));
    PlayerInput press;
    // Stands for a fresh press in each frame it is passed to, so the same input first takes the
    // helm and in the next frame gives it up.
    press.interactPressed = true;
    run(1, kFrame, press);
    EXPECT_TRUE(boatState(*world).boarded.refersTo(&skiff));
    run(1, kFrame, press);
    EXPECT_FALSE(boatState(*world).boarded);

    const glm::vec3 c(frame(skiff)[3]);
    world->physics.setPositionAndRotation(body(skiff), c, glm::angleAxis(3.14159f, glm::vec3(0.0f, 0.0f, 1.0f)));
    run(1);
    world->teleportPlayer(glm::vec3(frame(skiff)[3]) + glm::vec3(0.0f, 0.5f, 2.5f));
    run(1, kFrame, press);
    // A single press rights the hull within one frame, to about 8 degrees of level. The same press
    // must not also take the helm, which the next check covers.
    EXPECT_GT(up(skiff), 0.99f);
    EXPECT_FALSE(boatState(*world).boarded);
}

// ---------------------------------------------------------------------------
// The scooter
// ---------------------------------------------------------------------------
TEST_F(Boats, TheScooterPullsADiverAlongTheView) {
    setScooterActive(*world, true);
    EXPECT_TRUE(world->player.onScooter);
    EXPECT_TRUE(world->player.flashlightOn);
    world->teleportPlayer(glm::vec3(0.0f, kSea - 6.0f, 0.0f));
    // Yaw and pitch of zero look along +z, so the pull shows up in velocity.z.
    world->player.yaw = 0.0f;
    world->player.pitch = 0.0f;
    PlayerInput forward;
    forward.moveZ = 1.0f;
    seconds(3.0f, forward);
    EXPECT_GT(world->player.scooterThrottle, 0.95f);
    EXPECT_GT(world->player.velocity.z, 6.0f);

    // Looking straight down it still pulls 1.75 m/s ahead while diving along the
    // view at 7 m/s (less the water's 0.8 m/s lift); backing off with it held is a
    // plain stroke, at most 2.4 m/s up besides the lift.
    struct Case {
        const char* name;
        float pitch, moveZ;
        float horizontalLo, horizontalHi, verticalLo, verticalHi;
    };
    // At a pitch of -1.5 the view's own horizontal share would be 7 x cos 1.5 = 0.5 m/s, so the
    // band around 1.75 proves the minimum pull. Downward it is 7 x sin 1.5 - 0.8 = 6.2 m/s.
    // Backing off, 2.4 + 0.8 gives the 3.2 m/s ceiling.
    const Case cases[] = {
        {"driving straight down", -1.5f, 1.0f, 1.6f, 1.9f, -7.0f, -5.5f},
        {"backing off, looking down", -1.0f, -1.0f, 0.0f, 2.5f, 0.0f, 3.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deep enough that the player stays submerged: two seconds at 3.2 m/s rise only 6.4 m.
        world->teleportPlayer(glm::vec3(0.0f, kSea - 40.0f, 0.0f));
        world->player.yaw = 0.0f;
        world->player.pitch = c.pitch;
        PlayerInput drive;
        drive.moveZ = c.moveZ;
        seconds(2.0f, drive);
        const glm::vec3 v = world->player.velocity;
        EXPECT_GE(glm::length(glm::vec2(v.x, v.z)), c.horizontalLo);
        EXPECT_LE(glm::length(glm::vec2(v.x, v.z)), c.horizontalHi);
        EXPECT_GE(v.y, c.verticalLo);
        EXPECT_LE(v.y, c.verticalHi);
    }
    setScooterActive(*world, false);
    EXPECT_EQ(world->player.scooterThrottle, 0.0f);
}

// ---------------------------------------------------------------------------
// Models
// ---------------------------------------------------------------------------
TEST(BoatModels, EveryBuilderGivesTheSameVoxelsTwice) {
    for (int kind = 0; kind < kBoatKinds; ++kind) {
        VoxelModel a, b;
        buildBoatModel(kind, a);
        buildBoatModel(kind, b);
        // Two empty models would compare equal too, so a minimum of solid voxels is required
        // first.
        EXPECT_GT(a.countSolid(), 500) << kind;
        EXPECT_TRUE(a.voxels == b.voxels) << kind;
    }
    VoxelModel a, b;
    const glm::vec3 ca = buildScooterModel(a), cb = buildScooterModel(b);
    EXPECT_TRUE(a.voxels == b.voxels);
    EXPECT_EQ(ca, cb);
    EXPECT_NEAR(ca.x, 0.0f, 1e-4f);
}

// Every hull box is rounded by min(0.3 x its smallest half extent, 3 cm): the
// thin walls keep their edges, the bigger boxes take the 3 cm.
TEST(BoatModels, EachHullBoxHasTheHullsOwnConvexRadius) {
    struct Case {
        // The box is an index into the roundings in the order boxRoundings returns them, so
        // reordering the boxes of a hull shape means updating this table.
        int kind;
        size_t box;
        float rounding;
    };
    const Case cases[] = {
        {0, 0, 0.03f},    // the raft's deck, 20 cm thick
        {1, 1, 0.015f},   // the skiff's 5 cm side wall
        {1, 3, 0.018f},   // its 6 cm transom
        {2, 1, 0.03f},    // the jet ski's seat
        {3, 3, 0.024f},   // the trawler's 8 cm side wall
        {3, 5, 0.024f},   // a bow wall, turned
        {3, 17, 0.018f},  // the wheelhouse roof
    };
    for (const Case& c : cases) {
        const std::vector<float> roundings = boxRoundings(makeBoatHullShape(c.kind));
        // Fatal on purpose: it ends the test before the index below could run past the end.
        ASSERT_GT(roundings.size(), c.box) << "kind " << c.kind;
        EXPECT_NEAR(roundings[c.box], c.rounding, 1e-6f) << "kind " << c.kind << " box " << c.box;
    }
}

TEST(BoatModels, TheTrawlersSeatLiesOnItsDeck) {
    VoxelModel m;
    buildTrawlerModel(m);
    // The seat is given in the body frame; adding the model's lift brings it into the frame the
    // voxels are built in.
    const glm::vec3 seat = boatType(3).seat + glm::vec3(0.0f, kTrawlerModelLift, 0.0f);
    EXPECT_NEAR(seat.y, 0.02f, 1e-4f);
    // Looks up the voxel holding a point: the offset from the grid's lowest corner, divided by the
    // voxel size and rounded down. A point at x = 0.05 lies 2.35 m from that corner. Points must
    // lie inside the grid, and the corner must match the one the trawler's builder uses.
    auto cell = [&](const glm::vec3& p) {
        const glm::ivec3 i = glm::ivec3(glm::floor((p - glm::vec3(-2.3f, -1.7f, -7.6f)) / m.voxelSize));
        return m.voxels[size_t(m.index(i.x, i.y, i.z))];
    };
    // With the seat at 0.02 the two probes are at -0.05 and 0.12, so the deck's surface must lie
    // between them.
    EXPECT_TRUE(cell(glm::vec3(0.05f, seat.y - 0.07f, seat.z)).solid());   // the planks under the seat
    EXPECT_FALSE(cell(glm::vec3(0.05f, seat.y + 0.1f, seat.z)).solid());   // free above them
    EXPECT_TRUE(cell(glm::vec3(0.05f, 0.5f, 4.1f)).solid());                // the console ahead
    // The boarding point gets the same lift, and solid planks 10 cm below it mean that a climbing
    // player lands on something.
    const glm::vec3 climb = kTrawlerClimbPoint + glm::vec3(0.0f, kTrawlerModelLift, 0.0f);
    EXPECT_TRUE(cell(glm::vec3(0.05f, climb.y - 0.1f, climb.z)).solid());  // the after deck
}

}  // namespace
