// The harpoon's line: out while the harpoon flies, then hooked. A light object
// on the line is reeled toward a point in front of the player; a hook in a wall,
// the ground or something heavy pulls the player up to it instead, and at the
// end of the pull he steps onto the ledge when there is room, else hops.
// Letting go ends any harpoon still in flight and stops the reel's sound.
#include <cmath>

#include "audio/Audio.h"
#include "world/World.h"

namespace {

constexpr int kHarpoonGun = 14;
constexpr float kReelSpeed = 9.0f, kReelLift = 1.2f;  // m/s
constexpr float kArrived = 1.3f;                      // m
constexpr float kReelLimit = 4.0f, kPullLimit = 3.5f;  // s
constexpr float kPullSpeed = 13.0f;                   // m/s
constexpr float kHop = 4.5f;                          // m/s

}  // namespace

bool World::harpoonLineOut() const { return weaponSide.harpoon.hooked || weaponSide.harpoon.flying; }

void World::launchHarpoonLine() {
    HarpoonLine& line = weaponSide.harpoon;
    line = HarpoonLine{};
    line.flying = true;
}

void World::releaseHarpoon() {
    HarpoonLine& line = weaponSide.harpoon;
    line.hooked = false;
    line.fixedAnchor = false;
    line.flying = false;
    line.object = nullptr;
    for (Projectile& p : weaponSide.projectiles)
        if (p.kind == ProjectileKind::Harpoon) p.life = -1.0f;
    if (audio) audio->setLoop(Sfx::rope_reel, false, 1.0f, 1.0f);
}

glm::vec3 World::harpoonAnchor() const {
    const HarpoonLine& line = weaponSide.harpoon;
    if (line.object != nullptr && !line.object->destroyed)
        return glm::vec3(physics.bodyTransform(line.object->body) * glm::vec4(line.localPoint, 1.0f));
    return line.point;
}

void World::stepHarpoon(float dt) {
    HarpoonLine& line = weaponSide.harpoon;
    if (!line.hooked) return;
    line.reel += dt;
    if (player.dead || drivenTank || weapons.weaponId != kHarpoonGun) {
        releaseHarpoon();
        return;
    }
    if (audio) audio->setLoop(Sfx::rope_reel, true, 0.5f, 1.0f);
    if (line.fixedAnchor) return;
    if (line.object == nullptr || line.object->destroyed) {
        releaseHarpoon();
        return;
    }
    const glm::vec3 f = viewDirection();
    const glm::vec3 flat = glm::normalize(glm::vec3(f.x + 0.0001f, 0.0f, f.z + 0.0001f));
    const glm::vec3 target = playerPosition() + glm::vec3(flat.x, 0.8f, flat.z);
    const glm::vec3 e = target - harpoonAnchor();
    const float n = glm::length(e);
    if (n < kArrived || line.reel > kReelLimit) {
        releaseHarpoon();
        return;
    }
    if (isDynamicBody(line.object->body))
        physics.setLinearVelocity(line.object->body, e / n * kReelSpeed + glm::vec3(0.0f, kReelLift, 0.0f));
}

void World::harpoonGrapple(glm::vec3& v, float& w, bool jumpHeld) {
    const HarpoonLine& line = weaponSide.harpoon;
    if (!line.hooked || !line.fixedAnchor) return;
    const glm::vec3 h = harpoonAnchor();
    const glm::vec3 c = playerPosition();
    const glm::vec3 e = h - (c + glm::vec3(0.0f, 1.0f, 0.0f));
    const float n = glm::length(e);
    if (n >= 1.2f && !jumpHeld && line.reel <= kPullLimit) {
        v = glm::vec3(e.x, 0.0f, e.z) / n * kPullSpeed;
        w = e.y / n * kPullSpeed + 0.5f;
        return;
    }
    // The pull ends: a standing spot just beyond the hook, with head room.
    glm::vec3 beyond(h.x - c.x, 0.0f, h.z - c.z);
    const float across = glm::length(beyond);
    beyond = across > 0.01f ? beyond / across * 0.45f : glm::vec3(0.0f);
    const glm::vec3 s = h + beyond + glm::vec3(0.0f, 1.2f, 0.0f);
    const float g = terrain.groundBelow(s);
    const bool room = n < 1.6f && std::abs(g - h.y) <= 1.0f && !terrain.isSolidAt(glm::vec3(s.x, g + 0.45f, s.z)) &&
                      !terrain.isSolidAt(glm::vec3(s.x, g + 1.55f, s.z));
    releaseHarpoon();
    if (room && player.character) {
        player.character->setPosition(glm::vec3(s.x, g + 0.05f, s.z));
        v = glm::vec3(0.0f);
        w = 0.0f;
    } else {
        w = kHop;
    }
}
