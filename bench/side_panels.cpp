// Headless frames (the UI library with the game's fonts, no GL) at 1920 x 1080
// of the environment panel, photo mode's panel and the replay viewer's bar over
// a 120 s recording, with the mouse on a slider; and a panel of 30 editor-kit
// widgets measured and drawn. Targets on one core: each side-panel frame
// 0.2 ms, the kit panel 0.15 ms.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "imgui.h"
#include "support/headless_ui.h"
#include "replay/Replay.h"
#include "ui/UiDraw.h"
#include "ui/hud/HudState.h"
#include "ui/kit/EditorKit.h"
#include "world/World.h"

namespace {

// The panels' benchmarks run on a 1080-line display with the mouse over the panel.
struct PanelUi : HeadlessUi {
    PanelUi() : HeadlessUi(1920.0f, 1080.0f) { ImGui::GetIO().MousePos = ImVec2(1700, 500); }
};

void BM_EnvironmentPanel(benchmark::State& state) {
    PanelUi ui;
    auto world = std::make_unique<World>();
    for (auto _ : state) ui.frame([&] { world->drawEnvironmentPanel(); });
}
BENCHMARK(BM_EnvironmentPanel)->Unit(benchmark::kMicrosecond);

void BM_PhotoPanel(benchmark::State& state) {
    PanelUi ui;
    PhotoMode photo;
    photo.active = true;
    photo.toastText = "Foto guardada: screenshots/Tessaranth_2026-12-17_05-00-00.png";
    for (auto _ : state) {
        photo.toastTime = 3.0f;
        ui.frame([&] {
            photo.drawPanel(nullptr);
            photo.drawToast(1.0f / 60.0f);
        });
    }
}
BENCHMARK(BM_PhotoPanel)->Unit(benchmark::kMicrosecond);

void BM_ReplayViewerBar(benchmark::State& state) {
    PanelUi ui;
    Replay replay;
    for (int i = 0; i <= 3600; ++i) {
        ReplayFrame frame;
        frame.time = float(i) * Replay::kCaptureInterval;
        replay.frames.push_back(frame);
    }
    replay.seek(61.3f);
    for (auto _ : state) ui.frame([&] { replay.drawViewer(nullptr, false); });
}
BENCHMARK(BM_ReplayViewerBar)->Unit(benchmark::kMicrosecond);

// 30 widgets of an editor's side bar, measured then drawn, in one window.
void BM_EditorKitPanel(benchmark::State& state) {
    PanelUi ui;
    std::array<float, 160> anims{};
    int hovered = -1;
    static const char* const kLabels[] = {"Madera", "Piedra", "Metal", "Vidrio", "Tierra", "Hielo"};
    int choice = 2;
    static const char* const kFields[] = {"##f0", "##f1", "##f2", "##f3", "##f4"};
    char names[5][64] = {"caja", "barril", "mesa", "silla", "puerta"};
    const auto widgets = [&](ui::Kit& k) {
        for (int i = 0; i < 5; ++i) {
            k.header("MATERIAL");
            k.choiceGrid(10 + 10 * i, &choice, kLabels, 6, 3);
            k.stepper(70 + 2 * i, "0.050 m");
            k.button(90 + i, "APLICAR", i == 2, i != 3);
            k.paragraph("Los voxeles se pintan con el color elegido.", packColor(0.78f, 0.74f, 0.74f, 1.0f), 16.0f);
            k.textField(kFields[i], names[i], sizeof names[i]);
        }
    };
    for (auto _ : state) {
        ui.frame([&] {
            ui::Kit k;
            k.fonts = &uiFonts();
            k.hoveredId = &hovered;
            k.anims = anims.data();
            k.animCount = int(anims.size());
            k.scale = 1.2f;
            k.x = 20.0f;
            k.width = 380.0f;
            k.visible = false;
            widgets(k);
            const float height = k.y;
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(420, height));
            ImGui::Begin("##kit", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            k.drawList = ImGui::GetWindowDrawList();
            k.visible = true;
            k.y = 0.0f;
            widgets(k);
            ImGui::End();
        });
    }
}
BENCHMARK(BM_EditorKitPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
