// The balancer's body: building a stand-alone figure (fourteen voxel parts and
// thirteen powered joints), measuring the body, parts lost or carved loose at
// their joints, and the motor layer through which every controller decision
// reaches the joints (targets, and strengths smoothed toward their targets).
//
// Targets: a swing-twist joint's target is the child part's rotation relative
// to its parent part; the joint's own constraint frames are centred on its rest
// tilt, so the target is turned into those frames when it is sent. A hinge's
// target is its angle about the part's side axis (positive bends a knee).
#include <algorithm>
#include <cmath>

#include "people/BloodLoss.h"
#include "people/balancer/Balancer.h"
#include "voxel/BodyPartModels.h"
#include "voxel/PersonLook.h"
#include "voxel/Skeleton.h"
#include "world/VoxelShape.h"
#include "world/World.h"

namespace {

constexpr float kFootMass = 2.5f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// Build counter of stand-alone figures: their debug ids 0, 1, 2...
int gSpawnedFigures = 0;

bool isFoot(int i) { return i == PartLeftFoot || i == PartRightFoot; }

// The tilt of a joint's parent frame about the side axis (the centre of its cone).
float jointTilt(int i) { return isFoot(i) ? 0.0f : jointRestAngle(i); }

// The child's constraint frame in its own body, standing pose: x along the
// twist axis (up the spine and neck, down the limbs), z the side axis.
glm::quat childFrame(int i) {
    const bool spine = i == PartAbdomen || i == PartChest || i == PartHead;
    const glm::vec3 x(0.0f, spine ? 1.0f : -1.0f, 0.0f);
    const glm::vec3 z(1.0f, 0.0f, 0.0f);
    return glm::quat_cast(glm::mat3(x, glm::cross(z, x), z));
}

// A stand-alone figure's ankle: a swing-twist cone without tilt.
ConstraintId addAnkle(Physics& physics, int part, BodyId shin, BodyId foot, const glm::vec3& feetPoint, float heading) {
    const glm::quat turn = glm::angleAxis(heading, kUp);
    const glm::vec3 side = turn * glm::vec3(1.0f, 0.0f, 0.0f);
    SwingTwistSpec s;
    s.parent = shin;
    s.child = foot;
    s.point = feetPoint + turn * (skeletonPart(part).pivot * kSkeletonUnit);
    s.childTwistAxis = turn * glm::vec3(0.0f, -1.0f, 0.0f);
    s.parentTwistAxis = s.childTwistAxis;
    s.planeAxis = side;
    s.normalHalfCone = 0.35f;
    s.planeHalfCone = 0.6f;
    s.twistHalfRange = 0.05f;
    s.maxFrictionTorque = 2.0f;
    return physics.addSwingTwist(s);
}

}  // namespace

// ---------------------------------------------------------------------------
// Small rotation tools
// ---------------------------------------------------------------------------
glm::quat normalizeQuat(const glm::quat& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0f) || !std::isfinite(length)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::quat(q.w / length, q.x / length, q.y / length, q.z / length);
}

glm::vec3 clampLength(const glm::vec3& v, float m) {
    const float length = glm::length(v);
    return length > m && length > 0.0f ? v * (m / length) : v;
}

glm::vec3 normalizeOr(const glm::vec3& v, const glm::vec3& fallback) {
    const float squared = glm::dot(v, v);
    return squared > 1e-10f ? v / std::sqrt(squared) : fallback;
}

float hingeAngleOf(const glm::quat& q) {
    float x = q.x;
    float w = q.w;
    if (w < 0.0f) {
        x = -x;
        w = -w;
    }
    return std::clamp(2.0f * std::atan2(x, w), -0.5f, 0.5f);
}

void makeBalancer(BalancerPtr& holder) { holder.reset(new Balancer()); }
void BalancerDeleter::operator()(Balancer* balancer) const { delete balancer; }

// ---------------------------------------------------------------------------
// Building a stand-alone figure
// ---------------------------------------------------------------------------
void Balancer::build(World& world, const glm::vec3& feetPoint, float heading, int serial, uint32_t group) {
    Physics& physics = world.physics;
    const PersonLook look = randomPersonLook(false);
    rng = uint64_t(int64_t(serial)) * 7919u + 40503u;
    debugId = gSpawnedFigures++;

    const glm::quat turn = glm::angleAxis(heading, kUp);
    for (int i = 0; i < kBalancerParts; ++i) {
        VoxelObjectPtr object = makeVoxelObject();
        if (!object) continue;
        buildBodyPartModel(object->model, i, look);
        const VoxelModel& m = object->model;
        const SkeletonPart& row = skeletonPart(i);
        BodySpec spec;
        spec.halfExtents = glm::vec3(m.nx, m.ny, m.nz) * m.voxelSize * 0.5f;
        spec.position = feetPoint + turn * (row.center * kSkeletonUnit);
        spec.rotation = turn;
        spec.motionType = Motion::Dynamic;
        spec.layer = Layers::MOVING;
        spec.mass = isFoot(i) ? kFootMass : row.mass;
        spec.friction = isFoot(i) ? 1.2f : 0.5f;
        spec.restitution = 0.0f;
        spec.linearDamping = 0.05f;
        spec.angularDamping = isFoot(i) ? 0.8f : 0.3f;
        spec.groupFilter = world.ragdollFilter;
        spec.groupId = group;
        spec.subGroupId = uint32_t(i);
        const VoxelGridView view =
            VoxelGridView::ofModel(m.nx, m.ny, m.nz, m.voxelSize, reinterpret_cast<const uint8_t*>(m.voxels.data()));
        spec.shape = buildVoxelShape(view, true, kObjectBoxLimit);
        object->bodyPart = i;
        object->balancerPart = true;
        partHalfExtents[size_t(i)] = spec.halfExtents;
        partMass[size_t(i)] = spec.mass;
        VoxelObject* part = world.addObject(std::move(object), spec);
        parts[size_t(i)] = part;
        partJointed[size_t(i)] = true;
        partSolidCount[size_t(i)] = part->model.countSolid();
    }

    // Bodies awake for good, and the joints between them. The joints solve 16
    // times a step: the physics library takes one iteration count per joint,
    // the stand-in for a velocity-step override of 16; it has no per-joint
    // position steps (its position correction is the solver's own, for every
    // joint alike), and no per-body removal of internal edges for the forearms
    // and legs: the voxel floors are greedy covers of large boxes, whose flat
    // tops leave few seams for a foot to catch on.
    for (int i = 0; i < kBalancerParts; ++i) {
        VoxelObject* part = parts[size_t(i)];
        bodies[size_t(i)] = part != nullptr && physics.isValid(part->body) ? part->body : kInvalidBodyId;
        if (bodies[size_t(i)] != kInvalidBodyId) physics.setSleepAllowed(bodies[size_t(i)], false);
    }
    for (int j = 1; j < kBalancerParts; ++j) {
        const int p = skeletonPart(j).parent;
        const BodyId parent = bodies[size_t(p)];
        const BodyId child = bodies[size_t(j)];
        if (parent == kInvalidBodyId || child == kInvalidBodyId) continue;
        physics.removeConstraint(joints[size_t(j)]);
        const ConstraintId joint = isFoot(j) ? addAnkle(physics, j, parent, child, feetPoint, heading)
                                             : addPersonJoint(physics, j, parent, child, feetPoint, heading);
        physics.setJointSolverIterations(joint, 16);
        joints[size_t(j)] = joint;
    }

    measure(world);
    groundY = world.terrain.groundBelow(com + glm::vec3(0.0f, 0.3f, 0.0f));
    startCom = com;
    standHeight = com.y - groundY;
    pelvisHeight = partPos[PartPelvis].y - groundY;
    yaw = heading;
    forward = turn * glm::vec3(0.0f, 0.0f, 1.0f);
    lateral = turn * glm::vec3(1.0f, 0.0f, 0.0f);
    capturePoint = supportPoint = leanPivot = glm::vec3(com.x, 0.0f, com.z);
    feet[0].pressPoint = glm::vec3(partPos[PartLeftFoot].x, 0.0f, partPos[PartLeftFoot].z);
    feet[1].pressPoint = glm::vec3(partPos[PartRightFoot].x, 0.0f, partPos[PartRightFoot].z);
    stiffnessTarget.fill(300.0f);
    dampingTarget.fill(30.0f);
    torqueTarget.fill(60.0f);
    applyMotorStrengths(world, 1.0f);
}

// ---------------------------------------------------------------------------
// Joints and lost parts
// ---------------------------------------------------------------------------
void Balancer::releaseJoint(World& world, int i) {
    if (i < 0 || i >= kBalancerParts) return;
    world.physics.removeConstraint(joints[size_t(i)]);
    joints[size_t(i)] = kInvalidConstraintId;
    partJointed[size_t(i)] = false;
}

void Balancer::measure(const World& world) {
    const Physics& physics = world.physics;
    for (int i = 0; i < kBalancerParts; ++i) {
        bool connected = bodies[size_t(i)] != kInvalidBodyId;
        for (int k = i; connected && k != PartPelvis; k = skeletonPart(k).parent)
            connected = bodies[size_t(k)] != kInvalidBodyId && partJointed[size_t(k)];
        partConnected[size_t(i)] = connected && bodies[PartPelvis] != kInvalidBodyId;
    }
    float total = 0.0f;
    glm::vec3 position(0.0f), velocity(0.0f);
    for (int i = 0; i < kBalancerParts; ++i) {
        const BodyId body = bodies[size_t(i)];
        if (body == kInvalidBodyId) continue;
        partPos[size_t(i)] = physics.bodyPosition(body);
        partRot[size_t(i)] = physics.bodyRotation(body);
        partVel[size_t(i)] = physics.motionType(body) != Motion::Static ? physics.linearVelocity(body) : glm::vec3(0.0f);
        if (!partConnected[size_t(i)]) continue;
        total += partMass[size_t(i)];
        position += partMass[size_t(i)] * partPos[size_t(i)];
        velocity += partMass[size_t(i)] * partVel[size_t(i)];
    }
    mass = total;
    if (total > 0.0f) {
        com = position / total;
        comVel = velocity / total;
    }
}

void Balancer::checkPartIntegrity(World& world) {
    for (int i = 0; i < kBalancerParts; ++i) {
        VoxelObject* part = parts[size_t(i)];
        if (part == nullptr) continue;
        const int solid = part->model.countSolid();
        if (solid == partSolidCount[size_t(i)]) continue;
        partSolidCount[size_t(i)] = solid;
        const int p = skeletonPart(i).parent;
        if (i != PartPelvis && partJointed[size_t(i)] && parts[size_t(p)] != nullptr) {
            const glm::vec3 pivot = jointOffsetInPart(i);
            if (!part->model.hasSolidNear(pivot, 3.0f)) {
                severJoint(world, i);
                continue;
            }
        }
        const glm::vec3 half = partHalfExtents[size_t(i)] - 0.014f;
        for (int j = i + 1; j < kBalancerParts; ++j) {
            if (skeletonPart(j).parent != i || parts[size_t(j)] == nullptr || !partJointed[size_t(j)]) continue;
            const glm::vec3 pivot = glm::clamp(jointOffsetFromParent(j), -half, half);
            if (!part->model.hasSolidNear(pivot, 3.5f)) severJoint(world, j);
        }
    }
}

void Balancer::severJoint(World& world, int j) {
    if (j <= PartPelvis || j >= kBalancerParts || !partJointed[size_t(j)]) return;
    const int p = skeletonPart(j).parent;

    // Blood, the crack and the stumps on both sides of the joint.
    if (VoxelObject* part = parts[size_t(j)]) {
        const glm::vec3 offset = jointOffsetInPart(j);
        const glm::vec3 point = partPos[size_t(j)] + partRot[size_t(j)] * offset;
        world.spawnBlood(point, kUp, 40, 0.9f, 1.5f, 5.0f, std::nullopt);
        world.playSound(Sfx::bone_crack, point, 0.9f, 0.08f);
        part->bleedPoints.push_back(BleedPoint{offset, normalizeOr(offset, kUp), 2.5f, 8.0f});
    }
    if (VoxelObject* parent = parts[size_t(p)]) {
        const glm::vec3 half = partHalfExtents[size_t(p)];
        const glm::vec3 stump = glm::clamp(jointOffsetFromParent(j), -half, half);
        parent->bleedPoints.push_back(BleedPoint{stump, normalizeOr(stump, kUp), 3.5f, 10.0f});
        bleedRate[size_t(p)] += 0.08f;
        woundOpen[size_t(p)] = true;
    }
    releaseJoint(world, j);
    loosenBelow(world, j);
    pain = std::min(100.0f, pain + 40.0f);
    blood = bloodAfterLoss(blood, 0.3f);
    if (j == PartAbdomen || j == PartChest || j == PartHead) die(world);
    measure(world);
}

void Balancer::loosenBelow(World& world, int a) {
    for (int i = 1; i < kBalancerParts; ++i) {
        bool below = false;
        for (int k = i; k != PartPelvis && !below; k = skeletonPart(k).parent) below = k == a;
        VoxelObject* part = parts[size_t(i)];
        if (!below || part == nullptr) continue;
        part->loosePiece = true;
        if (bodies[size_t(i)] != kInvalidBodyId) world.physics.setSleepAllowed(bodies[size_t(i)], true);
    }
}

// ---------------------------------------------------------------------------
// The motor layer
// ---------------------------------------------------------------------------
bool Balancer::isHingeJoint(int i) const {
    if (i == PartLeftForearm || i == PartRightForearm || i == PartLeftShin || i == PartRightShin) return true;
    return borrowed && isFoot(i);
}

void Balancer::setJointTarget(int i, const glm::quat& q) {
    if (i <= PartPelvis || i >= kBalancerParts || joints[size_t(i)] == kInvalidConstraintId) return;
    if (isHingeJoint(i)) {
        setHingeTarget(i, hingeAngleOf(q));
    } else {
        jointTarget[size_t(i)] = normalizeQuat(q);
    }
}

void Balancer::setHingeTarget(int i, float angle) {
    if (i <= PartPelvis || i >= kBalancerParts || joints[size_t(i)] == kInvalidConstraintId) return;
    // Both forms share the person's hinge ranges (elbows, knees, a person's ankles).
    const PersonJointLimits limits = personJointLimits(i);
    hingeTarget[size_t(i)] = limits.hinge ? std::clamp(angle, limits.minAngle, limits.maxAngle) : angle;
}

void Balancer::setStrengths(int i, float k, float c, float t) {
    stiffnessTarget[size_t(i)] = k;
    dampingTarget[size_t(i)] = c;
    torqueTarget[size_t(i)] = t;
}

void Balancer::applyMotorStrengths(World& world, float dt) {
    const float scale =
        state == BalancerSettling ? 0.3f + 0.7f * std::clamp(stateTime / 0.35f, 0.0f, 1.0f) : 1.0f;
    const float f = std::min(20.0f * dt, 1.0f);
    for (int i = 1; i < kBalancerParts; ++i) {
        const ConstraintId joint = joints[size_t(i)];
        if (joint == kInvalidConstraintId) continue;
        const size_t s = size_t(i);
        stiffness[s] += (scale * stiffnessTarget[s] - stiffness[s]) * f;
        damping[s] += (scale * dampingTarget[s] - damping[s]) * f;
        torqueLimit[s] += (scale * torqueTarget[s] - torqueLimit[s]) * f;
        MotorDrive drive;
        drive.frequencyMode = false;
        if (partConnected[s] && state != BalancerDead) {
            drive.stiffness = std::max(0.0f, stiffness[s]);
            drive.damping = std::max(0.2f, damping[s]);
            drive.maxTorque = std::max(0.5f, torqueLimit[s]);
        } else {
            drive.stiffness = 0.0f;
            drive.damping = 1.0f;
            drive.maxTorque = 0.5f;
        }
        if (isHingeJoint(i)) {
            world.physics.setHingeMotorAngle(joint, hingeTarget[s], drive);
        } else {
            // Child in parent, turned into the joint's frames: C1^-1 q C2 with
            // C1 = xRot(tilt) C2 in the parts' standing frames.
            const glm::quat c2 = childFrame(i);
            const glm::quat untilt = glm::angleAxis(-jointTilt(i), glm::vec3(1.0f, 0.0f, 0.0f));
            world.physics.setSwingTwistMotor(joint, glm::conjugate(c2) * untilt * jointTarget[s] * c2, drive);
        }
    }
}

float Balancer::partClearance(const World& world, int i) const {
    const glm::mat3 r = glm::mat3_cast(partRot[size_t(i)]);
    const glm::vec3 h = partHalfExtents[size_t(i)];
    const glm::vec3 p = partPos[size_t(i)];
    // r[c] is the c-th axis; its y component is r[c].y.
    const float reach = std::fabs(r[0].y) * h.x + std::fabs(r[1].y) * h.y + std::fabs(r[2].y) * h.z;
    return p.y - reach - world.terrain.groundBelow(p + glm::vec3(0.0f, 0.3f, 0.0f));
}
