// Game-screen frame rules: when the World advances and at what size it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/game_frame.h"

// Every row hands chooseTick a 0.02 s frame and checks both the kind of tick and its length. The
// play row has speed 0 and still gets the full step, so the speed counts only in photo mode, where
// it scales the step: 0.5 * 0.02 = 0.01. The replay viewer wins over a photo at full speed, and a
// running photo ignores the pause that stops normal play.
TEST(GameFrameTick, TheWorldAdvancesOnlyInPlayOrAPhotoWithTimeRunning) {
    struct Case {
        const char* name;
        bool viewer, photo;
        float speed;
        bool paused, controls;
        TickKind kind;
        float dt;
    };
    const Case cases[] = {
        {"play", false, false, 0.0f, false, false, TickKind::Normal, 0.02f},
        {"paused", false, false, 0.0f, true, false, TickKind::None, 0.0f},
        {"controls card", false, false, 0.0f, false, true, TickKind::None, 0.0f},
        {"replay viewer", true, true, 1.0f, false, false, TickKind::None, 0.0f},
        {"frozen photo", false, true, 0.0f, false, false, TickKind::None, 0.0f},
        {"half-speed photo", false, true, 0.5f, false, false, TickKind::Photo, 0.01f},
        {"photo while paused still runs", false, true, 1.0f, true, false, TickKind::Photo, 0.02f},
    };
    for (const Case& c : cases) {
        const TickChoice t = chooseTick(c.viewer, c.photo, c.speed, c.paused, c.controls, 0.02f);
        EXPECT_EQ(t.kind, c.kind) << c.name;
        EXPECT_FLOAT_EQ(t.dt, c.dt) << c.name;
    }
}

// All rows start from a 1600x900 window. A scale of 0.1 is raised to 0.25, which gives 400x225.
// Neutral is expected in one case only: effects are off, but the chain is still needed to stretch
// a smaller scene. A broken stage overrides the requested scale, because nothing could enlarge the
// picture afterwards.
TEST(GameFramePicture, RenderScaleAndPostProcessingChooseTheSceneSize) {
    struct Case {
        const char* name;
        float scale;
        bool stage, postfx, photo;
        int w, h;
        bool post, neutral;
    };
    const Case cases[] = {
        {"full size through the chain", 1.0f, true, true, false, 1600, 900, true, false},
        {"full size without post straight to the window", 1.0f, true, false, false, 1600, 900, false, false},
        {"0.1 is clamped to a quarter", 0.1f, true, true, false, 400, 225, true, false},
        {"reduced scale without post scales with effects off", 0.5f, true, false, false, 800, 450, true, true},
        {"a broken stage draws full size", 0.5f, false, false, false, 1600, 900, false, false},
        {"photo mode always goes through the chain", 1.0f, true, false, true, 1600, 900, true, false},
        {"not a number reads as full size", std::nanf(""), true, true, false, 1600, 900, true, false},
    };
    for (const Case& c : cases) {
        const PictureSize p = choosePictureSize(1600, 900, c.scale, c.stage, c.postfx, c.photo);
        EXPECT_EQ(p.width, c.w) << c.name;
        EXPECT_EQ(p.height, c.h) << c.name;
        EXPECT_EQ(p.post, c.post) << c.name;
        EXPECT_EQ(p.neutral, c.neutral) << c.name;
    }
    // The width is 3 * 0.25 = 0.75, which rounds to 1. The height is 1 * 0.25 = 0.25, which would
    // round to 0 and is held at 1.
    const PictureSize tiny = choosePictureSize(3, 1, 0.25f, true, true, false);
    EXPECT_EQ(tiny.width, 1);  // halves round away from zero, never below 1
    EXPECT_EQ(tiny.height, 1);
}

// In a test run a frame is drawn when a picture is wanted or its number is a multiple of the
// interval: 0 and 600 are multiples of 300, 60 and 299 are not.
TEST(GameFrameDrawing, FixedStepTestRunsDrawWhatIsLookedAtAndOneFrameInFiveSeconds) {
    struct Case {
        const char* name;
        bool fixedStepTestRun;
        long long frame;
        bool pictureWanted;
        bool drawn;
    };
    const Case cases[] = {
        {"a player's run draws every frame", false, 1, false, true},
        {"a player's run, any frame", false, 7, false, true},
        {"test run, frame between", true, 1, false, false},
        {"test run, frame between, later", true, 299, false, false},
        {"test run, a second in", true, 60, false, false},
        {"test run, one in five seconds", true, 600, false, true},
        {"test run, the first frame", true, 0, false, true},
        {"test run, a capture between", true, 5, true, true},
    };
    for (const Case& c : cases) EXPECT_EQ(drawsFrame(c.fixedStepTestRun, c.frame, c.pictureWanted), c.drawn) << c.name;
    // Never more than five seconds' frames in a row go undrawn.
    EXPECT_EQ(kTestDrawInterval, 300);
    // Counting starts just after frame 0, which is drawn. The gap returns to 0 at 300, 600 and
    // 900, so the longest stretch is frames 1 to 299.
    int gap = 0, longest = 0;
    for (long long frame = 1; frame < 1000; ++frame) {
        gap = drawsFrame(true, frame, false) ? 0 : gap + 1;
        longest = std::max(longest, gap);
    }
    EXPECT_EQ(longest, int(kTestDrawInterval) - 1);

    // A run that asks for one frame a second still draws its captures;
    // a nonsense interval draws every frame.
    EXPECT_TRUE(drawsFrame(true, 120, false, 60));
    // With an interval of 60, frame 100 falls between 60 and 120, so only a wanted picture gets it
    // drawn.
    EXPECT_FALSE(drawsFrame(true, 100, false, 60));
    EXPECT_TRUE(drawsFrame(true, 100, true, 60));
    EXPECT_TRUE(drawsFrame(true, 7, false, 0));
    EXPECT_TRUE(drawsFrame(true, 7, false, -5));
    EXPECT_TRUE(drawsFrame(false, 100, false, 60)) << "a player's run draws every frame";
}
