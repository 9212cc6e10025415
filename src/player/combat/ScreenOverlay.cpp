/*
 * Turns one frame's player state into tinted rectangles and keeps nothing between calls. The list
 * runs back to front: crosshair and reload bar go in first, so the white-out, damage frame and
 * death veil added later tint them too. The bullet camera and staged pictures get an empty list.
 */
#include "player/combat/ScreenOverlay.h"

#include <algorithm>

std::vector<OverlayRect> screenOverlayRects(const OverlayInput& in, int width, int height) {
    std::vector<OverlayRect> rects;
    if (in.bulletCamera || in.staged) return rects;
    const float W = float(width), H = float(height);
    const float cx = 0.5f * W, cy = 0.5f * H;
    const float aim = std::clamp(in.aimAmount, 0.0f, 1.0f);
    const bool firstPerson = in.thirdPersonBlend < 0.5f;
    const auto add = [&](float x, float y, float w, float h, const glm::vec4& c) { rects.push_back({x, y, w, h, c}); };

    // The crosshair fades out as the sight comes up (gone at 40 % aim).
    glm::vec4 colour = in.grabbing ? glm::vec4(0.3f, 0.9f, 1.0f, 0.95f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.85f);
    // At 20 % aim half the alpha is left, 0.85 becoming 0.425; in third person aiming doesn't fade
    // it.
    if (firstPerson) colour.a *= std::clamp(1.0f - 2.5f * aim, 0.0f, 1.0f);
    if (in.scopeBlend < 0.5f && colour.a > 0.01f && !in.flyingPlane) {
        const float s = H / 900.0f;
        // At 1080 px height s is 1.2, so a spread of 5 opens a 6 px gap; the thickness never drops
        // below 2 px.
        const float g = s * in.crosshairSpread, a = 9.0f * s, t = 2.0f * std::max(s, 1.0f);
        add(cx - g - a, cy - 0.5f * t, a, t, colour);
        add(cx + g, cy - 0.5f * t, a, t, colour);
        add(cx - 0.5f * t, cy - g - a, t, a, colour);
        add(cx - 0.5f * t, cy + g, t, a, colour);
        add(cx - 0.5f * t, cy - 0.5f * t, t, t, glm::vec4(glm::vec3(colour), 0.8f * colour.a));
    }

    // The reload bar stays while aiming, pushed down. A reload time of 0 (melee
    // rows and tools) counts as 0.05 s, so the bar shows full.
    if (in.reloading) {
        // Shell by shell, 3 of 8 rounds fill 0.375 of the bar; a magazine size of 0 shows full
        // instead of dividing by zero.
        const float p = in.shellByShell ? (in.magazineSize > 0 ? std::clamp(float(in.magazine) / float(in.magazineSize), 0.0f, 1.0f) : 1.0f)
                                        : std::clamp(in.reloadTime / std::max(in.reloadDuration, 0.05f), 0.0f, 1.0f);
        const float d = firstPerson ? aim * 0.24f * H : 0.0f;
        add(cx - 40.0f, cy + 30.0f + d, 80.0f, 4.0f, glm::vec4(0.0f, 0.0f, 0.0f, 0.5f));
        add(cx - 40.0f, cy + 30.0f + d, 80.0f * p, 4.0f, glm::vec4(1.0f, 0.85f, 0.3f, 0.9f));
    }

    if (in.flashBlind > 0.0f) add(0.0f, 0.0f, W, H, glm::vec4(1.0f, 1.0f, 0.97f, std::min(in.flashBlind / 1.5f, 1.0f)));
    if (in.slowMotion) {
        const glm::vec4 orange(1.0f, 0.6f, 0.1f, 0.35f);
        add(0.0f, 0.0f, W, 6.0f, orange);
        add(0.0f, H - 6.0f, W, 6.0f, orange);
    }
    // With post-processing on, its own hurt effect shows the damage instead.
    if (in.damageFlash > 0.0f && !in.postFx) {
        const glm::vec4 red(0.8f, 0.0f, 0.0f, 0.3f * in.damageFlash);
        add(0.0f, 0.0f, W, 45.0f, red);
        add(0.0f, H - 45.0f, W, 45.0f, red);
        // The side strips fit between the top and bottom ones, since overlapping translucent
        // corners would show a stronger red.
        add(0.0f, 45.0f, 45.0f, H - 90.0f, red);
        add(W - 45.0f, 45.0f, 45.0f, H - 90.0f, red);
    }
    if (in.dead) add(0.0f, 0.0f, W, H, glm::vec4(0.35f, 0.0f, 0.0f, 0.45f));
    return rects;
}
