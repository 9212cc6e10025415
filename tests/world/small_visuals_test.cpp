// The small visuals as pure geometry (boxes along directions, the kicking leg, the
// harpoon line, the flies, railgun and laser beams) and the frame instances the
// headless World builds from its state (lamps and switches, mines, light bars,
// grenades), with the railgun beams' aging in the frame update.
#include <cmath>
#include <memory>
#include <vector>

#include "world/SmallVisuals.h"
#include "world/world_test_support.h"

namespace {

// NaN and infinity both fail here. They are what a frame built from a zero-length cross product or
// direction would contain.
bool finiteMatrix(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

// Columns 0 to 2 are the box's axes scaled by its size, and column 3 is its position, so lengths
// and centres can be read straight off the matrix.
glm::vec3 column(const glm::mat4& m, int c) { return glm::vec3(m[c]); }

// Compared exactly with the built colours. Both indicators have the same alpha, so red and green
// are told apart by the first three components.
const glm::vec4 kRedIndicator(1.0f, 0.2f, 0.1f, 3.0f);
const glm::vec4 kGreenIndicator(0.2f, 1.0f, 0.3f, 3.0f);

}  // namespace

TEST(SmallVisualGeometry, ABoxAlongAnyDirectionGetsAValidFrame) {
    // Straight up, straight down and nearly up are the hard directions: a frame built with a fixed
    // up vector collapses there, because the cross product goes to zero.
    for (const glm::vec3 d : {glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), glm::vec3(1, 0, 0), glm::normalize(glm::vec3(0.1f, 0.95f, 0.2f)),
                              glm::normalize(glm::vec3(1, 1, 1))}) {
        const glm::mat4 m = boxAlong({1.0f, 2.0f, 3.0f}, d, 0.1f, 2.0f);
        ASSERT_TRUE(finiteMatrix(m));
        EXPECT_NEAR(glm::length(column(m, 0)), 0.1f, 1e-5f);
        EXPECT_NEAR(glm::length(column(m, 1)), 0.1f, 1e-5f);
        EXPECT_NEAR(glm::dot(column(m, 2), d), 2.0f, 1e-5f);  // the length lies along d
        EXPECT_NEAR(glm::dot(column(m, 0), column(m, 1)), 0.0f, 1e-6f);
        EXPECT_NEAR(glm::dot(column(m, 0), d), 0.0f, 1e-6f);
        // The size of the determinant should be about 0.1 x 0.1 x 2 = 0.02, so a flattened box
        // fails. The sign is left open, which allows a mirrored frame.
        EXPECT_GT(std::fabs(glm::determinant(m)), 1e-5f);
        EXPECT_EQ(glm::vec3(m[3]), glm::vec3(1.0f, 2.0f, 3.0f));
    }
}

// A line box spans its segment with a square section of its width, whatever the
// direction (straight up included), keeps its colour, and a segment under a
// millimetre adds nothing.
TEST(SmallVisualGeometry, ALineBoxSpansItsSegmentWithASquareSection) {
    std::vector<ModelInstance> boxes;
    // No length at all, then half a millimetre: both are dropped. The 2 mm segment after them is
    // kept, which puts the limit between the two.
    addLineBox(boxes, glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(1.0f, 2.0f, 3.0f), 0.2f, glm::vec4(1.0f));
    addLineBox(boxes, glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(1.0f, 2.0005f, 3.0f), 0.2f, glm::vec4(1.0f));
    EXPECT_TRUE(boxes.empty());
    addLineBox(boxes, glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(1.0f, 2.002f, 3.0f), 0.2f, glm::vec4(1.0f));
    EXPECT_EQ(boxes.size(), 1u);
    const glm::vec3 directions[] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0.3f, -0.9f, 0.2f}, {-2, 0.5f, 4}};
    for (const glm::vec3& dir : directions) {
        SCOPED_TRACE(testing::Message() << dir.x << " " << dir.y << " " << dir.z);
        boxes.clear();
        const glm::vec3 a(2.0f, 5.0f, -1.0f);
        // The directions are not unit vectors, so they are normalised here to make each segment 3
        // m long.
        const glm::vec3 b = a + 3.0f * glm::normalize(dir);
        const float width = 0.16f;
        addLineBox(boxes, a, b, width, glm::vec4(1.0f, 0.75f, 0.35f, 3.0f));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].color, glm::vec4(1.0f, 0.75f, 0.35f, 3.0f));
        const glm::mat4& m = boxes[0].model;
        EXPECT_TRUE(finiteMatrix(m));
        // One column is the whole segment; the two others are the section's sides.
        const glm::vec3 d = glm::normalize(b - a);
        // The test does not assume which column carries the length. A column whose projection on
        // the segment is 3 m, in either sense, is the long one; a side is only 0.16 m long and
        // cannot be mistaken for it.
        int along = 0;
        std::vector<glm::vec3> sides;
        for (int c = 0; c < 3; ++c) {
            const glm::vec3 v = column(m, c);
            if (std::abs(std::abs(glm::dot(v, d)) - 3.0f) < 1e-3f) {
                along += 1;
            } else {
                sides.push_back(v);
                EXPECT_NEAR(glm::length(v), width, 1e-4f);
                EXPECT_NEAR(glm::dot(v, d), 0.0f, 1e-4f);
            }
        }
        EXPECT_EQ(along, 1);
        ASSERT_EQ(sides.size(), 2u);
        // Together with the equal widths checked above, the right angle between the sides makes
        // the section a square.
        EXPECT_NEAR(glm::dot(sides[0], sides[1]), 0.0f, 1e-4f);
        const glm::vec3 centre(m[3]);
        EXPECT_NEAR(glm::length(centre - 0.5f * (a + b)), 0.0f, 1e-4f);
    }
}

TEST(SmallVisualGeometry, TheShortestArcTurnsPlusZOntoEveryDirectionEvenTheOpposite) {
    // For -z the cross product with +z is zero and gives no axis to turn about, so the half turn
    // needs an axis of its own.
    for (const glm::vec3 d : {glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0), glm::normalize(glm::vec3(-1, 2, 0.5f))}) {
        const glm::vec3 turned = rotationBetween(glm::vec3(0, 0, 1), d) * glm::vec3(0, 0, 1);
        EXPECT_NEAR(glm::length(turned - d), 0.0f, 1e-5f);
    }
}

TEST(SmallVisualGeometry, TheKickingLegAtPointOneSecondsReachesBetweenTheSecondKeyframesWithBonesOf62cm) {
    const KickLegPose pose = kickLegPose(0.1f);
    // 0.1 s gives phase 0.2, so a whole kick lasts 0.5 s.
    EXPECT_FLOAT_EQ(pose.phase, 0.2f);
    EXPECT_EQ(pose.segment, 1);
    // Between (0.16, -0.72, -0.3) and (0.12, -0.46, -1.08), strictly.
    EXPECT_GT(pose.target.y, -0.72f);
    // The bounds are strict but name no exact point, so the easing between the two keyframes can
    // change without breaking the test.
    EXPECT_LT(pose.target.y, -0.46f);
    EXPECT_LT(pose.target.z, -0.3f);
    EXPECT_GT(pose.target.z, -1.08f);
    // Thigh and shin keep their length whatever the target is; the knee is placed to suit, so the
    // leg bends and does not stretch.
    EXPECT_NEAR(glm::length(pose.knee - pose.hip), 0.62f, 1e-4f);
    EXPECT_NEAR(glm::length(pose.foot - pose.knee), 0.62f, 1e-4f);
    EXPECT_LT(pose.knee.z, pose.hip.z);  // the knee bends forward
    EXPECT_TRUE(finiteMatrix(pose.thigh) && finiteMatrix(pose.shin) && finiteMatrix(pose.footMesh));
    // The thigh mesh is stretched to its bone: 0.62 m over the model's 0.336 m.
    EXPECT_NEAR(glm::length(column(pose.thigh, 1)), 0.62f / 0.336f, 1e-3f);
}

TEST(SmallVisualGeometry, TheKickFollowsItsKeyframesAndEndsAtRest) {
    struct Case {
        float k;
        int segment;
        glm::vec3 target;
    };
    // A time that falls on a keyframe belongs to the segment starting there: 0.06 s is already
    // segment 1. The last keyframe has the same target as the first, so the leg ends where it
    // began.
    for (const Case c : {Case{0.0f, 0, {0.16f, -1.25f, 0.05f}}, Case{0.06f, 1, {0.16f, -0.72f, -0.3f}},
                         Case{0.2f, 2, {0.12f, -0.46f, -1.08f}}, Case{0.5f, 3, {0.16f, -1.25f, 0.05f}}}) {
        const KickLegPose pose = kickLegPose(c.k);
        EXPECT_EQ(pose.segment, c.segment) << c.k;
        EXPECT_NEAR(glm::length(pose.target - c.target), 0.0f, 1e-5f) << c.k;
    }
    // Out of reach the leg stretches straight: the foot stops short of the target.
    const KickLegPose out = kickLegPose(0.2f);
    // 1.24 m is both bones laid end to end, 2 x 0.62, so the foot can never be farther from the
    // hip than that.
    EXPECT_LT(glm::length(out.foot - out.hip), 1.24f);
}

TEST(SmallVisualGeometry, AHarpoonLineHasAtMost200BeadsSaggingInTheMiddle) {
    struct Case {
        float length;
        int beads;
    };
    // 84 beads over 10 m is about one every 12 cm. At that spacing 30 m would need 250, so the cap
    // of 200 applies, and even a line of no length keeps one bead.
    for (const Case c : {Case{30.0f, 200}, Case{10.0f, 84}, Case{0.05f, 1}, Case{0.0f, 1}}) {
        EXPECT_EQ(harpoonBeadCount(c.length), c.beads) << c.length;
    }
    std::vector<glm::vec3> beads;
    harpoonBeads({0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, -10.0f}, false, beads);
    ASSERT_EQ(beads.size(), 84u);
    EXPECT_NEAR(beads[42].y, 2.0f - 0.2f, 0.01f);  // sag min(0.02 x 10, 0.4) at the middle
    // The same vector is passed again and must be refilled, not appended to, or bead 42 would
    // still show the sag of the first call.
    harpoonBeads({0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, -10.0f}, true, beads);
    EXPECT_NEAR(beads[42].y, 2.0f - 0.06f, 0.01f);  // a third of it, hooked
}

TEST(SmallVisualGeometry, ACorpseGetsFliesFromFifteenSecondsWithin35Metres) {
    struct Case {
        float since, distance;
        int flies;
    };
    // The swarm grows evenly from 6 flies at 15 s to 20 at 35 s: at 25 s it is halfway, 6 + 14 / 2
    // = 13. It then stays at 20. A distance of exactly 35 m still counts, and a negative time
    // gives none.
    const Case cases[] = {{14.9f, 1.0f, 0}, {15.0f, 1.0f, 6}, {25.0f, 1.0f, 13}, {35.0f, 1.0f, 20}, {300.0f, 1.0f, 20},
                          {40.0f, 35.0f, 20}, {40.0f, 35.1f, 0}, {-1.0f, 1.0f, 0}};
    for (const Case c : cases) EXPECT_EQ(corpseFlyCount(c.since, c.distance), c.flies) << c.since << " " << c.distance;
    // Flies stay close above the body, and two people's swarms differ.
    const glm::vec3 body(3.0f, 0.2f, -4.0f);
    // 20 is the largest swarm, so these are all the indices a corpse can use.
    for (int i = 0; i < 20; ++i) {
        const glm::vec3 fly = flyPosition(body, i, 41.3f, 0.7f);
        EXPECT_LT(glm::length(glm::vec2(fly.x - body.x, fly.z - body.z)), 0.8f);
        EXPECT_GE(fly.y, body.y + 0.15f);
        EXPECT_LE(fly.y, body.y + 0.45f);
    }
    // Body, index and time are the same in both calls; only the last argument differs, so it alone
    // has to move the fly.
    EXPECT_NE(flyPosition(body, 3, 41.3f, 0.7f), flyPosition(body, 3, 41.3f, 2.9f));
}

TEST(SmallVisualGeometry, RailgunAndLaserBeams) {
    ModelInstance boxes[2];
    // The result is the number of boxes written. A beam of 5 mm writes none, so the array must not
    // be read after such a call.
    EXPECT_EQ(railgunBeamBoxes({0, 0, 0}, {0, 0, 0.005f}, 0.7f, boxes), 0);
    ASSERT_EQ(railgunBeamBoxes({0, 1, 0}, {0, 1, -10}, 0.35f, boxes), 2);
    EXPECT_NEAR(glm::length(column(boxes[0].model, 2)), 10.0f, 1e-4f);
    // At a life of 0.35 the widths are taken at half strength: the core is 0.5 x 0.018 + 0.004 =
    // 0.013 m and the box around it 0.5 x 0.05 = 0.025 m.
    EXPECT_NEAR(glm::length(column(boxes[0].model, 0)), 0.5f * 0.018f + 0.004f, 1e-6f);
    EXPECT_NEAR(glm::length(column(boxes[1].model, 0)), 0.5f * 0.05f, 1e-6f);
    EXPECT_EQ(boxes[0].color, glm::vec4(1, 1, 1, 3));
    EXPECT_EQ(glm::vec3(boxes[0].model[3]), glm::vec3(0, 1, -5));

    laserBeamBoxes({0, 1, 0}, {0, 0, -1}, 8.0f, glm::vec4(1, 0, 0, 3), boxes);
    // The first box is centred halfway along the 8 m beam. The second sits at its end, drawn back
    // 1 cm to 7.99 m.
    EXPECT_NEAR(glm::length(glm::vec3(boxes[0].model[3]) - glm::vec3(0, 1, -4)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(glm::vec3(boxes[1].model[3]) - glm::vec3(0, 1, -7.99f)), 0.0f, 1e-5f);
}

TEST(SmallVisualGeometry, TheHeldItemDipsDuringTheFirstHalfOfAKick) {
    const glm::mat4 view(1.0f);  // camera at the origin looking along -z
    const glm::vec3 half(0.02f, 0.05f, 0.3f);
    // A negative second argument means no kick is running, which gives the resting place to
    // compare with.
    const glm::vec3 rest = glm::vec3(hipItemTransform(view, -1.0f, half, 0.0f)[3]);
    EXPECT_NEAR(glm::length(rest - glm::vec3(0.19f, -0.17f, -0.6f)), 0.0f, 1e-5f);
    const glm::vec3 low = glm::vec3(hipItemTransform(view, 0.25f, half, 0.0f)[3]);
    // At 0.25 the item is 12 cm below its rest, and at 0.5 it must be back, so no jump shows when
    // the dip ends.
    EXPECT_NEAR(rest.y - low.y, 0.12f, 1e-5f);
    const glm::vec3 back = glm::vec3(hipItemTransform(view, 0.5f, half, 0.0f)[3]);
    EXPECT_NEAR(back.y, rest.y, 1e-5f);
}

// ---------------------------------------------------------------------------
// Frame instances of the headless World
// ---------------------------------------------------------------------------
using FrameInstances = HeadlessWorld;

namespace {

// The indicator of the first switch: the second box after the plate.
glm::vec4 indicatorColour(const World& world) {
    std::vector<ModelInstance> boxes;
    world.fillSmallVisualInstances(boxes);
    // Written as i + 1 < size, so an empty list does not wrap around and the box after a match
    // always exists.
    for (size_t i = 0; i + 1 < boxes.size(); ++i) {
        if (boxes[i].color == glm::vec4(0.85f, 0.85f, 0.8f, 1.0f)) return boxes[i + 1].color;
    }
    // No real colour is negative, so a switch that was not drawn fails the comparison instead of
    // passing as red or green.
    return glm::vec4(-1.0f);
}

}  // namespace

TEST_F(FrameInstances, ASwitchShowsGreenOnlyWhileALampOfItsRoomIsLit) {
    auto plate = std::make_unique<LightSwitch>();
    plate->pos = {1.0f, 1.2f, 2.0f};
    plate->normal = {0.0f, 0.0f, 1.0f};
    plate->room = 3;
    world->indoor.lightSwitches.push_back(std::move(plate));
    EXPECT_EQ(indicatorColour(*world), kRedIndicator);  // no lamps on the map

    struct Case {
        const char* what;
        int room;
        bool on, broken;
        glm::vec4 colour;
    };
    // Green needs three things at once: the lamp is in the switch's room, it is on, and it is not
    // broken. Each red case breaks one of them.
    const Case cases[] = {{"its lamp lit", 3, true, false, kGreenIndicator},
                          {"its lamp off", 3, false, false, kRedIndicator},
                          {"its lamp lit but broken", 3, true, true, kRedIndicator},
                          {"another room's lamp lit", 4, true, false, kRedIndicator}};
    for (const Case& c : cases) {
        // Each case has exactly one lamp; one left over from the first case would keep the
        // indicator green.
        world->indoor.roomLights.clear();
        auto lamp = std::make_unique<RoomLight>();
        lamp->room = c.room;
        lamp->on = c.on;
        lamp->broken = c.broken;
        world->indoor.roomLights.push_back(std::move(lamp));
        EXPECT_EQ(indicatorColour(*world), c.colour) << c.what;
    }
    // The plate is thin along the wall's normal.
    std::vector<ModelInstance> boxes;
    world->fillSmallVisualInstances(boxes);
    // The wall's normal is +z, so the thin side of 4 cm must lie on z. The last case's lamp is
    // still on the map, and the plate is expected as box 1.
    EXPECT_FLOAT_EQ(boxes[1].model[2][2], 0.04f);
    EXPECT_FLOAT_EQ(boxes[1].model[0][0], 0.12f);
    EXPECT_FLOAT_EQ(boxes[1].model[1][1], 0.18f);
    world->indoor.roomLights.clear();
    world->indoor.lightSwitches.clear();
}

TEST_F(FrameInstances, AnArmedMineBlinksAndAPoliceCarFlashes) {
    VoxelObject& mine = addBoxObject({2.0f, 0.5f, 2.0f});
    mine.proximityMine = true;
    mine.explosive = true;
    struct Case {
        float age, clock;
        size_t boxes;
    };
    // At an age of 1 s the mine is not armed yet and shows nothing. At 2 s the light follows the
    // world clock: on at 0.1, off at 0.5 and on again at 0.9.
    for (const Case c : {Case{1.0f, 0.1f, 0}, Case{2.0f, 0.1f, 1}, Case{2.0f, 0.5f, 0}, Case{2.0f, 0.9f, 1}}) {
        mine.age = c.age;
        // The clock is set by hand and no frame is run, so the boxes depend on these two values
        // alone.
        world->time.clock = c.clock;
        std::vector<ModelInstance> boxes;
        world->fillSmallVisualInstances(boxes);
        EXPECT_EQ(boxes.size(), c.boxes) << c.age << " " << c.clock;
    }
    // Back below the arming age, so the mine adds no box to the counts for the police car.
    mine.age = 0.0f;

    auto car = std::make_unique<World::Vehicle>();
    BodySpec spec;
    spec.halfExtents = glm::vec3(1.0f, 0.7f, 2.0f);
    spec.position = {5.0f, 0.8f, 5.0f};
    car->bodyId = world->physics.createBody(spec);
    car->police = true;
    world->vehicles.push_back(std::move(car));
    // One time on each side of 0.25 s, where the two lights change over. Both boxes are drawn each
    // time; the bright one has alpha 3 and the other 1.
    for (const float clock : {0.1f, 0.3f}) {
        world->time.clock = clock;
        std::vector<ModelInstance> boxes;
        world->fillSmallVisualInstances(boxes);
        ASSERT_EQ(boxes.size(), 2u);
        const bool firstLit = clock < 0.25f;
        EXPECT_EQ(boxes[0].color.a, firstLit ? 3.0f : 1.0f);
        EXPECT_EQ(boxes[1].color.a, firstLit ? 1.0f : 3.0f);
    }
    world->vehicles.back()->destroyed = true;
    std::vector<ModelInstance> none;
    world->fillSmallVisualInstances(none);
    EXPECT_TRUE(none.empty());
    // The body goes first, because its id is read through the vehicle that the next line destroys.
    world->physics.removeBody(world->vehicles.back()->bodyId);
    world->vehicles.clear();
}

TEST_F(FrameInstances, GrenadesAndLauncherShellsAreBoxes) {
    auto grenade = std::make_unique<Grenade>();
    grenade->flashbang = true;
    world->weaponSide.liveGrenades.push_back(std::move(grenade));
    // The fields are position, velocity, kind and life, in that order.
    world->weaponSide.projectiles.push_back(Projectile{{0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, -38.0f}, ProjectileKind::LauncherGrenade, 0.0f});
    world->weaponSide.projectiles.push_back(Projectile{{0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, -38.0f}, ProjectileKind::Bolt, 0.0f});
    std::vector<ModelInstance> boxes;
    world->fillSmallVisualInstances(boxes);
    // Three things were added but only two boxes come back: the bolt gets none here.
    ASSERT_EQ(boxes.size(), 2u);
    // Grenades come before projectiles in the list, so box 0 is the flashbang and box 1 the
    // launcher's shell.
    EXPECT_EQ(boxes[0].color, glm::vec4(0.45f, 0.47f, 0.5f, 1.0f));
    EXPECT_NEAR(glm::length(column(boxes[1].model, 2)), 0.2f, 1e-6f);
    // Replaces the lists as a whole, so the grenade, which was made without a physics body, is
    // gone before anything steps it.
    world->weaponSide = WeaponSideLists{};
}

TEST_F(FrameInstances, ASpentRailgunBeamGoesInTheSameFrameAndATinyOneStaysUndrawn) {
    std::vector<RailBeam>& beams = world->weaponSide.railgunBeams;
    // Already spent, so the next frame must remove it. The third beam has 0.01 s left, less than a
    // frame, and must go in that same frame.
    beams.push_back(RailBeam{{0, 1, 0}, {0, 1, -20}, 0.0f});
    beams.push_back(RailBeam{{0, 1, 0}, {0, 1, 0.005f}, 0.5f});
    beams.push_back(RailBeam{{1, 1, 0}, {1, 1, -20}, 0.01f});
    run(1);
    ASSERT_EQ(beams.size(), 1u);
    // The survivor has aged by exactly one frame, so removing its neighbours neither skipped it
    // nor aged it twice.
    EXPECT_NEAR(beams[0].life, 0.5f - kFrame, 1e-6f);
    ModelInstance boxes[2];
    // Too short to draw, yet it stayed in the list: only its life removes a beam, not its length.
    EXPECT_EQ(railgunBeamBoxes(beams[0].from, beams[0].to, beams[0].life, boxes), 0);
    // With the frame already run this makes 31, just over the 0.5 s of life at a sixtieth of a
    // second each.
    run(30);
    EXPECT_TRUE(beams.empty());
}
