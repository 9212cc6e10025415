// Registry of the scenario self-tests selected by a command-line flag, and the
// record a test's per-frame script receives.
//
// A test is a flag, the map kind it starts on (negative: it runs over the main
// menu) and a per-frame script; a test that plays a whole session runs on every
// screen and moves between them through the shell (selftests/scenario_shell.h). Tests of the game are listed in scenario_list.cpp,
// which also makes sure their files are linked in; a test may also register itself
// from a static initialiser with `registerScenarioTest` (in any initialisation order).
// Lookups return addresses that stay valid for the whole run.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>

class World;
class MenuState;
class ScenarioShell;
class SpawnMenu;
struct PlayerInput;

// Built afresh by the shell for every call; a script must not keep it or its pointers.
// The mouse a menu test drives: written into the UI library's mouse state at the
// loop head (after the window back end's new frame), from the next frame on.
struct InjectedMouse {
    bool active = false;
    float x = 0.0f, y = 0.0f;
    bool down = false;  // button 0
};

struct ScenarioContext {
    World* world = nullptr;
    // Game screen: this frame's input, consumed by the World update after the script.
    // Menu screen: the empty input the menu scene's update already consumed.
    PlayerInput* input = nullptr;
    double now = 0.0;   // shell time of this frame, seconds
    float dt = 0.0f;    // this frame's step, seconds (not clamped here)
    float fps = 0.0f;   // the UI's frame-rate estimate
    const std::string* outDir = nullptr;
    std::string* capturePath = nullptr;  // empty at frame start; set it to save this frame as BMP
    bool* healthPanelOpen = nullptr;
    bool* environmentPanelOpen = nullptr;
    bool* spawnPanelOpen = nullptr;
    const SpawnMenu* spawnMenu = nullptr;  // the spawn panel: what its last draw laid out
    MenuState* menu = nullptr;  // null on the game screen
    InjectedMouse* mouse = nullptr;  // test runs only
    ScenarioShell* shell = nullptr;  // test runs only: the screens' moves a player makes
};

// Called once per frame; true means the run is done and the window should close.
using ScenarioScript = bool (*)(ScenarioContext& ctx);

struct ScenarioTest {
    const char* flag = "";       // the whole argument, "--" included
    std::int32_t mapKind = 2;    // -1: no map, the test starts over the main menu
    ScenarioScript script = nullptr;
    // Called on every screen (menu, game, voxel editor), not only the one it
    // starts on; over the menu its own result is still discarded.
    bool everyScreen = false;
};

// Every registered test in registration order (the game's list first).
const std::deque<ScenarioTest>& scenarioTests();

// Adds a test; refuses (false, reported on standard error) an empty flag, a missing
// script or a flag that is already registered. Safe from static initialisers.
bool registerScenarioTest(const char* flag, std::int32_t mapKind, ScenarioScript script);
bool registerScenarioTest(const ScenarioTest& test);

// The test whose flag equals the argument exactly, or null.
const ScenarioTest* findScenarioTest(std::string_view arg);

// The game's own tests (scenario_list.cpp).
std::span<const ScenarioTest> builtInScenarioTests();
