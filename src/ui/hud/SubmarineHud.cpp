// The submarine HUD, drawn in its order: the power check, the depth tape, the
// heading tape, the pitch marker, the status panel, the sonar, the alerts, the
// warnings and the control line.
#include "ui/hud/SubmarineHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/game_input.h"
#include "app/localization.h"
#include "imgui.h"
#include "ocean/SubmarineSystems.h"
#include "ui/hud/HudDraw.h"
#include "ui/hud/InstrumentRecords.h"
#include "ui/hud/InstrumentText.h"
#include "world/World.h"

namespace {

// Draws the submarine's instruments from one record read from the World. drawSubmarineHud checks
// that the player can see them, fills the record and hands it on; drawSubmarineHudFrom then sets
// up one Sheet and passes it to each instrument. The Sheet carries the screen size, scale, fonts,
// blink phase and power alpha, so a power flicker dims every instrument together and the alarms
// blink in step. Its buf is scratch space shared by the instruments: a text must be drawn before
// the next one is formatted. Without power only a notice appears.
struct Sheet {
    ImDrawList* draw = nullptr;
    float W = 0.0f, H = 0.0f, s = 1.0f, cx = 0.0f;
    float b = 1.0f;  // power alpha
    bool blink = false;
    ImFont* title = nullptr;
    ImFont* body = nullptr;
    char buf[400] = {};

    // The alpha a runs 0..255 and is scaled by the power: 200 during a 0.25 flicker becomes 50.
    // Colours made elsewhere miss this dimming.
    uint32_t rgba(int r, int g, int bl, float a) const { return hudRgba(r, g, bl, int(a * b)); }
    uint32_t main(float a) const { return rgba(110, 255, 205, a); }
    uint32_t alarm() const { return rgba(255, 60, 45, 255); }
    uint32_t amber() const { return rgba(255, 190, 70, 255); }
    uint32_t panel() const { return rgba(2, 12, 14, 150); }
    // Callers here give x as the left edge with align 0, the centre with 1 and the right edge with
    // 2.
    void text(ImFont* font, float size, float x, float y, uint32_t colour, const char* t, int align) const {
        drawShadowedInstrumentText(draw, font, size, x, y, colour, t, align, int(170 * b));
    }
    void line(float x0, float y0, float x1, float y1, uint32_t colour, float thickness) const {
        draw->AddLine(ImVec2(x0, y0), ImVec2(x1, y1), colour, thickness);
    }
};

void depthTape(Sheet& S, const SubmarineHudRecord& sub) {
    // The present depth stays fixed at y0 and the scale slides past it. At 3.2 units a metre, the
    // 150 unit half height shows 46.875 m either way.
    const float s = S.s, x = 96 * s, y0 = S.H * 0.5f - 110 * s, half = 150 * s, ppm = 3.2f * s;
    const float top = y0 - half, bottom = y0 + half, depth = sub.depth;
    S.draw->AddRectFilled(ImVec2(x - 58 * s, top - 34 * s), ImVec2(2 * x, bottom + 86 * s), S.panel(), 6 * s);
    S.text(S.body, 15 * s, x - 46 * s, y0 - 178 * s, S.main(200), tr("PROFUNDIDAD"), 0);
    S.line(x, top, x, bottom, S.main(150), 1.5f * s);
    // Marks may overrun the tape and are cut here. The pop below must be reached on every path, or
    // what is drawn later would be clipped too.
    S.draw->PushClipRect(ImVec2(x - 60 * s, top), ImVec2(x + 100 * s, bottom), true);
    const auto yOf = [&](float d) { return y0 + (d - depth) * ppm; };
    const float reach = half / ppm;
    // Starts on the multiple of 5 at or above the top edge, but never above the surface. At 100 m
    // the top is 53.125 m, so marks run from 50 to 150.
    for (float d = std::max(0.0f, 5.0f * std::floor((depth - reach) / 5.0f)); d < depth + reach + 5.0f; d += 5.0f) {
        const float y = yOf(d);
        const bool major = std::fmod(d, 20.0f) < 0.5f;
        const bool deep = d >= sub.testDepth;
        const uint32_t c = deep ? S.alarm() : S.main(major ? 230 : 130);
        S.line(x, y, x + (major ? 16 : 8) * s, y, c, major ? 2 * s : s);
        if (!major) continue;
        std::snprintf(S.buf, sizeof S.buf, "%d", int(std::lround(d)));
        S.text(S.body, 14 * s, x + 22 * s, y - 8 * s, c, S.buf, 0);
    }
    const float testY = yOf(sub.testDepth);
    // Once the test depth has scrolled above the tape, the maximum makes the red strip start at
    // the top edge.
    if (testY < bottom)
        S.draw->AddRectFilled(ImVec2(x - 5 * s, std::max(top, testY)), ImVec2(x, bottom), S.rgba(255, 60, 45, 170));
    const float surfaceY = yOf(0.0f);
    if (surfaceY > top) S.line(x + 60 * s, surfaceY, x - 40 * s, surfaceY, S.rgba(150, 220, 255, 200), 2 * s);
    S.draw->PopClipRect();

    const bool nearLimit = (sub.warnings & kSubWarnDepth) != 0;
    // Only the frame and pointer blink; the number stays a steady red so that it can be read
    // throughout.
    const uint32_t edge = nearLimit && S.blink ? S.alarm() : S.main(230);
    S.draw->AddRectFilled(ImVec2(x - 54 * s, y0 - 20 * s), ImVec2(x - 2 * s, y0 + 20 * s), S.rgba(0, 0, 0, 210));
    S.draw->AddRect(ImVec2(x - 54 * s, y0 - 20 * s), ImVec2(x - 2 * s, y0 + 20 * s), edge, 0.0f, 0, 1.5f * s);
    S.draw->AddTriangleFilled(ImVec2(x - 2 * s, y0 - 6 * s), ImVec2(x - 2 * s, y0 + 6 * s), ImVec2(x + 7 * s, y0), edge);
    std::snprintf(S.buf, sizeof S.buf, "%.0f", depth);
    S.text(S.title, 30 * s, x - 8 * s, y0 - 17 * s, nearLimit ? S.alarm() : S.main(255), S.buf, 2);

    const float v = sub.verticalSpeed;
    if (std::fabs(v) > 0.08f) drawClimbArrow(S.draw, ImVec2(x - 38 * s, y0 + 166 * s), v > 0.0f, s, v < -2.6f ? S.amber() : S.main(230));
    std::snprintf(S.buf, sizeof S.buf, "%+.1f m/s", v);
    S.text(S.body, 16 * s, x - 24 * s, y0 + 157 * s, S.main(220), S.buf, 0);

    // About 0.1 bar for each metre of water plus 1 bar at the surface: 200 m gives 21.1 bar.
    std::snprintf(S.buf, sizeof S.buf, "%s  %.1f bar", tr("PRESIÓN"), depth * 0.1005f + 1.0f);
    S.text(S.body, 16 * s, x - 46 * s, y0 + 182 * s, sub.depthRatio > 0.92f ? S.alarm() : S.main(230), S.buf, 0);
    const float bx = x - 46 * s, by = y0 + 206 * s, bw = 132 * s;
    S.draw->AddRectFilled(ImVec2(bx, by), ImVec2(bx + bw, by + 7 * s), S.rgba(255, 255, 255, 35));
    const float r = sub.depthRatio;
    // The bar covers ratios from 0 to 1.3, leaving room to show an excess. A ratio of 0.65 fills
    // half, and the limit at 1 is the red line drawn at 132 / 1.3, about 101.5 units.
    S.draw->AddRectFilled(ImVec2(bx, by), ImVec2(bx + bw * std::clamp(r / 1.3f, 0.0f, 1.0f), by + 7 * s),
                          r > 1.0f ? S.alarm() : r > 0.75f ? S.amber() : S.main(220));
    S.line(bx + bw / 1.3f, by - 3 * s, bx + bw / 1.3f, by + 10 * s, S.alarm(), 1.5f * s);
}

void pitchMarker(Sheet& S, float pitch) {
    // Converts radians to degrees at 5 units each. Positive pitch moves the line down: 0.1 rad is
    // 5.73 degrees, about 28.6 units. The circle marks the fixed centre.
    const float s = S.s, cx = S.cx, y = S.H * 0.5f + pitch * 57.29578f * 5 * s;
    S.line(cx - 62 * s, y, cx - 16 * s, y, S.main(120), 1.5f * s);
    S.line(cx + 16 * s, y, cx + 62 * s, y, S.main(120), 1.5f * s);
    S.draw->AddCircle(ImVec2(cx, S.H * 0.5f), 6 * s, S.main(200), 20, 1.5f * s);
    S.draw->AddRectFilled(ImVec2(cx - s, S.H * 0.5f - s), ImVec2(cx + s, S.H * 0.5f + s), S.main(255));
}

// A column of rows with y as its cursor: each row draws at y and then moves it down, 40 units for
// a gauge and 23 for a text, so the order of calls is the order on screen.
struct StatusPanel {
    Sheet* S = nullptr;
    float xl = 0.0f, xr = 0.0f, y = 0.0f;

    void gaugeRow(const char* label, float value, bool higherIsBetter, float warnAt, float criticalAt) {
        Sheet& s = *S;
        // Critical outranks warning, so criticalAt has to be the stricter limit. A hull of 0.5
        // with limits 0.7 and 0.4 is amber; below 0.4 it alternates between red and amber.
        const bool critical = higherIsBetter ? value < criticalAt : value > criticalAt;
        const bool warning = higherIsBetter ? value < warnAt : value > warnAt;
        const uint32_t c = critical ? (s.blink ? s.alarm() : s.amber()) : warning ? s.amber() : s.main(230);
        s.text(s.body, 15 * s.s, xl, y, s.main(200), label, 0);
        std::snprintf(s.buf, sizeof s.buf, "%d%%", int(std::lround(value * 100.0f)));
        s.text(s.body, 15 * s.s, xr, y, c, s.buf, 2);
        s.draw->AddRectFilled(ImVec2(xl, y + 20 * s.s), ImVec2(xr, y + 28 * s.s), s.rgba(255, 255, 255, 35));
        // The fill is clamped to the track, while the percentage above prints the value as it is.
        s.draw->AddRectFilled(ImVec2(xl, y + 20 * s.s), ImVec2(xl + std::clamp(value, 0.0f, 1.0f) * (xr - xl), y + 28 * s.s), c);
        for (int i = 1; i <= 9; ++i) {
            const float x = xl + (xr - xl) * 0.1f * i;
            s.line(x, y + 20 * s.s, x, y + 28 * s.s, s.rgba(0, 0, 0, 120), 1.0f);
        }
        y += 40 * s.s;
    }
    void textRow(const char* label, const char* value, uint32_t colour) {
        Sheet& s = *S;
        s.text(s.body, 15 * s.s, xl, y, s.main(200), label, 0);
        s.text(s.body, 15 * s.s, xr, y, colour, value, 2);
        y += 23 * s.s;
    }
};

void statusPanel(Sheet& S, const SubmarineHudRecord& sub) {
    const float s = S.s;
    StatusPanel p{&S, S.W - 40 * s - 236 * s, S.W - 40 * s, S.H * 0.5f - 236 * s};
    // The height allows for four gauges (160), five text rows (115) and the optional cabin water
    // row (23), 298 units in all. A further row needs a taller panel.
    S.draw->AddRectFilled(ImVec2(p.xl - 14 * s, p.y - 12 * s), ImVec2(p.xr + 12 * s, p.y + 302 * s), S.panel(), 6 * s);
    p.gaugeRow(tr("CASCO"), sub.hull, true, 0.7f, 0.4f);
    p.gaugeRow(tr("BATERÍA"), sub.battery, true, 0.3f, 0.15f);
    p.gaugeRow(tr("AIRE"), sub.air, true, 0.25f, 0.12f);
    // Ballast has no bad level: limits of 2.0 mean 200 %, so any fraction up to 1 keeps the plain
    // colour.
    p.gaugeRow(tr("LASTRE"), sub.ballast, false, 2.0f, 2.0f);
    char v[48];
    std::snprintf(v, sizeof v, "%.1f kn", sub.speed * 1.944f);
    p.textRow(tr("VELOCIDAD"), v, S.main(240));
    std::snprintf(v, sizeof v, "%.1f °C", sub.waterTemperature);
    p.textRow(tr("AGUA"), v, S.main(240));
    std::snprintf(v, sizeof v, "%.0f m", sub.keelClearance);
    p.textRow(tr("BAJO LA QUILLA"), v, sub.keelClearance < 6.0f ? S.amber() : S.main(240));
    std::snprintf(v, sizeof v, "%d", sub.harpoonsLeft);
    p.textRow(tr("ARPONES"), v, sub.harpoonsLeft < 1 ? S.alarm() : S.main(240));
    // Reports whether the lights can burn, not just the switch: an empty battery or failed hull
    // reads OFF.
    const bool lit = sub.lightsSwitch && sub.battery > 0.0f && !sub.hullFailed;
    p.textRow(tr("FOCOS"), lit ? "ON" : "OFF", lit ? S.main(240) : S.amber());
    if (sub.cabinWater > 0.01f) {
        std::snprintf(v, sizeof v, "%d%%", int(std::lround(sub.cabinWater * 100.0f)));
        p.textRow(tr("AGUA EN CABINA"), v, S.blink ? S.alarm() : S.amber());
    }
}

void sonar(Sheet& S, const SubmarineHudRecord& sub) {
    const float s = S.s, R = 118 * s;
    const ImVec2 c(S.W - 40 * s - R - 12 * s, S.H - 60 * s - R);
    S.draw->AddCircleFilled(c, R + 10 * s, S.rgba(1, 14, 12, 205), 64);
    S.draw->AddCircle(c, R / 3, S.main(70), 64, s);
    S.draw->AddCircle(c, 2 * R / 3, S.main(70), 64, s);
    S.draw->AddCircle(c, R, S.main(200), 64, 1.8f * s);
    S.line(c.x - R, c.y, c.x + R, c.y, S.main(50), 1.0f);
    S.line(c.x, c.y - R, c.x, c.y + R, S.main(50), 1.0f);
    for (int j = 0; j < 22; ++j) {
        const float a = sub.sonarSweep - 0.035f * j;
        // Angle 0 points up and grows clockwise, hence sine for x and minus cosine for y; contacts
        // use the same rule.
        const ImVec2 rim(c.x + R * std::sin(a), c.y - R * std::cos(a));
        if (j == 0)
            S.draw->AddLine(c, rim, S.main(230), 2 * s);
        else
            S.draw->AddLine(c, rim, S.main((1.0f - j / 22.0f) * 70.0f), 3 * s);
    }
    S.draw->AddTriangleFilled(ImVec2(c.x - 4 * s, c.y + 5 * s), ImVec2(c.x + 4 * s, c.y + 5 * s), ImVec2(c.x, c.y - 6 * s), S.main(255));
    for (const SonarScreenContact& k : sub.contacts) {
        // A contact fades over 1.1 periods, a little longer than one, so it is still faintly
        // visible when a period ends. With 4 s, an age of 2.2 gives 0.5. The minimum avoids
        // dividing by zero.
        const float f = std::clamp(1.0f - k.age / (1.1f * std::max(sub.sonarPeriod, 0.01f)), 0.0f, 1.0f);
        // Contacts beyond the range are held on the rim, which keeps their bearing visible.
        const float r = std::min(k.distance / std::max(sub.sonarRange, 1.0f), 1.0f) * R;
        const ImVec2 at(c.x + r * std::sin(k.bearing), c.y - r * std::cos(k.bearing));
        if (k.kind == 2) {
            // As f falls from 1 to 0 the blob shrinks from 10 units to 7 while its ring widens
            // from 12 to 20.
            S.draw->AddCircleFilled(at, (3 * f + 7) * s, S.rgba(255, 70, 50, 255 * f), 16);
            S.draw->AddCircle(at, ((1 - f) * 8 + 12) * s, S.rgba(255, 70, 50, 140 * f), 20, 1.5f * s);
        } else if (k.kind == 1) {
            S.draw->AddCircleFilled(at, std::clamp(0.6f * k.size, 2.0f, 4.5f) * s, S.main(220 * f), 10);
        } else {
            S.draw->AddRectFilled(ImVec2(at.x - 4 * s, at.y - 4 * s), ImVec2(at.x + 4 * s, at.y + 4 * s), S.rgba(120, 220, 255, 240 * f));
        }
    }
    std::snprintf(S.buf, sizeof S.buf, "SONAR  %.0f m", sub.sonarRange);
    S.text(S.body, 14 * s, c.x, c.y - R - 30 * s, S.main(210), S.buf, 1);
}

void contactAlert(Sheet& S, const SubmarineHudRecord& sub) {
    const float s = S.s;
    const SonarScreenContact* large = nullptr;
    // Picks the most recent large contact, not the nearest; on equal ages the first in the list
    // stays.
    for (const SonarScreenContact& k : sub.contacts)
        if (k.kind == 2 && (large == nullptr || k.age < large->age)) large = &k;
    if (large == nullptr) {
        if (sub.contactLostTimer > 0.0f)
            S.text(S.title, 28 * s, S.cx, 0.2f * S.H, S.rgba(255, 190, 70, std::min(1.0f, sub.contactLostTimer) * 255),
                   tr("CONTACTO PERDIDO"), 1);
        return;
    }
    // Straight-line distance, height included: 60 m away and 45 m below is 75 m, which still gets
    // the steady amber text. Anything closer blinks red and frames the screen.
    const float d = std::sqrt(large->distance * large->distance + large->verticalOffset * large->verticalOffset);
    std::snprintf(S.buf, sizeof S.buf, "%s   %.0f m   %s %.0f m", tr("CONTACTO GRANDE"), d,
                  large->verticalOffset < 0.0f ? tr("ABAJO") : tr("ARRIBA"), std::fabs(large->verticalOffset));
    if (d >= 75.0f) {
        S.text(S.title, 26 * s, S.cx, 0.2f * S.H, S.amber(), S.buf, 1);
        return;
    }
    if (S.blink) S.text(S.title, 32 * s, S.cx, 0.2f * S.H, S.alarm(), S.buf, 1);
    S.draw->AddRect(ImVec2(6 * s, 6 * s), ImVec2(S.W - 6 * s, S.H - 6 * s), S.rgba(255, 50, 30, S.blink ? 200 : 60), 0.0f, 0, 5 * s);
}

void warnings(Sheet& S, const SubmarineHudRecord& sub) {
    // Starts 40 units below the contact alert so both can show at once. Warnings that don't apply
    // take no room, and the calls below set the order from the top.
    float y = 0.2f * S.H + 40 * S.s;
    const auto line = [&](bool applies, const char* text, uint32_t colour) {
        if (!applies) return;
        if (S.blink) S.text(S.title, 24 * S.s, S.cx, y, colour, tr(text), 1);
        y += 30 * S.s;
    };
    const float r = sub.depthRatio;
    const int w = sub.warnings;
    line(r > 1.0f, "PROFUNDIDAD DE PRUEBA SUPERADA: SUBÍ", S.alarm());
    // The upper bound keeps the two depth lines exclusive: 0.95 shows this one, 1.05 only the one
    // above.
    line(r > 0.92f && r <= 1.0f, "CERCA DE LA PROFUNDIDAD MÁXIMA", S.amber());
    line((w & kSubWarnFlooding) != 0, "VÍA DE AGUA", S.alarm());
    // Flooding already tells of a worse state, so it silences the damage line.
    line((w & kSubWarnHull) != 0 && (w & kSubWarnFlooding) == 0, "CASCO DAÑADO", S.amber());
    line((w & kSubWarnBattery) != 0, "BATERÍA BAJA", S.amber());
    line((w & kSubWarnAir) != 0, "AIRE BAJO", S.alarm());
}

void controlLine(Sheet& S) {
    // The 15 arguments must follow the order of the 15 placeholders; CLICK is fixed text, so its
    // label has no key name before it.
    std::snprintf(S.buf, sizeof S.buf,
                  "%s/%s  %s      %s/%s  %s      %s  %s      %s  %s      CLICK  %s      %s  %s      %s  %s",
                  hudKeyName(Action::MoveForward).c_str(), hudKeyName(Action::MoveBack).c_str(), tr("motor"), hudKeyName(Action::MoveLeft).c_str(),
                  hudKeyName(Action::MoveRight).c_str(), tr("timón"), hudKeyName(Action::Jump).c_str(), tr("subir"),
                  hudKeyName(Action::Crouch).c_str(), tr("bajar"), tr("arpón"), hudKeyName(Action::Flashlight).c_str(), tr("focos"),
                  hudKeyName(Action::Interact).c_str(), tr("salir"));
    S.text(S.body, 14 * S.s, S.cx, S.H - 30 * S.s, S.main(150), S.buf, 1);
}

}  // namespace

float submarinePowerAlpha(const SubmarineHudRecord& sub) {
    const float t = sub.rebootTimer;
    const bool blackout = t > 1.2f && t <= 3.0f;
    const bool flicker = t > 0.0f && !blackout;
    // An empty battery or failed hull darkens everything whatever the timer says. Otherwise the
    // timer is dark above 1.2 up to 3.0 s and flickers at other positive values.
    if (sub.battery <= 0.0f || sub.hullFailed || blackout) return 0.0f;
    // Bright for 0.1 s of each 0.24: a timer of 0.5 leaves 0.02 and gives 0.9, while 0.6 leaves
    // 0.12 and gives 0.25.
    if (flicker) return std::fmod(t, 0.24f) < 0.1f ? 0.9f : 0.25f;
    return 1.0f;
}

void drawSubmarineHudFrom(const SubmarineHudRecord& sub, ImFont* titleFont, ImFont* bodyFont, double t) {
    const ImGuiIO& io = ImGui::GetIO();
    Sheet S;
    S.draw = ImGui::GetForegroundDrawList();
    S.W = io.DisplaySize.x;
    S.H = io.DisplaySize.y;
    // The layout is measured for a screen 900 high; at 1080 each unit is 1.2 pixels.
    S.s = S.H / 900.0f;
    S.cx = 0.5f * S.W;
    S.b = submarinePowerAlpha(sub);
    S.blink = std::fmod(t, 0.6) < 0.36;
    S.title = titleFont != nullptr ? titleFont : ImGui::GetFont();
    S.body = bodyFont != nullptr ? bodyFont : ImGui::GetFont();

    // The notice takes its colour from hudRgba directly, because S.rgba would multiply its alpha
    // by the zero power and hide it. It shows for 0.5 s of each 0.8.
    if (S.b <= 0.0f) {
        if (std::fmod(t, 0.8) >= 0.5) return;
        const bool rebooting = sub.battery > 0.0f && !sub.hullFailed;
        const char* notice = rebooting ? tr("SISTEMAS REINICIANDO") : tr("SIN ENERGÍA");
        const float w = S.title->CalcTextSizeA(34 * S.s, 1e9f, 0.0f, notice).x;
        S.draw->AddText(S.title, 34 * S.s, ImVec2(S.cx - 0.5f * w, 0.2f * S.H), hudRgba(255, 60, 45, 230), notice);
        noteInstrumentText(notice, hudRgba(255, 60, 45, 230));
        return;
    }
    depthTape(S, sub);
    // The compass is not given the Sheet, so the main green and the power alpha are copied into
    // its style; a change to Sheet::main has to be repeated here.
    CompassTapeStyle compass;
    compass.background = S.panel();
    compass.r = 110, compass.g = 255, compass.b = 205;
    compass.alphaScale = S.b;
    compass.shadowAlpha = int(170 * S.b);
    drawCompassTape(S.draw, S.title, S.body, S.cx, S.s, sub.heading, compass);
    pitchMarker(S, sub.pitch);
    statusPanel(S, sub);
    sonar(S, sub);
    contactAlert(S, sub);
    warnings(S, sub);
    controlLine(S);
}

void drawSubmarineHud(World& world, ImFont* titleFont, ImFont* bodyFont) {
    if (world.player.dead || world.isGodMode() || world.isGameOver()) return;
    // Being static, the record is shared by all calls, so this must not run on two threads at
    // once.
    static SubmarineHudRecord sub;  // its contact list keeps its room from frame to frame
    if (!readSubmarineHud(world, sub)) return;
    drawSubmarineHudFrom(sub, titleFont, bodyFont, ImGui::GetTime());
}
