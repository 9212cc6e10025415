// Headless frames (the UI library with the game's fonts, no GL) at 1600 x 900 of
// the pause menu: its button column with the goo reaching for a button, the
// options scrolled down to the 45 key rows, and the character editor with its
// TORSO panel open (both of its passes, measure then draw). Target on one core:
// each frame at most 1 ms. The options frame runs beside a child window of as
// many empty rows, the cost of the list itself.
#include <benchmark/benchmark.h>

#include "app/settings.h"
#include "app/ui_setup.h"
#include "imgui.h"
#include "support/headless_ui.h"
#include "ui/menus/MenuState.h"
#include "ui/menus/PauseMenu.h"

namespace {

constexpr int kTorso = 5;        // the character editor's part list row
constexpr int kOptionsRows = 75;  // the options' rows: 30 settings and the 45 key bindings

// The vertices the last frame built: a screen that drew nothing would show.
int lastFrameVertices() {
    int vertices = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l) vertices += data->CmdLists[l]->VtxBuffer.Size;
    return vertices;
}

struct PauseUi : HeadlessUi {
    MenuState menu;
    Settings settings;
    PauseUi() : HeadlessUi(1600.0f, 900.0f) {
        menu.setUi(uiFonts(), nullptr);
        menu.thumbnailLoader = [](const std::string&) { return 0u; };
        menu.resetToTop();
    }
    void pauseFrame(ImVec2 mouse) {
        ImGui::GetIO().MousePos = mouse;
        frame([&] {
            bool changed = false;
            PauseMenu::draw(menu, 1.0f / 60.0f, settings, changed);
        });
    }
};

void BM_PauseButtons(benchmark::State& state) {
    PauseUi ui;
    ui.menu.cursorEffects = true;
    const ImVec2 mouse(88 + 420, 346.5f + 40);  // beside the first button, so the goo reaches out
    for (int i = 0; i < 60; ++i) ui.pauseFrame(mouse);
    for (auto _ : state) ui.pauseFrame(mouse);
    state.counters["vertices"] = lastFrameVertices();
}
BENCHMARK(BM_PauseButtons)->Unit(benchmark::kMicrosecond);

void BM_PauseOptionsKeyRows(benchmark::State& state) {
    PauseUi ui;
    ui.menu.openScreenAt(kMenuOptions, 0);
    ui.menu.setScroll(1.0e5f);  // the list's end: the key rows
    const ImVec2 mouse(800, 450);
    for (int i = 0; i < 30; ++i) ui.pauseFrame(mouse);
    for (auto _ : state) ui.pauseFrame(mouse);
    state.counters["vertices"] = lastFrameVertices();
}
BENCHMARK(BM_PauseOptionsKeyRows)->Unit(benchmark::kMicrosecond);

// The same child window with as many rows, each only a line of height.
void BM_EmptyRowsChild(benchmark::State& state) {
    HeadlessUi ui(1600.0f, 900.0f);
    const auto body = [] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1600, 900));
        ImGui::Begin("##pause", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        if (ImGui::BeginChild("##opts", ImVec2(640, 560), false, ImGuiWindowFlags_NoBackground)) {
            ImGui::SetScrollY(1.0e5f);
            for (int i = 0; i < kOptionsRows; ++i) ImGui::Dummy(ImVec2(600.0f, ImGui::GetFrameHeight()));
        }
        ImGui::EndChild();
        ImGui::End();
    };
    for (int i = 0; i < 30; ++i) ui.frame(body);
    for (auto _ : state) ui.frame(body);
    state.counters["vertices"] = lastFrameVertices();
}
BENCHMARK(BM_EmptyRowsChild)->Unit(benchmark::kMicrosecond);

void BM_CharacterEditorTorso(benchmark::State& state) {
    PauseUi ui;
    ui.menu.openScreenAt(kMenuCharacter, 0);
    ui.menu.setCharacterRow(kTorso);
    const ImVec2 mouse(1100, 400);
    for (int i = 0; i < 30; ++i) ui.pauseFrame(mouse);
    for (auto _ : state) ui.pauseFrame(mouse);
    state.counters["vertices"] = lastFrameVertices();
    state.counters["screen"] = ui.menu.screen;
}
BENCHMARK(BM_CharacterEditorTorso)->Unit(benchmark::kMicrosecond);

}  // namespace
