// One Workshop browser frame built headless (the UI library with the game's
// fonts, no GL) at 1600 x 900: a page of eight sample cards with cover-cropped
// previews, and the same page with a map's detail view over it.
// Target: 0.6 ms a frame on one core.
#include <benchmark/benchmark.h>

#include "app/settings.h"
#include "app/ui_setup.h"
#include "imgui.h"
#include "steam/Workshop.h"
#include "support/headless_ui.h"
#include "ui/UiDraw.h"
#include "ui/menus/MenuState.h"
#include "ui/menus/WorkshopBrowser.h"

namespace {

struct HeadlessBrowser {
    HeadlessUi ui{1600.0f, 900.0f};
    MenuState menu;
    Settings settings;
    HeadlessBrowser(int selected) {
        menu.setUi(uiFonts(), nullptr);
        settings.workshopNotice = true;
        loadSampleWorkshopMaps();
        // Stand-in textures (never bound headless): every card crops a 16:9 picture.
        for (const WorkshopItem& item : workshopResults()) {
            auto& shown = const_cast<WorkshopItem&>(item);
            shown.previewTexture = 1;
            shown.previewWidth = 640;
            shown.previewHeight = 360;
        }
        openWorkshopBrowser(menu, selected);
    }
    void frame() {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = ImVec2(500.0f, 400.0f);
        ImGui::NewFrame();
        menu.beginFrame(io.DeltaTime);
        beginScreenWindow("##wsbench", 1600.0f, 900.0f);
        drawWorkshopBrowser(menu, settings, 0.16f * 900.0f, 1600.0f, 900.0f, 1.0f, false);
        endScreenWindow();
        menu.endFrame();
        ImGui::Render();
    }
};

void BM_WorkshopBrowser(benchmark::State& state, int selected) {
    HeadlessBrowser b(selected);
    for (int i = 0; i < 60; ++i) b.frame();
    for (auto _ : state) b.frame();
    int vertices = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) vertices += data->CmdLists[l]->VtxBuffer.Size;
    state.counters["vertices"] = vertices;
}
BENCHMARK_CAPTURE(BM_WorkshopBrowser, grid, -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WorkshopBrowser, grid_and_detail, 0)->Unit(benchmark::kMicrosecond);

}  // namespace
