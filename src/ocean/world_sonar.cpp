// The submarine's sonar (ocean/Sonar.h): the contacts it can hear and the
// beam's sweep that paints them as blips.
#include "ocean/Sonar.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "aircraft/Boats.h"
#include "audio/Audio.h"
#include "ocean/Leviathan.h"
#include "ocean/SeaLife.h"
#include "ocean/Submarines.h"
#include "player/PlayerRules.h"
#include "world/World.h"

namespace {

// The body's position, when the object still has one.
bool hullPosition(const World& world, const VoxelObject* object, glm::vec3& at) {
    // On false `at` keeps its old value, so callers must test the result before they use it.
    if (object == nullptr || object->destroyed || !world.physics.isValid(object->body)) return false;
    at = glm::vec3(world.physics.bodyTransform(object->body)[3]);
    return true;
}

}  // namespace

void sonarContacts(const World& world, const glm::vec3& position, float range, std::vector<SonarContact>& out) {
    out.clear();
    const auto add = [&](const glm::vec3& at, float size, int32_t kind) {
        const float d = glm::distance(at, position);
        // The submarine that listens is itself in the list this function walks, and the 3.5 floor
        // drops it, as it sits at distance 0.
        if (d > 3.5f && d < range) out.push_back({at, size, kind});
    };
    glm::vec3 at;
    for (const std::unique_ptr<Boat>& boat : boatState(world).list) {
        const VoxelObject* object = boat->object.get();
        if (hullPosition(world, object, at)) add(at, float(object->model.nz) * object->model.voxelSize, kSonarVessel);
    }
    for (const std::unique_ptr<Submarine>& sub : submarineState(world).list)
        if (hullPosition(world, sub->hullObject.get(), at)) add(at, 5.0f, kSonarVessel);
    for (const FishSchool& school : seaLifeState(world).schools)
        if (school.fleeTime <= 0.0f)
            add(school.position, 2.0f * fishSpecies[size_t(school.species)].spread, kSonarFish);
    const Leviathan& monster = leviathanState(world);
    const bool hidden = monster.state == LeviathanState::Stalk && monster.sonarTime <= 0.0f;
    // The longer spine test guards index 24, the last of the three points that stand for the body.
    // A stalking monster is left out until its sonarTime is above zero.
    if (monster.active && monster.spine.size() > 24 && !hidden)
        for (const size_t k : {size_t(0), size_t(12), size_t(24)}) add(monster.spine[k], 25.0f, kSonarLeviathan);
}

void sweepSonar(World& world, Submarine& sub, const glm::vec3& position, const glm::vec3& forward, float dt,
                bool manned, bool boarded, std::vector<SonarContact>& scratch) {
    const float fade = 1.1f * sub.systems.spec.sonarPeriod;
    for (size_t i = 0; i < sub.blips.size();) {
        sub.blips[i].age += dt;
        if (sub.blips[i].age > fade) {
            // The last blip takes the freed slot and `i` stays put, so that blip is aged and
            // tested next. The order of the blips is not kept.
            sub.blips[i] = sub.blips.back();
            sub.blips.pop_back();
        } else {
            ++i;
        }
    }
    if (!manned || sub.systems.battery <= 0.0f || sub.systems.wrecked) return;

    const float delta = wrapAngle(sub.systems.sonarPhase - sub.lastSonarPhase);
    sonarContacts(world, position, sub.systems.spec.sonarRange, scratch);
    // Flattened to the horizontal plane; the small term keeps normalize from dividing by zero when
    // the bow points straight up or down.
    const glm::vec3 h = glm::normalize(glm::vec3(forward.x, 0.0f, forward.z + 0.00001f));
    const glm::vec3 l(h.z, 0.0f, -h.x);
    for (const SonarContact& c : scratch) {
        const glm::vec3 d = c.position - position;
        const float ahead = glm::dot(d, h), side = glm::dot(d, l);
        const float bearing = std::atan2(-side, ahead);
        // How far the beam has passed the contact. With the phase going from 1.00 to 1.05, delta
        // is 0.05: a bearing of 1.02 gives 0.03 and is painted, while one of 1.00 gives 0.05 and
        // is not.
        const float e = wrapAngle(sub.systems.sonarPhase - bearing);
        // Half open: a contact on the line between two sub-steps is painted by one of them only.
        if (e >= 0.0f && e < delta)
            sub.blips.push_back({bearing, std::sqrt(ahead * ahead + side * side), d.y, c.size, 0.0f, c.kind});
    }
    sub.lastSonarPhase = sub.systems.sonarPhase;

    bool monsterShows = false;
    for (const SonarBlip& blip : sub.blips) monsterShows = monsterShows || blip.kind == kSonarLeviathan;
    if (monsterShows) {
        // Tested before dt is added, so the alarm sounds once per sighting. A sighting lasts until
        // the last leviathan blip has faded, not just while the beam is on the monster.
        if (sub.leviathanOnSonar <= 0.0f && boarded) world.playSound(Sfx::sub_alarm, position, 0.5f, 0.0f);
        sub.leviathanOnSonar += dt;
        sub.contactLostTimer = 0.0f;
    } else if (sub.leviathanOnSonar > 0.0f) {
        sub.leviathanOnSonar = 0.0f;
        sub.contactLostTimer = 4.5f;
    }
}
