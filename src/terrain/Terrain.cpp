// The terrain grid itself: its size and the chunk layout of a fixed map (cell
// addressing in both layouts is inline in Terrain.h).
#include "terrain/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <sys/mman.h>

namespace {

// A grid of empty cells (the voxels, the searches' marks). A new array asks
// the system for large pages: the default grid alone is 19 MB, about 4,600
// small page faults when it is cleared (a quarter of setting up a World), and
// the clearing touches every page at once anyway.
void clearCells(std::vector<uint8_t>& cells, size_t count) {
    if (count > cells.capacity()) {
        cells.clear();
        cells.shrink_to_fit();
        cells.reserve(count);
        constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(cells.data()) + kLargePage - 1) & ~(kLargePage - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(cells.data()) + count) & ~(kLargePage - 1);
        // Only advice: without large pages the array is the same, just slower to touch.
        if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    cells.assign(count, 0);
}

}  // namespace

Terrain::Terrain() { clearCells(voxels, size_t(nx) * size_t(ny) * size_t(nz)); }

void Terrain::resize(int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
    nx = std::max(sizeX, 0);
    ny = std::max(sizeY, 0);
    nz = std::max(sizeZ, 0);
    clearCells(voxels, size_t(nx) * size_t(ny) * size_t(nz));
}

// ---------------------------------------------------------------------------
// Chunk layout
// ---------------------------------------------------------------------------
int32_t Terrain::chunkIndexOf(int32_t cx, int32_t cy, int32_t cz) const {
    if (!streamed) return cx + chunksX * (cz + chunksZ * cy);
    const int32_t n = ringColumns;
    return (cx % n) + n * ((cz % n) + n * cy);
}

void Terrain::resetChunks() {
    streamed = false;
    glassIsStructural = true;
    chunksX = (nx + kChunkSize - 1) / kChunkSize;
    chunksY = (ny + kChunkSize - 1) / kChunkSize;
    chunksZ = (nz + kChunkSize - 1) / kChunkSize;
    // A generator that resized the grid by hand without the voxels would leave
    // every read past the array's end: keep the array the grid's size.
    const size_t cells = size_t(nx) * size_t(ny) * size_t(nz);
    if (voxels.size() != cells) voxels.resize(cells, 0);

    clearStreamedState();
    // The searches' marks are sized with the map, so the first shot or cut into
    // it does not stop to allocate and clear a byte per cell; a map of the same
    // size keeps them, since every search takes mark values above the earlier ones.
    if (marks.size() != cells) {
        clearCells(marks, cells);
        markGeneration = 0;
    }
    ++layoutVersion;

    chunks.clear();
    chunks.resize(size_t(chunksX) * size_t(chunksY) * size_t(chunksZ));
    const float side = float(kChunkSize) * voxelSize;
    for (int32_t cy = 0; cy < chunksY; ++cy) {
        for (int32_t cz = 0; cz < chunksZ; ++cz) {
            for (int32_t cx = 0; cx < chunksX; ++cx) {
                TerrainChunk& c = chunks[size_t(chunkIndexOf(cx, cy, cz))];
                c.cx = cx;
                c.cy = cy;
                c.cz = cz;
                c.boundsMin = origin + side * glm::vec3(float(cx), float(cy), float(cz));
                c.boundsMax = c.boundsMin + glm::vec3(side);
                c.meshDirty = true;
                c.collisionDirty = true;
            }
        }
    }
    bodyTag = BodyTag{BodyKind::TerrainChunk, this};
}

void Terrain::clearChunks(Physics& physics) {
    for (TerrainChunk& c : chunks) {
        c.mesh.release();
        physics.removeBody(c.bodyId);
        c.bodyId = kInvalidBodyId;
    }
    chunks.clear();
    chunksX = chunksY = chunksZ = 0;
    rebuildCursor = 0;
    // The ring's voxel array is far smaller than the streamed world's size: leave
    // an empty grid rather than one whose reads would run past the array.
    if (streamed) {
        voxels.clear();
        nx = ny = nz = 0;
    }
    streamed = false;
}
