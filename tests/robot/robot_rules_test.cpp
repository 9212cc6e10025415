// The robot form's pure rules: names and skins, the help line, speeds, the
// body's turn, the limb solves, the car fold and the part model.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "robot/RobotRules.h"
#include "voxel/VoxelModel.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Both functions are called with the raw index, so each has to clamp on its own: -1 falls to skin
// 0, while 5 and 7 stop at 2, the last skin. A caller may pass an unchecked index to either one.
TEST(RobotRules, NamesAndSkinsClamp) {
    struct Case {
        int skin;
        const char* name;
        int clamped;
    };
    const Case cases[] = {{-1, "ULTRON", 0}, {0, "ULTRON", 0}, {1, "PRIME", 1}, {2, "SOMBRA", 2}, {5, "SOMBRA", 2}, {7, "SOMBRA", 2}};
    for (const Case& c : cases) {
        EXPECT_STREQ(robot::robotName(c.skin), c.name) << c.skin;
        EXPECT_EQ(robot::clampSkin(c.skin), c.clamped) << c.skin;
    }
    // Each skin paints its car differently.
    EXPECT_EQ(robot::robotSkin(0).paint, 6);
    EXPECT_EQ(robot::robotSkin(1).paint, 0);
    EXPECT_EQ(robot::robotSkin(2).paint, 3);
}

TEST(RobotRules, HelpLineFollowsWhatIsHeld) {
    // The unique_ptrs own the two people and are declared before the state, so they are destroyed
    // after it; the hands only get a Ref built from the raw pointer.
    auto a = std::make_unique<Person>();
    auto b = std::make_unique<Person>();
    RobotState s;
    // Most checks look for a fragment of the line, so the wording around it can change without
    // breaking the test. The state is built up step by step from here on, and each check relies on
    // what the earlier ones left set.
    EXPECT_NE(robot::helpText(s).find("[CLICK IZQ] pi"), std::string::npos);
    EXPECT_EQ(robot::grabState(s), 0);

    s.hands[0].active = true;
    s.hands[0].person = Ref<Person>(a.get());
    EXPECT_EQ(robot::grabState(s), 1);
    EXPECT_NE(robot::helpText(s).find("revolear"), std::string::npos);

    // The same person in both hands: the stretch line, not two people.
    s.hands[1].active = true;
    s.hands[1].person = Ref<Person>(a.get());
    EXPECT_EQ(robot::grabState(s), 2);
    EXPECT_FALSE(robot::holdsTwo(s));
    EXPECT_NE(robot::helpText(s).find("estirar hasta partirlo"), std::string::npos);
    // Both hands still hold the same person here; the flag alone switches the line from stretching
    // to throwing the halves.
    s.holdingHalves = true;
    EXPECT_NE(robot::helpText(s).find("tirar las mitades"), std::string::npos);

    s.hands[1].person = Ref<Person>(b.get());
    EXPECT_TRUE(robot::holdsTwo(s));
    EXPECT_NE(robot::helpText(s).find("chocarles las cabezas"), std::string::npos);

    // A loose body in the other hand counts as a second thing held.
    s.hands[1].person = Ref<Person>();
    // Hand 1 is still active although its person is now empty, and that is enough for holdsTwo. An
    // empty person in an active hand must not be read as an empty hand.
    EXPECT_TRUE(robot::holdsTwo(s));

    VoxelObject object;
    s.heldObject = Ref<VoxelObject>(&object);
    // Both hands are still active, which alone would give 2, so the held object has to take
    // precedence over them.
    EXPECT_EQ(robot::grabState(s), 3);
    EXPECT_EQ(robot::helpText(s), "[CLICK IZQ] tirar   [Q] soltar");

    VehicleRecord car;
    s.carForm = Ref<VehicleRecord>(&car);
    // The car form outranks the object that is still held. rfind with position 0 can only match at
    // the very start, so a result of 0 means the line begins with this text.
    EXPECT_EQ(robot::helpText(s).rfind("[V] transformarse en robot", 0), 0u);
}

TEST(RobotRules, WalkingSpeeds) {
    struct Case {
        int grab;
        bool sprint;
        RobotAction action;
        float dip;
        float speed;
    };
    // The slower speeds are fractions of the 4.3 walk: 0.8 with one hand full (3.44), 0.45 with
    // grab state 2 or 3 or during a pound or head crush (1.935), and 0.3 in a deep dip (1.29).
    // Sprint counts only with free hands: grab 1 with sprint still gives 3.44. A dip of 0.1 costs
    // nothing, one of 0.2 does.
    const Case cases[] = {
        {0, false, RobotAction::None, 0.0f, 4.3f},        {0, true, RobotAction::None, 0.0f, 8.5f},
        {1, true, RobotAction::None, 0.0f, 3.44f},        {2, true, RobotAction::None, 0.0f, 1.935f},
        {3, false, RobotAction::None, 0.0f, 1.935f},      {0, false, RobotAction::GroundPound, 0.0f, 1.935f},
        {1, false, RobotAction::CrushHead, 0.0f, 1.935f}, {0, false, RobotAction::None, 0.2f, 1.29f},
        {0, true, RobotAction::None, 0.1f, 8.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(robot::moveSpeed(c.grab, c.sprint, c.action, c.dip), c.speed, 1e-4f)
            << c.grab << " " << c.sprint << " " << int(c.action) << " " << c.dip;
}

TEST(RobotRules, BodyTurnsTowardTheView) {
    const float dt = 1.0f / 60.0f;
    struct Case {
        float offset;
        float speed;
        bool busy;
        float rate;  // of the difference per second; 0 no turn
    };
    // Standing idle, the body ignores a 0.5 rad offset but follows one of 0.8, on either side.
    // Moving or being busy removes that dead zone and turns faster. For 0.8 at rate 5, one 1/60 s
    // step turns 0.8 * 5 / 60 = 0.067 rad.
    const Case cases[] = {{0.5f, 0.0f, false, 0.0f}, {0.8f, 0.0f, false, 5.0f}, {0.5f, 1.0f, false, 7.0f},
                          {0.3f, 0.0f, true, 12.0f}, {-0.8f, 0.0f, false, 5.0f}};
    for (const Case& c : cases) {
        const float heading = robot::turnHeading(1.0f, 1.0f + c.offset, c.speed, c.busy, dt);
        EXPECT_NEAR(heading - 1.0f, c.rate * dt * c.offset, 1e-5f) << c.offset << " " << c.speed << " " << c.busy;
    }
    // Across the back the short way round.
    const float h = robot::turnHeading(3.0f, -3.0f, 0.0f, true, dt);
    EXPECT_GT(h, 3.0f);
}

TEST(RobotRules, LegReachesAndIsPulledIn) {
    const glm::vec3 hip(0.0f, 1.1f, 0.0f);
    const glm::vec3 forward(0.0f, 0.0f, 1.0f);
    // Within reach: the foot lands on the target, thigh and shin keep their lengths,
    // the knee bends forward.
    const glm::vec3 near(0.03f, 0.2f, 0.1f);
    const robot::LegSolve a = robot::solveLeg(hip, near, forward);
    EXPECT_NEAR(glm::distance(a.foot, near), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(a.knee, hip), 0.52f, 1e-4f);
    EXPECT_NEAR(glm::distance(a.knee, a.foot), 0.50f, 1e-3f);
    // The straight hip-to-foot line passes z = 0.051 at the knee's height along it, and the bend
    // adds to that. A knee folded backward would land at a negative z.
    EXPECT_GT(a.knee.z, 0.05f);
    // Too far: pulled in to 1.019 m along the same line.
    const glm::vec3 far(0.0f, -0.6f, 0.0f);
    // The target is 1.7 m below the hip, while thigh and shin add up to 1.02. Stopping 1 mm short
    // of that keeps the leg from going fully straight; the foot ends at y = 1.1 - 1.019 = 0.081.
    const robot::LegSolve b = robot::solveLeg(hip, far, forward);
    EXPECT_NEAR(glm::distance(b.foot, hip), 1.019f, 1e-4f);
    EXPECT_NEAR(b.foot.x, 0.0f, 1e-5f);
}

TEST(RobotRules, ArmStretchesUpToItsLimit) {
    const glm::vec3 shoulder(0.0f, 1.5f, 0.0f);
    const glm::vec3 hint(0.0f, -1.0f, -0.2f);
    struct Case {
        float distance;
        float stretch;
    };
    // Up to 0.988 the arm keeps its length; beyond that it stretches by distance / 0.988 until the
    // cap. 1.1 gives 1.113 and reaches the target, while 1.5 would need 1.518 and is held at 1.18.
    const Case cases[] = {{0.6f, 1.0f}, {0.988f, 1.0f}, {1.1f, 1.1f / 0.988f}, {1.5f, 1.18f}};
    for (const Case& c : cases) {
        const glm::vec3 target = shoulder + glm::vec3(0.0f, 0.0f, c.distance);
        const robot::ArmSolve arm = robot::solveArm(shoulder, target, hint);
        EXPECT_NEAR(arm.stretch, c.stretch, 1e-4f) << c.distance;
        // Upper arm and forearm scale together, less a 1 mm margin against a straight elbow. At
        // the cap the reach is 0.99 * 1.18 - 0.001 = 1.167, so the hand stops short of a target at
        // 1.5.
        const float reach = (0.46f + 0.53f) * arm.stretch - 0.001f;
        EXPECT_NEAR(glm::distance(arm.end, shoulder), std::min(c.distance, reach), 1e-4f) << c.distance;
        EXPECT_NEAR(glm::distance(arm.elbow, shoulder), 0.46f * arm.stretch, 1e-3f) << c.distance;
        EXPECT_NEAR(glm::distance(arm.wrist, arm.end), 0.09f * arm.stretch, 1e-4f) << c.distance;
    }
}

TEST(RobotRules, LimbRotationPointsDownTheBone) {
    const glm::vec3 bone = glm::normalize(glm::vec3(0.3f, -1.0f, 0.4f));
    const glm::quat q = robot::limbRotation(bone, glm::vec3(0.0f, 0.0f, 1.0f));
    // Limbs are modelled hanging down, so the rotation has to carry -Y onto the bone. The next
    // check fixes the twist about it: the part's +Z front stays turned toward the reference.
    EXPECT_NEAR(glm::length(q * glm::vec3(0.0f, -1.0f, 0.0f) - bone), 0.0f, 1e-5f);
    EXPECT_GT((q * glm::vec3(0.0f, 0.0f, 1.0f)).z, 0.5f);
    // A bone along the reference still gives a proper rotation.
    const glm::quat r = robot::limbRotation(glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    // With bone and reference parallel there is no sideways direction to derive the twist from,
    // and normalising a zero vector would give NaN. EXPECT_NEAR fails on NaN, so this also catches
    // that case.
    EXPECT_NEAR(glm::length(r), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(r * glm::vec3(0.0f, -1.0f, 0.0f) - glm::vec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-5f);
}

TEST(RobotRules, FoldEndsInTheCarSlots) {
    std::array<glm::vec3, kRobotPartCount> pos{};
    std::array<glm::quat, kRobotPartCount> rot{};
    for (int i = 0; i < kRobotPartCount; ++i) {
        pos[size_t(i)] = glm::vec3(0.0f, 1.0f + 0.05f * float(i), 0.0f);
        rot[size_t(i)] = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    // applyFold changes its arrays in place, so the starting pose is kept for the later
    // comparisons.
    const auto before = pos;
    const glm::vec3 feet(5.0f, 2.0f, -3.0f);
    const float heading = 0.7f;

    auto p0 = pos;
    auto r0 = rot;
    robot::applyFold(p0, r0, feet, heading, 0.0f);
    // Exact equality is intended: at fold 0 the pose must come back untouched, not merely close.
    EXPECT_EQ(p0, before);

    robot::applyFold(pos, rot, feet, heading, 1.0f);
    const glm::quat turn = glm::angleAxis(heading, glm::vec3(0.0f, 1.0f, 0.0f));
    for (int i = 0; i < kRobotPartCount; ++i) {
        const robot::FoldSlot& slot = robot::foldTable()[size_t(i)];
        // Slots are given in the car's own frame: turned by the heading about Y, then placed
        // around a point 0.55 above the feet.
        const glm::vec3 expected = feet + glm::vec3(0.0f, 0.55f, 0.0f) + turn * slot.slot;
        EXPECT_NEAR(glm::distance(pos[size_t(i)], expected), 0.0f, 1e-4f) << i;
        // The order matters: the tip about X is applied first in the car's frame, then the heading
        // turns the result.
        const glm::quat q = turn * glm::angleAxis(slot.tip, glm::vec3(1.0f, 0.0f, 0.0f));
        // q and -q are the same rotation, so the dot product may be 1 or -1; only its size counts.
        EXPECT_NEAR(std::fabs(glm::dot(rot[size_t(i)], q)), 1.0f, 1e-4f) << i;
    }
    // The head moves first, the feet last.
    auto ph = before;
    auto rh = rot;
    robot::applyFold(ph, rh, feet, heading, 0.2f);
    EXPECT_NE(ph[RobotHead], before[RobotHead]);
    EXPECT_EQ(ph[RobotLeftFoot], before[RobotLeftFoot]);
}

TEST(RobotRules, GlowFadesOutNearTheEndOfTheFold) {
    EXPECT_FLOAT_EQ(robot::glowFade(0.0f), 1.0f);
    EXPECT_GT(robot::glowFade(0.9f), 0.01f);
    EXPECT_LE(robot::glowFade(0.95f), 0.01f);
    EXPECT_FLOAT_EQ(robot::glowFade(1.0f), 0.0f);
}

// Solid cells of a voxelised part as a set of indices.
struct Grid {
    VoxelModel model;
    glm::vec3 centre{0.0f};
};
Grid voxelized(int part, int skin) {
    Grid g;
    g.centre = robot::voxelizePart(g.model, robot::partBoxes(part), skin);
    return g;
}

TEST(RobotModel, RightLimbsMirrorTheLeftOnes) {
    for (int left : {int(RobotLeftUpperArm), int(RobotLeftForearm), int(RobotLeftHand), int(RobotLeftThigh),
                     int(RobotLeftShin), int(RobotLeftFoot)}) {
        const std::vector<robot::PartBox> l = robot::partBoxes(left);
        // The enum has to keep each right limb exactly three places after its left one, since the
        // mirror part is found by that offset.
        const std::vector<robot::PartBox> r = robot::partBoxes(left + 3);
        ASSERT_EQ(l.size(), r.size());
        for (size_t i = 0; i < l.size(); ++i) {
            // Mirroring in x swaps the two ends: a box from 0.1 to 0.3 becomes -0.3 to -0.1.
            // Negation is exact, so plain equality works.
            EXPECT_EQ(r[i].lo.x, -l[i].hi.x);
            EXPECT_EQ(r[i].hi.x, -l[i].lo.x);
            EXPECT_EQ(r[i].lo.y, l[i].lo.y);
            EXPECT_EQ(r[i].hi.z, l[i].hi.z);
            EXPECT_EQ(r[i].colour, l[i].colour);
        }
        const Grid a = voxelized(left, 0);
        const Grid b = voxelized(left + 3, 0);
        // The mirrored lookup below counts back from this width, so the loop makes sense only when
        // both grids are equally wide.
        ASSERT_EQ(a.model.nx, b.model.nx);
        EXPECT_NEAR(a.centre.x, -b.centre.x, 1e-5f) << left;
        int differing = 0;
        for (int z = 0; z < a.model.nz; ++z)
            for (int y = 0; y < a.model.ny; ++y)
                for (int x = 0; x < a.model.nx; ++x)
                    differing += a.model.solidAt(x, y, z) != b.model.solidAt(a.model.nx - 1 - x, y, z);
        EXPECT_EQ(differing, 0) << left;
    }
    // The wheels sit on the outer side of each shin.
    EXPECT_GT(robot::partBoxes(RobotLeftShin)[2].lo.x, 0.0f);
    EXPECT_LT(robot::partBoxes(RobotRightShin)[2].hi.x, 0.0f);
}

TEST(RobotModel, SkinsDifferOnlyInColour) {
    for (int part = 0; part < kRobotPartCount; ++part) {
        const Grid a = voxelized(part, 0);
        // Without a floor on solid cells, an empty part would pass the shape comparison.
        ASSERT_GT(a.model.countSolid(), 20) << part;
        bool colourDiffers = false;
        for (int skin = 1; skin < kRobotSkinCount; ++skin) {
            const Grid b = voxelized(part, skin);
            ASSERT_EQ(a.model.cellCount(), b.model.cellCount());
            for (int i = 0; i < a.model.cellCount(); ++i) {
                ASSERT_EQ(a.model.voxels[size_t(i)].solid(), b.model.voxels[size_t(i)].solid()) << part;
                // Colour is compared only in solid cells. One differing cell in any other skin
                // sets the flag, so this doesn't prove that every skin recolours every part.
                if (a.model.voxels[size_t(i)].solid() && !(a.model.voxels[size_t(i)] == b.model.voxels[size_t(i)]))
                    colourDiffers = true;
            }
        }
        EXPECT_TRUE(colourDiffers) << part;
    }
}

TEST(RobotModel, PanelEdgesAreBevelledPlainOnesAreNot) {
    // A large panel loses its edges and corners; a plain box of the same size,
    // and a panel too thin to bevel, keep them.
    struct Case {
        robot::BoxKind kind;
        float depth;
        bool cornerSolid;
    };
    const Case cases[] = {{robot::BoxKind::Panel, 0.34f, false}, {robot::BoxKind::Plain, 0.34f, true},
                          {robot::BoxKind::Panel, 0.1f, true}};
    for (const Case& c : cases) {
        VoxelModel model;
        robot::voxelizePart(model, {{glm::vec3(0.0f), glm::vec3(0.34f, 0.34f, c.depth), 0, c.kind}}, 0);
        // Cell (0, 0, 0) stands for the corners and the one at half height for the edges. The
        // middle of the face, checked last, must stay solid in each case, so the bevel may only
        // take the rim.
        EXPECT_EQ(model.solidAt(0, 0, 0), c.cornerSolid) << int(c.kind) << " " << c.depth;
        EXPECT_EQ(model.solidAt(0, model.ny / 2, 0), c.cornerSolid) << int(c.kind) << " " << c.depth;
        EXPECT_TRUE(model.solidAt(model.nx / 2, model.ny / 2, 0));
    }
}

}  // namespace
