// Russian text on screen: the UI fonts draw real Cyrillic letters, not the
// fallback glyph.
#include <gtest/gtest.h>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <vector>

#include "app/ui_setup.h"
#include "gl_context.h"

namespace {

// Draws one text at the top-left of a 48 x 48 window and returns its pixels.
std::vector<uint8_t> drawText(ImFont* font, const char* utf8) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 48, 48);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // The foreground draw list needs no ImGui window. The 32 pixel size overrides each font's
    // loading size, so from y = 4 a line ends at 36, inside the 48 rows.
    ImGui::GetForegroundDrawList()->AddText(font, 32.0f, ImVec2(4, 4), IM_COL32_WHITE, utf8);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return testgl::readPixels(0, 48, 48);
}

int litPixels(const std::vector<uint8_t>& px) {
    int lit = 0;
    // White text on black has equal channels, so red alone tells how much of a pixel is covered.
    for (size_t i = 0; i < px.size(); i += 4) lit += px[i] > 128;
    return lit;
}

}  // namespace

TEST(GlUiText, RussianLettersAreDrawnWithTheirOwnGlyphs) {
    ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No platform backend runs here, so the display size is set by hand, equal to the viewport in
    // drawText.
    io.DisplaySize = ImVec2(48.0f, 48.0f);
    io.IniFilename = nullptr;
    FontLoader loader(io.Fonts, fontFolders());
    ImFont* title = loader.load("BebasNeue-Regular.ttf", 40.0f);
    ImFont* body = loader.load("RobotoCondensed.ttf", 24.0f);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));

    for (ImFont* font : {title, body}) {
        const std::vector<uint8_t> fallback = drawText(font, "?");
        const std::vector<uint8_t> zhe = drawText(font, "\xD0\x96");  // Ж
        const std::vector<uint8_t> ya = drawText(font, "\xD1\x8F");   // я
        // A blank picture would also differ from the fallback, so enough lit pixels are required
        // first.
        EXPECT_GT(litPixels(zhe), 20);
        EXPECT_GT(litPixels(ya), 20);
        EXPECT_NE(zhe, fallback);
        EXPECT_NE(ya, fallback);
        // Two missing letters would share one glyph, so this catches a fallback that isn't "?"
        // too.
        EXPECT_NE(zhe, ya);
    }
    // The backend keeps its state in the ImGui context, so it goes first.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}
