// Armed people's side of the fire: the target a hostile picks, one trigger pull
// of an NPC's weapon through the same bullet as the player's, and two small
// services of people on their feet (the crowd push and their step sounds).
// When to shoot is the behaviour's business; this is what a shot is.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "player/combat/ShotRules.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// Chooses the point an armed person should aim at and carries out a shot once it is ordered.
// findNpcTarget only reports a point, while fireNpcWeapon takes muzzle and direction as given, so
// the caller joins the two and may add its own aiming error. Step sounds draw on a budget shared
// through shots.stepSoundBudget, and the crowd push is returned to the caller without moving
// anyone.
constexpr int kRpg = 23;

}  // namespace

// The nearest visible target wins, because each accepted one shrinks range to its own distance:
// with the player at 30 m, a squad member at 20 m replaces him and one at 35 m is passed over. A
// rocket shot at the player's vehicle comes before all of this and ends the search.
bool World::findNpcTarget(const Person& shooter, const glm::vec3& P, glm::vec3& target) const {
    if (shooter.weaponId == kRpg && hasRocketShotAtPlayerVehicle(shooter, P, target)) return true;
    float range = shooter.weaponId == kRpg ? 70.0f : 45.0f;
    bool found = false;
    if (!playerDeadOrGodMode()) {
        const glm::vec3 E = eyePosition();
        const float d = glm::length(E - P);
        if (d < range && shooter.hasLineOfSight(*this, P, E)) {
            target = E;
            range = d;
            found = true;
        }
    }
    for (const auto& person : people.list) {
        if (!person || !person->isSquad || !person->isAlive() || !person->hasAnyPart()) continue;
        const VoxelObject* head = person->parts[PartHead];
        // Someone without a head part is aimed at by body position instead.
        const glm::vec3 point = head != nullptr ? physics.bodyPosition(head->body) : person->bodyPosition(*this);
        const float d = glm::length(point - P);
        if (d < range && shooter.hasLineOfSight(*this, P, point)) {
            target = point;
            range = d;
            found = true;
        }
    }
    if (attackingAnimalTarget(shooter, P, range, target)) found = true;
    return found;
}

void World::fireNpcWeapon(Person& shooter, const glm::vec3& M, const glm::vec3& D, int weaponId, bool squadShot) {
    const WeaponStats* found = findWeaponRow(weaponId);
    if (found == nullptr) return;
    const WeaponStats& row = *found;
    // The shot starts close to the shooter, so their own parts, weapon and shield must be left out
    // or the bullet could stop in them.
    IgnoreBodiesFilter ignore;
    for (const VoxelObject* part : shooter.parts)
        if (part != nullptr) ignore.ignore(part->body);
    if (shooter.weaponBody != nullptr) ignore.ignore(shooter.weaponBody->body);
    if (shooter.shieldBody != nullptr) ignore.ignore(shooter.shieldBody->body);

    uint64_t& state = rng();
    // One budget serves all pellets of the trigger pull, since each trace gets a pointer to the
    // same counter.
    int goreBudget = row.max_meat;
    const float damage = npcShotDamage(weaponId, squadShot);
    for (int i = 0; i < row.pellets; ++i) {
        // The first pellet flies exactly along D. The others are bent by a random vector of length
        // spread: 0.05 turns a pellet by at most about 2.9 degrees.
        const glm::vec3 direction = i == 0 ? D : glm::normalize(D + randomUnitVector(state) * row.spread);
        traceShot(M, direction, M, row, &goreBudget, &ignore, damage, 200.0f);
    }
    if (audio) audio->play(Sfx(row.sound), M, 0.9f, 0.08f, 1.0f);
    if (glm::length(playerPosition() - M) < 25.0f) {
        // A sideways direction, level but for the tiny offsets. These keep the vector from being
        // zero when D is vertical, where normalizing would fail.
        const glm::vec3 side = glm::normalize(glm::vec3(-D.z + 0.0001f, 0.0001f, D.x + 0.0001f));
        // Drawn in statements of their own so the generator is used in a fixed order; C++ leaves
        // the order of evaluating call arguments open.
        const float roll = rngFloat(state);
        const float lift = rngFloat(state);
        ejectShellCasing(M - D * 0.35f, side * (1.5f + roll) + glm::vec3(0.0f, 1.0f + lift, 0.0f), row.pellets > 1);
    }
    particles.spawnMuzzleFlash(M, D, 0.03f);
    addLight(M, glm::vec3(7.0f, 4.55f, 2.1f), 7.0f, 0.06f);
}

void World::playImpactSound(const glm::vec3& point, float strength) {
    if (!scenario.environment.footsteps || shots.stepSoundBudget <= 0 || scenario.menuScene) return;
    if (glm::length(point - eyePosition()) > 16.0f) return;
    // Charged only after the distance test, so steps too far off to be heard do not use up the
    // budget. Volume grows with strength from 0.15 and reaches its cap of 0.4 at about 3.1.
    shots.stepSoundBudget -= 1;
    if (audio) audio->play(footstepSound(point), point, std::clamp(0.15f + 0.08f * strength, 0.15f, 0.4f), 0.15f, 1.0f);
}

// Adds up a push away from each standing neighbour, falling linearly from nearly 1 in contact to 0
// at 0.8 m, so 0.4 m gives 0.5. The player pushes from 1 m. The sum is not normalized and can
// exceed 1 in a crowd. Nearly coincident positions are skipped, as they have no direction and
// would divide by zero.
glm::vec2 World::separationSteer(const Person& self, const glm::vec3& position) const {
    glm::vec2 push(0.0f);
    const glm::vec2 at(position.x, position.z);
    for (const auto& person : people.list) {
        if (!person || person.get() == &self || !person->isAlive() || person->posture == PostureDown) continue;
        const glm::vec2 offset = at - glm::vec2(person->position.x, person->position.z);
        const float d = glm::length(offset);
        if (d > 0.001f && d < 0.8f) push += offset / d * ((0.8f - d) / 0.8f);
    }
    const glm::vec3 p = playerPosition();
    const glm::vec2 offset = at - glm::vec2(p.x, p.z);
    const float d = glm::length(offset);
    if (d > 0.001f && d < 1.0f) push += offset / d * (1.0f - d);
    return push;
}
