// The game's broadphase against the library's own: the same random sequence of
// proxies entering, moving, leaving and being stepped must leave the same pairs
// in the pair array in the same order after every operation, since that order
// is the order the solver meets the contacts in.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "world/PhysicsInternal.h"

namespace {

struct Mix {
    int proxies;
    int operations;
    float spread;  // side of the cube the boxes are scattered in, m
    unsigned seed;
};

// One broadphase with its own pair cache and one proxy per slot.
template <class Broadphase>
struct Scene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    IndexedPairCache cache;
    Broadphase broadphase{&cache};
    std::vector<btBroadphaseProxy*> proxies;

    explicit Scene(int count) : proxies(size_t(count), nullptr) {}
    ~Scene() {
        for (btBroadphaseProxy* proxy : proxies)
            if (proxy) broadphase.destroyProxy(proxy, &dispatcher);
    }
    void enter(int i, const btVector3& lo, const btVector3& hi, int group, int mask) {
        proxies[size_t(i)] = broadphase.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, reinterpret_cast<void*>(intptr_t(i + 1)),
                                                    group, mask, &dispatcher);
    }
    void leave(int i) {
        broadphase.destroyProxy(proxies[size_t(i)], &dispatcher);
        proxies[size_t(i)] = nullptr;
    }
    void move(int i, const btVector3& lo, const btVector3& hi) { broadphase.setAabb(proxies[size_t(i)], lo, hi, &dispatcher); }
    void step() { broadphase.calculateOverlappingPairs(&dispatcher); }
    // The pair array as the slots of its two proxies, in array order.
    std::vector<std::pair<intptr_t, intptr_t>> pairs() {
        std::vector<std::pair<intptr_t, intptr_t>> out;
        const btBroadphasePairArray& array = cache.getOverlappingPairArray();
        for (int k = 0; k < array.size(); ++k)
            out.emplace_back(reinterpret_cast<intptr_t>(array[k].m_pProxy0->m_clientObject),
                             reinterpret_cast<intptr_t>(array[k].m_pProxy1->m_clientObject));
        return out;
    }
};

class GameBroadphaseMatchesLibrary : public ::testing::TestWithParam<Mix> {};

}  // namespace

TEST_P(GameBroadphaseMatchesLibrary, SamePairsInTheSameOrderAfterEveryOperation) {
    const Mix mix = GetParam();
    Scene<btDbvtBroadphase> plain(mix.proxies);
    Scene<GameBroadphase> game(mix.proxies);
    std::mt19937 gen(mix.seed);
    std::uniform_real_distribution<float> place(0.0f, mix.spread);
    std::uniform_real_distribution<float> size(0.05f, 1.5f);
    std::uniform_int_distribution<int> pick(0, mix.proxies - 1);
    std::uniform_int_distribution<int> action(0, 9);
    auto box = [&](btVector3& lo, btVector3& hi) {
        lo = btVector3(place(gen), place(gen), place(gen));
        hi = lo + btVector3(size(gen), size(gen), size(gen));
    };
    size_t most = 0;
    int entries = 0;
    for (int op = 0; op < mix.operations; ++op) {
        const int a = action(gen);
        if (a == 0) {
            plain.step();
            game.step();
        } else {
            const int i = pick(gen);
            btVector3 lo, hi;
            box(lo, hi);
            if (plain.proxies[size_t(i)] == nullptr) {
                // Now and then a proxy in a group that meets only some others.
                const bool grouped = a == 1;
                plain.enter(i, lo, hi, grouped ? 2 : 1, grouped ? 1 : -1);
                game.enter(i, lo, hi, grouped ? 2 : 1, grouped ? 1 : -1);
                ++entries;
            } else if (a < 5) {
                plain.leave(i);
                game.leave(i);
            } else {
                plain.move(i, lo, hi);
                game.move(i, lo, hi);
            }
        }
        ASSERT_EQ(plain.pairs(), game.pairs()) << "after operation " << op;
        most = std::max(most, game.pairs().size());
    }
    EXPECT_GT(entries, mix.operations / 10);
    EXPECT_GT(most, size_t(mix.proxies / 4)) << "the boxes must crowd for the order to be tested";
}

// A crowd in a small room has long pair lists and deep trees; a sparse one
// mostly empty searches; the steps move proxies into the library's fixed tree.
INSTANTIATE_TEST_SUITE_P(Mixes, GameBroadphaseMatchesLibrary,
                         ::testing::Values(Mix{8, 600, 2.0f, 1u}, Mix{60, 3000, 4.0f, 2u}, Mix{300, 6000, 12.0f, 3u}));

// With the library's deferred search the new proxy gets its pairs only at the
// next step, as in the library.
TEST(GameBroadphase, ADeferredSearchWaitsForTheStep) {
    Scene<GameBroadphase> game(2);
    game.broadphase.m_deferedcollide = true;
    game.enter(0, btVector3(0, 0, 0), btVector3(1, 1, 1), 1, -1);
    game.enter(1, btVector3(0.5f, 0.5f, 0.5f), btVector3(2, 2, 2), 1, -1);
    EXPECT_TRUE(game.pairs().empty());
    game.step();
    EXPECT_EQ(game.pairs().size(), 1u);
}
