// The small World services around the player: the ray test against his capsule,
// placing him looking at a point, where a spawned thing goes, doors swung from
// either side, the distance field that hostiles walk down, the room of a point,
// and whether a held person is still one of the World's.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "player/player_test_support.h"
#include "world/DistanceField.h"

using PlayerQueries = PlayerWorld;

TEST_F(PlayerQueries, AShotHitsTheCapsuleWithinItsRadius) {
    struct Case {
        const char* name;
        glm::vec3 origin, direction;
        bool robot;
        bool hits;
    };
    const glm::vec3 chest = P + glm::vec3(0.0f, 1.2f, 0.0f);
    const Case cases[] = {
        {"0.30 m from the axis at chest height", chest + glm::vec3(-5.0f, 0.0f, 0.3f), {1, 0, 0}, false, true},
        {"0.34 m from the axis", chest + glm::vec3(-5.0f, 0.0f, 0.34f), {1, 0, 0}, false, false},
        {"0.34 m from the robot's axis", chest + glm::vec3(-5.0f, 0.0f, 0.34f), {1, 0, 0}, true, true},
        {"over the head", P + glm::vec3(-5.0f, 1.62f - 0.07f + 0.4f, 0.0f), {1, 0, 0}, false, false},
        {"pointing away", chest + glm::vec3(-5.0f, 0.0f, 0.0f), {-1, 0, 0}, false, false},
        {"from inside the capsule", chest, {1, 0, 0}, false, true},
    };
    for (const Case& c : cases) {
        world->robotMode = c.robot;
        float d = -1.0f;
        EXPECT_EQ(world->rayHitsPlayer(c.origin, c.direction, 20.0f, d), c.hits) << c.name;
    }
    world->robotMode = false;
    float d = 0.0f;
    ASSERT_TRUE(world->rayHitsPlayer(chest + glm::vec3(-5.0f, 0.0f, 0.0f), glm::vec3(1, 0, 0), 20.0f, d));
    EXPECT_NEAR(d, 5.0f - 0.33f, 1e-4f);
    EXPECT_FALSE(world->rayHitsPlayer(chest + glm::vec3(-5.0f, 0.0f, 0.0f), glm::vec3(1, 0, 0), 4.0f, d));
}

TEST_F(PlayerQueries, PlacingThePlayerAndWhereThingsAreSpawned) {
    // Straight above: a pitch of a quarter turn, even when rounding pushes y past 1.
    const float pitch = world->placePlayerLookingAt(P, P + glm::vec3(0.0f, 50.0f, 0.0f));
    EXPECT_NEAR(pitch, 1.5707963f, 1e-3f);
    EXPECT_EQ(world->player.velocity, glm::vec3(0.0f));

    // Looking down at the floor ahead finds it.
    world->placePlayerLookingAt(P, P + glm::vec3(0.0f, 0.0f, -3.0f));
    glm::vec3 point;
    EXPECT_TRUE(world->findPlacementPoint(10.0f, point));
    EXPECT_NEAR(point.y, 0.0f, 0.01f);
    EXPECT_NEAR(point.z, P.z - 3.0f, 0.05f);
    // Looking at a wall puts nothing on it: 4 m ahead at the character's height.
    staticBox(P + glm::vec3(0.0f, 1.5f, -2.0f), glm::vec3(3.0f, 1.5f, 0.1f));
    world->placePlayerLookingAt(P, P + glm::vec3(0.0f, 1.62f, -5.0f));
    EXPECT_FALSE(world->findPlacementPoint(10.0f, point));
    EXPECT_NEAR(glm::length(point - (P + glm::vec3(0.0f, 0.0f, -4.0f))), 0.0f, 0.01f);
}

TEST_F(PlayerQueries, ADoorSwingsAwayFromWhereThePlayerStandsAndABrokenOneStays) {
    // A leaf across z = -3 whose hinge is at x = -0.45, free edge toward +x.
    VoxelObject& leaf = addBoxObject(glm::vec3(0.0f, 1.0f, -3.0f));
    HingeSpec spec;
    spec.bodyA = leaf.body;
    spec.point = glm::vec3(-0.45f, 1.0f, -3.0f);
    spec.axis = glm::vec3(0.0f, 1.0f, 0.0f);
    spec.hasLimits = true;
    spec.minAngle = -1.75f;
    spec.maxAngle = 1.75f;
    Door door;
    door.object = &leaf;
    door.body = leaf.body;
    door.hinge = world->physics.addHinge(spec);
    door.hingePoint = spec.point;
    door.axis = glm::vec3(1.0f, 0.0f, 0.0f);
    world->indoor.doors.push_back(door);

    // The motor swings the leaf toward its target: watch where it heads, not where it rests.
    float angles[2] = {0.0f, 0.0f};
    for (int side = 0; side < 2; ++side) {
        const glm::vec3 standing(-0.2f, 0.0f, side == 0 ? -2.0f : -4.0f);
        world->toggleDoor(world->indoor.doors[0], standing);
        EXPECT_FLOAT_EQ(world->indoor.doors[0].motorTimer, 1.3f);
        run(15);
        angles[side] = world->physics.hingeAngle(world->indoor.doors[0].hinge);
        EXPECT_GT(std::fabs(angles[side]), 0.5f) << side;
        EXPECT_TRUE(heard(Sfx::door_creak));
        played.clear();
        world->physics.setAngularVelocity(leaf.body, glm::vec3(0.0f));  // held still where it is
        world->physics.setLinearVelocity(leaf.body, glm::vec3(0.0f));
        world->toggleDoor(world->indoor.doors[0], standing);  // open: it closes, without a creak
        EXPECT_FALSE(heard(Sfx::door_creak));
        run(10);
        EXPECT_LT(std::fabs(world->physics.hingeAngle(world->indoor.doors[0].hinge)), std::fabs(angles[side])) << side;
        // Settle shut before the other side.
        world->physics.setHingeMotorOff(world->indoor.doors[0].hinge);
        world->physics.setPositionAndRotation(leaf.body, glm::vec3(0.0f, 1.0f, -3.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        world->physics.setLinearVelocity(leaf.body, glm::vec3(0.0f));
        world->physics.setAngularVelocity(leaf.body, glm::vec3(0.0f));
        world->indoor.doors[0].motorTimer = 0.0f;
        run(1);
    }
    EXPECT_LT(angles[0] * angles[1], 0.0f);

    glm::vec3 handle, push;
    float angle = 1.0f;
    bool hinged = false;
    ASSERT_TRUE(world->nearestDoor(glm::vec3(5.0f, 0.0f, -3.0f), handle, push, angle, hinged));
    EXPECT_NEAR(glm::length(handle - glm::vec3(0.15f, 1.0f, -3.0f)), 0.0f, 1e-5f);
    EXPECT_TRUE(hinged);

    world->physics.removeConstraint(world->indoor.doors[0].hinge);
    world->indoor.doors[0].motorTimer = 0.0f;
    world->toggleDoor(world->indoor.doors[0], glm::vec3(0.0f, 0.0f, -2.0f));
    EXPECT_FLOAT_EQ(world->indoor.doors[0].motorTimer, 0.0f);
}

// A door hung as the building hangs its doors, in a brick wall one voxel thick:
// at its stop the leaf's hinge edge presses into the jamb's corner. Kicked hard
// from either side it swings to that stop and stays there, on its pin, however
// the jamb pushes back; it never creeps round into the wall.
TEST_F(PlayerQueries, AKickedDoorRestsAtItsStopOnItsPin) {
    constexpr float kStop = 1.75f;
    Terrain& t = world->terrain;
    const float floor = t.groundBelow(P + glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::ivec3 base = t.worldToCell(glm::vec3(P.x, floor + 0.01f, P.z - 3.0f));
    const glm::vec3 half(0.5f * t.voxelSize);
    // 13 cells of wall, 12 high, with a doorway 5 cells wide and 9 high in it.
    fill(t.voxelCenter(base + glm::ivec3(-6, 0, 0)), t.voxelCenter(base + glm::ivec3(6, 11, 0)), 19);
    const glm::ivec3 lo = base + glm::ivec3(-2, 0, 0), hi = base + glm::ivec3(2, 8, 0);
    fill(t.voxelCenter(lo), t.voxelCenter(hi), 0);
    rebuild();
    world->indoor.roomLayout.doors = {OpeningBox{t.voxelCenter(lo) - half, t.voxelCenter(hi) + half, 1}};
    world->indoor.roomLayout.windows.clear();
    // About one doorway in five stays open: draw again until this one has its door.
    for (uint64_t draw = 1; world->indoor.doors.empty() && draw < 20; ++draw) {
        rng() = kGameRandomStart + draw * 0x9E3779B97F4A7C15ull;
        world->hangDoors();
    }
    ASSERT_EQ(world->indoor.doors.size(), 1u);
    const Door door = world->indoor.doors[0];
    const glm::vec3 closedAt = world->physics.bodyPosition(door.body);
    const glm::quat closedTurn = world->physics.bodyRotation(door.body);
    const glm::vec3 pinOnLeaf = glm::inverse(world->physics.bodyTransform(door.body)) * glm::vec4(door.hingePoint, 1.0f);

    struct Case {
        const char* name;
        float side;  // the player's side of the wall, along z
    };
    float rest[2] = {0.0f, 0.0f};
    const Case cases[] = {{"kicked from +z", 1.0f}, {"kicked from -z", -1.0f}};
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        world->physics.setHingeMotorOff(door.hinge);
        world->physics.setPositionAndRotation(door.body, closedAt, closedTurn);
        world->physics.setLinearVelocity(door.body, glm::vec3(0.0f));
        world->physics.setAngularVelocity(door.body, glm::vec3(0.0f));
        world->indoor.doors[0].motorTimer = 0.0f;
        const glm::vec3 leafMiddle(closedAt.x, floor + 1.1f, closedAt.z);
        world->placePlayerLookingAt(glm::vec3(closedAt.x, floor, closedAt.z + 0.9f * c.side), leafMiddle);
        run(1);
        world->kickNow();
        // The pin gives a few centimetres while the leaf swings fast; at rest it holds.
        float widest = 0.0f, restingDrift = 0.0f;
        for (int frame = 0; frame < 150; ++frame) {
            run(1);
            widest = std::max(widest, std::fabs(world->physics.hingeAngle(door.hinge)));
            const glm::vec3 pin = world->physics.bodyTransform(door.body) * glm::vec4(pinOnLeaf, 1.0f);
            if (frame >= 90) restingDrift = std::max(restingDrift, glm::length(pin - door.hingePoint));
        }
        rest[i] = world->physics.hingeAngle(door.hinge);
        ASSERT_TRUE(world->physics.isConstraintValid(door.hinge)) << c.name;
        EXPECT_GT(std::fabs(rest[i]), kStop - 0.1f) << c.name << ": the kick swings it to its stop";
        // The stop takes hold once the leaf has passed it: one step's turn at the kick's speed.
        EXPECT_LT(widest, kStop + 0.35f) << c.name;
        EXPECT_LT(std::fabs(rest[i]), kStop + 0.02f) << c.name;
        EXPECT_LT(restingDrift, 0.005f) << c.name;
    }
    EXPECT_LT(rest[0] * rest[1], 0.0f) << "each kick swings it away from the player";
}

TEST_F(PlayerQueries, TheNearestBodyPartIsALivingPersons) {
    glm::vec3 at;
    EXPECT_FALSE(world->nearestBodyPart(3, at));
    Person& near = spawnAt(P + glm::vec3(0.0f, 0.0f, -2.0f));
    Person& far = spawnAt(P + glm::vec3(0.0f, 0.0f, -6.0f));
    EXPECT_TRUE(world->nearestBodyPart(3, at));
    EXPECT_NEAR(glm::length(at - partPosition(near, 3)), 0.0f, 1e-4f);
    // A head hanging by a severed neck is not the living person's head any more.
    near.partJointed[3] = false;
    EXPECT_TRUE(world->nearestLivingPartPosition(3, at));
    EXPECT_NEAR(glm::length(at - partPosition(far, 3)), 0.0f, 1e-4f);
    near.partJointed[3] = true;
    near.die(*world);
    EXPECT_TRUE(world->nearestBodyPart(3, at));
    EXPECT_NEAR(glm::length(at - partPosition(far, 3)), 0.0f, 1e-4f);
    EXPECT_FALSE(world->nearestBodyPart(14, at));
    EXPECT_NEAR(glm::length(far.forwardDirection() - glm::vec3(std::sin(far.yaw), 0.0f, std::cos(far.yaw))), 0.0f, 1e-6f);
}

TEST_F(PlayerQueries, APersonBuiltWhereARemovedOneLivedIsNotTheOld) {
    auto owner = std::make_unique<Person>();
    Person* address = owner.get();
    const Ref<Person> old(address);
    world->people.list.push_back(std::move(owner));
    EXPECT_TRUE(world->hasPerson(old));
    world->removePerson(*address);
    EXPECT_FALSE(world->hasPerson(old));

    // The record ends and a new one is built at the very same address.
    address->~Person();
    new (address) Person();
    EXPECT_EQ(world->people.list.back().get(), address);
    EXPECT_FALSE(world->hasPerson(old));
    EXPECT_TRUE(world->hasPerson(Ref<Person>(address)));
    EXPECT_FALSE(world->hasPerson(Ref<Person>()));
}

TEST_F(PlayerQueries, RoomsAreFoundEdgesIncludedFirstMatchWinning) {
    EXPECT_EQ(world->roomAt(glm::vec3(0.0f)), -1);
    world->indoor.roomLayout.rooms = {{0.0f, 0.0f, 4.0f, 4.0f}, {3.0f, 3.0f, 8.0f, 8.0f}};
    EXPECT_EQ(world->roomAt(glm::vec3(4.0f, 9.0f, 4.0f)), 0);
    EXPECT_EQ(world->roomAt(glm::vec3(0.0f, 0.0f, 2.0f)), 0);
    EXPECT_EQ(world->roomAt(glm::vec3(5.0f, 0.0f, 8.0f)), 1);
    EXPECT_EQ(world->roomAt(glm::vec3(8.1f, 0.0f, 5.0f)), -1);
}

// ---------------------------------------------------------------------------
// The distance field
// ---------------------------------------------------------------------------
namespace {

// A grid from rows of text, one character a cell: '.' walkable, '#' not.
NavGrid gridOf(std::initializer_list<const char*> rows) {
    NavGrid g;
    g.cellsZ = int32_t(rows.size());
    g.cellsX = int32_t(std::strlen(*rows.begin()));
    g.cellSize = 0.5f;
    for (const char* row : rows)
        for (int i = 0; i < g.cellsX; ++i) g.walkable.push_back(row[i] == '.' ? 1 : 0);
    g.distance.assign(g.walkable.size(), 7);
    return g;
}

uint16_t at(const NavGrid& g, int i, int j) { return g.distance[size_t(i + j * g.cellsX)]; }

}  // namespace

TEST(DistanceField, StepsGoRoundWallsNeverDiagonallyAndNeverIntoSealedCells) {
    NavGrid g = gridOf({
        ".....",
        ".###.",
        ".#.#.",
        ".###.",
        ".....",
    });
    std::vector<int32_t> queue;
    fillDistanceField(g, 0.25f, 0.25f, queue);  // cell (0, 0)
    EXPECT_EQ(at(g, 0, 0), 0);
    EXPECT_EQ(at(g, 4, 0), 4);
    EXPECT_EQ(at(g, 4, 4), 8);  // round the block, no diagonal shortcuts
    EXPECT_EQ(at(g, 2, 2), kNavUnreached);  // sealed in
    EXPECT_EQ(at(g, 1, 1), kNavUnreached);  // a wall

    // Standing on a wall still seeds the field.
    fillDistanceField(g, 0.75f, 0.75f, queue);  // cell (1, 1)
    EXPECT_EQ(at(g, 1, 1), 0);
    EXPECT_EQ(at(g, 1, 0), 1);
    EXPECT_EQ(at(g, 0, 1), 1);
    EXPECT_EQ(at(g, 2, 2), kNavUnreached);

    // Off the grid nothing is reached; a point just left of it truncates into cell 0.
    for (const glm::vec2 p : {glm::vec2(-1.0f, 1.0f), glm::vec2(1.0f, 2.6f), glm::vec2(NAN, 1.0f)}) {
        fillDistanceField(g, p.x, p.y, queue);
        for (uint16_t d : g.distance) EXPECT_EQ(d, kNavUnreached);
    }
    fillDistanceField(g, -0.3f, 0.25f, queue);
    EXPECT_EQ(at(g, 0, 0), 0);

    // No grid: nothing to do.
    NavGrid none;
    fillDistanceField(none, 0.0f, 0.0f, queue);
    EXPECT_TRUE(none.distance.empty());
}

TEST_F(PlayerQueries, TheFrameRebuildsTheFieldFromThePlayersCell) {
    NavGrid& g = world->scenario.navGrid;
    g = gridOf({"....", "....", "...."});
    g.originX = P.x - 1.25f;
    g.originZ = P.z - 0.75f;
    g.builtForLayout = world->terrain.layoutVersion;
    g.refreshTimer = 0.0f;
    run(1);
    EXPECT_EQ(at(g, 2, 1), 0);
    EXPECT_EQ(at(g, 0, 0), 3);
}
