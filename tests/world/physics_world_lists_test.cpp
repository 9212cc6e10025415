// The game's dynamics world against the library's own: the same random
// sequence of bodies entering and leaving (moving, massless and kinematic ones)
// must leave the list of moving bodies and the list of collision objects in the
// same order, since that order is the order the solver meets the bodies in.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "world/PhysicsInternal.h"

namespace {

enum class Kind { Moving, Massless, Kinematic };

// One library world with its parts and one body per slot.
template <class World>
struct Bench {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<bool> inside;

    explicit Bench(int count) {
        for (int i = 0; i < count; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &box, btVector3(1, 1, 1));
            info.m_startWorldTransform.setOrigin(btVector3(float(i % 5), float(i / 5), 0.0f));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            bodies.back()->setUserIndex(i);
            inside.push_back(false);
        }
    }
    ~Bench() {
        for (size_t i = 0; i < bodies.size(); ++i)
            if (inside[i]) world.removeRigidBody(bodies[i].get());
    }
    // Massless bodies take the library's static flag from their mass, as the
    // wrapper's kinematic ones do.
    void enter(int i, Kind kind, bool groups) {
        btRigidBody& body = *bodies[size_t(i)];
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (kind == Kind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        body.setMassProps(kind == Kind::Moving ? 1.0f : 0.0f, btVector3(1, 1, 1));
        if (groups) world.addRigidBody(&body, 1, -1);
        else world.addRigidBody(&body);
        inside[size_t(i)] = true;
    }
    void leave(int i) {
        world.removeRigidBody(bodies[size_t(i)].get());
        inside[size_t(i)] = false;
    }
    std::vector<int> moving() {
        std::vector<int> out;
        btAlignedObjectArray<btRigidBody*>& list = world.getNonStaticRigidBodies();
        for (int i = 0; i < list.size(); ++i) out.push_back(list[i]->getUserIndex());
        return out;
    }
    std::vector<int> objects() {
        std::vector<int> out;
        const btCollisionObjectArray& list = world.getCollisionObjectArray();
        for (int i = 0; i < list.size(); ++i) out.push_back(list[i]->getUserIndex());
        return out;
    }
};

struct Mix {
    int bodies;
    int operations;
    unsigned seed;
};

class GameWorldMatchesLibrary : public ::testing::TestWithParam<Mix> {};

}  // namespace

TEST_P(GameWorldMatchesLibrary, SameListsAfterEveryEntryAndExit) {
    const Mix mix = GetParam();
    Bench<btDiscreteDynamicsWorld> plain(mix.bodies);
    Bench<GameDynamicsWorld> game(mix.bodies);
    std::mt19937 gen(mix.seed);
    int exits = 0;
    size_t longest = 0;
    for (int op = 0; op < mix.operations; ++op) {
        const int i = std::uniform_int_distribution<int>(0, mix.bodies - 1)(gen);
        if (plain.inside[size_t(i)]) {
            plain.leave(i);
            game.leave(i);
            ++exits;
        } else {
            const Kind kind = Kind(std::uniform_int_distribution<int>(0, 2)(gen));
            const bool groups = std::uniform_int_distribution<int>(0, 3)(gen) != 0;
            plain.enter(i, kind, groups);
            game.enter(i, kind, groups);
        }
        ASSERT_EQ(plain.moving(), game.moving()) << "after operation " << op;
        ASSERT_EQ(plain.objects(), game.objects()) << "after operation " << op;
        longest = std::max(longest, game.moving().size());
    }
    EXPECT_GT(exits, mix.operations / 4);
    EXPECT_GE(longest, size_t(std::min(mix.bodies, 3) - 1));
    for (int i = 0; i < mix.bodies; ++i)
        if (game.inside[size_t(i)]) game.leave(i);
    EXPECT_TRUE(game.moving().empty());
    EXPECT_TRUE(game.objects().empty());
}

// Few bodies empty and refill the lists often; many keep long lists where a
// leaving body sits far from the end.
INSTANTIATE_TEST_SUITE_P(Mixes, GameWorldMatchesLibrary,
                         ::testing::Values(Mix{3, 400, 1u}, Mix{12, 2000, 2u}, Mix{150, 6000, 3u}));

// A massless body that sits in no list leaves without disturbing the others.
TEST(GameDynamicsWorld, AMasslessBodyLeavesTheMovingListAsItWas) {
    Bench<GameDynamicsWorld> game(4);
    game.enter(0, Kind::Moving, true);
    game.enter(1, Kind::Kinematic, true);
    game.enter(2, Kind::Moving, true);
    game.enter(3, Kind::Massless, true);
    EXPECT_EQ(game.moving(), (std::vector<int>{0, 2}));
    game.leave(1);
    game.leave(3);
    EXPECT_EQ(game.moving(), (std::vector<int>{0, 2}));
    game.leave(0);
    EXPECT_EQ(game.moving(), (std::vector<int>{2}));
    game.enter(0, Kind::Moving, false);
    EXPECT_EQ(game.moving(), (std::vector<int>{2, 0}));
}
