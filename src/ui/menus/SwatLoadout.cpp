// The SWAT loadout screen's frame (its rules are in SwatLoadoutRules.cpp).
#include "ui/menus/SwatLoadout.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "app/localization.h"
#include "app/settings.h"
#include "audio/Audio.h"
#include "imgui.h"
#include "ui/MenuWidgets.h"
#include "ui/UiDraw.h"
#include "ui/menus/MenuState.h"
#include "weapons/WeaponTable.h"

namespace SwatLoadout {

namespace {

ImFont* orDefault(ImFont* font) { return font != nullptr ? font : ImGui::GetFont(); }

// A missing audio object just means silence, so callers need no check of their own.
void play(Audio* audio, Sfx sfx, float volume, float jitter) {
    if (audio != nullptr) audio->play(sfx, std::nullopt, volume, jitter, 1.0f);
}

// The weapon's picture at aspect 1.6, centred in the box, v running 1 → 0.
void picture(const MenuState& state, ImDrawList* draw, int weapon, float x0, float y0, float x1, float y1, float alpha) {
    // The icon lookup is optional; without it the box stays empty.
    if (!state.weaponIcon) return;
    const uint32_t texture = state.weaponIcon(weapon);
    // Empty boxes are refused here, which also keeps the height divided by below above zero.
    if (texture == 0 || x1 <= x0 || y1 <= y0) return;
    float w = x1 - x0, h = y1 - y0;
    // The longer side is cut to reach the aspect: a 200 × 100 box has ratio 2, so the picture
    // becomes 160 × 100.
    if (w / h > 1.6f)
        w = h * 1.6f;
    else
        h = w / 1.6f;
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), ImVec2(cx - w * 0.5f, cy - h * 0.5f),
                   ImVec2(cx + w * 0.5f, cy + h * 0.5f), ImVec2(0, 1), ImVec2(1, 0), packColor(1, 1, 1, alpha));
}

// A name shrunk to the room (never below `least` of the size).
void fittedName(ImDrawList* draw, ImFont* font, float size, float x, float y, float room, uint32_t color,
                const char* text, float least) {
    const float w = textWidth(font, size, text);
    // With size 30, least 0.55 and a room of 200, a text 300 wide is drawn at 20. One 600 wide
    // would need 10 but stops at 16.5 and runs past the room.
    const float fitted = w > room && w > 0.0f ? std::max(size * room / w, size * least) : size;
    draw->AddText(font, fitted, ImVec2(x, y), color, text);
}

}  // namespace

// The order of the steps matters: slots are repaired before they are shown, the selected slot is
// settled before the grid uses it, and the grid's item count n numbers the two buttons that come
// last.
bool draw(MenuState& state, Settings& settings, float y0, float W, float H, float s) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImFont* headingFont = orDefault(state.headingFont);
    ImFont* titleFont = orDefault(state.titleFont);
    ImFont* bodyFont = orDefault(state.bodyFont);
    const float x = 0.055f * W, U = 0.89f * W;
    // The heading and slots fade in over the first quarter of a second of the screen.
    const float e = smoothstep(std::clamp(4.0f * state.screenTime, 0.0f, 1.0f));

    // 1. Repair, 2. keys.
    bool changed = repair(settings);
    for (int j = 0; j < 3; ++j)
        if (menuKeyPressed(GLFW_KEY_1 + j)) state.swatSlot = j;
    // Keeps a stale selection from another value inside the three slots before it is compared and
    // passed to choose.
    state.swatSlot = std::clamp(state.swatSlot, 0, 2);
    // Pointers, not copies, so a choice made in the grid loop is already seen by the cells drawn
    // after it.
    int* slots[3] = {&settings.swat0, &settings.swat1, &settings.swat2};

    // 3. Heading.
    drawTrackedText(dl, headingFont, 30.0f * s, glm::vec2(x, y0 - 42.0f * s), packColor(1, 0.3f, 0.22f, e),
                    tr("EQUIPO SWAT"), 4.0f * s);
    {
        const char* hint = tr("Tocá un casillero y después el arma que querés llevar.");
        dl->AddText(bodyFont, 19.0f * s, ImVec2(x + U - textWidth(bodyFont, 19.0f * s, hint), y0 - 36.0f * s),
                    packColor(0.72f, 0.68f, 0.68f, e), hint);
    }

    // 4. The three slots.
    const float sh = 96.0f * s;
    // Three slots and their two gaps take at most 72 % of the width, leaving the rest for the
    // buttons at the right; the cap stops them stretching on wide displays.
    const float sw = std::min((0.72f * U - 24.0f * s) / 3.0f, 380.0f * s);
    for (int j = 0; j < 3; ++j) {
        const float sx = x + float(j) * (sw + 12.0f * s);
        ImGui::SetCursorScreenPos(ImVec2(sx, y0));
        ImGui::PushID(500 + j);
        // ImGui does not accept an invisible button of zero width, hence the minimum of 1.
        if (ImGui::InvisibleButton("##slot", ImVec2(std::max(sw, 1.0f), sh))) {
            state.swatSlot = j;
            play(state.audio, Sfx::ui_click, 0.6f, 0.03f);
        }
        ImGui::PopID();
        // Read after the click is handled, so a clicked slot is highlighted in the same frame.
        const bool sel = state.swatSlot == j;
        // The selected slot's glow swings between 0.5 and 1; for the others p is 0 and adds no
        // red.
        const float p = sel ? 0.75f + 0.25f * std::sin(5.0f * state.clock) : 0.0f;
        dl->AddRectFilled(ImVec2(sx, y0), ImVec2(sx + sw, y0 + sh), packColor(0.05f + 0.06f * p, 0.02f, 0.02f, 0.85f * e));
        if (sel)
            dl->AddRect(ImVec2(sx, y0), ImVec2(sx + sw, y0 + sh), packColor(1, 0.25f, 0.16f, p * e), 0.0f, 0, 2.5f * s);
        else
            dl->AddRect(ImVec2(sx, y0), ImVec2(sx + sw, y0 + sh), packColor(1, 1, 1, 0.12f * e));
        const float bx0 = sx + 10.0f * s, by0 = y0 + 10.0f * s;
        // The box has the picture's own 1.6 aspect: 76·s high makes it 121.6·s wide, so the icon
        // fills it.
        const float bx1 = bx0 + (sh - 20.0f * s) * 1.6f, by1 = y0 + sh - 10.0f * s;
        dl->AddRectFilled(ImVec2(bx0, by0), ImVec2(bx1, by1), packColor(0.067f, 0.043f, 0.043f, e));
        const int weapon = *slots[j];
        picture(state, dl, weapon, bx0, by0, bx1, by1, e);
        const float tx = bx1 + 10.0f * s;
        char label[64];
        std::snprintf(label, sizeof label, tr("ARMA %d"), j + 1);
        drawTrackedText(dl, headingFont, 20.0f * s, glm::vec2(tx, y0 + 10.0f * s),
                        packColor(1, 0.3f, 0.22f, sel ? e : 0.6f * e), label, 2.0f * s);
        const WeaponStats* row = findWeaponRow(weapon);
        // An id without a table row shows no name or ammunition, only the slot's number and
        // whatever icon there is.
        if (row != nullptr) {
            fittedName(dl, titleFont, 30.0f * s, tx, y0 + 34.0f * s, sx + sw - 10.0f * s - tx,
                       packColor(0.95f, 0.92f, 0.9f, e), tr(row->name), 0.55f);
            const std::array<int, 2> ammo = ammoLine(weapon);
            char line[96];
            std::snprintf(line, sizeof line, tr("%d balas + %d de reserva"), ammo[0], ammo[1]);
            dl->AddText(bodyFont, 16.0f * s, ImVec2(tx, y0 + sh - 28.0f * s), packColor(0.65f, 0.62f, 0.62f, e), line);
        }
    }

    // 5. The grid.
    const std::vector<int> offer = offered();
    const int n = int(offer.size());
    const float gy = y0 + sh + 22.0f * s;
    // The height left for the grid, after a margin at the bottom of 4.5 % of H plus 16·s.
    const float A = H - 0.045f * H - 16.0f * s - gy;
    const float gap = 12.0f * s;
    int c = 12;
    float w = 0.0f, h = 0.0f;
    // Takes the fewest columns whose cells keep at least 70 % of the full picture height, plus
    // 28·s for the name. With s = 1, U = 1424, A = 400 and 20 weapons, 5 and 6 columns make 4 rows
    // of 91 and are too low; 7 make 3 rows of 125.3 where 112.5 is enough. Twelve columns are
    // taken whatever the height.
    for (int cols = 5; cols <= 12; ++cols) {
        const int r = std::max(1, (n + cols - 1) / cols);
        w = (U - float(cols - 1) * gap) / float(cols);
        h = std::min((A - float(r - 1) * gap) / float(r), 28.0f * s + w / 1.6f);
        c = cols;
        if (cols <= 11 && h >= 0.7f * w / 1.6f + 28.0f * s) break;
    }
    // Set before the cells call selectable, so that the shared state knows the row length of this
    // frame's grid.
    state.columns = c;
    const bool effects = state.cursorEffects;
    state.cursorEffects = false;  // the grid's choices act on the click
    for (int k = 0; k < n; ++k) {
        const int v = offer[size_t(k)];
        const float cx = x + float(k % c) * (w + gap), cy = gy + float(k / c) * (h + gap);
        // Cells appear one after another, 0.015 s apart, each over 0.25 s: cell 20 starts at 0.3 s
        // and is complete at 0.55 s.
        const float f = smoothstep(std::clamp((state.screenTime - 0.015f * float(k)) * 4.0f, 0.0f, 1.0f));
        ImGui::PushID(600 + v);
        bool highlighted = false;
        // Called even for cells not yet visible, with the last argument telling whether the cell
        // has begun to appear; only the drawing below is skipped.
        const bool activated = state.selectable(k, cx, cy, w, h, &highlighted, f > 0.01f);
        ImGui::PopID();
        if (f <= 0.01f) continue;
        // The index wraps at 32, so cell 32 reads the same hover value as cell 0.
        const float q = state.hoverAnims[size_t(k) % 32];
        // The cell rises 20·s into place while it fades in and lifts 3·s on hover. Only the
        // drawing moves; the area passed to selectable stays at cy.
        const float top = cy + 20.0f * s * (1.0f - f) - 3.0f * s * q;
        // A weapon held by several slots, which the settings may contain, is marked with the last
        // of them.
        int inSlot = -1;
        for (int j = 0; j < 3; ++j)
            if (*slots[j] == v) inSlot = j;
        dl->AddRectFilled(ImVec2(cx, top), ImVec2(cx + w, top + h), packColor(0.045f + 0.05f * q, 0.02f, 0.02f, 0.82f * f));
        if (inSlot >= 0)
            dl->AddRect(ImVec2(cx, top), ImVec2(cx + w, top + h), packColor(1, 0.3f, 0.2f, 0.9f * f), 0.0f, 0, 2.0f * s);
        else
            dl->AddRect(ImVec2(cx, top), ImVec2(cx + w, top + h), packColor(1, 0.22f, 0.15f, (0.12f + 0.8f * q) * f), 0.0f,
                        0, 1.0f + q * s);
        // The picture leaves 26·s at the bottom for the name, and is dimmed to 80 % unless the
        // weapon is in a slot or highlighted.
        picture(state, dl, v, cx + 4.0f * s, top + 4.0f * s, cx + w - 4.0f * s, top + h - 26.0f * s,
                inSlot < 0 && !highlighted ? 0.8f * f : f);
        const float g = 0.75f + 0.25f * std::max(q, inSlot >= 0 ? 1.0f : 0.0f);
        const float size = 21.0f * s;
        // v came from offered(), whose ids stay below kWeaponCount, so it indexes the table
        // directly.
        fittedName(dl, titleFont, size, cx + 8.0f * s, top + h - 26.0f * s + (26.0f * s - size) * 0.5f - 2.0f * s,
                   w - 12.0f * s, packColor(g, g - 0.04f, g - 0.04f, f), tr(weaponTable[size_t(v)].name), 0.6f);
        if (inSlot >= 0) {
            const float bcx = cx + w - 18.0f * s, bcy = top + 18.0f * s, half = 13.0f * s;
            dl->AddRectFilled(ImVec2(bcx - half, bcy - half), ImVec2(bcx + half, bcy + half), packColor(0.85f, 0.14f, 0.1f, f));
            char digit[8];
            std::snprintf(digit, sizeof digit, "%d", inSlot + 1);
            const float dw = textWidth(headingFont, 20.0f * s, digit);
            dl->AddText(headingFont, 20.0f * s, ImVec2(bcx - dw * 0.5f, bcy - 10.0f * s), packColor(1, 1, 1, f), digit);
        }
        // Applied after the cell is drawn, so its own border and badge follow in the next frame.
        // choose also moves swatSlot on, so three clicks in a row fill the three slots.
        if (activated) {
            choose(settings, state.swatSlot, v);
            changed = true;
            play(state.audio, Sfx::gun_cock, 0.7f, 0.05f);
        }
    }
    // Restored before the two buttons, which keep the effects the caller had set.
    state.cursorEffects = effects;

    // 6. "ENTRAR" and "VOLVER".
    const float bx = x + 3.0f * (sw + 12.0f * s) + 12.0f * s;
    // Two buttons and their 12·s gap match the slot height: (96 − 12) / 2 = 42·s each.
    const float bw = std::max(x + U - bx, 1.0f), bh = (sh - 12.0f * s) * 0.5f;
    // Ignored once a result is pending, so a second click does not request the raid again.
    if (menuCard(state, n, tr("ENTRAR"), nullptr, glm::vec2(bx, y0), bw, bh, s, nullptr) && state.result == 0) {
        state.requestResult(state.raidResult);
    }
    const bool volver = menuCard(state, n + 1, tr("VOLVER"), nullptr, glm::vec2(bx, y0 + bh + 12.0f * s), bw, bh, s, nullptr);
    if (volver || state.backPressed()) {
        state.category = 0;
        state.setScreen(kMenuCategory);
    }
    return changed;
}

}  // namespace SwatLoadout
