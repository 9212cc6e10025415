// Chunk upkeep: rebuilding meshes and static bodies from the dirty flags, the
// parallel full rebuild of a new map, and drawing the chunk meshes.
//
// Full rebuilds mesh chunks and build their collision shapes on worker threads;
// results are handed back in list order to the calling thread, which uploads the
// meshes and creates the bodies, so a parallel rebuild equals a serial one. A
// headless full rebuild of a grid built before reuses that build's results
// (terrain/ChunkBuildReuse.h).
#include "terrain/Terrain.h"
#include "terrain/ChunkBuildReuse.h"
#include "terrain/MapBuild.h"

#include "render/FrameMath.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "render/Renderer.h"
#include "voxel/SolidBytes.h"
#include "world/PhysicsWake.h"
#include "world/VoxelShape.h"

namespace {

constexpr float kShadowRadius = 45.0f;     // metres around the shadow focus
constexpr float kWakeMargin = 0.5f;        // metres around a rebuilt chunk
constexpr int kCursorStep = 7;             // chunks the upkeep scan moves per call
constexpr size_t kMinWindow = 64;          // finished chunks that may wait for the consumer
constexpr size_t kResultsPerWorker = 16;

// Every usable core but the calling thread's, which uploads and makes the bodies.
int workerCount(int requested, size_t jobs) {
    const int cores = int(usableCores());
    const int n = requested > 0 ? requested : std::max(cores - 1, 1);
    return int(std::min<size_t>(size_t(n), jobs));
}

// ---------------------------------------------------------------------------
// The last headless full builds, kept for the next ones of the same grids
// ---------------------------------------------------------------------------
// Grids above this many cells are not kept: the maps that large are set up once
// a run, and a copy of their voxels would only hold memory.
constexpr size_t kReuseMaxCells = size_t(8) << 20;
// Builds kept, most recently used first. More than one, since a set-up often
// builds one map and then a small grid of its own in its place, every time.
constexpr size_t kReuseEntries = 4;

struct BuiltChunk {
    glm::ivec3 coords{0};  // the chunk's place in the layout
    uint32_t indexCount = 0;
    uint64_t byteSize = 0;
    FaceGroups faceStart{};
    ShapeRef shape;  // shapes never change once made, so two worlds may share one
};

// Everything a headless chunk build reads: the grid's geometry, its material
// bytes and the chunk layout. The built records follow from these alone.
struct BuiltGrid {
    int32_t nx = 0, ny = 0, nz = 0;
    glm::vec3 origin{0.0f};
    float voxelSize = 0.0f;
    std::vector<uint8_t> voxels;
    std::vector<BuiltChunk> chunks;
};

bool gReuseOn = true;

std::vector<BuiltGrid>& keptBuilds() {
    static std::vector<BuiltGrid> kept;
    return kept;
}

bool reusable(const Terrain& t) {
    if (!gReuseOn || t.uploadMeshes || t.streamed || t.voxels.size() > kReuseMaxCells) return false;
    // Only a freshly laid out map: a rebuild over bodies reshapes them instead.
    for (const TerrainChunk& c : t.chunks)
        if (c.bodyId != kInvalidBodyId) return false;
    return true;
}

bool sameGrid(const Terrain& t, const BuiltGrid& b) {
    if (t.nx != b.nx || t.ny != b.ny || t.nz != b.nz || t.origin != b.origin || t.voxelSize != b.voxelSize) return false;
    if (t.chunks.size() != b.chunks.size() || t.voxels.size() != b.voxels.size()) return false;
    for (size_t i = 0; i < t.chunks.size(); ++i) {
        const TerrainChunk& c = t.chunks[i];
        if (glm::ivec3(c.cx, c.cy, c.cz) != b.chunks[i].coords) return false;
    }
    return std::memcmp(t.voxels.data(), b.voxels.data(), t.voxels.size()) == 0;
}

// The kept build of the terrain's grid, moved to the front; null without one.
const BuiltGrid* findKept(const Terrain& t) {
    std::vector<BuiltGrid>& kept = keptBuilds();
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!sameGrid(t, kept[i])) continue;
        std::rotate(kept.begin(), kept.begin() + ptrdiff_t(i), kept.begin() + ptrdiff_t(i) + 1);
        return &kept.front();
    }
    return nullptr;
}

void keep(const Terrain& t, const Physics& physics) {
    BuiltGrid built;
    built.nx = t.nx;
    built.ny = t.ny;
    built.nz = t.nz;
    built.origin = t.origin;
    built.voxelSize = t.voxelSize;
    built.voxels = t.voxels;
    built.chunks.reserve(t.chunks.size());
    for (const TerrainChunk& c : t.chunks) {
        built.chunks.push_back(BuiltChunk{glm::ivec3(c.cx, c.cy, c.cz), c.mesh.indexCount, c.mesh.byteSize,
                                          c.faceStart, c.bodyId != kInvalidBodyId ? physics.shape(c.bodyId) : nullptr});
    }
    std::vector<BuiltGrid>& kept = keptBuilds();
    if (kept.size() >= kReuseEntries) kept.pop_back();
    kept.insert(kept.begin(), std::move(built));
}

} // namespace

void setChunkBuildReuse(bool on) {
    gReuseOn = on;
    if (!on) keptBuilds().clear();
}

bool chunkBuildReuse() { return gReuseOn; }

// ---------------------------------------------------------------------------
// Shapes and bodies
// ---------------------------------------------------------------------------
ShapeRef Terrain::buildChunkShape(int chunkIndex) const {
    if (chunkIndex < 0 || size_t(chunkIndex) >= chunks.size()) return nullptr;
    const TerrainChunk& c = chunks[size_t(chunkIndex)];
    const int32_t x0 = c.cx * kChunkSize, y0 = c.cy * kChunkSize, z0 = c.cz * kChunkSize;
    if (x0 >= nx || y0 >= ny || z0 >= nz) return nullptr;
    if (streamed && !isChunkColumnLoaded(x0, z0)) return nullptr;

    const int countX = std::min(kChunkSize, nx - x0);
    const int countY = std::min(kChunkSize, ny - y0);
    const int countZ = std::min(kChunkSize, nz - z0);
    const int32_t rows = rowStride(), layers = layerStride();
    const uint8_t* first = &voxels[size_t(cellIndex(x0, y0, z0))];
    // A chunk of air has no shape: a look along its rows is cheaper than the cover's pass.
    bool any = false;
    for (int y = 0; y < countY && !any; ++y)
        for (int z = 0; z < countZ && !any; ++z) any = anyNonZero(first + size_t(layers) * y + size_t(rows) * z, countX);
    if (!any) return nullptr;
    if (countX == kChunkSize && countY == kChunkSize && countZ == kChunkSize) {
        const VoxelGridView view = VoxelGridView::ofTerrainBlock(first, rows, layers / rows, 0, 0, 0, kChunkSize,
                                                                 kChunkSize, kChunkSize, voxelSize);
        return buildVoxelShape(view, false, kNoBoxLimit);
    }
    // A chunk past the grid's end: its missing part reads empty, and the shape
    // keeps the full chunk's frame, so the body sits at the chunk's middle.
    [[gnu::tls_model("initial-exec")]] thread_local std::vector<uint8_t> block;
    block.assign(size_t(kChunkSize) * kChunkSize * kChunkSize, 0);
    for (int y = 0; y < countY; ++y)
        for (int z = 0; z < countZ; ++z)
            std::memcpy(&block[size_t(kChunkSize) * (z + kChunkSize * y)], first + size_t(layers) * y + size_t(rows) * z,
                        size_t(countX));
    const VoxelGridView view = VoxelGridView::ofTerrainBlock(block.data(), kChunkSize, kChunkSize, 0, 0, 0, kChunkSize,
                                                             kChunkSize, kChunkSize, voxelSize);
    return buildVoxelShape(view, false, kNoBoxLimit);
}

void Terrain::applyChunkShape(int chunkIndex, const ShapeRef& shape, Physics& physics) {
    if (chunkIndex < 0 || size_t(chunkIndex) >= chunks.size()) return;
    TerrainChunk& c = chunks[size_t(chunkIndex)];
    // A body that went with an earlier physics world counts as none.
    if (c.bodyId != kInvalidBodyId && !physics.isValid(c.bodyId)) c.bodyId = kInvalidBodyId;

    // Only bodies near cells that changed are woken: the rest of the chunk's
    // ground is the same, and whatever lies on it may stay asleep.
    const ShapeRef before = c.bodyId != kInvalidBodyId ? physics.shape(c.bodyId) : nullptr;
    const glm::vec3 origin = c.bodyId != kInvalidBodyId ? physics.bodyPosition(c.bodyId) : glm::vec3(0.0f);
    if (shape && c.bodyId == kInvalidBodyId) {
        BodySpec spec;
        spec.position = (c.boundsMin + c.boundsMax) * 0.5f;
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        spec.mass = 0.0f;
        spec.friction = 0.8f;
        spec.restitution = 0.1f;
        spec.linearDamping = 0.05f;
        spec.angularDamping = 0.1f;
        spec.userData = tagUserData(&bodyTag);
        spec.shape = shape;
        c.bodyId = physics.createBody(spec);
    } else if (shape) {
        physics.setShape(c.bodyId, shape, false, false);
    } else if (c.bodyId != kInvalidBodyId) {
        physics.removeBody(c.bodyId);
        c.bodyId = kInvalidBodyId;
    }
    const glm::vec3 min = c.boundsMin - glm::vec3(kWakeMargin), max = c.boundsMax + glm::vec3(kWakeMargin);
    if (before && shape) {
        activateBodiesWhereShapeChanged(physics, origin, before, shape, min, max);
    } else {
        activateBodiesInBox(physics, min, max);
    }
}

void Terrain::buildChunkBody(int chunkIndex, Physics& physics) {
    applyChunkShape(chunkIndex, buildChunkShape(chunkIndex), physics);
}

void Terrain::uploadChunkMesh(TerrainChunk& chunk, const MeshData& mesh) {
    terrainFaceStarts(mesh.vertices, chunk.faceStart);
    if (!uploadMeshes) {
        chunk.mesh.indexCount = uint32_t(mesh.indices.size());
        chunk.mesh.byteSize = mesh.vertices.size() * sizeof(MeshVertex) + mesh.indices.size() * sizeof(uint32_t);
        return;
    }
    // All-air chunks keep no GL objects at all.
    if (mesh.indices.empty()) {
        chunk.mesh.release();
        return;
    }
    chunk.mesh.upload(mesh.vertices, mesh.indices);
}

// ---------------------------------------------------------------------------
// Rebuilds
// ---------------------------------------------------------------------------
void Terrain::buildChunksParallel(const std::vector<int>& chunkIndices, bool withShapes, int threads,
                                  const ChunkMeshConsumer& consume) const {
    const size_t jobs = chunkIndices.size();
    if (jobs == 0) return;
    const int workers = workerCount(threads, jobs);

    struct Result {
        MeshData mesh;
        ShapeRef shape;
        bool ready = false;
    };
    const size_t window = std::max(kMinWindow, size_t(workers) * kResultsPerWorker);
    std::vector<Result> results(workers > 1 ? window : 1);
    std::mutex mutex;
    std::condition_variable readyCv, spaceCv;
    size_t next = 0, consumed = 0;

    auto build = [&](size_t job, Result& r) {
        buildChunkMesh(chunkIndices[job], r.mesh.vertices, r.mesh.indices);
        r.shape = withShapes ? buildChunkShape(chunkIndices[job]) : nullptr;
    };
    auto work = [&] {
        for (;;) {
            size_t job = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                spaceCv.wait(lock, [&] { return next >= jobs || next < consumed + window; });
                if (next >= jobs) return;
                job = next++;
            }
            Result& r = results[job % window];
            build(job, r);
            {
                std::lock_guard<std::mutex> lock(mutex);
                r.ready = true;
            }
            readyCv.notify_one();  // only the consumer waits here
        }
    };

    std::vector<std::thread> pool;
    if (workers > 1) {
        pool.reserve(size_t(workers));
        for (int i = 0; i < workers; ++i) {
            try {
                pool.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // fewer threads than asked; the ones started do the work
            }
        }
    }
    if (pool.empty()) {
        Result& r = results[0];
        for (size_t job = 0; job < jobs; ++job) {
            build(job, r);
            consume(chunkIndices[job], r.mesh, r.shape);
            r.shape.reset();
        }
        return;
    }

    for (size_t job = 0; job < jobs; ++job) {
        Result& r = results[job % window];
        {
            std::unique_lock<std::mutex> lock(mutex);
            readyCv.wait(lock, [&] { return r.ready; });
        }
        consume(chunkIndices[job], r.mesh, r.shape);
        r.shape.reset();
        {
            std::lock_guard<std::mutex> lock(mutex);
            r.ready = false;
            ++consumed;
        }
        spaceCv.notify_all();
    }
    for (std::thread& t : pool) t.join();
}

void Terrain::rebuildChunkList(const std::vector<int>& chunkIndices, Physics& physics, int threads) {
    buildChunksParallel(chunkIndices, true, threads, [&](int index, const MeshData& mesh, const ShapeRef& shape) {
        TerrainChunk& c = chunks[size_t(index)];
        uploadChunkMesh(c, mesh);
        applyChunkShape(index, shape, physics);
        c.meshDirty = false;
        c.collisionDirty = false;
    });
}

void Terrain::rebuildAllChunks(Physics& physics, int threads) {
    const bool reuse = reusable(*this);
    if (const BuiltGrid* built = reuse ? findKept(*this) : nullptr) {
        // What the build below would do, in its order, with the kept results.
        for (size_t i = 0; i < chunks.size(); ++i) {
            TerrainChunk& c = chunks[i];
            const BuiltChunk& b = built->chunks[i];
            c.mesh.indexCount = b.indexCount;
            c.mesh.byteSize = b.byteSize;
            c.faceStart = b.faceStart;
            applyChunkShape(int(i), b.shape, physics);
            c.meshDirty = false;
            c.collisionDirty = false;
        }
        return;
    }

    std::vector<int> all(chunks.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
    rebuildChunkList(all, physics, threads);
    if (reuse) keep(*this, physics);
}

void Terrain::rebuildChangedChunks(Physics& physics, int threads) {
    std::vector<int> changed;
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].collisionDirty) changed.push_back(int(i));
    rebuildChunkList(changed, physics, threads);
}

void Terrain::updateChunks(Physics& physics, int collisionBudget, int meshBudget) {
    // The ring rebuilds nearest first under its own time budget.
    if (streamed) {
        rebuildStreamedChunks(physics, collisionBudget);
        return;
    }
    const int n = int(chunks.size());
    int rebuilt = 0, remeshed = 0;
    for (int k = 0; k < n; ++k) {
        if (rebuilt >= collisionBudget && remeshed >= meshBudget) break;
        const int index = int((int64_t(rebuildCursor) + k) % n);
        TerrainChunk& c = chunks[size_t(index)];
        if (c.collisionDirty) {
            if (rebuilt >= collisionBudget) continue;
            buildChunkMesh(index, meshScratch_.vertices, meshScratch_.indices);
            uploadChunkMesh(c, meshScratch_);
            buildChunkBody(index, physics);
            c.meshDirty = false;
            c.collisionDirty = false;
            ++rebuilt;
        } else if (c.meshDirty) {
            if (remeshed >= meshBudget) continue;
            buildChunkMesh(index, meshScratch_.vertices, meshScratch_.indices);
            uploadChunkMesh(c, meshScratch_);
            c.meshDirty = false;
            ++remeshed;
        }
    }
    rebuildCursor = (rebuildCursor + kCursorStep) % std::max(n, 1);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------


void Terrain::draw(Renderer& renderer, const glm::mat4& viewProj, bool shadowPass, const glm::vec3& focus) const {
    const glm::mat4 identity(1.0f);
    if (shadowPass) {
        const unsigned dirs = sunFacingDirections(renderer.sunDir);
        for (const TerrainChunk& c : chunks) {
            if (c.mesh.indexCount == 0 || c.mesh.vao == 0) continue;
            const glm::vec3 mid = (c.boundsMin + c.boundsMax) * 0.5f;
            const float dx = mid.x - focus.x, dz = mid.z - focus.z;
            if (dx * dx + dz * dz <= kShadowRadius * kShadowRadius) renderer.drawMeshFaces(c.mesh, identity, c.faceStart, dirs);
        }
        return;
    }

    // Visible chunks go nearest first: what a near chunk hides then fails the depth
    // test before it is shaded.
    drawOrder_.clear();
    for (size_t i = 0; i < chunks.size(); ++i) {
        const TerrainChunk& c = chunks[i];
        if (c.mesh.indexCount == 0 || c.mesh.vao == 0) continue;
        if (!boxOutsideFrustum(viewProj, c.boundsMin, c.boundsMax)) {
            const glm::vec3 nearest = glm::clamp(focus, c.boundsMin, c.boundsMax);
            const glm::vec3 d = nearest - focus;
            drawOrder_.emplace_back(glm::dot(d, d), int(i));
            continue;
        }
        // The replay keeps the whole terrain, so a later camera can look anywhere.
        if (renderer.capture == nullptr) continue;
        const bool recordOnly = renderer.capture->recordOnly;
        renderer.capture->recordOnly = true;
        renderer.drawMeshFaces(c.mesh, identity, c.faceStart, (1u << kFaceDirections) - 1);
        renderer.capture->recordOnly = recordOnly;
    }
    std::sort(drawOrder_.begin(), drawOrder_.end());
    for (const auto& [distance, index] : drawOrder_) {
        const TerrainChunk& c = chunks[size_t(index)];
        renderer.drawMeshFaces(c.mesh, identity, c.faceStart, facingDirections(c.boundsMin, c.boundsMax, focus));
    }
}
