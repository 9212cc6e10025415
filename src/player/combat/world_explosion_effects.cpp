// What a blast draws and does to the world itself (the steps of `explode`,
// world_explosion.cpp): the fireball with its smoke, dust, flash, light and
// shock rings; the terrain crater with its flying chunks and grit, and nearby
// building material broken into fragments; the scorch marks; and what it does
// to voxel objects: barrels set off, gas tanks opened, glass shattered, door
// hinges broken, and the carving of objects near the crater, which is how a
// blast wounds people (every part of a person is a voxel object).
//
// The caps keep one blast bounded: 60 crater chunks, 180 object chunks, 1800
// fractured cells, 45 fragments.
#include <algorithm>
#include <cmath>

#include "destruction/ObjectDamage.h"
#include "people/BodyHit.h"
#include "player/combat/BlastRules.h"
#include "voxel/Materials.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

// Starting budget of explosionCrater for one call. Once it is spent, the remaining voxels can
// still fly as small grit, so a big crater loses only its larger pieces.
constexpr int kCraterChunks = 60;
constexpr int kObjectChunks = 180;
// Tested in the conditions of all three scan loops, so reaching it ends the whole scan. The scan
// climbs from the lowest layer, so a blast that hits the cap leaves the higher cells unbroken.
constexpr size_t kFractureCells = 1800;
constexpr int kFragments = 45;
constexpr int kCellsPerFragment = 7;
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};
const glm::vec3 kScorch{0.07f, 0.065f, 0.06f};

// A direction drawn uniformly in the unit ball, not too near the centre.
glm::vec3 ballDirection(uint64_t& state) {
    // Draws points in the cube until one lands in the ball. The ball fills about 52% of the cube,
    // so it takes about two tries on average and the number of random draws varies from call to
    // call.
    for (;;) {
        const glm::vec3 w(rngRange(state, -1.0f, 1.0f), rngRange(state, -1.0f, 1.0f), rngRange(state, -1.0f, 1.0f));
        const float q = glm::dot(w, w);
        // The result is not of unit length. The lower bound keeps its length above 0.01, which the
        // division by that length in explosionObjects relies on.
        if (q > 0.0001f && q <= 1.0f) return w;
    }
}

}  // namespace

// Draws from fxRng(), while the crater and the object carving draw from rng(). Nothing random here
// decides what gets broken or who gets hurt, and new effects should keep to that.
void World::explosionFireball(const glm::vec3& P, float r) {
    FxRng& state = fxRng();  // all of it is looks
    for (int i = 0; i < 80; ++i) {
        const float t = rngFloat(state);
        // One draw moves all channels together: t = 0 gives yellow (1, 0.85, 0.3) and t = 1 gives
        // a deep orange red (1, 0.3, 0.05).
        const glm::vec3 colour(1.0f, 0.85f - 0.55f * t, 0.3f - 0.25f * t);
        const glm::vec3 u = randomUnitVector(state);
        const glm::vec3 velocity = (2.0f + 9.0f * rngFloat(state)) * r * u + 2.0f * kUp;
        const glm::vec3 at = P + 0.2f * randomUnitVector(state);
        particles.spawnParticle(at, velocity, colour, 0.07f + 0.13f * rngFloat(state), false, 0.25f, true,
                                0.2f + 0.35f * rngFloat(state));
    }
    // Neither the count nor the speeds of these grey puffs depend on r, unlike the darker smoke
    // further down.
    for (int i = 0; i < 40; ++i) {
        const float g = 0.28f + 0.17f * rngFloat(state);
        const glm::vec3 velocity = (0.8f + 1.7f * rngFloat(state)) * kUp + (0.5f + 2.0f * rngFloat(state)) * randomUnitVector(state);
        const glm::vec3 at = P + 0.5f * randomUnitVector(state) + 0.3f * kUp;
        particles.spawnParticle(at, velocity, glm::vec3(g), 0.05f + 0.08f * rngFloat(state), false, -0.15f, false,
                                1.2f + 1.3f * rngFloat(state));
    }
    for (int i = 0; i < 30; ++i) {
        const glm::vec3 velocity = 3.0f * kUp + (3.0f + 6.0f * rngFloat(state)) * randomUnitVector(state);
        const glm::vec3 at = P + 0.3f * randomUnitVector(state);
        particles.spawnParticle(at, velocity, glm::vec3(0.45f, 0.42f, 0.38f), 0.02f + 0.03f * rngFloat(state), false,
                                1.0f, false, -1.0f);
    }
    particles.spawnBlastFlash(P, 0.7f * r);
    addLight(P + 0.5f * kUp, glm::vec3(18.0f, 9.9f, 3.6f) * r, 16.0f * r, 0.4f);
    // The probe starts half a unit above P, so a blast lying on the surface or slightly under it
    // still looks down from above.
    const float G = terrain.groundBelow(P + 0.5f * kUp);
    // The rings sit 0.1 above the ground when it is within 1.5 below the blast, and otherwise hang
    // 1.4 below P. With P.y = 10, ground at 9 gives 9.1 and ground at 2 gives 8.6.
    const glm::vec3 ring(P.x, std::max(P.y - 1.5f, G) + 0.1f, P.z);
    particles.spawnShockRing(ring, 1.5f * r, 0.05f, glm::vec4(1.0f, 0.75f, 0.45f, 1.6f));
    particles.spawnShockRing(ring, 3.2f * r, 0.08f, glm::vec4(0.75f, 0.7f, 0.65f, 1.0f));
    // The count is cut down to a whole number: r = 1.5 gives 54 puffs. Each starts off centre
    // along the same horizontal direction it flies in, so the dust spreads as a ring.
    for (int i = 0, n = int(36.0f * r); i < n; ++i) {
        const float c = 0.8f + 0.3f * rngFloat(state);
        const float theta = 6.2831f * rngFloat(state);
        const glm::vec3 h(std::cos(theta), 0.0f, std::sin(theta));
        const glm::vec3 velocity = (4.0f + 5.0f * rngFloat(state)) * r * h + (0.2f + 0.8f * rngFloat(state)) * kUp;
        const glm::vec3 at = ring + (0.2f + 0.6f * rngFloat(state)) * h;
        particles.spawnParticle(at, velocity, c * glm::vec3(0.5f, 0.46f, 0.4f), 0.09f + 0.11f * rngFloat(state), false,
                                -0.02f, false, 0.8f + rngFloat(state));
    }
    const glm::vec3 wind = windVector();
    for (int i = 0, n = int(18.0f * r); i < n; ++i) {
        const float g = 0.08f + 0.1f * rngFloat(state);
        const glm::vec3 velocity = 0.3f * wind + 0.3f * randomUnitVector(state) + (0.6f + rngFloat(state)) * kUp;
        const glm::vec3 at = P + 0.6f * randomUnitVector(state) + (0.3f + 1.2f * rngFloat(state)) * kUp;
        particles.spawnParticle(at, velocity, glm::vec3(g), 0.2f + 0.2f * rngFloat(state), false, -0.08f, false,
                                3.0f + 2.5f * rngFloat(state));
    }
    for (int i = 0, n = int(14.0f * r); i < n; ++i) {
        const glm::vec3 colour(1.0f, 0.4f + 0.3f * rngFloat(state), 0.1f);
        const glm::vec3 velocity = (3.0f + 4.0f * rngFloat(state)) * kUp + (4.0f + 6.0f * rngFloat(state)) * randomUnitVector(state);
        const glm::vec3 at = P + 0.3f * randomUnitVector(state);
        particles.spawnParticle(at, velocity, colour, 0.012f + 0.013f * rngFloat(state), false, 1.0f, true,
                                0.8f + rngFloat(state));
    }
}

// Carves first, then throws chunks, breaks nearby building material and finally hands all the lost
// cells over in one go. If the sphere removes nothing it returns at once, and the fracture scan
// does not run either. The factor s acts only on the speed passed for the fragments.
void World::explosionCrater(const glm::vec3& P, float r, float s) {
    uint64_t& state = rng();
    const float Rc = 1.9f * r;
    std::vector<RemovedVoxel> removed;
    terrain.carveSphere(P, Rc, removed);
    if (removed.empty()) return;
    particles.eraseStains(P, Rc + 0.3f);

    const float N = float(removed.size());
    int budget = kCraterChunks;
    for (const RemovedVoxel& v : removed) {
        // The upward 0.3 outweighs the 0.1 jitter, so a voxel exactly at P still has a direction
        // to normalise.
        const glm::vec3 dir = glm::normalize(v.position - P + 0.1f * randomUnitVector(state) + 0.3f * kUp);
        // Aims at about 60 chunks whatever the crater size, plus 2% of the voxels. N = 1000 gives
        // a chance of 0.08, or 80 expected, so the budget cuts it off at 60; N = 40 gives 1.5, so
        // each voxel becomes a chunk. The literal 60 matches kCraterChunks and should change with
        // it.
        if (budget > 0 && rngFloat(state) < 60.0f / N + 0.02f) {
            const glm::vec3 velocity = (5.0f + 9.0f * rngFloat(state)) * r * dir + (2.0f + 3.0f * rngFloat(state)) * kUp;
            particles.spawnDebris(v.position, velocity, v.color, 0.05f + 0.05f * rngFloat(state), false);
            --budget;
        } else if (rngFloat(state) < 0.12f) {
            const glm::vec3 velocity = (3.0f + 6.0f * rngFloat(state)) * dir + randomUnitVector(state);
            particles.spawnParticle(v.position, velocity, v.color, 0.03f + 0.04f * rngFloat(state), false, 1.0f, false,
                                    -1.0f);
        }
    }

    // Building material near the crater breaks into fragments.
    const glm::ivec3 c0 = terrain.worldToCell(P);
    const float vs = terrain.voxelSize;
    // Half the side of the scanned cube in cells, rounded up so the outermost partial cell counts.
    // With r = 1 and cells of 0.1, 1.4 * 1.9 / 0.1 = 26.6 becomes 27, a cube of 55 cells a side.
    const int R = int(std::ceil(1.4f * Rc / vs));
    VoxelList taken;
    for (int dy = -R; dy <= R && taken.size() < kFractureCells; ++dy) {
        for (int dz = -R; dz <= R && taken.size() < kFractureCells; ++dz) {
            for (int dx = -R; dx <= R && taken.size() < kFractureCells; ++dx) {
                const glm::ivec3 c = c0 + glm::ivec3(dx, dy, dz);
                if (!terrain.isCellValid(c.x, c.y, c.z)) continue;
                // Read after carveSphere, so the scan sees the terrain with the crater already
                // cut.
                const uint8_t m = terrain.cellAt(c.x, c.y, c.z);
                if (!isStructuralMaterial(m)) continue;
                const glm::vec3 centre = terrain.origin + (glm::vec3(c) + 0.5f) * vs;
                const float chance = blast::fractureChance(materialInfo(m).hardness, Rc, glm::length(centre - P));
                // A cell with no chance draws no random number, so cells out of reach do not shift
                // the sequence for later ones.
                if (chance > 0.0f && rngFloat(state) < chance) taken.push_back(c);
            }
        }
    }
    if (!taken.empty()) fractureCells(taken, kCellsPerFragment, P, 7.0f * r * s, weapons.damageSource >= 0, kFragments);

    VoxelList loose;
    loose.reserve(removed.size() + taken.size());
    // Turns positions back into cell indices, the inverse of the centre formula above: the centre
    // of cell 12 lies at 12.5 cells from the origin and floors to 12.
    for (const RemovedVoxel& v : removed)
        loose.push_back(glm::ivec3(glm::floor((v.position - terrain.origin) / vs)));
    loose.insert(loose.end(), taken.begin(), taken.end());
    releaseLooseTerrain(loose, false);
}

void World::explosionScorch(const glm::vec3& P, float r) {
    const float G = terrain.groundBelow(P + 0.5f * kUp);
    // A blast 1.5 or more above the ground leaves no marks. Written as a negated test, it also
    // returns when the height is not a number.
    if (!(P.y - G < 1.5f)) return;
    FxRng& state = fxRng();
    particles.addSplat(glm::vec3(P.x, G, P.z), kUp, 1.3f * r, kScorch);
    for (int i = 0; i < 6; ++i) {
        const float x = P.x + (2.0f * rngFloat(state) - 1.0f) * r;
        const float z = P.z + (2.0f * rngFloat(state) - 1.0f) * r;
        // Each small mark looks up its own ground height, since the terrain around P need not be
        // level.
        const float g = terrain.groundBelow(glm::vec3(x, P.y + 0.5f, z));
        particles.addSplat(glm::vec3(x, g, z), kUp, 0.3f + 0.4f * rngFloat(state), kScorch);
    }
}

void World::explosionObjects(const glm::vec3& P, float r, float s, float I) {
    uint64_t& state = rng();
    const float Ro = 0.9f * r * gameModeCraterScale();
    int budget = kObjectChunks;

    // A snapshot, so the handlers below may change `objects` without upsetting this loop, and
    // anything they add is not visited by this blast. The pointers own nothing: the objects must
    // stay allocated until the loop ends.
    std::vector<VoxelObject*> list;
    list.reserve(objects.size());
    for (const VoxelObjectPtr& object : objects)
        if (object && !object->destroyed) list.push_back(object.get());

    std::vector<RemovedVoxel> removed;
    for (VoxelObject* object : list) {
        // An object handled earlier in the loop may have destroyed this one since the snapshot.
        if (object->destroyed) continue;
        VoxelModel& m = object->model;
        const glm::mat4 T = physics.bodyTransform(object->body);
        const glm::vec3 p(T[3]);
        // Half the diagonal of the model's box, used as a bounding radius. A 20 x 20 x 10 model
        // with voxels of 0.1 has a diagonal of 30 cells, so hd = 1.5.
        const float hd = glm::length(glm::vec3(float(m.nx), float(m.ny), float(m.nz))) * m.voxelSize * 0.5f;
        const float d = glm::length(p - P);
        if (d > hd + I) continue;
        // The tiny upward nudge gives an object sitting exactly at P a direction instead of a zero
        // vector.
        const glm::vec3 away = glm::normalize(p - P + glm::vec3(0.0f, 0.001f, 0.0f));

        if (object->explosive) {
            explodeObject(object, 0.12f + 0.18f * rngFloat(state));
            continue;
        }
        if (object->gasLeak) startGasLeak(object, p);
        // Measured to the object's position without hd. Glass further out is not shattered here
        // but can still be carved below.
        if (object->glassPane && d < 0.8f * I) {
            shatterObject(*object, p, away);
            continue;
        }
        if (object->door && d < 0.55f * I) {
            for (Door& door : indoor.doors) {
                if (door.object == object && physics.isConstraintValid(door.hinge)) {
                    breakDoorHinge(door);
                    break;
                }
            }
        }
        // Tests destroyed again because the steps above may have set it.
        if (object->destroyed || d > hd + Ro || !object->destructible) continue;

        // Carve the voxels within the crater, the rim ragged and tough ones holding.
        const glm::mat4 inv = glm::inverse(T);
        // Moving the blast into the object's own frame lets the sphere be tested against an
        // unrotated grid.
        const glm::vec3 local = transformPoint(inv, P);
        const glm::vec3 c = localToGrid(m, local);
        const float rv = Ro / m.voxelSize;
        // If the sphere misses the grid, clamping still leaves an edge layer of cells; the
        // distance tests below reject those.
        const glm::ivec3 lo = glm::clamp(glm::ivec3(glm::floor(c - 1.2f * rv)), glm::ivec3(0),
                                         glm::ivec3(m.nx - 1, m.ny - 1, m.nz - 1));
        const glm::ivec3 hi = glm::clamp(glm::ivec3(glm::floor(c + 1.2f * rv)), glm::ivec3(0),
                                         glm::ivec3(m.nx - 1, m.ny - 1, m.nz - 1));
        // One seed per object: a cell's rim jitter then depends on its coordinates and this seed,
        // not on the order cells are visited.
        const uint32_t seed = uint32_t((rngStep(state) >> 16) % 100000u);
        // No rim reaches past 1.2 rv: cells beyond 1.25 rv are passed over
        // before the exact test (which draws nothing for them either). Each
        // row walks only the span the sphere can reach; inside 0.75 rv every
        // rim holds, so the jitter and the distance are not needed there.
        const float outside = 1.25f * 1.25f * rv * rv;
        // The factor 0.999 leaves room for rounding, so cells right at 0.75 rv go through the
        // exact test. With rv = 10, core is about 56.2 and outside 156.25, both squared distances.
        const float core = 0.999f * (0.75f * rv) * (0.75f * rv);
        const int nx = m.nx, ny = m.ny;
        Voxel* const cells = m.voxels.data();
        int lastMaterial = -1;
        float holds = 0.0f;  // 0.6 x the toughness of lastMaterial
        removed.clear();
        for (int z = lo.z; z <= hi.z; ++z) {
            const float dz = float(z) + 0.5f - c.z;
            for (int y = lo.y; y <= hi.y; ++y) {
                const float dy = float(y) + 0.5f - c.y;
                const float rest = outside - (dy * dy + dz * dz);
                if (dy * dy + dz * dz > outside) continue;
                // A cell one either side of the span is still tested exactly.
                const float reach = std::sqrt(std::max(rest, 0.0f));
                const int x0 = std::max(lo.x, int(std::floor(c.x - 0.5f - reach)) - 1);
                const int x1 = std::min(hi.x, int(std::ceil(c.x - 0.5f + reach)) + 1);
                // Cells are stored with x running fastest, then y, then z.
                Voxel* row = cells + (size_t(y) * size_t(nx) + size_t(z) * size_t(nx) * size_t(ny));
                const CellRowPlacer place(T, m, y, z);
                for (int x = x0; x <= x1; ++x) {
                    Voxel& v = row[x];
                    if (v.material == 0) continue;
                    const float dx = float(x) + 0.5f - c.x;
                    const float d2 = dx * dx + dy * dy + dz * dz;
                    if (d2 > outside) continue;
                    if (!(d2 < core)) {
                        const float e = std::sqrt(d2);
                        const float j = blast::carveJitter(uint32_t(x), uint32_t(y), uint32_t(z), seed);
                        // The rim lies between 0.75 and 1.2 rv. With rv = 10, a cell at distance 9
                        // is carved only if its jitter is at least a third.
                        if (e > (0.75f + 0.45f * j) * rv) continue;
                    }
                    if (v.material != lastMaterial) {
                        lastMaterial = v.material;
                        holds = 0.6f * materialInfo(lastMaterial).toughness;
                    }
                    // A toughness of 0.5 lets a voxel survive 30% of the time, even at the centre
                    // of the blast.
                    if (rngFloat(state) < holds) continue;
                    // Recorded before the material is cleared, because the colour and material are
                    // read from the same voxel.
                    removed.push_back(RemovedVoxel{place.at(x), voxelColour(v), v.material});
                    v.material = 0;
                }
            }
        }
        // An object that lost no voxel takes no hit: its owner is not wounded and it is not split.
        if (removed.empty()) continue;
        object->meshDirty = true;
        BodyHit hit;
        hit.part = -1;
        hit.direction = away;
        hit.force = 2.5f;
        hit.blast = true;
        // Works out the wound from the removed voxels; hit.tissueVoxels is read below to decide on
        // the heavy bleeding.
        assessWoundVoxels(*object, removed, p, hit);

        Person* owner = object->ownerPerson;
        const std::optional<glm::vec3> tint = owner != nullptr ? owner->customBloodColor() : std::nullopt;
        // Must be reset: it still holds the last material of the carving loop, and a first voxel
        // of that material would otherwise keep organic at false.
        lastMaterial = -1;
        bool organic = false;
        for (const RemovedVoxel& v : removed) {
            if (v.material != lastMaterial) {
                lastMaterial = v.material;
                organic = materialInfo(lastMaterial).organic;
            }
            // Every voxel draws its jitter; only a chunk or a drop needs the
            // direction it makes, so most voxels of a crate skip the two roots.
            const glm::vec3 w = ballDirection(state);
            const auto direction = [&] { return glm::normalize(v.position - P + 0.05f * w / glm::length(w)); };
            // The budget is shared by all objects of the blast, so those early in the list use it
            // up first. Organic voxels that miss out may still give a drop of blood.
            if (budget > 0 && rngFloat(state) < (organic ? 0.3f : 0.25f)) {
                const glm::vec3 dir = direction();
                const glm::vec3 velocity = (5.0f + 11.0f * rngFloat(state)) * r * s * dir + (1.0f + 3.0f * rngFloat(state)) * kUp;
                particles.spawnDebris(v.position, velocity, v.color, 0.5f * m.voxelSize, organic);
                --budget;
            } else if (organic && rngFloat(state) < 0.5f) {
                particles.spawnBlood(v.position, direction(), 1, 0.5f, 3.0f, 10.0f, tint);
            }
        }
        if (hit.tissueVoxels > 0) {
            particles.spawnBlood(p, glm::normalize(p - P + 0.5f * kUp), 40, 0.7f, 2.0f, 9.0f, tint);
            const glm::vec3 half = modelHalfSize(m);
            // Clamping the blast centre to the model's box gives the box point nearest to it, so
            // the bleeding starts on the side facing the blast. With half = (0.2, 0.4, 0.2), a
            // centre at (1, 0.1, 0) gives (0.2, 0.1, 0).
            const glm::vec3 at = glm::clamp(local, -half, half);
            object->bleedPoints.push_back(BleedPoint{at, glm::normalize(at + glm::vec3(0.0f, 0.001f, 0.0f)), 2.0f, 8.0f});
            playSound(Sfx::gore_splat, p, 0.8f, 0.15f);
        }
        // Runs after the carving, since only then do the gaps that can part the object exist.
        splitObject(*object);
        if (owner != nullptr) {
            notePlayerHit(owner);
            // Called once for each carved object, so a person with three carved parts takes three
            // hits from one blast.
            owner->applyHit(*this, hit);
        } else if (object->balancerPart) {
            balancerTakesHit(*object, hit);
        }
    }
}
