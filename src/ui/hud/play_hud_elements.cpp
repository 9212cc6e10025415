// The play HUD's support lines, gadgets, robot panel, launch unit and charge bar.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/game_input.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "ui/UiDraw.h"
#include "ui/hud/HudDraw.h"
#include "ui/hud/PlayHud.h"
#include "ui/hud/PlayHudElements.h"

namespace {

// Paints separate pieces of the play HUD, each function working only from the canvas and a
// ready-made facts record and storing nothing between calls. Positions are written in design units
// and multiplied by the canvas scale, while points tracked in the world arrive as fractions of the
// screen. Animation comes from the facts' UI time, apart from the gadget feed's static, which uses
// the C random generator. The functions drawing the selected gadget index the list directly, so
// the caller must invoke them only when that selection is valid.
constexpr float kPi = 3.14159265f;

// fromBottom measures up from the bottom edge to the top of the text, so a larger value places the
// line higher.
void lineAt(const HudCanvas& c, float left, float fromBottom, uint32_t colour, const std::string& text) {
    c.text(c.current, 18 * c.s, ImVec2(left * c.s, c.H - fromBottom * c.s), colour, text);
}

// Looked up on every call, so a changed key binding shows at once.
std::string gadgetKey() { return bindingName(liveBindings(), Action::Gadget); }

// A bar over a black background, filled from the left.
void plainBar(const HudCanvas& c, ImVec2 lo, ImVec2 hi, float fill, uint32_t background, uint32_t colour) {
    c.draw->AddRectFilled(lo, hi, background);
    // Clamping the fraction keeps the coloured part inside the background when a caller passes a
    // value below 0 or above 1.
    c.draw->AddRectFilled(lo, ImVec2(lo.x + (hi.x - lo.x) * std::clamp(fill, 0.0f, 1.0f), hi.y), colour);
}

}  // namespace

void drawAirStrikeLine(const HudCanvas& c, const PlayHudFacts& f, float left, float lowest) {
    lineAt(c, left, lowest, f.airStrikeCooldown > 0.0f ? hudRgba(200, 200, 200, 170) : hudRgba(255, 170, 60, 240),
           airStrikeLine(f));
}

void drawBarricadeLine(const HudCanvas& c, const PlayHudFacts& f, float left, float lowest) {
    lineAt(c, left, lowest + 50.0f, hudRgba(230, 180, 110, 240),
           withNumber(rebindKeyHints(tr("[I] BARRICADA x%d")), f.barricades));
}

void drawTurretLine(const HudCanvas& c, const PlayHudFacts& f, float left, float lowest) {
    // Takes the middle slot of the stack; the slots are fixed, so a line that isn't drawn leaves a
    // gap instead of moving the others.
    lineAt(c, left, lowest + 25.0f, f.turretCooldown > 0.0f ? hudRgba(200, 200, 200, 170) : hudRgba(120, 210, 255, 240),
           turretLine(f));
}

void drawGadgetWheel(const HudCanvas& c, const PlayHudFacts& f) {
    const float s = c.s, cx = c.W * 0.5f, cy = c.H * 0.5f;
    const uint32_t red = packColor(1, 0.18f, 0.12f, 1);
    c.draw->AddCircleFilled(ImVec2(cx, cy), 210 * s, packColor(0.02f, 0, 0, 0.55f), 64);
    c.draw->AddCircle(ImVec2(cx, cy), 210 * s, packColor(1, 0.18f, 0.12f, 0.35f), 64, 2 * s);
    // A cursor still within one unit of the centre draws no line, which avoids a stub with no
    // clear direction.
    if (glm::length(f.gadgetCursor) > 1.0f) {
        c.draw->AddLine(ImVec2(cx, cy), ImVec2(cx + 0.9f * s * f.gadgetCursor.x, cy + 0.9f * s * f.gadgetCursor.y),
                        packColor(1, 0.18f, 0.12f, 0.8f), 3 * s);
    }
    c.draw->AddCircleFilled(ImVec2(cx, cy), 5 * s, red);

    // With an empty list the loop never runs, so the division by n below is never reached with
    // zero.
    const int n = int(f.gadgets.size());
    for (int i = 0; i < n; ++i) {
        const GadgetHud& g = f.gadgets[size_t(i)];
        const bool hovered = i == f.gadgetHover;
        // Entries are spread evenly, clockwise from the top. With four gadgets, index 1 has an
        // angle of 90 degrees and lands 140 units to the right of the centre.
        const float a = float(i) * 2.0f * kPi / float(n);
        // 85 and 32 are half of the 170 by 64 plate, so the point on the ring is the plate's
        // centre. A hovered plate is raised by 4 units.
        const float left = cx + std::sin(a) * 140 * s - 85 * s;
        const float top = cy - std::cos(a) * 140 * s - 32 * s - (hovered ? 4 * s : 0.0f);
        const float right = left + 170 * s, bottom = top + 64 * s;
        drawPanel(c.draw, ImVec2(left, top), ImVec2(right, bottom), s, 1.0f, hovered ? -1.0f : 30 * s,
                  hovered ? 1.0f : 0.0f);
        const char* name = tr(g.title.c_str());
        float size = 24 * s;
        const float w = c.width(c.heading, size, name);
        // Shrinks long translated names to fit the plate with 8 units of margin at each side: a
        // name 200 units wide drops from size 24 to about 18.5. The width is then measured again
        // for centring, since w no longer applies.
        if (w > 154 * s) size = size * 154 * s / w;
        const float nameX = (left + right) * 0.5f - c.width(c.heading, size, name) * 0.5f;
        drawShadowText(c.draw, c.heading, size, ImVec2(nameX, top + 10 * s),
                       hovered ? packColor(0.92f, 0.88f, 0.86f, 1) : hudRgba(216, 204, 198, 255), name);
        // Recharging takes precedence over the selection mark, as both use the same strip at the
        // bottom of the plate; a selected gadget shows its label only once it is full.
        if (g.recharge < 1.0f) {
            plainBar(c, ImVec2(left + 12 * s, bottom - 16 * s), ImVec2(left + 158 * s, bottom - 12 * s), g.recharge,
                     hudRgba(0, 0, 0, 170), packColor(0.62f, 0.58f, 0.58f, 1));
        } else if (i == f.selectedGadget) {
            drawShadowText(c.draw, c.body, 14 * s, ImVec2(left + 12 * s, bottom - 22 * s), red, tr("ELEGIDO"));
        }
    }
    const char* release = tr("SOLTÁ PARA ELEGIR");
    drawShadowText(c.draw, c.heading, 20 * s, ImVec2(cx - c.width(c.heading, 20 * s, release) * 0.5f, cy + 230 * s),
                   packColor(0.62f, 0.58f, 0.58f, 1), release);
}

void drawGadgetFeed(const HudCanvas& c, const PlayHudFacts& f) {
    // There is no bounds check, so selectedGadget must be a valid index here.
    const GadgetHud& g = f.gadgets[size_t(f.selectedGadget)];
    const float s = c.s, cx = c.W * 0.5f, cy = c.H * 0.5f;
    const uint32_t green = hudRgba(150, 255, 170, 230);
    // The start offset moves 60 pixels per second and wraps at the 6-pixel spacing, so the lines
    // appear to crawl down without a jump. Both figures are raw pixels and don't scale with the
    // HUD.
    for (float y = std::fmod(60.0f * f.uiTime, 6.0f); y < c.H; y += 6.0f)
        c.draw->AddLine(ImVec2(0, y), ImVec2(c.W, y), hudRgba(0, 0, 0, 26), 1.0f);
    // The static of a weak link: three draws of the C generator per bar.
    const int bars = int((1.0f - std::clamp(g.batteryReserve, 0.0f, 1.0f)) * 46.0f);
    // At least 1, because the modulo below would otherwise divide by zero on a canvas with no
    // height.
    const int height = std::max(int(c.H), 1);
    for (int k = 0; k < bars; ++k) {
        // Each draw has its own statement, which fixes their order; as arguments of a single call
        // they could be evaluated in any order. Bars are 2 to 15 pixels tall with an alpha from 30
        // to 99.
        const float top = float(std::rand() % height);
        const float tall = float(2 + std::rand() % 14);
        const int alpha = 30 + std::rand() % 70;
        c.draw->AddRectFilled(ImVec2(0, top), ImVec2(c.W, top + tall), hudRgba(220, 220, 220, alpha));
    }
    for (float sx : {-1.0f, 1.0f}) {
        for (float sy : {-1.0f, 1.0f}) {
            // Each sign pair picks one corner of the sight, and the two lines run from 30 to 46
            // units out, leaving the middle of each side open.
            const ImVec2 corner(cx + sx * 46 * s, cy + sy * 46 * s);
            c.draw->AddLine(ImVec2(cx + sx * 30 * s, corner.y), corner, green, 2 * s);
            c.draw->AddLine(ImVec2(corner.x, cy + sy * 30 * s), corner, green, 2 * s);
        }
    }
    c.draw->AddCircleFilled(ImVec2(cx, cy), 2.5f * s, green);
    c.text(c.current, 20 * s, ImVec2(40 * s, 110 * s), green, g.status);
    // A negative battery value means there is no charge to show, so the bar is left out entirely.
    if (g.battery >= 0.0f) {
        plainBar(c, ImVec2(40 * s, 140 * s), ImVec2(260 * s, 148 * s), g.battery, hudRgba(0, 0, 0, 150),
                 g.battery < 0.25f ? hudRgba(255, 80, 60, 240) : green);
    }
    c.text(c.current, 18 * s, ImVec2(cx - c.width(c.current, 18 * s, g.keyHints) * 0.5f, c.H - 90 * s), green,
           g.keyHints);
}

void drawGadgetHint(const HudCanvas& c, const PlayHudFacts& f) {
    const GadgetHud& g = f.gadgets[size_t(f.selectedGadget)];
    const float s = c.s;
    const std::string key = gadgetKey();
    std::string text = key + ": " + tr(g.title.c_str());
    // The hint about holding the key appears only when there are at least two gadgets to choose
    // between.
    if (f.gadgets.size() >= 2) text += std::string("    ") + tr("mantener") + " " + key + ": " + tr("elegir");
    const bool ready = g.recharge >= 1.0f;
    // The width is measured first because the text is aligned to the right edge, 24 units in; the
    // recharge bar below reuses it to match the text exactly.
    const float w = c.width(c.heading, 20 * s, text);
    const float x = c.W - 24 * s - w, y = c.H - 300 * s;
    drawShadowText(c.draw, c.heading, 20 * s, ImVec2(x, y),
                   ready ? packColor(0.92f, 0.88f, 0.86f, 1) : packColor(0.62f, 0.58f, 0.58f, 0.7f), text.c_str());
    if (!ready) {
        plainBar(c, ImVec2(x, y + 20 * s), ImVec2(x + w, y + 24 * s), g.recharge, hudRgba(0, 0, 0, 150),
                 packColor(1, 0.18f, 0.12f, 1));
    }
}

void drawRobotPanel(const HudCanvas& c, const PlayHudFacts& f, const PlayHudShown& v, bool touch) {
    // On touch screens k only raises the panel, from 120 to 288 units above the bottom; the sizes
    // stay the same.
    const float s = c.s, k = touch ? 2.4f : 1.0f;
    const float x = c.W - 300 * s, y = c.H - 120 * s * k;
    c.shadowed(c.title, 34 * s, ImVec2(x, y), hudRgba(255, 70, 50, 240), tr("ROBOT"), 2, 170);

    // Health is taken on a scale of 0 to 100. At 30 the fraction is 0.3, which falls in the orange
    // range between 0.15 and 0.4.
    const float armour = std::clamp(f.health / 100.0f, 0.0f, 1.0f);
    const uint32_t armourColour = armour > 0.4f    ? hudRgba(200, 205, 215, 235)
                                  : armour > 0.15f ? hudRgba(240, 170, 40, 235)
                                                   : hudRgba(240, 50, 30, 235);
    plainBar(c, ImVec2(x, y + 44 * s), ImVec2(x + 250 * s, y + 54 * s), armour, hudRgba(0, 0, 0, 150), armourColour);
    c.text(c.current, 15 * s, ImVec2(x, y + 58 * s), hudRgba(220, 220, 220, 180), tr("BLINDAJE"));
    plainBar(c, ImVec2(x, y + 80 * s), ImVec2(x + 250 * s, y + 86 * s), f.robotLaser, hudRgba(0, 0, 0, 150),
             f.robotLaserOn ? hudRgba(255, 60, 40, 245) : hudRgba(200, 40, 30, 200));
    c.text(c.current, 15 * s, ImVec2(x, y + 89 * s), hudRgba(220, 220, 220, 180), tr("LASER"));

    // The mark needs both flags, since a marked object can be off screen and would then have no
    // usable position.
    if (f.robotGrabMarked && f.robotGrabOnScreen) {
        const ImVec2 p(f.robotGrabScreen.x * c.W, f.robotGrabScreen.y * c.H);
        // The sine swings the factor between 0.5 and 1, so alpha pulses from 115 to 230 a little
        // faster than once a second.
        const uint32_t colour = hudRgba(255, 50, 35, int((0.75f + 0.25f * std::sin(8.0f * f.uiTime)) * 230.0f));
        for (float sx : {-1.0f, 1.0f}) {
            for (float sy : {-1.0f, 1.0f}) {
                const ImVec2 corner(p.x + sx * 26 * s, p.y + sy * 26 * s);
                c.draw->AddLine(corner, ImVec2(corner.x - sx * 10 * s, corner.y), colour, 3 * s);
                c.draw->AddLine(corner, ImVec2(corner.x, corner.y - sy * 10 * s), colour, 3 * s);
            }
        }
    }

    // 0 hides the bar, 1 shows tension, and any other value shows the swing.
    if (v.robotGrabBar != 0) {
        const bool tension = v.robotGrabBar == 1;
        // Tear is already a fraction, while swing counts as full at 15, so 7.5 fills half the bar.
        const float fill = tension ? std::min(f.robotTear, 1.0f) : std::min(f.robotSwing / 15.0f, 1.0f);
        const float left = c.W * 0.5f - 130 * s, top = 0.62f * c.H;
        plainBar(c, ImVec2(left, top), ImVec2(left + 260 * s, top + 9 * s), fill, hudRgba(0, 0, 0, 150),
                 tension ? hudRgba(255, 60, 40, 235) : hudRgba(255, 180, 50, 235));
        const char* label = tension ? tr("TENSION") : tr("REVOLEO");
        c.text(c.current, 16 * s, ImVec2(c.W * 0.5f - c.width(c.current, 16 * s, label) * 0.5f, top + 12 * s),
               hudRgba(255, 255, 255, 210), label);
    }
}

void drawLaunchUnit(const HudCanvas& c, const PlayHudFacts& f) {
    const float s = c.s, cx = c.W * 0.5f, cy = c.H * 0.5f;
    // The window is 80% of the screen height and normally 1.45 times as wide as it is tall, but
    // never wider than 96% of the screen. At 1920x1080 hh is 432 and hw is 626; on a tall, narrow
    // screen the width limit takes over.
    const float hh = 0.4f * c.H, hw = std::min(1.45f * hh, 0.48f * c.W);
    const uint32_t frame = hudRgba(235, 240, 230, 120), mask = hudRgba(4, 6, 5, 255), ink = hudRgba(235, 240, 230, 220);
    ImDrawList* d = c.draw;
    // Four opaque rectangles cover everything around the window. The top and bottom ones span the
    // full width, so the side ones need only fill the height between them.
    d->AddRectFilled(ImVec2(0, 0), ImVec2(c.W, cy - hh), mask);
    d->AddRectFilled(ImVec2(0, cy + hh), ImVec2(c.W, c.H), mask);
    d->AddRectFilled(ImVec2(0, cy - hh), ImVec2(cx - hw, cy + hh), mask);
    d->AddRectFilled(ImVec2(cx + hw, cy - hh), ImVec2(c.W, cy + hh), mask);
    d->AddRect(ImVec2(cx - hw, cy - hh), ImVec2(cx + hw, cy + hh), frame, 0.0f, 0, 2 * s);
    // The cross lines stop 26 units short of the centre so that they don't cover what is being
    // aimed at.
    d->AddLine(ImVec2(cx - hw, cy), ImVec2(cx - 26 * s, cy), frame, 1.5f * s);
    d->AddLine(ImVec2(cx + 26 * s, cy), ImVec2(cx + hw, cy), frame, 1.5f * s);
    d->AddLine(ImVec2(cx, cy - hh), ImVec2(cx, cy - 26 * s), frame, 1.5f * s);
    d->AddLine(ImVec2(cx, cy + 26 * s), ImVec2(cx, cy + hh), frame, 1.5f * s);
    d->AddCircleFilled(ImVec2(cx, cy), 2 * s, ink);
    hudCornerBrackets(d, ImVec2(cx, cy), 0.12f * hw, 0.12f * hh, frame, 1.5f * s);

    // A full progress value counts as a lock only while there is a target, so leftover progress
    // can't show one.
    const bool locked = f.javelinTarget && f.javelinProgress >= 1.0f;
    // With the target off screen its brackets and range are left out, but the status text below
    // still reports the lock or its progress.
    if (f.javelinTarget && f.javelinOnScreen) {
        const ImVec2 q(f.javelinScreen.x * c.W, f.javelinScreen.y * c.H);
        const float b = javelinBracketHalfWidth(f.javelinDistance, f.javelinProgress, s);
        if (locked) hudCornerBrackets(d, q, b, 0.8f * b, hudRgba(120, 255, 120, 255), 3 * s);
        else if (std::fmod(f.uiTime, 0.25f) < 0.17f) hudCornerBrackets(d, q, b, 0.8f * b, hudRgba(255, 200, 70, 240), 2 * s);
        char range[32];
        // The cast drops the fraction, so 149.9 is shown as 149 m.
        std::snprintf(range, sizeof range, "%d m", int(f.javelinDistance));
        c.text(c.current, 18 * s, ImVec2(cx + hw - 110 * s, cy - hh + 14 * s), ink, range);
    }
    c.text(c.current, 18 * s, ImVec2(cx - hw + 16 * s, cy - hh + 14 * s), ink, locked ? "CLU  TOP" : "CLU  DIR");
    const char* status = locked ? tr("FIJADO - DISPARÁ") : f.javelinTarget ? tr("FIJANDO...") : tr("CENTRÁ UN VEHÍCULO");
    const uint32_t colour = locked ? hudRgba(120, 255, 120, 255) : f.javelinTarget ? hudRgba(255, 200, 70, 240) : ink;
    c.text(c.current, 24 * s, ImVec2(cx - c.width(c.current, 24 * s, status) * 0.5f, cy + hh - 44 * s), colour, status);
}

void drawChargeBar(const HudCanvas& c, const PlayHudFacts& f) {
    // This bar scales from a 1080-pixel screen height instead of the canvas scale used elsewhere,
    // so it doesn't follow changes to c.s.
    const float q = c.H / 1080.0f, cx = c.W * 0.5f, cy = c.H * 0.5f;
    const float v = f.weaponCharge;
    c.draw->AddRectFilled(ImVec2(cx - 34 * q, cy + 26 * q), ImVec2(cx + 34 * q, cy + 30 * q), hudRgba(0, 0, 0, 110));
    // Only the upper end is limited, so the charge must not be negative. The full width is 68
    // units, so a charge of 0.5 fills 34 of them. The colour turns red just before full, above
    // 0.98, instead of waiting for exactly 1.
    c.draw->AddRectFilled(ImVec2(cx - 34 * q, cy + 26 * q), ImVec2(cx - 34 * q + std::min(v, 1.0f) * 68 * q, cy + 30 * q),
                          v > 0.98f ? hudRgba(230, 60, 40, 235) : hudRgba(240, 230, 210, 220));
}
