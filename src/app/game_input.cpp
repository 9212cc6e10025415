// Game-screen input rules: the Escape chain, the replay and panel keys, the
// capturing click and the frame's PlayerInput. See game_input.h.
#include "app/game_input.h"

#include "app/localization.h"

namespace {

// A panel key toggles its flag; afterwards the mouse is captured exactly when
// the panel is closed (never in a test run).
void capturePanelRule(const ShellState& shell, const GameInputActions& act, bool flag) {
    act.setMouseCaptured(!flag && !shell.testRun);
}

// Leaving the pause as the pause menu's "continue" does: the mouse is captured
// again unless this is a test run or god mode holds it with the right button.
void resume(ShellState& shell, const GameInputWorld& world, const GameInputActions& act) {
    shell.pauseOpen = false;
    act.setMouseCaptured(!shell.testRun && !world.godMode);
}

}  // namespace

// ---------------------------------------------------------------------------
// Escape
// ---------------------------------------------------------------------------
void escapeChain(ShellState& shell, const GameKeys& keys, const GameInputWorld& world, const GameInputActions& act) {
    if (!keys.escape) return;
    // The viewer's state is asked for live: shell.replayViewerOpen is a copy that
    // replayAndPanelKeys refreshes only later in the frame.
    if (act.replayViewerOpen()) {
        act.closeReplayViewer();
        return;
    }
    if (world.photoModeActive) {
        act.leavePhotoMode();
        return;
    }
    // The map editor's selection is dropped first, before anything closes.
    if (world.mapEditorOpen && !shell.pauseOpen && act.mapEditorCancelSelection()) return;
    // One press closes whichever of these panels are open, all together, and is then spent, so
    // pausing from an open panel takes a second press.
    if (shell.spawnMenuOpen || shell.weaponsMenuOpen || shell.environmentOpen || shell.healthMenuOpen) {
        shell.spawnMenuOpen = shell.weaponsMenuOpen = shell.environmentOpen = shell.healthMenuOpen = false;
        act.setMouseCaptured(!shell.testRun);
        return;
    }
    if (shell.pauseOpen) {
        // The pause menu handles its own keys; until it is drawn, Escape resumes.
        if (!world.screens.pauseMenu) resume(shell, world, act);
        // Returns in both cases. After a resume, falling through would set pauseOpen again in the
        // same call, and Escape could never leave the pause.
        return;
    }
    shell.pauseOpen = true;
    act.resetMenuToTop();
    act.stopLoopingSounds();
    act.setMouseCaptured(false);
}

// ---------------------------------------------------------------------------
// Replay and panel keys
// ---------------------------------------------------------------------------
void replayAndPanelKeys(ShellState& shell, const ActionState& actions, const GameInputWorld& world,
                        const GameInputActions& act) {
    const bool typing = world.wantTextInput;

    // Replay key.
    if (actionPressed(actions, Action::Replay) && !typing && !shell.pauseOpen && !world.photoModeActive) {
        // The order of these tests makes one key walk through the whole cycle: the first press
        // starts a recording, the second stops it and opens the viewer, the third closes the
        // viewer. A stored recording is tested before starting, so a later press shows it again
        // instead of recording anew.
        if (act.replayViewerOpen()) {
            act.closeReplayViewer();
        } else if (act.replayRecording()) {
            act.stopReplay();
            act.openReplayViewer();
        } else if (act.replayHasRecording()) {
            act.openReplayViewer();
        } else if (world.replaysAllowed) {
            act.startReplay();
        } else {
            act.showToast(tr("Por ahora los replays se graban en el sandbox, las operaciones policiales y la guerra"), 3.5f);
        }
    }
    // Runs every frame without any key, so a recording ends as soon as replays stop being allowed
    // or the screen changes. Unlike the replay key, it does not open the viewer.
    if (act.replayRecording() && (!world.replaysAllowed || shell.screen != kScreenGame)) act.stopReplay();

    // The notice shows once per transition to full.
    const bool full = act.replayFull();
    if (full && !shell.replayWasFull) {
        act.showToast(std::string(tr("Grabación llena: ")) + act.replayKeyName() + tr(" para verla"), 5.0f);
    }
    // Stored whether or not the notice was shown: while the replay stays full the test above
    // fails, and once it is no longer full the notice is armed again.
    shell.replayWasFull = full;
    // Copied after the replay key has acted, so the panel keys below and captureClick see this
    // frame's state. A press that opens the viewer already blocks the panel keys in the same
    // frame.
    shell.replayViewerOpen = act.replayViewerOpen();

    // Panel keys. A key opens only a panel that is drawn, but always closes its own.
    const auto pressed = [&](int action) { return actionPressed(actions, action) && !typing && !shell.replayViewerOpen; };
    const BuiltScreens& built = world.screens;
    if (pressed(Action::SpawnMenu) && (built.spawnMenu || shell.spawnMenuOpen)) {
        shell.spawnMenuOpen = !shell.spawnMenuOpen;
        shell.weaponsMenuOpen = false;
        if (shell.spawnMenuOpen) act.refreshEditorFiles();
        // The flag is passed after the toggle: opening releases the mouse for the panel, closing
        // captures it again.
        capturePanelRule(shell, act, shell.spawnMenuOpen);
    }
    // Being allowed to shop matters only for opening. If canOpenShop turns false while the shop is
    // open, the key still closes it.
    if (pressed(Action::Shop) && (shell.shopOpen || (world.canOpenShop && built.shop))) {
        shell.shopOpen = !shell.shopOpen;
        shell.weaponsMenuOpen = shell.spawnMenuOpen = false;
        capturePanelRule(shell, act, shell.shopOpen);
    }
    if (pressed(Action::WeaponMenu) && (built.weaponsMenu || shell.weaponsMenuOpen)) {
        shell.weaponsMenuOpen = !shell.weaponsMenuOpen;
        shell.environmentOpen = shell.spawnMenuOpen = false;
        capturePanelRule(shell, act, shell.weaponsMenuOpen);
    }
    if (pressed(Action::Bandage) && !shell.pauseOpen &&
        (shell.healthMenuOpen || (world.healthModelActive && !world.playerDeadOrGodMode && built.healthPanel))) {
        // The conditions on the player's state apply only to opening, so a panel left open when
        // the player dies can still be closed with its key.
        shell.healthMenuOpen = !shell.healthMenuOpen;
        shell.environmentOpen = shell.weaponsMenuOpen = shell.spawnMenuOpen = false;
        if (shell.healthMenuOpen) act.openHealthPanel();
        capturePanelRule(shell, act, shell.healthMenuOpen);
    }
    // While photo mode is on this key does nothing here; the way out in these rules is
    // escapeChain.
    if (pressed(Action::Photo) && !shell.pauseOpen && !world.photoModeActive && !world.playerDeadOrGodMode) {
        act.enterPhotoMode();
    }
    if (pressed(Action::Environment) && !shell.pauseOpen && (built.environmentPanel || shell.environmentOpen)) {
        shell.environmentOpen = !shell.environmentOpen;
        shell.weaponsMenuOpen = shell.spawnMenuOpen = false;
        capturePanelRule(shell, act, shell.environmentOpen);
    }
}

// ---------------------------------------------------------------------------
// Capturing click
// ---------------------------------------------------------------------------
void captureClick(ShellState& shell, const GameKeys& keys, const GameInputWorld& world, const GameInputActions& act) {
    // Cleared on every call, so the mark lasts one frame and buildPlayerInput holds back fire only
    // for the click that did the capturing.
    shell.clickCaptured = false;
    // Without a pause menu a click on the game view resumes; the click does nothing else.
    if (keys.leftClick && shell.pauseOpen && !world.screens.pauseMenu && !world.uiWantsMouse &&
        !shell.replayViewerOpen) {
        resume(shell, world, act);
        // Set even when resume leaves the mouse free, as in god mode, so the resuming click is
        // still marked as used.
        shell.clickCaptured = true;
        return;
    }
    // With the mouse already captured a click is ordinary fire and must not be marked, or
    // buildPlayerInput would drop the shot.
    if (act.mouseCaptured() || !keys.leftClick || shell.testRun || world.uiWantsMouse) return;
    if (shell.spawnMenuOpen || shell.weaponsMenuOpen || shell.environmentOpen || shell.healthMenuOpen ||
        shell.pauseOpen || shell.replayViewerOpen)
        return;
    // God mode keeps its free cursor, except during a drone mission that is still running: there
    // the click captures, and once gameOver is set it no longer does.
    if (world.godMode && !(world.droneMissionActive && !world.gameOver)) return;
    act.setMouseCaptured(true);
    shell.clickCaptured = true;
}

// ---------------------------------------------------------------------------
// PlayerInput
// ---------------------------------------------------------------------------
PlayerInput buildPlayerInput(const ActionState& actions, const GameKeys& keys, const GameInputWorld& world,
                             bool captured, bool clickCaptured, float dx, float dy, float wheel) {
    const auto down = [&](int i) { return actionDown(actions, i); };
    const auto pressed = [&](int i) { return actionPressed(actions, i); };
    const auto axis = [&](int i) { return down(i) ? 1.0f : 0.0f; };
    const bool typing = world.wantTextInput;
    PlayerInput in;

    // Fields in a skipped block keep the defaults of PlayerInput, so without the capture neither
    // movement, fire nor look is read from the devices.
    if (captured) {
        // Opposite keys cancel out: forward and back together give 1 - 1 = 0.
        in.moveZ = axis(Action::MoveForward) - axis(Action::MoveBack);
        in.moveX = axis(Action::MoveRight) - axis(Action::MoveLeft);
        in.jumpHeld = down(Action::Jump);
        in.sprintHeld = down(Action::Sprint);
        // A fire button kept down after the capturing click counts as held from the next frame,
        // when clickCaptured is false again.
        in.fireHeld = down(Action::Fire) && !clickCaptured;
        in.firePressed = pressed(Action::Fire) && !clickCaptured;
        in.aimHeld = down(Action::Aim);
        in.aimPressed = pressed(Action::Aim);
        in.grabHeld = down(Action::GrabAlt);
        in.grabPressed = pressed(Action::GrabAlt);
        in.lookDx = dx;
        in.lookDy = dy;
        in.wheel = wheel;
    }

    // Number keys: the last one pressed in the frame wins.
    for (int i = 0; i < 9; ++i) {
        // Slots count from 0: keys 2 and 5 in the same frame set 1 and then 4, so slot 4 is kept.
        if (keys.digits[size_t(i)]) in.weaponSlot = i;
    }

    if (captured) {
        in.grenadePressed = pressed(Action::Grenade);
        in.grenadeHeld = down(Action::Grenade);
    }
    // During a raid the civilian key shouts instead.
    if (!world.raidRunning) in.spawnCivilPressed = pressed(Action::SpawnCivil);
    // In a raid the civilian key needs the capture to shout, while outside a raid it spawns with a
    // free mouse too.
    if (captured) in.shoutPressed = pressed(Action::Shout) || (world.raidRunning && pressed(Action::SpawnCivil));
    if (captured) {
        // Separate tests, so the last one that holds wins: follow and clear pressed together give
        // order 2.
        if (pressed(Action::SquadFollow)) in.squadOrder = 0;
        if (pressed(Action::SquadHold)) in.squadOrder = 1;
        if (pressed(Action::SquadClear)) in.squadOrder = 2;
    }
    // These presses need no capture, so they also work with a free cursor; only text input holds
    // them back.
    if (!typing) {
        in.spawnZombiePressed = pressed(Action::SpawnZombie);
        in.spawnSoldierPressed = pressed(Action::SpawnSoldier);
        in.flashlightPressed = pressed(Action::Flashlight);
        in.laserPressed = pressed(Action::Laser);
        in.airstrikePressed = pressed(Action::Airstrike);
        in.turretPressed = pressed(Action::Turret);
        in.barricadePressed = pressed(Action::Barricade);
        in.gadgetPressed = pressed(Action::Gadget);
        in.gadgetNextPressed = pressed(Action::GadgetNext);
        in.nightVisionPressed = pressed(Action::NightVision);
        in.grenadeTypePressed = pressed(Action::GrenadeType);
        in.interactPressed = pressed(Action::Interact);
        in.reloadPressed = pressed(Action::Reload);
        in.spawnCrowdPressed = pressed(Action::SpawnCrowd);
        in.slowMotionPressed = pressed(Action::SlowMotion);
        in.clearGorePressed = pressed(Action::ClearGore);
        in.resetMapPressed = pressed(Action::ResetMap);
    }
    if (captured) {
        in.sprintPressed = pressed(Action::Sprint);
        in.crouchHeld = down(Action::Crouch);
        in.crouchPressed = pressed(Action::Crouch);
        in.divePressed = pressed(Action::Dive);
        in.kickPressed = pressed(Action::Kick);
        in.fistsPressed = pressed(Action::Fists);
    }
    // The held states of gadget and interact need both conditions, although their presses above
    // are read without the capture.
    if (captured && !typing) {
        in.gadgetHeld = down(Action::Gadget);
        in.interactHeld = down(Action::Interact);
    }
    // Aiming turns Q and E (grenade and interact by default) into leaning.
    if (in.aimHeld && world.canAimWeapon) {
        // Must come after the blocks above, which fill the two presses cleared here. aimHeld is
        // set only under the capture, so leaning needs it as well. When canAimWeapon is false, the
        // interact and grenade presses stay as read.
        in.leanLeftHeld = down(Action::LeanLeft);
        in.leanRightHeld = down(Action::LeanRight);
        in.interactPressed = false;
        in.grenadePressed = false;
    }
    // Taken from the raw Enter key, not from the action table, and passed on whatever the capture
    // or text input.
    in.restartPressed = keys.enter;
    return in;
}
