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
#include "weapons/WeaponTable.h"
#include "weapons/close_combat_shared.h"  // DamageSourceScope
#include "world/Physics.h"

// The voxel object a ray hit, or null for any other body.
inline VoxelObject* voxelObjectOfHit(const RayHit& hit) {
    const BodyTag* tag = tagOfKind(hit.userData, BodyKind::VoxelObject);
    return tag != nullptr ? static_cast<VoxelObject*>(tag->owner) : nullptr;
}

// The person's own blood colour (the bloater's green), else ordinary red.
inline std::optional<glm::vec3> bloodTintOf(const Person& person) { return person.customBloodColor(); }

// The row a thrown or launched blade strikes with: one ray, cut like a blade
// (melee rules), a third of its voxels as gore, one round in the "magazine".
inline WeaponStats thrownBladeRow(const char* name, int32_t id, float crater, float penetration, float impulse,
                                  float stun, int32_t maxMeat, int32_t sound) {
    WeaponStats row;
    row.name = name;
    row.id = id;
    row.pellets = 1;
    row.crater = crater;
    row.penetration = penetration;
    row.impulse = impulse;
    row.stun = stun;
    row.gore = 0.3f;
    row.max_meat = maxMeat;
    row.sound = sound;
    row.melee = true;
    row.mag_size = 1;
    return row;
}
