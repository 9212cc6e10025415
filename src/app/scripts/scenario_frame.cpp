// Common frame of the scenario scripts: start maps, first screen, block order,
// the registered test's call, capture bookkeeping and the frame clock.
#include "app/scripts/scenario_frame.h"

#include "world/World.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------
// Frame clock
// ---------------------------------------------------------------------------

bool fixedStepFromEnvironment() {
    // The environment is read once, on the first call, and the answer is kept for the rest of the
    // process, so the clock and frameStep cannot disagree halfway through a run. Only the exact
    // text 1 turns the fixed step on; unset, empty or "true" all leave it off.
    static const bool fixed = [] {
        const char* value = std::getenv("TS_FIXED_STEP");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return fixed;
}

float frameStep(float realDt) { return fixedStepFromEnvironment() ? kFixedFrameStep : realDt; }

// In fixed-step mode time is counted from zero, so startTime is dropped. In real time it seeds
// last_, which makes the first tick's dt the time passed since startTime instead of the whole
// clock reading.
FrameClock::FrameClock(double startTime, bool fixedStep) : fixedStep_(fixedStep), last_(fixedStep ? 0.0 : startTime) {}

// Call it once per frame: in fixed-step mode each call moves time on by one step, whatever realNow
// says. The count rises before it is used, so the first tick answers one step, not zero, and the
// third answers three.
FrameTime FrameClock::tick(double realNow) {
    FrameTime t;
    ++frames_;
    if (fixedStep_) {
        // Counted, not summed, so the clock never drifts from frames x step.
        t.now = static_cast<double>(frames_) * static_cast<double>(kFixedFrameStep);
        t.dt = kFixedFrameStep;
    } else {
        t.now = realNow;
        // Subtracted as doubles and only then narrowed, because a float holding a large clock
        // reading would lose the small difference between frames. Nothing is clamped here: a long
        // pause arrives whole in dt.
        t.dt = static_cast<float>(realNow - last_);
    }
    last_ = t.now;
    return t;
}

// ---------------------------------------------------------------------------
// Start map and first screen
// ---------------------------------------------------------------------------

namespace {

// Chooses how startMapCalls tests a row and which fields of the call it fills in beyond the row's
// own map kind and waves.
enum class RowKind {
    Flags,          // any of the row's flags
    FlagsOrWaves,   // any of the row's flags, or the "--waves" play option
    Registered,     // a registered test of map kind 0 or more starts on its kind
    MapEditor,      // "--maptest"
    Drone,          // "--dronetest", "--dronenight"
    Robot,          // "--robottest" (also set by "--robotcity")
};

// mapKind is the final value for most rows, but the Registered and Robot rows have theirs
// overwritten in startMapCalls. The Registered row needs no flags, since its condition looks at
// the registered test instead.
struct StartMapRow {
    RowKind kind = RowKind::Flags;
    int mapKind = 0;
    bool waves = false;
    std::vector<ScriptFlagId> flags;
};

// One row per condition, tested in this order; each that holds makes one call.
const std::vector<StartMapRow>& startMapRows() {
    // The order matters beyond the calls themselves, since startReplacesFirstMap judges by the
    // first one. Rows with the same map kind are not merged: "--foresttest" with "--watertest"
    // gives two calls for kind 3, while two flags of one row give a single call.
    static const std::vector<StartMapRow> rows = {
        {RowKind::FlagsOrWaves, 1, true, {"--wavestest", "--ammotest", "--shoptest"}},
        {RowKind::Flags, 12, true, {"--hospitaltest"}},
        {RowKind::Flags, 12, false, {"--nvtest", "--risetest"}},
        {RowKind::Flags, 1, false, {"--doortest", "--railtest", "--sticktest", "--walltest"}},
        {RowKind::Flags, 4, false, {"--raidtest", "--squadtest"}},
        {RowKind::Flags, 2, false,
         {"--firetest", "--zombietest", "--meleetest", "--blunttest", "--factiontest", "--voicetest",
          "--statstest"}},
        {RowKind::Flags, 3, false, {"--foresttest"}},
        {RowKind::Flags, 5, false, {"--demotest"}},
        {RowKind::Flags, 3, false, {"--watertest"}},
        {RowKind::Flags, 2, false, {"--cartest"}},
        {RowKind::Flags, 5, false, {"--weapontest"}},
        {RowKind::Flags, 6, false, {"--nighttest"}},
        {RowKind::Flags, 7, true, {"--arenatest"}},
        {RowKind::Flags, 2, false, {"--bulletcamtest"}},
        {RowKind::Flags, 5, false, {"--harpoontest"}},
        {RowKind::Flags, 8, false, {"--banktest"}},
        {RowKind::Flags, 9, false, {"--labtest"}},
        {RowKind::Flags, 5, false, {"--snowtest"}},
        {RowKind::Flags, 5, false, {"--striketest"}},
        {RowKind::Flags, 2, false, {"--knifetest"}},
        {RowKind::Flags, 5, false, {"--nadetest", "--tornadotest", "--tanktest", "--holetest", "--boomtest"}},
        {RowKind::Flags, 2, false, {"--splattest"}},
        {RowKind::Flags, 2, false, {"--minetest"}},
        {RowKind::Flags, 2, false, {"--crawltest"}},
        {RowKind::Flags, 5, false, {"--keyart"}},
        {RowKind::Flags, 10, false,
         {"--citytest", "--gastest", "--quaketest", "--polishtest", "--wantedtest", "--racetest"}},
        {RowKind::Flags, 11, false, {"--evactest"}},
        {RowKind::Registered, 0, false, {}},
        {RowKind::Flags, 1, true, {"--reporttest"}},
        {RowKind::Flags, 2, false, {"--keystest"}},
        {RowKind::Flags, 3, false, {"--swimtest"}},
        {RowKind::Flags, 2, false, {"--impacttest"}},
        {RowKind::MapEditor, 0, false, {"--maptest"}},
        {RowKind::Drone, 13, false, {"--dronetest", "--dronenight"}},
        {RowKind::Robot, 0, false, {"--robottest"}},
        {RowKind::Flags, 2, false, {"--biketest"}},
        {RowKind::Flags, 3, false, {"--birdtest", "--meteortest", "--bloodraintest", "--groundtest"}},
        {RowKind::Flags, 2, false,
         {"--turrettest", "--juggtest", "--divetest", "--stomptest", "--dogtest", "--printtest",
          "--zspecialtest", "--alarmtest", "--helitest", "--bloodguntest", "--barrtest", "--lasertest",
          "--fliestest", "--stealthtest", "--shieldtest", "--casingtest", "--sawtest", "--abomtest",
          "--grindtest", "--smoketest", "--scopetest", "--freezetest", "--feeltest", "--woundtest",
          "--headtest", "--facetest", "--dmgtest", "--ragtest", "--staggertest", "--balancetest",
          "--agonytest", "--recoiltest", "--bodytest", "--gunpreview", "--adstest", "--tptest",
          "--plasertest", "--atttest"}},
    };
    return rows;
}

bool anyFlag(const CommandLine& cl, const std::vector<ScriptFlagId>& flags) {
    for (const ScriptFlagId flag : flags) {
        if (cl.scripts.has(flag)) return true;
    }
    return false;
}

}  // namespace

// Inside the switch, continue skips to the next row without adding a call, while break goes on to
// the push_back. With "--hospitaltest" and "--nvtest" together the result is kind 12 with waves,
// then kind 12 without.
std::vector<StartMapCall> startMapCalls(const CommandLine& cl) {
    std::vector<StartMapCall> calls;
    for (const StartMapRow& row : startMapRows()) {
        StartMapCall call;
        call.mapKind = row.mapKind;
        call.waves = row.waves;
        switch (row.kind) {
        case RowKind::Flags:
            if (!anyFlag(cl, row.flags)) continue;
            break;
        case RowKind::FlagsOrWaves:
            if (!cl.waves && !anyFlag(cl, row.flags)) continue;
            break;
        case RowKind::Registered:
            // A registered test with a negative map kind asks for no map; opensMainMenuAtStart
            // sends it to the menu instead.
            if (cl.registered == nullptr || cl.registered->mapKind < 0) continue;
            call.mapKind = cl.registered->mapKind;
            break;
        case RowKind::MapEditor:
            if (!anyFlag(cl, row.flags)) continue;
            call.action = StartMapAction::OpenMapEditor;
            break;
        case RowKind::Drone:
            if (!anyFlag(cl, row.flags)) continue;
            call.action = StartMapAction::DroneMission;
            // The night flag wins when both are given, so "--dronetest --dronenight" starts level
            // 3.
            call.droneLevel = cl.scripts.has("--dronenight") ? 3 : 1;
            break;
        case RowKind::Robot:
            if (!anyFlag(cl, row.flags)) continue;
            // The row's condition looks only at "--robottest"; "--robotcity" just changes the map
            // from 0 to 10, so by itself it would select nothing here.
            call.mapKind = cl.scripts.has("--robotcity") ? 10 : 0;
            break;
        }
        calls.push_back(call);
    }
    return calls;
}

bool opensMainMenuAtStart(const CommandLine& cl) {
    if (!cl.testRun) return true;
    if (cl.registered != nullptr && cl.registered->mapKind < 0) return true;
    for (const ScriptFlagId flag :
         {ScriptFlagId("--menutest"), ScriptFlagId("--challengetest"), ScriptFlagId("--godtest"),
          ScriptFlagId("--disclaimertest"), ScriptFlagId("--workshoptest")}) {
        if (cl.scripts.has(flag)) return true;
    }
    return false;
}

// Tells whether a test run's start puts another map in place of the first one. An ordinary run
// answers false even though opensMainMenuAtStart is true for it. With "--menutest" alone no row
// holds and the menu decides, giving true; with "--editortest" alone neither applies, giving
// false.
bool startReplacesFirstMap(const CommandLine& cl) {
    if (!cl.testRun) return false;
    // Only the first call is judged. "--maptest" alone gives false, but "--cartest --maptest"
    // gives true, because the "--cartest" row stands earlier in the table.
    const std::vector<StartMapCall> calls = startMapCalls(cl);
    // A new game or a drone mission builds its map; the map editor opens over the one there is.
    if (!calls.empty()) return calls.front().action != StartMapAction::OpenMapEditor;
    return opensMainMenuAtStart(cl);  // the menu scene is a new game of its own
}

// ---------------------------------------------------------------------------
// Block order
// ---------------------------------------------------------------------------

namespace {

// The order of the entries is the order in which selected blocks run within a frame, whatever the
// order on the command line. Each entry makes its own block, so a flag belongs in just one of the
// two lists; in both, its script would run twice a frame.
constexpr ScriptFlagId kBlocksBefore[] = {
    "--editortest", "--foresttest", "--challengetest", "--statstest", "--birdtest", "--biketest",
    "--evactest", "--citytest", "--crawltest", "--balancetest", "--agonytest", "--staggertest",
    "--ragtest", "--groundtest", "--walltest", "--dmgtest", "--keyart", "--facetest", "--headtest",
    "--boomtest", "--woundtest", "--reloadtest", "--movetest",
};

constexpr ScriptFlagId kBlocksAfter[] = {
    "--mapbig", "--workshoptest", "--maptest", "--dronenight", "--dronetest", "--impacttest",
    "--swimtest", "--keystest", "--reporttest", "--robottest", "--atttest", "--plasertest",
    "--tptest", "--adstest", "--gunpreview", "--bodytest", "--recoiltest", "--feeltest",
    "--sticktest", "--freezetest", "--scopetest", "--bloodraintest", "--smoketest", "--grindtest",
    "--risetest", "--holetest", "--abomtest", "--sawtest", "--casingtest", "--racetest",
    "--wantedtest", "--polishtest", "--shieldtest", "--stealthtest", "--fliestest", "--tanktest",
    "--nvtest", "--hospitaltest", "--lasertest", "--meteortest", "--quaketest", "--tornadotest",
    "--barrtest", "--railtest", "--bloodguntest", "--helitest", "--alarmtest", "--gastest",
    "--zspecialtest", "--printtest", "--shoptest", "--dogtest", "--stomptest", "--divetest",
    "--juggtest", "--turrettest", "--minetest", "--splattest", "--nadetest", "--knifetest",
    "--striketest", "--snowtest", "--labtest", "--banktest", "--harpoontest", "--bulletcamtest",
    "--arenatest", "--nighttest", "--weapontest", "--cartest", "--watertest", "--demotest",
    "--phototest", "--gfxtest", "--envtest", "--squadtest", "--voicetest", "--factiontest",
    "--raidtest", "--doortest", "--blunttest", "--meleetest", "--zombietest", "--firetest",
    "--ammotest", "--wavestest", "--behaviortest", "--damagetest", "--digtest", "--covertest",
    "--soldiertest", "--walktest", "--autotest", "--menutest", "--godtest",
};

}  // namespace

std::span<const ScriptFlagId> blocksBeforeRegisteredTest() { return kBlocksBefore; }
std::span<const ScriptFlagId> blocksAfterRegisteredTest() { return kBlocksAfter; }

// ---------------------------------------------------------------------------
// Runner
// ---------------------------------------------------------------------------

ScenarioRunner::ScenarioRunner(const CommandLine& cl) : ScenarioRunner(cl, inlineScripts()) {}

// The block list is settled here and not rebuilt, so flags set in the command line afterwards have
// no effect. The runner keeps the pointer to the registered test, which must outlive it.
ScenarioRunner::ScenarioRunner(const CommandLine& cl, std::span<const InlineScriptEntry> scripts)
    : registered_(cl.registered) {
    for (const ScriptFlagId flag : kBlocksBefore) {
        if (cl.scripts.has(flag)) addBlock(flag, scripts);
    }
    // Index -1 marks the registered test's slot between the two lists. A test with a negative map
    // kind that is not for every screen gets no slot, so runGameScreen does not call it.
    if (registered_ != nullptr && (registered_->mapKind >= 0 || registered_->everyScreen))
        blocks_[blockCount_++] = ScenarioBlock{-1, nullptr};
    for (const ScriptFlagId flag : kBlocksAfter) {
        if (cl.scripts.has(flag)) addBlock(flag, scripts);
    }
}

void ScenarioRunner::addBlock(ScriptFlagId flag, std::span<const InlineScriptEntry> scripts) {
    ScenarioBlock block{flag.index, nullptr};
    for (const InlineScriptEntry& entry : scripts) {
        // The search does not stop at a match, so if a table held the same flag twice, the later
        // entry's script would be used.
        if (entry.flag == flag) block.script = entry.script;
    }
    // A selected flag whose script is not part of this build would otherwise just idle
    // until someone closes the window.
    if (block.script == nullptr) {
        const std::string name(flag.name());
        std::fprintf(stderr, "Esta prueba no tiene guion en esta versión: %s\n", name.c_str());
    }
    // The block is added even without a script; runGameScreen passes over it. Slots are filled by
    // index, so blocks_ needs room for both lists plus the registered test.
    blocks_[blockCount_++] = block;
}

bool ScenarioRunner::runGameScreen(ScenarioFrameContext& frame) {
    bool close = false;
    // A script asking to close does not cut the loop short: the remaining blocks still get this
    // frame, and the first script to finish ends the run for all of them.
    for (std::size_t i = 0; i < blockCount_; ++i) {
        const ScenarioBlock& block = blocks_[i];
        if (block.flag >= 0) {
            if (block.script != nullptr && block.script(frame)) close = true;
            continue;
        }
        if (runRegistered(frame, false)) close = true;
    }
    return closeOnFailure(frame, close);
}

// runRegistered uses registered_ without a null check, so hasMenuTest() may be true only when
// there is a registered test.
bool ScenarioRunner::runMenuScreen(ScenarioFrameContext& frame) {
    if (!hasMenuTest() && (registered_ == nullptr || !registered_->everyScreen)) return false;
    return closeOnFailure(frame, runRegistered(frame, true));
}

bool ScenarioRunner::runEditorScreen(ScenarioFrameContext& frame) {
    if (registered_ == nullptr || !registered_->everyScreen) return false;
    return closeOnFailure(frame, runRegistered(frame, false));
}

// Works on a copy of the context, so clearing the menu pointer leaves the caller's frame as it
// was. Off the menu screen the script finds a null menu and can tell the screens apart by it.
bool ScenarioRunner::runRegistered(const ScenarioFrameContext& frame, bool onMenu) {
    ScenarioContext ctx = frame.scenario;
    if (!onMenu) ctx.menu = nullptr;
    return registered_->script(ctx);
}

// Runs after the scripts of the frame, so a failure they record closes the window in that same
// frame, even when none of them asked to. Without a world the scripts' own answer stands.
bool ScenarioRunner::closeOnFailure(const ScenarioFrameContext& frame, bool close) {
    const World* world = frame.scenario.world;
    if (world != nullptr && !world->scenarioFailure().empty()) {
        if (!failed_) noteFailure(world->scenarioFailure());
        close = true;
    }
    return close;
}

// A failed capture does not stop the run; it is counted, and exitCode reports it at the end.
void ScenarioRunner::noteCapture(const std::string& path, bool written) {
    if (written) return;
    ++captureFailures_;
    std::fprintf(stderr, "No se pudo escribir la captura: %s\n", path.c_str());
}

// Only the first reason is printed and kept as the cause. The flush gets the line out at once,
// since output sent to a pipe or file is usually buffered.
void ScenarioRunner::noteFailure(const std::string& reason) {
    if (failed_) return;
    failed_ = true;
    std::printf("prueba fallida: %s\n", reason.c_str());
    std::fflush(stdout);
}

// A script failure outranks missing captures: with both, the answer is kScriptFailedExitCode.
int ScenarioRunner::exitCode() const {
    if (failed_) return kScriptFailedExitCode;
    return captureFailures_ > 0 ? kCaptureFailedExitCode : 0;
}
