// The open-sea map: the sea, the fleet and the spawn point after the map build,
// the stalking monster's start, its reset, and the body hung on its spine.
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>

#include "aircraft/Boats.h"
#include "ocean/Leviathan.h"
#include "voxel/Random.h"
#include "world/world_test_support.h"

namespace {

// The map kind that makes generateMap build the open sea. AnotherMapPutsTheMonsterToRest moves on
// to kind 2 to see it all taken down again.
constexpr int kOceanMap = 21;

// SetUp is inherited unchanged, so a test has no sea until it calls buildOcean itself. That lets
// one test build twice in the same world and another leave for a different map. Tests of the body
// alone use plain TEST with a bare Leviathan and need no world.
class OceanMap : public HeadlessWorld {
protected:
    // The kind has to be set before generateMap, which builds whatever the scenario holds at that
    // moment. No frame is run here, so boats, player and monster still stand exactly where the
    // build put them.
    void buildOcean() {
        world->scenario.mapKind = kOceanMap;
        world->generateMap();
    }
    // The pose comes from the physics body, not from the drawn object. Column 3 is the position
    // and column 2 the direction the bow points.
    glm::mat4 frame(const Boat& boat) const { return world->physics.bodyTransform(boat.object->body); }
};

// Leaves height out, so a player standing a little above or below the reference point still counts
// as being there.
float horizontalDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// ---------------------------------------------------------------------------
// The map build
// ---------------------------------------------------------------------------
TEST_F(OceanMap, BuildsTheSeaTheFleetAndTheDeckSpawnTheSameEveryStart) {
    struct Moored {
        BoatKind kind;
        float x, z, heading;
    };
    // The order counts: entry i is compared with boats.list[i]. Headings are radians measured from
    // +z toward +x, so 3.1416 points a bow along -z, and the raft lies 0.4 rad past that.
    const Moored fleet[] = {
        {BoatKind::Trawler, 0.0f, 0.0f, 3.14159265f},
        {BoatKind::Skiff, -5.4f, 1.0f, 3.14159265f},
        {BoatKind::JetSki, 4.6f, 3.0f, 3.14159265f},
        {BoatKind::Raft, -0.5f, 12.5f, 3.5415928f},
    };
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        buildOcean();
        const Water& water = world->water;
        EXPECT_TRUE(water.openSea);
        EXPECT_FLOAT_EQ(water.level, 420.0f);
        // The surface at 420 less the sea floor at 8 gives 412. The point is away from the centre,
        // so the depth is not just that of the middle cell.
        EXPECT_NEAR(water.depthAt(30.0f, -20.0f), 412.0f, 1e-3f);
        EXPECT_TRUE(water.hasWaterAt(0.0f, 0.0f));
        // The sea is never taken for a lake that needs refilling.
        EXPECT_EQ(world->scenario.waterLayoutVersion, world->terrain.layoutVersion);
        EXPECT_FALSE(world->terrain.hasLakes);
        EXPECT_FLOAT_EQ(world->scenario.halfMapSize, 60.0f);
        EXPECT_FALSE(world->player.flashlightOn);

        const BoatState& boats = boatState(*world);
        ASSERT_EQ(boats.list.size(), std::size(fleet));
        for (size_t i = 0; i < std::size(fleet); ++i) {
            const Boat& boat = *boats.list[i];
            EXPECT_EQ(boat.type, fleet[i].kind) << "boat " << i;
            const glm::mat4 m = frame(boat);
            EXPECT_NEAR(m[3].x, fleet[i].x, 1e-3f) << "boat " << i;
            EXPECT_NEAR(m[3].z, fleet[i].z, 1e-3f) << "boat " << i;
            EXPECT_GT(m[3].y, 419.0f) << "boat " << i;  // afloat, not on the floor 412 m below
            const float bow = std::atan2(m[2].x, m[2].z);
            // atan2 answers between -pi and pi, so the raft's 3.5416 comes back as about -2.7416.
            // The raw difference is then a full turn, -6.2832, which remainder folds to 0.
            EXPECT_NEAR(std::remainder(bow - fleet[i].heading, 6.2831853f), 0.0f, 1e-3f) << "boat " << i;
        }
        // The trawler sits at the origin with its bow along -z, so z = 3.6 is aft of its middle,
        // and 420.75 is 0.75 m above the sea.
        EXPECT_EQ(world->scenario.spawnPoint, glm::vec3(0.0f, 420.75f, 3.6f));
        EXPECT_LT(horizontalDistance(world->playerPosition(), world->scenario.spawnPoint), 0.01f);
    }
}

// Goes from a catch in progress straight to another map. Both the monster's state and the black
// picture it causes belong to the world, so the next map build has to clear them.
TEST_F(OceanMap, AnotherMapPutsTheMonsterToRest) {
    buildOcean();
    ASSERT_TRUE(leviathanState(*world).active);
    // The picture goes black while the jaws hold the player.
    const float open = world->frameView().exposure;
    ASSERT_GT(open, 0.0f);
    // Set by hand with no frame run in between, so the exposure can differ from `open` only
    // because of the catch. At 0.5 s the picture is black; at 0 s it is still fully open.
    // playerCaught stays true afterwards, to give the map change something to clear.
    leviathanState(*world).playerCaught = true;
    leviathanState(*world).catchTime = 0.5f;
    EXPECT_FLOAT_EQ(world->frameView().exposure, 0.0f);
    leviathanState(*world).catchTime = 0.0f;
    EXPECT_FLOAT_EQ(world->frameView().exposure, open);

    world->scenario.mapKind = 2;
    world->generateMap();
    const Leviathan& monster = leviathanState(*world);
    EXPECT_FALSE(monster.active);
    EXPECT_FALSE(monster.playerCaught);
    EXPECT_EQ(monster.state, LeviathanState::Far);
    // At rest these fields hold values no live catch or measurement gives: -1 for no catch
    // running, and 1e9 for nothing near.
    EXPECT_FLOAT_EQ(monster.catchTime, -1.0f);
    EXPECT_FLOAT_EQ(monster.clearance, 1e9f);
    EXPECT_TRUE(monster.spine.empty());
    EXPECT_TRUE(monster.segments.empty());
    EXPECT_FLOAT_EQ(monster.headSegment.radius, 1.0f);
    EXPECT_GT(world->frameView().exposure, 0.0f);
    EXPECT_FALSE(world->water.openSea);
    EXPECT_TRUE(boatState(*world).list.empty());
}

TEST_F(OceanMap, ADiverSinkingTowardTheSeaFloorIsBroughtBackToTheDeck) {
    buildOcean();
    struct Case {
        float y;
        bool back;
    };
    // The floor lies at 8 m; anyone below 14 m is returned to the spawn point.
    for (const Case c : {Case{13.5f, true}, Case{30.0f, false}}) {
        SCOPED_TRACE(::testing::Message() << "y " << c.y);
        // Both y values are tried in one world, so the second case starts from wherever the first
        // left the player. Zeroing the velocity keeps a single frame from carrying the diver far:
        // from 30 m he must still be under 31 m.
        world->player.character->setPosition(glm::vec3(30.0f, c.y, -30.0f));
        world->player.character->setLinearVelocity(glm::vec3(0.0f));
        run(1);
        const glm::vec3 at = world->playerPosition();
        if (c.back) {
            EXPECT_LT(horizontalDistance(at, world->scenario.spawnPoint), 0.5f);
            EXPECT_GT(at.y, 419.0f);
        } else {
            EXPECT_LT(horizontalDistance(at, glm::vec3(30.0f, 0.0f, -30.0f)), 0.5f);
            EXPECT_LT(at.y, 31.0f);
        }
    }
}

TEST_F(OceanMap, TheSeaWindowStartsAtTheCentreAndFollowsThePlayer) {
    buildOcean();
    const float startX = world->water.minX;
    // Left edge plus half the window's width is its middle, which must lie on x = 0 right after
    // the build.
    EXPECT_NEAR(world->water.minX + 0.5f * float(world->water.cellsX) * world->water.cellSize, 0.0f, 0.01f);
    world->teleportPlayer(glm::vec3(60.0f, 421.0f, 0.0f));
    run(2);
    // The player moved 60 m but the window need only have moved more than 40 m, so it isn't
    // required to centre on him exactly. The next check is the one that matters to a swimmer:
    // there is water where he is.
    EXPECT_GT(world->water.minX, startX + 40.0f);
    EXPECT_TRUE(world->water.hasWaterAt(60.0f, 0.0f));
}

// ---------------------------------------------------------------------------
// The stalking start
// ---------------------------------------------------------------------------
TEST(StalkingStart, DrawsTimeGroanSideAndAngleInOrderAndLurksDeepOnTheCircle) {
    const uint64_t seeds[] = {kGameRandomStart, 1u, 77777u, 0xDEADBEEFull, 123456789u};
    for (uint64_t seed : seeds) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        uint64_t replay = seed;
        const float stalk = 90.0f + 10.0f * rngFloat(replay);
        const float groan = 11.0f + 4.0f * rngFloat(replay);
        const float side = rngFloat(replay) < 0.5f ? 1.0f : -1.0f;
        const float angle = 6.2831f * rngFloat(replay);

        Leviathan monster;
        // Leftovers from an earlier hunt, which waking must wipe: hits back to 0 and catchTime to
        // -1.
        monster.hits = 9;
        monster.catchTime = 2.0f;
        rng() = seed;
        wakeStalkingLeviathan(monster);
        EXPECT_EQ(rng(), replay);  // exactly four draws

        EXPECT_TRUE(monster.active);
        EXPECT_EQ(monster.state, LeviathanState::Stalk);
        EXPECT_EQ(monster.hits, 0);
        EXPECT_FLOAT_EQ(monster.catchTime, -1.0f);
        EXPECT_FLOAT_EQ(monster.timer, stalk);
        EXPECT_GE(monster.timer, 90.0f);
        EXPECT_LT(monster.timer, 100.0f);
        EXPECT_FLOAT_EQ(monster.groanTimer, groan);
        EXPECT_GE(monster.groanTimer, 11.0f);
        EXPECT_LT(monster.groanTimer, 15.0f);
        EXPECT_EQ(monster.side, side);
        EXPECT_FLOAT_EQ(monster.speed, 5.0f);

        // 110 m under the sea, 45 m from the centre, swimming along the circle.
        EXPECT_FLOAT_EQ(monster.head.y, kOceanSeaLevel - 110.0f);
        EXPECT_NEAR(monster.head.x, 45.0f * std::cos(angle), 1e-4f);
        EXPECT_NEAR(monster.head.z, 45.0f * std::sin(angle), 1e-4f);
        EXPECT_NEAR(glm::length(monster.dir), 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(monster.dir.y, 0.0f);
        // A direction square to the radius is a tangent, so the monster starts along the circle
        // and not into or out of it.
        EXPECT_NEAR(glm::dot(monster.dir, glm::vec3(monster.head.x, 0.0f, monster.head.z)), 0.0f, 1e-3f);
        // Positive side circles counter-clockwise seen from above (x toward z).
        const float turn = monster.head.x * monster.dir.z - monster.head.z * monster.dir.x;
        EXPECT_GT(turn * side, 0.0f);

        ASSERT_EQ(monster.spine.size(), size_t(kLeviathanSpinePoints));
        for (int k = 0; k < kLeviathanSpinePoints; ++k) {
            // Point 0 is the head itself, and each later one lies 2.15 m further back: point 10 is
            // 21.5 m behind.
            const glm::vec3 expected = monster.head - 2.15f * float(k) * monster.dir;
            EXPECT_NEAR(glm::length(monster.spine[size_t(k)] - expected), 0.0f, 1e-3f) << "point " << k;
        }
        EXPECT_EQ(monster.segments.size(), size_t(kLeviathanSegments));
        EXPECT_FLOAT_EQ(monster.headSegment.radius, kLeviathanHeadRadius);
        EXPECT_EQ(monster.headSegment.centre, monster.head);
    }
}

// The same start as above, but reached through the map build. No frame has run, so the head is
// still at 420 - 110 = 310 and on the 45 m circle.
TEST_F(OceanMap, TheMapWakesTheMonsterStalking) {
    buildOcean();
    const Leviathan& monster = leviathanState(*world);
    EXPECT_TRUE(monster.active);
    EXPECT_EQ(monster.state, LeviathanState::Stalk);
    EXPECT_FLOAT_EQ(monster.head.y, 310.0f);
    EXPECT_NEAR(horizontalDistance(monster.head, glm::vec3(0.0f)), 45.0f, 1e-3f);
    EXPECT_EQ(monster.segments.size(), size_t(kLeviathanSegments));
}

// ---------------------------------------------------------------------------
// The body on the spine
// ---------------------------------------------------------------------------
TEST(LeviathanBody, RollAxisStaysDefinedAndSquareToTheSwimmingDirection) {
    struct Case {
        const char* name;
        glm::vec3 dir, right;
    };
    // The first two cases leave no usable roll axis: one lies along the swimming direction, the
    // other has no length. Squaring either against the direction gives a zero vector, and
    // normalising that would spread NaN through the segments.
    const Case cases[] = {
        {"straight up, roll along the direction", {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"straight down", {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"level, roll tilted", {0.0f, 0.0f, 1.0f}, glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f))},
        {"climbing steeply", glm::normalize(glm::vec3(0.1f, 1.0f, 0.2f)), {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Leviathan monster;
        monster.head = glm::vec3(3.0f, 300.0f, -4.0f);
        monster.dir = c.dir;
        monster.right = c.right;
        buildStraightSpine(monster.spine, monster.head, monster.dir);
        updateLeviathanBody(monster);
        EXPECT_NEAR(glm::length(monster.right), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(monster.right, monster.dir), 0.0f, 1e-3f);
        for (const BodySegment& s : monster.segments) {
            // One sum is enough, since a NaN or infinity in any component makes the total
            // non-finite too.
            ASSERT_TRUE(std::isfinite(s.centre.x + s.centre.y + s.centre.z));
            EXPECT_NEAR(glm::length(s.right), 1.0f, 1e-4f);
            EXPECT_NEAR(glm::length(s.up), 1.0f, 1e-3f);
        }
    }
    // Swimming level, a rolled body eases back upright a little each rebuild.
    Leviathan level;
    level.dir = glm::vec3(0.0f, 0.0f, 1.0f);
    // Already square to the direction, so squaring alone would leave it as it is and any drop in y
    // is the easing. It starts at 0.707 and must end lower but still above 0: eased upright, not
    // snapped.
    level.right = glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f));
    buildStraightSpine(level.spine, level.head, level.dir);
    const float before = level.right.y;
    updateLeviathanBody(level);
    EXPECT_LT(level.right.y, before);
    EXPECT_GT(level.right.y, 0.0f);
}

TEST(LeviathanBody, SegmentsTaperFromTheShouldersAndWaveMostAtTheTail) {
    Leviathan monster;
    monster.head = glm::vec3(0.0f, 300.0f, 0.0f);
    monster.dir = glm::vec3(0.0f, 0.0f, 1.0f);
    monster.swimPhase = 1.5707963f;  // the wave's crest at the neck
    buildStraightSpine(monster.spine, monster.head, monster.dir);
    updateLeviathanBody(monster);
    ASSERT_EQ(monster.segments.size(), size_t(kLeviathanSegments));

    const BodySegment& neck = monster.segments.front();
    const BodySegment& tail = monster.segments.back();
    // Widest about a fifth of the way back (2.9 m give or take 6 %), thin at the tail.
    float widest = 0.0f;
    int widestAt = 0;
    // Strictly greater, so between equal radii the one nearest the head is kept.
    for (int i = 0; i < kLeviathanSegments; ++i)
        if (monster.segments[size_t(i)].radius > widest) widest = monster.segments[size_t(i)].radius, widestAt = i;
    EXPECT_NEAR(widest, 2.9f, 0.2f);
    EXPECT_GE(widestAt, 5);
    EXPECT_LE(widestAt, 9);
    // 2.9 * 0.8 = 2.32 m, give or take 0.16 m; the tail below comes to about 0.2 m.
    EXPECT_NEAR(neck.radius, 2.9f * 0.8f, 2.9f * 0.8f * 0.07f);
    EXPECT_NEAR(tail.radius, 2.9f * 0.07f, 0.02f);

    // The neck's centre sits 0.25 m to the side of its spine midpoint; every
    // segment points toward the head and its frame is right-handed.
    const glm::vec3 neckMid = 0.5f * (monster.spine[0] + monster.spine[1]);
    // With the phase at a quarter turn the sine is 1 here, so the offset is the neck's whole
    // swing. At another phase this would read less than 0.25.
    EXPECT_NEAR(glm::dot(neck.centre - neckMid, neck.right), 0.25f, 1e-4f);
    // Points 33 and 34 enclose the last segment. The wave may be on either side by the time it
    // reaches the tail, hence the absolute value; it must exceed the neck's swing and stay within
    // 3.65 m.
    float tailSwing = std::abs(glm::dot(tail.centre - 0.5f * (monster.spine[33] + monster.spine[34]), tail.right));
    EXPECT_LE(tailSwing, 3.65f + 1e-4f);
    EXPECT_GT(tailSwing, 0.25f);
    for (const BodySegment& s : monster.segments) {
        // Holds for the swung segments too: the wave shifts their centres sideways but does not
        // turn them away from the line of the spine.
        EXPECT_NEAR(glm::dot(s.forward, monster.dir), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::length(glm::cross(s.forward, s.right) - s.up), 0.0f, 1e-5f);
    }
    // The same layout as a boat's body transform: column 3 is the place and column 2 the way
    // forward.
    const glm::mat4 m = frameMatrix(neck);
    EXPECT_EQ(glm::vec3(m[3]), neck.centre);
    EXPECT_EQ(glm::vec3(m[2]), neck.forward);
}

}  // namespace
