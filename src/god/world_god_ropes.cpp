// God mode's ties: ropes that hang a part from a ceiling (COLGAR), nails that pin
// it to the wall behind (CLAVAR), dragged tethers that tie it anywhere and pull
// themselves tight (ATAR), and the traps that impale (spike beds) or cut
// (circular saws) the parts that come near. Every tie owns one constraint from
// the object's body to a fixed world point.
#include <algorithm>
#include <cmath>

#include "animals/Quadruped.h"
#include "audio/Audio.h"
#include "people/BloodLoss.h"
#include "people/Person.h"
#include "people/TearOff.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/BodyTag.h"
#include "world/World.h"

namespace {

// Bit masks for the ray casts: 6 has bits 1 and 2 set, 1 has bit 0, so the two share no layer. The
// first finds things to tie, the second what an anchor can rest on.
constexpr uint32_t kMovingAndDebris = 6;
constexpr uint32_t kStaticOnly = 1;

// Takes a point stored in the body's own space to where it is in the world now. The w of 1 makes
// the body's translation count as well as its rotation.
glm::vec3 throughBody(const Physics& physics, BodyId body, const glm::vec3& local) {
    return glm::vec3(physics.bodyTransform(body) * glm::vec4(local, 1.0f));
}

// The inverse of throughBody. Grab points are stored this way so that they stay on the same spot
// of the part while it swings and turns.
glm::vec3 intoBody(const Physics& physics, BodyId body, const glm::vec3& point) {
    return glm::vec3(glm::inverse(physics.bodyTransform(body)) * glm::vec4(point, 1.0f));
}

bool liveObject(const Ref<VoxelObject>& object) { return object && !object->destroyed; }

// The voxel object a god tool's ray met, with the person stunned and the animal
// startled and knocked limp (a standing animal's parts follow its pose, so a
// rope could not hold them); null for anything else.
VoxelObject* touchObject(World& w, const RayHit& hit) {
    const BodyTag* tag = tagOfKind(hit.userData, BodyKind::VoxelObject);
    auto* object = tag != nullptr ? static_cast<VoxelObject*>(tag->owner) : nullptr;
    if (object == nullptr) return nullptr;
    // The stun and the knock-down happen before the callers test isDynamicBody, so that test sees
    // the body as these calls leave it. They also stand when the caller then gives up on the tie.
    if (object->ownerPerson != nullptr) object->ownerPerson->addStun(w, 3.0f);
    if (Quadruped* animal = w.findQuadrupedByPart(*object)) {
        animal->startle(w, hit.point, 2.5f);
        animal->knockDown(w, 3.0f);
    }
    return object;
}

}  // namespace

// ---------------------------------------------------------------------------
// Making ties
// ---------------------------------------------------------------------------
void World::godHangOrNail(const glm::vec3& origin, const glm::vec3& dir, int kind) {
    RayHit hit;
    if (!physics.rayCast(origin, dir, 250.0f, hit, BodyFilter{}, kMovingAndDebris) || hit.userData == 0) return;
    VoxelObject* object = touchObject(*this, hit);
    // Only voxel objects are tied: a tie follows its object out of the World.
    if (object == nullptr || !isDynamicBody(hit.bodyId)) return;
    const glm::vec3 H = hit.point;

    RopeTie tie;
    tie.body = hit.bodyId;
    tie.object = Ref<VoxelObject>(object);
    if (object->ownerPerson != nullptr) tie.person = Ref<Person>(object->ownerPerson);
    tie.partIndex = object->bodyPart;
    // Kept in body space, because the world point H is out of date as soon as the part moves.
    tie.grabPoint = intoBody(physics, hit.bodyId, H);
    tie.direction = dir;
    tie.kind = kind == 1 ? 1 : 0;
    RayHit behind;
    if (tie.kind == 1) {
        // Looks for a wall up to 0.8 behind the hit, along the tool's direction, and puts the
        // anchor 0.04 in front of it. With no wall that near, the part is pinned at H, in mid-air.
        tie.anchor = physics.rayCast(H, dir, 0.8f, behind, BodyFilter{}, kStaticOnly) ? behind.point - dir * 0.04f : H;
        tie.constraint = physics.addWorldPin(hit.bodyId, H, tie.anchor);
    } else {
        // The upward ray starts 0.3 above the hit and reaches 7 further, so a ceiling counts up to
        // 7.3 above H. The anchor sits 0.03 below it; with no ceiling it hangs in the air 2.6
        // above H.
        tie.anchor = physics.rayCast(H + glm::vec3(0.0f, 0.3f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f), 7.0f, behind,
                                     BodyFilter{}, kStaticOnly)
                         ? behind.point - glm::vec3(0.0f, 0.03f, 0.0f)
                         : H + glm::vec3(0.0f, 2.6f, 0.0f);
        // The rope is made 1 shorter than the height to the anchor, which hoists the part. With no
        // ceiling that is 2.6 - 1 = 1.6. An anchor 0.9 above H would give -0.1, so the floor of
        // 0.35 applies.
        tie.constraint = physics.addWorldRope(hit.bodyId, H, tie.anchor, std::max(tie.anchor.y - H.y - 1.0f, 0.35f));
    }
    if (tie.constraint == kInvalidConstraintId) return;
    physics.activate(hit.bodyId);
    // Fetched before the move below, which leaves the local tie unfit to read; the effects further
    // down still need the person.
    Person* person = tie.person.get();
    god.ropeTies.push_back(std::move(tie));

    if (kind == 1) {
        particles.spawnBlood(H, -dir, 25, 0.6f, 1.0f, 4.0f, person != nullptr ? person->customBloodColor() : std::nullopt);
        playSound(Sfx::bolt_hit, H, 1.0f, 0.08f);
        if (person != nullptr) {
            playSound(Sfx::flesh_hit, H, 0.9f, 0.08f);
            playPersonCry(person, 0, H, 4, person->isZombie);
        }
    } else {
        playSound(Sfx::rope_reel, H, 0.8f, 0.08f);
        playSound(Sfx::rope_creak, god.ropeTies.back().anchor, 0.8f, 0.08f);
    }
}

// Begins a drag and only records it: no constraint exists until attachTether turns the record into
// a rope. The target starts on the grabbed point itself, and the length is at least 1.5 however
// close the hit was.
void World::startGodTether(const glm::vec3& origin, const glm::vec3& dir) {
    RayHit hit;
    if (!physics.rayCast(origin, dir, 250.0f, hit, BodyFilter{}, kMovingAndDebris)) return;
    VoxelObject* object = touchObject(*this, hit);
    if (object == nullptr || !isDynamicBody(hit.bodyId)) return;
    god.tether = GodTether{};
    god.tether.active = true;
    god.tether.object = Ref<VoxelObject>(object);
    god.tether.body = hit.bodyId;
    god.tether.grabPoint = intoBody(physics, hit.bodyId, hit.point);
    god.tether.target = hit.point;
    god.tether.length = std::max(hit.distance, 1.5f);
    playSound(Sfx::rope_reel, hit.point, 0.6f, 0.08f);
    if (object->ownerPerson != nullptr)
        playPersonCry(object->ownerPerson, 0, hit.point, 3, object->ownerPerson->isZombie);
}

void World::attachTether() {
    // The drag is copied and cleared first, so every early return below still ends it.
    const GodTether tether = god.tether;
    god.tether = GodTether{};
    VoxelObject* object = tether.object.get();

    // The object may have been destroyed or have changed during the drag, so it is checked again,
    // and its current body is used instead of the id saved at the start.
    if (object == nullptr || object->destroyed || !isDynamicBody(object->body)) return;
    const glm::vec3 A = throughBody(physics, object->body, tether.grabPoint);
    const float D = glm::length(tether.target - A);
    // A target dropped almost on the grab point makes no rope. This also keeps D well away from
    // zero for the division that gives the direction.
    if (D < 0.25f) return;

    RopeTie tie;
    tie.constraint = physics.addWorldRope(object->body, A, tether.target, D);
    if (tie.constraint == kInvalidConstraintId) return;
    tie.body = object->body;
    tie.object = tether.object;
    if (object->ownerPerson != nullptr) tie.person = Ref<Person>(object->ownerPerson);
    tie.partIndex = object->bodyPart;
    tie.anchor = tether.target;
    tie.grabPoint = tether.grabPoint;
    tie.direction = (tether.target - A) / D;
    tie.kind = 0;
    tie.selfTightening = true;
    tie.length = D;
    // The rope may pull itself in to 35% of its first length, but the limit is never under 0.3: a
    // D of 4 gives 1.4, while a D of 0.5 gives 0.3 rather than 0.175.
    tie.minLength = std::max(0.35f * D, 0.3f);
    god.ropeTies.push_back(std::move(tie));
    physics.activate(object->body);
    playSound(Sfx::rope_reel, A, 0.8f, 0.08f);
    playSound(Sfx::rope_creak, tether.target, 0.8f, 0.08f);
}

// ---------------------------------------------------------------------------
// The ties' sub-step
// ---------------------------------------------------------------------------
void World::stepRopeTies(float dt) {
    uint64_t& random = rng();
    for (RopeTie& tie : god.ropeTies) {
        // Ages and timers run for every tie, with or without a person; the hanging below reads the
        // age as seconds since the tie was made.
        tie.age += dt;
        tie.creakTimer -= dt;
        VoxelObject* object = tie.object.get();
        const bool live = object != nullptr && !object->destroyed;
        if (tie.selfTightening && live && physics.isConstraintValid(tie.constraint)) {
            const float d = glm::length(tie.anchor - throughBody(physics, object->body, tie.grabPoint));
            // Taut means within 0.04 of full length or beyond it. This step sets the flag only on
            // self-tightening ties, and maxRopesOnOnePerson counts by it.
            tie.taut = d > tie.length - 0.04f;
            // More than 0.08 of slack is taken in at once. With a length of 2.0 and a distance of
            // 1.5, the new length is 1.52, and the 0.02 left over keeps the rope from jerking the
            // part.
            if (d < tie.length - 0.08f) {
                tie.length = std::max(d + 0.02f, tie.minLength);  // takes in its slack at once
            } else if (dt > 0.0f && physics.ropeImpulse(tie.constraint) / dt < 1800.0f && d - tie.length < 0.12f) {
                // Otherwise it reels in at 1.1 per second, but only while the pull, impulse over
                // dt, is under 1800 and the stretch under 0.12. A part that is stuck therefore
                // halts the winding instead of building up force without end.
                tie.length = std::max(tie.length - 1.1f * dt, tie.minLength);
            }
            physics.setRopeMaxLength(tie.constraint, tie.length);
            // A sleeping body would not react to the shortened rope, so it is woken on each step.
            physics.activate(object->body);
        }

        // A person no longer in the World is let go, but the tie stays and goes on holding its
        // object.
        if (tie.person && !hasPerson(tie.person)) tie.person.reset();
        Person* person = tie.person.get();
        // A tied animal stays down as a tied person stays stunned.
        if (person == nullptr && live)
            if (Quadruped* animal = findQuadrupedByPart(*object)) animal->knockDown(*this, 1.5f);
        // From here on only ties on a person matter. The tightening above has already run, so
        // ropes on loose objects still pull.
        if (person == nullptr || !person->hasAnyPart() || !live) continue;
        // Renewed on each step, so the stun cannot run out while the tie lasts.
        person->addStun(*this, 1.5f);
        const glm::vec3 P = throughBody(physics, object->body, tie.grabPoint);
        if (tie.kind == 0 && tie.creakTimer <= 0.0f) {
            // The next creak comes 1.6 to 2.6 seconds later, so several ropes don't creak in
            // unison.
            tie.creakTimer = 1.6f + rngFloat(random);
            playSound(Sfx::rope_creak, tie.anchor, 0.55f, 0.1f);
        }
        // The dead still make the rope creak, but no longer struggle or cry.
        if (person->dead) continue;

        // Only a plain rope on the chest or head kills by hanging. Nails, self-tightening ropes
        // and ropes on other parts take the other branch, where the person struggles with no time
        // limit.
        if (tie.kind == 0 && !tie.selfTightening && (tie.partIndex == PartChest || tie.partIndex == PartHead)) {
            // Hanged by the neck: the legs and hands kick ever weaker; dead after 9 s.
            const float s = std::max(1.0f - tie.age / 9.0f, 0.0f);
            for (int part : {9, 12, 10, 13, 5, 7}) {
                VoxelObject* limb = person->parts[size_t(part)];
                if (limb == nullptr || limb->destroyed) continue;
                if (rngFloat(random) >= 0.35f) continue;
                const glm::vec3 u = randomUnitVector(random);
                // The upward bias of 0.3 makes the kicks lift more than they push down. The
                // strength fades with s: 3.2 at the start, 1.6 after 4.5 s and nothing at 9 s.
                physics.addImpulse(limb->body, glm::vec3(u.x, u.y * 0.6f + 0.3f, u.z) * 3.2f * s);
            }
            // Multiplying the rate by dt gives about 0.7 cries a second whatever the length of the
            // step; the rolls in the other branch work the same way.
            if (rngFloat(random) < 0.7f * dt) playPersonCry(person, 4, P, 4, person->isZombie);
            if (tie.age > 9.0f) person->die(*this);
        } else {
            if (rngFloat(random) < 2.5f * dt) {
                // Picks one of the 14 parts at random; the min keeps the index at 13 should the
                // product round up to 14.
                VoxelObject* limb = person->parts[size_t(std::min(int(rngFloat(random) * 14.0f), 13))];
                if (limb != nullptr && !limb->destroyed) physics.addImpulse(limb->body, randomUnitVector(random) * 6.0f);
            }
            if (rngFloat(random) < 0.45f * dt) playPersonCry(person, 0, P, 3, person->isZombie);
        }
    }
}

// ---------------------------------------------------------------------------
// Traps
// ---------------------------------------------------------------------------
void World::stepGodTraps(float dt) {
    uint64_t& random = rng();
    for (size_t t = 0; t < god.traps.size(); ++t) {
        GodTrap& trap = god.traps[t];
        trap.bladeAngle += 28.0f * dt;
        trap.soundTimer -= dt;
        // The timer keeps falling while the camera is 30 or more away, so a saw is heard at once
        // when the camera comes near, then once a second.
        if (trap.kind == 2 && trap.soundTimer <= 0.0f && glm::length(trap.position - god.cameraEye) < 30.0f) {
            trap.soundTimer = 1.0f;
            playSound(Sfx::sawblade_fire, trap.position + glm::vec3(0.0f, 0.65f, 0.0f), 0.35f, 0.05f);
        }
        const GodTrap here = trap;  // ties pushed below may not move the traps, but stay safe
        for (const PersonPtr& ptr : people.list) {
            Person* person = ptr.get();
            if (person->removed || !person->hasAnyPart() || person->frozen) continue;
            for (int part = 0; part < kPersonParts; ++part) {
                VoxelObject* object = person->parts[size_t(part)];
                if (object == nullptr || object->destroyed) continue;
                const glm::vec3 Q = physics.bodyPosition(object->body);
                if (here.kind == 1) {
                    // The spikes' reach is a box 1.6 wide each way, from 0.3 below the trap's
                    // position to 0.5 above it. Only the part's body position is tested, not its
                    // voxels.
                    if (std::abs(Q.x - here.position.x) > 0.8f || std::abs(Q.z - here.position.z) > 0.8f ||
                        Q.y < here.position.y - 0.3f || Q.y > here.position.y + 0.5f)
                        continue;
                    int onPerson = 0;
                    bool held = false;
                    // A part already held by any tie, rope or nail, is passed over; otherwise it
                    // would be pinned again on each step. A person with four ties of whatever kind
                    // gets no more from the spikes.
                    for (const RopeTie& tie : god.ropeTies) {
                        if (tie.object.refersTo(object)) held = true;
                        if (tie.person.refersTo(person)) ++onPerson;
                    }
                    if (held || onPerson >= 4) continue;
                    person->addStun(*this, 3.0f);
                    if (!isDynamicBody(object->body)) continue;
                    RopeTie tie;
                    // Both ends of the pin are the part's present position, so it is held where it
                    // was caught and not pulled anywhere.
                    tie.constraint = physics.addWorldPin(object->body, Q, Q);
                    if (tie.constraint == kInvalidConstraintId) continue;
                    tie.body = object->body;
                    tie.object = Ref<VoxelObject>(object);
                    tie.person = Ref<Person>(person);
                    tie.partIndex = part;
                    tie.anchor = Q;
                    tie.grabPoint = intoBody(physics, object->body, Q);
                    tie.direction = glm::vec3(0.0f, -1.0f, 0.0f);
                    tie.kind = 1;
                    // The scan over the ties has ended by now, so growing the list here cannot
                    // upset it.
                    god.ropeTies.push_back(std::move(tie));
                    god.impaledCount += 1;
                    const std::optional<glm::vec3> tint = person->customBloodColor();
                    particles.spawnBlood(Q, glm::vec3(0.0f, 1.0f, 0.0f), 35, 0.7f, 1.5f, 4.5f, tint);
                    // Raised 0.004 above the trap's base so that the splat does not lie in the
                    // same plane and flicker.
                    particles.addSplat(glm::vec3(Q.x, here.position.y + 0.004f, Q.z), glm::vec3(0.0f, 1.0f, 0.0f),
                                       0.25f + 0.2f * rngFloat(random), tint);
                    playSound(Sfx::flesh_hit, Q, 1.0f, 0.08f);
                    playSound(Sfx::bone_crack, Q, 0.7f, 0.08f);
                    person->bluntHit(*this, part, 0.8f);
                    // Tested after the blunt hit, which may itself have killed the person.
                    if (!person->dead) {
                        playPersonCry(person, 0, Q, 5, person->isZombie);
                        takeBlood(*person, 0.5f);
                        if (part >= PartAbdomen && part <= PartHead && rngFloat(random) < 0.6f) person->die(*this);
                    }
                } else if (here.kind == 2) {
                    const glm::vec3 K = here.position + glm::vec3(0.0f, 0.65f, 0.0f);
                    const glm::vec3 n(std::sin(here.yaw), 0.0f, std::cos(here.yaw));
                    // Splits the offset from the blade's centre K into m, along the blade's axis
                    // n, and the rest, in its plane. At yaw 0, n is +z: an offset of (0.3, 0.4,
                    // 0.1) gives m = 0.1 and 0.5 in the plane, inside the limits of 0.22 and 0.62.
                    const float m = glm::dot(Q - K, n);
                    if (std::abs(m) > 0.22f || glm::length((Q - K) - m * n) > 0.62f) continue;
                    person->addStun(*this, 2.5f);
                    // The pelvis is judged by the abdomen's joint; every other part by its own.
                    const int cutPart = part == PartPelvis ? int(PartAbdomen) : part;
                    const bool cut = person->partJointed[size_t(cutPart)];
                    if (cut) tearOffPart(*this, person, part, Q);
                    if (isDynamicBody(object->body)) {
                        // Throws the part off on the side of the blade it is already on. A cut
                        // gives 16 sideways and 12 up, a mere touch 6 and 4.5.
                        const float sigma = m >= 0.0f ? 1.0f : -1.0f;
                        const float F = cut ? 4.0f : 1.5f;
                        physics.addImpulse(object->body, glm::vec3(sigma * n.x * 4.0f * F, 3.0f * F, sigma * n.z * 4.0f * F));
                    }
                    if (cut) {
                        particles.spawnBlood(Q, glm::vec3(0.0f, 1.0f, 0.0f), 60, 1.0f, 3.0f, 9.0f,
                                             person->customBloodColor());
                        playSound(Sfx::sawblade_hit, Q, 1.0f, 0.08f);
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Letting go, the sweep, queries
// ---------------------------------------------------------------------------
void World::releaseGodTools() {
    // The constraints go before the list is cleared, since the ties hold the ids needed to remove
    // them. The traps are left standing.
    for (RopeTie& tie : god.ropeTies)
        if (tie.constraint != kInvalidConstraintId) physics.removeConstraint(tie.constraint);
    god.ropeTies.clear();
    god.tether = GodTether{};
    god.hands[0] = GodHand{};
    god.hands[1] = GodHand{};
}

// A tie whose object leaves the World goes with it, its constraint first. A
// tie whose person merely died or came apart stays.
void World::pruneGodRopes() {
    for (size_t i = 0; i < god.ropeTies.size();) {
        RopeTie& tie = god.ropeTies[i];
        if (liveObject(tie.object)) {
            ++i;
            continue;
        }
        if (tie.constraint != kInvalidConstraintId) physics.removeConstraint(tie.constraint);
        // The last tie fills the gap and i stays put, so the moved tie is checked next: with A
        // dead in A, B, C the list becomes C, B and C is looked at. The order of ties is not kept.
        tie = std::move(god.ropeTies.back());
        god.ropeTies.pop_back();
    }
}

void World::pruneGodTether() {
    // A tether being dragged has no constraint yet, so resetting the record is enough.
    if (god.tether.active && !liveObject(god.tether.object)) god.tether = GodTether{};
}

bool World::findRopeTieOn(const Person* person) const {
    if (person == nullptr) return false;
    // Counts ties of every kind, slack or taut, on living or dead alike.
    return std::any_of(god.ropeTies.begin(), god.ropeTies.end(),
                       [&](const RopeTie& tie) { return tie.person.refersTo(person); });
}

int World::maxRopesOnOnePerson() const {
    int best = 0;
    for (size_t i = 0; i < god.ropeTies.size(); ++i) {
        const RopeTie& tie = god.ropeTies[i];
        // Ties without a person are skipped, or they would be grouped together as if they shared
        // one.
        if (!tie.taut || !tie.person) continue;
        int n = 0;
        for (const RopeTie& other : god.ropeTies)
            if (other.taut && other.person.refersTo(tie.person.get())) ++n;
        // Each taut tie counts all the taut ties on its person, itself included, and the largest
        // count wins: three on one person and one on another give 3, and no taut ties give 0.
        best = std::max(best, n);
    }
    return best;
}
