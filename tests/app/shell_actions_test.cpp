// The shell's screen transitions on a real World: which panels each one closes,
// where the cursor ends up, the camera photo mode starts from and leaves
// behind, and the screen, fade and menu state that starting a game and going
// back to the menu leave.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/mouse_capture.h"
#include "audio/Audio.h"
#include "replay/Replay.h"
#include "ui/hud/HudState.h"
#include "ui/menus/MenuState.h"
#include "world/world_test_support.h"

namespace {

class ShellActions : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        app.world = std::move(world);
        app.audio = std::make_unique<Audio>();
        app.photoMode = std::make_unique<PhotoMode>();
        app.menu = std::make_unique<MenuState>();
        app.replay = &replay;
    }
    void TearDown() override {
        world = std::move(app.world);
        HeadlessWorld::TearDown();
        setCaptureFlags(mouseState(), false);
    }

    // Every panel of the game screen open, as a player could leave them.
    void openEveryPanel() {
        ShellState& s = app.shell;
        s.pauseOpen = s.spawnMenuOpen = s.weaponsMenuOpen = s.environmentOpen = true;
        s.healthMenuOpen = s.shopOpen = s.replayUiHidden = true;
    }
    static bool cursorCaptured() { return mouseState().mouseCaptured; }

    App app;
    Replay replay;
};

}  // namespace

// Photo mode starts where the player looks from, closes the menus over the game
// but leaves the health panel and the shop alone, and frees the cursor; leaving
// it hands the camera back with the free camera's field of view at 40 again and
// captures the cursor outside a test run only.
TEST_F(ShellActions, PhotoModeOpensAtThePlayersViewAndLeavesTheCameraAsItFoundIt) {
    for (const bool testRun : {false, true}) {
        SCOPED_TRACE(testRun ? "test run" : "play");
        app.shell.testRun = testRun;
        openEveryPanel();
        setCaptureFlags(mouseState(), true);
        World& w = *app.world;
        enterPhotoMode(app);
        const PhotoMode& photo = *app.photoMode;
        EXPECT_TRUE(photo.active);
        EXPECT_EQ(photo.position, w.cameraEye());
        EXPECT_FLOAT_EQ(photo.yaw, w.yaw());
        EXPECT_FLOAT_EQ(photo.pitch, w.pitch());
        const ShellState& s = app.shell;
        EXPECT_FALSE(s.pauseOpen || s.spawnMenuOpen || s.weaponsMenuOpen || s.environmentOpen);
        EXPECT_TRUE(s.healthMenuOpen && s.shopOpen) << "the health panel and the shop stay as they are";
        EXPECT_FALSE(cursorCaptured());

        // The photo camera drives the fixed camera and its zoom while open.
        w.setFixedCamera(true, glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(0.0f));
        w.options.fov = 18.0f;
        leavePhotoMode(app);
        EXPECT_FALSE(photo.active);
        EXPECT_FALSE(w.scenario.fixedCamera);
        EXPECT_FLOAT_EQ(w.options.fov, 40.0f);
        EXPECT_EQ(cursorCaptured(), !testRun);
    }
}

// The replay viewer closes all five panels and shows its own bar; closing it
// drops the recording and captures the cursor again outside a test run.
TEST_F(ShellActions, TheReplayViewerClosesTheFivePanelsAndShowsItsBar) {
    for (const bool testRun : {false, true}) {
        SCOPED_TRACE(testRun ? "test run" : "play");
        app.shell.testRun = testRun;
        openEveryPanel();
        app.shell.pauseOpen = false;  // the viewer is opened from play, not from the pause menu
        setCaptureFlags(mouseState(), true);
        // A stored recording of two frames, the least the viewer plays.
        for (const float t : {0.0f, Replay::kCaptureInterval}) {
            ReplayFrame frame;
            frame.time = t;
            replay.frames.push_back(frame);
        }
        openReplayViewer(app);
        const ShellState& s = app.shell;
        EXPECT_TRUE(replay.isViewerOpen());
        EXPECT_FALSE(s.spawnMenuOpen || s.weaponsMenuOpen || s.environmentOpen || s.healthMenuOpen || s.shopOpen);
        EXPECT_FALSE(s.replayUiHidden) << "the viewer's panel shows";
        EXPECT_FALSE(cursorCaptured());
        closeReplayViewer(app);
        EXPECT_FALSE(replay.isViewerOpen());
        EXPECT_FALSE(replay.hasRecording());
        EXPECT_EQ(cursorCaptured(), !testRun);
    }
}

// Starting a game shows the game screen fading in from black with the pause
// menu shut, its first frame the loading line; going back to the menu builds the menu scene, closes the menus,
// ends a map's test play and frees the cursor, with the menu's opening played
// again or shown complete as asked.
TEST_F(ShellActions, StartingAGameAndGoingBackToTheMenu) {
    app.shell.testRun = false;
    app.shell.pauseOpen = true;
    startMode(app, 2, false);
    EXPECT_EQ(app.shell.screen, kScreenGame);
    EXPECT_FALSE(app.shell.pauseOpen);
    EXPECT_FLOAT_EQ(app.shell.fadeAlpha, 1.0f);
    EXPECT_TRUE(app.shell.loadingFrame) << "the loading line is presented before the first picture";
    EXPECT_EQ(app.world->mapKind(), 2);
    EXPECT_FALSE(app.world->scenario.menuScene);
    EXPECT_TRUE(cursorCaptured());

    app.shell.testRun = true;
    startMode(app, 2, false);
    EXPECT_FALSE(cursorCaptured()) << "a test run never captures the cursor";
    EXPECT_FALSE(app.shell.loadingFrame) << "a test run's frames are its scripts' to count";

    const struct {
        bool firstTime;
        float intro;  // 0: the opening animation starts over; 1: shown complete
    } cases[] = {{true, 0.0f}, {false, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstTime ? "first time" : "from the voxel editor");
        openEveryPanel();
        app.shell.screen = kScreenGame;
        app.shell.mapTestPlay = true;
        app.menu->intro = 0.5f;
        setCaptureFlags(mouseState(), true);
        app.replay->start(app.audio.get());
        backToMenu(app, c.firstTime);
        EXPECT_FALSE(app.replay->isRecording()) << "the game's recording ends with the game";
        const ShellState& s = app.shell;
        EXPECT_EQ(s.screen, kScreenMenu);
        EXPECT_FALSE(s.pauseOpen || s.spawnMenuOpen || s.weaponsMenuOpen || s.environmentOpen);
        EXPECT_FALSE(s.mapTestPlay);
        EXPECT_TRUE(app.world->scenario.menuScene);
        EXPECT_EQ(app.world->mapKind(), 0);
        EXPECT_FLOAT_EQ(app.menu->intro, c.intro);
        EXPECT_FALSE(cursorCaptured());
    }
}
