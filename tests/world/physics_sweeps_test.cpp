// How fast bodies with swept collision move through a step: chunks falling in
// touch with each other do not hold each other up, while a fast chunk is still
// stopped by a wall, by a resting body and by a body it catches up with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "world/PhysicsInternal.h"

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
    BodyId chunk(const glm::vec3& at, const glm::quat& rotation, const glm::vec3& velocity) {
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
        const BodyId id = physics.createBody(spec);
        physics.setLinearVelocity(id, velocity);
        return id;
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

}  // namespace
