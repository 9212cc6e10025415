// Joints of the physics wrapper: hinges (doors, elbows, knees, ankles) and
// swing-twist cones (spine, neck, shoulders, hips), and the motor of our own
// that sits beside a ragdoll joint.
//
// The library gives the limits and the pivot lock (btHingeConstraint,
// btConeTwistConstraint) but no motor that a ragdoll can live with: its
// cone-twist motor is a hard target, its hinge motor a velocity servo, and
// servos that work per Euler axis fail at the large shoulder swings of a lying
// body. So every ragdoll joint gets a `JointMotorConstraint` beside it: angular
// rows that pull the child's frame toward a target orientation in the parent's
// frame, soft by the spring's ERP and CFM for this step, each row's impulse
// capped at ±torque × step. With the motor off the same rows hold zero relative
// spin up to the joint's friction torque. There are no explicit spring torques:
// stiff springs on light parts would blow up at 60 Hz.
//
// Frames: a joint keeps its frames relative to each body's origin and rebuilds
// the library frames from them whenever a body's library frame moves (its
// motion type changed). A joint between two bodies that are both kinematic or
// static is switched off: the solver has nothing to do there.
#include <algorithm>
#include <cmath>

#include "world/PhysicsInternal.h"

namespace {

constexpr float kPi = 3.14159265f;
// Hinge limits stop dead: the library's last limit factor is a bounce.
constexpr float kLimitSoftness = 0.9f;
constexpr float kLimitBias = 0.3f;
constexpr float kLimitBounce = 0.0f;

ConstraintSlot* findConstraint(Physics::Impl& p, ConstraintId id) {
    if (id == kInvalidConstraintId) return nullptr;
    const uint32_t index = id & kSlotMask;
    if (index >= p.constraints.size()) return nullptr;
    ConstraintSlot& c = p.constraints[index];
    if (!c.inUse || c.sequence != (id >> kSlotBits)) return nullptr;
    return &c;
}

// A world frame at the point with the given x and z axes (y = z × x).
btTransform worldFrame(const glm::vec3& point, const glm::vec3& xAxis, const glm::vec3& zAxis) {
    const glm::vec3 x = glm::normalize(xAxis);
    const glm::vec3 z = glm::normalize(zAxis - glm::dot(zAxis, x) * x);
    const glm::vec3 y = glm::cross(z, x);
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    return btTransform(basis, toBt(point));
}

// A frame at the pivot whose z axis is the hinge axis.
btTransform hingeWorldFrame(const glm::vec3& point, const glm::vec3& axis) {
    const btVector3 z = toBt(glm::normalize(axis));
    btVector3 x, y;
    btPlaneSpace1(z, x, y);
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, toBt(point));
}

bool isFixedBody(const Physics::Impl& p, BodyId id) {
    const BodySlot* slot = p.find(id);
    return slot == nullptr || slot->motionType != Motion::Dynamic;
}

// The library frames of a joint from its origin frames; a world-anchored hinge
// keeps its world frame as frame B.
void libraryFrames(const Physics::Impl& p, const ConstraintSlot& c, btTransform& a, btTransform& b) {
    const BodySlot* slotA = p.find(c.bodyA);
    const BodySlot* slotB = p.find(c.bodyB);
    a = slotA ? slotA->toOrigin * c.originFrameA : c.originFrameA;
    b = slotB ? slotB->toOrigin * c.originFrameB : c.originFrameB;
}

void applyFramesAndSwitch(Physics::Impl& p, ConstraintSlot& c) {
    btTransform a, b;
    libraryFrames(p, c, a, b);
    if (c.hinge) c.hinge->setFrames(a, b);
    if (c.cone) c.cone->setFrames(a, b);
    if (c.point) {
        c.point->setPivotA(a.getOrigin());
        c.point->setPivotB(b.getOrigin());
    }
    if (c.motor) c.motor->setFrames(a, b);
    if (c.rope) {
        c.rope->pivot = a.getOrigin();
        c.rope->anchor = b.getOrigin();
    }
    const bool enabled = !(isFixedBody(p, c.bodyA) && isFixedBody(p, c.bodyB));
    if (btTypedConstraint* joint = c.joint()) joint->setEnabled(enabled);
    if (c.motor) c.motor->setEnabled(enabled);
}

uint32_t allocateConstraint(Physics::Impl& p) {
    if (!p.freeConstraints.empty()) {
        const uint32_t index = p.freeConstraints.front();
        p.freeConstraints.pop_front();
        return index;
    }
    p.constraints.emplace_back();
    return static_cast<uint32_t>(p.constraints.size() - 1);
}

// Files a filled slot: adds its constraints to the world and to both bodies.
ConstraintId registerConstraint(Physics::Impl& p, uint32_t index) {
    ConstraintSlot& c = p.constraints[index];
    c.inUse = true;
    applyFramesAndSwitch(p, c);
    p.world->addConstraint(c.joint(), false);
    if (c.motor) p.world->addConstraint(c.motor.get(), false);
    const ConstraintId id = (c.sequence << kSlotBits) | index;
    if (BodySlot* a = p.find(c.bodyA)) a->constraints.push_back(id);
    if (BodySlot* b = p.find(c.bodyB)) b->constraints.push_back(id);
    ++p.liveConstraints;
    return id;
}

void wake(Physics::Impl& p, BodyId id) {
    BodySlot* slot = p.find(id);
    if (slot && slot->motionType != Motion::Static) slot->body->activate(true);
}

float wrapAngle(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

// Rotation vector (axis × angle, shortest way) of a unit quaternion.
btVector3 rotationVector(btQuaternion q) {
    if (q.w() < 0.0f) q = -q;
    const btVector3 v(q.x(), q.y(), q.z());
    const float s = v.length();
    if (s < 1e-7f) return 2.0f * v;
    return v * (2.0f * std::atan2(s, q.w()) / s);
}

btQuaternion fromRotationVector(const btVector3& r) {
    const float angle = r.length();
    if (angle < 1e-7f) return btQuaternion::getIdentity();
    return btQuaternion(r / angle, angle);
}

// Pulls a constraint-space orientation inside the joint's cone (an ellipse of
// swing angles about the normal and plane axes) and its twist range.
btQuaternion clampSwingTwist(const btQuaternion& q, float normalHalf, float planeHalf, float twistHalf) {
    // q = swing · twist, the twist about x.
    btQuaternion twist(q.x(), 0.0f, 0.0f, q.w());
    const float twistLength = twist.length();
    twist = twistLength > 1e-6f ? twist / twistLength : btQuaternion::getIdentity();
    const btQuaternion swing = q * twist.inverse();

    float twistAngle = wrapAngle(2.0f * std::atan2(twist.x(), twist.w()));
    twistAngle = std::clamp(twistAngle, -twistHalf, twistHalf);

    btVector3 s = rotationVector(swing);
    s.setX(0.0f);
    const float ny = normalHalf > 1e-6f ? s.y() / normalHalf : (std::fabs(s.y()) > 0.0f ? 1e6f : 0.0f);
    const float nz = planeHalf > 1e-6f ? s.z() / planeHalf : (std::fabs(s.z()) > 0.0f ? 1e6f : 0.0f);
    const float reach = ny * ny + nz * nz;
    if (reach > 1.0f) s *= 1.0f / std::sqrt(reach);
    return fromRotationVector(s) * btQuaternion(btVector3(1.0f, 0.0f, 0.0f), twistAngle);
}

}  // namespace

// ---------------------------------------------------------------------------
// The motor constraint
// ---------------------------------------------------------------------------
JointMotorConstraint::JointMotorConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                           const btTransform& frameB, bool hingeAxis)
    : btTypedConstraint(D6_CONSTRAINT_TYPE, a, b), hingeAxisOnly(hingeAxis), frameA_(frameA), frameB_(frameB) {}

void JointMotorConstraint::setFrames(const btTransform& frameA, const btTransform& frameB) {
    frameA_ = frameA;
    frameB_ = frameB;
}

void JointMotorConstraint::getInfo1(btConstraintInfo1* info) {
    const bool acts = on || frictionTorque > 0.0f;
    info->m_numConstraintRows = acts ? (hingeAxisOnly ? 1 : 3) : 0;
    info->nub = acts ? 0 : 6;
}

// Each row drives the relative spin (child minus parent) about one axis of the
// parent's frame. A soft row with spring k and damper c at step h has
//   ERP = h k / (h k + c),  CFM = 1 / (h (h k + c)),
// and settles at the spin v = (e + m CFM x) / (1 + m CFM), where e = ERP / h ×
// the angle error, x the spin before the step and m the row's effective
// inertia. Frequency mode takes k = m ω² and c = 2 ζ m ω with ω = 2π f and
// hands the row that settled spin as a hard target: a spring tuned to the two
// parts alone (the people's ragdolls). Stiffness-and-damping mode keeps the CFM
// in the row, so the spring stays a spring whatever hangs on the joint: a
// standing knee of 40 N·m/rad sags under the body's weight instead of holding
// it as a servo would (the balancing figures). The solver's CFM rows are
// solved with the CFM in the row's mass (SoftRowSolver below).
void JointMotorConstraint::getInfo2(btConstraintInfo2* info) {
    const int rows = hingeAxisOnly ? 1 : 3;
    const btTransform trA = m_rbA.getCenterOfMassTransform() * frameA_;
    const btTransform trB = m_rbB.getCenterOfMassTransform() * frameB_;
    const btMatrix3x3& basis = trA.getBasis();
    const btQuaternion relative = trA.getRotation().inverse() * trB.getRotation();

    btVector3 error(0.0f, 0.0f, 0.0f);  // in the parent frame's axes
    if (on) {
        if (hingeAxisOnly) {
            // The library's hinge angle grows as the child turns backward about z.
            const float angle = -2.0f * std::atan2(relative.z(), relative.w());
            const float wanted = -2.0f * std::atan2(target.z(), target.w());
            error.setZ(wrapAngle(wanted - angle));
        } else {
            error = rotationVector(target * relative.inverse());
        }
    }

    const float h = 1.0f / info->fps;
    const btVector3 spin = m_rbB.getAngularVelocity() - m_rbA.getAngularVelocity();
    const btMatrix3x3& inverseA = m_rbA.getInvInertiaTensorWorld();
    const btMatrix3x3& inverseB = m_rbB.getInvInertiaTensorWorld();
    for (int row = 0; row < rows; ++row) {
        const int axisIndex = hingeAxisOnly ? 2 : row;
        const btVector3 axis = hingeAxisOnly ? -basis.getColumn(2) : basis.getColumn(axisIndex);
        const int at = row * info->rowskip;
        for (int k = 0; k < 3; ++k) {
            info->m_J1angularAxis[at + k] = -axis[k];
            info->m_J2angularAxis[at + k] = axis[k];
        }
        const float x = spin.dot(axis);
        float wantedSpin = 0.0f;
        float cfm = 0.0f;  // the library scales it by the row's inverse mass: m CFM
        float cap = frictionTorque * h;
        if (on) {
            cap = std::max(drive.maxTorque, 0.0f) * h;
            const float inverseInertia = axis.dot(inverseA * axis) + axis.dot(inverseB * axis);
            float k = drive.stiffness;
            float c = drive.damping;
            if (drive.frequencyMode && inverseInertia > 1e-12f) {
                const float m = 1.0f / inverseInertia;
                const float omega = 2.0f * kPi * std::max(drive.frequency, 0.0f);
                k = m * omega * omega;
                c = 2.0f * std::max(drive.dampingRatio, 0.0f) * m * omega;
            }
            const float denominator = h * std::max(k, 0.0f) + std::max(c, 0.0f);
            if (!(denominator > 0.0f) || !(inverseInertia > 1e-12f)) {
                wantedSpin = x;
                cap = 0.0f;
            } else {
                const float e = std::max(k, 0.0f) / denominator * error[axisIndex];
                const float mCfm = 1.0f / (inverseInertia * h * denominator);
                if (drive.frequencyMode) {
                    wantedSpin = (e + mCfm * x) / (1.0f + mCfm);
                } else {
                    // A spring of given stiffness and damping stays one under
                    // load: the row keeps its CFM, so the joint yields to what
                    // the rest of the body puts on it (torque k e - c v).
                    wantedSpin = e;
                    cfm = mCfm;
                }
            }
        }
        info->m_constraintError[at] = wantedSpin;
        info->cfm[at] = cfm;
        info->m_lowerLimit[at] = -cap;
        info->m_upperLimit[at] = cap;
    }
}

// ---------------------------------------------------------------------------
// The solver's soft rows
// ---------------------------------------------------------------------------
namespace {

btSingleConstraintRowSolver gLibraryRowSolver = nullptr;

// One Gauss-Seidel update of a row whose impulse λ must satisfy
// J v + CFM λ = target: the library's update divided by (1 + m CFM), which is
// the exact solution of the row alone; the library's own update overshoots by
// that factor and diverges past m CFM = 1. Rows without CFM go to the library.
btScalar solveSoftRow(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& c) {
    if (c.m_cfm == 0.0f) return gLibraryRowSolver(bodyA, bodyB, c);
    btScalar delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    delta -= (c.m_contactNormal1.dot(bodyA.internalGetDeltaLinearVelocity()) +
              c.m_relpos1CrossNormal.dot(bodyA.internalGetDeltaAngularVelocity())) *
             c.m_jacDiagABInv;
    delta -= (c.m_contactNormal2.dot(bodyB.internalGetDeltaLinearVelocity()) +
              c.m_relpos2CrossNormal.dot(bodyB.internalGetDeltaAngularVelocity())) *
             c.m_jacDiagABInv;
    delta /= 1.0f + c.m_cfm;
    const btScalar sum = btScalar(c.m_appliedImpulse) + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (sum > c.m_upperLimit) {
        delta = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    bodyA.internalApplyImpulse(c.m_contactNormal1 * bodyA.internalGetInvMass(), c.m_angularComponentA, delta);
    bodyB.internalApplyImpulse(c.m_contactNormal2 * bodyB.internalGetInvMass(), c.m_angularComponentB, delta);
    return delta * (1.0f / c.m_jacDiagABInv);
}

}  // namespace

btScalar SoftRowSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                     btPersistentManifold** manifolds, int numManifolds,
                                                     btTypedConstraint** constraints, int numConstraints,
                                                     const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    // The setup picks the library's row functions (plain or SIMD); ours goes on top.
    const btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    if (m_resolveSingleConstraintRowGeneric != solveSoftRow) {
        gLibraryRowSolver = m_resolveSingleConstraintRowGeneric;
        m_resolveSingleConstraintRowGeneric = solveSoftRow;
    }
    return result;
}

const BodySlot* SoftRowSolver::quickRester(const btCollisionObject* object) const {
    const auto slot = static_cast<size_t>(object->getUserIndex());
    if (slots_ == nullptr || slot >= slots_->size() || (*slots_)[slot].body.get() != object) return nullptr;
    return (*slots_)[slot].timeBeforeSleep > 0.0f ? &(*slots_)[slot] : nullptr;
}

// A heap's contact: a fallen piece or a crumb against the ground or against
// another body that rests quickly. A contact with anything else keeps its
// bounce: a casing ejected onto the shooter's arm, a crumb landing on a crate,
// a dead deer under a jeep's wheels, a corpse dropping onto the road were all
// damped before, and the fights and run-overs played out otherwise for it.
bool SoftRowSolver::heapContact(const btPersistentManifold& manifold) const {
    const btCollisionObject* bodies[2] = {manifold.getBody0(), manifold.getBody1()};
    bool pieceOrCrumb = false;
    for (const btCollisionObject* body : bodies) {
        if (body->isStaticObject()) continue;
        const BodySlot* quick = quickRester(body);
        if (quick == nullptr) return false;
        pieceOrCrumb = pieceOrCrumb || quick->layer == Layers::DEBRIS ||
                       (body->getCollisionFlags() & btCollisionObject::CF_HAS_FRICTION_ANCHOR) != 0;
    }
    return pieceOrCrumb;
}

void SoftRowSolver::convertContacts(btPersistentManifold** manifolds, int numManifolds, const btContactSolverInfo& info) {
    btContactSolverInfo heap = info;
    heap.m_restitutionVelocityThreshold = std::max(info.m_restitutionVelocityThreshold, btScalar(kHeapBounceSpeed));
    for (int i = 0; i < numManifolds; ++i) {
        btPersistentManifold* manifold = manifolds[i];
        convertContact(manifold, heapContact(*manifold) ? heap : info);
    }
}

// ---------------------------------------------------------------------------
// Shared joint bookkeeping
// ---------------------------------------------------------------------------
void refreshJoints(Physics::Impl& p, const BodySlot& slot) {
    for (ConstraintId id : slot.constraints) {
        if (ConstraintSlot* c = findConstraint(p, id)) applyFramesAndSwitch(p, *c);
    }
}

void Physics::removeConstraint(ConstraintId id) {
    if (!impl_) return;
    Impl& p = *impl_;
    ConstraintSlot* c = findConstraint(p, id);
    if (!c) return;
    if (c->motor) p.world->removeConstraint(c->motor.get());
    p.world->removeConstraint(c->joint());
    for (BodyId body : {c->bodyA, c->bodyB}) {
        BodySlot* slot = p.find(body);
        if (!slot) continue;
        std::erase(slot->constraints, id);
        if (slot->motionType != Motion::Static) slot->body->activate(true);
    }
    c->motor.reset();
    c->hinge.reset();
    c->cone.reset();
    c->point.reset();
    c->rope.reset();
    c->inUse = false;
    c->positionMotor = false;
    c->sequence = (c->sequence + 1) & ((1u << (32 - kSlotBits)) - 1u);
    p.freeConstraints.push_back(id & kSlotMask);
    --p.liveConstraints;
}

bool Physics::isConstraintValid(ConstraintId id) const { return impl_ && findConstraint(*impl_, id) != nullptr; }
int Physics::constraintCount() const { return impl_ ? impl_->liveConstraints : 0; }

bool Physics::isConstraintEnabled(ConstraintId id) const {
    const ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    return c && c->joint()->isEnabled();
}

glm::quat Physics::jointRotation(ConstraintId id) const {
    const ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    if (!c) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const BodySlot* a = impl_->find(c->bodyA);
    const BodySlot* b = impl_->find(c->bodyB);
    const btTransform worldA = a ? impl_->originTransform(*a) * c->originFrameA : c->originFrameA;
    const btTransform worldB = b ? impl_->originTransform(*b) * c->originFrameB : c->originFrameB;
    return glm::normalize(toGlm(worldA.getRotation().inverse() * worldB.getRotation()));
}

// ---------------------------------------------------------------------------
// Hinges
// ---------------------------------------------------------------------------
ConstraintId Physics::addHinge(const HingeSpec& spec) {
    if (!impl_ || !(glm::length(spec.axis) > 1e-6f)) return kInvalidConstraintId;
    Impl& p = *impl_;
    BodySlot* a = p.find(spec.bodyA);
    BodySlot* b = spec.bodyB == kInvalidBodyId ? nullptr : p.find(spec.bodyB);
    if (!a || (spec.bodyB != kInvalidBodyId && !b) || a == b) return kInvalidConstraintId;

    const uint32_t index = allocateConstraint(p);
    ConstraintSlot& c = p.constraints[index];
    c.bodyA = spec.bodyA;
    c.bodyB = b ? spec.bodyB : kInvalidBodyId;
    const btTransform world = hingeWorldFrame(spec.point, spec.axis);
    c.originFrameA = p.originTransform(*a).inverse() * world;
    // A world hinge's frame B is the world frame as the body stands now, so a
    // turned body starts at angle zero.
    c.originFrameB = b ? p.originTransform(*b).inverse() * world : world;
    btTransform frameA, frameB;
    libraryFrames(p, c, frameA, frameB);
    if (b) {
        c.hinge = std::make_unique<btHingeConstraint>(*a->body, *b->body, frameA, frameB);
    } else {
        c.hinge = std::make_unique<btHingeConstraint>(*a->body, frameA);
        c.hinge->setFrames(frameA, frameB);
    }
    if (spec.hasLimits) c.hinge->setLimit(spec.minAngle, spec.maxAngle, kLimitSoftness, kLimitBias, kLimitBounce);
    if (spec.ownMotor) {
        btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
        c.motor = std::make_unique<JointMotorConstraint>(*a->body, bodyB, frameA, frameB, true);
        c.motor->frictionTorque = std::max(spec.maxFrictionTorque, 0.0f);
    } else if (spec.maxFrictionTorque > 0.0f) {
        // Friction is a motor that holds zero speed with a capped torque.
        c.hinge->enableAngularMotor(true, 0.0f, spec.maxFrictionTorque / 60.0f);
    }
    c.hasLimits = spec.hasLimits;
    c.minAngle = spec.minAngle;
    c.maxAngle = spec.maxAngle;
    c.positionMotor = false;
    c.motorMaxTorque = spec.maxFrictionTorque;
    return registerConstraint(p, index);
}

// ---------------------------------------------------------------------------
// Pins
// ---------------------------------------------------------------------------
ConstraintId Physics::addPointConstraint(BodyId bodyA, BodyId bodyB, const glm::vec3& point) {
    if (!impl_) return kInvalidConstraintId;
    Impl& p = *impl_;
    BodySlot* a = p.find(bodyA);
    BodySlot* b = p.find(bodyB);
    if (!a || !b || a == b) return kInvalidConstraintId;
    const uint32_t index = allocateConstraint(p);
    ConstraintSlot& c = p.constraints[index];
    c.bodyA = bodyA;
    c.bodyB = bodyB;
    const btTransform world(btMatrix3x3::getIdentity(), toBt(point));
    c.originFrameA = p.originTransform(*a).inverse() * world;
    c.originFrameB = p.originTransform(*b).inverse() * world;
    btTransform frameA, frameB;
    libraryFrames(p, c, frameA, frameB);
    c.point = std::make_unique<btPoint2PointConstraint>(*a->body, *b->body, frameA.getOrigin(), frameB.getOrigin());
    c.hasLimits = false;
    c.positionMotor = false;
    return registerConstraint(p, index);
}

namespace {

// A new slot holding one body on a fixed world point: body B is the library's
// fixed body, and the anchor stays in world space (frame B has no body to
// follow). The library's frames come back in `frameA`, `frameB`; null when the
// body is gone.
BodySlot* worldPointSlot(Physics::Impl& p, BodyId body, const glm::vec3& bodyPoint, const glm::vec3& anchor,
                         uint32_t& index, btTransform& frameA, btTransform& frameB) {
    BodySlot* a = p.find(body);
    if (!a) return nullptr;
    index = allocateConstraint(p);
    ConstraintSlot& c = p.constraints[index];
    c.bodyA = body;
    c.bodyB = kInvalidBodyId;
    c.originFrameA = p.originTransform(*a).inverse() * btTransform(btMatrix3x3::getIdentity(), toBt(bodyPoint));
    c.originFrameB = btTransform(btMatrix3x3::getIdentity(), toBt(anchor));
    c.hasLimits = false;
    c.positionMotor = false;
    libraryFrames(p, c, frameA, frameB);
    return a;
}

}  // namespace

ConstraintId Physics::addWorldPin(BodyId body, const glm::vec3& bodyPoint, const glm::vec3& anchor) {
    if (!impl_) return kInvalidConstraintId;
    uint32_t index = 0;
    btTransform frameA, frameB;
    BodySlot* a = worldPointSlot(*impl_, body, bodyPoint, anchor, index, frameA, frameB);
    if (!a) return kInvalidConstraintId;
    impl_->constraints[index].point = std::make_unique<btPoint2PointConstraint>(*a->body, frameA.getOrigin());
    return registerConstraint(*impl_, index);
}

ConstraintId Physics::addWorldRope(BodyId body, const glm::vec3& bodyPoint, const glm::vec3& anchor, float maxLength) {
    if (!impl_) return kInvalidConstraintId;
    uint32_t index = 0;
    btTransform frameA, frameB;
    BodySlot* a = worldPointSlot(*impl_, body, bodyPoint, anchor, index, frameA, frameB);
    if (!a) return kInvalidConstraintId;
    impl_->constraints[index].rope = std::make_unique<RopeLimitConstraint>(*a->body, frameA.getOrigin(),
                                                                           frameB.getOrigin(), std::max(maxLength, 0.0f));
    return registerConstraint(*impl_, index);
}

void Physics::setRopeMaxLength(ConstraintId id, float maxLength) {
    ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    if (c && c->rope) c->rope->maxLength = std::max(maxLength, 0.0f);
}

float Physics::ropeImpulse(ConstraintId id) const {
    const ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    return c && c->rope ? float(c->rope->getAppliedImpulse()) : 0.0f;
}

RopeLimitConstraint::RopeLimitConstraint(btRigidBody& body, const btVector3& pivotInBody, const btVector3& anchorPoint,
                                         float length)
    : btTypedConstraint(POINT2POINT_CONSTRAINT_TYPE, body), pivot(pivotInBody), anchor(anchorPoint), maxLength(length) {
    enableFeedback(true);
}

void RopeLimitConstraint::getInfo1(btConstraintInfo1* info) {
    const btVector3 held = m_rbA.getCenterOfMassTransform() * pivot;
    const bool stretched = (held - anchor).length() > maxLength;
    info->m_numConstraintRows = stretched ? 1 : 0;
    info->nub = stretched ? 5 : 6;
    if (!stretched) internalSetAppliedImpulse(0.0f);  // a slack rope reads no pull
}

void RopeLimitConstraint::getInfo2(btConstraintInfo2* info) {
    const btVector3 held = m_rbA.getCenterOfMassTransform() * pivot;
    btVector3 out = held - anchor;
    const float distance = out.length();
    if (distance < 1e-6f) return;
    out /= distance;
    // A positive impulse pulls the point back toward the anchor, never away.
    const btVector3 pull = -out;
    const btVector3 arm = held - m_rbA.getCenterOfMassPosition();
    const btVector3 turn = arm.cross(pull);
    for (int k = 0; k < 3; ++k) {
        info->m_J1linearAxis[k] = pull[k];
        info->m_J1angularAxis[k] = turn[k];
        if (info->m_J2linearAxis) info->m_J2linearAxis[k] = -pull[k];
        if (info->m_J2angularAxis) info->m_J2angularAxis[k] = 0.0f;
    }
    info->m_constraintError[0] = info->fps * info->erp * (distance - maxLength);
    info->m_lowerLimit[0] = 0.0f;
    info->m_upperLimit[0] = SIMD_INFINITY;
}

float Physics::hingeAngle(ConstraintId id) const {
    const ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    return c && c->hinge ? c->hinge->getHingeAngle() : 0.0f;
}

void Physics::setHingeLimits(ConstraintId id, float minAngle, float maxAngle) {
    ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    if (!c || !c->hinge) return;
    c->hinge->setLimit(minAngle, maxAngle, kLimitSoftness, kLimitBias, kLimitBounce);
    c->hasLimits = true;
    c->minAngle = minAngle;
    c->maxAngle = maxAngle;
}

bool Physics::hingeHasLimits(ConstraintId id) const {
    const ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    return c && c->hinge && c->hasLimits;
}

void Physics::setHingeMotorTarget(ConstraintId id, float targetAngle, float maxTorque) {
    ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    if (!c || !c->hinge) return;
    if (c->hasLimits) targetAngle = std::clamp(targetAngle, c->minAngle, c->maxAngle);
    c->positionMotor = true;
    c->motorTarget = targetAngle;
    c->motorLastAngle = c->hinge->getHingeAngle();
    c->motorMaxTorque = maxTorque;
    c->hinge->enableAngularMotor(true, 0.0f, maxTorque / 60.0f);  // the step sets the real impulse
    activate(c->bodyA);
    activate(c->bodyB);
}

// A position motor is a critically damped spring of 2.5 Hz toward its target.
// The library's own position motor asks for the whole way in one step: capped
// by the torque, it swings a door full tilt through its target and back. This
// step's speed of the spring is taken implicitly, so that it stays stable at any
// step; the angle's speed comes from its change over the last step.
void driveHingeSpring(ConstraintSlot& c, float dt) {
    constexpr float kSpringHz = 2.5f;
    constexpr float kSpringDamping = 1.0f;
    const float angle = c.hinge->getHingeAngle();
    const float speed = wrapAngle(angle - c.motorLastAngle) / dt;
    c.motorLastAngle = angle;
    const float w = 2.0f * kPi * kSpringHz;
    const float pull = w * w * dt * wrapAngle(c.motorTarget - angle);
    const float target = (speed + pull) / (1.0f + 2.0f * kSpringDamping * w * dt + w * w * dt * dt);
    c.hinge->enableAngularMotor(true, target, c.motorMaxTorque * dt);
}

void Physics::setHingeMotorVelocity(ConstraintId id, float angularVelocity, float maxTorque) {
    ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    if (!c || !c->hinge) return;
    c->positionMotor = false;
    c->motorMaxTorque = maxTorque;
    c->hinge->enableAngularMotor(true, angularVelocity, maxTorque / 60.0f);
    activate(c->bodyA);
    activate(c->bodyB);
}

void Physics::setHingeMotorOff(ConstraintId id) {
    ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    if (!c || !c->hinge) return;
    c->positionMotor = false;
    c->hinge->enableMotor(false);
}

// ---------------------------------------------------------------------------
// Swing-twist joints
// ---------------------------------------------------------------------------
ConstraintId Physics::addSwingTwist(const SwingTwistSpec& spec) {
    if (!impl_) return kInvalidConstraintId;
    Impl& p = *impl_;
    BodySlot* a = p.find(spec.parent);
    BodySlot* b = p.find(spec.child);
    if (!a || !b || a == b) return kInvalidConstraintId;
    if (!(glm::length(spec.parentTwistAxis) > 1e-6f) || !(glm::length(spec.childTwistAxis) > 1e-6f) ||
        !(glm::length(spec.planeAxis) > 1e-6f))
        return kInvalidConstraintId;

    const uint32_t index = allocateConstraint(p);
    ConstraintSlot& c = p.constraints[index];
    c.bodyA = spec.parent;
    c.bodyB = spec.child;
    c.originFrameA = p.originTransform(*a).inverse() * worldFrame(spec.point, spec.parentTwistAxis, spec.planeAxis);
    c.originFrameB = p.originTransform(*b).inverse() * worldFrame(spec.point, spec.childTwistAxis, spec.planeAxis);
    btTransform frameA, frameB;
    libraryFrames(p, c, frameA, frameB);
    c.cone = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, frameA, frameB);
    // Swing 1 turns about z (the plane axis), swing 2 about y (the normal axis).
    c.cone->setLimit(spec.planeHalfCone, spec.normalHalfCone, spec.twistHalfRange);
    c.motor = std::make_unique<JointMotorConstraint>(*a->body, *b->body, frameA, frameB, false);
    c.motor->frictionTorque = std::max(spec.maxFrictionTorque, 0.0f);
    c.normalHalfCone = spec.normalHalfCone;
    c.planeHalfCone = spec.planeHalfCone;
    c.twistHalfRange = spec.twistHalfRange;
    return registerConstraint(p, index);
}

// ---------------------------------------------------------------------------
// Motors
// ---------------------------------------------------------------------------
namespace {

// Stores a motor setting; wakes the two bodies only when something changed.
void setMotor(Physics::Impl& p, ConstraintSlot& c, bool on, const btQuaternion& target, const MotorDrive& drive) {
    JointMotorConstraint& m = *c.motor;
    const bool same = m.on == on && (!on || (m.drive == drive && m.target == target));
    if (same) return;
    const bool targetMoved = m.on != on || !(m.target == target);
    m.on = on;
    m.target = target;
    m.drive = drive;
    // A new torque cap alone does not need the bodies awake: a dying body's
    // motors weaken every step while it settles.
    if (targetMoved) {
        wake(p, c.bodyA);
        wake(p, c.bodyB);
    }
}

}  // namespace

void Physics::setSwingTwistMotor(ConstraintId id, const glm::quat& target, const MotorDrive& drive) {
    ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    if (!c || !c->motor || !c->cone) return;
    glm::quat q = target;
    const float length = glm::length(q);
    q = length > 1e-6f && std::isfinite(length) ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const btQuaternion clamped = clampSwingTwist(toBt(q), c->normalHalfCone, c->planeHalfCone, c->twistHalfRange);
    setMotor(*impl_, *c, true, clamped, drive);
}

void Physics::setHingeMotorAngle(ConstraintId id, float angle, const MotorDrive& drive) {
    ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    if (!c || !c->motor || !c->hinge) return;
    if (!std::isfinite(angle)) angle = 0.0f;
    if (c->hasLimits) angle = std::clamp(angle, c->minAngle, c->maxAngle);
    setMotor(*impl_, *c, true, btQuaternion(btVector3(0.0f, 0.0f, 1.0f), -angle), drive);
}

void Physics::setJointMotorOff(ConstraintId id) {
    ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    if (!c || !c->motor) return;
    setMotor(*impl_, *c, false, c->motor->target, c->motor->drive);
}

bool Physics::jointMotorOn(ConstraintId id) const {
    const ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    return c && c->motor && c->motor->on;
}

void Physics::setJointSolverIterations(ConstraintId id, int iterations) {
    ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    if (!c) return;
    const int n = iterations > 0 ? iterations : -1;  // the library's "no override"
    c->joint()->setOverrideNumSolverIterations(n);
    if (c->motor) c->motor->setOverrideNumSolverIterations(n);
}

int Physics::jointSolverIterations(ConstraintId id) const {
    const ConstraintSlot* c = impl_ ? findConstraint(*impl_, id) : nullptr;
    if (!c) return 0;
    const int n = c->joint()->getOverrideNumSolverIterations();
    return n > 0 ? n : 0;
}
