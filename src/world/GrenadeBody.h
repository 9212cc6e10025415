// The body of a hand grenade, thrown by the player or by an enemy: a small
// continuous box on the debris layer, tagged with its record.
#pragma once

#include <cstdint>

#include "weapons/WeaponRecords.h"
#include "world/Physics.h"

inline BodySpec grenadeBody(Grenade& grenade, const glm::vec3& position) {
    BodySpec spec;
    spec.halfExtents = glm::vec3(0.045f, 0.06f, 0.045f);
    spec.position = position;
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::DEBRIS;
    spec.mass = 0.45f;
    spec.friction = 0.6f;
    spec.restitution = 0.35f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.3f;
    spec.continuous = true;
    spec.userData = uint64_t(reinterpret_cast<uintptr_t>(&grenade.tag));
    return spec;
}
