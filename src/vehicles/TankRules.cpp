/*
 * The tank's camera, gun and wall-grinding rules, with the changing values held by the caller. For
 * the camera, `tankOrbitStep` updates the angles, `tankCameraTarget` turns them into a point and
 * `tankCameraFollow` moves toward it. For the gun, `turretStep` gives the angles from which the
 * frames are chained: hull, turret, barrel, then the drawn gun or the muzzle. A change to a pivot
 * therefore moves everything after it in that chain.
 */
#include "vehicles/TankRules.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include "voxel/Materials.h"

namespace vehicles {

namespace {
constexpr float kIdleBeforeReturn = 1.5f;  // s
constexpr float kReturnRate = 1.5f;        // per second
constexpr float kFollowRate = 7.0f;        // per second
const glm::vec3 kTurretPivot(0.0f, 0.75f, -0.3f);
const glm::vec3 kBarrelPivot(0.0f, 0.05f, 0.75f);  // from the turret pivot, turned with the turret
// The gun mesh's centre out along the barrel, and its slide back after a shot:
// 1.2 m per second of reload left above 1.9 s.
constexpr float kGunMeshReach = 1.6f;
constexpr float kGunRecoilStart = 1.9f;
constexpr float kGunRecoilSlide = 1.2f;

// The crush zone in hull space and its grid step.
constexpr float kCrushStep = 0.22f;
// The upper limits sit a little above the last grid points, which are 1.29 across, 1.29 up and
// 2.98 forward, so rounding cannot drop a row. Check them again when changing the step.
constexpr float kCrushX0 = -1.35f, kCrushX1 = 1.36f;
constexpr float kCrushY0 = -0.25f, kCrushY1 = 1.3f;
constexpr float kCrushZ0 = 1.0f, kCrushZ1 = 3.11f;
}  // namespace

void tankOrbitStep(TankOrbit& orbit, float lookX, float lookY, float dt) {
    orbit.yaw -= kTankCameraSensitivity * lookX;
    orbit.pitch = std::clamp(orbit.pitch + kTankCameraSensitivity * lookY, kTankCameraMinPitch, kTankCameraMaxPitch);
    // Look input shorter than 0.5 still turns the orbit but counts as idle, so slight jitter does
    // not hold off the return. Only the yaw swings back; the pitch stays where the player left it.
    // A yaw of 1 rad is down to about 0.22 after one second of returning.
    if (std::sqrt(lookX * lookX + lookY * lookY) < 0.5f) {
        orbit.idle += dt;
        if (orbit.idle > kIdleBeforeReturn) orbit.yaw *= std::exp(-kReturnRate * dt);
    } else {
        orbit.idle = 0.0f;
    }
}

glm::vec3 tankCameraTarget(const glm::vec3& p, const glm::vec3& hullForward, const TankOrbit& orbit, float ground) {
    glm::vec3 f(hullForward.x, 0.0f, hullForward.z);
    const float length = glm::length(f);
    // A hull standing on its nose or tail has almost no level forward, and dividing by that length
    // would blow up, so world +z stands in.
    f = length > 0.01f ? f / length : glm::vec3(0.0f, 0.0f, 1.0f);
    const float c = std::cos(orbit.yaw), s = std::sin(orbit.yaw);
    const glm::vec3 g(c * f.x + s * f.z, 0.0f, c * f.z - s * f.x);
    const float across = kTankCameraDistance * std::cos(orbit.pitch);
    // At pitch 0 the camera is 6.2 m behind and 1.6 m above the hull origin; at 0.9 rad it is
    // about 3.9 m behind and 6.5 m above.
    glm::vec3 target(p.x - g.x * across, p.y + kTankCameraLift + kTankCameraDistance * std::sin(orbit.pitch),
                     p.z - g.z * across);
    target.y = std::max(target.y, ground + kTankCameraClearance);
    return target;
}

glm::vec3 tankCameraFollow(const glm::vec3& camera, const glm::vec3& target, float dt) {
    // The cap makes frames longer than 1/7 s land on the target instead of passing it.
    return camera + (target - camera) * std::min(1.0f, kFollowRate * dt);
}

float wrapTurretAngle(float angle) {
    // Subtracting a turn from infinity leaves infinity, so the loops below would never end.
    if (!std::isfinite(angle)) return 0.0f;
    while (angle > kTankPi) angle -= 2.0f * kTankPi;
    while (angle < -kTankPi) angle += 2.0f * kTankPi;
    return angle;
}

TurretPose turretStep(TurretPose pose, const glm::vec3& a, float dt) {
    const float yawTarget = std::atan2(a.x, a.z);
    // Wrapping the difference picks the short way: from yaw 3.0 to -3.0 the raw -6.0 becomes about
    // +0.28. The yaw itself is not wrapped and may pass π.
    const float e = wrapTurretAngle(yawTarget - pose.yaw);
    pose.yaw += std::clamp(e, -kTurretTurnRate * dt, kTurretTurnRate * dt);
    const float pitchTarget =
        std::clamp(std::atan2(a.y, std::sqrt(a.x * a.x + a.z * a.z)), kBarrelMinPitch, kBarrelMaxPitch);
    pose.pitch += std::clamp(pitchTarget - pose.pitch, -kBarrelRate * dt, kBarrelRate * dt);
    return pose;
}

glm::vec3 tankTurretPivot() { return kTurretPivot; }

glm::mat4 tankTurretFrame(const glm::mat4& hull, float turretYaw) {
    return glm::rotate(glm::translate(hull, kTurretPivot), turretYaw, glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::mat4 tankBarrelFrame(const glm::mat4& hull, float turretYaw, float barrelPitch) {
    const glm::mat4 m = glm::translate(tankTurretFrame(hull, turretYaw), kBarrelPivot);
    // A positive turn about +x would dip the barrel, so the pitch is negated to make positive
    // angles raise it.
    return glm::rotate(m, -barrelPitch, glm::vec3(1.0f, 0.0f, 0.0f));
}

glm::mat4 tankGunDrawFrame(const glm::mat4& hull, float turretYaw, float barrelPitch, float cannonTimer) {
    const float recoil = std::max(cannonTimer - kGunRecoilStart, 0.0f) * kGunRecoilSlide;
    return glm::translate(tankBarrelFrame(hull, turretYaw, barrelPitch), glm::vec3(0.0f, 0.0f, kGunMeshReach - recoil));
}

Muzzle tankMuzzle(const glm::mat4& hull, float turretYaw, float barrelPitch) {
    const glm::mat4 m = tankBarrelFrame(hull, turretYaw, barrelPitch);
    Muzzle muzzle;
    // Taken from the barrel frame and not from the drawn gun, so the recoil slide does not shift
    // the muzzle.
    muzzle.point = glm::vec3(m * glm::vec4(0.0f, 0.0f, kMuzzleDistance, 1.0f));
    muzzle.direction = glm::normalize(glm::vec3(m[2]));
    return muzzle;
}

bool tankCrushes(uint8_t m) {
    switch (m) {
        case MatEmpty:
        case MatGrass:
        case MatDirt:
        case MatOre:
        case MatBedrock:
        case MatSand:
        case MatAsphalt: return false;
        // A material not listed above is crushed by default, so new ground materials need a case
        // here. Ids from `MaterialCount` up are refused.
        default: return m < MaterialCount;
    }
}

bool tankPushesForward(float throttle, float forwardSpeed) { return throttle > 0.1f || forwardSpeed > 1.0f; }

const std::vector<glm::vec3>& tankCrushPoints() {
    // Built on the first call and shared afterwards: 10 steps forward, 13 across and 8 up make
    // 1040 points.
    static const std::vector<glm::vec3> points = [] {
        std::vector<glm::vec3> list;
        // Stepped by count, so the float sums never add or drop a row.
        for (int k = 0; kCrushZ0 + kCrushStep * float(k) <= kCrushZ1; ++k)
            for (int i = 0; kCrushX0 + kCrushStep * float(i) <= kCrushX1; ++i)
                for (int j = 0; kCrushY0 + kCrushStep * float(j) <= kCrushY1; ++j)
                    list.emplace_back(kCrushX0 + kCrushStep * float(i), kCrushY0 + kCrushStep * float(j),
                                      kCrushZ0 + kCrushStep * float(k));
        return list;
    }();
    return points;
}

}  // namespace vehicles
