// The shared look of every menu, panel and HUD element: plain functions that
// add primitives to a draw list (dark red-black panels with a shadow, a thin
// border and a red strip on top; cream texts with a drop shadow; titles set
// letter by letter). They keep no state and scale nothing on their own: the
// caller passes sizes already multiplied by its scale.
#pragma once
#include <cstdint>

struct ImDrawList;
struct ImFont;
struct ImVec2;

// A packed UI colour (red in the low byte, alpha in the high byte); each
// component is clamped to 0..1, multiplied by 255 and truncated.
uint32_t packColor(float r, float g, float b, float a);

// The UTF-8 length of a character from its first byte (1 to 4).
int utf8Length(unsigned char lead);

// Panel: shadow, fill, hover gradient, border and the accent strip along the
// top (stripWidth < 0: the full width). hover 0..1 warms it up.
void drawPanel(ImDrawList* draw, ImVec2 min, ImVec2 max, float scale, float alpha, float stripWidth, float hover);

// The text with a black shadow 2 pixels right and down (alpha 0.7 of the text's).
void drawShadowText(ImDrawList* draw, ImFont* font, float size, ImVec2 pos, uint32_t color, const char* text,
                    float wrapWidth = 0.0f);

// The text one character at a time, each with its own shadow (3 pixels, alpha
// 170) and `spacing` extra pixels after it. For short titles.
void drawSpacedText(ImDrawList* draw, ImFont* font, float size, ImVec2 pos, uint32_t color, const char* text,
                    float spacing);

// Width of the text on one line at that size.
float textWidth(ImFont* font, float size, const char* text);

// t·t·(3 − 2t) with t = x clamped to 0..1.
float smoothstep(float x);

// A bare window over the whole display (no title, border, padding, scrolling
// or background) for a screen that draws its own; `keepBehind` leaves later
// windows above it when it is clicked, and `noFocusOnAppearing` leaves the
// keyboard with the window that had it when this one first shows. Close it
// with endScreenWindow.
bool beginScreenWindow(const char* id, float width, float height, bool keepBehind = false,
                       bool noFocusOnAppearing = false);
void endScreenWindow();
