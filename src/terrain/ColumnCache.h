// ColumnCache: the columns of a streamed map that the player changed and then
// left behind, so that walking back finds them exactly as they were left.
//
// Column generators are pure, so a column is stored as its difference from the
// freshly generated column (runs of changed bytes); restoring means generating it
// again and applying the difference. A crater costs a few kilobytes instead of the
// 96 KB of a whole column.
//
// Nothing is ever dropped: what the player changed stays changed for the whole
// map, however far he walks and however much he breaks. Only the next streamed
// map empties the cache.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class ColumnCache {
public:
    // Bookkeeping counted in `bytesUsed` for every entry, whatever its size.
    static constexpr size_t kEntryOverhead = 64;

    void clear();
    // Stores `column` (size bytes) as its difference from `generated`. A column
    // equal to the generated one leaves no entry; an older entry is replaced.
    void store(int32_t x, int32_t z, const uint8_t* column, const uint8_t* generated, size_t size);
    // Applies the entry of (x, z) onto `column`, which holds the generated column,
    // and erases it. False (column untouched) when there is none.
    bool take(int32_t x, int32_t z, uint8_t* column, size_t size);
    bool contains(int32_t x, int32_t z) const { return entries_.count(key(x, z)) != 0; }
    size_t entryCount() const { return entries_.size(); }
    size_t bytesUsed() const { return bytes_; }

private:
    struct Entry {
        std::vector<uint8_t> data;  // runs: start (4 bytes), length (4 bytes), bytes; or the whole column
        bool whole = false;
    };
    static uint64_t key(int32_t x, int32_t z) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(z); }
    void erase(uint64_t k);

    std::unordered_map<uint64_t, Entry> entries_;
    size_t bytes_ = 0;
};
