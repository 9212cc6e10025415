// Display modes: desktop mode, resolution list and window mode switching.
#include "app/display_modes.h"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace {

// Chooses the window's size, place and frame for a requested display mode and carries that out
// through GLFW. setDisplayMode gathers the monitor and window facts, planDisplaySwitch turns them
// into a plan without touching GLFW, and the plan is then applied in an order that depends on the
// mode. Both work on the one state held here, which outlives each call and remembers the last
// request and the windowed placement, so it must be reset for a new window. The resolution list
// and the start-up fit follow the same split between pure rules and GLFW calls.
DisplaySwitchState& switchState() {
    static DisplaySwitchState state;
    return state;
}

// Copies the values out because GLFW owns the mode structures it returns and may replace them
// later.
VideoModeInfo toInfo(const GLFWvidmode& mode) {
    VideoModeInfo info;
    info.width = mode.width;
    info.height = mode.height;
    info.redBits = mode.redBits;
    info.greenBits = mode.greenBits;
    info.blueBits = mode.blueBits;
    info.refreshRate = mode.refreshRate;
    return info;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------
bool largerModeFirst(const Resolution& a, const Resolution& b) {
    // Widened before multiplying so that a very large mode can't overflow int.
    const long long areaA = static_cast<long long>(a.width) * a.height;
    const long long areaB = static_cast<long long>(b.width) * b.height;
    if (areaA != areaB) return areaA > areaB;
    // Breaks ties such as 1600 x 900 and 1440 x 1000, both 1,440,000 pixels: the wider comes
    // first. Equal modes compare false both ways, as std::sort requires.
    return a.width > b.width;
}

std::vector<Resolution> filterDisplayModes(const std::vector<VideoModeInfo>& modes) {
    std::vector<Resolution> list;
    list.reserve(modes.size());
    for (const VideoModeInfo& mode : modes) {
        if (mode.width >= 800 && mode.height >= 600) list.push_back({mode.width, mode.height});
    }
    // std::unique drops only neighbouring repeats, so the sort has to come first. 1920 x 1080 at
    // 60 and at 144 Hz become two equal entries side by side, and one stays.
    std::sort(list.begin(), list.end(), largerModeFirst);
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// Updates the state as well as returning the plan, so the caller must carry out a plan whose
// change is set; asking again with the same request gives an empty one.
DisplaySwitchPlan planDisplaySwitch(DisplaySwitchState& state, const DisplayRequest& request,
                                    const DisplayEnvironment& env) {
    DisplaySwitchPlan plan;
    // Re-applying unchanged settings must not touch the window.
    if (request == state.last) return plan;
    // Saved only when leaving or resizing a plain window. Going from fullscreen to borderless
    // keeps the older placement, so a later return to window mode can still restore it.
    if (state.last.mode == kDisplayWindow && !env.windowOnMonitor) state.placement = env.window;

    const int dw = env.desktopWidth;
    const int dh = env.desktopHeight;
    plan.change = true;
    if (request.mode == kDisplayFullscreen) {
        plan.fullscreen = true;
        plan.decorated = true;
        // A width or height of zero or less falls back to the desktop's, each on its own.
        plan.target = {0, 0, request.width > 0 ? request.width : dw, request.height > 0 ? request.height : dh};
    } else if (request.mode == kDisplayBorderless) {
        plan.decorated = false;
        plan.moveAfter = true;
        plan.target = {env.monitorX, env.monitorY, dw, dh};
    } else {
        plan.decorated = true;
        // Without a full size the remembered placement is used unchanged. With one, the window is
        // capped at the desktop and centred: 1600 x 900 on a 1920 x 1080 monitor at 0, 0 lands at
        // 160, 90.
        if (request.width > 0 && request.height > 0) {
            WindowPlacement& p = state.placement;
            p.width = std::min(request.width, dw);
            p.height = std::min(request.height, dh);
            p.x = env.monitorX + (dw - p.width) / 2;
            // At least 30 below the monitor's top edge, which leaves room for the title bar when
            // the height fills the desktop.
            p.y = env.monitorY + std::max(30, (dh - p.height) / 2);
        }
        plan.target = state.placement;
    }
    state.last = request;
    return plan;
}

Resolution fitWindowToArea(Resolution wanted, int width, int height) {
    if (width <= 0 || height <= 0 || wanted.width <= 0 || wanted.height <= 0) return wanted;
    if (wanted.width <= width && wanted.height <= height) return wanted;
    // The tighter side sets the scale for both, which keeps the shape: 1600 x 900 in 800 x 600
    // gives min(0.5, 0.67), so 800 x 450.
    const double scale = std::min(double(width) / wanted.width, double(height) / wanted.height);
    return {std::max(1, int(wanted.width * scale)), std::max(1, int(wanted.height * scale))};
}

// ---------------------------------------------------------------------------
// GLFW
// ---------------------------------------------------------------------------
void fitWindowToScreen(GLFWwindow* window) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (window == nullptr || monitor == nullptr) return;
    int areaX = 0, areaY = 0, areaW = 0, areaH = 0;
    glfwGetMonitorWorkarea(monitor, &areaX, &areaY, &areaW, &areaH);
    if (areaW <= 0 || areaH <= 0) return;
    int left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowFrameSize(window, &left, &top, &right, &bottom);
    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    // GLFW sizes the content without its frame, so the frame's borders come off the area first.
    const Resolution fitted = fitWindowToArea({width, height}, areaW - left - right, areaH - top - bottom);
    if (fitted.width == width && fitted.height == height) return;
    glfwSetWindowSize(window, fitted.width, fitted.height);
    const int outerW = fitted.width + left + right;
    const int outerH = fitted.height + top + bottom;
    // The position is also that of the content, hence left and top are added to the centred outer
    // corner.
    glfwSetWindowPos(window, areaX + left + std::max(0, (areaW - outerW) / 2),
                     areaY + top + std::max(0, (areaH - outerH) / 2));
}

VideoModeInfo desktopMode() {
    static bool known = false;
    static VideoModeInfo desktop;
    if (known) return desktop;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    // A failed read isn't remembered, so a later call tries again.
    if (mode == nullptr) return VideoModeInfo{};
    desktop = toInfo(*mode);
    known = true;
    return desktop;
}

std::vector<Resolution> listDisplayModes() {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (monitor == nullptr) return {};
    int count = 0;
    const GLFWvidmode* modes = glfwGetVideoModes(monitor, &count);
    std::vector<VideoModeInfo> infos;
    if (modes != nullptr && count > 0) {
        infos.reserve(count);
        for (int i = 0; i < count; ++i) infos.push_back(toInfo(modes[i]));
    }
    return filterDisplayModes(infos);
}

void forgetDisplaySwitch() { switchState() = DisplaySwitchState{}; }

void setDisplayMode(GLFWwindow* window, int mode, int width, int height) {
    if (window == nullptr) return;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const VideoModeInfo desktop = desktopMode();
    // Without a monitor there is nothing to fit the window to.
    if (monitor == nullptr || desktop.width <= 0 || desktop.height <= 0) return;

    DisplayEnvironment env;
    glfwGetMonitorPos(monitor, &env.monitorX, &env.monitorY);
    env.desktopWidth = desktop.width;
    env.desktopHeight = desktop.height;
    env.windowOnMonitor = glfwGetWindowMonitor(window) != nullptr;
    glfwGetWindowPos(window, &env.window.x, &env.window.y);
    glfwGetWindowSize(window, &env.window.width, &env.window.height);

    // The plan is made from the window as it is now, so the queries above must come before any
    // GLFW call that changes it.
    const DisplaySwitchPlan plan = planDisplaySwitch(switchState(), {mode, width, height}, env);
    if (!plan.change) return;
    const WindowPlacement& t = plan.target;
    if (plan.fullscreen) {
        glfwSetWindowAttrib(window, GLFW_DECORATED, GLFW_TRUE);
        // GLFW ignores the position for a fullscreen window.
        glfwSetWindowMonitor(window, monitor, 0, 0, t.width, t.height, GLFW_DONT_CARE);
    } else if (plan.moveAfter) {
        // Leaves fullscreen first, then drops the frame. Position and size are set again at the
        // end because removing the frame can shift or resize the window on some systems.
        glfwSetWindowMonitor(window, nullptr, t.x, t.y, t.width, t.height, 0);
        glfwSetWindowAttrib(window, GLFW_DECORATED, GLFW_FALSE);
        glfwSetWindowPos(window, t.x, t.y);
        glfwSetWindowSize(window, t.width, t.height);
    } else {
        // The frame is restored before the placement is applied, so the final position and size
        // are set on a decorated window.
        glfwSetWindowAttrib(window, GLFW_DECORATED, GLFW_TRUE);
        glfwSetWindowMonitor(window, nullptr, t.x, t.y, t.width, t.height, 0);
    }
}
