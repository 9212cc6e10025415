// Crushing force tearing a ball of voxels out of one part of a person: a slam,
// a stomp, a sling stone, falling structure. Tough materials may resist, the
// first flesh voxels fly as chunks, blood bursts and pools, loose pieces fall
// off and the person's wound model takes the damage.
#include <algorithm>
#include <cmath>
#include <optional>

#include "destruction/ObjectDamage.h"
#include "player/combat/CombatHelpers.h"
#include "voxel/Materials.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {
constexpr int kFleshChunks = 14;
}

void World::carveBodyPart(Person& person, int part, const glm::vec3& centre, float radius) {
    if (part < 0 || part >= kPersonParts) return;
    VoxelObject* object = person.parts[size_t(part)];
    if (object == nullptr || object->destroyed || !physics.isValid(object->body)) return;
    if (!std::isfinite(centre.x + centre.y + centre.z + radius)) return;
    uint64_t& state = rng();
    VoxelModel& model = object->model;
    const float s = model.voxelSize;
    const glm::mat4 T = physics.bodyTransform(object->body);
    const glm::vec3 c = localToGrid(model, transformPoint(glm::inverse(T), centre));
    const float R = radius / s;

    // The ball, in z, then y, then x order.
    std::vector<RemovedVoxel> cut;
    const glm::ivec3 lo = glm::max(glm::ivec3(glm::floor(c - glm::vec3(R))), glm::ivec3(0));
    const glm::ivec3 hi = glm::min(glm::ivec3(glm::floor(c + glm::vec3(R))), glm::ivec3(model.nx, model.ny, model.nz) - 1);
    for (int z = lo.z; z <= hi.z; ++z) {
        for (int y = lo.y; y <= hi.y; ++y) {
            for (int x = lo.x; x <= hi.x; ++x) {
                Voxel& v = model.voxels[size_t(model.index(x, y, z))];
                if (!v.solid()) continue;
                if (glm::length(glm::vec3(x, y, z) + glm::vec3(0.5f) - c) > R) continue;
                if (rngFloat(state) < 0.4f * materialInfo(v.material).toughness) continue;
                cut.push_back({transformPoint(T, gridToLocal(model, glm::vec3(x, y, z) + glm::vec3(0.5f))), voxelColour(v),
                               v.material});
                v = Voxel{};
            }
        }
    }
    if (cut.empty()) return;

    object->meshDirty = true;
    const glm::vec3 at = physics.bodyPosition(object->body);
    BodyHit hit;
    hit.direction = glm::vec3(0.0f, -1.0f, 0.0f);
    hit.force = 3.0f;
    assessWoundVoxels(*object, cut, at, hit);

    int chunks = 0;
    for (const RemovedVoxel& voxel : cut) {
        if (chunks >= kFleshChunks) break;
        if (!materialInfo(voxel.material).organic) continue;
        const glm::vec3 velocity = randomUnitVector(state) * (1.0f + 3.0f * rngFloat(state)) + glm::vec3(0.0f, 1.5f, 0.0f);
        particles.spawnDebris(voxel.position, velocity, voxel.color, 0.5f * s, true);
        chunks += 1;
    }

    const std::optional<glm::vec3> tint = bloodTintOf(person);
    particles.spawnBlood(at, glm::vec3(0.0f, 1.0f, 0.0f), 45, 1.0f, 1.5f, 6.0f, tint);
    const glm::vec3 ground(at.x, groundBelow(at + glm::vec3(0.0f, 0.3f, 0.0f)), at.z);
    particles.addSplat(ground, glm::vec3(0.0f, 1.0f, 0.0f), 0.6f + 0.5f * rngFloat(fxRng()), tint);
    playSound(Sfx::bone_crack, at, 1.0f, 0.1f);
    playSound(Sfx::gore_splat, at, 0.9f, 0.15f);

    splitObject(*object);
    person.applyHit(*this, hit);
}
