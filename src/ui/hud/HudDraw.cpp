// The HUD's shared drawing routines and the body silhouette.
#include "ui/hud/HudDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "app/ui_setup.h"
#include "player/PlayerHealth.h"
#include "ui/UiDraw.h"
#include "world/World.h"

// ---------------------------------------------------------------------------
// Body silhouette
// ---------------------------------------------------------------------------
namespace {

// Indexed by zone in the same order as PlayerHealth's zones, in units of the silhouette box.
constexpr SilhouetteRect kZoneRects[kBodyZones] = {
    {19, 2, 41, 24},   // head
    {16, 26, 44, 78},  // torso
    {4, 28, 14, 76},   // left arm
    {46, 28, 56, 76},  // right arm
    {17, 80, 28, 138}, // left leg
    {32, 80, 43, 138}, // right leg
};
// Each zone's fill and marks are drawn together, so where zones overlap the later one paints over
// the earlier. The head comes last.
constexpr int kDrawOrder[kBodyZones] = {1, 2, 3, 4, 5, 0};
constexpr float kArterialRate = 0.045f;

float fraction(float v) { return v - std::floor(v); }

}  // namespace

// An index out of range gives the nearest end zone, never a read outside the table.
SilhouetteRect silhouetteZoneRect(int zone) { return kZoneRects[std::clamp(zone, 0, kBodyZones - 1)]; }

uint32_t silhouetteFillColor(float f) {
    // The comparisons are strict, so exactly 0.7 is already yellow and exactly 0.35 already red.
    if (f > 0.7f) return hudRgba(215, 222, 228, 205);
    if (f > 0.35f) return hudRgba(240, 196, 60, 220);
    if (f > 0.0f) return hudRgba(232, 58, 40, 228);
    return hudRgba(35, 30, 30, 232);
}

int bleedDropCount(float venousRate, bool arterial) {
    // The arterial share is above zero, so an arterial bleed passes the dry test even with no
    // venous bleeding.
    const float b = venousRate + (arterial ? kArterialRate : 0.0f);
    if (b <= 0.0f) return 0;
    if (arterial) return 3;
    // The cap at 2 comes before the conversion to int, so a heavy venous bleed stops at 3 drops. A
    // rate of 0.025 gives 1.5, cut to 1, plus 1: 2 drops.
    return int(std::min(venousRate * 60.0f, 2.0f)) + 1;
}

// drawBodySilhouette works out the same marks by itself rather than calling this, so a change to a
// rule here has to be made there too.
ZoneMarks silhouetteZoneMarks(const PlayerHealth& health, int zone) {
    const ZoneHealth& z = health.zones[size_t(std::clamp(zone, 0, kBodyZones - 1))];
    // A zone with no maximum health counts as destroyed, which also avoids dividing by zero.
    const float f = z.maxHealth > 0.0f ? z.health / z.maxHealth : 0.0f;
    ZoneMarks m;
    m.destroyedOutline = f <= 0.0f;
    m.splintBand = z.fractured && z.splinted;
    m.crack = z.fractured && !z.splinted;
    m.drops = bleedDropCount(z.venousBleed, z.arterialBleed);
    return m;
}

void drawBodySilhouette(ImDrawList* draw, ImVec2 origin, float u, const PlayerHealth& health, float t, int highlight) {
    // Line thickness follows the scale but its base never drops below one pixel, so outlines
    // survive in a small figure: u = 0.5 gives 0.45, raised to 1.
    const float c = std::max(0.9f * u, 1.0f);
    // With no treatment running this is -1, which matches no zone.
    const int treated = health.activeTreatment >= 0 ? health.treatmentZone : -1;
    for (int zone : kDrawOrder) {
        const SilhouetteRect r = kZoneRects[zone];
        const ZoneHealth& z = health.zones[size_t(zone)];
        const ImVec2 a(origin.x + u * r.x0, origin.y + u * r.y0);
        const ImVec2 b(origin.x + u * r.x1, origin.y + u * r.y1);
        const float rounding = (zone == ZoneHead ? 9.0f : 3.0f) * u;
        const float f = z.maxHealth > 0.0f ? z.health / z.maxHealth : 0.0f;
        draw->AddRectFilled(a, b, silhouetteFillColor(f), rounding);
        if (f <= 0.0f) draw->AddRect(a, b, hudRgba(232, 58, 40, 230), rounding, 0, 1.5f * c);

        if (z.fractured) {
            const float m = (a.y + b.y) * 0.5f;
            if (z.splinted) {
                draw->AddRectFilled(ImVec2(a.x, m - 4 * u), ImVec2(b.x, m + 4 * u), hudRgba(150, 150, 140, 230));
            } else {
                // The crack is a zigzag over 90 % of the zone's width. On the left leg, x 17 to
                // 28, the centre is 22.5 and w is 4.95, so it runs from 17.55 to 27.45 units.
                const float cx = (a.x + b.x) * 0.5f, w = 0.45f * (b.x - a.x);
                const ImVec2 crack[4] = {ImVec2(cx - w, m - 5 * u), ImVec2(cx - 0.3f * w, m + 3 * u),
                                         ImVec2(cx + 0.3f * w, m - 3 * u), ImVec2(cx + w, m + 5 * u)};
                draw->AddPolyline(crack, 4, hudRgba(255, 255, 255, 240), 0, 2.2f * c);
            }
        }
        if (z.hitFlash > 0.0f) {
            // hudRgba keeps only the low eight bits of each channel, so a flash above 1 would wrap
            // to a wrong alpha without the cap.
            draw->AddRect(a, b, hudRgba(255, 255, 255, int(std::min(z.hitFlash, 1.0f) * 255.0f)), rounding, 0, 3 * c);
        }
        if (zone == treated) {
            // The alpha swings between 50 and 250, inside the byte range, so the outline never
            // vanishes.
            draw->AddRect(a, b, hudRgba(90, 255, 120, int(std::sin(10 * t) * 100 + 150)), rounding, 0, 2.5f * c);
        }
        if (zone == highlight) {
            // Grown by 2 units on each side, so the highlight surrounds the zone and leaves its
            // other outlines visible.
            draw->AddRect(ImVec2(a.x - 2 * u, a.y - 2 * u), ImVec2(b.x + 2 * u, b.y + 2 * u),
                          hudRgba(120, 200, 255, 255), rounding, 0, 2 * c);
        }

        const int n = bleedDropCount(z.venousBleed, z.arterialBleed);
        for (int j = 0; j < n; ++j) {
            // j / n spreads the drops evenly over one fall, and the fraction sends each back to
            // the top at its end. A venous drop takes about 1.1 s, an arterial one 0.625 s.
            const float p = fraction(float(j) / float(n) + t * (z.arterialBleed ? 1.6f : 0.9f));
            const float k = z.arterialBleed ? 1.0f + 0.4f * std::max(std::sin(8 * t), 0.0f) : 1.0f;
            // Drops start 30 % down the zone's right edge, 3 units apart, and fall 22 units; their
            // alpha sinks from 240 towards 96 on the way.
            const ImVec2 centre(b.x + 3 * u + 3 * u * float(j), a.y + 0.3f * (b.y - a.y) + 22 * u * p);
            draw->AddCircleFilled(centre, 2.6f * u * k, hudRgba(220, 20, 20, int((1 - 0.6f * p) * 240)));
        }
    }
}

// ---------------------------------------------------------------------------
// Bars and brackets
// ---------------------------------------------------------------------------
void drawHudBar(ImDrawList* draw, float x, float y, float width, float height, float f, uint32_t color) {
    draw->AddRectFilled(ImVec2(x, y), ImVec2(x + width, y + height), hudRgba(0, 0, 0, 170));
    draw->AddRectFilled(ImVec2(x, y), ImVec2(x + std::clamp(f, 0.0f, 1.0f) * width, y + height), color);
}

void hudCornerBrackets(ImDrawList* draw, ImVec2 c, float hw, float hh, uint32_t color, float thickness) {
    const float leg = 0.45f * std::min(hw, hh);
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            const ImVec2 corner(c.x + float(sx) * hw, c.y + float(sy) * hh);
            // Subtracting the sign times the leg points both lines back towards the centre from
            // whichever corner this is.
            draw->AddLine(corner, ImVec2(corner.x - float(sx) * leg, corner.y), color, thickness);
            draw->AddLine(corner, ImVec2(corner.x, corner.y - float(sy) * leg), color, thickness);
        }
    }
}

float cannonReadinessOf(bool tank, float cooldown) {
    if (!tank) return 0.0f;
    // The cooldown is measured against 2.2 s: 1.1 s left gives 0.5, and anything longer stays at
    // 0.
    return 1.0f - std::clamp(cooldown / 2.2f, 0.0f, 1.0f);
}

float tankCannonReadiness(const World& world) {
    const auto* tank = world.drivenTank.get();
    // The pointer may hold a vehicle that is not a tank; isTank then makes the readiness 0,
    // whatever its timer says.
    return tank != nullptr ? cannonReadinessOf(tank->isTank, tank->cannonTimer) : 0.0f;
}

// ---------------------------------------------------------------------------
// Slot names
// ---------------------------------------------------------------------------
std::string fitSlotName(std::string_view name, ImFont* font, float size, float maxWidth) {
    // A string_view need not end in a null, so the end pointer is passed. The huge maximum and
    // zero wrap width measure the text as a single line.
    auto width = [&](std::string_view t) { return font->CalcTextSizeA(size, 1e9f, 0.0f, t.data(), t.data() + t.size()).x; };
    std::string_view t = name;
    if (width(t) > maxWidth) {
        // A name without a space skips this cut and goes whole to the shortening below.
        const size_t space = t.find(' ');
        if (space != std::string_view::npos) t = t.substr(0, space);
    }
    while (t.size() > 3 && width(t) > maxWidth) {
        // Step back over the last whole character: continuation bytes are 10xxxxxx.
        size_t end = t.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80) --end;
        // Removing this character would leave fewer than three bytes, so the text stays as it is
        // even if still too wide. With "AB€" the euro sign starts at byte 2, so nothing is cut.
        if (end < 3) break;
        t = t.substr(0, end);
    }
    return std::string(t);
}

// ---------------------------------------------------------------------------
// The canvas
// ---------------------------------------------------------------------------
HudCanvas HudCanvas::forFrame(ImFont* titleFont) {
    // The draw list, display size and current font belong to the running UI frame, so a canvas
    // must be built inside a frame and not kept for the next.
    HudCanvas c;
    const ImGuiIO& io = ImGui::GetIO();
    c.draw = ImGui::GetForegroundDrawList();
    c.W = io.DisplaySize.x;
    c.H = io.DisplaySize.y;
    c.s = c.H / 900.0f;
    c.current = ImGui::GetFont();
    c.currentSize = ImGui::GetFontSize();
    const UiFonts& fonts = uiFonts();
    // The caller's font wins, then the title role, then the current font.
    c.title = titleFont ? titleFont : fonts.title ? fonts.title : c.current;
    c.heading = fonts.heading ? fonts.heading : c.current;
    c.body = fonts.body ? fonts.body : c.current;
    c.small = fonts.small ? fonts.small : c.current;
    return c;
}

void HudCanvas::text(ImFont* font, float size, ImVec2 pos, uint32_t color, std::string_view t) const {
    draw->AddText(font, size, pos, color, t.data(), t.data() + t.size());
}

float HudCanvas::width(ImFont* font, float size, std::string_view t) const {
    return font->CalcTextSizeA(size, 1e9f, 0.0f, t.data(), t.data() + t.size()).x;
}

void HudCanvas::shadowed(ImFont* font, float size, ImVec2 pos, uint32_t color, std::string_view t, float offset,
                         int shadowAlpha) const {
    // The shadow goes first so that the text lands on top of it.
    text(font, size, ImVec2(pos.x + offset, pos.y + offset), hudRgba(0, 0, 0, shadowAlpha), t);
    text(font, size, pos, color, t);
}

void HudCanvas::centeredText(std::string_view t, float y, float k, uint32_t color) const {
    // Measured at the base size and then multiplied by k, since text width grows in proportion to
    // size: 100 pixels at k = 2 starts 100 left of the centre.
    const float w = width(current, currentSize, t);
    text(current, currentSize * k, ImVec2(W * 0.5f - w * k * 0.5f, y), color, t);
}

void HudCanvas::alignedText(ImFont* font, std::string_view t, float factor, float x, float y, uint32_t color,
                            int alignment) const {
    const float size = factor * s;
    const float w = width(font, size, t);
    // x becomes the left edge here, after the width is known; a positive alignment leaves it
    // alone.
    if (alignment < 0) x -= w;
    if (alignment == 0) x -= w * 0.5f;
    shadowed(font, size, ImVec2(x, y), color, t, 2.0f, 170);
}

void HudTimerLines::add(float seconds, const char* label, uint32_t color) {
    // Returning before line moves lets the next running timer take this place, so no gap appears.
    if (seconds <= 0.0f) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %.0f s", tr(label), double(seconds));
    canvas->text(canvas->current, 13 * canvas->s, ImVec2(origin.x, origin.y + line * canvas->s), color, buf);
    // The offset is kept between calls in unscaled units, so lines stack in call order and a new
    // frame needs a fresh object to start at 160 again.
    line += 15.0f;
}

std::string hudKeyName(int action) { return bindingName(liveBindings(), action); }
