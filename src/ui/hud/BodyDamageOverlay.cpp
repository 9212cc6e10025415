// See BodyDamageOverlay.h.
#include "ui/hud/BodyDamageOverlay.h"

#include <algorithm>

#include "app/localization.h"
#include "app/ui_setup.h"
#include "imgui.h"
#include "player/PlayerHealth.h"
#include "render/Renderer.h"
#include "world/World.h"

namespace {

// Layout in HUD units (pixels at 900 px height). The body status panel spans
// x 24 .. 130 and rises 308 units from the bottom edge; the column starts just
// right of it, level with its top.
constexpr float kBodyDamageLeft = 140.0f;
constexpr float kBodyDamageTop = 308.0f;  // from the bottom edge
constexpr float kBodyDamageWidth = 168.0f;
constexpr float kBodyDamagePlate = 30.0f;
constexpr float kBodyDamageGap = 4.0f;
constexpr float kBodyDamageInset = 10.0f;

glm::vec4 rgba(int r, int g, int b, float a) { return glm::vec4(float(r), float(g), float(b), 255.0f * a) / 255.0f; }

// The silhouette's fill colours, so a plate reads like its zone in the figure.
glm::vec4 bodyDamageFill(float fraction) {
    if (fraction > 0.7f) return rgba(215, 222, 228, 0.8f);
    if (fraction > 0.35f) return rgba(240, 196, 60, 0.86f);
    if (fraction > 0.0f) return rgba(232, 58, 40, 0.9f);
    return rgba(35, 30, 30, 0.9f);
}

float zoneFraction(const ZoneHealth& z) {
    return z.maxHealth > 0.0f ? std::clamp(z.health / z.maxHealth, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

bool zoneShowsDamage(const PlayerHealth& health, int zone) {
    if (zone < 0 || zone >= kBodyZones) return false;
    const ZoneHealth& z = health.zones[size_t(zone)];
    return z.health < z.maxHealth || z.venousBleed > 0.0f || z.arterialBleed || z.fractured;
}

const char* zoneDamageCondition(const PlayerHealth& health, int zone) {
    if (zone < 0 || zone >= kBodyZones) return nullptr;
    const ZoneHealth& z = health.zones[size_t(zone)];
    if (z.health <= 0.0f) return "INUTILIZADA";
    if (z.arterialBleed) return "ARTERIA";
    if (z.fractured && !z.splinted) return "FRACTURA";
    if (z.venousBleed > 0.0f) return "SANGRA";
    if (z.fractured) return "ENTABLILLADA";
    return nullptr;
}

BodyDamageLayout bodyDamageLayout(const PlayerHealth& health, int width, int height) {
    BodyDamageLayout out;
    if (width <= 0 || height <= 0) return out;
    const float s = float(height) / 900.0f;
    const float x = kBodyDamageLeft * s, w = kBodyDamageWidth * s, inset = kBodyDamageInset * s;
    float y = float(height) - kBodyDamageTop * s;
    for (int zone = 0; zone < kBodyZones; ++zone) {
        if (!zoneShowsDamage(health, zone)) continue;
        const ZoneHealth& z = health.zones[size_t(zone)];
        const float fraction = zoneFraction(z);
        const glm::vec4 fill = bodyDamageFill(fraction);
        out.zones.push_back(zone);
        const auto rect = [&](float rx, float ry, float rw, float rh, const glm::vec4& c) {
            out.rects.push_back({rx, ry, rw, rh, c});
        };
        // The plate in the HUD panels' colours, a strip in the zone's fill, and a
        // red wash that fades with the zone's hit flash.
        rect(x + 4.0f * s, y + 5.0f * s, w, kBodyDamagePlate * s, glm::vec4(0.0f, 0.0f, 0.0f, 0.3f));
        rect(x, y, w, kBodyDamagePlate * s, glm::vec4(0.045f, 0.02f, 0.02f, 0.78f));
        if (z.hitFlash > 0.0f)
            rect(x, y, w, kBodyDamagePlate * s, glm::vec4(0.75f, 0.06f, 0.04f, 0.45f * std::min(z.hitFlash, 1.0f)));
        rect(x, y, 3.0f * s, kBodyDamagePlate * s, fill);
        const float barY = y + 21.0f * s, barW = w - 2.0f * inset;
        rect(x + inset, barY, barW, 4.0f * s, glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));
        if (fraction > 0.0f) rect(x + inset, barY, barW * fraction, 4.0f * s, fill);

        out.labels.push_back({zoneName(zone), x + inset, y + 3.0f * s, 14.0f * s, rgba(229, 221, 216, 1.0f)});
        if (const char* condition = zoneDamageCondition(health, zone)) {
            const bool mild = z.health > 0.0f && !z.arterialBleed && (!z.fractured || z.splinted);
            const glm::vec4 colour = !mild                 ? rgba(255, 81, 61, 1.0f)
                                     : z.venousBleed > 0.0f ? rgba(242, 196, 61, 1.0f)
                                                            : rgba(153, 153, 143, 1.0f);
            BodyDamageLabel label{condition, x + w - inset, y + 4.0f * s, 12.0f * s, colour};
            label.alignRight = true;
            out.labels.push_back(label);
        }
        y += (kBodyDamagePlate + kBodyDamageGap) * s;
    }
    return out;
}

// Only while the body status panel itself would show: the realistic model on
// foot or in a vehicle, alive, in a run that is not over, outside the menu scene.
void World::drawBodyDamage(Renderer& renderer, int width, int height) {
    if (!healthModelActive() || player.dead || scenario.menuScene || isGameOver()) return;
    const BodyDamageLayout layout = bodyDamageLayout(injuries.health, width, height);
    if (layout.zones.empty()) return;
    renderer.begin2D(width, height);
    for (const OverlayRect& r : layout.rects) renderer.addRect2D(r.x, r.y, r.w, r.h, r.colour);
    renderer.flush2D();
    if (ImGui::GetCurrentContext() == nullptr) return;
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    ImFont* font = uiFonts().body ? uiFonts().body : ImGui::GetFont();
    for (const BodyDamageLabel& label : layout.labels) {
        const char* text = tr(label.text);
        float x = label.x;
        if (label.alignRight) x -= font->CalcTextSizeA(label.size, 1e9f, 0.0f, text).x;
        const ImU32 colour = ImGui::ColorConvertFloat4ToU32(ImVec4(label.colour.r, label.colour.g, label.colour.b, label.colour.a));
        draw->AddText(font, label.size, ImVec2(x + 1.0f, label.y + 1.0f), IM_COL32(0, 0, 0, 170), text);
        draw->AddText(font, label.size, ImVec2(x, label.y), colour, text);
    }
}
