// The tank's small rules as pure functions: the chase camera's orbit and where
// it wants to be, the turret and gun turning toward the aim point, the barrel's
// frame and muzzle, which ground the hull grinds away and the points it tests.
//
// Hull space: +x left, +y up, +z forward (as the cars).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace vehicles {

// The tank's numbers.
inline constexpr float kTankPi = 3.14159f;
inline constexpr float kTankSteeringRate = 4.0f;         // per second
inline constexpr float kTankHornNoise = 30.0f;           // m
inline constexpr float kTankCameraDistance = 6.2f;       // m on the orbit
inline constexpr float kTankCameraLift = 1.6f;           // m, orbit pivot above the hull origin
inline constexpr float kTankCameraLookLift = 1.0f;       // m, the point looked at above the hull origin
inline constexpr float kTankCameraClearance = 0.6f;      // m over the ground
inline constexpr float kTankCameraSensitivity = 0.003f;  // rad per look unit
inline constexpr float kTankCameraMinPitch = -0.15f;
inline constexpr float kTankCameraMaxPitch = 0.9f;
inline constexpr float kTankAimRange = 120.0f;           // m
inline constexpr float kTurretTurnRate = 1.3f;           // rad/s
inline constexpr float kBarrelRate = 0.8f;               // rad/s
inline constexpr float kBarrelMinPitch = -0.12f;
inline constexpr float kBarrelMaxPitch = 0.45f;
inline constexpr float kCannonReload = 2.2f;             // s
inline constexpr float kShellSpeed = 75.0f;              // m/s
inline constexpr float kShellLife = 5.0f;                // s
inline constexpr float kMuzzleDistance = 3.4f;           // m along the barrel
inline constexpr float kCannonRecoil = 9000.0f * 1.2f;   // N·s along the barrel, backwards
inline constexpr float kCannonNoise = 45.0f;             // m
inline constexpr int kCrushCellsPerFrame = 90;

// The chase camera's orbit about the hull: the mouse turns it; left alone for
// 1.5 s its yaw swings back behind the hull.
struct TankOrbit {
    float yaw = 0.0f;    // rad, relative to the hull's heading
    float pitch = 0.0f;  // rad, -0.15 .. 0.9
    float idle = 0.0f;   // s without look input
};
void tankOrbitStep(TankOrbit& orbit, float lookX, float lookY, float dt);

// Where the chase camera heads for: behind the hull's level forward (turned by
// the orbit's yaw), up the orbit's pitch; at least `ground` + 0.6 m high.
glm::vec3 tankCameraTarget(const glm::vec3& hullPosition, const glm::vec3& hullForward, const TankOrbit& orbit,
                           float ground);
// One frame of the camera following its target (at min(1, 7·dt) of the way).
glm::vec3 tankCameraFollow(const glm::vec3& camera, const glm::vec3& target, float dt);

// An angle brought into -π .. π by whole turns (π taken as 3.14159).
float wrapTurretAngle(float angle);

// The turret and gun one frame further toward an aim point given in hull space
// relative to the turret pivot: the turret the short way round at 1.3 rad/s,
// the gun at 0.8 rad/s within -0.12 .. 0.45 rad.
struct TurretPose {
    float yaw = 0.0f;
    float pitch = 0.0f;
};
TurretPose turretStep(TurretPose pose, const glm::vec3& aimFromPivot, float dt);

// The turret pivot in hull space, and the barrel's frame in the world: its
// origin at the barrel pivot, its z axis along the barrel.
glm::vec3 tankTurretPivot();
glm::mat4 tankBarrelFrame(const glm::mat4& hull, float turretYaw, float barrelPitch);
// Where the turret and gun meshes are drawn: the turret turned about the pivot,
// the gun 1.6 m out along its frame, slid back by the recoil for the first
// 0.3 s of the reload (0.36 m right after a shot).
glm::mat4 tankTurretFrame(const glm::mat4& hull, float turretYaw);
glm::mat4 tankGunDrawFrame(const glm::mat4& hull, float turretYaw, float barrelPitch, float cannonTimer);
// The muzzle (3.4 m along the barrel) and the unit direction of the barrel.
struct Muzzle {
    glm::vec3 point{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};
Muzzle tankMuzzle(const glm::mat4& hull, float turretYaw, float barrelPitch);

// Grinding through walls: whether a terrain material gives way under the hull
// (the ground ones never do), whether the hull pushes hard enough, and the
// hull-space points tested in front of it, in the order they are tested
// (forward outermost, then across, then up).
bool tankCrushes(uint8_t material);
bool tankPushesForward(float throttle, float forwardSpeed);
const std::vector<glm::vec3>& tankCrushPoints();

}  // namespace vehicles
