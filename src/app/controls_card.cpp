// See controls_card.h.
#include "app/controls_card.h"

#include <algorithm>
#include <cmath>

#include "app/game_input.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "app/ui_setup.h"
#include "imgui.h"

// Lists the main actions with their current keys and draws them as a two-column card that fades
// in. The rows are rebuilt from the live bindings on each draw, so a rebound key shows at once.
// All animation derives from the time since opening and all sizes from the display, so no state is
// kept between frames. The row count must match kControlsCardRows, which the drawing loop runs
// over.
std::array<ControlsCardRow, kControlsCardRows> controlsCardRows() {
    const BindingTable& live = liveBindings();
    auto key = [&live](int action) { return bindingName(live, action); };
    const std::string move = key(Action::MoveForward) + " " + key(Action::MoveLeft) + " " + key(Action::MoveBack) +
                             " " + key(Action::MoveRight);
    return {{
        {move, "Moverse"},
        {key(Action::Jump), "Saltar / trepar"},
        {key(Action::Sprint), "Correr (dos veces: sprint táctico)"},
        {key(Action::Crouch), "Agacharse / deslizarse"},
        {key(Action::Fire), "Disparar"},
        {key(Action::Aim), "Apuntar / agarrar"},
        {key(Action::Reload), "Recargar / inspeccionar"},
        {key(Action::Grenade), "Granada"},
        {key(Action::Interact), "Usar / arrestar / subir al auto"},
        {key(Action::Kick), "Patear"},
        {key(Action::Fists), "Puños (sacar / guardar)"},
        {key(Action::Laser), "Láser del arma"},
        {key(Action::Flashlight), "Linterna"},
        {key(Action::WeaponMenu), "Menú de armas"},
        {key(Action::SpawnMenu), "Menú de spawn / mapas"},
        {"1-9", "Elegir arma"},
        {"Esc", "Pausa y opciones"},
    }};
}

namespace {

ImU32 rgba(int r, int g, int b, int a) { return IM_COL32(r, g, b, std::clamp(a, 0, 255)); }

// A wrap width of 0 turns wrapping off, so this is the width of the text as written.
float textWidthAt(ImFont* font, float size, const char* text) {
    return font->CalcTextSizeA(size, 1e9f, 0.0f, text).x;
}

void centredText(ImDrawList* draw, ImFont* font, float size, float W, float top, ImU32 colour, const char* text) {
    draw->AddText(font, size, ImVec2(W * 0.5f - textWidthAt(font, size, text) * 0.5f, top), colour, text);
}

}  // namespace

void drawControlsCard(float t, float W, float H) {
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    // Sizes are designed for a height of 900 pixels; at 1080 the scale is 1.2.
    const float s = H / 900.0f;
    const UiFonts& fonts = uiFonts();
    ImFont* title = fonts.title ? fonts.title : ImGui::GetFont();
    ImFont* body = fonts.body ? fonts.body : ImGui::GetFont();
    // The backdrop and title reach full opacity after a quarter of a second.
    const float D = std::min(1.0f, 4.0f * t);
    draw->AddRectFilled(ImVec2(0.0f, 0.0f), ImVec2(W, H), rgba(5, 4, 4, int(215.0f * D)));
    centredText(draw, title, 84.0f * s, W, 0.08f * H, rgba(235, 50, 35, int(255.0f * D)), tr("CONTROLES"));

    // Column width, capped so that two columns fit a narrow window. At 1600 x 900 it is 470, which
    // puts the left column at x = 318 and the right one at 812, with a centred gap of 24.
    const float c = std::min(470.0f * s, (W - 64.0f) / 2.0f);
    const float r = 40.0f * s;
    const float T = 0.08f * H + 110.0f * s;
    const float L = W / 2.0f - c - 12.0f * s;
    const float keySize = 28.0f * s, textSize = 22.0f * s;
    const auto rows = controlsCardRows();
    for (int i = 0; i < kControlsCardRows; ++i) {
        // Rows 0 to 8 fill the left column, 9 to 16 the right.
        const float x = L + float(i / 9) * (c + 24.0f * s);
        const float y = T + float(i % 9) * r;
        // Rows appear one after another: row i starts at 0.1 + 0.03 * i seconds and takes 0.2 s.
        // The last, row 16, starts at 0.58 and is complete at 0.78, just before the start prompt
        // appears.
        const int A = int(255.0f * std::clamp((t - 0.1f - 0.03f * float(i)) * 5.0f, 0.0f, 1.0f));
        const char* keys = rows[size_t(i)].keys.c_str();
        const float k = textWidthAt(title, keySize, keys);
        // The key box grows with long key names but never gets narrower than 64 scaled pixels, so
        // short keys line up.
        const float b = std::max(64.0f * s, k + 20.0f * s);
        const float boxH = r - 8.0f * s;
        draw->AddRectFilled(ImVec2(x, y), ImVec2(x + b, y + boxH), rgba(120, 18, 12, A * 9 / 10), 3.0f);
        draw->AddText(title, keySize, ImVec2(x + (b - k) / 2.0f, y + (boxH - keySize) / 2.0f), rgba(250, 240, 230, A),
                      keys);
        draw->AddText(body, textSize, ImVec2(x + b + 14.0f * s, y + (boxH - textSize) / 2.0f), rgba(215, 210, 205, A),
                      tr(rows[size_t(i)].description));
    }
    const float footer = T + 9.0f * r + 24.0f * s;
    centredText(draw, body, textSize, W, footer, rgba(200, 195, 190, int(255.0f * D)),
                tr("Podés cambiar todas las teclas en Opciones > CONTROLES."));
    if (t > 0.8f) {
        // The opacity swings between 0.2 and 1.0, so the prompt never vanishes entirely.
        const int pulse = int(255.0f * (0.6f + 0.4f * std::sin(5.0f * t)));
        centredText(draw, title, 34.0f * s, W, footer + 44.0f * s, rgba(255, 90, 60, pulse),
                    tr("CLICK O CUALQUIER TECLA PARA EMPEZAR"));
    }
}
