// Quick key taps at a low frame rate: the interface must see the key down for a
// frame, and a key held across frames must be released when it is let go.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <string>
#include <vector>

#include "app/key_tap_latch.h"

namespace {

// Replays frames of key events through the latch into a key-held table, as
// the interface keeps it, and records which frames saw the key held.
std::string heldPerFrame(const std::vector<std::vector<int>>& frames, int key) {
    KeyTapLatch latch;
    bool down = false;
    std::string seen;
    for (const std::vector<int>& actions : frames) {
        for (const HeldRelease& r : latch.startFrame()) {
            if (r.key == key) down = false;
        }
        for (int action : actions) {
            if (!latch.onKey(key, 9, action, 0)) continue;
            if (action == GLFW_PRESS) down = true;
            if (action == GLFW_RELEASE) down = false;
        }
        seen += down ? '1' : '0';
    }
    return seen;
}

}  // namespace

TEST(KeyTapLatch, ATapWithinOneFrameIsSeenForThatFrameOnly) {
    const int P = GLFW_PRESS, R = GLFW_RELEASE, H = GLFW_REPEAT;
    struct Case {
        const char* what;
        std::vector<std::vector<int>> frames;
        const char* held;
    };
    const Case cases[] = {
        {"tap inside one frame", {{P, R}, {}, {}}, "100"},
        {"two taps inside one frame", {{P, R, P, R}, {}}, "10"},
        {"held over frames, let go later", {{P}, {H}, {R}, {}}, "1100"},
        {"pressed, let go the next frame", {{P}, {R}, {}}, "100"},
        {"tap in one frame, press again in the next", {{P, R}, {P}, {R}}, "110"},
        {"release without a press passes", {{R}, {}}, "00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(heldPerFrame(c.frames, GLFW_KEY_ESCAPE), c.held) << c.what;
    }
}

TEST(KeyTapLatch, AHeldReleaseKeepsItsKeyAndModifiers) {
    KeyTapLatch latch;
    EXPECT_TRUE(latch.onKey(GLFW_KEY_ENTER, 36, GLFW_PRESS, GLFW_MOD_SHIFT));
    EXPECT_FALSE(latch.onKey(GLFW_KEY_ENTER, 36, GLFW_RELEASE, GLFW_MOD_SHIFT));
    EXPECT_TRUE(latch.onKey(GLFW_KEY_A, 38, GLFW_RELEASE, 0));  // pressed in an earlier frame
    const std::vector<HeldRelease> held = latch.startFrame();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].key, GLFW_KEY_ENTER);
    EXPECT_EQ(held[0].scancode, 36);
    EXPECT_EQ(held[0].mods, GLFW_MOD_SHIFT);
    EXPECT_TRUE(latch.startFrame().empty());
}
