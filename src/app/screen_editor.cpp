// The voxel-editor screen: the editor's update, render and UI, and the two
// requests its UI can make (test the model in the game, go back).
#include "app/app_state.h"

#include <GLFW/glfw3.h>

#include "app/editor_requests.h"
#include "app/mouse_capture.h"
#include "app/scripts/challenge_scripts.h"
#include "editors/voxel/VoxelEditor.h"
#include "imgui.h"
#include "render/Renderer.h"
#include "world/World.h"

// Carries out what the editor's UI asked for. Back alone returns to the menu if the editor was
// opened from there, otherwise to the game; a test always ends on the game screen with the model
// spawned.
void carryEditorRequests(ShellState& s, bool test, bool back, const EditorRequestActions& a) {
    if (test && s.editorFromMenu) {
        // Cleared before the back check below, so a test and a back in the same frame go to the
        // game and not to the menu. The sandbox has to start first, since the model is placed in
        // its world.
        s.editorFromMenu = false;
        a.startSandbox();
    }
    if (test) {
        // The origin is what spawnModel gets if placementPoint writes nothing.
        glm::vec3 point(0.0f);
        a.placementPoint(point);
        a.spawnModel(point);
    }
    if (back && s.editorFromMenu) {
        s.editorFromMenu = false;
        a.backToMenu();
    } else if (test || back) {
        s.screen = kScreenGame;
        a.captureMouse(!s.testRun);
    }
}

// Runs one editor frame: input, update, drawing, then the UI, which sets test and back. The input
// is a copy, so the wheel filled in here does not reach the caller; it must be read before the
// accumulators are zeroed.
void editorFrame(VoxelEditor& editor, MouseState& mouse, VoxelEditorInput in, int width, int height, float dt,
                 const std::function<void(int, int)>& render, bool* test, bool* back) {
    // Motion made here never reaches the game screen.
    in.wheel = mouse.scrollDelta;
    mouse.mouseDeltaX = mouse.mouseDeltaY = 0.0;
    mouse.scrollDelta = 0.0f;
    editor.update(in, dt);
    // A minimised window has a framebuffer of size zero. The update has run, but nothing is drawn,
    // a pending F5 request is dropped, and test and back keep the caller's values.
    if (width < 1 || height < 1) {
        editor.f5Request = false;
        return;
    }
    // An empty function skips only the model's drawing; the UI still runs.
    if (render) render(width, height);
    editor.drawUi(test, back);
}

namespace {

// The editor's devices of this frame, through the shell's key latch and mouse state.
VoxelEditorInput readEditorInput(App& app) {
    VoxelEditorInput in;
    GLFWwindow* w = app.window;
    double cx = 0.0, cy = 0.0;
    glfwGetCursorPos(w, &cx, &cy);
    bool leftDown = isBindingDown(w, kMouseButtonBase + GLFW_MOUSE_BUTTON_LEFT);
    const bool injected = app.shell.testRun && app.injectedMouse.active;
    if (injected) {
        cx = app.injectedMouse.x;
        cy = app.injectedMouse.y;
        leftDown = app.injectedMouse.down;
    }
    // Set from the cursor on the first call only, so the first motion is 0 and not a jump from the
    // corner.
    static double lastX = cx, lastY = cy;  // the cursor of the previous editor frame
    in.cursorX = float(cx);
    in.cursorY = float(cy);
    in.mouseDx = float(cx - lastX);
    in.mouseDy = float(cy - lastY);
    lastX = cx;
    lastY = cy;
    glfwGetWindowSize(w, &in.windowWidth, &in.windowHeight);
    const bool leftPressed = mouseButtonPressed(app.latch, w, GLFW_MOUSE_BUTTON_LEFT);
    static bool lastInjectedDown = false;  // a test's mouse has no latch of its own
    in.leftDown = leftDown;
    // A press is the change from up to down: an injected button held for three frames counts as
    // pressed in the first alone.
    in.leftPressed = injected ? leftDown && !lastInjectedDown : leftPressed;
    // Falls back to false when nothing is injected, so the next injected button down counts as a
    // new press.
    lastInjectedDown = injected && leftDown;
    in.rightDown = isBindingDown(w, kMouseButtonBase + GLFW_MOUSE_BUTTON_RIGHT);
    in.middleDown = isBindingDown(w, kMouseButtonBase + GLFW_MOUSE_BUTTON_MIDDLE);
    const ImGuiIO& io = ImGui::GetIO();
    in.uiWantsMouse = io.WantCaptureMouse;
    in.uiWantsKeyboard = io.WantCaptureKeyboard;
    in.ctrl = isBindingDown(w, GLFW_KEY_LEFT_CONTROL) || isBindingDown(w, GLFW_KEY_RIGHT_CONTROL);
    in.z = keyPressed(app.latch, w, GLFW_KEY_Z);
    in.y = keyPressed(app.latch, w, GLFW_KEY_Y);
    in.m = keyPressed(app.latch, w, GLFW_KEY_M);
    in.f5 = keyPressed(app.latch, w, GLFW_KEY_F5);
    // GLFW numbers the digit keys in sequence, so digit[0] is key 1 and digit[3] is key 4.
    for (int i = 0; i < 4; ++i) in.digit[size_t(i)] = keyPressed(app.latch, w, GLFW_KEY_1 + i);
    return in;
}

}  // namespace

void editorScreen(App& app, const FrameTime& t) {
    const float dt = t.dt;
    // Motion made here never reaches the game screen.
    VoxelEditor& editor = *app.editor;
    int w = 0, h = 0;
    // This size is in pixels, for drawing; the input carries the window size, which can differ on
    // scaled displays and goes with the cursor position.
    glfwGetFramebufferSize(app.window, &w, &h);
    bool test = false, back = false;
    editorFrame(editor, mouseState(), readEditorInput(app), w, h, dt,
                [&app, &editor](int width, int height) { editor.render(*app.renderer, width, height); }, &test, &back);
    if (app.commandLine.scripts.has(ScriptFlagId("--editortest")) && w > 0 && h > 0)
        editorTestEditorFrame(editor, app.shell.capturePath, app.shell.outDir, t.now, dt, test);
    if (app.shell.testRun) {
        ScenarioFrameContext frame = scenarioFrame(app, t);
        if (app.scenarios->runEditorScreen(frame)) glfwSetWindowShouldClose(app.window, GLFW_TRUE);
    }

    // The actions hold references to locals and parameters of this call, which is enough because
    // carryEditorRequests runs them before it returns.
    EditorRequestActions a;
    a.startSandbox = [&app] { startMode(app, 2, false); };
    a.placementPoint = [&app](glm::vec3& p) { app.world->findPlacementPoint(8.0f, p); };
    a.spawnModel = [&app, &editor](const glm::vec3& p) { app.world->spawnVoxelModel(editor.model(), p); };
    a.backToMenu = [&app] { backToMenu(app, false); };
    a.captureMouse = [&app](bool on) { setMouseCaptured(app.window, on); };
    carryEditorRequests(app.shell, test, back, a);

    frameEnd(app, false, false, false, dt, w, h);
}
