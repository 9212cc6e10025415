// Tearing a part off a person: the one way hands, ropes, saws, slams and the
// robot pull a limb, the head or the upper body away.
#include "audio/Audio.h"
#include "people/Person.h"
#include "people/TearOff.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

bool listedPerson(const World& w, const Person* person) {
    if (person == nullptr) return false;
    for (const PersonPtr& p : w.people.list)
        if (p.get() == person) return !p->removed;
    return false;
}

void tearOffPart(World& w, Person* person, int part, const glm::vec3& point) {
    if (!listedPerson(w, person)) return;
    // The pelvis hangs on nothing: the trunk comes apart at the waist instead.
    if (part < 0 || part >= kPersonParts || skeletonPart(part).parent < 0) part = PartAbdomen;
    if (!person->partJointed[size_t(part)]) return;

    person->dismember(w, part);
    w.god.tornLimbCount += 1;

    const std::optional<glm::vec3> tint = person->customBloodColor();
    w.spawnBlood(point, glm::vec3(0.0f, 1.0f, 0.0f), 70, 1.0f, 2.0f, 7.0f, tint);
    const float ground = w.terrain.groundBelow(point + glm::vec3(0.0f, 0.2f, 0.0f));
    if (point.y - ground < 3.0f)
        w.particles.addSplat(glm::vec3(point.x, ground + 0.004f, point.z), glm::vec3(0.0f, 1.0f, 0.0f),
                 0.4f + 0.3f * rngFloat(rng()), tint);
    w.playSound(Sfx::gore_splat, point, 1.0f, 0.08f);
    w.playSound(Sfx::bone_crack, point, 1.0f, 0.08f);
    if (!person->dead) w.playPersonCry(person, 0, point, 5, person->isZombie);
}
