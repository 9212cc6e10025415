// The editors' widget kit.
#include "ui/kit/EditorKit.h"

#include <algorithm>
#include <cfloat>

#include "imgui.h"
#include "imgui_internal.h"
#include "ui/UiDraw.h"
#include "ui/kit/KitCommon.h"

namespace ui {

namespace {

// Label size: `size`, shrunk when the text is wider than `room`.
float fittedSize(ImFont* font, float size, const char* text, float room) {
    // Text width grows in proportion to the font size, so one multiplication makes the text fit:
    // 200 px wide at size 27 in a room of 150 gives 27 * 150 / 200 = 20.25. The test for w > 0
    // keeps an empty label from dividing by zero when the room is negative.
    const float w = textWidth(font, size, text);
    return w > room && w > 0.0f ? size * room / w : size;
}

}  // namespace

float* Kit::slot(int id) const {
    // Null means there is no hover table; interact then uses the plain 0 or 1 hover state.
    if (anims == nullptr || animCount <= 0) return nullptr;
    // C++ keeps the sign in %, so the second modulo is what makes negative ids valid: with 64
    // entries, id -3 gives -3, then 61, then 61. Ids with the same remainder, such as 5 and 69,
    // share one animation value.
    return &anims[((id % animCount) + animCount) % animCount];
}

// Submits an invisible button over the rectangle, then derives the hover state, sound and
// animation from it. A disabled widget still submits the button, but its hover and click are
// masked here. Callers run this only in the drawing pass, because it needs a current window.
bool Kit::interact(int id, float left, float top, float w, float h, bool enabled, bool repeat, float* hover) {
    // Every widget uses the same "##b" name, so the pushed id is what tells them apart. Ids must
    // therefore be unique within the window.
    ImGui::PushID(id);
    ImGui::SetCursorScreenPos(ImVec2(left, top));
    // The invisible button reads the repeat from its own flags, not from the
    // pushed item flag the visible buttons follow: give it both.
    if (repeat) ImGui::PushButtonRepeat(true);
    // ImGui asserts on an invisible button of zero size, hence the minimum of one pixel each way.
    const bool pressed = ImGui::InvisibleButton("##b", ImVec2(std::max(w, 1.0f), std::max(h, 1.0f)),
                                                repeat ? ImGuiButtonFlags(ImGuiButtonFlags_Repeat) : 0);
    if (repeat) ImGui::PopButtonRepeat();
    // IsItemHovered refers to the last submitted item, so it has to be read before anything else
    // is submitted.
    const bool hovered = enabled && ImGui::IsItemHovered();
    ImGui::PopID();
    if (hoveredId != nullptr) {
        // The sound plays only when the hovered id changes, not on each hovered frame. A widget
        // resets the id only if it still holds it: when the mouse moves up from a lower widget to
        // a higher one, the higher one has already claimed the id and the lower one must leave it
        // alone.
        if (hovered && *hoveredId != id) {
            *hoveredId = id;
            playUiSound(audio, Sfx::ui_hover, 0.4f, 0.03f);
        } else if (!hovered && *hoveredId == id) {
            *hoveredId = -1;
        }
    }
    float value = hovered ? 1.0f : 0.0f;
    // Eases the stored value towards its target by 12 * dt of the remaining gap. At dt 0.016 that
    // is 0.192 per frame, so 0 goes to 0.192, then about 0.347. The cap at 1 stops a long frame
    // from overshooting the target.
    if (float* v = slot(id)) {
        *v += ((hovered ? 1.0f : 0.0f) - *v) * std::min(1.0f, 12.0f * dt);
        value = *v;
    }
    if (hover != nullptr) *hover = value;
    return pressed && enabled;
}

// Hit-tests first and draws afterwards, so the click and the new hover value show in the same
// frame. With `visible` off it can only return false and move the cursor.
bool Kit::button(int id, const char* label, bool selected, bool enabled, float w, float left, bool advance) {
    const float s = scale;
    // Negative values stand for the column defaults, so a button cannot be placed at a negative
    // screen x through `left`.
    const float bw = w < 0.0f ? width : w;
    const float bx = left < 0.0f ? x : left;
    const float bh = 44.0f * s;
    bool clicked = false;
    if (visible) {
        float h = 0.0f;
        clicked = interact(id, bx, y, bw, bh, enabled, false, &h);
        const float t = enabled ? alpha : 0.4f * alpha;
        if (selected) {
            drawList->AddRectFilled(ImVec2(bx, y), ImVec2(bx + bw, y + bh), packColor(0.55f + 0.2f * h, 0.08f, 0.06f, 0.95f * t));
            drawList->AddRect(ImVec2(bx, y), ImVec2(bx + bw, y + bh), packColor(1.0f, 0.35f, 0.25f, t), 0.0f, 0, 1.5f * s);
        } else {
            drawPanel(drawList, ImVec2(bx, y), ImVec2(bx + bw, y + bh), s, t, 22.0f * s, h);
        }
        ImFont* font = fontOrCurrent(fonts != nullptr ? fonts->title : nullptr);
        // The label keeps 7·s clear on each side. Its width is measured again below because the
        // fitted size may be smaller, and centring needs the final width.
        const float size = fittedSize(font, 27.0f * s, label, bw - 14.0f * s);
        const float tw = textWidth(font, size, label);
        drawShadowText(drawList, font, size, ImVec2(bx + (bw - tw) * 0.5f, y + (bh - size) * 0.5f),
                       packColor(0.92f, 0.88f, 0.86f, t), label);
        if (clicked) playUiSound(audio, Sfx::ui_click, 0.8f, 0.03f);
    }
    // This runs in both passes and must stay outside the visible block, or the measured panel
    // height would not match the drawn one. At scale 1 a button takes 44 + 8 = 52.
    if (advance) y += bh + 8.0f * s;
    return clicked;
}

bool Kit::choiceGrid(int baseId, int* selected, const char* const* labels, int count, int columns,
                     const uint32_t* swatches) {
    const float s = scale;
    const int cols = std::max(columns, 1);
    // Rounds up so that a partly filled last row counts: 7 options in 3 columns give (7 + 2) / 3 =
    // 3 rows. A count of zero or less gives no rows.
    const int rows = count > 0 ? (count + cols - 1) / cols : 0;
    const float cellH = 38.0f * s, gap = 6.0f * s;
    // Gaps lie only between columns: a width of 300 at scale 1 with 3 columns leaves (300 - 12) /
    // 3 = 96 per cell.
    const float cellW = (width - float(cols - 1) * gap) / float(cols);
    bool changed = false;
    if (visible) {
        ImFont* font = fontOrCurrent(fonts != nullptr ? fonts->title : nullptr);
        for (int i = 0; i < count; ++i) {
            const float cx = x + float(i % cols) * (cellW + gap);
            const float cy = y + float(i / cols) * (cellH + gap);
            float h = 0.0f;
            // interact stands first in the condition so that the selected cell is submitted and
            // animated too. Clicking that cell again changes nothing, plays no click and is not
            // reported.
            if (interact(baseId + i, cx, cy, cellW, cellH, true, false, &h) && *selected != i) {
                *selected = i;
                changed = true;
                playUiSound(audio, Sfx::ui_click, 0.7f, 0.03f);
            }
            // Read after the click is applied, so a newly chosen cell is drawn as selected in the
            // same frame.
            const bool on = *selected == i;
            const ImVec2 a(cx, cy), b(cx + cellW, cy + cellH);
            if (on) {
                drawList->AddRectFilled(a, b, packColor(140.0f / 255.0f, 17.0f / 255.0f, 12.0f / 255.0f, 0.9f * alpha));
                drawList->AddRect(a, b, packColor(1.0f, 76.0f / 255.0f, 51.0f / 255.0f, alpha), 0.0f, 0, 2.0f * s);
            } else {
                drawList->AddRectFilled(a, b, packColor(0.06f + 0.08f * h, 6.0f / 255.0f, 6.0f / 255.0f, 0.85f * alpha));
                drawList->AddRect(a, b, packColor(1.0f, 1.0f, 1.0f, (0.1f + 0.2f * h) * alpha));
            }
            float textX = cx + 10.0f * s;
            if (swatches != nullptr) {
                const float side = 22.0f * s;
                const ImVec2 sa(cx + 10.0f * s, cy + 8.0f * s);
                // The swatch colour is drawn exactly as passed; `alpha` is not applied to it, so a
                // caller that fades the panel has to fade the swatches itself. The array needs at
                // least `count` entries.
                drawList->AddRectFilled(sa, ImVec2(sa.x + side, sa.y + side), swatches[i]);
                drawList->AddRect(sa, ImVec2(sa.x + side, sa.y + side), packColor(0.0f, 0.0f, 0.0f, 0.6f * alpha));
                textX = sa.x + side + 8.0f * s;
            }
            const char* label = labels[i];
            // The room runs from the text's start to 6·s before the cell's right edge, so it is
            // narrower when a swatch has pushed textX along.
            const float size = fittedSize(font, 24.0f * s, label, cx + cellW - 6.0f * s - textX);
            const float ty = cy + (cellH - size) * 0.5f;
            drawList->AddText(font, size, ImVec2(textX + 2.0f, ty + 2.0f), packColor(0.0f, 0.0f, 0.0f, 0.6f * alpha), label);
            drawList->AddText(font, size, ImVec2(textX, ty),
                              on ? packColor(1.0f, 1.0f, 1.0f, alpha)
                                 : packColor(204.0f / 255.0f, 193.0f / 255.0f, 193.0f / 255.0f, alpha),
                              label);
        }
    }
    y += float(rows) * (cellH + gap) + 8.0f * s;
    return changed;
}

// Draws its own box, then lays an ImGui input with a transparent frame over it. ImGui edits
// `buffer` in place within `capacity`, so the caller keeps the storage and `name` must be unique
// in the window.
bool Kit::textField(const char* name, char* buffer, size_t capacity, float height) {
    const float s = scale;
    const bool multiLine = height > 0.0f;
    const float h = multiLine ? height : 38.0f * s;
    bool edited = false;
    if (visible) {
        drawList->AddRectFilled(ImVec2(x, y), ImVec2(x + width, y + h), packColor(0.0f, 0.0f, 0.0f, 0.55f * alpha));
        drawList->AddRect(ImVec2(x, y), ImVec2(x + width, y + h), packColor(1.0f, 1.0f, 1.0f, 0.14f * alpha));
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        const ImVec4 clear(0.0f, 0.0f, 0.0f, 0.0f);
        // Five colours and one style variable are pushed here; the counts popped below must change
        // with them.
        ImGui::PushStyleColor(ImGuiCol_FrameBg, clear);
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, clear);
        ImGui::PushStyleColor(ImGuiCol_FrameBgActive, clear);
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.94f, 0.9f, 0.88f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, ImVec4(0.7f, 0.12f, 0.08f, 0.6f));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f * s, 8.0f * s));
        // Kept in a variable so that the font push and pop are decided by the same test.
        const bool hasFont = fonts != nullptr && fonts->body != nullptr;
        if (hasFont) ImGui::PushFont(fonts->body);
        if (multiLine) {
            edited = ImGui::InputTextMultiline(name, buffer, capacity, ImVec2(width, h));
        } else {
            // A single-line input takes its width from the item width and its height from the font
            // and padding, whereas the multi-line one is given both directly.
            ImGui::SetNextItemWidth(width);
            edited = ImGui::InputText(name, buffer, capacity);
        }
        if (hasFont) ImGui::PopFont();
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(5);
    }
    y += h + 12.0f * s;
    return edited;
}

float Kit::header(const char* text) {
    if (visible) {
        drawSpacedText(drawList, fontOrCurrent(fonts != nullptr ? fonts->heading : nullptr), 22.0f * scale, ImVec2(x, y),
                       packColor(1.0f, 0.3f, 0.22f, alpha), text, 3.0f * scale);
    }
    y += 32.0f * scale;
    return y;
}

float Kit::paragraph(const char* text, uint32_t colour, float size) {
    // The measuring pass may run before any window: it measures with the body
    // font the editor passed, the same as the drawing pass.
    ImFont* font = fontOrCurrent(fonts != nullptr ? fonts->body : nullptr);
    const float px = size * scale;
    // The height is measured with the same font, size and wrap width as the drawing call, so the
    // cursor moves by exactly the wrapped text in both passes. `size` is given unscaled, and
    // `colour` is used as passed, without `alpha`.
    const float h = font->CalcTextSizeA(px, FLT_MAX, width, text).y;
    if (visible) drawList->AddText(font, px, ImVec2(x, y), colour, text, nullptr, width);
    y += h + 10.0f * scale;
    return y;
}

int Kit::stepper(int baseId, const char* valueText) {
    const float s = scale;
    const float rowH = 42.0f * s;
    int result = 0;
    if (visible) {
        drawList->AddRectFilled(ImVec2(x, y), ImVec2(x + width, y + rowH), packColor(0.05f, 0.022f, 0.022f, 0.85f * alpha));
        drawList->AddRect(ImVec2(x, y), ImVec2(x + width, y + rowH), packColor(1.0f, 1.0f, 1.0f, 0.1f * alpha));
        ImFont* font = fontOrCurrent(fonts != nullptr ? fonts->title : nullptr);
        const float arrowW = 50.0f * s;
        for (int side = 0; side < 2; ++side) {
            const float ax = side == 0 ? x : x + width - arrowW;
            float h = 0.0f;
            // Repeat is on, so holding an arrow keeps returning steps, each with its own click
            // sound. The result covers this frame only; the caller applies the step and supplies
            // the new text.
            if (interact(baseId + side, ax, y, arrowW, rowH, true, true, &h)) {
                result = side == 0 ? -1 : 1;
                playUiSound(audio, Sfx::ui_click, 0.5f, 0.03f);
            }
            drawList->AddRectFilled(ImVec2(ax, y), ImVec2(ax + arrowW, y + rowH),
                                    packColor(0.25f + 0.45f * h, 12.0f / 255.0f, 10.0f / 255.0f, (0.7f + 0.3f * h) * alpha));
            const char* glyph = side == 0 ? "-" : "+";
            const float gw = textWidth(font, 34.0f * s, glyph);
            drawShadowText(drawList, font, 34.0f * s, ImVec2(ax + (arrowW - gw) * 0.5f, y + (rowH - 34.0f * s) * 0.5f),
                           packColor(0.92f, 0.88f, 0.86f, alpha), glyph);
        }
        // The value is centred on the whole row at a fixed size, without shrinking. It clears the
        // arrows only while it is narrower than the width less 100·s.
        const float vw = textWidth(font, 28.0f * s, valueText);
        drawShadowText(drawList, font, 28.0f * s, ImVec2(x + (width - vw) * 0.5f, y + (rowH - 28.0f * s) * 0.5f),
                       packColor(0.92f, 0.88f, 0.86f, alpha), valueText);
    }
    y += rowH + 12.0f * s;
    return result;
}

namespace {
// Without a title, background or scrolling the window serves only as a surface for input and
// drawing; the visible frame comes from drawPanelBox.
constexpr ImGuiWindowFlags kBareWindow = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                         ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoCollapse;
}  // namespace

ImDrawList* beginBareWindow(const char* name, float left, float top, float width, float height, float scale) {
    ImGui::SetNextWindowPos(ImVec2(left, top));
    // The margin of 6·s by 7·s holds the shadow that drawPanelBox offsets by 5·s and 6·s; without
    // it the window's clip rectangle would cut the shadow off.
    ImGui::SetNextWindowSize(ImVec2(std::max(width, 1.0f) + 6.0f * scale, std::max(height, 1.0f) + 7.0f * scale));
    // Begin reads both variables, so they are pushed before it. They stay pushed until
    // endBareWindow, which makes that call mandatory for each window opened here.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(name, nullptr, kBareWindow);
    return ImGui::GetWindowDrawList();
}

void endBareWindow() {
    // ImGui requires End whatever Begin returned, which is why the result of Begin is not checked.
    // The pop count matches the two pushes in beginBareWindow.
    ImGui::End();
    ImGui::PopStyleVar(2);
}

void drawPanelBox(ImDrawList* draw, float left, float top, float width, float height, float scale, float e) {
    const float s = scale;
    const ImVec2 lo(left, top), hi(left + width, top + height);
    // The shadow goes first so that the panel's fill covers all but its right and bottom edges.
    draw->AddRectFilled(ImVec2(lo.x + 5.0f * s, lo.y + 6.0f * s), ImVec2(hi.x + 5.0f * s, hi.y + 6.0f * s),
                        packColor(0.0f, 0.0f, 0.0f, 0.3f * e));
    draw->AddRectFilled(lo, hi, packColor(0.045f, 0.02f, 0.02f, 0.93f * e));
    draw->AddRect(lo, hi, packColor(1.0f, 1.0f, 1.0f, 0.1f * e));
    // `e` drives both the bar's length and its opacity: at width 300 and e 0.5 the bar is 150 long
    // and half opaque.
    draw->AddRectFilled(lo, ImVec2(lo.x + e * width, lo.y + 3.0f * s), packColor(1.0f, 0.18f, 0.12f, e));
}

int buttonPair(Kit& kit, int leftId, const char* leftLabel, bool leftOn, bool leftSelected, int rightId,
               const char* rightLabel, bool rightOn) {
    const float gap = 8.0f * kit.scale;
    // At scale 1 a column of 300 gives two halves of 146, with the right one starting at x + 154.
    const float half = (kit.width - gap) * 0.5f;
    int pressed = -1;
    // The left button leaves the cursor in place so that the right one shares its row; the right
    // one then advances for both. Swapping the `advance` flags would put the buttons on different
    // rows.
    if (kit.button(leftId, leftLabel, leftSelected, leftOn, half, kit.x, false)) pressed = 0;
    if (kit.button(rightId, rightLabel, false, rightOn, half, kit.x + half + gap, true)) pressed = 1;
    return pressed;
}

}  // namespace ui
