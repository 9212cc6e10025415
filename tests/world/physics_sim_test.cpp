// The wrapper under simulation: resting contacts, layers and groups in the
// solver, shape swaps while touching, hinges, and deterministic stepping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <glm/gtc/quaternion.hpp>

#include "physics_test_util.h"

namespace {

class PhysicsSim : public ::testing::Test {
protected:
    void SetUp() override { physics.init(); }
    void TearDown() override { physics.shutdown(); }

    // A 4 × 1 × 4 m static voxel floor (0.25 m voxels) whose top is y = 0,
    // built from a grid whose cover has many boxes.
    BodyId addVoxelFloor() {
        TestGrid grid(16, 4, 16, 0.25f);
        grid.fill([](int x, int y, int z) { return y == 3 || (x + z) % 3 != 0; });
        BodySpec spec;
        spec.shape = buildVoxelShape(grid.view(), false, kNoBoxLimit);
        spec.position = glm::vec3(0.0f, -0.5f, 0.0f);
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        return physics.createBody(spec);
    }

    Physics physics;
};

}  // namespace

TEST_F(PhysicsSim, BoxFallingOntoAVoxelFloorRestsOnTop) {
    const BodyId floor = addVoxelFloor();
    ASSERT_GT(shapeBoxCount(physics.shape(floor)), 10);
    const BodyId box = addDynamicBox(physics, glm::vec3(0.2f), {0.3f, 1.5f, -0.4f});
    stepFor(physics, 3.0f);
    EXPECT_NEAR(physics.bodyPosition(box).y, 0.2f, 0.02f);
    EXPECT_NEAR(physics.bodyPosition(box).x, 0.3f, 0.05f);
    EXPECT_LT(glm::length(physics.linearVelocity(box)), 0.05f);
}

TEST_F(PhysicsSim, DebrisRestsOnTheWorldAndIsPushedNoCollisionFallsThrough) {
    addStaticBox(physics, {5, 0.5f, 5}, {0, -0.5f, 0});
    const BodyId chip = addDynamicBox(physics, glm::vec3(0.05f), {0, 1, 0}, Layers::DEBRIS);
    const BodyId chipOnChip = addDynamicBox(physics, glm::vec3(0.05f), {0, 1.5f, 0}, Layers::DEBRIS);
    const BodyId ghost = addDynamicBox(physics, glm::vec3(0.1f), {2, 1, 0}, Layers::NO_COLLISION);
    stepFor(physics, 2.0f);
    EXPECT_NEAR(physics.bodyPosition(chip).y, 0.05f, 0.01f);
    EXPECT_NEAR(physics.bodyPosition(chipOnChip).y, 0.15f, 0.02f);
    EXPECT_LT(physics.bodyPosition(ghost).y, -5.0f);

    // A moving box slides into the chips and shoves them.
    const BodyId ram = addDynamicBox(physics, glm::vec3(0.3f), {-2, 0.3f, 0});
    physics.setLinearVelocity(ram, {6, 0, 0});
    stepFor(physics, 1.0f);
    EXPECT_GT(physics.bodyPosition(chip).x, 0.2f);
}

TEST_F(PhysicsSim, ChangingTheLayerChangesWhatTheBodyMeets) {
    addStaticBox(physics, {5, 0.5f, 5}, {0, -0.5f, 0});
    const BodyId box = addDynamicBox(physics, glm::vec3(0.2f), {0, 0.5f, 0});
    stepFor(physics, 1.0f);
    EXPECT_NEAR(physics.bodyPosition(box).y, 0.2f, 0.01f);
    physics.setObjectLayer(box, Layers::NO_COLLISION);
    EXPECT_EQ(physics.objectLayer(box), Layers::NO_COLLISION);
    physics.activate(box);
    stepFor(physics, 1.0f);
    EXPECT_LT(physics.bodyPosition(box).y, -1.0f);
}

TEST_F(PhysicsSim, RagdollGroupsDecideWhichPartsTouch) {
    physics.setGravity(glm::vec3(0.0f));
    auto table = std::make_shared<GroupFilterTable>(3);
    table->disableCollision(0, 1);
    // Overlapping pairs: parts 0-1 of one ragdoll pass through each other,
    // parts 0-2 push apart, and part 0 of another ragdoll pushes too.
    auto part = [&](uint32_t group, uint32_t sub, const glm::vec3& at) {
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.2f);
        spec.position = at;
        spec.groupFilter = table;
        spec.groupId = group;
        spec.subGroupId = sub;
        return physics.createBody(spec);
    };
    const BodyId a0 = part(1, 0, {0, 0, 0}), a1 = part(1, 1, {0.1f, 0, 0});
    const BodyId b0 = part(1, 0, {10, 0, 0}), b2 = part(1, 2, {10.1f, 0, 0});
    const BodyId c0 = part(1, 0, {20, 0, 0}), d0 = part(2, 0, {20.1f, 0, 0});
    stepFor(physics, 0.5f);
    EXPECT_NEAR(glm::distance(physics.bodyPosition(a0), physics.bodyPosition(a1)), 0.1f, 1e-3f);
    EXPECT_GT(glm::distance(physics.bodyPosition(b0), physics.bodyPosition(b2)), 0.3f);
    EXPECT_GT(glm::distance(physics.bodyPosition(c0), physics.bodyPosition(d0)), 0.3f);
}

TEST_F(PhysicsSim, ShapeSwapWhileTouchingKeepsTheOriginAndLeavesNothingDangling) {
    const BodyId floor = addVoxelFloor();
    TestGrid grid(6, 2, 6, 0.1f);
    grid.fill([](int x, int, int z) { return (x + z) % 4 != 0; });
    const ShapeRef compound = buildVoxelShape(grid.view(), true, kObjectBoxLimit);
    ASSERT_GT(shapeBoxCount(compound), 1);
    BodySpec spec;
    spec.shape = compound;
    spec.position = glm::vec3(0.0f, 0.3f, 0.0f);
    const BodyId body = physics.createBody(spec);
    const BodyId other = addDynamicBox(physics, glm::vec3(0.1f), {0.0f, 0.8f, 0.0f});
    stepFor(physics, 1.0f);  // resting: contact pairs with the floor and the box are cached

    for (int round = 0; round < 20; ++round) {
        const glm::vec3 before = physics.bodyPosition(body);
        // Only the swapped-in shape keeps the old one alive: it is freed at once.
        const ShapeRef next = (round % 2 == 0) ? makeBoxShape({0.3f, 0.1f, 0.3f})
                                               : buildVoxelShape(grid.view(), round % 4 == 1, kObjectBoxLimit);
        physics.setShape(body, next, round % 3 == 0);
        EXPECT_NEAR(glm::distance(physics.bodyPosition(body), before), 0.0f, 1e-4f);
        stepFor(physics, 0.1f);
    }
    physics.removeBody(floor);
    stepFor(physics, 0.1f);
    EXPECT_TRUE(physics.isValid(other));
}

// Every change of motion type on lopsided bodies (their geometry differs
// between the moving and the fixed frame) standing on the floor with a box on
// each, after their contacts were cached; one body changed alone before a
// step, or three together: a fixed body stays put and asleep when static, a
// moving one rests where it stood and then falls at g, neither more (moved
// twice a step) nor less (no gravity), and every box keeps resting on its body.
TEST(PhysicsMotionSwitch, EveryChangeWhileTouchingKeepsContactsAndFallsAtG) {
    struct Case {
        uint8_t from, to;
    };
    const Case cases[] = {{Motion::Static, Motion::Kinematic}, {Motion::Static, Motion::Dynamic},
                          {Motion::Kinematic, Motion::Static}, {Motion::Kinematic, Motion::Dynamic},
                          {Motion::Dynamic, Motion::Static},   {Motion::Dynamic, Motion::Kinematic}};
    const ShapeRef cube = makeBoxShape(glm::vec3(0.2f));
    const ShapeRef ell = makeStaticCompoundShape({{cube, {0, 0, 0}}, {cube, {0.4f, 0, 0}}, {cube, {0, 0.4f, 0}}});
    for (const Case& c : cases) {
        for (const int together : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "from " << int(c.from) << " to " << int(c.to) << ", " << together
                                            << " at once");
            Physics physics;
            physics.init();
            addStaticBox(physics, {5, 0.5f, 5}, {0, -0.5f, 0});
            std::vector<BodyId> bodies, boxes;
            for (int k = 0; k < together; ++k) {
                BodySpec spec;
                spec.shape = ell;
                spec.position = glm::vec3(-2.0f + 1.5f * float(k), 0.2f, 0.0f);
                spec.mass = 12.0f;
                spec.motionType = c.from;
                bodies.push_back(physics.createBody(spec));
                boxes.push_back(addDynamicBox(physics, glm::vec3(0.1f), spec.position + glm::vec3(0.4f, 0.32f, 0.0f)));
            }
            stepFor(physics, 1.0f);  // resting: pairs and contacts are cached
            std::vector<glm::vec3> before;
            for (BodyId body : bodies) before.push_back(physics.bodyPosition(body));

            for (BodyId body : bodies) physics.setMotionType(body, c.to);
            for (BodyId body : bodies) {
                EXPECT_EQ(physics.motionType(body), c.to);
                EXPECT_EQ(physics.isActive(body), c.to != Motion::Static);
            }
            stepFor(physics, 1.0f);
            for (size_t k = 0; k < bodies.size(); ++k) {
                const glm::vec3 at = physics.bodyPosition(bodies[k]);
                if (c.to == Motion::Dynamic) {
                    EXPECT_NEAR(at.y, 0.2f, 0.02f);
                    EXPECT_LT(glm::length(physics.linearVelocity(bodies[k])), 0.05f);
                } else {
                    // A kinematic body keeps the resting jitter it had as a moving one.
                    EXPECT_LT(glm::distance(at, before[k]), 2e-3f);
                }
                EXPECT_NEAR(physics.bodyPosition(boxes[k]).y, 0.5f, 0.03f);
                EXPECT_NEAR(physics.bodyPosition(boxes[k]).x, before[k].x + 0.4f, 0.05f);
            }

            if (c.to == Motion::Dynamic) {
                // Lifted clear of everything and dropped for 0.25 s.
                const glm::vec3 high = physics.bodyPosition(bodies[0]) + glm::vec3(0.0f, 3.0f, 0.0f);
                physics.setPosition(bodies[0], high);
                physics.setLinearVelocity(bodies[0], glm::vec3(0.0f));
                physics.setAngularVelocity(bodies[0], glm::vec3(0.0f));
                stepFor(physics, 0.25f);
                EXPECT_NEAR(high.y - physics.bodyPosition(bodies[0]).y, 0.5f * 9.81f * 0.0625f, 0.04f);
            }
            physics.shutdown();
        }
    }
}

// A body removed between its change of motion type and the next step, alone
// or beside another changed body, leaves nothing behind for that step.
TEST_F(PhysicsSim, BodyRemovedAfterAMotionChangeBeforeTheStep) {
    addStaticBox(physics, {5, 0.5f, 5}, {0, -0.5f, 0});
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "beside another change" : "alone");
        const BodyId gone = addDynamicBox(physics, glm::vec3(0.2f), {0.0f, 0.2f, 0.0f});
        const BodyId kept = addDynamicBox(physics, glm::vec3(0.2f), {1.0f, 0.2f, 0.0f});
        stepFor(physics, 0.5f);
        physics.setMotionType(gone, Motion::Kinematic);
        if (another) physics.setMotionType(kept, Motion::Static);
        physics.removeBody(gone);
        stepFor(physics, 0.5f);
        EXPECT_FALSE(physics.isValid(gone));
        EXPECT_NEAR(physics.bodyPosition(kept).y, 0.2f, 0.02f);
        physics.removeBody(kept);
    }
}

TEST_F(PhysicsSim, HingeStopsAtItsLimitAndMotorDrivesToTarget) {
    physics.setGravity(glm::vec3(0.0f));
    // A door leaf 1 m wide hinged at its left edge on a vertical axis.
    const BodyId leaf = addDynamicBox(physics, {0.5f, 1.0f, 0.05f}, {0.5f, 1.0f, 0.0f});
    HingeSpec hinge;
    hinge.bodyA = leaf;
    hinge.point = glm::vec3(0.0f, 1.0f, 0.0f);
    hinge.axis = glm::vec3(0.0f, 1.0f, 0.0f);
    hinge.hasLimits = true;
    hinge.minAngle = -0.5f;
    hinge.maxAngle = 0.5f;
    const ConstraintId id = physics.addHinge(hinge);
    ASSERT_NE(id, kInvalidConstraintId);
    EXPECT_NEAR(physics.hingeAngle(id), 0.0f, 1e-4f);
    EXPECT_TRUE(physics.hingeHasLimits(id));

    physics.setAngularVelocity(leaf, {0.0f, 4.0f, 0.0f});
    stepFor(physics, 1.0f);
    const float angle = physics.hingeAngle(id);
    EXPECT_NEAR(std::fabs(angle), 0.5f, 0.04f);
    // The leaf turned about the hinge line, not about its centre.
    EXPECT_NEAR(glm::distance(physics.centerOfMassPosition(leaf), glm::vec3(0, 1, 0)), 0.5f, 0.01f);

    // A position motor swings it to the far limit (targets are clamped to it).
    physics.setHingeMotorTarget(id, -angle * 4.0f, 500.0f);
    stepFor(physics, 2.0f);
    EXPECT_NEAR(physics.hingeAngle(id), angle > 0 ? -0.5f : 0.5f, 0.04f);
    physics.setHingeMotorOff(id);

    // Removing the body removes its hinge: the id reads stale.
    EXPECT_EQ(physics.constraintCount(), 1);
    physics.removeBody(leaf);
    EXPECT_FALSE(physics.isConstraintValid(id));
    EXPECT_EQ(physics.constraintCount(), 0);
    physics.removeConstraint(id);  // nothing
    EXPECT_EQ(physics.hingeAngle(id), 0.0f);
}

// A body turned before it is hinged reads angle 0 in its starting pose, and its
// limits are measured from there.
TEST_F(PhysicsSim, WorldHingeOnATurnedBodyStartsAtZero) {
    physics.setGravity(glm::vec3(0.0f));
    BodySpec spec;
    spec.halfExtents = {0.5f, 1.0f, 0.05f};
    spec.position = {0.0f, 1.0f, 0.5f};
    spec.rotation = glm::angleAxis(-1.5707963f, glm::vec3(0.0f, 1.0f, 0.0f));
    const BodyId leaf = physics.createBody(spec);
    HingeSpec hinge;
    hinge.bodyA = leaf;
    hinge.point = glm::vec3(0.0f, 1.0f, 0.0f);
    hinge.hasLimits = true;
    hinge.minAngle = -1.0f;
    hinge.maxAngle = 1.0f;
    const ConstraintId id = physics.addHinge(hinge);
    EXPECT_NEAR(physics.hingeAngle(id), 0.0f, 1e-4f);
    physics.setHingeMotorVelocity(id, 3.0f, 500.0f);
    stepFor(physics, 1.5f);
    EXPECT_NEAR(physics.hingeAngle(id), 1.0f, 0.05f);
    // One radian of turn about the pivot from the starting pose.
    const glm::vec3 p = physics.centerOfMassPosition(leaf);
    EXPECT_NEAR(std::acos(glm::clamp(glm::dot(glm::normalize(glm::vec2(p.x, p.z)), glm::vec2(0.0f, 1.0f)), -1.0f, 1.0f)), 1.0f, 0.06f);
}

TEST_F(PhysicsSim, HingeBetweenTwoBodiesAndRemoval) {
    const BodyId base = addStaticBox(physics, {0.2f, 0.2f, 0.2f}, {0, 2, 0});
    const BodyId arm = addDynamicBox(physics, {0.5f, 0.05f, 0.05f}, {0.7f, 2, 0});
    HingeSpec hinge;
    hinge.bodyA = arm;
    hinge.bodyB = base;
    hinge.point = glm::vec3(0.2f, 2.0f, 0.0f);
    hinge.axis = glm::vec3(0.0f, 0.0f, 1.0f);
    const ConstraintId id = physics.addHinge(hinge);
    stepFor(physics, 1.0f);
    // The arm swings down about the pivot instead of falling.
    EXPECT_NEAR(glm::distance(physics.centerOfMassPosition(arm), glm::vec3(0.2f, 2.0f, 0.0f)), 0.5f, 0.02f);
    physics.removeConstraint(id);
    EXPECT_FALSE(physics.isConstraintValid(id));
    stepFor(physics, 1.0f);
    EXPECT_LT(physics.bodyPosition(arm).y, 0.0f);  // falls free
    EXPECT_EQ(physics.addHinge(HingeSpec{}), kInvalidConstraintId);  // no body
}

TEST_F(PhysicsSim, PinHoldsOnePointAndGoesWithItsBody) {
    const BodyId wall = addStaticBox(physics, {0.1f, 1.0f, 1.0f}, {0, 2, 0});
    const BodyId limb = addDynamicBox(physics, {0.05f, 0.3f, 0.05f}, {0.3f, 2.0f, 0});
    const glm::vec3 pin(0.3f, 2.25f, 0.0f);
    const ConstraintId id = physics.addPointConstraint(limb, wall, pin);
    ASSERT_TRUE(physics.isConstraintValid(id));
    physics.setAngularVelocity(limb, {0, 0, 4});
    stepFor(physics, 1.5f);
    // The limb hangs from the pin: its centre 0.25 m below it, free to turn.
    EXPECT_NEAR(glm::distance(physics.centerOfMassPosition(limb), pin), 0.25f, 0.02f);
    EXPECT_LT(physics.centerOfMassPosition(limb).y, pin.y);
    physics.removeBody(wall);
    EXPECT_FALSE(physics.isConstraintValid(id));
    stepFor(physics, 1.0f);
    EXPECT_LT(physics.bodyPosition(limb).y, 0.0f);
    EXPECT_EQ(physics.addPointConstraint(limb, limb, pin), kInvalidConstraintId);
    EXPECT_EQ(physics.addPointConstraint(limb, kInvalidBodyId, pin), kInvalidConstraintId);
}

// The same scene stepped the same number of sub-steps ends bit for bit equal.
TEST(PhysicsDeterminism, FixedSubStepsRepeatExactly) {
    auto run = [](std::vector<float>& out) {
        Physics physics;
        physics.init();
        addStaticBox(physics, {10, 0.5f, 10}, {0, -0.5f, 0});
        std::vector<BodyId> boxes;
        for (int i = 0; i < 30; ++i)
            boxes.push_back(addDynamicBox(physics, glm::vec3(0.1f + 0.01f * (i % 4)),
                                          {0.13f * (i % 5), 0.5f + 0.3f * i, 0.11f * (i % 3)}));
        physics.setAngularVelocity(boxes[3], {1, 2, 3});
        for (int i = 0; i < 240; ++i) physics.step(i % 2 ? kStep : kStep * 0.25f);
        for (BodyId id : boxes) {
            const glm::mat4 t = physics.bodyTransform(id);
            for (int k = 0; k < 16; ++k) out.push_back(t[k / 4][k % 4]);
        }
        physics.shutdown();
    };
    std::vector<float> first, second;
    run(first);
    run(second);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST(PhysicsLife, ShutdownWithBodiesLeftReleasesThem) {
    Physics physics;
    EXPECT_EQ(physics.createBody(BodySpec{}), kInvalidBodyId);  // before init
    physics.init();
    addDynamicBox(physics, glm::vec3(0.5f), {0, 0, 0});
    physics.shutdown();
    EXPECT_FALSE(physics.isInitialised());
    EXPECT_EQ(physics.bodyPosition(0), glm::vec3(0.0f));
    physics.step(kStep);  // nothing
}

// A shorter time before sleep: a small piece alone on the floor sleeps after it
// (the library's 2 s would keep it awake), a piece resting on a plain body
// waits for that body, and a body never reaches it while falling.
TEST_F(PhysicsSim, ASmallPieceSleepsAfterItsOwnRestTimeUnlessItsIslandMoves) {
    addVoxelFloor();
    const glm::vec3 piece(0.03f);
    struct Case {
        const char* name;
        bool quick;       // the small piece's rest rule
        bool onPlainBox;  // lying on a box that keeps the library's rule
        bool asleepAt1s;
    };
    const Case cases[] = {{"alone, own rest time", true, false, true},
                          {"alone, library's rule", false, false, false},
                          {"on a plain box", true, true, false}};
    float x = -1.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BodyId under = kInvalidBodyId;
        if (c.onPlainBox) under = addDynamicBox(physics, glm::vec3(0.2f), {x, 0.2f, 0.0f}, Layers::MOVING);
        const BodyId body = addDynamicBox(physics, piece, {x, c.onPlainBox ? 0.43f : 0.03f, 0.0f}, Layers::DEBRIS);
        if (c.quick) setSmallPieceRest(physics, body, glm::length(piece));
        stepFor(physics, 1.0f);
        EXPECT_EQ(physics.isActive(body), !c.asleepAt1s);
        stepFor(physics, 2.0f);  // past the library's 2 s: everything rests
        EXPECT_FALSE(physics.isActive(body));
        if (under != kInvalidBodyId) { EXPECT_FALSE(physics.isActive(under)); }
        x += 1.0f;
    }
    // Thrown up, it slows below the rest speed only for an instant at the top.
    const BodyId thrown = addDynamicBox(physics, piece, {1.5f, 0.5f, 1.5f}, Layers::DEBRIS);
    setSmallPieceRest(physics, thrown, glm::length(piece));
    physics.setLinearVelocity(thrown, {0.0f, 6.0f, 0.0f});
    for (int i = 0; i < 60; ++i) {
        physics.step(kStep);
        ASSERT_TRUE(physics.isActive(thrown)) << "step " << i;
    }
}
