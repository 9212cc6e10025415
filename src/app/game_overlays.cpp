// See game_overlays.h.
#include "app/game_overlays.h"

#include <algorithm>

#include "app/pause_results.h"
#include "app/shell_state.h"
#include "ui/hud/HintCards.h"

namespace {

// A panel closed by its own button gives the mouse back to the game (a test
// run never holds the mouse).
void recaptureUnlessTest(const ShellState& s, OverlayCalls& calls) {
    if (!s.testRun) calls.setMouseCaptured(true);
}

// Draws a panel while its flag is up; when the panel cleared the flag, the
// mouse goes back to the game.
template <typename Draw>
void panel(const ShellState& s, OverlayCalls& calls, bool& open, Draw draw) {
    if (!open) return;
    draw(open);
    if (!open) recaptureUnlessTest(s, calls);
}

void shopClosing(ShellState& s, OverlayCalls& calls) {
    if (s.shopOpen && (!calls.canOpenShop() || s.pauseOpen)) {
        s.shopOpen = false;
        if (!s.pauseOpen) recaptureUnlessTest(s, calls);
    }
    calls.setShopOpen(s.shopOpen);
}

// A side panel or the pause menu is up: it needs the cursor.
bool panelOpen(const ShellState& s) {
    return s.spawnMenuOpen || s.weaponsMenuOpen || s.healthMenuOpen || s.environmentOpen || s.shopOpen || s.pauseOpen;
}

void sidePanels(ShellState& s, OverlayCalls& calls) {
    panel(s, calls, s.shopOpen, [&](bool& open) { calls.drawShop(open); });
    panel(s, calls, s.spawnMenuOpen, [&](bool& open) { calls.drawSpawnMenu(open); });
    if (s.healthMenuOpen && calls.playerDeadOrGodMode()) {
        s.healthMenuOpen = false;
        recaptureUnlessTest(s, calls);
    }
    panel(s, calls, s.healthMenuOpen, [&](bool& open) { calls.drawHealthPanel(open); });
    panel(s, calls, s.weaponsMenuOpen, [&](bool& open) { calls.drawArsenal(open); });
    if (!s.pauseOpen) panel(s, calls, s.environmentOpen, [&](bool& open) { calls.drawEnvironmentPanel(open); });
}

void pauseMenu(ShellState& s, OverlayCalls& calls) {
    bool changed = false;
    const int code = calls.drawPauseMenu(changed);
    if (changed) calls.applyAndSaveSettings();
    const PauseOutcome o = pauseOutcome(code, s.testRun, calls.godMode(), true);
    if (o.closePause) s.pauseOpen = false;
    if (o.captureMouse) calls.setMouseCaptured(true);
    if (o.openEnvironment) s.environmentOpen = true;
    if (o.backToMenu) calls.backToMenu();
    if (o.quit) calls.quit();
    if (o.photoMode) calls.enterPhotoMode();
}

void mapEditorBranch(ShellState& s, OverlayCalls& calls) {
    int action = 0;
    s.freeCamUiHovered = calls.drawMapEditorUi(action);
    // F5 in one of the editor's text fields types; elsewhere it plays the map.
    if (calls.f5Pressed() && !calls.wantTextInput()) action = 1;
    if ((action == 1 || action == 2) && calls.mapEditorUnsaved()) calls.saveEditedMap();
    if (action == 3) calls.writeWorkshopPreview();
    if (action == 1) {
        calls.startMapTestPlay();
        s.mapTestPlay = true;
    }
    if (action == 2) calls.backToMenu();
}

void playBranch(ShellState& s, OverlayCalls& calls, float dt) {
    stepControlsCard(s, calls, dt);
    const bool sidePanel = s.spawnMenuOpen || s.weaponsMenuOpen || s.healthMenuOpen || s.environmentOpen;
    if (!sidePanel && !calls.hudHidden()) calls.drawPlayHud();
    if (s.mapTestPlay && s.screen == kScreenGame) {
        calls.drawTestPlayBanner();
        if (calls.f5Pressed()) {
            s.mapTestPlay = false;
            calls.openMapEditor();
            s.pauseOpen = false;
            calls.setMouseCaptured(false);
        }
    }
    HintCardFlags flags;
    flags.spawnMenuOpen = s.spawnMenuOpen;
    flags.weaponMenuOpen = s.weaponsMenuOpen;
    flags.healthPanelOpen = s.healthMenuOpen;
    flags.environmentOpen = s.environmentOpen;
    flags.suppressed =
        s.controlsShown || s.pauseOpen || calls.photoActive() || calls.touchTest() || s.screen != kScreenGame;
    flags.testRun = s.testRun;
    if (calls.drawHintCards(flags)) calls.saveSettings();
    if (s.controlsShown) calls.drawControlsCard(s.controlsTimer);

    // The results want the cursor; a new run takes it back.
    const bool over = calls.gameOver() && !s.testRun;
    if (over && calls.mouseCaptured()) calls.setMouseCaptured(false);
    if (!over && s.gameOverLatch) calls.setMouseCaptured(true);
    s.gameOverLatch = over;
    if (calls.takeMenuRequest()) {
        s.gameOverLatch = false;
        calls.backToMenu();
    }
    if (calls.touchTest()) calls.runTouchControlsTest();
}

void oneOfBranch(ShellState& s, OverlayCalls& calls, float dt) {
    if (calls.replayViewerOpen()) {
        const int result = calls.drawReplayViewer();
        if (result == 1) calls.closeReplayViewer();
        if (result == 2) calls.switchReplayCamera();
    } else if (calls.photoActive()) {
        if (calls.photoPanelShown() && calls.drawPhotoPanel()) calls.leavePhotoMode();
        calls.drawPhotoToast();
    } else if (calls.droneMissionActive()) {
        calls.drawDroneHud();
        if (calls.takeMenuRequest()) calls.backToMenu();
    } else if (calls.mapEditorOpen()) {
        mapEditorBranch(s, calls);
    } else if (calls.godMode()) {
        // A full-screen panel (the spawn menu) covers the god HUD instead of
        // sharing the screen with it, and keeps the mouse for its own buttons.
        const bool panel = s.spawnMenuOpen || s.weaponsMenuOpen || s.shopOpen;
        s.freeCamUiHovered = panel || calls.drawGodHud();
    } else {
        playBranch(s, calls, dt);
    }
}

}  // namespace

void stepControlsCard(ShellState& s, OverlayCalls& calls, float dt) {
    if (!s.controlsShown && !calls.controlsSeen() && !s.testRun && s.screen == kScreenGame && !s.pauseOpen &&
        !calls.godMode()) {
        s.controlsShown = true;
        s.controlsTimer = 0.0f;
        calls.setMouseCaptured(false);
    }
    if (!s.controlsShown) return;
    s.controlsTimer += dt;
    if (s.controlsTimer > kControlsCardMinTime && calls.cardKeyOrClick()) {
        s.controlsShown = false;
        calls.markControlsSeen();
        // The key that closes the card may be a panel's own (the card lists the
        // spawn menu's): a panel open now keeps the cursor for its buttons.
        if (!panelOpen(s)) calls.setMouseCaptured(true);
    }
}

void runOverlayPass(ShellState& s, OverlayCalls& calls, float dt) {
    shopClosing(s, calls);
    sidePanels(s, calls);
    if (s.pauseOpen) {
        pauseMenu(s, calls);
    } else {
        oneOfBranch(s, calls, dt);
    }
    if (!calls.replayViewerOpen() && s.screen == kScreenGame) calls.drawRecordingIndicator();
    if (s.fadeAlpha > 0.0f) {
        calls.drawFade(std::min(s.fadeAlpha, 1.0f));
        s.fadeAlpha -= 1.4f * dt;
    }
}
