// Screen grade: once per displayed frame, after the render walk, the shell asks
// the World for the look the post-processing stage grades the frame with:
// exposure, contrast, saturation, tint, vignette, the red edge of injury, the
// low-health pulse, grain and night vision. It comes from the time of day and
// the weather, the player's health, gas, near misses, the bullet camera, night
// vision, the drone mission, being under water and the sea monster's attack.
// The menu scene has a fixed look. Each step changes what the earlier ones set.
#include <algorithm>
#include <cmath>

#include "world/World.h"

namespace {

float smoothstep01(float x) { return x * x * (3.0f - 2.0f * x); }

glm::vec3 mix(const glm::vec3& a, const glm::vec3& b, float t) { return a * (1.0f - t) + b * t; }

}  // namespace

FrameView& World::frameView(FrameView& v) const {
    v = FrameView{};
    v.time = time.clock;
    v.proj = renderWalk.projection;

    if (scenario.menuScene) {
        v.tint = glm::vec3(1.08f, 0.94f, 0.9f);
        v.saturation = 1.08f;
        v.contrast = 1.1f;
        v.vignette = 0.45f;
        return v;
    }
    const bool alive = !player.dead;

    // Time of day and weather: warm at the golden hour, cool and dim at night,
    // grey and flat in the rain.
    const Environment& env = scenario.environment;
    const float n = 1.0f - daylight();
    const float sun = sunDirection().y;
    const float golden = std::exp(-std::pow((sun - 0.04f) / 0.26f, 2.0f)) * (1.0f - env.clouds);
    const float gloom = std::clamp(0.4f * env.rain + env.storm, 0.0f, 1.0f);
    const float f = 0.8f * gloom, k = 0.7f * golden, m = 0.6f * n;
    v.tint.r = ((0.93f * f + 1.0f - f) * (1.0f - k) + 1.08f * k) * (1.0f - m) + 0.9f * m;
    v.tint.g = ((0.97f * f + 1.0f - f) * (1.0f - k) + k) * (1.0f - m) + 0.96f * m;
    v.tint.b = ((1.08f * f + 1.0f - f) * (1.0f - k) + 0.88f * k) * (1.0f - m) + 1.12f * m;
    v.saturation = 1.06f - 0.22f * gloom - 0.18f * n + 0.1f * golden;
    v.contrast = 1.05f + 0.06f * gloom + 0.06f * n;
    v.vignette = 0.28f + 0.12f * n + 0.08f * gloom;

    // Injury.
    v.hurt = std::clamp(player.damageFlash, 0.0f, 1.0f);
    v.lowHealth = player.dead ? 1.0f : std::clamp((45.0f - player.hudHealth) / 45.0f, 0.0f, 1.0f);

    // Blood loss and head trauma of the zone damage model.
    if (options.realisticDamage && !robotMode && !god.godMode && alive) {
        const float b = std::clamp((5.0f - playerBloodVolume()) / 3.0f, 0.0f, 1.0f);
        const float t = headTrauma();
        v.saturation *= 1.0f - 0.55f * b;
        v.vignette += 0.45f * b + 0.25f * t;
        v.lowHealth = std::max(v.lowHealth, 0.7f * t);
    }

    // Gas.
    const float gas = std::min(gasExposure(), 1.0f);
    if (gas > 0.0f) {
        v.tint = mix(v.tint, glm::vec3(0.75f, 1.05f, 0.55f), 0.6f * gas);
        v.vignette += 0.5f * gas;
        v.hurt = std::max(v.hurt, 0.35f * gas);
    }

    // Bullet camera.
    if (view.bulletCam.active) {
        v.contrast *= 1.12f;
        v.vignette += 0.55f;
        v.saturation *= view.bulletCam.orbiting ? 0.75f : 0.45f;
        v.tint.r *= 1.05f;
        v.tint.b *= 0.92f;
    }

    // Bullets passing close.
    const float u = player.suppression;
    if (u > 0.0f && alive) {
        v.vignette += 0.5f * u;
        v.saturation *= 1.0f - 0.35f * u;
        v.contrast *= 1.0f + 0.06f * u;
    }

    // The punch of a hit on a person.
    const float p = view.hitPunch;
    if (p > 0.0f) {
        v.contrast *= 1.0f + 0.12f * p;
        v.saturation *= 1.0f + 0.15f * p;
        v.vignette += 0.12f * p;
    }

    if (player.nightVisionBlend > 0.01f) {
        v.nightVision = player.nightVisionBlend;
        v.exposure *= 3.2f;
    }

    // The drone's camera: black and white until the strike phase.
    if (isDroneMissionActive()) {
        v.grain = 0.07f;
        v.nightVision = 0.0f;
        v.hurt = 0.0f;
        v.lowHealth = 0.0f;
        v.tint = glm::vec3(1.0f);
        v.vignette = 0.45f;
        if (droneMissionPhase() < 2) {
            v.contrast = 1.18f;
            v.saturation = 0.0f;
            v.exposure = 1.0f;
        } else {
            v.contrast *= 1.08f;
            v.saturation *= 0.55f;
        }
    }

    // Under water, reddened by the blood in it.
    if (eyeUnderwater()) {
        const float b = std::clamp(1.3f * waterBloodAt(eyePosition()), 0.0f, 1.0f);
        v.tint = mix(glm::vec3(0.55f, 0.9f, 0.95f), glm::vec3(1.0f, 0.28f, 0.22f), b);
        v.saturation *= 0.75f;
        v.vignette += 0.4f;
        v.exposure *= 0.85f;
    }

    // The sea monster's bite fades the picture to black.
    float attackTimer = 0.0f;
    if (seaMonsterAttack(attackTimer) && !scenario.fixedCamera) {
        if (attackTimer >= 0.0f) {
            v.exposure *= 1.0f - smoothstep01(std::clamp((attackTimer - 0.05f) / 0.27f, 0.0f, 1.0f));
        } else if (player.dead) {
            v.exposure = 0.0f;
        }
    }
    return v;
}
