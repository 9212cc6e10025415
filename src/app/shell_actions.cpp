// The shell's six screen transitions: photo mode, the replay viewer, back to
// the menu and starting a mode. Each closes its set of panels, stops the
// World's looping sounds where it must and sets the cursor, wherever it is
// called from (menu, game screen, editor, scripts).
#include "app/app_state.h"

#include <GLFW/glfw3.h>

#include "app/mouse_capture.h"
#include "audio/Audio.h"
#include "editors/MapEditorUi.h"
#include "replay/Replay.h"
#include "ui/hud/HudState.h"
#include "ui/menus/MenuState.h"
#include "world/World.h"

// ---------------------------------------------------------------------------
// Photo mode and the replay viewer
// ---------------------------------------------------------------------------
void enterPhotoMode(App& app) {
    PhotoMode& photo = *app.photoMode;
    photo.active = true;
    photo.position = app.world->cameraEye();
    photo.yaw = app.world->yaw();
    photo.pitch = app.world->pitch();
    ShellState& s = app.shell;
    s.environmentOpen = s.weaponsMenuOpen = s.spawnMenuOpen = s.pauseOpen = false;
    app.world->stopLoopingSounds();
    setMouseCaptured(app.window, false);
}

void leavePhotoMode(App& app) {
    app.photoMode->active = false;
    app.world->setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    app.world->options.fov = 40.0f;
    setMouseCaptured(app.window, !app.shell.testRun);
}

void openReplayViewer(App& app) {
    app.replay->openViewer();
    ShellState& s = app.shell;
    s.replayUiHidden = false;
    s.shopOpen = s.healthMenuOpen = s.environmentOpen = s.weaponsMenuOpen = s.spawnMenuOpen = false;
    app.world->stopLoopingSounds();
    setMouseCaptured(app.window, false);
}

void closeReplayViewer(App& app) {
    app.replay->close();
    setMouseCaptured(app.window, !app.shell.testRun);
}

// ---------------------------------------------------------------------------
// Menu and game
// ---------------------------------------------------------------------------
void backToMenu(App& app, bool firstTime) {
    app.replay->reset();
    ShellState& s = app.shell;
    s.mapTestPlay = false;
    saveEditedMapIfChanged(*app.world);
    app.world->saveStats();
    app.world->loadMenuScene();
    s.screen = kScreenMenu;
    s.environmentOpen = s.weaponsMenuOpen = s.spawnMenuOpen = s.pauseOpen = false;
    app.menu->resetToTitle(firstTime);
    app.audio->loop(Sfx::menu_music, true);
    app.world->stopLoopingSounds();
    setMouseCaptured(app.window, false);
}

void startMode(App& app, int mapKind, bool waves) {
    app.replay->reset();
    app.audio->loop(Sfx::menu_music, false);
    app.world->newGame(mapKind, waves);
    ShellState& s = app.shell;
    s.screen = kScreenGame;
    s.pauseOpen = false;
    s.fadeAlpha = 1.0f;
    // A test run's frames are counted by its scripts: it starts drawing at once.
    s.loadingFrame = !s.testRun;
    setMouseCaptured(app.window, !s.testRun);
}
