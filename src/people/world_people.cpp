// The World's people: their step in every fixed sub-step, their removal in two
// phases (bodies freed and the record marked at once, the record deleted by the
// end-of-frame sweep), and the queries the shell, the scripts and the other
// features ask about them.
//
// Removal: `removePerson` frees every body and joint, lets go of the weapon and
// the shield and marks the record; the person is skipped from then on and
// `hasPerson` no longer finds it (nor the private `listsPerson`). `purgeRemovedPeople` deletes marked records at
// the end of the frame, keeping the order of the others; every `Ref<Person>`
// to a deleted record reads null, so a person built later at the same address
// is never taken for the old one.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

// ---------------------------------------------------------------------------
// The sub-step
// ---------------------------------------------------------------------------
// Distant battle fighters are stepped one sub-step in three with three times
// the step (see personStepFactor). The list may grow during the step (a
// screamer's call spawns): the newcomers wait for the next sub-step.
void World::stepPeople(float dt, const glm::vec3& eye) {
    const size_t count = people.list.size();
    for (size_t i = 0; i < count; ++i) {
        Person* person = people.list[i].get();
        if (person == nullptr || person->removed || !person->hasAnyPart()) continue;
        const bool far = isFarFighter(person->battleSide, person->isAlive(), person->isStanding(), person->position, eye);
        const int factor = personStepFactor(time.peopleLodCounter, int(i), far);
        if (factor > 0) person->update(*this, dt * float(factor));
    }
}

// "Muertos flotantes": corpses dead for 1.5 s drift up toward 1.2 m/s.
void World::liftFloatingDead(float dt) {
    for (const PersonPtr& person : people.list) {
        if (!person || person->removed || !person->dead || !person->hasAnyPart() || person->deathTime < 0.0f) continue;
        if (time.clock - person->deathTime < 1.5f) continue;
        for (VoxelObject* part : person->parts) {
            if (part == nullptr || part->destroyed || !physics.isDynamic(part->body)) continue;
            physics.setLinearVelocity(part->body,
                                      floatingDeadVelocity(physics.linearVelocity(part->body), dt, options.gravityScale));
        }
    }
}

void World::killPendingPerson(Person& person) {
    if (!person.removed && person.isAlive()) person.die(*this);
}

void World::playSound(Sfx id, const glm::vec3& point, float volume, float jitter) {
    if (audio) audio->play(id, point, volume, jitter, 1.0f);
}

// ---------------------------------------------------------------------------
// Removal
// ---------------------------------------------------------------------------
void World::removePerson(Person& person) {
    if (person.removed) return;
    forgetTurretTarget(&person);
    if (player.humanShield.refersTo(&person)) player.humanShield.reset();
    if (weapons.grab.person.refersTo(&person)) weapons.grab = GrabState{};
    person.removeBodies(*this);
    person.removed = true;
}

void World::removePerson(int index) {
    if (index < 0 || size_t(index) >= people.list.size() || !people.list[size_t(index)]) return;
    removePerson(*people.list[size_t(index)]);
}

void World::purgeRemovedPeople() {
    std::erase_if(people.list, [](const PersonPtr& person) { return !person || person->removed; });
}

void World::removeAllPeople() {
    for (const PersonPtr& person : people.list)
        if (person) removePerson(*person);
    purgeRemovedPeople();
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------
bool World::listsPerson(const Person* person) const {
    if (person == nullptr) return false;
    for (const PersonPtr& p : people.list)
        if (p.get() == person) return !p->removed;
    return false;
}

Person* World::personFromEnd(int n) {
    if (n < 0) return nullptr;
    for (auto it = people.list.rbegin(); it != people.list.rend(); ++it) {
        if (!*it || (*it)->removed) continue;
        if (n-- == 0) return it->get();
    }
    return nullptr;
}

void World::sendNewestPersonTo(float x, float z) {
    if (Person* person = personFromEnd(0)) person->walkTo(x, z);
}

glm::vec3 World::bodyPartPosition(const Person* person, int part) const {
    if (!listsPerson(person) || part < 0 || part >= kPersonParts) return glm::vec3(0.0f);
    const VoxelObject* object = person->parts[size_t(part)];
    return object != nullptr ? physics.bodyPosition(object->body) : glm::vec3(0.0f);
}

bool World::personPartPosition(int n, int part, glm::vec3& out) const {
    if (part < 0 || part >= kPersonParts) return false;
    for (const PersonPtr& person : people.list) {
        if (!person || person->removed || person->dead) continue;
        const VoxelObject* object = person->parts[size_t(part)];
        if (object == nullptr || object->destroyed) continue;
        if (n-- == 0) {
            out = physics.bodyPosition(object->body);
            return true;
        }
    }
    return false;
}

bool World::livingPersonPosition(int n, glm::vec3& out) const {
    for (const PersonPtr& person : people.list) {
        if (!person || person->removed || person->dead) continue;
        if (n-- == 0) {
            out = person->position;
            return true;
        }
    }
    return false;
}

bool World::isPersonAlive(const Person* person) const { return listsPerson(person) && person->isAlive(); }
glm::vec3 World::personPosition(const Person* person) const {
    return listsPerson(person) ? person->position : glm::vec3(0.0f);
}
int World::personPoseState(const Person* person) const { return listsPerson(person) ? person->downPose : 0; }
float World::personTone(const Person* person) const { return listsPerson(person) ? person->downStrength : 0.0f; }

// Knocks a person down and throws every part of its body at one velocity.
void World::pushPerson(Person* person, const glm::vec3& velocity) {
    if (!listsPerson(person)) return;
    person->addStun(*this, 3.0f);
    for (VoxelObject* part : person->parts)
        if (part != nullptr && !part->destroyed) physics.setLinearVelocity(part->body, velocity);
}

// Parts below the pelvis's own that no longer hang on their joints.
int World::personLostParts(const Person* person) const {
    if (!listsPerson(person)) return 0;
    int lost = 0;
    for (int part = 1; part < kPersonParts; ++part)
        if (person->parts[size_t(part)] == nullptr || !person->partJointed[size_t(part)]) ++lost;
    return lost;
}

float World::personBloodLitres(const Person* person) const { return listsPerson(person) ? person->blood : 0.0f; }

// Every person that still has a part body, for the blood-and-water step and the
// flies; `index` is its place in the list this frame.
void World::peopleBodies(std::vector<PersonBodyState>& out) const {
    out.clear();
    for (size_t i = 0; i < people.list.size(); ++i) {
        const Person* person = people.list[i].get();
        if (person == nullptr || person->removed || !person->hasAnyPart()) continue;
        PersonBodyState state;
        state.index = int(i);
        // The body itself, not the walking root at the feet: a man standing in
        // water deeper than 0.6 m must count as wading, and flies gather on a corpse.
        state.body = person->bodyPosition(*this);
        state.bloodLevel = person->bloodFraction;
        state.dead = person->dead;
        state.deathTime = person->dead ? person->deathTime : -1.0f;
        // The golden-ratio step spreads the collision groups over the circle.
        state.flyPhase = 6.2831853f * float(std::fmod(double(person->collisionGroup) * 0.6180339887, 1.0));
        state.inWater = person->inWater;
        state.lastRipple = person->lastRipple;
        out.push_back(state);
    }
}

void World::setPersonWading(int index, bool inWater, const glm::vec2& lastRipple) {
    if (index < 0 || size_t(index) >= people.list.size() || !people.list[size_t(index)]) return;
    Person& person = *people.list[size_t(index)];
    person.inWater = inWater;
    person.lastRipple = lastRipple;
}

// That body part of the living person nearest to the eye, its part still
// connected: the placement query's answer (world/world_placement.cpp).
bool World::nearestLivingPartPosition(int part, glm::vec3& position) const { return nearestBodyPart(part, position); }

void World::killPerson(Person* person) {
    if (listsPerson(person) && !person->dead) person->die(*this);
}
float World::personSpeed(const Person* person) const { return listsPerson(person) ? person->speed : 0.0f; }
bool World::personStanding(const Person* person) const { return listsPerson(person) && person->isStanding(); }

int World::livingPeopleCount() const {
    int count = 0;
    for (const PersonPtr& person : people.list)
        if (person && !person->removed && person->isAlive() && person->hasAnyPart()) ++count;
    return count;
}

// A body part of a living person (the bullet camera only follows shots at the living).
bool World::isLivingPersonPart(BodyId id) const {
    const BodyTag* tag = tagOfKind(physics.userData(id), BodyKind::VoxelObject);
    if (tag == nullptr) return false;
    const VoxelObject* object = static_cast<const VoxelObject*>(tag->owner);
    const Person* owner = object != nullptr ? object->ownerPerson : nullptr;
    if (owner == nullptr || owner->removed || !owner->isAlive()) return false;
    const int part = object->bodyPart;
    return part >= 0 && part < kPersonParts && owner->parts[size_t(part)] == object;
}
