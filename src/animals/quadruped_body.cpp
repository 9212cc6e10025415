// An animal's bodies: building the 17 parts and their joints, the ragdoll,
// forgetting lost parts, removal and the sleep of a corpse.
//
// Solver masses: a rat's foot weighs about 4 g and hangs off a 120 g body; a
// chain with such ratios jitters or tears in the solver. Every part's body gets
// at least kSolverMassShare of the animal's mass, and never less than
// kSolverMassFloor; the species' own part masses stay for knock-backs, kicks and
// damage. Parts thinner than kSweptWidth get swept collision so a fast ragdoll
// limb does not tunnel through the ground.
#include <algorithm>
#include <cmath>

#include "animals/Quadruped.h"
#include "animals/QuadrupedModel.h"
#include "people/CorpseRest.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kSolverMassShare = 0.03f;  // of the whole animal
constexpr float kSolverMassFloor = 0.05f;  // kg
constexpr float kSweptWidth = 0.03f;       // m: smallest half extent below which collision is swept

struct JointLimit {
    float normalHalfCone, planeHalfCone, twist, friction;
};

JointLimit jointLimit(int part) {
    switch (part) {
        case QuadChest: return {0.24f, 0.3f, 0.15f, 4.0f};
        case QuadNeck: return {0.64f, 0.8f, 0.4f, 4.0f};
        case QuadHead: return {0.48f, 0.6f, 0.5f, 4.0f};
        case QuadTail: return {0.88f, 1.1f, 0.5f, 4.0f};
        default: break;
    }
    if ((part - QuadFirstLeg) % 3 == 0) return {0.3f, 0.95f, 0.2f, 1.5f};
    return {0.1f, 1.1f, 0.05f, 1.5f};
}

}  // namespace

int quadParentPart(int part) {
    switch (part) {
        case QuadRear: return -1;
        case QuadChest: return QuadRear;
        case QuadNeck: return QuadChest;
        case QuadHead: return QuadNeck;
        case QuadTail: return QuadRear;
        default: break;
    }
    if ((part - QuadFirstLeg) % 3 != 0) return part - 1;
    return quadLegOf(part) < 2 ? QuadChest : QuadRear;
}

float quadSolverMass(const QuadSpecies& species, int part) {
    return std::max({species.partMass(part), kSolverMassShare * species.mass, kSolverMassFloor});
}

SwingTwistSpec quadJointSpec(int part, BodyId parent, BodyId child, const glm::vec3& jointPoint,
                             const glm::vec3& partCentre, float heading) {
    const glm::vec3 f(std::sin(heading), 0.0f, std::cos(heading));
    const glm::vec3 s(std::cos(heading), 0.0f, -std::sin(heading));
    glm::vec3 twist = partCentre - jointPoint;
    twist = glm::length(twist) > 1e-5f ? glm::normalize(twist) : glm::vec3(0.0f, -1.0f, 0.0f);
    glm::vec3 plane = std::abs(glm::dot(twist, s)) > 0.9f ? glm::cross(twist, f) : glm::cross(twist, s);
    plane = glm::normalize(plane);
    const JointLimit limit = jointLimit(part);
    SwingTwistSpec spec;
    spec.parent = parent;
    spec.child = child;
    spec.point = jointPoint;
    spec.parentTwistAxis = twist;
    spec.childTwistAxis = twist;
    spec.planeAxis = plane;
    spec.normalHalfCone = limit.normalHalfCone;
    spec.planeHalfCone = limit.planeHalfCone;
    spec.twistHalfRange = limit.twist;
    spec.maxFrictionTorque = limit.friction;
    return spec;
}

Quadruped::Quadruped() {
    joints.fill(kInvalidConstraintId);
    ragdollRot.fill(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

glm::vec3 Quadruped::forward() const { return {std::sin(heading), 0.0f, std::cos(heading)}; }
glm::vec3 Quadruped::side() const { return {std::cos(heading), 0.0f, -std::sin(heading)}; }

void Quadruped::build(World& world, const QuadSpecies& kind, const glm::vec3& point, float yaw, uint32_t groupId,
                      uint32_t seed) {
    uint64_t& random = rng();
    species = &kind;
    heading = wantedHeading = yaw;
    position = point;
    position.y = world.terrain.groundBelow(point + glm::vec3(0.0f, 1.5f, 0.0f));
    gaitPhase = rngFloat(random);
    stateTimer = 1.0f + 5.0f * rngFloat(random);

    // Models.
    std::array<VoxelObjectPtr, kQuadParts> models;
    for (int i = 0; i < kQuadParts; ++i) {
        models[size_t(i)] = makeVoxelObject();
        if (!models[size_t(i)]) continue;
        VoxelModel& m = models[size_t(i)]->model;
        buildQuadrupedPartModel(m, kind, i, seed);
        halfExtents[size_t(i)] = glm::vec3(m.nx, m.ny, m.nz) * m.voxelSize * 0.5f;
    }
    headDrop = float(kind.headExtraRows) * kind.voxelSize * 0.5f;
    if (models[QuadHead]) brainVoxels = countMaterial(models[QuadHead]->model, MatBrain);
    if (models[QuadChest]) heartVoxels = countMaterial(models[QuadChest]->model, MatHeart);

    // Feet on the ground, hips above them.
    for (int leg = 0; leg < kQuadLegs; ++leg) {
        const glm::vec3 hip = hipPoint(leg);
        const glm::vec3 foot(hip.x, world.terrain.groundBelow(hip + glm::vec3(0.0f, 1.0f, 0.0f)), hip.z);
        footPlanted[size_t(leg)] = footLift[size_t(leg)] = footTarget[size_t(leg)] = footPos[size_t(leg)] = foot;
        swingProgress[size_t(leg)] = -1.0f;
    }
    rearHipY = position.y + kind.rearHeight;
    frontHipY = position.y + kind.frontHeight;

    QuadPose pose;
    solvePose(world, 0.0f, pose);

    // Bodies: created dynamic for their mass, then switched to kinematic.
    for (int i = 0; i < kQuadParts; ++i) {
        if (!models[size_t(i)]) continue;
        glm::quat q = pose.rotation[size_t(i)];
        q = glm::length(q) > 0.0f ? glm::normalize(q) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        const glm::vec3 half = halfExtents[size_t(i)];
        BodySpec spec;
        spec.shape = makeBoxShape(glm::max(half, glm::vec3(0.005f)));
        spec.position = pose.centre[size_t(i)];
        spec.rotation = q;
        spec.motionType = Motion::Dynamic;
        spec.layer = Layers::MOVING;
        spec.mass = quadSolverMass(kind, i);
        spec.friction = 0.7f;
        spec.restitution = 0.0f;
        spec.linearDamping = 0.05f;
        spec.angularDamping = 0.5f;
        spec.groupFilter = world.animals.groupTable;
        spec.groupId = groupId;
        spec.subGroupId = uint32_t(i);
        spec.continuous = std::min({half.x, half.y, half.z}) < kSweptWidth;
        VoxelObject* part = world.addObject(std::move(models[size_t(i)]), spec);
        parts[size_t(i)] = part;
        if (part == nullptr) continue;
        world.physics.setMotionType(part->body, Motion::Kinematic);
        initialVoxels[size_t(i)] = lastVoxels[size_t(i)] = part->solidCount;
    }

    // Joints at the pose's joint points.
    for (int i = 1; i < kQuadParts; ++i) {
        const VoxelObject* a = parts[size_t(quadParentPart(i))];
        const VoxelObject* b = parts[size_t(i)];
        if (a == nullptr || b == nullptr) continue;
        joints[size_t(i)] = world.physics.addSwingTwist(
            quadJointSpec(i, a->body, b->body, pose.joint[size_t(i)], pose.centre[size_t(i)], heading));
    }
}

bool Quadruped::isGone() const {
    for (const VoxelObject* part : parts)
        if (part != nullptr) return false;
    return true;
}

void Quadruped::goLimp(World& world) {
    if (limp) return;
    limp = true;
    for (const VoxelObject* part : parts)
        if (part != nullptr) world.physics.setMotionType(part->body, Motion::Dynamic, true);
    world.playSound(Sfx::body_fall, position, 0.8f, 0.1f);
}

void Quadruped::removeBodies(World& world) {
    for (ConstraintId& joint : joints) {
        if (joint != kInvalidConstraintId) world.physics.removeConstraint(joint);
        joint = kInvalidConstraintId;
    }
    for (VoxelObject*& part : parts) {
        if (part != nullptr) world.destroyObject(*part);
        part = nullptr;
    }
    dead = true;
}

void Quadruped::forgetPart(World& world, int part) {
    for (int i = 1; i < kQuadParts; ++i) {
        if (i != part && quadParentPart(i) != part) continue;
        if (joints[size_t(i)] != kInvalidConstraintId) world.physics.removeConstraint(joints[size_t(i)]);
        joints[size_t(i)] = kInvalidConstraintId;
    }
    parts[size_t(part)] = nullptr;
}

void Quadruped::settleCorpse(World& world, float dt) {
    // From here the parts rest by drift and sleep as a whole (people/CorpseRest.h).
    if (!corpseSleepSpeeds) {
        corpseSleepSpeeds = true;
        corpseRestTime = 0.0f;
        setCorpseRest(world.physics, parts, true);
    }
    settleCorpseParts(world.physics, parts, corpseRestTime, dt);
}

// The living animal that gets up again rests like any moving body.
void quadRestoreSleepSpeeds(World& world, Quadruped& animal) {
    if (!animal.corpseSleepSpeeds) return;
    animal.corpseSleepSpeeds = false;
    animal.corpseRestTime = 0.0f;
    setCorpseRest(world.physics, animal.parts, false);
}
