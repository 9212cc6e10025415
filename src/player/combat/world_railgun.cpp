// The railgun's ray: 110 m straight through everything but bedrock. Each
// stretch of terrain it meets is bored up to 3 m deep (a cross of five cells
// every 0.08 m); every body along the line takes the ordinary bullet with the
// railgun's row, so people behind a wall and behind each other are all hit.
// A glowing beam, glints and lights follow the line.
//
// Bounds: 24 segments, 3 m of tunnel per stretch, 80 terrain chunks a shot; the
// removed cells go to the loose-terrain check once, after the whole ray.
#include <algorithm>
#include <cmath>

#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "weapons/WeaponTable.h"
#include "world/World.h"

namespace {

// Moves a point along one line, casting a new ray from it after each thing met, until range,
// segments or a tunnel run out. Terrain is sampled and cut in small steps, while a struck body is
// damaged and then ignored so the line can pass it. The end point found this way then places the
// beam, particles and lights. weapons.damageSource is changed for the whole shot and restored on
// the last line, so any early return added in between must restore it too.
constexpr int kRailgun = 17;
constexpr float kRange = 110.0f;        // m
constexpr float kTunnelStep = 0.08f;    // m
constexpr float kTunnelDepth = 3.0f;    // m
constexpr int kMaxSegments = 24;
constexpr int kMaxChunks = 80;
// Four empty samples in a row, spanning 0.24 m, count as having left the terrain; a narrower gap
// is crossed within the same stretch.
constexpr int kMissesToLeave = 4;

}  // namespace

void World::fireRailgun(const glm::vec3& origin, const glm::vec3& D, const glm::vec3& muzzle) {
    const int savedSource = weapons.damageSource;
    weapons.damageSource = kRailgun;
    uint64_t& state = rng();
    const WeaponStats& row = weaponTable[kRailgun];
    int goreBudget = row.max_meat;
    IgnoreBodiesFilter ignore;
    VoxelList removed;
    int chunks = 0;
    // The range still left, measured from the current point; hits and bored stretches are both
    // charged to it.
    float a = kRange;
    glm::vec3 at = origin;
    glm::vec3 end = origin + kRange * D;
    bool tunnelled = false;

    // Empties one cell of the cross and throws two chunks from it.
    auto cut = [&](const glm::ivec3& c) {
        if (!terrain.isCellValid(c.x, c.y, c.z)) return;
        if (terrain.streamed && !terrain.isChunkColumnLoaded(c.x, c.z)) return;
        const uint8_t m = terrain.cellAt(c.x, c.y, c.z);
        if (m == MatEmpty || m == MatBedrock) return;
        // Colour and centre are read while the cell still exists, because the chunks thrown after
        // its removal need them.
        const glm::vec3 colour = terrain.voxelColor(c, m);
        const glm::vec3 centre = terrain.voxelCenter(c);
        if (!terrain.removeVoxel(c)) return;
        removed.push_back(c);
        // The count runs over the whole shot: after 40 cells the 80 chunks are spent, and further
        // cells vanish without debris.
        for (int k = 0; k < 2 && chunks < kMaxChunks; ++k, ++chunks) {
            const glm::vec3 jitter(rngRange(state, -0.08f, 0.08f), rngRange(state, -0.08f, 0.08f),
                                   rngRange(state, -0.08f, 0.08f));
            particles.spawnDebris(centre + jitter, D * rngRange(state, 3.0f, 8.0f) + randomUnitVector(state) * 2.5f,
                                  colour, 0.05f, false);
        }
    };
    // The cross's side arms lie on the horizontal axis the ray follows least: for D = (0.2, 0,
    // 0.98) that is X. On the other axis they would mostly lie along the tunnel instead of
    // widening it.
    const glm::ivec3 across = std::abs(D.x) <= std::abs(D.z) ? glm::ivec3(1, 0, 0) : glm::ivec3(0, 0, 1);

    for (int segments = 0;; ++segments) {
        if (segments >= kMaxSegments || a <= 0.0f) {
            end = segments >= kMaxSegments ? origin + kRange * D : at;
            break;
        }
        RayHit hit;
        if (!physics.rayCast(at, D, a, hit, ignore, RayMask::Gameplay)) {
            end = at + a * D;
            break;
        }
        a -= hit.distance;
        const BodyTag* tag = reinterpret_cast<const BodyTag*>(static_cast<uintptr_t>(hit.userData));
        // A hit without a tag counts as static map. It is neither bored nor damaged, only ignored,
        // and the line goes on behind it.
        const uint8_t kind = tag != nullptr ? tag->kind : BodyKind::StaticMap;
        if (kind == BodyKind::TerrainChunk) {
            // 2 cm past the surface, so that the first sample falls in the solid cell and not in
            // the air before it.
            glm::vec3 p = hit.point + 0.02f * D;
            float depth = 0.0f;
            int misses = 0;
            bool stopped = false;
            for (;;) {
                const glm::ivec3 c = terrain.worldToCell(p);
                // Cells outside the terrain or in columns not loaded are never read. They count as
                // empty, so the bore leaves there as it would into open air.
                const bool resident = terrain.isCellValid(c.x, c.y, c.z) &&
                                      (!terrain.streamed || terrain.isChunkColumnLoaded(c.x, c.z));
                const uint8_t m = resident ? terrain.cellAt(c.x, c.y, c.z) : uint8_t(MatEmpty);
                if (m == MatBedrock) {
                    stopped = true;
                    break;
                }
                if (m != MatEmpty) {
                    misses = 0;
                    for (const glm::ivec3& o : {glm::ivec3(0), glm::ivec3(0, 1, 0), glm::ivec3(0, -1, 0), across, -across})
                        cut(c + o);
                } else if (++misses >= kMissesToLeave) {
                    break;
                }
                p += kTunnelStep * D;
                depth += kTunnelStep;
                // Reaching the depth limit ends the whole shot inside the terrain, not just this
                // stretch. Empty samples count too, so the limit falls after about 38 steps.
                if (depth >= kTunnelDepth) {
                    stopped = true;
                    break;
                }
            }
            if (stopped) {
                end = p;
                break;
            }
            a -= depth;
            // The next ray starts where the bore came out. Terrain is not added to the ignore
            // list, so a second wall is met again and gets a full 3 m of its own.
            at = p;
            continue;
        }
        if (kind == BodyKind::VoxelObject && tag->owner != nullptr) {
            VoxelObject& object = *static_cast<VoxelObject*>(tag->owner);
            // A gunship takes a fixed amount of damage in place of the bullet trace.
            if (object.gunshipBody) {
                damageGunship(260.0f);
            } else {
                if (object.ownerPerson != nullptr) blastCounters.railPeopleStruck += 1;
                // The trace begins 25 cm before the hit to enter the body from outside, and all
                // bodies on the line share one gore budget.
                traceShot(hit.point - 0.25f * D, D, hit.point, row, &goreBudget, nullptr, 0.0f, 1.6f);
            }
        }
        // Without this the next ray, starting just 2 cm further on, would meet the same body again
        // and use up the segments.
        if (hit.bodyId != kInvalidBodyId) ignore.ignore(hit.bodyId);
        at = hit.point + 0.02f * D;
    }
    if (!removed.empty()) {
        tunnelled = true;
        releaseLooseTerrain(removed, false);
    }
    if (tunnelled) blastCounters.railTunnels += 1;

    weaponSide.railgunBeams.push_back(RailBeam{muzzle, end, 0.7f});
    const float length = glm::length(end - muzzle);
    const glm::vec3 along = length > 1e-4f ? (end - muzzle) / length : D;
    // One glint every 0.6 m, so a beam of the full 110 m spawns about 184.
    for (float t = 0.0f; t <= length; t += 0.6f) {
        particles.spawnParticle(muzzle + along * t + randomUnitVector(state) * 0.05f, randomUnitVector(state) * 0.4f,
                                glm::vec3(0.4f, 0.9f, 1.0f), rngRange(state, 0.01f, 0.02f), false, 1.0f, true,
                                rngRange(state, 0.2f, 0.5f));
    }
    // The four lights sit at 1/8, 3/8, 5/8 and 7/8 of the beam, the middles of four equal parts.
    for (int k = 0; k < 4; ++k)
        addLight(muzzle + (end - muzzle) * ((2.0f * float(k) + 1.0f) / 8.0f), glm::vec3(1.5f, 4.0f, 5.0f), 6.0f, 0.2f);
    view.cameraShake = std::max(view.cameraShake, 0.35f);
    emitNoise(origin, 30.0f);
    weapons.damageSource = savedSource;
}
