// Boxes against compounds of boxes: the wrapper's short-list algorithm must give
// exactly what the library's own compound algorithm gives, step after step, in
// scenes where pairs come and go, the box comes first or second in a pair, the
// compound turns, and a static compound changes shape under resting boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include "physics_test_util.h"
#include "world/PhysicsCompoundPairs.h"
#include "world/PhysicsDigest.h"
#include "world/PhysicsInternal.h"

namespace {

// A chunk of ground: a floor 2 voxels thick, a one-voxel wall and a step.
TestGrid groundGrid(bool withWall) {
    // With these sizes the wall fills x 12, z 4 to 19 and rises from the floor to y 7, while the
    // step covers x 0 to 4, z 0 to 7 up to y 3. The floor test comes first, so neither one leaves
    // a gap in the floor.
    TestGrid grid(24, 10, 24, 0.1f);
    grid.fill([&](int x, int y, int z) {
        if (y < 2) return true;
        if (withWall && x == 12 && y < 8 && z > 3 && z < 20) return true;
        return x < 5 && z < 8 && y < 4;
    });
    return grid;
}

BodyId addGround(Physics& physics, const TestGrid& grid, const glm::vec3& at) {
    BodySpec spec;
    spec.shape = buildVoxelShape(grid.view(), false, kNoBoxLimit);
    spec.position = at;
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    return physics.createBody(spec);
}

// Small spinning pieces thrown at the ground, the wall and each other.
void throwPieces(Physics& physics, int count, uint32_t seed) {
    // The same seed gives the same pieces in both worlds: each piece takes 13 draws and nothing
    // else feeds the generator.
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never reaches 1. A
        // state of 0x80000000 gives 8388608 / 16777216 = 0.5.
        return float(state >> 8) / float(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        BodySpec spec;
        const float half = 0.02f + 0.06f * next();
        spec.halfExtents = glm::vec3(half);
        spec.position = glm::vec3(-0.9f + 1.8f * next(), 0.1f + 1.2f * next(), -0.9f + 1.8f * next());
        spec.rotation = glm::quat(glm::vec3(6.0f * next(), 6.0f * next(), 6.0f * next()));
        spec.layer = Layers::DEBRIS;
        // A cube of side 2 * half has volume 8 * half³, so this is a density of 1000: a half size
        // of 0.05 gives a mass of 1.
        spec.mass = 8000.0f * half * half * half;
        spec.friction = 0.8f;
        spec.restitution = 0.15f;
        spec.angularDamping = 0.4f;
        spec.continuous = true;
        const BodyId id = physics.createBody(spec);
        physics.setLinearVelocity(id, glm::vec3(-6.0f + 12.0f * next(), -3.0f + 8.0f * next(), -6.0f + 12.0f * next()));
        physics.setAngularVelocity(id, glm::vec3(20.0f * next() - 10.0f, 20.0f * next() - 10.0f, 20.0f * next() - 10.0f));
        setSmallPieceRest(physics, id, 1.7f * half);
    }
}

// A dynamic voxel object (a tree compound that moves and turns).
BodyId addCrate(Physics& physics, const glm::vec3& at) {
    TestGrid grid(6, 4, 5, 0.1f);
    // One-voxel floor and four side walls, open at the top, so pieces can fall into the hollow.
    grid.fill([](int x, int y, int z) { return y == 0 || x == 0 || x == 5 || z == 0 || z == 4; });
    BodySpec spec;
    spec.shape = buildVoxelShape(grid.view(), true, kObjectBoxLimit);
    spec.position = at;
    spec.rotation = glm::quat(glm::vec3(0.3f, 0.7f, 0.1f));
    spec.layer = Layers::MOVING;
    return physics.createBody(spec);
}

// The build function runs on one world and then the other with the same step number, and must do
// the same to both or the comparison means nothing.
struct Scene {
    std::string name;
    std::function<void(Physics&, int step)> build;  // step -1: the start; later steps may change things
};

// Counts the box-against-compound pairs whose algorithm is the library's.
int libraryCompoundPairs(Physics& physics) {
    btOverlappingPairCache* cache = physics.impl()->world->getPairCache();
    int count = 0;
    for (int i = 0; i < cache->getNumOverlappingPairs(); ++i) {
        const btBroadphasePair& pair = cache->getOverlappingPairArray()[i];
        const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        // Keeps pairs with exactly one compound. Bullet's compound-against-compound algorithm
        // derives from the class tested below, so without this line such pairs would count too.
        if (a->getCollisionShape()->isCompound() == b->getCollisionShape()->isCompound()) continue;
        // A pair has no algorithm until the dispatcher first handles it.
        if (pair.m_algorithm != nullptr && dynamic_cast<btCompoundCollisionAlgorithm*>(pair.m_algorithm) != nullptr)
            ++count;
    }
    return count;
}

TEST(PhysicsCompoundPairs, SameStepsAsTheLibraryAlgorithm) {
    // The scenes capture both grids by reference, so the grids must outlive them.
    const TestGrid plain = groundGrid(false);
    const TestGrid walled = groundGrid(true);
    const std::vector<Scene> scenes = {
        {"pieces thrown after the ground (compound first)",
         [&](Physics& p, int step) {
             if (step < 0) {
                 addGround(p, walled, glm::vec3(0.0f, -0.5f, 0.0f));
                 throwPieces(p, 60, 7u);
             }
         }},
        {"pieces made before the ground (box first)",
         [&](Physics& p, int step) {
             if (step < 0) {
                 // Bullet orders a pair by the proxies' ids, which follow creation, so making the
                 // pieces first puts the box first.
                 throwPieces(p, 60, 11u);
                 addGround(p, walled, glm::vec3(0.0f, -0.5f, 0.0f));
             }
         }},
        {"a crate tumbling among pieces",
         [&](Physics& p, int step) {
             if (step < 0) {
                 addGround(p, plain, glm::vec3(0.0f, -0.5f, 0.0f));
                 const BodyId crate = addCrate(p, glm::vec3(0.1f, 0.9f, 0.0f));
                 p.setAngularVelocity(crate, glm::vec3(2.0f, 1.0f, -3.0f));
                 throwPieces(p, 40, 23u);
             }
         }},
        {"the wall carved away under resting pieces",
         [&](Physics& p, int step) {
             // Static so that the id lasts from the start to step 150. Both worlds share it and
             // the second one built writes last, which works because equal calls on fresh worlds
             // must give equal ids.
             static BodyId ground = kInvalidBodyId;
             if (step < 0) {
                 ground = addGround(p, walled, glm::vec3(0.0f, -0.5f, 0.0f));
                 throwPieces(p, 50, 31u);
             } else if (step == 150) {
                 p.setShape(ground, buildVoxelShape(plain.view(), false, kNoBoxLimit), false, false);
                 // Sleeping pieces are not simulated and would hang where the wall had held them,
                 // so every dynamic body is woken.
                 for (int i = 0; i < kMaxBodies; ++i) {
                     const BodyId id = p.impl()->idOfSlot(uint32_t(i));
                     if (id != kInvalidBodyId && p.isDynamic(id)) p.activate(id);
                 }
             }
         }},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        Physics ours, library;
        ASSERT_TRUE(ours.init());
        ASSERT_TRUE(library.init());
        // Must come before any body exists, because a pair keeps the algorithm it was first given.
        useLibraryCompoundPairs(library.impl()->dispatcher, library.impl()->collisionConfig);
        // And the library's near callback: no pair marks, its islands ask the manifolds.
        library.impl()->dispatcher.setNearCallback(&btCollisionDispatcher::defaultNearCallback);
        scene.build(ours, -1);
        scene.build(library, -1);
        int touching = 0;
        for (int step = 0; step < 300; ++step) {
            scene.build(ours, step);
            scene.build(library, step);
            ours.step(kStep);
            library.step(kStep);
            // Equality is exact, with no tolerance, and the test stops at the first step that
            // differs, since every later one would only repeat that difference.
            ASSERT_EQ(physicsStateHash(ours), physicsStateHash(library)) << "step " << step;
            // A manifold without contact points pushes nothing, so a surplus one could go
            // unnoticed in the bodies' motion.
            ASSERT_EQ(ours.impl()->dispatcher.getNumManifolds(), library.impl()->dispatcher.getNumManifolds())
                << "step " << step;
            EXPECT_EQ(libraryCompoundPairs(ours), 0) << "step " << step;
            // Pairs come and go, so the peak over the run is kept. It counts overlapping bounds,
            // not actual contacts.
            touching = std::max(touching, libraryCompoundPairs(library));
        }
        // Without at least 6 such pairs at once, equal hashes would say little about the algorithm
        // under test.
        EXPECT_GT(touching, 5) << "the scene has box-against-compound pairs";
    }
}

}  // namespace
