// Rebind capture of one binding slot.
#include "app/rebind_capture.h"

#include "app/input_actions.h"
#include "app/settings.h"
#include "ui/menus/MenuState.h"

namespace {

// The keyboard keys a binding may take, in ascending key code.
struct KeyRange {
    int first;
    int last;
};

// Both ends are included. The gaps are numbers GLFW gives to no key.
constexpr KeyRange kCaptureKeys[] = {
    {32, 32},   {39, 39},   {44, 57},   {59, 59},   {61, 61},   {65, 93},   {96, 96},
    {161, 162}, {256, 269}, {280, 284}, {290, 314}, {320, 336}, {340, 348},
};

// Armed once every key and button was seen released since the capture began.
bool gArmed = false;

}  // namespace

int firstCaptureCode(const InputDevice& device) {
    for (const KeyRange& range : kCaptureKeys) {
        for (int key = range.first; key <= range.last; ++key) {
            if (device.keyDown(key)) return key;
        }
    }
    for (int button = 0; button < kMouseButtonCount; ++button) {
        if (device.mouseButtonDown(button)) return kMouseButtonBase + button;
    }
    return 0;
}

void captureRebind(RebindContext& context, const InputDevice& device) {
    MenuState* menu = context.menu;
    // With no capture waiting the state is disarmed, so the next capture again has to see
    // everything released first.
    if (menu == nullptr || menu->rebindAction < 0) {
        gArmed = false;
        return;
    }
    const int code = firstCaptureCode(device);
    if (!gArmed) {
        // The frame that arms takes no key. A click still held keeps this false, its release arms,
        // and a press in a later frame is bound.
        gArmed = code == 0;
        return;
    }
    if (code == 0) return;

    gArmed = false;
    if (context.settings == nullptr) {
        menu->rebindAction = -1;
        return;
    }
    // Code 0 means an empty slot, so Delete is passed on as 0, while Escape is reported through
    // the cancel flag.
    const bool stored = menu->finishRebind(*context.settings, code == kKeyDelete ? 0 : code, code == kKeyEscape);
    // A capture that stored nothing leaves the settings unapplied and the file unwritten.
    if (!stored) return;
    if (context.apply) context.apply();
    context.settings->save(context.settingsPath);
}

void captureRebind(RebindContext& context, GLFWwindow* window) { captureRebind(context, GlfwInputDevice(window)); }
