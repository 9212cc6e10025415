/*
 * Translates a pause-menu code into a PauseOutcome by raising flags on a record that starts all
 * false, so an unknown code asks for nothing.
 */
#include "app/pause_results.h"

#include "ui/menus/PauseMenu.h"

PauseOutcome pauseOutcome(int code, bool testRun, bool godMode, bool environmentPanelDrawn) {
    PauseOutcome o;
    switch (code) {
        case PauseMenu::kResume:
            o.closePause = true;
            // Test runs and god mode resume with no request to capture the cursor.
            o.captureMouse = !testRun && !godMode;
            break;
        case PauseMenu::kMainMenu: o.backToMenu = true; break;
        case PauseMenu::kQuit: o.quit = true; break;
        case PauseMenu::kEnvironment:
            o.closePause = true;
            o.openEnvironment = environmentPanelDrawn;
            // Without the panel the game simply goes on, mouse and all.
            o.captureMouse = !environmentPanelDrawn && !testRun && !godMode;
            break;
        case PauseMenu::kPhotoMode:
            o.closePause = true;
            o.photoMode = true;
            break;
        default: break;
    }
    return o;
}
