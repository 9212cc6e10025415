// Loose terrain and the structural re-check queue.
//
// Whenever terrain cells are emptied, two questions follow: did a group of
// voxels lose every connection to the ground (it falls now), and can what still
// stands carry its load (asked later, on a worker thread, by the structure
// update)? `releaseLooseTerrain` is the one entry for both. Its forced mode is
// the fire's: burnt-out cells free their pieces without a re-check, and small
// burning pieces go up as embers.
//
// `queueStructureCheck` merges damage that arrives in quick succession into one
// region, so a burst of fire on one building becomes one analysis shortly after
// the burst.
#include <chrono>
#include <cstdio>

#include "destruction/ObjectDamage.h"
#include "destruction/PieceRest.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kLooseFriction = 0.8f;
constexpr float kLooseAngularDamping = 0.2f;
constexpr float kLooseSpin = 0.5f;  // rad/s

// Cells of the piece whose live material bears load.
int structuralCells(const Terrain& terrain, const VoxelList& piece) {
    int count = 0;
    for (const glm::ivec3& c : piece)
        if (terrain.isCellValid(c.x, c.y, c.z) && isStructuralMaterial(terrain.cellAt(c.x, c.y, c.z))) ++count;
    return count;
}

// The longest side of the piece's box, in cells.
int longestExtent(const VoxelList& piece) {
    glm::ivec3 lo = piece.front(), hi = piece.front();
    for (const glm::ivec3& c : piece) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    const glm::ivec3 size = hi - lo + 1;
    return std::max(size.x, std::max(size.y, size.z));
}

// World centre of a model voxel of a piece cut out around `centre`, unrotated.
glm::vec3 pieceVoxelCentre(const VoxelModel& m, int index, const glm::vec3& centre) {
    return centre + cellCentreLocal(m, index);
}

}  // namespace

// ---------------------------------------------------------------------------
// Loose pieces
// ---------------------------------------------------------------------------
void World::releaseLooseTerrain(const VoxelList& cells, bool forced) {
    if (!forced) queueStructureCheck(cells);

    const auto started = std::chrono::steady_clock::now();
    std::vector<VoxelList> pieces;
    terrain.findLoosePieces(cells, forced ? kForcedLooseSearchLimit : kLooseSearchLimit, pieces);
    const double searchMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (pieces.empty()) return;

    int largest = 0, longest = 0;
    for (const VoxelList& piece : pieces) {
        largest = std::max(largest, int(piece.size()));
        longest = std::max(longest, longestExtent(piece));
    }
    std::printf("Terreno: %d pedazos sueltos (el mas grande %d celdas, el mas largo %d) (busqueda %.1f ms)\n",
                int(pieces.size()), largest, longest, searchMs);
    structures.longestLoosePiece = std::max(structures.longestLoosePiece, longest);

    uint64_t& random = rng();
    for (const VoxelList& piece : pieces) {
        // A large piece of masonry breaks up on its way down.
        if (!forced && int(piece.size()) > kFractureLooseAbove &&
            int(piece.size()) < 2 * structuralCells(terrain, piece)) {
            fractureCells(piece, kLooseCellsPerFragment, std::nullopt, 0.0f, weapons.damageSource >= 0, kFragmentCap);
            continue;
        }

        VoxelObjectPtr object = makeVoxelObject();
        if (!object) continue;
        glm::vec3 centre(0.0f);
        terrain.extractVoxels(piece, object->model, centre);
        const VoxelModel& m = object->model;
        const int n = m.countSolid();
        if (n == 0) continue;

        if (!forced && n <= kDebrisPieceVoxels) {
            for (int i = 0; i < int(m.voxels.size()); ++i) {
                const Voxel& v = m.voxels[size_t(i)];
                if (!v.solid()) continue;
                particles.spawnDebris(pieceVoxelCentre(m, i, centre), randomUnitVector(random) * 0.5f, voxelColour(v),
                                      0.1f, false);
            }
            continue;
        }
        if (forced && (n < kForcedObjectVoxels || objects.size() > kForcedObjectLimit)) {
            const int embers = std::min(n, kEmbersPerPiece);
            for (int k = 0; k < embers; ++k) {
                const glm::vec3 at = centre + randomUnitVector(random) * 0.4f;
                const glm::vec3 velocity = randomUnitVector(random) * 0.5f + glm::vec3(0.0f, 1.0f, 0.0f);
                const float size = 0.04f + rngFloat(random) * 0.03f;
                const float life = 0.5f + rngFloat(random) * 0.5f;
                particles.spawnEmber(at, velocity, size, life);
            }
            continue;
        }

        // The piece falls as one object.
        object->loosePiece = true;
        VoxelObject* added = addTerrainPiece(std::move(object), centre,
                                             PieceBody{kLooseDensity, kLooseFriction, kLooseAngularDamping});
        if (added == nullptr) continue;
        physics.setAngularVelocity(added->body, randomUnitVector(random) * kLooseSpin);
        if (!forced) continue;
        for (int i = 0; i < int(added->model.voxels.size()); ++i) {
            const Voxel& v = added->model.voxels[size_t(i)];
            if (!v.solid() || materialInfo(v.material).flammability <= 0.0f) continue;
            if (rngFloat(random) < kIgniteChance) igniteObjectVoxel(*added, i);
        }
    }
}

// Registers a piece cut out of the terrain, its box centred on `centre`: a
// dynamic body on the moving layer whose mass is its voxels at the density,
// restitution 0.1 and linear damping 0.05; it may sleep once resting.
VoxelObject* World::addTerrainPiece(VoxelObjectPtr object, const glm::vec3& centre, const PieceBody& body) {
    const VoxelModel& m = object->model;
    const float e = terrain.voxelSize;
    BodySpec spec;
    spec.halfExtents = glm::vec3(float(m.nx), float(m.ny), float(m.nz)) * (e * 0.5f);
    spec.position = centre;
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::MOVING;
    spec.mass = voxelMass(m.countSolid(), e, body.density);
    spec.friction = body.friction;
    spec.restitution = 0.1f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = body.angularDamping;
    VoxelObject* added = addObject(std::move(object), spec);
    if (added != nullptr) restLikeAFallenPiece(physics, added->body);
    return added;
}

void restLikeAFallenPiece(Physics& physics, BodyId id) {
    physics.setSleepingThresholds(id, kPieceSleepSpeed, kPieceSleepSpeed);
    physics.setTimeBeforeSleep(id, kPieceSleepTime);
}

// ---------------------------------------------------------------------------
// The re-check queue
// ---------------------------------------------------------------------------
bool World::collapseAllowed() const {
    if (selfTest.forbidCollapse) return false;
    return !gameModeRunning() || gameModeAllowsCollapse();
}

void World::queueStructureCheck(const VoxelList& cells) {
    if (!collapseAllowed() || cells.empty()) return;
    queueStructureRegion(cells, weapons.damageSource >= 0);
}

void World::queueStructureRegion(const VoxelList& cells, bool playerCaused) {
    if (cells.empty()) return;
    glm::ivec3 lo = cells.front(), hi = cells.front();
    for (const glm::ivec3& c : cells) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    std::vector<StructureRegion>& queue = structures.structureQueue;
    auto touch = [&](StructureRegion& region) {
        if (region.age < kYoungRegion) region.delay = std::max(region.delay, kReHitDelay);
        region.playerCaused = region.playerCaused || playerCaused;
    };

    // Damage inside a queued region only pushes its start back.
    for (StructureRegion& region : queue) {
        if (!boxWithin(lo, hi, region.min, region.max)) continue;
        touch(region);
        return;
    }

    // The structure box: the cached one while it still fits, else a new search.
    StructureCache& cache = structures.structureCache;
    glm::ivec3 regionMin, regionMax;
    const bool cached = time.clock - cache.time < kCacheLife &&
                        boxWithin(lo, hi, cache.damagedMin - kCacheSlack, cache.damagedMax + kCacheSlack) &&
                        boxWithin(lo, hi, cache.regionMin, cache.regionMax);
    if (cached) {
        regionMin = cache.regionMin;
        regionMax = cache.regionMax;
    } else {
        if (!terrain.structureBox(cells, kStructureSearchMargin, regionMin, regionMax)) return;
        regionMin -= 1;
        regionMax += 1;
        cache.damagedMin = lo;
        cache.damagedMax = hi;
        cache.regionMin = regionMin;
        cache.regionMax = regionMax;
        cache.time = time.clock;
    }

    // Merge into the first overlapping region whose union stays narrow enough.
    for (StructureRegion& region : queue) {
        if (!boxesOverlap(regionMin, regionMax, region.min, region.max)) continue;
        const glm::ivec3 unionMin = glm::min(regionMin, region.min), unionMax = glm::max(regionMax, region.max);
        if (!mergedRegionFits(unionMin, unionMax)) continue;
        region.min = unionMin;
        region.max = unionMax;
        touch(region);
        return;
    }
    queue.push_back(StructureRegion{regionMin, regionMax, kNewRegionDelay, playerCaused, 0.0f});
}

// The scripts' measure: the longest loose piece of terrain the structure checks
// have cut off so far, in voxels; the loose-terrain release raises it.
int World::longestLoosePiece() const { return structures.longestLoosePiece; }
