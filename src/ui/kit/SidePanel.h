// The kit of the in-game side panels (environment, photo mode): a tall fixed
// window docked at the right edge, filled top to bottom with a letter-spaced
// title, red section headings, tiles, labelled sliders, check boxes and
// captions. Each panel keeps one static SidePanel for the whole run so its hover
// animations and hovered id live from frame to frame; `begin` recomputes the
// rest every frame. A frame is begin, widgets, end, with no other window opened
// or closed in between.
#pragma once
#include <array>

#include "app/ui_setup.h"

class Audio;
struct ImDrawList;

class SidePanel {
public:
    float scale = 0.0f;         // pixel scale s of the frame
    float contentX = 0.0f;      // panel left + 22·s
    float contentWidth = 0.0f;  // panel width − 44·s
    float y = 0.0f;             // layout cursor: top of the next widget
    ImDrawList* drawList = nullptr;
    UiFonts fonts;  // the UI fonts by role, the current font standing in for a missing one
    std::array<float, 64> anims{};  // hover animation, slot = id mod 64
    int hoveredId = -1;             // the widget that last became hot
    Audio* audio = nullptr;         // may be null: silent
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;

    // Pixel scale of a panel of that design height on a display that high: a
    // design taller than 820 shrinks to keep clear of the screen's bottom.
    static float layoutScale(float displayHeight, float designHeight);
    // The value text of a percentage slider: the value × 100 rounded to the
    // nearest integer, halves away from zero ("25%").
    static void percentText(float value, char* out, int capacity);

    // Opens the panel's window (a "##" name) and draws its body; returns the
    // content width.
    float begin(const char* windowName, float designWidth, float designHeight, Audio* engine);
    void title(const char* text, const char* subtitle);
    float section(const char* text);
    float caption(const char* text);
    bool tile(int id, const char* label, float x, float y, float width, float height, bool selected);
    // Tiles four to a row at the cursor, ids firstId + i, labelled `label(i)`, the
    // one at `selected` (-1: none) drawn selected; moves the cursor past the rows
    // and answers the tile clicked this frame, or -1.
    int tileGrid(int firstId, int count, const char* (*label)(int), int selected);
    bool slider(int id, const char* label, float* value, float minimum, float maximum, const char* valueText);
    bool percentSlider(int id, const char* label, float* value);
    // Does not move the cursor: the caller puts several on a row.
    void checkbox(int id, const char* label, bool* value, float x, float width);
    void end(const char* footer);
    float animate(int id, bool hot);

private:
    void hoverSound(int id, bool hot);
};
