// The loop head's shell keys: F2 switches between the game and the voxel
// editor, and Escape also leaves the editor. Neither works on the main menu,
// while the pause menu is up or while a text field has the keyboard; an editor
// opened from the main menu returns to the menu instead of the game.
//
// Runs once a frame, before the screen's own frame. F2 goes through its latch
// every frame whatever the screen, so a press held across a screen change is
// not taken again; Escape is read only on the editor screen (the game screen
// reads it for its own Escape chain).
#pragma once
#include <functional>

#include "app/input_actions.h"
#include "app/shell_state.h"

constexpr int kKeyF2 = 291;  // GLFW_KEY_F2

struct ScreenSwitchActions {
    std::function<void()> backToMenu;          // the menu without its opening animation
    std::function<void()> refreshEditorFiles;  // the editor's saved model files, read again
    std::function<void(bool)> setMouseCaptured;
};

// True when the keys switched: the screen (or, from a menu-opened editor, the
// back-to-menu action) changed, the weapons and spawn menus closed.
bool switchScreensByKeys(ShellState& shell, KeyLatch& latch, const InputDevice& device, bool wantTextInput,
                         const ScreenSwitchActions& act);
