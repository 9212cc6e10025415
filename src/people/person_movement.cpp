// Upright movement: every tick a person is on its feet, the brain says where it
// wants to go, wound states may override that wish, and the walking root
// (`position`, `yaw`) is turned and walked over the ground: acceleration
// limits, knock-back, crowd separation, obstacles and vaults, leaving deep
// water, ground following, the step cycle with its footsteps and the head's
// look at the player. The parts follow the root through the pose.
//
// Also: riding (the animal carries the rider), panic, and a soldier's march
// back to its post.
#include <algorithm>
#include <cmath>

#include "people/HomeArrival.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/FloorObject.h"
#include "world/World.h"

namespace {

// What a person's feet follow: the static world and the fragments of fallen
// ground and buildings lying in it (floor objects that crush). Following the
// static world alone, one who walked off a floor's edge onto the rubble sank
// through it toward the ground below at the drop's limit, and his kinematic
// parts shoved fragments of tonnes out of the heap as they went.
class WalkedOnFilter : public BodyFilter {
public:
    explicit WalkedOnFilter(const Physics& physics) : physics_(physics) {}
    bool shouldCollide(BodyId id) const override {
        if (physics_.motionType(id) == Motion::Static) return true;
        const VoxelObject* o = floorObject(physics_, id);
        return o != nullptr && o->crushes;
    }

private:
    const Physics& physics_;
};

constexpr float kPi = 3.14159265f;
constexpr float kVaultTime = 0.9f;
constexpr float kVaultSlack = 0.001f;
constexpr float kWalkOrderLimit = 30.0f;  // s a walk-to order holds
// m/s the ground following lowers a person at most. The body's parts are moved
// kinematically after the root, and the physics takes their motion for real:
// a floor that falls away 7 m below a person would otherwise drop him 1.4 m in
// one step, and his parts, at 84 m/s, would hurl the fragments and crumbs they
// touch (and his own body, if he dies then) out of the heap.
constexpr float kMaxGroundDrop = 8.0f;

float wrapAngle(float a) {
    if (!std::isfinite(a)) return 0.0f;
    a = std::fmod(a + kPi, 2.0f * kPi);
    if (a < 0.0f) a += 2.0f * kPi;
    return a - kPi;
}

float smoothStep(float s) { return (3.0f - 2.0f * s) * s * s; }

glm::vec3 horizontal(const glm::vec3& v) { return glm::vec3(v.x, 0.0f, v.z); }

glm::vec3 unitOr(const glm::vec3& v, const glm::vec3& fallback) {
    const float length = glm::length(v);
    return length > 1e-6f ? v / length : fallback;
}

// Heading i of the 16 the shore search tries, 0.3927 rad apart.
glm::vec3 heading(int i) {
    const float a = float(i) * 0.3927f;
    return glm::vec3(std::sin(a), 0.0f, std::cos(a));
}

}  // namespace

// ---------------------------------------------------------------------------
// The tick of an upright person
// ---------------------------------------------------------------------------
void Person::moveUpright(World& world, float dt) {
    // 1-2. The brain's wish.
    glm::vec3 wish(0.0f);
    engaged = false;
    if (posture == PostureUpright) {
        if (isSquad && canUseWeapon()) {
            squadBrain(world, dt, wish);
        } else if (isArmed && canUseWeapon()) {
            armedBrain(world, dt, wish);
        } else {
            unarmedBrain(world, dt, wish);
            engaged = false;
        }
    }

    // 3-5. Wound reactions, the wound slow-down, the mount.
    movementOverride(world, wish);
    wish *= moveSpeedFactor;
    if (mount && rideMount(world, dt, wish)) return;

    // 6. Hands up: stand and face the player.
    const glm::vec3 player = world.playerPosition();
    if (surrendered) {
        wish = glm::vec3(0.0f);
        targetYaw = std::atan2(player.x - position.x, player.z - position.z);
    }

    // 7. Stoop.
    const float stagger = staggerLevel();
    const float stoopTarget = std::max(stagger, surrendered ? 1.0f : 0.0f);
    stoop += (stoopTarget - stoop) * std::min(1.0f, (stagger > 0.0f ? 6.0f : 3.0f) * dt);
    if (recoverTime > 0.0f) {
        if (posture == PostureUpright) recoverTime = std::max(recoverTime - 1.6f * dt, 0.0f);
        stoop = std::max(stoop, std::min(1.0f, 1.2f * recoverTime));
        wish *= 1.0f - std::min(1.0f, 1.5f * recoverTime);
    }

    // 8. Blast shock.
    if (shellShock > 0.0f) wish *= 0.15f;

    // 9. Deep water: head for the nearest shallow point.
    const float depth = world.water.depthAt(position.x, position.z);
    swimming = depth > 1.15f;
    wading = depth > 0.6f;
    if (wading) {
        glm::vec3 best(0.0f);
        float bestScore = 1e9f;
        if (glm::length(shoreDirection) > 0.5f) {
            const float ahead = shallowWaterAhead(world, shoreDirection);
            bestScore = ahead < 1e8f ? ahead - 1.5f : 1e9f;
            best = shoreDirection;
        }
        for (int i = 0; i < 16; ++i) {
            const float score = shallowWaterAhead(world, heading(i));
            if (score < bestScore) {
                bestScore = score;
                best = heading(i);
            }
        }
        if (bestScore > 1e8f) {
            for (int i = 0; i < 16; ++i) {
                const glm::vec3 out = position + heading(i) * 3.0f;
                const glm::vec3 along = position + best * 3.0f;
                if (world.water.depthAt(out.x, out.z) < world.water.depthAt(along.x, along.z)) best = heading(i);
            }
        }
        shoreDirection = best;
        wish = best * (swimming ? 1.1f : 1.4f);
    } else {
        shoreDirection = glm::vec3(0.0f);
    }

    // 10. Crowd separation.
    const glm::vec2 push = world.separationSteer(*this, position);
    wish += 1.5f * glm::vec3(push.x, 0.0f, push.y);

    // 11-12. Facing and turning.
    const float wishSpeed = glm::length(wish);
    if (engaged) {
        targetYaw = std::atan2(forward.x, forward.z);
    } else if (wishSpeed > 0.05f) {
        targetYaw = std::atan2(wish.x, wish.z) + (concussion > 0.0f ? 0.7f * std::sin(2.3f * age) : 0.0f);
    }
    const float turn = wrapAngle(targetYaw - yaw);
    const float maxTurn = (engaged ? 5.0f : 3.0f) * dt;
    yaw = wrapAngle(yaw + std::clamp(turn, -maxTurn, maxTurn));

    // 13-14. Walking where the person faces, with an acceleration limit.
    glm::vec2 walkTarget;
    if (engaged) {
        walkTarget = glm::vec2(wish.x, wish.z);
    } else {
        const float s = std::max(0.2f, std::cos(turn)) * wishSpeed;
        walkTarget = glm::vec2(std::sin(yaw), std::cos(yaw)) * s;
    }
    const glm::vec2 change = walkTarget - walkVelocity;
    const float changeLength = glm::length(change);
    const float maxChange = 4.0f * dt;
    walkVelocity += changeLength > maxChange ? change * (maxChange / changeLength) : change;

    // 15. Knock-back decays.
    knockVelocity *= std::exp(-3.2f * dt);
    // A tied hostage kneels bound where it was left: a blow rocks it (the flinch
    // and the stagger) but does not slide it across the floor.
    if (glm::length(knockVelocity) < 0.05f || tied) knockVelocity = glm::vec2(0.0f);
    glm::vec2 velocity = walkVelocity + knockVelocity;
    speed = glm::length(velocity);
    blocked = false;

    // 16. A vault runs its course.
    const bool vaulting = vaultTime > 0.0f;
    if (vaulting) {
        vaultTime = std::max(vaultTime - dt, 0.0f);
        const float p = 1.0f - vaultTime / kVaultTime;
        const float h = smoothStep(std::clamp((p - 0.45f) / 0.55f, 0.0f, 1.0f));
        const float v = smoothStep(std::clamp(p / 0.7f, 0.0f, 1.0f));
        position.x = vaultFrom.x + (vaultTo.x - vaultFrom.x) * h;
        position.z = vaultFrom.z + (vaultTo.z - vaultFrom.z) * h;
        position.y = vaultFrom.y + (vaultTo.y - vaultFrom.y) * v;
        walkVelocity = knockVelocity = velocity = glm::vec2(0.0f);
        speed = 0.0f;
    }

    // 17. Obstacles, vaults and deep water ahead.
    const BodyFilter anyBody;
    if (!vaulting && speed > 0.05f) {
        const glm::vec3 dir(velocity.x / speed, 0.0f, velocity.y / speed);
        const float raise = wading ? 1.2f : battleSide != 0 ? 0.9f : 0.4f;
        RayHit hit;
        if (world.physics.rayCast(position + glm::vec3(0.0f, raise, 0.0f), dir, 0.6f, hit, anyBody, 1u)) {
            blockPoint = hit.point;
            blocked = true;
            const glm::vec2 walkBefore = walkVelocity, knockBefore = knockVelocity;
            walkVelocity = knockVelocity = velocity = glm::vec2(0.0f);
            speed = 0.0f;
            if (canVault && posture == PostureUpright) {
                const glm::vec3 probe = position + dir * (hit.distance + 0.45f);
                RayHit top;
                if (world.physics.rayCast(glm::vec3(probe.x, position.y + 3.2f, probe.z), glm::vec3(0.0f, -1.0f, 0.0f),
                                          3.2f, top, anyBody, 1u) &&
                    top.distance > 0.05f) {
                    const float rise = top.point.y - position.y;
                    RayHit head;
                    // Both heights are refused; a millimetre of ray error counts as on them.
                    if (rise > 0.85f + kVaultSlack && rise < 2.6f - kVaultSlack &&
                        !world.physics.rayCast(position + glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f),
                                               rise + 0.9f, head, anyBody, 1u)) {
                        vaultFrom = position;
                        vaultTo = glm::vec3(probe.x, top.point.y, probe.z);
                        vaultTime = kVaultTime;
                        blocked = false;
                    }
                }
            }
            // A glancing touch slides along the obstacle instead of stopping dead: a
            // person side-stepping close along a wall would otherwise never move again.
            const glm::vec2 normal(hit.normal.x, hit.normal.z);
            const float normalLength = glm::length(normal);
            if (vaultTime <= 0.0f && normalLength > 0.5f && glm::dot(glm::vec2(dir.x, dir.z), normal / normalLength) > -0.5f) {
                const glm::vec2 n = normal / normalLength;
                const auto slide = [&](const glm::vec2& v) { return v - std::min(0.0f, glm::dot(v, n)) * n; };
                const glm::vec2 walk = slide(walkBefore), knock = slide(knockBefore), along = walk + knock;
                const float alongSpeed = glm::length(along);
                RayHit next;
                if (alongSpeed > 0.05f &&
                    !world.physics.rayCast(position + glm::vec3(0.0f, raise, 0.0f),
                                           glm::vec3(along.x, 0.0f, along.y) / alongSpeed, 0.6f, next, anyBody, 1u)) {
                    walkVelocity = walk;
                    knockVelocity = knock;
                    velocity = along;
                    speed = alongSpeed;
                }
            }
        } else {
            const glm::vec3 ahead = position + dir * 0.9f;
            const float deep = world.water.depthAt(ahead.x, ahead.z);
            if (deep > 0.6f && deep > depth + 0.05f && !wading) {
                blocked = true;
                blockPoint = glm::vec3(ahead.x, position.y, ahead.z);
                walkVelocity = knockVelocity = velocity = glm::vec2(0.0f);
                speed = 0.0f;
            }
        }
    }

    // 18. Direction of motion.
    moveDirection = speed > 0.05f ? glm::vec3(velocity.x / speed, 0.0f, velocity.y / speed)
                                  : glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw));

    // 19. Crouch: only an armed person aiming its working weapon keeps one.
    const bool aimsWeapon = isArmed && weaponBody != nullptr && !dead && canUseWeapon();
    if (!aimsWeapon && cowerTime <= 0.0f) crouchTarget = 0.0f;
    crouch += (crouchTarget - crouch) * std::min(1.0f, 6.0f * dt);

    // 20. Integration, inside the map.
    if (!vaulting) {
        position.x += velocity.x * dt;
        position.z += velocity.y * dt;
    }
    const float limit = world.scenario.halfMapSize - 1.0f;
    position.x = std::clamp(position.x, -limit, limit);
    position.z = std::clamp(position.z, -limit, limit);

    // 21. Ground following (or floating while swimming).
    if (!vaulting) {
        RayHit ground;
        if (world.physics.rayCast(position + glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 20.0f, ground,
                                  WalkedOnFilter(world.physics), RayMask::StaticAndMoving)) {
            float target = ground.point.y;
            float rate = 12.0f;
            if (swimming) {
                target = std::max(ground.point.y, world.water.level - 1.35f + 0.06f * std::sin(2.6f * age));
                rate = 3.0f;
            }
            position.y += std::max((target - position.y) * std::min(1.0f, rate * dt), -kMaxGroundDrop * dt);
        }
    }

    // 22. The step cycle and its footsteps.
    const float cycle = std::clamp(0.3f * speed + 0.3f, 0.3f, 1.2f);
    const float phase = stepPhase - std::floor(stepPhase);
    const float limpTerm = (phase < 0.5f ? limp[0] : 0.0f) + (std::fmod(phase + 0.5f, 1.0f) < 0.5f ? limp[1] : 0.0f);
    float next = phase + speed / (2.0f * cycle) * dt * (1.0f + 0.7f * limpTerm);
    const bool wrapped = next >= 1.0f;
    next -= std::floor(next);
    stepPhase = next;
    if (speed > 0.4f && posture == PostureUpright && (wrapped || (phase < 0.5f && next >= 0.5f)))
        world.playImpactSound(position, speed);

    // 23. Timers and the fading hit reactions.
    shellShock = std::max(shellShock - dt, 0.0f);
    flinch = std::max(flinch - 2.5f * dt, 0.0f);
    cringeTime = std::max(cringeTime - dt, 0.0f);
    if (cringeTime > 0.0f) flinch = std::max(0.35f, flinch);
    headFlinch *= std::exp(-6.0f * dt);
    torsoTwist *= std::exp(-4.5f * dt);
    legFlinch *= std::exp(-3.5f * dt);
    armFlinch[0] *= std::exp(-6.0f * dt);
    armFlinch[1] *= std::exp(-6.0f * dt);

    // 24. The head turns toward a player near by.
    float look = 0.0f;
    if (!isZombie && glm::length(player - position) < 12.0f)
        look = std::clamp(wrapAngle(std::atan2(player.x - position.x, player.z - position.z) - yaw), -0.9f, 0.9f);
    headYaw += (look - headYaw) * std::min(1.0f, 4.0f * dt);
}

// ---------------------------------------------------------------------------
// Wound reactions over the wish
// ---------------------------------------------------------------------------
void Person::movementOverride(World& world, glm::vec3& wish) {
    const glm::vec3 facing(std::sin(yaw), 0.0f, std::cos(yaw));
    if (neckClutchTime >= 0.0f) {
        wish = neckClutchTime > 3.0f ? -facing * 0.7f : glm::vec3(0.0f);
        return;
    }
    if (heartCollapseTime > 0.0f) {
        wish = heartCollapseTime > 0.8f ? facing * 0.9f : glm::vec3(0.0f);
        return;
    }
    if (staggerLevel() > 0.0f) {
        wish = glm::vec3(0.0f);
        return;
    }
    if (faceHitTime > 0.0f && !canUseWeapon()) {
        wish = glm::vec3(0.5f * std::sin(2.3f * age), 0.0f, 0.5f * std::cos(1.9f * age));
        return;
    }
    const Person* target = rescueTarget.get();
    if (target != nullptr && world.hasPerson(rescueTarget) && target->parts[PartChest] != nullptr) {
        if (dragging) {
            const glm::vec3 toCover = horizontal(coverPoint - position);
            if (hasCover && glm::length(toCover) > 1.5f) {
                wish = glm::normalize(toCover) * 1.25f;
            } else {
                wish = unitOr(horizontal(position - threatPoint), glm::vec3(0.0f)) * 1.25f;
            }
            crouchTarget = 0.55f;
        } else {
            const glm::vec3 chest = world.physics.bodyPosition(target->parts[PartChest]->body);
            wish = unitOr(horizontal(chest - position), glm::vec3(0.0f)) * 3.4f;
            crouchTarget = 0.0f;
        }
    }
}

// ---------------------------------------------------------------------------
// Riding
// ---------------------------------------------------------------------------
bool Person::rideMount(World& world, float dt, const glm::vec3& wish) {
    MountView animal;
    if (!world.mountView(*this, animal) || !animal.rideable) {
        mount.reset();
        return false;
    }
    if (animal.downOrDead) {
        // Thrown off forward and up with the animal's momentum.
        mount.reset();
        addStun(world, 3.0f);
        bluntHit(world, PartChest, 0.7f);
        const glm::vec3 throwOff(std::sin(animal.heading) * 0.8f * animal.speed, 2.5f,
                                 std::cos(animal.heading) * 0.8f * animal.speed);
        for (VoxelObject* part : parts)
            if (part != nullptr && !part->destroyed && world.physics.isDynamic(part->body))
                world.physics.setLinearVelocity(part->body, throwOff);
        return true;
    }

    // The wanted heading and speed: a charge at the threat, else the wish.
    chargeTimer -= dt;
    chargeTurnTimer -= dt;
    float wantedHeading = animal.heading;
    float wantedSpeed = 0.0f;
    if (engaged && canUseWeapon()) {
        if (chargeTimer <= 0.0f) {
            const glm::vec3 toThreat = horizontal(threatPoint - position);
            chargeDirection = unitOr(toThreat, chargeDirection);
            if (glm::length(toThreat) < 3.5f) chargeTimer = rngRange(rng(), 1.4f, 2.2f);
        }
        wantedHeading = std::atan2(chargeDirection.x, chargeDirection.z);
        wantedSpeed = animal.runSpeed;
    } else {
        const float wishSpeed = glm::length(wish);
        if (wishSpeed > 0.2f) {
            wantedHeading = std::atan2(wish.x, wish.z);
            wantedSpeed = wishSpeed > 3.5f ? 0.8f * animal.runSpeed : animal.walkSpeed;
        }
    }
    world.driveMount(*this, wantedHeading, wantedSpeed);

    // The rider sits on the saddle.
    position = animal.saddle;
    yaw = targetYaw = animal.heading;
    walkVelocity = knockVelocity = glm::vec2(0.0f);
    speed = 0.0f;
    blocked = false;
    crouchTarget = 0.0f;
    stoop = 0.0f;
    moveDirection = glm::vec3(std::sin(animal.heading), 0.0f, std::cos(animal.heading));
    crouch -= crouch * std::min(1.0f, 6.0f * dt);
    if (animal.speed > 1.4f * animal.walkSpeed) world.trampleWithMount(*this);
    return true;
}

// ---------------------------------------------------------------------------
// Panic, walk-to orders and marching home
// ---------------------------------------------------------------------------
void Person::panicFrom(const glm::vec3& point, float seconds) {
    if (dead || isSquad || tied || cuffed) return;
    hasWalkPoint = false;
    furious = false;
    fleeSource = glm::vec2(point.x, point.z);
    hasFleeSource = true;
    if (behaviour != BehaviourFlee) screamRequest = true;
    behaviourTimer = seconds;
    behaviour = BehaviourFlee;
}

void Person::walkTo(float x, float z) {
    hasWalkPoint = true;
    walkPointEnabled = true;
    walkPoint = glm::vec2(x, z);
    walkOrderTime = kWalkOrderLimit;
    blocked = false;
}

void Person::marchHome(World&, float dt, glm::vec3& wish) {
    if (noteHomeArrival(*this)) {
        wish = glm::vec3(0.0f);
        if (hasHomeHeading) targetYaw = homeHeading;
        return;
    }
    const glm::vec2 toHome = homePoint - glm::vec2(position.x, position.z);
    glm::vec2 u = glm::normalize(toHome);
    if (blocked && sideStepTime <= 0.0f) {
        uint64_t& random = rng();
        sideStepTime = 0.7f + 0.9f * rngFloat(random);
        sideStepSign = rngFloat(random) < 0.5f ? 1.0f : -1.0f;
    }
    if (sideStepTime > 0.0f) {
        sideStepTime -= dt;
        const float s = sideStepSign;
        u = glm::normalize(glm::vec2(u.x * 0.25f - s * u.y, u.y * 0.25f + s * u.x));
    }
    wish = glm::vec3(u.x, 0.0f, u.y) * 2.8f;
}

// ---------------------------------------------------------------------------
// World queries on a person's footing
// ---------------------------------------------------------------------------
bool World::personSwimming(const Person* person) const { return listsPerson(person) && person->swimming; }
bool World::personBlocked(const Person* person) const { return listsPerson(person) && person->blocked; }
