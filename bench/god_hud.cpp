// Headless frames (the UI library with the game's fonts, no GL) at 1600 x 900 of
// the god HUD on its widest category (eight tools) with every panel up: the
// frozen-time notice, the tension bar, the stretch notice and the orbit's bars,
// the mouse over a tool button. Target on one core: at most 0.3 ms a frame.
#include <benchmark/benchmark.h>

#include "app/ui_setup.h"
#include "imgui.h"
#include "support/headless_ui.h"
#include "ui/hud/GodHud.h"

namespace {

void BM_GodHudWidestCategory(benchmark::State& state) {
    HeadlessUi ui(1600.0f, 900.0f);
    GodHudView view;
    view.category = 2;  // eight tools
    view.tool = 7;
    view.timeMode = 2;
    view.orbiting = true;
    view.keyframes = 4;
    view.handActive = true;
    view.strain = 0.6f;
    view.ropes = 3;
    view.traps = 2;
    view.furious = 5;
    ImGui::GetIO().MousePos = ImVec2(800.0f, 900.0f - 80.0f - 50.0f + 20.0f);
    const auto frame = [&] {
        ui.frame([&] {
            GodHudActions actions;
            benchmark::DoNotOptimize(drawGodHudView(view, uiFonts(), actions));
        });
    };
    for (int i = 0; i < 10; ++i) frame();
    for (auto _ : state) frame();
    // The vertices the last frame built: a HUD that drew nothing would show.
    int vertices = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l) vertices += data->CmdLists[l]->VtxBuffer.Size;
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_GodHudWidestCategory)->Unit(benchmark::kMicrosecond);

}  // namespace
