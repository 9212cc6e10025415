// Weapons swung and thrown by hand: the sling, the spear and the lasso.
//
// The records the World keeps for them (world/World.h holds one
// `ThrownWeaponsState`) and the pure rules they share: the three Verlet chains
// (the sling's cord, the lasso's rope and its swung loop), the spear's hit
// decision and matrix, the lasso's catch choice and the player's tether. The
// chains live in fixed arrays: a step allocates nothing.
//
// The World's side lives in weapons/world_sling.cpp, world_spears.cpp,
// world_lasso_rope.cpp and world_lasso.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "render/Mesh.h"
#include "voxel/VoxelModel.h"
#include "weapons/WeaponTable.h"
#include "world/RecordRef.h"

class Person;
struct RayHit;
struct VoxelObject;

namespace thrown {

inline constexpr int kSpearId = 25;
inline constexpr int kLassoId = 27;
inline constexpr int kSlingId = 28;

// (3 - 2x)·x² of x clamped to [0, 1].
float smoothUnit(float x);

// ---------------------------------------------------------------------------
// Sling
// ---------------------------------------------------------------------------
inline constexpr int kCordPoints = 9;
inline constexpr float kCordSegment = 0.0625f;
inline constexpr float kSlingFullCharge = 1.3f;  // s

// The charge fraction k of a whirl held that long.
inline float slingChargeFraction(float chargeTime) { return smoothUnit(chargeTime / kSlingFullCharge); }
// The stone's speed along its direction for a charge fraction k (a release
// under 0.06 throws nothing).
inline float slingThrowSpeed(float k) { return 18.0f * (1.0f - k) + 40.0f * k; }

using CordPoints = std::array<glm::vec3, kCordPoints>;

// One sub-step of the cord: laid out hanging from the hand when not active,
// Verlet with 0.985 damping under `gravity` (9.8 × the World's scale), the hand
// point pinned, 12 passes of segment lengths, then a pull of the fraction
// 0.08 + 0.22·k toward the straight cord along the whirl direction `whirl`.
void stepSlingCord(CordPoints& points, CordPoints& previous, bool& active, const glm::vec3& hand,
                   const glm::vec3& whirl, float chargeFraction, float gravity, float dt);

// ---------------------------------------------------------------------------
// Spear
// ---------------------------------------------------------------------------
inline constexpr int kSpearCarryMax = 4;
inline constexpr float kSpearFullCharge = 0.9f;  // s
inline constexpr float kSpearStuckAge = 1e9f;    // the age of a spear that stuck

inline float spearThrowSpeed(float x) { return 8.0f * (1.0f - x) + 23.0f * x; }

// translate(position) × the shortest rotation turning (0, 0, -1) onto the unit `direction`.
glm::mat4 spearMatrix(const glm::vec3& position, const glm::vec3& direction);

// What a spear does to the person whose part it strikes.
enum class SpearPass { Through, RunThrough, Stick };
struct SpearHitOutcome {
    bool lethal = false;  // else the person is stunned (6)
    SpearPass pass = SpearPass::Stick;
    float slowdown = 1.0f;  // the spear's velocity factor when it runs him through
};
// `part` 0..13; `speed` m/s; `roll` a uniform number in [0, 1) for the leg's
// chance; `partGone` the part's object is missing or destroyed; `dynamic` its
// body is dynamic; `carried` the people already on the shaft.
SpearHitOutcome decideSpearHit(int part, float speed, float roll, bool partGone, bool dynamic, int carried);

// How deep a spear stands in a surface at that speed (0.06 to 0.22 m).
inline float spearGroundDepth(float speed) {
    const float c = glm::clamp(speed / 23.0f, 0.0f, 1.0f);
    return 0.06f * (1.0f - c) + 0.22f * c;
}

// ---------------------------------------------------------------------------
// Lasso
// ---------------------------------------------------------------------------
inline constexpr int kRopePoints = 48;
inline constexpr int kLoopPoints = 31;
inline constexpr int kLoopStem = 5;
inline constexpr int kRopePasses = 24;
inline constexpr float kRopeLift = 0.014f;  // m above the ground under each point

using RopePoints = std::array<glm::vec3, kRopePoints>;
using LoopPoints = std::array<glm::vec3, kLoopPoints>;

// One rope step: gravity `gravity` (9.8 × scale), 0.993 damping, each inner
// point kept `kRopeLift` above `ground(point + 0.35 up)` and losing 60 % of its
// sideways speed on contact, both ends pinned to `hand` and `end`, 24 passes of
// rest length `length`/47. `ground` is called once per inner point (46 times);
// `groundScratch` keeps the heights for the passes.
template <class Ground>
void stepRope(RopePoints& rope, RopePoints& previous, std::array<float, kRopePoints>& groundScratch, bool& ready,
              float h, const glm::vec3& hand, const glm::vec3& end, float length, float gravity, const Ground& ground);
// The step without its passes: the Verlet move, the ground under each inner
// point into `groundScratch` and the pinned ends. `stepRope` is this, then `relaxRope`.
template <class Ground>
void moveRope(RopePoints& rope, RopePoints& previous, std::array<float, kRopePoints>& groundScratch, bool& ready,
              float h, const glm::vec3& hand, const glm::vec3& end, float gravity, const Ground& ground);

// The rope's 24 passes over its 47 segments of rest length `length`/47, the
// ends pinned; after each pass every inner point is lifted to its `ground`
// height. Each pass sweeps the segments from the hand to the end.
void relaxRope(RopePoints& rope, const std::array<float, kRopePoints>& ground, float length);

// The loop's ideal shape at that swing: stem points then the ring of 26.
struct LoopFrame {
    glm::vec3 stemStart{0.0f};
    glm::vec3 centre{0.0f};
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    float radius = 0.28f;
};
LoopFrame loopFrame(const glm::vec3& hand, const glm::vec3& flatView, float windupFraction, float angle);
glm::vec3 loopSpin(const LoopFrame& frame, float angle);  // R(angle)
void idealLoop(const LoopFrame& frame, float angle, LoopPoints& out);
// One loop step (no ground): Verlet at 0.985, point 0 pinned, 16 passes, then
// a 22 % pull toward the ideal shape.
void stepLoop(LoopPoints& loop, LoopPoints& previous, bool& ready, const glm::vec3& hand, const glm::vec3& flatView,
              float windupFraction, float angle, float gravity, float h);

// A part the loop may take, in the candidates' order (feet 10, 13, shins 9, 12).
struct CatchCandidate {
    int part = -1;
    glm::vec3 centre{0.0f};
    bool shin = false;
    bool connected = true;  // joined to the pelvis
};
// The index of the best candidate (lowest distance + 10 for a shin + 5 when not
// connected; the earlier on a tie), -1 when there is none.
int chooseCatchCandidate(const CatchCandidate* candidates, int count, const glm::vec3& point);

// The player's horizontal velocity held by the rope: moving away from the roped
// person along the horizontal unit `outward` no faster than he follows plus 0.5 m/s.
glm::vec3 tetherVelocity(const glm::vec3& velocity, const glm::vec3& outward, const glm::vec3& caughtVelocity);

// A hand-thrown weapon's row for the shot tracer (melee, one pellet, no spread).
struct ThrownHitRow {
    const char* name;
    int id;
    float crater, penetration, impulse, stun, gore;
    int maxMeat;
    int sound;
};
WeaponStats thrownWeaponRow(const ThrownHitRow& hit);
// The voxel object a ray hit, or null (the terrain, a plain body).
VoxelObject* hitObject(const RayHit& hit);
// The person's part `part` (0..13) while it exists and is not destroyed, else null.
VoxelObject* livePart(const Person& person, int part);

// The colour of a person's blood when it is not the default red.
std::optional<glm::vec3> personBloodColour(const Person& person);

enum LassoPhase : int32_t { LassoIdle = 0, LassoFlying = 1, LassoLoose = 2, LassoCaught = 3 };

}  // namespace thrown

// A stone in flight.
struct SlingStone {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;  // s; also its spin in the drawing
    bool splashed = false;
};

struct SlingState {
    std::vector<SlingStone> stones;
    float chargeTime = 0.0f;    // 0 idle, up to 1.3 while fire is held, -1 after a cancel
    float whirlAngle = 0.0f;    // rad
    float releaseTime = -1.0f;  // s since the throw; -1 when no throw animation runs
    float cooldown = 0.0f;      // s before the next whirl
    bool ropeActive = false;
    thrown::CordPoints rope{};
    thrown::CordPoints ropePrev{};
    uint32_t hits = 0;       // stones that hit a person
    uint32_t headshots = 0;  // heads burst by stones
    VoxelModel stoneModel;
    Mesh stoneMesh;
};

// A spear in flight; `position` is its tip.
struct FlyingSpear {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float carryTime = 0.0f;
    std::array<Ref<Person>, thrown::kSpearCarryMax> carried{};
    std::array<int, thrown::kSpearCarryMax> carriedParts{};
    int carriedCount = 0;
    bool splashed = false;
};

struct SpearState {
    std::vector<FlyingSpear> flying;
    float chargeTime = 0.0f;   // 0 idle, up to 0.9, -1 after a cancel
    float throwTime = -1.0f;   // s since the throw; -1 when no throw animation runs
    float ready = 1.0f;        // 0..1: a fresh spear rising into the hand
    uint32_t pinCount = 0;     // people nailed
    uint32_t hitCount = 0;     // hits on people and animals
};

// The lasso; the fields from `phase` to `taut` return to their defaults together.
struct LassoState {
    int32_t phase = thrown::LassoIdle;
    glm::vec3 endPos{0.0f};
    glm::vec3 endVel{0.0f};
    Ref<Person> caught;
    int32_t caughtPart = -1;
    float heldLength = 0.0f;
    float phaseTime = 0.0f;
    float dragDust = 0.0f;
    float dragHitCooldown = 0.0f;
    float cryCooldown = 0.0f;
    float creakCooldown = 0.0f;
    glm::vec3 prevHand{0.0f};
    glm::vec3 handVel{0.0f};
    glm::vec3 caughtVel{0.0f};
    glm::vec3 catchPoint{0.0f};
    float nooseBlend = 1.0f;
    bool firstYankDone = false;
    bool reeling = false;
    float simLength = 0.0f;
    bool taut = false;
    // Kept through phase changes.
    thrown::RopePoints rope{};
    thrown::RopePoints ropePrev{};
    std::array<float, thrown::kRopePoints> ropeGround{};
    bool ropeReady = false;
    thrown::LoopPoints loop{};
    thrown::LoopPoints loopPrev{};
    bool loopReady = false;
    float windup = 0.0f;      // s swung (0..1.1); -1 after a cancel
    float swingAngle = 0.0f;  // rad; -1 while reeling
    float throwAnim = -1.0f;
    int32_t catchCount = 0;
};

struct ThrownWeaponsState {
    SlingState sling;
    SpearState spear;
    LassoState lasso;
    InstancedMesh lineMesh;  // every cord, rope and loop segment (instances from the render walk's scratch)
};

// ---------------------------------------------------------------------------
template <class Ground>
void thrown::moveRope(RopePoints& rope, RopePoints& previous, std::array<float, kRopePoints>& groundScratch,
                      bool& ready, float h, const glm::vec3& hand, const glm::vec3& end, float gravity,
                      const Ground& ground) {
    constexpr int last = kRopePoints - 1;
    if (!ready) {
        for (int i = 0; i < kRopePoints; ++i) {
            const float t = float(i) / float(last);
            rope[size_t(i)] = hand + (end - hand) * t;
            previous[size_t(i)] = rope[size_t(i)];
        }
        ready = true;
    }
    const glm::vec3 fall(0.0f, -gravity * h * h, 0.0f);
    for (int i = 1; i < last; ++i) {
        glm::vec3& p = rope[size_t(i)];
        glm::vec3& q = previous[size_t(i)];
        const glm::vec3 v = (p - q) * 0.993f;
        q = p;
        p += v + fall;
        const float g = ground(p + glm::vec3(0.0f, 0.35f, 0.0f)) + kRopeLift;
        groundScratch[size_t(i)] = g;
        if (p.y < g) {
            p.y = g;
            q.x += 0.6f * (p.x - q.x);
            q.z += 0.6f * (p.z - q.z);
            q.y = p.y;
        }
    }
    rope[0] = previous[0] = hand;
    rope[size_t(last)] = previous[size_t(last)] = end;
}

template <class Ground>
void thrown::stepRope(RopePoints& rope, RopePoints& previous, std::array<float, kRopePoints>& groundScratch,
                      bool& ready, float h, const glm::vec3& hand, const glm::vec3& end, float length, float gravity,
                      const Ground& ground) {
    moveRope(rope, previous, groundScratch, ready, h, hand, end, gravity, ground);
    relaxRope(rope, groundScratch, length);
}
