// BodyHit: what one blow did to one body part, counted by tissue.
//
// The caller clears the record (part -1, every count zero), fills the blow's
// direction, force and blast flag, and the wound assessment of the carved
// voxels fills the part, the counts, the flags and the local point. The
// person's wound model and the balancing figure's read it; nothing keeps it.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

struct BodyHit {
    int32_t part = -1;                 // skeleton part index; -1 when no part is known
    glm::vec3 direction{0.0f};         // unit direction of the blow, world space
    float force = 0.0f;                // strength of the blow (a bullet's stun, 2.5 a blast, 3 a carve)
    int32_t tissueVoxels = 0;          // organic voxels removed (everything a body is made of)
    int32_t boneVoxels = 0;
    int32_t lungVoxels = 0;            // organ voxels of the chest
    int32_t organVoxels = 0;           // organ voxels of any other part
    int32_t gutVoxels = 0;
    int32_t spineVoxels = 0;           // bone voxels of the spine (pelvis, abdomen, chest)
    int32_t skullVoxels = 0;           // bone voxels of the head
    bool brainHit = false;
    bool heartHit = false;
    bool arteryHit = false;            // the neck or the great vessels above the heart
    bool blast = false;                // the hit comes from an explosion
    glm::vec3 localPoint{0.0f};        // the hit point in the part's own frame, metres
};
