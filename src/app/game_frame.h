// Game-screen frame rules: whether and how far the World advances this frame,
// and at what size it is drawn and through which post-processing. The game
// screen (screen_game.cpp) applies them; they take plain values so the rules
// can be checked without a window.
#pragma once

// How the World advances this frame.
enum class TickKind {
    None,    // the replay viewer, a frozen photo, the pause or the controls card
    Photo,   // photo mode: `dt` is the frame time times the photo's time speed, no input
    Normal,  // the player's frame
};

struct TickChoice {
    TickKind kind = TickKind::None;
    float dt = 0.0f;
};

TickChoice chooseTick(bool replayViewerOpen, bool photoActive, float photoTimeSpeed, bool paused, bool controlsShown,
                      float dt);

// Whether this frame is drawn. A test run on the fixed frame step draws the
// frames something looks at (a capture, a still, a photo) and one frame in
// `interval` besides (kTestDrawInterval, one every five seconds of game time,
// unless the run asks for another), so the drawing code still runs as the world
// changes; the frames between are ticked, never drawn, which no check can tell
// apart because drawing changes nothing in the game. The 30 frames a second a
// recording replay captures are recorded drawn or not: an undrawn one walks the
// World's draws for the recording without rasterising them. On the software
// rasteriser a drawn frame of a crowded map costs as much as dozens of ticked
// ones: drawing one frame a second was an eighth of the scenario runs'
// processor time, and a quarter of a battle's. Every other run draws every frame.
constexpr long long kTestDrawInterval = 300;
bool drawsFrame(bool fixedStepTestRun, long long frame, bool pictureWanted, long long interval = kTestDrawInterval);

// The size the World is drawn at and what the post-processing stage does.
struct PictureSize {
    int width = 0;
    int height = 0;
    bool scaled = false;      // drawn smaller than the window and scaled up by the stage
    bool post = false;        // drawn through the stage
    bool neutral = false;     // through the stage with every effect off (scaling only)
};

// W x H: the framebuffer; renderScale: the option, clamped to 0.25..1;
// stageWorks: the post-processing stage built its programs.
PictureSize choosePictureSize(int W, int H, float renderScale, bool stageWorks, bool postfxOption, bool photoActive);
