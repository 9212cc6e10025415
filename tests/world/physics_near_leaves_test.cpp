// The kept lists of a compound's children near a box must answer exactly what
// a fresh walk of the compound's tree answers: the same children in the same
// order, step after step, while boxes rest, drift, slide out of their reach,
// jump away and back, share the lists with other boxes, and after the tree
// they were made for is replaced by another.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "world/PhysicsNearLeaves.h"

namespace {

// A chunk-like compound: a floor of 0.1 m cells two deep, a wall along x = 1.2 m
// and a few loose cells above the floor, one box each.
std::unique_ptr<btCompoundShape> makeGround(btBoxShape& cell, bool withWall) {
    auto compound = std::make_unique<btCompoundShape>(true);
    auto add = [&](int x, int y, int z) {
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0.1f * x, 0.1f * y, 0.1f * z)),
                                &cell);
    };
    for (int x = 0; x < 24; ++x)
        for (int z = 0; z < 24; ++z)
            for (int y = 0; y < 2; ++y) add(x, y, z);
    if (withWall)
        for (int y = 2; y < 8; ++y)
            for (int z = 3; z < 20; ++z) add(12, y, z);
    for (int i = 0; i < 12; ++i) add((i * 7) % 24, 2 + i % 3, (i * 11) % 24);
    return compound;
}

// What the tree's own walk meets, in its order.
std::vector<int> freshWalk(const btDbvt& tree, const btDbvtVolume& bounds) {
    struct Collect : btDbvt::ICollide {
        std::vector<int> found;
        void Process(const btDbvtNode* leaf) override { found.push_back(leaf->dataAsInt); }
    } collect;
    btNodeStack stack;
    tree.collideTVNoStackAlloc(tree.m_root, bounds, stack, collect);
    return collect.found;
}

std::vector<int> keptWalk(NearLeaves& near, const btDbvt& tree, int entry, const btDbvtVolume& bounds) {
    std::vector<int> found;
    near.collide(&tree, entry, bounds, [&](int child) { found.push_back(child); });
    return found;
}

btDbvtVolume boxAt(const btVector3& centre, btScalar half) {
    const btVector3 h(half, half, half);
    return btDbvtVolume::FromMM(centre - h, centre + h);
}

struct Path {
    std::string name;
    int boxes;                           // entries asking each step
    btVector3 (*at)(int box, int step);  // each box's centre at a step
    btScalar half;                       // each box's half size
};

TEST(PhysicsNearLeaves, KeptListsAnswerWhatTheTreeWalkAnswers) {
    const std::vector<Path> paths = {
        {"a box at rest on the floor, jittering by a millimetre", 1,
         [](int, int step) { return btVector3(0.55f + 0.001f * (step % 3), 0.18f, 0.75f - 0.001f * (step % 2)); }, 0.04f},
        {"a box sliding along the floor and into the wall, leaving its reach again and again", 1,
         [](int, int step) { return btVector3(0.2f + 0.011f * step, 0.21f, 0.9f); }, 0.05f},
        {"a box falling from above onto the floor and through it", 1,
         [](int, int step) { return btVector3(1.0f, 1.5f - 0.02f * step, 1.0f); }, 0.05f},
        {"a box jumping far away and back every few steps", 1,
         [](int, int step) {
             return (step / 4) % 2 == 0 ? btVector3(0.3f, 0.2f, 0.3f) : btVector3(30.0f, -4.0f, 2.0f);
         },
         0.06f},
        {"many boxes of a fragment, each its own list, drifting and now and then thrown", 30,
         [](int box, int step) {
             const btScalar kick = (step % 17 == 0) ? 0.3f : 0.0f;
             return btVector3(0.1f * (box % 6) + 0.004f * step + kick, 0.22f + 0.05f * (box / 6), 0.8f + 0.003f * step);
         },
         0.05f},
        {"a box as big as half the ground", 1,
         [](int, int step) { return btVector3(1.2f, 0.3f, 1.2f + 0.01f * step); }, 0.6f},
    };
    btBoxShape cell(btVector3(0.05f, 0.05f, 0.05f));
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        auto walled = makeGround(cell, true);
        auto plain = makeGround(cell, false);
        NearLeaves near;
        int met = 0;
        for (int step = 0; step < 200; ++step) {
            // Halfway the ground is carved: another compound's tree answers from then on.
            const btDbvt& tree = *(step < 100 ? walled : plain)->getDynamicAabbTree();
            for (int box = 0; box < path.boxes; ++box) {
                const btDbvtVolume bounds = boxAt(path.at(box, step), path.half);
                const std::vector<int> fresh = freshWalk(tree, bounds);
                ASSERT_EQ(keptWalk(near, tree, box, bounds), fresh) << "step " << step << " box " << box;
                met += static_cast<int>(fresh.size());
            }
        }
        EXPECT_GT(met, 0) << "the path meets the ground";
    }
}

}  // namespace
