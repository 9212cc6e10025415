// The convex radius the physics library gives each box of a shape, in the order
// the boxes were given: what the hulls' rounding tests read.
#pragma once

#include <vector>

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include "world/PhysicsInternal.h"

inline std::vector<float> boxRoundings(const ShapeRef& shape) {
    std::vector<float> out;
    if (!shape || shape->comShape == nullptr) return out;
    if (!shape->comShape->isCompound()) {
        out.push_back(shape->comShape->getMargin());
        return out;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape->comShape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) out.push_back(compound->getChildShape(i)->getMargin());
    return out;
}
