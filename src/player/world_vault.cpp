// Vaulting: a jump at a ledge between 0.4 m and 1.75 m high climbs onto it when
// its top goes on, or hops over it when the far side drops away. The vault is a
// scripted move of the character along two smoothstep phases (up to a point
// above the ledge, then on to the target); while it runs no other movement
// applies, the held weapon dips and the hands reach for the ledge.
//
// When: the movement step of every fixed sub-step calls `updateVault` first and
// stops there while a vault runs; with jump held (not swimming, not sliding,
// not lying) it calls `tryStartVault`. The character is placed each sub-step
// with its velocity zeroed (a teleport, no sweep), so the capsule passes over
// the ledge's edge without snagging on it.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "player/PlayerRules.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159f;
constexpr float kMinRise = 0.4f;
constexpr float kMaxRise = 1.75f;
constexpr float kMaxHopRise = 1.35f;
constexpr float kNoFloor = -1.0e9f;

float smoothstep(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

bool World::tryStartVault(const glm::vec3& forward) {
    PlayerMoves& m = moves;
    if (m.vaulting() || m.vaultCooldown > 0.0f || drivenTank || drivenCar || player.dead || player.diving) return false;
    const glm::vec3 P = playerPosition();
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const BodyFilter all;
    const uint32_t mask = RayMask::StaticAndMoving;
    RayHit hit;

    // The wall: the nearest of three rays at knee, waist and chest height.
    float a = 1.0e9f;
    for (const float height : {0.45f, 0.95f, 1.35f}) {
        if (physics.rayCast(P + up * height, forward, 1.0f, hit, all, mask)) a = std::min(a, hit.distance);
    }
    if (a > 1.0f) return false;

    // Its top, found from above.
    if (!physics.rayCast(P + forward * (a + 0.2f) + up * 2.1f, -up, 2.1f, hit, all, mask) || hit.distance < 0.05f)
        return false;
    const glm::vec3 top = hit.point;
    const float h = top.y;
    const float rise = h - P.y;
    if (rise < kMinRise || rise > kMaxRise) return false;

    // Room above the top, and the floor beyond the wall.
    const float headroom =
        physics.rayCast(glm::vec3(top.x, h + 0.05f, top.z), up, 2.0f, hit, all, mask) ? hit.distance : 2.0f;
    glm::vec3 beyond = P + forward * (a + 0.8f);
    beyond.y = h + 0.3f;
    const bool floorFound = physics.rayCast(beyond, -up, rise + 1.8f, hit, all, mask);
    const float g = floorFound ? hit.point.y : kNoFloor;

    glm::vec3 target;
    if (g >= h - 0.35f) {
        // The top goes on: climb onto it.
        if (headroom < 1.75f) return false;
        target = top + forward * 0.12f;
        target.y = h + 0.02f + forward.y * 0.12f;
        m.vaultHop = false;
    } else {
        // The far side drops away: hop over, if the way over and the landing are clear.
        if (headroom < 0.75f || rise > kMaxHopRise || !floorFound) return false;
        if (physics.rayCast(P + up * (rise + 0.4f), forward, a + 0.9f, hit, all, mask)) return false;
        glm::vec3 landing = P + forward * (a + 0.8f);
        landing.y = g + 0.02f;
        if (physics.rayCast(landing + up * 0.05f, up, 1.7f, hit, all, mask)) return false;
        target = landing;
        m.vaultHop = true;
    }

    m.vaultStart = P;
    m.vaultElapsed = 0.0f;
    m.vaultTarget = target;
    m.vaultLedgeHeight = h;
    m.vaultLedge = glm::vec3(P.x + a * forward.x, h, P.z + a * forward.z);
    m.vaultDirection = forward;
    m.vaultDuration = m.vaultHop ? 0.5f : rise * 0.22f + 0.32f;
    m.slideTime = -1.0f;
    m.dashing = false;
    if (audio) audio->play(Sfx::grab, std::nullopt, 0.55f, 0.1f, 1.0f);
    view.kickPitchVelocity -= 2.8f;
    return true;
}

bool World::updateVault(float dt, const PlayerInput&) {
    PlayerMoves& m = moves;
    if (!m.vaulting() || !player.character) return false;
    m.vaultElapsed += dt;
    const float e = m.vaultElapsed / m.vaultDuration;
    const float split = m.vaultHop ? 0.4f : 0.55f;
    const glm::vec3 dir = m.vaultDirection;
    const glm::vec3 mid(m.vaultStart.x + 0.15f * dir.x, m.vaultLedgeHeight + (m.vaultHop ? 0.25f : 0.05f),
                        m.vaultStart.z + 0.15f * dir.z);

    glm::vec3 position;
    if (e < split) {
        position = glm::mix(m.vaultStart, mid, smoothstep(std::clamp(e / split, 0.0f, 1.0f)));
    } else {
        const float s = smoothstep(std::clamp((e - split) / (1.0f - split), 0.0f, 1.0f));
        position = glm::mix(mid, m.vaultTarget, s);
        if (m.vaultHop) position.y += std::sin(s * kPi) * 0.12f;
    }
    player.character->setPosition(position);
    player.character->setLinearVelocity(glm::vec3(0.0f));
    player.velocity = glm::vec3(0.0f);

    if (e >= 1.0f) {
        m.vaultElapsed = -1.0f;
        m.vaultCooldown = 0.25f;
        view.landingDipVelocity -= 0.8f;
        player.velocity = glm::vec3(2.0f * dir.x, 0.0f, 2.0f * dir.z);
        if (audio) audio->play(footstepSound(position), std::nullopt, 0.4f, 0.1f, 1.0f);
    }
    return true;
}

float World::vaultBob() const {
    if (!moves.vaulting() || !(moves.vaultDuration > 0.0f)) return 0.0f;
    return std::sin(kPi * std::clamp(moves.vaultElapsed / moves.vaultDuration, 0.0f, 1.0f));
}

bool World::vaultHandTargets(const glm::mat4& matrix, glm::vec3& right, glm::vec3& left) const {
    const PlayerMoves& m = moves;
    if (!m.vaulting() || !(m.vaultDuration > 0.0f) || m.vaultElapsed / m.vaultDuration > 0.8f) return false;
    const glm::vec3 dir = m.vaultDirection;
    glm::vec3 ledge = m.vaultLedge - 0.05f * dir;
    ledge.y += 0.04f - 0.05f * dir.y;
    glm::vec3 side(-dir.z, 0.0f, dir.x);
    side = glm::length(side) > 1e-6f ? glm::normalize(side) * 0.22f : glm::vec3(0.22f, 0.0f, 0.0f);
    right = transformPoint(matrix, ledge + side);
    left = transformPoint(matrix, ledge - side);
    return true;
}
