// The game's own copy of the glyph rasteriser (app/font_raster.cpp): it draws
// the game's faces exactly as the system library does, the UI atlas builder
// really draws with it, and its scratch block hands pieces out and back as a
// stack, with the unused bytes poisoned under AddressSanitizer.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include "app/font_raster.h"
#include "app/ui_setup.h"
#include "imgui.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The functions the comparison calls, from one copy of the rasteriser.
struct Rasteriser {
    int (*packBegin)(stbtt_pack_context*, unsigned char*, int, int, int, int, void*) = nullptr;
    int (*packRanges)(stbtt_pack_context*, const unsigned char*, int, stbtt_pack_range*, int) = nullptr;
    void (*packEnd)(stbtt_pack_context*) = nullptr;
};

// One face as the game's atlas holds it: size, sub-pixel steps across, and the
// code point ranges (pairs, zero-ended, as the UI library gives them).
struct Face {
    std::string path;
    float sizePixels;
    int oversampleH;
    std::vector<ImWchar> ranges;
};

// Packs and draws every range of the face; the atlas pixels and each glyph's placement.
struct Drawn {
    bool packed = false;
    std::vector<unsigned char> pixels;
    std::vector<stbtt_packedchar> glyphs;
};

Drawn draw(const Rasteriser& r, const std::vector<unsigned char>& font, const Face& face) {
    constexpr int kWidth = 1024, kHeight = 2048;
    Drawn out;
    out.pixels.assign(size_t(kWidth) * kHeight, 0);
    std::vector<stbtt_pack_range> ranges;
    size_t glyphCount = 0;
    for (size_t i = 0; face.ranges[i] != 0; i += 2) glyphCount += size_t(face.ranges[i + 1] - face.ranges[i] + 1);
    out.glyphs.assign(glyphCount, stbtt_packedchar{});
    size_t next = 0;
    for (size_t i = 0; face.ranges[i] != 0; i += 2) {
        stbtt_pack_range range{};
        range.font_size = face.sizePixels;
        range.first_unicode_codepoint_in_range = face.ranges[i];
        range.num_chars = face.ranges[i + 1] - face.ranges[i] + 1;
        range.chardata_for_range = &out.glyphs[next];
        range.h_oversample = static_cast<unsigned char>(face.oversampleH);
        range.v_oversample = 1;
        next += size_t(range.num_chars);
        ranges.push_back(range);
    }
    stbtt_pack_context context{};
    if (!r.packBegin(&context, out.pixels.data(), kWidth, kHeight, 0, 1, nullptr)) return out;
    out.packed = r.packRanges(&context, font.data(), 0, ranges.data(), int(ranges.size())) != 0;
    r.packEnd(&context);
    return out;
}

std::vector<Face> gameFaces() {
    ImFontAtlas ranges;  // only for the UI library's range tables
    const FontLoader loader(nullptr, fontFolders());
    std::string base;
    for (const std::string& path : baseFontCandidates()) {
        if (base.empty() && std::filesystem::is_regular_file(path)) base = path;
    }
    const std::string bebas = loader.find("BebasNeue-Regular.ttf");
    const std::string roboto = loader.find("RobotoCondensed.ttf");
    const std::string cyrillic = loader.find("Oswald-SemiBold-Cyr.ttf");
    if (base.empty() || bebas.empty() || roboto.empty() || cyrillic.empty()) return {};
    const auto list = [](const ImWchar* r) {
        std::vector<ImWchar> v;
        for (; *r != 0; ++r) v.push_back(*r);
        v.push_back(0);
        return v;
    };
    const std::vector<ImWchar> cyr = list(ranges.GetGlyphRangesCyrillic());
    const std::vector<ImWchar> latin = list(ranges.GetGlyphRangesDefault());
    const std::vector<ImWchar> merged = {0x0400, 0x04FF, 0};
    return {
        {base, 18.0f, 3, cyr},
        {bebas, 72.0f, 1, latin},
        {cyrillic, 0.864f * 72.0f, 1, merged},
        {bebas, 40.0f, 1, latin},
        {cyrillic, 0.864f * 40.0f, 1, merged},
        {roboto, 24.0f, 3, cyr},
        {roboto, 18.0f, 3, cyr},
    };
}

struct ImGuiContextGuard {
    ImGuiContextGuard() { ImGui::CreateContext(); }
    ~ImGuiContextGuard() { ImGui::DestroyContext(); }
};

}  // namespace

// The system library, loaded on its own in a separate namespace so that its
// calls stay inside it, and the game's copy pack and draw every face of the
// game's atlas into the same pixels.
TEST(GlyphRaster, DrawsTheGameFacesAsTheSystemLibraryDoes) {
    const std::vector<Face> faces = gameFaces();
    if (faces.empty()) GTEST_SKIP() << "the system font packages are not installed";
    void* library = dlmopen(LM_ID_NEWLM, "libstb.so.0", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    Rasteriser system;
    system.packBegin = reinterpret_cast<decltype(system.packBegin)>(dlsym(library, "stbtt_PackBegin"));
    system.packRanges = reinterpret_cast<decltype(system.packRanges)>(dlsym(library, "stbtt_PackFontRanges"));
    system.packEnd = reinterpret_cast<decltype(system.packEnd)>(dlsym(library, "stbtt_PackEnd"));
    ASSERT_TRUE(system.packBegin && system.packRanges && system.packEnd);
    const Rasteriser game{stbtt_PackBegin, stbtt_PackFontRanges, stbtt_PackEnd};
    ASSERT_NE(reinterpret_cast<void*>(system.packRanges), reinterpret_cast<void*>(game.packRanges));

    for (const Face& face : faces) {
        SCOPED_TRACE(face.path + " at " + std::to_string(face.sizePixels) + " px");
        const std::vector<unsigned char> font = readFile(face.path);
        ASSERT_FALSE(font.empty());
        const Drawn expected = draw(system, font, face);
        const Drawn got = draw(game, font, face);
        ASSERT_TRUE(expected.packed);
        ASSERT_TRUE(got.packed);
        EXPECT_TRUE(got.pixels == expected.pixels);
        ASSERT_EQ(got.glyphs.size(), expected.glyphs.size());
        EXPECT_EQ(std::memcmp(got.glyphs.data(), expected.glyphs.data(), got.glyphs.size() * sizeof(stbtt_packedchar)),
                  0);
    }
    dlclose(library);
}

// The UI library's atlas builder draws with the game's copy (its scratch block
// serves the glyphs and none goes to the heap), and every piece comes back.
TEST(GlyphRaster, TheAtlasBuilderDrawsInTheScratchBlock) {
    ImGuiContextGuard guard;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->AddFontDefault();
    const UiFonts fonts = loadRoleFonts(atlas);
    ASSERT_NE(fonts.title, nullptr);
    const GlyphScratchUse before = glyphScratchUse();
    ASSERT_TRUE(atlas->Build());
    const GlyphScratchUse after = glyphScratchUse();
    EXPECT_GT(after.peak, 0u);
    EXPECT_EQ(after.inUse, 0u);
    EXPECT_EQ(after.heapRequests, before.heapRequests);
}

// Pieces go back as on a stack: one freed under a piece still held waits for
// it; a request too big for the block is served by the heap and freed there.
TEST(GlyphRaster, ScratchPiecesComeBackAsOnAStack) {
    ASSERT_EQ(glyphScratchUse().inUse, 0u);
    auto* a = static_cast<unsigned char*>(glyphScratchAlloc(100));
    auto* b = static_cast<unsigned char*>(glyphScratchAlloc(3000));
    auto* c = static_cast<unsigned char*>(glyphScratchAlloc(1));
    std::memset(a, 1, 100);
    std::memset(b, 2, 3000);
    *c = 3;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
    EXPECT_GT(b, a + 100);
    const size_t held = glyphScratchUse().inUse;

    glyphScratchFree(b);  // under c: nothing comes back yet
    EXPECT_EQ(glyphScratchUse().inUse, held);
    const int heapBefore = glyphScratchUse().heapRequests;
    void* big = glyphScratchAlloc(size_t(4) << 20);
    ASSERT_NE(big, nullptr);
    std::memset(big, 4, size_t(4) << 20);
    EXPECT_EQ(glyphScratchUse().heapRequests, heapBefore + 1);
    EXPECT_EQ(glyphScratchUse().inUse, held);
    glyphScratchFree(big);

    glyphScratchFree(c);  // c and b, freed before, come back; a stays
    EXPECT_LT(glyphScratchUse().inUse, held);
    EXPECT_GT(glyphScratchUse().inUse, 0u);
    EXPECT_EQ(a[99], 1);
    void* again = glyphScratchAlloc(16);
    EXPECT_EQ(again, b);  // the space above a is used again
    glyphScratchFree(again);
    glyphScratchFree(a);
    EXPECT_EQ(glyphScratchUse().inUse, 0u);
    glyphScratchFree(nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// A read or write just past a piece, into a freed piece or into the unused
// block is reported as it would be on the heap.
TEST(GlyphRaster, ScratchBytesOutsidePiecesArePoisoned) {
    auto* a = static_cast<unsigned char*>(glyphScratchAlloc(40));
    auto* b = static_cast<unsigned char*>(glyphScratchAlloc(40));
    EXPECT_FALSE(__asan_address_is_poisoned(a + 39));
    EXPECT_TRUE(__asan_address_is_poisoned(a + 40));
    EXPECT_TRUE(__asan_address_is_poisoned(b + 40));
    EXPECT_TRUE(__asan_address_is_poisoned(b + 4096));
    glyphScratchFree(a);  // waits under b, but cannot be used any more
    EXPECT_TRUE(__asan_address_is_poisoned(a));
    EXPECT_FALSE(__asan_address_is_poisoned(b));
    glyphScratchFree(b);
    EXPECT_TRUE(__asan_address_is_poisoned(b));
}
#endif
