// Armed hostiles: the brain that tracks a target, remembers where it was, takes
// cover and peeks out, skirmishes, throws grenades at a hidden target and
// otherwise stands guard, marches or wanders; and the trigger that turns the aim
// into bursts whose spread grows with range, role and wounds.
#include <algorithm>
#include <cmath>

#include "people/HomeArrival.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "weapons/WeaponTable.h"
#include "world/World.h"

namespace {

constexpr int kShotgun = 1;
constexpr int kPistol = 0;
constexpr int kRocketLauncher = 23;

glm::vec3 unitOr(const glm::vec3& v, const glm::vec3& fallback) {
    const float length = glm::length(v);
    return length > 1e-6f ? v / length : fallback;
}

// `from` moved toward `to` by the fraction, renormalised.
glm::vec3 turnToward(const glm::vec3& from, const glm::vec3& to, float fraction) {
    return unitOr(from + (to - from) * fraction, to);
}

glm::vec3 flat(const glm::vec3& v) { return glm::vec3(v.x, 0.0f, v.z); }

}  // namespace

float Person::aimPenalty() const {
    float penalty = (weaponHand == 0 || weaponHand == 1) ? 2.6f : 1.0f;
    if (mount) penalty *= 1.8f;
    if (lungWound) penalty *= 1.5f;
    if (headDazeTime > 0.0f) penalty *= 1.6f;
    if (thighWoundTime > 0.0f) penalty *= 1.25f;
    return penalty;
}

float Person::shotInterval() const {
    const WeaponStats* row = findWeaponRow(weaponId);
    return std::max(row != nullptr ? row->fire_interval : 0.0f, 0.1f);
}

glm::vec3 Person::eyePoint(const World& world) const {
    const VoxelObject* head = parts[PartHead];
    return head != nullptr ? world.physics.bodyPosition(head->body) : position + glm::vec3(0.0f, 1.6f, 0.0f);
}

void Person::weaponAim(glm::vec3& muzzle, glm::vec3& barrel) const {
    muzzle = weaponPosition + weaponRotation * weaponMuzzle;
    barrel = unitOr(weaponRotation * glm::vec3(0.0f, 0.0f, -1.0f), forward);
}

void Person::lowerWeapon(float dt, float drop) {
    forward = turnToward(forward, glm::normalize(glm::vec3(std::sin(yaw), drop, std::cos(yaw))), std::min(1.0f, 4.0f * dt));
}

// ---------------------------------------------------------------------------
// The brain
// ---------------------------------------------------------------------------
void Person::armedBrain(World& world, float dt, glm::vec3& wish) {
    uint64_t& state = rng();
    // 1. Calm until alerted.
    if (calmUntilAlerted) {
        if (alertTime <= 0.0f) {
            engaged = false;
            targetSeen = false;
            unarmedBrain(world, dt, wish);
            return;
        }
        calmUntilAlerted = false;
    }

    // 2-3. The eye and the target check.
    const glm::vec3 eye = eyePoint(world);
    targetCheckTimer -= dt;
    if (targetCheckTimer <= 0.0f) {
        targetCheckTimer = 0.2f;
        glm::vec3 found(0.0f);
        targetSeen = dazzleTime <= 0.0f && world.findNpcTarget(*this, eye, found);
        if (targetSeen) targetPoint = found;
    }
    const glm::vec3 target = targetSeen ? targetPoint : world.eyePosition();

    // 4. Dazzled: sway at random, nothing else.
    if (dazzleTime > 0.0f) {
        targetSeen = false;
        crouchTarget = 0.5f;
        wish = glm::vec3(0.6f * std::sin(2.1f * age), 0.0f, 0.6f * std::cos(1.7f * age));
        forward = glm::normalize(glm::vec3(std::sin(3.0f * age), -0.4f, std::cos(2.3f * age)));
        engaged = false;
        return;
    }

    // 5-6. Memory and engagement.
    if (targetSeen) {
        threatPoint = target;
        alertTime = 5.0f;
        seenTime += dt;
    } else {
        alertTime -= dt;
        seenTime = 0.0f;
    }
    engaged = (battleSide != 0 || !world.playerDeadOrGodMode()) && (targetSeen || alertTime > 0.0f);

    // 7-8. Grenades.
    if (grenades < 0) {
        const int kind = world.scenario.mapKind;
        const bool raidMap = kind == 4 || kind == 8 || kind == 9;
        const bool allowed = !isSquad && !raidMap && world.gameModeAllowsEnemyMoves();
        grenades = allowed ? (randomChance(state, 0.5f) ? 1 : 2) : 0;
        grenadeTimer = rngRange(state, 2.0f, 4.0f);
    }
    grenadeTimer -= dt;
    hiddenTime = engaged && !targetSeen ? hiddenTime + dt : 0.0f;
    if (grenades > 0 && grenadeTimer <= 0.0f && hiddenTime > 1.8f && !surrendered && canUseWeapon()) {
        const float reach = glm::length(threatPoint - eye);
        if (reach > 4.0f && reach < 22.0f) {
            grenades -= 1;
            hiddenTime = 0.0f;
            grenadeTimer = rngRange(state, 10.0f, 16.0f);
            world.throwGrenadeAt(eye + glm::vec3(0.0f, 0.3f, 0.0f), threatPoint);
        }
    }

    // A soldier who reaches his post while fighting has arrived all the same:
    // the battle modes read the flag to give the next order.
    if (battleSide != 0 && marchesHome) noteHomeArrival(*this);

    // 9. Not engaged: guard, march, hunt or wander, the weapon lowered.
    if (!engaged) {
        hasCover = false;
        crouchTarget = 0.0f;
        if (huntsPlayer) {
            const glm::vec2 way = world.pathDirectionToPlayer(position);
            wish = glm::vec3(way.x, 0.0f, way.y) * 1.8f;
        } else if (battleSide != 0 && marchesHome) {
            marchHome(world, dt, wish);
        } else if (isGuard) {
            wish = glm::vec3(0.0f);
            behaviourTimer -= dt;
            if (behaviourTimer <= 0.0f) {
                behaviourTimer = rngRange(state, 2.5f, 6.0f);
                targetYaw = rngRange(state, 0.0f, 6.28f);
            }
        } else {
            unarmedBrain(world, dt, wish);
        }
        lowerWeapon(dt, -0.6f);
        return;
    }

    // 10. Aim at the remembered threat.
    const glm::vec3 chest = position + glm::vec3(0.0f, 1.3f, 0.0f);
    forward = turnToward(forward, unitOr(threatPoint - glm::vec3(0.0f, 0.3f, 0.0f) - chest, forward),
                         std::min(1.0f, 6.0f * dt));
    const glm::vec3 toThreat = flat(threatPoint - position);
    const float d = glm::length(toThreat);

    // 11. Cover choice.
    coverSearchTimer -= dt;
    if (battleSide != 0 && hasHomeHeading) {
        coverSearchTimer = 1.0f;
        const glm::vec2 fromPost = glm::vec2(threatPoint.x, threatPoint.z) - homePoint;
        if (!hasCover && glm::length(fromPost) >= 4.0f) {
            hasCover = true;
            coverPoint = glm::vec3(homePoint.x, position.y, homePoint.y);
            detour = false;
            peeking = 0;
            peekTimer = rngRange(state, 0.8f, 1.8f);
        }
    } else if (!hasCover && coverSearchTimer <= 0.0f) {
        coverSearchTimer = 1.5f;
        hasCover = world.findCover(position, threatPoint, coverPoint);
        detour = false;
        peeking = 0;
        peekTimer = rngRange(state, 0.8f, 1.8f);
    }

    // 12. Cover the threat has come close to is no cover.
    if (hasCover && glm::length(flat(coverPoint - threatPoint)) < 4.0f) hasCover = false;

    // 13. Skirmish without cover.
    if (!hasCover) {
        crouchTarget = 0.0f;
        strafeTimer -= dt;
        if (strafeTimer <= 0.0f || blocked) {
            strafeTimer = rngRange(state, 1.2f, 3.0f);
            strafeSide = randomChance(state, 0.35f) ? 0.0f : (randomChance(state, 0.5f) ? -1.0f : 1.0f);
        }
        const glm::vec3 toward = unitOr(toThreat, forwardDirection());
        wish = glm::vec3(-toward.z, 0.0f, toward.x) * (strafeSide * 1.3f);
        if (!targetSeen) {
            glm::vec3 way = toward;
            if (world.scenario.navGrid.exists()) {
                const glm::vec2 path = world.pathDirectionToPlayer(position);
                way = glm::vec3(path.x, 0.0f, path.y);
            }
            wish += way * 2.2f;
        } else if (d > 20.0f) {
            wish += toward * 2.0f;
        } else if (d < 7.0f) {
            wish -= toward * 1.4f;
        }
        return;
    }

    // 14. On the way to cover, around the obstacle in the way.
    if (detour && glm::length(glm::vec2(position.x, position.z) - detourPoint) < 0.4f) detour = false;
    if (blocked && !detour) {
        ObstacleBox box;
        if (!world.obstacleBoxAt(blockPoint, box)) {
            hasCover = false;
            wish = glm::vec3(0.0f);
            return;
        }
        const glm::vec2 corners[4] = {{box.min.x - 0.6f, box.min.z - 0.6f},
                                      {box.max.x + 0.6f, box.min.z - 0.6f},
                                      {box.min.x - 0.6f, box.max.z + 0.6f},
                                      {box.max.x + 0.6f, box.max.z + 0.6f}};
        const glm::vec2 cover(coverPoint.x, coverPoint.z);
        const glm::vec2 here(position.x, position.z);
        float best = 1e30f;
        for (const glm::vec2& corner : corners) {
            const float score = glm::length(corner - cover) + glm::length(corner - here);
            if (score < best) {
                best = score;
                detourPoint = corner;
            }
        }
        detour = true;
    }
    const glm::vec3 goal = detour ? glm::vec3(detourPoint.x, position.y, detourPoint.y) : coverPoint;
    const glm::vec3 toGoal = flat(goal - position);
    if (glm::length(toGoal) > 0.35f) {
        wish = unitOr(toGoal, forwardDirection()) * 3.0f;
        crouchTarget = 0.0f;
        return;
    }

    // 15. At cover: hide and peek in turns.
    wish = glm::vec3(0.0f);
    peekTimer -= dt;
    if (peekTimer <= 0.0f) {
        peeking = 1 - peeking;
        if (peeking == 0) {
            peekTimer = rngRange(state, 1.2f, 2.5f);
            if (randomChance(state, 0.25f)) hasCover = false;
        } else {
            peekTimer = rngRange(state, 1.6f, 2.6f);
        }
    }
    crouchTarget = peeking == 0 ? 1.0f : 0.0f;
}

// ---------------------------------------------------------------------------
// The trigger
// ---------------------------------------------------------------------------
void Person::fireWeapon(World& world, float dt) {
    uint64_t& state = rng();
    fireCooldown -= dt;

    glm::vec3 muzzle(0.0f);
    glm::vec3 barrel(0.0f);
    weaponAim(muzzle, barrel);

    // Blind fire: the face hit and dazzled.
    if (faceHitTime > 0.0f && dazzleTime > 0.0f) {
        if (fireCooldown <= 0.0f) {
            world.fireNpcWeapon(*this, muzzle, unitOr(barrel + 0.3f * randomUnitVector(state), barrel), weaponId, false);
            fireCooldown = rngRange(state, 0.3f, 0.9f);
        }
        return;
    }

    const float needed = hasCover ? 0.45f : 0.9f;
    if (!targetSeen || dazzleTime > 0.0f || seenTime < needed || crouch > 0.25f || world.holdsShieldOfTeam(*this))
        return;

    const float roleFactor = role == 2 ? 1.1f : role == 3 ? 1.7f : role == 4 ? 2.4f : 1.0f;
    if (weaponId == kRocketLauncher) {
        const glm::vec3 toTarget = targetPoint - muzzle;
        const float d = glm::length(toTarget);
        if (fireCooldown > 0.0f || seenTime <= 1.3f || d < 8.0f) return;
        const glm::vec3 unit = toTarget / d;
        if (glm::dot(barrel, unit) < 0.99f) return;
        const float spread = aimPenalty() * (0.00025f * d + 0.006f) * roleFactor;
        world.personFiresRocket(*this, muzzle, unitOr(unit + spread * randomUnitVector(state), unit));
        forward = unitOr(forward + glm::vec3(0.0f, 0.12f, 0.0f), forward);
        fireCooldown = rngRange(state, 7.0f, 11.0f);
        return;
    }

    const glm::vec3 toTarget = targetPoint - glm::vec3(0.0f, 0.3f, 0.0f) - muzzle;
    const float d = glm::length(toTarget);
    if (d < 1e-4f || glm::dot(barrel, toTarget / d) < 0.985f || fireCooldown > 0.0f) return;
    if (burstLeft < 1) {
        if (isJuggernaut) burstLeft = 9 + int(rngMod(state, 7));
        else if (weaponId == kShotgun) burstLeft = 1;
        else if (weaponId == kPistol) burstLeft = 1 + int(rngMod(state, 3));
        else burstLeft = 3 + int(rngMod(state, 4));
        if (weaponHand == 0 || weaponHand == 1) burstLeft = std::min(burstLeft, 2);
    }
    const float spread = aimPenalty() * (0.002f * d + 0.03f + (speed > 0.5f ? 0.03f : 0.0f)) * roleFactor;
    world.fireNpcWeapon(*this, muzzle, unitOr(barrel + spread * randomUnitVector(state), barrel), weaponId, false);
    burstLeft -= 1;
    forward = unitOr(forward + 0.015f * randomUnitVector(state) + glm::vec3(0.0f, 0.04f, 0.0f), forward);
    if (burstLeft > 0) fireCooldown = shotInterval();
    else fireCooldown = isJuggernaut ? rngRange(state, 0.5f, 0.9f) : rngRange(state, 0.7f, 1.6f);
}
