// God mode's HUD: the category and tool rows, the selected tool's help line,
// the time and cinema-camera panels, the title with key help and counters, the
// tension bar, the stretch and frozen-time notices and the cinema bars. Drawn
// by the game screen's overlay pass while god mode is on; it keeps no state
// and every button acts at once on god mode's state in the World.
#pragma once

class World;
struct ImFont;
struct UiFonts;

// True while the HUD holds the mouse (the free camera leaves it alone).
bool drawGodHud(World& world, const UiFonts& fonts, int layout);

// What the HUD reads of the World in one frame.
struct GodHudView {
    int category = 0;
    int tool = 0;      // selected tool of the category
    int timeMode = 0;  // 0 normal, 1 slow, 2 frozen
    int keyframes = 0;
    bool playing = false;
    bool orbiting = false;
    bool hidden = false;
    float segmentSeconds = 3.0f;
    bool handActive = false;
    float strain = 0.0f;  // the larger strain of the active hands
    int ropes = 0, traps = 0, shocked = 0, furious = 0;
    int maxRopesOnOnePerson = 0;
};

// What the HUD's buttons asked in one frame; -1 (or false) for nothing.
struct GodHudActions {
    int category = -1;
    int tool = -1;
    int timeMode = -1;
    bool addKeyframe = false;
    bool togglePlayback = false;
    bool toggleOrbit = false;
    bool toggleHidden = false;
    bool clearKeyframes = false;
    float segmentSeconds = -1.0f;  // the new seconds per cinema segment
};

// A row of n buttons centred in the usable width: each button's width and the
// first one's left edge. `maxWidth` is already scaled.
struct GodHudRow {
    float buttonWidth = 0.0f;
    float left = 0.0f;
};
GodHudRow godHudRow(float displayWidth, float displayHeight, int n, float maxWidth);

// The pixel size of a label `textWidth` wide at `size` so that it fits on one
// line of a button `buttonWidth` wide (10·scale of margin); `size` when it fits.
float godHudLabelSize(float size, float textWidth, float buttonWidth, float scale);

// The seconds per cinema segment after "-" (-1) or "+" (+1): kept in 1..12.
float godHudSegmentStep(float seconds, int step);

// One HUD button: true on the frame it is clicked.
bool godHudButton(ImFont* font, const char* id, const char* label, float x, float y, float width, float height,
                  const char* cornerLabel, bool selected, float scale);

// The HUD over a view; true while it holds the mouse (false when hidden or
// during playback, when only the cinema bars are drawn).
bool drawGodHudView(const GodHudView& view, const UiFonts& fonts, GodHudActions& actions);
