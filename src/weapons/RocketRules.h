// The rockets' and the Javelin seeker's rules that need no World: turning a
// heading, the damage a rocket does to a vehicle, a person's rocket's splash on
// the player, the seeker's candidate geometry and its lock timers.
#pragma once

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rockets {

constexpr float kRpgLaunchSpeed = 32.0f, kRpgTopSpeed = 115.0f, kRpgThrust = 170.0f, kRpgIgnition = 0.07f;
constexpr float kJavelinLaunchSpeed = 17.0f, kJavelinTopSpeed = 80.0f, kJavelinThrust = 55.0f, kJavelinIgnition = 0.32f;
constexpr float kRpgLife = 5.0f, kJavelinLife = 14.0f;
constexpr float kLockTime = 1.6f;       // s of steady aim for a full lock
constexpr float kLockGrace = 0.35f;     // s a lost target keeps its progress
constexpr float kLockCone = 0.07f;      // rad
constexpr float kLockNear = 15.0f, kLockFar = 450.0f;  // m
constexpr float kWarningGap = 1.5f;     // s between two "¡RPG!" warnings

// Turns the unit vector `c` toward the unit vector `d` by at most `maxAngle`
// radians; antiparallel vectors turn about the vertical.
inline glm::vec3 rotateTowards(const glm::vec3& c, const glm::vec3& d, float maxAngle) {
    const float a = std::acos(std::clamp(glm::dot(c, d), -1.0f, 1.0f));
    if (maxAngle >= a || a < 0.0001f) return d;
    glm::vec3 axis = glm::cross(c, d);
    if (glm::length(axis) < 0.00001f) axis = glm::vec3(0.0f, 1.0f, 0.0f);
    axis = glm::normalize(axis);
    return glm::normalize(glm::angleAxis(maxAngle, axis) * c);
}

// Damage of the player's rocket to the vehicle it struck: a Javelin coming down
// steeply is a top attack.
inline float rocketVehicleDamage(bool javelin, const glm::vec3& velocity) {
    if (!javelin) return 62.0f;
    return velocity.y < -0.4f * glm::length(velocity) ? 140.0f : 95.0f;
}

// Damage of a person's rocket to the vehicle it struck.
inline float personRocketVehicleDamage(bool tank) { return tank ? 26.0f : 60.0f; }

// A person's rocket's splash on the player on foot at distance d from the burst.
inline float personRocketSplash(float d) {
    if (!(d < 6.0f)) return 0.0f;
    const float k = 1.0f - d / 6.0f;
    return k * k * 110.0f + 8.0f;
}

// The seeker's view of a candidate: its off-axis angle less what its radius
// covers, or false when it lies outside 15..450 m.
inline bool lockCandidateAngle(const glm::vec3& eye, const glm::vec3& view, const glm::vec3& target, float radius,
                               float& angle) {
    const glm::vec3 to = target - eye;
    const float d = glm::length(to);
    if (d < kLockNear || d > kLockFar) return false;
    angle = std::acos(std::clamp(glm::dot(to / d, view), -1.0f, 1.0f)) - std::atan(radius / d);
    return true;
}

// The line to a candidate is clear when the ray met nothing, met the candidate's
// own body, or stopped within 1.5 radii of its centre.
inline bool lockSightClear(bool hit, float hitDistance, bool hitOwnBody, float d, float radius) {
    return !hit || hitOwnBody || !(hitDistance < d - 1.5f * radius);
}

// The seeker's timers. What it locks on is kept by the caller; the step says
// when to take the candidate seen and when to drop the lock.
struct LockTimers {
    float progress = 0.0f;  // 0..1
    float lostTime = 0.0f;  // s the current target has not been seen
    float beepTimer = 0.0f; // s to the next seek beep
    bool toneOn = false;
};

struct LockStep {
    bool take = false;    // the candidate seen becomes the lock (progress from 0)
    bool drop = false;    // the lock is dropped
    bool beep = false;    // a seek beep sounds
    bool toneChanged = false;  // the steady tone turns on or off (`toneOn` tells which)
};

// One step of the seeker. `works`: the Javelin is aimed, loaded and the player
// lives. `seen`: a best candidate was found; `same`: it is the current lock;
// `locked`: there is a current lock.
inline LockStep stepLock(LockTimers& t, bool works, bool seen, bool same, bool locked, float dt) {
    LockStep out;
    if (!works) {
        if (locked) out.drop = true;
        locked = false;
        t.progress = 0.0f;
    } else {
        bool counted = false;
        if (seen && same && locked) {
            t.progress = std::min(t.progress + dt / kLockTime, 1.0f);
            t.lostTime = 0.0f;
            counted = true;
        } else if (seen && (t.lostTime > kLockGrace || !locked)) {
            out.take = true;
            locked = true;
            t.lostTime = 0.0f;
            t.beepTimer = 0.0f;
            t.progress = 0.0f;
            counted = true;
        }
        if (!counted) {
            t.lostTime += dt;
            if (t.lostTime > kLockGrace && locked) {
                out.drop = true;
                locked = false;
                t.progress = 0.0f;
            }
        }
        if (locked && t.progress < 1.0f) {
            t.beepTimer -= dt;
            if (t.beepTimer <= 0.0f) {
                out.beep = true;
                t.beepTimer = 0.32f * (1.0f - t.progress) + 0.12f * t.progress;
            }
        }
    }
    const bool complete = works && locked && t.progress >= 1.0f;
    if (complete != t.toneOn) {
        t.toneOn = complete;
        out.toneChanged = true;
    }
    return out;
}

}  // namespace rockets
