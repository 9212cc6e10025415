// Waking the bodies around a changed static shape.
//
// When ground is carved or rebuilt under resting bodies, they must notice: a
// sleeping body would otherwise hang in the air over the hole until something
// else nudged it.
#pragma once

#include <glm/glm.hpp>

#include "world/Physics.h"

// Wakes every non-static body whose bounds overlap the box [min, max] (no layer
// or body filter). Main thread, between steps.
void activateBodiesInBox(Physics& physics, const glm::vec3& min, const glm::vec3& max);

// After a static body at `origin` (not rotated) changed its shape from `before`
// to `after`: wakes the non-static bodies in [min, max] near which the solid
// changed, and leaves asleep those resting on ground that stayed as it was. A
// missing shape on either side counts as a change everywhere.
void activateBodiesWhereShapeChanged(Physics& physics, const glm::vec3& origin, const ShapeRef& before,
                                     const ShapeRef& after, const glm::vec3& min, const glm::vec3& max);
