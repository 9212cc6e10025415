// The replay viewer's and photo mode's cameras: the look-and-fly rule and the
// playback and photo keys.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/free_cameras.h"
#include "replay/Replay.h"
#include "ui/hud/HudState.h"

namespace {

// Holds the values that flyFreeCamera() changes through references, so a test can call it
// repeatedly and see the state carry over. The field of view of 60 is the starting point for the
// wheel cases below.
struct Cam {
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    float pitch = 0.0f;
    float fov = 60.0f;
    void fly(const FlyControls& c, float dt) { flyFreeCamera(position, yaw, pitch, fov, c, dt); }
};

// A stopped recording of `seconds` with a frame every 1/30 s, its camera at
// (0, 2, 5) looking down -z.
void fillRecording(Replay& replay, float seconds) {
    replay.frames.clear();
    // The small allowance keeps the frame due at the very end when the summed float time lands
    // slightly above `seconds`.
    for (float t = 0.0f; t <= seconds + 1e-4f; t += Replay::kCaptureInterval) {
        ReplayFrame f;
        f.time = t;
        f.camera.eye = glm::vec3(0.0f, 2.0f, 5.0f);
        // The view matrix and the eye describe the same camera, which the camera key test relies
        // on when it expects position and direction back.
        f.camera.view = glm::lookAt(f.camera.eye, f.camera.eye + glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
        replay.frames.push_back(std::move(f));
    }
    // Open, paused and at the start. The free camera flag is not touched here, so a test that
    // depends on it sets it itself.
    replay.viewerOpen = true;
    replay.playing = false;
    replay.time = 0.0f;
}

}  // namespace

TEST(FreeCameraFly, MovesAlongTheViewAtWalkingOrFastSpeed) {
    Cam cam;  // yaw 0, pitch 0: forward is +z, right is -x
    FlyControls c;
    c.forward = true;
    cam.fly(c, 0.5f);
    // Walking speed is 3 units a second: half a second gives 1.5.
    EXPECT_NEAR(cam.position.z, 1.5f, 1e-5f);

    // Clears the earlier keys, or their movement would be added. The position carries over, so
    // each step checks only the axis it moves along.
    c = {};
    c.right = true;
    c.fast = true;
    cam.fly(c, 0.1f);
    // One unit in 0.1 s is the fast speed of 10 a second, and it is negative because right is -x
    // at yaw 0.
    EXPECT_NEAR(cam.position.x, -1.0f, 1e-5f);

    c = {};
    c.up = true;
    cam.fly(c, 1.0f);
    EXPECT_NEAR(cam.position.y, 3.0f, 1e-5f);

    // Typing in a panel stops the camera but not the look.
    c = {};
    c.forward = true;
    c.uiWantsKeyboard = true;
    c.looking = true;
    c.lookDx = 100.0f;
    const glm::vec3 before = cam.position;
    cam.fly(c, 1.0f);
    EXPECT_EQ(cam.position, before);
    // 100 pixels at 0.0022 radians each. Moving the mouse right lowers the yaw, which turns the
    // view towards -x.
    EXPECT_NEAR(cam.yaw, -0.22f, 1e-5f);
}

TEST(FreeCameraFly, LookClampsPitchAndTheWheelClampsTheFieldOfView) {
    Cam cam;
    FlyControls c;
    c.looking = true;
    c.lookDy = -10000.0f;  // far up
    cam.fly(c, 0.016f);
    // The limit lies just under a quarter turn (about 1.571), so the view never points straight
    // up, where it would be parallel to the up axis.
    EXPECT_FLOAT_EQ(cam.pitch, 1.55f);
    c.lookDy = 0.0f;
    c.looking = false;
    c.lookDx = 500.0f;  // no look without the button
    cam.fly(c, 0.016f);
    EXPECT_FLOAT_EQ(cam.yaw, 0.0f);

    struct Case {
        float wheel;
        bool uiWantsMouse;
        float fov;
    };
    // Two wheel steps take 6 off the starting 60. The two large turns run into the limits at 110
    // and 12, and the last case leaves the view alone because the mouse belongs to a panel.
    const Case cases[] = {{2.0f, false, 54.0f}, {-100.0f, false, 110.0f}, {100.0f, false, 12.0f}, {2.0f, true, 60.0f}};
    for (const Case& k : cases) {
        // A new camera for each case, so that all of them start from 60 and not from the previous
        // result.
        Cam z;
        FlyControls w;
        w.wheel = k.wheel;
        w.uiWantsMouse = k.uiWantsMouse;
        z.fly(w, 0.016f);
        EXPECT_FLOAT_EQ(z.fov, k.fov) << "wheel " << k.wheel;
    }
}

TEST(ReplayViewerKeys, SpaceAtTheEndRestartsAndArrowsStepBySecondsOrFrames) {
    Replay replay;
    fillRecording(replay, 10.0f);
    bool hidden = false;

    ReplayViewerKeys space;
    space.play = true;
    // Space restarts only from the end; in the middle, as checked further down, it just switches
    // between playing and paused.
    replay.time = replay.duration();
    applyReplayViewerKeys(replay, hidden, space);
    EXPECT_TRUE(replay.playing);
    EXPECT_FLOAT_EQ(replay.time, 0.0f);

    ReplayViewerKeys right;
    right.ahead = true;
    applyReplayViewerKeys(replay, hidden, right);  // playing: 5 s
    EXPECT_NEAR(replay.time, 5.0f, 1e-5f);

    applyReplayViewerKeys(replay, hidden, space);  // pause in the middle keeps the time
    EXPECT_FALSE(replay.playing);
    EXPECT_NEAR(replay.time, 5.0f, 1e-5f);
    ReplayViewerKeys left;
    left.back = true;
    applyReplayViewerKeys(replay, hidden, left);  // paused: one stored frame
    // One frame is 1/30 s, so the time goes from 5 to about 4.967.
    EXPECT_NEAR(replay.time, 5.0f - Replay::kCaptureInterval, 1e-5f);

    ReplayViewerKeys home;
    home.home = true;
    // Two keys in one record both take effect in the same call.
    home.hide = true;
    applyReplayViewerKeys(replay, hidden, home);
    EXPECT_FLOAT_EQ(replay.time, 0.0f);
    EXPECT_TRUE(hidden);
    // Still paused at time 0, so one frame back would be negative; the time is held at 0 instead.
    applyReplayViewerKeys(replay, hidden, left);  // never before the start
    EXPECT_FLOAT_EQ(replay.time, 0.0f);
}

TEST(ReplayViewerKeys, TheCameraKeyTakesOverTheRecordedViewBeforeFlyingFree) {
    Replay replay;
    fillRecording(replay, 1.0f);
    replay.freeCamera = false;
    // A place far from the recorded eye: if the key only switched the flag, the camera would still
    // be here and the distance check would fail.
    replay.camPos = glm::vec3(50.0f);
    bool hidden = false;
    ReplayViewerKeys c;
    c.camera = true;
    applyReplayViewerKeys(replay, hidden, c);
    EXPECT_TRUE(replay.freeCamera);
    EXPECT_NEAR(glm::length(replay.camPos - glm::vec3(0.0f, 2.0f, 5.0f)), 0.0f, 1e-4f);
    // Yaw 0 looks along +z, so -z is half a turn away. Pi and -pi are the same direction, hence
    // the absolute value.
    EXPECT_NEAR(std::fabs(replay.camYaw), 3.14159f, 1e-3f);  // looking down -z

    // A marker that must survive: switching back to the recorded view leaves the free camera's
    // position as it is.
    replay.camPos = glm::vec3(7.0f);
    applyReplayViewerKeys(replay, hidden, c);  // back to the recorded camera: nothing grabbed
    EXPECT_FALSE(replay.freeCamera);
    EXPECT_EQ(replay.camPos, glm::vec3(7.0f));
}

TEST(ReplayViewerPlayback, SlowMotionAdvancesAQuarterSecondPerSecond) {
    Replay replay;
    fillRecording(replay, 3.0f);
    replay.seek(1.3f);
    replay.speed = 0.25f;
    replay.playing = true;
    // Sixty steps of 1/60 s at quarter speed add 0.25 s, from 1.3 to 1.55. Each step moves the
    // time by only 1/240 s, less than the 1/30 s between frames, so a time snapped to stored
    // frames would not get there.
    for (int i = 0; i < 60; ++i) replay.advance(1.0f / 60.0f);
    EXPECT_NEAR(replay.time, 1.55f, 1e-3f);
}

TEST(PhotoKeys, HideTogglesThePanelAndEitherShotKeyAsksForOnePhoto) {
    PhotoMode photo;
    // Both shot keys at once still leave a single request, because it is a flag and not a count.
    applyPhotoKeys(photo, true, true, true);
    EXPECT_FALSE(photo.panelShown);
    EXPECT_TRUE(photo.shotRequested);
    // Cleared by the test, so that a request seen later can come only from a later key.
    photo.shotRequested = false;
    applyPhotoKeys(photo, false, false, false);  // no key: nothing changes
    EXPECT_FALSE(photo.panelShown);
    EXPECT_FALSE(photo.shotRequested);
    applyPhotoKeys(photo, true, false, true);
    EXPECT_TRUE(photo.panelShown);
    EXPECT_TRUE(photo.shotRequested);
}

// ---------------------------------------------------------------------------
// Drone, god mode and map editor input records
// ---------------------------------------------------------------------------

TEST(DroneInput, TheCapturingClickNeverFiresAndOnlyTheDroneFieldsAreFilled) {
    FreeCamDevices d;
    d.leftDown = d.leftClick = true;
    // The click that captured the mouse must count neither as a press nor as a held button, or the
    // drone would fire as soon as it gets the mouse.
    d.clickCaptured = true;
    d.lookDx = 4.0f;
    d.lookDy = -2.0f;
    d.wheel = 1.0f;
    d.weaponSlot = 2;
    d.reloadPressed = true;
    d.jumpPressed = true;
    d.forward = d.fast = d.up = d.k = true;  // god-mode keys mean nothing to the drone
    d.zoomKeys = 1.0f;
    GodInput in = droneGodInput(d);
    EXPECT_FALSE(in.primaryHeld);
    EXPECT_FALSE(in.primaryPressed);
    EXPECT_EQ(in.lookDx, 4.0f);
    EXPECT_EQ(in.lookDy, -2.0f);
    EXPECT_EQ(in.wheel, 1.0f);
    EXPECT_EQ(in.slot, 2);
    // -1 stands for no tool chosen.
    EXPECT_EQ(in.toolIndex, -1);
    EXPECT_TRUE(in.reloadPressed);
    EXPECT_TRUE(in.spacePressed);  // the jump action drops flares
    EXPECT_FALSE(in.looking);
    EXPECT_EQ(in.fly, glm::vec3(0.0f));
    EXPECT_FALSE(in.fast);
    EXPECT_FALSE(in.kPressed);
    EXPECT_EQ(in.zoomRate, 0.0f);

    // Only this flag changes, so the same button state now has to fire.
    d.clickCaptured = false;
    in = droneGodInput(d);
    EXPECT_TRUE(in.primaryHeld);
    EXPECT_TRUE(in.primaryPressed);
}

TEST(GodModeInput, TheRightButtonLooksOnlyOverTheWorldWhilePlaying) {
    struct Case {
        const char* what;
        bool right, paused, testRun, overHud;
        bool looks;
    };
    // The last three cases each add a single obstacle to a held right button, so each one is shown
    // to stop the look by itself.
    const Case cases[] = {
        {"right button held", true, false, false, false, true},
        {"no button", false, false, false, false, false},
        {"over the god HUD", true, false, false, true, false},
        {"paused", true, true, false, false, false},
        {"a test run", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(godModeLooks(c.right, c.paused, c.testRun, c.overHud), c.looks) << c.what;
    }
}

TEST(GodModeInput, KeysCountOnlyWhenAcceptedAndTheCursorAlwaysPasses) {
    FreeCamDevices d;
    d.leftDown = true;
    // Each direction pair becomes one axis of `fly`: x is right, y is up and z is forward, so
    // these three keys give (1, -1, -1).
    d.right = d.down = d.back = true;
    d.fast = true;
    d.weaponSlot = 4;
    d.enter = d.h = true;
    d.zoomKeys = -1.0f;  // minus held
    d.lookDx = 3.0f;
    GodInput in = godModeGodInput(d, {0.25f, -0.5f}, true, true, false);
    EXPECT_EQ(in.cursor, glm::vec2(0.25f, -0.5f));
    EXPECT_TRUE(in.looking);
    EXPECT_EQ(in.lookDx, 3.0f);
    EXPECT_TRUE(in.primaryHeld);
    EXPECT_EQ(in.fly, glm::vec3(1, -1, -1));
    EXPECT_TRUE(in.fast);
    EXPECT_EQ(in.slot, 4);
    EXPECT_TRUE(in.enterPressed);
    EXPECT_TRUE(in.hPressed);
    EXPECT_FALSE(in.kPressed);
    // The sign turns round: minus held, -1, gives a rate of +25.
    EXPECT_EQ(in.zoomRate, 25.0f);
    EXPECT_EQ(in.toolIndex, -1);  // only scripts pick a tool

    // Paused or typing: the cursor, the look and the hover flag, nothing else.
    in = godModeGodInput(d, {0.25f, -0.5f}, false, false, true);
    EXPECT_EQ(in.cursor, glm::vec2(0.25f, -0.5f));
    EXPECT_TRUE(in.uiHovered);
    // The mouse movement is copied even while `looking` is false, so code that reads this record
    // has to test that flag before turning the camera.
    EXPECT_EQ(in.lookDx, 3.0f);
    EXPECT_FALSE(in.primaryHeld);
    EXPECT_EQ(in.fly, glm::vec3(0.0f));
    EXPECT_EQ(in.slot, -1);
    EXPECT_FALSE(in.enterPressed);
    EXPECT_EQ(in.zoomRate, 0.0f);
}

TEST(MapEditorInput, TypingClearsTheSelectionAndStopsTheCamera) {
    FreeCamDevices d;
    d.forward = d.fast = true;
    d.weaponSlot = 1;
    d.reloadPressed = true;
    d.undo = true;
    d.floorStep = -1;
    d.rightClick = true;
    struct Case {
        bool paused, typing;
        int slot;
        bool reload, undo, secondary, fastCopy;
        float flyZ;
        int floorStep;
    };
    const Case cases[] = {
        {false, false, 1, true, true, true, true, 1.0f, -1},
        {true, false, -1, false, false, false, false, 0.0f, 0},  // paused: god mode's keys were not read
        {false, true, -1, false, false, false, false, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // The order matters: godModeGodInput() builds the whole record, and addMapEditorFields()
        // then adds to it or clears parts of it. Paused and typing both withhold the keys from the
        // first call.
        GodInput in = godModeGodInput(d, {}, false, !c.paused && !c.typing, false);
        addMapEditorFields(in, d, c.paused, c.typing);
        EXPECT_EQ(in.slot, c.slot);
        EXPECT_EQ(in.reloadPressed, c.reload);
        EXPECT_EQ(in.undoPressed, c.undo);
        // The right click arrives as the secondary action, and further down the fast key also
        // serves as the modifier for a fast copy.
        EXPECT_EQ(in.secondaryPressed, c.secondary);
        EXPECT_EQ(in.fastCopy, c.fastCopy);
        EXPECT_EQ(in.fly.z, c.flyZ);
        EXPECT_EQ(in.floorStep, c.floorStep);
    }
    // Typing over a camera that was told to move (a script's record, say) still stops it.
    GodInput moving;
    // Filled by hand and not through godModeGodInput(), so the zero movement and the slot of -1
    // can come only from the typing rule. The devices still hold forward and slot 1, which must
    // not get through either.
    moving.fly = glm::vec3(1.0f);
    moving.slot = 2;
    addMapEditorFields(moving, d, false, true);
    EXPECT_EQ(moving.fly, glm::vec3(0.0f));
    EXPECT_EQ(moving.slot, -1);
}

TEST(FreeCursor, WindowPositionMapsToMinusOneToOneWithYUp) {
    struct Case {
        double x, y;
        glm::vec2 expected;
    };
    // For (200, 450) in 800 x 600: x is 2 * 200 / 800 - 1 = -0.5, and y is 1 - 2 * 450 / 600 =
    // -0.5, turned over because window y runs downwards.
    const Case cases[] = {
        {0, 0, {-1, 1}}, {800, 600, {1, -1}}, {400, 300, {0, 0}}, {200, 450, {-0.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        // The previous cursor {9, 9} lies outside the valid range, so returning it by mistake
        // cannot pass for a result.
        EXPECT_EQ(freeCursorFromWindow(c.x, c.y, 800, 600, {9, 9}), c.expected);
    }
    // A width of 0 cannot be divided by, so the previous cursor comes back unchanged.
    EXPECT_EQ(freeCursorFromWindow(10, 10, 0, 600, {0.3f, 0.4f}), glm::vec2(0.3f, 0.4f));  // no area: keep it
}
