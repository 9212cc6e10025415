// How fast bodies with swept collision move through a step: chunks falling in
// touch with each other do not hold each other up, while a fast chunk is still
// stopped by a wall, by a resting body and by a body it catches up with. The
// sweeps leave out boxes they pass clear of, and find the library's hits all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "world/PhysicsInternal.h"
#include "world/PhysicsSweeps.h"

namespace {

constexpr float kStepTime = 1.0f / 60.0f;
constexpr float kHalf = 0.06f;  // a debris chunk's half size

class FastChunks : public ::testing::Test {
protected:
    Physics physics;

    void SetUp() override {
        ASSERT_TRUE(physics.init());
        physics.createBody(staticBox({0.0f, -0.5f, 0.0f}, {20.0f, 0.5f, 20.0f}));
    }
    void TearDown() override { physics.shutdown(); }

    static BodySpec staticBox(const glm::vec3& at, const glm::vec3& half) {
        BodySpec spec;
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        spec.halfExtents = half;
        spec.position = at;
        return spec;
    }
    // A debris chunk as the particle system makes one: a small swept cube.
    static BodyId chunkIn(Physics& world, const glm::vec3& at, const glm::quat& rotation, const glm::vec3& velocity) {
        BodySpec spec;
        spec.halfExtents = glm::vec3(kHalf);
        spec.position = at;
        spec.rotation = rotation;
        spec.layer = Layers::DEBRIS;
        spec.mass = 8.0f * kHalf * kHalf * kHalf * 1000.0f;
        spec.friction = 0.8f;
        spec.restitution = 0.15f;
        spec.linearDamping = 0.05f;
        spec.angularDamping = 0.4f;
        spec.continuous = true;
        const BodyId id = world.createBody(spec);
        world.setLinearVelocity(id, velocity);
        return id;
    }
    BodyId chunk(const glm::vec3& at, const glm::quat& rotation, const glm::vec3& velocity) {
        return chunkIn(physics, at, rotation, velocity);
    }
    void step(float seconds) {
        for (int i = 0; i < int(std::lround(seconds / kStepTime)); ++i) physics.step(kStepTime);
    }
};

// A chunk resting on another as both fall fast moves with it: the sweep of the
// upper one meets the lower one at once, but the lower one is falling just as fast.
TEST_F(FastChunks, AChunkOnAnotherFallingAsFastMovesWithIt) {
    struct Case {
        const char* name;
        glm::vec3 offset;  // of the upper chunk from the lower one, in half sizes
        float speed;       // of both, downward, m/s
    };
    const Case cases[] = {
        {"face on face", {0.0f, 2.0f, 0.0f}, 20.0f},
        {"face on face, very fast", {0.0f, 2.0f, 0.0f}, 60.0f},
        {"pressed into it", {0.0f, 1.8f, 0.0f}, 30.0f},
        {"off to one side", {0.8f, 2.0f, 0.5f}, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        physics.setGravity(glm::vec3(0.0f));
        const glm::quat level(1.0f, 0.0f, 0.0f, 0.0f);
        // The upper one first: bodies move in the order they came, so its sweep
        // meets the lower one where it stood before the step.
        const BodyId upper = chunk(glm::vec3(0.0f, 10.0f, 0.0f) + c.offset * kHalf, level, {0.0f, -c.speed, 0.0f});
        const BodyId lower = chunk({0.0f, 10.0f, 0.0f}, level, {0.0f, -c.speed, 0.0f});
        const float upperFrom = physics.bodyPosition(upper).y;
        physics.step(kStepTime);
        const float fell = c.speed * kStepTime;
        EXPECT_NEAR(physics.bodyPosition(lower).y, 10.0f - fell, 0.1f * fell);
        EXPECT_NEAR(physics.bodyPosition(upper).y, upperFrom - fell, 0.1f * fell) << "held up by the lower chunk";
    }
}

// Chunks thrown together as a blast throws them, tilted every which way and
// their boxes overlapping, reach the ground and stay on it.
TEST_F(FastChunks, AFallingClusterOfChunksLandsOnTheGround) {
    struct Case {
        const char* name;
        float speed;    // downward, m/s
        float spacing;  // between centres, in half sizes
    };
    const Case cases[] = {
        {"in touch", 12.0f, 1.6f},
        {"in touch, very fast", 40.0f, 1.6f},
        {"deep in each other, fast", 30.0f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::vector<BodyId> chunks;
        int n = 0;
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y)
                for (int z = 0; z < 2; ++z, ++n) {
                    const glm::vec3 at = glm::vec3(float(x), 0.0f, float(z)) * (c.spacing * kHalf) +
                                         glm::vec3(0.0f, 2.0f + float(y) * c.spacing * kHalf, 0.0f);
                    const glm::quat tilt(glm::vec3(0.7f + 1.3f * float(n), 2.1f * float(n), 0.4f + 0.9f * float(n)));
                    chunks.push_back(chunk(at, tilt, {0.0f, -c.speed, 0.0f}));
                }
        step(3.0f);
        for (const BodyId id : chunks) {
            const glm::vec3 at = physics.bodyPosition(id);
            EXPECT_LT(at.y, 0.6f) << "held up in the air";
            EXPECT_GT(at.y, 0.0f) << "through the ground";
        }
    }
}

// What a fast chunk meets still stops it within the step it meets it.
TEST_F(FastChunks, AFastChunkStopsAtWhatItMeets) {
    enum class Target { StaticWall, RestingPlate, SlowerPlate };
    struct Case {
        const char* name;
        Target target;
    };
    const Case cases[] = {
        {"a thin static wall", Target::StaticWall},
        {"a thin plate at rest", Target::RestingPlate},
        {"a thin plate moving the same way, slower", Target::SlowerPlate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        physics.setGravity(glm::vec3(0.0f));
        // A plate 2 cm thick across the chunk's path at x = 2 m; the chunk comes at
        // 60 m/s, a metre a step, from x = 0.
        BodyId plate = kInvalidBodyId;
        if (c.target == Target::StaticWall) {
            plate = physics.createBody(staticBox({2.0f, 2.0f, 0.0f}, {0.01f, 1.0f, 1.0f}));
        } else {
            BodySpec spec;
            spec.halfExtents = glm::vec3(0.01f, 1.0f, 1.0f);
            spec.position = glm::vec3(2.0f, 2.0f, 0.0f);
            spec.mass = 50.0f;
            plate = physics.createBody(spec);
            if (c.target == Target::SlowerPlate) physics.setLinearVelocity(plate, {5.0f, 0.0f, 0.0f});
        }
        const BodyId fast = chunk({0.0f, 2.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), {60.0f, 0.0f, 0.0f});
        for (int i = 0; i < 30; ++i) {
            physics.step(kStepTime);
            ASSERT_LT(physics.bodyPosition(fast).x, physics.bodyPosition(plate).x) << "passed through at step " << i;
        }
    }
}

// A burst of chunks flying out of one spot (a blast), into the ground, a wall
// and each other, with swept contacts and swept steps: every body ends each step
// exactly where the library's sweeps, which test every box their bounds meet,
// put it.
TEST_F(FastChunks, SweepsLeavingOutClearBoxesMoveEveryBodyAsTheLibrarysDo) {
    Physics library;
    ASSERT_TRUE(library.init());
    library.impl()->world->useSweepShortcuts(false);
    std::vector<BodyId> ours, theirs;
    const glm::vec3 centre(0.0f, 1.0f, 0.0f);
    std::mt19937 draw(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    library.createBody(staticBox({0.0f, -0.5f, 0.0f}, {20.0f, 0.5f, 20.0f}));
    physics.createBody(staticBox({3.0f, 2.0f, 0.0f}, {0.1f, 2.0f, 3.0f}));
    library.createBody(staticBox({3.0f, 2.0f, 0.0f}, {0.1f, 2.0f, 3.0f}));
    for (int i = 0; i < 120; ++i) {
        const glm::vec3 at = centre + glm::vec3(i % 5, (i / 5) % 5, i / 25) * (2.0f * kHalf + 0.004f);
        const glm::vec3 out = glm::normalize(at - centre + glm::vec3(0.3f * unit(draw), 0.3f * unit(draw), 0.3f * unit(draw)) +
                                             glm::vec3(0.001f));
        const glm::vec3 velocity = out * (15.0f + 20.0f * std::fabs(unit(draw))) + glm::vec3(0.0f, -5.0f, 0.0f);
        const glm::quat turn(glm::vec3(unit(draw), unit(draw), unit(draw)));
        ours.push_back(chunk(at, turn, velocity));
        theirs.push_back(chunkIn(library, at, turn, velocity));
    }
    int turnedBack = 0;
    for (int step = 0; step < 90; ++step) {
        physics.step(kStepTime);
        library.step(kStepTime);
        for (size_t i = 0; i < ours.size(); ++i) {
            const glm::mat4 a = physics.bodyTransform(ours[i]), b = library.bodyTransform(theirs[i]);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "chunk " << i << " at step " << step;
        }
    }
    for (const BodyId id : ours) turnedBack += physics.linearVelocity(id).x < 0.0f && physics.bodyPosition(id).x > 1.0f ? 1 : 0;
    EXPECT_GT(turnedBack, 0) << "chunks met the wall";
    library.shutdown();
}

// A box is left out of a sweep only where the library's own sweep test finds
// no hit on it: over boxes of every size and turn and sweeps passing by, through,
// just clear of and just into them.
TEST(SweepShortcut, ABoxLeftOutIsOneTheLibrarysSweepMisses) {
    std::mt19937 draw(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int leftOut = 0, tested = 0, hits = 0;
    const auto sweepHits = [](btCollisionObject& object, const btVector3& from, const btVector3& to, btScalar radius) {
        btSphereShape sphere(radius);
        btCollisionWorld::ClosestConvexResultCallback result(from, to);
        btCollisionWorld::objectQuerySingle(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), &object,
                                            object.getCollisionShape(), object.getWorldTransform(), result, 0.0f);
        return result.hasHit();
    };
    for (int trial = 0; trial < 4000; ++trial) {
        const btVector3 half(0.02f + 0.5f * std::fabs(unit(draw)), 0.02f + 0.5f * std::fabs(unit(draw)),
                             0.02f + 0.5f * std::fabs(unit(draw)));
        btBoxShape box(half);
        box.setMargin(std::min(0.04f, 0.2f * half[half.minAxis()]));
        btCollisionObject object;
        object.setCollisionShape(&box);
        object.setWorldTransform(btTransform(btQuaternion(unit(draw), unit(draw), unit(draw), 1.5f).normalized(),
                                             btVector3(unit(draw), unit(draw), unit(draw))));
        const btScalar radius = 0.01f + 0.1f * std::fabs(unit(draw));
        // A path passing the box at a chosen distance from its centre's side, in
        // any direction: some far, some grazing, some through.
        const btVector3 from = object.getWorldTransform().getOrigin() + btVector3(unit(draw), unit(draw), unit(draw)) * 1.5f;
        const btVector3 centre = object.getWorldTransform().getOrigin();
        const btVector3 past = centre + (centre - from) * 0.5f + btVector3(unit(draw), unit(draw), unit(draw)) * 0.2f;
        const btVector3 to = trial % 7 == 0   ? from
                             : trial % 2 == 0 ? past
                                              : from + btVector3(unit(draw), unit(draw), unit(draw)) * 2.0f;
        const bool clear = sweepPassesBoxClear(object, from, to, radius);
        const bool hit = sweepHits(object, from, to, radius);
        leftOut += clear ? 1 : 0;
        tested += clear ? 0 : 1;
        hits += hit ? 1 : 0;
        EXPECT_FALSE(clear && hit) << "trial " << trial << ": a box left out that the sweep hits";
    }
    EXPECT_GT(leftOut, 400) << "boxes clear of the path are left out";
    EXPECT_GT(hits, 400) << "the table holds paths into boxes";

    // Past a box's face along it: just beyond the clearance is left out, within
    // the sphere's reach is tested and hit.
    btBoxShape box(btVector3(0.2f, 0.2f, 0.2f));
    btCollisionObject object;
    object.setCollisionShape(&box);
    object.setWorldTransform(btTransform::getIdentity());
    const btScalar radius = 0.05f;
    const btScalar face = 0.2f;  // the box's half size, its rounding included
    struct Pass {
        const char* name;
        btScalar gap;  // from the sphere's surface to the box's face
        bool clear, hit;
    };
    const Pass passes[] = {
        {"beyond the clearance", kSweepClearance + 0.001f, true, false},
        {"within the clearance", kSweepClearance - 0.005f, false, false},
        {"into the face", -0.01f, false, true},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        const btScalar y = face + radius + pass.gap;
        const btVector3 from(-1.0f, y, 0.0f), to(1.0f, y, 0.0f);
        EXPECT_EQ(sweepPassesBoxClear(object, from, to, radius), pass.clear);
        EXPECT_EQ(sweepHits(object, from, to, radius), pass.hit);
    }
    // Only boxes are left out: a compound is always tested.
    btCompoundShape compound;
    compound.addChildShape(btTransform::getIdentity(), &box);
    object.setCollisionShape(&compound);
    EXPECT_FALSE(sweepPassesBoxClear(object, btVector3(-1, 5, 0), btVector3(1, 5, 0), radius));
}

}  // namespace
