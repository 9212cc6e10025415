// The rules of the player's bare hands, the human shield and the machete that
// need no World: the punch clock over input frames, the punch reach curve, the
// guard's answer to a blow, the smash curve, the machete's sweep angle, its tug
// schedule and what a blade does to what it meets. The World's feature files
// (weapons/world_fists_shield.cpp, weapons/world_machete.cpp) act on them.
#pragma once
#include <cstdint>

// ---------------------------------------------------------------------------
// Fists
// ---------------------------------------------------------------------------
constexpr float kJabLength = 0.26f;        // s, a light jab
constexpr float kHeavyPunchLength = 0.44f; // s, a heavy punch
constexpr float kPunchHitFraction = 0.32f; // the blow lands at this share of the swing
constexpr float kTapLimit = 0.16f;         // s: a shorter press is a jab
constexpr float kFullCharge = 0.55f;       // s: the heavy punch throws itself
constexpr float kParryWindow = 0.3f;       // s after raising the guard

// The punch clock of the fists (the guard is the World's).
struct PunchClock {
    float punchTime = -1.0f;   // s into the current punch; -1 none
    float chargeTime = 0.0f;   // s that fire has been held while no punch ran
    float strength = 0.0f;     // the heavy punch's strength 0..1 (0 for a jab)
    int hand = 0;              // the jab's hand: 0 left, 1 right
    bool heavy = false;
    bool hitDone = false;
    bool queued = false;       // fire was pressed during the punch
};

// What one frame of the clock asks the World to do.
struct PunchEvents {
    bool started = false;   // a punch started this frame (heavy, strength and hand are in the clock)
    bool resolve = false;   // the running punch reached its hit moment
};

float punchLength(bool heavy);
// The strength of a heavy punch released after `charge` seconds (0.3 at the tap
// limit, 1 at full charge).
float chargeStrength(float charge);
// Starts a punch: a jab alternates hands (the right one while a person is held),
// a heavy punch keeps its strength and uses the right hand.
void startPunchClock(PunchClock& clock, bool heavy, float strength, bool shieldHeld);
// One frame of the clock with the fire button's state; the guard and the
// "fists active" test are the caller's.
PunchEvents stepPunchClock(PunchClock& clock, float dt, bool fireHeld, bool firePressed, bool shieldHeld);
// How far the fist is out, 0..1: a fast rise to full reach at the hit moment,
// then a smooth return.
float punchExtension(const PunchClock& clock);

// The guard's answer to a blow.
enum class GuardAnswer { None, Parry, Block };
// `frontDot` is dot(-attack direction, horizontal view direction).
GuardAnswer guardAnswer(bool guardUp, float blockTime, float frontDot, bool playerAlive);

// ---------------------------------------------------------------------------
// Human shield
// ---------------------------------------------------------------------------
constexpr float kSmashLength = 0.42f;   // s
constexpr float kSmashImpact = 0.21f;   // s
constexpr float kShieldHoldFire = 3.5f; // s the held person's team holds its fire
// The smash's weight at `t` seconds: 0, rising to 1 at the impact, back to 0.
float smashWeight(float t);

// ---------------------------------------------------------------------------
// Machete
// ---------------------------------------------------------------------------
constexpr float kMacheteSwing = 0.36f;
constexpr float kMacheteStartAngle = -0.3f;
constexpr float kMacheteEndAngle = 2.75f;
constexpr float kMacheteRaySpacing = 0.07f;
constexpr float kMacheteWalkAway = 2.55f;

// The blade's angle at swing time `t` (fast start, slow end, the arc reached at
// 45 % of the swing).
float bladeSweepAngle(float t, float duration, float startAngle, float endAngle);
// Rays of one frame's fan between two angles: at least two.
int bladeRayCount(float a0, float a1);

// When the blade comes out: after `nextTugTime` seconds, with `tugsNeeded`
// tugs (2 in 30 % of the sticks). Draws two floats from the generator.
struct TugSchedule {
    float nextTugTime = 1.0f;
    int tugsNeeded = 1;
};
TugSchedule drawTugSchedule(uint64_t& rng);

// What one ray of the blade does to what it met.
enum class BladeAction {
    Pass,        // the blade goes on (nothing solid, a chunk, glass shattered, leaves cut)
    CutLeaves,   // a leaf voxel of the terrain is cut; the blade goes on
    StickWood,   // terrain wood holds the blade
    Glance,      // a hard surface throws it back
    Shatter,     // a glass object bursts; the blade goes on
    Explode,     // an explosive object goes off; the blade glances
    CutFlesh,    // flesh of a body is cut and holds the blade
    CutWoodLike, // wood-like matter of an object is cut and holds the blade
};
enum class BladeTarget { None, Terrain, Object, OtherBody };
struct BladeHitFacts {
    BladeTarget target = BladeTarget::None;
    uint8_t material = 0;        // terrain cell or nearest object voxel
    bool glass = false;          // object: a glass pane
    bool explosive = false;      // object
    bool destructible = true;    // object
    bool vehicleBody = false;    // object
    bool ofCreature = false;     // object: a part of a person, animal or balancing figure
};
BladeAction bladeAction(const BladeHitFacts& facts);
// Soft matter for the blade: organic, cloth, hair, eye or pus.
bool bladeSoftMaterial(uint8_t material);
