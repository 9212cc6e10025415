// The held item's pose in the first-person view. It starts from the view
// matrix and stacks, in camera space (x right, y up, z back): the kick and seat
// dips, the hold of the weapon kind, aiming down the sight or along the laser
// (or the sideways hold), the run pose, the wall push-back, the inspection, the
// sway's springs with the pump or bolt, the chainsaw's shaking and the reload
// tilt. Products apply right to left: P * T(v) moves the item in its own frame.
#include "player/combat/ViewModel.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kSniper = 3, kKatana = 6, kChainsaw = 7, kBat = 8, kHammer = 9, kRpg = 23, kJavelin = 24,
              kMachete = 29;

glm::mat4 T(const glm::vec3& v) { return glm::translate(glm::mat4(1.0f), v); }
glm::mat4 R(float a, const glm::vec3& axis) { return glm::rotate(glm::mat4(1.0f), a, axis); }
glm::mat4 Rx(float a) { return R(a, glm::vec3(1.0f, 0.0f, 0.0f)); }
glm::mat4 Ry(float a) { return R(a, glm::vec3(0.0f, 1.0f, 0.0f)); }
glm::mat4 Rz(float a) { return R(a, glm::vec3(0.0f, 0.0f, 1.0f)); }
glm::vec3 at(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

// The shortest-arc turn from one unit direction to another.
glm::quat arc(const glm::vec3& from, const glm::vec3& to) {
    const float c = glm::dot(from, to);
    if (c < -0.9999f) {
        glm::vec3 axis = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), from);
        if (glm::length(axis) < 1e-4f) axis = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), from);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    const glm::vec3 axis = glm::cross(from, to);
    return glm::normalize(glm::quat(1.0f + c, axis.x, axis.y, axis.z));
}

// Along the laser: the weapon turns its barrel toward the point 12 m ahead in
// the view's centre and brings the emitter below and right of it.
glm::mat4 aimAlongLaser(const ViewModelInput& in, const glm::mat4& pose, float m, float wobble) {
    const glm::vec3 pivot = at(pose, glm::vec3(0.0f, in.grip.y + 0.04f, 0.0f));
    glm::mat4 q = T(pivot) * Rz(0.3f * wobble + 0.32f * in.aimAmount) * T(-pivot) * pose;
    const glm::vec3 e = at(q, in.laser);
    const glm::vec3 target(e.x + (0.12f - e.x) * m, e.y + (-0.22f - e.y) * m, e.z);
    const glm::vec3 barrel = glm::normalize(-glm::vec3(q[2]));
    const glm::vec3 toPoint = glm::vec3(0.0f, 0.0f, -12.0f) - target;
    if (glm::length(toPoint) < 1e-4f || !std::isfinite(barrel.x)) return T(target - e) * q;
    const glm::quat turn = glm::slerp(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), arc(barrel, glm::normalize(toPoint)), m);
    return T(target) * glm::mat4_cast(turn) * T(-e) * q;
}

}  // namespace

bool isSwungWeapon(int id) { return id == kKatana || id == kBat || id == kHammer || id == kMachete; }

glm::mat4 viewModelTransform(const ViewModelInput& in) {
    const glm::mat4& V = in.view;
    const float m = std::clamp(in.aimAmount, 0.0f, 1.0f);
    const float sk = in.shotKick;

    // Dips of the kick and of getting into a car.
    glm::mat4 o = V;
    if (in.kickTime >= 0.0f) o = T(glm::vec3(0.0f, 0.12f * std::sin(kPi * std::min(2.0f * in.kickTime, 1.0f)), 0.0f)) * o;
    if (in.seatDip != 0.0f) o = T(glm::vec3(0.0f, in.seatDip, 0.0f)) * o;
    const glm::mat4 W = glm::inverse(o);

    // The sway's springs with the pump or bolt, about the grip (or the sight of
    // a magnifying optic while aiming through it), applied to the world pose X.
    const auto recoilLayer = [&](const glm::mat4& X) {
        const glm::mat4 Q = V * X;
        const float w = in.lensSight && !in.laserOn ? m : 0.0f;
        const glm::vec3 c = glm::mix(at(Q, in.grip), at(Q, in.sight), w);
        float b = 0.0f;
        if (in.cycleWeapon == in.weaponId && in.cycleTime >= 0.0f) {
            const float length = in.weaponId == kSniper ? 0.7f : 0.45f;
            b = std::sin(kPi * std::clamp(in.cycleTime / length, 0.0f, 1.0f));
        }
        const float roll = in.weaponId == kSniper ? -0.45f : 0.3f;
        const float k = 1.0f - 0.72f * m;
        const glm::vec3& ro = in.recoilOffset;
        const glm::vec3& ra = in.recoilAngles;
        const glm::vec3 move(k * ro.x * (1.0f - w), k * ro.y * (1.0f - w) - 0.03f * b, k * ro.z + 0.02f * b);
        const glm::mat4 moved =
            T(c + move) * Ry(k * ra.y) * Rx(k * ra.x - 0.08f * b) * Rz(roll * b + k * ra.z) * T(-c) * Q;
        return glm::inverse(V) * moved;
    };

    // Swung weapons follow the swing and nothing else.
    if (isSwungWeapon(in.weaponId)) {
        const glm::vec3 f = in.bladeDirection, u = in.bladeUp;
        const glm::mat4 M(glm::vec4(glm::cross(u, f), 0.0f), glm::vec4(-u, 0.0f), glm::vec4(-f, 0.0f),
                          glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        glm::vec3 p = glm::vec3(0.15f, -0.22f, -0.4f) + 0.04f * f;
        if (in.weaponId == kMachete) p += in.machetePull;
        return recoilLayer(W * T(p) * M * T(-in.grip));
    }

    // The hold.
    glm::mat4 P = W * T(glm::vec3(0.19f, -0.17f, -0.3f - in.halfExtents.z + 0.015f * sk)) * Rx(0.055f * sk);
    if (in.weaponId == kRpg) P = P * T(glm::vec3(0.0f, 0.06f, 0.45f));
    if (in.weaponId == kJavelin) P = P * T(glm::vec3(0.09f, -0.03f, 0.45f));
    if (in.definition) {
        float y = -0.25f;
        const float q = in.sight.y - in.grip.y - 0.25f;
        if (q > -0.075f) y -= q + 0.075f;  // a tall sight never rises above the hip line
        P = W * T(glm::vec3(0.17f, y, 0.015f * sk - 0.34f)) * Rx(0.055f * sk) * T(-in.grip);
    }
    if (in.gangster) {
        const float n = 1.0f - m, k = 0.25f * sk;
        P = W * T(glm::vec3(0.2f * n + 0.1f * m, -0.16f * n - 0.1f * m, -0.52f * n - 0.62f * m + 0.05f * k)) *
            Ry(0.06f * n) * Rx(0.3f * k) * Rz(1.3f * n + 1.45f * m + 0.15f * k) * T(-in.grip);
    } else if (std::fabs(in.aimAmount) > 0.001f) {
        // Aiming: the sight comes to the view's centre at its distance (the
        // spring may overshoot to 1.08), with a wobble that peaks half-way.
        const glm::mat4 Q = o * P;
        const float a = 0.14f * std::sin(kPi * m);
        glm::mat4 aimed;
        if (in.laserOn) {
            aimed = aimAlongLaser(in, Q, m, a);
        } else {
            const glm::vec3 s = at(Q, in.sight);
            aimed = T(in.aimAmount * (glm::vec3(0.0f, 0.0f, -in.adsDistance) - s)) * T(s) * Rz(a) * Rx(-0.35f * a) *
                    T(-s) * Q;
        }
        P = W * aimed;
    }

    // Running, dashing, vaulting and sliding, about the grip.
    const float r = in.dashBlend + (1.0f - in.dashBlend) * in.sprintBlend;
    const float v = in.vaultBob, sl = in.slideBlend;
    if (r + v + sl > 0.001f) {
        const glm::mat4 Q = o * P;
        const glm::vec3 g = at(Q, in.grip);
        glm::mat4 moved;
        if (in.gangster) {
            moved = T(g + glm::vec3(0.02f * r + 0.05f * v, -0.07f * r - 0.5f * v, 0.06f * r + 0.15f * v)) *
                    Rx(-0.55f * r - 0.4f * v) * T(-g) * Q;
        } else {
            const float n = (1.0f - in.dashBlend) * in.sprintBlend, y = in.dashBlend;
            moved = T(glm::vec3(-0.03f * n - 0.07f * y + 0.05f * v, 0.06f * y - 0.06f * n - 0.5f * v,
                                0.03f * y + 0.04f * n + 0.15f * v)) *
                    T(g) * Ry(0.55f * n - 0.2f * y) * Rx(y - 0.35f * n - 0.4f * v) * Rz(0.45f * n + 0.6f * y + 0.18f * sl) *
                    T(-g) * Q;
        }
        P = W * moved;
    }

    // A wall just ahead tilts the item and pushes it back.
    if (in.wallTilt > 0.002f || in.wallPushBack > 0.002f) {
        const glm::mat4 Q = o * P;
        const glm::vec3 g = at(Q, in.grip);
        const glm::mat4 moved = T(g + glm::vec3(0.0f, -0.05f * std::sin(in.wallTilt), in.wallPushBack)) *
                                R(in.wallTilt, glm::normalize(glm::vec3(1.0f, 0.5f, 0.0f))) * Rz(0.35f * in.wallTilt) *
                                T(-g) * Q;
        P = W * moved;
    }

    if (in.inspect) P = W * in.inspect(o * P);

    glm::mat4 X = recoilLayer(P);

    if (in.weaponId == kChainsaw) {
        const float j = 0.0015f + 0.004f * in.chainsawRev + (in.chainsawCutting ? 0.004f : 0.0f);
        return X * T(glm::vec3(j * in.shake.x + 0.02f, j * in.shake.y - 0.06f, j * in.shake.z + 0.05f));
    }
    if (in.reloading) {
        // A reload time of 0 (melee rows and tools) counts as 0.05 s: the tilt stays finite.
        const float a = in.shellByShell
                            ? 0.55f
                            : std::sin(kPi * std::clamp(in.reloadTime / std::max(in.reloadDuration, 0.05f), 0.0f, 1.0f));
        const float c = in.laserOn ? 0.0f : m;
        const glm::vec3 s = c * in.sight;
        const float n = 1.0f - 0.62f * c;
        X = X * T(s + glm::vec3(0.0f, -0.04f * a * n * n, 0.02f * a * n)) * Rz(0.5f * a * n) * Rx(0.2f * a * n) * T(-s);
    }
    return X;
}
