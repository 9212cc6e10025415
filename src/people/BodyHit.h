// BodyHit: what one blow took out of a person's body part, counted by tissue.
//
// The caller clears the record (part -1, zero counts), fills the direction,
// force and blast flag, and the destruction side (`World::assessWoundVoxels`)
// fills the part, the counts, the flags and the local point from the voxels the
// blow knocked out. `Person::applyHit` turns it into pain, bleeding, organ
// wounds, reactions, a fall or death. A plain value, built on the caller's stack.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

struct BodyHit {
    int32_t part = -1;                     // skeleton part 0..13; -1 when no part is known
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit direction of the blow, world space
    float force = 0.0f;                    // the weapon's stun (x1.5 on the head); blasts 2.5, a plain carve 3
    int32_t tissueVoxels = 0;              // removed voxels of an organic material (anything of the body)
    int32_t boneVoxels = 0;
    int32_t lungVoxels = 0;                // organ voxels of the chest
    int32_t organVoxels = 0;               // organ voxels of any other part
    int32_t gutVoxels = 0;
    int32_t spineVoxels = 0;               // bone voxels of the spine (pelvis, abdomen, chest)
    int32_t skullVoxels = 0;               // bone voxels of the head
    bool brainHit = false;
    bool heartHit = false;
    bool arteryHit = false;                // the neck (low on the head or high in the chest) was opened
    bool blast = false;                    // an explosion's hit
    glm::vec3 localPoint{0.0f};            // the hit point in the part's own frame, metres
};
