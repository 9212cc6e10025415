// Waking bodies in a box, through the broad phase's box query.
#include "world/PhysicsWake.h"

#include <algorithm>
#include <cmath>

#include "world/PhysicsInternal.h"

namespace {

// How far beyond its bounds a body feels the ground: a resting body's bounds
// end at the surface it lies on, and a change just below or beside it counts.
constexpr float kSupportReach = 0.05f;

class WakeCallback : public btBroadphaseAabbCallback {
public:
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object != nullptr && !object->isStaticObject()) object->activate(true);
        return true;
    }
};

// The solid of a shape inside a box, as its volume and first moment: two box
// lists that agree on both inside the box are taken to be the same ground there.
struct SolidInBox {
    double volume = 0.0;
    glm::dvec3 moment{0.0};
};

SolidInBox solidInBox(const PhysicsShape& shape, const glm::vec3& origin, const glm::vec3& min, const glm::vec3& max) {
    SolidInBox solid;
    for (const ShapeBox& box : shape.boxes) {
        glm::vec3 half = box.halfExtents;
        if (box.rotated) {
            // Its bounds: a turned box counts as the box around it.
            const glm::mat3 r = glm::mat3_cast(box.rotation);
            half = glm::abs(r[0]) * box.halfExtents.x + glm::abs(r[1]) * box.halfExtents.y +
                   glm::abs(r[2]) * box.halfExtents.z;
        }
        const glm::vec3 centre = origin + box.position;
        const glm::vec3 lo = glm::max(centre - half, min);
        const glm::vec3 hi = glm::min(centre + half, max);
        if (!(lo.x < hi.x && lo.y < hi.y && lo.z < hi.z)) continue;
        const glm::dvec3 size(hi - lo);
        const double volume = size.x * size.y * size.z;
        solid.volume += volume;
        solid.moment += volume * glm::dvec3(0.5f * (lo + hi));
    }
    return solid;
}

class ChangeWakeCallback : public btBroadphaseAabbCallback {
public:
    ChangeWakeCallback(const PhysicsShape& before, const PhysicsShape& after, const glm::vec3& origin)
        : before_(before), after_(after), origin_(origin) {}

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object == nullptr || object->isStaticObject()) return true;
        const glm::vec3 min = toGlm(proxy->m_aabbMin) - glm::vec3(kSupportReach);
        const glm::vec3 max = toGlm(proxy->m_aabbMax) + glm::vec3(kSupportReach);
        const SolidInBox a = solidInBox(before_, origin_, min, max);
        const SolidInBox b = solidInBox(after_, origin_, min, max);
        // Far below a voxel's volume, far above rounding.
        constexpr double kVolumeTolerance = 1e-9;
        const bool changed = std::fabs(a.volume - b.volume) > kVolumeTolerance ||
                             glm::length(a.moment - b.moment) > kVolumeTolerance * 100.0;
        if (changed) object->activate(true);
        return true;
    }

private:
    const PhysicsShape& before_;
    const PhysicsShape& after_;
    glm::vec3 origin_;
};

}  // namespace

void activateBodiesInBox(Physics& physics, const glm::vec3& min, const glm::vec3& max) {
    Physics::Impl* impl = physics.impl();
    if (impl == nullptr) return;
    WakeCallback wake;
    impl->world->getBroadphase()->aabbTest(toBt(min), toBt(max), wake);
}

void activateBodiesWhereShapeChanged(Physics& physics, const glm::vec3& origin, const ShapeRef& before,
                                     const ShapeRef& after, const glm::vec3& min, const glm::vec3& max) {
    Physics::Impl* impl = physics.impl();
    if (impl == nullptr) return;
    if (!before || !after) {
        activateBodiesInBox(physics, min, max);
        return;
    }
    if (before == after) return;
    ChangeWakeCallback wake(*before, *after, origin);
    impl->world->getBroadphase()->aabbTest(toBt(min), toBt(max), wake);
}
