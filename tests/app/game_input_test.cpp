// Game-screen input: the PlayerInput built from ActionState fixtures, the
// Escape chain and the panel keys with their mouse-capture rule.
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <string>

#include "app/controls_banner.h"
#include "app/game_input.h"
#include "app_test_support.h"

namespace {

// Actions held now and before: a press is held now and not before.
ActionState actionsWith(std::initializer_list<int> held, std::initializer_list<int> heldBefore = {}) {
    // An action listed in both arguments is still held but no longer newly pressed, which is how
    // the tests tell a held key from a fresh press.
    ActionState s;
    for (int i : held) s.current[size_t(i)] = 1;
    for (int i : heldBefore) s.previous[size_t(i)] = 1;
    return s;
}

// The shell's services, recording what the step did.
struct FakeShell {
    // The flags are the state that the callbacks below report and change; a test sets them to
    // prepare a situation and reads them afterwards. The counters show how often a callback ran,
    // which a flag alone cannot tell.
    bool viewerOpen = false;
    bool recording = false;
    bool hasRecording = false;
    bool full = false;
    bool selection = false;  // the map editor holds a selection
    bool captured = false;
    // Counts the requests even when there was no selection to drop, so a test can tell "not asked"
    // from "asked in vain".
    int selectionAsked = 0;
    int toasts = 0;
    // Counts calls to resetMenuToTop, which the tests use as the sign that a pause has begun.
    int pauses = 0;
    int photoEntered = 0;
    int photoLeft = 0;
    int viewerClosed = 0;
    std::string toast;
    // Each callback captures this, so the returned set works on this very object: the FakeShell
    // must outlive it and must not be moved meanwhile. Calling actions() again gives a new set
    // over the same state, so tests can ask for one per step.
    GameInputActions actions() {
        GameInputActions a;
        a.replayViewerOpen = [this] { return viewerOpen; };
        a.replayRecording = [this] { return recording; };
        a.replayHasRecording = [this] { return hasRecording; };
        a.replayFull = [this] { return full; };
        a.closeReplayViewer = [this] { viewerOpen = false, ++viewerClosed; };
        a.openReplayViewer = [this] { viewerOpen = true; };
        a.startReplay = [this] { recording = true; };
        a.stopReplay = [this] { recording = false; };
        a.enterPhotoMode = [this] { ++photoEntered; };
        a.leavePhotoMode = [this] { ++photoLeft; };
        // The answer says whether there was a selection, and escapeChain relies on it: true uses
        // up the Escape, false lets it go on to the panels and the pause. The selection is cleared
        // on the way, so a second request answers false.
        a.mapEditorCancelSelection = [this] {
            ++selectionAsked;
            const bool had = selection;
            selection = false;
            return had;
        };
        a.resetMenuToTop = [this] { ++pauses; };
        // These three do nothing but still have to be set, because calling an empty std::function
        // throws std::bad_function_call.
        a.stopLoopingSounds = [] {};
        a.refreshEditorFiles = [] {};
        a.openHealthPanel = [] {};
        a.mouseCaptured = [this] { return captured; };
        a.setMouseCaptured = [this](bool on) { captured = on; };
        // Only the last text is kept, and the display time is ignored; the counter tells repeated
        // notices apart.
        a.showToast = [this](const std::string& text, float) { toast = text, ++toasts; };
        // A fixed name, so that the text of the full-recording notice can be compared word for
        // word.
        a.replayKeyName = [] { return std::string("F9"); };
        return a;
    }
};

}  // namespace

// Each row gives the actions, the raw keys, the world, whether the mouse is captured and whether
// this frame's click captured it, followed by a check. The checks are lambdas without captures, so
// they convert to plain function pointers and can sit in the table.
TEST(PlayerInputFromActions, FieldsFollowTheActionsTheCaptureAndTheKeys) {
    struct Case {
        const char* name;
        ActionState actions;
        GameKeys keys;
        GameInputWorld world;
        bool captured;
        bool clickCaptured;
        bool (*check)(const PlayerInput&);
    };
    GameKeys digits37;
    // Digits are indexed from zero, so index 2 is key 3 and index 6 is key 7. The slot is counted
    // the same way: with both keys down the higher one wins and weaponSlot is 6.
    digits37.digits[2] = digits37.digits[6] = true;
    GameKeys enter;
    enter.enter = true;
    GameInputWorld raid;
    raid.raidRunning = true;
    GameInputWorld typing;
    typing.wantTextInput = true;
    GameInputWorld cannotAim;
    cannotAim.canAimWeapon = false;
    const GameInputWorld plain;
    const Case cases[] = {
        {"walk forward and right", actionsWith({Action::MoveForward, Action::MoveRight}), {}, plain, true, false,
         [](const PlayerInput& i) { return i.moveZ == 1.0f && i.moveX == 1.0f; }},
        {"opposite keys cancel", actionsWith({Action::MoveLeft, Action::MoveRight}), {}, plain, true, false,
         [](const PlayerInput& i) { return i.moveX == 0.0f; }},
        {"keys 3 and 7 select slot 6", {}, digits37, plain, false, false,
         [](const PlayerInput& i) { return i.weaponSlot == 6; }},
        {"no digit keeps -1", {}, {}, plain, true, false, [](const PlayerInput& i) { return i.weaponSlot == -1; }},
        {"Enter restarts, captured or not", {}, enter, plain, false, false,
         [](const PlayerInput& i) { return i.restartPressed; }},
        {"aiming turns Q and E into leaning",
         actionsWith({Action::Aim, Action::LeanLeft, Action::Grenade, Action::Interact}), {}, plain, true, false,
         [](const PlayerInput& i) {
             // Aiming withholds only the press of grenade and interact. Their held flags still
             // pass through, so code that reads those must not take them for a fresh press.
             return i.leanLeftHeld && !i.grenadePressed && !i.interactPressed && i.grenadeHeld && i.interactHeld;
         }},
        {"a weapon that cannot aim keeps Q and E",
         actionsWith({Action::Aim, Action::LeanLeft, Action::Grenade, Action::Interact}), {}, cannotAim, true, false,
         [](const PlayerInput& i) { return !i.leanLeftHeld && i.grenadePressed && i.interactPressed; }},
        {"the capturing click does not fire", actionsWith({Action::Fire}), {}, plain, true, true,
         [](const PlayerInput& i) { return !i.fireHeld && !i.firePressed; }},
        {"a released mouse zeroes the body but not the pressed keys",
         actionsWith({Action::MoveForward, Action::Fire, Action::Crouch, Action::Kick, Action::Reload,
                      Action::SpawnCivil, Action::SquadHold}),
         {}, plain, false, false,
         [](const PlayerInput& i) {
             // Movement, fire, crouch, kick and squad orders need the captured mouse, and -1
             // stands for no order. Reload and the civilian key work without it.
             return i.moveZ == 0.0f && !i.fireHeld && !i.crouchHeld && !i.kickPressed && i.squadOrder == -1 &&
                    i.reloadPressed && i.spawnCivilPressed && i.lookDx == 0.0f && i.wheel == 0.0f;
         }},
        {"during a raid the civilian key shouts", actionsWith({Action::SpawnCivil}), {}, raid, true, false,
         [](const PlayerInput& i) { return !i.spawnCivilPressed && i.shoutPressed; }},
        {"typing silences the pressed actions", actionsWith({Action::Reload, Action::ResetMap}), {}, typing, true, false,
         [](const PlayerInput& i) { return !i.reloadPressed && !i.resetMapPressed; }},
        {"a held key is not pressed again", actionsWith({Action::Reload}, {Action::Reload}), {}, plain, true, false,
         [](const PlayerInput& i) { return !i.reloadPressed; }},
        {"the highest squad order wins", actionsWith({Action::SquadFollow, Action::SquadClear}), {}, plain, true, false,
         [](const PlayerInput& i) { return i.squadOrder == 2; }},
    };
    for (const Case& c : cases) {
        // Mouse motion and wheel are zero for all rows, so only the actions, keys, world and
        // capture flags decide the result.
        const PlayerInput in = buildPlayerInput(c.actions, c.keys, c.world, c.captured, c.clickCaptured, 0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(c.check(in)) << c.name;
    }
    // With the mouse captured, motion and wheel arrive unscaled and with their sign, so exact
    // comparison is right here.
    const PlayerInput look = buildPlayerInput({}, {}, plain, true, false, 12.0f, -3.0f, 1.0f);
    EXPECT_EQ(look.lookDx, 12.0f);
    EXPECT_EQ(look.lookDy, -3.0f);
    EXPECT_EQ(look.wheel, 1.0f);
}

// The pause does not treat all panels alike: the spawn and weapons menus open while paused, the
// environment and health panels do not. The shop row leaves canOpenShop at its default, and the
// key then does nothing.
TEST(GameScreenKeys, PanelsOpenCloseAndFollowTheCaptureRule) {
    struct Case {
        const char* name;
        int action;
        bool paused;
        bool (*opened)(const ShellState&);
    };
    const Case cases[] = {
        {"B while paused", Action::SpawnMenu, true, [](const ShellState& s) { return s.spawnMenuOpen; }},
        {"Tab while paused", Action::WeaponMenu, true, [](const ShellState& s) { return s.weaponsMenuOpen; }},
        {"N while playing", Action::Environment, false, [](const ShellState& s) { return s.environmentOpen; }},
        {"N not while paused", Action::Environment, true, [](const ShellState& s) { return !s.environmentOpen; }},
        {"G not while paused", Action::Bandage, true, [](const ShellState& s) { return !s.healthMenuOpen; }},
        {"G while playing", Action::Bandage, false, [](const ShellState& s) { return s.healthMenuOpen; }},
        {"O only when the shop may open", Action::Shop, false, [](const ShellState& s) { return !s.shopOpen; }},
    };
    GameInputWorld world;
    // Set for every row, so that in the two G rows the pause alone decides whether the health
    // panel opens.
    world.healthModelActive = true;
    for (const Case& c : cases) {
        FakeShell fake;
        // Starting captured makes the release visible: if opening a panel failed to free the
        // mouse, the flag would still be true below.
        fake.captured = true;
        ShellState shell;
        shell.screen = kScreenGame;
        shell.pauseOpen = c.paused;
        replayAndPanelKeys(shell, actionsWith({c.action}), world, fake.actions());
        EXPECT_TRUE(c.opened(shell)) << c.name;
        const bool anyOpen = shell.spawnMenuOpen || shell.weaponsMenuOpen || shell.environmentOpen || shell.healthMenuOpen;
        if (anyOpen) {
            EXPECT_FALSE(fake.captured) << c.name;  // an open panel frees the mouse
        }
    }

    // The weapons key closes the spawn menu and the environment panel; closing recaptures.
    FakeShell fake;
    ShellState shell;
    shell.screen = kScreenGame;
    shell.spawnMenuOpen = shell.environmentOpen = true;
    // actionsWith leaves the previous frame empty, so each call here counts as a new press and no
    // frame with the key up is needed between opening and closing.
    replayAndPanelKeys(shell, actionsWith({Action::WeaponMenu}), world, fake.actions());
    EXPECT_TRUE(shell.weaponsMenuOpen);
    EXPECT_FALSE(shell.spawnMenuOpen || shell.environmentOpen);
    replayAndPanelKeys(shell, actionsWith({Action::WeaponMenu}), world, fake.actions());
    EXPECT_FALSE(shell.weaponsMenuOpen);
    // The fake started with the mouse free, so a true value here can only come from the step
    // capturing it when the last panel closed.
    EXPECT_TRUE(fake.captured);

    // A test run never captures the cursor.
    shell.testRun = true;
    // The first press opens the menu and frees the mouse that was captured above. The second
    // closes it again, the moment at which a normal run would recapture.
    replayAndPanelKeys(shell, actionsWith({Action::WeaponMenu}), world, fake.actions());
    replayAndPanelKeys(shell, actionsWith({Action::WeaponMenu}), world, fake.actions());
    EXPECT_FALSE(fake.captured);
}

// One Escape does one thing, and the order is fixed: replay viewer, photo mode, open panels, then
// the pause. The raw escape flag is used instead of an action, so passing the same keys again
// counts as another press.
TEST(GameScreenKeys, EscapeLeavesTheViewerFirstThenClosesPanelsThenPauses) {
    GameKeys escape;
    escape.escape = true;
    GameInputWorld photo;
    photo.photoModeActive = true;

    FakeShell fake;
    fake.viewerOpen = true;
    ShellState shell;
    // Both the viewer and photo mode are active here. The callback clears viewerOpen, and only
    // then can the next Escape get as far as photo mode.
    escapeChain(shell, escape, photo, fake.actions());
    EXPECT_EQ(fake.viewerClosed, 1);
    EXPECT_EQ(fake.photoLeft, 0);  // only the viewer closes
    escapeChain(shell, escape, photo, fake.actions());
    EXPECT_EQ(fake.photoLeft, 1);

    const GameInputWorld plain;
    shell.spawnMenuOpen = shell.healthMenuOpen = shell.shopOpen = true;
    // One press closes both panels together and gives the mouse back, but stops short of pausing.
    escapeChain(shell, escape, plain, fake.actions());
    EXPECT_FALSE(shell.spawnMenuOpen || shell.healthMenuOpen || shell.pauseOpen);
    EXPECT_TRUE(shell.shopOpen);  // the shop is not closed by Escape
    EXPECT_TRUE(fake.captured);

    escapeChain(shell, escape, plain, fake.actions());  // the shop alone does not stop the pause
    EXPECT_TRUE(shell.pauseOpen);
    EXPECT_FALSE(fake.captured);
    escapeChain(shell, escape, plain, fake.actions());  // a second Escape does not unpause
    EXPECT_TRUE(shell.pauseOpen);
    // The menu is reset only on the way into the pause, so the ignored third Escape does not add
    // to the count.
    EXPECT_EQ(fake.pauses, 1);
}

// One key walks through a whole cycle: a note where recording is not allowed, then start, then
// stop and show.
TEST(GameScreenKeys, ReplayKeyStopsAndShowsOrExplainsAndTheClickCaptures) {
    GameInputWorld world;
    FakeShell fake;
    ShellState shell;
    shell.screen = kScreenGame;
    replayAndPanelKeys(shell, actionsWith({Action::Replay}), world, fake.actions());
    EXPECT_FALSE(fake.recording);
    EXPECT_FALSE(fake.toast.empty());  // not allowed here: a note says where replays record

    world.replaysAllowed = true;
    replayAndPanelKeys(shell, actionsWith({Action::Replay}), world, fake.actions());
    EXPECT_TRUE(fake.recording);
    replayAndPanelKeys(shell, actionsWith({Action::Replay}), world, fake.actions());
    EXPECT_FALSE(fake.recording);
    EXPECT_TRUE(fake.viewerOpen);  // stopped and opened in the same frame
    // The shell's own flag has to follow in the same call, because captureClick reads it later in
    // the frame to keep a click from grabbing the mouse behind the viewer.
    EXPECT_TRUE(shell.replayViewerOpen);

    GameKeys click;
    click.leftClick = true;
    // A fresh fake and shell are needed, since the viewer is now open in the others and would
    // block the click.
    FakeShell released;
    ShellState game;
    captureClick(game, click, world, released.actions());
    EXPECT_TRUE(released.captured);
    // buildPlayerInput takes this flag to hold back fire, so the click that grabs the mouse does
    // not also shoot.
    EXPECT_TRUE(game.clickCaptured);
    game.testRun = true;
    released.captured = false;
    captureClick(game, click, world, released.actions());
    EXPECT_FALSE(released.captured);
}

// The editor gets the first chance at Escape, but only while it is open and the game is not
// paused. In the second row it is asked, answers that nothing was selected, and the same press
// goes on to close the spawn menu without pausing.
TEST(GameScreenKeys, EscapeInTheMapEditorDropsASelectionBeforeAnythingElse) {
    struct Case {
        const char* what;
        bool editorOpen;
        bool selection;
        bool paused;
        bool asked;        // the editor was asked to drop its selection
        bool pausedAfter;
        bool panelAfter;   // the spawn menu, open before, is still open
    };
    const Case cases[] = {
        {"a selection is dropped and nothing else happens", true, true, false, true, false, true},
        {"nothing selected: the panels close", true, false, false, true, false, false},
        {"paused: the editor is not asked", true, true, true, false, true, true},
        {"editor closed: the editor is not asked", false, true, false, false, false, false},
    };
    GameKeys escape;
    escape.escape = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameInputWorld world;
        world.mapEditorOpen = c.editorOpen;
        FakeShell fake;
        fake.selection = c.selection;
        ShellState shell;
        shell.pauseOpen = c.paused;
        // The paused row starts without the spawn menu, since its point is only that the editor is
        // left alone. This is why the panel check below joins the expected value with !c.paused:
        // the row's true then means closed.
        shell.spawnMenuOpen = !c.paused;
        escapeChain(shell, escape, world, fake.actions());
        EXPECT_EQ(fake.selectionAsked > 0, c.asked);
        EXPECT_EQ(shell.pauseOpen, c.pausedAfter);
        EXPECT_EQ(shell.spawnMenuOpen, c.panelAfter && !c.paused);
    }

    // With nothing selected and no panel open, Escape pauses.
    GameInputWorld editor;
    editor.mapEditorOpen = true;
    FakeShell fake;
    ShellState shell;
    // The editor answers false and there is no panel to close, so this single press runs through
    // to the end of the chain.
    escapeChain(shell, escape, editor, fake.actions());
    EXPECT_TRUE(shell.pauseOpen);
    EXPECT_EQ(fake.pauses, 1);
}

// In each of these states the key must be ignored without a word. The zero toast count matters:
// the note about where replays record would also be wrong here.
TEST(GameScreenKeys, ReplayKeyWaitsWhilePausedInPhotoModeOrTyping) {
    struct Case {
        const char* what;
        bool paused;
        bool photo;
        bool typing;
    };
    const Case cases[] = {
        {"paused", true, false, false},
        {"in photo mode", false, true, false},
        {"typing", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameInputWorld world;
        world.replaysAllowed = true;
        world.photoModeActive = c.photo;
        world.wantTextInput = c.typing;
        FakeShell fake;
        // With a recording ready, a key press that slipped through would open the viewer, so the
        // check cannot pass merely because there was nothing to show.
        fake.hasRecording = true;
        ShellState shell;
        shell.screen = kScreenGame;
        shell.pauseOpen = c.paused;
        replayAndPanelKeys(shell, actionsWith({Action::Replay}), world, fake.actions());
        EXPECT_FALSE(fake.viewerOpen);
        EXPECT_FALSE(fake.recording);
        EXPECT_EQ(fake.toasts, 0);
    }

    // A recording that exists opens in the viewer, and the frame says so.
    GameInputWorld world;
    // replaysAllowed stays at its default, with which the key alone earns a note and starts
    // nothing. An existing recording still opens, so the permission limits recording and not
    // viewing.
    FakeShell fake;
    fake.hasRecording = true;
    ShellState shell;
    shell.screen = kScreenGame;
    replayAndPanelKeys(shell, actionsWith({Action::Replay}), world, fake.actions());
    EXPECT_TRUE(fake.viewerOpen);
    EXPECT_TRUE(shell.replayViewerOpen);
    // With the viewer open the panel keys do nothing.
    replayAndPanelKeys(shell, actionsWith({Action::WeaponMenu}), world, fake.actions());
    EXPECT_FALSE(shell.weaponsMenuOpen);
}

// No key is pressed in these rows: replayAndPanelKeys stops the recording by itself on any frame
// where one of the two conditions fails. Unlike a stop by key, this one does not open the viewer,
// so the player is not thrown into it when leaving for the menu.
TEST(GameScreenKeys, RecordingStopsWhereReplaysAreNotAllowedOrOffTheGameScreen) {
    struct Case {
        const char* what;
        bool allowed;
        int screen;
        bool stillRecording;
    };
    const Case cases[] = {
        {"allowed on the game screen", true, kScreenGame, true},
        {"not allowed here", false, kScreenGame, false},
        {"the frame went back to the menu", true, kScreenMenu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameInputWorld world;
        world.replaysAllowed = c.allowed;
        FakeShell fake;
        fake.recording = true;
        ShellState shell;
        shell.screen = c.screen;
        replayAndPanelKeys(shell, actionsWith({}), world, fake.actions());
        EXPECT_EQ(fake.recording, c.stillRecording);
        EXPECT_FALSE(fake.viewerOpen);
    }
}

// The step must compare this frame's fullness with the last one, so the same shell, world and fake
// serve all six frames. The count rises at frames 1 and 5, where false turns to true; the frame
// that is not full, number 4, makes a second notice possible.
TEST(GameScreenKeys, ReplayFullNoticeShowsOncePerTransitionToFull) {
    GameInputWorld world;
    world.replaysAllowed = true;
    FakeShell fake;
    ShellState shell;
    shell.screen = kScreenGame;
    const bool fullness[] = {false, true, true, true, false, true};
    const int toastsAfter[] = {0, 1, 1, 1, 1, 2};
    for (size_t i = 0; i < std::size(fullness); ++i) {
        fake.full = fullness[i];
        replayAndPanelKeys(shell, actionsWith({}), world, fake.actions());
        EXPECT_EQ(fake.toasts, toastsAfter[i]) << "frame " << i;
    }
    // The key name in the text comes from replayKeyName, so the notice follows the binding and not
    // a fixed key.
    EXPECT_EQ(fake.toast, "Grabación llena: F9 para verla");
}

// Each row changes the free game view just enough to test one rule. God mode normally refuses the
// capture; an active drone mission lifts that, and a finished game brings the refusal back.
TEST(GameScreenKeys, AClickCapturesOnlyOverTheFreeGameView) {
    struct Case {
        const char* what;
        void (*set)(ShellState&, GameInputWorld&, FakeShell&);
        bool captures;
    };
    const Case cases[] = {
        {"released, nothing open", [](ShellState&, GameInputWorld&, FakeShell&) {}, true},
        {"a panel open", [](ShellState& s, GameInputWorld&, FakeShell&) { s.healthMenuOpen = true; }, false},
        {"paused", [](ShellState& s, GameInputWorld&, FakeShell&) { s.pauseOpen = true; }, false},
        {"the replay viewer open", [](ShellState& s, GameInputWorld&, FakeShell&) { s.replayViewerOpen = true; },
         false},
        {"over the interface", [](ShellState&, GameInputWorld& w, FakeShell&) { w.uiWantsMouse = true; }, false},
        {"god mode", [](ShellState&, GameInputWorld& w, FakeShell&) { w.godMode = true; }, false},
        {"god mode flying the drone",
         [](ShellState&, GameInputWorld& w, FakeShell&) { w.godMode = w.droneMissionActive = true; }, true},
        {"the drone mission over",
         [](ShellState&, GameInputWorld& w, FakeShell&) { w.godMode = w.droneMissionActive = w.gameOver = true; },
         false},
        {"already captured: the click fires", [](ShellState&, GameInputWorld&, FakeShell& f) { f.captured = true; },
         false},
    };
    GameKeys click;
    click.leftClick = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellState shell;
        GameInputWorld world;
        FakeShell fake;
        c.set(shell, world, fake);
        // In the already captured row the click captures nothing, yet the mouse stays captured, so
        // the final state is compared with the old state or a new capture. clickCaptured must stay
        // false there, or the shot would be swallowed.
        const bool before = fake.captured;
        captureClick(shell, click, world, fake.actions());
        EXPECT_EQ(shell.clickCaptured, c.captures);
        EXPECT_EQ(fake.captured, before || c.captures);
    }
}

namespace {

// Default keys of the bindings table.
constexpr int kKeyG = 71, kKeyB = 66, kKeyN = 78, kKeyO = 79, kKeyTab = 258, kLeftButton = kMouseButtonBase;

// The game screen's input step, frame after frame, with today's screens and the
// keys and buttons of a scripted device.
struct PlayedFrames {
    // All of this lives from frame to frame. The actions remember the previous frame's keys, so
    // presses arise from real changes of the device and not from hand-made fixtures.
    ScriptedDevice device;
    ActionState actions;
    FakeShell fake;
    ShellState shell;
    GameInputWorld world;
    PlayedFrames() {
        // The key codes above are the default ones. Resetting the shared bindings keeps a change
        // made by another test from sending these codes to other actions.
        resetBindings(liveBindings());
        actions.clear();
        fake.captured = true;  // playing, the mouse held by the game
        shell.screen = kScreenGame;
        // The health and shop conditions are met from the start, so whether those panels open
        // depends on world.screens and the shell alone.
        world.healthModelActive = true;
        world.canOpenShop = true;
        world.screens = kBuiltScreens;
    }
    // One frame: `codes` are held (bound keys and buttons); Escape and the left
    // click are the raw keys pressed this frame.
    PlayerInput frame(std::initializer_list<int> codes, bool escape = false, bool click = false) {
        // The list names everything held in this frame; a code left out counts as released, even
        // if it was down the frame before.
        device.releaseAll();
        for (int code : codes) device.press(code);
        GameKeys keys;
        keys.escape = escape;
        keys.leftClick = click;
        const GameInputActions act = fake.actions();
        // The order matters. Escape runs first on the raw key, before the actions are refreshed.
        // The click comes after the panel keys, so a panel opened in this frame already keeps it
        // from capturing.
        escapeChain(shell, keys, world, act);
        updateActions(actions, device);
        replayAndPanelKeys(shell, actions, world, act);
        captureClick(shell, keys, world, act);
        // Built last, because it needs the capture state and clickCaptured as this frame's steps
        // left them. Read earlier, a capturing click would look like a shot.
        return buildPlayerInput(actions, keys, world, fake.captured, shell.clickCaptured, 0.0f, 0.0f, 0.0f);
    }
    bool anyPanelOpen() const {
        return shell.spawnMenuOpen || shell.weaponsMenuOpen || shell.environmentOpen || shell.healthMenuOpen ||
               shell.shopOpen;
    }
    // A click held on a frame of its own after a frame without it fires.
    bool fires() {
        // The empty frame releases the button, so the next one holds a new press. The button goes
        // in twice, as a bound code for the fire action and as the raw click for captureClick.
        // With a free mouse the call returns false but may capture it, so a second call can return
        // true.
        frame({});
        return frame({kLeftButton}, false, true).firePressed;
    }
};

}  // namespace

// A panel that cannot be seen must not open, since it would free the mouse and take the clicks
// with nothing on screen to explain it.
TEST(GameScreenKeys, KeysOfPanelsNotDrawnYetLeaveTheGunsFiring) {
    PlayedFrames play;
    play.world.screens = BuiltScreens{true, false, false, false, false, false};  // only the pause menu drawn
    // Firing has to work before any panel key is touched; otherwise the checks in the loop would
    // prove nothing.
    ASSERT_TRUE(play.fires());
    const struct {
        const char* name;
        int key;
    } keys[] = {{"G health panel", kKeyG}, {"Tab weapons menu", kKeyTab}, {"B spawn menu", kKeyB},
                {"N environment panel", kKeyN}, {"O shop", kKeyO}};
    for (const auto& k : keys) {
        // A frame without keys makes the next one a new press, whatever the round before left
        // held.
        play.frame({});
        play.frame({k.key});
        EXPECT_FALSE(play.anyPanelOpen()) << k.name;
        EXPECT_TRUE(play.fake.captured) << k.name;
        EXPECT_TRUE(play.fires()) << k.name;
    }

    // A panel some script opened still closes with its own key.
    play.shell.healthMenuOpen = true;
    // The health panel is still marked as not drawn here, so the restriction covers opening only;
    // closing has to work or the panel would stay stuck.
    play.frame({});
    play.frame({kKeyG});
    EXPECT_FALSE(play.shell.healthMenuOpen);

    // Once a panel is drawn its key opens it again, and the click stays with the panel.
    play.world.screens.healthPanel = true;
    play.frame({});
    play.frame({kKeyG});
    EXPECT_TRUE(play.shell.healthMenuOpen);
    // The open panel blocks the capture, the mouse stays free, and buildPlayerInput drops the
    // fire.
    EXPECT_FALSE(play.fires());
}

// Without a menu there would be no button to leave the pause, so Escape and a click both take over
// that part.
TEST(GameScreenKeys, WithoutAPauseMenuEscapeOrAClickResumes) {
    PlayedFrames play;
    play.world.screens.pauseMenu = false;
    play.frame({}, true);
    EXPECT_TRUE(play.shell.pauseOpen);
    EXPECT_FALSE(play.fake.captured);
    // Within this one click the pause ends and the mouse is captured, and clickCaptured holds back
    // the shot. The same call two lines after these checks fires, because the mouse is already
    // held by then.
    EXPECT_FALSE(play.fires());  // the world waits; the click resumes, it does not shoot
    EXPECT_FALSE(play.shell.pauseOpen);
    EXPECT_TRUE(play.fake.captured);
    EXPECT_TRUE(play.fires());

    play.frame({}, true);
    play.frame({}, true);  // the second Escape resumes
    EXPECT_FALSE(play.shell.pauseOpen);
    EXPECT_TRUE(play.fake.captured);
    // One for each pause entered, by the first Escape of the test and the one just above; neither
    // way of resuming resets the menu.
    EXPECT_EQ(play.fake.pauses, 2);
    EXPECT_TRUE(play.fires());

    // God mode holds the mouse with the right button: resuming leaves it free.
    play.world.godMode = true;
    // The mouse was captured before this Escape, so the pause frees it, and the check below shows
    // that resuming does not take it back.
    play.frame({}, true);
    play.frame({}, true);
    EXPECT_FALSE(play.shell.pauseOpen);
    EXPECT_FALSE(play.fake.captured);

    // With the pause menu drawn, Escape only pauses and the menu resumes.
    PlayedFrames menu;
    menu.world.screens.pauseMenu = true;
    menu.frame({}, true);
    menu.frame({}, true);
    // The click is tried as well, because without the menu it would have resumed.
    menu.frame({kLeftButton}, false, true);
    EXPECT_TRUE(menu.shell.pauseOpen);
}

// The banner is built from the same kind of screen list that decides which panel keys work, so it
// should not promise a key that does nothing.
TEST(ControlsBanner, NamesOnlyTheScreensThatAreDrawnAndSaysWhatEscapeDoes) {
    const std::string today = controlsBannerText(kBuiltScreens);
    // The word must not occur anywhere in the text, so find has to come back with npos.
    for (const char* absent : {"salir"}) {
        EXPECT_EQ(today.find(absent), std::string::npos) << absent;
    }
    for (const char* present : {"Tab menu de armas", "G menu de salud", "N ambiente", "O tienda", "B menu"}) {
        EXPECT_NE(today.find(present), std::string::npos) << present;
    }
    EXPECT_NE(today.find("Esc pausa y opciones"), std::string::npos);
    // rfind with position 0 can match only at the very start, so this checks that the text begins
    // with the title line.
    EXPECT_EQ(today.rfind("\n=== Tessaranth ===\n", 0), 0u);

    // A default BuiltScreens is expected to name every panel in the list, whatever kBuiltScreens
    // currently holds.
    const std::string all = controlsBannerText(BuiltScreens{});
    for (const char* present : {"Tab menu de armas", "N ambiente", "O tienda", "G menu de salud", "B menu",
                                "Esc pausa y opciones"}) {
        EXPECT_NE(all.find(present), std::string::npos) << present;
    }
}
