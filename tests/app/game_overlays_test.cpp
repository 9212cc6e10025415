// The game screen's overlay pass against a recording fake of its calls: which
// panels and HUDs are drawn in which situation and in what order, the mouse
// capture when a panel closes itself, the pause results, the game-over latch,
// the World's request to go back to the menu and the first-play controls card
// with its rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/controls_card.h"
#include "app/game_input.h"
#include "app/game_overlays.h"
#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/shell_state.h"
#include "ui/hud/HintCards.h"
#include "ui/menus/PauseMenu.h"

namespace {

// Records every draw and shell action as a word; answers queries from its fields.
struct RecordingCalls final : OverlayCalls {
    std::vector<std::string> trace;
    bool shopAllowed = true, deadOrGod = false, god = false, drone = false, mapEditor = false, over = false;
    int menuRequests = 0;  // requests to go back to the menu still to be taken
    bool hidden = false, viewer = false, photo = false, panelShown = true, f5 = false, textInput = false;
    bool press = false, seen = false, touch = false, captured = true;
    bool worldShopOpen = false;
    int pauseResult = 0;
    bool pauseChanged = false;
    int viewerResult = 0;
    bool photoExit = false;
    int editorAction = 0;
    bool hintsChanged = false;
    HintCardFlags hintFlags;
    std::string closesItself;  // the panel that clears its flag when drawn

    void log(const std::string& word) { trace.push_back(word); }
    void panel(const char* name, bool& open) {
        log(name);
        if (closesItself == name) open = false;
    }
    bool has(const std::string& word) const {
        for (const std::string& w : trace)
            if (w == word) return true;
        return false;
    }

    bool canOpenShop() override { return shopAllowed; }
    void setShopOpen(bool open) override { worldShopOpen = open; }
    bool playerDeadOrGodMode() override { return deadOrGod; }
    bool godMode() override { return god; }
    bool droneMissionActive() override { return drone; }
    bool mapEditorOpen() override { return mapEditor; }
    bool mapEditorUnsaved() override { return true; }
    void saveEditedMap() override { log("saveMap"); }
    void openMapEditor() override { log("openEditor"); }
    bool gameOver() override { return over; }
    bool takeMenuRequest() override {
        if (menuRequests == 0) return false;
        --menuRequests;
        return true;
    }
    bool hudHidden() override { return hidden; }
    bool replayViewerOpen() override { return viewer; }
    bool photoActive() override { return photo; }
    bool photoPanelShown() override { return panelShown; }
    bool f5Pressed() override { return f5; }
    bool wantTextInput() override { return textInput; }
    bool cardKeyOrClick() override { return press; }
    bool controlsSeen() override { return seen; }
    void markControlsSeen() override {
        seen = true;
        log("saveSeen");
    }
    bool touchTest() override { return touch; }
    void drawShop(bool& open) override { panel("shop", open); }
    void drawSpawnMenu(bool& open) override { panel("spawn", open); }
    void drawHealthPanel(bool& open) override { panel("health", open); }
    void drawArsenal(bool& open) override { panel("arsenal", open); }
    void drawEnvironmentPanel(bool& open) override { panel("environment", open); }
    int drawPauseMenu(bool& changed) override {
        log("pause");
        changed = pauseChanged;
        return pauseResult;
    }
    void applyAndSaveSettings() override { log("applySettings"); }
    void saveSettings() override { log("saveSettings"); }
    int drawReplayViewer() override {
        log("viewer");
        return viewerResult;
    }
    void switchReplayCamera() override { log("viewerCamera"); }
    bool drawPhotoPanel() override {
        log("photoPanel");
        return photoExit;
    }
    void drawPhotoToast() override { log("photoToast"); }
    void drawDroneHud() override { log("droneHud"); }
    bool drawMapEditorUi(int& action) override {
        log("editorUi");
        action = editorAction;
        return true;
    }
    void writeWorkshopPreview() override { log("preview"); }
    bool drawGodHud() override {
        log("godHud");
        return true;
    }
    void drawPlayHud() override { log("playHud"); }
    void drawTestPlayBanner() override { log("banner"); }
    bool drawHintCards(const HintCardFlags& flags) override {
        log("hints");
        hintFlags = flags;
        return hintsChanged;
    }
    void drawControlsCard(float) override { log("card"); }
    void runTouchControlsTest() override { log("touch"); }
    void drawRecordingIndicator() override { log("rec"); }
    void drawFade(float) override { log("fade"); }
    bool mouseCaptured() override { return captured; }
    void setMouseCaptured(bool on) override {
        captured = on;
        log(on ? "capture" : "release");
    }
    void backToMenu() override { log("menu"); }
    void quit() override { log("quit"); }
    void enterPhotoMode() override { log("photoMode"); }
    void leavePhotoMode() override { log("leavePhoto"); }
    void closeReplayViewer() override { log("closeViewer"); }
    void startMapTestPlay() override { log("testPlay"); }
};

// A game in progress whose first-play card was seen long ago.
struct Frame {
    ShellState shell;
    RecordingCalls calls;
    Frame() {
        shell.screen = kScreenGame;
        calls.seen = true;
    }
    std::vector<std::string> run(float dt = 1.0f / 60.0f) {
        calls.trace.clear();
        runOverlayPass(shell, calls, dt);
        return calls.trace;
    }
};

using Trace = std::vector<std::string>;

// The side panels: the word each draws as and its flag in the shell.
const struct {
    const char* panel;
    bool ShellState::*flag;
} kSidePanels[] = {{"shop", &ShellState::shopOpen},
                   {"spawn", &ShellState::spawnMenuOpen},
                   {"health", &ShellState::healthMenuOpen},
                   {"arsenal", &ShellState::weaponsMenuOpen},
                   {"environment", &ShellState::environmentOpen}};

}  // namespace

TEST(OverlayPass, DrawsWhatEachSituationShowsInItsFixedOrder) {
    const struct {
        const char* name;
        std::function<void(Frame&)> set;
        Trace expected;
    } cases[] = {
        {"plain play", [](Frame&) {}, {"playHud", "hints", "rec"}},
        {"paused over every panel: the environment panel waits, the shop closes without capture",
         [](Frame& f) {
             f.shell.pauseOpen = true;
             f.shell.shopOpen = f.shell.spawnMenuOpen = f.shell.healthMenuOpen = true;
             f.shell.weaponsMenuOpen = f.shell.environmentOpen = true;
         },
         {"spawn", "health", "arsenal", "pause", "rec"}},
        {"a side panel hides the play HUD but not the hints",
         [](Frame& f) { f.shell.weaponsMenuOpen = true; },
         {"arsenal", "hints", "rec"}},
        {"the shop leaves the play HUD up",
         [](Frame& f) { f.shell.shopOpen = true; },
         {"shop", "playHud", "hints", "rec"}},
        {"replay viewer", [](Frame& f) { f.calls.viewer = true; }, {"viewer"}},
        {"photo mode", [](Frame& f) { f.calls.photo = true; }, {"photoPanel", "photoToast", "rec"}},
        {"photo mode with its panel hidden",
         [](Frame& f) {
             f.calls.photo = true;
             f.calls.panelShown = false;
         },
         {"photoToast", "rec"}},
        {"drone mission", [](Frame& f) { f.calls.drone = true; }, {"droneHud", "rec"}},
        {"map editor", [](Frame& f) { f.calls.mapEditor = true; }, {"editorUi", "rec"}},
        {"god mode", [](Frame& f) { f.calls.god = true; }, {"godHud", "rec"}},
        {"a script hides the HUD", [](Frame& f) { f.calls.hidden = true; }, {"hints", "rec"}},
        {"touch test", [](Frame& f) { f.calls.touch = true; }, {"playHud", "hints", "touch", "rec"}},
        {"fade from black", [](Frame& f) { f.shell.fadeAlpha = 1.0f; }, {"playHud", "hints", "rec", "fade"}},
        {"another screen: no recording indicator", [](Frame& f) { f.shell.screen = kScreenEditor; },
         {"playHud", "hints"}},
    };
    for (const auto& c : cases) {
        Frame f;
        c.set(f);
        EXPECT_EQ(f.run(), c.expected) << c.name;
    }
}

TEST(OverlayPass, PausingWithTheShopOpenClosesItAndTellsTheWorld) {
    Frame f;
    f.shell.shopOpen = true;
    f.run();
    EXPECT_TRUE(f.calls.worldShopOpen);
    f.shell.pauseOpen = true;
    f.run();
    EXPECT_FALSE(f.shell.shopOpen);
    EXPECT_FALSE(f.calls.worldShopOpen);
    EXPECT_FALSE(f.calls.has("capture")) << "paused: the pause menu keeps the mouse";

    Frame wave;  // a wave that starts while the shop is open closes it and gives the mouse back
    wave.shell.shopOpen = true;
    wave.calls.shopAllowed = false;
    EXPECT_EQ(wave.run(), (Trace{"capture", "playHud", "hints", "rec"}));
    EXPECT_FALSE(wave.shell.shopOpen);
}

TEST(OverlayPass, APanelThatClosesItselfRecapturesTheMouseExceptInTestRuns) {
    for (const auto& p : kSidePanels) {
        for (bool testRun : {false, true}) {
            Frame f;
            f.shell.testRun = testRun;
            f.shell.*p.flag = true;
            f.calls.captured = false;
            f.calls.closesItself = p.panel;
            f.run();
            EXPECT_FALSE(f.shell.*p.flag) << p.panel;
            EXPECT_EQ(f.calls.captured, !testRun) << p.panel << " test run " << testRun;
        }
    }

    Frame dead;  // the health panel closes when the player dies
    dead.shell.healthMenuOpen = true;
    dead.calls.deadOrGod = true;
    dead.calls.captured = false;
    EXPECT_EQ(dead.run(), (Trace{"capture", "playHud", "hints", "rec"}));
    EXPECT_FALSE(dead.shell.healthMenuOpen);
}

TEST(OverlayPass, PauseResultsActOnTheShell) {
    const struct {
        int result;
        bool god;
        bool testRun;
        Trace actions;  // what the pass did besides drawing the pause menu and the indicator
        bool pauseStays;
        bool environment;
    } cases[] = {
        {0, false, false, {}, true, false},
        {PauseMenu::kResume, false, false, {"capture"}, false, false},
        {PauseMenu::kResume, true, false, {}, false, false},  // god mode: the right button holds the mouse
        {PauseMenu::kResume, false, true, {}, false, false},
        {PauseMenu::kMainMenu, false, false, {"menu"}, true, false},
        {PauseMenu::kQuit, false, false, {"quit"}, true, false},
        {PauseMenu::kEnvironment, false, false, {}, false, true},
        {PauseMenu::kPhotoMode, false, false, {"photoMode"}, false, false},
    };
    for (const auto& c : cases) {
        Frame f;
        f.shell.pauseOpen = true;
        f.shell.testRun = c.testRun;
        f.calls.god = c.god;
        f.calls.captured = false;
        f.calls.pauseResult = c.result;
        const Trace trace = f.run();
        Trace actions;
        for (const std::string& w : trace)
            if (w != "pause" && w != "rec") actions.push_back(w);
        EXPECT_EQ(actions, c.actions) << c.result;
        EXPECT_EQ(f.shell.pauseOpen, c.pauseStays) << c.result;
        EXPECT_EQ(f.shell.environmentOpen, c.environment) << c.result;
    }

    Frame changed;  // a changed option is applied and saved at once
    changed.shell.pauseOpen = true;
    changed.calls.pauseChanged = true;
    EXPECT_EQ(changed.run(), (Trace{"pause", "applySettings", "rec"}));
}

TEST(OverlayPass, GameOverFreesTheMouseOnceAndANewRunTakesItBack) {
    Frame f;
    f.calls.over = true;
    f.run();
    EXPECT_TRUE(f.calls.has("release"));
    EXPECT_FALSE(f.calls.captured);
    f.run();  // still over: nothing more
    EXPECT_FALSE(f.calls.has("release") || f.calls.has("capture"));
    f.calls.over = false;  // "play again"
    f.run();
    EXPECT_TRUE(f.calls.has("capture"));
    f.run();
    EXPECT_FALSE(f.calls.has("capture")) << "the latch fired once";

    Frame test;  // a test run never counts as over for the cursor
    test.shell.testRun = true;
    test.calls.over = true;
    test.run();
    EXPECT_FALSE(test.calls.has("release"));
}

TEST(OverlayPass, TheMenuRequestReturnsToTheMenuOnce) {
    Frame f;
    f.calls.over = true;
    f.run();
    f.calls.menuRequests = 1;
    f.run();
    EXPECT_TRUE(f.calls.has("menu"));
    EXPECT_FALSE(f.shell.gameOverLatch);
    f.run();
    EXPECT_FALSE(f.calls.has("menu"));

    Frame drone;  // the drone mission's end asks the same
    drone.calls.drone = true;
    drone.calls.menuRequests = 1;
    EXPECT_EQ(drone.run(), (Trace{"droneHud", "menu", "rec"}));

    Frame paused;  // the pause menu holds the screen: the request waits
    paused.shell.pauseOpen = true;
    paused.calls.menuRequests = 1;
    paused.run();
    EXPECT_EQ(paused.calls.menuRequests, 1);
}

TEST(OverlayPass, OneOfBranchesActOnTheirResults) {
    Frame viewer;
    viewer.calls.viewer = true;
    viewer.calls.viewerResult = 1;
    EXPECT_EQ(viewer.run(), (Trace{"viewer", "closeViewer"}));
    viewer.calls.viewerResult = 2;
    EXPECT_EQ(viewer.run(), (Trace{"viewer", "viewerCamera"}));

    Frame photo;
    photo.calls.photo = true;
    photo.calls.photoExit = true;
    EXPECT_EQ(photo.run(), (Trace{"photoPanel", "leavePhoto", "photoToast", "rec"}));

    Frame god;
    god.calls.god = true;
    god.run();
    EXPECT_TRUE(god.shell.freeCamUiHovered);
    // The spawn menu over god mode covers the god HUD and holds the mouse.
    god.shell.spawnMenuOpen = true;
    EXPECT_EQ(god.run(), (Trace{"spawn", "rec"}));
    EXPECT_TRUE(god.shell.freeCamUiHovered);

    const struct {
        int action;
        bool f5;
        bool textInput;
        Trace expected;
        bool testPlay;
    } editor[] = {
        {0, false, false, {"editorUi", "rec"}, false},
        {1, false, false, {"editorUi", "saveMap", "testPlay", "rec"}, true},
        {0, true, false, {"editorUi", "saveMap", "testPlay", "rec"}, true},
        {0, true, true, {"editorUi", "rec"}, false},  // F5 typed into a text field
        {2, false, false, {"editorUi", "saveMap", "menu", "rec"}, false},
        {3, false, false, {"editorUi", "preview", "rec"}, false},
    };
    for (const auto& e : editor) {
        Frame f;
        f.calls.mapEditor = true;
        f.calls.editorAction = e.action;
        f.calls.f5 = e.f5;
        f.calls.textInput = e.textInput;
        EXPECT_EQ(f.run(), e.expected) << e.action << " f5 " << e.f5;
        EXPECT_EQ(f.shell.mapTestPlay, e.testPlay) << e.action;
        EXPECT_TRUE(f.shell.freeCamUiHovered);
    }

    Frame test;  // F5 during a play test goes back to the editor
    test.shell.mapTestPlay = true;
    test.shell.pauseOpen = false;
    EXPECT_EQ(test.run(), (Trace{"playHud", "banner", "hints", "rec"}));
    test.calls.f5 = true;
    EXPECT_EQ(test.run(), (Trace{"playHud", "banner", "openEditor", "release", "hints", "rec"}));
    EXPECT_FALSE(test.shell.mapTestPlay);
}

TEST(OverlayPass, HintCardsAreToldWhatCoversThem) {
    Frame f;
    f.shell.spawnMenuOpen = f.shell.environmentOpen = true;
    f.calls.hintsChanged = true;
    f.run();
    EXPECT_TRUE(f.calls.has("saveSettings"));
    EXPECT_TRUE(f.calls.hintFlags.spawnMenuOpen && f.calls.hintFlags.environmentOpen);
    EXPECT_FALSE(f.calls.hintFlags.suppressed);
    f.shell.controlsShown = true;
    f.run();
    EXPECT_TRUE(f.calls.hintFlags.suppressed);
}

TEST(ControlsCard, OpensOnceOnTheFirstGameAndClosesOnAPressAfterItsMinimumTime) {
    const struct {
        const char* name;
        std::function<void(Frame&)> set;
        bool opens;
    } openings[] = {
        {"first game", [](Frame&) {}, true},
        {"already seen", [](Frame& f) { f.calls.seen = true; }, false},
        {"test run", [](Frame& f) { f.shell.testRun = true; }, false},
        {"paused", [](Frame& f) { f.shell.pauseOpen = true; }, false},
        {"god mode", [](Frame& f) { f.calls.god = true; }, false},
        {"another screen", [](Frame& f) { f.shell.screen = kScreenMenu; }, false},
    };
    for (const auto& o : openings) {
        Frame f;
        f.calls.seen = false;
        o.set(f);
        stepControlsCard(f.shell, f.calls, 0.1f);
        EXPECT_EQ(f.shell.controlsShown, o.opens) << o.name;
        EXPECT_EQ(f.calls.has("release"), o.opens) << o.name;
    }

    Frame f;
    f.calls.seen = false;
    const Trace first = f.run(0.25f);
    EXPECT_EQ(first, (Trace{"release", "playHud", "hints", "card", "rec"}));
    EXPECT_TRUE(f.calls.hintFlags.suppressed);
    f.calls.press = true;  // presses at 0.5 s and 0.75 s do nothing
    f.run(0.25f);
    f.run(0.25f);
    EXPECT_TRUE(f.shell.controlsShown);
    EXPECT_FLOAT_EQ(f.shell.controlsTimer, 0.75f);
    f.shell.controlsTimer = kControlsCardMinTime;  // the minimum itself is not past it
    f.run(0.0f);
    EXPECT_TRUE(f.shell.controlsShown);
    f.run(0.2f);  // a click at 1 s closes it, saves "controlsSeen" and takes the mouse
    EXPECT_FALSE(f.shell.controlsShown);
    EXPECT_TRUE(f.calls.has("saveSeen"));
    EXPECT_TRUE(f.calls.captured);
    EXPECT_FALSE(f.calls.has("card"));
    f.run(0.1f);
    EXPECT_FALSE(f.shell.controlsShown) << "once per installation";

    Frame away;  // left open while paused: it waits, its timer too, and comes back
    away.calls.seen = false;
    away.run(0.25f);
    away.shell.pauseOpen = true;
    away.run(0.25f);
    EXPECT_FLOAT_EQ(away.shell.controlsTimer, 0.25f);
    away.shell.pauseOpen = false;
    away.run(0.25f);
    EXPECT_TRUE(away.calls.has("card"));
    EXPECT_FLOAT_EQ(away.shell.controlsTimer, 0.5f);
}

TEST(ControlsCard, ClosingItLeavesTheCursorToAPanelOpenedMeanwhile) {
    // The card lists the spawn menu's key: that press both opens the menu
    // (which frees the cursor) and closes the card in the same frame. The
    // card must not take the mouse back from the menu, or its buttons never
    // see a click and every click fires the weapon behind it.
    for (const auto& p : kSidePanels) {
        Frame f;
        f.calls.seen = false;
        f.run(0.5f);
        ASSERT_TRUE(f.shell.controlsShown) << p.panel;
        f.shell.*p.flag = true;  // opened by this frame's key, cursor freed
        f.calls.captured = false;
        f.calls.press = true;
        f.run(0.5f);
        EXPECT_FALSE(f.shell.controlsShown) << p.panel;
        EXPECT_TRUE(f.calls.has("saveSeen")) << p.panel;
        EXPECT_TRUE(f.shell.*p.flag) << p.panel;
        EXPECT_FALSE(f.calls.captured) << p.panel;
        EXPECT_FALSE(f.calls.has("capture")) << p.panel;
    }

    // The whole first frame through the input rules: B on the card opens the
    // spawn menu, and the next click reaches the menu instead of the pistol.
    Frame f;
    f.calls.seen = false;
    f.run(1.0f);
    ASSERT_TRUE(f.shell.controlsShown);
    ActionState actions{};
    actions.current[size_t(Action::SpawnMenu)] = 1;
    GameInputWorld world;
    GameInputActions act;
    act.replayViewerOpen = act.replayRecording = act.replayHasRecording = act.replayFull = [] { return false; };
    act.closeReplayViewer = act.openReplayViewer = act.startReplay = act.stopReplay = [] {};
    act.refreshEditorFiles = [] {};
    act.showToast = [](const std::string&, float) {};
    act.mouseCaptured = [&] { return f.calls.captured; };
    act.setMouseCaptured = [&](bool on) { f.calls.captured = on; };
    replayAndPanelKeys(f.shell, actions, world, act);
    ASSERT_TRUE(f.shell.spawnMenuOpen);
    f.calls.press = true;
    f.run(0.5f);
    EXPECT_FALSE(f.shell.controlsShown);
    EXPECT_TRUE(f.shell.spawnMenuOpen);
    GameKeys click;
    click.leftClick = true;
    ActionState fire{};
    fire.current[size_t(Action::Fire)] = 1;
    const PlayerInput in = buildPlayerInput(fire, click, world, f.calls.captured, false, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(in.firePressed || in.fireHeld) << "the click is the menu's, not the pistol's";
}

TEST(ControlsCard, RowsFollowTheLiveBindings) {
    BindingTable& live = liveBindings();
    resetBindings(live);
    auto rows = controlsCardRows();
    EXPECT_EQ(rows[0].keys, "W A S D");
    EXPECT_STREQ(rows[0].description, "Moverse");
    EXPECT_EQ(rows[15].keys, "1-9");
    EXPECT_EQ(rows[16].keys, "Esc");

    live[Action::MoveForward][0] = 265;  // the up arrow
    live[Action::Kick][0] = 0;           // only a second key left
    live[Action::Kick][1] = 1004;
    live[Action::Laser] = {0, 0};  // nothing bound
    rows = controlsCardRows();
    EXPECT_EQ(rows[0].keys.rfind("Flecha arriba ", 0), 0u) << rows[0].keys;
    EXPECT_EQ(rows[9].keys, keyName(1004));
    EXPECT_EQ(rows[11].keys, "-");
    resetBindings(live);
}
