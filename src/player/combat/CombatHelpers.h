// Small pieces the player's blows and hits share: the damage source held for
// the length of an action, the voxel object behind a ray hit, and the blood
// colour of a person (the bloater's, or none for ordinary red).
#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "destruction/ObjectDamage.h"
#include "people/Person.h"
#include "voxel/VoxelObject.h"
#include "world/BodyTag.h"
#include "world/Physics.h"

// Sets the damage source and puts the previous one back on every way out.
struct DamageSourceScope {
    int& source;
    int saved;
    DamageSourceScope(int& s, int id) : source(s), saved(s) { source = id; }
    ~DamageSourceScope() { source = saved; }
    DamageSourceScope(const DamageSourceScope&) = delete;
    DamageSourceScope& operator=(const DamageSourceScope&) = delete;
};

// The voxel object a ray hit, or null for any other body.
inline VoxelObject* voxelObjectOfHit(const RayHit& hit) {
    const BodyTag* tag = tagOfKind(hit.userData, BodyKind::VoxelObject);
    return tag != nullptr ? static_cast<VoxelObject*>(tag->owner) : nullptr;
}

// The person's own blood colour (the bloater's green), else ordinary red.
inline std::optional<glm::vec3> bloodTintOf(const Person& person) { return person.customBloodColor(); }
