// The static plate a ceiling lamp or a light switch is struck and looked at
// through: a box on the static layer whose user data is the record's tag, so the
// record must not move while the body exists.
#pragma once

#include <glm/glm.hpp>

#include "world/BodyTag.h"
#include "world/Physics.h"

BodyId addPlateBody(Physics& physics, const glm::vec3& centre, const glm::vec3& halfExtents, const BodyTag& tag);
