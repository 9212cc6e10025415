// The GLFW side of input on the virtual display: cursor capture, queries of
// every kind of code without GLFW errors, and the layout's key names.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <memory>

#include "app/free_cameras.h"
#include "app/game_input.h"
#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "app/mouse_capture.h"
#include "render/Renderer.h"
#include "selftests/script_toolkit.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

int gGlfwErrors = 0;

class GlfwInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        gGlfwErrors = 0;
        mouseState() = MouseState{};  // the callbacks' process-wide state, as a run starts
        glfwSetErrorCallback([](int, const char*) { ++gGlfwErrors; });
        if (glfwInit() != GLFW_TRUE) GTEST_SKIP() << "no display";
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(320, 200, "Tessaranth", nullptr, nullptr);
        if (window == nullptr) GTEST_SKIP() << "no window";
    }
    void TearDown() override {
        setKeyNameProvider(nullptr);
        if (window != nullptr) glfwDestroyWindow(window);
        glfwTerminate();
        glfwSetErrorCallback(nullptr);
    }
    GLFWwindow* window = nullptr;
};

}  // namespace

TEST_F(GlfwInputTest, CaptureHidesTheCursorAndReleaseShowsIt) {
    mouseState().mouseDeltaX = 0.0;
    setMouseCaptured(window, true);
    EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_DISABLED);
    EXPECT_TRUE(mouseState().mouseCaptured);
    onCursorPos(window, 40.0, 50.0);  // first event after the change
    onCursorPos(window, 45.0, 50.0);
    EXPECT_EQ(mouseState().mouseDeltaX, 5.0);

    setMouseCaptured(window, false);
    EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
    EXPECT_FALSE(mouseState().mouseCaptured);
    onScroll(window, 3.0, 1.0);
    EXPECT_FLOAT_EQ(mouseState().scrollDelta, 1.0f);
    EXPECT_EQ(gGlfwErrors, 0);
}

TEST_F(GlfwInputTest, EveryCodeCanBeQueriedWithoutGlfwErrors) {
    ActionState state;
    KeyLatch latch;
    resetBindings(liveBindings());
    liveBindings()[42] = {349, 1008};
    updateActions(state, window);
    for (int i = 0; i < kActionCount; ++i) EXPECT_FALSE(actionDown(state, i)) << i;
    for (int code : {-5, 0, 31, 32, 348, 349, 999, 1000, 1007, 1008, 70000}) {
        EXPECT_FALSE(isBindingDown(window, code)) << code;
        EXPECT_FALSE(keyPressed(latch, window, code)) << code;
    }
    for (int button : {-1, 0, 7, 8}) EXPECT_FALSE(mouseButtonPressed(latch, window, button));
    EXPECT_EQ(gGlfwErrors, 0);
    resetBindings(liveBindings());
}

// At a few frames a second a quick tap's press and release both arrive between
// two frames: the key is up again when the frame looks. The press noted by the
// window's callback still makes the action go down in that frame, and only in
// that one; a click of the mouse likewise.
TEST_F(GlfwInputTest, ATapBetweenTwoFramesIsPressedInTheNextFrameOnly) {
    resetBindings(liveBindings());
    ActionState state;
    startInputFrame();
    updateActions(state, window);
    ASSERT_FALSE(actionDown(state, Action::Interact));
    ASSERT_EQ(glfwGetKey(window, GLFW_KEY_E), GLFW_RELEASE) << "the key is up when the frame looks";

    startInputFrame();
    noteInputPress(GLFW_KEY_E);                                  // the press of the poll
    onMouseButton(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);  // and a click
    onMouseButton(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    updateActions(state, window);
    EXPECT_TRUE(actionPressed(state, Action::Interact));
    EXPECT_TRUE(actionPressed(state, Action::Fire));

    startInputFrame();  // the next frame: nothing new
    updateActions(state, window);
    EXPECT_FALSE(actionDown(state, Action::Interact));
    EXPECT_FALSE(actionPressed(state, Action::Interact));
    EXPECT_FALSE(actionDown(state, Action::Fire));
    EXPECT_EQ(gGlfwErrors, 0);
}

// God mode's time panel reads "TIME (T / SPACE)": a Space tapped between two
// slow frames freezes time and the next tap lets it run again, though the jump
// reads the same key in the same frame. Frames with the key up change nothing.
TEST_F(GlfwInputTest, ATappedSpaceFreezesAndThawsGodModesTime) {
    resetBindings(liveBindings());
    rng() = kGameRandomStart;
    Renderer renderer;
    auto world = std::make_unique<World>();
    world->scenario.mapKind = 2;
    ASSERT_TRUE(world->init(renderer));
    world->selfTest.holdGodInput = true;
    world->setGodMode(true);
    ActionState actions;
    settleGodKeys(window);
    // One frame of the game's loop: the events, the frame's keys, then the readers.
    const auto frame = [&](bool tapSpace) {
        startInputFrame();
        if (tapSpace) noteInputPress(GLFW_KEY_SPACE);
        readFrameKeys(window);
        updateActions(actions, window);
        const bool jump = actionPressed(actions, Action::Jump);
        FreeCamDevices d;
        d.space = godKeyPressed(window, GLFW_KEY_SPACE);
        world->god.input = godModeGodInput(d, glm::vec2(0.0f), false, true, false);
        world->update(0.5f, PlayerInput{});
        return jump;
    };
    const struct Step {
        bool tap;
        GodTimeMode mode;
    } steps[] = {{false, GodTimeMode::Normal}, {true, GodTimeMode::Frozen}, {false, GodTimeMode::Frozen},
                 {false, GodTimeMode::Frozen}, {true, GodTimeMode::Normal}, {false, GodTimeMode::Normal}};
    for (const Step& step : steps) {
        const bool jumped = frame(step.tap);
        EXPECT_EQ(jumped, step.tap) << "the jump sees the same tap";
        EXPECT_EQ(world->god.godTimeMode, step.mode);
    }
    startInputFrame();
    readFrameKeys(nullptr);
    world->shutdown();
    EXPECT_EQ(gGlfwErrors, 0);
}

TEST_F(GlfwInputTest, LayoutNamesPrintableKeysOnly) {
    setLanguage(0);
    setKeyNameProvider(layoutKeyName);
    EXPECT_EQ(layoutKeyName(GLFW_KEY_SPACE), nullptr);
    EXPECT_EQ(layoutKeyName(GLFW_KEY_F11), nullptr);
    EXPECT_EQ(keyName(GLFW_KEY_SPACE), "Espacio");
    EXPECT_EQ(keyName(GLFW_KEY_F11), "F11");
    EXPECT_EQ(keyName(GLFW_KEY_KP_ENTER), "#335");
    // The virtual display's layout names letters in lower case; the name shown is upper case.
    const char* a = layoutKeyName(GLFW_KEY_A);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, "a");
    EXPECT_EQ(keyName(GLFW_KEY_A), "A");
}
