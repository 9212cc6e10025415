// The player's pure rules (see PlayerRules.h).
#include "player/PlayerRules.h"

#include <algorithm>
#include <cmath>

float wrapAngle(float a) {
    constexpr float kPi = 3.1415927f;
    constexpr float kTurn = 6.2831855f;
    // Infinity would keep the loops below running forever, and NaN would skip both and be
    // returned.
    if (!std::isfinite(a)) return 0.0f;
    while (a > kPi) a -= kTurn;
    while (a < -kPi) a += kTurn;
    return a;
}

float slideStartSpeed(float speed, bool dashing) { return std::max(8.5f, speed) + (dashing ? 3.0f : 2.2f); }

float slideSpeedAt(float slideSpeed, float elapsed) {
    const float e = std::clamp(elapsed / kSlideLength, 0.0f, 1.0f);
    // Falls from slideSpeed + 1.2 to a floor of 1.2: a slide speed of 10.7 gives about 5.5 halfway
    // through.
    return std::pow(1.0f - e, 1.3f) * slideSpeed + 1.2f;
}

// The order is the priority: dashing beats every other stance, and prone beats crouching.
float stanceSpeed(bool dashing, bool sprinting, bool prone, bool crouching) {
    if (dashing) return 10.8f;
    if (sprinting) return 8.5f;
    if (prone) return 1.3f;
    if (crouching) return 2.7f;
    return 5.0f;
}

bool triggerWanted(const TriggerState& state) { return state.fireHeld || (state.autoFire && !state.drivingTank); }

bool triggerShoots(int id, const WeaponRowInfo& row, const TriggerState& state) {
    // A non-automatic weapon needs a fresh press, so neither holding fire nor autoFire repeats it.
    bool shoot = row.automatic ? triggerWanted(state) : state.firePressed;
    if (!row.melee && (state.sprintBlend > 0.35f || state.weaponBlocked)) shoot = false;
    if (id == kFistsId || (id >= 25 && id <= 28) || state.usingTurret) shoot = false;
    return shoot;
}

float minigunSpinStep(float spin, bool spinning, float h) {
    // Full spin takes about 0.6 s, running down about 1.4 s.
    return std::clamp(spin + (spinning ? 1.7f * h : -0.7f * h), 0.0f, 1.0f);
}

int lowAmmoThreshold(const WeaponRowInfo& row) {
    // pullTrigger clicks only for a threshold above zero, so -1 means no warning.
    if (row.melee || row.projectile || row.kind == 5 || row.kind == 20 || row.magSize < 6) return -1;
    // Integer division: a magazine of 30 warns from 7 rounds, one of 6 from 2.
    return std::max(2, row.magSize / 4);
}

float lowAmmoClickVolume(int left, int threshold) {
    if (threshold <= 0) return 0.0f;
    return 0.25f + 0.25f * (1.0f - float(left) / float(threshold));
}

bool weaponTakesLaser(int id, const WeaponRowInfo& row) {
    if (id == 28) return false;
    if (id == kFistsId) return true;
    if (row.melee) return false;
    return id != 11 && id != 13 && id != 15 && id != 16 && id != 26 && id != 27;
}
