// Things standing in a doorway: a door torn off its hinge (`breakDoorHinge`:
// by a blast, a kick, or the door step once less than 45 % of its wood is
// left), and the placed barricades people stop in front of (`barricadeAhead`,
// asked by their movement code). Destroying a door leaf removes its hinge too
// (`destroyObject`, world/world_objects.cpp).
#include <cmath>

#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int kHingeSplinters = 14;
constexpr float kBarricadeDepth = 0.85f;  // m: its thickness plus a margin, along its local z
constexpr float kBarricadeHalfWidth = 1.1f;  // m: half its width plus a margin, along its local x
constexpr float kBehindWalker = -0.1f;
const glm::vec3 kSplinter{0.45f, 0.3f, 0.16f};

// The horizontal part of a direction, normalised; zero when it has none.
glm::vec2 flatUnit(const glm::vec3& v) {
    const glm::vec2 f(v.x, v.z);
    const float length = glm::length(f);
    return length > 1e-6f ? f / length : glm::vec2(0.0f);
}

}  // namespace

void World::breakDoorHinge(Door& door) {
    if (door.hinge == kInvalidConstraintId) return;
    physics.removeConstraint(door.hinge);
    door.hinge = kInvalidConstraintId;
    VoxelObject* leaf = door.object;
    if (leaf == nullptr || leaf->destroyed) return;

    playSound(Sfx::hinge_break, physics.bodyPosition(leaf->body), 1.0f, 0.1f);
    physics.activate(leaf->body);
    uint64_t& state = rng();
    for (int i = 0; i < kHingeSplinters; ++i) {
        const glm::vec3 at = door.hingePoint + glm::vec3(0.0f, rngFloat(state) * 1.8f - 0.9f, 0.0f);
        const glm::vec3 velocity = randomUnitVector(state) * 2.0f;
        particles.spawnParticle(at, velocity, kSplinter, 0.01f + rngFloat(state) * 0.015f, false, 1.0f, false, 0.0f);
    }
}

VoxelObject* World::barricadeAhead(const glm::vec3& position, const glm::vec3& direction) const {
    const glm::vec2 heading(direction.x, direction.z);
    for (VoxelObject* barricade : objectDamage.barricades) {
        if (barricade == nullptr || barricade->destroyed) continue;
        const glm::mat4& T = barricade->transform;
        const glm::vec3 c(T[3]);
        const glm::vec2 offset(c.x - position.x, c.z - position.z);
        if (std::fabs(glm::dot(offset, flatUnit(glm::vec3(T[2])))) >= kBarricadeDepth) continue;
        if (std::fabs(glm::dot(offset, flatUnit(glm::vec3(T[0])))) >= kBarricadeHalfWidth) continue;
        if (glm::dot(offset, heading) <= kBehindWalker) continue;
        return barricade;
    }
    return nullptr;
}

// The level reset and the map build: the placed barricades go with the map's
// objects, and the stock bought for it goes with them.
void World::clearPlacedBarricades() {
    objectDamage.barricades.clear();
    weapons.barricadeStock = 0;
}
