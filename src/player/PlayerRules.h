// Pure rules of the player's moves and action keys that need no World: the
// slide's speed curve, the trigger's decision, the minigun's spin, the
// low-ammunition warning, which weapons take a laser, the grenade's cook ticks,
// and two small maths helpers. The World's feature files call them; the tests
// pin them with rows of their own.
#pragma once

#include <glm/glm.hpp>

#include "destruction/ObjectDamage.h"  // transformPoint, the affine transform of a point
#include "world/WorldRules.h"

// An angle brought into -pi..pi by whole turns (pi as 3.1415927).
float wrapAngle(float a);

// ---------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------
constexpr float kSlideLength = 0.95f;  // s at most
// A slide's start speed from the horizontal speed at the crouch press.
float slideStartSpeed(float speed, bool dashing);
// The slide's horizontal speed at `elapsed` s for a start speed: it starts
// 1.2 m/s above it and falls on a (1 - e)^1.3 curve.
float slideSpeedAt(float slideSpeed, float elapsed);
// The move speed of a stance (m/s) before the health factor.
float stanceSpeed(bool dashing, bool sprinting, bool prone, bool crouching);

// ---------------------------------------------------------------------------
// Trigger
// ---------------------------------------------------------------------------
constexpr int kMinigunId = 11;
constexpr int kFistsId = 22;

// What the trigger reads of the frame, besides the row.
struct TriggerState {
    bool fireHeld = false;
    bool firePressed = false;
    bool autoFire = false;      // the self-tests' automatic fire
    bool drivingTank = false;
    float sprintBlend = 0.0f;
    bool weaponBlocked = false;  // the wall tuck pulled the weapon back
    bool usingTurret = false;
};
// The trigger is wanted (held, or the self-tests' automatic fire on foot).
bool triggerWanted(const TriggerState& state);
// Whether the trigger shoots this frame with weapon `id` of that row, before the
// minigun's spin, the grab, the cooldown and the magazine are asked: held for an
// automatic row, pressed otherwise; never while sprinting or blocked (guns),
// for the fists, the spear, spray, lasso and sling, or while manning a turret.
bool triggerShoots(int id, const WeaponRowInfo& row, const TriggerState& state);

constexpr float kMinigunReady = 0.98f;
// The minigun's spin after a frame of h s: up 1.7 a second while spinning, down
// 0.7 a second otherwise, kept in 0..1. It fires from 0.98 on.
float minigunSpinStep(float spin, bool spinning, float h);

// Cartridges at or below which a shot warns that the magazine runs low;
// -1 for a row that never warns (magazines under 6, projectile rows, the
// flamethrower and freezer designs, melee).
int lowAmmoThreshold(const WeaponRowInfo& row);
// The warning click's volume with `left` cartridges: louder as it empties.
float lowAmmoClickVolume(int left, int threshold);

// The laser key works with the fists and with guns that take a laser; never the sling.
bool weaponTakesLaser(int id, const WeaponRowInfo& row);

// ---------------------------------------------------------------------------
// Hand grenades
// ---------------------------------------------------------------------------
constexpr float kCookLimit = 2.2f;  // s of cooking before it goes off in the hand
// The next tick interval of a cooking grenade: faster as it cooks.
inline float cookTickInterval(float cookTime) { return glm::max(0.12f, 0.5f - 0.18f * cookTime); }
