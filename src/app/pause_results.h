// What the pause menu's result codes do to the game screen: a plain record
// so the rules can be checked without a window; the game screen carries it out.
#pragma once

struct PauseOutcome {
    bool closePause = false;       // the pause flag goes down
    bool captureMouse = false;     // the cursor is captured again
    bool backToMenu = false;       // the game ends and the main menu opens
    bool quit = false;             // the window is asked to close
    bool openEnvironment = false;  // the environment panel opens
    bool photoMode = false;        // photo mode opens
};

// The outcome of code (15..19; anything else does nothing). The environment
// panel opens only where it is drawn: elsewhere "AMBIENTE" resumes.
PauseOutcome pauseOutcome(int code, bool testRun, bool godMode, bool environmentPanelDrawn);
