// One bullet: the march of ray casts from the muzzle or the eye until the bullet
// stops, its penetration is spent or its range is used up. Every shooter comes
// here: the player's pellets, people's rifles, the bullet camera's shot.
//
// Each cast runs from the march point to the end of the range with the bodies
// already passed ignored, so a ray that starts inside a body never stops the
// bullet early. What the ray strikes decides: terrain chips and (plaster) lets
// the bullet through; debris, lamps and broken windows let it on for free;
// carvable objects and people are eaten through by the object rules
// (world_shot_bodies.cpp); everything else stops it. At most ten casts.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "voxel/Materials.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "player/combat/ShotSparks.h"
#include "world/World.h"

namespace {

// Bounds the loop in traceShot even when what the bullet meets costs it nothing to pass.
constexpr int kMaxContinuations = 10;
constexpr uint32_t kShotMask = 7u;  // every object layer but the no-collision one
constexpr uint8_t kPlainSurface = MatConcrete;
const glm::vec3 kPlainColour{0.55f, 0.53f, 0.5f};
}  // namespace

// True when a part of a person, living or dead, has its body position within one unit of the
// point. The callers use it to hold back dust and surface effects around people; comparing squared
// distances avoids the root.
bool World::bodyPartNear(const glm::vec3& point) const {
    for (const auto& person : people.list) {
        if (!person) continue;
        for (const VoxelObject* part : person->parts) {
            if (part == nullptr || part->destroyed) continue;
            const glm::vec3 p = physics.bodyPosition(part->body);
            if (glm::dot(p - point, p - point) < 1.0f) return true;
        }
    }
    return false;
}

// A playerDamage above zero marks someone else's bullet and turns on the tests against the player.
// Without an ignore list the player's vehicles are ignored. Direction should be of unit length,
// because distances along it are used as they are. The effects of the whole path come after the
// loop, once end is final.
void World::traceShot(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& tracerStart,
                      const WeaponStats& weapon, int* goreBudget, const IgnoreBodiesFilter* ignoreList,
                      float playerDamage, float range) {
    IgnoreBodiesFilter ignore;
    if (ignoreList != nullptr) ignore = *ignoreList;
    else ignorePlayerVehicles(ignore);
    int localBudget = 0;
    // From here on the pointer is not null; a caller without a gore budget gets one of zero.
    if (goreBudget == nullptr) goreBudget = &localBudget;
    FxRng& looks = fxRng();

    const glm::vec3 D = direction;
    glm::vec3 at = origin;
    float budget = weapon.penetration;
    // The end of the streak unless something stops the bullet. It is drawn no further than 120
    // units, while the casts still use the full range.
    glm::vec3 end = origin + D * std::min(range, 120.0f);
    bool passedPerson = false;
    const bool scatter = weapon.pellets > 1;

    for (int continuations = 0;;) {
        // Measured from the origin, so passing through things does not lengthen the shot: with a
        // range of 200 and the march at 150, 50 are left.
        const float remaining = range - glm::length(at - origin);
        if (remaining <= 0.0f) break;
        RayHit hit;
        ++shots.rayCasts;
        const bool struck = physics.rayCast(at, D, remaining, hit, ignore, kShotMask);

        // Someone else's bullet: the player's capsule, else a near miss.
        if (playerDamage > 0.0f && !player.dead) {
            // The player is tested only up to what the ray struck, so a wall in front gives cover.
            // A hit on the player ends the loop before the surface behind is marked.
            const float segment = struck ? hit.distance : remaining;
            float t = 0.0f;
            if (rayHitsPlayer(at, D, segment, t)) {
                markPlayerBody(at + D * t, D);
                damagePlayer(playerDamage, D, at + D * t, true);
                end = at + D * t;
                break;
            }
            noteNearMiss(at, D, segment);
        }
        if (!struck) break;

        const glm::vec3 H = hit.point;
        const glm::vec3 N = hit.normal;
        // A body without a tag is treated as part of the static map.
        const BodyTag* tag = reinterpret_cast<const BodyTag*>(static_cast<uintptr_t>(hit.userData));
        const uint8_t kind = tag != nullptr ? tag->kind : BodyKind::StaticMap;
        bool goesOn = false;
        glm::vec3 next = H;

        if (kind == BodyKind::StaticMap || (kind == BodyKind::VoxelObject && tag->owner == nullptr)) {
            // Near a person, or once the bullet has gone through one, the dust is left out and the
            // surface effect is told so.
            const bool near = !passedPerson && bodyPartNear(H);
            if (!weapon.melee) shotSurfaceEffect(H, N, D, kPlainSurface, kPlainColour, 1.0f, true, near || passedPerson);
            if (!near && !passedPerson) {
                for (int i = 0; i < 6; ++i)
                    particles.spawnParticle(H + N * 0.03f, N * rngRange(looks, 1.0f, 3.0f) + randomUnitVector(looks) * 1.2f,
                                            kPlainColour, rngRange(looks, 0.012f, 0.025f), false, 0.3f, false, 0.0f);
            }
            shots.lastHit.kind = 2;
            shots.lastHit.point = H;
        } else if (kind == BodyKind::DebrisChunk) {
            auto* chunk = static_cast<DebrisChunk*>(tag->owner);
            if (chunk != nullptr) {
                // The chunk's flesh flag is read before the chunk is discarded.
                if (chunk->flesh) particles.spawnBlood(H, D, 10, 0.6f, 1.0f, 3.0f);
                particles.discardDebris(*chunk);
            }
            goesOn = true;
        } else if (kind == BodyKind::Grenade) {
            // Sets the grenade to go off by running out its fuse. goesOn stays false, so the
            // bullet ends here.
            if (auto* grenade = static_cast<Grenade*>(tag->owner)) grenade->fuse = 0.0f;
        } else if (kind == BodyKind::TerrainChunk) {
            goesOn = shotHitsTerrain(H, N, D, weapon, scatter, passedPerson, budget, next);
        } else if (kind == BodyKind::Lamp) {
            auto* lamp = static_cast<RoomLight*>(tag->owner);
            // A lamp that is already broken makes no new glass or flash but still lets the bullet
            // on.
            if (lamp != nullptr && !lamp->broken) {
                lamp->broken = true;
                lamp->on = false;
                for (int i = 0; i < 18; ++i)
                    particles.spawnParticle(H, D * rngRange(looks, 1.0f, 4.0f) + randomUnitVector(looks) * 2.0f,
                                            glm::vec3(0.8f, 0.9f, 1.0f), rngRange(looks, 0.01f, 0.025f), false, 1.0f,
                                            i < 6, 0.4f);
                addLight(H, glm::vec3(4.5f, 4.5f, 5.0f), 5.0f, 0.12f);
                if (audio) audio->play(Sfx::metal_hit, H, 0.7f, 0.3f);
            }
            goesOn = true;
        } else if (kind == BodyKind::LightSwitch) {
            // the switch stops it, nothing more
        } else if (auto* object = static_cast<VoxelObject*>(tag->owner); object != nullptr) {
            goesOn = shotHitsObject(*object, H, N, D, weapon, budget, goreBudget, ignore, next, passedPerson);
        }

        if (!goesOn) {
            end = H;
            break;
        }
        // The terrain is one body per chunk: a bullet through plaster goes on
        // from past the chipped cell and still meets the walls behind it.
        if (hit.bodyId != kInvalidBodyId && kind != BodyKind::TerrainChunk) ignore.ignore(hit.bodyId);
        // The next cast starts at the point the rule chose: H for things passed freely, the exit
        // point for a carved body.
        at = next;
        if (++continuations >= kMaxContinuations) {
            end = at;
            break;
        }
    }

    // A blow leaves no streak, splash or trail, so the rest is for bullets.
    if (weapon.melee) return;
    if (weapons.damageSource >= 0) {
        shootStreetLamps(origin, end);
        if (weapon.penetration > 100.0f) particles.addLongShotTrail(tracerStart + D * 0.6f, end);
    }
    particles.addShotStreak(tracerStart, end);
    glm::vec3 splash;
    // Checks the finished path in one piece, so water is found however many casts the bullet took.
    if (water.segmentHit(origin, end, splash)) waterSplash(splash, 0.12f);
    shootLeviathan(origin, end);
}

// Finds the point of the segment closest to the eye and judges the miss by its distance. The clamp
// keeps that point between the start of the segment and what the ray struck.
void World::noteNearMiss(const glm::vec3& from, const glm::vec3& direction, float length) {
    const glm::vec3 eye = eyePosition();
    const float t = std::clamp(glm::dot(eye - from, direction), 0.0f, length);
    const glm::vec3 P = from + direction * t;
    const float d = glm::length(eye - P);
    // A closest point within the first two units does not count, which also drops shots that fly
    // away from the eye, where t is 0.
    if (t <= 2.0f) return;
    if (d < 2.5f) {
        // Adds 0.26 for a bullet right at the eye, 0.18 at 1.25 units and close to 0.1 at the
        // edge, up to a total of 1.
        player.suppression = std::min(1.0f, player.suppression + 0.1f + 0.16f * (1.0f - d / 2.5f));
        player.suppressionHold = 0.8f;
    }
    // While the timer runs, further close bullets still suppress but do not whistle or kick the
    // view again.
    if (d < 1.1f && player.whizTimer <= 0.0f) {
        player.whizTimer = 0.12f;
        shots.whizCount += 1;
        if (audio) audio->play(Sfx::bullet_whiz, P, 0.9f, 0.15f);
        view.cameraShake = std::min(1.0f, view.cameraShake + 0.1f + 0.1f * (1.1f - d));
        view.kickPitchVelocity += 0.3f;
        const glm::vec3 right = glm::normalize(glm::cross(viewDirection(), glm::vec3(0.0f, 1.0f, 0.0f)));
        view.kickYawVelocity += glm::dot(right, P - eye) > 0.0f ? -0.8f : 0.8f;
    }
}

// Returns true only when a plaster cell was chipped out and enough budget was left; other terrain
// stops the bullet, chipped or not.
bool World::shotHitsTerrain(const glm::vec3& H, const glm::vec3& N, const glm::vec3& D, const WeaponStats& weapon,
                            bool scatter, bool passedPerson, float& budget, glm::vec3& next) {
    // Looks slightly beyond the surface so that the point falls in the struck cell and not in the
    // air before it. Material and colour are read now because the cell may be removed below.
    const glm::ivec3 cell = terrain.worldToCell(H + D * 0.03f);
    const uint8_t m = terrain.cellAt(cell.x, cell.y, cell.z);
    if (m == 0) return false;
    uint64_t& state = rng();
    const float hardness = std::max(materialInfo(m).hardness, 1e-3f);
    const float s = scatter ? 0.5f : 1.0f;
    const float x = weapon.penetration > 100.0f ? 2.0f : 0.0f;
    const glm::vec3 colour = terrain.voxelColor(cell, m);
    const glm::vec3 centre = terrain.voxelCenter(cell);
    // With a crater of 1 and a hardness of 1 the chance is 0.35, or 0.175 for a pellet. A
    // penetration above 100 adds 2, which makes it certain at that hardness. The voxel is removed
    // only if the roll succeeds, and a refused removal counts as not chipped.
    const bool chipped = rngFloat(state) < (weapon.crater * 0.35f * s + x) / hardness && terrain.removeVoxel(cell);

    const bool muted = passedPerson || bodyPartNear(H);
    const int dust = muted ? 0 : (chipped ? 14 : 5);
    if (!weapon.melee) shotSurfaceEffect(H, N, D, m, colour, chipped ? 1.4f : 1.0f, !chipped, muted);
    // The dust, on the looks-only source: a full particle budget skips it whole.
    if (particles.particleCount() < particles.particleCap) {
        FxRng& looks = fxRng();
        for (int i = 0; i < dust; ++i) {
            const glm::vec3 velocity = N * rngRange(looks, 1.0f, 3.5f) + randomUnitVector(looks) * 1.3f;
            const glm::vec3 shade = colour * rngRange(looks, 0.8f, 1.1f);
            particles.spawnParticle(H + N * 0.03f, velocity, shade, rngRange(looks, 0.015f, 0.04f), false, 1.0f, false, 0.0f);
        }
    }
    if (chipped) {
        if (!muted) {
            for (int i = 0; i < 3; ++i) {
                const glm::vec3 p = centre + glm::vec3(rngRange(state, -0.06f, 0.06f), rngRange(state, -0.06f, 0.06f),
                                                       rngRange(state, -0.06f, 0.06f));
                particles.spawnDebris(p, N * rngRange(state, 1.5f, 4.0f) + randomUnitVector(state) * 1.5f, colour, 0.045f,
                                      false);
            }
        }
        // Runs after the removal, so the terrain is examined with the cell already gone.
        releaseLooseTerrain(VoxelList{cell}, false);
    }
    if (m == MatOre) {
        shotSparks(particles, H, N, 8);
        if (audio) audio->play(Sfx::metal_hit, H, 0.6f, 0.2f);
    }
    shots.lastHit.kind = 2;
    shots.lastHit.point = H;
    // A budget of 10 goes on with 7, while exactly 3 is not enough. The march resumes 0.2 units
    // beyond the cell's centre.
    if (m == MatPlaster && chipped && budget > 3.0f) {
        budget -= 3.0f;
        next = centre + D * 0.2f;
        return true;
    }
    return false;
}
