// The player's panels: health, the slot row, the weapon panel and the key line.
#include "ui/hud/PlayerHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/game_input.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "imgui.h"
#include "ui/UiDraw.h"
#include "ui/hud/HudDraw.h"
#include "ui/hud/PlayHud.h"
#include "weapons/SprayPaint.h"
#include "weapons/WeaponTable.h"

// Draws straight from one frame's facts into the canvas's draw list and keeps nothing between
// frames. drawPlayerHud is the entry: it shades the bottom edge first, then runs each panel whose
// flag is set in PlayHudShown. It reads ImGui's clock once and passes it down as t, so pulses
// follow time and not the frame count. Sizes are design units times c.s, except for some touch
// layout values in plain pixels. The colour of the health number and bar comes from healthLook,
// which needs no canvas.
HealthLook healthLook(float health, bool dead) {
    const float f = std::clamp(health / 100.0f, 0.0f, 1.0f);
    HealthLook look;
    // The edges belong to the lower band: 55 is amber and 30 is red. The pulse needs less than 30,
    // so exactly 30 is a steady red.
    look.band = f > 0.55f ? 0 : f > 0.3f ? 1 : 2;
    look.pulse = f < 0.3f && !dead;
    return look;
}

namespace {

// Swatches in the spray can's row, indices 0 to 10 of sprayColor. At 24 units each the last one
// ends at 14 + 240 + 18 = 272, inside the 300 unit panel.
constexpr int kSprayColours = 11;

void healthPanel(const HudCanvas& c, const PlayHudFacts& f, float t) {
    const float h = c.s;
    // Only the bar is clamped; the number prints the raw health, so 130 reads "130" beside a full
    // bar.
    const float frac = std::clamp(f.health / 100.0f, 0.0f, 1.0f);
    // The 12 extra units make room for the vest bar. The bottom edge stays 44 units above the
    // screen's, so the panel grows upwards and carries the air line with it.
    const float ph = (f.armour > 0.0f ? 66.0f : 54.0f) * h;
    const float top = c.H - 44 * h - ph;
    drawPanel(c.draw, ImVec2(24 * h, top), ImVec2(314 * h, top + ph), h, 1.0f, 34 * h, 0.0f);
    drawShadowText(c.draw, c.heading, 22 * h, ImVec2(36 * h, top + 9 * h), packColor(0.62f, 0.58f, 0.58f, 1), tr("SALUD"));
    const HealthLook look = healthLook(f.health, f.dead);
    // The throb swings the red's alpha between 0.2 and 1.0, about 1.4 times a second.
    uint32_t colour = look.band == 0   ? packColor(0.93f, 0.9f, 0.88f, 1)
                      : look.band == 1 ? packColor(1, 0.72f, 0.25f, 1)
                                       : packColor(1, 0.22f, 0.15f, look.pulse ? 0.6f + 0.4f * std::sin(9 * t) : 1.0f);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", double(f.health));
    // Subtracting the text width keeps the number's right end at 302 units, where the health bar
    // ends (36 + 266).
    drawShadowText(c.draw, c.title, 38 * h, ImVec2(302 * h - textWidth(c.title, 38 * h, buf), top + 2 * h), colour, buf);
    drawHudBar(c.draw, 36 * h, top + 36 * h, 266 * h, 8 * h, frac, colour);
    if (f.armour > 0.0f) {
        drawHudBar(c.draw, 36 * h, top + 50 * h, 159.6f * h, 5 * h, f.armour / 100.0f, packColor(0.4f, 0.65f, 1, 0.95f));
        c.text(c.small, 13 * h, ImVec2(203.6f * h, top + 45 * h), packColor(0.55f, 0.75f, 1, 0.9f), tr("CHALECO"));
    }
    // The margin under 1 hides the line when the air is full but for rounding.
    if (f.air < 0.999f) {
        c.text(c.small, 14 * h, ImVec2(24 * h, top - 30 * h), packColor(0.55f, 0.8f, 1, 0.95f), tr("AIRE"));
        drawHudBar(c.draw, 64 * h, top - 24 * h, 159.5f * h, 5 * h, f.air, packColor(0.4f, 0.78f, 1, 0.95f));
    }
}

void slotRow(const HudCanvas& c, const PlayHudFacts& f, bool touch) {
    const float h = c.s;
    // Touch sizes are not multiplied by the scale. Otherwise nine slots and eight gaps take 768
    // units, so at scale 1 on a 1600 wide screen the row starts at 800 - 384 = 416.
    const float bw = touch ? 72.0f : 80 * h, bh = touch ? 24.0f : 32 * h, gap = touch ? 6.0f : 6 * h;
    const float bottom = touch ? 34.0f : 48 * h;
    const float left0 = c.W * 0.5f - (9 * bw + 8 * gap) * 0.5f;
    const float top0 = c.H - bottom - bh;
    char buf[8];
    for (int i = 0; i < 9; ++i) {
        const int id = f.slots[size_t(i)];
        // An id must pass this before it indexes owned or its row is read for the name; -1, the
        // default of a slot, ends up as a faint empty frame.
        const bool valid = id >= 0 && id < kWeaponCount && findWeaponRow(id) != nullptr;
        const float left = left0 + float(i) * (bw + gap);
        if (!valid) {
            c.draw->AddRect(ImVec2(left, top0), ImVec2(left + bw, top0 + bh), packColor(1, 1, 1, 0.06f), 0, 0, 1.0f);
            continue;
        }
        const bool selected = id == f.weapon.weaponId;
        const bool owned = f.weapon.owned[size_t(id)];
        const float top = top0 - (selected ? 4 * h : 0.0f);
        drawPanel(c.draw, ImVec2(left, top), ImVec2(left + bw, top + bh), h, owned ? 1.0f : 0.45f,
                  selected ? -1.0f : 12 * h, selected ? 1.0f : 0.0f);
        std::snprintf(buf, sizeof buf, "%d", i + 1);
        const uint32_t number = selected ? packColor(1, 0.18f, 0.12f, 1)
                                         : packColor(1, 0.35f, 0.25f, owned ? 0.8f : 0.35f);
        c.text(c.heading, 15 * h, ImVec2(left + 5 * h, top + 5 * h), number, buf);
        // The name starts 16 units in, so taking 20 off the slot's width leaves 4 free at the
        // right.
        const std::string name = fitSlotName(tr(findWeaponRow(id)->name), c.small, 14 * h, bw - 20 * h);
        const uint32_t colour = selected ? packColor(0.92f, 0.88f, 0.86f, 1)
                                : owned  ? packColor(0.8f, 0.76f, 0.76f, 0.85f)
                                         : packColor(0.62f, 0.58f, 0.58f, 0.4f);
        c.text(c.small, 14 * h, ImVec2(left + 16 * h, top + (bh - 14 * h) * 0.5f + h), colour, name);
    }
}

void weaponPanel(const HudCanvas& c, const PlayHudFacts& f, bool touch, float t) {
    const float h = c.s;
    const WeaponHud& w = f.weapon;
    // Without touch the right edge stands 24 units from the screen's and the bottom edge 44 above
    // it, level with the health panel.
    const float left = touch ? 0.6f * c.W : c.W - 324 * h, top = touch ? 24.0f : c.H - 126 * h;
    const float right = left + 300 * h, bottom = top + 82 * h;
    drawPanel(c.draw, ImVec2(left, top), ImVec2(right, bottom), h, 1.0f, 34 * h, 0.0f);
    const uint32_t grey = packColor(0.62f, 0.58f, 0.58f, 1);
    drawShadowText(c.draw, c.heading, 22 * h, ImVec2(right - 12 * h - textWidth(c.heading, 22 * h, w.name.c_str()), top + 9 * h),
                   grey, w.name.c_str());
    char buf[160];
    if (w.weaponId == 21) {
        drawShadowText(c.draw, c.title, 44 * h, ImVec2(left + 14 * h, top + 22 * h), packColor(0.55f, 0.9f, 1, 1),
                       f.physgunHolding ? tr("AGARRANDO") : "PHYSGUN");
        std::snprintf(buf, sizeof buf, "%s %d", tr("CONGELADOS"), f.frozenObjects);
        c.text(c.small, 14 * h, ImVec2(left + 14 * h, bottom - 22 * h), packColor(0.6f, 0.85f, 1, 0.9f), buf);
        // The tension bar sits under the screen centre, not in the panel, and shifts from pale
        // blue to red as k goes from 0 to 1.
        if (f.physgunTension > 0.02f) {
            const float k = std::clamp(f.physgunTension, 0.0f, 1.0f);
            drawHudBar(c.draw, c.W * 0.5f - 100 * h, c.H * 0.5f + 46 * h, 200 * h, 6 * h, k,
                       packColor(0.5f + 0.5f * k, 0.85f - 0.65f * k, 1 - 0.85f * k, 1));
            const char* word = tr("TENSIÓN");
            drawShadowText(c.draw, c.small, 14 * h, ImVec2(c.W * 0.5f - textWidth(c.small, 14 * h, word) * 0.5f, c.H * 0.5f + 55 * h),
                           packColor(1, 0.75f, 0.7f, 0.95f), word);
        }
        // The c_str pointers are good only until this statement ends if hudKeyName returns
        // temporaries, so format here and don't store them.
        std::snprintf(buf, sizeof buf, "%s %s    %s %s    %s %s    %s %s    %s %s", hudKeyName(Action::Fire).c_str(), tr("agarrar"),
                      tr("RUEDA"), tr("distancia"), hudKeyName(Action::Interact).c_str(), tr("rotar"), hudKeyName(Action::Aim).c_str(),
                      tr("congelar"), hudKeyName(Action::Reload).c_str(), tr("descongelar"));
        drawShadowText(c.draw, c.small, 15 * h, ImVec2(c.W * 0.5f - textWidth(c.small, 15 * h, buf) * 0.5f, c.H - 120 * h),
                       packColor(0.6f, 0.88f, 1, 0.9f), buf);
    } else if (w.weaponId == 26) {
        for (int i = 0; i < kSprayColours; ++i) {
            const glm::vec3 col = sprayColor(i);
            const ImVec2 a(left + 14 * h + float(i) * 24 * h, top + 42 * h);
            const ImVec2 b(a.x + 18 * h, a.y + 18 * h);
            // The chosen swatch grows 4 units on each side, and its white frame reaches 6, the
            // whole gap to its neighbours (24 - 18).
            if (i == f.sprayColour) {
                c.draw->AddRectFilled(ImVec2(a.x - 4 * h, a.y - 4 * h), ImVec2(b.x + 4 * h, b.y + 4 * h),
                                      packColor(col.r, col.g, col.b, 1));
                c.draw->AddRect(ImVec2(a.x - 6 * h, a.y - 6 * h), ImVec2(b.x + 6 * h, b.y + 6 * h),
                                packColor(1, 1, 1, 0.95f), 0, 0, 2 * h);
            } else {
                c.draw->AddRectFilled(a, b, packColor(col.r, col.g, col.b, 0.55f));
            }
        }
        std::snprintf(buf, sizeof buf, "%s %s    %s %s", hudKeyName(Action::Fire).c_str(), tr("pintar"), hudKeyName(Action::Aim).c_str(),
                      tr("color"));
        drawShadowText(c.draw, c.small, 14 * h, ImVec2(left + 14 * h, top + 12 * h), grey, buf);
        const float st = f.sprayColourTime;
        // After a colour change the swatch under the centre stays opaque for 0.8 s and fades over
        // the next 0.4, so at 1.0 s its alpha is 0.5. A negative time shows nothing.
        if (st >= 0.0f && st < 1.2f) {
            const float a = 1.0f - std::clamp((st - 0.8f) / 0.4f, 0.0f, 1.0f);
            const glm::vec3 col = sprayColor(f.sprayColour);
            const ImVec2 m(c.W * 0.5f, c.H * 0.5f + 34 * h);
            c.draw->AddRectFilled(ImVec2(m.x - 9 * h, m.y - 9 * h), ImVec2(m.x + 9 * h, m.y + 9 * h), packColor(col.r, col.g, col.b, a));
            c.draw->AddRect(ImVec2(m.x - 11 * h, m.y - 11 * h), ImVec2(m.x + 11 * h, m.y + 11 * h), packColor(0, 0, 0, 0.6f * a),
                            0, 0, 2 * h);
        }
    } else if (w.noAmmoCounter) {
        drawShadowText(c.draw, c.title, 44 * h, ImVec2(left + 14 * h, top + 22 * h), packColor(0.92f, 0.88f, 0.86f, 1),
                       tr("CUERPO A CUERPO"));
    } else {
        std::snprintf(buf, sizeof buf, "%d", w.magazine);
        // The quarter is an integer division: with a capacity of 30 it is 7, so 8 rounds are pale
        // and 7 amber. Empty is tested first and throbs red. Below a capacity of 4 the quarter is
        // 0 and amber never shows.
        const uint32_t colour = w.magazine <= 0              ? packColor(1, 0.25f, 0.18f, 0.7f + 0.3f * std::sin(10 * t))
                                : w.magazine > w.capacity / 4 ? packColor(0.92f, 0.88f, 0.86f, 1)
                                                              : packColor(1, 0.72f, 0.25f, 1);
        drawShadowText(c.draw, c.title, 60 * h, ImVec2(left + 14 * h, top + 8 * h), colour, buf);
        // Measured before buf is reused for the reserve, which is placed right after the magazine
        // count.
        const float countWidth = textWidth(c.title, 60 * h, buf);
        if (w.reserve < 0) std::snprintf(buf, sizeof buf, "/ INF");
        else std::snprintf(buf, sizeof buf, "/ %d", w.reserve);
        drawShadowText(c.draw, c.heading, 28 * h, ImVec2(left + 22 * h + countWidth, top + 34 * h), grey, buf);
        if (w.capacity >= 1 && w.capacity <= 40) {
            const float R = right - 12 * h;
            for (int i = 0; i < w.capacity; ++i) {
                // Ticks run leftwards from the right edge, so the lit ones stay at the right and
                // the spent ones at the left. The break keeps 120 units free for the numbers: 288
                // - 5n must not fall below 120, so at most 33 ticks are drawn.
                const float x0 = R - float(i + 1) * 5 * h;
                if (x0 < left + 120 * h) break;
                c.draw->AddRectFilled(ImVec2(x0, top + 40 * h), ImVec2(x0 + 3 * h, top + 52 * h),
                                      i < w.magazine ? packColor(0.93f, 0.88f, 0.8f, 0.9f) : packColor(1, 1, 1, 0.12f));
            }
        }
    }
    const char* type = f.grenadeType == 1 ? tr("humo") : f.grenadeType == 2 ? tr("incendiaria") : tr("frag");
    // A negative count means unlimited, as with the reserve above.
    if (w.grenades < 0) std::snprintf(buf, sizeof buf, "%s  INF  ·  %s", tr("GRANADAS"), type);
    else std::snprintf(buf, sizeof buf, "%s  %d  ·  %s", tr("GRANADAS"), w.grenades, type);
    c.text(c.small, 14 * h, ImVec2(right - 12 * h - c.width(c.small, 14 * h, buf), bottom - 22 * h),
           packColor(0.75f, 0.8f, 0.65f, 0.9f), buf);
}

void bottomLine(const HudCanvas& c, const PlayHudFacts& f, bool healthModel) {
    struct Hint {
        int action;
        const char* label;
    };
    // The table holds only actions and source labels; keys and translations are looked up while
    // the line is built, which lets it be constexpr.
    static constexpr Hint hints[] = {
        {Action::SpawnMenu, "menú / mapas"}, {Action::WeaponMenu, "armas"}, {Action::Environment, "ambiente"},
        {Action::Kick, "patear"},            {Action::Grenade, "granada"},  {Action::Reload, "recargar"},
        {Action::Flashlight, "linterna"},    {Action::Interact, "usar"},    {Action::Dive, "salto"},
        {Action::Turret, "torreta"},         {Action::Barricade, "barricada"}, {Action::NightVision, "visión nocturna"},
    };
    std::string line;
    if (f.robotMode) {
        line = f.robotHelp.empty() ? std::string() : std::string(tr(f.robotHelp.c_str()));
    } else {
        line = std::string("ESC  ") + tr("opciones y teclas") + "      F2  " + tr("editor") + "      1-9  " + tr("slots");
        for (const Hint& hint : hints) line += "      " + hudKeyName(hint.action) + "  " + tr(hint.label);
        if (healthModel) line += "      " + hudKeyName(Action::Bandage) + "  " + tr("salud");
    }
    c.text(c.small, 14 * c.s, ImVec2(24 * c.s, c.H - 24 * c.s), packColor(0.62f, 0.58f, 0.58f, 0.9f), line);
}

}  // namespace

void drawPlayerHud(const HudCanvas& c, const PlayHudFacts& f, const PlayHudShown& v, bool touch) {
    const float t = float(ImGui::GetTime());
    if (!touch) {
        // ImGui takes the corners clockwise from the top left, so the top is clear and the bottom
        // 60 % black. It must come before the panels, since later calls paint over earlier ones.
        c.draw->AddRectFilledMultiColor(ImVec2(0, c.H - 80 * c.s), ImVec2(c.W, c.H), 0, 0, packColor(0, 0, 0, 0.6f),
                                        packColor(0, 0, 0, 0.6f));
    }
    if (v.healthPanel) healthPanel(c, f, t);
    if (v.slotRow) slotRow(c, f, touch);
    if (v.weaponPanel) weaponPanel(c, f, touch, t);
    if (v.bottomLine) bottomLine(c, f, f.healthModel);
}
