// The side-panel kit: layout, widgets and their hover and click sounds.
#include "ui/kit/SidePanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imgui.h"
#include "ui/UiDraw.h"
#include "ui/kit/KitCommon.h"

namespace {

// NoBackground leaves the panel's look to drawPanel in begin; NoSavedSettings keeps ImGui from
// storing a position that begin sets anew each frame.
constexpr ImGuiWindowFlags kPanelWindowFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;


// An invisible button under the widget id; true when it was clicked.
bool hitArea(int id, const char* name, float x, float y, float width, float height) {
    // The id scope lets widgets of one kind share a name such as "##c". Callers query
    // IsItemHovered or IsItemActive straight after this returns, so no other item may be submitted
    // in between.
    ImGui::PushID(id);
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    const bool clicked = ImGui::InvisibleButton(name, ImVec2(std::max(width, 1.0f), std::max(height, 1.0f)));
    ImGui::PopID();
    return clicked;
}

}  // namespace

float SidePanel::layoutScale(float displayHeight, float designHeight) {
    // Designs up to 820 tall get the plain scale. A design of 1000 on a 1080 display gets 1.2 *
    // 0.82 = 0.984, so it is 984 px tall and, with its top at about 39, ends near 1023.
    return displayHeight / 900.0f * std::min(1.0f, 820.0f / designHeight);
}

void SidePanel::percentText(float value, char* out, int capacity) {
    // snprintf cuts the text to `capacity` and terminates it, so a huge value cannot run past the
    // buffer. A value of 0.125 becomes 12.5 and prints as "13%".
    std::snprintf(out, size_t(capacity), "%d%%", int(std::lround(value * 100.0f)));
}

// Recomputes fonts, scale and geometry each frame, so a change of display size takes effect at
// once. The hover values and hovered id are left alone because they must carry over from the last
// frame. The widgets rely on the draw list, fonts and cursor set here.
float SidePanel::begin(const char* windowName, float designWidth, float designHeight, Audio* engine) {
    audio = engine;
    const UiFonts& ui = uiFonts();
    fonts.title = fontOrCurrent(ui.title);
    fonts.heading = fontOrCurrent(ui.heading);
    fonts.body = fontOrCurrent(ui.body);
    fonts.small = fontOrCurrent(ui.small);

    const ImVec2 display = ImGui::GetIO().DisplaySize;
    scale = layoutScale(display.y, designHeight);
    const float s = scale;
    width = s * designWidth;
    height = s * designHeight;
    top = 40.0f * s;
    left = display.x - 24.0f * s - width;

    ImGui::SetNextWindowPos(ImVec2(left, top));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    // Begin reads these variables, so they go first. They stay pushed while the widgets run and
    // are popped in end.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(windowName, nullptr, kPanelWindowFlags);
    drawList = ImGui::GetWindowDrawList();
    drawPanel(drawList, ImVec2(left, top), ImVec2(left + width, top + height), s, 1.0f, 60.0f * s, 0.0f);

    contentX = left + 22.0f * s;
    y = top + 16.0f * s;
    // The 44·s is the left inset of 22·s taken on both sides.
    contentWidth = width - 44.0f * s;
    return contentWidth;
}

float SidePanel::animate(int id, bool hot) {
    // Wraps any id, negative ones included, into the 64 slots: id -1 uses slot 63. Ids 64 apart
    // share a slot and would pull at the same value.
    const int slot = ((id % 64) + 64) % 64;
    float& v = anims[size_t(slot)];
    const float dt = ImGui::GetIO().DeltaTime;
    // Moves by a share of the remaining gap: at 60 frames per second that is 0.2, so 0 goes to
    // 0.2, then 0.36. Each call takes a step, so a widget should call this once per frame.
    v += ((hot ? 1.0f : 0.0f) - v) * std::min(1.0f, 12.0f * dt);
    return v;
}

void SidePanel::hoverSound(int id, bool hot) {
    // A widget that is not hot leaves the id as it is, so moving off a widget and back onto it
    // stays silent. Another widget, or end once the mouse has left the window, must change the id
    // first.
    if (!hot || id == hoveredId) return;
    hoveredId = id;
    playUiSound(audio, Sfx::ui_hover, 0.4f, 0.05f);
}

void SidePanel::title(const char* text, const char* subtitle) {
    const float s = scale;
    drawSpacedText(drawList, fonts.title, 52.0f * s, ImVec2(contentX, y), packColor(1.0f, 0.18f, 0.12f, 1.0f), text,
                   3.0f * s);
    y += 54.0f * s;
    // Without a subtitle the cursor stops right below the title and no line is reserved.
    if (subtitle == nullptr || *subtitle == '\0') return;
    drawShadowText(drawList, fonts.body, 16.0f * s, ImVec2(contentX, y), packColor(0.62f, 0.58f, 0.58f, 1.0f), subtitle,
                   contentWidth);
    // Estimates the line count from the unwrapped width: 500 px of text in a content width of 300
    // gives floor(1.67) + 1 = 2 lines, so 36 at scale 1. The lower limit on the width avoids a
    // division by zero.
    const float lines = std::floor(textWidth(fonts.body, 16.0f * s, subtitle) / std::max(1.0f, contentWidth)) + 1.0f;
    y += lines * 18.0f * s;
}

float SidePanel::section(const char* text) {
    const float s = scale;
    // The extra space above sets the heading apart from the widgets before it; with the 36·s
    // below, a section takes 46·s in all.
    y += 10.0f * s;
    drawShadowText(drawList, fonts.heading, 24.0f * s, ImVec2(contentX, y), packColor(1.0f, 0.18f, 0.12f, 1.0f), text);
    drawList->AddRectFilled(ImVec2(contentX, y + 27.0f * s), ImVec2(contentX + 26.0f * s, y + 29.0f * s),
                            packColor(1.0f, 0.18f, 0.12f, 0.8f));
    y += 36.0f * s;
    return y;
}

float SidePanel::caption(const char* text) {
    // No wrap width is passed and the cursor moves by one line, so a caption has to fit on a
    // single row.
    drawShadowText(drawList, fonts.body, 15.0f * scale, ImVec2(contentX, y), packColor(0.62f, 0.58f, 0.58f, 0.85f), text);
    y += 20.0f * scale;
    return y;
}

int SidePanel::tileGrid(int firstId, int count, const char* (*label)(int), int selected) {
    const float s = scale;
    const float gap = 6.0f * s;
    // Four tiles with three gaps between them: a content width of 340 at scale 1 gives (340 - 18)
    // / 4 = 80.5.
    const float tileWidth = (contentWidth - 3.0f * gap) / 4.0f;
    const float tileHeight = 34.0f * s;
    int clicked = -1;
    for (int i = 0; i < count; ++i) {
        const float x = contentX + float(i % 4) * (tileWidth + gap);
        const float ty = y + float(i / 4) * (tileHeight + gap);
        if (tile(firstId + i, label(i), x, ty, tileWidth, tileHeight, i == selected)) clicked = i;
    }
    // The cursor stays at the grid's top during the loop, since each tile's position is computed
    // from it. Nine tiles make (9 + 3) / 4 = 3 rows, so it then moves 3 * 40 + 4 = 124 at scale 1.
    y += float((count + 3) / 4) * (tileHeight + gap) + 4.0f * s;
    return clicked;
}

// Takes its place from the caller and leaves the cursor alone; tileGrid moves it once for the
// whole grid.
bool SidePanel::tile(int id, const char* label, float x, float ty, float w, float h, bool selected) {
    const float s = scale;
    const bool clicked = hitArea(id, "##c", x, ty, w, h);
    const bool hot = ImGui::IsItemHovered();
    hoverSound(id, hot);
    float a = animate(id, hot);
    // Only the local copy is raised to 0.75. The stored hover value goes on easing by itself, so a
    // tile that loses its selection falls back to its true hover state.
    if (selected) a = std::max(a, 0.75f);
    // The drawing rises with the hover but the hit area stays put. If both moved, a mouse on the
    // lower edge would lose the tile as it rose and make it flicker.
    const float lift = 3.0f * a * s;
    drawPanel(drawList, ImVec2(x, ty - lift), ImVec2(x + w, ty + h - lift), s, 1.0f, (w - 14.0f * s) * a + 14.0f * s, a);
    float size = 19.0f * s;
    const float labelWidth = textWidth(fonts.heading, size, label);
    if (labelWidth > w - 10.0f * s && labelWidth > 0.0f) size *= (w - 10.0f * s) / labelWidth;
    // Measured again because the size may just have been reduced, and centring needs the final
    // width.
    const float shown = textWidth(fonts.heading, size, label);
    drawShadowText(drawList, fonts.heading, size,
                   ImVec2(x + (w - shown) * 0.5f, ty - lift + (h - size) * 0.5f + s),
                   packColor(0.88f + 0.12f * a, 0.84f, 0.82f, 1.0f), label);
    if (clicked) playUiSound(audio, Sfx::ui_click, 0.8f, 0.03f);
    return clicked;
}

bool SidePanel::slider(int id, const char* label, float* value, float minimum, float maximum, const char* valueText) {
    const float s = scale;
    // The hit area reaches 6·s beyond the bar on both sides so that the ends are easy to grab; the
    // clamp below maps that margin to exactly 0 or 1.
    hitArea(id, "##s", contentX - 6.0f * s, y, contentWidth + 12.0f * s, 38.0f * s);
    // The item stays active while the mouse button is down, even when the mouse leaves the row, so
    // a drag carries on and the slider stays lit.
    const bool held = ImGui::IsItemActive();
    const bool hot = ImGui::IsItemHovered() || held;
    hoverSound(id, hot);
    const float h = animate(id, hot);
    bool changed = false;
    if (held) {
        const float mouseX = ImGui::GetIO().MousePos.x;
        const float f = std::clamp((mouseX - contentX) / std::max(contentWidth, 1.0f), 0.0f, 1.0f);
        // The value follows the mouse's absolute position, so a press jumps straight to that
        // point: with a range of 10 to 50, a quarter of the way along gives 20.
        const float next = minimum + (maximum - minimum) * f;
        changed = !(next == *value);  // a NaN value always changes
        *value = next;
    }
    drawShadowText(drawList, fonts.body, 17.0f * s, ImVec2(contentX, y), packColor(0.82f + 0.15f * h, 0.78f, 0.78f, 1.0f),
                   label);
    const uint32_t textColour =
        h > 0.5f ? packColor(1.0f, 0.18f, 0.12f, 1.0f) : packColor(0.92f, 0.88f, 0.86f, 1.0f);
    const float valueWidth = textWidth(fonts.heading, 20.0f * s, valueText);
    drawShadowText(drawList, fonts.heading, 20.0f * s, ImVec2(contentX + contentWidth - valueWidth, y - s), textColour,
                   valueText);

    const float bar = y + 24.0f * s;
    // An empty or reversed range would divide by zero or flip the bar, so it is drawn at the start
    // instead.
    float f = maximum > minimum ? (*value - minimum) / (maximum - minimum) : 0.0f;
    // NaN is tested apart because std::clamp would let it through into the coordinates.
    f = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
    const float end = contentX + f * contentWidth;
    drawList->AddRectFilled(ImVec2(contentX, bar), ImVec2(contentX + contentWidth, bar + 5.0f * s), 180u << 24);
    drawList->AddRectFilled(ImVec2(contentX, bar), ImVec2(end, bar + 5.0f * s), packColor(0.85f + 0.15f * h, 0.15f, 0.1f, 1.0f));
    // The knob grows from 6·s by 15·s at rest to 8·s by 17·s when hot, staying centred on the bar,
    // which is 5·s high.
    drawList->AddRectFilled(ImVec2(end - (h + 3.0f) * s, bar - (h + 5.0f) * s), ImVec2(end + (h + 3.0f) * s, bar + (h + 10.0f) * s),
                            h > 0.01f ? packColor(1.0f, 0.85f, 0.8f, 1.0f) : packColor(0.92f, 0.88f, 0.86f, 1.0f));
    y += 42.0f * s;
    return changed;
}

bool SidePanel::percentSlider(int id, const char* label, float* value) {
    char text[16];
    percentText(*value, text, int(sizeof text));
    return slider(id, label, value, 0.0f, 1.0f, text);
}

void SidePanel::checkbox(int id, const char* label, bool* value, float x, float w) {
    const float s = scale;
    // The flip comes before the drawing, so the mark and label colour show the new state in the
    // same frame.
    if (hitArea(id, "##t", x, y, w, 24.0f * s)) {
        *value = !*value;
        playUiSound(audio, Sfx::ui_click, 0.7f, 0.03f);
    }
    const bool hot = ImGui::IsItemHovered();
    hoverSound(id, hot);
    const float h = animate(id, hot);
    const ImVec2 box(x, y + 3.0f * s);
    const float side = 16.0f * s;
    drawList->AddRectFilled(box, ImVec2(box.x + side, box.y + side), 170u << 24);
    if (*value)
        drawList->AddRectFilled(ImVec2(box.x + 3.0f * s, box.y + 3.0f * s), ImVec2(box.x + side - 3.0f * s, box.y + side - 3.0f * s),
                                packColor(1.0f, 0.18f, 0.12f, 1.0f));
    drawList->AddRect(box, ImVec2(box.x + side, box.y + side),
                      h > 0.01f ? packColor(1.0f, 0.18f, 0.12f, 0.5f + 0.5f * h) : packColor(1.0f, 1.0f, 1.0f, 0.25f));
    drawShadowText(drawList, fonts.body, 17.0f * s, ImVec2(x + 24.0f * s, y + s),
                   *value ? packColor(0.92f, 0.88f, 0.86f, 1.0f) : packColor(0.62f, 0.58f, 0.58f, 1.0f), label);
}

void SidePanel::end(const char* footer) {
    const float s = scale;
    if (footer != nullptr && *footer != '\0') {
        // The footer is placed from the panel's bottom right corner, not from the cursor, so it
        // reserves no space and the widgets above have to end before it.
        const float w = textWidth(fonts.small, 15.0f * s, footer);
        drawList->AddText(fonts.small, 15.0f * s, ImVec2(left + width - 22.0f * s - w, top + height - 26.0f * s),
                          packColor(0.62f, 0.58f, 0.58f, 0.85f), footer);
    }
    // Has to run before End, while the panel is still the current window. The flag counts the
    // panel as hovered during a slider drag, when the active item would otherwise block the test.
    // Clearing the id lets the same widget sound again when the mouse comes back.
    if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) hoveredId = -1;
    ImGui::End();
    ImGui::PopStyleVar(2);
}
