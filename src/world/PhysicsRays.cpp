// Ray casts of the physics wrapper.
//
// The library's broad phase finds the bodies whose bounds the ray crosses; the
// narrow phase is ours: every shape is boxes, and an exact slab test per box
// gives the distance and the face normal. A ray that starts inside a box hits
// it at distance 0 with the normal of the face nearest to the start, so a shot
// fired from within a wall still lands on that wall.
#include <cmath>

#include "world/PhysicsInternal.h"

namespace {

struct BoxHit {
    float distance = 0.0f;
    glm::vec3 normal{0.0f};  // box frame
};

// Segment o + t·d, t in [0, maxT], against the box |x| <= h (box frame).
bool slabTest(const glm::vec3& o, const glm::vec3& d, const glm::vec3& h, float maxT, BoxHit& out) {
    float enter = -1e30f, leave = 1e30f;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < 1e-12f) {
            if (o[axis] < -h[axis] || o[axis] > h[axis]) return false;
            continue;
        }
        const float inverse = 1.0f / d[axis];
        float t0 = (-h[axis] - o[axis]) * inverse;
        float t1 = (h[axis] - o[axis]) * inverse;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            enterAxis = axis;
        }
        if (t1 < leave) leave = t1;
        if (enter > leave) return false;
    }
    if (leave < 0.0f || enter > maxT) return false;
    out.normal = glm::vec3(0.0f);
    if (enter < 0.0f || enterAxis < 0) {
        // Starts inside: the nearest face faces the start point.
        int nearest = 0;
        float gap = 1e30f;
        for (int axis = 0; axis < 3; ++axis) {
            const float g = h[axis] - std::fabs(o[axis]);
            if (g < gap) {
                gap = g;
                nearest = axis;
            }
        }
        out.distance = 0.0f;
        out.normal[nearest] = o[nearest] >= 0.0f ? 1.0f : -1.0f;
        return true;
    }
    out.distance = enter;
    out.normal[enterAxis] = d[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

struct RayQuery {
    const Physics::Impl& physics;
    const BodyFilter& filter;
    uint32_t layerMask;
    glm::vec3 origin;
    glm::vec3 direction;  // unit
    float best;           // closest distance so far (starts at the length)
    bool found = false;
    uint32_t hitSlot = 0;
    glm::vec3 hitNormal{0.0f};

    // Ray in the shape frame of one body, tested against its boxes.
    struct Local {
        glm::vec3 origin;
        glm::vec3 direction;
        glm::quat toWorld;
    };

    void testBox(const ShapeBox& box, const Local& local, uint32_t slot) {
        glm::vec3 o = local.origin - box.position;
        glm::vec3 d = local.direction;
        if (box.rotated) {
            const glm::quat inverse = glm::conjugate(box.rotation);
            o = inverse * o;
            d = inverse * d;
        }
        BoxHit hit;
        if (!slabTest(o, d, box.halfExtents, best, hit)) return;
        if (found && hit.distance >= best) return;
        found = true;
        best = hit.distance;
        hitSlot = slot;
        const glm::vec3 n = box.rotated ? box.rotation * hit.normal : hit.normal;
        hitNormal = glm::normalize(local.toWorld * n);
    }
};

// Visits the boxes of a large compound through the library's box tree.
struct CompoundLeafVisitor : btDbvt::ICollide {
    RayQuery& query;
    const PhysicsShape& shape;
    const RayQuery::Local& local;
    uint32_t slot;
    CompoundLeafVisitor(RayQuery& q, const PhysicsShape& s, const RayQuery::Local& l, uint32_t i)
        : query(q), shape(s), local(l), slot(i) {}
    void Process(const btDbvtNode* leaf) override {
        const int child = leaf->dataAsInt;
        if (child >= 0 && child < static_cast<int>(shape.boxes.size())) query.testBox(shape.boxes[child], local, slot);
    }
};

class BroadphaseRay : public btBroadphaseRayCallback {
public:
    explicit BroadphaseRay(RayQuery& query) : query_(query) {}

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const uint32_t index = Physics::Impl::slotOf(object);
        if (index >= query_.physics.slots.size()) return true;
        const BodySlot& slot = query_.physics.slots[index];
        if (!slot.inUse) return true;
        if (slot.layer >= 32 || (query_.layerMask & (1u << slot.layer)) == 0) return true;
        if (!query_.filter.shouldCollide(query_.physics.idOfSlot(index))) return true;

        // Into the body's shape frame (the origin frame).
        const btTransform origin = query_.physics.originTransform(slot);
        const btTransform inverse = origin.inverse();
        RayQuery::Local local;
        local.origin = toGlm(inverse * toBt(query_.origin));
        local.direction = toGlm(inverse.getBasis() * toBt(query_.direction));
        local.toWorld = toGlm(origin.getRotation());

        const PhysicsShape& shape = *slot.shape;
        const btDbvt* tree = nullptr;
        if (shape.boxes.size() > 8 && shape.comShape->isCompound())
            tree = static_cast<const btCompoundShape*>(shape.comShape)->getDynamicAabbTree();
        if (tree && tree->m_root) {
            // The tree lives in the centre-of-mass frame.
            const glm::vec3 from = local.origin - shape.centreOfMass;
            const glm::vec3 to = from + local.direction * query_.best;
            btVector3 inverseDirection;
            unsigned int signs[3];
            for (int axis = 0; axis < 3; ++axis) {
                inverseDirection[axis] = local.direction[axis] == 0.0f ? BT_LARGE_FLOAT : 1.0f / local.direction[axis];
                signs[axis] = inverseDirection[axis] < 0.0f;
            }
            CompoundLeafVisitor visitor(query_, shape, local, index);
            const btVector3 zero(0, 0, 0);
            tree->rayTestInternal(tree->m_root, toBt(from), toBt(to), inverseDirection, signs, query_.best, zero, zero,
                                  query_.physics.rayStack, visitor);
        } else {
            for (const ShapeBox& box : shape.boxes) query_.testBox(box, local, index);
        }
        if (query_.found) m_lambda_max = query_.best;
        return true;
    }

private:
    RayQuery& query_;
};

}  // namespace

bool Physics::rayCast(const glm::vec3& origin, const glm::vec3& direction, float length, RayHit& hit,
                      const BodyFilter& filter, uint32_t layerMask) const {
    if (!impl_ || !(length > 0.0f)) return false;
    const float dirLength = glm::length(direction);
    if (!(dirLength > 0.0f) || !std::isfinite(dirLength) || !std::isfinite(length)) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    const glm::vec3 unit = direction / dirLength;

    RayQuery query{*impl_, filter, layerMask, origin, unit, length};
    BroadphaseRay callback(query);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + unit * length);
    for (int axis = 0; axis < 3; ++axis) {
        callback.m_rayDirectionInverse[axis] = unit[axis] == 0.0f ? BT_LARGE_FLOAT : 1.0f / unit[axis];
        callback.m_signs[axis] = callback.m_rayDirectionInverse[axis] < 0.0f;
    }
    callback.m_lambda_max = length;
    impl_->world->getBroadphase()->rayTest(from, to, callback);
    if (!query.found) return false;

    hit.bodyId = impl_->idOfSlot(query.hitSlot);
    hit.distance = query.best;
    hit.point = origin + unit * query.best;
    hit.normal = query.hitNormal;
    hit.userData = impl_->slots[query.hitSlot].userData;
    return true;
}
