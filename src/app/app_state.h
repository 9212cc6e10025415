// The long-lived objects of one run and the pieces every screen's frame
// shares: the scenario record of the frame and the frame end. The entry
// (app.cpp) builds an App, the main loop hands it to one screen per frame
// (screen_menu.cpp, screen_game.cpp, screen_editor.cpp).
#pragma once
#include <memory>
#include <optional>

#include "app/command_line.h"
#include "app/input_actions.h"
#include "app/rebind_capture.h"
#include "app/scripts/scenario_frame.h"
#include "app/settings.h"
#include "app/settings_apply.h"
#include "app/shell_state.h"
#include "app/shell_status.h"
#include "god/GodInput.h"
#include "ui/menus/ArsenalScreen.h"

struct GLFWwindow;
class Renderer;
class PostFX;
class Audio;
class World;
class VoxelEditor;
class HealthPanelState;
class PhotoMode;
class SpawnMenu;
class Replay;
class MenuState;
class ScenarioShell;

// ---------------------------------------------------------------------------
// The long-lived objects of the run
// ---------------------------------------------------------------------------
struct App {
    App();
    ~App();

    GLFWwindow* window = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<PostFX> postfx;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<World> world;
    std::unique_ptr<VoxelEditor> editor;
    ArsenalScreen arsenal;
    std::unique_ptr<HealthPanelState> healthPanel;
    std::unique_ptr<PhotoMode> photoMode;
    std::unique_ptr<SpawnMenu> spawnMenu;  // keeps its category and pictures for the run
    Replay* replay = nullptr;
    std::unique_ptr<MenuState> menu;
    Settings settings;
    std::unique_ptr<ApplyUserSettings> applyUserSettings;
    RebindContext rebind;
    KeyLatch latch;
    ActionState actions;
    ShellState shell;
    RichPresenceSender presence;
    bool platformRunning = false;

    // The free-camera input a test script filled this frame for the drone, god
    // mode or the map editor; it replaces the one built from the devices.
    std::optional<GodInput> scriptGodInput;
    // The mouse a menu test moves and presses (test runs only).
    InjectedMouse injectedMouse;

    CommandLine commandLine;
    std::unique_ptr<ScenarioRunner> scenarios;
    std::unique_ptr<FrameClock> clock;
};

// The record a scenario script gets this frame.
ScenarioFrameContext scenarioFrame(App& app, const FrameTime& t);

// Decides whether this frame is drawn (drawsFrame: a test run on the fixed step
// draws what a capture, still, photo or recording replay looks at, and one frame
// in a few) and keeps the answer in ShellState::drawn. A screen calls it once its
// scripts ran, before it draws.
bool decideFrameDrawn(App& app);

// The end of every screen's frame: rebind capture (when asked), UI draw, the
// requested BMP capture, rich presence (when asked), platform callbacks,
// Workshop pump, buffer swap and the window title (when asked). A frame that is
// not drawn still ends the UI frame, but draws nothing and swaps no buffer.
void frameEnd(App& app, bool rebind, bool presence, bool title, float dt, int fbWidth, int fbHeight);

// The shell's screen transitions (shell_actions.cpp).
void enterPhotoMode(App& app);
void leavePhotoMode(App& app);
void openReplayViewer(App& app);
void closeReplayViewer(App& app);
// Ends whatever runs and shows the main menu over the menu scene; firstTime
// plays the menu's opening animation.
void backToMenu(App& app, bool firstTime);
// Starts a game on a map kind and shows the game screen.
void startMode(App& app, int mapKind, bool waves);
// Does what the main menu's result code asks (menu_results.h), as the menu screen does.
void actOnMainMenuResult(App& app, int result);
// The shell's moves as a scenario script asks for them (scenario_shell.cpp).
ScenarioShell& scenarioShell(App& app);

// One frame of each screen.
void menuScreen(App& app, const FrameTime& t);
void gameScreen(App& app, const FrameTime& t);
void editorScreen(App& app, const FrameTime& t);
