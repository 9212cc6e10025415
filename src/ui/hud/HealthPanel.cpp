// The health panel's frame: background, header, silhouette with its zone
// labels, the zone and effects cards, the treatment grid and the footer.
#include "ui/hud/HealthPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "app/game_input.h"
#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "app/ui_setup.h"
#include "audio/Audio.h"
#include "imgui.h"
#include "player/PlayerHealth.h"
#include "ui/UiDraw.h"
#include "ui/hud/HealthPanelRules.h"
#include "ui/hud/HudDraw.h"
#include "world/World.h"

namespace {

// Packs 0..255 channels with a 0..1 opacity. Only alpha is clamped here: IM_COL32 just shifts the
// channels into place, so an r, g or b outside 0..255 would spill into its neighbour. Callers that
// compute a channel clamp it first. The product is truncated, so 0.25 gives 63.
uint32_t bytes(int r, int g, int b, float alpha) {
    return IM_COL32(r, g, b, int(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

// The tests run from healthy to dead and are strict, so a zone at exactly 70 of 100 is already
// yellow. A zone whose maxHealth is zero counts as fraction 0 and gets the darkest red instead of
// a division by zero. F is the opacity passed on to the colour.
uint32_t zoneHealthColor(const ZoneHealth& z, float F) {
    const float f = z.maxHealth > 0.0f ? z.health / z.maxHealth : 0.0f;
    if (f > 0.7f) return packColor(0.86f, 0.88f, 0.9f, F);
    if (f > 0.35f) return packColor(0.95f, 0.77f, 0.24f, F);
    if (f > 0.0f) return packColor(1.0f, 0.3f, 0.2f, F);
    return packColor(0.55f, 0.1f, 0.08f, F);
}

// What the drawing helpers share during one call of drawHealthPanel: the window's draw list, the
// layout scale s, the fade opacity F and the resolved fonts. It is rebuilt each frame on the
// stack. The draw list is filled in after the window begins, so no helper may run before that.
struct Frame {
    ImDrawList* draw = nullptr;
    float s = 1.0f, F = 1.0f;
    ImFont *title = nullptr, *heading = nullptr, *body = nullptr, *small = nullptr;
};

// Paints back to front: offset shadow, body, outline, then the red accent at the top left. The
// caller draws the contents afterwards, since anything drawn earlier would be covered.
void healthCard(const Frame& f, float x, float y, float w, float h) {
    const float s = f.s;
    f.draw->AddRectFilled(ImVec2(x + 5 * s, y + 6 * s), ImVec2(x + w + 5 * s, y + h + 6 * s), packColor(0, 0, 0, 0.35f * f.F));
    f.draw->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), packColor(0.045f, 0.02f, 0.02f, 0.85f * f.F));
    f.draw->AddRect(ImVec2(x, y), ImVec2(x + w, y + h), packColor(1, 1, 1, 0.1f * f.F));
    f.draw->AddRectFilled(ImVec2(x, y), ImVec2(x + 34 * s, y + 3 * s), packColor(1, 0.18f, 0.12f, f.F));
}

// Draws one bulleted line and moves y down by 26·s, so consecutive calls stack without the caller
// counting lines. The text must already be translated. Its width of 252·s ends at 284·s, which
// leaves the same 16·s margin as on the left of the 300·s card.
void healthConditionLine(const Frame& f, float cx, float p, float& y, uint32_t bullet, const char* text) {
    const float s = f.s;
    f.draw->AddRectFilled(ImVec2(cx + p, y + 5 * s), ImVec2(cx + p + 8 * s, y + 13 * s), bullet);
    drawShadowText(f.draw, f.body, 18 * s, ImVec2(cx + p + 16 * s, y), packColor(0.85f, 0.82f, 0.8f, f.F), text,
                   252 * s);
    y += 26 * s;
}

// Unlike healthConditionLine, this takes the untranslated label and passes it through tr itself.
// `full` is the time at which the bar is full: 10 s left of 40 fills a quarter of it.
void healthTimerRow(const Frame& f, float cx, float p, float& y, const char* label, float t, float full, float r,
                    float g, float b) {
    // An effect that is not running takes no space: y stays put and the next row moves up. The
    // negated test also rejects NaN.
    if (!(t > 0.0f)) return;
    const float s = f.s;
    char text[128];
    std::snprintf(text, sizeof text, "%s  %.0f s", tr(label), double(t));
    const uint32_t color = packColor(r, g, b, f.F);
    drawShadowText(f.draw, f.body, 18 * s, ImVec2(cx + p, y), color, text);
    const float x0 = cx + p, x1 = cx + 300 * s - p;
    f.draw->AddRectFilled(ImVec2(x0, y + 22 * s), ImVec2(x1, y + 25 * s), packColor(0, 0, 0, 0.6f * f.F));
    // The clamp keeps the bar inside its track when the time left exceeds `full`.
    f.draw->AddRectFilled(ImVec2(x0, y + 22 * s), ImVec2(x0 + (x1 - x0) * std::clamp(t / full, 0.0f, 1.0f), y + 25 * s),
                          color);
    y += 32 * s;
}

// A null engine makes the panel silent, so callers need no check of their own.
void playUi(Audio* audio, Sfx sfx, float volume, float jitter) {
    if (audio != nullptr) audio->play(sfx, std::nullopt, volume, jitter, 1.0f);
}

}  // namespace

// Stores borrowed pointers, so the fonts and the engine must outlive this state. A null font is
// acceptable, because drawHealthPanel picks a substitute each frame. The cursor gets the same
// engine.
void HealthPanelState::init(const UiFonts& fonts, Audio* engine) {
    titleFont = fonts.title;
    headingFont = fonts.heading;
    bodyFont = fonts.body;
    smallFont = fonts.small;
    audio = engine;
    cursor.audio = engine;
}

void HealthPanelState::open(World& world) { openHealthPanel(*this, world); }

// Restarts the fade and forgets the last hover and cursor state. openTime is left running on
// purpose of continuity only in effect: the glow, the blinking and the cursor clock carry on from
// the previous opening.
void openHealthPanel(HealthPanelState& state, World& world) {
    state.selectedZone = int(world.injuries.health.worstZone());
    state.fadeTime = 0.0f;
    state.hovered = -1;
    state.cursor.reset();
}

// Handles input and drawing in one pass, so it must run once per ImGui frame while the panel is
// open. Zones come before treatments, which lets a zone clicked this frame already decide which
// cards are usable. Later drawing covers earlier drawing, hence the goo and the cursor at the end.
void drawHealthPanel(HealthPanelState& state, World& world, float dt) {
    const PlayerHealth& health = world.injuries.health;
    const ImGuiIO& io = ImGui::GetIO();
    const float W = io.DisplaySize.x, H = io.DisplaySize.y;
    Frame f;
    // Sizes are designed for 1700 by 900, and the tighter axis decides: 1920 by 1080 gives
    // min(1.129, 1.2) = 1.129.
    f.s = std::min(W / 1700.0f, H / 900.0f);
    const float s = f.s;
    ImFont* current = ImGui::GetFont();
    // Title and body are resolved first because heading falls back to title, and small falls back
    // to body.
    f.title = state.titleFont != nullptr ? state.titleFont : current;
    f.body = state.bodyFont != nullptr ? state.bodyFont : current;
    f.heading = state.headingFont != nullptr ? state.headingFont : f.title;
    f.small = state.smallFont != nullptr ? state.smallFont : f.body;

    // Frame set-up.
    state.openTime += dt;
    state.fadeTime += dt;
    const float T = state.openTime;
    // The argument reaches 1 after 0.2 s. F then drives the opacity, the slide and the height of
    // the black bars together.
    f.F = smoothstep(5.0f * state.fadeTime);
    const float F = f.F;
    const float slide = -30.0f * s * (1.0f - F);
    const float m = 0.045f * H;
    // Share of the remaining distance that hover animations cover this frame: about 0.2 at 60
    // frames per second. The cap at 1 stops a long frame from overshooting the target.
    const float k = std::min(12.0f * dt, 1.0f);
    MenuCursor& cursor = state.cursor;
    // The slots are rebuilt each frame, as the cards are laid out again further down.
    cursor.clearSlots();
    cursor.audio = state.audio;
    cursor.dt = dt;
    cursor.clock = T;
    // The same 0.95 threshold guards registerSlot below, so the cursor gets its slots in the same
    // frame in which it is enabled.
    cursor.enabled = F > 0.95f;

    beginScreenWindow("##salud", W, H);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    f.draw = dl;

    // Background.
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), packColor(0.02f, 0, 0, 0.72f * F));
    const uint32_t dark = packColor(0, 0, 0, 0.6f * F), none = packColor(0, 0, 0, 0);
    // ImGui takes the corners clockwise from the upper left, so the dark side is the left edge and
    // it fades out at mid-screen.
    dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W * 0.5f, H), dark, none, none, dark);
    // The opacity swings between 0.03 and 0.09, one cycle in about 7.9 s, and is scaled by the
    // fade.
    const uint32_t glow = packColor(0.45f, 0, 0, (0.06f + 0.03f * std::sin(0.8f * T)) * F);
    const uint32_t glowNone = packColor(0.45f, 0, 0, 0);
    dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W, H * 0.5f), glow, glow, glowNone, glowNone);
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(W, m * F), packColor(0, 0, 0, 1));
    dl->AddRectFilled(ImVec2(0, H - m * F), ImVec2(W, H), packColor(0, 0, 0, 1));

    // Header.
    const float x = 0.055f * W + slide;
    drawSpacedText(dl, f.title, 76 * s, ImVec2(x, m + 22 * s), packColor(0.95f, 0.2f, 0.14f, F), tr("SALUD"), 4 * s);
    dl->AddRectFilled(ImVec2(x, m + 104 * s), ImVec2(x + 90 * s, m + 108 * s), packColor(1, 0.18f, 0.12f, F));
    {
        char line[256];
        // The rate is per second and is shown per minute: 0.01 reads as 0.6 L/MIN. With no
        // bleeding the whole last field is left out.
        const float bleed = health.bleedRate();
        if (bleed > 0.0f)
            std::snprintf(line, sizeof line, "%s %.0f%%     %s %.2f L     %s %.1f L/MIN", tr("SALUD GENERAL"),
                          double(world.playerHealth()), tr("SANGRE"), double(health.blood), tr("PERDIENDO"),
                          double(bleed * 60.0f));
        else
            std::snprintf(line, sizeof line, "%s %.0f%%     %s %.2f L", tr("SALUD GENERAL"),
                          double(world.playerHealth()), tr("SANGRE"), double(health.blood));
        drawShadowText(dl, f.heading, 24 * s, ImVec2(x, m + 118 * s),
                       bleed > 0.0f ? packColor(1, 0.45f, 0.38f, F) : packColor(0.8f, 0.76f, 0.76f, F), line);
    }

    // Silhouette.
    bool anyHovered = false;
    const float ox = 0.055f * W + 170 * s + slide, oy = m + 175 * s;
    // Pixels per silhouette unit. At 1700 by 900 the free height would allow 589 / 138 = 4.27, so
    // the cap of 3.3 applies.
    const float u = std::min((H - 2 * m - 230 * s) / 138.0f, 3.3f * s);
    for (int i = 0; i < kBodyZones; ++i) {
        const SilhouetteRect r = silhouetteZoneRect(i);
        const ImVec2 a(ox + r.x0 * u, oy + r.y0 * u), b(ox + r.x1 * u, oy + r.y1 * u);
        ImGui::SetCursorScreenPos(a);
        // The zones share one button label, so the pushed index is what gives each its own ImGui
        // id.
        ImGui::PushID(i);
        // ImGui does not accept an invisible button of zero size, hence the minimum of one pixel.
        const bool clicked = ImGui::InvisibleButton("##zona", ImVec2(std::max(b.x - a.x, 1.0f), std::max(b.y - a.y, 1.0f)));
        ImGui::PopID();
        const bool hov = ImGui::IsItemHovered();
        // Choosing a zone takes effect at once, unlike a treatment, which waits for the cursor's
        // press to complete.
        if (clicked) {
            state.selectedZone = i;
            playUi(state.audio, Sfx::ui_click, 0.7f, 0.03f);
        }
        if (hov) {
            anyHovered = true;
            // Comparing with the stored id plays the sound on entering a zone instead of on every
            // frame spent over it.
            if (state.hovered != i) {
                state.hovered = i;
                playUi(state.audio, Sfx::ui_hover, 0.45f, 0.05f);
            }
        }
        // Zones use the slots from 0 and treatments those from 8, so the two groups do not share
        // an animation.
        float& anim = state.hoverAnims[size_t(i)];
        anim += ((hov ? 1.0f : 0.0f) - anim) * k;
        if (anim > 0.01f)
            dl->AddRectFilled(ImVec2(a.x - 3, a.y - 3), ImVec2(b.x + 3, b.y + 3), bytes(255, 51, 30, 0.25f * anim), 6 * s);
    }
    // Drawn after the hover rectangles so that the highlight stays behind the body.
    drawBodySilhouette(dl, ImVec2(ox, oy), u, health, T, state.selectedZone);

    // Zone labels.
    for (int i = 0; i < kBodyZones; ++i) {
        const SilhouetteRect r = silhouetteZoneRect(i);
        const ZoneHealth& z = health.zones[size_t(i)];
        // Height of the leader line in silhouette units: near the top for zones 0 and 1, 12 units
        // above the bottom edge for 2 and 3, and the middle for the rest.
        const float anchor = i == 0 ? r.y0 + 6 : i == 1 ? r.y0 + 4 : i <= 3 ? r.y1 - 12 : (r.y0 + r.y1) * 0.5f;
        const float D = oy + anchor * u;
        const bool left = i == 2 || i == 4;
        const float edge = left ? ox + r.x0 * u : ox + r.x1 * u;
        // The leader lines end at one fixed x per side, not at a distance from each zone, which
        // keeps the labels of a side in a column.
        const float K = left ? ox - 22 * s : ox + 56 * u + 22 * s;
        const bool sel = i == state.selectedZone;
        const uint32_t c = sel ? bytes(127, 204, 255, 0.9f * F) : bytes(255, 255, 255, 0.25f * F);
        dl->AddLine(ImVec2(edge, D), ImVec2(K, D), c, 1.2f * s);
        dl->AddCircleFilled(ImVec2(edge, D), 2.5f * s, c);
        const char* name = tr(zoneName(i));
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%.0f / %.0f", double(z.health), double(z.maxHealth));
        std::string status;
        if (z.health <= 0.0f) status += std::string(tr("INUTILIZADA")) + "  ";
        // An arterial bleed hides the venous one here, while the zone card below lists both. The
        // trailing spaces separate the words when several apply.
        if (z.arterialBleed)
            status += std::string(tr("ARTERIA")) + "  ";
        else if (z.venousBleed > 0.0f)
            status += std::string(tr("SANGRA")) + "  ";
        if (z.fractured) status += z.splinted ? tr("ENTABLILLADA") : tr("FRACTURA");
        float tx = K + 6 * s;
        if (left) {
            // Left-hand labels are measured first: the widest of the three texts sets a shared
            // left edge, so the block ends 6·s short of the leader line.
            const float wide = std::max({textWidth(f.heading, 22 * s, name), textWidth(f.body, 17 * s, numbers),
                                         textWidth(f.body, 17 * s, status.c_str())});
            tx = K - 6 * s - wide;
        }
        drawShadowText(dl, f.heading, 22 * s, ImVec2(tx, D - 18.7f * s),
                       sel ? bytes(153, 216, 255, F) : bytes(229, 221, 216, F), name);
        drawShadowText(dl, f.body, 17 * s, ImVec2(tx, D + 2 * s), zoneHealthColor(z, F), numbers);
        if (!status.empty()) {
            // Lights up for the first 0.25 s of each 0.8 s, for an arterial bleed or a fracture
            // without a splint.
            const bool blink = (z.arterialBleed || (z.fractured && !z.splinted)) && std::fmod(T, 0.8f) < 0.25f;
            drawShadowText(dl, f.body, 17 * s, ImVec2(tx, D + 19 * s), blink ? bytes(255, 191, 178, F) : bytes(255, 81, 61, F),
                           status.c_str());
        }
    }

    // Zone card.
    const float p = 16 * s;
    const float cx = 0.43f * W + slide, cy = m + 175 * s;
    {
        // selectedZone is a public field, so it is clamped before it indexes the zones.
        const int zone = std::clamp(state.selectedZone, 0, kBodyZones - 1);
        const ZoneHealth& z = health.zones[size_t(zone)];
        healthCard(f, cx, cy, 300 * s, 250 * s);
        drawShadowText(dl, f.title, 40 * s, ImVec2(cx + p, cy + 0.6f * p), packColor(0.95f, 0.92f, 0.9f, F),
                       tr(zoneName(zone)));
        const float by = cy + 64 * s;
        dl->AddRectFilled(ImVec2(cx + p, by), ImVec2(cx + 300 * s - p, by + 10 * s), packColor(0, 0, 0, 0.7f * F));
        const float frac = z.maxHealth > 0.0f ? std::clamp(z.health / z.maxHealth, 0.0f, 1.0f) : 0.0f;
        dl->AddRectFilled(ImVec2(cx + p, by), ImVec2(cx + p + (300 * s - 2 * p) * frac, by + 10 * s),
                          zoneHealthColor(z, F));
        char life[96];
        std::snprintf(life, sizeof life, "%s  %.0f / %.0f", tr("VIDA"), double(z.health), double(z.maxHealth));
        drawShadowText(dl, f.heading, 20 * s, ImVec2(cx + p, by + 16 * s), packColor(0.8f, 0.76f, 0.76f, F), life);
        float y = cy + 114 * s;
        // Records whether a condition was listed. "Sana" needs none listed and full health, so a
        // zone that is merely hurt shows no line and relies on its bar.
        bool any = false;
        if (z.health <= 0.0f) {
            healthConditionLine(f, cx, p, y, packColor(0.55f, 0.1f, 0.08f, F), tr("Inutilizada: el botiquín la recupera"));
            any = true;
        }
        if (z.arterialBleed) {
            healthConditionLine(f, cx, p, y, packColor(1, 0.15f, 0.1f, F), tr("Sangrado arterial (torniquete o botiquín)"));
            any = true;
        }
        if (z.venousBleed > 0.0f) {
            healthConditionLine(f, cx, p, y, bytes(242, 196, 61, F), tr("Sangrado leve (venda)"));
            any = true;
        }
        if (z.fractured) {
            if (z.splinted)
                healthConditionLine(f, cx, p, y, packColor(0.6f, 0.6f, 0.58f, F), tr("Fractura entablillada"));
            else
                healthConditionLine(f, cx, p, y, packColor(1, 0.3f, 0.2f, F), tr("Fractura (férula)"));
            any = true;
        }
        if (!any && z.health >= z.maxHealth)
            healthConditionLine(f, cx, p, y, packColor(0.45f, 0.95f, 0.55f, F), tr("Sana"));
    }

    // Effects card.
    {
        const float ey = cy + 268 * s;
        healthCard(f, cx, ey, 300 * s, 150 * s);
        drawShadowText(dl, f.heading, 22 * s, ImVec2(cx + p, ey + 0.6f * p), packColor(1, 0.3f, 0.22f, F), tr("EFECTOS"));
        float y = cy + 312 * s;
        // Each call advances y past its row, so whatever follows, the treatment progress or
        // "Ninguno", lands below the running effects.
        healthTimerRow(f, cx, p, y, "Adrenalina", health.adrenalineTime, 40.0f, 0.55f, 1.0f, 0.65f);
        healthTimerRow(f, cx, p, y, "Morfina", health.morphineTime, 90.0f, 0.55f, 0.85f, 1.0f);
        healthTimerRow(f, cx, p, y, "Bajón de adrenalina", health.crashTime, 20.0f, 1.0f, 0.78f, 0.35f);
        if (health.activeTreatment >= 0) {
            const Treatment& info = treatmentInfo(health.activeTreatment);
            char line[192];
            // A negative treatmentZone means the treatment has no target zone to name.
            if (health.treatmentZone >= 0)
                std::snprintf(line, sizeof line, "%s %s: %s", tr("APLICANDO"), tr(info.name), tr(zoneName(health.treatmentZone)));
            else
                std::snprintf(line, sizeof line, "%s %s", tr("APLICANDO"), tr(info.name));
            drawShadowText(dl, f.heading, 20 * s, ImVec2(cx + p, y), bytes(140, 255, 165, F), line);
            const float x0 = cx + p, x1 = cx + 300 * s - p;
            dl->AddRectFilled(ImVec2(x0, y + 26 * s), ImVec2(x1, y + 32 * s), packColor(0, 0, 0, 0.6f * F));
            // A treatment with no duration shows a full bar rather than dividing by zero.
            const float done = info.seconds > 0.0f ? std::clamp(health.treatmentElapsed / info.seconds, 0.0f, 1.0f) : 1.0f;
            dl->AddRectFilled(ImVec2(x0, y + 26 * s), ImVec2(x0 + (x1 - x0) * done, y + 32 * s),
                              packColor(0.55f, 1, 0.65f, F));
        } else if (!(health.adrenalineTime > 0.0f) && !(health.morphineTime > 0.0f) && !(health.crashTime > 0.0f)) {
            drawShadowText(dl, f.body, 18 * s, ImVec2(cx + p, y), packColor(0.6f, 0.58f, 0.58f, F), tr("Ninguno"));
        }
    }

    // Treatment grid.
    const float gx = std::max(W - 0.055f * W - 514 * s, cx + 330 * s) - slide;
    drawShadowText(dl, f.heading, 26 * s, ImVec2(gx, m + 136 * s), packColor(1, 0.3f, 0.22f, F), tr("BOTIQUÍN"));
    for (int i = 0; i < kTreatments; ++i) {
        const Treatment& info = treatmentInfo(i);
        // Two columns filled row by row: card 3 lands in column 1, row 1, at gx + 264·s and 142·s
        // below the first row.
        const float x0 = gx + float(i % 2) * 264 * s, y0 = m + 175 * s + float(i / 2) * 142 * s;
        const float cw = 250 * s, ch = 128 * s;
        // Checked afresh each frame against the current zone; the result gates the click, the
        // hover animation, the dimming and the action line.
        const int r = health.checkTreatment(i, state.selectedZone);
        ImGui::SetCursorScreenPos(ImVec2(x0, y0));
        ImGui::PushID(100 + i);
        const bool clicked = ImGui::InvisibleButton("##med", ImVec2(cw, ch));
        ImGui::PopID();
        const bool hov = ImGui::IsItemHovered();
        // Called for every card on every frame, because the press finishes on a later frame than
        // the click. A click on an unusable card is passed as false and starts nothing.
        const bool acts = cursor.press(i, clicked && r == TreatmentOk);
        if (hov) {
            anyHovered = true;
            // Treatment ids start at 10 so they cannot be confused with a zone index in the same
            // field.
            if (state.hovered != 10 + i) {
                state.hovered = 10 + i;
                playUi(state.audio, Sfx::ui_hover, 0.45f, 0.05f);
            }
        }
        float& a = state.hoverAnims[size_t(8 + i)];
        a += ((hov && r == TreatmentOk ? 1.0f : 0.0f) - a) * k;
        const float d = r != TreatmentOk ? 0.5f : 1.0f;
        // Only the drawn card moves: up 4·s on hover, and up into place over 20·s while fading in.
        // The button and the cursor slot stay at y0, so the lift cannot pull the card from under
        // the mouse and make the hover flicker.
        const float top = y0 - 4 * s * a + 20 * s * (1.0f - F);
        dl->AddRectFilled(ImVec2(x0 + 5 * s, top + 6 * s), ImVec2(x0 + cw + 5 * s, top + ch + 6 * s), bytes(0, 0, 0, 0.35f * F));
        dl->AddRectFilled(ImVec2(x0, top), ImVec2(x0 + cw, top + ch),
                          bytes(int(std::clamp(0.045f + 0.05f * a, 0.0f, 1.0f) * 255.0f), 5, 5, (0.82f + 0.1f * a) * F));
        if (F > 0.95f) cursor.registerSlot(i, glm::vec2(x0, y0), glm::vec2(x0 + cw, y0 + ch), x0 + cw, false);
        // Keeps long names and descriptions inside the card. It must be matched by the PopClipRect
        // below, or the clip would carry over to the next card.
        dl->PushClipRect(ImVec2(x0, top), ImVec2(x0 + cw, top + ch), true);
        drawShadowText(dl, f.title, 30 * s, ImVec2(x0 + 12 * s + 4 * s * a, top + 7.2f * s), bytes(234, 224, 219, d * F),
                       tr(info.name));
        char stock[32];
        const int left = health.stock[size_t(i)];
        // Negative stock means unlimited. Zero is printed as x0 and turns grey, while unlimited
        // keeps the red of a card in stock.
        if (left < 0)
            std::snprintf(stock, sizeof stock, "INF");
        else
            std::snprintf(stock, sizeof stock, "x%d", left);
        const float sw = textWidth(f.heading, 24 * s, stock);
        drawShadowText(dl, f.heading, 24 * s, ImVec2(x0 + cw - 12 * s - sw, top + 8.4f * s),
                       left != 0 ? bytes(255, 81, 61, F) : bytes(127, 114, 114, F), stock);
        drawShadowText(dl, f.body, 15 * s, ImVec2(x0 + 12 * s, top + 44 * s),
                       bytes(int(std::clamp(0.66f + 0.2f * a, 0.0f, 1.0f) * 255.0f), 158, 158, d * F),
                       tr(info.description), 226 * s);
        const health_panel::ActionLine line = health_panel::actionLine(r, info.needsZone, state.selectedZone);
        // A usable line turns from near white to red as the hover animation goes from 0 to 1:
        // green falls from 0.9 to 0.4 and blue from 0.8 to 0.3.
        const uint32_t lineColor =
            line.usable ? bytes(255, int(std::clamp(0.4f + 0.5f * (1 - a), 0.0f, 1.0f) * 255.0f),
                                int(std::clamp(0.3f + 0.5f * (1 - a), 0.0f, 1.0f) * 255.0f), F)
                        : bytes(127, 119, 119, F);
        drawShadowText(dl, f.heading, 18 * s, ImVec2(x0 + 12 * s + 4 * s * a, top + 102 * s), lineColor, line.text.c_str());
        dl->PopClipRect();
        // The press completes 0.3 s after the click; the treatment must still be usable then.
        if (acts && r == TreatmentOk) world.applyTreatment(i, state.selectedZone);
        // A refused click still gets a quiet sound, since the cursor was told nothing about it.
        if (clicked && r != TreatmentOk) playUi(state.audio, Sfx::ui_hover, 0.3f, 0.0f);
    }

    // End of frame.
    cursor.drawGoo(dl, s);
    // Leaving every zone and card clears the id, so returning to the same one plays the hover
    // sound again.
    if (!anyHovered) state.hovered = -1;
    {
        char right[256];
        // Looked up each frame, so the footer follows the current binding. The string is kept in a
        // local because snprintf reads its c_str.
        const std::string key = bindingName(liveBindings(), Action::Bandage);
        std::snprintf(right, sizeof right, "%s      %s      %s / ESC  %s", tr("CLICK EN UNA ZONA  elegirla"),
                      tr("CLICK EN UNA TARJETA  usarla"), key.c_str(), tr("cerrar"));
        const float fy = H - m / 2 - 8 * s;
        const uint32_t c = packColor(0.55f, 0.52f, 0.52f, 0.9f * F);
        drawShadowText(dl, f.small, 16 * s, ImVec2(W - 0.04f * W - textWidth(f.small, 16 * s, right), fy), c, right);
        drawShadowText(dl, f.small, 16 * s, ImVec2(0.055f * W, fy), c, tr("El tiempo casi se frena mientras te curás"));
    }
    // Comes last so that the pointer lies over everything else, yet before the window that
    // beginScreenWindow opened is closed.
    cursor.drawCursor(s);
    endScreenWindow();
}
