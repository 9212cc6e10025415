// The drone HUD, drawn in its order: scan lines and brackets, the sight, the
// top read-outs, the banners, the static, the bottom read-outs and weapon
// boxes, the control line, then the match report.
#include "ui/hud/DroneHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/game_input.h"
#include "app/localization.h"
#include "app/ui_setup.h"
#include "imgui.h"
#include "ui/hud/HudDraw.h"
#include "ui/hud/InstrumentText.h"
#include "ui/hud/MatchReport.h"
#include "world/World.h"

namespace {

// Paints the drone overlay from a DroneMission record that it reads but does not change.
// drawDroneHud takes the end state and the aimed-at person from the World; drawDroneHudFrom then
// fills one Sheet with the display size, scale and fonts and hands it to the helpers. They add to
// ImGui's foreground list, so the order of calls is the order of painting, and an ImGui frame must
// be running. Lengths are written for a display 900 pixels high and multiplied by h. Blinking
// comes from the remainder of the mission time, which is why there are no timers here.
constexpr uint32_t kRed = hudRgba(255, 70, 50, 255);
constexpr uint32_t kAmber = hudRgba(255, 200, 80, 255);
// Here it is just the figure printed after the slash in the civilian count; nothing in this code
// compares the count with it.
constexpr int kCivilianLimit = 4;
// The cooldown that counts as an empty reload bar, by weapon index and in the unit of m.cooldown.
// It is a divisor, so no entry may be zero, and a cooldown above its entry leaves the bar empty
// until it drops below.
constexpr float kReloadTime[3] = {0.085f, 2.0f, 6.0f};
// Indexed by thermalMode. The order is tied to drawDroneHudFrom, which treats mode 2 as the day
// picture when it picks the tint.
const char* const kVisionNames[3] = {"IR  WHT HOT", "IR  BLK HOT", "DAY TV"};
const char* const kZoomNames[4] = {"x1", "x2", "x4", "x8"};
const char* const kWeaponNames[3] = {"30 MM", "AGM", "GBU"};

// Values shared by the helpers during one frame. Mind the case: H is the display height in pixels,
// h the scale factor derived from it. Both fonts are filled with a fallback before a helper sees
// them.
struct Sheet {
    ImDrawList* draw = nullptr;
    float W = 0.0f, H = 0.0f, h = 1.0f, cx = 0.0f, cy = 0.0f;
    ImFont* title = nullptr;
    ImFont* body = nullptr;
    bool dayTv = false;

    // The neutral colour follows the picture: greenish in day mode, near white in the thermal
    // ones. Warnings use fixed colours instead, so they look the same in each mode.
    uint32_t tint(int a) const { return dayTv ? hudRgba(190, 255, 200, a) : hudRgba(235, 238, 240, a); }
    // Callers pass align 0 with a left edge, 1 with a centre and 2 with a right edge as x.
    void text(ImFont* font, float size, float x, float y, uint32_t colour, const char* t, int align) const {
        drawShadowedInstrumentText(draw, font, size, x, y, colour, t, align, 170);
    }
    void line(float x0, float y0, float x1, float y1, uint32_t colour, float thickness) const {
        draw->AddLine(ImVec2(x0, y0), ImVec2(x1, y1), colour, thickness);
    }
};

// Two legs from a corner along its edges, pointing inward.
void cornerLegs(const Sheet& s, float x, float y, float dx, float dy, float length, uint32_t colour, float thickness) {
    // dx and dy are signs, and y grows downward: 1, 1 draws right and down from a top-left corner,
    // -1, -1 left and up from a bottom-right one.
    s.line(x, y, x + dx * length, y, colour, thickness);
    s.line(x, y, x, y + dy * length, colour, thickness);
}

// Expects x0, y0 as the top-left and x1, y1 as the bottom-right corner; swapped, the legs would
// point outward.
void fourCorners(const Sheet& s, float x0, float y0, float x1, float y1, float length, uint32_t colour, float thickness) {
    cornerLegs(s, x0, y0, 1, 1, length, colour, thickness);
    cornerLegs(s, x1, y0, -1, 1, length, colour, thickness);
    cornerLegs(s, x0, y1, 1, -1, length, colour, thickness);
    cornerLegs(s, x1, y1, -1, -1, length, colour, thickness);
}

// Everything up to the grid text is placed relative to the display centre; the target box follows
// the marker instead. A null marker skips the box.
void sight(const Sheet& s, const DroneMission& m, const DroneTargetMarker* marker) {
    const float h = s.h, cx = s.cx, cy = s.cy;
    // The two passes mirror the arms. They run from 16 to 54 units off the centre, which leaves a
    // gap around the dot.
    for (int dir = -1; dir <= 1; dir += 2) {
        s.line(cx + dir * 16 * h, cy, cx + dir * 54 * h, cy, s.tint(235), 2 * h);
        s.line(cx, cy + dir * 16 * h, cx, cy + dir * 54 * h, s.tint(235), 2 * h);
    }
    s.draw->AddRectFilled(ImVec2(cx - 1.5f * h, cy - 1.5f * h), ImVec2(cx + 1.5f * h, cy + 1.5f * h), s.tint(255));
    fourCorners(s, cx - 130 * h, cy - 130 * h, cx + 130 * h, cy + 130 * h, 26 * h, s.tint(200), 2 * h);
    for (int i = 1; i <= 3; ++i) {
        // Gives 76, 98 and 120 units, so the range ticks continue beyond the arms' end at 54 and
        // stay inside the brackets at 130.
        const float off = 54 * h + 22 * h * i;
        s.line(cx - off, cy - 4 * h, cx - off, cy + 4 * h, s.tint(150), 1.0f);
        s.line(cx + off, cy - 4 * h, cx + off, cy + 4 * h, s.tint(150), 1.0f);
    }
    if (m.weapon == 0) s.draw->AddCircle(ImVec2(cx, cy), 34 * h, s.tint(120), 40, 1.2f * h);

    char buf[160];
    std::snprintf(buf, sizeof buf, "RNG %.0f m", m.range);
    s.text(s.body, 17 * h, cx + 142 * h, cy - 130 * h, s.tint(220), buf, 0);
    // The format prints a sign and at least three digits: 7 becomes +007 and -45 becomes -045,
    // which keeps the text from jumping in width up to 999.
    std::snprintf(buf, sizeof buf, "GRID %+04d / %+04d", int(std::lround(m.aimX)), int(std::lround(m.aimZ)));
    s.text(s.body, 17 * h, cx + 142 * h, cy - 110 * h, s.tint(190), buf, 0);

    if (marker != nullptr) {
        // The marker's position is a fraction of the display, measured from its top-left corner.
        const float mx = marker->screen.x * s.W, my = marker->screen.y * s.H;
        // Half the box side, from a fraction of the display height. At 900 pixels a size of 0.01
        // would give 9 and is raised to 14, so a distant person still gets a readable box.
        const float half = std::clamp(marker->size * s.H, 14 * h, 150 * h);
        // Identification is tested before the weapon, here and in the label below, so an
        // unidentified person does not give away whether they are armed.
        const uint32_t colour = !marker->identified ? s.tint(200)
                                : marker->armed     ? hudRgba(255, 90, 60, 255)
                                                    : hudRgba(120, 230, 255, 255);
        fourCorners(s, mx - half, my - half, mx + half, my + half, 0.4f * half, colour, 2 * h);
        const char* label = !marker->identified ? tr("ACERCÁ PARA IDENTIFICAR") : marker->armed ? tr("ARMADO") : tr("SIN ARMA");
        s.text(s.body, 17 * h, mx, my - half - 24 * h, colour, label, 1);
    }

    if (!m.projectiles.empty()) {
        // Finds the shortest remaining flight: with 3.2 and 1.1 left it shows 1.1. Starting from
        // the front element needs the list to be non-empty. The guided flag is gathered over the
        // whole list, so it may come from another projectile than the one timed.
        float tof = m.projectiles.front().duration - m.projectiles.front().age;
        bool guided = false;
        for (const DroneProjectile& p : m.projectiles) {
            tof = std::min(tof, p.duration - p.age);
            guided = guided || p.guided;
        }
        std::snprintf(buf, sizeof buf, "TOF %.1f", tof);
        s.text(s.title, 30 * h, cx, cy + 140 * h, kAmber, buf, 1);
        // Only a missile follows the sight: the cannon's shells and the bombs
        // fly where they were aimed.
        if (guided && std::fmod(m.missionTime, 0.4f) < 0.25f)
            s.text(s.body, 16 * h, cx, cy + 174 * h, kAmber, tr("LÁSER: MANTENÉ LA MIRA SOBRE EL BLANCO"), 1);
    }
}

// Also runs after the mission has ended, so it must depend on the mission record alone.
void topReadouts(const Sheet& s, const DroneMission& m) {
    const float h = s.h, T = m.missionTime;
    char buf[200];
    std::snprintf(buf, sizeof buf, "UAV-07  //  %s %02d", tr("MISIÓN"), m.level);
    s.text(s.title, 30 * h, 44 * h, 40 * h, s.tint(240), buf, 0);
    // Both indices are clamped, so a value out of range shows the nearest name instead of reading
    // past the table.
    std::snprintf(buf, sizeof buf, "%s    ZOOM %s", kVisionNames[std::clamp(m.thermalMode, 0, 2)],
                  kZoomNames[std::clamp(m.zoom, 0, 3)]);
    s.text(s.body, 19 * h, 44 * h, 76 * h, s.tint(220), buf, 0);
    // The heading points from the drone to the designated point, not along its flight. Zero is +z
    // and 90 is +x; a result of -90 becomes 270, while 90 becomes 450 and wraps back to 90.
    const glm::vec3 d = m.designatedPoint - m.dronePos;
    const float heading = std::fmod(std::atan2(d.x, d.z) * 57.29578f + 360.0f, 360.0f);
    std::snprintf(buf, sizeof buf, "ALT %.0f m    HDG %03.0f", m.dronePos.y, heading);
    s.text(s.body, 19 * h, 44 * h, 100 * h, s.tint(200), buf, 0);
    if (std::fmod(T, 1.0f) < 0.6f) s.draw->AddCircleFilled(ImVec2(32 * h, 55 * h), 5 * h, kRed);

    const float right = s.W - 44 * h;
    // Fractions are cut off and negative fuel reads as zero: 125.9 prints 02:05.
    const int fuel = std::max(int(m.fuel), 0);
    std::snprintf(buf, sizeof buf, "FUEL %02d:%02d", fuel / 60, fuel % 60);
    // Compares the unrounded fuel, so 59.9 already blinks while the text says 00:59. Red takes
    // 0.35 of each 0.6 seconds, amber the rest.
    const uint32_t fuelColour = m.fuel >= 60.0f ? s.tint(240) : std::fmod(T, 0.6f) < 0.35f ? kRed : kAmber;
    s.text(s.title, 30 * h, right, 40 * h, fuelColour, buf, 2);
    const int clock = std::max(int(T), 0);
    // Minutes are not carried into hours: 3725 seconds print as 62:05.
    std::snprintf(buf, sizeof buf, "T+ %02d:%02d", clock / 60, clock % 60);
    s.text(s.body, 19 * h, right, 76 * h, s.tint(200), buf, 2);

    std::snprintf(buf, sizeof buf, "%s  %d / %d", tr("HOSTILES"), m.hostilesAlive, m.hostilesTotal);
    s.text(s.title, 34 * h, s.cx, 34 * h, s.tint(245), buf, 1);
    std::snprintf(buf, sizeof buf, "%s  %d / %d", tr("BAJAS CIVILES"), m.civiliansDead, kCivilianLimit);
    s.text(s.body, 19 * h, s.cx, 74 * h, m.civiliansDead > 0 ? kRed : s.tint(190), buf, 1);
}

// The missile warning must stay last, because its early returns leave the function.
void banners(const Sheet& s, const DroneMission& m) {
    const float h = s.h, T = m.missionTime, H = s.H;
    char buf[200];
    if (T < 7.0f) {
        // The smaller of two ramps: the fade-in is complete at 0.5 seconds and the fade-out begins
        // about 0.67 before the seventh. At T = 0.25 the factor is 0.5, an alpha of 127.
        const float a = std::clamp(std::min(1.5f * (7.0f - T), 2.0f * T), 0.0f, 1.0f);
        std::snprintf(buf, sizeof buf, "%s %d", tr("MISIÓN"), m.level);
        s.text(s.title, 58 * h, s.cx, 0.17f * H, hudRgba(255, 255, 255, int(255 * a)), buf, 1);
        s.text(s.body, 22 * h, s.cx, 0.17f * H + 62 * h, hudRgba(235, 235, 235, int(255 * a)),
               tr("Eliminá a los hostiles armados. No todos los recintos son hostiles: acercá la cámara e identificá antes de disparar."),
               1);
    }
    if (m.hitMarkerTime > 0.0f) {
        if (m.lastKillCount > 1)
            std::snprintf(buf, sizeof buf, "%s  x%d", tr("BUEN IMPACTO"), m.lastKillCount);
        else
            std::snprintf(buf, sizeof buf, "%s", tr("BUEN IMPACTO"));
        // Full alpha while the timer is at 0.5 or more, then it falls with it: 0.25 gives 127.
        const int a = int(255 * std::min(2.0f * m.hitMarkerTime, 1.0f));
        s.text(s.title, 44 * h, s.cx, 0.22f * H, hudRgba(255, 255, 255, a), buf, 1);
    }
    if (m.civilianHitTime > 0.0f) {
        const int a = int(255 * std::min(2.0f * m.civilianHitTime, 1.0f));
        s.text(s.title, 44 * h, s.cx, 0.29f * H, hudRgba(255, 70, 50, a), tr("BAJA CIVIL"), 1);
    }
    if (!m.missileActive) return;
    // A decoyed missile replaces the frame, the warning and the countdown with this one line.
    if (m.missileDecoyed) {
        s.text(s.title, 40 * h, s.cx, 0.66f * H, hudRgba(120, 255, 150, 255), tr("BENGALAS: MISIL DESVIADO"), 1);
        return;
    }
    // One flag drives both frame and warning so they pulse together; in the off part the frame
    // only dims to alpha 70 while the text disappears.
    const bool b = std::fmod(T, 0.3f) < 0.18f;
    s.draw->AddRect(ImVec2(8 * h, 8 * h), ImVec2(s.W - 8 * h, H - 8 * h), hudRgba(255, 50, 30, b ? 230 : 70), 0.0f, 0,
                    6 * h);
    if (b) s.text(s.title, 56 * h, s.cx, 0.62f * H, kRed, tr("MISIL EN CAMINO"), 1);
    std::snprintf(buf, sizeof buf, "[%s]  %s   %.1f", hudKeyName(Action::Jump).c_str(), tr("BENGALAS"),
                  std::max(m.missileDuration - m.missileTime, 0.0f));
    // Without flares the countdown still runs, but in grey, as the key has nothing to release.
    s.text(s.title, 34 * h, s.cx, 0.62f * H + 60 * h, m.flares > 0 ? kAmber : hudRgba(160, 160, 160, 255), buf, 1);
}

void sensorStatic(const Sheet& s, const DroneMission& m) {
    // Capped at 170 so that a single band never hides the picture completely; a flash of 0.5 gives
    // 85.
    const int alpha = int(std::min(m.damageFlash, 1.0f) * 170.0f);
    for (const DroneStaticBand& band : droneStaticBands(m.missionTime, s.H, s.h))
        s.draw->AddRectFilled(ImVec2(0, band.y), ImVec2(s.W, band.y + band.height),
                              hudRgba(band.grey, band.grey, band.grey, alpha));
    if (std::fmod(m.missionTime, 0.5f) < 0.3f) s.text(s.title, 46 * s.h, s.cx, 0.4f * s.H, kRed, tr("SEÑAL DÉBIL: DAÑOS"), 1);
}

void bottomReadouts(const Sheet& s, const DroneMission& m) {
    const float h = s.h, H = s.H;
    char buf[160];
    std::snprintf(buf, sizeof buf, "FLR  %d", m.flares);
    s.text(s.title, 30 * h, 44 * h, H - 116 * h, m.flares > 0 ? s.tint(240) : kRed, buf, 0);
    const bool ok = m.hull >= 2;
    s.text(s.body, 18 * h, 44 * h, H - 82 * h, ok ? s.tint(200) : kRed, ok ? "SYS  OK" : "SYS  DMG", 0);

    const float bw = 190 * h, bh = 62 * h, gap = 12 * h;
    // Centres three boxes and two gaps, 594 units in all: at 1600 x 900 the first starts at 503,
    // the next at 705 and 907.
    const float left0 = s.cx - (3 * bw + 2 * gap) * 0.5f, top = H - 106 * h;
    for (int i = 0; i < 3; ++i) {
        const float left = left0 + i * (bw + gap), right = left + bw, bottom = top + bh;
        const bool selected = m.weapon == i;
        const bool empty = m.ammo[size_t(i)] <= 0;
        s.draw->AddRectFilled(ImVec2(left, top), ImVec2(right, bottom), hudRgba(0, 0, 0, selected ? 150 : 90));
        s.draw->AddRect(ImVec2(left, top), ImVec2(right, bottom), selected ? s.tint(255) : s.tint(90), 0.0f, 0,
                        selected ? 2.5f * h : h);
        std::snprintf(buf, sizeof buf, "%d", i + 1);
        s.text(s.body, 15 * h, left + 8 * h, top + 5 * h, s.tint(170), buf, 0);
        s.text(s.title, 30 * h, left + 26 * h, top + 6 * h, empty ? hudRgba(150, 150, 150, 200) : s.tint(245),
               kWeaponNames[i], 0);
        std::snprintf(buf, sizeof buf, "%d", m.ammo[size_t(i)]);
        s.text(s.title, 30 * h, right - 12 * h, top + 6 * h, empty ? kRed : s.tint(245), buf, 2);

        const float reload = m.cooldown[size_t(i)];
        // 1 means ready. Weapon 1 with 0.5 of its 2.0 left gives 0.75, which fills 130.5 of the
        // bar's 174 units.
        const float r = 1.0f - std::clamp(reload / kReloadTime[i], 0.0f, 1.0f);
        s.draw->AddRectFilled(ImVec2(left + 8 * h, bottom - 12 * h), ImVec2(right - 8 * h, bottom - 8 * h),
                              hudRgba(255, 255, 255, 40));
        // Empty is tested before ready, otherwise a weapon without ammunition would show a full
        // bright bar.
        const uint32_t fill = empty ? hudRgba(150, 150, 150, 160) : r >= 1.0f ? s.tint(230) : kAmber;
        // 174 is the box width of 190 less the margin of 8 on both sides, so it has to change
        // together with bw.
        s.draw->AddRectFilled(ImVec2(left + 8 * h, bottom - 12 * h), ImVec2(left + 8 * h + 174 * h * r, bottom - 8 * h), fill);
    }
}

// The reload and jump keys are looked up each frame and follow a rebinding; the mouse and 1-3 are
// fixed text. A translation too long for the buffer is cut off by snprintf.
void controlLine(const Sheet& s) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%s      %s      %s      1-3  %s      %s  %s      %s  %s", tr("MOUSE  mira"),
                  tr("CLICK  fuego"), tr("RUEDA  zoom"), tr("armas"), hudKeyName(Action::Reload).c_str(), tr("visión"),
                  hudKeyName(Action::Jump).c_str(), tr("bengalas"));
    s.text(s.body, 15 * s.h, s.cx, s.H - 34 * s.h, s.tint(150), buf, 1);
}

}  // namespace

// Depends on its arguments alone, so the same tick and display give the same bands. The time must
// not be negative, since that has no defined conversion to an unsigned integer.
std::array<DroneStaticBand, 26> droneStaticBands(float missionTime, float displayHeight, float h) {
    // A time of 2.0 is tick 120. The multiplication throws neighbouring ticks far apart, so
    // consecutive patterns do not resemble each other.
    uint32_t state = uint32_t(uint64_t(missionTime * 60.0f) * 2654435761ull);
    const auto step = [&state] {
        state = state * 1664525u + 1013904223u;
        // Drops the low eight bits, which repeat in short cycles in this kind of generator.
        return state >> 8;
    };
    std::array<DroneStaticBand, 26> bands{};
    for (DroneStaticBand& b : bands) {
        // Position, height and grey take successive numbers, so reordering these lines changes the
        // pattern. Heights range from 2 to 28 units.
        b.y = float(step() & 0xFFFF) / 65535.0f * displayHeight;
        b.height = (float(step() & 0xFF) / 255.0f * 26.0f + 2.0f) * h;
        b.grey = int(step() & 0xFF);
    }
    return bands;
}

// Null fonts fall back to ImGui's current font, and an inactive mission draws nothing.
void drawDroneHudFrom(const DroneMission& m, bool ended, const DroneTargetMarker* marker, ImFont* titleFont,
                      ImFont* bodyFont) {
    if (!m.active) return;
    const ImGuiIO& io = ImGui::GetIO();
    Sheet s;
    s.draw = ImGui::GetForegroundDrawList();
    s.W = io.DisplaySize.x;
    s.H = io.DisplaySize.y;
    // Only the height sets the scale: 1080 pixels give 1.2 whatever the width.
    s.h = s.H / 900.0f;
    s.cx = 0.5f * s.W;
    s.cy = 0.5f * s.H;
    s.title = titleFont != nullptr ? titleFont : ImGui::GetFont();
    s.body = bodyFont != nullptr ? bodyFont : ImGui::GetFont();
    s.dayTv = m.thermalMode == 2;

    // The spacing never goes below 4 pixels; on a small display, scaled lines would crowd together
    // and darken the whole picture.
    for (float y = 0.0f; y < s.H; y += 4.0f * std::max(s.h, 1.0f)) s.line(0, y, s.W, y, hudRgba(0, 0, 0, 16), 1.0f);
    fourCorners(s, 26 * s.h, 26 * s.h, s.W - 26 * s.h, s.H - 26 * s.h, 46 * s.h, s.tint(170), 2 * s.h);
    if (!ended) sight(s, m, marker);
    topReadouts(s, m);
    if (!ended) banners(s, m);
    // Placed here, the static covers the top read-outs while the bottom ones are drawn over it.
    if (m.damageFlash > 0.0f) sensorStatic(s, m);
    if (ended) return;
    bottomReadouts(s, m);
    controlLine(s);
}

void drawDroneHud(World& world, const UiFonts& fonts) {
    const DroneMission& m = world.droneMission;
    if (!m.active) return;
    DroneTargetMarker marker;
    const bool ended = world.isGameOver();
    // The marker is not asked for once the game is over, and a failed query passes null, so the
    // unfilled record is not read.
    const bool found = !ended && world.droneTargetMarker(marker);
    drawDroneHudFrom(m, ended, found ? &marker : nullptr, fonts.title, fonts.body);
    drawMatchReport(world, false, fonts.title);
}
