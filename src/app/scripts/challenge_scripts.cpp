// See challenge_scripts.h.
#include "app/scripts/challenge_scripts.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/app_state.h"
#include "app/settings_apply.h"
#include "app/stats_store.h"
#include "editors/voxel/VoxelEditor.h"
#include "people/Person.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "steam/Challenges.h"
#include "ui/menus/MenuState.h"
#include "voxel/PropAsset.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

void presetChallengeCounters(StatsStore& stats) {
    static constexpr std::pair<const char*, double> kCounters[] = {
        {"headshots", 30},     {"decapitaciones", 12},      {"racha_max", 16},       {"quemados", 12},
        {"volados", 20},       {"reventados", 6},           {"arrestos", 11},        {"rehenes", 6},
        {"oleada_max", 6},     {"redadas_completadas", 4},  {"patadas_mortales", 11}, {"bajas_katana", 25},
        {"bajas", 99},
    };
    // Values are added, not set, so the counters match this table only if the store held nothing
    // under these names.
    for (const auto& [name, value] : kCounters) stats.add(name, value);
    // Needs the whole table in the store first, since progress is computed from it.
    for (const ChallengeRow& row : challengeRows())
        if (challengeProgress(stats, row) >= row.goal) stats.add("desafio_" + std::string(row.id), 1);
}

RunStatistics runStatistics(const CommandLine& cl) {
    RunStatistics run;
    // An ordinary run leaves here with no file name. A test run with none of the flags below ends
    // with recording off.
    if (!cl.testRun) {
        run.enabled = true;
        return run;
    }
    // The car run's lines read the run-over count, so it records too. Tested in
    // this order: the last file that applies stays.
    static constexpr std::pair<ScriptFlagId, const char*> kFiles[] = {
        {ScriptFlagId("--cartest"), "/car_stats.ini"},
        {ScriptFlagId("--reporttest"), "/report_stats.ini"},
        {ScriptFlagId("--statstest"), "/stats_test.ini"},
        {ScriptFlagId("--challengetest"), "/challenge_stats.ini"},
    };
    // There is no early exit: with both "--cartest" and "--challengetest" given, the file is
    // challenge_stats.ini.
    for (const auto& [flag, file] : kFiles) {
        if (!cl.scripts.has(flag)) continue;
        run.enabled = true;
        run.file = cl.outDir + file;
    }
    return run;
}

// Called on each menu frame with its own clock, separate from the one challengeScript uses in the
// game. The picture is requested at 1.6, leaving 0.6 s before the menu is left at 2.2.
void challengeTestMenuFrame(App& app, double now, float dt) {
    static ScriptClock clock;
    const double elapsed = clock.elapsed(now);
    const auto passed = [&](double T) { return passedAt(T, elapsed, dt); };
    if (passed(0.2)) app.menu->openScreenAt(kMenuChallenges, 0);
    if (passed(1.6)) app.shell.capturePath = app.shell.outDir + "/chal0.bmp";
    if (passed(2.2)) {
        app.settings.weaponSkin = 1;  // "Oro"
        // 15 is 1 + 2 + 4 + 8, one bit for each of the four modifiers. Skin and modifiers are
        // applied before startMode, so the map begins with them.
        app.settings.mutators = 15;   // big heads, moon gravity, everything explodes, rainbow blood
        (*app.applyUserSettings)();
        startMode(app, 2, false);
        app.world->selfTest.playerInvulnerable = true;
    }
}

bool challengeScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer printTimer{1.0};
    static bool anchored = false, spawned = false;
    static glm::vec3 P{0.0f};
    static std::array<Ref<Person>, 4> zombies;
    static double nextShot = 1.5;
    static int k = 0;
    App& app = *frame.app;
    // On menu frames the script leaves before reading its clock, so none of the steps below can
    // run until the map is on screen.
    if (app.shell.screen != kScreenGame) return false;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);
    if (!anchored) {
        anchored = true;
        P = world.playerPosition();
    }
    if (elapsed > 0.3 && !spawned) {
        spawned = true;
        for (int i = 0; i < 4; ++i) {
            // A row 3.5 m away along -z, 1.3 m apart: x offsets -2.0, -0.7, 0.6 and 1.9.
            const glm::vec3 at = P + glm::vec3(-2.0f + 1.3f * float(i), 0.0f, -3.5f);
            zombies[size_t(i)] = spawnHeldPerson(world, true, at, false);
        }
    }
    // One zombie per shot, in spawn order. The next time is counted from the actual frame, so
    // shots fall at about 1.5, 2.4, 3.3 and 4.2 and are at least 0.9 s apart even on slow frames.
    // The limit on k also keeps the index inside the array.
    if (spawned && elapsed >= nextShot && k < 4) {
        nextShot = elapsed + 0.9;
        const Ref<Person>& target = zombies[size_t(k)];
        shootAt(world, world.bodyPartPosition(holdsPerson(world, target) ? target.get() : nullptr, PartHead), 3);
        ++k;
    }
    // 1.2 comes before the first shot, and the others follow the first, second and third. A
    // negative stage means none is due; the names run from chal1 to chal4, after the menu's chal0.
    static constexpr double kStages[] = {1.2, 1.62, 2.7, 4.0};
    const int stage = stages.take(elapsed, kStages);
    if (stage >= 0) *ctx.capturePath = *ctx.outDir + "/chal" + std::to_string(stage + 1) + ".bmp";
    if (printTimer.due(elapsed, 1.0)) {
        std::printf("t=%.0f bajas=%.0f mutadores=%u popups:", elapsed, world.stats().get("bajas"), world.mutators());
        for (const HudMessage& message : world.feedback.hudMessages) std::printf(" [%s]", message.text.c_str());
        std::printf("\n");
    }
    return elapsed > 5.5;
}

ModelRoundTrip checkModelRoundTrip(const PropAsset& model, const std::string& path) {
    ModelRoundTrip out;
    PropAsset read;
    const bool written = savePropAsset(path, model);
    // Reading is tried only after a successful write, so a failed save cannot be hidden by a file
    // left from an earlier run.
    const bool loaded = written && loadPropAsset(path, read);
    if (!loaded) return out;
    // Counted before the comparison: a failed check with a count above zero means that the file
    // was read but something differed.
    out.voxels = read.model.countSolid();
    const std::vector<Voxel>& a = model.model.voxels;
    const std::vector<Voxel>& b = read.model.voxels;
    // Sizes are compared first, which keeps memcmp inside both arrays. Voxels are compared byte by
    // byte, so a change in any of their fields counts.
    out.ok = a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Voxel)) == 0 &&
             model.name == read.name && model.dynamic == read.dynamic;
    return out;
}

void editorTestEditorFrame(VoxelEditor& editor, std::string& capturePath, const std::string& outDir, double now,
                           float dt, bool& test) {
    static ScriptClock clock;
    static bool checked = false;
    const double elapsed = clock.elapsed(now);
    const auto passed = [&](double T) { return passedAt(T, elapsed, dt); };
    if (passed(1.0)) capturePath = outDir + "/editor0.bmp";
    static constexpr int kTools[5] = {0, 4, 5, 6, 7};  // placing, then the four panels
    // Each tool gets 0.4 s on screen before its picture, and the next tool comes 0.1 s after it:
    // tool 0 at 1.2 with its picture at 1.6, then tool 4 at 1.7. The last picture is at 3.6, ahead
    // of the model check at 3.9.
    for (int i = 0; i < 5; ++i) {
        if (passed(1.2 + 0.5 * i)) editor.setTool(kTools[i]);
        if (passed(1.6 + 0.5 * i)) capturePath = outDir + "/editor_caja" + std::to_string(i) + ".bmp";
    }
    // Runs once, and not at all if the test has already been asked for. The flag is raised last,
    // after the model has been saved and compared.
    if (elapsed > 3.9 && !checked && !test) {
        checked = true;
        const ModelRoundTrip trip = checkModelRoundTrip(editor.model(), outDir + "/roundtrip.tsvox");
        std::printf("roundtrip .tsvox: %s (voxels=%d)\n", trip.ok ? "OK" : "FALLO", trip.voxels);
        test = true;
    }
}

bool editorScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static bool opened = false;
    App& app = *frame.app;
    const double elapsed = clock.elapsed(frame.scenario.now);
    // The latch makes the switch happen once; without it the script would send the game back to
    // the editor on each frame after the test starts.
    if (elapsed > 0.2 && !opened) {
        opened = true;
        app.shell.screen = kScreenEditor;
    }
    if (passedAt(3.0, elapsed, frame.scenario.dt)) app.shell.capturePath = app.shell.outDir + "/editor1.bmp";
    return elapsed > 3.2;
}
