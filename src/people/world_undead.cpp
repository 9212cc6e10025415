// The undead of the World: at most 30 corpses are kept (the oldest deaths go
// first), the dead of the zombie maps rise again unless shot in the head, and
// spitters throw acid at the player.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "people/Undead.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// A corpse the limit counts: dead, with a part left, not lying in a cargo box
// and not already removed.
bool countsAsCorpse(const Person& person) {
    return !person.removed && person.dead && person.hasAnyPart() && !person.inCargo;
}

}  // namespace

int corpseRiseDelay(int collisionGroup) {
    const int k = collisionGroup % 7;
    return k < 0 ? k + 7 : k;
}

float acidFlightTime(float distance) { return std::clamp(distance / 13.0f, 0.35f, 1.3f); }

glm::vec3 acidLaunchVelocity(const glm::vec3& d, const glm::vec3& scatter) {
    const float t = acidFlightTime(glm::length(d));
    return glm::vec3(d.x / t, d.y / t + 4.9f * t, d.z / t) + 0.6f * scatter;
}

void World::limitCorpses() {
    int count = 0;
    for (const PersonPtr& person : people.list)
        if (person && countsAsCorpse(*person)) ++count;
    while (count > kCorpseLimit) {
        Person* oldest = nullptr;
        for (const PersonPtr& person : people.list) {
            if (!person || !countsAsCorpse(*person)) continue;
            if (oldest == nullptr || person->deathTime < oldest->deathTime) oldest = person.get();
        }
        if (oldest == nullptr) break;
        // The turrets forget it here; the shield, the grab and every Ref hold
        // let go through the two-phase removal.
        forgetTurretTarget(oldest);
        removePerson(*oldest);
        --count;
    }
}

bool World::mayRise(const Person& person) const {
    if (person.removed || !person.dead || person.reanimated || person.frozen || person.brainKill) return false;
    if (person.isSquad || (person.isZombie && person.zombieType == 2) || !person.hasAnyPart()) return false;
    if (person.deathTime < 0.0f) return false;
    if (!person.isPartConnected(PartHead) || !person.isPartConnected(PartChest) || !person.isPartConnected(PartAbdomen))
        return false;
    return time.clock - person.deathTime >= 6.0f + float(corpseRiseDelay(person.collisionGroup));
}

void World::updateZombieRise(float) {
    const int kind = scenario.mapKind;
    if ((kind != 6 && kind != 11 && kind != 12) || scenario.menuScene) return;
    const size_t count = people.list.size();
    for (size_t i = 0; i < count; ++i) {
        Person* person = people.list[i].get();
        if (person == nullptr || !mayRise(*person)) continue;
        person->reanimate(*this);
        person->modeEnemy = gameModeRunning() && isZombieMode();
        ++undead.risenDead;
        if (audio) audio->play(Sfx::zombie_growl, person->bodyPosition(*this), 0.9f, 0.1f, 1.0f);
        if (!undead.riseNoteShown) {
            undead.riseNoteShown = true;
            showMessage("LOS MUERTOS SE LEVANTAN: APUNTA A LA CABEZA", glm::vec3(0.7f, 0.95f, 0.5f), 1.0f);
        }
    }
}

// The glob flies with the projectiles (world/world_projectiles.cpp): it splashes
// on the player's face or leaves a pool where it lands.
void World::spitAcid(const glm::vec3& from, const glm::vec3& target) {
    const glm::vec3 d = target - from;
    const glm::vec3 u = glm::normalize(glm::vec3(d.x + 0.0001f, 0.0f, d.z));
    Projectile glob;
    glob.kind = ProjectileKind::AcidSpit;
    glob.position = from + glm::vec3(0.4f * u.x, -0.05f, 0.4f * u.z);
    glob.velocity = acidLaunchVelocity(d, randomUnitVector(rng()));
    glob.life = 3.0f;
    weaponSide.projectiles.push_back(glob);
    if (audio) audio->play(Sfx::acid_spit, from, 0.9f, 0.1f, 1.0f);
}

Person* World::findJuggernaut() {
    for (const PersonPtr& person : people.list)
        if (person && !person->removed && !person->dead && person->isJuggernaut) return person.get();
    return nullptr;
}
