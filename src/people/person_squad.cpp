// Squad members on the player's side: they pick hostile targets, tell them to
// give up, fire short bursts when their rules of engagement allow and reload;
// without a target they cuff those who gave up, free tied hostages, and follow
// the player in formation, hold a point or clear a room along a path.
#include <algorithm>
#include <cmath>

#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"
#include "world/WorldRules.h"

namespace {

// Two calls share the work: squadBrain picks a target or task, sets the wished movement and
// decides whether shooting is allowed, and squadFire turns that permission into shots. They meet
// in squadFiring, aimPoint, forward and reloadTime, so the trigger acts on what the brain last
// wrote. The World functions below search the people list for the brain, decide how a warned
// target reacts, and end a clearing for everyone on the same room. Tasks are reserved through
// claimedBy, which keeps two living members off the same person.
constexpr int kShotgun = 1;
// Only the last warned target is remembered, and for this many seconds of age.
constexpr float kWarningMemory = 8.0f;

// Very short vectors give the fallback instead of a division by almost zero; the fallback is
// returned as it is, not normalized.
glm::vec3 unitOr(const glm::vec3& v, const glm::vec3& fallback) {
    const float length = glm::length(v);
    return length > 1e-6f ? v / length : fallback;
}

glm::vec3 flat(const glm::vec3& v) { return glm::vec3(v.x, 0.0f, v.z); }

bool raidMap(int kind) { return kind == 4 || kind == 8 || kind == 9; }

// The first body among chest, abdomen, pelvis and head, else any part, else the root.
glm::vec3 aimBodyPoint(const World& world, const Person& p) {
    for (int part : {int(PartChest), int(PartAbdomen), int(PartPelvis), int(PartHead)})
        if (p.parts[size_t(part)] != nullptr) return world.physics.bodyPosition(p.parts[size_t(part)]->body);
    for (const VoxelObject* part : p.parts)
        if (part != nullptr) return world.physics.bodyPosition(part->body);
    return p.position;
}

// The claim is released only if it is still this member's own, since findSquadTask lets another
// member take over the claim of an owner who is no longer alive.
void endTask(Person& member) {
    if (Person* task = member.squadTask.get(); task != nullptr && task->claimedBy.refersTo(&member)) task->claimedBy.reset();
    member.squadTask.reset();
}

}  // namespace

// The first test that applies wins, so the order is a priority: a member who is reloading with a
// target in hand still reports combat.
const char* Person::squadStatus() const {
    if (dead) return "CAIDO";
    if (unconscious || posture == PostureDown) return "herido en el piso";
    if (!canUseWeapon()) return "sin arma";
    if (squadTarget) return "en combate";
    if (const Person* task = squadTask.get()) return task->tied ? "liberando rehen" : "esposando";
    if (reloadTime > 0.0f) return "recargando";
    if (squadOrder == 1) return "quieto";
    if (squadOrder == 2) return "despejando";
    return "siguiendote";
}

// ---------------------------------------------------------------------------
// The brain
// ---------------------------------------------------------------------------
void Person::squadBrain(World& world, float dt, glm::vec3& wish) {
    // 1. Eye and timers.
    const glm::vec3 eye = eyePoint(world);
    reloadTime = std::max(0.0f, reloadTime - dt);
    calloutCooldown -= dt;

    // 2. A target that left, died or gave up is dropped.
    if (const Person* target = squadTarget.get()) {
        // The kill is called out only for a target still in the world and dead; one that merely
        // stopped being a threat is dropped silently.
        if (!world.hasPerson(squadTarget) || !world.isThreat(*target)) {
            if (world.hasPerson(squadTarget) && target->dead && calloutCooldown <= 0.0f) {
                world.speak(*this, "down", 3);
                calloutCooldown = 3.0f;
            }
            squadTarget.reset();
            // Aim time belongs to one target; left standing, it would let the member fire at the
            // next one without the reaction delay.
            aimTime = 0.0f;
            warned = false;
        }
    }

    // 3. A task that is over is dropped.
    if (const Person* task = squadTask.get()) {
        // A person with raidRole 2 who is no longer tied has already been freed, so there is
        // nothing left to do there.
        if (!world.hasPerson(squadTask) || task->dead || task->cuffed || (task->raidRole == 2 && !task->tied))
            endTask(*this);
    }

    // 4. Target search.
    targetSearchTimer -= dt;
    // The search runs about four times a second. In between the target is kept, but a search that
    // finds nobody in range and in sight drops it even if it is still a threat.
    if (targetSearchTimer <= 0.0f) {
        targetSearchTimer = 0.25f;
        Person* found = world.findSquadTarget(*this, eye, battleSide != 0 ? 42.0f : 22.0f);
        if (found == nullptr) {
            squadTarget.reset();
            if (!squadTask && battleSide == 0) {
                if (Person* task = world.findSquadTask(*this, eye, 9.0f)) squadTask = Ref<Person>(task);
            }
        } else if (!squadTarget.refersTo(found)) {
            // Only going from no target to one is called out; switching between targets stays
            // quiet.
            if (!squadTarget && calloutCooldown <= 0.0f) {
                world.speak(*this, "contact", 4);
                calloutCooldown = 2.5f;
            }
            squadTarget = Ref<Person>(found);
            aimTime = 0.0f;
            // A target seen again soon is not warned twice. Warned at age 100 and found again at
            // 105, it counts as warned; at 109 the 8 seconds are over and a new warning can
            // follow.
            warned = lastWarnedTarget.refersTo(found) && age - lastWarnTime < kWarningMemory;
        }
    }

    // 5-6. Fighting.
    squadFiring = false;
    if (Person* target = squadTarget.get()) {
        engaged = true;
        aimPoint = aimBodyPoint(world, *target) + glm::vec3(0.0f, 0.1f, 0.0f);
        const glm::vec3 chest = position + glm::vec3(0.0f, 1.3f, 0.0f);
        // The aim closes a share of the gap per tick, 14 percent at a dt of 0.02. The cap of 1
        // stops a long tick from overshooting the target.
        forward = unitOr(forward + (unitOr(aimPoint - chest, forward) - forward) * std::min(1.0f, 7.0f * dt), forward);
        aimTime += dt;
        const float d = glm::length(aimPoint - eye);
        // The flag is set before the target reacts, so a target that ignores the warning is not
        // asked again on the next tick.
        if (!warned && !target->isZombie && d < 12.0f && battleSide == 0) {
            lastWarnTime = age;
            warned = true;
            lastWarnedTarget = Ref<Person>(target);
            world.speak(*this, target->canUseWeapon() ? "drop" : "ground", 5);
            world.warnTarget(*this, *target);
        }
        if (reloadTime <= 0.0f) {
            const bool brawler = target->isBrawler();
            const float horizontal = glm::length(flat(aimBodyPoint(world, *target) - position));
            // The order of cases matters. Zombies are shot at once, a brawler within 5 after 0.4
            // s, anyone else able to use a weapon after 0.9 s (0.5 s in battle), and a non-brawler
            // without one after 2.5 s. A brawler with no usable weapon who is farther off matches
            // no case and is not fired at.
            if (target->isZombie) squadFiring = true;
            else if (brawler && horizontal < 5.0f) squadFiring = aimTime > 0.4f;
            else if (target->canUseWeapon()) squadFiring = aimTime > (battleSide != 0 ? 0.5f : 0.9f);
            else if (!brawler) squadFiring = aimTime > 2.5f;
        }
        crouchTarget = d > 7.0f ? 0.6f : 0.0f;
        wish = glm::vec3(0.0f);
        // Advancing cancels the crouch chosen just above and slows the march to 60 percent, while
        // aiming and firing go on.
        if (battleSide != 0 && marchesHome && advancesUnderFire && d > 9.0f) {
            marchHome(world, dt, wish);
            wish *= 0.6f;
            crouchTarget = 0.0f;
        }
        return;
    }

    // 7. No target.
    engaged = false;
    crouchTarget = 0.0f;
    lowerWeapon(dt, -0.35f);

    if (Person* task = squadTask.get()) {
        const glm::vec3 toTask = flat(task->bodyPosition(world) - position);
        if (glm::length(toTask) > 1.2f) {
            wish = unitOr(toTask, forwardDirection()) * 2.2f;
            return;
        }
        wish = glm::vec3(0.0f);
        if (!task->tied) {
            // The state is tested again on arrival, because the person may have changed while the
            // member was walking over.
            if (!task->dead && !task->cuffed && (task->surrendered || task->unconscious || task->dazzleTime > 0.0f))
                task->arrest(world);
            world.speak(*this, "cuffing", 4);
        } else {
            if (!task->dead) task->freeHostage(world);
            world.speak(*this, "hostage", 4);
        }
        endTask(*this);
        return;
    }

    if (battleSide != 0 && marchesHome) {
        marchHome(world, dt, wish);
        return;
    }

    const glm::vec3 player = world.playerPosition();
    const glm::vec3 view = unitOr(flat(world.viewDirection()), glm::vec3(0.0f, 0.0f, 1.0f));
    // The horizontal perpendicular of the view: a view of (0, 0, 1) gives (-1, 0, 0).
    const glm::vec3 across(-view.z, 0.0f, view.x);
    const glm::vec3 fromPlayer = flat(position - player);

    // Make room for the player.
    if (glm::length(fromPlayer) < 1.1f && squadOrder != 2) {
        const glm::vec3 away = unitOr(fromPlayer, -view);
        // The sidestep takes whichever side does not lead back toward the player. A member
        // clearing a room skips this and keeps to the path.
        const glm::vec3 side = glm::dot(across, away) < 0.0f ? -across : across;
        wish = 1.2f * away + 0.8f * side;
        return;
    }

    glm::vec3 slot = position;
    if (squadOrder == 0) {
        // Members stand in rows of two behind the player. Indices 0 and 1 are 1.5 back and 0.8 to
        // either side; index 2 is 2.7 back in the middle, and index 3 is 2.7 back and 0.8 to the
        // side.
        const float back = float(squadIndex / 2 + 1) * 1.2f + 0.3f;
        const float sideways = squadIndex == 2 ? 0.0f : (squadIndex % 2 == 0 ? -0.8f : 0.8f);
        slot = player - back * view + sideways * across;
        // With the slot closed, the point right behind the player is tried; if that is closed too,
        // the slot becomes the member's own position, which means standing still.
        if (!world.navCellOpen(slot)) {
            slot = player - 1.3f * view;
            if (!world.navCellOpen(slot)) slot = position;
        }
        const float fromMe = glm::length(fromPlayer);
        // Far from the player the member follows the path direction, which can lead round walls;
        // the straight walk to the slot below is for short distances or maps without a grid.
        if (fromMe > 5.0f && world.scenario.navGrid.exists()) {
            const glm::vec2 way = world.pathDirectionToPlayer(position);
            wish = glm::vec3(way.x, 0.0f, way.y) * (fromMe > 9.0f ? 3.4f : 2.6f);
            return;
        }
    } else if (squadOrder == 1) {
        slot = glm::vec3(orderPoint.x, position.y, orderPoint.y);
    } else {
        if (clearPathIndex < int(clearPath.size())) {
            const glm::vec2 next = clearPath[size_t(clearPathIndex)];
            const glm::vec3 toNext = flat(glm::vec3(next.x, 0.0f, next.y) - position);
            // A blocked member may tick off a waypoint from farther away, so that a crowded point
            // does not hold up the path.
            if (glm::length(toNext) < (blocked ? 1.0f : 0.45f)) {
                clearPathIndex += 1;
            } else {
                wish = unitOr(toNext, forwardDirection()) * 2.4f;
                return;
            }
        }
        slot = glm::vec3(orderPoint.x, position.y, orderPoint.y);
        // A member who has arrived while a threat remains keeps the order and waits at the point.
        if (glm::length(flat(slot - position)) < 0.9f && !world.roomHasThreat(orderRoom)) {
            world.roomCleared(*this);
            squadOrder = 0;
        }
    }

    const glm::vec3 toSlot = flat(slot - position);
    const float distance = glm::length(toSlot);
    if (distance > 0.45f) {
        // The speed eases off near the slot: 1.3 at a distance of 0.5, and the full 2.6 from 1.8
        // on. Inside 0.45 the member stops and turns to the player's view direction.
        wish = unitOr(toSlot, forwardDirection()) * std::min(distance + 0.8f, 2.6f);
    } else {
        wish = glm::vec3(0.0f);
        targetYaw = std::atan2(view.x, view.z);
    }
}

// ---------------------------------------------------------------------------
// The trigger
// ---------------------------------------------------------------------------
void Person::squadFire(World& world, float dt) {
    // Counted down before the early return, so the pause between shots also passes while firing is
    // not allowed.
    fireCooldown -= dt;
    if (!squadFiring || !squadTarget) return;
    glm::vec3 muzzle(0.0f);
    glm::vec3 barrel(0.0f);
    weaponAim(muzzle, barrel);
    const glm::vec3 toAim = aimPoint - muzzle;
    const float d = glm::length(toAim);
    // The barrel must point within about 10 degrees of the aim point (cosine 0.985). The length
    // test comes first because it guards the division by d.
    if (d < 1e-4f || glm::dot(barrel, toAim / d) < 0.985f || fireCooldown > 0.0f) return;
    float through = 0.0f;
    // Shots are held while the player stands in the line between muzzle and aim point.
    if (world.rayHitsPlayer(muzzle, barrel, d, through)) return;

    uint64_t& state = rng();
    // A new burst is drawn only when the last one is used up, so an interrupted burst resumes with
    // its remaining shots.
    if (burstLeft < 1) burstLeft = weaponId == kShotgun ? 1 : 2 + int(rngMod(state, 3));
    // The spread grows with distance: before spreadFactor it is 0.024 at 10 and 0.036 at 20.
    const glm::vec3 direction = unitOr(barrel + (0.0012f * d + 0.012f) * spreadFactor * randomUnitVector(state), barrel);
    world.fireNpcWeapon(*this, muzzle, direction, weaponId, true);
    burstLeft -= 1;
    magazine -= 1;
    // Each shot kicks the aim upward; the smoothing in squadBrain pulls it back to the target.
    forward = unitOr(forward + glm::vec3(0.0f, 0.03f, 0.0f), forward);
    fireCooldown = burstLeft < 1 ? rngRange(state, 0.25f, 0.6f) : shotInterval();
    if (magazine <= 0) {
        reloadTime = 2.2f;
        // The magazine is refilled as the reload starts, so a full count does not mean ready:
        // reloadTime is what keeps squadBrain from allowing fire.
        magazine = weaponId == kShotgun ? 7 : 30;
        world.speak(*this, "reloading", 3);
    }
}

// ---------------------------------------------------------------------------
// The World's side: targets, tasks, warnings and the end of a clearing
// ---------------------------------------------------------------------------
Person* World::findSquadTarget(const Person& member, const glm::vec3& eye, float range) const {
    // Each hit shrinks range to its own distance, so the nearest visible threat wins and sight is
    // tested only for closer candidates. Seeing either the head or the body is enough.
    Person* best = nullptr;
    for (const PersonPtr& p : people.list) {
        if (!p || p->removed || p.get() == &member || !isThreat(*p)) continue;
        const glm::vec3 b = p->bodyPosition(*this);
        const float d = glm::length(b - eye);
        if (d >= range) continue;
        const VoxelObject* head = p->parts[PartHead];
        const glm::vec3 headPoint = head != nullptr ? physics.bodyPosition(head->body) : b;
        if (member.hasLineOfSight(*this, eye, headPoint) || member.hasLineOfSight(*this, eye, b)) {
            range = d;
            best = p.get();
        }
    }
    return best;
}

// Not a pure query: the person returned is already claimed for the member, and endTask has to
// release that claim. Tied people qualify on every map, while hostiles who surrendered or are
// unconscious qualify only on raid maps.
Person* World::findSquadTask(Person& member, const glm::vec3& eye, float range) {
    const bool raid = raidMap(scenario.mapKind);
    Person* best = nullptr;
    float bestDistance = range;
    for (const PersonPtr& p : people.list) {
        Person& c = *p;
        if (c.removed || c.dead || c.isSquad || c.cuffed) continue;
        const bool hostile = c.raidRole == 1 || (c.role >= 2 && c.role <= 4);
        if (!c.tied && !(raid && hostile && (c.surrendered || c.unconscious))) continue;
        if (const Person* owner = c.claimedBy.get(); owner != nullptr && owner != &member && owner->isAlive()) continue;
        const glm::vec3 b = c.bodyPosition(*this);
        const float d = glm::length(b - eye);
        if (d >= bestDistance || !member.hasLineOfSight(*this, eye, b)) continue;
        bestDistance = d;
        best = &c;
    }
    if (best != nullptr) best->claimedBy = Ref<Person>(&member);
    return best;
}

// The bonuses add up: role 3, dazzled and with pain above 30, gives 0.3 + 0.35 + 0.25 = 0.9. The
// highest sum is 0.95, so giving up is never certain.
float squadWarningChance(const Person& target) {
    float chance = 0.2f;
    switch (target.role) {
        case 1: chance = 0.02f; break;
        case 2: chance = 0.04f; break;
        case 3: chance = 0.3f; break;
        case 4: chance = target.canUseWeapon() ? 0.25f : 0.35f; break;
        default: break;
    }
    if (target.dazzleTime > 0.0f) chance += 0.35f;
    if (target.pain > 30.0f || target.bloodFraction < 0.8f) chance += 0.25f;
    return chance;
}

void World::warnTarget(Person&, Person& target) {
    uint64_t& state = rng();
    if (rngFloat(state) < squadWarningChance(target)) {
        target.surrender(*this);
    } else if (target.canUseWeapon() && rngFloat(state) < 0.3f) {
        target.pendingCue = "taunt";
        target.pendingCueDelay = 1.3f;
    }
}

void World::roomCleared(Person& member) {
    for (const PersonPtr& p : people.list) {
        // Everyone alive with the same room goes back to following at once, so the others do not
        // report the same room again.
        if (p->isSquad && p->isAlive() && p->squadOrder == 2 && p->orderRoom == member.orderRoom) p->squadOrder = 0;
    }
    speak(member, "clear", 4);
}

void World::reportFallenSquadMembers() {
    Person* speaker = nullptr;
    for (const PersonPtr& p : people.list) {
        if (p->isSquad && !p->removed && p->isAlive()) {
            speaker = p.get();
            break;
        }
    }
    for (const PersonPtr& p : people.list) {
        if (!p->isSquad || !p->dead || p->deathNoted) continue;
        // Marked even when nobody is left to speak, so a death is handled once. Several deaths
        // found in one call give a single cue, as each overwrites the last.
        p->deathNoted = true;
        if (speaker != nullptr) {
            speaker->pendingCue = "mandown";
            speaker->pendingCueDelay = 0.6f;
        }
    }
}
