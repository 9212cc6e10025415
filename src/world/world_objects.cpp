// Removal of voxel objects in two phases: `destroyObject` marks an object and
// the sweep `purgeRemovedObjects` (end of every frame update and level reset)
// removes its body and mesh and deletes it. Code that kept a pointer across
// calls reads `destroyed` until the sweep. The references other lists hold to
// objects are dropped by the same sweep as those lists arrive.
#include <algorithm>

#include "world/World.h"

void World::destroyObject(VoxelObject& object) { object.destroyed = true; }

void World::purgeRemovedObjects() {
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
