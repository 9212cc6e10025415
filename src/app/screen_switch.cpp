// See screen_switch.h.
#include "app/screen_switch.h"

// Turns an accepted F2 or Escape press into at most one screen change per call, and answers false
// when nothing in the shell state was touched.
bool switchScreensByKeys(ShellState& shell, KeyLatch& latch, const InputDevice& device, bool wantTextInput,
                         const ScreenSwitchActions& act) {
    const bool f2 = keyPressed(latch, device, kKeyF2);
    bool toggle = f2 && !wantTextInput && shell.screen != kScreenMenu && !shell.pauseOpen;
    if (shell.screen == kScreenEditor && keyPressed(latch, device, kKeyEscape) && !wantTextInput) toggle = true;
    if (!toggle) return false;
    // Clearing the flag before backToMenu matters: left set, a later editor visit begun from the
    // game would end in the menu.
    if (shell.screen == kScreenEditor && shell.editorFromMenu) {
        shell.editorFromMenu = false;
        act.backToMenu();
        return true;
    }
    shell.screen = shell.screen == kScreenGame ? kScreenEditor : kScreenGame;
    shell.weaponsMenuOpen = false;
    shell.spawnMenuOpen = false;
    if (shell.screen == kScreenEditor) act.refreshEditorFiles();
    act.setMouseCaptured(shell.screen == kScreenGame && !shell.testRun);
    return true;
}
