// Free cameras: the drone's and god mode's input, the replay viewer's and photo
// mode's cameras. See free_cameras.h.
#include "app/free_cameras.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/game_input.h"
#include "app/input_actions.h"
#include "app/mouse_capture.h"
#include "audio/Audio.h"
#include "render/FrameMath.h"
#include "imgui.h"
#include "replay/Replay.h"
#include "selftests/script_toolkit.h"
#include "ui/hud/HudState.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// Turns the frame's mouse and key state into camera motion or into the input record the World
// reads. updateFreeCameras makes two separate choices each frame: the drone or god mode fills a
// GodInput for the World, and the replay viewer or photo mode moves its own camera directly. Both
// may run in one frame, so god mode reads its keys through latches apart from the shell's. The
// functions with the app in hand read devices and capture the mouse; the rules after them work on
// plain values passed in.
constexpr float kLookRate = 0.0022f;  // radians per pixel
constexpr float kPlayingStep = 5.0f;  // s per arrow press while playing

// Only gathers state; flyFreeCamera decides what the interface flags block. Movement and sprint go
// through the action bindings, while up and down are fixed to E and Q.
FlyControls readFlyControls(App& app, bool looking) {
    const ShellState& s = app.shell;
    const ImGuiIO& io = ImGui::GetIO();
    FlyControls c;
    c.looking = looking;
    c.lookDx = s.frameDx;
    c.lookDy = s.frameDy;
    c.wheel = s.frameWheel;
    c.uiWantsMouse = io.WantCaptureMouse;
    c.uiWantsKeyboard = io.WantCaptureKeyboard;
    c.forward = actionDown(app.actions, Action::MoveForward);
    c.back = actionDown(app.actions, Action::MoveBack);
    c.left = actionDown(app.actions, Action::MoveLeft);
    c.right = actionDown(app.actions, Action::MoveRight);
    c.fast = actionDown(app.actions, Action::Sprint);
    c.up = isBindingDown(app.window, GLFW_KEY_E);
    c.down = isBindingDown(app.window, GLFW_KEY_Q);
    return c;
}

// Right button held over the world looks around; the mouse is captured only for it.
bool lookWithRightButton(App& app) {
    const bool look = isBindingDown(app.window, kMouseButtonBase + GLFW_MOUSE_BUTTON_RIGHT) &&
                      !ImGui::GetIO().WantCaptureMouse;
    // Capture is switched only on a change, so holding the button doesn't set it again each frame.
    if (look != mouseState().mouseCaptured) setMouseCaptured(app.window, look);
    return look;
}

void replayViewerCamera(App& app, float dt) {
    Replay& replay = *app.replay;
    const bool looking = lookWithRightButton(app);
    // Keys are left unread while the interface has the keyboard, so typing in a panel doesn't
    // drive the replay.
    if (!ImGui::GetIO().WantCaptureKeyboard) {
        ReplayViewerKeys keys;
        keys.camera = keyPressed(app.latch, app.window, GLFW_KEY_C);
        keys.hide = keyPressed(app.latch, app.window, GLFW_KEY_H);
        keys.play = keyPressed(app.latch, app.window, GLFW_KEY_SPACE);
        keys.back = keyPressed(app.latch, app.window, GLFW_KEY_LEFT);
        keys.ahead = keyPressed(app.latch, app.window, GLFW_KEY_RIGHT);
        keys.home = keyPressed(app.latch, app.window, GLFW_KEY_HOME);
        applyReplayViewerKeys(replay, app.shell.replayUiHidden, keys);
    }
    if (replay.freeCamera) {
        flyFreeCamera(replay.camPos, replay.camYaw, replay.camPitch, replay.camFov, readFlyControls(app, looking), dt);
    }
    // Runs after the keys and the free camera, so a seek or a pause made this frame is in place
    // before time moves on and the view below is taken.
    replay.advance(dt);

    int W = 0, H = 0;
    glfwGetFramebufferSize(app.window, &W, &H);
    // A minimised window has a 0 x 0 framebuffer; the size passed on is at least 1 x 1.
    const CameraView view = replay.camera(std::max(W, 1), std::max(H, 1));
    // glm stores columns first, so these three elements are the view matrix's third row. The
    // camera looks along its negative z axis, hence the minus sign.
    const glm::vec3 forward = -glm::vec3(view.view[0][2], view.view[1][2], view.view[2][2]);
    app.audio->setListener(view.eye, forward);
}

void photoModeCamera(App& app, float dt) {
    PhotoMode& photo = *app.photoMode;
    const bool looking = lookWithRightButton(app);
    flyFreeCamera(photo.position, photo.yaw, photo.pitch, photo.fov, readFlyControls(app, looking), dt);
    // Moving and zooming above have their own interface checks; only the photo keys wait for this
    // one.
    if (!ImGui::GetIO().WantCaptureKeyboard) {
        const bool hide = keyPressed(app.latch, app.window, GLFW_KEY_H);
        const bool f12 = keyPressed(app.latch, app.window, GLFW_KEY_F12);
        const bool space = keyPressed(app.latch, app.window, GLFW_KEY_SPACE);
        applyPhotoKeys(photo, hide, f12, space);
    }
    // The tick points the World's fixed camera along the photo camera.
}

// What the drone, god mode and the map editor read of this frame's devices.
FreeCamDevices readFreeCamDevices(App& app, const PlayerInput& input, bool mapEditor) {
    const ShellState& s = app.shell;
    GLFWwindow* w = app.window;
    // The same look, wheel and movement keys as the shell's own free cameras.
    const FlyControls fly = readFlyControls(app, false);
    FreeCamDevices d;
    d.lookDx = fly.lookDx;
    d.lookDy = fly.lookDy;
    d.wheel = fly.wheel;
    d.forward = fly.forward;
    d.back = fly.back;
    d.left = fly.left;
    d.right = fly.right;
    d.fast = fly.fast;
    d.up = fly.up;
    d.down = fly.down;
    d.leftDown = isBindingDown(w, kMouseButtonBase + GLFW_MOUSE_BUTTON_LEFT);
    d.leftClick = s.frameLeftClick;
    d.rightClick = s.frameRightClick;
    d.clickCaptured = s.clickCaptured;
    // Follows the jump binding and feeds the drone's space input; god mode uses the physical space
    // key below instead.
    d.jumpPressed = actionPressed(app.actions, Action::Jump);
    d.weaponSlot = input.weaponSlot;
    d.reloadPressed = input.reloadPressed;
    d.spawnSoldierPressed = input.spawnSoldierPressed;
    d.slowMotionPressed = input.slowMotionPressed;
    if (app.world->isGodMode() && !s.pauseOpen && !ImGui::GetIO().WantTextInput) {
        // Space on the god latches: the replay viewer or photo mode may read it
        // through the shell's latch in the same frame, and each would take the press.
        d.space = godKeyPressed(w, GLFW_KEY_SPACE);
        d.k = godKeyPressed(w, GLFW_KEY_K);
        d.l = godKeyPressed(w, GLFW_KEY_L);
        // Both keys are read before they are combined. With the calls joined by || a press of
        // Enter would skip the keypad's latch.
        const bool enter = godKeyPressed(w, GLFW_KEY_ENTER);
        const bool keypadEnter = godKeyPressed(w, GLFW_KEY_KP_ENTER);
        d.enter = enter || keypadEnter;
        d.o = godKeyPressed(w, GLFW_KEY_O);
        d.h = godKeyPressed(w, GLFW_KEY_H);
    }
    // Main and keypad keys add up, and plus against minus cancels. This is read even when paused
    // or typing; godModeGodInput drops it then.
    d.zoomKeys = godKeyAxis(w, GLFW_KEY_EQUAL) + godKeyAxis(w, GLFW_KEY_KP_ADD) - godKeyAxis(w, GLFW_KEY_MINUS) -
                 godKeyAxis(w, GLFW_KEY_KP_SUBTRACT);
    if (mapEditor) {
        // The editor's latches follow the keys every frame, typing or not.
        const bool z = godKeyPressed(w, GLFW_KEY_Z);
        const bool pageUp = godKeyPressed(w, GLFW_KEY_PAGE_UP);
        const bool pageDown = godKeyPressed(w, GLFW_KEY_PAGE_DOWN);
        const bool ctrl = godKeyAxis(w, GLFW_KEY_LEFT_CONTROL) > 0.0f || godKeyAxis(w, GLFW_KEY_RIGHT_CONTROL) > 0.0f;
        d.undo = z && ctrl;
        // Both pages pressed in the same frame cancel to 0.
        d.floorStep = (pageUp ? 1 : 0) - (pageDown ? 1 : 0);
    }
    return d;
}

void droneFreeCamera(App& app, const PlayerInput& input) {
    const ShellState& s = app.shell;
    const bool over = app.world->isGameOver();
    // The mouse is the drone's while the mission runs (never in test runs).
    if (!s.pauseOpen && !s.testRun && mouseState().mouseCaptured == over) setMouseCaptured(app.window, !over);
    GodInput record;
    // When this fails, the World still receives a record, one with default values, instead of
    // nothing.
    if (!s.pauseOpen && !ImGui::GetIO().WantTextInput && !over && mouseState().mouseCaptured) {
        record = droneGodInput(readFreeCamDevices(app, input, false));
    }
    // A script's record replaces the whole device record, even while paused or after game over.
    if (app.scriptGodInput) record = *app.scriptGodInput;
    app.world->setGodInput(record);
}

void godModeFreeCamera(App& app, const PlayerInput& input) {
    static glm::vec2 freeCursor(0.0f);  // kept while the mouse looks around
    ShellState& s = app.shell;
    World& world = *app.world;
    const bool typing = ImGui::GetIO().WantTextInput;
    const bool looking = godModeLooks(isBindingDown(app.window, kMouseButtonBase + GLFW_MOUSE_BUTTON_RIGHT),
                                      s.pauseOpen, s.testRun, s.freeCamUiHovered);
    // Left alone while paused and in test runs, so the pause screen's own mouse state isn't
    // overridden here.
    if (!s.pauseOpen && !s.testRun && looking != mouseState().mouseCaptured) setMouseCaptured(app.window, looking);
    if (!looking) {
        double cx = 0.0, cy = 0.0;
        int ww = 0, wh = 0;
        // Cursor and window size are both in screen coordinates, so their ratio holds on
        // high-density displays, where framebuffer pixels would not match.
        glfwGetCursorPos(app.window, &cx, &cy);
        glfwGetWindowSize(app.window, &ww, &wh);
        freeCursor = freeCursorFromWindow(cx, cy, ww, wh, freeCursor);
    }
    const bool mapEditor = world.isMapEditorOpen();
    const FreeCamDevices d = readFreeCamDevices(app, input, mapEditor);
    // Paused or typing, the record still carries the cursor, look motion and hover state, but no
    // buttons or keys.
    GodInput record = godModeGodInput(d, freeCursor, looking, !s.pauseOpen && !typing, s.freeCamUiHovered);
    // Only for an uncaptured mouse: setting the cursor mode during capture would undo it. The
    // pointer is hidden while the god camera is animated, except when paused.
    if (!mouseState().mouseCaptured) {
        const bool hide = world.isGodCameraAnimated() && !s.pauseOpen;
        glfwSetInputMode(app.window, GLFW_CURSOR, hide ? GLFW_CURSOR_HIDDEN : GLFW_CURSOR_NORMAL);
    }
    // Has to follow godModeGodInput, because it copies the record's fast flag and overrides some
    // of its fields.
    if (mapEditor) addMapEditorFields(record, d, s.pauseOpen, typing);
    if (app.scriptGodInput) record = *app.scriptGodInput;
    world.setGodInput(record);
}

}  // namespace

GodInput droneGodInput(const FreeCamDevices& d) {
    GodInput in;
    // A click that went into capturing the mouse doesn't also fire.
    in.primaryHeld = d.leftDown && !d.clickCaptured;
    in.primaryPressed = d.leftClick && !d.clickCaptured;
    in.lookDx = d.lookDx;
    in.lookDy = d.lookDy;
    in.wheel = d.wheel;
    in.slot = d.weaponSlot;
    in.reloadPressed = d.reloadPressed;
    in.spacePressed = d.jumpPressed;
    return in;
}

GodInput godModeGodInput(const FreeCamDevices& d, const glm::vec2& cursor, bool looking, bool acceptKeys,
                         bool uiHovered) {
    GodInput in;
    in.cursor = cursor;
    in.looking = looking;
    in.lookDx = d.lookDx;
    in.lookDy = d.lookDy;
    if (acceptKeys) {
        in.primaryHeld = d.leftDown;
        in.primaryPressed = d.leftClick;
        // Opposite keys held together give 0, so the drift stops instead of one side winning.
        const auto axis = [](bool plus, bool minus) { return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f); };
        in.fly = glm::vec3(axis(d.right, d.left), axis(d.up, d.down), axis(d.forward, d.back));
        in.fast = d.fast;
        in.wheel = d.wheel;
        in.slot = d.weaponSlot;
        in.reloadPressed = d.reloadPressed;
        in.spawnSoldierPressed = d.spawnSoldierPressed;
        in.slowMotionPressed = d.slowMotionPressed;
        in.spacePressed = d.space;
        in.kPressed = d.k;
        in.lPressed = d.l;
        in.enterPressed = d.enter;
        in.oPressed = d.o;
        in.hPressed = d.h;
        // The sign flips so that plus gives a negative rate: one plus key with an axis of 1 gives
        // -25.
        in.zoomRate = -25.0f * d.zoomKeys;
    }
    in.uiHovered = uiHovered;
    return in;
}

void addMapEditorFields(GodInput& in, const FreeCamDevices& d, bool paused, bool typing) {
    if (paused || typing) {
        // Overrides whatever slot the number keys chose. The editor's own fields stay at their
        // defaults in this branch.
        in.slot = -1;
    } else {
        in.undoPressed = d.undo;
        in.floorStep = d.floorStep;
        in.fastCopy = in.fast;
        in.secondaryPressed = d.rightClick;
    }
    if (typing) {
        in.slot = -1;
        in.reloadPressed = false;
        in.fly = glm::vec3(0.0f);
    }
}

bool godModeLooks(bool rightButtonDown, bool paused, bool testRun, bool uiHovered) {
    return rightButtonDown && !paused && !testRun && !uiHovered;
}

// Maps window coordinates to -1..1 with y pointing up: in a 1600 x 900 window, 400, 225 becomes
// -0.5, 0.5. A window without area keeps the previous cursor and avoids a division by zero. A
// cursor outside the window gives values beyond 1.
glm::vec2 freeCursorFromWindow(double x, double y, int width, int height, const glm::vec2& previous) {
    if (width <= 0 || height <= 0) return previous;
    return glm::vec2(float(2.0 * x / width - 1.0), float(1.0 - 2.0 * y / height));
}

void flyFreeCamera(glm::vec3& position, float& yaw, float& pitch, float& fovDegrees, const FlyControls& c, float dt) {
    if (c.looking) {
        yaw -= c.lookDx * kLookRate;
        // The limit lies just short of a quarter turn (about 1.571). Straight up or down, the
        // cross product below would be zero and couldn't be normalised.
        pitch = std::clamp(pitch - c.lookDy * kLookRate, -1.55f, 1.55f);
    }
    // Scrolling up narrows the view by 3 degrees a notch: 60 degrees and 2 notches give 54.
    if (!c.uiWantsMouse && c.wheel != 0.0f) fovDegrees = std::clamp(fovDegrees - 3.0f * c.wheel, 12.0f, 110.0f);
    // Comes after look and zoom, so those still work while a panel has the keyboard.
    if (c.uiWantsKeyboard) return;

    const glm::vec3 forward = directionFromAngles(yaw, pitch);
    const glm::vec3 right = glm::normalize(glm::cross(forward, glm::vec3(0.0f, 1.0f, 0.0f)));
    // Distance scales with the frame time, so speed doesn't depend on frame rate: 3 units a
    // second, or 10 with sprint; a fast frame of 0.02 s moves 0.2.
    const float d = dt * (c.fast ? 10.0f : 3.0f);
    if (c.forward) position += forward * d;
    if (c.back) position -= forward * d;
    if (c.right) position += right * d;
    if (c.left) position -= right * d;
    // Up and down follow the world's vertical axis whatever the pitch, unlike forward, which
    // climbs when the view is raised.
    if (c.up) position.y += d;
    if (c.down) position.y -= d;
}

void applyReplayViewerKeys(Replay& replay, bool& panelHidden, const ReplayViewerKeys& keys) {
    if (keys.camera) {
        // Called only when switching to the free camera, and before the flag changes.
        if (!replay.freeCamera) replay.grabCamera();
        replay.freeCamera = !replay.freeCamera;
    }
    if (keys.hide) panelHidden = !panelHidden;
    if (keys.play) replay.togglePlaying();
    // Chosen after the play key, so a toggle in the same frame already counts. While playing, Left
    // at 12 s seeks to 7 s; otherwise an arrow moves by one capture interval.
    const float step = replay.playing ? kPlayingStep : Replay::kCaptureInterval;
    if (keys.back) replay.seek(replay.time - step);
    if (keys.ahead) replay.seek(replay.time + step);
    if (keys.home) replay.seek(0.0f);
}

void applyPhotoKeys(PhotoMode& photo, bool hide, bool f12, bool space) {
    if (hide) photo.panelShown = !photo.panelShown;
    // Only raises the request. decideFrameDrawn reads the same flag and counts it as a picture
    // wanted.
    if (f12 || space) photo.shotRequested = true;
}

void updateFreeCameras(App& app, float dt, const PlayerInput& input) {
    // The drone mission is tested first, so it takes the input even if god mode is also on.
    if (app.world->isDroneMissionActive()) {
        droneFreeCamera(app, input);
    } else if (app.world->isGodMode()) {
        godModeFreeCamera(app, input);
    }
    if (app.replay->isViewerOpen()) {
        replayViewerCamera(app, dt);
    } else if (app.photoMode->active) {
        photoModeCamera(app, dt);
    }
}
