// The editors' widget kit: a vertical column of buttons, option grids, text
// fields, headings, paragraphs and value steppers for the map and voxel
// editors' side bars, drawn by hand on one draw list with a hover animation
// and hover and click sounds per widget.
//
// Immediate mode: the editor fills a Kit each frame and calls the widgets top
// to bottom; each draws itself at the cursor, moves the cursor down and returns
// what the user did. A panel is laid out twice over the same calls: a measuring
// pass with `visible` off, which only advances the cursor (and so yields the
// panel's height) and touches neither the UI library nor the sound, then the
// drawing pass inside a window of that height. The kit owns nothing: the editor
// owns the hovered id, the animation table and the window.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/ui_setup.h"

class Audio;
struct ImDrawList;

namespace ui {

struct Kit {
    ImDrawList* drawList = nullptr;  // the editor window's draw list
    const UiFonts* fonts = nullptr;  // title, heading and body are used
    int* hoveredId = nullptr;        // caller-owned; −1 for none
    float* anims = nullptr;          // caller-owned hover values, slot = id mod animCount
    int animCount = 0;
    Audio* audio = nullptr;  // null: silent
    float scale = 1.0f;      // pixel scale of every size (the editors: display height / 900)
    float dt = 0.016f;       // the UI frame's time step
    bool visible = true;     // false in the measuring pass
    float x = 0.0f;          // left edge of the column
    float width = 0.0f;      // width of the column
    float y = 0.0f;          // layout cursor: top of the next widget
    float alpha = 1.0f;      // multiplies every alpha drawn

    // Mouse logic of a rectangular widget: true when clicked (never when
    // disabled); writes the widget's animated hover value to `hover`.
    bool interact(int id, float left, float top, float w, float h, bool enabled, bool repeat, float* hover);

    // width < 0: the column width; left < 0: the column x. Without `advance`
    // the cursor stays (two half buttons side by side: only the second advances).
    bool button(int id, const char* label, bool selected = false, bool enabled = true, float w = -1.0f,
                float left = -1.0f, bool advance = true);
    // Cells take ids base + index; true when a click changed *selected.
    // `swatches`: one packed colour per cell, or null.
    bool choiceGrid(int baseId, int* selected, const char* const* labels, int count, int columns,
                    const uint32_t* swatches = nullptr);
    // `name` is a "##" identifier; height <= 0: a single line. True when edited.
    bool textField(const char* name, char* buffer, size_t capacity, float height = 0.0f);
    float header(const char* text);
    float paragraph(const char* text, uint32_t colour, float size);
    // −1 for the left arrow (id base), +1 for the right (id base + 1), else 0.
    int stepper(int baseId, const char* valueText);

private:
    float* slot(int id) const;
};

// A window of the editors' kind (no title, frame, background, scrolling or
// saved settings) at that place and size, with room below and to the right
// for the panel's drop shadow; close it with endBareWindow.
ImDrawList* beginBareWindow(const char* name, float left, float top, float width, float height, float scale);
void endBareWindow();
// The frame of a side panel box from lo to hi, faded in by `e` (0..1): drop
// shadow, dark fill, faint border and the red accent bar growing along the top.
void drawPanelBox(ImDrawList* draw, float left, float top, float width, float height, float scale, float e);
// Two half-width buttons side by side; -1 none, 0 the left one, 1 the right one.
int buttonPair(Kit& kit, int leftId, const char* leftLabel, bool leftOn, bool leftSelected, int rightId,
               const char* rightLabel, bool rightOn);

}  // namespace ui
