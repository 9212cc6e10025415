// Replay viewer and photo mode cameras. See free_cameras.h.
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
#include "ui/hud/HudState.h"

namespace {

constexpr float kLookRate = 0.0022f;  // radians per pixel
constexpr float kPlayingStep = 5.0f;  // s per arrow press while playing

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
    c.up = glfwGetKey(app.window, GLFW_KEY_E) == GLFW_PRESS;
    c.down = glfwGetKey(app.window, GLFW_KEY_Q) == GLFW_PRESS;
    return c;
}

// Right button held over the world looks around; the mouse is captured only for it.
bool lookWithRightButton(App& app) {
    const bool look = glfwGetMouseButton(app.window, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS &&
                      !ImGui::GetIO().WantCaptureMouse;
    if (look != mouseState().mouseCaptured) setMouseCaptured(app.window, look);
    return look;
}

void replayViewerCamera(App& app, float dt) {
    Replay& replay = *app.replay;
    const bool looking = lookWithRightButton(app);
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
    replay.advance(dt);

    int W = 0, H = 0;
    glfwGetFramebufferSize(app.window, &W, &H);
    const CameraView view = replay.camera(std::max(W, 1), std::max(H, 1));
    const glm::vec3 forward = -glm::vec3(view.view[0][2], view.view[1][2], view.view[2][2]);
    app.audio->setListener(view.eye, forward);
}

void photoModeCamera(App& app, float dt) {
    PhotoMode& photo = *app.photoMode;
    const bool looking = lookWithRightButton(app);
    flyFreeCamera(photo.position, photo.yaw, photo.pitch, photo.fov, readFlyControls(app, looking), dt);
    if (!ImGui::GetIO().WantCaptureKeyboard) {
        const bool hide = keyPressed(app.latch, app.window, GLFW_KEY_H);
        const bool f12 = keyPressed(app.latch, app.window, GLFW_KEY_F12);
        const bool space = keyPressed(app.latch, app.window, GLFW_KEY_SPACE);
        applyPhotoKeys(photo, hide, f12, space);
    }
    // The tick points the World's fixed camera along the photo camera.
}

}  // namespace

void flyFreeCamera(glm::vec3& position, float& yaw, float& pitch, float& fovDegrees, const FlyControls& c, float dt) {
    if (c.looking) {
        yaw -= c.lookDx * kLookRate;
        pitch = std::clamp(pitch - c.lookDy * kLookRate, -1.55f, 1.55f);
    }
    if (!c.uiWantsMouse && c.wheel != 0.0f) fovDegrees = std::clamp(fovDegrees - 3.0f * c.wheel, 12.0f, 110.0f);
    if (c.uiWantsKeyboard) return;

    const glm::vec3 forward = directionFromAngles(yaw, pitch);
    const glm::vec3 right = glm::normalize(glm::cross(forward, glm::vec3(0.0f, 1.0f, 0.0f)));
    const float d = dt * (c.fast ? 10.0f : 3.0f);
    if (c.forward) position += forward * d;
    if (c.back) position -= forward * d;
    if (c.right) position += right * d;
    if (c.left) position -= right * d;
    if (c.up) position.y += d;
    if (c.down) position.y -= d;
}

void applyReplayViewerKeys(Replay& replay, bool& panelHidden, const ReplayViewerKeys& keys) {
    if (keys.camera) {
        if (!replay.freeCamera) replay.grabCamera();
        replay.freeCamera = !replay.freeCamera;
    }
    if (keys.hide) panelHidden = !panelHidden;
    if (keys.play) {
        if (!replay.playing && replay.time >= replay.duration() - 0.01f) replay.seek(0.0f);
        replay.playing = !replay.playing;
    }
    const float step = replay.playing ? kPlayingStep : Replay::kCaptureInterval;
    if (keys.back) replay.seek(replay.time - step);
    if (keys.ahead) replay.seek(replay.time + step);
    if (keys.home) replay.seek(0.0f);
}

void applyPhotoKeys(PhotoMode& photo, bool hide, bool f12, bool space) {
    if (hide) photo.panelShown = !photo.panelShown;
    if (f12 || space) photo.shotRequested = true;
}

void updateFreeCameras(App& app, float dt) {
    if (app.replay->isViewerOpen()) {
        replayViewerCamera(app, dt);
    } else if (app.photoMode->active) {
        photoModeCamera(app, dt);
    }
}
