// A person lends its own ragdoll to a balancer: a shove, a hit that staggers
// or a fall while it can still stand starts the loan; every tick the person
// reports its strength and wound to the balancer, which drives the same bodies
// and joints; the loan ends when the balancer has fallen for good (the person
// lies as an ordinary fallen ragdoll), when it has stood the body up (the
// person gets up), or at once when the person can no longer run it.
#include <algorithm>

#include "people/balancer/Balancer.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

void Person::borrowBalancer(World& world, int mode) {
    makeBalancer(balancer);
    balancer->borrow(world, parts, joints, partJointed, mode);
}

void Person::handBodyToBalancer(World& world) {
    for (int i = 0; i < kPersonParts; ++i) {
        VoxelObject* part = parts[size_t(i)];
        if (part == nullptr || !partKinematic[size_t(i)]) continue;
        world.physics.setMotionType(part->body, Motion::Dynamic, false);
        partKinematic[size_t(i)] = false;
    }
    posture = PostureDown;
    postureTime = 0.0f;
    borrowBalancer(world, 1);
}

BalancerInput Person::balancerInput() const {
    BalancerInput in;
    in.pain = pain;
    in.bloodFraction = bloodFraction;
    in.stun = stun;
    in.spineHit = spineWound;
    in.strength = balancerStrength(pain, bloodFraction);
    in.legsUsable = canStand();
    in.hitPart = coverWoundTime > 0.0f ? coveredWoundPart : -1;
    in.hitPoint = coveredWoundPoint;
    in.hitTime = coverWoundTime;
    in.severity = woundSeverity;
    return in;
}

bool Person::driveBorrowedBalancer(World& world, float dt) {
    if (!balancer) return false;
    const Person* helper = rescuer.get();
    const bool dragged = helper != nullptr && helper->dragging;
    if (dead || unconscious || frozen || dragged || balancerBlocked || parts[PartPelvis] == nullptr ||
        world.isSpeared(*this)) {
        releaseBalancer(world);
        return false;
    }
    // The pelvis has no joint of its own: its slot goes empty.
    std::array<ConstraintId, kBalancerParts> loanJoints = joints;
    loanJoints[PartPelvis] = kInvalidConstraintId;
    balancer->updateBorrowed(world, dt, parts, loanJoints, partJointed, balancerInput());
    postureTime = 0.0f;

    if (balancer->isDown()) {
        // Fallen for good: an ordinary fallen ragdoll from here on.
        releaseBalancer(world);
        postureTime = 1.1f;
        downStrength = 0.5f;
        if (groanHandle == 0) {
            groanCount = 0;
            startGroan(world);
        }
    } else if (balancer->isSettled()) {
        releaseBalancer(world);
        savedFalls += 1;
        if (canStand() && parts[PartPelvis] != nullptr) {
            startGetUp(world);
            recoverTime = 0.0f;
            stoop = std::max(staggerLevel(), surrendered ? 1.0f : 0.0f);
        }
    }
    return true;
}

void Person::pushBalancer(World& world, const glm::vec3& velocityChange) {
    if (balancer) balancer->push(world, velocityChange, false);
}

void Person::balancerForgetPart(int part) {
    if (balancer) balancer->forgetPart(part);
}

void Person::balancerReturnBody(World& world) {
    if (balancer) balancer->returnBody(world, parts, joints);
}

void Person::balancerApplyHit(World& world, const BodyHit& hit) {
    if (balancer) balancer->applyHit(world, hit);
}

void Person::balancerMarkRescue() {
    if (balancer) balancer->markRescue();
}
