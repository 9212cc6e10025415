// The instruments' shared text routine: a text measured for its alignment and
// drawn twice, a shadow 1.5 pixels right and down and then the text itself.
// The drone HUD, the seaplane's cockpit and the submarine's HUD all draw their
// read-outs through it. A test can open an `InstrumentTextLog` to read back
// every text drawn while it is open.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "imgui.h"

// align 0 left, 1 centred on x, 2 right-aligned to x; the shadow is black at
// `shadowAlpha` (0..255).
void drawShadowedInstrumentText(ImDrawList* draw, ImFont* font, float size, float x, float y, uint32_t colour,
                                const char* text, int align, int shadowAlpha);

// Texts drawn by other routines (the menu kit's shadow text) join the log here.
void noteInstrumentText(const char* text, uint32_t colour, float x = 0.0f, float y = 0.0f);

// While one is alive, every instrument text lands in it (tests only).
class InstrumentTextLog {
public:
    InstrumentTextLog();
    ~InstrumentTextLog();
    InstrumentTextLog(const InstrumentTextLog&) = delete;
    InstrumentTextLog& operator=(const InstrumentTextLog&) = delete;

    struct Entry {
        std::string text;
        uint32_t colour;
        float x, y;  // the text's top left
    };
    std::vector<Entry> entries;
    // True when a drawn text starts with `head`.
    bool has(const char* head) const;
    // The first drawn text starting with `head`, or null.
    const Entry* find(const char* head) const;
    void clear() { entries.clear(); }
};

// The vertical-speed arrow: a triangle with its base 12s wide 6s behind the
// centre and its tip 7s ahead, pointing up or down the screen.
void drawClimbArrow(ImDrawList* draw, ImVec2 centre, bool up, float s, uint32_t colour);

// The compass tape along the top of the seaplane's and the submarine's HUDs:
// a background, ticks every 10° (longer every 30°), the letters N, E, S, W and
// the other thirties as three digits, the pointer and "RUMBO nnn" below.
// s is the layout unit; the ink's alpha is scaled by `alphaScale`.
struct CompassTapeStyle {
    uint32_t background = 0;
    int r = 255, g = 255, b = 255;  // the ink
    float alphaScale = 1.0f;
    int shadowAlpha = -1;           // -1: 0.66 of each text's alpha
};
void drawCompassTape(ImDrawList* draw, ImFont* title, ImFont* body, float cx, float s, float heading,
                     const CompassTapeStyle& style);
