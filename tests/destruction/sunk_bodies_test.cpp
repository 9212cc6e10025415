// Light bodies driven into voxel ground: a ragdoll part hurled down, or a crumb
// under a fallen slab of wall, stays on the ground and never passes through it.
#include "particle_fixture.h"

#include "world/PhysicsSunkBodies.h"

using namespace particletest;

namespace {

class SunkBodies : public ParticleRoom {
protected:
    void SetUp() override {
        ParticleRoom::SetUp();
        buildBodies();
    }
    // The physics step and the ground's check after it, as the World's sub-step runs them.
    void stepWithGround(int steps) {
        for (int i = 0; i < steps; ++i) {
            physics.step(kStep);
            liftSunkBodies(physics, terrain);
        }
    }
};

struct PressCase {
    const char* name;
    glm::vec3 half;     // the light body
    float mass;         // kg
    float speed;        // m/s, downward, as a blast or a hit throws it
    float slabMass;     // kg of a slab dropped on it at the same speed, or 0
};

}  // namespace

// A body of a few kilograms driven into a floor 1 m thick, alone or under a
// slab of wall: it may be squeezed into the floor's surface, never wholly
// under it, and never through it.
TEST_F(SunkBodies, ALightBodyDrivenIntoTheGroundStaysOnIt) {
    const PressCase cases[] = {
        {"forearm thrown down", {0.15f, 0.05f, 0.05f}, 1.5f, 40.0f, 0.0f},
        {"head thrown down", {0.1f, 0.1f, 0.1f}, 4.5f, 60.0f, 0.0f},
        {"crumb under a falling slab", {0.06f, 0.06f, 0.06f}, 1.0f, 30.0f, 2000.0f},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        BodySpec light;
        light.halfExtents = c.half;
        light.position = glm::vec3(1.5f, kFloorTop + c.half.y + 0.05f, 1.5f);
        light.mass = c.mass;
        light.friction = 0.5f;
        const BodyId body = physics.createBody(light);
        physics.setLinearVelocity(body, glm::vec3(0.0f, -c.speed, 0.0f));
        BodyId slab = kInvalidBodyId;
        if (c.slabMass > 0.0f) {
            slab = addFallenSlab(physics, {0.75f, 0.25f, 0.75f}, {1.5f, kFloorTop + 2.0f * c.half.y + 0.35f, 1.5f},
                                 c.slabMass);
            physics.setLinearVelocity(slab, glm::vec3(0.0f, -c.speed, 0.0f));
        }

        float lowest = 1e9f;
        for (int i = 0; i < 300; ++i) {
            stepWithGround(1);
            lowest = std::min(lowest, physics.bodyPosition(body).y);
        }
        const float buried = kFloorTop - 2.0f * c.half.y;  // its centre this low: all of it under the surface
        EXPECT_GT(lowest, buried) << "lowest centre over the run";
        EXPECT_GT(physics.bodyPosition(body).y, kFloorTop - c.half.y) << "at the end, on the floor";
        if (slab != kInvalidBodyId) {
            EXPECT_GT(physics.bodyPosition(slab).y, kFloorTop) << "the slab stays on the floor";
            physics.removeBody(slab);
        }
        physics.removeBody(body);
    }
}
