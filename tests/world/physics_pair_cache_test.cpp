// The indexed pair cache against the library's plain hashed cache: the same
// random adds, removals, per-proxy drops and per-proxy cleans must leave the
// same pairs in the same array order (the order the solver meets contacts in),
// free the same contact algorithms in the same order, and keep the index true.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "world/PhysicsPairCache.h"

namespace {

// A contact algorithm that only carries a number.
class TaggedAlgorithm : public btCollisionAlgorithm {
public:
    explicit TaggedAlgorithm(int id) : id(id) {}
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*, const btDispatcherInfo&,
                          btManifoldResult*) override {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1.0f;
    }
    void getAllContactManifolds(btManifoldArray&) override {}
    int id;
};

// Records which algorithms are freed, in order, and leaves their memory alone.
class RecordingDispatcher : public btCollisionDispatcher {
public:
    explicit RecordingDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {}
    void freeCollisionAlgorithm(void* ptr) override { freed.push_back(ptr); }
    std::vector<void*> freed;
};

// One cache with its own algorithms; ids are shared between the two sides.
struct Side {
    explicit Side(btHashedOverlappingPairCache& cache, btCollisionConfiguration* config)
        : cache(cache), dispatcher(config) {}
    btHashedOverlappingPairCache& cache;
    RecordingDispatcher dispatcher;
    std::vector<std::unique_ptr<unsigned char[]>> storage;
    std::map<const void*, int> idOf;

    void add(btBroadphaseProxy* a, btBroadphaseProxy* b, int id) {
        btBroadphasePair* pair = cache.addOverlappingPair(a, b);
        if (pair == nullptr || pair->m_algorithm != nullptr) return;
        storage.push_back(std::make_unique<unsigned char[]>(sizeof(TaggedAlgorithm)));
        auto* algorithm = new (storage.back().get()) TaggedAlgorithm(id);
        idOf[algorithm] = id;
        pair->m_algorithm = algorithm;
    }
    std::vector<int> freedIds() const {
        std::vector<int> ids;
        for (const void* p : freed()) ids.push_back(idOf.at(p));
        return ids;
    }
    const std::vector<void*>& freed() const { return dispatcher.freed; }
};

std::vector<std::pair<int, int>> pairUids(const btHashedOverlappingPairCache& cache) {
    std::vector<std::pair<int, int>> out;
    const btBroadphasePairArray& pairs = cache.getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) out.emplace_back(pairs[i].m_pProxy0->getUid(), pairs[i].m_pProxy1->getUid());
    return out;
}

struct Mix {
    int proxies;
    int operations;
    unsigned seed;
    // Every drop comes right after a clean of the same proxy, as when a body
    // leaves the world; the cache may answer the drop from the clean's walk.
    bool cleanBeforeDrop = false;
};

class IndexedPairCacheMatchesLibrary : public ::testing::TestWithParam<Mix> {};

}  // namespace

TEST_P(IndexedPairCacheMatchesLibrary, SameArrayOrderAndFreesAfterEveryOperation) {
    const Mix mix = GetParam();
    btDefaultCollisionConfiguration config;
    btHashedOverlappingPairCache plainCache;
    IndexedPairCache indexedCache;
    Side plain(plainCache, &config), indexed(indexedCache, &config);

    // Proxies get fresh ids as the broadphase gives them; a dropped proxy comes
    // back under a new id (and, as in the broadphase, at the same address).
    std::vector<std::unique_ptr<btBroadphaseProxy>> proxies;
    int nextUid = 1;
    for (int i = 0; i < mix.proxies; ++i) {
        proxies.push_back(std::make_unique<btBroadphaseProxy>(btVector3(0, 0, 0), btVector3(1, 1, 1), nullptr, 1, -1));
        proxies.back()->m_uniqueId = nextUid++;
    }

    std::mt19937 gen(mix.seed);
    auto pick = [&]() { return proxies[std::uniform_int_distribution<int>(0, mix.proxies - 1)(gen)].get(); };
    int nextAlgorithm = 0;
    size_t checkedFrees = 0;
    for (int op = 0; op < mix.operations; ++op) {
        const int kind = std::uniform_int_distribution<int>(0, 99)(gen);
        btBroadphaseProxy* a = pick();
        btBroadphaseProxy* b = pick();
        if (kind < 55) {
            if (a == b) continue;
            const int id = nextAlgorithm++;
            plain.add(a, b, id);
            indexed.add(a, b, id);
        } else if (kind < 75) {
            if (a == b) continue;
            plainCache.removeOverlappingPair(a, b, &plain.dispatcher);
            indexedCache.removeOverlappingPair(a, b, &indexed.dispatcher);
        } else if (kind < 90) {
            plainCache.cleanProxyFromPairs(a, &plain.dispatcher);
            indexedCache.cleanProxyFromPairs(a, &indexed.dispatcher);
        } else {
            if (mix.cleanBeforeDrop) {
                plainCache.cleanProxyFromPairs(a, &plain.dispatcher);
                indexedCache.cleanProxyFromPairs(a, &indexed.dispatcher);
            }
            plainCache.removeOverlappingPairsContainingProxy(a, &plain.dispatcher);
            indexedCache.removeOverlappingPairsContainingProxy(a, &indexed.dispatcher);
            a->m_uniqueId = nextUid++;
        }
        ASSERT_EQ(pairUids(plainCache), pairUids(indexedCache)) << "after operation " << op;
        ASSERT_EQ(plain.freed().size(), indexed.freed().size()) << "after operation " << op;
        for (; checkedFrees < plain.freed().size(); ++checkedFrees)
            ASSERT_EQ(plain.idOf.at(plain.freed()[checkedFrees]), indexed.idOf.at(indexed.freed()[checkedFrees]))
                << "free " << checkedFrees << " after operation " << op;
    }
    EXPECT_GT(indexedCache.getNumOverlappingPairs(), 0);
    EXPECT_FALSE(indexed.freed().empty());

    // The index holds exactly the pairs in the array, and no proxy without one.
    size_t withPairs = 0;
    for (const auto& proxy : proxies) {
        size_t count = 0;
        for (const auto& [id0, id1] : pairUids(indexedCache))
            count += (id0 == proxy->getUid() || id1 == proxy->getUid()) ? 1 : 0;
        EXPECT_EQ(indexedCache.partnerCount(proxy.get()), count);
        withPairs += count > 0 ? 1 : 0;
    }
    EXPECT_EQ(indexedCache.indexedProxies(), withPairs);

    // Dropping everybody empties both.
    for (const auto& proxy : proxies) {
        plainCache.removeOverlappingPairsContainingProxy(proxy.get(), &plain.dispatcher);
        indexedCache.removeOverlappingPairsContainingProxy(proxy.get(), &indexed.dispatcher);
    }
    EXPECT_EQ(indexedCache.getNumOverlappingPairs(), 0);
    EXPECT_EQ(indexedCache.indexedProxies(), 0u);
    EXPECT_EQ(plain.freedIds(), indexed.freedIds());
}

// Few proxies make dense pairs (a dropped proxy often owns the last pair too);
// many make sparse ones and grow the hash tables.
INSTANTIATE_TEST_SUITE_P(Mixes, IndexedPairCacheMatchesLibrary,
                         ::testing::Values(Mix{6, 3000, 1u}, Mix{12, 4000, 2u}, Mix{40, 6000, 3u},
                                           Mix{200, 8000, 4u}, Mix{6, 3000, 5u, true}, Mix{40, 6000, 6u, true}));

// A filtered-out pair is neither stored nor indexed.
TEST(IndexedPairCache, RefusedPairsStayOutOfTheIndex) {
    IndexedPairCache cache;
    btBroadphaseProxy a(btVector3(0, 0, 0), btVector3(1, 1, 1), nullptr, 1, 1);
    btBroadphaseProxy b(btVector3(0, 0, 0), btVector3(1, 1, 1), nullptr, 2, 2);
    a.m_uniqueId = 1;
    b.m_uniqueId = 2;
    EXPECT_EQ(cache.addOverlappingPair(&a, &b), nullptr);
    EXPECT_EQ(cache.partnerCount(&a), 0u);
    EXPECT_EQ(cache.indexedProxies(), 0u);
    b.m_collisionFilterGroup = 1;
    b.m_collisionFilterMask = 1;
    ASSERT_NE(cache.addOverlappingPair(&a, &b), nullptr);
    ASSERT_NE(cache.addOverlappingPair(&a, &b), nullptr);  // the same pair again is no second entry
    EXPECT_EQ(cache.partnerCount(&a), 1u);
    EXPECT_EQ(cache.partnerCount(&b), 1u);
    EXPECT_EQ(cache.removeOverlappingPair(&b, &a, nullptr), nullptr);
    EXPECT_EQ(cache.getNumOverlappingPairs(), 0);
    EXPECT_EQ(cache.indexedProxies(), 0u);
}
