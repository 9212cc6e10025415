// The common frame of the scenario scripts: which map a test run starts on, which
// screen it opens, the fixed order in which the selected scripts run inside the
// game-screen frame, the registered test's call, the captures' bookkeeping and the
// frame clock of test runs.
//
// Shell wiring, in frame order:
//   start-up      ScenarioRunner runner(cl); FrameClock clock(glfwGetTime(), fixedStepFromEnvironment());
//                 for each startMapCalls(cl): World::newGame / map editor / drone mission;
//                 opensMainMenuAtStart(cl) decides backToMenu.
//   loop head     FrameTime t = clock.tick(glfwGetTime()); capturePath.clear();
//   game screen   after the PlayerInput is built: if (runner.runGameScreen(frame)) close the window
//                 (also when a script failed the run through World::failScenario).
//   menu screen   after the menu scene's update and render: if (runner.runMenuScreen(frame)) close.
//   after UI draw when the path is set and the framebuffer has area:
//                 runner.noteCapture(path, captureBmp(path, w, h));
//   shut-down     return runner.exitCode();
#pragma once

#include "app/command_line.h"
#include "selftests/scenario_registry.h"

#include <array>
#include <span>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Frame clock
// ---------------------------------------------------------------------------

// With TS_FIXED_STEP=1 every frame is this long, whatever the real frame rate, so a
// scenario prints and pictures the same on a slow software renderer as on a fast machine.
inline constexpr float kFixedFrameStep = 1.0f / 60.0f;

// True when the environment asks for fixed steps (TS_FIXED_STEP=1); read once.
bool fixedStepFromEnvironment();
// The step a frame advances the World and the scripts by.
float frameStep(float realDt);

struct FrameTime {
    double now = 0.0;  // shell time of the frame
    float dt = 0.0f;   // now minus the previous frame's now
};

// Shell time per frame: the real clock, or in fixed-step runs a count of frames from 0
// (multiples of the float step, so a script clock minus dt lands exactly on the
// previous frame's clock and no one-shot event fires twice or never).
class FrameClock {
public:
    FrameClock(double startTime, bool fixedStep);
    FrameTime tick(double realNow);
    bool fixedStep() const { return fixedStep_; }
    // Frames ticked so far (test runs report it at the end, for the timing tools).
    long long frames() const { return frames_; }

private:
    bool fixedStep_ = false;
    double last_ = 0.0;
    long long frames_ = 0;
};

// ---------------------------------------------------------------------------
// Start map and first screen
// ---------------------------------------------------------------------------

enum class StartMapAction {
    NewGame,        // World::newGame(mapKind, waves)
    OpenMapEditor,  // a new map document named kScriptMapName of kScriptMapSize opened in the map editor
    DroneMission,   // World::newGame(mapKind, false), then World::startDroneMission(true, droneLevel)
};

inline constexpr const char* kScriptMapName = "Prueba";
inline constexpr int kScriptMapSize = 248;

struct StartMapCall {
    StartMapAction action = StartMapAction::NewGame;
    int mapKind = 0;
    bool waves = false;
    int droneLevel = 0;
};

// The calls the shell makes after the World and the voxel editor are set up, in
// order; the last one decides the map. Empty for a run that keeps the first map.
std::vector<StartMapCall> startMapCalls(const CommandLine& cl);

// The run's first screen is the main menu (else the game screen).
bool opensMainMenuAtStart(const CommandLine& cl);

// A test run whose first start call, or else whose main menu, builds a map
// before the first frame: the World's first map would be thrown away unseen.
// False for a player's run, whose start stays as it always was.
bool startReplacesFirstMap(const CommandLine& cl);

// ---------------------------------------------------------------------------
// Scripts of the frame
// ---------------------------------------------------------------------------

// What an inline script gets each game-screen frame.
struct App;

struct ScenarioFrameContext {
    ScenarioContext scenario;                  // filled by the shell as for a registered test
    const CommandLine* commandLine = nullptr;
    App* app = nullptr;                        // the shell's state, for scripts that drive its screens
};

// An inline script: true asks the window to close.
using InlineScript = bool (*)(ScenarioFrameContext& frame);

struct InlineScriptEntry {
    ScriptFlagId flag;
    InlineScript script = nullptr;
};

// The game's inline scripts (inline_scripts.cpp).
std::span<const InlineScriptEntry> inlineScripts();

// The game-screen blocks in their fixed order; the registered test of map kind 0 or
// more runs between the two halves. "--disclaimertest", "--touchtest" and
// "--robotcity" have no block here.
std::span<const ScriptFlagId> blocksBeforeRegisteredTest();
std::span<const ScriptFlagId> blocksAfterRegisteredTest();

struct ScenarioBlock {
    int flag = -1;  // script flag index; -1 the registered test
    InlineScript script = nullptr;
};

class ScenarioRunner {
public:
    explicit ScenarioRunner(const CommandLine& cl);
    ScenarioRunner(const CommandLine& cl, std::span<const InlineScriptEntry> scripts);

    // Every selected block in the fixed order; true when one asked to close the window.
    bool runGameScreen(ScenarioFrameContext& frame);
    // The registered test of a negative map kind, over the main menu (and an
    // every-screen test whatever its map kind).
    bool runMenuScreen(ScenarioFrameContext& frame);
    // An every-screen test in the voxel editor; nothing else runs there.
    bool runEditorScreen(ScenarioFrameContext& frame);
    // Such a test drives the menus alone: the shell discards the main menu's result.
    bool hasMenuTest() const { return registered_ != nullptr && registered_->mapKind < 0; }

    // After the frame's capture: a picture that could not be written fails the run.
    void noteCapture(const std::string& path, bool written);
    int captureFailures() const { return captureFailures_; }
    // A script failed the run (World::failScenario): prints the reason once; the
    // run then closes and exits with kScriptFailedExitCode.
    void noteFailure(const std::string& reason);
    bool failed() const { return failed_; }
    // 0, kScriptFailedExitCode when a script failed the run, else
    // kCaptureFailedExitCode when a capture was lost.
    int exitCode() const;

    // The blocks this run calls, in order (also those whose script is not built).
    std::span<const ScenarioBlock> blocks() const { return {blocks_.data(), blockCount_}; }

private:
    void addBlock(ScriptFlagId flag, std::span<const InlineScriptEntry> scripts);
    // The registered test's call with a record of its own; a failure it reported
    // through the World closes the run on whichever screen it happened.
    bool runRegistered(const ScenarioFrameContext& frame, bool onMenu);
    bool closeOnFailure(const ScenarioFrameContext& frame, bool close);

    const ScenarioTest* registered_ = nullptr;
    std::array<ScenarioBlock, kScriptFlagCount + 1> blocks_{};
    std::size_t blockCount_ = 0;
    int captureFailures_ = 0;
    bool failed_ = false;
};

inline constexpr int kCaptureFailedExitCode = 2;
inline constexpr int kScriptFailedExitCode = 1;
