// The pure rules of the sling, the spear and the lasso (weapons/ThrownWeapons.h).
#include <algorithm>
#include <cmath>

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
