// Three special hits. The harpoon wounds and hooks a person's part, hooks a
// light loose object, or anchors in anything heavy or fixed, and sets up the
// line the harpoon update reels. A flying saw blade cuts through flesh and
// destructible objects up to three times, glances off a hard surface once and
// otherwise sticks for 25 s (at most 30 stuck blades). A blow on a placed
// barricade splinters it; at 0 health it breaks.
#include <algorithm>
#include <cmath>
#include <optional>

#include "destruction/ObjectDamage.h"
#include "player/combat/CombatHelpers.h"
#include "voxel/Random.h"
#include "weapons/WeaponTable.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

constexpr int kKatana = 6, kBat = 8, kHarpoon = 14;
constexpr float kHeavy = 250.0f;        // kg: a harpoon anchors in anything heavier
constexpr int kBladeCuts = 3;
constexpr size_t kStuckBlades = 30;
constexpr float kStuckBladeLife = 25.0f;  // s
const glm::vec3 kSpark{1.0f, 0.8f, 0.4f};
const glm::vec3 kWood{0.5f, 0.33f, 0.17f};

WeaponStats harpoonRow() { return thrownBladeRow("Arpon", kHarpoon, 0.7f, 12.0f, 10.0f, 1.0f, 3, int32_t(Sfx::harpoon_fire)); }

// Works on a copy of the katana's row, so the shared table keeps its figures; fields not set here
// stay the katana's.
WeaponStats sawBladeRow() {
    WeaponStats row = weaponTable[kKatana];
    row.crater = 2.3f;
    row.penetration = 30.0f;
    row.impulse = 10.0f;
    row.stun = 2.0f;
    return row;
}

WeaponStats barricadeBlowRow() {
    WeaponStats row = weaponTable[kBat];
    row.crater = 2.2f;
    row.penetration = 2.5f;
    row.max_meat = 4;
    return row;
}



}  // namespace

// Leaves weaponSide.harpoon in one of three main states: object and localPoint for something light
// enough to reel, fixedAnchor alone for terrain and static things, or both for a heavy object that
// is not static.
void World::harpoonHit(const glm::vec3& d, const RayHit& hit) {
    uint64_t& state = rng();
    const glm::vec3 P = hit.point;
    const glm::vec3 N = hit.normal;
    playSound(Sfx::bolt_hit, P, 0.8f, 0.1f);
    HarpoonLine& line = weaponSide.harpoon;
    // Clears the last line's object and fixedAnchor, which the branches below set but do not
    // reset.
    line = HarpoonLine{};
    line.hooked = true;
    line.point = P;

    // The point is stored in the body's own frame as it stands at the hit, so it can be carried
    // along when the body moves or turns.
    auto hook = [&](VoxelObject& object) {
        line.object = &object;
        line.localPoint = transformPoint(glm::inverse(physics.bodyTransform(object.body)), P);
    };
    if (VoxelObject* object = voxelObjectOfHit(hit); object != nullptr && !object->destroyed) {
        if (Person* person = object->ownerPerson) {
            const WeaponStats row = harpoonRow();
            int gore = 3;
            // The trace starts 0.2 m before the hit point, so it meets the part's surface from
            // outside.
            traceShot(P - 0.2f * d, d, P, row, &gore, nullptr, 0.0f, 0.5f);
            particles.spawnBlood(P, -d, 25, 0.6f, 1.5f, 4.0f, bloodTintOf(*person));
            notePlayerHit(person);
            person->addStun(*this, 6.0f);
            if (object->bodyPart >= 0) person->bluntHit(*this, object->bodyPart, 0.8f);
            // The trace and the blunt hit may have destroyed the part, so its pointer is stored
            // after a fresh test.
            if (!object->destroyed) hook(*object);
        } else {
            const bool dynamic = !object->isStatic && physics.isDynamic(object->body);
            const float mass = dynamic ? physics.mass(object->body) : 1e9f;
            // Strictly below the limit: 249 kg hooks, 250 kg anchors.
            if (dynamic && mass < kHeavy) {
                hook(*object);
            } else {
                line.fixedAnchor = true;
                // The heavy object is remembered beside the anchor so that pruneHarpoon can let go
                // once it is destroyed.
                if (!object->isStatic) hook(*object);
            }
        }
    } else {
        line.fixedAnchor = true;
    }
    for (int i = 0; i < 6; ++i) {
        const glm::vec3 velocity = randomUnitVector(state) + (0.5f + 1.5f * rngFloat(state)) * N;
        particles.spawnParticle(P + 0.02f * N, velocity, glm::vec3(0.5f, 0.47f, 0.42f), 0.01f + 0.01f * rngFloat(state),
                                false, 1.0f, false, -1.0f);
    }
}

// Returns true while the blade flies on. The order matters: something cuttable is cut, then a
// first shallow hit glances, and what is left sticks. Vehicle and gunship bodies skip the cut and
// count as hard surfaces.
bool World::sawBladeHit(Projectile& blade, const glm::vec3& d, const RayHit& hit) {
    uint64_t& state = rng();
    const glm::vec3 P = hit.point;
    const glm::vec3 N = hit.normal;
    VoxelObject* object = voxelObjectOfHit(hit);
    if (object != nullptr && !object->destroyed && (object->ownerPerson != nullptr || object->destructible) &&
        !object->vehicleBody && !object->gunshipBody) {
        Person* person = object->ownerPerson;
        const WeaponStats row = sawBladeRow();
        int gore = 10;
        traceShot(P - 0.25f * d, d, P, row, &gore, nullptr, 0.0f, 0.75f);
        if (person != nullptr) particles.spawnBlood(P, d, 25, 0.6f, 1.5f, 5.0f, bloodTintOf(*person));
        blastCounters.sawCuts += 1;
        blade.hits += 1;
        blade.velocity *= 0.85f;
        // Sets the blade 0.35 m beyond the hit point, so its next step does not start in front of
        // the same surface.
        blade.position = P + 0.35f * d;
        return blade.hits < kBladeCuts;
    }
    // -dot(d, N) is the cosine of the angle from head-on, and 0.85 is about 32 degrees. A hit at
    // 60 degrees gives 0.5 and glances; one at 20 gives 0.94 and sticks, as does a second hard
    // hit.
    if (!blade.bounced && -glm::dot(d, N) < 0.85f) {
        blade.bounced = true;
        // Mirrors the velocity in the surface and keeps three quarters: (10, -4, 0) on a floor
        // with normal (0, 1, 0) becomes (7.5, 3, 0).
        blade.velocity = 0.75f * (blade.velocity - 2.0f * glm::dot(blade.velocity, N) * N);
        blade.position = P + 0.06f * N;
        for (int i = 0; i < 10; ++i) {
            const glm::vec3 velocity = 1.5f * randomUnitVector(state) + (1.0f + 2.0f * rngFloat(state)) * N;
            particles.spawnParticle(P, velocity, kSpark, 0.008f + 0.008f * rngFloat(state), false, 1.0f, true, 0.15f);
        }
        playSound(Sfx::metal_hit, P, 0.7f, 0.15f);
        return true;
    }
    std::vector<LyingSawBlade>& stuck = weaponSide.lyingSawBlades;
    stuck.push_back(LyingSawBlade{P + 0.06f * d, rotationBetween(glm::vec3(0.0f, 0.0f, 1.0f), d), kStuckBladeLife});
    // New blades go to the back, so the front one is the oldest; the 31st pushes it out.
    if (stuck.size() > kStuckBlades) stuck.erase(stuck.begin());
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 velocity = randomUnitVector(state) + (1.0f + 1.5f * rngFloat(state)) * N;
        particles.spawnParticle(P, velocity, kSpark, 0.008f + 0.006f * rngFloat(state), false, 1.0f, true, 0.12f);
    }
    playSound(Sfx::sawblade_hit, P, 0.9f, 0.1f);
    return false;
}

void World::hitBarricade(VoxelObject& barricade, Person& person) {
    if (barricade.destroyed) return;
    uint64_t& state = rng();
    const glm::vec3 B = physics.bodyPosition(barricade.body);
    const glm::vec3 from = person.position + glm::vec3(0.0f, 1.0f, 0.0f);
    // Shifts the aim by up to 0.4 m along world x and from 0.2 m below to 0.3 m above the body's
    // position, so repeated blows do not wear one spot.
    const glm::vec3 aim = B + glm::vec3(0.8f * rngFloat(state) - 0.4f, 0.5f * rngFloat(state) - 0.2f, 0.0f);
    const float span = glm::length(aim - from);
    const glm::vec3 direction = span > 0.01f ? (aim - from) / span : glm::vec3(0.0f, 0.0f, 1.0f);

    // The trace starts at the person's own body, whose parts could otherwise stop it.
    IgnoreBodiesFilter ownParts;
    for (const VoxelObject* part : person.parts)
        if (part != nullptr) ownParts.ignore(part->body);
    const WeaponStats row = barricadeBlowRow();
    int gore = 4;
    traceShot(from, direction, from, row, &gore, &ownParts, 0.0f, 1.6f);

    // Only a placed barricade keeps health; a door's wood is worn by the blows' carving.
    const std::vector<VoxelObject*>& placed = objectDamage.barricades;
    // zombieType 1 takes off 5 to 8, the others 8 to 13. By this loss alone a barricade with 30
    // health lasts three or four blows of the second kind.
    if (std::find(placed.begin(), placed.end(), &barricade) != placed.end())
        barricade.health -= person.zombieType == 1 ? 5.0f + 3.0f * rngFloat(state) : 8.0f + 5.0f * rngFloat(state);
    playSound(Sfx::wood_hit, B, 0.8f, 0.15f);
    for (int i = 0; i < 5; ++i) {
        const glm::vec3 velocity = 2.0f * randomUnitVector(state) - 1.5f * direction;
        particles.spawnParticle(B + 0.3f * randomUnitVector(state), velocity, kWood, 0.015f + 0.015f * rngFloat(state),
                                false, 1.0f, false, -1.0f);
    }
    if (std::find(placed.begin(), placed.end(), &barricade) == placed.end()) return;
    // The trace above may have destroyed it already; without this test it would be destroyed a
    // second time and counted here.
    if (barricade.health > 0.0f || barricade.destroyed) return;
    for (int i = 0; i < 30; ++i) {
        const float c = 0.7f + 0.4f * rngFloat(state);
        const glm::vec3 velocity =
            2.0f * randomUnitVector(state) + (2.0f + 3.0f * rngFloat(state)) * direction + glm::vec3(0.0f, 1.5f, 0.0f);
        const glm::vec3 w = randomUnitVector(state);
        particles.spawnDebris(B + glm::vec3(0.7f * w.x, 0.5f * w.y, 0.1f * w.z), velocity, c * kWood,
                              0.04f + 0.05f * rngFloat(state), false);
    }
    playSound(Sfx::hinge_break, B, 1.0f, 0.1f);
    destroyObject(barricade);
    blastCounters.barricadesBroken += 1;
    showMessage("ROMPIERON UNA BARRICADA", glm::vec3(1.0f, 0.6f, 0.3f), 0.7f);
}

// The sweep: a line hooked on a destroyed object lets go and forgets it.
void World::pruneHarpoon() {
    HarpoonLine& line = weaponSide.harpoon;
    // Reads the object's own flag, so this must run while the destroyed object is still in memory.
    if (line.object == nullptr || !line.object->destroyed) return;
    releaseHarpoon();
    // Cleared after releaseHarpoon, so the release still finds the object it lets go of.
    line.object = nullptr;
}
