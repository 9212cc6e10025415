// Forces on debris chunks: the outward kick of a blast and the steering toward a
// velocity field of black holes and the tornado.
#include "particle_fixture.h"

using namespace particletest;

class DebrisForces : public ParticleRoom {
protected:
    // A chunk at rest at `at` (the physics is not stepped).
    DebrisChunk& chunkAt(const glm::vec3& at) {
        ps.spawnDebris(at, glm::vec3(0.0f), glm::vec3(0.5f), 0.05f, false);
        DebrisChunk& chunk = *ps.debris.back();
        physics.setAngularVelocity(chunk.bodyId, glm::vec3(0.0f));
        chunk.transform[3] = glm::vec4(at, 1.0f);
        return chunk;
    }
};

TEST_F(DebrisForces, APushKicksOutwardFallingOffToNothingAtTheRadius) {
    const glm::vec3 c(0.0f, 10.0f, 0.0f);
    DebrisChunk& centre = chunkAt(c);
    DebrisChunk& half = chunkAt(c + glm::vec3(2.0f, 0.0f, 0.0f));
    DebrisChunk& edge = chunkAt(c + glm::vec3(0.0f, 0.0f, 3.999f));
    DebrisChunk& outside = chunkAt(c + glm::vec3(0.0f, 0.0f, 4.5f));
    ps.pushDebris(c, 4.0f, 2.0f);

    // Straight up at the centre: (0, 1, 0) + 0.2 of a random unit vector + (0, 0.4, 0).
    const glm::vec3 up = physics.linearVelocity(centre.bodyId) / 2.0f;
    EXPECT_NEAR(up.y, 1.4f, 0.2f + 1e-4f);
    EXPECT_LE(glm::length(up - glm::vec3(0.0f, 1.4f, 0.0f)), 0.2f + 1e-4f);
    // Half way: half the kick, outward.
    const glm::vec3 v = physics.linearVelocity(half.bodyId);
    EXPECT_NEAR(v.x, 0.5f * 2.0f * 1.0f, 0.5f * 2.0f * 0.2f + 1e-4f);
    EXPECT_LT(glm::length(physics.linearVelocity(edge.bodyId)), 0.01f);
    EXPECT_EQ(physics.linearVelocity(outside.bodyId), glm::vec3(0.0f));
}

TEST_F(DebrisForces, SteeringBlendsTowardTheFieldWithinTheHorizontalRadius) {
    const glm::vec3 target(3.0f, 1.0f, 0.0f);
    const auto field = [&target](const glm::vec3&) { return target; };
    DebrisChunk& high = chunkAt({0.5f, 20.0f, 0.0f});  // 20 m up, still inside the radius
    DebrisChunk& far = chunkAt({5.0f, 1.0f, 0.0f});
    DebrisChunk& discarded = chunkAt({0.0f, 1.0f, 0.5f});
    ps.discardDebris(discarded);

    ps.steerDebris(glm::vec3(0.0f, 0.0f, 0.0f), 2.0f, 0.1f, field);
    EXPECT_NEAR(glm::length(physics.linearVelocity(high.bodyId) - 0.3f * target), 0.0f, 1e-5f);
    EXPECT_EQ(physics.linearVelocity(far.bodyId), glm::vec3(0.0f));
    EXPECT_EQ(physics.linearVelocity(discarded.bodyId), glm::vec3(0.0f));

    ps.steerDebris(glm::vec3(0.0f), 2.0f, 0.5f, field);  // dt of a third of a second or more: straight to it
    EXPECT_NEAR(glm::length(physics.linearVelocity(high.bodyId) - target), 0.0f, 1e-5f);
    EXPECT_TRUE(physics.isActive(high.bodyId));
}
