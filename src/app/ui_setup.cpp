// UI set-up and fonts. See ui_setup.h.
//
// Fonts are looked up in the game's own font folders first; where the game
// ships none, the same faces installed by the system's font packages are used
// (Bebas Neue, Roboto Condensed, DejaVu Sans as the system UI font). The
// Cyrillic face merged into Bebas Neue titles is Roboto Condensed when no
// dedicated Cyrillic title face is present, so Russian titles keep letters.
#include "app/ui_setup.h"

#include <filesystem>
#include <system_error>

#include <GLFW/glfw3.h>

#include "app/asset_folders.h"
#include "app/font_raster.h"
#include "app/input_actions.h"
#include "app/key_tap_latch.h"
#include "backends/imgui_impl_glfw.h"
#include "backends/imgui_impl_opengl3.h"
#include "imgui.h"

namespace {

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// System packages ship some faces under other file names.
struct SystemFont {
    const char* gameName;
    const char* systemPath;
};
const SystemFont kSystemFonts[] = {
    {"BebasNeue-Regular.ttf", "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf"},
    {"BebasNeue-Regular.ttf", "/usr/share/fonts/truetype/bebas-neue/BebasNeue-Regular.ttf"},
    {"RobotoCondensed.ttf", "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf"},
    {"RobotoCondensed.ttf", "/usr/share/fonts/truetype/roboto/hinted/RobotoCondensed-Regular.ttf"},
    {"Oswald-SemiBold-Cyr.ttf", "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf"},
    {"Oswald-SemiBold-Cyr.ttf", "/usr/share/fonts/truetype/roboto/hinted/RobotoCondensed-Regular.ttf"},
};

const ImWchar kCyrillicMerge[] = {0x0400, 0x04FF, 0};

// Glyphs are rasterised at three horizontal offsets so small text keeps its
// shape at any sub-pixel position. From this size up a glyph's edges span enough
// pixels that one rendering draws the same letters, at a third of the atlas work
// (the title and heading faces are most of the atlas).
constexpr float kSingleSampleFromPixels = 36.0f;

// The atlas's settings for a face at sizePixels.
ImFontConfig faceConfig(float sizePixels) {
    ImFontConfig config;
    if (sizePixels >= kSingleSampleFromPixels) config.OversampleH = 1;
    return config;
}

void setStyle() {
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 6.0f;
    style.FrameRounding = 4.0f;
    style.GrabRounding = 4.0f;
    style.Colors[ImGuiCol_WindowBg].w = 0.92f;
    style.Colors[ImGuiCol_FrameBg] = ImVec4(0.18f, 0.18f, 0.20f, 0.90f);
    style.Colors[ImGuiCol_CheckMark] = ImVec4(0.95f, 0.35f, 0.25f, 1.00f);
    style.Colors[ImGuiCol_SliderGrab] = ImVec4(0.85f, 0.25f, 0.18f, 1.00f);
    style.Colors[ImGuiCol_Button] = ImVec4(0.45f, 0.12f, 0.10f, 0.80f);
    style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.65f, 0.18f, 0.14f, 1.00f);
    style.Colors[ImGuiCol_Header] = ImVec4(0.55f, 0.12f, 0.10f, 0.70f);
    style.Colors[ImGuiCol_HeaderHovered] = ImVec4(0.70f, 0.16f, 0.12f, 0.80f);
}

}  // namespace

UiFonts& uiFonts() {
    static UiFonts fonts;
    return fonts;
}

void setUiFonts(const UiFonts& fonts) { uiFonts() = fonts; }

std::vector<std::string> fontFolders() {
    std::vector<std::string> folders = {"assets/fonts/", "../assets/fonts/"};
    const std::vector<std::string> candidates = assetCandidates();
    if (candidates.size() > 2 && !candidates[2].empty()) folders.push_back(candidates[2] + "/fonts/");
    return folders;
}

std::vector<std::string> baseFontCandidates() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf"};
}

FontLoader::FontLoader(ImFontAtlas* atlas, std::vector<std::string> folders)
    : atlas_(atlas), folders_(std::move(folders)) {}

std::string FontLoader::find(const std::string& fileName) const {
    for (const std::string& folder : folders_) {
        if (fileExists(folder + fileName)) return folder + fileName;
    }
    for (const SystemFont& font : kSystemFonts) {
        if (fileName == font.gameName && fileExists(font.systemPath)) return font.systemPath;
    }
    return {};
}

ImFont* FontLoader::load(const std::string& fileName, float sizePixels) {
    const std::string path = find(fileName);
    if (path.empty()) return nullptr;
    const bool bebas = fileName.find("Bebas") != std::string::npos;
    const ImWchar* ranges = bebas ? atlas_->GetGlyphRangesDefault() : atlas_->GetGlyphRangesCyrillic();
    const ImFontConfig config = faceConfig(sizePixels);
    ImFont* font = atlas_->AddFontFromFileTTF(path.c_str(), sizePixels, &config, ranges);
    if (!font || !bebas) return font;

    const std::string cyr = find("Oswald-SemiBold-Cyr.ttf");
    if (!cyr.empty()) {
        ImFontConfig merge = faceConfig(sizePixels);
        merge.MergeMode = true;
        atlas_->AddFontFromFileTTF(cyr.c_str(), 0.864f * sizePixels, &merge, kCyrillicMerge);
    }
    return font;
}

UiFonts loadRoleFonts(ImFontAtlas* atlas) {
    FontLoader loader(atlas, fontFolders());
    UiFonts fonts;
    fonts.title = loader.load("BebasNeue-Regular.ttf", 72.0f);
    fonts.heading = loader.load("BebasNeue-Regular.ttf", 40.0f);
    fonts.body = loader.load("RobotoCondensed.ttf", 24.0f);
    fonts.small = loader.load("RobotoCondensed.ttf", 18.0f);
    ImFont* base = atlas->Fonts[0];
    for (ImFont** f : {&fonts.title, &fonts.heading, &fonts.body, &fonts.small}) {
        if (!*f) *f = base;
    }
    return fonts;
}

namespace {

KeyTapLatch& keyTapLatch() {
    static KeyTapLatch latch;
    return latch;
}

// Ahead of the back end's own key callback: a tap's release may wait a frame,
// and the game's actions see the press in this frame whatever the release does.
void onUiKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (action == GLFW_PRESS) noteInputPress(key);
    if (keyTapLatch().onKey(key, scancode, action, mods)) ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
}

}  // namespace

void startUiKeyFrame(GLFWwindow* window) {
    for (const HeldRelease& r : keyTapLatch().startFrame()) {
        ImGui_ImplGlfw_KeyCallback(window, r.key, r.scancode, GLFW_RELEASE, r.mods);
    }
}

void initUi(GLFWwindow* window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    // The atlas is built at the first frame; its glyphs are drawn in this block.
    reserveGlyphScratch();

    for (const std::string& path : baseFontCandidates()) {
        if (!fileExists(path)) continue;
        io.Fonts->AddFontFromFileTTF(path.c_str(), 18.0f, nullptr, io.Fonts->GetGlyphRangesCyrillic());
        break;
    }
    if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
    setUiFonts(loadRoleFonts(io.Fonts));

    setStyle();
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    keyTapLatch() = KeyTapLatch{};
    glfwSetKeyCallback(window, onUiKey);
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

void shutdownUi() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    uiFonts() = UiFonts{};
}

bool anyPressThisFrame() {
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right)) return true;
    for (int key = 0; key < IM_ARRAYSIZE(ImGui::GetIO().KeysDown); ++key) {
        if (ImGui::IsKeyPressed(key, false)) return true;
    }
    return false;
}
