// The voxel object registry: registration, removal in two phases, the sweep,
// the clear-gore action and a shield knocked loose.
//
// Removal: `destroyObject` only marks an object and cuts at once the links that
// must not outlive it (the player's grab, the person it is a part of, the person
// holding it, a door's hinge). The object keeps its body and stays in
// `World::objects` until `purgeRemovedObjects`, which runs at the end of every
// frame update and in every level reset: first every list that holds objects
// drops its dead references (the rows below, in their order), then the marked
// objects' bodies and meshes go and the objects are deleted, each replaced by
// the list's last entry. So no list points at an object when it is deleted, and
// code that kept an object pointer within a frame tests `destroyed` before
// using it.
#include <algorithm>

#include "world/VoxelShape.h"
#include "world/World.h"

namespace {

bool isDead(const VoxelObject* object) { return object == nullptr || object->destroyed; }

}  // namespace

// ---------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------
// Every object's shape is at most 160 boxes (past that, one box round its
// voxels); a body part keeps its centre of mass at the grid centre, where its
// joints were measured.
VoxelObject* World::addObject(VoxelObjectPtr object, BodySpec& spec) {
    if (!object) return nullptr;
    VoxelObject* o = object.get();
    o->tag = BodyTag{BodyKind::VoxelObject, o};
    spec.userData = tagUserData(&o->tag);
    o->isStatic = spec.motionType == Motion::Static;
    const VoxelModel& m = o->model;
    if (!spec.shape) {
        const bool bodyPart = o->ownerPerson != nullptr || o->balancerPart;
        const VoxelGridView view = VoxelGridView::ofModel(m.nx, m.ny, m.nz, m.voxelSize,
                                                          reinterpret_cast<const uint8_t*>(m.voxels.data()));
        spec.shape = buildVoxelShape(view, bodyPart, kObjectBoxLimit);
    }
    o->body = physics.createBody(spec);
    o->solidCount = m.countSolid();
    o->registeredSolid = o->solidCount;
    o->serial = objectDamage.nextSerial++;
    o->transform = physics.bodyTransform(o->body);
    o->meshDirty = true;
    objects.push_back(std::move(object));
    spec.shape = ShapeRef{};
    spec.groupFilter = GroupFilterRef{};
    return o;
}

// ---------------------------------------------------------------------------
// Removal
// ---------------------------------------------------------------------------
void World::destroyObject(VoxelObject* object) {
    if (object != nullptr) destroyObject(*object);
}

void World::destroyObject(VoxelObject& object) {
    if (object.destroyed) return;
    object.destroyed = true;

    GrabState& grab = weapons.grab;
    const bool grabbedBody = grab.bodyId != kInvalidBodyId && grab.bodyId == object.body;
    const bool grabbedPerson = object.ownerPerson != nullptr && grab.person.refersTo(object.ownerPerson);
    if (grabbedBody || grabbedPerson) {
        grab.bodyId = kInvalidBodyId;
        grab.person.reset();
    }
    // The person loses the part (stumps, pain, perhaps death) once: the link goes first.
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
    if (object.door) {
        for (Door& door : indoor.doors) {
            if (door.object != &object) continue;
            physics.removeConstraint(door.hinge);
            door.hinge = kInvalidConstraintId;
            door.object = nullptr;
        }
    }
}

void World::purgeRemovedObjects() {
    pruneFrozenObjects();
    pruneGodRopes();
    pruneGodTether();
    pruneHarpoon();
    pruneRobotHeld();
    pruneSpearPins();
    pruneTurrets();
    std::erase_if(objectDamage.barricades, isDead);
    pruneShredders();
    pruneSmoulderingRocks();
    pruneDogs();
    pruneQuadrupedParts();
    pruneBalancerParts();
    pruneGunship();
    pruneBoss();
    pruneBoats();
    pruneSubmarines();
    dropWreckedPlanes();

    for (size_t i = 0; i < objects.size();) {
        VoxelObject* object = objects[i].get();
        if (object != nullptr && !object->destroyed) {
            ++i;
            continue;
        }
        if (object != nullptr) {
            physics.removeBody(object->body);
            object->body = kNoBody;
            object->mesh.release();
        }
        // The last entry takes the slot, which is looked at again.
        VoxelObjectPtr gone = std::move(objects[i]);
        if (i + 1 < objects.size()) objects[i] = std::move(objects.back());
        objects.pop_back();
    }
}

// ---------------------------------------------------------------------------
// Clear gore and loose shields
// ---------------------------------------------------------------------------
// Props, vehicles and the living stay; particles, stains, chunks, blood pools,
// loose pieces and the dead go.
void World::clearGore() {
    particles.clear();
    clearBloodPools();
    for (const VoxelObjectPtr& object : objects)
        if (object && object->loosePiece) destroyObject(*object);
    forgetTurretTarget(nullptr);
    for (const PersonPtr& person : people.list)
        if (person && person->dead) removePerson(*person);
    purgeRemovedPeople();
    purgeRemovedObjects();
}

// The shield stays in the World as a loose piece; it no longer belongs to the
// person, so its holder link goes too (a holder removed later would leave it
// pointing at a deleted record).
void World::knockShieldOff(Person& person, const glm::vec3& velocity) {
    VoxelObject* shield = person.shieldBody;
    if (shield == nullptr) return;
    person.shieldBody = nullptr;
    if (shield->holder == &person) shield->holder = nullptr;
    if (shield->destroyed) return;
    shield->loosePiece = true;
    physics.setMotionType(shield->body, Motion::Dynamic, true);
    shield->isStatic = false;
    physics.setLinearVelocity(shield->body, velocity);
    objectDamage.shieldsKnockedOff += 1;
}
