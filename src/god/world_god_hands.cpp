// God mode's two grab hands: springs that pull a point of a body toward a
// target in front of the god camera, stretch a person held twice (or held and
// roped) until the part cracks and tears, and throw what they let go of.
#include <algorithm>
#include <cmath>

#include "animals/Quadruped.h"
#include "audio/Audio.h"
#include "people/Person.h"
#include "people/TearOff.h"
#include "world/BodyTag.h"
#include "world/World.h"

namespace {

constexpr uint32_t kMovingAndDebris = 6;

glm::vec3 heldPoint(const Physics& physics, BodyId body, const glm::vec3& local) {
    return glm::vec3(physics.bodyTransform(body) * glm::vec4(local, 1.0f));
}

}  // namespace

void World::godGrab(int handIndex, const glm::vec3& origin, const glm::vec3& dir) {
    if (handIndex < 0 || handIndex > 1) return;
    RayHit hit;
    if (!physics.rayCast(origin, dir, 250.0f, hit, BodyFilter{}, kMovingAndDebris)) return;
    const BodyTag* anyTag = tagOfKind(hit.userData, BodyKind::VoxelObject);
    if (hit.userData == 0) return;
    VoxelObject* object = anyTag != nullptr ? static_cast<VoxelObject*>(anyTag->owner) : nullptr;
    if (object != nullptr) {
        if (object->ownerPerson != nullptr) object->ownerPerson->addStun(*this, 3.0f);
        if (Quadruped* animal = findQuadrupedByPart(*object)) {
            // Startled, and knocked limp as a grabbed person is stunned: a standing
            // animal's parts follow its pose and could not be lifted.
            animal->startle(*this, hit.point, 2.5f);
            animal->knockDown(*this, 3.0f);
        }
        // A weapon in someone's hands is let go first: dropped, it moves freely.
        if (object->holder != nullptr && object->holder->weaponBody == object) object->holder->dropWeapon(*this);
    }
    if (!isDynamicBody(hit.bodyId)) return;

    GodHand& hand = god.hands[size_t(handIndex)];
    hand = GodHand{};
    hand.active = true;
    hand.body = hit.bodyId;
    hand.grabPoint = glm::vec3(glm::inverse(physics.bodyTransform(hit.bodyId)) * glm::vec4(hit.point, 1.0f));
    hand.target = hand.previousTarget = hit.point;
    hand.holdDistance = std::max(hit.distance, 1.5f);
    if (object != nullptr) {
        if (object->ownerPerson != nullptr) hand.person = Ref<Person>(object->ownerPerson);
        hand.part = object->bodyPart;
    }
    if (Person* person = hand.person.get()) {
        person->addStun(*this, 2.0f);
        playPersonCry(person, 0, hit.point, 3, person->isZombie);
    }
    playSound(Sfx::grab, hit.point, 0.7f, 0.08f);
}

void World::releaseGodHand(int handIndex, bool throwIt) {
    if (handIndex < 0 || handIndex > 1) return;
    GodHand& hand = god.hands[size_t(handIndex)];
    if (!hand.active) return;
    if (throwIt && physics.isValid(hand.body)) {
        const glm::vec3 v = hand.targetVelocity * 1.15f;
        Person* person = hand.person.get();
        if (person != nullptr && hasPerson(hand.person)) {
            // The whole person flies; the limbs keep some of their own swing.
            for (VoxelObject* part : person->parts) {
                if (part == nullptr || part->destroyed || !isDynamicBody(part->body)) continue;
                physics.setLinearVelocity(part->body, 0.7f * v + 0.3f * physics.linearVelocity(part->body));
            }
        } else if (isDynamicBody(hand.body)) {
            physics.setLinearVelocity(hand.body, v);
        }
        if (glm::length(v) > 8.0f && audio) audio->play(Sfx::blunt_swing, std::nullopt, 0.7f, 0.1f, 1.0f);
    }
    hand = GodHand{};
}

void World::stepGodHand(int handIndex, float dt) {
    GodHand& hand = god.hands[size_t(handIndex)];
    if (!hand.active) return;
    if (!physics.isValid(hand.body)) {
        hand = GodHand{};
        return;
    }
    if (hand.person && !hasPerson(hand.person)) hand.person.reset();
    Person* person = hand.person.get();

    const glm::vec3 A = heldPoint(physics, hand.body, hand.grabPoint);
    const glm::vec3 V = physics.pointVelocity(hand.body, A);
    const bool dynamic = isDynamicBody(hand.body);
    const float k = person != nullptr ? 30.0f : (dynamic ? physics.mass(hand.body) : 1.0f);
    const glm::vec3 spring = (hand.target - A) * 140.0f * k;
    // The damping may slow the point but never turn it round within one sub-step:
    // on a light part the full term would overshoot and ring.
    glm::vec3 damping = V * 16.0f * k;
    if (dynamic && dt > 0.0f) {
        const float m = person != nullptr ? std::max(physics.mass(hand.body), 0.01f) : std::max(k, 0.01f);
        const float speed = glm::length(V);
        const float most = speed * m / dt;
        const float len = glm::length(damping);
        if (len > most && len > 0.0f) damping *= most / len;
    }
    glm::vec3 force = spring - damping;
    const float cap = person != nullptr ? 14000.0f : k * 4000.0f + 80.0f;
    const float length = glm::length(force);
    if (length > cap) force *= cap / length;
    physics.addForceAt(hand.body, force, A);
    if (person == nullptr) {
        // A held animal stays down as a held person stays stunned.
        const BodyTag* tag = tagOfKind(physics.userData(hand.body), BodyKind::VoxelObject);
        const auto* object = tag != nullptr ? static_cast<const VoxelObject*>(tag->owner) : nullptr;
        if (object != nullptr)
            if (Quadruped* animal = findQuadrupedByPart(*object)) animal->knockDown(*this, 1.5f);
        return;
    }

    person->addStun(*this, 1.5f);
    const GodHand& other = god.hands[size_t(1 - handIndex)];
    const bool stretched =
        findRopeTieOn(person) || (other.active && other.person.refersTo(person));
    const float d = glm::length(A - hand.target);
    if (stretched && d > 0.3f)
        hand.strain += (d - 0.3f) * dt * 4.5f;
    else
        hand.strain = std::max(hand.strain - 1.2f * dt, 0.0f);

    if (hand.strain > 0.45f && !hand.cracked) {
        hand.cracked = true;
        playSound(Sfx::bone_crack, A, 0.9f, 0.08f);
        particles.spawnBlood(A, glm::vec3(0.0f, 1.0f, 0.0f), 12, 0.5f, 0.5f, 2.0f, person->customBloodColor());
        if (!person->dead) playPersonCry(person, 0, A, 5, person->isZombie);
    }
    if (hand.strain >= 1.0f) {
        if (hasPerson(hand.person)) tearOffPart(*this, person, hand.part, A);
        hand.strain = 0.0f;
        hand.cracked = false;
    }
}

// How far apart the two held points are; 0 unless both hands hold something.
// The strain that tears a limb is each hand's own (`GodHand::strain`).
float World::godStretchTension() const {
    const GodHand& a = god.hands[0];
    const GodHand& b = god.hands[1];
    if (!a.active || !b.active || !physics.isValid(a.body) || !physics.isValid(b.body)) return 0.0f;
    return glm::distance(heldPoint(physics, a.body, a.grabPoint), heldPoint(physics, b.body, b.grabPoint));
}

int World::godHandsInUse() const {
    return int(god.hands[0].active) + int(god.hands[1].active);
}
