// View feel and screen feedback: the per-frame rules that make the first-person
// view more than a bare mouse look. Raising the weapon, the scope, recoil, hits
// and blasts move and shake the view; blood that flies at the camera stays on
// the lens for a few seconds; the hit marker fades. Shots, hits and blasts raise
// these values elsewhere; here they are integrated and let fall. The camera
// and the render walk read the results, the HUD draws the lens blood and marker.
//
// The springs are integrated in sub-steps of at most 1/240 s, so their stiff
// settings stay stable at any frame rate (the frame step is already <= 0.1 s).
#include <algorithm>
#include <cmath>

#include "player/LimbTools.h"
#include "voxel/FxRandom.h"
#include "world/World.h"

namespace {

constexpr float kLookRadiansPerUnit = 0.0022f;
constexpr float kPitchLimit = 1.5f;
constexpr size_t kMaxLensDrops = 60;
constexpr int kMaxDropsPerSplash = 10;
constexpr int kAimSpeedChannel = 4;

// Weapons that never raise to the eye: minigun, grenade launcher, flamethrower,
// tools and throwables.
constexpr int kNoAimRaise[] = {11, 13, 15, 16, 21, 22, 25, 26, 27, 28};

bool raisesToEye(int weaponId) {
    return std::find(std::begin(kNoAimRaise), std::end(kNoAimRaise), weaponId) == std::end(kNoAimRaise);
}

}  // namespace

// ---------------------------------------------------------------------------
// Scope blend and aim-raise spring
// ---------------------------------------------------------------------------
void World::updateScopeAndAimSpring(float h, const PlayerInput& input) {
    const bool alive = !player.dead;
    const bool grabbing = weapons.grab.bodyId != kInvalidBodyId || weapons.grab.person;
    const bool common = input.aimHeld && !drivenTank && alive && !grabbing;

    const bool scoped = aimsThroughScope() && common && !weapons.reloading;
    weapons.scopeBlend += ((scoped ? 1.0f : 0.0f) - weapons.scopeBlend) * std::min(1.0f, 12.0f * h);

    const float m = attachmentMultiplier(kAimSpeedChannel);
    const bool raise = common && !weaponRow(weapons.weaponId).melee && raisesToEye(weapons.weaponId) &&
                       !aimsThroughScope() && !player.humanShield && !moves.sliding() && weapons.kickTime < 0.0f;
    const float target = raise ? 1.0f : 0.0f;
    const float k = (raise ? 210.0f : 170.0f) * m * m;
    const float c = (raise ? 24.0f : 22.0f) * m;
    springStep(view.aimAmount, view.aimAmountVelocity, target, k, c, h);
    view.aimAmount = std::clamp(view.aimAmount, -0.08f, 1.08f);
}

// ---------------------------------------------------------------------------
// Recoil recovery and mouse look
// ---------------------------------------------------------------------------
void World::updateRecoilAndMouseLook(float h, const PlayerInput& input) {
    view.sinceShot += h;
    if (view.sinceShot > 0.12f && view.recoilDebt > 0.0f) {
        const float r = std::min(view.recoilDebt, 7.0f * view.recoilDebt * h + 0.02f * h);
        player.pitch = std::max(-kPitchLimit, player.pitch - 0.7f * r);
        view.recoilDebt -= r;
    }
    // Pulling the view down by hand pays the debt off.
    if (std::fabs(input.lookDy) > 3.0f) view.recoilDebt *= 0.8f;

    const float aim = std::clamp(view.aimAmount, 0.0f, 1.0f);
    const float s = (1.0f - 0.28f * aim) * (1.0f - 0.7f * weapons.scopeBlend) * options.mouseSensitivity * kLookRadiansPerUnit;
    player.yaw -= s * input.lookDx;
    player.pitch = std::clamp(player.pitch - s * input.lookDy, -kPitchLimit, kPitchLimit);
}

// ---------------------------------------------------------------------------
// Camera shake, view kicks, field-of-view punch and the self-tests' peaks
// ---------------------------------------------------------------------------
namespace {

struct ShakeWave {
    float f, p, g, u;
};

float wave(const ShakeWave& w, float t) { return 0.4f * std::sin(1.37f * w.f * t + w.p) + 0.6f * std::sin(w.g * t + w.u); }

constexpr ShakeWave kShakeX{31, 0.63f, 23, 0.3f};
constexpr ShakeWave kShakeY{27, 3.57f, 19, 1.7f};
constexpr ShakeWave kShakeZ{17, 8.61f, 29, 4.1f};
constexpr ShakeWave kShakePitch{33, 4.62f, 21, 2.2f};
constexpr ShakeWave kShakeYaw{15, 11.13f, 25, 5.3f};
constexpr ShakeWave kShakeRoll{29, 1.89f, 17, 0.9f};

}  // namespace

void World::updateViewSprings(float h) {
    // Shake fades slower while the gun keeps firing.
    view.cameraShake = std::max(0.0f, view.cameraShake - (view.sinceShot < 0.15f ? 0.55f : 1.4f) * h);
    const float q = view.cameraShake * view.cameraShake;
    const float t = time.clock;
    view.shakeOffset = 0.07f * q * glm::vec3(wave(kShakeX, t), wave(kShakeY, t), wave(kShakeZ, t));
    view.shakePitch = 0.035f * q * wave(kShakePitch, t);
    view.shakeYaw = 0.035f * q * wave(kShakeYaw, t);
    view.shakeRoll = 0.06f * q * wave(kShakeRoll, t);

    springStep(view.kickPitch, view.kickPitchVelocity, 0.0f, 220.0f, 22.0f, h);
    springStep(view.kickYaw, view.kickYawVelocity, 0.0f, 220.0f, 22.0f, h);
    springStep(view.rollKick, view.rollKickVelocity, 0.0f, 260.0f, 20.0f, h);
    view.fovKick *= std::exp(-9.0f * h);

    selfTest.peakKick = std::max(selfTest.peakKick, glm::length(glm::vec2(view.kickPitch, view.kickYaw)));
    selfTest.peakShake = std::max(selfTest.peakShake, view.cameraShake);
    selfTest.peakPunch = std::max(selfTest.peakPunch, view.fovKick);
}

// ---------------------------------------------------------------------------
// Lens blood
// ---------------------------------------------------------------------------
void World::updateParticleCamera() {
    setParticleCamera(leanEyePosition(), viewDirection());
    float a = takeScreenBlood();
    if (robotMode) a *= 0.35f;
    if (a > 0.5f && !scenario.menuScene && !view.bulletCam.active) splatterLens(a);
}

void World::splatterLens(float amount) {
    // Capped before the conversion: a huge or broken amount must not overflow.
    if (!(amount > 0.0f)) return;
    // Looks only, and the blood that reached the eye came from spray particles.
    const auto draw = [] { return rngFloat(fxRng()); };
    int n = int(std::min(std::floor(0.22f * amount), float(kMaxDropsPerSplash)));
    if (draw() < 0.3f * amount) n += 1;
    n = std::min(n, kMaxDropsPerSplash);
    for (int i = 0; i < n && view.lensBlood.size() < kMaxLensDrops; ++i) {
        LensBloodDrop drop;
        drop.y = 0.05f + 0.8f * draw();
        drop.x = 0.03f + 0.94f * draw();
        // Nothing lands in the middle of the view, where the player aims.
        if (std::fabs(drop.x - 0.5f) < 0.2f && std::fabs(drop.y - 0.5f) < 0.2f) drop.x += drop.x < 0.5f ? -0.25f : 0.25f;
        const float big = draw() < 0.15f ? 2.2f : 1.0f;
        drop.size = (0.006f + 0.024f * draw()) * big;
        drop.life = 2.5f + 2.5f * draw();
        drop.runRate = draw() < 0.6f ? 0.01f + 0.04f * draw() : 0.0f;
        view.lensBlood.push_back(drop);
    }
}

// Drops run down and dry; the hit marker fades (a kill marker lasts longer).
void World::updateScreenBloodAndMarkers(float h) {
    std::vector<LensBloodDrop>& drops = view.lensBlood;
    for (size_t i = 0; i < drops.size();) {
        LensBloodDrop& d = drops[i];
        d.age += h;
        d.run = std::min(0.25f, d.run + (1.0f - d.age / d.life) * h * d.runRate);
        if (d.age < d.life) {
            ++i;
            continue;
        }
        d = drops.back();
        drops.pop_back();
    }
    view.playerHitCooldown -= h;
    view.hitPunch = std::max(0.0f, view.hitPunch - 3.5f * h);
    updateStyleMeterDecay(h);
    view.hitMarker = std::max(0.0f, view.hitMarker - (view.hitMarkerKill ? 2.2f : 4.0f) * h);
    if (view.hitMarker <= 0.0f) view.hitMarkerKill = false;
}
