// Solid flags of a run of material bytes, eight bytes at a time: the chunk
// mesher and the box cover read whole rows of a grid this way, and the support
// analysis and the box cover step over empty stretches the same way.
#pragma once
#include <cstdint>
#include <cstring>

// Writes 1 to dst for each nonzero byte of src and 0 for each zero byte, n bytes
// in all; returns how many were nonzero. src and dst may not overlap.
inline int solidFlags(const uint8_t* src, uint8_t* dst, int n) {
    // Per byte: the low seven bits plus 0x7F carry into the top bit when any is
    // set, and never past it, so no byte reads its neighbour.
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kOnes = 0x0101010101010101ull;
    int count = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, src + i, 8);
        const uint64_t flags = ((((v & kLow7) + kLow7) | v) >> 7) & kOnes;
        std::memcpy(dst + i, &flags, 8);
        // The flags' sum lands in the top byte (at most 8): one multiply, where a
        // bit count is a library call on the baseline processor the game targets.
        count += int((flags * kOnes) >> 56);
    }
    for (; i < n; ++i) {
        const uint8_t s = src[i] != 0;
        dst[i] = s;
        count += s;
    }
    return count;
}

// The first index from `from` on whose eight bytes are not all zero, stepping
// eight at a time while a whole word of row fits before n; the bytes past the
// last whole word are left to the caller.
inline int skipZeroWords(const uint8_t* row, int from, int n) {
    for (uint64_t word = 0; from + 8 <= n; from += 8) {
        std::memcpy(&word, row + from, 8);
        if (word != 0) break;
    }
    return from;
}

// Whether any of the n bytes from row is nonzero, eight at a time.
inline bool anyNonZero(const uint8_t* row, int n) {
    const int words = skipZeroWords(row, 0, n);
    if (words + 8 <= n) return true;
    for (int i = words; i < n; ++i)
        if (row[i] != 0) return true;
    return false;
}

// Runs over rows of solid flags (bytes 0 or 1 only), eight at a time: the box
// cover finds and grows its boxes through these.
inline constexpr uint64_t kFlagWord = 0x0101010101010101ull;

// Whether every one of the n flags from row is 1.
inline bool allFlagsSet(const uint8_t* row, int n) {
    int i = 0;
    for (uint64_t word = 0; i + 8 <= n; i += 8) {
        std::memcpy(&word, row + i, 8);
        if (word != kFlagWord) return false;
    }
    for (; i < n; ++i)
        if (row[i] == 0) return false;
    return true;
}

// The first index from `from` on whose flag is 0, or n.
inline int flagRunEnd(const uint8_t* row, int from, int n) {
    for (uint64_t word = 0; from + 8 <= n; from += 8) {
        std::memcpy(&word, row + from, 8);
        if (word != kFlagWord) return from + __builtin_ctzll(word ^ kFlagWord) / 8;
    }
    while (from < n && row[from] != 0) ++from;
    return from;
}

// The first and the last index of a set flag among n, which must hold one.
inline int firstFlagSet(const uint8_t* row, int n) {
    int i = skipZeroWords(row, 0, n);
    if (i + 8 <= n) {
        uint64_t word;
        std::memcpy(&word, row + i, 8);
        return i + __builtin_ctzll(word) / 8;
    }
    while (row[i] == 0) ++i;
    return i;
}
inline int lastFlagSet(const uint8_t* row, int n) {
    int i = n;
    for (uint64_t word = 0; i >= 8; i -= 8) {
        std::memcpy(&word, row + i - 8, 8);
        if (word != 0) return i - 1 - __builtin_clzll(word) / 8;
    }
    while (row[i - 1] == 0) --i;
    return i - 1;
}
