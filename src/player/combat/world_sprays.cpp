// The two sprays (one puff every shot while the trigger is held): the
// flamethrower's flames set what its short rays from the eye touch on fire; the
// freezer's mist raises the freeze level of the people its rays touch until
// they freeze solid (`freezePerson`): dead on the spot, their parts held where
// they stood as an icy statue that the next bullet or blast shatters.
//
// The rays start at the eye, not at the muzzle, so a wall between the two does
// not shield the target.
#include <algorithm>
#include <array>

#include <glm/gtc/quaternion.hpp>

#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int kFreezer = 20;
constexpr float kFlameReach = 6.5f;   // m
constexpr float kFreezeReach = 11.0f; // m
constexpr float kFreezeStep = 0.02f;  // freeze level per ray hit: 50 hits freeze
const glm::vec3 kIceTint{0.5f, 0.78f, 1.9f};

const BodyTag* tagOf(const RayHit& hit) {
    return reinterpret_cast<const BodyTag*>(static_cast<uintptr_t>(hit.userData));
}

}  // namespace

void World::flamethrowerSpray(const glm::vec3& muzzle, const glm::vec3& D) {
    uint64_t& state = rng();
    for (int i = 0; i < 7; ++i) {
        const glm::vec3 F = glm::normalize(D + randomUnitVector(state) * 0.06f);
        const glm::vec3 velocity = F * rngRange(state, 9.0f, 13.0f) + 0.8f * player.velocity;
        const glm::vec3 at = muzzle + 0.05f * D + randomUnitVector(state) * 0.02f;
        particles.spawnEmber(at, velocity, rngRange(state, 0.035f, 0.06f), rngRange(state, 0.9f, 1.4f));
    }
    addLight(muzzle + 0.8f * D, glm::vec3(5.0f, 1.5f, 0.4f), 6.0f, 0.08f);
    const glm::vec3 eye = eyePosition();
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 dir = glm::normalize(D + randomUnitVector(state) * 0.08f);
        RayHit hit;
        if (!physics.rayCast(eye, dir, kFlameReach, hit, BodyFilter{}, RayMask::Gameplay)) continue;
        const BodyTag* tag = tagOf(hit);
        if (tag == nullptr) continue;
        if (tag->kind == BodyKind::VoxelObject && tag->owner != nullptr)
            igniteObjectAlongRay(*static_cast<VoxelObject*>(tag->owner), hit.point, dir);
        else if (tag->kind == BodyKind::TerrainChunk)
            igniteTerrainNear(hit.point + 0.05f * hit.normal);
    }
}

void World::freezerSpray(const glm::vec3& muzzle, const glm::vec3& D) {
    const int savedSource = weapons.damageSource;
    weapons.damageSource = kFreezer;
    uint64_t& state = rng();
    for (int i = 0; i < 3; ++i) {
        const float l = rngFloat(state);
        const glm::vec3 colour = (1.0f - l) * glm::vec3(0.85f, 0.95f, 1.0f) + l * glm::vec3(0.5f, 0.85f, 1.0f);
        const float size = rngRange(state, 0.03f, 0.07f);
        const float life = rngRange(state, 0.3f, 0.7f);
        const glm::vec3 velocity = D * rngRange(state, 6.0f, 10.0f) + randomUnitVector(state) * 1.2f;
        const glm::vec3 at = muzzle + D * rngRange(state, 0.0f, 0.3f);
        particles.spawnParticle(at, velocity, colour, size, false, -0.05f, true, life);
    }
    const glm::vec3 eye = eyePosition();
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 dir = glm::normalize(D + randomUnitVector(state) * 0.07f);
        RayHit hit;
        if (!physics.rayCast(eye, dir, kFreezeReach, hit, BodyFilter{}, RayMask::Gameplay)) continue;
        const BodyTag* tag = tagOf(hit);
        if (tag == nullptr || tag->kind != BodyKind::VoxelObject || tag->owner == nullptr) continue;
        Person* person = static_cast<VoxelObject*>(tag->owner)->ownerPerson;
        if (person == nullptr || person->removed || person->frozen || person->isSquad) continue;
        notePlayerHit(person);
        person->frostLevel = std::min(1.0f, person->frostLevel + kFreezeStep);
        if (rngFloat(state) < 0.3f) {
            const glm::vec3 velocity = hit.normal * rngRange(state, 0.5f, 1.5f) + randomUnitVector(state) * 0.5f;
            particles.spawnParticle(hit.point, velocity, glm::vec3(0.8f, 0.95f, 1.0f), rngRange(state, 0.01f, 0.02f),
                                    false, 1.0f, true, 0.4f);
        }
        if (person->frostLevel >= 1.0f) freezePerson(*person);
    }
    weapons.damageSource = savedSource;
}

void World::freezePerson(Person& person) {
    if (person.frozen || !person.hasAnyPart()) return;
    person.frozen = true;
    person.frostLevel = 1.0f;
    person.playerHitSource = kFreezer;
    person.playerHitTime = time.clock;
    std::array<glm::mat4, kPersonParts> pose{};
    for (int i = 0; i < kPersonParts; ++i) {
        const VoxelObject* part = person.parts[size_t(i)];
        if (part != nullptr) pose[size_t(i)] = physics.bodyTransform(part->body);
    }
    person.die(*this);
    for (int i = 0; i < kPersonParts; ++i) {
        VoxelObject* part = person.parts[size_t(i)];
        if (part == nullptr || part->destroyed) continue;
        const glm::mat4& T = pose[size_t(i)];
        physics.setMotionType(part->body, Motion::Kinematic, true);
        physics.setPositionAndRotation(part->body, glm::vec3(T[3]), glm::quat_cast(glm::mat3(T)), true);
        physics.setLinearVelocity(part->body, glm::vec3(0.0f));
        physics.setAngularVelocity(part->body, glm::vec3(0.0f));
        person.partKinematic[size_t(i)] = true;
        part->transform = T;
        part->tint = glm::vec4(kIceTint, part->tint.w);
    }
    playSound(Sfx::ice_shatter, person.position + glm::vec3(0.0f, 1.0f, 0.0f), 0.4f, 0.3f);
    if (options.announcerOn) showMessage("CONGELADO", glm::vec3(0.6f, 0.9f, 1.0f), 0.6f);
}

// Frame update: the frozen give off an icy mist, about six wisps a second each,
// from one of their parts at a time. The wisps hang in the air (no gravity) and
// rise slowly; they are looks only, so they draw on the looks-only source.
void World::updateFrozenPeople(float h) {
    FxRng& random = fxRng();
    for (const PersonPtr& person : people.list) {
        if (!person || person->removed || !person->frozen || !person->hasAnyPart()) continue;
        if (rngFloat(random) >= 6.0f * h) continue;
        const VoxelObject* part = person->parts[rngMod(random, uint32_t(kPersonParts))];
        if (part == nullptr || part->destroyed) continue;
        const glm::vec3 at = glm::vec3(part->transform[3]) + 0.12f * randomUnitVector(random);
        particles.spawnParticle(at, glm::vec3(0.0f, 0.1f, 0.0f), glm::vec3(0.9f, 0.97f, 1.0f), 0.012f, false, 0.0f, false,
                                0.5f);
    }
}
