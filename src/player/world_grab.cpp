// Grab and drag: the body the player grabbed (a loose object or a part of a
// person's ragdoll) is pulled toward the point held in front of the camera by a
// damped spring, as a force at the grab point every fixed sub-step (a force
// lasts one step in the physics wrapper). A grabbed person stays limp; a corpse
// dragged over the ground leaves a trail of blood stains.
//
// The frame update starts, throws and lets go of the grab
// (player/world_player_actions.cpp); a hit that kills the player, the removal
// of the grabbed person and the level reset clear it too.
#include <algorithm>
#include <cmath>

#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kPersonPull = 25.0f;
constexpr float kPersonForceCap = 5000.0f;  // N
constexpr float kTrailSpacing = 0.18f;      // m between stains
constexpr float kTrailHeight = 0.6f;        // m above the ground: lifted, no trail

}  // namespace

void World::stepGrab(float, const PlayerInput&) {
    GrabState& grab = weapons.grab;
    if (grab.bodyId == kInvalidBodyId) return;
    if (!physics.isValid(grab.bodyId)) {
        grab.bodyId = kInvalidBodyId;
        return;
    }
    const BodyId body = grab.bodyId;
    const bool dynamic = isDynamicBody(body);
    const glm::vec3 G = glm::vec3(physics.bodyTransform(body) * glm::vec4(grab.localPoint, 1.0f));
    const glm::vec3 T = eyePosition() + viewDirection() * grab.distance;
    const glm::vec3 V = physics.pointVelocity(body, G);
    Person* person = grab.person.get();
    const float mass = physics.mass(body);
    const float k = person != nullptr ? kPersonPull : (dynamic ? mass : 1.0f);
    glm::vec3 F = ((T - G) * 90.0f - V * 12.0f) * k;

    if (person != nullptr) {
        person->addStun(*this, 1.3f);
        // A corpse dragged along the ground leaves a stain every 18 cm.
        if (person->dead && person->hasAnyPart()) {
            const glm::vec3 P = person->bodyPosition(*this);
            grab.dragDistance += glm::length(P - grab.dragLastPosition);
            grab.dragLastPosition = P;
            if (grab.dragDistance > kTrailSpacing) {
                grab.dragDistance = 0.0f;
                const float ground = terrain.groundBelow(P + glm::vec3(0.0f, 0.3f, 0.0f));
                // In the dragged person's own blood colour (none: red).
                if (P.y - ground < kTrailHeight)
                    addSplat(glm::vec3(P.x, ground + 0.004f, P.z), glm::vec3(0.0f, 1.0f, 0.0f),
                             rngRange(rng(), 0.1f, 0.18f), person->customBloodColor());
            }
        }
    }

    if (!dynamic) return;
    const float cap = person != nullptr ? kPersonForceCap : mass * 3000.0f + 50.0f;
    const float size = glm::length(F);
    if (size > cap) F *= cap / size;
    physics.addForceAt(body, F, G);
}
