// Waking bodies in a box, through the broad phase's box query.
#include "world/PhysicsWake.h"

#include "world/PhysicsInternal.h"

namespace {

class WakeCallback : public btBroadphaseAabbCallback {
public:
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object != nullptr && !object->isStaticObject()) object->activate(true);
        return true;
    }
};

} // namespace

void activateBodiesInBox(Physics& physics, const glm::vec3& min, const glm::vec3& max) {
    Physics::Impl* impl = physics.impl();
    if (impl == nullptr) return;
    WakeCallback wake;
    impl->world->getBroadphase()->aabbTest(toBt(min), toBt(max), wake);
}
