/*
 * Sorts key events by whether the key's press came in the current frame: onKey passes everything
 * on except the release of such a key, which it queues for startFrame to return.
 */
#include "app/key_tap_latch.h"

#include <algorithm>

#include <GLFW/glfw3.h>

bool KeyTapLatch::onKey(int key, int scancode, int action, int mods) {
    const bool pressedNow = std::find(pressedThisFrame.begin(), pressedThisFrame.end(), key) != pressedThisFrame.end();
    if (action == GLFW_PRESS) {
        if (!pressedNow) pressedThisFrame.push_back(key);
        return true;
    }
    if (action == GLFW_RELEASE && pressedNow) {
        held.push_back({key, scancode, mods});
        return false;
    }
    return true;
}

std::vector<HeldRelease> KeyTapLatch::startFrame() {
    pressedThisFrame.clear();
    std::vector<HeldRelease> out;
    // Swapping leaves held empty, so no release is handed out twice.
    out.swap(held);
    return out;
}
