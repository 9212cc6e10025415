// The spawn panel's frame on the MODELOS category with 300 saved models
// (catalogue rebuilt, grid laid out and clipped, labels fitted) on a headless
// UI at 1920 x 1080, and in the same run a plain frame of the same window with
// as many invisible buttons and texts as the panel shows ("plain_us"; "ratio" =
// panel / plain; target <= 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "god/SpawnMenu.h"
#include "imgui.h"
#include "support/headless_ui.h"
#include "support/timing.h"
#include "ui/UiDraw.h"

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Spawns nothing: the benchmark never clicks.
class NoTarget final : public SpawnTarget {
public:
    bool findPlacementPoint(float, glm::vec3&) override { return false; }
    glm::vec3 playerPosition() override { return glm::vec3(0.0f); }
    float viewYaw() override { return 0.0f; }
    void setSpawnDressed(bool) override {}
    void spawnPerson(bool, const glm::vec3&, bool, int, int) override {}
    void spawnBalancer(const glm::vec3&, float) override {}
    void spawnSwatTeam(const glm::vec3&) override {}
    void spawnAbomination(const glm::vec3&) override {}
    void spawnShielder(const glm::vec3&) override {}
    void spawnRider(const glm::vec3&, int, int) override {}
    void spawnQuadruped(const QuadSpecies&, const glm::vec3&, float) override {}
    void spawnDog(const glm::vec3&, bool) override {}
    void spawnCar(int, const glm::vec3&, float, int) override {}
    void spawnJeep(const glm::vec3&, float, int) override {}
    void spawnMotorbike(const glm::vec3&, float) override {}
    void spawnTank(const glm::vec3&, float) override {}
    void spawnBoat(int, const glm::vec3&, float) override {}
    void setScooterActive(bool) override {}
    void spawnSubmarine(const glm::vec3&, float) override {}
    void spawnPlane(int, const glm::vec3&, float) override {}
    void startRace() override {}
    void spawnGunship() override {}
    void startTornado() override {}
    void startEarthquake() override {}
    void startMeteorShower() override {}
    void spawnShredder(const glm::vec3&) override {}
    void spawnVoxelModel(const PropAsset&, const glm::vec3&) override {}
    void newGame(int, bool) override {}
    bool loadModel(const std::string&, PropAsset&) override { return false; }
};

// The same window with n invisible buttons, each with its text, and `texts` more texts.
void plainFrame(int buttons, int texts, const std::vector<std::string>& labels) {
    const ImGuiIO& io = ImGui::GetIO();
    beginScreenWindow("##plain", io.DisplaySize.x, io.DisplaySize.y);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImFont* font = ImGui::GetFont();
    for (int i = 0; i < buttons; ++i) {
        const float x = 80.0f + float(i % 3) * 300.0f, y = 150.0f + float(i / 3) * 60.0f;
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        ImGui::PushID(i);
        ImGui::InvisibleButton("##c", ImVec2(280.0f, 50.0f));
        ImGui::PopID();
        drawShadowText(dl, font, 24.0f, ImVec2(x + 8.0f, y + 12.0f), packColor(0.9f, 0.85f, 0.8f, 1.0f),
                       labels[size_t(i) % labels.size()].c_str());
    }
    for (int i = 0; i < texts; ++i)
        drawShadowText(dl, font, 24.0f, ImVec2(80.0f, 100.0f + 20.0f * float(i)), packColor(1, 0.2f, 0.1f, 1), "MODELOS");
    endScreenWindow();
}

void BM_SpawnPanelModels(benchmark::State& state) {
    HeadlessUi ui(1920.0f, 1080.0f);
    ImGui::GetIO().MousePos = ImVec2(900.0f, 500.0f);
    NoTarget target;
    SpawnMenu menu;
    menu.loadThumbnail = [](const std::string&) { return 0u; };
    SpawnMenu::forcedCategory = kSpawnModelsCategory;
    std::vector<std::string> models;
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "modelo guardado %03d", i);
        models.push_back(name);
    }
    const Settings settings;
    bool open = true;
    ui.frame([&] { menu.draw(target, nullptr, models, open, settings, {}); });

    // What the panel places: the visible cells, ten tabs and the close button;
    // texts besides their labels: title, category name, hint and the empty-list note.
    const ImVec2 d = ImGui::GetIO().DisplaySize;
    const float s = std::min(d.x / 1500.0f, d.y / 900.0f);
    const float B = d.y - 0.045f * d.y - 20.0f * s, pitch = menu.cellHeight + 10.0f * s;
    int cells = 0;
    for (int k = 0; k < 303; ++k) {
        const float y = menu.gridTop + 5.0f * s + float(k / menu.columns) * pitch;
        if (y + menu.cellHeight >= menu.gridTop && y <= B) ++cells;
    }
    const int buttons = cells + 11, texts = 3;

    double panelTime = 0.0, plainTime = 0.0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        ui.frame([&] { menu.draw(target, nullptr, models, open, settings, {}); });
        const Clock::time_point t1 = Clock::now();
        ui.frame([&] { plainFrame(buttons, texts, models); });
        const Clock::time_point t2 = Clock::now();
        panelTime += seconds(t0, t1);
        plainTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    SpawnMenu::forcedCategory = -1;
    state.counters["buttons"] = double(buttons);
    state.counters["plain_us"] = plainTime / double(state.iterations()) * 1e6;
    state.counters["ratio"] = plainTime > 0.0 ? panelTime / plainTime : 0.0;
}
BENCHMARK(BM_SpawnPanelModels)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
