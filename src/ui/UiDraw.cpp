/*
 * Small drawing helpers on top of ImGui: colour packing, UTF-8 stepping, a panel, shadowed and
 * spaced text, an easing curve and a bare window for a whole screen. They keep no state of their
 * own, but beginScreenWindow leaves two style variables pushed, which endScreenWindow takes off
 * again.
 */
#include "ui/UiDraw.h"

#include <algorithm>
#include <cstring>

#include "imgui.h"

// Red goes in the lowest byte and alpha in the highest. Values are clamped first, so callers may
// brighten a colour past 1, and fractions are cut off: 0.5 becomes 127.
uint32_t packColor(float r, float g, float b, float a) {
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16) | (byte(a) << 24);
}

// Judges by the lead byte alone. A stray continuation byte counts as 2, and the result is at least
// 1, so loops that step by it move on.
int utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

void drawPanel(ImDrawList* draw, ImVec2 min, ImVec2 max, float s, float a, float stripWidth, float h) {
    draw->AddRectFilled(ImVec2(min.x + 5 * s, min.y + 6 * s), ImVec2(max.x + 5 * s, max.y + 6 * s),
                        packColor(0, 0, 0, 0.3f * a));
    draw->AddRectFilled(min, max, packColor(0.045f + 0.05f * h, 0.02f, 0.02f, (0.78f + 0.1f * h) * a));
    const bool hovered = h > 0.01f;
    if (hovered) {
        draw->AddRectFilledMultiColor(min, max, packColor(0.75f, 0.06f, 0.04f, 0.38f * h * a),
                                      packColor(0.75f, 0.06f, 0.04f, 0.10f * h * a), packColor(0.75f, 0.06f, 0.04f, 0),
                                      packColor(0.75f, 0.06f, 0.04f, 0.22f * h * a));
    }
    const uint32_t border = hovered ? packColor(1, 0.25f, 0.15f, (0.2f + 0.8f * h) * a) : packColor(1, 1, 1, 0.1f * a);
    draw->AddRect(min, max, border, 0.0f, 0, 1.0f + 1.5f * h * s);
    // A negative stripWidth asks for a strip along the whole top edge.
    const float width = stripWidth < 0 ? max.x - min.x : stripWidth;
    draw->AddRectFilled(min, ImVec2(min.x + width, min.y + 3 * s), packColor(1, 0.18f, 0.12f, a));
}

void drawShadowText(ImDrawList* draw, ImFont* font, float size, ImVec2 pos, uint32_t color, const char* text,
                    float wrapWidth) {
    // The shadow is black at 70% of the text's own alpha, 178 for 255, so both fade together.
    const uint32_t alpha = uint32_t(float(color >> 24) * 0.7f);
    draw->AddText(font, size, ImVec2(pos.x + 2, pos.y + 2), alpha << 24, text, nullptr, wrapWidth);
    draw->AddText(font, size, pos, color, text, nullptr, wrapWidth);
}

void drawSpacedText(ImDrawList* draw, ImFont* font, float size, ImVec2 pos, uint32_t color, const char* text,
                    float spacing) {
    if (!text || !*text) return;
    const char* end = text + std::strlen(text);
    float x = pos.x;
    for (const char* c = text; c < end;) {
        // Clamped to end, so a truncated character is not read past the terminator.
        const char* next = std::min(end, c + utf8Length(static_cast<unsigned char>(*c)));
        draw->AddText(font, size, ImVec2(x + 3, pos.y + 3), 170u << 24, c, next);
        draw->AddText(font, size, ImVec2(x, pos.y), color, c, next);
        x += font->CalcTextSizeA(size, 1e9f, 0.0f, c, next).x + spacing;
        c = next;
    }
}

float textWidth(ImFont* font, float size, const char* text) {
    return font->CalcTextSizeA(size, 1e9f, 0.0f, text).x;
}

float smoothstep(float x) {
    // The clamp gives callers a flat 0 or 1 outside the range; 0.25 gives 0.15625.
    const float t = std::clamp(x, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

bool beginScreenWindow(const char* id, float width, float height, bool keepBehind, bool noFocusOnAppearing) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                             ImGuiWindowFlags_NoSavedSettings;
    if (keepBehind) flags |= ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (noFocusOnAppearing) flags |= ImGuiWindowFlags_NoFocusOnAppearing;
    return ImGui::Begin(id, nullptr, flags);
}

// Must follow beginScreenWindow even when that returned false, since ImGui wants an End for each
// Begin. The 2 matches the two pushes there.
void endScreenWindow() {
    ImGui::End();
    ImGui::PopStyleVar(2);
}
