// One main-menu frame built headless (the UI library with the game's fonts,
// no GL) at 1600 x 900 with the goo attached and a splash flying, for the
// title screen and the play cards; each against the same frame with the
// cursor's effects off. Target: 1.2 ms a frame on one core.
#include <benchmark/benchmark.h>

#include <GLFW/glfw3.h>

#include "app/ui_setup.h"
#include "imgui.h"
#include "support/headless_ui.h"
#include "ui/MenuWidgets.h"
#include "ui/menus/MainMenu.h"
#include "ui/menus/MenuState.h"

namespace {

struct HeadlessMenu {
    HeadlessUi ui{1600.0f, 900.0f};
    MenuState menu;
    HeadlessMenu() {
        menu.setUi(uiFonts(), nullptr);
        menu.thumbnailLoader = [](const std::string&) { return 0u; };
    }

    // One frame of the screen, its widgets drawn as the main menu draws them.
    void frame(bool goo, ImVec2 mouse) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = mouse;
        ImGui::NewFrame();
        const float dt = io.DeltaTime, W = 1600, H = 900, s = 1.0f;
        menu.beginFrame(dt);
        ImDrawList* draw = ImGui::GetWindowDrawList();
        drawMenuBackground(menu, draw, W, H, false);
        menu.cursorEffects = goo;
        const bool compact = menu.screen != 0;
        const float c = std::min(0.8f * W / 60.0f, 0.0165f * H) * (compact ? 0.55f : 1.0f);
        drawVoxelTitle(menu, draw, "TESSARANTH", glm::vec2(0.055f * W, compact ? 0.075f * H : 0.11f * H), c, true,
                       true);
        if (menu.screen == 0) {
            for (int i = 0; i < 7; ++i) {
                menuButton(menu, i, "OPCIONES", "ayuda", glm::vec2(0.055f * W, 0.385f * H + float(i) * 66.0f), 0.36f * W,
                           62.0f, 52.0f);
            }
        } else {
            const MainMenu::CardLayout L = MainMenu::cardLayout(1, 9, W, H);
            int i = 0;
            for (const MainMenu::CardRow& row : MainMenu::playCards()) {
                menuCard(menu, i, row.title, row.description,
                         glm::vec2(L.left + float(i % 3) * (L.width + L.gap), L.top + float(i / 3) * (L.height + L.gap)),
                         L.width, L.height, s, row.picture);
                ++i;
            }
            menuCard(menu, 9, "VOLVER", nullptr, L.backPos, L.backWidth, L.backHeight, s, nullptr);
        }
        MainMenu::drawMenuFooter(menu, draw, W, H, s);
        if (goo) menu.drawCursorEffects(draw, s);
        if (menu.cursor.splashes.size() < 8) {
            for (int k = 0; k < 17; ++k) {
                menu.cursor.splashes.push_back({glm::vec2(400, 400), glm::vec2(900.0f * float(k % 5) - 1800.0f, 600.0f),
                                                float(3 + k % 9), 0.0f});
            }
        }
        menu.drawCursorPointer(s);
        menu.endFrame();
        ImGui::Render();
    }
};

void BM_MenuFrame(benchmark::State& state, int screen, bool goo) {
    HeadlessMenu ui;
    ui.menu.setScreen(screen);
    // Near the first button or card, so the goo reaches out.
    const ImVec2 mouse = screen == 0 ? ImVec2(88 + 420, 346.5f + 40) : ImVec2(88 + 200, 330);
    for (int i = 0; i < 60; ++i) ui.frame(goo, mouse);
    for (auto _ : state) ui.frame(goo, mouse);
    int vertices = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) vertices += data->CmdLists[l]->VtxBuffer.Size;
    state.counters["vertices"] = vertices;
}
BENCHMARK_CAPTURE(BM_MenuFrame, title_goo, 0, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuFrame, title_plain, 0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuFrame, cards_goo, 1, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuFrame, cards_plain, 1, false)->Unit(benchmark::kMicrosecond);

}  // namespace
