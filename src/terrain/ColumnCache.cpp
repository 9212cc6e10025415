// The store of changed streamed columns, kept as differences from the generated
// column.
#include "terrain/ColumnCache.h"

#include <cstring>

namespace {

// Unchanged gaps shorter than this are copied inside a run: a run header costs 8.
constexpr size_t kMergeGap = 8;

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

uint32_t getU32(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

void ColumnCache::clear() {
    entries_.clear();
    bytes_ = 0;
}

void ColumnCache::erase(uint64_t k) {
    const auto it = entries_.find(k);
    if (it == entries_.end()) return;
    bytes_ -= it->second.data.size() + kEntryOverhead;
    entries_.erase(it);
}

void ColumnCache::store(int32_t x, int32_t z, const uint8_t* column, const uint8_t* generated, size_t size) {
    const uint64_t k = key(x, z);
    erase(k);

    Entry e;
    size_t i = 0;
    while (i < size) {
        if (column[i] == generated[i]) {
            ++i;
            continue;
        }
        // A run from i to the last changed byte before a gap of kMergeGap equal bytes.
        size_t end = i + 1, last = i;
        while (end < size && end - last <= kMergeGap) {
            if (column[end] != generated[end]) last = end;
            ++end;
        }
        const size_t length = last - i + 1;
        putU32(e.data, uint32_t(i));
        putU32(e.data, uint32_t(length));
        e.data.insert(e.data.end(), column + i, column + i + length);
        i = last + 1;
        if (e.data.size() >= size) break;  // no smaller than the column: keep it whole
    }
    if (e.data.empty()) return;  // the edits were undone: the generator gives it back
    if (e.data.size() >= size) {
        e.whole = true;
        e.data.assign(column, column + size);
    }
    e.data.shrink_to_fit();
    bytes_ += e.data.size() + kEntryOverhead;
    entries_.emplace(k, std::move(e));
}

bool ColumnCache::take(int32_t x, int32_t z, uint8_t* column, size_t size) {
    const uint64_t k = key(x, z);
    const auto it = entries_.find(k);
    if (it == entries_.end()) return false;
    const Entry& e = it->second;
    if (e.whole) {
        std::memcpy(column, e.data.data(), std::min(size, e.data.size()));
    } else {
        const uint8_t* p = e.data.data();
        const uint8_t* end = p + e.data.size();
        while (end - p >= 8) {
            const size_t start = getU32(p), length = getU32(p + 4);
            p += 8;
            if (length > size_t(end - p) || start > size || length > size - start) break;  // never past either buffer
            std::memcpy(column + start, p, length);
            p += length;
        }
    }
    erase(k);
    return true;
}
