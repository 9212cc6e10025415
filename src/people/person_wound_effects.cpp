// Wound effects over time: the timers a hit started run down once a tick, and
// the wounds play out: a neck wound ends in a faint, a heart wound in a fall on
// the face, a gut wound in sinking to the knees; a disarmed soldier draws its
// sidearm, a soldier lying wounded may fight on from the ground, and armed
// comrades fetch a downed teammate and drag it to safety. How these states
// move and pose the body lives with the movement and the pose.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

constexpr int kPistol = 0;
// A drag ends at whichever limit comes first, seven seconds or seven metres from where it began;
// both endings count as treatment.
constexpr float kDragLimitTime = 7.0f;
constexpr float kDragLimitDistance = 7.0f;
// Seconds a rescuer may take to reach the comrade. Only the walk counts, since the drag has its
// own clock.
constexpr float kApproachLimit = 8.0f;
constexpr float kRescuePause = 12.0f;
constexpr float kRescueReach = 10.0f;

// Height is left out, so a slope or a step between the two points adds nothing.
float horizontalDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The part must still exist, because its pointer is followed unchecked; callers test parts[]
// first.
glm::vec3 partPosition(const World& world, const Person& person, int part) {
    return world.physics.bodyPosition(person.parts[size_t(part)]->body);
}

// The rotation whose -z is `forward` and whose y is the world's up made
// perpendicular to it.
glm::quat aimRotation(const glm::vec3& forward) {
    const glm::vec3 back = -forward;
    glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f) - back * back.y;
    // Looking straight up or down leaves nothing of the world's up, and normalizing that would
    // divide by zero, so +z stands in.
    if (glm::length(up) < 1e-4f) up = glm::vec3(0.0f, 0.0f, 1.0f);
    up = glm::normalize(up);
    const glm::vec3 right = glm::cross(up, back);
    return glm::quat_cast(glm::mat3(right, up, back));
}

}  // namespace

// ---------------------------------------------------------------------------
// The tick
// ---------------------------------------------------------------------------
void Person::updateWounds(World& world, float dt) {
    uint64_t& random = rng();
    headDazeTime = std::max(headDazeTime - dt, 0.0f);
    faceHitTime = std::max(faceHitTime - dt, 0.0f);
    footPainTime = std::max(footPainTime - dt, 0.0f);
    armTremorTime = std::max(armTremorTime - dt, 0.0f);
    // Runs down only on the feet, so a thigh wound still has its full remaining time after getting
    // up.
    if (posture == PostureUpright) thighWoundTime = std::max(thighWoundTime - dt, 0.0f);
    // A full hunch of 1.0 straightens in about 2.2 seconds.
    torsoHunch = std::max(torsoHunch - 0.45f * dt, 0.0f);
    // Overwrites the flinch each tick with a swing between 0.05 and 0.85, so the arm shakes
    // instead of easing back. The mask keeps the index at 0 or 1.
    if (armTremorTime > 0.0f) armFlinch[size_t(armTremorSide & 1)] = 0.45f + 0.4f * std::sin(26.0f * age);

    // The gasp ends in the held-back cry; a corpse stays silent.
    if (gaspTime > 0.0f) {
        gaspTime -= dt;
        // Reached only in the tick that crosses zero, because the outer test fails afterwards; the
        // cry therefore comes once per gasp.
        if (gaspTime <= 0.0f && !dead && !unconscious) cry(world, CryScream, 3);
    }

    // Only the organ timers and the sidearm stop at death. The two calls at the end still run for
    // a corpse, so that a ground fight or a rescue it was part of gets wound up.
    if (!dead) {
        // Neck: hands at the throat, gurgling, then a faint; a fall first cancels it.
        if (neckClutchTime >= 0.0f) {
            // Here -1 means no clutch is running; zero is still a live timer.
            if (posture != PostureUpright) {
                neckClutchTime = -1.0f;
            } else {
                neckClutchTime -= dt;
                // The chance scales with dt, giving about 1.2 gurgles a second at any tick rate.
                if (rngFloat(random) < 1.2f * dt) cry(world, CryGurgle, 4);
                if (neckClutchTime <= 0.0f) {
                    neckClutchTime = -1.0f;
                    unconscious = true;
                    fall(world);
                }
            }
        }

        // Heart: a few steps, then a fall on the face.
        if (heartCollapseTime > 0.0f) {
            // This timer uses 0 for off, unlike the neck and gut timers. Someone already down has
            // no fall left to play.
            if (posture != PostureUpright) {
                heartCollapseTime = 0.0f;
            } else {
                heartCollapseTime -= dt;
                if (heartCollapseTime <= 0.0f) {
                    heartCollapseTime = 0.0f;
                    fall(world);
                    // Added after the fall, on top of the velocity the bodies then have. Only
                    // chest and head get it, so the upper body pitches forward along the facing
                    // direction ahead of the legs.
                    const glm::vec3 push(1.8f * std::sin(yaw), -1.0f, 1.8f * std::cos(yaw));
                    for (int part : {PartChest, PartHead}) {
                        if (!isPartConnected(part)) continue;
                        const BodyId body = parts[size_t(part)]->body;
                        world.physics.setLinearVelocity(body, world.physics.linearVelocity(body) + push);
                    }
                }
            }
        }

        // Gut: down on the knees for good.
        if (gutCollapseTime >= 0.0f && !gutCollapsed) {
            gutCollapseTime -= dt;
            if (gutCollapseTime < 0.0f) {
                gutCollapsed = true;
                // isArmed tells what kind of person this is, not whether a weapon is in hand; such
                // a fighter keeps its weapon on its knees.
                if (weaponBody != nullptr && !isArmed) dropWeapon(world);
                cry(world, CryMoan, 3);
            }
        }

        // The sidearm: drawn on the feet; kept waiting while down.
        if (redrawTime >= 0.0f && posture == PostureUpright) {
            // Each of these drops the draw for good instead of delaying it, for instance when both
            // arms have failed during the wait.
            if (weaponBody != nullptr || surrendered || brawlsUnarmed || cuffed || (!armWorks(0) && !armWorks(1))) {
                redrawTime = -1.0f;
            } else {
                redrawTime -= dt;
                if (redrawTime < 0.0f) drawSidearm(world);
            }
        }
    }
    groundFight(world, dt);
    rescueComrade(world, dt);
}

// ---------------------------------------------------------------------------
// The sidearm
// ---------------------------------------------------------------------------
void Person::drawSidearm(World& world) {
    // Cleared before the checks, so a refused draw is not tried again every tick.
    redrawTime = -1.0f;
    if (weaponBody != nullptr || !hasSidearm || parts[PartChest] == nullptr) return;
    // Spent before the weapon body is made, so the sidearm is gone even if none results.
    hasSidearm = false;
    weaponId = kPistol;
    const glm::quat turn = glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 at = partPosition(world, *this, PartChest) + 0.3f * glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw));
    takeWeaponBody(world, kPistol, at, turn, 1.2f);
    if (weaponBody == nullptr) return;
    // -1 is the two-handed grip. With no working arm this would give 0, so both callers make sure
    // beforehand that one works.
    weaponHand = armWorks(0) && armWorks(1) ? -1 : armWorks(1) ? 1 : 0;
    fireCooldown = 0.5f + 0.5f * rngFloat(rng());
    world.playSound(Sfx::gun_cock, weaponPosition, 0.6f, 0.1f);
}

// ---------------------------------------------------------------------------
// The last stand: a soldier that cannot stand fights on with its sidearm
// ---------------------------------------------------------------------------
void Person::groundFight(World& world, float dt) {
    // Has two phases: while not yet fighting it tests whether to begin, and afterwards each call
    // steers the arm, aims and fires.
    uint64_t& random = rng();
    if (!groundFighting) {
        const bool anArm = armWorks(0) || armWorks(1);
        if (posture != PostureDown || groundFightTried || postureTime < 1.6f || dead || unconscious || isZombie ||
            !isArmed || surrendered || cuffed || tied || canStand() || !hasSidearm || !anArm || heartWound || frozen ||
            parts[PartChest] == nullptr)
            return;
        // Set before the roll, so a failed roll is final and is not repeated every tick until it
        // succeeds.
        groundFightTried = true;
        if (!scripted && !(rngFloat(random) < (role == KindGangMember || role == KindJunkie ? 0.35f : 0.65f))) return;
        drawSidearm(world);
        if (weaponBody == nullptr) return;
        // Replaces the two-handed grip drawSidearm may have chosen: the code below drives one
        // forearm and ends the fight for any hand but 0 or 1.
        weaponHand = armWorks(1) ? 1 : 0;
        groundFighting = true;
        targetCheckTimer = 0.0f;
        fireCooldown = 0.8f + 0.6f * rngFloat(random);
        return;
    }
    const int hand = weaponHand;
    // Checked every tick before the arm is used, as the fighter may die, faint, lose the arm or
    // get up between ticks.
    if (dead || unconscious || posture != PostureDown || weaponBody == nullptr || (hand != 0 && hand != 1) ||
        !armWorks(hand) || parts[PartChest] == nullptr || surrendered) {
        groundFighting = false;
        dropWeapon(world);
        weaponHand = -1;
        return;
    }
    const glm::vec3 c = partPosition(world, *this, PartChest);
    const int forearm = hand == 0 ? PartLeftForearm : PartRightForearm;
    const BodyId arm = parts[size_t(forearm)]->body;
    const glm::vec3 h = world.physics.bodyPosition(arm);
    targetCheckTimer -= dt;
    // The search runs four times a second; in between, the last result and point stay in use.
    if (targetCheckTimer <= 0.0f) {
        targetCheckTimer = 0.25f;
        glm::vec3 seen(0.0f);
        targetSeen = world.findNpcTarget(*this, c + glm::vec3(0.0f, 0.25f, 0.0f), seen);
        if (targetSeen) targetPoint = seen;
    }
    if (targetSeen) {
        // Turns the aim by a share of the remaining way, 20% at a dt of 0.05. The cap stops a long
        // tick from overshooting.
        const float k = std::min(1.0f, 4.0f * dt);
        const glm::vec3 toTarget = targetPoint - c;
        if (glm::length(toTarget) > 1e-4f) {
            const glm::vec3 blended = forward * (1.0f - k) + glm::normalize(toTarget) * k;
            // Opposite directions can cancel out in the blend; the old aim is then kept rather
            // than normalizing a zero vector.
            if (glm::length(blended) > 1e-4f) forward = glm::normalize(blended);
        }
    }
    // Weakness from blood loss: 0 down to a blood fraction of 0.8, 0.6 at 0.5, and 1 from 0.3
    // downwards. It widens the sway and the spread and slows the fire.
    const float w = std::clamp(2.0f * (0.8f - bloodFraction), 0.0f, 1.0f);
    const float t = age;
    // The point the forearm is held at: half a metre along the aim and a little above the chest.
    // The sway grows from 0.02 to 0.09 per axis, and its unequal frequencies keep it from
    // repeating quickly.
    const glm::vec3 a = c + 0.5f * forward +
                        (0.02f + 0.07f * w) * glm::vec3(std::sin(7.0f * t), std::sin(5.3f * t), std::cos(6.1f * t)) +
                        glm::vec3(0.0f, 0.14f, 0.0f);
    // Speed grows with the distance left and is capped at 4, so a far arm is not flung: 0.2 m off
    // gives 1.8, 1 m off gives 4 instead of 9.
    glm::vec3 pull = 9.0f * (a - h);
    if (glm::length(pull) > 4.0f) pull *= 4.0f / glm::length(pull);
    world.physics.setLinearVelocity(arm, pull);

    weaponRotation = aimRotation(forward);
    // Subtracting the rotated grip puts the grip, not the weapon's origin, just ahead of the
    // forearm.
    weaponPosition = h + 0.1f * forward - weaponRotation * weaponGrip;
    world.physics.moveKinematic(weaponBody->body, weaponPosition, weaponRotation, dt);

    fireCooldown -= dt;
    // No shot until the arm has come within 0.3 m of its goal, so it does not fire while still
    // being raised.
    if (targetSeen && fireCooldown <= 0.0f && glm::length(h - a) < 0.3f) {
        const glm::vec3 direction = glm::normalize(forward + (0.05f + 0.22f * w) * randomUnitVector(random));
        const glm::vec3 muzzle = weaponPosition + weaponRotation * weaponMuzzle;
        world.fireNpcWeapon(*this, muzzle, direction, kPistol, isSquad);
        // 0.7 to 1.4 seconds between shots when strong, 2.3 to 3.0 at full weakness.
        fireCooldown = 0.7f + 0.7f * rngFloat(random) + 1.6f * w;
        const glm::vec3 recoil(-forward.x, 1.5f - forward.y, -forward.z);
        // The kick lasts until the next tick, when the pull sets the arm's velocity anew.
        world.physics.setLinearVelocity(arm, world.physics.linearVelocity(arm) + recoil);
    }
}

// ---------------------------------------------------------------------------
// Rescue: an armed comrade fetches a downed teammate and drags it away
// ---------------------------------------------------------------------------
void Person::rescueComrade(World& world, float dt) {
    // The downed side comes first: a link to a helper that is gone, dead, down or busy with
    // someone else is cleared, so another comrade can take over.
    if (const Person* helper = rescuer.get()) {
        if (!world.hasPerson(rescuer) || helper->rescueTarget.get() != this || helper->dead ||
            helper->posture == PostureDown)
            rescuer.reset();
    }

    if (Person* t = rescueTarget.get()) {
        // Both links must agree and both arms must work, tested anew each tick because either
        // person can be hit meanwhile.
        const bool valid = world.hasPerson(rescueTarget) && !t->dead && t->posture == PostureDown && t->rescuer.get() == this &&
                           t->parts[PartChest] != nullptr && !dead && posture != PostureDown && canUseWeapon() &&
                           armWorks(0) && armWorks(1) && !surrendered;
        if (!valid) {
            endRescue(world, false);
            return;
        }
        if (dragTime > kDragLimitTime) {
            // dragTime only grows during a drag, so running out of time still counts as treated.
            endRescue(world, dragging);
            return;
        }
        const BodyId chest = t->parts[PartChest]->body;
        const glm::vec3 chestAt = world.physics.bodyPosition(chest);
        if (dragging) {
            dragTime += dt;
            dragHandPoint = chestAt + glm::vec3(0.0f, 0.12f, 0.0f);
            // Pulls the chest towards a point half a metre above the rescuer's position. One metre
            // away asks for 5 and is capped at 3; the vertical part is limited first so the body
            // is not jerked off the ground.
            glm::vec3 v = 5.0f * (position + glm::vec3(0.0f, 0.5f, 0.0f) - chestAt);
            v.y = std::clamp(v.y, -1.0f, 1.5f);
            if (glm::length(v) > 3.0f) v *= 3.0f / glm::length(v);
            world.physics.setLinearVelocity(chest, v);
            if (horizontalDistance(dragStart, position) > kDragLimitDistance) endRescue(world, true);
            return;
        }
        approachTime += dt;
        if (horizontalDistance(position, chestAt) < 1.15f) {
            dragStart = position;
            dragging = true;
            // The weapon goes to the right hand for the drag; endRescue restores the two-handed
            // grip.
            weaponHand = 1;
            dragTime = 0.0f;
            world.playSound(Sfx::grab, chestAt, 0.6f, 0.1f);
        } else if (approachTime > kApproachLimit) {
            if (t->rescuer.get() == this) t->rescuer.reset();
            if (dragging) weaponHand = -1;
            rescueTarget.reset();
            dragging = false;
            rescueCooldown = kRescuePause;
        }
        return;
    }

    // Looking for a downed comrade, every 0.8..1.4 s.
    if (!isArmed || isSquad || isZombie || dead || posture != PostureUpright || !canUseWeapon() || weaponHand >= 0 ||
        surrendered || pain > 40.0f || staggerLevel() > 0.0f || dazzleTime > 0.0f)
        return;
    rescueCooldown -= dt;
    if (rescueCooldown > 0.0f) return;
    uint64_t& random = rng();
    rescueCooldown = 0.8f + 0.6f * rngFloat(random);
    const glm::vec3 reachFrom = position + glm::vec3(0.0f, 1.0f, 0.0f);
    // Takes the first match in list order, not the nearest.
    for (const PersonPtr& entry : world.people.list) {
        Person& c = *entry;
        if (&c == this || c.removed || c.dead || c.isZombie || !c.isArmed || c.role != role || c.battleSide != battleSide ||
            c.isSquad != isSquad || c.posture != PostureDown || c.postureTime < 2.0f || c.rescuer || c.treated ||
            c.parts[PartChest] == nullptr || c.cuffed || c.surrendered || c.frozen || c.canStand())
            continue;
        if (glm::length(partPosition(world, c, PartChest) - reachFrom) > kRescueReach) continue;
        // A failed roll ends this whole search rather than trying the next comrade; the next one
        // follows after the pause set above.
        if (!scripted && !(rngFloat(random) < 0.6f)) return;
        rescueTarget = Ref<Person>(&c);
        // Both links are set together, since each side drops the rescue when the other does not
        // point back.
        c.rescuer = Ref<Person>(this);
        dragging = false;
        dragTime = approachTime = 0.0f;
        return;
    }
}

// Releases both sides of the link. The comrade is touched only if still in the world and, for the
// link, only if it still points here.
void Person::endRescue(World& world, bool treatedNow) {
    if (Person* t = rescueTarget.get(); t != nullptr && world.hasPerson(rescueTarget)) {
        if (t->rescuer.get() == this) t->rescuer.reset();
        if (treatedNow) {
            t->treated = true;
            // Slows the bleeding to 40%, for example from 0.10 to 0.04, without stopping it; later
            // hits add to the lowered rate.
            for (float& rate : t->bleedRate) rate *= 0.4f;
        }
    }
    // Must come before dragging is cleared: a rescue that ended on the way there never changed the
    // grip.
    if (dragging) weaponHand = -1;
    rescueTarget.reset();
    dragging = false;
    rescueCooldown = kRescuePause;
}
