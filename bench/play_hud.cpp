// One play-HUD frame built headless (the UI library with the game's fonts, no
// GL) at 1600 x 900 from a busy frame's facts: four notes, six kill-feed lines,
// 60 blood splats on the lens, 40 radar blips, a mode line with two teams and
// eight markers, a squad of three, the raid lines, the body status panel with
// an arterial bleed and a full slot row; beside it the frame with nothing to
// show. Target: 0.3 ms a frame on one core.
#include <benchmark/benchmark.h>

#include "imgui.h"
#include "support/headless_ui.h"
#include "ui/hud/PlayHud.h"

namespace {

struct HeadlessHud {
    HeadlessUi ui{1600.0f, 900.0f};
    void frame(const PlayHudFacts& facts) {
        ui.frame([&] { drawPlayHudFacts(facts, false, uiFonts().title, nullptr); });
    }
};

PlayHudFacts busyFacts() {
    PlayHudFacts f;
    f.health = 64.0f;
    f.armour = 40.0f;
    f.slots = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    f.weapon.name = "Fusil";
    f.weapon.weaponId = 2;
    f.weapon.magazine = 18;
    f.weapon.capacity = 30;
    f.weapon.reserve = 90;
    f.weapon.grenades = 3;
    for (int i = 0; i < 9; ++i) f.weapon.owned[size_t(i)] = true;
    f.clock = 20.0f;
    f.styleRank = 3;
    f.hitMarker = 0.6f;
    for (int i = 0; i < 4; ++i) f.messages.push_back(HudMessage{"DOBLE BAJA", glm::vec3(1, 0.8f, 0.2f), 0.3f * float(i), 1.0f});
    for (int i = 0; i < 6; ++i) f.killFeed.push_back(KillFeedEntry{"Fusil", "Zombi", i % 2 ? "CABEZA" : "", 16.0f + float(i) * 0.5f});
    for (int i = 0; i < 60; ++i) {
        LensBloodDrop d;
        d.x = 0.1f + 0.013f * float(i);
        d.y = 0.2f + 0.01f * float(i % 30);
        d.size = 0.02f;
        d.life = 4.0f;
        d.age = 1.0f;
        d.run = 0.05f;
        f.lensBlood.push_back(d);
    }
    for (int i = 0; i < 40; ++i) f.blips.push_back(RadarBlip{float(i % 9) * 4 - 16, float(i / 9) * 6 - 12, i % 8, 0.0f});
    f.modeRunning = true;
    f.mode.title = "DOMINACION";
    f.mode.teams = {ModeHud::Team{"AZUL", 12, 3, 0.3f, 0.5f, 1}, ModeHud::Team{"ROJO", 9, 5, 1, 0.3f, 0.2f}};
    f.mode.progress = 3;
    f.mode.progressMax = 8;
    f.mode.markers.resize(8);
    for (int i = 0; i < 3; ++i) f.squad.push_back(PlayHudFacts::SquadRow{i, 0.8f, false, i == 1, "siguiendo"});
    f.raid.active = true;
    f.raid.bank = true;
    f.raid.hostages = 6;
    f.raid.missionTime = 5.0f;
    f.healthModel = true;
    f.body.zones[ZoneLeftLeg].arterialBleed = true;
    f.body.zones[ZoneRightArm].venousBleed = 0.02f;
    f.body.adrenalineTime = 20.0f;
    return f;
}

void BM_PlayHudBusyFrame(benchmark::State& state) {
    HeadlessHud hud;
    const PlayHudFacts facts = busyFacts();
    for (auto _ : state) hud.frame(facts);
}
BENCHMARK(BM_PlayHudBusyFrame)->Unit(benchmark::kMillisecond);

void BM_PlayHudEmptyFrame(benchmark::State& state) {
    HeadlessHud hud;
    const PlayHudFacts facts;  // a calm frame: the player's panels alone
    for (auto _ : state) hud.frame(facts);
}
BENCHMARK(BM_PlayHudEmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
