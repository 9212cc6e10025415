// Small World services around the player, with no state of their own: where a
// spawned thing should go, putting the player somewhere looking at something,
// the nearest door, window pane or body part, opening and closing a door, and a
// ray test against the player's own capsule (the player has no body in the ray
// casts, so shots, rockets and projectiles ask this instead).
//
// Users: the interact key (doors), the spawn menu (placement), the weapons (the
// capsule test) and above all the scenario self-tests.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "world/World.h"

namespace {

constexpr float kDoorSwing = 1.45f;     // rad the door is swung open to
constexpr float kDoorOpenAngle = 0.3f;  // rad: beyond this a door counts as open
constexpr float kDoorMotorTorque = 500.0f;
constexpr float kDoorMotorTime = 1.3f;
constexpr float kDoorCreakTime = 1.5f;

}  // namespace

// ---------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------
bool World::findPlacementPoint(float distance, glm::vec3& point) const {
    RayHit hit;
    const glm::vec3 d = viewDirection();
    if (physics.rayCast(eyePosition(), d, distance, hit, BodyFilter{}, RayMask::Gameplay) && hit.normal.y > 0.5f) {
        point = hit.point;
        return true;
    }
    const glm::vec3 ahead = glm::normalize(glm::vec3(d.x + 0.0001f, 0.0f, d.z + 0.0001f));
    point = playerPosition() + 4.0f * ahead;
    return false;
}

float World::placePlayerLookingAt(const glm::vec3& position, const glm::vec3& target) {
    if (player.character) {
        player.character->setPosition(position);
        player.character->setLinearVelocity(glm::vec3(0.0f));
    }
    player.velocity = glm::vec3(0.0f);
    const glm::vec3 d = target - eyePosition();
    if (glm::dot(d, d) > 1e-12f) {
        const glm::vec3 u = glm::normalize(d);
        player.yaw = std::atan2(u.x, u.z);
        player.pitch = std::asin(std::clamp(u.y, -1.0f, 1.0f));
    }
    return player.pitch;
}

// ---------------------------------------------------------------------------
// Doors, panes and body parts
// ---------------------------------------------------------------------------
bool World::nearestDoor(const glm::vec3& point, glm::vec3& handle, glm::vec3& push, float& hingeAngle,
                        bool& hasHinge) const {
    const Door* best = nullptr;
    float bestDistance = 0.0f;
    for (const Door& door : indoor.doors) {
        if (door.object == nullptr) continue;
        const float d = glm::length(door.hingePoint - point);
        if (best == nullptr || d < bestDistance) {
            best = &door;
            bestDistance = d;
        }
    }
    if (best == nullptr) return false;
    handle = best->hingePoint + 0.6f * best->axis;
    push = glm::vec3(best->axis.z, 0.0f, -best->axis.x);
    hasHinge = physics.isConstraintValid(best->hinge);
    hingeAngle = hasHinge ? physics.hingeAngle(best->hinge) : 0.0f;
    return true;
}

bool World::useNearestDoor(const glm::vec3& point) {
    glm::vec3 handle, push;
    float angle = 0.0f;
    bool hinge = false;
    if (!nearestDoor(point, handle, push, angle, hinge)) return false;
    for (Door& door : indoor.doors) {
        if (door.object == nullptr) continue;
        if (glm::length(door.hingePoint + 0.6f * door.axis - handle) > 0.01f) continue;
        toggleDoor(door, playerPosition());
        return true;
    }
    return false;
}

// A closed door swings away from where the player stands; an open one closes.
void World::toggleDoor(Door& door, const glm::vec3& standing) {
    if (door.object == nullptr || !physics.isConstraintValid(door.hinge)) return;
    const glm::vec3 h = door.hingePoint;
    const glm::vec3 leaf = door.axis;
    float target = 0.0f;
    if (std::fabs(physics.hingeAngle(door.hinge)) < kDoorOpenAngle) {
        target = (standing.x - h.x) * leaf.z - (standing.z - h.z) * leaf.x > 0.0f ? -kDoorSwing : kDoorSwing;
        playSound(Sfx::door_creak, h, 0.7f, 0.1f);
        door.creakTimer = kDoorCreakTime;
    }
    physics.setHingeMotorTarget(door.hinge, target, kDoorMotorTorque);  // clamped to the hinge's limits
    door.motorTimer = kDoorMotorTime;
    physics.activate(door.body);
}

bool World::nearestWindowPane(const glm::vec3& point, glm::vec3& position, glm::vec3& facing) const {
    const VoxelObject* best = nullptr;
    float bestDistance = 0.0f;
    for (const VoxelObjectPtr& object : objects) {
        if (!object || object->destroyed || !object->glassPane) continue;
        const float d = glm::length(glm::vec3(object->transform[3]) - point);
        if (best == nullptr || d < bestDistance) {
            best = object.get();
            bestDistance = d;
        }
    }
    if (best == nullptr) return false;
    position = glm::vec3(best->transform[3]);
    facing = glm::normalize(glm::vec3(best->transform[2]));
    return true;
}

bool World::nearestBodyPart(int part, glm::vec3& position) const {
    if (part < 0 || part >= kPersonParts) return false;
    const glm::vec3 eye = eyePosition();
    float bestDistance = 1e8f;
    bool found = false;
    for (const PersonPtr& person : people.list) {
        if (!person || person->removed || !person->isAlive() || !person->isPartConnected(part)) continue;
        const VoxelObject* object = person->parts[size_t(part)];
        if (object == nullptr || object->destroyed) continue;
        const glm::vec3 p = physics.bodyPosition(object->body);
        const float d = glm::length(p - eye);
        if (d < bestDistance) {
            bestDistance = d;
            position = p;
            found = true;
        }
    }
    return found;
}

// ---------------------------------------------------------------------------
// The player's capsule
// ---------------------------------------------------------------------------
bool World::rayHitsPlayer(const glm::vec3& origin, const glm::vec3& direction, float maxLength, float& distance) const {
    const float r = robotMode ? 0.45f : 0.33f;
    const glm::vec3 c = playerPosition();
    const float bottom = c.y + 0.35f - r;
    const float top = c.y + std::max(player.eyeHeight - 0.07f, 0.4f) + r;

    // The closest horizontal approach to the capsule's axis.
    const glm::vec2 dh(direction.x, direction.z);
    const glm::vec2 oc(origin.x - c.x, origin.z - c.z);
    const float dh2 = glm::dot(dh, dh);
    const float t = dh2 <= 1e-8f ? 0.0f : std::clamp(-glm::dot(oc, dh) / dh2, 0.0f, maxLength);
    const float q = glm::length(oc + dh * t);
    const float y = origin.y + t * direction.y;
    if (q > r || y < bottom || y > top) return false;

    const float entry = std::max(t - std::sqrt(std::max(r * r - q * q, 0.0f)) / std::max(std::sqrt(dh2), 0.0001f), 0.0f);
    distance = entry;
    return entry <= maxLength;
}
