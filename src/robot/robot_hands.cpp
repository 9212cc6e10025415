// The robot's hands: finding and grabbing a neck, a second person, a limb or a
// loose object; letting go with a throw; and, every sub-step, the springs that
// hold what the hands hold, the choking, the limbs a fast swing tears off and
// the pull that tears a person held in both hands in two.
#include <cmath>

#include "app/localization.h"
#include "audio/Audio.h"
#include "people/TearOff.h"
#include "player/combat/CombatHelpers.h"
#include "robot/RobotMoves.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// A grab fills one of two hand slots with a body, its person, a part and a grab point; each
// sub-step stepHands pulls every filled slot's body toward its target, and releaseHand empties the
// slot. Hand 0 is always filled first: the limb grab and the second grab refuse to run unless it
// is active and hand 1 is free. Loose objects use no slot and sit in heldObject, carried between
// both palms. Choke, tear, stretch and swing values belong to the robot rather than to a hand, so
// new grabs reset the ones they depend on and releaseHand clears them all when both slots are
// empty.
bool heldBy(const RobotState& r, const Person* person) {
    for (const RobotHand& hand : r.hands)
        if (hand.active && hand.person.refersTo(person)) return true;
    return false;
}

// Wipes the slot first so nothing of an earlier hold survives. The target and the previous target
// both start at the palm, so a new hold begins with no difference between them.
void startHold(RobotHand& hand, BodyId body, Person* person, int part, const glm::vec3& grabPoint,
               const glm::vec3& palm) {
    hand = RobotHand{};
    hand.active = true;
    hand.bodyId = body;
    hand.person = Ref<Person>(person);
    hand.part = part;
    // Kept in the body's own space; stepHands moves it into the world with the body's transform
    // each sub-step.
    hand.grabPoint = grabPoint;
    hand.target = palm;
    hand.previousTarget = palm;
}

}  // namespace

// Gives null for an empty slot and for a destroyed part alike, so callers need one test. The part
// number indexes the array unchecked and must be a valid one.
VoxelObject* robot::livePart(const Person& person, int part) {
    VoxelObject* object = person.parts[size_t(part)];
    return (object != nullptr && !object->destroyed) ? object : nullptr;
}

// The callback gets each part's world position and returns its velocity, so parts of one person
// can be given different speeds. Parts that are not dynamic are left alone.
void robot::setPartVelocities(World& w, Person& person, const std::function<glm::vec3(const glm::vec3&)>& velocity) {
    for (VoxelObject* part : person.parts) {
        if (part == nullptr || part->destroyed || !w.physics.isDynamic(part->body)) continue;
        w.physics.setLinearVelocity(part->body, velocity(glm::vec3(part->transform[3])));
    }
}

void robot::sayMove(World& w, const char* word, const glm::vec3& colour, float size) {
    if (w.options.announcerOn) w.showMessage(tr(word), colour, size);
}

// The palm offset is turned by the hand's rotation, so the point stays in the palm however the arm
// is posed. Hand 0 is the right; any other value gives the left.
glm::vec3 robot::gripPoint(const World& w, int hand) {
    const size_t part = hand == 0 ? size_t(RobotRightHand) : size_t(RobotLeftHand);
    return w.robot.partPositions[part] + w.robot.partRotations[part] * robot::kPalmOffset;
}

// ---------------------------------------------------------------------------
// Grabs
// ---------------------------------------------------------------------------
Person* robot::findGrabTarget(World& w) {
    const glm::vec3 p = w.playerPosition();
    const glm::vec3 v = w.viewDirection();
    // The small offsets keep a straight up or down look, where x and z are both zero, from
    // normalising a zero vector.
    const glm::vec2 flat = glm::normalize(glm::vec2(v.x + 0.0001f, v.z + 0.0001f));
    Person* best = nullptr;
    float bestScore = 1e9f;
    for (const auto& person : w.people.list) {
        if (!person || !person->hasAnyPart() || heldBy(w.robot, person.get())) continue;
        const VoxelObject* head = livePart(*person, PartHead);
        if (head == nullptr) continue;
        const glm::vec3 h = glm::vec3(head->transform[3]);
        const glm::vec2 to(h.x - p.x, h.z - p.z);
        const float u = glm::length(to);
        // Within 0.05 of the player the direction to the head means little and the division could
        // blow up, so it counts as straight ahead.
        const float facing = u > 0.05f ? glm::dot(to / u, flat) : 1.0f;
        float score = 0.0f;
        // grabScore both rejects and rates: head height is passed relative to 1.6 above the
        // player's position, and the lowest score wins.
        if (!robot::grabScore(u, h.y - (p.y + 1.6f), facing, score)) continue;
        if (score < bestScore) {
            bestScore = score;
            best = person.get();
        }
    }
    return best;
}

// Tries three things in order: what the view ray hits, then the best person findGrabTarget offers,
// then ripping up the ground if no other action is running.
void robot::grabNeck(World& w) {
    Person* victim = nullptr;
    RayHit hit;
    if (w.physics.rayCast(w.eyePosition(), w.viewDirection(), 6.0f, hit, BodyFilter{}, 6u)) {
        VoxelObject* object = voxelObjectOfHit(hit);
        const glm::vec3 p = w.playerPosition();
        // The ray reaches 6 but the hit must also lie within 3.4 measured flat. A hit 5 along a
        // ray pointing 60 degrees down is only 2.5 away flat and passes; the same 5 on a level ray
        // is refused.
        const float flat = glm::length(glm::vec2(hit.point.x - p.x, hit.point.z - p.z));
        if (object != nullptr && flat < 3.4f) {
            if (object->ownerPerson != nullptr) {
                Person* owner = object->ownerPerson;
                // Hitting any part picks its owner, but the hold goes on the head, so a person
                // without one is passed over here.
                if (listedPerson(w, owner) && owner->hasAnyPart() && livePart(*owner, PartHead) != nullptr) victim = owner;
            } else if (!object->destroyed && !object->isStatic && w.physics.isDynamic(object->body)) {
                World::Vehicle* vehicle = w.vehicleOfObject(object);
                // The tank the player is driving cannot be picked up by its own driver; such a hit
                // falls through to the search for a person.
                if (vehicle == nullptr || !w.drivenTank.refersTo(vehicle)) {
                    w.robot.heldObject = Ref<VoxelObject>(object);
                    // The object is already in hand, so the action is entered at 0.3 with its
                    // fired flag set. The miss further down starts the same action from zero with
                    // the flag clear.
                    w.robot.action = RobotAction::RipEarth;
                    w.robot.actionTime = 0.3f;
                    w.robot.actionFired = true;
                    w.playSound(Sfx::grab, hit.point, 0.9f, 0.08f);
                    w.playSound(Sfx::robot_servo, hit.point, 0.6f, 0.1f);
                    if (vehicle != nullptr) w.playSound(Sfx::car_alarm, hit.point, 0.5f, 0.05f);
                    return;
                }
            }
        }
    }
    if (victim == nullptr) victim = findGrabTarget(w);
    if (victim == nullptr) {
        if (w.robot.action == RobotAction::None) {
            w.robot.action = RobotAction::RipEarth;
            w.robot.actionTime = 0.0f;
            w.robot.actionFired = false;
        }
        return;
    }

    // The stun comes before the head is looked up and tested, so the test sees the body as the
    // stun leaves it. A head that is not dynamic even then ends the grab, with the stun already
    // given.
    victim->addStun(w, 4.0f);
    VoxelObject* head = livePart(*victim, PartHead);
    if (head == nullptr || !w.physics.isDynamic(head->body)) return;
    victim->dropWeapon(w);
    startHold(w.robot.hands[0], head->body, victim, PartHead, robot::kNeckGrabPoint, gripPoint(w, 0));
    w.robot.grabAge[0] = 0.0f;
    // A new neck starts its own count; otherwise a second victim would inherit the time of the
    // first.
    w.robot.chokeTime = 0.0f;

    const glm::vec3 at = w.physics.bodyPosition(head->body);
    victim->stopVoice(w, 0.15f);
    // The cry is the fallback for when no line is spoken, so the two do not overlap.
    if (!w.speak(*victim, "beg", 5)) w.playPersonCry(victim, 0, at, 5, victim->isZombie);
    w.playSound(Sfx::grab, at, 1.0f, 0.08f);
    w.playSound(Sfx::robot_servo, at, 0.5f, 0.15f);
    w.playSound(Sfx::bone_crack, at, 0.35f, 0.15f);
    // Taking the larger value keeps a stronger shake already under way from being cut down.
    w.view.cameraShake = std::max(w.view.cameraShake, 0.12f);
}

// Puts the left hand on another part of the person the right hand already holds. Both slots then
// name the same person, which is the condition for the pull in stepHands.
void robot::grabLimb(World& w, bool arm) {
    RobotHand& right = w.robot.hands[0];
    RobotHand& left = w.robot.hands[1];
    Person* person = right.person.get();
    if (!right.active || person == nullptr || !listedPerson(w, person) || left.active) return;

    static constexpr int kFoot[7] = {10, 13, 9, 12, 8, 11, 0};
    // Repeats three parts to fill seven places, so both tables fit one loop. A repeat changes
    // nothing, because an equal score does not replace the best.
    static constexpr int kArm[7] = {5, 7, 4, 6, 5, 7, 4};
    const int* candidates = arm ? kArm : kFoot;
    const glm::vec3 g = gripPoint(w, 1);
    int chosen = -1;
    float best = 1e9f;
    for (int i = 0; i < 7; ++i) {
        const int part = candidates[i];
        // A part whose joint is gone no longer pulls on the person, so it is skipped; the pelvis
        // is exempt from that test.
        if (part != PartPelvis && !person->partJointed[size_t(part)]) continue;
        const VoxelObject* object = livePart(*person, part);
        if (object == nullptr || !w.physics.isDynamic(object->body)) continue;
        // The bias is added to the distance, so lower is better. Part 10 at 1.0 scores 1.0 and
        // beats part 9 at 0.8, which scores 1.1; the pelvis wins only when it is much nearer.
        float bias = 0.0f;
        if (part == PartPelvis) bias = 0.8f;
        else if (part == 8 || part == 9 || part == 11 || part == 12) bias = 0.3f;
        const float score = glm::distance(w.physics.bodyPosition(object->body), g) + bias;
        if (score < best) {
            best = score;
            chosen = part;
        }
    }
    if (chosen < 0) return;

    const BodyId body = person->parts[size_t(chosen)]->body;
    // A limb is held at its body's origin, unlike the neck, which has its own grab point.
    startHold(left, body, person, chosen, glm::vec3(0.0f), g);
    w.robot.grabAge[1] = 0.0f;
    // Each pull starts from nothing. Clearing holdingHalves matters as well, since stepHands does
    // not pull while it is set.
    w.robot.tearProgress = 0.0f;
    w.robot.stretch = 0.0f;
    w.robot.tearCracked = false;
    w.robot.holdingHalves = false;
    const glm::vec3 at = w.physics.bodyPosition(body);
    w.playSound(Sfx::grab, at, 1.0f, 0.08f);
    w.playPersonCry(person, 0, at, 5, person->isZombie);
}

// Returns true only when the left hand was filled; on false heldControls tries a limb of the first
// person instead. A person under the view ray is preferred to one merely near the centre of view.
bool robot::grabSecondPerson(World& w) {
    if (!w.robot.hands[0].active || w.robot.hands[1].active) return false;
    const Person* first = w.robot.hands[0].person.get();
    const glm::vec3 eye = w.leanEyePosition();
    const glm::vec3 v = w.viewDirection();
    const glm::vec3 p = w.playerPosition();

    Person* candidate = nullptr;
    RayHit hit;
    // Starts half a unit ahead of the eye and reaches far beyond the arm; the 2.9 limit on the
    // head further down decides whether the person is in reach.
    if (w.physics.rayCast(eye + 0.5f * v, v, 12.0f, hit, BodyFilter{}, 6u)) {
        const VoxelObject* object = voxelObjectOfHit(hit);
        Person* owner = object != nullptr ? object->ownerPerson : nullptr;
        if (owner != nullptr && owner != first && listedPerson(w, owner) && owner->hasAnyPart()) candidate = owner;
    }
    if (candidate == nullptr) {
        // Lower than any cosine, so the first person who qualifies is taken.
        float bestCos = -2.0f;
        for (const auto& person : w.people.list) {
            if (!person || person.get() == first || !person->hasAnyPart()) continue;
            const VoxelObject* head = livePart(*person, PartHead);
            if (head == nullptr) continue;
            const glm::vec3 h = w.physics.bodyPosition(head->body);
            if (glm::length(glm::vec2(h.x - p.x, h.z - p.z)) > 2.9f) continue;
            const glm::vec3 to = h - eye;
            const float length = glm::length(to);
            if (length < 1e-5f) continue;
            const float c = glm::dot(v, to / length);
            // A cosine of 0.94 is about 20 degrees off the view direction; of those inside it, the
            // one nearest the centre wins.
            if (c > 0.94f && c > bestCos) {
                bestCos = c;
                candidate = person.get();
            }
        }
    }
    if (candidate == nullptr) return false;

    // A person found by the ray was only checked for having some part left, so the head must be
    // tested here.
    VoxelObject* head = livePart(*candidate, PartHead);
    if (head == nullptr) return false;
    const glm::vec3 h = w.physics.bodyPosition(head->body);
    if (glm::length(glm::vec2(h.x - p.x, h.z - p.z)) > 2.9f) return false;
    candidate->addStun(w, 4.0f);
    if (!w.physics.isDynamic(head->body)) return false;
    candidate->dropWeapon(w);
    startHold(w.robot.hands[1], head->body, candidate, PartHead, robot::kNeckGrabPoint, gripPoint(w, 1));
    w.robot.grabAge[1] = 0.0f;

    candidate->stopVoice(w, 0.15f);
    if (!w.speak(*candidate, "beg", 5)) w.playPersonCry(candidate, 0, h, 5, candidate->isZombie);
    w.playSound(Sfx::grab, h, 1.0f, 0.08f);
    w.playSound(Sfx::robot_servo, h, 0.5f, 0.15f);
    return true;
}

// Empties the slot in every case, even when the body is gone. With a zero velocity the body keeps
// the motion it has; above a speed of 0.1 it is thrown.
void robot::releaseHand(World& w, int index, const glm::vec3& velocity) {
    if (index < 0 || index > 1) return;
    RobotHand& hand = w.robot.hands[size_t(index)];
    if (!hand.active) return;
    const float speed2 = glm::dot(velocity, velocity);
    const bool inWorld = w.physics.isValid(hand.bodyId);
    // Both sides are squared to spare a root. Only throws above this speed are watched by
    // updateThrownBodies.
    if (speed2 > robot::kThrowTracked * robot::kThrowTracked && inWorld)
        w.robot.thrownBodies.push_back({hand.bodyId, 0.0f, robot::kThrowDamage});
    if (speed2 > 0.01f && inWorld) {
        Person* person = hand.person.get();
        if (person != nullptr && listedPerson(w, person)) {
            const glm::vec3 held = w.physics.bodyPosition(hand.bodyId);
            for (VoxelObject* part : person->parts) {
                if (part == nullptr || part->destroyed || !w.physics.isDynamic(part->body)) continue;
                // Parts more than 1.6 from the held one keep their own motion, so a piece lying
                // elsewhere does not fly off with the throw.
                if (glm::distance(glm::vec3(part->transform[3]), held) > 1.6f) continue;
                // Blending in some of the old motion keeps the limbs loose: a throw at 20 on a
                // part already moving at 4 the same way gives 17 + 0.6 = 17.6.
                w.physics.setLinearVelocity(part->body, 0.85f * velocity + 0.15f * w.physics.linearVelocity(part->body));
            }
            person->addStun(w, 4.0f);
        } else if (w.physics.isDynamic(hand.bodyId)) {
            w.physics.setLinearVelocity(hand.bodyId, velocity);
        }
    }
    hand = RobotHand{};
    // These values serve both hands, so letting go with one while the other still holds leaves
    // them alone.
    if (!w.robot.hands[0].active && !w.robot.hands[1].active) {
        w.robot.holdingHalves = false;
        w.robot.tearCracked = false;
        w.robot.tearProgress = 0.0f;
        w.robot.stretch = 0.0f;
        w.robot.chokeTime = 0.0f;
        w.robot.swingSpeed = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// The sub-step
// ---------------------------------------------------------------------------
void World::updateRobotHands(float dt) {
    if (!robotMode) return;
    checkRagdollSlams(dt);
    robot::stepHands(*this, dt);
}

// The springs run before the choke, the swing and the pull because their loop drops holds whose
// body is gone and records where each held point is, which the pull needs.
void robot::stepHands(World& w, float dt) {
    updateFlail(w, dt);
    updateThrownBodies(w, dt);

    // Holding springs.
    glm::vec3 heldPoint[2] = {glm::vec3(0.0f), glm::vec3(0.0f)};
    for (size_t i = 0; i < 2; ++i) {
        RobotHand& hand = w.robot.hands[i];
        if (!hand.active) continue;
        if (!w.physics.isValid(hand.bodyId)) {
            hand = RobotHand{};
            continue;
        }
        // The person can leave the world while the held body remains; the hand then goes on
        // holding it as a plain body.
        if (hand.person && !w.hasPerson(hand.person)) hand.person.reset();
        const glm::vec3 point = glm::vec3(w.physics.bodyTransform(hand.bodyId) * glm::vec4(hand.grabPoint, 1.0f));
        heldPoint[i] = point;
        // Uses the velocity of the held point, not of the body's centre, and pushes at that point,
        // so the body also turns and hangs from the hand.
        const glm::vec3 force =
            robot::holdForce(hand.target, hand.targetVelocity, point, w.physics.pointVelocity(hand.bodyId, point));
        w.physics.addForceAt(hand.bodyId, force, point);
        // Renewed every sub-step, so a held person does not recover while in the hand.
        if (Person* person = hand.person.get()) person->addStun(w, 1.5f);
    }

    RobotHand& right = w.robot.hands[0];
    RobotHand& left = w.robot.hands[1];
    uint64_t& random = rng();

    // Choking: the right hand on a neck, the left hand free.
    Person* choked = right.active && right.part == PartHead && !left.active ? right.person.get() : nullptr;
    // The dead are left out, so the count stops with the victim and the death and its stat are not
    // repeated.
    if (choked != nullptr && !choked->dead) {
        w.robot.chokeTime += dt;
        const float k = robot::struggle(w.robot.chokeTime, w.robot.swingSpeed);
        static constexpr int kKicking[6] = {9, 12, 10, 13, 5, 7};
        for (int part : kKicking) {
            const VoxelObject* object = robot::livePart(*choked, part);
            if (object == nullptr || !randomChance(random, 0.3f)) continue;
            const glm::vec3 a = randomUnitVector(random);
            // The upward share makes the legs and arms kick up more than down: with k at 1 the
            // vertical part runs from -1.02 to 3.06.
            const glm::vec3 kick = 3.4f * k * (glm::vec3(0.0f, 0.3f, 0.0f) + glm::vec3(a.x, 0.6f * a.y, a.z));
            w.physics.setLinearVelocity(object->body, w.physics.linearVelocity(object->body) + kick);
        }
        // Scaled by dt, so it comes to about 0.8 sounds a second whatever the sub-step. Words are
        // possible only in the first five seconds; after that there are only cries.
        if (randomChance(random, 0.8f * dt)) {
            bool said = false;
            if (w.robot.chokeTime < 5.0f && randomChance(random, 0.55f))
                said = w.speak(*choked, rngFloat(random) < 0.5f ? "choke" : "beg", 4);
            if (!said) w.playPersonCry(choked, 4, w.physics.bodyPosition(right.bodyId), 4, choked->isZombie);
        }
        if (w.robot.chokeTime > robot::kChokeSeconds) {
            choked->die(w);
            w.addStat("robot_ahorcados", nullptr);
        }
    }

    // A fast swing tears limbs off the person in the right hand.
    if (Person* swung = right.active ? right.person.get() : nullptr;
        swung != nullptr && w.robot.swingSpeed > 12.0f && randomChance(random, 0.35f * dt)) {
        // The roll averages 0.35 a second above speed 12. By the charging in heldControls, that
        // speed takes about 6/16 + 6/7 = 1.23 seconds to reach.
        static constexpr int kLimbs[6] = {5, 7, 9, 12, 4, 6};
        const int part = kLimbs[rngMod(random, 6u)];
        // If the drawn limb is already off, nothing is torn this time and no other is drawn.
        if (swung->partJointed[size_t(part)]) {
            const VoxelObject* object = swung->parts[size_t(part)];
            tearOffPart(w, swung, part, object != nullptr ? w.physics.bodyPosition(object->body) : robot::gripPoint(w, 0));
        }
    }

    // Pulling one person apart with both hands.
    Person* pulled = right.person.get();
    if (right.active && left.active && pulled != nullptr && left.person.refersTo(pulled) && !w.robot.holdingHalves) {
        float trail = 0.0f;
        // Each hand has 0.22 of free play before its lag counts. Held points 0.30 and 0.50 behind
        // their targets give 0.08 + 0.28 = 0.36.
        for (size_t i = 0; i < 2; ++i)
            trail += std::max(glm::distance(heldPoint[i], w.robot.hands[i].target) - 0.22f, 0.0f);
        const float rate = robot::tearRate(w.robot.stretch, trail);
        // Easing off undoes the damage slowly: progress of 0.4 is gone after 0.8 seconds without
        // pull.
        if (rate > 0.0f) w.robot.tearProgress += dt * rate;
        else w.robot.tearProgress = std::max(w.robot.tearProgress - 0.5f * dt, 0.0f);

        const glm::vec3 m = 0.5f * (right.target + left.target);
        const std::optional<glm::vec3> tint = pulled->customBloodColor();
        // The flag makes the crack sound once per pull, even if progress sinks below 0.45 and
        // climbs again.
        if (w.robot.tearProgress > 0.45f && !w.robot.tearCracked) {
            w.robot.tearCracked = true;
            w.playSound(Sfx::bone_crack, m, 1.0f, 0.1f);
            w.playSound(Sfx::flesh_hit, m, 0.7f, 0.1f);
            w.spawnBlood(m, glm::vec3(0.0f, 1.0f, 0.0f), 25, 0.6f, 0.5f, 3.0f, tint);
            if (!pulled->dead) w.playPersonCry(pulled, 0, m, 5, pulled->isZombie);
        }
        FxRng& fx = fxRng();
        // Blood comes faster as the pull nears its end: about 3 bursts a second at progress 0.5,
        // nearly 6 just before the tear.
        if (w.robot.tearProgress > 0.2f && randomChance(fx, 6.0f * dt * w.robot.tearProgress))
            w.spawnBlood(m + 0.15f * randomUnitVector(fx), randomUnitVector(fx), 4, 0.5f, 0.5f, 2.0f, tint);
        if (w.robot.tearProgress >= 1.0f) robot::tearApart(w);
    }

    // The carried object rides over both palms.
    if (w.robot.heldObject) {
        VoxelObject* object = w.robot.heldObject.get();
        if (object->destroyed || !w.physics.isValid(object->body)) {
            w.robot.heldObject.reset();
        } else {
            const BodyId body = object->body;
            const bool dynamic = w.physics.isDynamic(body);
            const float mass = dynamic ? w.physics.mass(body) : 100.0f;
            // Raises the object by most of its half height so it rests on the palms rather than
            // around them. Ten voxels of 0.1 give 0.4 + 0.05 = 0.45.
            const float lift = 0.4f * float(object->model.ny) * object->model.voxelSize + 0.05f;
            const glm::vec3 q = 0.5f * (robot::gripPoint(w, 0) + robot::gripPoint(w, 1)) + glm::vec3(0.0f, lift, 0.0f);
            const glm::vec3 v = 0.5f * (right.targetVelocity + left.targetVelocity);
            w.physics.addForce(body, robot::carryForce(mass, q, v, w.physics.bodyPosition(body), w.physics.linearVelocity(body)));
            // Damps the spin so the load settles. The floor at zero keeps a dt above 0.125 from
            // reversing it.
            w.physics.setAngularVelocity(body, w.physics.angularVelocity(body) * std::max(1.0f - 8.0f * dt, 0.0f));
            // Keeps a load that is nearly still from falling asleep and ignoring the palms.
            w.physics.activate(body);
        }
    }
}
