// Hits and wounds: what one hit does to a person the moment it lands (pain,
// bleeding, organ wounds, the hits that kill at once, broken bones, the wound
// it presses, limp, knock-back, flinch, tint flash, mood, cry and the fall or
// stagger), and the reactions of the particular limb or organ it struck: the
// arm put out of use, the weapon knocked from the hand, the neck clutched, the
// face or the side of the head hit, the gut, thigh, shin and foot timers, the
// hurt fighter giving up and the runner tripping. What the timers do over the
// following seconds lives in person_wound_effects.cpp.
#include <algorithm>
#include <cmath>

#include "people/BloodLoss.h"
#include "people/BodyHit.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

bool isLegPart(int part) { return part >= PartLeftThigh; }
bool isThigh(int part) { return part == PartLeftThigh || part == PartRightThigh; }
bool isShin(int part) { return part == PartLeftShin || part == PartRightShin; }
bool isFoot(int part) { return part == PartLeftFoot || part == PartRightFoot; }
bool isUpperArm(int part) { return part == PartLeftUpperArm || part == PartRightUpperArm; }
bool isForearm(int part) { return part == PartLeftForearm || part == PartRightForearm; }

// 0 for the left arm or leg, 1 for the right; -1 for the trunk and head.
int sideOf(int part) {
    if (part >= PartLeftUpperArm && part <= PartLeftForearm) return 0;
    if (part >= PartRightUpperArm && part <= PartRightForearm) return 1;
    if (part >= PartLeftThigh && part <= PartLeftFoot) return 0;
    if (part >= PartRightThigh) return 1;
    return -1;
}

// Half the box of a skeleton part in metres (x width, y height, z depth).
glm::vec3 partHalfSize(int part) { return glm::vec3(skeletonPart(part).size) * kSkeletonUnit * 0.5f; }

// The person's side axis (its left) on the ground: (cos yaw, -sin yaw).
glm::vec2 leftAxis(float yaw) { return glm::vec2(std::cos(yaw), -std::sin(yaw)); }

constexpr float kMaxKnockOfOneHit = 3.2f;
constexpr float kMaxKnock = 3.5f;

}  // namespace

glm::vec3 horizontalUnit(const glm::vec3& v) {
    const glm::vec3 h(v.x, 0.0f, v.z);
    const float length = glm::length(h);
    return length > 0.0001f ? h / length : glm::vec3(0.0f, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// One hit
// ---------------------------------------------------------------------------
void Person::applyHit(World& world, const BodyHit& hit) {
    uint64_t& random = rng();
    const int part = hit.part >= 0 && hit.part < kPersonParts ? hit.part : -1;
    const int side = part >= 0 ? sideOf(part) : -1;

    // 1-4. Held before; stun and alert count even on a corpse.
    const bool heldBefore = weaponBody != nullptr && !dead && canUseWeapon();
    stun = std::min(3.0f, stun + hit.force * (isArmed ? 0.5f : 1.0f));
    if (isArmed) {
        alertTime = 6.0f;
        threatPoint = world.eyePosition();
    }
    if (dead) return;

    // 5-7. Pain and bleeding; a zombie feels and bleeds a quarter.
    const float z = isZombie ? 0.25f : 1.0f;
    const float tissue = float(hit.tissueVoxels);
    pain = std::min(100.0f, pain + z * (0.35f * tissue + 2.0f * float(hit.boneVoxels) + float(hit.lungVoxels) +
                                        float(hit.organVoxels) + float(hit.gutVoxels) + (hit.blast ? 45.0f : 0.0f)));
    if (part >= 0 && hit.tissueVoxels >= 1) {
        float b = 0.0012f * tissue;
        if (hit.arteryHit) {
            b += 0.12f;
            arteryCut[size_t(part)] = true;
        }
        if (isThigh(part) && hit.tissueVoxels > 4) {
            b += 0.06f;
            arteryCut[size_t(part)] = true;
        }
        bleedRate[size_t(part)] += z * (0.002f * float(hit.lungVoxels) + 0.003f * float(hit.organVoxels) +
                                        0.0015f * float(hit.gutVoxels) + b);
        takeBlood(*this, z * 0.003f * tissue);
    }

    // 8-10. The hits that kill at once.
    if (hit.brainHit) {
        brainKill = true;
        die(world);
    }
    if (part == PartHead && hit.tissueVoxels > 60) die(world);
    if (dead) return;

    // 11-14. Organs, skull and bones.
    if (hit.heartHit && !isZombie && !heartWound) {
        heartWound = true;
        heartTimer = 2.0f + 3.0f * rngFloat(random);
        if (posture != PostureUpright) {
            stun = std::max(stun, 1.5f);
        } else {
            heartCollapseTime = 1.3f + 0.7f * rngFloat(random);
        }
    }
    if (hit.lungVoxels > 0 && !isZombie) lungWound = true;
    if (hit.organVoxels > 0 || hit.gutVoxels > 0) gutWound = true;
    if (hit.spineVoxels > 0 && !isZombie) spineWound = true;
    if (hit.skullVoxels > 0 && !hit.brainHit) {
        concussion = std::max(concussion, 6.0f + 4.0f * rngFloat(random));
        stun = std::min(3.0f, stun + 1.0f);
    }
    if (hit.boneVoxels >= 2 && part >= PartLeftUpperArm && !boneBroken[size_t(part)]) breakBone(world, part);

    // 15. The wound the person presses: the worst one, or any once the last is let go.
    if (hit.tissueVoxels > 0 && part >= 0 && !isFoot(part) && (part != PartHead || hit.arteryHit)) {
        const float severity = tissue + (hit.arteryHit ? 60.0f : 0.0f) +
                               2.0f * float(hit.lungVoxels + hit.organVoxels + hit.gutVoxels);
        if (severity >= woundSeverity || coverWoundTime <= 0.0f) {
            coveredWoundPart = part;
            coveredWoundPoint = hit.localPoint;
            woundSeverity = severity;
            coverWoundTime = 15.0f;
        }
    }

    // 16-18. Limp, a broken surrender, the last wounded part.
    if (hit.tissueVoxels > 0 && part >= 0 && isLegPart(part))
        limp[size_t(side)] = std::min(1.0f, limp[size_t(side)] + 0.3f + 0.01f * tissue);
    if (surrendered && !tied && !cuffed && rngFloat(random) < 0.6f) surrendered = false;
    if (part >= 0 && hit.tissueVoxels > 0) lastWoundedPart = part;

    // 19. Knock-back along the blow, capped per hit and in total.
    glm::vec2 d(hit.direction.x, hit.direction.z);
    const float dl = glm::length(d);
    d = dl > 0.01f ? d / dl : glm::vec2(0.0f);
    float s = hit.blast ? 3.0f : 1.2f * hit.force + 0.6f + 0.015f * tissue;
    if (isArmed) s *= 0.7f;
    if (isZombie && zombieType == ZombieBloater) s *= 0.3f;
    knockVelocity += std::min(s, kMaxKnockOfOneHit) * d;
    if (glm::length(knockVelocity) > kMaxKnock) knockVelocity *= kMaxKnock / glm::length(knockVelocity);

    // 20. Tint flash of the hit part until the perception tick's reset.
    if (part >= 0 && parts[size_t(part)] != nullptr && !frozen) parts[size_t(part)]->tint = glm::vec4(1.7f, 0.85f, 0.8f, 1.0f);

    // 21. Flinch.
    flinchAxis = glm::normalize(glm::vec3(hit.direction.x + 0.0001f, 0.0001f, hit.direction.z + 0.0001f));
    flinch = std::min(0.8f, flinch + 0.25f + 0.4f * hit.force);
    const float f = std::clamp(0.4f + 0.02f * tissue + 0.5f * hit.force, 0.4f, 1.0f);
    if (part == PartHead) headFlinch = std::min(1.0f, headFlinch + 0.9f * f);
    if (part == PartLeftUpperArm || part == PartLeftForearm) armFlinch[0] = std::min(1.0f, armFlinch[0] + f);
    if (part == PartRightUpperArm || part == PartRightForearm) armFlinch[1] = std::min(1.0f, armFlinch[1] + f);
    if (part >= 0 && isLegPart(part)) legFlinch = std::min(1.0f, legFlinch + 0.8f * f);
    if (part == PartAbdomen || part == PartChest || isUpperArm(part)) {
        const float lateral = flinchAxis.x * std::cos(yaw) - flinchAxis.z * std::sin(yaw);
        const float k = part == PartLeftUpperArm ? -0.25f : part == PartRightUpperArm ? 0.25f : 0.0f;
        torsoTwist = std::clamp(torsoTwist + 0.6f * f * lateral + k, -0.8f, 0.8f);
    }

    // 22-24. The borrowed balancer, the limb reactions.
    if (balancer) balancerApplyHit(world, hit);
    reactToLimbHit(world, hit);
    if (dead) return;

    // 25. Mood: the disarmed flee, the bare-handed go for the attacker.
    if (!isZombie && !canUseWeapon() && !tied && !cuffed && !(isBrawler() && pain < 70.0f)) {
        behaviour = BehaviourFlee;
        behaviourTimer = 5.0f + 4.0f * rngFloat(random);
    } else if ((role == KindJunkie || brawlsUnarmed) && weaponBody == nullptr && !isZombie && !surrendered) {
        behaviour = BehaviourChase;
        alertTime = 8.0f;
    }

    // 26. The cry (a gasp holds it back until it ends).
    if (!unconscious && gaspTime <= 0.0f) {
        if (isZombie || tied) {
            cry(world, CryScream, 3);
        } else if (!(rngFloat(random) < 0.3f && world.speak(*this, "hit", 3))) {
            cry(world, CryScream, 3);
        }
    }

    // 27. Fall or stagger. A hit that leaves 85 pain or more takes the legs too;
    // the standing test itself leaves pain out (getting up waits for pain below 50).
    bool fell = false;
    if (!canStand() || pain >= 85.0f) {
        fall(world);
        fell = true;
    } else if (stun >= 1.2f) {
        const float p = isArmed ? 0.9f : isZombie ? 0.5f : 0.7f;
        if (posture != PostureUpright) {
            fall(world);
            fell = true;
        } else if (cringeTime <= 0.0f && !hit.blast &&
                   rngFloat(random) < std::clamp((2.3f - stun) / 1.1f, 0.0f, 1.0f) * p) {
            stun = 1.1f;
            staggerCount += 1;
            cringeTime = 0.7f + 0.4f * rngFloat(random);
            knockVelocity *= 1.7f;
        } else if (hit.blast) {
            fall(world);
            fell = true;
        } else {
            hitFall = 1;
            fall(world);
            if (balancer) balancerApplyHit(world, hit);
            fell = true;
        }
    }
    if (fell && balancer) balancerMarkRescue();

    // 28. A light hit on an unarmed, sound person makes it stumble in a balancer.
    if (posture == PostureUpright && !heldBefore && !canUseWeapon() && redrawTime < 0.0f && neckClutchTime < 0.0f &&
        heartCollapseTime <= 0.0f && shieldBody == nullptr && !hit.blast && part >= 0 && !tied && !cuffed &&
        !surrendered && !mount && vaultTime <= 0.0f && !dead && bloodFraction > 0.5f && !spineWound && !unconscious &&
        !heartWound && canStand() && canBorrowBalancer(world)) {
        handBodyToBalancer(world);
        if (balancer) balancerApplyHit(world, hit);
    }
}

// ---------------------------------------------------------------------------
// Broken bones
// ---------------------------------------------------------------------------
void Person::breakBone(World& world, int part) {
    if (part < 0 || part >= kPersonParts) return;
    boneBroken[size_t(part)] = true;
    const VoxelObject* body = parts[size_t(part)];
    world.playSound(Sfx::bone_crack, body != nullptr ? world.physics.bodyPosition(body->body) : bodyPosition(world), 0.9f,
                    0.1f);
    pain = std::min(100.0f, pain + 25.0f);
    if (isFoot(part)) return;
    const int side = sideOf(part);
    if (part < PartLeftUpperArm || isLegPart(part)) {
        fall(world);
        return;
    }
    disableArm(world, side);
    setPartKinematic(world, part, false);
    if (isUpperArm(part)) setPartKinematic(world, part + 1, false);
}

// ---------------------------------------------------------------------------
// Limb and organ reactions
// ---------------------------------------------------------------------------
void Person::reactToLimbHit(World& world, const BodyHit& hit) {
    const int part = hit.part;
    if (part < 0 || part >= kPersonParts || hit.blast || dead || parts[size_t(part)] == nullptr) return;
    uint64_t& random = rng();
    const int side = sideOf(part);
    const int n = ++hitsPerPart[size_t(part)];
    const int p0 = posture;
    const bool tissue = hit.tissueVoxels > 0;

    // A runner hit in the leg trips, and that is all.
    if (isLegPart(part) && tissue && p0 == PostureUpright && speed > 3.0f) {
        limp[size_t(side)] = std::min(1.0f, limp[size_t(side)] + 0.3f);
        tripOver(world);
        return;
    }

    // Arms.
    if (tissue) {
        if (isUpperArm(part)) {
            if (hit.tissueVoxels >= 5 || hit.boneVoxels > 0 || n >= 2) disableArm(world, side);
        } else if (isForearm(part)) {
            const bool inHand = weaponBody != nullptr && canUseWeapon() && (weaponHand == -1 || weaponHand == side);
            armTremorTime = 1.5f;
            armTremorSide = side;
            if (n >= 2 || hit.boneVoxels >= 2) {
                disableArm(world, side);
            } else if (inHand && (part == PartRightForearm || weaponHand == side)) {
                knockWeaponOut(world, hit.direction);
            } else if (inHand && weaponHand == -1 && armWorks(1)) {
                weaponHand = 1;  // a two-handed grip hit on the left: the right hand takes it
            }
        }
    }
    if (isZombie) return;

    // Head: the neck, the face, or the side and back of the head.
    if (part == PartHead && tissue && !hit.brainHit) {
        const glm::vec3 half = partHalfSize(PartHead);
        if (hit.arteryHit) {
            if (neckClutchTime < 0.0f) {
                neckClutchTime = 6.0f + 2.0f * rngFloat(random);
                dropWeapon(world);
                weaponHand = -1;
                redrawTime = -1.0f;
            }
        } else {
            const float r = rngFloat(random);
            if (hit.localPoint.z > 0.35f * half.z) {
                faceHitTime = 4.0f + 2.0f * r;
                dazzleTime = std::max(dazzleTime, faceHitTime);
                if (hit.localPoint.y < -0.15f * half.y || hit.boneVoxels > 0) jawBroken = true;
            } else {
                concussion = std::max(concussion, 3.0f);
                headDazeTime = 4.5f + 2.5f * r;
                headDazeSide = hit.localPoint.x <= 0.0f ? 1 : 0;
                knockVelocity += 1.2f * (headDazeSide == 1 ? 1.0f : -1.0f) * leftAxis(yaw);
            }
        }
    }

    // Heart: both hands to the chest.
    if (hit.heartHit) {
        coveredWoundPart = PartChest;
        coveredWoundPoint = hit.localPoint;
        woundSeverity = 300.0f;
        coverWoundTime = 12.0f;
        dropWeapon(world);
        weaponHand = -1;
        redrawTime = -1.0f;
    }

    // Trunk and legs.
    if (tissue) {
        const bool g = hit.organVoxels > 0 || hit.gutVoxels > 0;
        if (g || part == PartPelvis || part == PartAbdomen) {
            torsoHunch = 1.0f;
            if (g && gutCollapseTime < 0.0f && !gutCollapsed)
                gutCollapseTime = isArmed ? 22.0f + 10.0f * rngFloat(random) : 9.0f + 7.0f * rngFloat(random);
            if (n >= 2 && gutCollapseTime >= 0.0f) gutCollapseTime = std::min(gutCollapseTime, 1.5f);
        } else if (part == PartChest) {
            torsoHunch = std::max(torsoHunch, 0.45f);
        }
        if (isThigh(part) && p0 == PostureUpright) {
            if (n >= 2 && thighWoundTime > 0.0f) {
                fall(world);
            } else {
                thighWoundTime = 2.5f + 2.0f * rngFloat(random);
            }
        } else if (isShin(part)) {
            thighWoundTime = std::max(thighWoundTime, 1.2f);
            limp[size_t(side)] = std::min(1.0f, limp[size_t(side)] + 0.4f);
            knockVelocity += (part == PartLeftShin ? 1.0f : -1.0f) * leftAxis(yaw);
        } else if (isFoot(part)) {
            footPainTime = 0.9f;
            limp[size_t(side)] = std::min(1.0f, limp[size_t(side)] + 0.25f);
        }
    }

    // A gasp holds the cry back.
    if (!isArmed && tissue && part != PartHead && !hit.heartHit && pain < 60.0f && p0 == PostureUpright &&
        gaspTime <= 0.0f && rngFloat(random) < 0.3f)
        gaspTime = 0.55f;

    // A hurt fighter close to the player may give up.
    if (canUseWeapon() && !isSquad && battleSide == 0 && p0 == PostureUpright &&
        (pain > 45.0f || bloodFraction < 0.7f || armDisabled[0] || armDisabled[1]) &&
        glm::length(position - world.playerPosition()) < 10.0f && !world.player.dead && !world.god.godMode) {
        const bool rough = role == KindTerrorist || role == KindGangMember || role == KindJunkie;
        if (rngFloat(random) < (rough ? 0.14f : 0.06f)) {
            weaponHand = -1;
            redrawTime = -1.0f;
            surrender(world);
        }
    }
}

void Person::knockWeaponOut(World& world, const glm::vec3& direction) {
    VoxelObject* gun = weaponBody;
    uint64_t& random = rng();
    dropWeapon(world);
    weaponHand = -1;
    if (gun != nullptr) {
        const glm::vec3 h = horizontalUnit(direction);  // +z for a vertical blow
        const float push = 3.0f + 2.0f * rngFloat(random);
        const float lift = 2.5f + 1.5f * rngFloat(random);
        const glm::vec3 kick = h * push + glm::vec3(0.0f, lift, 0.0f) + randomUnitVector(random);
        world.physics.setLinearVelocity(gun->body, world.physics.linearVelocity(gun->body) + kick);
        const float spin = 6.0f + 6.0f * rngFloat(random);
        world.physics.setAngularVelocity(gun->body, spin * randomUnitVector(random));
        world.playSound(Sfx::bolt_hit, world.physics.bodyPosition(gun->body), 0.7f, 0.15f);
    }
    scheduleSidearmDraw();
}

void Person::disableArm(World& world, int side) {
    if (side < 0 || side > 1 || armDisabled[size_t(side)]) return;
    armDisabled[size_t(side)] = true;
    const int upper = side == 0 ? PartLeftUpperArm : PartRightUpperArm;
    if (posture != PostureDown) {
        setPartKinematic(world, upper, false);
        setPartKinematic(world, upper + 1, false);
    }
    if (weaponBody == nullptr || (weaponHand >= 0 && weaponHand != side)) return;
    if (armWorks(1 - side) && !isZombie && posture == PostureUpright) {
        const float chance = isArmed && role != KindGangMember ? 0.7f : 0.4f;
        if (scripted || rngFloat(rng()) < chance) {
            weaponHand = 1 - side;
            return;
        }
    }
    dropWeapon(world);
    weaponHand = -1;
    scheduleSidearmDraw();
}

void Person::tripOver(World& world) {
    const float moving = glm::length(walkVelocity);
    const glm::vec3 d = moving > 0.1f ? glm::vec3(walkVelocity.x, 0.0f, walkVelocity.y) / moving
                                      : glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw));
    const float v = std::clamp(speed, 2.0f, 6.0f);
    fall(world);
    stun = std::max(stun, 1.6f);
    for (int i = 0; i < kPersonParts; ++i) {
        VoxelObject* body = parts[size_t(i)];
        if (body == nullptr || !isPartConnected(i)) continue;
        glm::vec3 add;
        if (i <= PartRightForearm) {
            add = 0.55f * v * d + glm::vec3(0.0f, i == PartHead ? -2.2f : -1.2f, 0.0f);
        } else {
            add = -0.25f * v * d + glm::vec3(0.0f, 1.2f, 0.0f);
        }
        world.physics.setLinearVelocity(body->body, world.physics.linearVelocity(body->body) + add);
    }
}

void Person::scheduleSidearmDraw() {
    if (isArmed && !isZombie && hasSidearm && !brawlsUnarmed && !surrendered)
        redrawTime = 1.3f + 0.7f * rngFloat(rng());
}
