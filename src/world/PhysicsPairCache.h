// The broadphase's pair cache with an index of who is paired with whom.
//
// The library's hashed cache finds the pairs of one proxy by scanning every
// pair it holds, twice for each body that leaves the world (once to free the
// contact algorithms, once to drop the pairs). A motion-type change leaves and
// re-enters the world, so a blast that knocks down a crowd paid for hundreds of
// whole-cache scans. This cache keeps, for every proxy, the proxies it is
// paired with, and visits only those pairs.
//
// The visits go in the order of the library's own scan: lowest array index
// first, and after a removal (which moves the last pair into the freed slot)
// the same slot again. So the pair array, and with it the order in which the
// solver meets the contacts, is exactly what the plain cache would have left.
//
// A pair the broad phase offers again (every step a moving body's bounds are
// refreshed, for each body they meet) is looked up before the pair filter is
// asked: the library's add asks the filter and then leaves a held pair as it
// is whatever the answer, so only new pairs need the filter.
// Included only by the wrapper's own .cpp files in src/world/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <btBulletCollisionCommon.h>

class IndexedPairCache final : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    // The same for a pair the cache cannot hold yet (a proxy's first search).
    btBroadphasePair* addNewPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1);
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    // How many pairs the index holds for the proxy, and for how many proxies it
    // holds any.
    size_t partnerCount(const btBroadphaseProxy* proxy) const;
    size_t indexedProxies() const;
    // The proxies the proxy is paired with (empty when none), valid until a pair
    // comes or goes.
    const std::vector<btBroadphaseProxy*>& partnersOf(const btBroadphaseProxy* proxy) const;

private:
    // The array indices of the proxy's pairs, ascending, in `indices_`.
    void collectIndices(btBroadphaseProxy* proxy);
    // The same, kept from the last call while no pair came or went since: a
    // body leaving the world has its pairs cleaned and then dropped.
    void collectIndicesOnce(btBroadphaseProxy* proxy);
    void link(btBroadphaseProxy* a, btBroadphaseProxy* b);
    void unlink(btBroadphaseProxy* a, btBroadphaseProxy* b);
    void unlinkOne(btBroadphaseProxy* from, btBroadphaseProxy* partner);
    // The proxy's list, made when it has none; the table must have room for it.
    std::vector<btBroadphaseProxy*>& listWithRoom(const btBroadphaseProxy* proxy);

    // Which list is a proxy's: an open-addressed table keyed by the proxy's
    // address (linear probing, at most half full). Every pair made or dropped
    // looks two proxies up here, so it must cost little more than the hashing.
    struct ListEntry {
        const btBroadphaseProxy* proxy = nullptr;  // null: a free place
        uint32_t list = 0;
    };
    size_t homeOf(const btBroadphaseProxy* proxy) const;   // where its probe starts
    size_t placeOf(const btBroadphaseProxy* proxy) const;  // its place, or the free one where it would go
    const ListEntry* findEntry(const btBroadphaseProxy* proxy) const;
    void eraseEntry(size_t place);
    void growTable();

    // A proxy's entry lives from its first pair until its pairs are dropped for
    // good (the broadphase does that just before it frees the proxy); the lists
    // are recycled with their capacity, so pairing allocates next to nothing.
    std::vector<ListEntry> table_;
    size_t tableUsed_ = 0;
    std::vector<std::vector<btBroadphaseProxy*>> lists_;
    std::vector<uint32_t> freeLists_;
    // The list of the proxy that was last the second of a new pair: a proxy
    // entering the world is the second of every pair its first search makes,
    // so its list is looked up once. Forgotten when its pairs are dropped.
    const btBroadphaseProxy* lastSecond_ = nullptr;
    uint32_t lastSecondList_ = 0;
    std::vector<int> indices_;
    const btBroadphaseProxy* indexedFor_ = nullptr;  // whose pairs `indices_` holds
    uint64_t indexedAt_ = 0;                         // `changes_` when collected
    uint64_t changes_ = 0;                           // pairs linked or unlinked so far
};
