// The World's animals: the owned list, spawning, the per-sub-step update,
// pruning lost parts, removal, and the services other features call (noises,
// blasts, disasters, spears, armed people, the scenario scripts).
#include <algorithm>
#include <cmath>

#include "animals/Quadruped.h"
#include "people/BloodLoss.h"
#include "voxel/Random.h"
#include "world/World.h"

// These are defined here, where Quadruped is a complete type, because destroying the list's owning
// pointers needs its destructor.
AnimalList::AnimalList() = default;
AnimalList::~AnimalList() = default;
AnimalList::AnimalList(AnimalList&&) noexcept = default;
AnimalList& AnimalList::operator=(AnimalList&&) noexcept = default;

namespace {

// The scripts' species numbers: 0 cow, 1 deer, 2 horse.
const QuadSpecies* scriptSpecies(int species) {
    switch (species) {
        case 0: return cowSpecies();
        case 1: return deerSpecies();
        case 2: return horseSpecies();
        // An unknown number gives null, which the script version of spawnQuadruped turns into an
        // empty Ref.
        default: return nullptr;
    }
}

// A body point of the animal: the chest's, else the first part's.
bool animalBodyPoint(const World& world, const Quadruped& animal, glm::vec3& out) {
    const VoxelObject* part = animal.parts[QuadChest];
    // The loop only runs while part is null, so an intact chest skips it. The result is false only
    // when no part is left, and out is then untouched.
    for (size_t i = 0; part == nullptr && i < animal.parts.size(); ++i) part = animal.parts[i];
    if (part == nullptr) return false;
    out = world.physics.bodyPosition(part->body);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------
Quadruped* World::spawnQuadruped(const QuadSpecies& species, const glm::vec3& point, float heading) {
    // Built on the first spawn and kept for later ones. It switches off collisions between every
    // pair of part numbers, so that the overlapping, jointed parts of one animal do not push each
    // other apart.
    if (!animals.groupTable) {
        auto table = std::make_shared<GroupFilterTable>(kQuadParts);
        for (int a = 0; a < kQuadParts; ++a)
            for (int b = a + 1; b < kQuadParts; ++b) table->disableCollision(uint32_t(a), uint32_t(b));
        animals.groupTable = table;
    }
    auto animal = std::make_unique<Quadruped>();
    const uint64_t r = rngStep(rng());
    // The counter goes up with each spawn and clearQuadrupeds leaves it alone, so a new animal
    // does not reuse the group of an earlier one.
    const uint32_t groupId = kAnimalGroupBase + animals.spawnCounter;
    animals.spawnCounter += 1;
    // The seed lies between 0 and 99999 and comes from a single step of the World's generator.
    const uint32_t seed = uint32_t(r >> 16) % 100000u;
    animal->build(*this, species, point, heading, groupId, seed);
    animals.list.push_back(std::move(animal));
    // The animal lives on the heap, so this pointer survives later growth of the list. It ends
    // when the animal is taken out of the list.
    return animals.list.back().get();
}

Ref<Quadruped> World::spawnQuadruped(int species, const glm::vec3& point, float heading) {
    const QuadSpecies* kind = scriptSpecies(species);
    if (kind == nullptr) return {};
    return Ref<Quadruped>(spawnQuadruped(*kind, point, heading));
}

void World::clearQuadrupeds() {
    // Bodies go first: removeBodies needs both the World and the animal, and after the clear below
    // there is no animal left to ask which bodies were its own.
    for (const auto& animal : animals.list)
        if (animal) animal->removeBodies(*this);
    animals.list.clear();
    animals.ridden.reset();
    animals.wildlifePlaced = false;
    animals.hasWolfDen = false;
}

// Turns destroyed parts into consequences. Each one is dropped from its animal first, so the next
// call finds a null slot and does not count the same loss twice.
void World::pruneQuadrupedParts() {
    for (const auto& animal : animals.list) {
        if (!animal) continue;
        for (int i = 0; i < kQuadParts; ++i) {
            const VoxelObject* part = animal->parts[size_t(i)];
            if (part == nullptr || !part->destroyed) continue;
            animal->forgetPart(*this, i);
            const int leg = quadLegOf(i);
            if (leg >= 0) animal->brokenLeg[size_t(leg)] = true;
            else if (i != QuadTail) animal->kill(*this);
        }
    }
}

int World::countQuadrupeds(bool livingOnly) const {
    int n = 0;
    for (const auto& animal : animals.list)
        if (animal && (!livingOnly || !animal->dead)) n += 1;
    return n;
}

bool World::hasQuadruped(const Quadruped* animal) const {
    // Only addresses are compared and the argument is not read through, so the question can be
    // asked about an animal that has already been destroyed.
    if (animal == nullptr) return false;
    for (const auto& a : animals.list)
        if (a.get() == animal) return true;
    return false;
}

// Dead animals count too, as long as isGone is false. When there is none, best keeps its starting
// value, the result is false and out is unchanged.
bool World::nearestQuadrupedPosition(const glm::vec3& from, glm::vec3& out) const {
    float best = 1e30f;
    for (const auto& a : animals.list) {
        if (!a || a->isGone()) continue;
        const float d = glm::distance(a->position, from);
        if (d < best) {
            best = d;
            out = a->position;
        }
    }
    return best < 1e30f;
}

Quadruped* World::findQuadrupedByPart(const VoxelObject& object) {
    // A part that belongs to a person cannot be an animal's, so the search through all animals is
    // skipped.
    if (object.ownerPerson != nullptr) return nullptr;
    for (const auto& a : animals.list)
        if (a && quadrupedPartIndex(*a, object) >= 0) return a.get();
    return nullptr;
}

int World::quadrupedPartIndex(const Quadruped& animal, const VoxelObject& object) const {
    for (int i = 0; i < kQuadParts; ++i)
        if (animal.parts[size_t(i)] == &object) return i;
    return -1;
}

bool World::quadrupedOwnsObject(const VoxelObject& object) const {
    if (object.ownerPerson != nullptr) return false;
    for (const auto& a : animals.list)
        if (a && quadrupedPartIndex(*a, object) >= 0) return true;
    return false;
}

void World::woundQuadrupedPart(Quadruped& animal, int part) { animal.woundPart(*this, part); }

bool World::quadrupedDown(const Quadruped& animal) const { return animal.limp; }
bool World::quadrupedDead(const Quadruped& animal) const { return animal.dead; }

glm::vec3 World::quadrupedChestPosition(const Quadruped& animal) const {
    const VoxelObject* chest = animal.parts[QuadChest];
    return chest != nullptr ? physics.bodyPosition(chest->body) : animal.position;
}

// ---------------------------------------------------------------------------
// Death and bites
// ---------------------------------------------------------------------------
void World::onQuadrupedDeath(Quadruped& animal) {
    // Books a death at most once. spawnDog sets this flag at birth, so dogs and wolves leave here
    // at once and are booked by registerDogDeath instead.
    if (animal.deathCounted) return;
    animal.deathCounted = true;
    // The flag is already set at this point, so a death that earns no credit now cannot earn it
    // later. An animal bitten at age 30 that dies at age 41 is 11 s past the bite and gives the
    // player nothing.
    if (isGodMode() || player.dead || animal.age - animal.lastBittenTime < 12.0f) return;
    view.hitMarker = 1.0f;
    view.hitMarkerKill = true;
    if (audio) audio->play(Sfx::kill_marker, std::nullopt, 0.5f, 0.05f, 1.0f);
    // A negative damageSource means none is recorded, and the weapon in hand is named instead.
    const int source = weapons.damageSource >= 0 ? weapons.damageSource : weapons.weaponId;
    addKillFeed(source, animal.species->name, "");
}

void World::animalBitesPerson(Person& person, const glm::vec3& direction, float damage, float strength) {
    if (person.dead || !person.hasAnyPart()) return;
    uint64_t& random = rng();
    int part = 2;
    // Part 2 is hit half of the time, part 1 a quarter, and the last quarter is spread over parts
    // 4 to 13.
    if (!randomChance(random, 0.5f)) part = randomChance(random, 0.5f) ? 1 : 4 + int(rngMod(random, 10));
    person.bluntHit(*this, part, damage / 22.0f);
    person.addStun(*this, 2.8f);
    takeBlood(person, 0.035f * damage);
    // The shove is a speed added to what each dynamic part already has: strength 4 gives 4 along
    // the direction, plus a fixed 2 upwards.
    const float c = 0.5f * strength + 2.0f;
    for (const VoxelObject* p : person.parts)
        if (p != nullptr && isDynamicBody(p->body))
            physics.setLinearVelocity(p->body, physics.linearVelocity(p->body) + direction * c + glm::vec3(0.0f, 2.0f, 0.0f));
    const glm::vec3 body = person.bodyPosition(*this);
    spawnBlood(body, direction + glm::vec3(0.0f, 0.6f, 0.0f), 45, 0.9f, 1.5f, 5.0f, person.customBloodColor());
    playPersonCry(&person, 0, body, 5, person.isZombie);
    person.alertTo(body);
}

// ---------------------------------------------------------------------------
// What other features ask of the animals
// ---------------------------------------------------------------------------
void World::scareQuadrupeds(const glm::vec3& point, float loudness) {
    // Even a noise of loudness 0 reaches 12 m; loudness 10 reaches 27 m.
    const float reach = 1.5f * loudness + 12.0f;
    for (const auto& a : animals.list)
        if (a && glm::distance(a->position, point) < reach) a->fleeFrom(point, 1.0f);
}

void World::blastQuadrupeds(const glm::vec3& centre, float radius, float strength, bool burns) {
    // Also protects the division by radius below.
    if (radius <= 0.0f) return;
    for (const auto& a : animals.list) {
        if (!a || a->isGone()) continue;
        Quadruped& q = *a;
        const glm::vec3 body = q.position + glm::vec3(0.0f, 0.6f * q.species->rearHeight, 0.0f);
        const float d = glm::distance(body, centre);
        if (d > radius) continue;
        // Falls in a straight line from 1 at the centre to 0 at the edge. The push, the time on
        // the ground and the scorching all scale with it.
        const float w = 1.0f - d / radius;
        // A frozen animal only goes limp; it gets no impulse, burn or fright.
        if (q.frozen) {
            q.goLimp(*this);
            continue;
        }
        // Lighter animals fly further: 60 kg gives 1, anything up to 40 kg gives the ceiling of
        // 1.5, and from 240 kg up it is the floor of 0.25.
        const float m = std::clamp(60.0f / q.species->mass, 0.25f, 1.5f);
        // Within 1 cm of the centre the direction has no meaning and dividing by d would blow up,
        // so the throw goes straight up.
        const glm::vec3 u = d <= 0.01f ? glm::vec3(0.0f, 1.0f, 0.0f) : (body - centre) / d;
        const float push = 9.0f * w + 4.0f;
        const glm::vec3 velocity = glm::vec3(push * u.x, 4.0f * w + 2.5f + push * u.y, push * u.z) * strength * m;
        if (!q.dead) {
            // Keeps the longer of the two times, so a weak blast cannot shorten an earlier
            // knockdown. The blast itself asks for 2 to 4 s.
            q.downTimer = std::max(q.downTimer, 2.0f + 2.0f * w);
            q.goLimp(*this);
            q.threat = q.position - velocity;
            q.alarmed = true;
        }
        // The throw is stored on the animal and flagged as pending, not applied to its bodies
        // here. This stands outside the test above, so carcasses are thrown too.
        q.impulse = velocity;
        q.impulseToss = false;
        q.impulsePending = true;
        if (burns && w > 0.0f) q.scorchBy(1.2f * w);
        q.fleeFrom(centre, 1.0f);
    }
}

void World::startleAnimals(const glm::vec3& centre, float radius, float fear, bool horizontal, float topY,
                           float downSeconds) {
    for (const auto& a : animals.list) {
        if (!a || a->dead || a->isGone()) continue;
        const glm::vec3 d = a->position - centre;
        // The horizontal form measures a vertical column: height is left out of the distance and
        // only has to be below topY. The other form is a sphere.
        const float distance = horizontal ? glm::length(glm::vec2(d.x, d.z)) : glm::length(d);
        if (distance >= radius || (horizontal && a->position.y >= topY)) continue;
        a->startle(*this, centre, fear);
        // Limp, the parts are dynamic bodies the vortex can lift, as it lifts people.
        a->knockDown(*this, downSeconds);
    }
}

// range is both input and output: on entry the distance to beat, on success the scaled distance of
// the chosen animal. When the result is false, range and target are unchanged.
bool World::attackingAnimalTarget(const Person& shooter, const glm::vec3& eye, float& range, glm::vec3& target) const {
    bool found = false;
    for (const auto& a : animals.list) {
        if (!a || a->state != QuadHunt || a->dead) continue;
        glm::vec3 body;
        if (!animalBodyPoint(*this, *a, body)) continue;
        // Scaling by 0.7 favours a hunting animal over other targets: one 20 m away counts as 14
        // and beats a range of 15. The limit of 18 below is thus about 25.7 real metres.
        const float d = 0.7f * glm::distance(body, eye);
        // The line of sight is tested last, so it is only traced for an animal that would win on
        // distance.
        if (d >= range || d >= 18.0f || !shooter.hasLineOfSight(*this, eye, body)) continue;
        target = body;
        range = d;
        found = true;
    }
    return found;
}
