// The seaplane's glass cockpit: airspeed, altitude and heading tapes with the
// vertical speed, the RPM dial, the attitude indicator and the manifold dial
// (plane_instruments.cpp), then the engine panel, the warnings, the engine
// start checklist, the cursor or the flight reticle and the control line
// (plane_engine_panel.cpp). Drawn by the play HUD while the plane is flown,
// from the record `readPlaneInstruments` fills. The one value it keeps between
// frames is the take-off-ready timer.
#pragma once
#include <cstdint>

#include "imgui.h"

struct PlaneInstrumentRecord;
class World;

void drawPlaneInstruments(World& world, ImFont* titleFont, ImFont* bodyFont, bool touch);
// From a record; null (no plane flown, the player dead, god mode, the game over)
// draws nothing and puts the take-off-ready timer back to 0.
void drawPlaneInstrumentsFrom(const PlaneInstrumentRecord* plane, ImFont* titleFont, ImFont* bodyFont, bool touch);

// Seconds since the engine became ready with no checklist step pending.
float& takeoffReadyTime();

// What the instruments derive from the record each frame.
struct CockpitFlags {
    bool powered = false;
    float powerFactor = 0.22f;  // 1 with power
    bool running = false;
    bool flying = false;
    bool stallWarning = false;
    bool overspeed = false;
    bool blink = false;
};
CockpitFlags cockpitFlags(const PlaneInstrumentRecord& plane, double clock);

// The vertical speed in feet per minute, to the nearest 50.
int verticalSpeedFpm(float metresPerSecond);
// The engine panel's first row at display height H (h = H / 900): four normal
// rows hide while the engine runs and the panel's top moves down by their height.
float enginePanelTop(const PlaneInstrumentRecord& plane, float H);

// The layout the tapes and dials share for one frame.
struct CockpitLayout {
    ImDrawList* draw = nullptr;
    float h = 1.0f, W = 0.0f, H = 0.0f, cx = 0.0f;
    float tapeY = 0.0f, tapeHalf = 130.0f;  // centre line and half height of the tapes
    float dialY = 0.0f, dialRadius = 46.0f;
    float dialStart = 2.3561945f, dialSweep = 4.712389f;  // 135° and 270°, clockwise on screen
    ImFont* title = nullptr;
    ImFont* body = nullptr;
    char text[320] = {};
};

struct TapeBand {
    float from, to;
    uint32_t colour;
};

// align 0 left, 1 centred on x, 2 right-aligned to x; the shadow is black at
// 0.66 of the colour's alpha.
void drawInstrumentText(const CockpitLayout& l, ImFont* font, float size, float x, float y, uint32_t colour,
                        const char* text, int align);
// A vertical scale around `value`: side +1 ticks to the right and the value box
// on the left, -1 mirrored.
void drawTape(CockpitLayout& l, float x, int side, float value, float pixelsPerUnit, float minorStep, float majorStep,
              float minValue, const char* label, const TapeBand* bands, int bandCount, uint32_t pointerColour);
// A round gauge at (x, dialY) sweeping 270° from its lower left.
void drawDial(CockpitLayout& l, float x, float fraction, float redlineFraction, const char* label, const char* valueText,
              uint32_t colour);

// The second half of the cockpit (plane_engine_panel.cpp).
void drawEnginePanelAndChecklist(CockpitLayout& l, const PlaneInstrumentRecord& plane, const CockpitFlags& flags,
                                 bool touch);
