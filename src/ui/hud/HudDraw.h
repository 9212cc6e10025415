// The small drawing routines the play HUD's elements share, and the body
// silhouette of the realistic health model (shown small in the body status
// panel and large in the health panel). Nothing here keeps state; sizes come
// already multiplied by the caller's scale.
//
// `HudCanvas` is the context of one HUD frame: the foreground draw list, the
// display size, the scale s = height / 900 and the fonts by role (a missing
// font is the UI library's current one). Its text helpers draw player and file
// text as plain text, never as a format string.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "imgui.h"

struct PlayerHealth;
class World;

// ---------------------------------------------------------------------------
// Body silhouette
// ---------------------------------------------------------------------------
// A zone's rectangle in the 60 × 140 silhouette box: x0, y0, x1, y1 (zone 0..5).
struct SilhouetteRect {
    float x0, y0, x1, y1;
};
SilhouetteRect silhouetteZoneRect(int zone);
// The zone's fill by health fraction: pale above 70 %, yellow to 35 %, red
// above 0, dark at 0 or below.
uint32_t silhouetteFillColor(float fraction);
// Drops falling beside a bleeding zone: 3 for an arterial bleed, else by the
// venous rate (1 below 1/60 L/s, 2 below 2/60, 3 from there); 0 when dry.
int bleedDropCount(float venousRate, bool arterial);
// What one zone shows besides its fill, for the tests.
struct ZoneMarks {
    bool destroyedOutline = false;
    bool splintBand = false;
    bool crack = false;
    int drops = 0;
};
ZoneMarks silhouetteZoneMarks(const PlayerHealth& health, int zone);
// The figure at `origin` (top-left of the box), u pixels a unit; t drives the
// pulses and the drops; highlight 0..5 or -1.
void drawBodySilhouette(ImDrawList* draw, ImVec2 origin, float u, const PlayerHealth& health, float t, int highlight);

// ---------------------------------------------------------------------------
// Bars, brackets and texts
// ---------------------------------------------------------------------------
// A black bar at alpha 170 and a fill over clamp(fraction, 0, 1) of it.
void drawHudBar(ImDrawList* draw, float x, float y, float width, float height, float fraction, uint32_t color);
// Four corner brackets around a centre, legs 0.45 of the smaller half size.
void hudCornerBrackets(ImDrawList* draw, ImVec2 centre, float halfWidth, float halfHeight, uint32_t color,
                       float thickness);
// 1 when the driven tank's cannon is ready, 0 right after a shot or without a tank.
float tankCannonReadiness(const World& world);
float cannonReadinessOf(bool tank, float cooldown);

// The longest head of a weapon name that fits `maxWidth` in the slot row: its
// first word when the whole is too wide, then shortened by whole UTF-8
// characters, never below three bytes.
std::string fitSlotName(std::string_view name, ImFont* font, float size, float maxWidth);

struct HudCanvas {
    ImDrawList* draw = nullptr;
    float W = 0.0f, H = 0.0f, s = 1.0f;
    ImFont* title = nullptr;
    ImFont* heading = nullptr;
    ImFont* body = nullptr;
    ImFont* small = nullptr;
    ImFont* current = nullptr;
    float currentSize = 13.0f;  // the UI library's current font size

    // The canvas of this UI frame; `titleFont` may be null.
    static HudCanvas forFrame(ImFont* titleFont);

    // Plain text (no formatting) at a size.
    void text(ImFont* font, float size, ImVec2 pos, uint32_t color, std::string_view text) const;
    float width(ImFont* font, float size, std::string_view text) const;
    // The text with its shadow (+offset) in black at `shadowAlpha`.
    void shadowed(ImFont* font, float size, ImVec2 pos, uint32_t color, std::string_view text, float offset,
                  int shadowAlpha) const;
    // Centred on W/2 at y, in the current font at currentSize · k.
    void centeredText(std::string_view text, float y, float k, uint32_t color) const;
    // factor · s in `font`; alignment < 0 right-aligned at x, 0 centred, > 0 from x; shadow at +2.
    void alignedText(ImFont* font, std::string_view text, float factor, float x, float y, uint32_t color,
                     int alignment) const;
};

// Timer lines below the body status panel: "label N s", 15 units apart; a
// timer at 0 or below takes no line.
struct HudTimerLines {
    const HudCanvas* canvas = nullptr;
    ImVec2 origin{0.0f, 0.0f};
    float line = 160.0f;
    void add(float seconds, const char* label, uint32_t color);
};

// The name of the first key bound now to an action (`Action::...`).
std::string hudKeyName(int action);

// A colour from bytes.
constexpr uint32_t hudRgba(int r, int g, int b, int a) {
    return uint32_t(r & 255) | (uint32_t(g & 255) << 8) | (uint32_t(b & 255) << 16) | (uint32_t(a & 255) << 24);
}
