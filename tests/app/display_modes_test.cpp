// Display modes: the resolution list and the window placement rules, then the
// GLFW side on the virtual display (one mode there).
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <vector>

#include "app/display_modes.h"
#include "app/settings.h"
#include "app/settings_apply.h"

namespace {

DisplayEnvironment desktop1080(bool onMonitor = false, WindowPlacement window = {}) {
    DisplayEnvironment env;
    env.desktopWidth = 1920;
    env.desktopHeight = 1080;
    env.windowOnMonitor = onMonitor;
    env.window = window;
    return env;
}

}  // namespace

TEST(DisplayModes, ListKeepsLargeModesOnceLargestFirst) {
    const std::vector<VideoModeInfo> modes = {
        {640, 480, 8, 8, 8, 60},    {1920, 1080, 8, 8, 8, 60},  {1600, 900, 8, 8, 8, 60},
        {1920, 1080, 8, 8, 8, 144}, {1680, 1050, 8, 8, 8, 60},  {800, 600, 8, 8, 8, 60},
        {1920, 1080, 5, 6, 5, 60},  {799, 600, 8, 8, 8, 60},    {1200, 1200, 8, 8, 8, 60},
        {1440, 1000, 8, 8, 8, 60},
    };
    // 1600x900, 1440x1000 and 1200x1200 have the same area: wider first.
    const std::vector<Resolution> expected = {{1920, 1080}, {1680, 1050}, {1600, 900}, {1440, 1000},
                                              {1200, 1200}, {800, 600}};
    EXPECT_EQ(filterDisplayModes(modes), expected);
    EXPECT_TRUE(filterDisplayModes({}).empty());
    EXPECT_EQ(filterDisplayModes({{1920, 1080, 8, 8, 8, 60}}), (std::vector<Resolution>{{1920, 1080}}));
}

TEST(DisplayModes, WindowModePlacementIsCentredOnTheDesktop) {
    struct Case {
        const char* name;
        int width, height;
        WindowPlacement expected;
    };
    const Case cases[] = {
        {"1280x720 centred", 1280, 720, {320, 180, 1280, 720}},
        {"top kept at least 30", 1920, 1060, {0, 30, 1920, 1060}},
        {"larger than the desktop", 2560, 1440, {0, 30, 1920, 1080}},
    };
    for (const Case& c : cases) {
        DisplaySwitchState state;
        const DisplaySwitchPlan plan = planDisplaySwitch(state, {0, c.width, c.height}, desktop1080());
        ASSERT_TRUE(plan.change) << c.name;
        EXPECT_FALSE(plan.fullscreen) << c.name;
        EXPECT_TRUE(plan.decorated) << c.name;
        EXPECT_EQ(plan.target.x, c.expected.x) << c.name;
        EXPECT_EQ(plan.target.y, c.expected.y) << c.name;
        EXPECT_EQ(plan.target.width, c.expected.width) << c.name;
        EXPECT_EQ(plan.target.height, c.expected.height) << c.name;
    }

    // A monitor that does not start at the origin shifts the placement.
    DisplaySwitchState state;
    DisplayEnvironment env = desktop1080();
    env.monitorX = 1920;
    env.monitorY = 100;
    const DisplaySwitchPlan plan = planDisplaySwitch(state, {0, 1280, 720}, env);
    EXPECT_EQ(plan.target.x, 1920 + 320);
    EXPECT_EQ(plan.target.y, 100 + 180);
}

TEST(DisplayModes, DefaultsAndRepeatedRequestsLeaveTheWindowAlone) {
    DisplaySwitchState state;
    EXPECT_FALSE(planDisplaySwitch(state, {0, 0, 0}, desktop1080()).change);
    EXPECT_TRUE(planDisplaySwitch(state, {2, 0, 0}, desktop1080()).change);
    EXPECT_FALSE(planDisplaySwitch(state, {2, 0, 0}, desktop1080(true)).change);
}

TEST(DisplayModes, FullscreenAndBorderlessSizes) {
    DisplaySwitchState state;
    DisplaySwitchPlan plan = planDisplaySwitch(state, {2, 0, 0}, desktop1080());
    EXPECT_TRUE(plan.fullscreen);
    EXPECT_EQ(plan.target.width, 1920);
    EXPECT_EQ(plan.target.height, 1080);
    plan = planDisplaySwitch(state, {2, 1280, 720}, desktop1080(true));
    EXPECT_TRUE(plan.fullscreen);
    EXPECT_EQ(plan.target.width, 1280);
    EXPECT_EQ(plan.target.height, 720);

    DisplayEnvironment env = desktop1080();
    env.monitorX = 5;
    env.monitorY = 7;
    plan = planDisplaySwitch(state, {1, 1280, 720}, env);  // the requested size is not used
    EXPECT_FALSE(plan.fullscreen);
    EXPECT_FALSE(plan.decorated);
    EXPECT_TRUE(plan.moveAfter);
    EXPECT_EQ(plan.target.x, 5);
    EXPECT_EQ(plan.target.y, 7);
    EXPECT_EQ(plan.target.width, 1920);
    EXPECT_EQ(plan.target.height, 1080);
}

TEST(DisplayModes, LeavingFullscreenRestoresThePlacementItHadBefore) {
    DisplaySwitchState state;
    const WindowPlacement dragged{250, 140, 1400, 800};
    planDisplaySwitch(state, {2, 0, 0}, desktop1080(false, dragged));
    // The window is on the monitor now; its fullscreen size must not be remembered.
    DisplaySwitchPlan plan = planDisplaySwitch(state, {0, 0, 0}, desktop1080(true, {0, 0, 1920, 1080}));
    ASSERT_TRUE(plan.change);
    EXPECT_FALSE(plan.fullscreen);
    EXPECT_EQ(plan.target.x, 250);
    EXPECT_EQ(plan.target.y, 140);
    EXPECT_EQ(plan.target.width, 1400);
    EXPECT_EQ(plan.target.height, 800);

    // Through borderless and back: the placement before borderless comes back.
    planDisplaySwitch(state, {1, 0, 0}, desktop1080(false, {300, 200, 1000, 700}));
    plan = planDisplaySwitch(state, {0, 0, 1}, desktop1080(false, {0, 0, 1920, 1080}));
    EXPECT_EQ(plan.target.x, 300);
    EXPECT_EQ(plan.target.width, 1000);
}

// ---------------------------------------------------------------------------
// On the virtual display
// ---------------------------------------------------------------------------
namespace {

class GlfwDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (glfwInit() != GLFW_TRUE) GTEST_SKIP() << "no display";
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(320, 200, "Tessaranth", nullptr, nullptr);
        if (window == nullptr) GTEST_SKIP() << "no window";
        // What an earlier test's window had applied is not this window's.
        forgetDisplaySwitch();
    }
    void TearDown() override {
        if (window != nullptr) glfwDestroyWindow(window);
        glfwTerminate();
    }
    GLFWwindow* window = nullptr;
};

}  // namespace

TEST_F(GlfwDisplayTest, DesktopModeAndListWorkWithASingleMode) {
    const VideoModeInfo desktop = desktopMode();
    EXPECT_GT(desktop.width, 0);
    EXPECT_GT(desktop.height, 0);
    const std::vector<Resolution> modes = listDisplayModes();
    ASSERT_FALSE(modes.empty());
    for (const Resolution& r : modes) {
        EXPECT_GE(r.width, 800);
        EXPECT_GE(r.height, 600);
    }
    EXPECT_EQ(modes.front(), (Resolution{desktop.width, desktop.height}));
    // The first read is kept for the run.
    EXPECT_EQ(desktopMode().width, desktop.width);
}

TEST_F(GlfwDisplayTest, TestRunsNeverChangeTheWindowWhenSettingsApply) {
    Settings s;
    s.display = 2;
    s.resW = 800;
    s.resH = 600;
    SettingsTargets targets;
    targets.window = window;
    targets.testRun = true;
    ApplyUserSettings apply(s, targets);
    apply();
    int w = 0;
    int h = 0;
    glfwGetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(glfwGetWindowMonitor(window), nullptr);
}

TEST_F(GlfwDisplayTest, WindowModeResizesTheWindowToTheRequest) {
    setDisplayMode(window, 0, 1024, 768);
    int w = 0;
    int h = 0;
    glfwGetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(glfwGetWindowMonitor(window), nullptr);
}

// The start-up window opens within a screen smaller than it, keeping its shape;
// a screen it fits on, or one whose size is unknown, leaves it as asked.
TEST(DisplayModes, TheStartWindowFitsTheScreensFreeArea) {
    const struct {
        int areaW, areaH;
        Resolution want;
    } cases[] = {
        {1920, 1080, {1600, 900}},  // fits: unchanged
        {1600, 900, {1600, 900}},   // exactly
        {1280, 720, {1280, 720}},   // the same shape, smaller
        {1366, 728, {1294, 728}},   // a 1366 x 768 screen less a 40 px panel: the height limits
        {1024, 768, {1024, 576}},   // a 4:3 screen: the width limits
        {0, 0, {1600, 900}},        // no monitor known
    };
    for (const auto& c : cases) {
        const Resolution got = fitWindowToArea({1600, 900}, c.areaW, c.areaH);
        EXPECT_EQ(got, c.want) << c.areaW << "x" << c.areaH << " gave " << got.width << "x" << got.height;
        EXPECT_LE(got.width, c.areaW > 0 ? c.areaW : got.width);
        EXPECT_LE(got.height, c.areaH > 0 ? c.areaH : got.height);
    }
}
