// Bullet marks on the player's own body: where others' bullets struck it, kept
// in the body's frame so that they turn and walk with it. A mark is left by a
// bullet that reaches the player's capsule; a new life or a new level starts
// with a clean body. The list keeps the newest marks only, so a long fight
// cannot grow it without end.
#pragma once

#include <cstddef>

#include <glm/glm.hpp>

struct BulletMark {
    glm::vec3 point{0.0f};      // m, from the feet: +y up, +z the body's forward
    glm::vec3 direction{0.0f};  // the bullet's travel, unit, same frame
    float time = 0.0f;          // World clock of the hit
};

constexpr size_t kMaxBulletMarks = 32;

// The mark of a bullet that struck `hit` travelling along `direction`, on a body
// standing at `feet` and facing `bodyYaw` (0 faces +z).
BulletMark bodyBulletMark(const glm::vec3& hit, const glm::vec3& direction, const glm::vec3& feet, float bodyYaw,
                          float clock);
