// The pure rules of the sling, the spear and the lasso (weapons/ThrownWeapons.h).
#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include <glm/gtc/matrix_transform.hpp>

#include "destruction/ObjectDamage.h"
#include "people/Person.h"
#include "weapons/ThrownWeapons.h"
#include "world/BodyTag.h"
#include "world/Physics.h"
#include "world/SmallVisuals.h"

namespace thrown {

float smoothUnit(float x) {
    const float t = std::clamp(x, 0.0f, 1.0f);
    return (3.0f - 2.0f * t) * t * t;
}

void stepSlingCord(CordPoints& points, CordPoints& previous, bool& active, const glm::vec3& hand,
                   const glm::vec3& whirl, float chargeFraction, float gravity, float dt) {
    constexpr int last = kCordPoints - 1;
    if (!active) {
        for (int i = 0; i < kCordPoints; ++i) {
            points[size_t(i)] = hand - glm::vec3(0.0f, kCordSegment * float(i), 0.0f);
            previous[size_t(i)] = points[size_t(i)];
        }
        active = true;
    }
    const glm::vec3 fall(0.0f, -gravity * dt * dt, 0.0f);
    for (int i = 1; i < kCordPoints; ++i) {
        const glm::vec3 p = points[size_t(i)];
        points[size_t(i)] = p + 0.985f * (p - previous[size_t(i)]) + fall;
        previous[size_t(i)] = p;
    }
    points[0] = previous[0] = hand;
    for (int pass = 0; pass < 12; ++pass) {
        for (int j = 0; j < last; ++j) {
            const glm::vec3 delta = points[size_t(j + 1)] - points[size_t(j)];
            const float l = glm::length(delta);
            if (l < 0.000001f) continue;
            const float c = (l - kCordSegment) / l;
            if (j == 0) {
                points[1] -= c * delta;
            } else {
                points[size_t(j)] += 0.5f * c * delta;
                points[size_t(j + 1)] -= 0.5f * c * delta;
            }
        }
    }
    const float w = 0.08f + 0.22f * chargeFraction;
    for (int i = 1; i < kCordPoints; ++i) {
        const glm::vec3 target = hand + kCordSegment * float(i) * whirl;
        points[size_t(i)] += w * (target - points[size_t(i)]);
    }
}

glm::mat4 spearMatrix(const glm::vec3& position, const glm::vec3& direction) {
    return glm::translate(glm::mat4(1.0f), position) *
           glm::mat4_cast(rotationBetween(glm::vec3(0.0f, 0.0f, -1.0f), direction));
}

SpearHitOutcome decideSpearHit(int part, float speed, float roll, bool partGone, bool dynamic, int carried) {
    SpearHitOutcome out;
    out.lethal = (part >= 1 && part <= 3) || (speed > 17.0f && roll < 0.6f);
    if (partGone) {
        out.pass = SpearPass::Through;
        out.slowdown = 0.8f;
    } else if (speed > 6.5f && dynamic && carried < kSpearCarryMax) {
        out.pass = SpearPass::RunThrough;
        out.slowdown = carried == 0 ? 0.62f : 0.78f;
    }
    return out;
}

LoopFrame loopFrame(const glm::vec3& hand, const glm::vec3& flatView, float windupFraction, float angle) {
    LoopFrame f;
    f.radius = 0.28f + 0.16f * windupFraction;
    f.axis = glm::normalize(glm::vec3(0.0f, 1.0f, 0.0f) + 0.35f * flatView);
    const glm::vec3 spin = loopSpin(f, angle);
    f.stemStart = hand + glm::vec3(0.0f, 0.45f, 0.0f) + 0.45f * flatView + 0.06f * spin;
    f.centre = f.stemStart + (f.radius + 0.25f) * spin;
    return f;
}

glm::vec3 loopSpin(const LoopFrame& frame, float angle) {
    const glm::vec3 N = frame.axis;
    const glm::vec3 A = std::fabs(N.x) >= 0.9f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 U = glm::normalize(glm::cross(N, A));
    return std::cos(angle) * U + std::sin(angle) * glm::cross(N, U);
}

void idealLoop(const LoopFrame& frame, float angle, LoopPoints& out) {
    const glm::vec3 spin = loopSpin(frame, angle);
    for (int i = 0; i < kLoopStem; ++i) out[size_t(i)] = frame.stemStart + 0.05f * float(i) * spin;
    constexpr int ring = kLoopPoints - kLoopStem;
    constexpr float pi = 3.14159265f;
    for (int k = 0; k < ring; ++k)
        out[size_t(kLoopStem + k)] = frame.centre + frame.radius * loopSpin(frame, angle + pi + 2.0f * pi * float(k) / float(ring));
}

// The passes run as a wavefront. Segment j of pass k reads point j as segment
// j - 1 of the same pass left it and point j + 1 as pass k - 1 left it, and
// point j is final for pass k once segment j is done (its ground lift can come
// right then). So segment j of pass k may run at time j + 2k: the segments due
// at one time touch disjoint points and share a parity, which puts them side
// by side in arrays of the even and of the odd points. Every point sees the
// same operations in the same order as in a plain sweep, so the result is the
// same to the bit; only the independent square roots and divisions overlap.
namespace {

constexpr int kRopeSegments = kRopePoints - 1;
constexpr int kHalf = kRopePoints / 2;  // even points 0, 2 … 46; odd points 1, 3 … 47
constexpr int kLanes = 4;
constexpr int kPadded = kHalf + kLanes;  // room for a last group of lanes past the end

struct alignas(16) RopeLanes {
    float x[2][kPadded], y[2][kPadded], z[2][kPadded];  // [parity][point / 2]
    float ground[2][kPadded];                             // -inf where a point is never lifted
    float moveA[2][kPadded], moveB[2][kPadded];           // share of the correction each end takes
};

#if defined(__SSE2__) || defined(_M_X64)
// The segments m = first … last of one parity at once; a is that parity's
// point m, b the next point (odd m when a is even, even m + 1 when a is odd).
inline void relaxGroup(RopeLanes& r, int parity, int first, int last, __m128 rest) {
    float* ax = r.x[parity];
    float* ay = r.y[parity];
    float* az = r.z[parity];
    float* bx = r.x[1 - parity] + parity;
    float* by = r.y[1 - parity] + parity;
    float* bz = r.z[1 - parity] + parity;
    const __m128 tiny = _mm_set1_ps(1e-12f), one = _mm_set1_ps(1.0f);
    const __m128 lane = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    const __m128 noFloor = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    for (int m = first; m <= last; m += kLanes) {
        const __m128 live = _mm_cmple_ps(_mm_add_ps(_mm_set1_ps(float(m)), lane), _mm_set1_ps(float(last)));
        const __m128 pax = _mm_loadu_ps(ax + m), pay = _mm_loadu_ps(ay + m), paz = _mm_loadu_ps(az + m);
        const __m128 pbx = _mm_loadu_ps(bx + m), pby = _mm_loadu_ps(by + m), pbz = _mm_loadu_ps(bz + m);
        const __m128 dx = _mm_sub_ps(pbx, pax), dy = _mm_sub_ps(pby, pay), dz = _mm_sub_ps(pbz, paz);
        const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        // Lanes past `last`, like segments too short to correct, get c = 0 and
        // so move nothing: p + 0·d is p for every coordinate but -0, and the
        // inner points never hold -0 (a sum is -0 only when both terms are).
        const __m128 c = _mm_and_ps(_mm_and_ps(live, _mm_cmpnlt_ps(d2, tiny)),
                                    _mm_sub_ps(one, _mm_div_ps(rest, _mm_sqrt_ps(d2))));
        const __m128 sa = _mm_mul_ps(_mm_loadu_ps(r.moveA[parity] + m), c);
        const __m128 sb = _mm_mul_ps(_mm_loadu_ps(r.moveB[parity] + m), c);
        // max(ground, y) is y unless y < ground, as std::max(y, ground); a -inf
        // ground, also in the lanes past `last`, lifts nothing.
        const __m128 floor = _mm_or_ps(_mm_and_ps(live, _mm_loadu_ps(r.ground[parity] + m)), _mm_andnot_ps(live, noFloor));
        _mm_storeu_ps(ax + m, _mm_add_ps(pax, _mm_mul_ps(sa, dx)));
        _mm_storeu_ps(ay + m, _mm_max_ps(floor, _mm_add_ps(pay, _mm_mul_ps(sa, dy))));
        _mm_storeu_ps(az + m, _mm_add_ps(paz, _mm_mul_ps(sa, dz)));
        _mm_storeu_ps(bx + m, _mm_sub_ps(pbx, _mm_mul_ps(sb, dx)));
        _mm_storeu_ps(by + m, _mm_sub_ps(pby, _mm_mul_ps(sb, dy)));
        _mm_storeu_ps(bz + m, _mm_sub_ps(pbz, _mm_mul_ps(sb, dz)));
    }
}
#else
// One segment as the plain sweep does it: the first point (a) moves by
// +shareA·c·delta, the second (b) by −shareB·c·delta, then a is lifted.
inline void relaxSegment(float& ax, float& ay, float& az, float& bx, float& by, float& bz, float shareA,
                         float shareB, float rest, float groundA) {
    const float dx = bx - ax, dy = by - ay, dz = bz - az;
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float c = d2 < 1e-12f ? 0.0f : 1.0f - rest / std::sqrt(d2);
    const float sa = shareA * c, sb = shareB * c;
    ax += sa * dx;
    ay += sa * dy;
    az += sa * dz;
    bx -= sb * dx;
    by -= sb * dy;
    bz -= sb * dz;
    ay = std::max(ay, groundA);
}

inline void relaxGroup(RopeLanes& r, int parity, int first, int last, float rest) {
    const int o = 1 - parity;
    for (int m = first; m <= last; ++m)
        relaxSegment(r.x[parity][m], r.y[parity][m], r.z[parity][m], r.x[o][m + parity], r.y[o][m + parity],
                     r.z[o][m + parity], r.moveA[parity][m], r.moveB[parity][m], rest, r.ground[parity][m]);
}
#endif

}  // namespace

void relaxRope(RopePoints& rope, const std::array<float, kRopePoints>& ground, float length) {
    RopeLanes r{};
    for (int i = 0; i < kRopePoints; ++i) {
        const int parity = i & 1, m = i >> 1;
        r.x[parity][m] = rope[size_t(i)].x;
        r.y[parity][m] = rope[size_t(i)].y;
        r.z[parity][m] = rope[size_t(i)].z;
        // Only the inner points are lifted; the pinned ends keep what they were given.
        const bool inner = i > 0 && i < kRopePoints - 1;
        r.ground[parity][m] = inner ? ground[size_t(i)] : -std::numeric_limits<float>::infinity();
        // Weights 0 for the pinned ends and 1 otherwise: the end segments move
        // only their inner point by the whole correction, the others both by half.
        if (i < kRopeSegments) {
            r.moveA[parity][m] = i == 0 ? 0.0f : (i == kRopeSegments - 1 ? 1.0f : 0.5f);
            r.moveB[parity][m] = i == 0 ? 1.0f : (i == kRopeSegments - 1 ? 0.0f : 0.5f);
        }
    }
    const float rest = length / float(kRopeSegments);
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 restLanes = _mm_set1_ps(rest);
#else
    const float restLanes = rest;
#endif
    constexpr int lastTime = (kRopeSegments - 1) + 2 * (kRopePasses - 1);
    for (int t = 0; t <= lastTime; ++t) {
        // Segment j = t − 2k of pass k, for every pass k with 0 ≤ j < kRopeSegments.
        const int kLow = std::max(0, (t - (kRopeSegments - 1) + 1) / 2);
        const int kHigh = std::min(kRopePasses - 1, t / 2);
        const int parity = t & 1;
        relaxGroup(r, parity, (t - 2 * kHigh) >> 1, (t - 2 * kLow) >> 1, restLanes);
    }
    // The pinned ends are left untouched (their segments give them no share).
    for (int i = 1; i < kRopePoints - 1; ++i) {
        const int parity = i & 1, m = i >> 1;
        rope[size_t(i)] = glm::vec3(r.x[parity][m], r.y[parity][m], r.z[parity][m]);
    }
}

void stepLoop(LoopPoints& loop, LoopPoints& previous, bool& ready, const glm::vec3& hand, const glm::vec3& flatView,
              float windupFraction, float angle, float gravity, float h) {
    const LoopFrame frame = loopFrame(hand, flatView, windupFraction, angle);
    LoopPoints ideal;
    idealLoop(frame, angle, ideal);
    if (!ready) {
        loop = ideal;
        previous = ideal;
        ready = true;
    }
    const glm::vec3 fall(0.0f, -gravity * h * h, 0.0f);
    for (int i = 1; i < kLoopPoints; ++i) {
        const glm::vec3 p = loop[size_t(i)];
        loop[size_t(i)] = p + (p - previous[size_t(i)]) * 0.985f + fall;
        previous[size_t(i)] = p;
    }
    loop[0] = previous[0] = frame.stemStart;
    constexpr int ring = kLoopPoints - kLoopStem;
    const float ringRest = 2.0f * frame.radius * std::sin(3.14159265f / float(ring));
    const auto relax = [&](int a, int b, float rest, bool fixedA) {
        const glm::vec3 delta = loop[size_t(b)] - loop[size_t(a)];
        const float d = glm::length(delta);
        if (d < 0.000001f) return;
        const float c = (d - rest) / d;
        if (fixedA) {
            loop[size_t(b)] -= c * delta;
        } else {
            loop[size_t(a)] += 0.5f * c * delta;
            loop[size_t(b)] -= 0.5f * c * delta;
        }
    };
    for (int pass = 0; pass < 16; ++pass) {
        for (int j = 0; j < kLoopStem; ++j) relax(j, j + 1, 0.05f, j == 0);
        for (int k = 0; k < ring; ++k) relax(kLoopStem + k, kLoopStem + (k + 1) % ring, ringRest, false);
    }
    for (int i = 1; i < kLoopPoints; ++i) loop[size_t(i)] += 0.22f * (ideal[size_t(i)] - loop[size_t(i)]);
}

int chooseCatchCandidate(const CatchCandidate* candidates, int count, const glm::vec3& point) {
    int best = -1;
    float bestScore = 0.0f;
    for (int i = 0; i < count; ++i) {
        const CatchCandidate& c = candidates[i];
        const float score = glm::length(c.centre - point) + (c.shin ? 10.0f : 0.0f) + (c.connected ? 0.0f : 5.0f);
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

glm::vec3 tetherVelocity(const glm::vec3& velocity, const glm::vec3& outward, const glm::vec3& caughtVelocity) {
    const float away = glm::dot(velocity, outward);
    const float allowed = std::max(glm::dot(outward, glm::vec3(caughtVelocity.x, 0.0f, caughtVelocity.z)), 0.0f) + 0.5f;
    if (away <= allowed) return velocity;
    return velocity - outward * (away - allowed);
}

WeaponStats thrownWeaponRow(const ThrownHitRow& hit) {
    WeaponStats row;
    row.name = hit.name;
    row.id = hit.id;
    row.pellets = 1;
    row.crater = hit.crater;
    row.penetration = hit.penetration;
    row.impulse = hit.impulse;
    row.stun = hit.stun;
    row.gore = hit.gore;
    row.max_meat = hit.maxMeat;
    row.sound = hit.sound;
    row.mag_size = 1;
    row.melee = true;
    return row;
}

VoxelObject* hitObject(const RayHit& hit) {
    const BodyTag* tag = reinterpret_cast<const BodyTag*>(static_cast<uintptr_t>(hit.userData));
    if (tag == nullptr || tag->kind != BodyKind::VoxelObject) return nullptr;
    return static_cast<VoxelObject*>(tag->owner);
}

VoxelObject* livePart(const Person& person, int part) {
    if (part < 0 || part >= kPersonParts) return nullptr;
    VoxelObject* object = person.parts[size_t(part)];
    return object != nullptr && !object->destroyed ? object : nullptr;
}

std::optional<glm::vec3> personBloodColour(const Person& person) { return person.customBloodColor(); }

}  // namespace thrown
