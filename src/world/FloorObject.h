// What one can stand on besides the terrain: the free-standing voxel objects
// lying in the world (crates, barrels, loose pieces, vehicle bodies). Body parts
// (people's, balancers', the player's own ragdoll) and things held in a hand
// are not floor.
#pragma once

#include "voxel/VoxelObject.h"
#include "world/BodyTag.h"
#include "world/Physics.h"

// The floor object the body belongs to, or null when it is none.
inline const VoxelObject* floorObject(const Physics& physics, BodyId id) {
    const BodyTag* tag = tagOfKind(physics.userData(id), BodyKind::VoxelObject);
    if (tag == nullptr || tag->owner == nullptr) return nullptr;
    const auto* o = static_cast<const VoxelObject*>(tag->owner);
    if (o->destroyed || o->ownerPerson != nullptr || o->bodyPart >= 0 || o->balancerPart || o->holder != nullptr)
        return nullptr;
    return o;
}

// A query filter that sees floor objects only.
class FloorObjectFilter : public BodyFilter {
public:
    explicit FloorObjectFilter(const Physics& physics) : physics_(physics) {}
    bool shouldCollide(BodyId id) const override { return floorObject(physics_, id) != nullptr; }

private:
    const Physics& physics_;
};
