// Sunk bodies lifted back onto the voxel ground. See world/PhysicsSunkBodies.h.
#include "world/PhysicsSunkBodies.h"

#include <cmath>

#include "terrain/Terrain.h"
#include "world/PhysicsInternal.h"

namespace {

// The top of the solid run of cells that holds `point`, or NaN when the point
// is in the air or the run reaches more than `kMaxSunkLift` above it.
float solidTopAbove(const Terrain& terrain, const glm::vec3& point) {
    if (!terrain.isSolidAt(point)) return NAN;
    const glm::ivec3 cell = terrain.worldToCell(point);
    const int reach = int(std::ceil(kMaxSunkLift / terrain.voxelSize));
    for (int y = cell.y + 1; y <= cell.y + reach; ++y) {
        const float bottom = terrain.origin.y + float(y) * terrain.voxelSize;
        if (y >= terrain.ny) return bottom;  // the grid's top closes the run
        if (!terrain.isSolidAt(glm::vec3(point.x, bottom + 0.5f * terrain.voxelSize, point.z)))
            return bottom - point.y <= kMaxSunkLift ? bottom : NAN;
    }
    return NAN;
}

}  // namespace

int liftSunkBodies(Physics& physics, const Terrain& terrain) {
    Physics::Impl* impl = physics.impl();
    if (!impl || terrain.voxels.empty()) return 0;
    int lifted = 0;
    btAlignedObjectArray<btRigidBody*>& moving = impl->world->getNonStaticRigidBodies();
    for (int i = 0; i < moving.size(); ++i) {
        btRigidBody& body = *moving[i];
        if (!body.isActive() || body.isStaticOrKinematicObject()) continue;
        const btTransform& at = body.getWorldTransform();
        const float top = solidTopAbove(terrain, toGlm(at.getOrigin()));
        if (std::isnan(top)) continue;
        btVector3 lo, hi;
        body.getCollisionShape()->getAabb(at, lo, hi);
        if (hi.y() > top) continue;  // partly out: its contacts push it the rest of the way

        btTransform moved = at;
        moved.getOrigin() += btVector3(0.0f, top - lo.y(), 0.0f);
        body.setWorldTransform(moved);
        body.setInterpolationWorldTransform(moved);
        btVector3 v = body.getLinearVelocity();
        if (v.y() < 0.0f) v.setY(0.0f);
        body.setLinearVelocity(v);
        body.setInterpolationLinearVelocity(v);
        impl->world->updateSingleAabb(&body);
        body.activate(true);
        ++lifted;
    }
    return lifted;
}
