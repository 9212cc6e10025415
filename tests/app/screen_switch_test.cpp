// The loop head's F2 / Escape switch between the game and the voxel editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screen_switch.h"
#include "app_test_support.h"

namespace {

// The shell actions the switch calls, recorded in order.
struct SwitchRecorder {
    std::vector<std::string> calls;
    ScreenSwitchActions actions() {
        ScreenSwitchActions a;
        a.backToMenu = [this] { calls.push_back("menu"); };
        a.refreshEditorFiles = [this] { calls.push_back("refresh"); };
        a.setMouseCaptured = [this](bool on) { calls.push_back(on ? "capture" : "release"); };
        return a;
    }
};

// One frame in which `key` goes down (0: none), after a frame with every key up.
bool pressOnce(ShellState& shell, KeyLatch& latch, int key, bool typing, SwitchRecorder& rec) {
    ScriptedDevice device;
    switchScreensByKeys(shell, latch, device, typing, rec.actions());
    if (key != 0) device.press(key);
    return switchScreensByKeys(shell, latch, device, typing, rec.actions());
}

}  // namespace

TEST(ScreenSwitch, F2AndEscapeSwitchOnlyWhereTheyMay) {
    struct Case {
        const char* name;
        int screen;
        int key;
        bool paused, typing, fromMenu, testRun;
        int screenAfter;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"F2 on the menu", kScreenMenu, kKeyF2, false, false, false, false, kScreenMenu, {}},
        {"F2 while paused", kScreenGame, kKeyF2, true, false, false, false, kScreenGame, {}},
        {"F2 while typing in the game", kScreenGame, kKeyF2, false, true, false, false, kScreenGame, {}},
        {"F2 while typing in the editor", kScreenEditor, kKeyF2, false, true, false, false, kScreenEditor, {}},
        {"Escape while typing in the editor", kScreenEditor, kKeyEscape, false, true, false, false, kScreenEditor, {}},
        {"Escape in the game is the game's", kScreenGame, kKeyEscape, false, false, false, false, kScreenGame, {}},
        {"F2 in the game opens the editor", kScreenGame, kKeyF2, false, false, false, false, kScreenEditor,
         {"refresh", "release"}},
        {"F2 in the editor returns to the game", kScreenEditor, kKeyF2, false, false, false, false, kScreenGame,
         {"capture"}},
        {"Escape in the editor returns to the game", kScreenEditor, kKeyEscape, false, false, false, false,
         kScreenGame, {"capture"}},
        {"a test run never captures", kScreenEditor, kKeyEscape, false, false, false, true, kScreenGame, {"release"}},
        {"Escape in a menu-opened editor goes to the menu", kScreenEditor, kKeyEscape, false, false, true, false,
         kScreenEditor, {"menu"}},
        {"F2 in a menu-opened editor goes to the menu", kScreenEditor, kKeyF2, false, false, true, false,
         kScreenEditor, {"menu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellState shell;
        shell.screen = c.screen;
        shell.pauseOpen = c.paused;
        shell.editorFromMenu = c.fromMenu;
        shell.testRun = c.testRun;
        shell.weaponsMenuOpen = shell.spawnMenuOpen = true;
        KeyLatch latch;
        SwitchRecorder rec;
        const bool switched = pressOnce(shell, latch, c.key, c.typing, rec);
        EXPECT_EQ(switched, !c.calls.empty());
        EXPECT_EQ(shell.screen, c.screenAfter);
        EXPECT_EQ(rec.calls, c.calls);
        // A switch closes the weapons and spawn menus; going to the menu leaves that to backToMenu.
        const bool closes = switched && !c.fromMenu;
        EXPECT_EQ(shell.weaponsMenuOpen, !closes);
        EXPECT_EQ(shell.spawnMenuOpen, !closes);
        EXPECT_FALSE(shell.editorFromMenu);  // forgotten once used, and never set here
    }
}

TEST(ScreenSwitch, AHeldF2IsTakenOnceAcrossScreens) {
    ShellState shell;
    shell.screen = kScreenMenu;
    KeyLatch latch;
    SwitchRecorder rec;
    ScriptedDevice device;
    device.press(kKeyF2);
    // Pressed on the menu: nothing, but the press is spent there.
    EXPECT_FALSE(switchScreensByKeys(shell, latch, device, false, rec.actions()));
    shell.screen = kScreenGame;  // a mode starts with the key still held
    EXPECT_FALSE(switchScreensByKeys(shell, latch, device, false, rec.actions()));
    EXPECT_EQ(shell.screen, kScreenGame);
    // Released and pressed again: the editor, then back to the game.
    device.release(kKeyF2);
    EXPECT_FALSE(switchScreensByKeys(shell, latch, device, false, rec.actions()));
    device.press(kKeyF2);
    EXPECT_TRUE(switchScreensByKeys(shell, latch, device, false, rec.actions()));
    EXPECT_EQ(shell.screen, kScreenEditor);
    device.release(kKeyF2);
    switchScreensByKeys(shell, latch, device, false, rec.actions());
    device.press(kKeyF2);
    EXPECT_TRUE(switchScreensByKeys(shell, latch, device, false, rec.actions()));
    EXPECT_EQ(shell.screen, kScreenGame);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"refresh", "release", "capture"}));
}
