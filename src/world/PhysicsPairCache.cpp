// The indexed pair cache (world/PhysicsPairCache.h): every pair that enters or
// leaves the array goes through the two overridden doors below, which keep the
// partner lists in step; the per-proxy visits work from those lists.
#include "world/PhysicsPairCache.h"

#include <algorithm>
#include <utility>

btBroadphasePair* IndexedPairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    // An existing pair comes back as it is: only a grown array is a new pair.
    if (pair != nullptr && getNumOverlappingPairs() > before) link(proxy0, proxy1);
    return pair;
}

void* IndexedPairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                              btDispatcher* dispatcher) {
    const int before = getNumOverlappingPairs();
    void* userData = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
    if (getNumOverlappingPairs() < before) unlink(proxy0, proxy1);
    return userData;
}

void IndexedPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    collectIndicesOnce(proxy);
    indexedFor_ = nullptr;  // the walk below uses the indices up
    // The library's scan stands at the lowest index holding the proxy; a removal
    // moves the last pair into that slot and the scan looks at it again. When
    // that last pair is one of ours, it is now at the slot being looked at.
    size_t head = 0;
    while (head < indices_.size()) {
        const int at = indices_[head];
        const int last = getNumOverlappingPairs() - 1;
        btBroadphasePair& pair = getOverlappingPairArray()[at];
        removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
        if (at != last && indices_.back() == last) {
            indices_.pop_back();
            indices_[head] = at;
        } else {
            ++head;
        }
    }
    // The proxy is going: its (now empty) list goes back for the next one.
    const auto it = listIndex_.find(proxy);
    if (it != listIndex_.end()) {
        freeLists_.push_back(it->second);
        listIndex_.erase(it);
    }
}

void IndexedPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    collectIndicesOnce(proxy);
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (const int i : indices_) cleanOverlappingPair(pairs[i], dispatcher);
}

size_t IndexedPairCache::partnerCount(const btBroadphaseProxy* proxy) const {
    const auto it = listIndex_.find(proxy);
    return it == listIndex_.end() ? 0 : lists_[it->second].size();
}

size_t IndexedPairCache::indexedProxies() const {
    size_t count = 0;
    for (const auto& entry : listIndex_) count += lists_[entry.second].empty() ? 0 : 1;
    return count;
}

std::vector<btBroadphaseProxy*>& IndexedPairCache::listOf(const btBroadphaseProxy* proxy) {
    const auto [it, added] = listIndex_.try_emplace(proxy, 0u);
    if (added) {
        if (freeLists_.empty()) {
            it->second = uint32_t(lists_.size());
            lists_.emplace_back();
        } else {
            it->second = freeLists_.back();
            freeLists_.pop_back();
        }
    }
    return lists_[it->second];
}

void IndexedPairCache::collectIndices(btBroadphaseProxy* proxy) {
    indices_.clear();
    const auto it = listIndex_.find(proxy);
    if (it == listIndex_.end()) return;
    const btBroadphasePair* first = getOverlappingPairArrayPtr();
    for (btBroadphaseProxy* partner : lists_[it->second]) {
        btBroadphaseProxy* a = proxy;
        btBroadphaseProxy* b = partner;
        if (a->m_uniqueId > b->m_uniqueId) std::swap(a, b);  // pairs are kept lower id first
        if (const btBroadphasePair* pair = findPair(a, b)) indices_.push_back(int(pair - first));
    }
    std::sort(indices_.begin(), indices_.end());
}

void IndexedPairCache::collectIndicesOnce(btBroadphaseProxy* proxy) {
    if (indexedFor_ == proxy && indexedAt_ == changes_) return;
    collectIndices(proxy);
    indexedFor_ = proxy;
    indexedAt_ = changes_;
}

void IndexedPairCache::link(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    ++changes_;
    listOf(a).push_back(b);
    listOf(b).push_back(a);
}

void IndexedPairCache::unlink(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    ++changes_;
    unlinkOne(a, b);
    unlinkOne(b, a);
}

void IndexedPairCache::unlinkOne(btBroadphaseProxy* from, btBroadphaseProxy* partner) {
    const auto it = listIndex_.find(from);
    if (it == listIndex_.end()) return;
    std::vector<btBroadphaseProxy*>& list = lists_[it->second];
    const auto at = std::find(list.begin(), list.end(), partner);
    if (at != list.end()) {
        *at = list.back();
        list.pop_back();
    }
}
