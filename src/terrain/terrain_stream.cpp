// The streamed column ring: maps far larger than memory (the open desert, the
// city) keep only a square ring of 32 x 32-voxel columns around the player. A
// column entering the ring comes from the map's generator, or from the cache of
// columns the player changed; a column leaving it frees its meshes and bodies,
// and goes into the cache when it was changed. Chunks are rebuilt nearest first:
// everything near the player in the same frame, the rest within 4 ms a frame.
#include "terrain/Terrain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "terrain/CityRoofs.h"
#include "voxel/SolidBytes.h"

namespace {

constexpr int32_t kColumnArea = kChunkSize * kChunkSize;  // bytes per layer of a column
constexpr int kLargeBudget = 100000;      // budgets from here on are whole-ring set-ups
constexpr float kNearRadius = 20.0f;      // m: always rebuilt in the frame during play
constexpr float kNearRadiusSetup = 70.0f; // m: the same at set-up
constexpr double kFarSeconds = 0.004;     // wall time for the farther chunks per frame
constexpr size_t kFarChunksCounted = 4;   // the farther chunks per frame when counted
constexpr size_t kParallelMin = 24;       // near chunks worth handing to worker threads

int32_t floorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int32_t positiveMod(int32_t a, int32_t n) { return ((a % n) + n) % n; }

} // namespace

void Terrain::clearStreamedState() {
    columnSlots.clear();
    heightMap.clear();
    columnCache.clear();
    generator = nullptr;
    cityLibrary.reset();
    columnScratch_.clear();
    columnScratch_.shrink_to_fit();
    generatedScratch_.clear();
    generatedScratch_.shrink_to_fit();
    worldColumns = 0;
    pendingColumns = 0;
}

// ---------------------------------------------------------------------------
// Entering streamed mode
// ---------------------------------------------------------------------------
void Terrain::initStreamed(int32_t columns, int32_t height, int32_t ringMax, ColumnGenerator columnGenerator,
                           int32_t floorDepthVoxels) {
    columns = std::max(columns, 1);
    height = std::clamp(height, 1, 255);  // the height map holds y + 1 in a byte
    floorDepth = floorDepthVoxels;
    nx = nz = columns * kChunkSize;
    ny = height;
    const float half = float(columns * kChunkSize) * voxelSize * 0.5f;
    origin = glm::vec3(-half, -float(floorDepth) * voxelSize, -half);
    ringColumns = std::clamp(std::min(columns, ringMax), 1, columns);
    ringVoxels = ringColumns * kChunkSize;
    worldColumns = columns;

    const size_t d = size_t(ringVoxels);
    voxels.assign(size_t(ny) * d * d, 0);
    // Records of an earlier map lose their GPU meshes here; their bodies went with
    // clearChunks, which the map build runs first.
    for (TerrainChunk& c : chunks) c.mesh.release();
    chunks.clear();
    chunksX = chunksZ = ringColumns;
    chunksY = (ny + kChunkSize - 1) / kChunkSize;
    chunks.resize(size_t(chunksX) * size_t(chunksY) * size_t(chunksZ));
    for (TerrainChunk& c : chunks) c.meshDirty = c.collisionDirty = false;
    rebuildCursor = 0;

    marks.clear();
    marks.shrink_to_fit();
    ++layoutVersion;

    columnSlots.assign(size_t(ringColumns) * size_t(ringColumns), ColumnSlot{});
    columnCache.clear();
    columnScratch_.assign(size_t(ny) * kColumnArea, 0);
    generatedScratch_.assign(size_t(ny) * kColumnArea, 0);
    heightMap.assign(d * d, 0);

    generator = std::move(columnGenerator);
    streamed = true;
    ringMinColumnX = ringMinColumnZ = 0;
    pendingColumns = 0;
    columnLoads = 0;
    columnsGenerated = 0;
    bodyTag = BodyTag{BodyKind::TerrainChunk, this};
}

// ---------------------------------------------------------------------------
// Recentring
// ---------------------------------------------------------------------------
void Terrain::streamAround(Physics& physics, const glm::vec3& centre, int budget) {
    if (!streamed || columnSlots.empty()) return;
    // A broken position (NaN from a physics blow-up) must not empty the ring.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z)) return;
    streamCenter = centre;
    const glm::ivec3 cell = worldToCell(centre);  // clamped, NaN-safe floors
    const int32_t ccx = floorDiv(cell.x, kChunkSize), ccz = floorDiv(cell.z, kChunkSize);
    const int32_t n = ringColumns;
    const int32_t cornerX = ringMinColumnX, cornerZ = ringMinColumnZ;
    ringMinColumnX = ccx - n / 2;
    ringMinColumnZ = ccz - n / 2;

    candidates_.clear();
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t slot = i + n * j;
            const int32_t x = ringMinColumnX + positiveMod(i - ringMinColumnX, n);
            const int32_t z = ringMinColumnZ + positiveMod(j - ringMinColumnZ, n);
            const ColumnSlot& s = columnSlots[size_t(slot)];
            if (s.resident && s.x == x && s.z == z) continue;
            if (x < 0 || z < 0 || x >= worldColumns || z >= worldColumns) {
                unloadColumn(physics, slot);  // beyond the world's edge the ring reads as air
                continue;
            }
            const int32_t dx = x - ccx, dz = z - ccz;
            candidates_.push_back({slot, x, z, dx * dx + dz * dz});
        }
    }
    std::sort(candidates_.begin(), candidates_.end(),
              [](const ColumnCandidate& a, const ColumnCandidate& b) { return a.distance < b.distance; });

    const size_t served = std::min(candidates_.size(), size_t(std::max(budget, 0)));
    for (size_t k = 0; k < served; ++k) {
        const ColumnCandidate& c = candidates_[k];
        unloadColumn(physics, c.slot);
        loadColumn(c.slot, c.x, c.z);
    }
    pendingColumns = int32_t(candidates_.size() - served);
    // The city's roofs follow the resident columns.
    if (served > 0 || ringMinColumnX != cornerX || ringMinColumnZ != cornerZ) listResidentCityRoofs(*this);
}

// ---------------------------------------------------------------------------
// Loading and unloading columns
// ---------------------------------------------------------------------------
void Terrain::loadColumn(int32_t slot, int32_t columnX, int32_t columnZ) {
    if (!streamed || slot < 0 || size_t(slot) >= columnSlots.size()) return;
    if (columnX < 0 || columnZ < 0 || columnX >= worldColumns || columnZ >= worldColumns) return;
    // A column lives only in its own slot: anything else would alias another column.
    if (slot != columnX % ringColumns + ringColumns * (columnZ % ringColumns)) return;
    ColumnSlot& s = columnSlots[size_t(slot)];
    if (s.resident) return;  // the caller unloads first
    const size_t columnBytes = size_t(ny) * kColumnArea;
    uint8_t* scratch = columnScratch_.data();

    // The generated column, with the player's changes laid over it when it has any.
    std::memset(scratch, 0, columnBytes);
    if (generator) {
        generator(columnX, columnZ, scratch);
        ++columnsGenerated;
    }
    s.modified = columnCache.take(columnX, columnZ, scratch, columnBytes);
    s.x = columnX;
    s.z = columnZ;
    s.resident = true;

    // Copy in, one 32-byte row per layer and local z.
    const int32_t d = ringVoxels;
    const int32_t x0 = columnX * kChunkSize, z0 = columnZ * kChunkSize;
    const bool clearMarks = marks.size() == voxels.size();
    for (int32_t y = 0; y < ny; ++y) {
        for (int32_t lz = 0; lz < kChunkSize; ++lz) {
            const size_t at = size_t(cellIndex(x0, y, z0 + lz));
            std::memcpy(&voxels[at], scratch + size_t(y) * kColumnArea + size_t(lz) * kChunkSize, kChunkSize);
            if (clearMarks) std::memset(&marks[at], 0, kChunkSize);
        }
    }

    // Height map: highest solid voxel + 1 per voxel column, from the layers
    // downward, eight voxels at a time, until every voxel column has its top.
    uint8_t tops[kColumnArea] = {};  // 0 until found: a found top is at least 1
    int32_t missing = kColumnArea;
    for (int32_t y = ny - 1; y >= 0 && missing > 0; --y) {
        const uint8_t* layer = scratch + size_t(y) * kColumnArea;
        for (int32_t i = 0; i < kColumnArea; i += 8) {
            uint64_t word;
            std::memcpy(&word, layer + i, 8);
            for (; word != 0; word &= ~(uint64_t(0xFF) << (__builtin_ctzll(word) & ~7))) {
                const int32_t at = i + (__builtin_ctzll(word) >> 3);
                if (tops[at] != 0) continue;
                tops[at] = uint8_t(y + 1);
                --missing;
            }
        }
    }
    for (int32_t lz = 0; lz < kChunkSize; ++lz)
        for (int32_t lx = 0; lx < kChunkSize; ++lx)
            heightMap[size_t((x0 + lx) % d) + size_t(d) * size_t((z0 + lz) % d)] = tops[lz * kChunkSize + lx];

    // The slot's chunk records take the new column; all-air levels need nothing built.
    const float side = float(kChunkSize) * voxelSize;
    for (int32_t cy = 0; cy < chunksY; ++cy) {
        TerrainChunk& c = chunks[size_t(chunkIndexOf(columnX, cy, columnZ))];
        c.cx = columnX;
        c.cy = cy;
        c.cz = columnZ;
        c.boundsMin = origin + side * glm::vec3(float(columnX), float(cy), float(columnZ));
        c.boundsMax = c.boundsMin + glm::vec3(side);
        const size_t first = size_t(cy) * kChunkSize * kColumnArea;
        const size_t last = std::min(columnBytes, first + size_t(kChunkSize) * kColumnArea);
        const bool any = anyNonZero(scratch + first, int(last - first));
        c.meshDirty = c.collisionDirty = any;
    }

    // Seams: resident side neighbours redo the faces along the shared border.
    const int32_t sides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& o : sides) {
        const int32_t x = columnX + o[0], z = columnZ + o[1];
        if (x < 0 || z < 0 || x >= worldColumns || z >= worldColumns) continue;
        if (!isChunkColumnLoaded(x * kChunkSize, z * kChunkSize)) continue;
        for (int32_t cy = 0; cy < chunksY; ++cy) {
            TerrainChunk& c = chunks[size_t(chunkIndexOf(x, cy, z))];
            if (c.mesh.indexCount > 0) c.meshDirty = true;
        }
    }
    ++columnLoads;
}

void Terrain::unloadColumn(Physics& physics, int32_t slot) {
    if (!streamed || slot < 0 || size_t(slot) >= columnSlots.size()) return;
    ColumnSlot& s = columnSlots[size_t(slot)];
    if (!s.resident) return;

    if (s.modified) {
        // Read the column back into the generator's layout and keep what differs.
        const size_t columnBytes = size_t(ny) * kColumnArea;
        uint8_t* scratch = columnScratch_.data();
        const int32_t x0 = s.x * kChunkSize, z0 = s.z * kChunkSize;
        for (int32_t y = 0; y < ny; ++y)
            for (int32_t lz = 0; lz < kChunkSize; ++lz)
                std::memcpy(scratch + size_t(y) * kColumnArea + size_t(lz) * kChunkSize,
                            &voxels[size_t(cellIndex(x0, y, z0 + lz))], kChunkSize);
        uint8_t* generated = generatedScratch_.data();
        std::memset(generated, 0, columnBytes);
        if (generator) generator(s.x, s.z, generated);
        columnCache.store(s.x, s.z, scratch, generated, columnBytes);
    }

    for (int32_t cy = 0; cy < chunksY; ++cy) {
        TerrainChunk& c = chunks[size_t(chunkIndexOf(s.x, cy, s.z))];
        c.mesh.release();
        if (c.bodyId != kInvalidBodyId) physics.removeBody(c.bodyId);
        c.bodyId = kInvalidBodyId;
        c.meshDirty = c.collisionDirty = false;
    }
    s.resident = false;
    s.modified = false;

    // Seams: the resident side neighbours now border air along the shared side and
    // must show the faces there, or the ring's edge stands open. A level is redone
    // when its row of voxels along that side holds anything solid (a chunk buried
    // in solid ground has no mesh at all until its side opens).
    const int32_t sides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& o : sides) {
        const int32_t x = s.x + o[0], z = s.z + o[1];
        if (x < 0 || z < 0 || x >= worldColumns || z >= worldColumns) continue;
        if (!isChunkColumnLoaded(x * kChunkSize, z * kChunkSize)) continue;
        // The neighbour's voxel row facing the column that left.
        const int32_t faceX = o[0] > 0 ? x * kChunkSize : o[0] < 0 ? x * kChunkSize + kChunkSize - 1 : -1;
        const int32_t faceZ = o[1] > 0 ? z * kChunkSize : o[1] < 0 ? z * kChunkSize + kChunkSize - 1 : -1;
        for (int32_t cy = 0; cy < chunksY; ++cy) {
            TerrainChunk& c = chunks[size_t(chunkIndexOf(x, cy, z))];
            if (c.meshDirty) continue;
            bool solid = false;
            const int32_t y1 = std::min(ny, (cy + 1) * kChunkSize);
            for (int32_t y = cy * kChunkSize; y < y1 && !solid; ++y) {
                for (int32_t k = 0; k < kChunkSize && !solid; ++k) {
                    const int32_t vx = faceX >= 0 ? faceX : x * kChunkSize + k;
                    const int32_t vz = faceZ >= 0 ? faceZ : z * kChunkSize + k;
                    solid = voxels[size_t(cellIndex(vx, y, vz))] != 0;
                }
            }
            if (solid) c.meshDirty = true;
        }
    }
}

// ---------------------------------------------------------------------------
// Chunk rebuilds, nearest first
// ---------------------------------------------------------------------------
void Terrain::rebuildStreamedChunk(int chunkIndex, Physics& physics) {
    TerrainChunk& c = chunks[size_t(chunkIndex)];
    buildChunkMesh(chunkIndex, meshScratch_.vertices, meshScratch_.indices);
    uploadChunkMesh(c, meshScratch_);
    if (c.collisionDirty) buildChunkBody(chunkIndex, physics);
    c.meshDirty = c.collisionDirty = false;
}

void Terrain::rebuildStreamedChunks(Physics& physics, int budget) {
    if (!streamed) return;
    rebuildOrder_.clear();
    for (size_t i = 0; i < chunks.size(); ++i) {
        const TerrainChunk& c = chunks[i];
        if (!c.meshDirty && !c.collisionDirty) continue;
        const glm::vec3 mid = (c.boundsMin + c.boundsMax) * 0.5f;
        const float dx = mid.x - streamCenter.x, dz = mid.z - streamCenter.z;
        const float priority = 0.5f * std::fabs(mid.y - streamCenter.y) + std::sqrt(dx * dx + dz * dz);
        rebuildOrder_.push_back({priority, int32_t(i)});
    }
    if (rebuildOrder_.empty()) return;
    std::sort(rebuildOrder_.begin(), rebuildOrder_.end(),
              [](const ChunkPriority& a, const ChunkPriority& b) { return a.priority < b.priority; });

    const float nearRadius = budget < kLargeBudget ? kNearRadius : kNearRadiusSetup;
    const auto start = std::chrono::steady_clock::now();

    // The near chunks are rebuilt whatever they cost; many of them (a set-up) go
    // to worker threads, consumed in the same order as the serial loop would.
    size_t k = 0;
    while (k < rebuildOrder_.size() && rebuildOrder_[k].priority <= nearRadius) ++k;
    if (k >= kParallelMin) {
        nearChunks_.clear();
        for (size_t i = 0; i < k; ++i) nearChunks_.push_back(rebuildOrder_[i].index);
        buildChunksParallel(nearChunks_, true, 0, [&](int index, const MeshData& mesh, const ShapeRef& shape) {
            TerrainChunk& c = chunks[size_t(index)];
            uploadChunkMesh(c, mesh);
            if (c.collisionDirty) applyChunkShape(index, shape, physics);
            c.meshDirty = c.collisionDirty = false;
        });
    } else {
        k = 0;
    }

    size_t far = 0;
    for (; k < rebuildOrder_.size(); ++k) {
        const ChunkPriority& p = rebuildOrder_[k];
        rebuildStreamedChunk(p.index, physics);
        if (p.priority <= nearRadius) continue;
        if (countFarChunks) {
            if (++far >= kFarChunksCounted) break;
            continue;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > kFarSeconds) break;
    }
}

int Terrain::pendingChunks() const {
    int n = 0;
    for (const TerrainChunk& c : chunks) n += (c.meshDirty || c.collisionDirty) ? 1 : 0;
    return n;
}
