// The shell's own per-run flags and values, kept beside the long-lived objects
// for the whole run.
#pragma once
#include <string>

enum Screen : int { kScreenMenu = 0, kScreenGame = 1, kScreenEditor = 2 };

struct ShellState {
    int screen = kScreenMenu;  // 0 main menu, 1 game, 2 voxel editor
    int lastScreen = kScreenMenu;  // the screen of the frame before
    bool testRun = false;
    std::string outDir = ".";
    std::string capturePath;  // BMP written after the current frame; emptied every frame
    std::string lateCapture;  // a picture asked for once the frame's draw was decided: taken next frame
    std::string stillPath;    // high-resolution still requested by a script
    bool drawn = true;        // whether the current frame is drawn (see drawsFrame)
    int drawInterval = 0;     // a test run's "TS_DRAW_EVERY" (0: the usual interval)
    int stillWidth = 0, stillHeight = 0;

    // Panels over the game screen.
    bool pauseOpen = false;
    bool spawnMenuOpen = false;
    bool weaponsMenuOpen = false;
    bool healthMenuOpen = false;
    bool environmentOpen = false;
    bool shopOpen = false;
    bool replayUiHidden = false;
    bool freeCamUiHovered = false;

    bool editorFromMenu = false;  // leaving the voxel editor returns to the menu
    bool mapTestPlay = false;     // a map-editor map is being play-tested

    bool controlsShown = false;  // first-play controls card on screen
    float controlsTimer = 0.0f;
    float disclaimerClock = 0.0f;  // seconds the opening notice has shown; -1 = not shown
    float fadeAlpha = 0.0f;        // fade from black at the start of a game
    // The first game frame after a start shows only the loading line: the frame
    // after it may build shader programs for seconds on a slow driver, and the
    // player sees a line saying so instead of a black, frozen window.
    bool loadingFrame = false;
    bool gameOverLatch = false;    // the run was over in the previous game frame

    double lastTime = 0.0;
    int titleFrames = 0;
    double titleTimer = 0.0;

    // Values of the current game frame.
    bool replayViewerOpen = false;
    bool clickCaptured = false;
    bool frameLeftClick = false;   // the mouse buttons went down this frame
    bool frameRightClick = false;
    bool frameF5 = false;          // F5 went down this frame (the map editor's test key)
    bool replayWasFull = false;  // the replay's full state of the previous frame
    float frameDx = 0.0f, frameDy = 0.0f, frameWheel = 0.0f;
};
