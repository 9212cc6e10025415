// The instruments' shadowed text and the tests' text log.
#include "ui/hud/InstrumentText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/localization.h"

namespace {
// Draws shadowed text, climb arrows and the compass tape, and records the text for whoever has a
// log open. An `InstrumentTextLog` registers itself here on construction, after which
// `drawShadowedInstrumentText` reports strings through `noteInstrumentText`; with no log open the
// note is dropped. There is one slot, so the newest log receives the entries.
InstrumentTextLog* openLog = nullptr;
}

void drawShadowedInstrumentText(ImDrawList* draw, ImFont* font, float size, float x, float y, uint32_t colour,
                                const char* text, int align, int shadowAlpha) {
    if (font == nullptr) font = ImGui::GetFont();
    // x is the anchor: 0 starts the text there, 1 centres it, other values end it there. Text 80
    // wide anchored at 500 starts at 460 when centred and 420 when right-aligned. The log gets
    // this shifted x.
    if (align != 0) {
        const float w = font->CalcTextSizeA(size, 1e9f, 0.0f, text).x;
        x -= align == 1 ? 0.5f * w : w;
    }
    draw->AddText(font, size, ImVec2(x + 1.5f, y + 1.5f), IM_COL32(0, 0, 0, shadowAlpha), text);
    draw->AddText(font, size, ImVec2(x, y), colour, text);
    noteInstrumentText(text, colour, x, y);
}

void noteInstrumentText(const char* text, uint32_t colour, float x, float y) {
    if (openLog != nullptr) openLog->entries.push_back({text, colour, x, y});
}

void drawClimbArrow(ImDrawList* draw, ImVec2 c, bool up, float s, uint32_t colour) {
    const float dir = up ? -1.0f : 1.0f;  // screen y grows down
    draw->AddTriangleFilled(ImVec2(c.x - 6 * s, c.y - dir * 6 * s), ImVec2(c.x + 6 * s, c.y - dir * 6 * s),
                            ImVec2(c.x, c.y + dir * 7 * s), colour);
}

InstrumentTextLog::InstrumentTextLog() { openLog = this; }
InstrumentTextLog::~InstrumentTextLog() {
    // Destroying an older log must not detach a newer one that has since taken the slot.
    if (openLog == this) openLog = nullptr;
}

// Prefix match returning the first entry drawn, or null; an empty head matches the first entry.
// The pointer refers into the log, so it must not outlive it.
const InstrumentTextLog::Entry* InstrumentTextLog::find(const char* head) const {
    const size_t n = std::strlen(head);
    for (const Entry& e : entries)
        if (e.text.compare(0, n, head) == 0) return &e;
    return nullptr;
}

bool InstrumentTextLog::has(const char* head) const { return find(head) != nullptr; }

void drawCompassTape(ImDrawList* draw, ImFont* title, ImFont* body, float cx, float s, float heading,
                     const CompassTapeStyle& st) {
    const auto ink = [&st](int a) { return IM_COL32(st.r, st.g, st.b, int(float(a) * st.alphaScale)); };
    const auto text = [&](ImFont* font, float size, float x, float y, int alpha, const char* t) {
        // A negative style value derives the shadow from the text, at about two thirds of its
        // scaled alpha, so both fade together.
        const int shadow = st.shadowAlpha >= 0 ? st.shadowAlpha : int(float(alpha) * st.alphaScale * 0.66f);
        drawShadowedInstrumentText(draw, font, size, x, y, ink(alpha), t, 1, shadow);
    };
    const float yh = 62 * s, ppd = 4.2f * s;
    draw->AddRectFilled(ImVec2(cx - 260 * s, yh - 6 * s), ImVec2(cx + 260 * s, yh + 44 * s), st.background, 6 * s);
    draw->PushClipRect(ImVec2(cx - 250 * s, yh - 6 * s), ImVec2(cx + 250 * s, yh + 46 * s), true);
    const float span = 250 * s / ppd;
    char buf[64];
    // Starts at the ten-degree mark at or before the left edge. The angle stays unwrapped so x
    // runs on across north, while `a` wraps it for the label: heading 5 starts at -60, labelled
    // 300.
    for (float angle = 10.0f * std::floor((heading - span) / 10.0f); angle < heading + span + 10.0f; angle += 10.0f) {
        const int a = ((int(std::lround(angle)) % 360) + 360) % 360;
        const float x = cx + (angle - heading) * ppd;
        const bool major = a % 30 == 0;
        draw->AddLine(ImVec2(x, yh), ImVec2(x, yh + (major ? 12 : 6) * s), ink(major ? 230 : 130), major ? 2 * s : s);
        if (!major) continue;
        if (a % 90 == 0) {
            static const char* const kLetters[4] = {"N", "E", "S", "W"};
            text(title, 22 * s, x, yh + 14 * s, 255, kLetters[a / 90]);
        } else {
            std::snprintf(buf, sizeof buf, "%03d", a);
            text(body, 14 * s, x, yh + 17 * s, 190, buf);
        }
    }
    // Must come before the pointer and the readout, which reach beyond the clip rectangle and
    // would be cut off.
    draw->PopClipRect();
    draw->AddTriangleFilled(ImVec2(cx - 7 * s, yh - 9 * s), ImVec2(cx + 7 * s, yh - 9 * s), ImVec2(cx, yh + 2 * s), ink(255));
    std::snprintf(buf, sizeof buf, "%s %03.0f", tr("RUMBO"), heading);
    text(body, 15 * s, cx, yh + 48 * s, 210, buf);
}
