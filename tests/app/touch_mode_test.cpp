// Touch mode's frames: the injected fingers reach the player's input, and the
// keyboard's input of the frame does not.
#include <gtest/gtest.h>

#include "app/touch_mode.h"
#include "world/PlayerInput.h"

namespace {

constexpr float kW = 1920.0f, kH = 1080.0f;
constexpr float kStep = 0.1f;

// One frame at `now` with a keyboard input that walks, jumps and fires.
PlayerInput touchFrame(TouchModeRun& run, double now) {
    PlayerInput input;
    input.moveZ = -1.0f;
    input.jumpHeld = true;
    input.fireHeld = input.firePressed = true;
    input.weaponSlot = 3;
    touchModeFrame(run, kW, kH, now, kStep, TouchFacts{}, input);
    return input;
}

}  // namespace

TEST(TouchMode, FingersDriveTheInputInsteadOfTheKeyboard) {
    TouchModeRun run;
    const double t0 = 40.0;  // the run's first game frame, well into the clock

    // Before the fingers come down the keyboard's frame is gone and nothing acts.
    const PlayerInput early = touchFrame(run, t0);
    EXPECT_DOUBLE_EQ(run.start, t0);
    EXPECT_EQ(early.moveX, 0.0f);
    EXPECT_EQ(early.moveZ, 0.0f);
    EXPECT_FALSE(early.jumpHeld);
    EXPECT_FALSE(early.fireHeld);
    EXPECT_FALSE(early.firePressed);
    EXPECT_EQ(early.weaponSlot, -1);

    // The frame that crosses 0.5 s: the finger near the fire button fires, and the
    // stick finger, moved up and to the right at once, walks forward and right.
    const PlayerInput down = touchFrame(run, t0 + 0.55);
    EXPECT_TRUE(down.fireHeld);
    EXPECT_TRUE(down.firePressed);
    EXPECT_GT(down.moveX, 0.0f);
    EXPECT_GT(down.moveZ, 0.0f);
    EXPECT_LE(down.moveX, 1.0f);
    EXPECT_LE(down.moveZ, 1.0f);
    EXPECT_FALSE(down.jumpHeld);

    // Later frames: the fingers stay down; the press was only in its own frame.
    const PlayerInput held = touchFrame(run, t0 + 1.0);
    EXPECT_TRUE(held.fireHeld);
    EXPECT_FALSE(held.firePressed);
    EXPECT_GT(held.moveX, 0.0f);
    EXPECT_GT(held.moveZ, 0.0f);
    EXPECT_DOUBLE_EQ(run.start, t0);
}
