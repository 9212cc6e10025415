// The application shell: start-up, main loop over the three screens, and
// shut-down of one run. The entry owns every long-lived object of the run and
// brings them up and down in a fixed order.
#include "app/app.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <GLFW/glfw3.h>

#include "app/app_state.h"
#include "app/asset_folders.h"
#include "app/command_line.h"
#include "app/controls_banner.h"
#include "app/crash_log.h"
#include "app/display_modes.h"
#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "app/mouse_capture.h"
#include "app/rebind_capture.h"
#include "app/settings.h"
#include "app/settings_apply.h"
#include "app/scripts/challenge_scripts.h"
#include "app/scripts/scenario_frame.h"
#include "app/screen_switch.h"
#include "app/shell_state.h"
#include "app/shell_status.h"
#include "app/ui_setup.h"
#include "audio/Audio.h"
#include "audio/AudioLoading.h"
#include "audio/audio_test_tool.h"
#include "backends/imgui_impl_glfw.h"
#include "backends/imgui_impl_opengl3.h"
#include "editors/maps/MapDoc.h"
#include "editors/voxel/VoxelEditor.h"
#include "god/SpawnMenu.h"
#include "imgui.h"
#include "render/PostFX.h"
#include "render/Renderer.h"
#include "render/gl.h"
#include "replay/Replay.h"
#include "selftests/script_toolkit.h"
#include "steam/Achievements.h"
#include "steam/Steam.h"
#include "steam/Workshop.h"
#include "ui/hud/HudState.h"
#include "ui/menus/ArsenalScreen.h"
#include "ui/menus/MenuState.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "weapons/WeaponDefs.h"
#include "world/FreedMemory.h"
#include "world/PlayerInput.h"
#include "world/World.h"
#include "world/first_map.h"

namespace {

// ---------------------------------------------------------------------------
// Window creation
// ---------------------------------------------------------------------------
GLFWwindow* createGameWindow(int samples, WindowSize size) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, samples);
    GLFWwindow* window = glfwCreateWindow(size.width, size.height, "Tessaranth", nullptr, nullptr);
    // Keys and buttons are polled once a frame: sticky state keeps a tap that
    // went down and up between two slow frames, which polling alone would lose.
    if (window) {
        glfwSetInputMode(window, GLFW_STICKY_KEYS, GLFW_TRUE);
        glfwSetInputMode(window, GLFW_STICKY_MOUSE_BUTTONS, GLFW_TRUE);
    }
    return window;
}

void* glProcLookup(const char* name) { return reinterpret_cast<void*>(glfwGetProcAddress(name)); }

void printControlsBanner() { std::fputs(controlsBannerText(kBuiltScreens).c_str(), stdout); }

// A screen that starts showing takes no press from the one before it (see settleKeys).
void settleScreenKeys(App& app) {
    settleKeys(app.latch, app.actions, GlfwInputDevice(app.window));
    settleGodKeys(app.window);
}

// ---------------------------------------------------------------------------
// Main loop
// ---------------------------------------------------------------------------
void mainLoop(App& app) {
    ShellState& s = app.shell;
    ScreenSwitchActions switchActions;
    switchActions.backToMenu = [&app] { backToMenu(app, false); };
    switchActions.refreshEditorFiles = [&app] { app.editor->refreshFiles(); };
    switchActions.setMouseCaptured = [&app](bool on) { setMouseCaptured(app.window, on); };
    for (;;) {
        if (glfwWindowShouldClose(app.window)) break;
        app.world->setMenuOverWorld((s.screen == kScreenMenu || s.pauseOpen) && app.menu->isCharacterScreen());
        app.world->scenario.menuViewTurn = app.menu->characterView.turn;
        app.world->scenario.menuViewDistance = app.menu->characterView.distance;
        startUiKeyFrame(app.window);
        startInputFrame();
        glfwPollEvents();
        readFrameKeys(app.window);  // before the UI library asks for the mouse buttons
        const FrameTime t = app.clock->tick(glfwGetTime());
        const float dt = t.dt;
        s.lastTime = t.now;
        app.audio->advanceGameClock(dt);

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        if (s.testRun && app.injectedMouse.active) {
            ImGuiIO& io = ImGui::GetIO();
            io.MousePos = ImVec2(app.injectedMouse.x, app.injectedMouse.y);
            io.MouseDown[0] = app.injectedMouse.down;
        }
        setWidgetKeys((s.screen == kScreenMenu || s.pauseOpen) && app.menu->widgetKeys());
        ImGui::NewFrame();
        const bool wantTextInput = ImGui::GetIO().WantTextInput;

        app.audio->setMenuMode(s.screen == kScreenMenu);

        // F2 toggles game and voxel editor; Escape also leaves the editor.
        switchScreensByKeys(s, app.latch, GlfwInputDevice(app.window), wantTextInput, switchActions);

        // A screen that starts showing takes no press from the one before it.
        if (s.screen != s.lastScreen && s.screen != kScreenMenu) settleScreenKeys(app);
        s.lastScreen = s.screen;

        s.capturePath.swap(s.lateCapture);
        s.lateCapture.clear();
        s.drawn = true;
        switch (s.screen) {
            case kScreenEditor: editorScreen(app, t); break;
            case kScreenGame: gameScreen(app, t); break;
            default: menuScreen(app, t); break;
        }
    }
}

}  // namespace

int runApp(int argc, char** argv) {
    installCrashHandler();
    keepLargeBlocksApart();
    // Log lines show up at once even when the output is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    App app;
    app.platformRunning = steam::init();
    if (app.platformRunning) std::printf("Steam: %s\n", steam::personaName().c_str());

    // Command line: the run-and-exit tools, then what kind of run this is.
    app.commandLine = parseCommandLine(argc, argv);
    const CommandLine& cl = app.commandLine;
    if (cl.exportGuns) return runWeaponExport(cl.exportDir);
    if (cl.audioTest) return runAudioTest();
    if (cl.testRun) prepareTestRun(cl);
    // Leak check: the looks-only source started elsewhere must not change what happens.
    fxRng().counter = testLooksSeed(cl.testRun, std::getenv("TS_FX_SEED"));
    app.shell.testRun = cl.testRun;
    app.shell.drawInterval = testDrawInterval(cl.testRun, std::getenv("TS_DRAW_EVERY"));
    app.shell.outDir = cl.outDir;
    app.shell.disclaimerClock = !cl.testRun ? 0.0f : (cl.scripts.has(ScriptFlagId("--disclaimertest")) ? 0.0f : -1.0f);
    app.scenarios = std::make_unique<ScenarioRunner>(cl);

    // Windowing library, window and context.
    if (!glfwInit()) {
        std::fprintf(stderr, "No se pudo iniciar GLFW\n");
        return 1;
    }
    const WindowSize windowSize = testWindowSize(cl.testRun, std::getenv("TS_WINDOW"));
    app.window = createGameWindow(testWindowSamples(cl.testRun, std::getenv("TS_WINDOW_SAMPLES")), windowSize);
    // Software and virtual displays often have no multisampled visual.
    if (!app.window) app.window = createGameWindow(0, windowSize);
    if (!app.window) {
        glfwTerminate();
        std::fprintf(stderr, "No se pudo crear la ventana OpenGL 3.3\n");
        return 1;
    }
    // A screen smaller than the start-up window gets a window that fits on it
    // (a test run keeps the size it asked for).
    if (!cl.testRun) fitWindowToScreen(app.window);
    glfwMakeContextCurrent(app.window);
    desktopMode();  // remembers the desktop as first seen, before any mode change
    glfwSwapInterval(1);

    if (!loadGlFunctions(glProcLookup)) {
        std::fprintf(stderr, "No se pudieron cargar las funciones de OpenGL\n");
        return 1;
    }
    std::printf("OpenGL: %s | %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    glfwSetCursorPosCallback(app.window, onCursorPos);
    glfwSetScrollCallback(app.window, onScroll);
    glfwSetMouseButtonCallback(app.window, onMouseButton);
    setMouseCaptured(app.window, !app.shell.testRun);
    initUi(app.window);

    app.renderer = std::make_unique<Renderer>();
    if (!app.renderer->init()) {
        app.renderer.reset();
        std::fprintf(stderr, "Fallo al iniciar el renderer\n");
        return 1;
    }
    app.postfx = std::make_unique<PostFX>();
    app.postfx->init();
    app.audio = std::make_unique<Audio>();
    // A test run decodes each sound when it first plays, not the whole set up front.
    decodeSoundsOnFirstPlay(cl.testRun);
    app.audio->init(false);
    // The engine keeps its own state word: drawing from the game's generator
    // would make every later draw depend on which sound files are installed.
    app.audio->useOneShotRandom(fxRng());

    app.world = std::make_unique<World>();
    app.world->setAudio(app.audio.get());
    // The number keys from the arsenal's loadout file (kept as they are when it is missing or bad).
    app.world->loadLoadout(app.arsenal.loadoutFile);
    // A test run that starts another map at once leaves the first one unbuilt.
    if (startReplacesFirstMap(cl)) leaveFirstMapUnbuilt(*app.world);
    app.world->init(*app.renderer);
    // The player's accessory fittings (test runs keep the loader's defaults).
    if (!app.shell.testRun) app.world->loadAttachmentChoices(app.arsenal.attachmentsFile);
    // The arsenal's weapon icons, with the loadout and the fittings just read
    // (a test run makes them when a script first shows them).
    app.arsenal.renderer = app.renderer.get();
    app.arsenal.world = app.world.get();
    if (!app.shell.testRun) createWeaponIcons(app.arsenal, *app.renderer, *app.world);
    app.editor = std::make_unique<VoxelEditor>();
    app.editor->setModelsDir(modelsDir());
    app.editor->init(*app.renderer);
    app.editor->setAudio(app.audio.get());

    // Maps the command line starts.
    for (const StartMapCall& call : startMapCalls(cl)) {
        switch (call.action) {
        case StartMapAction::NewGame:
            app.world->newGame(call.mapKind, call.waves);
            break;
        case StartMapAction::OpenMapEditor: {
            MapDoc document;
            document.name = kScriptMapName;
            document.size = float(kScriptMapSize);
            app.world->setMapEditorOpen(true, &document);
            break;
        }
        case StartMapAction::DroneMission:
            app.world->newGame(call.mapKind, false);
            app.world->startDroneMission(true, call.droneLevel);
            break;
        }
    }

    printControlsBanner();

    // Settings, then the command line's language, then the first apply.
    app.settings.load("settings.ini");
    if (cl.lang >= 0) app.settings.language = cl.lang;
    SettingsTargets targets;
    targets.applyToWorld = [&app](const Settings& settings) { app.world->applySettings(settings); };
    targets.setVolumes = [&app](float master, float effects, float voices, float music) {
        app.audio->setVolumes(master, effects, voices, music);
    };
    targets.window = app.window;
    targets.testRun = app.shell.testRun;
    app.applyUserSettings = std::make_unique<ApplyUserSettings>(app.settings, std::move(targets));
    (*app.applyUserSettings)();

    app.shell.screen = kScreenGame;
    app.healthPanel = std::make_unique<HealthPanelState>();
    // The HUD draws with the process-wide font set (uiFonts), so it takes no copy of it.
    app.healthPanel->init(uiFonts(), app.audio.get());
    app.photoMode = std::make_unique<PhotoMode>();
    app.spawnMenu = std::make_unique<SpawnMenu>();
    app.replay = &Replay::instance();
    app.menu = std::make_unique<MenuState>();
    {
        // What the menus read for the whole run.
        MenuState& menu = *app.menu;
        for (const Resolution& r : listDisplayModes()) menu.resolutions.emplace_back(r.width, r.height);
        const VideoModeInfo desktop = desktopMode();
        menu.desktopSize = {desktop.width, desktop.height};
        menu.setUi(uiFonts(), app.audio.get());
        menu.stats = &app.world->stats();
        menu.weaponIcon = [&app](int weapon) {
            app.arsenal.ensureIcons();
            return app.arsenal.iconTexture(weapon);
        };
    }
    app.rebind.menu = app.menu.get();
    app.rebind.settings = &app.settings;
    app.rebind.apply = [&app] { (*app.applyUserSettings)(); };
    app.rebind.settingsPath = "settings.ini";

    // Statistics: recorded outside test runs and by the runs that read them.
    const RunStatistics statistics = runStatistics(cl);
    app.world->statsEnabled = statistics.enabled;
    if (!statistics.file.empty()) app.world->statsFile = statistics.file;
    if (cl.scripts.has(ScriptFlagId("--challengetest"))) presetChallengeCounters(app.world->feedback.stats);
    if (!cl.testRun) {
        app.world->feedback.stats.load("stats.ini");
        // Achievements follow progress made while the platform was not running.
        syncAchievements(app.world->feedback.stats);
    }
    (*app.applyUserSettings)();
    if (opensMainMenuAtStart(cl)) backToMenu(app, true);
    buildFirstMapIfPending(*app.world);  // a start that built no map after all still gets one

    app.latch.clear();
    app.actions.clear();
    setKeyNameProvider(layoutKeyName);
    app.clock = std::make_unique<FrameClock>(glfwGetTime(), fixedStepFromEnvironment());
    app.world->selfTest.fixedStep = app.clock->fixedStep();
    // Fixed steps: sounds end by the frames counted, not by the device's playing.
    app.audio->useGameClock(app.clock->fixedStep());
    app.shell.lastTime = glfwGetTime();
    mainLoop(app);
    // The timing tools divide a run's processor time by this count.
    if (app.shell.testRun) std::fprintf(stderr, "prueba: %lld cuadros\n", app.clock->frames());

    // Shut-down, in order.
    app.world->saveStats();
    app.editor->close();
    app.world->shutdown();
    shutdownUi();
    Workshop::shutdown();
    app.replay->reset();    // kept meshes and sound hooks go while the context and the engine live
    app.arsenal.release();  // the icons go while the context is still current
    app.postfx->destroy();  // its targets go while the context is still current
    app.renderer->shutdown();
    glfwDestroyWindow(app.window);
    glfwTerminate();
    if (app.platformRunning) {
        steam::shutdown();
        app.platformRunning = false;
    }
    app.menu.reset();
    app.photoMode.reset();
    app.healthPanel.reset();
    app.editor.reset();
    app.world.reset();
    app.audio.reset();
    app.postfx.reset();
    app.renderer.reset();
    return app.scenarios->exitCode();
}
