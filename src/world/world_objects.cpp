// Removal of voxel objects in two phases: `destroyObject` marks an object and
// the sweep `purgeRemovedObjects` (end of every frame update and level reset)
// removes its body and mesh and deletes it. Code that kept a pointer across
// calls reads `destroyed` until the sweep. The references other lists hold to
// objects are dropped by the same sweep as those lists arrive; a person lets go
// of its part or weapon when the object is marked.
#include <algorithm>

#include "world/VoxelShape.h"
#include "world/World.h"

// Registration: the object's tag points at itself, its body comes from the body description
// (or from its voxels when that brings no shape), and the World owns it.
VoxelObject* World::addObject(VoxelObjectPtr object, BodySpec& spec) {
    if (!object) return nullptr;
    VoxelObject* o = object.get();
    o->tag = BodyTag{BodyKind::VoxelObject, o};
    spec.userData = tagUserData(&o->tag);
    o->isStatic = spec.motionType == Motion::Static;
    if (!spec.shape && o->model.countSolid() > 0) {
        // Body parts keep few boxes: a ragdoll of many compounds steps slowly.
        const bool bodyPart = o->ownerPerson != nullptr || o->balancerPart;
        const VoxelModel& m = o->model;
        const VoxelGridView view = VoxelGridView::ofModel(m.nx, m.ny, m.nz, m.voxelSize,
                                                          reinterpret_cast<const uint8_t*>(m.voxels.data()));
        spec.shape = buildVoxelShape(view, false, bodyPart ? kObjectBoxLimit : kNoBoxLimit);
    }
    o->body = physics.createBody(spec);
    o->registeredSolid = o->model.countSolid();
    o->transform = physics.bodyTransform(o->body);
    o->meshDirty = true;
    objects.push_back(std::move(object));
    spec.shape = ShapeRef{};
    spec.groupFilter = GroupFilterRef{};
    return o;
}

// A person's part or held weapon is let go of first: the person loses the part
// (stumps, pain, perhaps death) or its weapon.
void World::destroyObject(VoxelObject& object) {
    if (object.destroyed) return;
    object.destroyed = true;
    if (Person* owner = object.ownerPerson) {
        object.ownerPerson = nullptr;
        const int part = object.bodyPart;
        if (part >= 0 && part < kPersonParts && owner->parts[size_t(part)] == &object) owner->losePart(*this, part);
    }
    if (Person* holder = object.holder) {
        object.holder = nullptr;
        if (holder->weaponBody == &object) holder->weaponBody = nullptr;
        if (holder->shieldBody == &object) holder->shieldBody = nullptr;
    }
}

void World::purgeRemovedObjects() {
    pruneBalancerParts();
    const auto firstGone = std::stable_partition(objects.begin(), objects.end(), [](const VoxelObjectPtr& object) {
        return object && !object->destroyed;
    });
    for (auto it = firstGone; it != objects.end(); ++it) {
        VoxelObject* object = it->get();
        if (object == nullptr) continue;
        physics.removeBody(object->body);
        object->body = kNoBody;
        object->mesh.release();
    }
    objects.erase(firstGone, objects.end());
}
