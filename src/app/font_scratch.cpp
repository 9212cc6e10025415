// The scratch memory of the font atlas's glyph rasteriser (font_raster.cpp).
//
// For every glyph the rasteriser asks for an edge list, a pool of active edges
// and, for wide glyphs, a scan line, and frees them when the glyph is drawn:
// about 60 MB over the game's 2,700 glyphs. From the heap, under
// AddressSanitizer, each freed block waits in the quarantine, so every glyph
// touched fresh pages and the atlas took three times as long. Here the pieces
// are cut from one block, as on a stack: a freed piece on top goes back at once
// (with those under it that were freed before), so the glyphs reuse the same
// few kilobytes. Under AddressSanitizer the unused part of the block, each freed
// piece and a gap after each piece stay poisoned.
#include "app/font_raster.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <sanitizer/asan_interface.h>  // the poisoning macros do nothing without AddressSanitizer

namespace {

// The largest glyph of the game's atlas (72 px, drawn once across) needs well
// under 100 KB; a request that does not fit goes to the heap.
constexpr std::size_t kScratchBytes = std::size_t(1) << 20;
constexpr std::size_t kPieceAlign = 16;  // what the heap would give
constexpr std::size_t kPieceGap = 16;    // poisoned bytes after every piece

std::size_t roundUp(std::size_t n) { return (n + kPieceAlign - 1) / kPieceAlign * kPieceAlign; }

struct Piece {
    std::size_t offset;
    bool freed;
};

struct GlyphScratch {
    std::mutex lock;
    std::unique_ptr<unsigned char[]> block;
    std::size_t top = 0;
    std::vector<Piece> pieces;
    GlyphScratchUse use;

    void reserve() {
        if (block) return;
        block = std::make_unique_for_overwrite<unsigned char[]>(kScratchBytes);
        ASAN_POISON_MEMORY_REGION(block.get(), kScratchBytes);
        pieces.reserve(64);
    }

    bool holds(const void* p) const {
        const auto* b = static_cast<const unsigned char*>(p);
        return block && b >= block.get() && b < block.get() + kScratchBytes;
    }

    void* take(std::size_t size) {
        if (size == 0) size = 1;
        const std::size_t end = top + roundUp(size + kPieceGap);
        if (end > kScratchBytes) {
            ++use.heapRequests;
            return std::malloc(size);
        }
        unsigned char* p = block.get() + top;
        ASAN_UNPOISON_MEMORY_REGION(p, size);
        pieces.push_back(Piece{top, false});
        top = end;
        if (top > use.peak) use.peak = top;
        use.inUse = top;
        return p;
    }

    void give(void* p) {
        const std::size_t offset = std::size_t(static_cast<unsigned char*>(p) - block.get());
        std::size_t i = pieces.size();
        while (i > 0 && pieces[i - 1].offset != offset) --i;
        if (i == 0 || pieces[i - 1].freed) std::abort();  // not a piece in use: a wild or second free
        pieces[i - 1].freed = true;
        const std::size_t end = i < pieces.size() ? pieces[i].offset : top;
        ASAN_POISON_MEMORY_REGION(block.get() + offset, end - offset);
        while (!pieces.empty() && pieces.back().freed) {
            top = pieces.back().offset;
            pieces.pop_back();
        }
        use.inUse = top;
    }
};

GlyphScratch& glyphScratch() {
    static GlyphScratch scratch;
    return scratch;
}

}  // namespace

void* glyphScratchAlloc(std::size_t size) {
    GlyphScratch& s = glyphScratch();
    const std::lock_guard<std::mutex> hold(s.lock);
    s.reserve();
    return s.take(size);
}

void glyphScratchFree(void* p) {
    if (p == nullptr) return;
    GlyphScratch& s = glyphScratch();
    const std::lock_guard<std::mutex> hold(s.lock);
    if (!s.holds(p)) {
        std::free(p);
        return;
    }
    s.give(p);
}

void reserveGlyphScratch() {
    GlyphScratch& s = glyphScratch();
    const std::lock_guard<std::mutex> hold(s.lock);
    s.reserve();
}

GlyphScratchUse glyphScratchUse() {
    GlyphScratch& s = glyphScratch();
    const std::lock_guard<std::mutex> hold(s.lock);
    return s.use;
}

