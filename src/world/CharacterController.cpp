// The kinematic capsule character: sweeps, collide and slide, ground probe,
// stick to floor, stairs and pushes. See CharacterController.h.
#include "world/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "world/CharacterPassThrough.h"
#include "world/PhysicsInternal.h"

struct CharacterController::Geometry {
    btCapsuleShape capsule;
    btCollisionObject probe;  // the capsule placed for overlap tests; never in the world
    Geometry(float radius, float halfHeight) : capsule(radius, 2.0f * halfHeight) { probe.setCollisionShape(&capsule); }
};

namespace {

// Each character's pass-through list, for as long as the character lives.
std::unordered_map<const CharacterController*, std::vector<BodyId>>& passThroughLists() {
    static std::unordered_map<const CharacterController*, std::vector<BodyId>> lists;
    return lists;
}
const std::vector<BodyId> kNoBodies;

const std::vector<BodyId>& passThroughOf(const CharacterController* character) {
    const auto& lists = passThroughLists();
    const auto it = lists.find(character);
    return it == lists.end() ? kNoBodies : it->second;
}

// Which bodies the character meets: every layer but debris, the body must be
// live, and not one of those it is told to pass through.
bool characterMeets(const Physics::Impl& p, const std::vector<BodyId>& ignored, const btCollisionObject* object) {
    const uint32_t index = Physics::Impl::slotOf(object);
    if (index >= p.slots.size() || !p.slots[index].inUse) return false;
    if (!characterCollidesWith(p.slots[index].layer)) return false;
    return ignored.empty() || std::find(ignored.begin(), ignored.end(), p.idOfSlot(index)) == ignored.end();
}

class SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
public:
    SweepCallback(const Physics::Impl& p, const std::vector<BodyId>& ignored, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), physics_(p), ignored_(ignored), motion_(to - from) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return characterMeets(physics_, ignored_, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Surfaces we move away from or along never stop us: this is what lets
        // the capsule slide over the seams of a floor it already touches.
        if (normal.dot(motion_) > -1e-4f * motion_.length()) return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

private:
    const Physics::Impl& physics_;
    const std::vector<BodyId>& ignored_;
    btVector3 motion_;
};

class OverlapCallback : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCallback(const Physics::Impl& p, const std::vector<BodyId>& ignored, const btCollisionObject* self)
        : physics_(p), ignored_(ignored), self_(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return characterMeets(physics_, ignored_, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float depth = -point.getDistance();
        if (depth <= deepest) return 0.0f;
        deepest = depth;
        // The normal points from the second object to the first.
        push = wrap0->getCollisionObject() == self_ ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        return 0.0f;
    }

    float deepest = 1e-4f;
    btVector3 push{0, 0, 0};

private:
    const Physics::Impl& physics_;
    const std::vector<BodyId>& ignored_;
    const btCollisionObject* self_;
};

glm::vec3 horizontal(const glm::vec3& v) { return glm::vec3(v.x, 0.0f, v.z); }

}  // namespace

CharacterController::CharacterController(Physics& physics, const CharacterSettings& settings, const glm::vec3& position)
    : geometry_(std::make_unique<Geometry>(settings.radius, settings.halfHeight)),
      physics_(physics),
      settings_(settings),
      cosMaxSlope_(std::cos(settings.maxSlopeAngle)),
      position_(position) {
    probeGround();
}

CharacterController::~CharacterController() { passThroughLists().erase(this); }

std::vector<BodyId>& characterPassThrough(const CharacterController& character) {
    return passThroughLists()[&character];
}

void CharacterController::setPosition(const glm::vec3& position) {
    position_ = position;
    probeGround();
}

// ---------------------------------------------------------------------------
// Queries against the world
// ---------------------------------------------------------------------------
CharacterController::Sweep CharacterController::sweep(const glm::vec3& from, const glm::vec3& to) const {
    Sweep result;
    const Physics::Impl* p = physics_.impl();
    if (!p || glm::length(to - from) < 1e-7f) return result;
    const glm::vec3 lift(0.0f, settings_.shapeOffsetY, 0.0f);
    const btTransform start(btQuaternion::getIdentity(), toBt(from + lift));
    const btTransform end(btQuaternion::getIdentity(), toBt(to + lift));
    SweepCallback callback(*p, passThroughOf(this), start.getOrigin(), end.getOrigin());
    p->world->convexSweepTest(&geometry_->capsule, start, end, callback);
    if (!callback.hasHit()) return result;
    result.hit = true;
    result.fraction = callback.m_closestHitFraction;
    result.normal = glm::normalize(toGlm(callback.m_hitNormalWorld));
    result.point = toGlm(callback.m_hitPointWorld);
    result.body = p->idOfSlot(Physics::Impl::slotOf(callback.m_hitCollisionObject));
    return result;
}

void CharacterController::recoverFromPenetration() {
    const Physics::Impl* p = physics_.impl();
    if (!p) return;
    for (int iteration = 0; iteration < 4; ++iteration) {
        geometry_->probe.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), toBt(position_ + glm::vec3(0.0f, settings_.shapeOffsetY, 0.0f))));
        OverlapCallback callback(*p, passThroughOf(this), &geometry_->probe);
        p->world->contactTest(&geometry_->probe, callback);
        if (callback.deepest <= 1e-4f || callback.push.isZero()) return;
        position_ += toGlm(callback.push.normalized()) * (callback.deepest + kPadding * 0.5f);
    }
}

void CharacterController::probeGround() {
    const float reach = 2.0f * kPadding + 0.01f;
    const Sweep hit = sweep(position_, position_ - glm::vec3(0.0f, reach, 0.0f));
    groundBody_ = kInvalidBodyId;
    groundVelocity_ = glm::vec3(0.0f);
    groundNormal_ = glm::vec3(0.0f, 1.0f, 0.0f);
    if (!hit.hit) {
        groundState_ = GroundState::InAir;
        return;
    }
    groundBody_ = hit.body;
    groundPoint_ = hit.point;
    groundNormal_ = hit.normal;
    groundVelocity_ = physics_.pointVelocity(hit.body, hit.point);
    if (hit.point.y - position_.y > settings_.supportingHeight) {
        groundState_ = GroundState::NotSupported;
        return;
    }
    groundState_ = walkable(hit.normal) ? GroundState::OnGround : GroundState::OnSteepGround;
    // Standing keeps exactly the padding gap, so walking never grazes the floor.
    if (groundState_ == GroundState::OnGround && velocity_.y <= 0.0f) position_.y -= hit.fraction * reach - kPadding;
}

// ---------------------------------------------------------------------------
// Moving
// ---------------------------------------------------------------------------
void CharacterController::push(const Sweep& hit, float dt) {
    if (!physics_.isDynamic(hit.body)) return;
    const float approach = glm::dot(velocity_ - physics_.pointVelocity(hit.body, hit.point), -hit.normal);
    if (approach <= 0.0f) return;
    // One update pushes with at most the character's strength, however many
    // contacts it meets.
    const float impulse = std::min(settings_.mass * approach, pushBudget_);
    if (impulse <= 0.0f) return;
    pushBudget_ -= impulse;
    physics_.addImpulseAt(hit.body, -hit.normal * impulse, hit.point);
}

bool CharacterController::moveAndSlide(const glm::vec3& displacement, float dt) {
    bool steep = false;
    glm::vec3 remaining = displacement;
    for (int iteration = 0; iteration < 5; ++iteration) {
        const float length = glm::length(remaining);
        if (length < 1e-6f) break;
        // Sweep a padding further than the move: a surface just beyond the
        // end must still keep its gap.
        const glm::vec3 direction = remaining / length;
        const float reach = length + kPadding;
        const Sweep hit = sweep(position_, position_ + direction * reach);
        const float facing = hit.hit ? std::max(-glm::dot(direction, hit.normal), 1e-3f) : 1.0f;
        const float allowed = hit.hit ? hit.fraction * reach - kPadding / facing : reach;
        if (allowed >= length) {
            position_ += remaining;
            break;
        }
        // Stop short of the surface by the padding, measured along its normal.
        const float travel = std::max(allowed, 0.0f);
        position_ += direction * travel;
        remaining = direction * (length - travel);
        push(hit, dt);

        glm::vec3 normal = hit.normal;
        if (!walkable(normal) && normal.y > -0.3f) {
            steep = true;
            steepNormal_ = normal;
            // A slope too steep to walk acts as a wall whenever sliding along
            // it would carry us up: only falls follow its surface.
            const glm::vec3 flat = horizontal(normal);
            const glm::vec3 slid = remaining - normal * std::min(glm::dot(remaining, normal), 0.0f);
            if (slid.y > std::max(remaining.y, 0.0f) && glm::length(flat) > 1e-4f) normal = glm::normalize(flat);
        }
        const float into = glm::dot(remaining, normal);
        const float climb = glm::dot(horizontal(remaining), normal);
        if (walkable(normal) && climb < 0.0f) {
            // Up a walkable slope the walk keeps its pace: the move is lifted
            // onto the slope instead of being cut by it.
            // A hair above the plane, so the next sweep does not meet it again.
            remaining.y = std::max(remaining.y, -climb / normal.y + 1e-3f * glm::length(horizontal(remaining)));
        } else if (into < 0.0f) {
            remaining -= normal * into;
        }
        if (walkable(normal)) {
            // Ground: the fall stops, the walk goes on; sliding over a bump
            // must not turn into a hop.
            velocity_.y = std::max(velocity_.y, 0.0f);
        } else {
            const float against = glm::dot(velocity_, normal);
            if (against < 0.0f) velocity_ -= normal * against;
        }
    }
    return steep;
}

bool CharacterController::stickToFloor(float stepDown) {
    const Sweep hit = sweep(position_, position_ - glm::vec3(0.0f, stepDown, 0.0f));
    if (!hit.hit || !walkable(hit.normal)) return false;
    position_.y -= std::max(hit.fraction * stepDown - kPadding, 0.0f);
    probeGround();
    return true;
}

bool CharacterController::walkStairs(const glm::vec3& horizontalStep, const CharacterUpdateSettings& s) {
    glm::vec3 forward = horizontal(horizontalStep);
    const float forwardLength = glm::length(forward);
    if (forwardLength < 1e-5f) return false;
    const glm::vec3 direction = forward / forwardLength;
    // Only a surface that faces the walk is a step to climb.
    const glm::vec3 wall = horizontal(steepNormal_);
    if (glm::length(wall) < 1e-4f || glm::dot(-glm::normalize(wall), direction) < s.cosForwardContactAngle) return false;
    if (forwardLength < s.minStepForward) forward = direction * s.minStepForward;

    // Up.
    const glm::vec3 start = position_;
    const Sweep up = sweep(start, start + glm::vec3(0.0f, s.walkStairsStepUp, 0.0f));
    const float rise = up.hit ? std::max(up.fraction * s.walkStairsStepUp - kPadding, 0.0f) : s.walkStairsStepUp;
    if (rise < 1e-3f) return false;
    glm::vec3 p = start + glm::vec3(0.0f, rise, 0.0f);

    // Forward.
    const Sweep ahead = sweep(p, p + forward);
    const float length = glm::length(forward);
    const float travel = ahead.hit ? std::max(ahead.fraction * length - kPadding, 0.0f) : length;
    if (travel < 1e-4f) return false;
    p += direction * travel;

    // Down onto the step.
    Sweep down = sweep(p, p - glm::vec3(0.0f, rise, 0.0f));
    if (!down.hit) return false;
    if (!walkable(down.normal)) {
        // Landed on the step's edge: step on to the floor a little further on
        // when it is walkable, rather than balance on the edge.
        const glm::vec3 q = p + direction * s.stepForwardTest;
        if (sweep(p, q).hit) return false;
        down = sweep(q, q - glm::vec3(0.0f, rise, 0.0f));
        if (!down.hit || !walkable(down.normal)) return false;
        p = q;
    }
    const glm::vec3 landed = p - glm::vec3(0.0f, std::max(down.fraction * rise - kPadding, 0.0f), 0.0f);
    if (landed.y <= start.y + 1e-3f) return false;
    position_ = landed;
    probeGround();
    return true;
}

void CharacterController::update(float dt, const glm::vec3& gravity) {
    if (!(dt > 0.0f) || !physics_.isInitialised()) return;
    pushBudget_ = settings_.maxStrength * dt;
    recoverFromPenetration();
    moveAndSlide(velocity_ * dt, dt);
    probeGround();
    // Our weight rests on a dynamic body we stand on.
    if (isSupported() && physics_.isDynamic(groundBody_))
        physics_.addImpulseAt(groundBody_, gravity * (settings_.mass * dt), groundPoint_);
}

void CharacterController::extendedUpdate(float dt, const glm::vec3& gravity, const CharacterUpdateSettings& s) {
    if (!(dt > 0.0f) || !physics_.isInitialised()) return;
    const bool wasOnGround = groundState_ == GroundState::OnGround;
    const glm::vec3 before = position_;
    const glm::vec3 wished = velocity_;
    const glm::vec3 wishedStep = horizontal(velocity_) * dt;

    pushBudget_ = settings_.maxStrength * dt;
    recoverFromPenetration();
    const bool blocked = moveAndSlide(velocity_ * dt, dt);
    probeGround();

    // Walking off a kerb or down a slope: keep the feet on the floor.
    if (wasOnGround && groundState_ == GroundState::InAir && velocity_.y <= 1e-6f && s.stickToFloorStepDown > 0.0f)
        stickToFloor(s.stickToFloorStepDown);

    // Stairs: a steep face stopped part of the walk; climb it if a floor lies on top.
    if (blocked && (wasOnGround || groundState_ == GroundState::OnGround) && s.walkStairsStepUp > 0.0f) {
        const glm::vec3 missing = wishedStep - horizontal(position_ - before);
        if (glm::length(missing) > 1e-4f && walkStairs(missing, s)) {
            velocity_.x = wished.x;
            velocity_.z = wished.z;
        }
    }
    if (isSupported() && physics_.isDynamic(groundBody_))
        physics_.addImpulseAt(groundBody_, gravity * (settings_.mass * dt), groundPoint_);
}
