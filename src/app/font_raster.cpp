// The font atlas's glyph rasteriser: stb_truetype, compiled here from the
// header of the system's stb package, whose library is built from that same
// file, so every glyph comes out the same to the bit. The UI library's atlas
// builder calls the rasteriser's functions by name, and the game's own
// definitions of those names come before the library's, so the builder draws
// with this copy. The one difference is where the scratch memory of a glyph
// comes from: one block that every glyph reuses (font_scratch.cpp) instead of
// fresh heap blocks. In the sanitizer build this file, like the library it
// stands in for, is compiled without the sanitizers' checks.
#include "app/font_raster.h"

// The rectangle packer stays the library's, as in the library's own build of
// the rasteriser (without it, the rasteriser would fall back to a simpler one).
#include <stb/stb_rect_pack.h>
#define STBTT_malloc(size, context) ((void)(context), glyphScratchAlloc(size))
#define STBTT_free(pointer, context) ((void)(context), glyphScratchFree(pointer))
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
