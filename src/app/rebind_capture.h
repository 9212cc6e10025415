// Rebind capture: while the options screen waits for a new key for one
// binding slot, takes the next key or mouse button the player presses.
//
// The options screen starts a capture by setting the menu state's
// rebindAction (action index, -1 none) and rebindSlot (0 or 1). The main loop
// calls captureRebind once per frame on the game and main-menu screens, after
// that frame's menus were drawn. The capture arms once everything is
// released, so the click that opened it is never taken; Escape cancels,
// Delete unbinds, anything else is bound. The key goes to the menu's
// finishRebind, the one place a capture ends; a finished capture that stored
// a key applies and saves the settings.
#pragma once
#include <functional>
#include <string>

struct GLFWwindow;
class MenuState;
struct Settings;
class InputDevice;

// What a capture works on: the menu state that holds the capture, the run's
// Settings, the apply step and "settings.ini".
struct RebindContext {
    MenuState* menu = nullptr;
    Settings* settings = nullptr;
    std::function<void()> apply;
    std::string settingsPath = "settings.ini";
};

void captureRebind(RebindContext& context, const InputDevice& device);
void captureRebind(RebindContext& context, GLFWwindow* window);

// The first key code down in the scanned order (keys before mouse buttons), 0 when none.
int firstCaptureCode(const InputDevice& device);
