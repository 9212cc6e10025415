// Dead people and loose pieces fallen off the map are removed once they are far
// below it (see FallenBodies.h). The frame runs the sweep with the corpse limit,
// once a second.
#include "destruction/FallenBodies.h"

#include "world/World.h"

namespace {

// Dead, with parts left, and every part's centre under the floor.
bool deadAndFallen(const World& world, const Person& person, float floor) {
    if (person.removed || !person.dead || !person.hasAnyPart()) return false;
    for (const VoxelObject* part : person.parts) {
        if (part == nullptr || part->destroyed) continue;
        if (world.physics.bodyPosition(part->body).y >= floor) return false;
    }
    return true;
}

}  // namespace

float fallenBodyFloor(const World& world) { return world.terrain.origin.y - kFallenBodyDepth; }

bool isSweepableLoosePiece(const VoxelObject& object) {
    if (object.destroyed || object.bodyPart >= 0 || object.ownerPerson != nullptr || object.holder != nullptr ||
        object.isStatic)
        return false;
    return object.crushes || object.loosePiece || object.disposable || object.weaponId >= 0;
}

int removeFallenBodies(World& world) {
    const float floor = fallenBodyFloor(world);
    int removed = 0;
    for (const PersonPtr& person : world.people.list) {
        if (!person || !deadAndFallen(world, *person, floor)) continue;
        world.removePerson(*person);
        ++removed;
    }
    for (const VoxelObjectPtr& object : world.objects) {
        if (!object || !isSweepableLoosePiece(*object)) continue;
        if (world.physics.bodyPosition(object->body).y >= floor) continue;
        world.destroyObject(*object);
        ++removed;
    }
    return removed;
}
