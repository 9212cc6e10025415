// Display modes: the desktop's video mode as it was when the program started,
// the resolutions the options screen offers, and switching the window between
// a decorated window, a borderless window covering the primary monitor and
// exclusive fullscreen.
//
// The placement rules are pure functions over DisplaySwitchState so they are
// tested without a monitor; setDisplayMode carries them out through GLFW.
#pragma once
#include <vector>

struct GLFWwindow;

// The "display" setting.
enum DisplayMode { kDisplayWindow = 0, kDisplayBorderless = 1, kDisplayFullscreen = 2 };

struct VideoModeInfo {
    int width = 0;
    int height = 0;
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int refreshRate = 0;
};

struct Resolution {
    int width = 0;
    int height = 0;
    bool operator==(const Resolution&) const = default;
};

// The primary monitor's mode, read on the first call that finds a monitor and
// kept for the run (start-up calls it before any mode change). Zeros when no
// monitor is known.
VideoModeInfo desktopMode();
// The primary monitor's resolutions of at least 800 x 600, largest first.
std::vector<Resolution> listDisplayModes();
// Called by the apply step with "display", "resW", "resH" (never in test runs).
void setDisplayMode(GLFWwindow* window, int mode, int width, int height);
// Forgets the remembered placement and last request: a newly created window
// starts with nothing applied to it yet.
void forgetDisplaySwitch();

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------
// Larger area first; equal areas: larger width first.
bool largerModeFirst(const Resolution& a, const Resolution& b);
// Modes of at least 800 x 600, sorted, repeats (other depth or refresh rate) removed.
std::vector<Resolution> filterDisplayModes(const std::vector<VideoModeInfo>& modes);

struct WindowPlacement {
    int x = 100;
    int y = 100;
    int width = 1600;
    int height = 900;
};

struct DisplayRequest {
    int mode = 0;
    int width = 0;
    int height = 0;
    bool operator==(const DisplayRequest&) const = default;
};

// Kept for the run: where the window was before it left window mode, and the
// request applied last.
struct DisplaySwitchState {
    WindowPlacement placement;
    DisplayRequest last;
};

// What the switch needs to know about the screen and the window now.
struct DisplayEnvironment {
    int monitorX = 0;
    int monitorY = 0;
    int desktopWidth = 0;
    int desktopHeight = 0;
    bool windowOnMonitor = false;  // the window is fullscreen now
    WindowPlacement window;        // its position and size now
};

// The GLFW calls of one switch.
struct DisplaySwitchPlan {
    bool change = false;       // false: leave the window as it is
    bool fullscreen = false;   // glfwSetWindowMonitor on the primary monitor
    bool decorated = true;
    bool moveAfter = false;    // borderless: move and resize after undecorating
    WindowPlacement target;
};

DisplaySwitchPlan planDisplaySwitch(DisplaySwitchState& state, const DisplayRequest& request,
                                    const DisplayEnvironment& env);

// The start-up window on a screen whose free area (the monitor less its panels)
// is width x height: the wanted size when it fits, else the largest size of the
// same shape that does. An unknown area (zeros) leaves the wanted size.
Resolution fitWindowToArea(Resolution wanted, int width, int height);
// Fits the new window and its frame into the primary monitor's free area and
// centres it there; a window that fits already is left where it opened.
void fitWindowToScreen(GLFWwindow* window);
