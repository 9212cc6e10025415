// Objects that go all at once: a window pane bursting into glass
// (`shatterObject`), a frozen person bursting into ice (`shatterFrozenPerson`),
// an explosive object set off (`explodeObject`: its blast queued, a pump's
// station fire, a spray of its voxels), and the placed mines that arm after
// 1.5 s and go off under an enemy or a vehicle (`updateMines`, every frame).
//
// Blasts are not set off here: they wait in `objectDamage.pendingExplosions`
// for the projectile step, and station fires in `objectDamage.pumpFires` for the
// gas-station step. `queueExplosion` and `clearPendingExplosions` are the
// queue's other two doors.
#include <algorithm>
#include <cmath>

#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int kMaxGlassChunks = 90;
constexpr int kMaxIceShards = 90;
constexpr int kIceTriesPerPart = 7;
constexpr int kIceGlintsPerPart = 6;
constexpr int kExplosionDebrisTries = 24;
constexpr float kMineArmingAge = 1.5f;    // s
constexpr float kMineReach = 0.85f;       // m, horizontally
constexpr float kMineVehicleReach = 2.0f; // m
constexpr float kMineDelay = 0.2f;        // s from the pin to the blast
constexpr float kPumpFireDrop = 0.6f;     // m below the pump
constexpr float kPumpFireDelay = 0.15f;   // s after the pump's blast

const glm::vec3 kGlass{0.85f, 0.95f, 1.0f};
const glm::vec3 kIceBase{0.396f, 0.495f, 0.55f};

// A living person that is not one of the player's own stands on the mine.
bool standsOnMine(const Person& person, const glm::vec3& mine) {
    if (person.removed || person.dead || person.isSquad || !person.hasAnyPart()) return false;
    const glm::vec3 d = person.position - mine;
    return glm::length(glm::vec2(d.x, d.z)) <= kMineReach && d.y > -0.5f && d.y < 1.8f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Glass and ice
// ---------------------------------------------------------------------------
// Shards near the impact fly fastest; at most 90 become chunks, about a third
// of the rest glitter away as glass particles.
void World::shatterObject(VoxelObject& object, const glm::vec3& point, const glm::vec3& direction) {
    if (object.destroyed) return;
    const VoxelModel& m = object.model;
    const glm::mat4 T = physics.bodyTransform(object.body);
    uint64_t& state = rng();
    int chunks = 0;
    for (int z = 0; z < m.nz; ++z) {
        for (int y = 0; y < m.ny; ++y) {
            for (int x = 0; x < m.nx; ++x) {
                const Voxel& v = m.voxels[size_t(m.index(x, y, z))];
                if (!v.solid()) continue;
                const glm::vec3 p = transformPoint(T, gridToLocal(m, glm::vec3(x, y, z) + glm::vec3(0.5f)));
                const float d = glm::length(point - p);
                const glm::vec3 u = randomUnitVector(state);
                const float factor = (0.5f + rngFloat(state) * 3.0f) * (1.0f / (2.0f * d + 1.0f) + 0.4f);
                const glm::vec3 velocity = direction * factor + u * 0.8f;
                if (chunks < kMaxGlassChunks && rngFloat(state) < 0.3f) {
                    particles.spawnDebris(p, velocity, voxelColour(v) * 1.1f, (0.25f + rngFloat(state) * 0.2f) * m.voxelSize,
                                          false);
                    ++chunks;
                } else if (rngFloat(state) < 0.35f) {
                    particles.spawnParticle(p, velocity, kGlass, 0.006f + rngFloat(state) * 0.01f, false, 1.0f, false, 0.0f);
                }
            }
        }
    }
    playSound(Sfx::glass_break, point, 1.0f, 0.12f);
    destroyObject(object);
}

void World::shatterFrozenPerson(Person& person, const glm::vec3& impulse) {
    if (!person.frozen || !person.hasAnyPart()) return;
    uint64_t& state = rng();
    int shards = 0;
    for (VoxelObject* part : person.parts) {
        if (part == nullptr || part->destroyed) continue;
        const glm::vec3 P = physics.bodyPosition(part->body);
        const VoxelModel& m = part->model;
        for (int attempt = 0; attempt < kIceTriesPerPart && shards < kMaxIceShards && m.cellCount() > 0; ++attempt) {
            const Voxel& v = m.voxels[rngMod(state, uint32_t(m.cellCount()))];
            if (!v.solid()) continue;
            const glm::vec3 colour = voxelColour(v) * 0.45f + kIceBase;
            const glm::vec3 velocity =
                impulse * (2.0f + rngFloat(state) * 3.0f) + randomUnitVector(state) * 3.0f + glm::vec3(0.0f, 2.0f, 0.0f);
            const glm::vec3 at = P + randomUnitVector(state) * 0.08f;
            particles.spawnDebris(at, velocity, colour, 0.03f + rngFloat(state) * 0.03f, false);
            ++shards;
        }
        for (int k = 0; k < kIceGlintsPerPart; ++k) {
            const glm::vec3 velocity = randomUnitVector(state) * (1.0f + rngFloat(state) * 3.0f);
            particles.spawnParticle(P, velocity, kGlass, 0.01f + rngFloat(state) * 0.015f, false, 1.0f, true, 0.3f);
        }
    }
    playSound(Sfx::ice_shatter, person.position + glm::vec3(0.0f, 1.0f, 0.0f), 1.0f, 0.1f);
    view.cameraShake = std::max(0.25f, view.cameraShake);
    objectDamage.frozenShattered += 1;
    forgetTurretTarget(&person);
    person.removeBodies(*this);
}

// ---------------------------------------------------------------------------
// Explosive objects and mines
// ---------------------------------------------------------------------------
void World::explodeObject(VoxelObject* object, float delay) {
    if (object == nullptr || object->destroyed || !object->explosive) return;
    object->explosive = false;  // it goes off once
    const glm::vec3 position(physics.bodyTransform(object->body)[3]);
    objectDamage.pendingExplosions.push_back(PendingExplosion{position, delay, object->explosionPower});
    if (object->fuelFire) {
        objectDamage.pumpsBlown += 1;
        objectDamage.pumpFires.push_back(
            PumpFire{position - glm::vec3(0.0f, kPumpFireDrop, 0.0f), delay + kPumpFireDelay});
    }
    const VoxelModel& m = object->model;
    uint64_t& state = rng();
    for (int attempt = 0; attempt < kExplosionDebrisTries && m.cellCount() > 0; ++attempt) {
        const Voxel& v = m.voxels[rngMod(state, uint32_t(m.cellCount()))];
        if (!v.solid()) continue;
        const glm::vec3 velocity = randomUnitVector(state) * (4.0f + rngFloat(state) * 8.0f) + glm::vec3(0.0f, 4.0f, 0.0f);
        particles.spawnDebris(position + randomUnitVector(state) * 0.3f, velocity, voxelColour(v), 0.035f, false);
    }
    destroyObject(*object);
}

void World::queueExplosion(const glm::vec3& point, float delay, float radius) {
    objectDamage.pendingExplosions.push_back(PendingExplosion{point, delay, radius});
}

void World::clearPendingExplosions() { objectDamage.pendingExplosions.clear(); }

// An armed mine goes off under the first enemy standing on it, else under a
// vehicle 2 m away: the pin, then the blast 0.2 s later.
void World::updateMines(float) {
    for (size_t i = 0; i < objects.size(); ++i) {
        VoxelObject* mine = objects[i].get();
        if (mine == nullptr || !mine->proximityMine || mine->destroyed || !mine->explosive) continue;
        if (mine->age < kMineArmingAge) continue;
        const glm::vec3 M(mine->transform[3]);
        bool triggered = false;
        for (const PersonPtr& person : people.list) {
            if (person && standsOnMine(*person, M)) {
                triggered = true;
                break;
            }
        }
        if (!triggered) triggered = vehicleBodyWithin(M, kMineVehicleReach);
        if (!triggered) continue;
        playSound(Sfx::grenade_pin, M, 1.0f, 0.02f);
        explodeObject(mine, kMineDelay);
    }
}
