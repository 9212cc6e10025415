// Building a person's ragdoll: 14 box bodies from the skeleton table, 13 joints
// (hinges at the elbows, knees and ankles, swing-twist cones elsewhere) and,
// for an armed person, the weapon body with the points its hands hold. Every
// body starts kinematic: the person stands on its pose until something
// knocks it down.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "voxel/BodyPartModels.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "voxel/WeaponModels.h"
#include "world/World.h"

namespace {

constexpr float kLinearDamping = 0.05f;
constexpr float kAngularDamping = 0.4f;
constexpr float kFatTrunkFactor = 2.2f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
const glm::vec3 kWeaponOffset(-0.2f, 1.2f, 0.3f);  // the person's right side

// Voxel coordinates of a weapon grid (counted from its minimum corner) to
// metres from the grid's centre.
glm::vec3 gridToMetres(const glm::vec3& v, const glm::ivec3& grid, float s) {
    return v * s - glm::vec3(grid) * s * 0.5f;
}

}  // namespace

// ---------------------------------------------------------------------------
// The joint table
// ---------------------------------------------------------------------------
PersonJointLimits personJointLimits(int part) {
    PersonJointLimits j;
    switch (part) {
        case PartAbdomen:
        case PartChest: j = {false, 0.3f, 0.375f, 0.3f}; break;
        case PartHead: j = {false, 0.5f, 0.75f, 0.9f}; break;
        case PartLeftUpperArm:
        case PartRightUpperArm: j = {false, 1.5f, 1.8f, 0.8f}; break;
        case PartLeftThigh:
        case PartRightThigh: j = {false, 0.5f, 1.03f, 0.3f}; break;
        // Hinges: elbows bend forward, knees back, ankles both ways.
        case PartLeftForearm:
        case PartRightForearm: j = {true, 0, 0, 0, -2.4f, 0.0f}; break;
        case PartLeftShin:
        case PartRightShin: j = {true, 0, 0, 0, 0.0f, 2.5f}; break;
        case PartLeftFoot:
        case PartRightFoot: j = {true, 0, 0, 0, -0.5f, 0.5f}; break;
        default: break;  // the pelvis has no joint
    }
    j.frictionTorque = j.hinge ? 1.0f : 2.0f;
    return j;
}

ConstraintId addPersonJoint(Physics& physics, int part, BodyId parent, BodyId child, const glm::vec3& root, float yaw) {
    if (part <= PartPelvis || part >= kPersonParts) return kInvalidConstraintId;
    const glm::quat turn = glm::angleAxis(yaw, kUp);
    const glm::vec3 side = turn * glm::vec3(1.0f, 0.0f, 0.0f);  // the person's +x, its left
    const glm::vec3 pivot = root + turn * (skeletonPart(part).pivot * kSkeletonUnit);
    const PersonJointLimits limits = personJointLimits(part);
    if (limits.hinge) {
        HingeSpec h;
        h.bodyA = parent;
        h.bodyB = child;
        h.point = pivot;
        // The library's hinge angle grows with a turn about -axis: about -side
        // it grows as the child turns about +x, a knee bending back.
        h.axis = -side;
        h.hasLimits = true;
        h.minAngle = limits.minAngle;
        h.maxAngle = limits.maxAngle;
        h.maxFrictionTorque = limits.frictionTorque;
        h.ownMotor = true;
        return physics.addHinge(h);
    }
    // The twist axis runs along the bone: up the spine and neck, down the
    // limbs. The parent's is turned by the rest angle, which centres the cone.
    const bool spine = part == PartAbdomen || part == PartChest || part == PartHead;
    SwingTwistSpec s;
    s.parent = parent;
    s.child = child;
    s.point = pivot;
    s.childTwistAxis = turn * glm::vec3(0.0f, spine ? 1.0f : -1.0f, 0.0f);
    s.parentTwistAxis = glm::angleAxis(jointRestAngle(part), side) * s.childTwistAxis;
    s.planeAxis = side;
    s.normalHalfCone = limits.normalHalfCone;
    s.planeHalfCone = limits.planeHalfCone;
    s.twistHalfRange = limits.twistHalfRange;
    s.maxFrictionTorque = limits.frictionTorque;
    return physics.addSwingTwist(s);
}

// ---------------------------------------------------------------------------
// Weapon points
// ---------------------------------------------------------------------------
PersonWeaponPoints personWeaponPoints(int weaponId, const glm::ivec3& grid, float voxelSize,
                                      const WeaponGripAnchors* definition) {
    PersonWeaponPoints p;
    if (definition != nullptr) {
        const glm::ivec3 g = definition->grid;
        const float s = definition->voxelSize;
        p.grip = gridToMetres(definition->grip, g, s);
        p.support = definition->support ? gridToMetres(*definition->support, g, s) : p.grip;
        p.stock = definition->stock ? gridToMetres(*definition->stock, g, s)
                                    : p.grip + glm::vec3(0.0f, 0.03f, weaponId == 0 ? 0.42f : 0.2f);
        p.muzzle = definition->muzzle ? gridToMetres(*definition->muzzle, g, s)
                                      : glm::vec3(0.0f, p.grip.y + 0.05f, -float(g.z) * s * 0.5f);
        return p;
    }
    glm::vec3 grip, support, stock, muzzle;
    switch (weaponId) {
        case 2:
            grip = {2, 3.5f, 36}, support = {2, 6.3f, 16.5f}, stock = {2, 7, 54}, muzzle = {2, 10, 0};
            break;
        case 23:
            grip = {5.5f, 3, 58.5f}, support = {5.5f, 3, 43.5f}, stock = {5, 7, 70}, muzzle = {5, 10, 0};
            break;
        case 0:
            grip = {2, 3, 15}, support = {2, 1.5f, 13.5f}, stock = {2, 3, 15}, muzzle = {2, 9, 0};
            break;
        default:
            grip = {2, 4, 38.5f}, support = {2, 3.5f, 12.5f}, stock = {2, 3, 50}, muzzle = {2, 8.5f, 0};
            break;
    }
    p.grip = gridToMetres(grip, grid, voxelSize);
    p.support = gridToMetres(support, grid, voxelSize);
    p.stock = gridToMetres(stock, grid, voxelSize);
    // The pistol is held out in front: its "stock" point lies 0.42 m behind the grip.
    if (weaponId == 0) p.stock.z += 0.42f;
    p.muzzle = gridToMetres(muzzle, grid, voxelSize);
    return p;
}

// ---------------------------------------------------------------------------
// Carried things
// ---------------------------------------------------------------------------
BodySpec carriedBodySpec(const VoxelModel& model, const glm::vec3& position, const glm::quat& rotation, float mass,
                         const GroupFilterRef& filter, int group) {
    BodySpec spec;
    spec.shape = makeBoxShape(glm::max(glm::vec3(model.nx, model.ny, model.nz) * model.voxelSize * 0.5f, glm::vec3(0.005f)));
    spec.position = position;
    spec.rotation = rotation;
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::MOVING;
    spec.mass = mass;
    spec.friction = 0.6f;
    spec.restitution = 0.1f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.1f;
    spec.groupFilter = filter;
    spec.groupId = uint32_t(group);
    spec.subGroupId = kWeaponSubGroup;
    return spec;
}

// ---------------------------------------------------------------------------
// Person::build
// ---------------------------------------------------------------------------
void Person::build(World& world, const glm::vec3& point, float yawAngle, const PersonLook& look, int group) {
    uint64_t& random = rng();

    // Kind and blood.
    isZombie = look.zombie;
    zombieType = isZombie ? look.zombieType : 0;
    const bool fat = zombieType == ZombieBloater;
    blood = fat ? 8.0f : 5.0f;
    bloodMax = blood;
    bloodFraction = blood / 5.0f;

    // Root and behaviour.
    position = point;
    yaw = targetYaw = yawAngle;
    behaviour = isZombie ? 3 : 0;
    behaviourTimer = 0.5f + 2.5f * rngFloat(random);
    stepPhase = rngFloat(random);

    // Parts: a box body each, created dynamic (for its mass) and switched to kinematic.
    const glm::quat turn = glm::angleAxis(yawAngle, kUp);
    for (int i = 0; i < kPersonParts; ++i) {
        VoxelObjectPtr object = makeVoxelObject();
        if (!object) continue;
        buildBodyPartModel(object->model, i, look);
        object->ownerPerson = this;
        object->bodyPart = i;
        const SkeletonPart& row = skeletonPart(i);
        const VoxelModel& m = object->model;
        BodySpec spec;
        spec.shape = makeBoxShape(glm::max(glm::vec3(m.nx, m.ny, m.nz) * m.voxelSize * 0.5f, glm::vec3(0.01f)));
        spec.position = point + turn * (row.center * kSkeletonUnit);
        spec.rotation = turn;
        spec.motionType = Motion::Dynamic;
        spec.layer = Layers::MOVING;
        spec.mass = row.mass * (fat && i <= PartChest ? kFatTrunkFactor : 1.0f);
        spec.friction = (i == PartLeftFoot || i == PartRightFoot) ? 0.9f : 0.5f;
        spec.restitution = 0.0f;
        spec.linearDamping = kLinearDamping;
        spec.angularDamping = kAngularDamping;
        spec.groupFilter = world.ragdollFilter;
        spec.groupId = uint32_t(group);
        spec.subGroupId = uint32_t(i);
        VoxelObject* part = world.addObject(std::move(object), spec);
        parts[size_t(i)] = part;
        partJointed[size_t(i)] = true;
        world.physics.setMotionType(part->body, Motion::Kinematic);
        partKinematic[size_t(i)] = true;
    }

    // Joints, in world space at the spawn pose.
    for (int i = 1; i < kPersonParts; ++i) {
        VoxelObject* a = parts[size_t(skeletonPart(i).parent)];
        VoxelObject* b = parts[size_t(i)];
        if (a == nullptr || b == nullptr) continue;
        world.physics.removeConstraint(joints[size_t(i)]);
        joints[size_t(i)] = addPersonJoint(world.physics, i, a->body, b->body, point, yawAngle);
    }

    isArmed = look.armed;
    role = look.kind;
    voiceIndex = int(rngMod(random, 6));
    if (role == KindHostage) {
        tied = true;
        surrendered = true;
    }
    forward = turn * glm::vec3(0.0f, 0.0f, 1.0f);
    collisionGroup = group;
    if (!isArmed) return;

    // The weapon body at the person's right side, with the points the hands hold.
    weaponId = look.weapon >= 0 ? look.weapon : (rngFloat(random) < 0.7f ? 2 : 1);
    takeWeaponBody(world, weaponId, point + turn * kWeaponOffset, turn, 3.5f);
}

void Person::takeWeaponBody(World& world, int id, const glm::vec3& at, const glm::quat& turn, float mass) {
    VoxelObjectPtr gun = makeVoxelObject();
    if (!gun) return;
    buildWeaponTypeModel(gun->model, id);
    const VoxelModel& m = gun->model;
    const PersonWeaponPoints points =
        personWeaponPoints(id, glm::ivec3(m.nx, m.ny, m.nz), m.voxelSize, world.weaponGripAnchors(id));
    weaponGrip = points.grip;
    weaponSupport = points.support;
    weaponStock = points.stock;
    weaponMuzzle = points.muzzle;
    gun->holder = this;
    BodySpec spec = carriedBodySpec(m, at, turn, mass, world.ragdollFilter, collisionGroup);
    weaponBody = world.addObject(std::move(gun), spec);
    world.physics.setMotionType(weaponBody->body, Motion::Kinematic);
    weaponPosition = spec.position;
    weaponRotation = turn;
}
