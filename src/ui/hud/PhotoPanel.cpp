// Photo mode's side panel (film filter, time, zoom and image values) and its
// toast and flash.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/localization.h"
#include "app/ui_setup.h"
#include "imgui.h"
#include "ui/UiDraw.h"
#include "ui/hud/HudState.h"
#include "ui/kit/KitCommon.h"
#include "ui/kit/SidePanel.h"

// Builds photo mode's side panel and draws the toast and the white flash. The panel's sliders
// receive the addresses of the mode's own values, the shutter tile raises a request flag, and the
// exit tile is reported through the return value. The toast routine is also the clock of both
// effects, counting them down by dt, so it has to be called each frame while either is up. A
// filter index outside the seven names gives an empty string.
const char* photoFilterName(int filter) {
    static const char* const kNames[] = {"Ninguno", "Blanco y negro", "Sepia", "Noir rojo", "Película", "Terror", "Pop"};
    return filter >= 0 && filter < 7 ? kNames[filter] : "";
}

bool PhotoMode::drawPanel(Audio* audio) {
    static SidePanel panel;
    const float W = panel.begin("##foto", 430.0f, 730.0f, audio);
    const float s = panel.scale;
    const float x0 = panel.contentX;
    panel.title(tr("MODO FOTO"), tr("Click derecho: mirar   WASD / Q / E: mover   Shift: rápido   Rueda: zoom"));

    panel.section(tr("FILTRO"));
    // A negative result means no tile was picked, and the current filter stays.
    const int chosen = panel.tileGrid(1, 7, [](int i) { return tr(photoFilterName(i)); }, filter);
    if (chosen >= 0) filter = chosen;

    char text[32];
    panel.section(tr("CÁMARA"));
    // One 32-byte buffer serves all the sliders, so each text is written just before the slider
    // that shows it.
    if (timeSpeed < 0.001f) std::snprintf(text, sizeof text, "%s", tr("congelado"));
    else std::snprintf(text, sizeof text, "%.2fx", double(timeSpeed));
    panel.slider(10, tr("Tiempo"), &timeSpeed, 0.0f, 1.0f, text);
    std::snprintf(text, sizeof text, "%.0f°", double(fov));
    panel.slider(11, tr("Zoom (FOV)"), &fov, 12.0f, 110.0f, text);

    panel.section(tr("IMAGEN"));
    struct Row {
        int id;
        const char* label;
        float* value;
        float minimum, maximum;
        const char* format;
    };
    const Row rows[] = {
        {20, "Exposicion", &exposure, 0.3f, 2.5f, "%.2f"}, {21, "Contraste", &contrast, 0.5f, 1.8f, "%.2f"},
        {22, "Saturacion", &saturation, 0.0f, 2.0f, "%.2f"}, {23, "Viñeta", &vignette, 0.0f, 1.2f, "%.2f"},
        {24, "Grano", &grain, 0.0f, 0.15f, "%.3f"},
    };
    for (const Row& r : rows) {
        std::snprintf(text, sizeof text, r.format, double(*r.value));
        panel.slider(r.id, tr(r.label), r.value, r.minimum, r.maximum, text);
    }

    panel.y += 10.0f * s;
    // The two tiles and the 8 s gap add up to W: 0.62 W + 8 s + 0.38 W - 8 s.
    if (panel.tile(30, tr("SACAR FOTO"), x0, panel.y, 0.62f * W, 44.0f * s, false)) shotRequested = true;
    const bool leave = panel.tile(31, tr("SALIR"), x0 + 0.62f * W + 8.0f * s, panel.y, 0.38f * W - 8.0f * s, 44.0f * s, false);
    panel.y += 54.0f * s;
    panel.caption(tr("Espacio o F12: sacar foto   H: ocultar el panel"));
    panel.end((std::string("ESC  ") + tr("salir")).c_str());
    return leave;
}

float PhotoMode::drawToast(float dt) {
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float s = display.y / 900.0f;
    if (toastTime > 0.0f) {
        toastTime -= dt;
        // Opaque until half a second is left, then fading: 0.25 s left gives 0.5. The inner max
        // covers the last step, which can take toastTime below 0.
        const float a = std::min(1.0f, 2.0f * std::max(toastTime, 0.0f));
        ImFont* font = fontOrCurrent(uiFonts().body);
        const float w = textWidth(font, 20.0f * s, toastText.c_str());
        const float top = display.y - 80.0f * s;
        ::drawPanel(draw, ImVec2(24.0f * s, top), ImVec2(24.0f * s + w + 32.0f * s, top + 44.0f * s), s, a, 34.0f * s, 0.0f);
        drawShadowText(draw, font, 20.0f * s, ImVec2(40.0f * s, display.y - 68.0f * s), packColor(0.92f, 0.88f, 0.86f, a),
                       toastText.c_str());
    }
    if (flash > 0.0f) {
        draw->AddRectFilled(ImVec2(0, 0), display, IM_COL32(255, 255, 255, int(std::min(flash, 1.0f) * 200.0f)));
        // Lowered after drawing, so a new flash is seen at full strength first. At 4 per second a
        // flash of 1 lasts a quarter of a second.
        flash = std::max(0.0f, flash - 4.0f * dt);
    }
    return flash;
}
