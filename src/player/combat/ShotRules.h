// The numbers of a player's shot that depend on nothing but their inputs: the
// pellet cone, the per-weapon kick constants and the soft knee of the kicks.
#pragma once

#include <algorithm>

// What widens or narrows the cone of one shot.
struct ShotConeInput {
    float spread = 0.0f;          // the row's cone radius
    float horizontalSpeed = 0.0f; // m/s
    bool airborne = false;
    bool minigun = false;
    int burstCount = 0;
    bool prone = false;
    bool laserOn = false;
    float aim = 0.0f;             // aim-down-sights blend
    float scope = 0.0f;           // scope blend
    float spreadMultiplier = 1.0f;  // the accessories'
    float suppression = 0.0f;
};

inline float shotCone(const ShotConeInput& in) {
    const float burst = in.minigun ? 0.0f : 0.035f * float(std::min(in.burstCount, 10));
    const float b = 1.0f + 0.45f * std::min(1.5f, in.horizontalSpeed / 5.0f) + (in.airborne ? 0.9f : 0.0f) + burst;
    const float a = std::clamp(in.aim, 0.0f, 1.0f);
    const float stance = in.prone ? 0.55f : 1.0f;
    const float laser = in.laserOn ? 1.0f - 0.3f * (1.0f - a) : 1.0f;
    return in.spreadMultiplier * stance * ((1.0f - in.scope) * 0.008f * (b - 1.0f) + b * in.spread) * (1.0f - 0.65f * a) *
               laser +
           0.022f * in.suppression;
}

// How a shot kicks the camera and the view model: pitch (w), model push (v),
// shake (u), jolt (t) and roll (o).
struct ShotKick {
    float w, v, u, t, o;
};

inline ShotKick shotKick(int weaponId, float recoil) {
    switch (weaponId) {
        case 0: return {2.4f, 1.35f, 0.17f, 1.4f, 1.4f};
        case 1: return {4.6f, 1.8f, 0.45f, 4.5f, 2.8f};
        case 2: return {1.35f, 1.6f, 0.085f, 0.7f, 0.9f};
        case 3: return {5.2f, 1.8f, 0.5f, 5.0f, 2.2f};
        case 4: return {3.8f, 1.6f, 0.42f, 4.0f, 2.0f};
        case 10: return {5.6f, 1.9f, 0.58f, 5.5f, 3.2f};
        case 11: return {0.55f, 1.3f, 0.045f, 0.35f, 0.45f};
        case 12: return {1.9f, 1.4f, 0.12f, 1.0f, 0.9f};
        case 14: return {2.2f, 1.5f, 0.16f, 1.5f, 1.2f};
        case 17: return {6.5f, 2.0f, 0.68f, 7.0f, 3.2f};
        case 18: return {2.4f, 1.5f, 0.2f, 1.6f, 1.4f};
        case 19: return {4.2f, 1.6f, 0.48f, 5.0f, 2.4f};
        case 23: return {6.5f, 2.0f, 0.8f, 7.5f, 3.4f};
        case 24: return {2.0f, 1.2f, 0.3f, 2.0f, 1.0f};
        default: return {9.0f * recoil + 0.6f, 1.2f, 0.05f, 0.4f, 0.5f};
    }
}

// x below `at`, else at + (x - at) * slope.
inline float softKnee(float x, float at, float slope) { return x < at ? x : at + (x - at) * slope; }

// What one pellet of a person's shot does to the player: nothing for the
// player's squad, else by weapon (pistol, shotgun, anything else).
inline float npcShotDamage(int weaponId, bool squadShot) {
    if (squadShot) return 0.0f;
    return weaponId == 0 ? 6.0f : weaponId == 1 ? 3.5f : 7.0f;
}
