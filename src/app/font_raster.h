// The font atlas's glyph rasteriser and the scratch memory it draws glyphs in.
// See font_raster.cpp and font_scratch.cpp.
#pragma once
#include <cstddef>

// Takes the rasteriser's scratch block before the atlas is built (the build
// draws every glyph in it). Calling it again changes nothing.
void reserveGlyphScratch();

// The rasteriser's requests for and returns of scratch memory.
void* glyphScratchAlloc(std::size_t size);
void glyphScratchFree(void* pointer);

// What the rasteriser's scratch memory holds: the bytes in use now (none
// between two glyphs once a build is over), the most ever in use, and the
// requests too big for the block, which went to the heap instead.
struct GlyphScratchUse {
    std::size_t inUse = 0;
    std::size_t peak = 0;
    int heapRequests = 0;
};
GlyphScratchUse glyphScratchUse();
