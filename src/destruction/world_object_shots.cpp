// Shots, blades and blasts carving voxel objects: a bullet's crater and channel
// through an object (`shootThroughObject`), the sphere carve they share with
// blades (`carveObjectSphere`), the tint of a wound channel, what the knocked-out
// voxels become (`scatterRemovedVoxels`: chunks, blood, dust), the tissue count
// of a body part's wound (`assessWoundVoxels`) and the raw colour of a cut
// (`paintStump`).
//
// Everything works in the object's own grid (destruction/ObjectDamage.h): the
// callers split the object afterwards (`splitObject`) when it lost voxels.
#include <algorithm>
#include <cmath>

#include "voxel/Materials.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

const glm::vec3 kRingBlood{0.35f, 0.02f, 0.02f};
const glm::vec3 kChannelSkin{0.38f, 0.02f, 0.02f};
const glm::vec3 kChannelTissue{0.42f, 0.04f, 0.04f};
const glm::vec3 kStumpBone{0.9f, 0.78f, 0.72f};

bool isCovering(uint8_t material) { return material == MatSkin || material == MatCloth || material == MatHair; }

// Colour bytes written as the model writes them: truncated.
void setColourBytes(Voxel& v, const glm::vec3& c) {
    const glm::vec3 b = glm::clamp(c, 0.0f, 1.0f) * 255.0f;
    v.r = uint8_t(b.r);
    v.g = uint8_t(b.g);
    v.b = uint8_t(b.b);
}

// The cells of the box [lo, hi] (grid coordinates, floored) clamped to the grid.
struct CellBox {
    glm::ivec3 min{0}, max{-1};
};
CellBox clampedBox(const VoxelModel& m, const glm::vec3& lo, const glm::vec3& hi) {
    CellBox box;
    box.min = glm::max(glm::ivec3(glm::floor(lo)), glm::ivec3(0));
    box.max = glm::min(glm::ivec3(glm::floor(hi)), glm::ivec3(m.nx - 1, m.ny - 1, m.nz - 1));
    return box;
}

// The bloater's green, for its parts; else the default blood.
std::optional<glm::vec3> bloodTint(const VoxelObject& object) {
    const Person* person = object.ownerPerson;
    return person != nullptr ? person->customBloodColor() : std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------
// A bullet through an object
// ---------------------------------------------------------------------------
ShotThroughResult World::shootThroughObject(VoxelObject& object, const glm::vec3& origin, const glm::vec3& direction,
                                            const WeaponStats& weapon, float penetration,
                                            std::vector<RemovedVoxel>& removed) {
    ShotThroughResult result;
    VoxelModel& m = object.model;
    if (m.cellCount() <= 0 || !(m.voxelSize > 0.0f)) return result;
    const glm::mat4 T = physics.bodyTransform(object.body);
    const glm::mat4 toLocal = glm::inverse(T);

    const glm::vec3 start = localToGrid(m, transformPoint(toLocal, origin - direction * 0.1f));
    const glm::vec3 dir = glm::normalize(glm::transpose(glm::mat3(T)) * direction);
    glm::ivec3 cell;
    float hitT = 0.0f;
    if (!m.raycast(start, dir, float(m.nx + m.ny + m.nz) * 4.0f, cell, hitT)) return result;

    result.hit = 1;
    const bool organic = materialInfo(m.voxels[size_t(m.index(cell.x, cell.y, cell.z))].material).organic;
    const glm::vec3 c = glm::vec3(cell) + glm::vec3(0.5f);
    const float crater = weapon.crater;
    carveObjectSphere(object, T, c, crater, organic, removed);
    result.entryPoint = transformPoint(T, gridToLocal(m, c));

    // The channel: half a voxel at a time while the bullet has penetration;
    // each solid voxel costs half its hardness (read before it is carved).
    const float channel = std::max(crater * 0.6f, 0.9f);
    glm::vec3 last = c;
    for (float s = hitT + 0.5f; penetration > 0.0f; s += 0.5f) {
        const glm::vec3 p = start + dir * s;
        const glm::ivec3 at(glm::floor(p));
        if (!m.inside(at.x, at.y, at.z)) {
            result.exited = 1;
            break;
        }
        const uint8_t material = m.voxels[size_t(m.index(at.x, at.y, at.z))].material;
        if (material == 0) continue;
        carveObjectSphere(object, T, p, channel, false, removed);
        penetration -= materialInfo(material).hardness * 0.5f;
        last = p;
    }
    result.penetrationLeft = penetration;
    result.exitPoint = transformPoint(T, gridToLocal(m, last));

    if (organic) {
        if (crater > 0.0f) {
            const float exitCrater = std::max(crater * 0.95f, 1.3f);
            if (result.exited) {
                carveObjectSphere(object, T, last, exitCrater, true, removed);
                tintWoundChannel(m, c, crater);
                tintWoundChannel(m, last, exitCrater);
            } else {
                tintWoundChannel(m, c, crater);
            }
        }
        object.bleedPoints.push_back(BleedPoint{gridToLocal(m, c), -dir, 0.9f, 12.0f});
        if (result.exited) object.bleedPoints.push_back(BleedPoint{gridToLocal(m, last), dir, 1.3f, 12.0f});
    }
    object.meshDirty = true;
    return result;
}

// ---------------------------------------------------------------------------
// Carving
// ---------------------------------------------------------------------------
void World::carveObjectSphere(VoxelObject& object, const glm::mat4& transform, const glm::vec3& centre, float radius,
                              bool bloodRing, std::vector<RemovedVoxel>& removed) {
    VoxelModel& m = object.model;
    if (m.cellCount() <= 0 || !std::isfinite(centre.x + centre.y + centre.z + radius)) return;
    const float outer = bloodRing ? radius + 1.7f : radius;
    const CellBox box = clampedBox(m, centre - glm::vec3(outer), centre + glm::vec3(outer));
    uint64_t& state = rng();
    for (int z = box.min.z; z <= box.max.z; ++z) {
        for (int y = box.min.y; y <= box.max.y; ++y) {
            for (int x = box.min.x; x <= box.max.x; ++x) {
                Voxel& v = m.voxels[size_t(m.index(x, y, z))];
                if (!v.solid()) continue;
                const glm::vec3 local = glm::vec3(x, y, z) + glm::vec3(0.5f);
                const float d = glm::length(local - centre);
                if (d <= radius) {
                    // Tough materials hold at the rim of a crater, never in its core.
                    const float toughness = materialInfo(v.material).toughness;
                    if (toughness > 0.0f && d > 0.35f * radius && rngFloat(state) < toughness) continue;
                    removed.push_back(RemovedVoxel{transformPoint(transform, gridToLocal(m, local)), voxelColour(v), v.material});
                    v.material = 0;
                } else if (bloodRing && d <= outer && (isCovering(v.material) || v.material == MatEye)) {
                    const float w = (1.0f - (d - radius) / (outer - radius)) * 0.55f + 0.2f;
                    setColourBytes(v, glm::mix(voxelColour(v), kRingBlood, w));
                }
            }
        }
    }
}

void tintWoundChannel(VoxelModel& model, const glm::vec3& centre, float radius) {
    if (model.cellCount() <= 0 || !std::isfinite(centre.x + centre.y + centre.z + radius)) return;
    const float half = std::ceil(radius) + 1.0f;
    const CellBox box = clampedBox(model, centre - glm::vec3(half), centre + glm::vec3(half));
    uint64_t& state = rng();
    for (int z = box.min.z; z <= box.max.z; ++z) {
        for (int y = box.min.y; y <= box.max.y; ++y) {
            for (int x = box.min.x; x <= box.max.x; ++x) {
                const Voxel& v = model.voxels[size_t(model.index(x, y, z))];
                if (!v.solid() || v.material == MatBone || !materialInfo(v.material).organic) continue;
                const float d = glm::length(glm::vec3(x, y, z) + glm::vec3(0.5f) - centre);
                if (d > radius + 1.2f) continue;
                const float w = std::clamp(1.0f - (d - radius) / 1.2f, 0.0f, 1.0f) * (0.55f + rngFloat(state) * 0.35f);
                const glm::vec3 target = isCovering(v.material) ? kChannelSkin : kChannelTissue;
                model.setVoxel(x, y, z, v.material, voxelColour(v) * (1.0f - w) + target * w);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// What the knocked-out voxels become
// ---------------------------------------------------------------------------
void World::scatterRemovedVoxels(const VoxelObject& object, const std::vector<RemovedVoxel>& removed,
                                 const glm::vec3& direction, const ShotThroughResult& result, const WeaponStats& weapon,
                                 int& budget) {
    const std::optional<glm::vec3> tint = bloodTint(object);
    const glm::vec3 base =
        object.isStatic ? glm::vec3(0.0f) : physics.pointVelocity(object.body, result.entryPoint);
    const float half = object.model.voxelSize * 0.5f;
    uint64_t& state = rng();  // which cells fly off as chunks (bodies)
    FxRng& looks = fxRng();   // blood and grit
    int organic = 0;
    for (const RemovedVoxel& voxel : removed) {
        const bool flesh = materialInfo(voxel.material).organic;
        organic += flesh ? 1 : 0;
        if (budget >= 1 && rngFloat(state) < (flesh ? weapon.gore : 0.3f)) {
            const glm::vec3 velocity = direction * (1.5f + rngFloat(state) * 4.0f) + base +
                                       randomUnitVector(state) * (0.5f + rngFloat(state) * 2.0f) + glm::vec3(0.0f, 1.0f, 0.0f);
            particles.spawnDebris(voxel.position, velocity, voxel.color, half, flesh);
            budget -= 1;
            continue;
        }
        if (flesh) {
            if (rngFloat(looks) < 0.6f)
                particles.spawnBlood(voxel.position, direction + glm::vec3(0.0f, 0.3f, 0.0f), 1, 0.9f, 1.0f, 4.0f, tint);
        } else if (rngFloat(looks) < 0.5f) {
            const glm::vec3 velocity = randomUnitVector(looks) * 1.5f + direction * (0.5f + rngFloat(looks) * 1.5f);
            particles.spawnParticle(voxel.position, velocity, voxel.color, 0.012f + rngFloat(looks) * 0.013f, false, 1.0f,
                                    false, 0.0f);
        }
    }
    if (organic == 0) return;
    particles.spawnBlood(result.entryPoint, -direction + glm::vec3(0.0f, 0.4f, 0.0f), tint ? 30 : 14, 0.6f, 1.0f, 3.5f,
                         tint);
    if (result.exited) particles.spawnBlood(result.exitPoint, direction, 35, 0.35f, 3.0f, 9.0f, tint);
}

// ---------------------------------------------------------------------------
// Wounds of body parts
// ---------------------------------------------------------------------------
void World::assessWoundVoxels(const VoxelObject& object, const std::vector<RemovedVoxel>& removed,
                              const glm::vec3& hitPoint, BodyHit& hit) const {
    const VoxelModel& m = object.model;
    const int part = object.bodyPart;
    const glm::mat4 toLocal = glm::inverse(physics.bodyTransform(object.body));
    // The caller's blow (direction, force, blast) stays; every count is written afresh.
    BodyHit counted;
    counted.direction = hit.direction;
    counted.force = hit.force;
    counted.blast = hit.blast;
    hit = counted;
    hit.part = part;
    hit.localPoint = transformPoint(toLocal, hitPoint);
    const bool trunk = part >= 0 && part <= 2;  // pelvis, abdomen, chest
    for (const RemovedVoxel& voxel : removed) {
        hit.tissueVoxels += materialInfo(voxel.material).organic ? 1 : 0;
        switch (voxel.material) {
        case MatBone: {
            hit.boneVoxels += 1;
            if (part == 3) hit.skullVoxels += 1;
            if (trunk && m.voxelSize > 0.0f) {
                // The spine runs along the middle of the back (the low-z face).
                const glm::vec3 g = localToGrid(m, transformPoint(toLocal, voxel.position));
                if (std::fabs(g.x - float(m.nx) * 0.5f) <= 1.6f && g.z <= 3.2f) hit.spineVoxels += 1;
            }
            break;
        }
        case MatBrain: hit.brainHit = true; break;
        case MatOrgan:
            if (part == 2) hit.lungVoxels += 1;
            else hit.organVoxels += 1;
            break;
        case MatHeart: hit.heartHit = true; break;
        case MatGuts: hit.gutVoxels += 1; break;
        default: break;
        }
    }
    if ((part != 2 && part != 3) || hit.tissueVoxels <= 0) return;
    const glm::vec3 half = modelHalfSize(m);
    const glm::vec3 p = hit.localPoint;
    if (part == 2 && p.y > 0.55f * half.y && std::fabs(p.x) <= 0.45f * half.x) hit.arteryHit = true;
    if (part == 3 && p.y < -0.45f * half.y) hit.arteryHit = true;
}

void World::paintStump(VoxelObject& object, const glm::vec3& localPoint) {
    VoxelModel& m = object.model;
    if (m.cellCount() <= 0 || !(m.voxelSize > 0.0f)) return;
    const glm::vec3 g = localToGrid(m, localPoint);
    if (!std::isfinite(g.x + g.y + g.z)) return;
    const glm::vec3 c = glm::floor(g);
    const CellBox box = clampedBox(m, c - glm::vec3(3.0f), c + glm::vec3(3.0f));
    uint64_t& state = rng();
    bool changed = false;
    for (int z = box.min.z; z <= box.max.z; ++z) {
        for (int y = box.min.y; y <= box.max.y; ++y) {
            for (int x = box.min.x; x <= box.max.x; ++x) {
                const Voxel& v = m.voxels[size_t(m.index(x, y, z))];
                if (!v.solid() || !materialInfo(v.material).organic) continue;
                const float t = glm::length(glm::vec3(x, y, z) + glm::vec3(0.5f) - g);
                if (t > 2.6f) continue;
                glm::vec3 target = kStumpBone;
                if (v.material != MatBone) {
                    const float r = rngFloat(state);
                    target = glm::vec3(0.42f + r * 0.16f, 0.03f + r * 0.04f, 0.03f + r * 0.03f);
                }
                const float w = std::clamp(1.3f - t / 2.6f, 0.0f, 1.0f);
                m.setVoxel(x, y, z, v.material, glm::mix(voxelColour(v), target, w));
                changed = true;
            }
        }
    }
    if (changed) object.meshDirty = true;
}
