// Limb and spring tools shared by the people's pose, the balancing figure and
// the player's body: small numeric helpers with no state of their own.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// The rotation that hangs a limb along `direction`: the part's local -Y runs
// along the direction (limbs hang along their local -Y), its local +Z as close
// to `hint` as it can be. A hint parallel to the direction leaves the roll to
// the world X axis; a zero direction counts as straight down, so the result is
// always a unit rotation.
glm::quat lookRotation(const glm::vec3& direction, const glm::vec3& hint);
