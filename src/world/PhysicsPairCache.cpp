// The indexed pair cache (world/PhysicsPairCache.h): every pair that enters or
// leaves the array goes through the two overridden doors below, which keep the
// partner lists in step; the per-proxy visits work from those lists.
#include "world/PhysicsPairCache.h"

#include <algorithm>
#include <utility>

btBroadphasePair* IndexedPairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    // The broad phase offers the pairs it already holds again and again, every
    // step a moving body's bounds are refreshed. The library's add asks the pair
    // filter first and then leaves a held pair as it is whatever the filter says,
    // so a held pair is looked up first and the filter is asked for new ones only
    // (the broad phase's callers never read what an add answers).
    if (btBroadphasePair* held = findPair(proxy0, proxy1)) return held;
    return addNewPair(proxy0, proxy1);
}

btBroadphasePair* IndexedPairCache::addNewPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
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
    if (proxy == lastSecond_) lastSecond_ = nullptr;  // its list goes back below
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
    if (!table_.empty()) {
        const size_t place = placeOf(proxy);
        if (table_[place].proxy != nullptr) {
            freeLists_.push_back(table_[place].list);
            eraseEntry(place);
        }
    }
}

void IndexedPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    collectIndicesOnce(proxy);
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (const int i : indices_) cleanOverlappingPair(pairs[i], dispatcher);
}

size_t IndexedPairCache::partnerCount(const btBroadphaseProxy* proxy) const {
    const ListEntry* entry = findEntry(proxy);
    return entry == nullptr ? 0 : lists_[entry->list].size();
}

const std::vector<btBroadphaseProxy*>& IndexedPairCache::partnersOf(const btBroadphaseProxy* proxy) const {
    static const std::vector<btBroadphaseProxy*> none;
    const ListEntry* entry = findEntry(proxy);
    return entry == nullptr ? none : lists_[entry->list];
}

size_t IndexedPairCache::indexedProxies() const {
    size_t count = 0;
    for (const ListEntry& entry : table_)
        if (entry.proxy != nullptr) count += lists_[entry.list].empty() ? 0 : 1;
    return count;
}

size_t IndexedPairCache::homeOf(const btBroadphaseProxy* proxy) const {
    // Proxies are 16-byte aligned blocks: drop the low bits, spread the rest.
    const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(proxy)) >> 4;
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (table_.size() - 1);
}

size_t IndexedPairCache::placeOf(const btBroadphaseProxy* proxy) const {
    const size_t mask = table_.size() - 1;
    size_t place = homeOf(proxy);
    while (table_[place].proxy != nullptr && table_[place].proxy != proxy) place = (place + 1) & mask;
    return place;
}

const IndexedPairCache::ListEntry* IndexedPairCache::findEntry(const btBroadphaseProxy* proxy) const {
    if (table_.empty()) return nullptr;
    const ListEntry& entry = table_[placeOf(proxy)];
    return entry.proxy != nullptr ? &entry : nullptr;
}

// Removal without tombstones: the entries after the hole that would not find
// their way past it move back into it.
void IndexedPairCache::eraseEntry(size_t place) {
    const size_t mask = table_.size() - 1;
    size_t hole = place;
    size_t next = (hole + 1) & mask;
    while (table_[next].proxy != nullptr) {
        const size_t home = homeOf(table_[next].proxy);
        // The entry may fill the hole unless its home lies strictly between them.
        const bool stays = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!stays) {
            table_[hole] = table_[next];
            hole = next;
        }
        next = (next + 1) & mask;
    }
    table_[hole] = ListEntry{};
    --tableUsed_;
}

void IndexedPairCache::growTable() {
    std::vector<ListEntry> old = std::move(table_);
    table_.assign(old.empty() ? 64 : old.size() * 2, ListEntry{});
    for (const ListEntry& entry : old)
        if (entry.proxy != nullptr) table_[placeOf(entry.proxy)] = entry;
}

std::vector<btBroadphaseProxy*>& IndexedPairCache::listWithRoom(const btBroadphaseProxy* proxy) {
    ListEntry& entry = table_[placeOf(proxy)];
    if (entry.proxy == nullptr) {
        entry.proxy = proxy;
        ++tableUsed_;
        if (freeLists_.empty()) {
            entry.list = uint32_t(lists_.size());
            lists_.emplace_back();
        } else {
            entry.list = freeLists_.back();
            freeLists_.pop_back();
        }
    }
    return lists_[entry.list];
}

void IndexedPairCache::collectIndices(btBroadphaseProxy* proxy) {
    indices_.clear();
    const ListEntry* entry = findEntry(proxy);
    if (entry == nullptr) return;
    const btBroadphasePair* first = getOverlappingPairArrayPtr();
    for (btBroadphaseProxy* partner : lists_[entry->list]) {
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
    // Room for both entries at once: no growth between the two look-ups.
    if (2 * (tableUsed_ + 2) > table_.size()) growTable();
    listWithRoom(a).push_back(b);
    if (b != lastSecond_) {
        std::vector<btBroadphaseProxy*>& list = listWithRoom(b);
        lastSecond_ = b;
        lastSecondList_ = uint32_t(&list - lists_.data());
    }
    lists_[lastSecondList_].push_back(a);
}

void IndexedPairCache::unlink(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    ++changes_;
    unlinkOne(a, b);
    unlinkOne(b, a);
}

void IndexedPairCache::unlinkOne(btBroadphaseProxy* from, btBroadphaseProxy* partner) {
    const ListEntry* entry = findEntry(from);
    if (entry == nullptr) return;
    std::vector<btBroadphaseProxy*>& list = lists_[entry->list];
    const auto at = std::find(list.begin(), list.end(), partner);
    if (at != list.end()) {
        *at = list.back();
        list.pop_back();
    }
}
