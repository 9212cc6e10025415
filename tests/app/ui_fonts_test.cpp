// Font lookup and glyph coverage of the UI font set (built on the CPU; no
// window needed to rasterise the atlas).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/ui_setup.h"
#include "imgui.h"

namespace fs = std::filesystem;

namespace {

// GetIO() needs a current context, so the guard must be declared before the atlas or a loader is
// touched. Destroying the context also destroys its atlas, and font pointers end with it.
struct ImGuiContextGuard {
    ImGuiContextGuard() { ImGui::CreateContext(); }
    ~ImGuiContextGuard() { ImGui::DestroyContext(); }
};

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

TEST(FontLoader, GameFoldersComeFirstThenSystemFaces) {
    // The process id keeps simultaneous runs in separate folders.
    const fs::path dir = fs::temp_directory_path() / ("ts_fonts_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "first");
    fs::create_directories(dir / "second");
    fs::copy_file(kDejaVu, dir / "second" / "RobotoCondensed.ttf");

    ImGuiContextGuard guard;
    // Both folder strings keep their trailing slash, and the paths expected from find are the
    // folder followed directly by the file name.
    FontLoader loader(ImGui::GetIO().Fonts, {(dir / "first/").string(), (dir / "second/").string()});
    EXPECT_EQ(loader.find("RobotoCondensed.ttf"), (dir / "second/RobotoCondensed.ttf").string());
    EXPECT_EQ(loader.find("NoSuchFace.ttf"), "");
    EXPECT_EQ(loader.load("NoSuchFace.ttf", 18.0f), nullptr);
    EXPECT_NE(loader.load("RobotoCondensed.ttf", 18.0f), nullptr);

    // The same loader is asked again once the name exists in both folders, so an answer remembered
    // from the earlier lookup would fail here.
    fs::copy_file(kDejaVu, dir / "first" / "RobotoCondensed.ttf");
    EXPECT_EQ(loader.find("RobotoCondensed.ttf"), (dir / "first/RobotoCondensed.ttf").string());
    fs::remove_all(dir);
}

TEST(FontLoader, EveryRoleCoversLatinAndCyrillicText) {
    ImGuiContextGuard guard;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    FontLoader loader(atlas, fontFolders());
    ImFont* fonts[] = {loader.load("BebasNeue-Regular.ttf", 72.0f), loader.load("BebasNeue-Regular.ttf", 40.0f),
                       loader.load("RobotoCondensed.ttf", 24.0f), loader.load("RobotoCondensed.ttf", 18.0f)};
    ASSERT_TRUE(atlas->Build());
    for (ImFont* font : fonts) {
        ASSERT_NE(font, nullptr) << "the system font packages provide every face";
        // "Ж" and "я" must be real glyphs, not the fallback box; "ñ" too.
        for (ImWchar c : {ImWchar(0x0416), ImWchar(0x044F), ImWchar('A'), ImWchar(0x00F1)}) {
            // FindGlyph would hand back the fallback glyph for a missing character and let this
            // pass; the NoFallback form returns null.
            EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << std::hex << int(c);
        }
    }
}
