// Bleeding of voxel objects, every fixed sub-step: each bleed point (a shot's
// entry or exit, a piece split off with flesh, a cut, a stump) spurts blood.
// While the person the part belongs to lives it comes in heartbeats, stronger
// and quicker from a cut artery; from the dead, and from pieces that belong to
// no person, it trickles and stops sooner. A person's part also gets creeping
// stains: every 0.35 s a voxel of skin, cloth or hair just below a wound turns
// toward the colour of blood.
#include <algorithm>
#include <cmath>

#include "voxel/Materials.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kStainInterval = 0.35f;  // s
constexpr float kDecayPerSecond = 0.12f;
constexpr float kDeadDrainFactor = 1.8f;  // seconds run out this much faster without a living person
constexpr int kPhases = 7;                // whole-radian phases 0..6 spread over the objects

// The first skin, cloth or hair voxel in the cubes of half size 0, 1, 2 around a cell.
int stainableVoxelNear(const VoxelModel& m, const glm::ivec3& cell) {
    for (int r = 0; r <= 2; ++r) {
        const glm::ivec3 lo = glm::max(cell - glm::ivec3(r), glm::ivec3(0));
        const glm::ivec3 hi = glm::min(cell + glm::ivec3(r), glm::ivec3(m.nx - 1, m.ny - 1, m.nz - 1));
        for (int z = lo.z; z <= hi.z; ++z)
            for (int y = lo.y; y <= hi.y; ++y)
                for (int x = lo.x; x <= hi.x; ++x) {
                    const uint8_t material = m.voxels[size_t(m.index(x, y, z))].material;
                    if (material == MatSkin || material == MatCloth || material == MatHair) return m.index(x, y, z);
                }
    }
    return -1;
}

}  // namespace

BleedSpurt bleedSpurt(float clock, int phase, bool alive, bool artery, float strength) {
    BleedSpurt spurt;
    artery = alive && artery;
    if (!alive) {
        spurt.rate = 0.35f;
        spurt.topSpeed = 0.5f;
        spurt.spread = 0.6f;
        return spurt;
    }
    spurt.frequency = artery ? 1.9f : 1.5f;
    const float s = std::sin(clock * 6.2831f * spurt.frequency + float(phase));
    const float d2 = std::max(s, 0.0f) * std::max(s, 0.0f);
    spurt.pulse = d2 * d2;
    spurt.rate = artery ? spurt.pulse * 3.2f + 0.25f : spurt.pulse * 1.8f + 0.25f;
    spurt.topSpeed = (std::sqrt(std::max(strength, 0.0f)) + 1.2f) * (spurt.pulse * (artery ? 1.8f : 0.8f) + 0.6f);
    spurt.spread = 0.25f;
    return spurt;
}

int bleedDropCount(float dt, float strength, float rate, float draw) {
    const float x = dt * strength * 30.0f * rate;
    if (!(x > 0.0f)) return 0;
    const float whole = std::floor(x);
    return int(whole) + (draw < x - whole ? 1 : 0);
}

void World::updateObjectBleeding(float dt) {
    FxRng& state = fxRng();  // stains and drops only: the blood lost is counted elsewhere
    for (const VoxelObjectPtr& holder : objects) {
        VoxelObject* object = holder.get();
        if (object == nullptr || object->destroyed || object->bleedPoints.empty()) continue;
        const Person* person = object->ownerPerson;
        const int part = object->bodyPart;
        const bool personPart = person != nullptr && part >= 0 && part < kPersonParts;
        const bool bloater = personPart && person->isZombie && person->zombieType == ZombieBloater;
        const glm::mat4 T = physics.bodyTransform(object->body);
        VoxelModel& m = object->model;

        // Creeping stain: a little below a random wound, where the blood runs.
        object->bleedStainTimer -= dt;
        if (personPart && object->bleedStainTimer <= 0.0f && m.cellCount() > 0 && m.voxelSize > 0.0f) {
            object->bleedStainTimer = kStainInterval;
            const BleedPoint& wound = object->bleedPoints[rngMod(state, uint32_t(object->bleedPoints.size()))];
            const float ox = rngFloat(state) * 0.06f - 0.03f;
            const float oy = -(rngFloat(state) * 0.2f + 0.02f);
            const float oz = rngFloat(state) * 0.06f - 0.03f;
            const glm::vec3 at = transformPoint(T, wound.localPoint) + glm::vec3(ox, oy, oz);
            const glm::vec3 g = localToGrid(m, transformPoint(glm::inverse(T), at));
            if (std::isfinite(g.x + g.y + g.z)) {
                const int i = stainableVoxelNear(m, glm::ivec3(glm::floor(g)));
                if (i >= 0) {
                    const glm::vec3 blood = bloater ? kBloaterBlood * 0.8f : kStainBlood;
                    Voxel& v = m.voxels[size_t(i)];
                    const glm::ivec3 c(i % m.nx, (i / m.nx) % m.ny, i / (m.nx * m.ny));
                    m.setVoxel(c.x, c.y, c.z, v.material, voxelColour(v) * 0.45f + blood * 0.55f);
                    object->meshDirty = true;
                }
            }
        }

        // Spurts; a spent point is replaced by the last one, looked at under the same index.
        const bool alive = personPart && !person->dead;
        const bool artery = alive && person->arteryCut[size_t(part)];
        const int phase = int(object->serial % uint32_t(kPhases));
        std::vector<BleedPoint>& points = object->bleedPoints;
        for (size_t i = 0; i < points.size();) {
            BleedPoint& point = points[i];
            point.strength *= 1.0f - dt * kDecayPerSecond;
            point.seconds -= dt * (alive ? 1.0f : kDeadDrainFactor);
            if (point.seconds <= 0.0f) {
                point = points.back();
                points.pop_back();
                continue;
            }
            const BleedSpurt spurt = bleedSpurt(time.clock, phase, alive, artery, point.strength);
            const int n = bleedDropCount(dt, point.strength, spurt.rate, rngFloat(state));
            if (n > 0) {
                const glm::vec3 at = transformPoint(T, point.localPoint);
                const glm::vec3 out = glm::mat3(T) * point.localNormal;
                const float length = glm::length(out);
                const glm::vec3 direction = length > 1e-6f ? out / length : glm::vec3(0.0f, 1.0f, 0.0f);
                particles.spawnBlood(at, direction, n, spurt.spread, 0.3f, spurt.topSpeed,
                                     bloater ? std::optional<glm::vec3>(kBloaterBlood) : std::nullopt);
            }
            ++i;
        }
    }
}
