// A particle system on a small hand-built terrain, with a physics system for its
// debris chunks and a renderer that never met a GL context (nothing is uploaded).
//
// The terrain is 4 m on each side with its origin at (0, 0, 0) and 0.25 m voxels:
// a floor whose top is at y = 1 m, and a wall whose face looks along -x at x = 3 m
// (cells x >= 12) standing on it.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "destruction/ParticleSystem.h"
#include "destruction/PieceRest.h"
#include "render/Renderer.h"
#include "terrain/Terrain.h"
#include "terrain/Water.h"
#include "terrain/terrain_fixture.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/Physics.h"

namespace particletest {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kFloorTop = 1.0f;
constexpr float kWallFace = 3.0f;
const glm::vec3 kRed(0.7f, 0.02f, 0.03f);

inline void buildRoom(Terrain& t) {
    terraintest::makeGrid(t, 16, 16, 16);
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z) {
            for (int y = 0; y < 4; ++y) terraintest::set(t, x, y, z, 13);
            if (x >= 12)
                for (int y = 4; y < 16; ++y) terraintest::set(t, x, y, z, 18);
        }
}

class ParticleRoom : public ::testing::Test {
protected:
    void SetUp() override {
        rng() = 0x5EEDu;  // the same draws every run
        resetFxRng();
        ASSERT_TRUE(physics.init());
        buildRoom(terrain);
        ps.init(renderer, physics);
        ps.terrain = &terrain;
    }
    void TearDown() override {
        ps.reset();
        terrain.clearChunks(physics);
        physics.shutdown();
    }

    // Chunk bodies of the room, for the debris chunks to hit.
    void buildBodies() { terrain.rebuildAllChunks(physics, 1); }

    // Physics then particles, as the World's sub-step runs them.
    void step(int steps = 1, std::span<const ObstacleBox> boxes = {}) {
        for (int i = 0; i < steps; ++i) {
            physics.step(kStep);
            ps.update(kStep, boxes);
        }
    }

    int countBlood() const {
        int n = 0;
        for (const Particle& p : ps.particles) n += p.blood ? 1 : 0;
        return n;
    }

    Physics physics;
    Terrain terrain;
    Renderer renderer;  // headless: no meshes are made
    ParticleSystem ps;
};

// A slab of fallen wall as a building's collapse leaves one: a box of `mass` kg
// centred at `position`, resting as the World's fallen pieces rest.
inline BodyId addFallenSlab(Physics& physics, const glm::vec3& half, const glm::vec3& position, float mass) {
    BodySpec spec;
    spec.halfExtents = half;
    spec.position = position;
    spec.mass = mass;
    spec.friction = 0.9f;
    spec.restitution = 0.1f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.25f;
    const BodyId slab = physics.createBody(spec);
    restLikeAFallenPiece(physics, slab);
    return slab;
}

// A stain's surface normal (its second column is the normal times the thickness).
inline glm::vec3 stainNormal(const Stain& s) { return glm::normalize(glm::vec3(s.model[1])); }
inline glm::vec3 stainCentre(const Stain& s) { return glm::vec3(s.model[3]); }

}  // namespace particletest
