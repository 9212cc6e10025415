#pragma once
// Keeps a quick key tap visible to the interface for one frame.
//
// The interface reads a key as held from its press event to its release event,
// and looks once a frame. When the frame rate is low (software drawing on a
// busy machine), a tap's press and release can both arrive between two frames,
// and the menus would never see the key go down: Escape would not leave the
// pause menu, Enter would not choose. The latch holds back the release of a key
// pressed since the last frame and hands it on at the start of the next one.
#include <vector>

struct HeldRelease {
    int key = 0;
    int scancode = 0;
    int mods = 0;
};

class KeyTapLatch {
public:
    // A key event as it arrives; true when it goes on to the interface now,
    // false when it is a release held back until the next frame.
    bool onKey(int key, int scancode, int action, int mods);
    // At the start of a frame, before new events: the releases held back in the
    // last one, to be handed on now. Clears the frame's presses.
    std::vector<HeldRelease> startFrame();

private:
    std::vector<int> pressedThisFrame;
    std::vector<HeldRelease> held;
};
