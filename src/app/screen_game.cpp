// The game screen: the frame's input (Escape chain, panel keys, PlayerInput),
// the scripts of a test run, the World's tick, its picture through the
// post-processing stage at the user's render scale, the replay recorder, the
// high-resolution still a script asked for, the photo the player asked for,
// the body-damage overlay, the overlay pass (game_overlays.cpp) and the frame
// end.
#include "app/app_state.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/free_cameras.h"
#include "app/game_frame.h"
#include "app/game_input.h"
#include "app/game_overlays.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "app/mouse_capture.h"
#include "app/shell_world_rows.h"
#include "app/touch_mode.h"
#include "audio/Audio.h"
#include "editors/MapEditorUi.h"
#include "editors/voxel/VoxelEditor.h"
#include "imgui.h"
#include "render/FrameMath.h"
#include "render/ImageFiles.h"
#include "render/PostFX.h"
#include "render/Renderer.h"
#include "render/gl.h"
#include "replay/Replay.h"
#include "ui/hud/HudState.h"
#include "ui/menus/ArsenalScreen.h"
#include "ui/menus/MenuState.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------
GameKeys readGameKeys(App& app) {
    GameKeys keys;
    keys.escape = keyPressed(app.latch, app.window, GLFW_KEY_ESCAPE);
    for (int i = 0; i < 9; ++i) keys.digits[size_t(i)] = keyPressed(app.latch, app.window, GLFW_KEY_1 + i);
    keys.enter = keyPressed(app.latch, app.window, GLFW_KEY_ENTER);
    keys.leftClick = mouseButtonPressed(app.latch, app.window, 0);
    keys.rightClick = mouseButtonPressed(app.latch, app.window, 1);
    keys.f5 = keyPressed(app.latch, app.window, GLFW_KEY_F5);
    return keys;
}

GameInputWorld askWorld(App& app) {
    const World& w = *app.world;
    GameInputWorld q;
    q.mapEditorOpen = w.isMapEditorOpen();
    q.godMode = w.isGodMode();
    q.droneMissionActive = w.isDroneMissionActive();
    q.gameOver = w.isGameOver();
    q.canOpenShop = w.canOpenShop();
    q.healthModelActive = w.healthModelActive();
    q.playerDeadOrGodMode = w.playerDeadOrGodMode();
    q.raidRunning = w.isRaidRunning();
    q.canAimWeapon = w.canAimWeapon();
    q.replaysAllowed = w.replaysAllowed();
    q.photoModeActive = app.photoMode->active;
    q.uiWantsMouse = ImGui::GetIO().WantCaptureMouse;
    q.wantTextInput = ImGui::GetIO().WantTextInput;
    q.screens = kBuiltScreens;
    return q;
}

GameInputActions shellActions(App& app) {
    GameInputActions a;
    Replay& replay = *app.replay;
    a.replayViewerOpen = [&replay] { return replay.isViewerOpen(); };
    a.replayRecording = [&replay] { return replay.isRecording(); };
    a.replayHasRecording = [&replay] { return replay.hasRecording(); };
    a.replayFull = [&replay] { return replay.isFull(); };
    a.closeReplayViewer = [&app] { closeReplayViewer(app); };
    a.openReplayViewer = [&app] { openReplayViewer(app); };
    a.startReplay = [&app] {
        app.replay->start(app.audio.get());
        app.audio->play(Sfx::ui_click, std::nullopt, 1.0f, 0.0f, 1.0f);
    };
    a.stopReplay = [&replay] { replay.stopRecording(); };
    a.enterPhotoMode = [&app] { enterPhotoMode(app); };
    a.leavePhotoMode = [&app] { leavePhotoMode(app); };
    a.mapEditorCancelSelection = [] { return closeMapEditorPanel(); };  // an open panel closes first
    a.resetMenuToTop = [&app] { app.menu->resetToTop(); };
    a.stopLoopingSounds = [&app] { app.world->stopLoopingSounds(); };
    a.refreshEditorFiles = [&app] { app.editor->refreshFiles(); };
    a.openHealthPanel = [&app] { app.healthPanel->open(*app.world); };
    a.mouseCaptured = [] { return mouseState().mouseCaptured; };
    a.setMouseCaptured = [&app](bool on) { setMouseCaptured(app.window, on); };
    a.showToast = [](const std::string& text, float seconds) { showToast(text, seconds); };
    a.replayKeyName = [] { return bindingName(liveBindings(), Action::Replay); };
    return a;
}

PlayerInput gameScreenInput(App& app) {
    ShellState& s = app.shell;
    const GameKeys keys = readGameKeys(app);
    s.frameLeftClick = keys.leftClick;
    s.frameRightClick = keys.rightClick;
    s.frameF5 = keys.f5;
    GameInputWorld world = askWorld(app);
    const GameInputActions act = shellActions(app);

    escapeChain(s, keys, world, act);
    updateActions(app.actions, app.window);
    // While a map is tried, F5 takes the player back to the editor and nothing else.
    if (s.mapTestPlay && keys.f5) consumeKey(app.actions, GLFW_KEY_F5);
    world.photoModeActive = app.photoMode->active;
    replayAndPanelKeys(s, app.actions, world, act);
    captureClick(s, keys, world, act);

    MouseState& mouse = mouseState();
    s.frameDx = float(mouse.mouseDeltaX);
    s.frameDy = float(mouse.mouseDeltaY);
    s.frameWheel = mouse.scrollDelta;
    mouse.mouseDeltaX = mouse.mouseDeltaY = 0.0;
    mouse.scrollDelta = 0.0f;
    return buildPlayerInput(app.actions, keys, world, mouse.mouseCaptured, s.clickCaptured, s.frameDx, s.frameDy,
                            s.frameWheel);
}

// ---------------------------------------------------------------------------
// Tick, picture and stills
// ---------------------------------------------------------------------------
void tickWorld(App& app, float dt, const PlayerInput& input) {
    ShellState& s = app.shell;
    PhotoMode& photo = *app.photoMode;
    if (photo.active && !s.replayViewerOpen) {
        const glm::vec3 forward = directionFromAngles(photo.yaw, photo.pitch);
        app.world->setFixedCamera(true, photo.position, photo.position + forward);
        app.world->options.fov = photo.fov;
    }
    const TickChoice tick = chooseTick(s.replayViewerOpen, photo.active, photo.timeSpeed, s.pauseOpen, s.controlsShown, dt);
    if (tick.kind == TickKind::Photo) app.world->update(tick.dt, PlayerInput{});
    if (tick.kind != TickKind::Normal) return;
    app.world->setHealthMenuOpen(s.healthMenuOpen);
    app.world->setShopOpen(s.shopOpen);
    app.world->update(tick.dt, input);
}

// Photo mode's own look replaces the grade's; injuries never show in a photo.
void applyPhotoLook(const PhotoMode& photo, FrameView& view) {
    if (!photo.active) return;
    view.filter = photo.filter;
    view.exposure *= photo.exposure;
    view.contrast *= photo.contrast;
    view.saturation *= photo.saturation;
    view.vignette = photo.vignette;
    view.grain = photo.grain;
    view.hurt = 0.0f;
    view.lowHealth = 0.0f;
}

void renderStill(App& app, const PostFXOptions& options, int W, int H) {
    ShellState& s = app.shell;
    PostFXOptions still = options;
    still.fxaa = true;
    app.postfx->begin(*app.renderer, s.stillWidth, s.stillHeight);
    app.world->render(*app.renderer, s.stillWidth, s.stillHeight);
    FrameView view = app.world->frameView();
    applyPhotoLook(*app.photoMode, view);
    app.postfx->end(*app.renderer, view, still, W, H);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    const bool ok = app.postfx->readFrame(pixels, width, height) && savePng(s.stillPath, width, height, pixels);
    std::printf("alta: %s %dx%d %s\n", s.stillPath.c_str(), width, height, ok ? "ok" : "FALLO");
    s.stillPath.clear();
}

void renderPicture(App& app, const PostFXOptions& options, const FrameView& view, int W, int H) {
    ShellState& s = app.shell;
    Renderer& renderer = *app.renderer;
    PostFX& postfx = *app.postfx;
    if (s.replayViewerOpen) {
        postfx.begin(renderer, W, H);
        app.replay->render(renderer, W, H);
        postfx.end(renderer, app.replay->frameView(W, H), options, 0, 0);
        return;
    }
    const bool photo = app.photoMode->active;
    const PictureSize size = choosePictureSize(W, H, app.settings.renderScale, postfx.isEnabled(), app.settings.postfx, photo);
    if (size.post) postfx.begin(renderer, size.width, size.height);
    const bool recording = app.replay->isRecording();
    if (recording) app.replay->beginCapture(renderer);
    app.world->render(renderer, size.width, size.height);
    if (recording) app.replay->storeFrame(renderer, view);
    // A reduced render scale still goes through the stage to reach the window.
    if (size.post) postfx.end(renderer, view, size.neutral ? PostFXOptions{false, false, false, 0.4f} : options, W, H);
    // The crosshair and the rest of the player's view marks belong to play: not
    // over the pause menu and the character shown in it, not in god mode (its
    // own pointer aims) and never in a photo.
    if (!s.pauseOpen && !photo && !app.world->isGodMode()) app.world->drawScreenOverlay(renderer, W, H);
}

// A frame the recording replay captures but a fixed-step test run does not draw:
// the World's draws are walked and stored for the replay as in a drawn frame,
// the listed draws (terrain, objects, instanced sets) booked without being drawn
// and the rest (sky, water, particles, their clears) discarded before
// rasterising, so the window keeps the last drawn frame's pixels and depth, as in
// any undrawn frame. The one clear the renderer remembers having made, the
// shadow map's emptying, is made first for real.
void recordUndrawnFrame(App& app, int W, int H) {
    Renderer& renderer = *app.renderer;
    const PictureSize size = choosePictureSize(W, H, app.settings.renderScale, app.postfx->isEnabled(),
                                               app.settings.postfx, app.photoMode->active);
    FrameView view = app.world->frameView();
    applyPhotoLook(*app.photoMode, view);
    renderer.skipShadowPass();
    app.replay->beginCapture(renderer);
    if (renderer.capture != nullptr) renderer.capture->recordOnly = true;
    glEnable(GL_RASTERIZER_DISCARD);
    app.world->render(renderer, size.width, size.height);
    glDisable(GL_RASTERIZER_DISCARD);
    app.replay->storeFrame(renderer, view);
}

void takePhoto(App& app, int W, int H) {
    PhotoMode& photo = *app.photoMode;
    if (!photo.shotRequested) return;
    photo.shotRequested = false;
    const std::string path = photoPath("screenshots");
    const bool ok = saveWindowPng(path, W, H);
    photo.toastText = ok ? "Foto guardada: " + path : "No se pudo guardar la foto";
    photo.toastTime = 3.0f;
    photo.flash = 1.0f;
    app.audio->play(Sfx::ui_click, std::nullopt, 1.0f, 0.0f, 1.0f);
}

// The loading line on black, presented before the first picture of a run. The
// World is neither moved nor drawn, and the keys of this frame wait for the next.
void loadingFrame(App& app, const FrameTime& t) {
    int W = 0, H = 0;
    glfwGetFramebufferSize(app.window, &W, &H);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, std::max(W, 1), std::max(H, 1));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const ImGuiIO& io = ImGui::GetIO();
    ImFont* font = app.menu ? app.menu->headingFont : nullptr;
    if (font == nullptr) font = ImGui::GetFont();
    const float size = font->FontSize * std::max(0.5f, io.DisplaySize.y / 900.0f);
    const char* text = tr("Cargando...");
    const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, text);
    ImGui::GetForegroundDrawList()->AddText(
        font, size, ImVec2(0.5f * (io.DisplaySize.x - extent.x), 0.5f * (io.DisplaySize.y - extent.y)),
        IM_COL32(220, 210, 210, 255), text);
    app.shell.drawn = true;
    frameEnd(app, false, true, true, t.dt, W, H);
}

}  // namespace

void gameScreen(App& app, const FrameTime& t) {
    if (app.shell.loadingFrame) {
        app.shell.loadingFrame = false;
        loadingFrame(app, t);
        return;
    }
    const float dt = t.dt;
    PlayerInput input = gameScreenInput(app);
    // Touch mode: the controls alone make the player's input.
    if (app.commandLine.scripts.has(ScriptFlagId("--touchtest"))) {
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        touchModeFrame(touchModeRun(), size.x, size.y, t.now, dt, touchFacts(*app.world), input);
    }
    app.scriptGodInput.reset();  // a script that drives a free camera fills it again
    if (app.shell.testRun) {
        ScenarioFrameContext frame = scenarioFrame(app, t);
        frame.scenario.input = &input;
        if (app.scenarios->runGameScreen(frame)) glfwSetWindowShouldClose(app.window, GLFW_TRUE);
    }
    updateFreeCameras(app, dt, input);
    tickWorld(app, dt, input);

    int W = 0, H = 0;
    glfwGetFramebufferSize(app.window, &W, &H);
    // The recording's clock takes every shown frame's time, drawn or not; a test
    // run records the frames it captures without drawing them (recordUndrawnFrame).
    ShellState& shell = app.shell;
    if (W > 0 && H > 0 && !shell.replayViewerOpen && app.replay->isRecording()) {
        const bool still = shell.pauseOpen || app.photoMode->active || shell.controlsShown;
        app.replay->passTime(still ? 0.0f : dt);
    }
    if (W > 0 && H > 0 && decideFrameDrawn(app)) {
        ShellState& s = app.shell;
        PostFXOptions options;
        options.bloom = app.settings.bloom;
        options.ssao = app.settings.ssao;
        options.fxaa = app.settings.fxaa;
        options.bloomStrength = 0.4f;
        FrameView view = app.world->frameView();
        applyPhotoLook(*app.photoMode, view);
        if (!s.stillPath.empty()) renderStill(app, options, W, H);
        renderPicture(app, options, view, W, H);
        takePhoto(app, W, H);
        if (!s.pauseOpen && !app.photoMode->active && !app.world->isGodMode() && !s.replayViewerOpen &&
            !hudHidden(*app.world))
            app.world->drawBodyDamage(*app.renderer, W, H);
    } else if (W > 0 && H > 0 && app.replay->captureDue()) {
        recordUndrawnFrame(app, W, H);
    }
    drawGameOverlays(app, t);
    frameEnd(app, true, true, true, dt, W, H);
}
