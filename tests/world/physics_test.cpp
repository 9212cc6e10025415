// The physics wrapper's contract: tables, body specs, mass, frames, ids,
// motion changes, shape swaps, constraints, stepping.
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "physics_test_util.h"
#include "support/shape_rounding.h"

namespace {

// Compares what the wrapper answers with values worked out by hand. The plain tests call the
// table, filter and shape functions directly, and one of them starts a world of its own to compare
// a body with its shape. The tests built on this fixture each get a fresh world: they fill a
// BodySpec, pass it to createBody, and use the returned id for later reads, changes and steps.
// Nothing moves until step runs, so many checks read a state straight after it was set.
class PhysicsTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a world that
    // failed to start. TearDown still runs afterwards.
    void SetUp() override { ASSERT_TRUE(physics.init()); }
    void TearDown() override { physics.shutdown(); }
    Physics physics;
};

// Compares axis by axis, so the tolerance bounds each component and not the length of the
// difference.
void expectNear(const glm::vec3& a, const glm::vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------
TEST(PhysicsTables, ObjectLayerPairsFollowTheTableForEveryPair) {
    // static meets moving and debris; moving and debris meet each other and
    // themselves; layer 3 meets nothing.
    const bool expected[4][4] = {
        {false, true, true, false},
        {true, true, true, false},
        {true, true, true, false},
        {false, false, false, false},
    };
    for (ObjectLayer a = 0; a < 4; ++a)
        for (ObjectLayer b = 0; b < 4; ++b)
            EXPECT_EQ(objectLayersCollide(a, b), expected[a][b]) << "layers " << a << ", " << b;
    // A layer number past the four rows must answer false instead of indexing outside the table.
    EXPECT_FALSE(objectLayersCollide(7, 1));
}

TEST(PhysicsTables, BroadPhaseLayersAndTheirFilter) {
    EXPECT_EQ(broadPhaseLayerOf(Layers::NON_MOVING), BroadPhaseLayers::NON_MOVING);
    EXPECT_EQ(broadPhaseLayerOf(Layers::MOVING), BroadPhaseLayers::MOVING);
    EXPECT_EQ(broadPhaseLayerOf(Layers::DEBRIS), BroadPhaseLayers::MOVING);
    // NO_COLLISION and unknown layers still need some broad-phase layer. They share the non-moving
    // one, and the filter below keeps layer 3 from meeting either.
    EXPECT_EQ(broadPhaseLayerOf(Layers::NO_COLLISION), BroadPhaseLayers::NON_MOVING);
    EXPECT_EQ(broadPhaseLayerOf(9), BroadPhaseLayers::NON_MOVING);
    const bool expected[4][2] = {{false, true}, {true, true}, {true, true}, {false, false}};
    // Must agree with the pair table above: a broad-phase layer refused here hides its bodies from
    // the finer test. Static bodies therefore skip only the layer in which other static bodies
    // lie.
    for (ObjectLayer layer = 0; layer < 4; ++layer)
        for (uint8_t bp = 0; bp < 2; ++bp) EXPECT_EQ(objectMeetsBroadPhase(layer, bp), expected[layer][bp]);
}

TEST(PhysicsTables, CharacterIgnoresDebrisAndNoCollision) {
    EXPECT_TRUE(characterCollidesWith(Layers::NON_MOVING));
    EXPECT_TRUE(characterCollidesWith(Layers::MOVING));
    EXPECT_FALSE(characterCollidesWith(Layers::DEBRIS));
    EXPECT_FALSE(characterCollidesWith(Layers::NO_COLLISION));
}

TEST(GroupFilterTableTest, PairBitsAndRules) {
    // Pairs are numbered as a triangle: bit = low + high * (high - 1) / 2. So (0,1) is 0, (0,2) is
    // 0 + 1 = 1 and (1,2) is 1 + 1 = 2.
    EXPECT_EQ(GroupFilterTable::pairBit(0, 1), 0u);
    EXPECT_EQ(GroupFilterTable::pairBit(0, 2), 1u);
    EXPECT_EQ(GroupFilterTable::pairBit(1, 2), 2u);
    // 13 + 91 = 104, the last bit for 15 sub-groups, which have 15 * 14 / 2 = 105 pairs.
    EXPECT_EQ(GroupFilterTable::pairBit(13, 14), 13u + 14u * 13u / 2u);
    EXPECT_EQ(GroupFilterTable::pairBit(14, 13), GroupFilterTable::pairBit(13, 14));

    GroupFilterTable table(15);
    EXPECT_TRUE(table.isCollisionEnabled(3, 9));  // all pairs start enabled
    // Disabled as (9, 3) and read back as (3, 9): both orders must reach the same bit, while the
    // neighbouring pair (3, 10) stays as it was.
    table.disableCollision(9, 3);
    EXPECT_FALSE(table.isCollisionEnabled(3, 9));
    EXPECT_TRUE(table.isCollisionEnabled(3, 10));
    table.enableCollision(3, 9);
    EXPECT_TRUE(table.isCollisionEnabled(9, 3));
    // Left disabled on purpose, since the cases below rely on it in both orders and across groups.
    table.disableCollision(0, 14);

    struct Case {
        uint32_t groupA, subA, groupB, subB;
        bool collide;
    };
    // The groups decide first: a missing group or two different ones collide whatever the table
    // says, even for the disabled pair 0 and 14. Only within one group do the same-part rule, the
    // range check and the pair bit count.
    const Case cases[] = {
        {kInvalidGroup, 0, 5, 14, true},  // no group: always
        {5, 0, kInvalidGroup, 14, true},
        {5, 0, 6, 14, true},              // different ragdolls: always
        {5, 4, 5, 4, false},              // same part
        {5, 0, 5, 14, false},             // disabled pair
        {5, 14, 5, 0, false},
        {5, 1, 5, 2, true},               // enabled pair
        {5, 1, 5, 40, true},              // unknown sub-group collides rather than read past the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.canCollide(c.groupA, c.subA, c.groupB, c.subB), c.collide)
            << c.groupA << "/" << c.subA << " vs " << c.groupB << "/" << c.subB;
}

// ---------------------------------------------------------------------------
// Specs, shapes and mass
// ---------------------------------------------------------------------------
TEST(BodySpecTest, Defaults) {
    const BodySpec spec;
    EXPECT_EQ(spec.rotation, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(spec.motionType, Motion::Dynamic);
    EXPECT_EQ(spec.layer, Layers::MOVING);
    // Zero does not mean weightless. A dynamic body with this default gets its mass from its
    // volume at 1000 kg per cubic metre, as the 8 kg box below shows.
    EXPECT_EQ(spec.mass, 0.0f);
    EXPECT_FLOAT_EQ(spec.friction, 0.6f);
    EXPECT_FLOAT_EQ(spec.restitution, 0.1f);
    EXPECT_FLOAT_EQ(spec.linearDamping, 0.05f);
    EXPECT_FLOAT_EQ(spec.angularDamping, 0.1f);
    EXPECT_EQ(spec.userData, 0u);
    EXPECT_EQ(spec.groupFilter, nullptr);
    EXPECT_EQ(spec.groupId, 0xFFFFFFFFu);
    EXPECT_EQ(spec.subGroupId, 0xFFFFFFFFu);
    EXPECT_FALSE(spec.continuous);
    // With no shape given, createBody makes a box from halfExtents, which is how many tests here
    // describe their bodies.
    EXPECT_EQ(spec.shape, nullptr);
}

TEST(PhysicsShapesTest, ConvexRadiusOfBoxes) {
    // The radius is a fifth of the smallest half extent, at most 0.05. Here 0.2 * 0.02 = 0.004;
    // the unit box would get 0.2 and is held at 0.05; the last gives 0.2 * 0.125 = 0.025.
    EXPECT_NEAR(boxConvexRadius({0.1f, 0.02f, 0.5f}), 0.004f, 1e-7f);
    EXPECT_NEAR(boxConvexRadius({1.0f, 1.0f, 1.0f}), 0.05f, 1e-7f);
    EXPECT_NEAR(boxConvexRadius({0.125f, 0.125f, 0.125f}), 0.025f, 1e-7f);
}

// A box of its own rounding never rounds deeper than itself, and two boxes of
// one size but two roundings are not merged into one.
TEST(PhysicsShapesTest, ABoxKeepsItsOwnConvexRadiusWithinItsSize) {
    // The requested 0.05 is deeper than the thinnest half extent, so it is cut to 0.01. A negative
    // request, as on the next line, selects the general rule instead.
    EXPECT_EQ(boxRoundings(makeBoxShape(glm::vec3(1.0f, 0.01f, 1.0f), 0.05f)), std::vector<float>{0.01f});
    EXPECT_EQ(boxRoundings(makeBoxShape(glm::vec3(1.0f), -1.0f)), std::vector<float>{0.05f});  // the general rule
    const ShapeRef general = makeBoxShape(glm::vec3(1.0f));
    // Both children have the same half extents, so a lookup by size alone would give them one
    // rounding. The expected 0.05 and 0.02 also fix the order of the answers to that of the
    // children.
    const ShapeRef pair = makeStaticCompoundShape({{general, glm::vec3(-2.0f, 0.0f, 0.0f)},
                                                   {makeBoxShape(glm::vec3(1.0f), 0.02f), glm::vec3(2.0f, 0.0f, 0.0f)}});
    const std::vector<float> both = boxRoundings(pair);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_FLOAT_EQ(both[0], 0.05f);
    EXPECT_FLOAT_EQ(both[1], 0.02f);
    // Moving the centre of mass keeps each box's own rounding.
    EXPECT_EQ(boxRoundings(makeOffsetCenterOfMassShape(pair, glm::vec3(0.0f, -0.5f, 0.0f))), both);
}

TEST_F(PhysicsTest, EightKilogramBoxMassAndInertia) {
    BodySpec spec;
    spec.halfExtents = glm::vec3(0.1f);
    const BodyId byDensity = physics.createBody(spec);
    // The same spec is used again, so the second box differs from the first in its mass alone.
    spec.mass = 2.0f;
    const BodyId byMass = physics.createBody(spec);

    // The box is 0.2 m on a side: 0.008 m³ at 1000 kg/m³ gives 8 kg.
    EXPECT_NEAR(physics.mass(byDensity), 8.0f, 1e-4f);
    EXPECT_NEAR(physics.mass(byMass), 2.0f, 1e-6f);
    // I = m/3 (hy² + hz²) on each axis for a cube.
    const glm::mat3 inertia = physics.inertiaTensor(byDensity);
    // With hy² + hz² = 0.01 + 0.01 = 0.02, each axis gets 8 / 3 * 0.02 = 0.0533. The 2 kg box has
    // a quarter of that, because a given mass scales the inertia along with it.
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(inertia[axis][axis], 8.0f / 3.0f * 0.02f, 1e-5f);
    EXPECT_NEAR(physics.inertiaTensor(byMass)[1][1], 2.0f / 3.0f * 0.02f, 1e-6f);
    // A static body has no mass.
    spec.motionType = Motion::Static;
    // The spec still asks for 2 kg here, yet a static body must answer zero.
    EXPECT_EQ(physics.mass(physics.createBody(spec)), 0.0f);
}

TEST(PhysicsShapesTest, CompoundMassCentreAndInertiaWithParallelAxisTerms) {
    // Two unit cubes side by side along x: a 2 × 1 × 1 block in two pieces.
    const ShapeRef cube = makeBoxShape(glm::vec3(0.5f));
    const ShapeRef pair = makeStaticCompoundShape({{cube, {0.0f, 0.0f, 0.0f}}, {cube, {1.0f, 0.0f, 0.0f}}});
    ASSERT_NE(pair, nullptr);
    const ShapeMass m = shapeMassProperties(pair);
    EXPECT_NEAR(m.mass, 2000.0f, 1e-2f);
    expectNear(m.centreOfMass, {0.5f, 0.0f, 0.0f}, 1e-6f);
    // Same as one 2 × 1 × 1 box: Ixx = m/12 (1 + 1), Iyy = Izz = m/12 (4 + 1).
    EXPECT_NEAR(m.inertia[0][0], 2000.0f / 12.0f * 2.0f, 0.05f);
    // By parts: each cube has 1000 / 6 = 166.7 about its own centre and 1000 * 0.5² = 250 for its
    // distance from the shared one. Twice 416.7 is 833.3, the same as the whole block. Without the
    // distance term it would be 333.3.
    EXPECT_NEAR(m.inertia[1][1], 2000.0f / 12.0f * 5.0f, 0.05f);
    EXPECT_NEAR(m.inertia[2][2], 2000.0f / 12.0f * 5.0f, 0.05f);
    EXPECT_NEAR(m.inertia[0][1], 0.0f, 1e-3f);

    // An L of three cubes has products of inertia; the body turns about its
    // principal axes but reports the tensor in its own axes.
    const ShapeRef ell = makeStaticCompoundShape({{cube, {0, 0, 0}}, {cube, {1, 0, 0}}, {cube, {0, 1, 0}}});
    const ShapeMass l = shapeMassProperties(ell);
    expectNear(l.centreOfMass, {1.0f / 3.0f, 1.0f / 3.0f, 0.0f}, 1e-5f);
    // Ixy = -Σ m x y about the centre: each cube 1000 kg.
    const float c = 1.0f / 3.0f;
    // The bracket is 1/9 - 2/9 - 2/9 = -1/3, so the product of inertia is +333.3. Its sign shows
    // whether the tensor follows the minus convention.
    const float ixy = -1000.0f * ((0 - c) * (0 - c) + (1 - c) * (0 - c) + (0 - c) * (1 - c));
    EXPECT_NEAR(l.inertia[1][0], ixy, 0.05f);
    EXPECT_NEAR(l.inertia[0][1], ixy, 0.05f);

    // This test has no fixture, so it starts its own world and must shut it down at the end.
    Physics physics;
    physics.init();
    BodySpec spec;
    spec.shape = ell;
    spec.position = glm::vec3(3, 4, 5);
    const BodyId id = physics.createBody(spec);
    EXPECT_NEAR(physics.mass(id), 3000.0f, 0.1f);
    // The body's tensor must match the shape's, off-diagonal terms included. A diagonal one would
    // mean the principal axes leaked out.
    const glm::mat3 body = physics.inertiaTensor(id);
    for (int c1 = 0; c1 < 3; ++c1)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(body[c1][r], l.inertia[c1][r], 0.5f) << c1 << "," << r;
    // The centre of mass lies a third of a metre from the origin in x and y, and the principal
    // axes are turned. Neither may show in the position or rotation read back.
    expectNear(physics.bodyPosition(id), {3, 4, 5}, 1e-5f);
    expectNear(glm::eulerAngles(physics.bodyRotation(id)), glm::vec3(0.0f), 1e-5f);
    physics.shutdown();
}

TEST(PhysicsShapesTest, EmptyCompoundAndOffsetCentre) {
    EXPECT_EQ(makeStaticCompoundShape({}), nullptr);
    // A list whose only child is null counts as empty.
    EXPECT_EQ(makeStaticCompoundShape({{nullptr, {0, 0, 0}}}), nullptr);
    const ShapeRef box = makeBoxShape(glm::vec3(0.5f, 0.25f, 0.5f));
    const ShapeRef lowered = makeOffsetCenterOfMassShape(box, {0.0f, -0.2f, 0.0f});
    expectNear(shapeCentreOfMass(lowered), {0.0f, -0.2f, 0.0f}, 1e-6f);
    // The tensor is kept about the new centre without a distance term. This box weighs 500 kg, so
    // adding one for 0.2 m would raise Ixx by 500 * 0.04 = 20, far beyond the tolerance.
    EXPECT_NEAR(shapeMassProperties(lowered).inertia[0][0], shapeMassProperties(box).inertia[0][0], 1e-3f);
}

// ---------------------------------------------------------------------------
// Frames: the origin is kept apart from the centre of mass
// ---------------------------------------------------------------------------
// A world bounces the same from its first contact on: the larger of the two
// restitutions, not the library's product, whether or not anything earlier in
// the process installed the body-part rule (CTest runs this in a fresh process).
TEST_F(PhysicsTest, ContactsTakeTheLargerRestitutionFromTheStart) {
    const auto body = [&](float x, float restitution) {
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.2f);
        spec.position = glm::vec3(x, 1.0f, 0.0f);
        spec.restitution = restitution;
        return physics.createBody(spec);
    };
    const struct {
        float a, b, combined;
    } cases[] = {{0.6f, 0.1f, 0.6f}, {0.1f, 0.35f, 0.35f}, {0.0f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}};
    float x = 0.0f;
    for (const auto& c : cases) {
        // The boxes are 0.4 m wide and their centres at least 1 m apart, so none overlap. The
        // combined value is asked for directly and needs no contact or step.
        const BodyId a = body(x, c.a), b = body(x + 1.0f, c.b);
        x += 3.0f;
        EXPECT_FLOAT_EQ(physics.combinedRestitution(a, b), c.combined) << c.a << " with " << c.b;
        // Asked both ways round, because the result must not depend on which body comes first.
        EXPECT_FLOAT_EQ(physics.combinedRestitution(b, a), c.combined) << c.b << " with " << c.a;
    }
}

TEST_F(PhysicsTest, PositionAnswersTheOriginNotTheCentreOfMass) {
    const ShapeRef cube = makeBoxShape(glm::vec3(0.25f));
    const ShapeRef offCentre = makeStaticCompoundShape({{cube, {1.0f, 0.0f, 0.0f}}, {cube, {1.5f, 0.0f, 0.0f}}});
    BodySpec spec;
    spec.shape = offCentre;
    spec.position = glm::vec3(2.0f, 5.0f, -1.0f);
    // A quarter turn about +y carries +x to -z, so the centre's local offset (1.25, 0, 0) becomes
    // (0, 0, -1.25) in the world.
    spec.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    const BodyId id = physics.createBody(spec);

    expectNear(physics.bodyPosition(id), spec.position, 1e-5f);
    const glm::quat r = physics.bodyRotation(id);
    // q and -q are the same rotation, so only the size of the dot product is compared.
    EXPECT_NEAR(std::fabs(glm::dot(r, spec.rotation)), 1.0f, 1e-5f);
    // Centre of mass at origin + R (1.25, 0, 0) = (2, 5, -2.25).
    expectNear(physics.centerOfMassPosition(id), {2.0f, 5.0f, -2.25f}, 1e-5f);
    const glm::mat4 t = physics.bodyTransform(id);
    expectNear(glm::vec3(t[3]), spec.position, 1e-5f);
    expectNear(glm::vec3(t * glm::vec4(1.25f, 0, 0, 1)), {2.0f, 5.0f, -2.25f}, 1e-5f);

    physics.setPosition(id, {0.0f, 1.0f, 0.0f});
    expectNear(physics.bodyPosition(id), {0.0f, 1.0f, 0.0f}, 1e-5f);

    // Spinning without gravity turns the origin about the centre of mass.
    physics.setGravity(glm::vec3(0.0f));
    physics.setAngularVelocity(id, {0.0f, 3.0f, 0.0f});
    const glm::vec3 centre = physics.centerOfMassPosition(id);
    stepFor(physics, 0.5f);
    expectNear(physics.centerOfMassPosition(id), centre, 1e-3f);
    EXPECT_NEAR(glm::length(physics.bodyPosition(id) - centre), 1.25f, 1e-3f);
}

TEST_F(PhysicsTest, ZeroQuaternionMeansUnrotated) {
    BodySpec spec;
    spec.halfExtents = glm::vec3(0.5f);
    // A quaternion of zero length cannot be normalised, so createBody has to put the identity in
    // its place.
    spec.rotation = glm::quat(0, 0, 0, 0);
    const BodyId id = physics.createBody(spec);
    ASSERT_NE(id, kInvalidBodyId);
    const glm::quat r = physics.bodyRotation(id);
    EXPECT_NEAR(r.w, 1.0f, 1e-6f);
}

// ---------------------------------------------------------------------------
// Ids
// ---------------------------------------------------------------------------
TEST_F(PhysicsTest, StaleIdsReadNeutralAndNeverReachTheSlotsNewBody) {
    physics.removeBody(kInvalidBodyId);  // nothing
    const BodyId first = addDynamicBox(physics, glm::vec3(0.5f), {1, 2, 3});
    ASSERT_NE(first, kInvalidBodyId);
    physics.removeBody(first);
    EXPECT_FALSE(physics.isValid(first));
    EXPECT_EQ(physics.bodyPosition(first), glm::vec3(0.0f));
    EXPECT_EQ(physics.bodyTransform(first), glm::mat4(1.0f));
    EXPECT_EQ(physics.userData(first), 0u);

    // The next body takes the same slot with a new sequence.
    const BodyId second = addDynamicBox(physics, glm::vec3(0.5f), {4, 5, 6});
    // The low 15 bits of an id are the slot. The bits above them differ between two users of a
    // slot, which is how a stale id is recognised.
    EXPECT_EQ(second & 0x7FFFu, first & 0x7FFFu);
    EXPECT_NE(second, first);
    EXPECT_EQ(physics.bodyPosition(first), glm::vec3(0.0f));
    physics.removeBody(first);  // stale: the new body stays
    EXPECT_TRUE(physics.isValid(second));
    expectNear(physics.bodyPosition(second), {4, 5, 6}, 1e-6f);
    EXPECT_EQ(physics.bodyCount(), 1);
    physics.removeBody(second);
    // Removing twice must do nothing the second time, or the count would fall below zero.
    physics.removeBody(second);
    EXPECT_EQ(physics.bodyCount(), 0);
}

TEST_F(PhysicsTest, BodyLimitAnswersTheInvalidId) {
    BodySpec spec;
    // One shape serves the whole crowd; only the position changes from body to body.
    spec.shape = makeBoxShape(glm::vec3(0.1f));
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    BodyId last = kInvalidBodyId;
    for (int i = 0; i < kMaxBodies; ++i) {
        // Lays the bodies out in rows of 100, one metre apart: number 250 goes to (50, 0, 2).
        spec.position = glm::vec3(static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100));
        last = physics.createBody(spec);
        ASSERT_NE(last, kInvalidBodyId) << i;
    }
    EXPECT_EQ(physics.createBody(spec), kInvalidBodyId);
    // Freeing a single slot must be enough for the next body to fit.
    physics.removeBody(last);
    EXPECT_NE(physics.createBody(spec), kInvalidBodyId);
}

// ---------------------------------------------------------------------------
// Activation, motion types, velocities
// ---------------------------------------------------------------------------
TEST_F(PhysicsTest, StaticBodiesStartAsleepOthersAwake) {
    BodySpec spec;
    spec.halfExtents = glm::vec3(0.5f);
    // The layer keeps its default throughout, so the motion type alone decides who starts awake.
    spec.motionType = Motion::Static;
    EXPECT_FALSE(physics.isActive(physics.createBody(spec)));
    spec.motionType = Motion::Kinematic;
    EXPECT_TRUE(physics.isActive(physics.createBody(spec)));
    spec.motionType = Motion::Dynamic;
    EXPECT_TRUE(physics.isActive(physics.createBody(spec)));
}

TEST_F(PhysicsTest, MotionTypeChangesKeepPlaceAndMass) {
    const ShapeRef cube = makeBoxShape(glm::vec3(0.2f));
    // The centre of mass lies about 0.13 m off the origin in x and y, so a change that mixed the
    // two up would shift the body.
    const ShapeRef lopsided = makeStaticCompoundShape({{cube, {0, 0, 0}}, {cube, {0.4f, 0, 0}}, {cube, {0, 0.4f, 0}}});
    BodySpec spec;
    spec.shape = lopsided;
    spec.position = glm::vec3(0, 10, 0);
    spec.mass = 12.0f;
    const BodyId id = physics.createBody(spec);

    physics.setMotionType(id, Motion::Static);
    expectNear(physics.bodyPosition(id), {0, 10, 0}, 1e-5f);
    // The mass reads zero while static, but the 12 kg must be remembered for the return to dynamic
    // below.
    EXPECT_EQ(physics.mass(id), 0.0f);
    stepFor(physics, 0.5f);
    expectNear(physics.bodyPosition(id), {0, 10, 0}, 1e-5f);

    physics.setMotionType(id, Motion::Kinematic);
    EXPECT_EQ(physics.motionType(id), Motion::Kinematic);
    // Sets the velocity that covers the distance in one step, 1 m / (1/60 s) = 60 m/s. The body
    // arrives only when step runs, with the same time step as given here.
    physics.moveKinematic(id, {1, 10, 0}, glm::quat(1, 0, 0, 0), kStep);
    EXPECT_NEAR(physics.linearVelocity(id).x, 60.0f, 1e-2f);
    physics.step(kStep);
    expectNear(physics.bodyPosition(id), {1, 10, 0}, 1e-4f);

    physics.setMotionType(id, Motion::Dynamic);
    // Clears the speed of the kinematic move, so that the fall below starts from rest.
    physics.setLinearVelocity(id, glm::vec3(0.0f));
    EXPECT_NEAR(physics.mass(id), 12.0f, 1e-5f);
    EXPECT_TRUE(physics.isActive(id));
    expectNear(physics.bodyPosition(id), {1, 10, 0}, 1e-4f);
    stepFor(physics, 0.5f);
    EXPECT_LT(physics.bodyPosition(id).y, 9.0f);  // falls
    EXPECT_TRUE(physics.isDynamic(id));
}

TEST_F(PhysicsTest, ImpulseAtAPointPushesAndSpins) {
    physics.setGravity(glm::vec3(0.0f));
    const BodyId id = addDynamicBox(physics, glm::vec3(0.1f), {0, 0, 0});  // 8 kg
    // The speed is J / m = 8 / 8 = 1 m/s. The arm (0.1, 0, 0) crossed with (0, 0, 8) gives (0,
    // -0.8, 0), hence a spin of about -15 rad/s.
    physics.addImpulseAt(id, {0, 0, 8}, {0.1f, 0, 0});
    expectNear(physics.linearVelocity(id), {0, 0, 1}, 1e-4f);
    // ω = I⁻¹ (r × J) = (0, -0.8, 0) / 0.05333.
    EXPECT_NEAR(physics.angularVelocity(id).y, -0.8f / (8.0f / 3.0f * 0.02f), 1e-2f);
    // Impulses on static bodies do nothing.
    const BodyId wall = addStaticBox(physics, glm::vec3(1.0f), {5, 0, 0});
    physics.addImpulse(wall, {100, 0, 0});
    EXPECT_EQ(physics.linearVelocity(wall), glm::vec3(0.0f));
}

TEST_F(PhysicsTest, VelocitiesAreCappedAfterAStep) {
    physics.setGravity(glm::vec3(0.0f));
    const BodyId id = addDynamicBox(physics, glm::vec3(0.1f), {0, 0, 0});
    physics.setLinearVelocity(id, {900, 0, 0});
    physics.setAngularVelocity(id, {0, 200, 0});
    // The setters are given more than the limits; the caps are checked once a step has run. Linear
    // speed stops at 500 m/s and spin at a quarter of pi radians per step, about 47.1 rad/s at 60
    // steps a second.
    physics.step(kStep);
    EXPECT_NEAR(glm::length(physics.linearVelocity(id)), 500.0f, 0.5f);
    EXPECT_NEAR(glm::length(physics.angularVelocity(id)), 0.25f * 3.14159265f * 60.0f, 0.05f);
}

TEST_F(PhysicsTest, KinematicBodyTravelsByItsVelocity) {
    BodySpec spec;
    spec.halfExtents = glm::vec3(1.0f, 0.1f, 1.0f);
    spec.motionType = Motion::Kinematic;
    const BodyId id = physics.createBody(spec);
    physics.setLinearVelocity(id, {1, 0, 0});
    // Gravity is left on: a kinematic body ignores it and travels 60 steps of 1/60 m along x.
    stepFor(physics, 1.0f);
    expectNear(physics.bodyPosition(id), {1, 0, 0}, 1e-3f);
    // Without spin, any point of the body moves at the body's own velocity.
    expectNear(physics.pointVelocity(id, {0.5f, 0.1f, 0.0f}), {1, 0, 0}, 1e-4f);
    // A teleport is not a motion.
    physics.setLinearVelocity(id, glm::vec3(0.0f));
    // Bullet derives a kinematic body's velocity from how far its transform moved between steps.
    // Unless the jump is hidden from that, 50 m in one step would read as 3000 m/s.
    physics.setPosition(id, {50, 0, 0});
    physics.step(kStep);
    expectNear(physics.linearVelocity(id), glm::vec3(0.0f), 1e-4f);
}
