// BodyHit: what one blow took out of a person's body part, counted by tissue.
//
// The destruction side fills it from the voxels a shot, blade or blast knocked
// out of the part (`World::assessWoundVoxels`); the wound model turns it into
// pain, bleeding, organ wounds and the person's reaction. The point in world
// space is the caller's; the caller also fills the blow's direction, force and
// blast flag, which a balancing figure staggers by.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

struct BodyHit {
    int32_t part = -1;         // skeleton part index 0..13
    int32_t organic = 0;       // voxels of living tissue or of what the body wears
    int32_t bone = 0;
    int32_t lung = 0;          // organ voxels of the chest
    int32_t organ = 0;         // organ voxels anywhere else
    int32_t gut = 0;
    int32_t spine = 0;         // bone voxels of the spine (pelvis, abdomen, chest)
    int32_t skull = 0;         // bone voxels of the head
    uint8_t brain = 0;         // a brain voxel was hit
    uint8_t heart = 0;         // a heart voxel was hit
    uint8_t neck = 0;          // the blow opened the neck
    glm::vec3 localPoint{0.0f};  // the hit point in the part's own frame, metres
    glm::vec3 direction{0.0f};   // direction of the blow, world space
    float force = 0.0f;          // strength of the blow (a bullet's stun, 2.5 a blast, 3 a carve)
    bool blast = false;          // the blow comes from an explosion
};
