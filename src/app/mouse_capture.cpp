// Mouse capture and the motion and wheel accumulators.
#include "app/mouse_capture.h"

#include <GLFW/glfw3.h>

#include "app/input_actions.h"

MouseState& mouseState() {
    static MouseState state;
    return state;
}

void setCaptureFlags(MouseState& mouse, bool on) {
    mouse.mouseCaptured = on;
    // The jump of the cursor when GLFW hides or shows it is not motion.
    mouse.firstMotion = true;
}

void setMouseCaptured(GLFWwindow* window, bool on) {
    // Flags first: any cursor event the mode change causes is the first motion.
    setCaptureFlags(mouseState(), on);
    if (window == nullptr) return;
    glfwSetInputMode(window, GLFW_CURSOR, on ? GLFW_CURSOR_DISABLED : GLFW_CURSOR_NORMAL);
    // Raw motion stays on after a release: it only matters while captured.
    if (on && glfwRawMouseMotionSupported()) glfwSetInputMode(window, GLFW_RAW_MOUSE_MOTION, GLFW_TRUE);
}

void accumulateCursor(MouseState& mouse, double x, double y) {
    if (mouse.firstMotion) {
        mouse.lastX = x;
        mouse.lastY = y;
        mouse.firstMotion = false;
    }
    if (mouse.mouseCaptured) {
        mouse.mouseDeltaX += x - mouse.lastX;
        mouse.mouseDeltaY += y - mouse.lastY;
    }
    mouse.lastX = x;
    mouse.lastY = y;
}

void accumulateScroll(MouseState& mouse, double dy) { mouse.scrollDelta += static_cast<float>(dy); }

void onCursorPos(GLFWwindow*, double x, double y) { accumulateCursor(mouseState(), x, y); }

void onScroll(GLFWwindow*, double, double dy) { accumulateScroll(mouseState(), dy); }

void onMouseButton(GLFWwindow*, int button, int action, int) {
    if (action == GLFW_PRESS) noteInputPress(kMouseButtonBase + button);
}
