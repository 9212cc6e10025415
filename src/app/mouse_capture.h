// Mouse capture for looking around, and the cursor-motion and wheel
// accumulators the window callbacks fill inside the event poll.
//
// The game screen reads mouseDeltaX, mouseDeltaY and scrollDelta once a frame
// (the motion only while mouseCaptured) and sets all three back to 0; the
// other screens only zero them.
#pragma once

struct GLFWwindow;

struct MouseState {
    bool mouseCaptured = true;
    bool firstMotion = true;  // the next cursor event only sets the last position
    double lastX = 0.0;
    double lastY = 0.0;
    double mouseDeltaX = 0.0;  // pixels moved while captured
    double mouseDeltaY = 0.0;
    float scrollDelta = 0.0f;  // vertical wheel, captured or not
};

// The process-wide mouse state the callbacks write.
MouseState& mouseState();

// Capture (cursor hidden, raw motion where supported) or release the mouse.
void setMouseCaptured(GLFWwindow* window, bool on);

// Window callbacks, installed at start-up with glfwSetCursorPosCallback and
// glfwSetScrollCallback.
void onCursorPos(GLFWwindow* window, double x, double y);
void onScroll(GLFWwindow* window, double dx, double dy);
// Installed with glfwSetMouseButtonCallback: notes a press for the frame
// (`noteInputPress`), so a click let go before the frame looks still counts.
void onMouseButton(GLFWwindow* window, int button, int action, int mods);

// The accumulation rules on a given state, without a window.
void accumulateCursor(MouseState& mouse, double x, double y);
void accumulateScroll(MouseState& mouse, double dy);
void setCaptureFlags(MouseState& mouse, bool on);
