// The second half of the seaplane's cockpit: the engine panel with its gauge,
// flaps, water-rudder and light rows, the flashing warnings, the engine start
// checklist with the place of the next control, the take-off-ready banner, the
// cursor or the flight reticle, and the control line.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/game_input.h"
#include "app/localization.h"
#include "ui/UiDraw.h"
#include "ui/hud/HudDraw.h"
#include "ui/hud/InstrumentRecords.h"
#include "ui/hud/InstrumentText.h"
#include "ui/hud/PlaneInstruments.h"

namespace {

// Draws the engine side of the seaplane's cockpit from a plain record, the shared layout and the
// flags for power, blinking and a running engine. `drawEnginePanelAndChecklist` runs the parts in
// order: gauge panel, warnings, start checklist, cursor and, without touch, the key line.
// `hiddenRows` decides which gauges drop out, and both the panel and `enginePanelTop` rely on it,
// so the panel's height follows its rows. The take-off banner's timer is the state kept between
// frames; the checklist advances it, so the whole should be drawn once per frame.
constexpr uint32_t ink(int a) { return hudRgba(236, 226, 214, a); }
constexpr uint32_t red(int a) { return hudRgba(255, 60, 45, a); }
constexpr uint32_t amber(int a) { return hudRgba(255, 190, 70, a); }

// Scales the alpha held in the top byte and leaves the other three alone. Amber at 255 with factor
// 0.5 becomes 127; the clamp keeps a factor above 1 from spilling out of the byte.
uint32_t withAlpha(uint32_t colour, float factor) {
    const int a = int(float((colour >> 24) & 0xFF) * factor);
    return (colour & 0x00FFFFFFu) | (uint32_t(std::clamp(a, 0, 255)) << 24);
}

// The four rows that hide while they read normal with the engine running.
struct HiddenRows {
    bool fuelPressure = false, oilPressure = false, oilTemperature = false, battery = false;
    int count() const { return int(fuelPressure) + int(oilPressure) + int(oilTemperature) + int(battery); }
};

// Outside engine state 2 nothing hides. The limits match those at which `enginePanel` changes a
// row's colour, so a hidden row is one that would show in plain ink; change both together.
HiddenRows hiddenRows(const PlaneInstrumentRecord& p) {
    HiddenRows r;
    if (p.engineState != 2) return r;
    r.fuelPressure = p.fuelPressure >= 3.0f;
    r.oilPressure = p.oilPressure >= 25.0f;
    r.oilTemperature = p.oilTemperature >= 40.0f && p.oilTemperature <= 105.0f;
    r.battery = p.battery >= 0.3f;
    return r;
}

// A column of rows with a running y: `gaugeRow` draws at y and moves it down, and the flap row
// then continues from where the last gauge left it.
struct Panel {
    CockpitLayout* l = nullptr;
    float x0 = 0.0f, x1 = 0.0f, y = 0.0f;
    const CockpitFlags* flags = nullptr;

    // Electric rows dim with the power factor and, without power, show "--" and an empty bar; the
    // others keep reading. The fraction is clamped, so 7 psi on a scale of 6 fills the bar and
    // goes no further.
    void gaugeRow(const char* label, const char* valueText, float fraction, uint32_t colour, bool electric) {
        const float h = l->h, pf = electric ? flags->powerFactor : 1.0f;
        const bool dead = electric && !flags->powered;
        drawInstrumentText(*l, l->body, 14 * h, x0, y, ink(int(200 * pf)), label, 0);
        drawInstrumentText(*l, l->body, 14 * h, x1, y, withAlpha(colour, pf), dead ? "--" : valueText, 2);
        l->draw->AddRectFilled(ImVec2(x0, y + 19 * h), ImVec2(x1, y + 26 * h), hudRgba(255, 255, 255, 35));
        if (!dead)
            l->draw->AddRectFilled(ImVec2(x0, y + 19 * h), ImVec2(x0 + (x1 - x0) * std::clamp(fraction, 0.0f, 1.0f), y + 26 * h),
                                   withAlpha(colour, pf));
        // The same step that `enginePanelTop` allows for a hidden row; if they differ, the rows no
        // longer fit the backdrop.
        y += 34 * h;
    }
};

void enginePanel(CockpitLayout& l, const PlaneInstrumentRecord& p, const CockpitFlags& f) {
    const float h = l.h;
    Panel panel{&l, l.W - 40 * h - 220 * h, l.W - 40 * h, enginePanelTop(p, l.H), &f};
    const float x0 = panel.x0, x1 = panel.x1;
    // The bottom edge is fixed, so hiding a row moves the top down rather than the bottom up.
    l.draw->AddRectFilled(ImVec2(x0 - 14 * h, panel.y - 12 * h), ImVec2(x1 + 12 * h, l.H - 56 * h), hudRgba(8, 6, 6, 150), 6 * h);
    const HiddenRows hidden = hiddenRows(p);
    char v[48];

    std::snprintf(v, sizeof v, "%d%%", int(std::lround(p.throttle * 100.0f)));
    panel.gaugeRow(tr("POTENCIA"), v, p.throttle, ink(235), false);
    // Avoids dividing by a zero capacity, which then reads as an empty tank.
    const float fuelFraction = p.fuelCapacity > 1.0f ? p.fuel / p.fuelCapacity : 0.0f;
    // Below 8% the colour alternates between red and amber; from there up to 20% it is steady
    // amber. 6 L of 100 blinks, 15 L does not.
    const uint32_t fuelColour = fuelFraction < 0.08f ? (f.blink ? red(255) : amber(255)) : fuelFraction < 0.2f ? amber(255) : ink(235);
    std::snprintf(v, sizeof v, "%.0f L", p.fuel);
    panel.gaugeRow(tr("COMBUSTIBLE"), v, fuelFraction, fuelColour, true);
    if (!hidden.fuelPressure) {
        std::snprintf(v, sizeof v, "%.1f psi", p.fuelPressure);
        panel.gaugeRow(tr("PRESIÓN DE COMBUSTIBLE"), v, p.fuelPressure / 6.0f, p.fuelPressure < 3.0f ? amber(255) : ink(235), true);
    }
    if (!hidden.oilPressure) {
        std::snprintf(v, sizeof v, "%.0f psi", p.oilPressure);
        // Low oil pressure is normal with the engine stopped, so red needs it running. The fuel
        // pressure row above has no such condition.
        panel.gaugeRow(tr("PRESIÓN DE ACEITE"), v, p.oilPressure / 100.0f, f.running && p.oilPressure < 25.0f ? red(255) : ink(235), false);
    }
    if (!hidden.oilTemperature) {
        std::snprintf(v, sizeof v, "%.0f °C", p.oilTemperature);
        // The cold colour needs a running engine, but heat above 105 shows red even after it
        // stops.
        const uint32_t c = f.running && p.oilTemperature < 40.0f ? hudRgba(120, 200, 255, 255)
                           : p.oilTemperature > 105.0f          ? red(255)
                                                                : ink(235);
        panel.gaugeRow(tr("TEMPERATURA DE ACEITE"), v, p.oilTemperature / 120.0f, c, false);
    }
    if (!hidden.battery) {
        std::snprintf(v, sizeof v, "%d%%", int(std::lround(p.battery * 100.0f)));
        const uint32_t c = p.battery < 0.15f ? red(255) : p.battery < 0.3f ? amber(255) : ink(235);
        panel.gaugeRow(tr("BATERÍA"), v, p.battery, c, true);
    }

    // Flaps: four segments, the set one lit.
    float y = panel.y;
    // Keeps the index inside the four names and segments.
    const int flaps = std::clamp(p.flaps, 0, 3);
    static const char* const kFlapNames[4] = {"RECOGIDOS", "ASCENSO", "DESPEGUE", "ATERRIZAJE"};
    drawInstrumentText(l, l.body, 14 * h, x0, y, ink(200), "FLAPS", 0);
    const uint32_t flapColour = p.flapsJammed ? (f.blink ? red(255) : amber(255)) : flaps > 0 ? amber(255) : ink(235);
    drawInstrumentText(l, l.body, 14 * h, x1, y, flapColour, tr(kFlapNames[flaps]), 2);
    // Four segments and three gaps of 4h fill the row: (220h - 12h) / 4 = 52h each.
    const float seg = (x1 - x0 - 12 * h) / 4.0f;
    for (int i = 0; i < 4; ++i) {
        // The set segment is lit and those before it are faint amber, so setting 2 reads as two
        // faint, one bright and one empty. A jam turns the set segment steady red while the name
        // above it blinks.
        const uint32_t c = i == flaps ? (p.flapsJammed ? red(255) : flaps == 0 ? ink(235) : amber(255))
                           : i < flaps ? amber(90)
                                       : hudRgba(255, 255, 255, 35);
        const float sx = x0 + i * (seg + 4 * h);
        l.draw->AddRectFilled(ImVec2(sx, y + 19 * h), ImVec2(sx + seg, y + 26 * h), c);
    }
    y += 34 * h;

    if (p.hasWaterRudders) {
        drawInstrumentText(l, l.body, 14 * h, x0, y, ink(200), tr("TIMONES DE AGUA"), 0);
        // Broken outranks down, since torn rudders may still have their control lowered.
        const char* state = p.waterRuddersBroken ? tr("ROTOS") : p.waterRuddersDown ? tr("BAJADOS") : tr("SUBIDOS");
        const uint32_t c = p.waterRuddersBroken ? red(255) : p.waterRuddersDown ? amber(255) : ink(235);
        drawInstrumentText(l, l.body, 14 * h, x1 - 16 * h, y, c, state, 2);
        // The lamp needs power; the wording beside it does not.
        const bool lit = (p.waterRuddersBroken || p.waterRuddersDown) && f.powered;
        l.draw->AddCircleFilled(ImVec2(x1 - 6 * h, y + 8 * h), 5 * h, lit ? c : hudRgba(255, 255, 255, 40), 12);
        y += 24 * h;
    }

    drawInstrumentText(l, l.body, 14 * h, x0, y, ink(200), tr("LUCES"), 0);
    // The switch alone is not enough: "ON" also needs the battery master and more than 2% charge.
    const bool lights = p.lightsSwitch && p.batteryMaster && p.battery > 0.02f;
    drawInstrumentText(l, l.body, 14 * h, x1, y, lights ? amber(255) : ink(150), lights ? "ON" : "OFF", 2);
}

void warnings(CockpitLayout& l, const PlaneInstrumentRecord& p, const CockpitFlags& f) {
    // Without power no warning shows, not even a stall.
    if (!f.powered) return;
    float y = 0.17f * l.H;
    // A warning that does not apply takes no space. One in the dark half of its blink still moves
    // y on, so the lines below it do not jump.
    const auto line = [&](bool applies, const char* text, uint32_t colour, bool flashes) {
        if (!applies) return;
        if (!flashes || f.blink) drawInstrumentText(l, l.title, 26 * l.h, l.cx, y, colour, tr(text), 1);
        y += 31 * l.h;
    };
    line(f.stallWarning, "PÉRDIDA", red(255), true);
    line(f.overspeed, "SOBREVELOCIDAD", red(255), true);
    line(p.engineState == 3, "MOTOR AHOGADO", amber(255), false);
    line(p.flapsJammed, "FLAPS TRABADOS", amber(255), false);
    line(p.fuel <= 0.01f, "SIN COMBUSTIBLE", red(255), false);
    line(p.engineState == 4, "MOTOR ROTO", red(255), false);
}

// Where the next control sits in the cockpit.
const char* controlPlace(int step) {
    switch (step) {
    case 2: return "Está en el cuadrante, arriba al centro";
    case 3: case 7: case 8: return "Está en la consola entre los asientos (abajo a la derecha)";
    case 1: case 4: return "Está abajo a la izquierda del tablero";
    default: return "Está en el tablero, a la izquierda";
    }
}

// Draws and logs in one step, so checklist text reaches an open log too. Wrapped text is logged as
// one whole entry.
void shadowText(CockpitLayout& l, ImFont* font, float size, float x, float y, uint32_t colour, const char* text,
                float wrap = 0.0f) {
    drawShadowText(l.draw, font, size, ImVec2(x, y), colour, text, wrap);
    noteInstrumentText(text, colour, x, y);
}

void checklist(CockpitLayout& l, const PlaneInstrumentRecord& p, const CockpitFlags& f, bool touch) {
    const float h = l.h;
    const int step = p.checklistStep;
    // A reference, so the seconds counted here survive to the next frame.
    float& ready = takeoffReadyTime();
    // Counted before the returns below, so the timer also resets while nothing is drawn. Leaving
    // the ready state restarts it, and the banner can appear again.
    if (step < 0 && f.running)
        ready += ImGui::GetIO().DeltaTime;
    else
        ready = 0.0f;
    if (p.engineState == 4 || p.wrecked) return;
    const float left = 24 * h, top = 150 * h;
    // Takes the room left of the centre instruments, held between 230h and 300h. With h = 1, W =
    // 1200 and cx = 600 it gives 600 - 252 - 108 = 240.
    const float width = std::clamp(l.cx - std::min(0.21f * l.W, 330 * h) - 108 * h, 230 * h, 300 * h);
    const float right = left + width;

    if (step < 0) {
        if (!f.running || ready >= 4.0f) return;
        // Full for 3.5 s, then fading over the last half second: at 3.75 s the alpha is 0.5.
        const float a = std::clamp(2.0f * (4.0f - ready), 0.0f, 1.0f);
        drawPanel(l.draw, ImVec2(left, top), ImVec2(right, 200 * h), h, a, -1.0f, 0.6f);
        shadowText(l, l.title, 26 * h, 38 * h, 163 * h, packColor(0.92f, 0.88f, 0.86f, a), tr("LISTO PARA DESPEGAR"));
        return;
    }

    const bool flooded = p.engineState == 3;
    // Height for nine rows of 23h, the heading and the hints. The flooded case adds 32h, the same
    // amount its extra message moves the hints down by.
    drawPanel(l.draw, ImVec2(left, top), ImVec2(right, top + 9 * 23 * h + 44 * h + (flooded ? 80 : 48) * h), h, 0.92f,
              34 * h, 0.0f);
    shadowText(l, l.title, 22 * h, 38 * h, 161 * h, packColor(0.62f, 0.58f, 0.58f, 1.0f), tr("LISTA DE ARRANQUE"));
    // Swings between 0.3 and 1.0 roughly once a second.
    const float pulse = 0.65f + 0.35f * std::sin(6.0f * float(ImGui::GetTime()));
    static const char* const kRows[9] = {"MASTER / BATERÍA", "SELECTOR DE COMBUSTIBLE", "MEZCLA RICA",
                                         "BOMBA DE COMBUSTIBLE", "CEBADOR", "MAGNETOS AMBOS",
                                         "ARRANQUE (mantener)", "FLAPS DESPEGUE", "TIMONES DE AGUA ARRIBA"};
    const bool running = f.running;
    // Runs parallel to `kRows` and to the step numbers, so a row added or moved must change in all
    // three, and in `controlPlace`. Pump and primer count as done once the engine runs; warm oil
    // at 40 or more also replaces the three primer strokes.
    const bool done[9] = {p.batteryMaster,
                          p.fuelSelector,
                          p.mixtureRich,
                          running || p.primedEnough,
                          running || p.primerStrokes >= 3 || p.oilTemperature >= 40.0f,
                          p.magnetos == 3,
                          running,
                          running && p.flaps == 2,
                          running && !p.waterRuddersDown};
    const float box = 11 * h;
    for (int i = 0; i < 9; ++i) {
        const float y = 190 * h + 23 * h * i;
        const float bx = 38 * h, by = y + 3 * h;
        uint32_t textColour;
        // The current step is tested before `done`, so it stays highlighted even when its own
        // condition already holds. This happens with a rich mixture on a flooded engine.
        if (i == step) {
            l.draw->AddRectFilled(ImVec2(left + 1, y - 2 * h), ImVec2(right - 1, y + 20 * h),
                                  hudRgba(191, 15, 10, int(255 * std::clamp(0.28f * pulse, 0.0f, 1.0f))));
            l.draw->AddRectFilled(ImVec2(bx, by), ImVec2(bx + box, by + box), packColor(1.0f, 0.18f, 0.12f, pulse));
            textColour = packColor(1.0f, 0.18f, 0.12f, 1.0f);
        } else if (done[i]) {
            l.draw->AddRect(ImVec2(bx, by), ImVec2(bx + box, by + box), packColor(0.62f, 0.58f, 0.58f, 0.5f), 0.0f, 0, 1.2f * h);
            const uint32_t tick = packColor(0.62f, 0.58f, 0.58f, 0.9f);
            const ImVec2 a(bx + 2 * h, by + 0.55f * box), b(bx + 0.42f * box, by + box - 2 * h), c(bx + box + 2 * h, by - h);
            l.draw->AddLine(a, b, tick, 2 * h);
            l.draw->AddLine(b, c, tick, 2 * h);
            textColour = packColor(0.62f, 0.58f, 0.58f, 0.55f);
        } else {
            l.draw->AddRect(ImVec2(bx, by), ImVec2(bx + box, by + box), packColor(0.92f, 0.88f, 0.86f, 0.6f), 0.0f, 0, 1.2f * h);
            textColour = packColor(0.92f, 0.88f, 0.86f, 0.9f);
        }
        // A flooded engine needs the mixture cut, the reverse of the usual row, so the label
        // changes while that row is the current step.
        const char* label = i == 2 && i == step && flooded ? tr("MEZCLA EN CORTE") : tr(kRows[i]);
        shadowText(l, l.body, 15 * h, 58 * h, y, textColour, label);
        char value[32] = "";
        if (!running && i == 3) std::snprintf(value, sizeof value, "%.1f psi", p.fuelPressure);
        if (!running && i == 4) std::snprintf(value, sizeof value, "x%d", p.primerStrokes);
        if (value[0] != '\0') {
            // `shadowText` takes a left edge, so the value's width is measured to end it 14h short
            // of the panel's right side.
            const float w = l.body->CalcTextSizeA(15 * h, 1e9f, 0.0f, value).x;
            shadowText(l, l.body, 15 * h, right - 14 * h - w, y, textColour, value);
        }
    }
    float y = 190 * h + 9 * 23 * h + 6 * h;
    if (flooded) {
        shadowText(l, l.body, 13 * h, 38 * h, y, packColor(1.0f, 0.75f, 0.28f, 1.0f),
                   tr("Motor ahogado: mezcla en corte, acelerador a fondo y arranque"), width - 28 * h);
        y += 32 * h;
    }
    shadowText(l, l.body, 13 * h, 38 * h, y, packColor(1.0f, 0.18f, 0.12f, 1.0f), tr(controlPlace(step)));
    char hint[160];
    if (p.flightView) {
        if (touch)
            std::snprintf(hint, sizeof hint, "%s", tr("Mantené MIRAR para mirar el tablero"));
        else
            std::snprintf(hint, sizeof hint, tr("Mantené %s para mirar el tablero"), hudKeyName(Action::Aim).c_str());
    } else if (touch) {
        std::snprintf(hint, sizeof hint, "%s", tr("Mirá el mando que titila y tocá TOCAR"));
    } else {
        // The translation is itself the format here, so it must keep exactly one %s. The touch
        // texts take no key and go through "%s", where a percent sign stays plain text.
        std::snprintf(hint, sizeof hint, tr("Mirá el mando que titila y tocá %s"), hudKeyName(Action::Interact).c_str());
    }
    shadowText(l, l.body, 13 * h, 38 * h, y + 18 * h, packColor(0.62f, 0.58f, 0.58f, 0.9f), hint);
}

void cursor(CockpitLayout& l, const PlaneInstrumentRecord& p) {
    const float h = l.h;
    const ImVec2 c(l.cx, 0.5f * l.H);
    // Tested before the exterior camera, so the reticle shows in both views while the mouse flies.
    if (p.flightView) {
        // The wider dark ring goes first and remains as an outline, keeping the light one visible
        // against a bright sky.
        l.draw->AddCircle(c, 9 * h, hudRgba(0, 0, 0, 120), 24, 3 * h);
        l.draw->AddCircle(c, 9 * h, ink(230), 24, 1.5f * h);
        l.draw->AddRectFilled(ImVec2(c.x - h, c.y - h), ImVec2(c.x + h, c.y + h), ink(255));
        if (!p.pathMarkerOnScreen) return;
        // The record holds view fractions: 0.25 on a width of 1600 lands at 400.
        const float x = p.pathMarkerX * l.W, y = p.pathMarkerY * l.H;
        const uint32_t a = amber(220);
        l.draw->AddLine(ImVec2(x - 16 * h, y), ImVec2(x - 6 * h, y), a, 2 * h);
        l.draw->AddLine(ImVec2(x + 6 * h, y), ImVec2(x + 16 * h, y), a, 2 * h);
        l.draw->AddLine(ImVec2(x, y - 6 * h), ImVec2(x, y - 12 * h), a, 2 * h);
        l.draw->AddCircle(ImVec2(x, y), 4 * h, a, 14, 2 * h);
        return;
    }
    if (p.exteriorCamera) return;
    // No control under the cursor gives a small dot; a control gives a ring with a red centre.
    if (p.hoveredControl < 0) {
        l.draw->AddCircleFilled(c, 3 * h, hudRgba(0, 0, 0, 130), 10);
        l.draw->AddCircleFilled(c, 1.8f * h, ink(230), 10);
    } else {
        l.draw->AddCircle(c, 8 * h, hudRgba(0, 0, 0, 140), 20, 3.5f * h);
        l.draw->AddCircle(c, 8 * h, packColor(0.92f, 0.88f, 0.86f, 1.0f), 20, 2 * h);
        l.draw->AddCircleFilled(c, 2.5f * h, packColor(1.0f, 0.18f, 0.12f, 1.0f));
    }
}

void controlLine(CockpitLayout& l) {
    // The twenty %s must match the arguments in number and order, alternating keys and their
    // actions. Longer text is cut to the layout's shared buffer, which this overwrites.
    std::snprintf(l.text, sizeof l.text,
                  "%s/%s  %s      %s/%s  %s      MOUSE  %s      %s  %s      %s/%s  %s      %s  %s      %s  %s      %s  %s      %s  %s",
                  hudKeyName(Action::MoveForward).c_str(), hudKeyName(Action::MoveBack).c_str(), tr("potencia"),
                  hudKeyName(Action::MoveLeft).c_str(), hudKeyName(Action::MoveRight).c_str(), tr("timón"), tr("volar"),
                  hudKeyName(Action::Aim).c_str(), tr("mirar el tablero"), hudKeyName(Action::Jump).c_str(), hudKeyName(Action::Crouch).c_str(),
                  tr("flaps"), hudKeyName(Action::Reload).c_str(), tr("timones de agua"), hudKeyName(Action::Kick).c_str(), tr("cámara"),
                  hudKeyName(Action::Flashlight).c_str(), tr("luces"), hudKeyName(Action::Interact).c_str(), tr("mando / bajar (mantener)"));
    drawInstrumentText(l, l.body, 14 * l.h, l.cx, l.H - 30 * l.h, ink(150), l.text, 1);
}

}  // namespace

// Works back from the fixed bottom: each hidden gauge lowers the top by 34h and missing water
// rudders by 24h. At H = 900 the full panel starts at 558, with four gauges hidden at 694, and
// without rudders as well at 718. A change to a row height in `enginePanel` must be repeated here.
float enginePanelTop(const PlaneInstrumentRecord& p, float H) {
    const float h = H / 900.0f;
    return H - 342 * h + 34 * h * float(hiddenRows(p).count()) + (p.hasWaterRudders ? 0.0f : 24 * h);
}

void drawEnginePanelAndChecklist(CockpitLayout& l, const PlaneInstrumentRecord& p, const CockpitFlags& f, bool touch) {
    enginePanel(l, p, f);
    warnings(l, p, f);
    checklist(l, p, f, touch);
    cursor(l, p);
    if (!touch) controlLine(l);
}
