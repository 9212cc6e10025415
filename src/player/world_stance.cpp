// The player's moves on top of plain walking: sprint, the dash (a double tap of
// sprint), crouch, prone (a double tap of crouch), the slide (crouch while
// sprinting fast), the lean while aiming, the shoulder charge that shoves
// people, and the wall tuck that pulls the weapon back near walls.
//
// When: the movement step of every fixed sub-step calls `updateStance` (unless
// a vault runs), `updateSlide` and, on the ground, `shoulderCharge`; riding or
// driving calls `cancelFootMoves` instead. Key presses count only in the first
// sub-step of a frame, so one press is one press however many sub-steps the
// frame runs. The body, the view model and the camera read the blends.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "player/PlayerRules.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kCrouchTapWindow = 0.33f;
constexpr float kSprintTapWindow = 0.32f;
constexpr float kDashTime = 4.0f;
constexpr float kDashCooldown = 2.5f;
constexpr float kSlideCooldown = 0.4f;
constexpr float kLeanReach = 0.38f;
constexpr float kLeanMargin = 0.15f;

float approach(float value, float target, float rate) { return value + (target - value) * std::min(rate, 1.0f); }

// What the wall tuck feels for: walls and things, not people. A zombie at arm's
// length must not pull the gun back, or the player could not shoot it.
class NotPeopleFilter : public BodyFilter {
public:
    explicit NotPeopleFilter(const Physics& physics) : physics_(physics) {}
    bool shouldCollide(BodyId id) const override {
        const BodyTag* tag = tagOfKind(physics_.userData(id), BodyKind::VoxelObject);
        if (tag == nullptr || tag->owner == nullptr) return true;
        return static_cast<const VoxelObject*>(tag->owner)->ownerPerson == nullptr;
    }

private:
    const Physics& physics_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Stance
// ---------------------------------------------------------------------------
float World::updateStance(float dt, const PlayerInput& input, const glm::vec3& forward, const glm::vec3& wish,
                          bool onGround) {
    PlayerMoves& m = moves;
    const bool firstStep = time.subStepsThisFrame == 0;
    const bool crouchPressed = firstStep && input.crouchPressed;
    const bool sprintPressed = firstStep && input.sprintPressed;
    const bool alive = !player.dead;
    RideSeat seat;
    const bool riding = drivenTank || drivenCar || riderSeat(seat);

    // 1. Timers.
    m.slideCooldown -= dt;
    m.dashCooldown -= dt;
    m.crouchTapTimer -= dt;
    m.vaultCooldown -= dt;
    const float v = glm::length(glm::vec2(player.velocity.x, player.velocity.z));

    // 2. Prone: a second crouch tap within 0.33 s lies down; any tap gets up.
    if (crouchPressed && !m.sprinting && !m.sliding()) {
        if (m.prone) {
            m.prone = false;
        } else if (m.crouchTapTimer > 0.0f && onGround && !riding && alive && !robotMode) {
            m.prone = true;
            if (audio) audio->play(Sfx::body_fall, std::nullopt, 0.45f, 0.15f, 1.0f);
            view.cameraShake = std::min(view.cameraShake + 0.12f, 1.0f);
        }
        m.crouchTapTimer = kCrouchTapWindow;
    }
    if (m.prone && (input.jumpHeld || sprintPressed || riding || !alive || robotMode)) m.prone = false;
    m.proneBlend = approach(m.proneBlend, m.prone ? 1.0f : 0.0f, 6.5f * dt);

    // 3-4. Sprint, and the dash of a double tap (or a tap while sprinting).
    const bool forwardMove = glm::dot(wish, forward) > 0.35f;
    const bool sprintAllowed = input.sprintHeld && forwardMove && !input.aimHeld && !input.fireHeld && !m.sliding() &&
                               !riding && !m.prone && alive;
    if (sprintPressed) {
        const bool doubleTap = time.clock - m.lastSprintPressTime < kSprintTapWindow || m.sprinting;
        if (doubleTap && m.dashCooldown <= 0.0f && forwardMove) {
            m.dashing = true;
            m.dashTime = kDashTime;
        }
        m.lastSprintPressTime = time.clock;
    }
    m.sprinting = sprintAllowed;
    if (m.dashing) {
        m.dashTime -= dt;
        if (!sprintAllowed || m.dashTime <= 0.0f) {
            m.dashing = false;
            m.dashCooldown = kDashCooldown;
        }
    }

    // 5. Slide: crouch while sprinting fast.
    if (crouchPressed && sprintAllowed && onGround && v > 6.0f && m.slideCooldown <= 0.0f && !m.sliding()) {
        m.slideTime = 0.0f;
        m.slideDirection = glm::vec2(player.velocity.x, player.velocity.z) / v;
        m.slideSpeed = slideStartSpeed(v, m.dashing);
        m.sprinting = m.dashing = false;
        view.fovKick = std::min(view.fovKick + 3.0f, 9.0f);
        view.cameraShake = std::min(view.cameraShake + 0.08f, 1.0f);
        if (audio) {
            audio->play(Sfx::body_fall, std::nullopt, 0.35f, 0.15f, 1.0f);
            audio->play(Sfx::step_dirt, std::nullopt, 0.5f, 0.1f, 1.0f);
        }
    }

    // 6-7. Crouch and the blends.
    m.crouching = input.crouchHeld && !m.sprinting && !m.sliding();
    m.sprintBlend = approach(m.sprintBlend, m.sprinting ? 1.0f : 0.0f, (m.sprinting ? 7.0f : 14.0f) * dt);
    m.dashBlend = approach(m.dashBlend, m.dashing ? 1.0f : 0.0f, 9.0f * dt);
    m.crouchBlend = approach(m.crouchBlend, m.crouching ? 1.0f : 0.0f, 9.0f * dt);
    m.slideBlend = approach(m.slideBlend, m.sliding() ? 1.0f : 0.0f, 12.0f * dt);

    // 8. Wall tuck.
    updateWallTuck(dt);

    // 9. Lean around a corner while aiming; a wall beside the head stops it.
    float target = 0.0f;
    if (input.aimHeld && canAimWeapon() && !drivenTank)
        target = (input.leanRightHeld ? 1.0f : 0.0f) - (input.leanLeftHeld ? 1.0f : 0.0f);
    m.leanAmount = approach(m.leanAmount, target, 8.0f * dt);
    glm::vec3 side(-forward.z, 0.0f, forward.x);
    side = glm::length(side) > 1e-6f ? glm::normalize(side) : glm::vec3(1.0f, 0.0f, 0.0f);
    if (m.leanAmount < 0.0f) side = -side;
    float reach = std::fabs(m.leanAmount) * kLeanReach;
    if (reach > 0.01f) {
        RayHit hit;
        const glm::vec3 eye = playerPosition() + glm::vec3(0.0f, player.eyeHeight, 0.0f);
        if (physics.rayCast(eye, side, reach + kLeanMargin, hit, BodyFilter{}, RayMask::StaticAndMoving))
            reach = std::max(hit.distance - kLeanMargin, 0.0f);
    }
    m.leanOffset = side * reach - glm::vec3(0.0f, std::fabs(m.leanAmount) * 0.05f, 0.0f);

    // 10. The speed.
    float speed = stanceSpeed(m.dashing, m.sprinting, m.prone, m.crouching);
    if (healthModelActive()) speed *= injuries.health.speedFactor();
    return speed;
}

// ---------------------------------------------------------------------------
// Slide
// ---------------------------------------------------------------------------
void World::updateSlide(float dt, const PlayerInput& input, const glm::vec3& wish, glm::vec3& velocity, float& vertical,
                        bool onGround) {
    PlayerMoves& m = moves;
    if (!m.sliding()) return;
    m.slideTime += dt;
    const float e = std::clamp(m.slideTime / kSlideLength, 0.0f, 1.0f);

    // Steering: the keys bend the slide a little.
    const glm::vec2 w(wish.x, wish.z);
    if (glm::length(w) > 0.2f) {
        m.slideDirection += glm::normalize(w) * dt * 1.2f;
        const float length = glm::length(m.slideDirection);
        if (length > 1e-6f) m.slideDirection /= length;
    }

    const float h = slideSpeedAt(m.slideSpeed, m.slideTime);
    velocity.x = m.slideDirection.x * h;
    velocity.z = m.slideDirection.y * h;

    // A jump ends it with a hop; so do its end, a crawl below 2 m/s and leaving the ground.
    bool ends;
    if (input.jumpHeld && onGround) {
        vertical = 5.0f;
        ends = true;
    } else {
        ends = !(e < 1.0f && h >= 2.0f && onGround);
    }
    if (ends) {
        m.slideCooldown = kSlideCooldown;
        m.slideTime = -1.0f;
    }
}

// ---------------------------------------------------------------------------
// Shoulder charge
// ---------------------------------------------------------------------------
void World::shoulderCharge(float dt, glm::vec3& velocity) {
    PlayerMoves& m = moves;
    m.chargeCooldown -= dt;
    const float speed = glm::length(glm::vec2(velocity.x, velocity.z));
    RideSeat seat;
    if (m.chargeCooldown > 0.0f || speed < 3.6f || player.dead || drivenTank || drivenCar || riderSeat(seat) ||
        robotMode || god.godMode || m.prone || m.sliding())
        return;

    const glm::vec3 P = playerPosition();
    const glm::vec3 heading(velocity.x / speed, 0.0f, velocity.z / speed);
    const float strength = std::clamp(speed * 0.32f, 1.1f, 2.4f);
    for (const PersonPtr& person : people.list) {
        if (!person || person->removed || !person->isAlive() || !person->hasAnyPart()) continue;
        if (player.humanShield.refersTo(person.get())) continue;
        const glm::vec3 offset = person->position - P;
        const float across = glm::length(glm::vec2(offset.x, offset.z));
        if (std::fabs(offset.y) > 1.2f || across < 0.05f || across > 0.8f) continue;
        const glm::vec3 dir(offset.x / across, 0.0f, offset.z / across);
        if (glm::dot(dir, heading) < 0.5f) continue;
        // Someone who cannot stumble refuses; the next one is tried.
        if (!person->shove(*this, glm::normalize(dir + glm::vec3(0.0f, 0.08f, 0.0f)) * strength)) continue;

        velocity = velocity * 0.22f - dir * 1.7f;
        m.shoveCount += 1;
        m.chargeCooldown = 0.7f;
        if (audio) audio->play(Sfx::kick_hit, P + dir * 0.4f + glm::vec3(0.0f, 1.1f, 0.0f), 0.3f + 0.1f * strength, 0.15f, 1.0f);
        const float roll = rngRange(rng(), -0.6f, 0.6f);
        view.cameraShake = std::min(view.cameraShake + 0.1f, 1.0f);
        view.kickPitchVelocity += 1.2f;
        view.kickYawVelocity += roll;
        view.modelPositionVelocity += glm::vec3(0.0f, -0.4f, 0.9f);
        view.modelRotationVelocity += glm::vec3(0.6f, 0.0f, roll - 0.5f);
        return;
    }
}

// ---------------------------------------------------------------------------
// Wall tuck
// ---------------------------------------------------------------------------
void World::updateWallTuck(float dt) {
    PlayerMoves& m = moves;
    const int id = weapons.weaponId;
    const bool melee = weaponRow(id).melee || id == kFistsId;
    const bool fixedView = view.bulletCam.active || scenario.fixedCamera;
    const bool skipped = melee || drivenTank || weapons.usedTurret || player.dead || god.godMode ||
                         (view.thirdPersonBlend > 0.5f && !fixedView) || id < 0 || id >= kWeaponCount;
    float angle = 0.0f, push = 0.0f;
    bool blocked = false;
    if (!skipped) {
        // How far the muzzle reaches ahead of the eye, and the barrel's length.
        const glm::vec3 half = weaponView.weaponHalfExtents[size_t(id)];
        const glm::vec3 grip = weaponView.weaponGrip[size_t(id)];
        const float front = id >= kBuiltInWeaponCount ? 0.34f : half.z + 0.3f - grip.z;
        const float length = std::max(grip.z + half.z, 0.08f);
        const float reach = length + front + 0.06f;
        const glm::vec3 eye = eyePosition();
        const glm::vec3 d = viewDirection();
        const NotPeopleFilter notPeople(physics);
        RayHit hit;
        if (physics.rayCast(eye, d, reach, hit, notPeople, RayMask::StaticAndMoving)) {
            const float D = hit.distance - 0.06f - front;
            angle = std::acos(std::clamp(D / length, 0.0f, 1.0f));
            push = std::min(std::max(-D, 0.0f), 0.16f);
            blocked = angle > 0.5f;
        }
        // The second ray from where the weapon hangs, below and right of the eye.
        const glm::vec3 right = glm::normalize(glm::vec3(-d.z, 0.0f, d.x) + glm::vec3(0.0001f));
        const glm::vec3 up = glm::cross(right, d);
        const float aim = std::clamp(view.aimAmount, 0.0f, 1.0f);
        const glm::vec3 low = eye + (right * 0.17f - up * 0.2f) * (1.0f - 0.8f * aim);
        RayHit lowHit;
        if (physics.rayCast(low, d, reach, lowHit, notPeople, RayMask::StaticAndMoving)) {
            const float lowAngle = std::min(std::acos(std::clamp((lowHit.distance - 0.06f - front) / length, 0.0f, 1.0f)), 0.45f);
            angle = std::max(angle, lowAngle);
        }
    }
    m.wallTuckAngle = approach(m.wallTuckAngle, angle, 14.0f * dt);
    m.wallTuckPush = approach(m.wallTuckPush, push, 14.0f * dt);
    m.weaponBlocked = blocked && m.wallTuckAngle > 0.4f;
}

float World::cancelFootMoves(float dt) {
    PlayerMoves& m = moves;
    const float k = std::exp(-12.0f * dt);
    m.sprinting = m.dashing = m.crouching = m.weaponBlocked = false;
    m.slideTime = -1.0f;
    m.wallTuckAngle *= k;
    m.wallTuckPush *= k;
    m.sprintBlend *= k;
    m.dashBlend *= k;
    m.crouchBlend *= k;
    m.slideBlend *= k;
    return m.wallTuckAngle;
}
