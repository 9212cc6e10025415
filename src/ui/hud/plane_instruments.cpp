// The seaplane's flight display and instrument row: the tapes, the heading
// tape, the vertical speed, the RPM and manifold dials and the attitude
// indicator, then the engine panel's half (plane_engine_panel.cpp).
#include "ui/hud/PlaneInstruments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/localization.h"
#include "app/ui_setup.h"
#include "ui/hud/HudDraw.h"
#include "ui/hud/InstrumentRecords.h"
#include "ui/hud/InstrumentText.h"
#include "world/World.h"

namespace {

// Draws the seaplane's cockpit overlay straight onto ImGui's foreground draw list from a flat
// instrument record. drawPlaneInstruments fills that record from the world, or passes null when
// nothing should show, and drawPlaneInstrumentsFrom builds one CockpitLayout and one CockpitFlags
// that the drawing routines share. The layout carries scale, fonts, a scratch text buffer and
// positions that earlier steps write for later ones: flightDisplay sets the tape geometry before
// drawTape and verticalSpeed read it, and instrumentRow sets the dial geometry before drawDial and
// attitudeIndicator. Record values are metric and are converted to knots and feet only for
// display.
constexpr float kKnots = 1.944f, kFeet = 3.281f, kFeetPerMinute = 196.85f;

constexpr uint32_t ink(int a) { return hudRgba(236, 226, 214, a); }
constexpr uint32_t red(int a) { return hudRgba(255, 60, 45, a); }
constexpr uint32_t amber(int a) { return hudRgba(255, 190, 70, a); }
constexpr uint32_t dark(int a) { return hudRgba(8, 6, 6, a); }

// Screen y grows downwards, so an angle of +90 degrees points down and -90 degrees points up; the
// dial and horizon angles below depend on this.
ImVec2 polar(float cx, float cy, float angle, float radius) {
    return ImVec2(cx + std::cos(angle) * radius, cy + std::sin(angle) * radius);
}

// ---------------------------------------------------------------------------
// Flight display
// ---------------------------------------------------------------------------
void verticalSpeed(CockpitLayout& l, float x, const PlaneInstrumentRecord& p, const CockpitFlags& f) {
    // tapeY must already be set by flightDisplay, because the arrow and figure hang below the
    // altitude tape.
    const float h = l.h, y0 = l.tapeY;
    const float v = p.verticalSpeed;
    const int fpm = verticalSpeedFpm(v);
    // fpm is a multiple of 50, so this test only hides the arrow when the rounded rate is zero. A
    // climb of 0.1 m/s is about 20 ft/min, rounds to 0 and shows no arrow.
    if (std::abs(fpm) >= 50) drawClimbArrow(l.draw, ImVec2(x - 52 * h, y0 + 147 * h), v > 0.0f, h, v < -5.0f ? amber(255) : ink(230));
    std::snprintf(l.text, sizeof l.text, "%+d ft/min", fpm);
    drawInstrumentText(l, l.body, 14 * h, x + 12 * h, y0 + 139 * h, v < -5.0f && f.flying ? amber(255) : ink(200), l.text, 1);
}

void flightDisplay(CockpitLayout& l, const PlaneInstrumentRecord& p, const CockpitFlags& f) {
    // The tapes sit 330 units either side of the centre, but move inwards on narrow screens: at
    // 1600x900 the cap of 330 applies, at 1200x900 the offset is 252.
    const float h = l.h, d = std::min(0.21f * l.W, 330 * h);
    l.tapeY = l.H * 0.5f - 50 * h;
    l.tapeHalf = 130 * h;

    const float knots = p.airspeed * kKnots, stallKnots = p.stallSpeed * kKnots, vne = p.neverExceedSpeed * kKnots;
    // The flap band must stay last: drawTape receives a count of 3 with flaps out and 2 otherwise,
    // which drops it without rebuilding the array. The upper red band ends 400 knots past the
    // limit so that its end stays out of view.
    TapeBand bands[3] = {{0.0f, stallKnots, red(190)}, {vne, vne + 400.0f, red(220)}, {p.flapSpeedLimit * kKnots, vne, amber(190)}};
    // The pointer alternates between red and amber during a warning, so it never disappears while
    // blinking.
    const uint32_t pointer = f.overspeed || f.stallWarning ? (f.blink ? red(255) : amber(255)) : ink(240);
    const float xs = l.cx - d;
    drawTape(l, xs, 1, knots, 3 * h, 5, 20, 0, tr("VELOCIDAD  kt"), bands, p.flaps > 0 ? 3 : 2, pointer);
    std::snprintf(l.text, sizeof l.text, "%s %.0f", tr("PÉRDIDA"), stallKnots);
    drawInstrumentText(l, l.body, 14 * h, xs - 2 * h, l.tapeY + 139 * h, ink(170), l.text, 1);

    const float xa = l.cx + d;
    // The limits are in metres and apply before the conversion, so the tape reads from about -656
    // to 65620 ft.
    const float feet = std::clamp(p.altitude, -200.0f, 20000.0f) * kFeet;
    const TapeBand water{-2000.0f, 0.0f, hudRgba(110, 190, 255, 200)};
    // At 0.26 units per foot the 130-unit half height shows 500 ft above and below the current
    // altitude.
    drawTape(l, xa, -1, feet, 0.26f * h, 50, 200, -600, tr("ALTITUD  ft"), &water, 1, ink(240));
    verticalSpeed(l, xa, p, f);
    CompassTapeStyle style;
    style.background = dark(150);
    style.r = 236, style.g = 226, style.b = 214;
    drawCompassTape(l.draw, l.title, l.body, l.cx, h, p.heading, style);
}

// ---------------------------------------------------------------------------
// Instrument row
// ---------------------------------------------------------------------------
void attitudeIndicator(CockpitLayout& l, const PlaneInstrumentRecord& p, float powerFactor) {
    const float h = l.h, R = l.dialRadius, cx = l.cx, cy = l.dialY;
    const ImVec2 c(cx, cy);
    const float pitch = std::clamp(p.pitch, -1.5f, 1.5f), bank = p.bank;
    // 0.5585 rad is 32 degrees, so a pitch of 32 degrees would shift the horizon by one full dial
    // radius.
    const float k = R / 0.5585f;
    // Stopping at 94% of the radius keeps a sliver of both sky and ground visible in a steep climb
    // or dive.
    const float o = std::clamp(pitch * k, -0.94f * R, 0.94f * R);
    const auto faded = [powerFactor](int r, int g, int b, float a) { return hudRgba(r, g, b, int(a * powerFactor)); };

    l.draw->AddCircleFilled(c, R + 6 * h, dark(200), 48);
    l.draw->AddCircleFilled(c, R, faded(58, 118, 176, 235), 48);
    // The ground is the circle segment centred on direction a0 with half-angle a1. In level flight
    // a0 is 90 degrees, straight down, and a1 is 90 degrees, giving half the disc. At 16 degrees
    // nose up o is R/2, a1 becomes 60 degrees and the ground shrinks to a 120-degree arc.
    const float a0 = std::atan2(std::cos(bank), std::sin(bank));
    const float a1 = std::acos(std::clamp(o / R, -1.0f, 1.0f));
    l.draw->PathArcTo(c, R, a0 - a1, a0 + a1, 32);
    // The fill closes the arc with a straight chord, which is the horizon itself; the next line
    // strokes the same chord. A circle segment is convex at every size, as this call requires.
    l.draw->PathFillConvex(faded(120, 82, 48, 240));
    l.draw->AddLine(polar(cx, cy, a0 - a1, R), polar(cx, cy, a0 + a1, R), faded(236, 226, 214, 255), 1.5f * h);

    const float sb = std::sin(bank), cb = std::cos(bank);
    for (float deg : {-20.0f, -10.0f, 10.0f, 20.0f}) {
        // X is the distance along the ground direction and Y the half-length across it, both
        // rotated by the bank below. With zero pitch the +10 line has a negative X and so lies
        // above the centre.
        const float X = (pitch - deg * 0.017453292f) * k, Y = (std::fabs(deg) > 15.0f ? 13 : 8) * h;
        // Tests a line's end point, not its middle, so no pitch line pokes through the rim.
        if (std::sqrt(X * X + Y * Y) > 0.92f * R) continue;
        l.draw->AddLine(ImVec2(cx + X * sb + Y * cb, cy + X * cb - Y * sb), ImVec2(cx + X * sb - Y * cb, cy + X * cb + Y * sb),
                        faded(236, 226, 214, 200), 1.2f * h);
    }
    for (int j = -2; j <= 2; ++j) {
        const float a = (-90.0f + 30.0f * j) * 0.017453292f;
        l.draw->AddLine(polar(cx, cy, a, R), polar(cx, cy, a, R - 6 * h), faded(236, 226, 214, j == 0 ? 255 : 170), 1.5f * h);
    }
    // Until the bank reaches 1.3 rad the pointer lies exactly opposite the ground direction a0;
    // beyond that it stops, about 74 degrees from the top.
    const float pointer = -1.5707964f - std::clamp(bank, -1.3f, 1.3f);
    l.draw->AddTriangleFilled(polar(cx, cy, pointer, R - 7 * h), polar(cx, cy, pointer - 0.14f, R - 15 * h),
                              polar(cx, cy, pointer + 0.14f, R - 15 * h), faded(255, 190, 70, 255));
    // The aircraft symbol ignores pitch and bank and is drawn after the horizon so that it stays
    // on top.
    l.draw->AddLine(ImVec2(cx - 26 * h, cy), ImVec2(cx - 9 * h, cy), faded(255, 190, 70, 255), 3 * h);
    l.draw->AddLine(ImVec2(cx + 9 * h, cy), ImVec2(cx + 26 * h, cy), faded(255, 190, 70, 255), 3 * h);
    l.draw->AddCircleFilled(c, 2.5f * h, faded(255, 190, 70, 255), 10);
    l.draw->AddCircle(c, R, ink(150), 48, 2 * h);
    drawInstrumentText(l, l.body, 13 * h, cx, cy + R + 9 * h, ink(190), tr("HORIZONTE"), 1);
}

void instrumentRow(CockpitLayout& l, const PlaneInstrumentRecord& p, const CockpitFlags& f) {
    const float h = l.h;
    l.dialY = l.H - 150 * h;
    l.dialRadius = 46 * h;
    // Full scale is 15% above the rated maximum, which puts the red arc at 1/1.15, about 0.87 of
    // the sweep. The floor of 1 prevents a division by zero when maxRpm is 0.
    const float top = std::max(1.15f * p.maxRpm, 1.0f);
    char value[32];
    std::snprintf(value, sizeof value, "%.0f", std::round(p.rpm / 10.0f) * 10.0f);
    // The needle turns red only 2% past the maximum, so small overshoots don't make it flicker:
    // with 2700 rpm rated, red starts above 2754.
    drawDial(l, l.cx - 125 * h, p.rpm / top, p.maxRpm / top, "RPM", value, p.rpm > 1.02f * p.maxRpm ? red(255) : ink(240));
    std::snprintf(value, sizeof value, "%.1f", p.manifoldPressure);
    // The scale runs from 10 to 40 inHg, so 25 puts the needle at mid-sweep. A redline of 1
    // suppresses the red arc.
    drawDial(l, l.cx + 125 * h, (p.manifoldPressure - 10.0f) / 30.0f, 1.0f, tr("ADMISIÓN  inHg"), value, ink(240));
    attitudeIndicator(l, p, f.powerFactor);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared routines
// ---------------------------------------------------------------------------
float& takeoffReadyTime() {
    static float seconds = 0.0f;
    return seconds;
}

CockpitFlags cockpitFlags(const PlaneInstrumentRecord& p, double clock) {
    CockpitFlags f;
    f.powered = p.batteryMaster && p.battery > 0.02f;
    // Without power the attitude indicator is dimmed to 22% opacity rather than hidden.
    f.powerFactor = f.powered ? 1.0f : 0.22f;
    f.running = p.engineState == 2;
    f.flying = p.waterContact < 0.05f && p.airTime > 0.5f && p.airspeed > 8.0f;
    // Depends on flying, so it has to be computed after it; a plane sitting on the water below
    // stall speed raises no warning. In the air, being within 6% of stall speed is enough.
    f.stallWarning = f.flying && (p.stalled || p.stallMargin < 0.6f || p.airspeed < 1.06f * p.stallSpeed);
    f.overspeed = p.airspeed > p.neverExceedSpeed;
    // A 0.6 s cycle, lit for the first 0.36 s.
    f.blink = std::fmod(clock, 0.6) < 0.36;
    return f;
}

// Rounds to the nearest 50 so the figure doesn't jitter: 1 m/s is 196.85 ft/min and gives 200.
// Halves round away from zero, so climbs and descents behave alike.
int verticalSpeedFpm(float v) { return 50 * int(std::lround(v * kFeetPerMinute / 50.0f)); }

void drawInstrumentText(const CockpitLayout& l, ImFont* font, float size, float x, float y, uint32_t colour,
                        const char* text, int align) {
    // The shadow takes 66% of the text's own alpha, so faint text gets an equally faint shadow:
    // 200 gives 132.
    const int alpha = int((colour >> 24) & 0xFF);
    drawShadowedInstrumentText(l.draw, font, size, x, y, colour, text, align, int(alpha * 0.66f));
}

// side is 1 for ticks to the right of the axis and -1 for ticks to the left; the value box takes
// the other side. ppu is pixels per unit and must be above zero. minValue should be a multiple of
// minorStep, because ticks start from it when it cuts the range. l.text is overwritten here, so
// callers can't keep text in it across the call.
void drawTape(CockpitLayout& l, float x, int side, float value, float ppu, float minorStep, float majorStep,
              float minValue, const char* label, const TapeBand* bands, int bandCount, uint32_t pointerColour) {
    const float h = l.h, y0 = l.tapeY, half = l.tapeHalf, s = float(side);
    const float left = side > 0 ? x - 74 * h : x - 70 * h, right = side > 0 ? x + 70 * h : x + 74 * h;
    l.draw->AddRectFilled(ImVec2(left, y0 - half - 30 * h), ImVec2(right, y0 + half + 34 * h), dark(95), 6 * h);
    drawInstrumentText(l, l.body, 15 * h, 0.5f * (left + right), y0 - 155 * h, ink(200), label, 1);
    l.draw->AddLine(ImVec2(x, y0 - half), ImVec2(x, y0 + half), ink(150), 1.5f * h);
    l.draw->PushClipRect(ImVec2(left, y0 - half), ImVec2(right, y0 + half), true);
    const auto screenY = [&](float v) { return y0 - (v - value) * ppu; };
    for (int i = 0; i < bandCount; ++i) {
        const float ya = screenY(bands[i].from), yb = screenY(bands[i].to);
        // Larger values lie higher and side mirrors x, so the corners are put in order with min
        // and max. Parts beyond the tape are cut by the clip rectangle.
        l.draw->AddRectFilled(ImVec2(std::min(x, x - 6 * h * s), std::min(ya, yb)), ImVec2(std::max(x, x - 6 * h * s), std::max(ya, yb)),
                              bands[i].colour);
    }
    const float reach = half / ppu;
    // Starts on the multiple of minorStep at or below the visible range, so ticks scroll with the
    // value. At 100 knots, 3 pixels per knot and a half height of 130, the reach is 43.3 and the
    // first tick is 55, just off the edge.
    for (float v = std::max(minorStep * std::floor((value - reach) / minorStep), minValue); v < value + reach + minorStep;
         v += minorStep) {
        const float y = screenY(v);
        // The absolute value lets negative marks such as -200 ft count as major too.
        const bool major = std::fmod(std::fabs(v), majorStep) < 0.5f;
        l.draw->AddLine(ImVec2(x, y), ImVec2(x + s * (major ? 16 : 8) * h, y), ink(major ? 230 : 130), major ? 2 * h : h);
        if (!major) continue;
        std::snprintf(l.text, sizeof l.text, "%d", int(std::lround(v)));
        drawShadowedInstrumentText(l.draw, l.body, 14 * h, x + 22 * h * s, y - 8 * h, ink(210), l.text, side > 0 ? 0 : 2, 138);
    }
    // Must balance the push above, or everything drawn later on this shared list would be clipped
    // to the tape.
    l.draw->PopClipRect();

    const float bx0 = side > 0 ? x - 70 * h : x + 2 * h, bx1 = side > 0 ? x - 2 * h : x + 70 * h;
    l.draw->AddRectFilled(ImVec2(bx0, y0 - 20 * h), ImVec2(bx1, y0 + 20 * h), hudRgba(0, 0, 0, 210));
    l.draw->AddRect(ImVec2(bx0, y0 - 20 * h), ImVec2(bx1, y0 + 20 * h), pointerColour, 0.0f, 0, 1.5f * h);
    const float edge = side > 0 ? bx1 : bx0;
    l.draw->AddTriangleFilled(ImVec2(edge, y0 - 6 * h), ImVec2(edge, y0 + 6 * h), ImVec2(edge + s * 9 * h, y0), pointerColour);
    std::snprintf(l.text, sizeof l.text, "%.0f", value);
    drawInstrumentText(l, l.title, 30 * h, bx1 - 7 * h, y0 - 17 * h, pointerColour, l.text, 2);
}

void drawDial(CockpitLayout& l, float x, float fraction, float redline, const char* label, const char* valueText,
              uint32_t colour) {
    const float h = l.h, R = l.dialRadius, y1 = l.dialY;
    const ImVec2 c(x, y1);
    const auto angleOf = [&](float f) { return l.dialStart + l.dialSweep * f; };
    l.draw->AddCircleFilled(c, R + 6 * h, dark(200), 48);
    l.draw->PathArcTo(c, R, angleOf(0.0f), angleOf(1.0f), 40);
    l.draw->PathStroke(ink(150), 0, 2 * h);
    if (redline < 1.0f) {
        // Painted over the grey arc, from the redline to the end of the scale.
        l.draw->PathArcTo(c, R, angleOf(redline), angleOf(1.0f), 14);
        l.draw->PathStroke(red(255), 0, 3.5f * h);
    }
    for (int i = 0; i <= 10; ++i) {
        const bool major = i % 5 == 0;
        const float a = angleOf(0.1f * i);
        l.draw->AddLine(polar(x, y1, a, R), polar(x, y1, a, R - (major ? 9 : 5) * h), ink(major ? 220 : 120), 1.5f * h);
    }
    // Only the needle is clamped; valueText still shows the real reading when it runs off the
    // scale.
    l.draw->AddLine(c, polar(x, y1, angleOf(std::clamp(fraction, 0.0f, 1.0f)), 0.8f * R), colour, 2.5f * h);
    l.draw->AddCircleFilled(c, 4 * h, colour, 12);
    drawInstrumentText(l, l.title, 20 * h, x, y1 + 0.38f * R, colour, valueText, 1);
    drawInstrumentText(l, l.body, 13 * h, x, y1 + R + 9 * h, ink(190), label, 1);
}

void drawPlaneInstrumentsFrom(const PlaneInstrumentRecord* plane, ImFont* titleFont, ImFont* bodyFont, bool touch) {
    if (plane == nullptr) {
        takeoffReadyTime() = 0.0f;
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    CockpitLayout l;
    l.draw = ImGui::GetForegroundDrawList();
    l.W = io.DisplaySize.x;
    l.H = io.DisplaySize.y;
    // Sizes are designed for a screen 900 pixels high and scale with height alone.
    l.h = l.H / 900.0f;
    l.cx = 0.5f * l.W;
    l.title = titleFont != nullptr ? titleFont : ImGui::GetFont();
    l.body = bodyFont != nullptr ? bodyFont : ImGui::GetFont();
    const CockpitFlags f = cockpitFlags(*plane, ImGui::GetTime());
    // The tapes stay hidden while the plane rests with its engine off, but the dials and engine
    // panel are drawn regardless.
    if (f.running || f.flying || plane->airspeed > 2.0f) flightDisplay(l, *plane, f);
    instrumentRow(l, *plane, f);
    drawEnginePanelAndChecklist(l, *plane, f, touch);
}

void drawPlaneInstruments(World& world, ImFont* titleFont, ImFont* bodyFont, bool touch) {
    PlaneInstrumentRecord plane;
    // The record is read last, and only if the other conditions hold. A false result passes null,
    // which also resets the take-off timer.
    const bool shown = !world.player.dead && !world.isGodMode() && !world.isGameOver() && readPlaneInstruments(world, plane);
    drawPlaneInstrumentsFrom(shown ? &plane : nullptr, titleFont, bodyFont, touch);
}
