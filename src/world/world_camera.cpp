// Camera: the World has no camera object; the eye, the view direction and the
// view matrix are derived each time they are asked for, from the player's state
// and whatever the player rides, drives or has been thrown out as. Also the
// fixed camera of photo mode, menu scenes and tests, the projection of a world
// point to the screen, and the bullet camera: a slow-motion shot that follows a
// long sniper bullet to a living target, fires when it arrives and circles it.
//
// The eye and the view direction are asked for in many places every frame, so
// both stay cheap and free of side effects.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "render/FrameMath.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kStandingEye = 1.62f;
constexpr float kDeadEye = 0.3f;
constexpr float kRespawnDelay = 3.0f;
constexpr float kBulletCamRange = 250.0f;
constexpr float kBulletCamMinDistance = 14.0f;
constexpr float kBulletCamCooldown = 12.0f;
constexpr uint32_t kBulletCamLayers = 7;  // static, moving and debris

// The right vector of a direction on the ground; the small bias keeps a
// straight-up direction from giving a zero vector.
glm::vec3 groundRight(const glm::vec3& d) { return glm::normalize(glm::vec3(-d.z, 0.0f, d.x) + glm::vec3(0.0001f)); }

glm::vec3 towards(const glm::vec3& from, const glm::vec3& to, float fraction) {
    return from + (to - from) * std::min(fraction, 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------
// Eye and direction
// ---------------------------------------------------------------------------
glm::vec3 World::playerPosition() const { return player.character ? player.character->position() : glm::vec3(0.0f); }

glm::vec3 World::eyePosition() const {
    if (view.bulletCam.active) return view.bulletCam.eye;
    if (drivenTank) return tankEye();
    float h = player.eyeHeight;
    if (player.dead) {
        // The eye sinks to the ground over the first half second after death.
        const float b = std::clamp(2.0f * (kRespawnDelay - player.respawnTimer), 0.0f, 1.0f);
        h = (1.0f - b) * kStandingEye + b * kDeadEye;
        return playerPosition() + glm::vec3(0.0f, h - player.limpDip, 0.0f);
    }
    if (player.playerRagdoll) return ragdollEye();
    glm::vec3 seated;
    if (seatedEye(h, seated)) return seated;
    return playerPosition() + glm::vec3(0.0f, h - player.limpDip, 0.0f) + player.viewOffset + moves.leanOffset;
}

// Third-person weight: only on foot-like views, never dead, in a tank, under the
// bullet camera or the fixed camera.
static float thirdPersonWeight(const World& w) {
    const float blend = w.view.thirdPersonBlend;
    if (blend <= 0.001f || w.drivenTank || w.view.bulletCam.active || w.scenario.fixedCamera || w.player.dead) return 0.0f;
    return blend;
}

glm::vec3 World::leanEyePosition() const { return eyePosition() + thirdPersonWeight(*this) * view.thirdPersonOffset; }

glm::vec3 World::viewDirection() const {
    if (view.bulletCam.active) return view.bulletCam.lookDirection;
    if (drivenTank) return tankViewDirection;
    return directionFromAngles(player.yaw, player.pitch);
}

// ---------------------------------------------------------------------------
// View matrix
// ---------------------------------------------------------------------------
glm::mat4 World::cameraTransform() const {
    const float a = thirdPersonWeight(*this);
    const float shake = options.shakeScale;
    glm::vec3 p = leanEyePosition() + view.shakeOffset * shake * (1.0f + 0.8f * a);
    const glm::vec3 d = viewDirection();

    const bool bob = !drivenTank && !drivenCar && !view.bulletCam.active && !scenario.fixedCamera &&
                     view.thirdPersonBlend < 0.5f;
    if (bob) {
        p += groundRight(d) * (0.014f * view.bobAmount * std::sin(view.bobPhase));
        p.y += 0.08f * view.landingDip - 0.028f * view.bobAmount * std::fabs(std::cos(view.bobPhase));
    }
    const glm::mat4 look = glm::lookAt(p, p + d, glm::vec3(0.0f, 1.0f, 0.0f));
    if (view.bulletCam.active) return look;

    const float tilt = drivenTank ? 0.0f : 0.2f * moves.leanAmount + player.diveRoll + 0.06f * moves.slideBlend;
    const float car = drivenCar ? carLean() : 0.0f;
    const float yawAngle = (view.kickYaw + view.shakeYaw) * shake;
    const float pitchAngle = -((view.kickPitch + view.shakePitch) * shake + a * view.thirdPersonPitch);
    const float rollAngle = (view.rollKick + view.shakeRoll) * shake + tilt + car + planeRoll() + a * view.thirdPersonRoll;
    const glm::mat4 yawR = glm::rotate(glm::mat4(1.0f), yawAngle, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 pitchR = glm::rotate(glm::mat4(1.0f), pitchAngle, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::mat4 rollR = glm::rotate(glm::mat4(1.0f), rollAngle, glm::vec3(0.0f, 0.0f, 1.0f));
    return rollR * pitchR * yawR * look;
}

void World::setFixedCamera(bool on, const glm::vec3& eye, const glm::vec3& target) {
    scenario.fixedCamera = on;
    scenario.fixedEye = eye;
    scenario.fixedTarget = target;
    scenario.fixedUp = glm::vec3(0.0f, 1.0f, 0.0f);
}

namespace {

// Yaw and pitch of the view from `eye` toward `target`; false when they coincide.
bool viewAnglesToward(const glm::vec3& eye, const glm::vec3& target, float& yaw, float& pitch) {
    const glm::vec3 d = target - eye;
    const float len = glm::length(d);
    if (!(len > 1e-6f)) return false;
    const glm::vec3 u = d / len;
    yaw = std::atan2(u.x, u.z);
    pitch = std::clamp(std::asin(std::clamp(u.y, -1.0f, 1.0f)), -1.0f, 1.0f);
    return true;
}

}  // namespace

void World::lookAtPoint(const glm::vec3& point) { viewAnglesToward(eyePosition(), point, player.yaw, player.pitch); }

bool World::worldToScreen(const glm::vec3& point, glm::vec2& screen) const {
    const glm::vec4 clip = renderWalk.viewProj * glm::vec4(point, 1.0f);
    if (clip.w <= 0.01f) return false;
    screen = glm::vec2(0.5f + 0.5f * clip.x / clip.w, 0.5f - 0.5f * clip.y / clip.w);
    return true;
}

// ---------------------------------------------------------------------------
// Bullet camera
// ---------------------------------------------------------------------------
bool World::startBulletCamera(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& muzzle) {
    BulletCamera& cam = view.bulletCam;
    if (cam.cooldown > 0.0f || scenario.menuScene || drivenTank || cam.active) return false;
    RayHit hit;
    if (!physics.rayCast(origin, direction, kBulletCamRange, hit, BodyFilter{}, kBulletCamLayers)) return false;
    if (hit.distance < kBulletCamMinDistance) return false;
    if (tagOfKind(hit.userData, BodyKind::VoxelObject) == nullptr || !isLivingPersonPart(hit.bodyId)) return false;

    const float cooldown = cam.cooldown;
    cam = BulletCamera{};
    cam.cooldown = cooldown;
    cam.active = true;
    cam.shotOrigin = cam.eye = origin;
    cam.shotDirection = cam.lookDirection = direction;
    cam.muzzle = cam.bulletPosition = muzzle;
    cam.target = hit.point;
    cam.hitDistance = hit.distance;
    cam.flightTime = std::clamp(0.7f + 0.018f * hit.distance, 0.9f, 2.2f);
    cam.cooldown = kBulletCamCooldown;
    return true;
}

void World::updateBulletCamera(float dt, PlayerInput& input) {
    BulletCamera& cam = view.bulletCam;
    cam.cooldown -= dt;
    if (!cam.active) return;
    const glm::vec3 r = groundRight(cam.shotDirection);
    cam.elapsed += dt;

    if (!cam.orbiting) {
        // Following the bullet: it slows into the target on a smoothstep.
        const float s = std::clamp(cam.elapsed / cam.flightTime, 0.0f, 1.0f);
        const float travelled = (0.75f * s + 0.25f * s * s * (3.0f - 2.0f * s)) * cam.hitDistance;
        cam.bulletPosition = cam.shotOrigin + cam.shotDirection * travelled;
        const glm::vec3 wanted = cam.bulletPosition - 0.55f * cam.shotDirection + 0.2f * r + glm::vec3(0.0f, 0.07f, 0.0f);
        cam.eye = cam.elapsed < 0.05f ? wanted : towards(cam.eye, wanted, 25.0f * dt);
        cam.lookDirection = glm::normalize(cam.bulletPosition + 0.4f * cam.shotDirection - cam.eye);
        uint64_t& state = rng();
        if (rngFloat(state) < 0.8f) {
            const glm::vec3 u = randomUnitVector(state);
            const float size = 0.006f + 0.006f * rngFloat(state);
            spawnSmokeParticle(cam.bulletPosition - 0.08f * cam.shotDirection, u * 0.02f,
                               glm::vec3(0.75f), size, 0.0f, 0.5f);
        }
        if (cam.elapsed >= cam.flightTime) {
            cam.orbiting = true;
            cam.elapsed = 0.0f;
            const int savedSource = weapons.damageSource;
            weapons.damageSource = 3;
            traceBulletCameraShot();
            weapons.damageSource = savedSource;
            view.cameraShake = std::max(view.cameraShake, 0.4f);
        }
    } else {
        const float c = std::cos(0.35f * cam.elapsed);
        const float n = std::sin(0.35f * cam.elapsed);
        const glm::vec3 wanted = cam.target + 1.3f * (r * c - 0.6f * cam.shotDirection * n) - 0.6f * cam.shotDirection +
                                 glm::vec3(0.0f, 0.25f, 0.0f);
        cam.eye = towards(cam.eye, wanted, 2.5f * dt);
        cam.lookDirection = glm::normalize(cam.target - cam.eye);
        if (cam.elapsed >= cam.orbitTime) cam.active = false;
    }
    if (!cam.active) return;

    // The shot flies on its own: the player's hands and feet wait.
    input.moveX = input.moveZ = input.lookDx = input.lookDy = 0.0f;
    input.jumpHeld = input.fireHeld = input.firePressed = false;
    input.aimHeld = input.aimPressed = input.grenadePressed = false;
    input.interactPressed = input.reloadPressed = input.kickPressed = false;
}

// ---------------------------------------------------------------------------
// Free cameras of god mode, the map editor and the drone
// ---------------------------------------------------------------------------

void World::setGodInput(const GodInput& input) {
    if (selfTest.holdGodInput) return;
    god.input = input;
}

void World::setGodCamera(const glm::vec3& eye, const glm::vec3& target) {
    god.cameraEye = eye;
    const glm::vec3 offset = target - eye;
    if (glm::dot(offset, offset) < 1e-12f) return;  // no direction: keep the look
    const glm::vec3 d = glm::normalize(offset);
    god.cameraYaw = std::atan2(d.x, d.z);
    god.cameraPitch = std::asin(std::clamp(d.y, -1.0f, 1.0f));
}

glm::vec3 World::godCameraForward() const { return directionFromAngles(god.cameraYaw, god.cameraPitch); }
