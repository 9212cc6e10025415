// Spray paint: the cell keys and the palette, tiles and their mixing, drips,
// the ring of 60,000 instances, the can's shake and rays through openings.
#include <algorithm>
#include <cmath>
#include <set>

#include "player_test_support.h"
#include "weapons/SprayPaint.h"

// Pins the layout of the cell key: bit 0 is set, the next three bits hold the face, and the rest
// tells the cells apart. Along the face's axis a cell is 5 cm deep, across it 2 cm wide.
TEST(SprayCells, KeysSeparateFacesNeighboursAndSignsAndJoinPointsOfOneCell) {
    const glm::vec3 faces[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Each point leaves the first one's cell on every axis it differs on, whatever the face.
    const glm::vec3 points[] = {{0.005f, 0.005f, 0.005f}, {-0.06f, 0.005f, 0.005f}, {0.005f, -0.06f, 0.005f},
                                {0.005f, 0.005f, -0.06f}, {0.07f, 0.07f, 0.07f},     {-123.45f, -7.77f, -0.01f}};
    std::set<uint64_t> keys;
    for (const glm::vec3& n : faces)
        for (const glm::vec3& p : points) {
            const uint64_t key = paintCellKey(p, n);
            // With this bit set a key can never be 0.
            EXPECT_EQ(key & 1u, 1u) << "bit 0 always set";
            const PaintFace f = paintFace(n);
            // Three bits are enough for twice the axis plus the sign. Axis y, for instance, gives
            // 2 plus the sign.
            EXPECT_EQ((key >> 1) & 7u, uint64_t(2 * f.axis + f.sign));
            keys.insert(key);
        }
    // Two points differ only along a face's own axis within its 5 cm slab: same key.
    EXPECT_EQ(paintCellKey({0.005f, 0.01f, 0.005f}, {0, 1, 0}), paintCellKey({0.006f, 0.03f, 0.015f}, {0, 1, 0}));
    // Neighbours: the next 5 cm slab along the face's axis, the next 2 cm cell across it.
    EXPECT_NE(paintCellKey({0.0f, 0.0f, 0.0f}, {1, 0, 0}), paintCellKey({0.05f, 0.0f, 0.0f}, {1, 0, 0}));
    // 0.005 lies in the cell from 0 to 0.02 and 0.025 in the next one, while y and z stay the
    // same.
    EXPECT_NE(paintCellKey({0.005f, 0.0f, 0.005f}, {0, 1, 0}), paintCellKey({0.025f, 0.0f, 0.005f}, {0, 1, 0}));
    // Rounding toward zero would put -0.005 and 0.005 both in cell 0. Rounding down puts the first
    // in cell -1, so no cell is twice as wide around the origin.
    EXPECT_NE(paintCellKey({-0.005f, 0.0f, 0.005f}, {0, 1, 0}), paintCellKey({0.005f, 0.0f, 0.005f}, {0, 1, 0}))
        << "either side of zero";
    // Six faces times six points, with no two keys alike. A set drops duplicates, so a single
    // collision would make the size smaller.
    EXPECT_EQ(keys.size(), 36u);
    EXPECT_EQ(paintFace({0.6f, 0.6f, 0.1f}).axis, 0) << "ties go to x";
    EXPECT_EQ(paintFace({0.1f, -0.6f, 0.6f}).axis, 1) << "then y";
}

// The index is taken modulo 11 and brought into 0 to 10. In C++ the remainder of a negative number
// is negative, so -12 leaves -1, which has to become 10; 23 leaves 1.
TEST(SprayCells, ThePaletteWrapsBothWays) {
    const struct {
        int index;
        int entry;
    } rows[] = {{-1, 10}, {11, 0}, {0, 0}, {10, 10}, {-12, 10}, {23, 1}};
    for (const auto& row : rows) EXPECT_EQ(sprayColor(row.index), sprayColor(row.entry)) << row.index;
    EXPECT_EQ(sprayColor(0), glm::vec3(0.86f, 0.08f, 0.07f));
    EXPECT_EQ(sprayColor(10), glm::vec3(0.06f, 0.06f, 0.07f));
}

namespace {

// Fixture that paints through sprayTerrain with a point and a normal given directly, so no ray or
// real surface is involved. Passing the identical point each time keeps repeated sprays in one
// cell.
class SprayWorld : public PlayerWorld {
protected:
    void sprayWall(int times, const glm::vec3& colour = glm::vec3(1.0f, 0.0f, 0.0f)) {
        for (int i = 0; i < times; ++i) world->sprayTerrain(wall, glm::vec3(0.0f, 0.0f, 1.0f), colour);
    }
    void sprayFloor(int times) {
        for (int i = 0; i < times; ++i) world->sprayTerrain(floor, glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    }
    // The two points lie on surfaces with different normals, +z for the wall and +y for the floor,
    // so they make two separate cells.
    glm::vec3 wall{0.31f, 1.2f, -2.0f};
    glm::vec3 floor{0.31f, 0.0f, -2.0f};
};

}  // namespace

TEST_F(SprayWorld, ACellSprayedAgainMovesFortyFivePercentTowardTheNewColour) {
    sprayWall(1, glm::vec3(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(world->sprayCells(), 1);
    const glm::vec3 first(world->spray.instances[0].color);
    // The first spray is not exact: the tile's colour is the can's colour times a brightness that
    // varies from 0.94 to 1.04.
    EXPECT_GE(first.r, 0.94f - 1e-5f);
    EXPECT_LE(first.r, 1.04f + 1e-5f);
    sprayWall(1, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(world->sprayCells(), 1) << "one tile per cell";
    const glm::vec3 mixed(world->spray.instances[0].color);
    // The new colour has no red, so what remains is 0.55 of the old red. It is compared with the
    // value read from the tile, because the first spray's brightness is not known in advance.
    EXPECT_NEAR(mixed.r, 0.55f * first.r, 1e-5f);
    // The old tile had no blue, so blue is 0.45 of the new colour with its own brightness, from
    // 0.423 to 0.468.
    EXPECT_GE(mixed.b, 0.45f * 0.94f - 1e-5f);
    EXPECT_LE(mixed.b, 0.45f * 1.04f + 1e-5f);
    EXPECT_TRUE(world->spray.dirty);
}

TEST_F(SprayWorld, FloorsNeverDripAndAWallCellDripsAtMostOnceInTenSprays) {
    sprayFloor(200);
    EXPECT_EQ(world->sprayDrips(), 0);
    EXPECT_EQ(world->spray.instances.size(), 1u);
    // The first spray creates the cell and the next 200 repaint it. At one chance in ten sprays
    // that makes at most 20 drips, and all twenty chances fail only about once in 150,000 runs.
    sprayWall(1 + 200);
    EXPECT_LE(world->sprayDrips(), 20);
    EXPECT_GE(world->sprayDrips(), 1) << "0.45 a chance, twenty chances";
    // A drip takes an instance of its own beside the two tiles, but gets no entry among the cells.
    EXPECT_EQ(world->spray.instances.size(), 2u + size_t(world->sprayDrips()));
    EXPECT_EQ(world->sprayCells(), 2) << "drips are not cells";
}

TEST_F(SprayWorld, TheInstanceAfterTheLastReusesTheOldestSlotAndFreesItsCell) {
    // Lays the spots out in rows of 300, each in the middle of its own 2 cm cell. Spot 300 starts
    // the second row at x 0.01, z 0.03, and the 60,000 spots fill 200 rows.
    const auto spot = [](int i) { return glm::vec3(float(i % 300) * 0.02f + 0.01f, 0.0f, float(i / 300) * 0.02f + 0.01f); };
    for (int i = 0; i < kPaintInstanceLimit; ++i) world->sprayTerrain(spot(i), glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.5f));
    ASSERT_EQ(world->spray.instances.size(), size_t(kPaintInstanceLimit));
    ASSERT_EQ(world->sprayCells(), kPaintInstanceLimit);
    // This spot starts row 201 and needs a new cell, but the buffer is full. It takes slot 0, and
    // the ring moves on to 1 as the next slot to be reused.
    world->sprayTerrain(spot(kPaintInstanceLimit), glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.5f));
    EXPECT_EQ(world->spray.instances.size(), size_t(kPaintInstanceLimit));
    EXPECT_EQ(world->spray.ring, 1);
    EXPECT_EQ(world->sprayCells(), kPaintInstanceLimit) << "the oldest cell was freed";
    // Had the old key stayed, spraying spot 0 again would recolour slot 0, which now shows a
    // different place.
    EXPECT_EQ(world->spray.cells.count(paintCellKey(spot(0), glm::vec3(0.0f, 1.0f, 0.0f))), 0u);
    world->sprayTerrain(spot(0), glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.5f));
    // The map holds each cell's instance index. Spot 0 now gets slot 1, which in turn pushes out
    // the second oldest tile.
    EXPECT_EQ(world->spray.cells.at(paintCellKey(spot(0), glm::vec3(0.0f, 1.0f, 0.0f))), 1) << "painted anew";
}

TEST_F(SprayWorld, NoPaintInTheFirstThreeTenthsOfASecondAfterAShake) {
    world->weapons.weaponId = 26;
    PlayerInput in;
    in.fireHeld = true;
    int frames = 0;
    // The limit of 60 frames ends the loop if the can never starts; the upper bound below then
    // fails.
    while (!world->spraying() && frames < 60) {
        world->updateSprayPaint(kFrame, in);
        ++frames;
    }
    EXPECT_GE(float(frames) * kFrame, 0.3f);
    EXPECT_LE(float(frames) * kFrame, 0.3f + 2.0f * kFrame);
    PlayerInput next = in;
    // Fire stays held in this frame, so only the new shake that comes with the colour change can
    // stop the paint.
    next.aimPressed = true;
    world->updateSprayPaint(kFrame, next);
    EXPECT_EQ(world->sprayColorIndex(), 1);
    EXPECT_FALSE(world->spraying()) << "the colour change shakes the can again";
}

TEST_F(SprayWorld, PaintRaysPassThroughDoorOpeningsToWhatLiesBehind) {
    const glm::vec3 eye = world->eyePosition();
    // The near wall fills 0.95 to 1.05 m ahead, and each opening below runs from 0.9 to 1.1 m, so
    // it covers the whole thickness of the wall.
    staticBox(eye + glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(1.0f, 1.0f, 0.05f));  // a wall with a doorway
    staticBox(eye + glm::vec3(0.0f, 0.0f, -2.5f), glm::vec3(1.0f, 1.0f, 0.05f));  // the room's far wall
    // Doorways and windows, in walls along x (flagged) and along z alike.
    const struct {
        const char* name;
        bool window;
        uint8_t spansX;
    } rows[] = {{"a door along z", false, 0}, {"a door along x", false, 1}, {"a window along x", true, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Tiles of the previous row would otherwise satisfy the checks even if no ray got through
        // now.
        world->resetSprayPaint();
        OpeningBox hole;
        hole.min = eye + glm::vec3(-0.3f, -0.5f, -1.1f);
        hole.max = eye + glm::vec3(0.3f, 0.5f, -0.9f);
        hole.spansX = row.spansX;
        (row.window ? world->indoor.roomLayout.windows : world->indoor.roomLayout.doors).push_back(hole);
        // The far wall is beyond 1.3 m, where some paint is lost, so twenty shots are made to get
        // at least one tile there.
        for (int i = 0; i < 20; ++i) world->sprayShot(eye, glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(1.0f), 1.3f + 1.9f);
        ASSERT_GE(world->sprayCells(), 1);
        for (const ModelInstance& tile : world->spray.instances)
            EXPECT_NEAR(tile.model[3].z, eye.z - 2.45f + 0.0026f, 0.03f) << "on the far wall, not in the opening";
        // An opening left in the layout would let the next row's rays through and hide a failure
        // of its own kind.
        world->indoor.roomLayout.doors.clear();
        world->indoor.roomLayout.windows.clear();
    }
}

TEST_F(SprayWorld, TheCanInTheHandTremblesWithTheHissButStaysInItsSprayingPose) {
    world->setWeaponId(26);
    PlayerInput in;
    in.fireHeld = true;
    // A second for the draw to settle, the can's shake to end and the spraying
    // pose to come in; then the hiss alone moves the sway.
    for (int i = 0; i < 60; ++i) world->update(kFrame, in);
    ASSERT_TRUE(world->spraying());
    // The shake's clock counts up from the last shake.
    ASSERT_GE(world->spray.shakeTime, 0.5f);  // the shake's dip is over
    float moved = 0.0f, furthest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        world->update(kFrame, in);
        moved = std::max(moved, glm::length(world->sway.recoilOffset));
        // The can's grip in camera space against the spraying pose plus 0.4 of
        // the sway: only the pose's own 1.2 mm sines remain.
        const glm::mat4 view = world->cameraTransform();
        const glm::vec3 grip = world->weaponView.weaponGrip[26];
        // The grip goes from the can's own space to the world by the held item's transform, and
        // then to camera space by the view.
        const glm::vec3 hand(view * world->heldItemTransform(view) * glm::vec4(grip, 1.0f));
        const glm::vec3 pose(0.2f - 0.025f, -0.2f + 0.035f, -0.42f - 0.08f);
        furthest = std::max(furthest, glm::length(hand - pose - 0.4f * world->sway.recoilOffset));
    }
    EXPECT_GT(moved, 2e-4f) << "the hiss shakes the sway's spring";
    EXPECT_LT(moved, 0.01f) << "a tremble, not a swing";
    // Two sines of 1.2 mm on separate axes can add up to 1.2 times the square root of 2, about 1.7
    // mm; the last term is slack.
    EXPECT_LE(furthest, 0.0012f * std::sqrt(2.0f) + 1e-4f);
}

// Paint always lands within 1.3 m, thins out beyond and never reaches past 3.2 m.
TEST_F(SprayWorld, TheSprayThinsOutBeyondOnePointThreeMetresAndStopsAtThreePointTwo) {
    struct Case {
        float distance;
        int fewest, most;  // of 20 rays fanned over the wall
    };
    // The rays part by 3 cm for each metre of distance, so even at 1 m each falls in its own 2 cm
    // cell and cells can be counted as rays. At 3 m the outermost ray is 3.13 m long, still within
    // 3.2, so missing paint there comes from the thinning.
    const Case cases[] = {{1.0f, 20, 20}, {3.0f, 1, 19}, {3.5f, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        world->resetSprayPaint();
        const glm::vec3 eye = world->eyePosition();
        // The centre lies 5 cm beyond the distance and the box is 5 cm thick to each side, so its
        // front face is exactly at the distance.
        const BodyId wall = staticBox(eye + glm::vec3(0.0f, 0.0f, -c.distance - 0.05f), glm::vec3(3.0f, 2.0f, 0.05f));
        for (int i = 0; i < 20; ++i)
            world->sprayShot(eye, glm::normalize(glm::vec3(0.03f * float(i - 10), 0.0f, -1.0f)), glm::vec3(1.0f), 3.2f);
        EXPECT_GE(world->sprayCells(), c.fewest);
        EXPECT_LE(world->sprayCells(), c.most);
        // A nearer wall left standing would catch the rays meant for the next, farther one.
        world->physics.removeBody(wall);
    }
}
