// How quick resters (debris chunks, fallen pieces, casings) fall asleep in a
// world where other bodies keep moving: they join an island only with what
// they touch, and a single step above their resting speeds does not restart
// their rest time, while two in a row do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "world/PhysicsInternal.h"
#include "world/RestByDrift.h"

namespace {

constexpr float kStepTime = 1.0f / 60.0f;

class QuickRest : public ::testing::Test {
protected:
    Physics physics;

    void SetUp() override {
        ASSERT_TRUE(physics.init());
        BodySpec ground;
        ground.motionType = Motion::Static;
        ground.layer = Layers::NON_MOVING;
        ground.halfExtents = glm::vec3(10.0f, 0.5f, 10.0f);
        ground.position = glm::vec3(0.0f, -0.5f, 0.0f);
        physics.createBody(ground);
    }
    void TearDown() override { physics.shutdown(); }

    // A small box resting on the ground, with a debris chunk's rest settings.
    BodyId chunk(const glm::vec3& at, float half = 0.05f) {
        BodySpec spec;
        spec.halfExtents = glm::vec3(half);
        spec.position = at;
        spec.layer = Layers::DEBRIS;
        spec.friction = 0.8f;
        const BodyId id = physics.createBody(spec);
        setSmallPieceRest(physics, id, std::sqrt(3.0f) * half);
        return id;
    }
    // A box on the ground that never sleeps (a balancing figure's part, say).
    BodyId restless(const glm::vec3& at) {
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.2f);
        spec.position = at;
        spec.friction = 0.8f;
        const BodyId id = physics.createBody(spec);
        physics.setSleepAllowed(id, false);
        return id;
    }
    // A slab 1.5 m by 1.5 m and 0.25 m thick at `x` that rests as a fallen piece
    // does, on the ground unless its centre's height `y` is given; its mass from
    // the density (562 kg) unless `mass` is given.
    BodyId restingSlab(float x, float mass = 0.0f, float y = 0.125f) {
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.75f, 0.125f, 0.75f);
        spec.position = glm::vec3(x, y, 0.0f);
        spec.mass = mass;
        spec.friction = 0.8f;
        const BodyId id = physics.createBody(spec);
        physics.setSleepingThresholds(id, 0.3f, 0.3f);
        physics.setTimeBeforeSleep(id, 0.5f);
        return id;
    }
    btRigidBody& body(BodyId id) { return *physics.impl()->find(id)->body; }
    void stepSeconds(float seconds) {
        for (int i = 0; i < int(seconds * 60.0f + 0.5f); ++i) physics.step(kStepTime);
    }
    bool boundsOverlap(BodyId a, BodyId b) {
        const btBroadphaseProxy* pa = body(a).getBroadphaseHandle();
        const btBroadphaseProxy* pb = body(b).getBroadphaseHandle();
        for (int i = 0; i < 3; ++i)
            if (pa->m_aabbMin[i] > pb->m_aabbMax[i] || pb->m_aabbMin[i] > pa->m_aabbMax[i]) return false;
        return true;
    }
};

}  // namespace

// A chunk near a body that never sleeps: asleep when only their bounds overlap,
// awake while it lies on it. Under the library's rule (one island for every
// pair of overlapping bounds) the first chunk would never sleep either.
TEST_F(QuickRest, AChunkSleepsBesideARestlessBodyButNotOnIt) {
    struct Case {
        const char* name;
        glm::vec3 offset;  // from the restless box's centre
        bool sleeps;
    };
    const Case cases[] = {
        {"beside, 3 cm apart", {0.2f + 0.03f + 0.05f, -0.15f, 0.0f}, true},
        {"on top", {0.0f, 0.2f + 0.05f, 0.0f}, false},
    };
    float x = -4.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 centre(x, 0.2f, 0.0f);
        const BodyId mover = restless(centre);
        const BodyId piece = chunk(centre + c.offset);
        x += 3.0f;
        bool asleep = false;
        for (int i = 0; i < 150 && !asleep; ++i) {
            physics.step(kStepTime);
            ASSERT_TRUE(physics.isActive(mover));
            asleep = !physics.isActive(piece);
        }
        EXPECT_TRUE(boundsOverlap(mover, piece)) << "the scene must hold the pair in the broad phase";
        EXPECT_EQ(asleep, c.sleeps);
        if (!c.sleeps) continue;
        // Asleep, it stays where it lay: the restless box beside it does not push it.
        const glm::vec3 at = physics.bodyPosition(piece);
        for (int i = 0; i < 60; ++i) physics.step(kStepTime);
        EXPECT_FALSE(physics.isActive(piece));
        EXPECT_LT(glm::length(physics.bodyPosition(piece) - at), 1e-4f);
    }
}

// A body that reaches a sleeping chunk wakes it in the step they first touch
// and pushes it; it does not pass through it.
TEST_F(QuickRest, ABodyThatReachesASleepingChunkWakesAndPushesIt) {
    const BodyId piece = chunk({0.0f, 0.05f, 0.0f});
    for (int i = 0; i < 90; ++i) physics.step(kStepTime);
    ASSERT_FALSE(physics.isActive(piece));
    const glm::vec3 at = physics.bodyPosition(piece);

    BodySpec spec;
    spec.halfExtents = glm::vec3(0.1f);
    spec.position = at + glm::vec3(-0.6f, 0.05f, 0.0f);
    spec.friction = 0.2f;
    const BodyId slider = physics.createBody(spec);
    physics.setLinearVelocity(slider, {3.0f, 0.0f, 0.0f});
    for (int i = 0; i < 30; ++i) physics.step(kStepTime);
    EXPECT_GT(physics.bodyPosition(piece).x, at.x + 0.05f) << "pushed along";
    EXPECT_LT(physics.bodyPosition(slider).x, physics.bodyPosition(piece).x) << "not passed through";
}

// The rest time over a run of steps, by the speeds the body has after each
// one: a single step above the resting speeds holds it, two in a row restart
// it. A body with the library's settings restarts on any step above them. (The
// speeds alone: a chunk also rests by drift, which these steps never leave.)
TEST_F(QuickRest, OneStepsTwitchHoldsTheRestTimeTwoInARowRestartIt) {
    struct Case {
        const char* name;
        bool quick;
        std::string fast;  // 'x': above the resting speeds after that step
        int restSteps;     // rest time at the end, in steps
    };
    const std::string still(30, '.');
    const Case cases[] = {
        {"still", true, still, 30},
        {"a twitch every ten steps", true, "x.........x.........x.........", 27},
        {"two steps in a row", true, "..........xx..................", 18},
        {"library body, one twitch", false, "..........x...................", 19},
    };
    GameDynamicsWorld& world = *physics.impl()->world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BodyId id = chunk({0.0f, 2.0f, 0.0f});
        setRestDrift(physics, id, 0.0f, 0.0f);
        if (!c.quick) physics.setTimeBeforeSleep(id, 0.0f);
        btRigidBody& b = body(id);
        b.setActivationState(ACTIVE_TAG);
        b.setDeactivationTime(0.0f);
        const float linear = b.getLinearSleepingThreshold();
        for (char step : c.fast) {
            b.setLinearVelocity(btVector3(step == 'x' ? 2.0f * linear : 0.0f, 0.0f, 0.0f));
            b.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
            world.updateActivationState(kStepTime);
        }
        EXPECT_NEAR(b.getDeactivationTime(), float(c.restSteps) * kStepTime, 1e-4f);
        EXPECT_NE(b.getActivationState(), ISLAND_SLEEPING);
        physics.removeBody(id);
    }
}

// Rest by drift, over a run of steps with the body placed and given speeds by
// hand: jitter in place (a light part pinned under a heavy slab) and creeping
// below the resting speeds keep resting; moving off or rolling over restarts
// the rest time each time the body leaves its neighbourhood. The same jitter
// under the speeds alone never rests.
TEST_F(QuickRest, ABodyRestingByDriftRestsWhileItJittersInPlace) {
    constexpr float kDrift = 0.05f, kTurn = 0.25f;
    struct Case {
        const char* name;
        bool byDrift;
        float shift;  // m along x after step k: shift × (k, or ±1 alternating)
        float turn;   // rad about y, the same way
        bool alternate;
        int restSteps;  // rest time after 30 steps
    };
    const Case cases[] = {
        {"jitters 1 cm each way at 1.2 m/s", true, 0.01f, 0.0f, true, 30},
        {"rocks 0.1 rad each way at 12 rad/s", true, 0.0f, 0.1f, true, 30},
        {"creeps at 0.1 m/s, below its resting speed", true, 0.1f / 60.0f, 0.0f, false, 30},
        {"moves off at 1.2 m/s", true, 0.02f, 0.0f, false, 0},
        {"rolls over at 6 rad/s", true, 0.0f, 0.1f, false, 0},
        {"jitters, resting by speed", false, 0.01f, 0.0f, true, 0},
    };
    GameDynamicsWorld& world = *physics.impl()->world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BodyId id = chunk({0.0f, 2.0f, 0.0f});
        physics.setSleepingThresholds(id, 0.2f, 1.5f);
        setRestDrift(physics, id, c.byDrift ? kDrift : 0.0f, c.byDrift ? kTurn : 0.0f);
        EXPECT_EQ(restDrift(physics, id), c.byDrift ? kDrift : 0.0f);
        btRigidBody& b = body(id);
        const btTransform start = b.getWorldTransform();
        b.setActivationState(ACTIVE_TAG);
        b.setDeactivationTime(0.0f);
        for (int k = 1; k <= 30; ++k) {
            const float s = c.alternate ? (k % 2 == 1 ? 1.0f : -1.0f) : float(k);
            const float v = c.alternate ? (k % 2 == 1 ? 2.0f : -2.0f) : 1.0f;  // the speed that got it there
            btTransform at = start;
            at.setOrigin(start.getOrigin() + btVector3(c.shift * s, 0.0f, 0.0f));
            at.setRotation(btQuaternion(btVector3(0.0f, 1.0f, 0.0f), c.turn * s));
            b.setWorldTransform(at);
            b.setLinearVelocity(btVector3(c.shift * 60.0f * v, 0.0f, 0.0f));
            b.setAngularVelocity(btVector3(0.0f, c.turn * 60.0f * v, 0.0f));
            world.updateActivationState(kStepTime);
        }
        EXPECT_NEAR(b.getDeactivationTime(), float(c.restSteps) * kStepTime, 1e-4f);
        physics.removeBody(id);
    }
}

// A kinematic body moving over a slab at rest (a standing man's foot on a
// fallen slab of floor) leaves it asleep unless its blow could stir it: far
// lighter than the slab, it wakes it only closing fast enough to give the slab
// the nudge speed, as a light body yielding to it does; one of more than a
// tenth of the slab's mass wakes it on touch, as the library's rule has it.
TEST_F(QuickRest, AKinematicBodyOnASlabAtRestWakesItOnlyWithABlowThatCouldStirIt) {
    struct Case {
        const char* name;
        float mass;   // kg, its mass as a moving body
        float speed;  // m/s across the slab's top
        bool wakes;
    };
    const Case cases[] = {
        {"a foot walking over it", 1.2f, 1.5f, false},
        {"a foot kicking it", 1.2f, 12.0f, true},
        {"a body of a seventh of its mass", 80.0f, 1.5f, true},
    };
    float x = -6.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BodyId slab = restingSlab(x);  // 562 kg
        stepSeconds(1.5f);
        ASSERT_FALSE(physics.isActive(slab));
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.06f);
        spec.position = glm::vec3(x - 0.5f, 0.25f + 0.06f, 0.0f);
        spec.mass = c.mass;
        const BodyId mover = physics.createBody(spec);
        physics.setMotionType(mover, Motion::Kinematic, true);
        bool woke = false;
        glm::vec3 at = spec.position;
        for (int i = 0; i < 20; ++i) {
            at.x = std::min(at.x + c.speed * kStepTime, x + 0.6f);
            physics.moveKinematic(mover, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), kStepTime);
            physics.step(kStepTime);
            woke = woke || physics.isActive(slab);
        }
        EXPECT_TRUE(boundsOverlap(mover, slab)) << "the scene must hold the pair in the broad phase";
        EXPECT_EQ(woke, c.wakes);
        physics.removeBody(mover);
        x += 4.0f;
    }
}

// A kinematic body's blow that wakes a slab in the middle of a sleeping stack
// (a man's swinging leg against a heap) wakes the stack with it, solved whole:
// woken alone, the slab met the stored pushes of the slabs on it and under it
// with nothing holding those slabs, and a 4 kg leg at 8 m/s threw three tonnes
// of heap at 2.5 m/s and set it sliding for good.
TEST_F(QuickRest, AKinematicBlowToASlabInASleepingStackMovesItOnlyAsMuchAsTheBlowCould) {
    std::vector<BodyId> stack;
    for (int level = 0; level < 3; ++level) stack.push_back(restingSlab(0.0f, 0.0f, 0.125f + 0.25f * float(level)));
    stepSeconds(2.0f);
    std::vector<glm::vec3> rested;
    for (const BodyId id : stack) {
        ASSERT_FALSE(physics.isActive(id));
        rested.push_back(physics.bodyPosition(id));
    }
    const BodyId middle = stack[1];
    BodySpec leg;
    leg.halfExtents = glm::vec3(0.06f);
    leg.position = glm::vec3(-0.9f, 0.375f, 0.0f);
    leg.mass = 4.0f;
    const BodyId mover = physics.createBody(leg);
    physics.setMotionType(mover, Motion::Kinematic, true);
    glm::vec3 at = leg.position;
    float fastest = 0.0f;
    bool woke = false;
    for (int i = 0; i < 6; ++i) {
        at.x = std::min(at.x + 8.0f * kStepTime, -0.78f);
        physics.moveKinematic(mover, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), kStepTime);
        physics.step(kStepTime);
        woke = woke || physics.isActive(middle);
        for (const BodyId id : stack) fastest = std::max(fastest, glm::length(physics.linearVelocity(id)));
    }
    ASSERT_TRUE(woke) << "a blow that could give the slab 5 cm/s wakes it";
    // 4 kg closing at 8 m/s can give 562 kg no more than about 6 cm/s.
    EXPECT_LT(fastest, 0.1f);
    physics.removeBody(mover);
    stepSeconds(3.0f);
    for (size_t i = 0; i < stack.size(); ++i) {
        EXPECT_LT(glm::length(physics.bodyPosition(stack[i]) - rested[i]), 0.01f) << "slab " << i;
        EXPECT_FALSE(physics.isActive(stack[i])) << "slab " << i;
    }
}

// A light body lying on a slab at rest keeps an island of its own: the slab
// sleeps while the light body (which never sleeps here) stays awake on it, held
// up as by the ground. Struck by a body of the light one's mass falling on it
// at more than 1 m/s, the slab wakes.
TEST_F(QuickRest, ALightBodyLyingOnASlabAtRestDoesNotHoldItAwake) {
    const BodyId slab = restingSlab(0.0f);
    BodySpec lightSpec;
    lightSpec.halfExtents = glm::vec3(0.1f);
    lightSpec.position = glm::vec3(0.3f, 0.35f, 0.0f);
    lightSpec.friction = 0.8f;
    const BodyId light = physics.createBody(lightSpec);  // 8 kg
    physics.setSleepAllowed(light, false);
    stepSeconds(1.5f);
    EXPECT_FALSE(physics.isActive(slab)) << "asleep under a body that never sleeps";
    EXPECT_TRUE(physics.isActive(light));
    const glm::vec3 at = physics.bodyPosition(light);
    stepSeconds(1.0f);
    EXPECT_FALSE(physics.isActive(slab));
    EXPECT_LT(glm::length(physics.bodyPosition(light) - at), 0.005f) << "held up where it lay";

    const BodyId struck = chunk({-0.3f, 1.2f, 0.0f}, 0.1f);
    bool woke = false;
    for (int i = 0; i < 60 && !woke; ++i) {
        physics.step(kStepTime);
        woke = physics.isActive(slab);
    }
    EXPECT_TRUE(woke) << "a piece falling on it wakes it";
    (void)struck;
}

// A limb that never rests pressed against the side of a slab at rest (a man
// wedged between two slabs of a fallen floor, struggling): one far lighter than
// the slab only yields to it and lets it sleep, held where it is; one only a
// hundred-odd times lighter still holds it awake, as any body touching it does.
TEST_F(QuickRest, AFarLighterBodyPressingASlabFromTheSideLetsItSleep) {
    struct Case {
        const char* name;
        float mass;  // of the pressing box, kg
        bool slabSleeps;
    };
    const Case cases[] = {{"4 kg against 1125 kg", 4.0f, true}, {"8 kg against 1125 kg", 8.0f, false}};
    constexpr float kHalf = 0.08f;
    float x = -3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BodyId slab = restingSlab(x, 1125.0f);
        BodySpec limbSpec;
        limbSpec.halfExtents = glm::vec3(kHalf);
        limbSpec.position = glm::vec3(x + 0.75f + kHalf + 0.005f, kHalf, 0.0f);
        limbSpec.mass = c.mass;
        limbSpec.friction = 0.3f;
        const BodyId limb = physics.createBody(limbSpec);
        physics.setSleepAllowed(limb, false);
        const glm::vec3 slabAt = physics.bodyPosition(slab);
        bool asleep = false;
        for (int i = 0; i < 3 * 60; ++i) {
            physics.addForce(limb, glm::vec3(-40.0f, 0.0f, 0.0f));  // pressed into the slab's side
            physics.step(kStepTime);
            asleep = !physics.isActive(slab);
        }
        EXPECT_EQ(asleep, c.slabSleeps);
        EXPECT_LT(glm::length(physics.bodyPosition(slab) - slabAt), 0.005f) << "the push cannot move the slab";
        EXPECT_LT(physics.bodyPosition(limb).x, x + 0.75f + kHalf + 0.002f) << "the limb stays pressed against it";
        x += 3.0f;
    }
}

// A slab asleep across two kerbs, and a limb that never rests pushing up at its
// underside from the ground (a hurt man's hand wedged under a slab of a heap
// that has gone to sleep): one far lighter than the slab leaves it asleep, held
// where it is; one only a hundred-odd times lighter wakes it, as any body
// holding it up does.
TEST_F(QuickRest, AFarLighterBodyPushingUpUnderASleepingSlabLeavesItAsleep) {
    struct Case {
        const char* name;
        float mass;  // of the pushing box, kg
        bool slabSleeps;
    };
    const Case cases[] = {{"2 kg under 1125 kg", 2.0f, true}, {"8 kg under 1125 kg", 8.0f, false}};
    constexpr float kGap = 0.1f;  // between the ground and the slab's underside
    constexpr float kHalf = kGap / 2.0f;
    float x = -3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const float side : {-0.6f, 0.6f}) {
            BodySpec kerb;
            kerb.motionType = Motion::Static;
            kerb.layer = Layers::NON_MOVING;
            kerb.halfExtents = glm::vec3(0.15f, kHalf, 0.75f);
            kerb.position = glm::vec3(x + side, kHalf, 0.0f);
            physics.createBody(kerb);
        }
        const BodyId slab = restingSlab(x, 1125.0f);
        physics.setPosition(slab, glm::vec3(x, kGap + 0.125f, 0.0f));
        stepSeconds(1.5f);
        ASSERT_FALSE(physics.isActive(slab)) << "asleep on its kerbs";
        BodySpec limbSpec;
        limbSpec.halfExtents = glm::vec3(kHalf * 0.99f);
        limbSpec.position = glm::vec3(x, kHalf * 0.99f, 0.0f);
        limbSpec.mass = c.mass;
        limbSpec.friction = 0.3f;
        const BodyId limb = physics.createBody(limbSpec);
        physics.setSleepAllowed(limb, false);
        const glm::vec3 slabAt = physics.bodyPosition(slab);
        bool asleep = true;
        for (int i = 0; i < 2 * 60; ++i) {
            physics.addForce(limb, glm::vec3(0.0f, 60.0f * c.mass, 0.0f));  // pushed up into the slab
            physics.step(kStepTime);
            asleep = asleep && !physics.isActive(slab);
        }
        EXPECT_EQ(asleep, c.slabSleeps);
        EXPECT_LT(glm::length(physics.bodyPosition(slab) - slabAt), 0.005f) << "the push cannot move the slab";
        EXPECT_LT(physics.bodyPosition(limb).y, kHalf + 0.005f) << "the limb stays under it";
        x += 3.0f;
    }
}

// A slab asleep as a settled piece of a heap sleeps (it had stayed put its
// settle time), on a block: its block taken away, a shot, or a heavy kinematic
// body driving into it wakes it, and it moves. Before, it counted as at rest the
// moment it woke and went back to sleep before it had moved: hanging in the air
// over the hole, or deaf to the shot.
TEST_F(QuickRest, ASettledSlabAsleepMovesWhenItsGroundGoesOrABlowReachesIt) {
    struct Case {
        const char* name;
        int disturbance;  // 0: its block removed; 1: an impulse; 2: a kinematic body pushing it
        float moves;      // m, at least, within a second
    };
    const Case cases[] = {{"its block taken away", 0, 0.5f}, {"a shot into its side", 1, 0.2f},
                          {"a heavy kinematic body driving into it", 2, 0.2f}};
    float x = -6.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BodySpec blockSpec;
        blockSpec.motionType = Motion::Static;
        blockSpec.layer = Layers::NON_MOVING;
        blockSpec.halfExtents = glm::vec3(0.75f, 0.5f, 0.75f);
        blockSpec.position = glm::vec3(x, 0.5f, 0.0f);
        const BodyId block = physics.createBody(blockSpec);
        const BodyId slab = restingSlab(x, 1125.0f);
        physics.setPosition(slab, glm::vec3(x, 1.125f, 0.0f));
        stepSeconds(1.5f);
        ASSERT_FALSE(physics.isActive(slab));
        physics.deactivate(slab);  // asleep as a settled body
        stepSeconds(0.5f);
        ASSERT_FALSE(physics.isActive(slab));
        const glm::vec3 before = physics.bodyPosition(slab);
        BodyId mover = kInvalidBodyId;
        if (c.disturbance == 0) physics.removeBody(block);
        if (c.disturbance == 1) physics.addImpulse(slab, glm::vec3(1125.0f * 2.0f, 0.0f, 0.0f));
        if (c.disturbance == 2) {
            BodySpec spec;
            spec.halfExtents = glm::vec3(0.1f);
            spec.position = glm::vec3(x - 0.75f - 0.12f, 1.125f, 0.0f);
            spec.mass = 600.0f;
            mover = physics.createBody(spec);
            physics.setMotionType(mover, Motion::Kinematic, true);
        }
        for (int i = 0; i < 60; ++i) {
            if (mover != kInvalidBodyId) {
                const glm::vec3 at(std::min(x - 0.87f + 0.8f * float(i + 1) * kStepTime, x - 0.3f), 1.125f, 0.0f);
                physics.moveKinematic(mover, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), kStepTime);
            }
            physics.step(kStepTime);
        }
        EXPECT_GE(glm::length(physics.bodyPosition(slab) - before), c.moves);
        if (mover != kInvalidBodyId) physics.removeBody(mover);
        x += 4.0f;
    }
}

// An island of quick resters that no longer goes anywhere sleeps though one of
// them never drops below its resting speeds: a box on another rocks back and
// forth by a few centimetres each way, set so every step as a limb pinned under
// a slab is. It sleeps once nothing has gone further than the settle radius
// for the settle time; rocking further, it never does.
TEST_F(QuickRest, AnIslandThatGoesNowhereSleepsThoughAPieceRocks) {
    struct Case {
        const char* name;
        float swing;  // m each way
        bool sleeps;
    };
    const Case cases[] = {{"rocks 3 cm each way", 0.03f, true}, {"swings 15 cm each way", 0.15f, false}};
    float x = -3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BodyId base = chunk({x, 0.1f, 0.0f}, 0.1f);
        const BodyId rocker = chunk({x, 0.25f, 0.0f}, 0.05f);
        stepSeconds(1.0f);
        const glm::vec3 home = physics.bodyPosition(rocker);
        bool asleep = false;
        for (int i = 0; i < 60 * 6 && !asleep; ++i) {
            const float side = (i / 6) % 2 == 0 ? 1.0f : -1.0f;  // a tenth of a second each way
            physics.setPosition(rocker, home + glm::vec3(side * c.swing, 0.0f, 0.0f), true);
            physics.setLinearVelocity(rocker, glm::vec3(side * 2.0f, 0.0f, 0.0f));
            physics.step(kStepTime);
            asleep = !physics.isActive(base) && !physics.isActive(rocker);
        }
        EXPECT_EQ(asleep, c.sleeps);
        x += 3.0f;
    }
}

// A crumb wedged in broken ground spins where it lies and never drops below its
// resting speeds: it still sleeps once its centre has stayed put for the settle
// time. A larger loose piece turning so far moves its ends by tens of
// centimetres, a real move, and stays awake.
TEST_F(QuickRest, ACrumbSpinningInPlaceSleeps) {
    struct Case {
        const char* name;
        ObjectLayer layer;
        bool sleeps;
    };
    const Case cases[] = {{"a crumb", Layers::DEBRIS, true}, {"a loose piece", Layers::MOVING, false}};
    float x = -3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.1f);
        spec.position = glm::vec3(x, 0.1f, 0.0f);
        spec.layer = c.layer;
        spec.friction = 0.8f;
        const BodyId spinner = physics.createBody(spec);
        setSmallPieceRest(physics, spinner, std::sqrt(3.0f) * 0.1f);
        stepSeconds(0.5f);
        const glm::vec3 home = physics.bodyPosition(spinner);
        physics.activate(spinner);
        bool asleep = false;
        int steps = 0;
        for (; steps < 60 * 6 && !asleep; ++steps) {
            // Driven as the broken ground drives it: on the body itself, which
            // wakes nothing, kept where it lies and spun about its upright.
            btRigidBody& b = body(spinner);
            physics.setPositionAndRotation(spinner, home, physics.bodyRotation(spinner), false);
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 40, 0));
            physics.step(kStepTime);
            asleep = !physics.isActive(spinner);
        }
        EXPECT_EQ(asleep, c.sleeps);
        // Settled since it was laid down, half a second before the spin began.
        if (c.sleeps) {
            EXPECT_GE(steps + 30, 60 * 2) << "not before it has stayed put for the settle time";
        }
        x += 3.0f;
    }
}

// A crumb landing slowly (0.7 m/s, restitution 0.6: a bounce sends it up at
// about 0.4 m/s) does not bounce off the ground or a fallen piece, but does off
// what is no part of a heap, a crate say. Damping those too changed how fights
// and run-overs went.
TEST_F(QuickRest, ACrumbBouncesSlowlyOnlyOffWhatIsNoHeap) {
    struct Case {
        const char* name;
        uint8_t motion;  // of what it lands on; Static: it lands on the ground
        bool piece;      // what it lands on rests as a fallen piece does
        bool bounces;
    };
    const Case cases[] = {
        {"the ground", Motion::Static, false, false},
        {"a fallen piece", Motion::Dynamic, true, false},
        {"a crate", Motion::Dynamic, false, true},
    };
    float x = -6.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float top = 0.0f;
        if (c.motion != Motion::Static) {
            BodySpec spec;
            spec.halfExtents = glm::vec3(0.4f, 0.2f, 0.4f);
            spec.position = glm::vec3(x, 0.2f, 0.0f);
            spec.motionType = c.motion;
            spec.mass = 500.0f;
            const BodyId below = physics.createBody(spec);
            if (c.piece) {
                physics.setTimeBeforeSleep(below, 0.5f);
                anchorFriction(physics, below, true);
            }
            top = 0.4f;
        }
        BodySpec crumb;
        crumb.halfExtents = glm::vec3(0.03f);
        crumb.position = glm::vec3(x, top + 0.03f + 0.01f, 0.0f);
        crumb.layer = Layers::DEBRIS;
        crumb.restitution = 0.6f;
        const BodyId id = physics.createBody(crumb);
        setSmallPieceRest(physics, id, std::sqrt(3.0f) * 0.03f);
        physics.setLinearVelocity(id, glm::vec3(0.0f, -0.7f, 0.0f));
        float rise = 0.0f;
        for (int i = 0; i < 30; ++i) {
            physics.step(kStepTime);
            rise = std::max(rise, physics.linearVelocity(id).y);
        }
        if (c.bounces) {
            EXPECT_GT(rise, 0.2f);
        } else {
            EXPECT_LT(rise, 0.1f);  // what lifts it out of the surface it sank into, no more
        }
        x += 3.0f;
    }
}

// What lands on a slab at rest wakes it only when its blow could move it: a
// crumb dropping off a ledge onto a slab of a tonne goes on its own way and the
// slab sleeps on, while a box of a few kilograms falling as far wakes it. Both
// are swept as fast bodies: the sweep's contact wakes no more than a touch does.
TEST_F(QuickRest, AFallingCrumbDoesNotWakeASlabAtRestAHeavierPieceDoes) {
    struct Case {
        const char* name;
        float half;  // of the falling box, m (a crumb's density: 1 t/m³)
        bool wakes;
    };
    const Case cases[] = {{"a crumb, 0.2 kg", 0.03f, false}, {"a box of 8 kg", 0.1f, true}};
    float x = -3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BodyId slab = restingSlab(x);
        stepSeconds(1.0f);
        ASSERT_FALSE(physics.isActive(slab));
        // From 1.2 m up: it strikes at about 4.5 m/s, well past a blow's speed,
        // swept as a debris chunk is, so its sweep meets the slab first.
        BodySpec spec;
        spec.halfExtents = glm::vec3(c.half);
        spec.position = glm::vec3(x + 0.3f, 1.45f, 0.0f);
        spec.layer = Layers::DEBRIS;
        spec.friction = 0.8f;
        spec.continuous = true;
        const BodyId falling = physics.createBody(spec);
        setSmallPieceRest(physics, falling, std::sqrt(3.0f) * c.half);
        float fastest = 0.0f;
        bool woke = false;
        for (int i = 0; i < 60 && !woke; ++i) {
            fastest = std::max(fastest, -physics.linearVelocity(falling).y);
            physics.step(kStepTime);
            woke = physics.isActive(slab);
        }
        EXPECT_GT(fastest, 4.0f);
        EXPECT_EQ(woke, c.wakes);
        EXPECT_GT(physics.bodyPosition(falling).y, 0.25f) << "it lands on the slab, not through it";
        x += 3.0f;
    }
}


// A chunk of gore that lets go of a wall drops onto the crumbs below it, asleep
// in a bed on the ground: it wakes those it strikes, and they and it settle
// again within a second or two of its landing, none thrown far. The chunks come
// down as the gore's do: from their height on the wall, spinning, swept.
TEST_F(QuickRest, CrumbsWokenByAFallingChunkSleepAgainSoon) {
    struct Case {
        const char* name;
        float half;    // of the falling chunk, m
        float height;  // it falls from, m above the bed
        float spin;    // rad/s it turns at as it lets go
    };
    const Case cases[] = {
        {"a crumb of 20 g from 1.5 m", 0.014f, 1.5f, 0.0f},
        {"a crumb of 20 g from 0.5 m, spinning", 0.014f, 0.5f, 25.0f},
        {"a chunk of 0.2 kg from 1.8 m, spinning", 0.03f, 1.8f, 15.0f},
    };
    constexpr float kBedHalf = 0.014f;  // the crumbs of the bed: 20 g
    constexpr int kBedSide = 5;
    float x = -6.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BodyId> bed;
        std::vector<glm::vec3> home;
        for (int i = 0; i < kBedSide * kBedSide; ++i) {
            const glm::vec3 at(x + 0.035f * float(i % kBedSide), kBedHalf, 0.035f * float(i / kBedSide));
            bed.push_back(chunk(at, kBedHalf));
        }
        stepSeconds(1.0f);
        for (const BodyId id : bed) {
            ASSERT_FALSE(physics.isActive(id));
            home.push_back(physics.bodyPosition(id));
        }
        BodySpec spec;
        spec.halfExtents = glm::vec3(c.half);
        spec.position = glm::vec3(x + 0.06f, c.height + 2.0f * kBedHalf + c.half, 0.07f);
        spec.layer = Layers::DEBRIS;
        spec.friction = 0.8f;
        spec.restitution = 0.15f;
        spec.continuous = true;
        const BodyId falling = physics.createBody(spec);
        setSmallPieceRest(physics, falling, std::sqrt(3.0f) * c.half);
        physics.setAngularVelocity(falling, glm::vec3(0.6f, 0.0f, 0.8f) * c.spin);

        // Down: the step at which anything in the bed first wakes.
        int steps = 0;
        bool woke = false;
        for (; steps < 60 && !woke; ++steps) {
            physics.step(kStepTime);
            for (const BodyId id : bed) woke = woke || physics.isActive(id);
        }
        ASSERT_TRUE(woke) << "it lands on the bed";
        int toSleep = 0;
        bool anyAwake = true;
        for (; toSleep < 60 * 4 && anyAwake; ++toSleep) {
            physics.step(kStepTime);
            anyAwake = physics.isActive(falling);
            for (const BodyId id : bed) anyAwake = anyAwake || physics.isActive(id);
        }
        EXPECT_FALSE(anyAwake);
        EXPECT_LE(toSleep, 60 * 2) << "steps from the landing until all of them sleep";
        float farthest = 0.0f;
        for (size_t i = 0; i < bed.size(); ++i)
            farthest = std::max(farthest, glm::length(physics.bodyPosition(bed[i]) - home[i]));
        EXPECT_LT(farthest, 0.5f) << "a crumb thrown off across the floor";
        x += 3.0f;
    }
}

// A crate in a heap is jolted above its sleeping speeds for a step now and then
// as the crumbs against it shift, and goes nowhere: with a crumb on it, their
// island sleeps once the crate has stayed within the settle radius for the
// settle time. Jolted the same way each time it creeps off (over 10 cm in 2 s)
// and stays awake; alone it keeps the library's rule, which such jolts restart.
TEST_F(QuickRest, ACrateJoltedInPlaceInAHeapSleeps) {
    struct Case {
        const char* name;
        bool crumb;        // a crumb lies on the crate
        bool alternating;  // each jolt the other way
        bool sleeps;
    };
    const Case cases[] = {
        {"with a crumb, jolted back and forth", true, true, true},
        {"with a crumb, jolted one way", true, false, false},
        {"alone, jolted back and forth", false, true, false},
    };
    float x = -4.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.2f);
        spec.position = glm::vec3(x, 0.2f, 0.0f);
        spec.mass = 64.0f;
        spec.friction = 0.8f;
        const BodyId crate = physics.createBody(spec);
        const BodyId crumb = c.crumb ? chunk({x, 0.45f, 0.0f}) : kInvalidBodyId;
        x += 3.0f;
        stepSeconds(0.5f);
        const glm::vec3 start = physics.bodyPosition(crate);
        bool asleep = false;
        int steps = 0;
        for (; steps < 60 * 5 && !asleep; ++steps) {
            // A third of a second apart, straight on the body as the solver's
            // push would be: 0.6 m/s, which friction stops within 2-3 cm.
            if (steps % 20 == 0) {
                const float side = c.alternating && (steps / 20) % 2 == 1 ? -1.0f : 1.0f;
                body(crate).setLinearVelocity(btVector3(0.6f * side, 0.0f, 0.0f));
            }
            physics.step(kStepTime);
            asleep = !physics.isActive(crate);
        }
        EXPECT_EQ(asleep, c.sleeps);
        if (!c.sleeps) continue;
        EXPECT_FALSE(physics.isActive(crumb)) << "the island sleeps as a whole";
        // Settled since it was laid down, half a second before the jolts began.
        EXPECT_GE(steps + 30, 60 * 2) << "not before it has stayed put for the settle time";
        EXPECT_LT(glm::length(physics.bodyPosition(crate) - start), 0.1f);
    }
}

// A plain body's settling counts only under the rule it rests by: one jolted in
// place for 3 s as a plain body (a man lying hurt), then made to rest quickly (he
// dies), has not yet settled as a quick rester and sleeps only once it has held
// still for the settle time since.
TEST_F(QuickRest, SettlingStartsAnewWhenABodyComesToRestQuickly) {
    BodySpec spec;
    spec.halfExtents = glm::vec3(0.1f);
    spec.position = glm::vec3(0.0f, 0.1f, 0.0f);
    spec.friction = 0.8f;
    const BodyId body = physics.createBody(spec);
    const auto jolt = [&](int steps) {
        bool asleep = false;
        for (int i = 0; i < steps && !asleep; ++i) {
            const float side = (i / 6) % 2 == 0 ? 1.0f : -1.0f;
            this->body(body).setLinearVelocity(btVector3(0.3f * side, 0.0f, 0.0f));
            physics.step(kStepTime);
            asleep = !physics.isActive(body);
        }
        return asleep;
    };
    ASSERT_FALSE(jolt(60 * 3)) << "jolted, a plain body stays awake";
    physics.setTimeBeforeSleep(body, 0.5f);
    EXPECT_FALSE(jolt(60 * 3 / 2)) << "asleep before it settled as a quick rester";
    EXPECT_TRUE(jolt(60)) << "settled for the settle time, it sleeps though it jitters";
}
