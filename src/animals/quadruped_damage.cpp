// Direct harm to an animal. Most damage arrives as carved voxels that the life
// step reads; these are the calls by which other code hurts an animal outright:
// a wound to a named part (spears), a vehicle hit, lightning's convulsions and
// scorching, freezing, knock-downs and the self-tests' carving.
#include <algorithm>
#include <cmath>

#include "animals/Quadruped.h"
#include "voxel/Random.h"
#include "world/World.h"

void Quadruped::woundPart(World& world, int part) {
    if (dead || part < 0 || part >= kQuadParts) return;
    // A negative time means not hit yet, so only the first wound is recorded.
    if (firstHitTime < 0.0f) firstHitTime = age;
    bleeding += 0.03f;
    // Below 15 kg any wound kills, as does one to the neck or head of a larger animal. A 35 kg dog
    // survives the first hit elsewhere.
    if (species->mass < 15.0f || part == QuadNeck || part == QuadHead) {
        kill(world);
        return;
    }
    if (part == QuadChest) {
        // A first chest wound leaves 0.8 to 2.2 s to live. Another can only shorten that, to 0.8 s
        // at most.
        deathCountdown = deathCountdown < 0.0f ? 0.8f + 1.4f * rngFloat(rng()) : std::min(deathCountdown, 0.8f);
    } else if (part == QuadRear) {
        bleeding += 0.09f;
    } else if (const int leg = quadLegOf(part); leg >= 0) {
        brokenLeg[size_t(leg)] = true;
    }
}

void Quadruped::hitByVehicle(World& world, const glm::vec3& v, bool killed, bool cutInTwo) {
    // A frozen animal is only set loose to fall; freeze has already counted it as dead.
    if (frozen) {
        goLimp(world);
        return;
    }
    if (!dead && species->hurtSound >= 0) world.playSound(Sfx(species->hurtSound), position, 1.0f, 0.1f);
    // Read before kill and goLimp can change it, so only an animal still on its feet at the hit
    // gets the toss below.
    const bool wasLimp = limp;
    if (killed) {
        kill(world);
    } else if (!dead) {
        // The larger value wins, so a hit cannot shorten a longer knock-down.
        downTimer = std::max(downTimer, 3.5f);
        goLimp(world);
        pain = std::max(pain, 40.0f);
        // Places the threat on the side the vehicle came from, opposite to its motion.
        threat = position - v;
        alarmed = true;
    }
    if (!wasLimp) {
        impulse = v;
        impulseToss = true;
        impulsePending = true;
    }
    // The joint check lets the body be cut only once, and both halves must exist because each gets
    // a stump.
    if (!cutInTwo || joints[QuadChest] == kInvalidConstraintId || parts[QuadChest] == nullptr || parts[QuadRear] == nullptr)
        return;
    world.physics.removeConstraint(joints[QuadChest]);
    // Cleared so that forgetPart and removeBodies do not remove the same constraint again.
    joints[QuadChest] = kInvalidConstraintId;
    // The raw flesh and bone of the cut shows on both halves, at the chest's back
    // face and the rear body's front face.
    world.paintStump(*parts[QuadChest], glm::vec3(0.0f, 0.0f, -halfExtents[QuadChest].z));
    world.paintStump(*parts[QuadRear], glm::vec3(0.0f, 0.0f, halfExtents[QuadRear].z));
    const glm::vec3 mid =
        0.5f * (world.physics.bodyPosition(parts[QuadChest]->body) + world.physics.bodyPosition(parts[QuadRear]->body));
    world.particles.spawnBlood(mid, glm::vec3(0.0f, 1.0f, 0.0f), 70, 0.9f, 1.5f, 6.0f);
    world.playSound(Sfx::blood_squirt, mid, 0.9f, 0.08f);
    world.playSound(Sfx::bone_crack, mid, 0.9f, 0.08f);
}

void Quadruped::hurt(World& world, float seconds, uint8_t kinds) {
    if (dead || frozen) return;
    agonyTime = std::max(agonyTime, seconds);
    agonyKinds |= kinds;
    // The animal stays down 1.5 s beyond the convulsions.
    downTimer = std::max(downTimer, seconds + 1.5f);
    goLimp(world);
    if (species->hurtSound >= 0) world.playSound(Sfx(species->hurtSound), position, 1.0f, 0.1f);
}

void Quadruped::scorchBy(float amount) {
    if (amount <= 0.0f) return;
    scorch = std::min(scorch + amount, 1.0f);
    updateTint();
}

void Quadruped::updateTint() {
    const float s = scorch;
    // Frost hides any scorching. At full scorch the tint is 0.32, 0.27, 0.24, a dark brown; the
    // parts keep their own alpha.
    const glm::vec4 tint = frozen ? glm::vec4(0.5f, 0.78f, 1.9f, 1.0f)
                                  : glm::vec4(1.0f - 0.68f * s, 1.0f - 0.73f * s, 1.0f - 0.76f * s, 1.0f);
    for (VoxelObject* part : parts)
        if (part != nullptr) part->tint = glm::vec4(glm::vec3(tint), part->tint.a);
}

void Quadruped::freeze(World& world) {
    if (frozen || isGone()) return;
    frozen = true;
    for (VoxelObject* part : parts) {
        if (part == nullptr) continue;
        // Kinematic bodies hold the pose against gravity, but they would keep drifting at their
        // last velocity, so both velocities are zeroed.
        world.physics.setMotionType(part->body, Motion::Kinematic, false);
        world.physics.setLinearVelocity(part->body, glm::vec3(0.0f));
        world.physics.setAngularVelocity(part->body, glm::vec3(0.0f));
        part->deadBodyPart = true;
    }
    updateTint();
    // A frozen corpse keeps its first deathTime and is not reported dead a second time.
    if (dead) return;
    deathTime = age;
    dead = true;
    world.onQuadrupedDeath(*this);
}

void Quadruped::knockDown(World& world, float seconds) {
    if (dead || frozen) return;
    downTimer = std::max(downTimer, seconds);
    goLimp(world);
}

void Quadruped::carvePart(World&, int part, float fraction) {
    if (part < 0 || part >= kQuadParts) return;
    VoxelObject* object = parts[size_t(part)];
    if (object == nullptr) return;
    // Rounds down: 0.2 of 9 voxels is 1.8, so one goes, and a small part can lose none. Voxels are
    // taken in storage order, not around a wound.
    int remove = int(float(object->solidCount) * fraction);
    int removed = 0;
    for (Voxel& v : object->model.voxels) {
        if (removed >= remove) break;
        if (!v.solid()) continue;
        v = Voxel{};
        removed += 1;
    }
    // solidCount has to follow the grid, as the next carving takes its share from it.
    object->solidCount -= removed;
    object->meshDirty = true;
}
